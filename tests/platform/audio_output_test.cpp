// The output's worker on a scripted stream: when it opens and closes the
// stream, what the stream plays, what it says when no output answers, and
// that no call of the game's thread waits while the stream's calls do.
#include "platform/audio_output.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// A bound for a hang, not for speed.
constexpr auto kHang = 20s;

// Polls every millisecond until the condition holds and gives false once kHang has passed, so a
// hang fails an assertion instead of blocking the test run.
bool Eventually(const std::function<bool()>& condition) {
  const auto end = Clock::now() + kHang;
  while (!condition()) {
    if (Clock::now() > end) return false;
    std::this_thread::sleep_for(1ms);
  }
  return true;
}

// A stream the test scripts: whether an open succeeds, whether it waits for
// the test to let it go on, whether the output is still alive. The test plays
// the sound system's thread by calling Pull.
class ScriptedStream : public AudioStream {
 public:
  // Every field except alive is read and written under mutex. alive is atomic because Alive() and
  // the tests read and set it without taking the lock. changed is notified when waitingInOpen or
  // holdOpens changes.
  struct Script {
    std::mutex mutex;
    std::condition_variable changed;
    bool opensFail = false;
    bool holdOpens = false;  // an open waits until this is false again
    bool waitingInOpen = false;
    std::atomic<bool> alive{true};
    int opens = 0, closes = 0, resets = 0;
    bool open = false;
    // Points at the AudioPull handed to Open and is non-null only from a successful Open until the
    // next Close; the fixture's Pull calls through it.
    const AudioPull* pull = nullptr;
  };

  explicit ScriptedStream(Script* script) : s(script) {}

  // Counts every attempt and marks itself waiting, then notifies so a test can see the worker
  // stuck here. It blocks for as long as holdOpens is set, releasing the lock while it waits. The
  // failure text it writes into why shows up in the output's message.
  bool Open(const AudioPull& pull, std::string* why) override {
    std::unique_lock<std::mutex> lock(s->mutex);
    ++s->opens;
    s->waitingInOpen = true;
    s->changed.notify_all();
    s->changed.wait(lock, [&] { return !s->holdOpens; });
    s->waitingInOpen = false;
    if (s->opensFail) {
      *why = "no server here";
      return false;
    }
    s->open = true;
    // A successful open marks the stream alive again, so one the test flagged as dead comes back
    // on the next open.
    s->alive = true;
    s->pull = &pull;
    return true;
  }
  bool Alive() override { return s->alive; }
  void Close() override {
    const std::lock_guard<std::mutex> guard(s->mutex);
    // Only closing an open stream is counted, so repeated Close calls add nothing to closes.
    if (s->open) ++s->closes;
    s->open = false;
    s->pull = nullptr;
  }
  void Reset() override {
    // Close takes the mutex itself, so Reset locks only after it returns; the mutex is not
    // recursive and locking first would deadlock.
    Close();
    const std::lock_guard<std::mutex> guard(s->mutex);
    ++s->resets;
  }
  // Leave acts as Reset, so it also adds to resets.
  void Leave() override { Reset(); }

 private:
  Script* s;
};

constexpr PcmFormat kMono16{1, kMixRate, 16};

class AudioOutputTest : public ::testing::Test {
 protected:
  void Make(AudioOutputTiming timing) {
    // The line callback may run on the output's worker thread, hence saidMutex around said.
    output = std::make_unique<AudioOutput>(std::make_unique<ScriptedStream>(&script), timing,
                                           [this](const std::string& line) {
                                             const std::lock_guard<std::mutex> guard(saidMutex);
                                             said.push_back(line);
                                           });
    ASSERT_TRUE(output->Open());
  }

  // Releasing first lets an Open still held by Hold return before the output is destroyed.
  void TearDown() override {
    Release();
    output.reset();
  }

  // A voice of `frames` frames, each sample `value`.
  int Voice(int frames, std::int16_t value) {
    // The voice is mono 16-bit, so frames equal samples and the byte count is twice the sample
    // count.
    const std::vector<std::int16_t> samples(static_cast<std::size_t>(frames), value);
    return output->CreateVoice(kMono16, reinterpret_cast<const unsigned char*>(samples.data()),
                               samples.size() * sizeof(std::int16_t));
  }

  // What the open stream plays next; empty when it is not open.
  std::vector<std::int16_t> Pull(int frames) {
    // Holding script.mutex during the pull keeps Close from clearing pull while it runs; the
    // 0x5A5A fill exposes any sample the output leaves unwritten.
    const std::lock_guard<std::mutex> guard(script.mutex);
    if (script.pull == nullptr) return {};
    std::vector<std::int16_t> out(static_cast<std::size_t>(frames) * kMixChannels, 0x5A5A);
    (*script.pull)(out.data(), frames);
    return out;
  }

  bool StreamIs(bool open) {
    const std::lock_guard<std::mutex> guard(script.mutex);
    return script.open == open;
  }

  int Opens() {
    const std::lock_guard<std::mutex> guard(script.mutex);
    return script.opens;
  }

  std::vector<std::string> Said() {
    const std::lock_guard<std::mutex> guard(saidMutex);
    return said;
  }

  void Hold(bool hold) {
    const std::lock_guard<std::mutex> guard(script.mutex);
    script.holdOpens = hold;
    script.changed.notify_all();
  }

  void Release() { Hold(false); }

  void FailOpens(bool fail) {
    const std::lock_guard<std::mutex> guard(script.mutex);
    script.opensFail = fail;
  }

  bool WaitingInOpen() {
    const std::lock_guard<std::mutex> guard(script.mutex);
    return script.waitingInOpen;
  }

  ScriptedStream::Script script;
  std::mutex saidMutex;
  std::vector<std::string> said;
  std::unique_ptr<AudioOutput> output;
};

// Idle close and retry are short and the poll is fast, while stale is long enough that only a test
// setting its own stale sees sounds dropped for lateness.
constexpr AudioOutputTiming kQuick{.idleClose = 100ms, .poll = 5ms, .retry = 100ms, .stale = 10s};

TEST_F(AudioOutputTest, OpensTheStreamOnlyWhileSomethingSoundsAndPlaysFromTheStart) {
  Make(kQuick);
  const int voice = Voice(4, 1000);
  ASSERT_NE(voice, kNoVoice);
  std::this_thread::sleep_for(50ms);
  // A voice that exists but is not playing must not open the stream.
  EXPECT_EQ(Opens(), 0) << "a stream opened with nothing to play";

  output->Play(voice, true);
  ASSERT_TRUE(Eventually([&] { return StreamIs(true); }));
  EXPECT_TRUE(output->StreamOpen());
  // Four mono frames of 1000 become 8 stereo samples, and the last 2 of the 6 frames pulled are
  // silence.
  EXPECT_EQ(Pull(6), (std::vector<std::int16_t>{1000, 1000, 1000, 1000, 1000, 1000, 1000, 1000,
                                                0, 0, 0, 0}));
  EXPECT_FALSE(output->IsPlaying(voice));

  ASSERT_TRUE(Eventually([&] { return StreamIs(false); })) << "the stream stayed open at rest";
  EXPECT_FALSE(output->StreamOpen());
  EXPECT_EQ(script.closes, 1);
  // Closing after silence must close without resetting, unlike losing the stream.
  EXPECT_EQ(script.resets, 0) << "an idle close let go of the whole sound system";

  output->Play(voice, true);
  ASSERT_TRUE(Eventually([&] { return StreamIs(true); }));
  EXPECT_EQ(Pull(1), (std::vector<std::int16_t>{1000, 1000}));
  EXPECT_TRUE(Said().empty());
}

TEST_F(AudioOutputTest, AStreamStaysOpenWhileAVoiceStillPlays) {
  Make(kQuick);
  // The voice lasts one second at kMixRate, longer than the ten 30 ms waits, and each Pull takes a
  // single frame, so it is still playing throughout.
  const int voice = Voice(kMixRate, 7);
  output->Play(voice, true);
  ASSERT_TRUE(Eventually([&] { return StreamIs(true); }));
  for (int i = 0; i < 10; ++i) {
    std::this_thread::sleep_for(30ms);
    ASSERT_FALSE(Pull(1).empty()) << "closed while the voice still played, after " << i;
  }
  output->Stop(voice);
  EXPECT_TRUE(Eventually([&] { return StreamIs(false); }));
}

TEST_F(AudioOutputTest, NoOutputIsToldOnceAndEachSoundTriesAgainAtMostOnceARetry) {
  AudioOutputTiming timing = kQuick;
  // A one-second retry puts the 200 ms wait below well inside the retry period.
  timing.retry = 1s;
  Make(timing);
  FailOpens(true);
  const int voice = Voice(4, 1000);
  output->Play(voice, true);
  // A failed open ends the voice rather than leaving it playing.
  ASSERT_TRUE(Eventually([&] { return Opens() == 1 && !output->IsPlaying(voice); }))
      << "a sound nobody can hear stays playing";
  output->Play(voice, true);
  output->Play(voice, true);
  std::this_thread::sleep_for(200ms);
  // Plays asked for inside the retry period do not start another open.
  EXPECT_EQ(Opens(), 1) << "tried again before the retry's time";
  ASSERT_TRUE(Eventually([&] { return Opens() == 2 && !output->IsPlaying(voice); }));
  std::this_thread::sleep_for(150ms);
  // After the second failure nothing opens again until a new Play.
  EXPECT_EQ(Opens(), 2) << "it tried again with no sound asked for";
  // Two failed opens during one outage produce a single message.
  EXPECT_EQ(Said(), (std::vector<std::string>{
                        "plinkora: no sound output answers (no server here); the game plays "
                        "without sound until one does.\n"}));

  FailOpens(false);
  output->Play(voice, true);
  ASSERT_TRUE(Eventually([&] { return StreamIs(true); }));
  EXPECT_EQ(Pull(4), std::vector<std::int16_t>(8, 1000));
  ASSERT_TRUE(Eventually([&] { return StreamIs(false); }));

  // Sound came back in between: a new outage is told again.
  FailOpens(true);
  output->Play(voice, true);
  EXPECT_TRUE(Eventually([&] { return Said().size() == 2; }));
}

TEST_F(AudioOutputTest, ALostStreamIsLetGoOfToldAndOpenedAgainAtTheNextSound) {
  Make(kQuick);
  const int voice = Voice(kMixRate, 5);
  output->Play(voice, true);
  ASSERT_TRUE(Eventually([&] { return StreamIs(true); }));
  // alive is atomic, so the test can drop the stream without taking the lock.
  script.alive = false;
  ASSERT_TRUE(Eventually([&] { return StreamIs(false); }));
  EXPECT_TRUE(Eventually([&] { return !output->IsPlaying(voice); }));
  // Losing the stream resets it, where an idle close does not.
  EXPECT_EQ(script.resets, 1) << "the server's connection was kept after it went away";
  ASSERT_TRUE(Eventually([&] { return Said().size() == 1; }));
  EXPECT_EQ(Said()[0],
            "plinkora: the sound output went away; the game plays without sound until it "
            "answers again.\n");

  output->Play(voice, true);
  ASSERT_TRUE(Eventually([&] { return StreamIs(true); }));
  EXPECT_EQ(Pull(1), (std::vector<std::int16_t>{5, 5}));
}

TEST_F(AudioOutputTest, NoCallWaitsForAStreamThatDoesNotAnswer) {
  Make(kQuick);
  Hold(true);
  const int voice = Voice(4, 1000);
  output->Play(voice, true);
  // Waits until the worker is stuck inside the held Open before the game's calls begin.
  ASSERT_TRUE(Eventually([&] { return WaitingInOpen(); }));
  // The game's calls, on a thread of their own, so that one that waits for
  // the stream shows as not done instead of hanging the test.
  auto calls = std::async(std::launch::async, [&] {
    const int second = Voice(4, 2000);
    output->Play(second, true);
    const bool playing = output->IsPlaying(voice);
    output->Stop(second);
    output->ReleaseVoice(second);
    // Every call must finish while the open is held: the second voice is created, the first still
    // counts as playing and the stream is not yet reported open.
    return second != kNoVoice && playing && !output->StreamOpen();
  });
  const bool done = calls.wait_for(kHang) == std::future_status::ready;
  // Released before the assertion so that, even if the calls are stuck, the open can go on and
  // they finish before the future is destroyed.
  Release();
  ASSERT_TRUE(done) << "a call waited for the stream's open";
  EXPECT_TRUE(calls.get());
  ASSERT_TRUE(Eventually([&] { return StreamIs(true); }));
  EXPECT_EQ(Pull(1), (std::vector<std::int16_t>{1000, 1000}));
}

TEST_F(AudioOutputTest, SoundsAskedForLongBeforeALateStreamStartsAreDropped) {
  // stale is 100 ms and the open is held for 300 ms, well past it.
  Make({.idleClose = 100ms, .poll = 5ms, .retry = 100ms, .stale = 100ms});
  Hold(true);
  const int voice = Voice(4, 1000);
  output->Play(voice, true);
  ASSERT_TRUE(Eventually([&] { return WaitingInOpen(); }));
  std::this_thread::sleep_for(300ms);
  Release();
  ASSERT_TRUE(Eventually([&] { return StreamIs(true); }));
  // The Play asked for 300 ms before the stream started is dropped, so the first pull is silence.
  EXPECT_EQ(Pull(2), (std::vector<std::int16_t>{0, 0, 0, 0})) << "a late sound was played";
  EXPECT_FALSE(output->IsPlaying(voice));
  output->Play(voice, true);
  // With the stream already open, a new Play is heard on the very next pull without waiting.
  EXPECT_EQ(Pull(1), (std::vector<std::int16_t>{1000, 1000}));
}

TEST_F(AudioOutputTest, AVoiceNeedsTheOutputOpenedFirst) {
  // Built without calling Open, so creating a voice fails until Open succeeds.
  output = std::make_unique<AudioOutput>(std::make_unique<ScriptedStream>(&script), kQuick,
                                         [](const std::string&) {});
  EXPECT_EQ(Voice(4, 1), kNoVoice);
  ASSERT_TRUE(output->Open());
  EXPECT_NE(Voice(4, 1), kNoVoice);
}

}  // namespace
