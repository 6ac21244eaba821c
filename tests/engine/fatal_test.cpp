// The fatal-error box and the box that ends the program.
#include "engine/fatal.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <string>

#include "tests/support/fake_platform.h"
#include "tests/support/fatal_check.h"
#include "tests/support/signalled_box_platform.h"

namespace {

TEST(ErrorBox, FormatsIntoAnUncaptionedBox) {
  FakePlatform platform;
  // The text is formatted printf-style, and the box is shown once with an empty caption.
  ErrorBox("Error: file %s not found!", "clp/b1.clp");
  ASSERT_EQ(platform.messageBoxes.size(), 1u);
  EXPECT_EQ(platform.messageBoxes[0].text, "Error: file clp/b1.clp not found!");
  EXPECT_EQ(platform.messageBoxes[0].caption, "");
}

TEST(ErrorBox, TextIsCutTo1023Characters) {
  FakePlatform platform;
  const std::string longName(3000, 'n');
  // A 3000-character argument is cut so the shown text is exactly 1023 characters, still starting
  // with the formatted prefix.
  ErrorBox("File %s", longName.c_str());
  ASSERT_EQ(platform.messageBoxes.size(), 1u);
  EXPECT_EQ(platform.messageBoxes[0].text.size(), 1023u);
  EXPECT_EQ(platform.messageBoxes[0].text.substr(0, 6), "File n");
}

TEST(ErrorBox, WorksBeforeAnyWindowExists) {
  FakePlatform platform;
  ErrorBox("Some files was not found. Please reinstall.");
  // The box appears even though no window was ever registered.
  EXPECT_FALSE(platform.registered);
  ASSERT_EQ(platform.messageBoxes.size(), 1u);
}

TEST(ReportFatalErrorDeathTest, SigtermWhileTheBoxShowsEndsWithTheErrorsCode) {
  // Run in a child process: a SIGTERM raised while the box shows must end the process with the
  // error's own exit code.
  EXPECT_EXIT(
      {
        SignalledBoxPlatform platform(SIGTERM);
        ReportFatalError(kMissingFileExitCode, "Error: file clp/b1.clp not found!");
      },
      ::testing::ExitedWithCode(kMissingFileExitCode), "");
}

TEST(ReportFatalErrorDeathTest, SighupWhileTheBoxShowsEndsWithTheErrorsCode) {
  EXPECT_EXIT(
      {
        SignalledBoxPlatform platform(SIGHUP);
        ReportFatalError(kNoWindowExitCode, "Can't create window", "Error");
      },
      ::testing::ExitedWithCode(kNoWindowExitCode), "");
}

TEST(ReportFatalErrorDeathTest, SigintWhileTheBoxShowsEndsWithTheErrorsCode) {
  EXPECT_EXIT(
      {
        SignalledBoxPlatform platform(SIGINT);
        ReportFatalError(kMissingFileExitCode, "Error: file clp/b1.clp not found!");
      },
      ::testing::ExitedWithCode(kMissingFileExitCode), "");
}

// A box that ends the program without an error: SIGTERM ends it at once with
// the box's code; dismissed, it returns and keeps no error.
TEST(EndingBoxDeathTest, SigtermWhileTheBoxShowsEndsWithItsCode) {
  // _exit(3) is reached only if EndingBox returns, so exit code 0 proves the signal ended the
  // process from inside the box.
  EXPECT_EXIT(
      {
        SignalledBoxPlatform platform(SIGTERM);
        EndingBox(0, "Plinkora is already running.");
        _exit(3);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST(EndingBox, ShowsItsTextAndKeepsNoError) {
  FakePlatform platform;
  EndingBox(0, "Plinkora is already running.");
  ASSERT_EQ(platform.messageBoxes.size(), 1u);
  EXPECT_EQ(platform.messageBoxes[0].text, "Plinkora is already running.");
  EXPECT_EQ(platform.messageBoxes[0].caption, "");
  // A dismissed ending box returns normally and leaves no fatal error pending.
  EXPECT_FALSE(FatalErrorPending());
}

// Does nothing. Being extern "C", it is a plain function pointer that can be installed and
// compared after the box restores handlers.
extern "C" void NoteSignal(int /*signal*/) {}

// Sets the signal's handler for the test's time, and puts the one before back.
class ScopedHandler {
 public:
  // Installs the handler with an empty mask and no flags, saving the previous action in before_
  // for the destructor.
  ScopedHandler(int signal, void (*handler)(int)) : signal_(signal) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    sigaction(signal_, &action, &before_);
  }
  ~ScopedHandler() { sigaction(signal_, &before_, nullptr); }
  // Copying is deleted so each saved action is restored exactly once.
  ScopedHandler(const ScopedHandler&) = delete;
  ScopedHandler& operator=(const ScopedHandler&) = delete;

  // Passing a null new action only reads the handler now installed, without changing it.
  void (*Current() const)(int) {
    struct sigaction now {};
    sigaction(signal_, nullptr, &now);
    return now.sa_handler;
  }

 private:
  int signal_;
  struct sigaction before_ {};
};

TEST(ReportFatalError, PutsTheSignalHandlersBackAfterTheBox) {
  const ScopedHandler term(SIGTERM, NoteSignal);
  const ScopedHandler hangUp(SIGHUP, NoteSignal);
  FakePlatform platform;
  ReportFatalError(kMissingFileExitCode, "Error: file clp/b1.clp not found!");
  ExpectFatalError(platform, kMissingFileExitCode, "Error: file clp/b1.clp not found!");
  EXPECT_EQ(term.Current(), NoteSignal);
  EXPECT_EQ(hangUp.Current(), NoteSignal);
}

// Started under nohup: the box does not end at a hang-up.
TEST(ReportFatalError, AnIgnoredHangUpStaysIgnoredWhileTheBoxShows) {
  // Ignoring SIGHUP beforehand must survive the box: the handler during the box stays SIG_IGN, so
  // the hang-up does not end the process.
  const ScopedHandler hangUp(SIGHUP, SIG_IGN);
  SignalledBoxPlatform platform(SIGHUP);
  ReportFatalError(kMissingFileExitCode, "Error: file clp/b1.clp not found!");
  EXPECT_EQ(platform.handlerDuringBox, SIG_IGN);
  ExpectFatalError(platform, kMissingFileExitCode, "Error: file clp/b1.clp not found!");
  EXPECT_EQ(hangUp.Current(), SIG_IGN);
}

}  // namespace
