/*
 * Records every audio call without playing anything. Voice ids are indexes into voices, and a
 * released voice is only marked, never erased, so an id stays valid for the whole test. Every call
 * that names a voice goes through Find, which turns an unknown or released id into a test failure.
 */
#include "tests/support/fake_audio_device.h"

#include <gtest/gtest.h>

#include <algorithm>

bool FakeAudioDevice::Open() {
  ++openCalls;
  isOpen = openSucceeds;
  return isOpen;
}

int FakeAudioDevice::CreateVoice(const PcmFormat& format, const unsigned char* samples,
                                 std::size_t size) {
  const int frameBytes = PcmFrameBytes(format);
  // A voice is refused when the device is closed or set to refuse, when the format gives a frame
  // size of 0, or when fewer bytes arrive than one whole frame.
  if (!isOpen || refuseVoices || frameBytes == 0 || size < static_cast<std::size_t>(frameBytes)) {
    return kNoVoice;
  }
  Voice voice;
  voice.format = format;
  // Drops a trailing partial frame: with 4-byte frames, 10 bytes keep 8.
  voice.samples.assign(samples, samples + (size - size % frameBytes));
  voices.push_back(std::move(voice));
  return static_cast<int>(voices.size()) - 1;
}

void FakeAudioDevice::Play(int voice, bool restart) {
  plays.push_back({voice, restart});
  // The call is recorded before the lookup, so a bad id still shows in plays.
  if (Voice* found = Find(voice)) found->playing = true;
}

void FakeAudioDevice::Stop(int voice) {
  stops.push_back(voice);
  if (Voice* found = Find(voice)) found->playing = false;
}

bool FakeAudioDevice::IsPlaying(int voice) {
  Voice* found = Find(voice);
  return found != nullptr && found->playing;
}

void FakeAudioDevice::ReleaseVoice(int voice) {
  releases.push_back(voice);
  if (Voice* found = Find(voice)) {
    found->playing = false;
    found->released = true;
  }
}

void FakeAudioDevice::Finish(int voice) {
  if (Voice* found = Find(voice)) found->playing = false;
}

int FakeAudioDevice::VoiceWithSamples(const std::vector<unsigned char>& samples) const {
  auto found = std::find_if(voices.begin(), voices.end(),
                            [&](const Voice& voice) { return voice.samples == samples; });
  // Returns the index of the first match, or kNoVoice when no voice matches.
  return found == voices.end() ? kNoVoice : static_cast<int>(found - voices.begin());
}

int FakeAudioDevice::LiveVoices() const {
  return static_cast<int>(std::count_if(voices.begin(), voices.end(),
                                        [](const Voice& voice) { return !voice.released; }));
}

FakeAudioDevice::Voice* FakeAudioDevice::Find(int voice) {
  if (voice < 0 || voice >= static_cast<int>(voices.size()) || voices[voice].released) {
    ADD_FAILURE() << "audio call on voice " << voice << ", which is not a live voice";
    return nullptr;
  }
  return &voices[voice];
}
