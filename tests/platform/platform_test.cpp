/*
 * Tests two platform entry points. IsWebAddress must accept only http or https addresses with
 * something after the scheme and no spaces or control characters, whatever the scheme's case.
 * SetPlatform and GetPlatform are also checked: each FakePlatform is the platform while it lives,
 * the one before comes back when it goes, and GetPlatform falls back to the SDL one when none is
 * set.
 */
#include "platform/platform.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/fake_platform.h"

namespace {

TEST(IsWebAddress, AcceptsOnlyHttpAndHttpsWithoutSpaces) {
  struct Case {
    const char* url;
    bool accepted;
  };
  const Case cases[] = {
      {"http://a", true},
      {"https://plinkora.example/?r=pnk", true},
      {"HtTpS://A", true},
      {"http://", false},
      {"https://", false},
      {"https:/a", false},
      {"httpx://a", false},
      {"file:///etc/passwd", false},
      {"mailto:a@b", false},
      {"javascript:alert(1)", false},
      {"/bin/sh", false},
      {"-h", false},
      {" http://a", false},
      {"http://a b", false},
      {"http://a\tb", false},
      {"http://a\nb", false},
      {"http://a\x7F", false},
      {"", false},
      {nullptr, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsWebAddress(c.url), c.accepted) << (c.url ? c.url : "(null)");
  }
}

TEST(SetPlatform, InstallsAndHandsBackThePreviousOne) {
  Platform* before = SetPlatform(nullptr);
  {
    FakePlatform outer;
    EXPECT_EQ(&GetPlatform(), &outer);
    {
      FakePlatform inner;
      EXPECT_EQ(&GetPlatform(), &inner);
    }
    EXPECT_EQ(&GetPlatform(), &outer);
  }
  Platform& created = GetPlatform();  // none installed: the SDL one
  EXPECT_EQ(&GetPlatform(), &created);
  // The SDL platform that GetPlatform made is not installed, so putting `before` back hands back
  // null.
  EXPECT_EQ(SetPlatform(before), nullptr);
}

}  // namespace
