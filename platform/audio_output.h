#pragma once
// The audio device as a desktop needs it: voices live in our mixer, and a
// worker thread of its own opens the sound system's stream when a voice
// plays, closes it once nothing has sounded for a while (so the server can
// suspend its sink), and opens it again after the server went away and came
// back. Nothing the sound system waits for is waited for by the caller's
// thread: while no output answers, voices play silently.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "platform/audio_device.h"
#include "platform/audio_mixer.h"

// Fills `frames` stereo frames; called on the stream's own thread.
using AudioPull = std::function<void(std::int16_t* output, int frames)>;

// One output of the sound system; only the worker thread calls it, and each
// call may take as long as the sound system makes it.
class AudioStream {
 public:
  virtual ~AudioStream() = default;
  // Opens the output and starts pulling frames; false with the reason.
  virtual bool Open(const AudioPull& pull, std::string* why) = 0;
  // False once the open output has stopped for good (its server went away).
  virtual bool Alive() = 0;
  // Closes the output: no pull runs after it returns.
  virtual void Close() = 0;
  // Lets go of the whole sound system, so that the next Open looks for a
  // server anew; the output is closed first.
  virtual void Reset() = 0;
  // The worker thread ends: Reset, and free what the sound system keeps for
  // that thread.
  virtual void Leave() = 0;
};

struct AudioOutputTiming {
  // Nothing sounded for this long: the stream is closed.
  std::chrono::milliseconds idleClose{2000};
  // How often an open stream is checked for idleness and loss.
  std::chrono::milliseconds poll{250};
  // The least time between two opens that failed.
  std::chrono::milliseconds retry{1000};
  // Sounds asked for longer ago than this when the stream starts would come
  // too late to belong to what the player did: they are dropped.
  std::chrono::milliseconds stale{500};
};

class AudioOutput final : public AudioDevice {
 public:
  // `say` gets the one line that tells why the game plays without sound.
  AudioOutput(std::unique_ptr<AudioStream> stream, AudioOutputTiming timing,
              std::function<void(const std::string& line)> say);
  // Only for outputs whose worker never started or that tests made: the
  // program's device lives to the end of the process.
  ~AudioOutput() override;
  AudioOutput(const AudioOutput&) = delete;
  AudioOutput& operator=(const AudioOutput&) = delete;

  // Starts the worker; always true, as sound may come later.
  bool Open() override;
  int CreateVoice(const PcmFormat& format, const unsigned char* samples,
                  std::size_t size) override;
  void Play(int voice, bool restart) override;
  void Stop(int voice) override;
  bool IsPlaying(int voice) override;
  void ReleaseVoice(int voice) override;

  // Whether the worker has the stream open (for tests and reports).
  bool StreamOpen();

 private:
  using Clock = std::chrono::steady_clock;

  using Lock = std::unique_lock<std::mutex>;

  void Work();
  // Until a voice waits for the stream and no failed open was too recent.
  void WaitUntilWanted(Lock& lock);
  bool OpenStream(Lock& lock);
  // While the stream is open: until nothing sounded for a while, the stream
  // was lost or the output is destroyed; then closes it.
  void KeepStreamOpen(Lock& lock);
  void Pull(std::int16_t* output, int frames);
  // Says the line unless the player was told since sound last played.
  void SayOnce(Lock& lock, const std::string& line);

  std::unique_ptr<AudioStream> stream_;
  const AudioOutputTiming timing_;
  const std::function<void(const std::string&)> say_;
  const AudioPull pull_;
  std::thread worker_;

  std::mutex mutex_;  // everything below; the stream's pull takes it too
  std::condition_variable wake_;
  AudioMixer mixer_;
  bool stopping_ = false;  // a test destroys the output
  bool streamOpen_ = false;
  bool mixing_ = false;  // the pull mixes; until then it gives silence
  // When the first voice still waiting for the stream was asked for.
  Clock::time_point wantedSince_{};
  Clock::time_point lastSound_{};
  Clock::time_point nextTry_{};
  bool told_ = false;
};
