/*
 * Tests an AudioMixer that mixes stereo voices, given as interleaved 16-bit samples, into buffers
 * the caller provides. Voices are started with Play, halted with Stop or RemoveVoice and rendered
 * with Mix; the tests check summing, clipping, rewinding and what happens when a voice ends. A
 * second group checks ConvertToMixFrames, which turns raw PCM bytes of a given format into the
 * mixer's frames. It covers 8-bit scaling, little-endian decoding, rate conversion by
 * interpolation and the formats it refuses, and IsPlayablePcm and PcmFrameBytes are checked on the
 * accepted formats. Each test builds its own mixer, so no state carries from one test to the next.
 */
#include "platform/audio_mixer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

using Samples = std::vector<std::int16_t>;

// Mixes `frames` frames into a buffer first filled with garbage, so silence
// has to be written, not left.
Samples MixFrames(AudioMixer& mixer, int frames) {
  Samples out(static_cast<std::size_t>(frames) * kMixChannels, 0x5A5A);
  // The buffer holds frames times kMixChannels samples, so 3 frames come back as 6 samples in the
  // comparisons below.
  mixer.Mix(out.data(), frames);
  return out;
}

TEST(AudioMixer, SumsPlayingVoicesAndClipsAtBothEnds) {
  AudioMixer mixer;
  // Frame by frame the sums are 30000+10000=40000, which clamps to 32767, and -40000, which clamps
  // to -32768. The sums 3000 and -4000 pass unchanged, and 32767+32767 stays at 32767, so sums
  // saturate instead of wrapping.
  const int a = mixer.AddVoice({30000, -30000, 1000, -1000, 32767, -32768});
  const int b = mixer.AddVoice({10000, -10000, 2000, -3000, 32767, -32768});
  mixer.Play(a, false);
  mixer.Play(b, false);
  EXPECT_EQ(MixFrames(mixer, 3), (Samples{32767, -32768, 3000, -4000, 32767, -32768}));
}

TEST(AudioMixer, StoppedAndUnplayedVoicesAddNothing) {
  AudioMixer mixer;
  const int played = mixer.AddVoice({100, 200, 300, 400});
  mixer.AddVoice({7, 7, 7, 7});  // never played
  const int stopped = mixer.AddVoice({9, 9, 9, 9});
  const int removed = mixer.AddVoice({5, 5, 5, 5});
  mixer.Play(played, false);
  mixer.Play(stopped, false);
  // Stop after Play and RemoveVoice after Play both take a voice out of the mix, so only `played`
  // reaches the output.
  mixer.Stop(stopped);
  mixer.Play(removed, false);
  mixer.RemoveVoice(removed);
  EXPECT_EQ(MixFrames(mixer, 2), (Samples{100, 200, 300, 400}));
}

TEST(AudioMixer, WritesSilenceWithNoVoice) {
  AudioMixer mixer;
  // With no voice at all, Mix must still overwrite every 0x5A5A sample with zero.
  EXPECT_EQ(MixFrames(mixer, 3), Samples(6, 0));
}

TEST(AudioMixer, VoiceEndsMidBufferStopsAndStartsAgainFromItsStart) {
  AudioMixer mixer;
  const int voice = mixer.AddVoice({1, 2, 3, 4});
  mixer.Play(voice, false);
  EXPECT_TRUE(mixer.IsPlaying(voice));
  // The voice holds 2 frames: a 4-frame mix plays them and then writes zeros for the last 2
  // frames, and reaching the end leaves the voice not playing.
  EXPECT_EQ(MixFrames(mixer, 4), (Samples{1, 2, 3, 4, 0, 0, 0, 0}));
  EXPECT_FALSE(mixer.IsPlaying(voice));
  mixer.Play(voice, false);
  // Playing again after a voice ran out starts at its first frame, not past its end.
  EXPECT_EQ(MixFrames(mixer, 1), (Samples{1, 2}));
}

TEST(AudioMixer, PlayWithoutRestartGoesOnWithRestartStartsAgain) {
  AudioMixer mixer;
  const int voice = mixer.AddVoice({1, 2, 3, 4, 5, 6, 7, 8});
  mixer.Play(voice, false);
  EXPECT_EQ(MixFrames(mixer, 1), (Samples{1, 2}));
  // Play without restart on a voice that is already playing keeps its position, so the second
  // frame {3, 4} follows.
  mixer.Play(voice, false);
  EXPECT_EQ(MixFrames(mixer, 1), (Samples{3, 4}));
  // Play with restart set rewinds even a voice that is already playing.
  mixer.Play(voice, true);
  EXPECT_EQ(MixFrames(mixer, 1), (Samples{1, 2}));
}

TEST(AudioMixer, StopRewindsTheVoice) {
  AudioMixer mixer;
  const int voice = mixer.AddVoice({1, 2, 3, 4, 5, 6});
  mixer.Play(voice, false);
  MixFrames(mixer, 1);
  mixer.Stop(voice);
  EXPECT_FALSE(mixer.IsPlaying(voice));
  // After Stop the mix is silent, and the following Play without restart still begins at {1, 2}
  // because Stop rewound the voice.
  EXPECT_EQ(MixFrames(mixer, 1), (Samples{0, 0}));
  mixer.Play(voice, false);
  EXPECT_EQ(MixFrames(mixer, 1), (Samples{1, 2}));
}

TEST(AudioMixer, LongMixEqualsTheVoiceAcrossInternalChunks) {
  AudioMixer mixer;
  Samples ramp(2 * 1000);
  // The values run from -5000 up to 1999*7-5000=8993, all inside int16, so no clipping can make
  // the output differ from the input.
  for (std::size_t i = 0; i < ramp.size(); ++i) ramp[i] = static_cast<std::int16_t>(i * 7 - 5000);
  const int voice = mixer.AddVoice(ramp);
  mixer.Play(voice, false);
  // One 1000-frame Mix must match the voice sample for sample, so splitting the work into chunks
  // inside the mixer must neither skip nor repeat a frame.
  EXPECT_EQ(MixFrames(mixer, 1000), ramp);
}

TEST(AudioMixer, IdsAreNotReusedAndUnknownIdsAreIgnored) {
  AudioMixer mixer;
  const int first = mixer.AddVoice({1, 1});
  mixer.RemoveVoice(first);
  const int second = mixer.AddVoice({2, 2});
  EXPECT_NE(first, second);
  // Play, Stop and IsPlaying on a removed id do nothing, and the second voice is never played, so
  // the mix stays silent.
  mixer.Play(first, true);
  mixer.Stop(first);
  EXPECT_FALSE(mixer.IsPlaying(first));
  EXPECT_EQ(MixFrames(mixer, 1), (Samples{0, 0}));
}

TEST(AudioMixer, OddLastSampleIsDropped) {
  AudioMixer mixer;
  // Three samples make one full stereo frame plus a lone sample; only the full frame plays and the
  // second frame is silence.
  const int voice = mixer.AddVoice({10, 20, 30});
  mixer.Play(voice, false);
  EXPECT_EQ(MixFrames(mixer, 2), (Samples{10, 20, 0, 0}));
}

// --- conversion to the mixer's format ---

PcmFormat Pcm(int channels, int rate, int bits) { return PcmFormat{channels, rate, bits}; }

TEST(ConvertToMixFrames, StereoSixteenBitAtTheMixRatePassesUnchanged) {
  const Samples in{1, -1, 1000, -1000, 32767, -32768};
  std::vector<std::int16_t> out;
  // The byte count is the number of 16-bit samples times two.
  ASSERT_TRUE(ConvertToMixFrames(Pcm(2, kMixRate, 16),
                                 reinterpret_cast<const unsigned char*>(in.data()),
                                 in.size() * 2, kMixRate, &out));
  EXPECT_EQ(out, in);
}

TEST(ConvertToMixFrames, EightBitMonoIsScaledAroundItsCentreOnBothSides) {
  const std::vector<unsigned char> in{128, 255, 0, 129};
  std::vector<std::int16_t> out;
  ASSERT_TRUE(ConvertToMixFrames(Pcm(1, kMixRate, 8), in.data(), in.size(), kMixRate, &out));
  // Unsigned 8-bit samples are centred at 128 and scaled by 256: 255 gives 127*256=32512, 0 gives
  // -128*256=-32768 and 129 gives 256. Each mono sample goes to both channels.
  EXPECT_EQ(out, (Samples{0, 0, 32512, 32512, -32768, -32768, 256, 256}));
}

TEST(ConvertToMixFrames, SixteenBitIsLittleEndianWhateverTheMachine) {
  const std::vector<unsigned char> in{0x34, 0x12, 0xFF, 0xFF};
  std::vector<std::int16_t> out;
  ASSERT_TRUE(ConvertToMixFrames(Pcm(2, kMixRate, 16), in.data(), in.size(), kMixRate, &out));
  // Decoding low byte first, 0x34 then 0x12 gives 0x1234 and 0xFF 0xFF gives -1, making one stereo
  // frame.
  EXPECT_EQ(out, (Samples{0x1234, -1}));
}

TEST(ConvertToMixFrames, HalfRateIsInterpolatedToTwiceAsManyFrames) {
  const std::vector<unsigned char> in{0x00, 0x00, 0x00, 0x10, 0x00, 0x20};  // 0, 4096, 8192
  std::vector<std::int16_t> out;
  // At half the mix rate each input frame is followed by the midpoint to the next one, so 0, 4096,
  // 8192 become 0, 2048, 4096, 6144, 8192, and each value is copied to both channels.
  ASSERT_TRUE(ConvertToMixFrames(Pcm(1, kMixRate / 2, 16), in.data(), in.size(), kMixRate, &out));
  // The last frame has no successor to lean towards and is held.
  EXPECT_EQ(out, (Samples{0, 0, 2048, 2048, 4096, 4096, 6144, 6144, 8192, 8192, 8192, 8192}));
}

TEST(ConvertToMixFrames, OtherRatesComeOutInProportion) {
  const std::vector<unsigned char> in(2205 * 2, 0);  // 100 ms of 16-bit mono at 22050 Hz
  std::vector<std::int16_t> out;
  ASSERT_TRUE(ConvertToMixFrames(Pcm(1, 22050, 16), in.data(), in.size(), 48000, &out));
  // 2205 frames at 22050 Hz converted to 48000 Hz give 2205*48000/22050=4800 frames, times
  // kMixChannels samples.
  EXPECT_EQ(out.size(), 4800u * kMixChannels);
}

TEST(ConvertToMixFrames, RefusesAVoiceLongerThanTheLongest) {
  // A little over ten minutes at the lowest rate: small in the file, huge once converted.
  const std::vector<unsigned char> in(kMinPcmRate * 600 + kMinPcmRate, 128);
  std::vector<std::int16_t> out;
  // At one byte per frame, kMinPcmRate*601 bytes last 601 seconds and are refused. The exactly
  // 600-second input below is accepted.
  EXPECT_FALSE(ConvertToMixFrames(Pcm(1, kMinPcmRate, 8), in.data(), in.size(), kMixRate, &out));
  const std::vector<unsigned char> shorter(kMinPcmRate * 600, 128);
  EXPECT_TRUE(ConvertToMixFrames(Pcm(1, kMinPcmRate, 8), shorter.data(), shorter.size(),
                                 kMixRate, &out));
}

TEST(ConvertToMixFrames, TrailingPartialFrameIsDropped) {
  const std::vector<unsigned char> in{1, 0, 2, 0, 3, 0, 4, 0, 9};  // 2 stereo frames + 1 byte
  std::vector<std::int16_t> out;
  // Nine bytes at four bytes per stereo 16-bit frame make two frames; the ninth byte is ignored.
  ASSERT_TRUE(ConvertToMixFrames(Pcm(2, kMixRate, 16), in.data(), in.size(), kMixRate, &out));
  EXPECT_EQ(out, (Samples{1, 2, 3, 4}));
}

TEST(ConvertToMixFrames, RefusesWhatTheMixerCannotPlay) {
  const std::vector<unsigned char> in(64, 0);
  struct Case {
    const char* what;
    PcmFormat format;
    std::size_t size;
  };
  // The "less than one frame" case gives 3 bytes where a stereo 16-bit frame needs 4, and "no
  // bytes" gives an empty input.
  const Case cases[] = {
      {"24-bit samples", Pcm(1, kMixRate, 24), in.size()},
      {"32-bit samples", Pcm(1, kMixRate, 32), in.size()},
      {"no channel", Pcm(0, kMixRate, 16), in.size()},
      {"three channels", Pcm(3, kMixRate, 16), in.size()},
      {"rate 0", Pcm(1, 0, 16), in.size()},
      {"rate below the least", Pcm(1, kMinPcmRate - 1, 16), in.size()},
      {"rate above the most", Pcm(1, kMaxPcmRate + 1, 16), in.size()},
      {"less than one frame", Pcm(2, kMixRate, 16), 3},
      {"no bytes", Pcm(1, kMixRate, 8), 0},
  };
  for (const Case& c : cases) {
    std::vector<std::int16_t> out;
    // Streaming c.what names the case that failed in the test's message.
    EXPECT_FALSE(ConvertToMixFrames(c.format, in.data(), c.size, kMixRate, &out)) << c.what;
  }
}

TEST(IsPlayablePcm, AcceptsEightAndSixteenBitMonoAndStereoWithinTheRates) {
  for (int channels : {1, 2}) {
    for (int bits : {8, 16}) {
      // The rates include kMinPcmRate and kMaxPcmRate themselves, so both ends of the range are
      // playable.
      for (int rate : {kMinPcmRate, 8000, 22050, 44100, kMaxPcmRate}) {
        EXPECT_TRUE(IsPlayablePcm(Pcm(channels, rate, bits)))
            << channels << " channels, " << bits << " bits, " << rate << " Hz";
        // A frame's size is channels times bytes per sample, so stereo 16-bit is 4 bytes and mono
        // 8-bit is 1.
        EXPECT_EQ(PcmFrameBytes(Pcm(channels, rate, bits)), channels * bits / 8);
      }
    }
  }
  // An unplayable format reports 0 bytes per frame rather than the 6 that 2*24/8 would give.
  EXPECT_EQ(PcmFrameBytes(Pcm(2, 44100, 24)), 0);
}

}  // namespace
