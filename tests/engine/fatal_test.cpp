// The fatal-error box.
#include "engine/fatal.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/fake_platform.h"

namespace {

TEST(ErrorBox, FormatsIntoAnUncaptionedBox) {
  FakePlatform platform;
  ErrorBox("Error: file %s not found!", "clp/b1.clp");
  ASSERT_EQ(platform.messageBoxes.size(), 1u);
  EXPECT_EQ(platform.messageBoxes[0].text, "Error: file clp/b1.clp not found!");
  EXPECT_EQ(platform.messageBoxes[0].caption, "");
}

TEST(ErrorBox, TextIsCutTo1023Characters) {
  FakePlatform platform;
  const std::string longName(3000, 'n');
  ErrorBox("File %s", longName.c_str());
  ASSERT_EQ(platform.messageBoxes.size(), 1u);
  EXPECT_EQ(platform.messageBoxes[0].text.size(), 1023u);
  EXPECT_EQ(platform.messageBoxes[0].text.substr(0, 6), "File n");
}

TEST(ErrorBox, WorksBeforeAnyWindowExists) {
  FakePlatform platform;
  ErrorBox("Some files was not found. Please reinstall.");
  EXPECT_FALSE(platform.registered);
  ASSERT_EQ(platform.messageBoxes.size(), 1u);
}

}  // namespace
