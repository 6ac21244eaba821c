/*
 * Drives an AudioStream from one worker thread that Open starts. The worker sleeps until some
 * voice plays, then opens the stream, keeps it open while sound goes on, and closes it after a
 * spell of silence or when the stream dies. The stream's callback calls Pull, which mixes the
 * voices under the same mutex_ that guards the mixer, the flags and the timestamps. Every call
 * into the stream is made with the lock released.
 */
#include "platform/audio_output.h"

#include <pthread.h>

#include <algorithm>
#include <csignal>
#include <utility>
#include <vector>

namespace {

constexpr char kNoOutputHead[] = "plinkora: no sound output answers (";
constexpr char kNoOutputTail[] = "); the game plays without sound until one does.\n";
constexpr char kLostLine[] =
    "plinkora: the sound output went away; the game plays without sound until it answers "
    "again.\n";

// The worker and the threads the sound system starts from it take no signal:
// the end signals must interrupt the main thread's waits.
std::thread StartWithoutSignals(void (*body)(void*), void* argument) {
  // The new thread inherits the mask in force when it is created, so all signals are blocked just
  // for that moment and the caller's own mask is then restored.
  sigset_t all, before;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &before);
  std::thread thread(body, argument);
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
  return thread;
}

}  // namespace

AudioOutput::AudioOutput(std::unique_ptr<AudioStream> stream, AudioOutputTiming timing,
                         std::function<void(const std::string& line)> say)
    : stream_(std::move(stream)),
      timing_(timing),
      say_(std::move(say)),
      pull_([this](std::int16_t* output, int frames) { Pull(output, frames); }) {}

AudioOutput::~AudioOutput() {
  {
    const std::lock_guard<std::mutex> guard(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  if (worker_.joinable()) worker_.join();
}

bool AudioOutput::Open() {
  const std::lock_guard<std::mutex> guard(mutex_);
  // Open always returns true: the stream itself opens later, only once a voice plays.
  if (!worker_.joinable()) {
    worker_ = StartWithoutSignals([](void* self) { static_cast<AudioOutput*>(self)->Work(); },
                                  this);
  }
  return true;
}

int AudioOutput::CreateVoice(const PcmFormat& format, const unsigned char* samples,
                             std::size_t size) {
  std::vector<std::int16_t> frames;
  // Converted outside the lock: the stream's pull must not wait for it.
  if (!ConvertToMixFrames(format, samples, size, kMixRate, &frames)) return kNoVoice;
  const std::lock_guard<std::mutex> guard(mutex_);
  // Without a running worker a voice could never be heard, so none is made before Open.
  if (!worker_.joinable()) return kNoVoice;
  return mixer_.AddVoice(std::move(frames));
}

void AudioOutput::Play(int voice, bool restart) {
  {
    const std::lock_guard<std::mutex> guard(mutex_);
    // Marks when sound was first asked for while silent; OpenStream compares this time against
    // timing_.stale.
    if (!mixing_ && !mixer_.AnyPlaying()) wantedSince_ = Clock::now();
    mixer_.Play(voice, restart);
  }
  wake_.notify_all();
}

void AudioOutput::Stop(int voice) {
  const std::lock_guard<std::mutex> guard(mutex_);
  mixer_.Stop(voice);
}

bool AudioOutput::IsPlaying(int voice) {
  const std::lock_guard<std::mutex> guard(mutex_);
  return mixer_.IsPlaying(voice);
}

void AudioOutput::ReleaseVoice(int voice) {
  const std::lock_guard<std::mutex> guard(mutex_);
  mixer_.RemoveVoice(voice);
}

bool AudioOutput::StreamOpen() {
  const std::lock_guard<std::mutex> guard(mutex_);
  return streamOpen_;
}

void AudioOutput::Work() {
  Lock lock(mutex_);
  while (!stopping_) {
    WaitUntilWanted(lock);
    // The lock is held throughout the loop except during stream calls and SayOnce.
    if (!stopping_ && OpenStream(lock)) KeepStreamOpen(lock);
  }
  lock.unlock();
  stream_->Leave();
}

void AudioOutput::WaitUntilWanted(Lock& lock) {
  while (!stopping_) {
    if (!mixer_.AnyPlaying()) {
      wake_.wait(lock);
    } else if (Clock::now() < nextTry_) {
      // After a failed open, the worker waits for nextTry_ before trying the stream again.
      wake_.wait_until(lock, nextTry_);
    } else {
      return;
    }
  }
}

bool AudioOutput::OpenStream(Lock& lock) {
  std::string why;
  // The stream's callback takes mutex_ in Pull, so holding the lock while opening the stream could
  // deadlock.
  lock.unlock();
  const bool opened = stream_->Open(pull_, &why);
  lock.lock();
  const auto now = Clock::now();
  if (!opened) {
    // Played later, they would not belong to what the player did.
    mixer_.StopAll();
    nextTry_ = now + timing_.retry;
    SayOnce(lock, kNoOutputHead + why + kNoOutputTail);
    return false;
  }
  // If opening took longer than timing_.stale, sounds asked for meanwhile would come late, so they
  // are dropped.
  if (now - wantedSince_ > timing_.stale) mixer_.StopAll();
  streamOpen_ = mixing_ = true;
  lastSound_ = now;
  // Clearing told_ lets the next failure print its line again.
  told_ = false;
  return true;
}

void AudioOutput::KeepStreamOpen(Lock& lock) {
  bool lost = false;
  while (!stopping_) {
    wake_.wait_for(lock, timing_.poll);
    // Pull refreshes lastSound_ while voices play, so the stream closes only after idleClose of
    // silence.
    if (!mixer_.AnyPlaying() && Clock::now() - lastSound_ >= timing_.idleClose) break;
    lock.unlock();
    lost = !stream_->Alive();
    lock.lock();
    if (lost) break;
  }
  // While the stream is closing, Pull still runs and writes silence.
  mixing_ = false;
  lock.unlock();
  if (lost) {
    // A lost stream is fully reset so the next Open restarts the driver.
    stream_->Reset();
  } else {
    stream_->Close();
  }
  lock.lock();
  streamOpen_ = false;
  if (!lost) return;
  mixer_.StopAll();
  SayOnce(lock, kLostLine);
}

void AudioOutput::Pull(std::int16_t* output, int frames) {
  const std::lock_guard<std::mutex> guard(mutex_);
  if (!mixing_) {
    std::fill(output, output + frames * kMixChannels, std::int16_t{0});
    return;
  }
  if (mixer_.AnyPlaying()) lastSound_ = Clock::now();
  mixer_.Mix(output, frames);
}

void AudioOutput::SayOnce(Lock& lock, const std::string& line) {
  // Only one line is printed per spell without output; a successful open clears told_.
  if (told_) return;
  told_ = true;
  // A standard error that blocks must not hold the voices' lock.
  lock.unlock();
  say_(line);
  lock.lock();
}
