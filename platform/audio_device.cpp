#include "platform/audio_device.h"

#include <SDL.h>
#include <alsa/asoundlib.h>

#include <cstdio>
#include <string>

#include "platform/audio_mixer.h"
#include "platform/audio_output.h"

bool IsPlayablePcm(const PcmFormat& format) {
  return (format.channels == 1 || format.channels == 2) &&
         (format.bitsPerSample == 8 || format.bitsPerSample == 16) &&
         format.samplesPerSecond >= kMinPcmRate && format.samplesPerSecond <= kMaxPcmRate;
}

int PcmFrameBytes(const PcmFormat& format) {
  return IsPlayablePcm(format) ? format.channels * format.bitsPerSample / 8 : 0;
}

namespace {

// Output buffer of the stream: about 23 ms at the mixing rate.
constexpr Uint16 kOutputBufferFrames = 1024;

// The ALSA library writes its own lines for a missing card or an underrun;
// the game says in one line of its own what that means for the player.
extern "C" void IgnoreAlsaError(const char* /*file*/, int /*line*/, const char* /*function*/,
                                int /*error*/, const char* /*format*/, ...) {}

// SDL's audio driver with one device on it, driven from the output's worker
// thread only. The driver is started with SDL_AudioInit, not as a subsystem:
// the main thread's SDL_InitSubSystem counts are never touched from here.
class SdlAudioStream final : public AudioStream {
 public:
  SdlAudioStream() = default;
  SdlAudioStream(const SdlAudioStream&) = delete;
  SdlAudioStream& operator=(const SdlAudioStream&) = delete;

  // A driver started before may hold a connection to a server that went
  // away since: it gets one fresh start.
  bool Open(const AudioPull& pull, std::string* why) override {
    if (driverStarted_ && OpenDevice(pull, why)) return true;
    Reset();
    if (!StartDriver(why)) return false;
    if (OpenDevice(pull, why)) return true;
    Reset();
    return false;
  }

  bool Alive() override { return SDL_GetAudioDeviceStatus(device_) == SDL_AUDIO_PLAYING; }

  void Close() override {
    if (device_ != 0) SDL_CloseAudioDevice(device_);
    device_ = 0;
    pull_ = nullptr;
  }

  void Reset() override {
    Close();
    if (driverStarted_) SDL_AudioQuit();
    driverStarted_ = false;
  }

  // SDL frees a thread's error text and other thread-local data only at the
  // end of threads it made itself.
  void Leave() override {
    Reset();
    SDL_TLSCleanup();
  }

 private:
  bool StartDriver(std::string* why) {
    snd_lib_error_set_handler(IgnoreAlsaError);
    // SDL_AUDIODRIVER, when set, still names the driver.
    driverStarted_ = SDL_AudioInit(nullptr) == 0;
    if (!driverStarted_) *why = SDL_GetError();
    return driverStarted_;
  }

  bool OpenDevice(const AudioPull& pull, std::string* why) {
    SDL_AudioSpec wanted{};
    wanted.freq = kMixRate;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = kMixChannels;
    wanted.samples = kOutputBufferFrames;
    wanted.callback = &SdlAudioStream::Callback;
    wanted.userdata = this;
    pull_ = &pull;
    // No changes allowed: SDL converts to whatever the hardware takes, so the
    // mixer always writes its own format.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, nullptr, 0);
    if (device_ == 0) {
      *why = SDL_GetError();
      pull_ = nullptr;
      return false;
    }
    SDL_PauseAudioDevice(device_, 0);
    return true;
  }

  // Runs on SDL's audio thread.
  static void SDLCALL Callback(void* userdata, Uint8* stream, int length) {
    (*static_cast<SdlAudioStream*>(userdata)->pull_)(
        reinterpret_cast<std::int16_t*>(stream),
        length / static_cast<int>(kMixChannels * sizeof(std::int16_t)));
  }

  bool driverStarted_ = false;
  SDL_AudioDeviceID device_ = 0;
  const AudioPull* pull_ = nullptr;
};

void SayOnStandardError(const std::string& line) {
  std::fputs(line.c_str(), stderr);
  std::fflush(stderr);
}

AudioDevice* s_installed = nullptr;

}  // namespace

std::unique_ptr<AudioDevice> CreateSdlAudioDevice() {
  return std::make_unique<AudioOutput>(std::make_unique<SdlAudioStream>(), AudioOutputTiming{},
                                       SayOnStandardError);
}

AudioDevice& GetAudioDevice() {
  if (s_installed != nullptr) return *s_installed;
  // Never destroyed: sound tables that are statics release their voices after
  // main has returned, and must still find their device then.
  static AudioDevice* const s_sdl = CreateSdlAudioDevice().release();
  return *s_sdl;
}

void SetAudioDevice(AudioDevice* device) { s_installed = device; }
