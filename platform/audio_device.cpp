#include "platform/audio_device.h"

#include <SDL.h>

#include <utility>
#include <vector>

#include "platform/audio_mixer.h"

bool IsPlayablePcm(const PcmFormat& format) {
  return (format.channels == 1 || format.channels == 2) &&
         (format.bitsPerSample == 8 || format.bitsPerSample == 16) &&
         format.samplesPerSecond >= kMinPcmRate && format.samplesPerSecond <= kMaxPcmRate;
}

int PcmFrameBytes(const PcmFormat& format) {
  return IsPlayablePcm(format) ? format.channels * format.bitsPerSample / 8 : 0;
}

namespace {

// Output buffer of the callback: about 23 ms at the mixing rate.
constexpr Uint16 kOutputBufferFrames = 1024;

// Holds the device's lock for a scope, so the callback never sees the voice
// table half changed. Locking device 0 (not open) does nothing.
class AudioLock {
 public:
  explicit AudioLock(SDL_AudioDeviceID device) : device(device) { SDL_LockAudioDevice(device); }
  ~AudioLock() { SDL_UnlockAudioDevice(device); }
  AudioLock(const AudioLock&) = delete;
  AudioLock& operator=(const AudioLock&) = delete;

 private:
  SDL_AudioDeviceID device;
};

class SdlAudioDevice final : public AudioDevice {
 public:
  SdlAudioDevice() = default;
  SdlAudioDevice(const SdlAudioDevice&) = delete;
  SdlAudioDevice& operator=(const SdlAudioDevice&) = delete;
  ~SdlAudioDevice() override {
    if (state != State::Open) return;
    SDL_CloseAudioDevice(device);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }

  bool Open() override {
    if (state == State::Unopened) state = TryOpen() ? State::Open : State::Failed;
    return state == State::Open;
  }

  int CreateVoice(const PcmFormat& format, const unsigned char* samples,
                  std::size_t size) override {
    if (state != State::Open) return kNoVoice;
    std::vector<std::int16_t> frames;
    // Converted outside the lock: the callback must not wait for it.
    if (!ConvertToMixFrames(format, samples, size, kMixRate, &frames)) return kNoVoice;
    AudioLock lock(device);
    return mixer.AddVoice(std::move(frames));
  }

  void Play(int voice, bool restart) override {
    AudioLock lock(device);
    mixer.Play(voice, restart);
  }

  void Stop(int voice) override {
    AudioLock lock(device);
    mixer.Stop(voice);
  }

  bool IsPlaying(int voice) override {
    AudioLock lock(device);
    return mixer.IsPlaying(voice);
  }

  void ReleaseVoice(int voice) override {
    AudioLock lock(device);
    mixer.RemoveVoice(voice);
  }

 private:
  enum class State { Unopened, Open, Failed };

  bool TryOpen() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    SDL_AudioSpec wanted{};
    wanted.freq = kMixRate;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = kMixChannels;
    wanted.samples = kOutputBufferFrames;
    wanted.callback = &SdlAudioDevice::Callback;
    wanted.userdata = this;
    // No changes allowed: SDL converts to whatever the hardware takes, so the
    // mixer always writes its own format.
    device = SDL_OpenAudioDevice(nullptr, 0, &wanted, nullptr, 0);
    if (device == 0) {
      SDL_QuitSubSystem(SDL_INIT_AUDIO);
      return false;
    }
    SDL_PauseAudioDevice(device, 0);
    return true;
  }

  // Runs on SDL's audio thread with the device's lock held.
  static void SDLCALL Callback(void* userdata, Uint8* stream, int length) {
    auto* self = static_cast<SdlAudioDevice*>(userdata);
    self->mixer.Mix(reinterpret_cast<std::int16_t*>(stream),
                    length / static_cast<int>(kMixChannels * sizeof(std::int16_t)));
  }

  State state = State::Unopened;
  SDL_AudioDeviceID device = 0;
  AudioMixer mixer;
};

AudioDevice* s_installed = nullptr;

}  // namespace

std::unique_ptr<AudioDevice> CreateSdlAudioDevice() {
  return std::make_unique<SdlAudioDevice>();
}

AudioDevice& GetAudioDevice() {
  if (s_installed != nullptr) return *s_installed;
  // Never destroyed: sound tables that are statics release their voices after
  // main has returned, and must still find their device then.
  static AudioDevice* const s_sdl = CreateSdlAudioDevice().release();
  return *s_sdl;
}

void SetAudioDevice(AudioDevice* device) { s_installed = device; }
