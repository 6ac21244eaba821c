// Failures the game goes on from: told in the box once per cause, and on
// standard error every time.
#include "engine/notice.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <string>
#include <vector>

#include "platform/ending.h"
#include "tests/support/fake_platform.h"
#include "tests/support/signalled_box_platform.h"

namespace {

// The four words appear in order in Line and Box below: after the program name, after the error
// text, as the box's heading, and after its blank line.
constexpr NoticeWords kWords{"cannot do", "; so it goes", "It could not be done:", "Next."};

struct Told {
  NoticeKind kind;
  int error;
  const char* path;
};

// For example, Line("/a", EACCES) gives "plinkora: cannot do /a: Permission denied; so it goes\n".
std::string Line(const char* path, int error) {
  return std::string("plinkora: cannot do ") + path + ": " + std::strerror(error) +
         "; so it goes\n";
}
std::string Box(const char* path, int error) {
  return std::string("It could not be done:\n") + path + "\n" + std::strerror(error) +
         ".\n\nNext.";
}

// Tells each in turn; the boxes' texts shown and what standard error got.
std::vector<std::string> TellAll(FakePlatform& platform, const std::vector<Told>& told,
                                 std::string* said) {
  // Clears what earlier calls told, so each case starts with no cause yet shown.
  ForgetToldNotices();
  testing::internal::CaptureStderr();
  for (const Told& notice : told) TellPlayer(notice.kind, notice.path, notice.error, kWords);
  *said = testing::internal::GetCapturedStderr();
  std::vector<std::string> boxes;
  for (const auto& box : platform.messageBoxes) {
    EXPECT_EQ(box.caption, "");
    boxes.push_back(box.text);
  }
  // Emptied so that the next call on the same platform returns only its own boxes.
  platform.messageBoxes.clear();
  return boxes;
}

TEST(TellPlayer, ShowsEachCauseOnceAndSaysEveryTimeOnStandardError) {
  struct Case {
    const char* what;
    std::vector<Told> told;
    std::vector<std::string> boxes;
  };
  // A cause is the kind together with the error number, and the path plays no part. So "/d"
  // repeats the cause of "/a" and adds no box.
  const Case cases[] = {
      {"one cause twice",
       {{NoticeKind::kSaveUnwritten, EACCES, "/a"}, {NoticeKind::kSaveUnwritten, EACCES, "/b"}},
       {Box("/a", EACCES)}},
      {"one kind, another reason",
       {{NoticeKind::kSaveUnwritten, EACCES, "/a"}, {NoticeKind::kSaveUnwritten, ENOSPC, "/b"}},
       {Box("/a", EACCES), Box("/b", ENOSPC)}},
      {"another kind, the same reason",
       {{NoticeKind::kSaveUnread, EACCES, "/a"}, {NoticeKind::kSaveUnwritten, EACCES, "/b"},
        {NoticeKind::kSingleCopyUnguarded, EACCES, "/c"}, {NoticeKind::kSaveUnread, EACCES, "/d"}},
       {Box("/a", EACCES), Box("/b", EACCES), Box("/c", EACCES)}},
  };
  for (const Case& c : cases) {
    FakePlatform platform;
    std::string said;
    EXPECT_EQ(TellAll(platform, c.told, &said), c.boxes) << c.what;
    std::string lines;
    for (const Told& notice : c.told) lines += Line(notice.path, notice.error);
    EXPECT_EQ(said, lines) << c.what;
  }
}

// A box held back while the program ends leaves its cause untold. The same kind and error shown
// later ("/later") still gets its box.
TEST(TellPlayer, ShowsNoBoxWhileTheProgramEndsAndTellsTheCauseAfterwards) {
  FakePlatform platform;
  std::string said;
  {
    const EndingScope ending;
    EXPECT_TRUE(TellAll(platform, {{NoticeKind::kSaveUnwritten, EIO, "/end"}}, &said).empty());
    EXPECT_EQ(said, Line("/end", EIO));
    {
      // A nested scope ending does not end the outer one, which still holds back boxes.
      const EndingScope inner;
    }
    testing::internal::CaptureStderr();
    TellPlayer(NoticeKind::kSaveUnread, "/inner", EIO, kWords);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), Line("/inner", EIO));
    EXPECT_TRUE(platform.messageBoxes.empty()) << "the outer end still holds";
  }
  testing::internal::CaptureStderr();
  TellPlayer(NoticeKind::kSaveUnwritten, "/later", EIO, kWords);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), Line("/later", EIO));
  ASSERT_EQ(platform.messageBoxes.size(), 1u) << "not told at the end: told now";
  EXPECT_EQ(platform.messageBoxes[0].text, Box("/later", EIO));
}

class QuittingPlatform : public FakePlatform {
 public:
  // Answers every check as if the player had already asked to quit.
  bool QuitRequested() override { return true; }
};

TEST(TellPlayer, ShowsNoBoxOnceAQuitIsAsked) {
  QuittingPlatform platform;
  std::string said;
  EXPECT_TRUE(TellAll(platform, {{NoticeKind::kSaveUnread, EINTR, "/quit"}}, &said).empty());
  EXPECT_EQ(said, Line("/quit", EINTR));
}

// As at the fatal box: the loop that would read the quit waits for the box.
TEST(TellPlayerDeathTest, ASignalAtTheBoxEndsTheProgramAtOnce) {
  // The expected exit code is 0, not 3, so the program must end inside TellPlayer before _exit is
  // reached.
  for (const int signal : {SIGTERM, SIGHUP, SIGINT}) {
    EXPECT_EXIT(
        {
          SignalledBoxPlatform platform(signal);
          ForgetToldNotices();
          TellPlayer(NoticeKind::kSaveUnwritten, "/signalled", EACCES, kWords);
          _exit(3);
        },
        ::testing::ExitedWithCode(0), "")
        << signal;
  }
}

}  // namespace
