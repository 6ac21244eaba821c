/*
 * Tests the reading of wave files and the sound table that plays them. OSoundData::Open and
 * ReadWaveHeader accept or refuse headers built with WaveSpec and MakeWaveBytes, and Read copies
 * samples and fills any shortfall with silence. OSound keeps one file image per id and plays it in
 * one of two modes on the FakeAudioDevice each SoundTable test installs with SetAudioDevice. In
 * voices mode every loaded sound gets its own device voice. In memory mode a single player, shared
 * by every table in the program, plays one sound at a time.
 */
#include "engine/sound.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/fake_audio_device.h"
#include "tests/support/fifo_wait.h"
#include "tests/support/odd_files.h"
#include "tests/support/wave_fixture.h"

namespace {

using Bytes = std::vector<unsigned char>;

// --- the header ---

struct HeaderCase {
  // Names the case in failure messages.
  const char* what;
  Bytes file;
  // Whether both OSoundData::Open and ReadWaveHeader should take the file.
  bool accepted;
  // Compared with GetDataSize only when accepted; a refused file must report 0 whatever this
  // holds.
  std::uint32_t dataSize;  // when accepted
};

// A file of `total` bytes (header included) whose data size field says `field`.
Bytes FileOfSize(std::size_t total, std::uint32_t field) {
  // The header is kWaveHeaderSize bytes, so FileOfSize(1000, 956) carries 956 sample bytes and a
  // field that matches them exactly. The cases bear out a 44-byte header: 957 is refused because
  // 44 + 957 overruns 1000 bytes.
  WaveSpec spec;
  spec.samples.assign(total - kWaveHeaderSize, 0x40);
  spec.dataSizeField = field;
  return MakeWaveBytes(spec);
}

// 64 zero samples under the given format, so an accepted file reports a data size of 64.
Bytes WithFormat(WaveFormat format) {
  WaveSpec spec;
  spec.format = format;
  spec.samples.assign(64, 0);
  return MakeWaveBytes(spec);
}

// Puts arbitrary text in each of the four chunk tags. The table expects these files to be accepted
// with their 16 samples, so the reader does not check the tags.
Bytes WithTags(const char* riff, const char* wave, const char* fmt, const char* data) {
  WaveSpec spec;
  spec.samples.assign(16, 0x80);
  spec.riffTag = riff;
  spec.waveTag = wave;
  spec.formatTag = fmt;
  spec.dataTag = data;
  return MakeWaveBytes(spec);
}

// Cuts a valid header-only file to size bytes. At 40 bytes the data size field is gone, and at 20
// bytes the format block is gone as well.
Bytes Truncated(std::size_t size) {
  Bytes file = FileOfSize(kWaveHeaderSize, 0);
  file.resize(size);
  return file;
}

// A 16-bit mono PCM format that differs only in its format tag, so any refusal comes from the tag
// alone.
WaveFormat TagOnly(std::uint16_t tag) {
  WaveFormat format = PcmWaveFormat(1, 22050, 16);
  format.formatTag = tag;
  return format;
}

// Block align and byte rate that contradict the channels and bits; the table expects acceptance,
// so neither field is checked.
WaveFormat Mismatched() {
  WaveFormat format = PcmWaveFormat(2, 22050, 16);
  format.blockAlign = 1;
  format.averageBytesPerSecond = 7;
  return format;
}

// The wrapping case works out as 0xFFFFFFD4 + 44 = 0x100000000, which wraps to 0 in 32 bits. A
// reader that adds before it compares would then think the data fits. Only PCM with 1 or 2
// channels, 8 or 16 bits and a non-zero rate below 0xFFFFFFFF is accepted.
std::vector<HeaderCase> HeaderCases() {
  return {
      {"1000-byte file, data size 956", FileOfSize(1000, 956), true, 956},
      {"1000-byte file, data size 957", FileOfSize(1000, 957), false, 0},
      {"1000-byte file, data size 0", FileOfSize(1000, 0), true, 0},
      {"1000-byte file, data size 500: the rest is ignored", FileOfSize(1000, 500), true, 500},
      {"data size whose sum with the header wraps to 0", FileOfSize(1000, 0xFFFFFFD4u), false, 0},
      {"data size 0xFFFFFFFF", FileOfSize(1000, 0xFFFFFFFFu), false, 0},
      {"header alone, data size 0", FileOfSize(kWaveHeaderSize, 0), true, 0},
      {"43 bytes", Truncated(43), false, 0},
      {"40 bytes: no data size", Truncated(40), false, 0},
      {"20 bytes: no format", Truncated(20), false, 0},
      {"empty file", Truncated(0), false, 0},
      {"RIFX instead of RIFF", WithTags("RIFX", "WAVE", "fmt ", "data"), true, 16},
      {"every tag wrong", WithTags("JUNK", "AVI ", "LIST", "fact"), true, 16},
      {"8-bit mono", WithFormat(PcmWaveFormat(1, 22050, 8)), true, 64},
      {"8-bit stereo", WithFormat(PcmWaveFormat(2, 11025, 8)), true, 64},
      {"16-bit mono", WithFormat(PcmWaveFormat(1, 44100, 16)), true, 64},
      {"16-bit stereo", WithFormat(PcmWaveFormat(2, 48000, 16)), true, 64},
      {"block align and byte rate that do not match", WithFormat(Mismatched()), true, 64},
      {"24-bit samples", WithFormat(PcmWaveFormat(1, 22050, 24)), false, 0},
      {"32-bit samples", WithFormat(PcmWaveFormat(2, 22050, 32)), false, 0},
      {"4-bit samples", WithFormat(PcmWaveFormat(1, 22050, 4)), false, 0},
      {"no channel", WithFormat(PcmWaveFormat(0, 22050, 16)), false, 0},
      {"three channels", WithFormat(PcmWaveFormat(3, 22050, 16)), false, 0},
      {"six channels", WithFormat(PcmWaveFormat(6, 48000, 16)), false, 0},
      {"rate 0", WithFormat(PcmWaveFormat(1, 0, 8)), false, 0},
      {"rate 0xFFFFFFFF", WithFormat(PcmWaveFormat(1, -1, 8)), false, 0},
      {"floating-point samples (tag 3)", WithFormat(TagOnly(3)), false, 0},
      {"compressed samples (tag 2)", WithFormat(TagOnly(2)), false, 0},
      {"extensible format (tag 0xFFFE)", WithFormat(TagOnly(0xFFFE)), false, 0},
      {"format tag 0", WithFormat(TagOnly(0)), false, 0},
  };
}

TEST(WaveHeader, AcceptanceTable) {
  int index = 0;
  for (const HeaderCase& c : HeaderCases()) {
    // Each case writes its own file, so one case's leftovers cannot affect the next.
    const std::string path = WriteTestFile("header" + std::to_string(index++) + ".wav", c.file);
    OSoundData data(nullptr);
    EXPECT_EQ(data.Open(path.c_str()), c.accepted) << c.what;
    EXPECT_EQ(data.GetDataSize(), c.accepted ? c.dataSize : 0u) << c.what;

    WaveFormat format;
    std::uint32_t dataSize = 0;
    // The in-memory reader must agree with the file reader on every case.
    EXPECT_EQ(ReadWaveHeader(c.file, &format, &dataSize), c.accepted) << c.what;
  }
}

TEST(WaveHeader, ReadsTheFormatFieldsLittleEndian) {
  // The fields are formatTag, channels, samplesPerSecond, averageBytesPerSecond, blockAlign and
  // bitsPerSample. The rate values span several non-zero bytes, so reading them in the wrong byte
  // order would change them.
  const WaveFormat written{kWavePcmTag, 2, 0x0001AC44, 0x0002B110, 4, 16};
  WaveSpec spec;
  spec.format = written;
  spec.samples.assign(8, 0);
  WaveFormat read;
  std::uint32_t dataSize = 0;
  ASSERT_TRUE(ReadWaveHeader(MakeWaveBytes(spec), &read, &dataSize));
  EXPECT_EQ(read.formatTag, written.formatTag);
  EXPECT_EQ(read.channels, 2);
  EXPECT_EQ(read.samplesPerSecond, 0x0001AC44u);
  EXPECT_EQ(read.averageBytesPerSecond, 0x0002B110u);
  EXPECT_EQ(read.blockAlign, 4);
  EXPECT_EQ(read.bitsPerSample, 16);
  EXPECT_EQ(dataSize, 8u);
}

TEST(WaveHeader, MissingFileFolderFifoAndHugeFileAreNotOpened) {
  OSoundData data(nullptr);
  EXPECT_FALSE(data.Open(MissingTestFile("nowhere.wav").c_str()));
  const std::string huge = MissingTestFile("huge.wav");
  // A sparse file of 1 << 40 bytes takes no disk space but is too large to be accepted.
  ASSERT_TRUE(MakeSparseFile(huge, off_t{1} << 40));
  EXPECT_FALSE(data.Open(huge.c_str()));
  ::unlink(huge.c_str());
  // A folder, and on the next line a null path, must both be refused without a crash.
  EXPECT_FALSE(data.Open(testing::TempDir().c_str()));
  EXPECT_FALSE(data.Open(nullptr));
  const std::string fifo = MissingTestFile("fifo.wav");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  bool opened = true;
  // Open must refuse the fifo without blocking on it for a writer.
  EXPECT_FALSE(WaitsOnFifo(fifo, [&] { opened = data.Open(fifo.c_str()); }));
  EXPECT_FALSE(opened);
  ::unlink(fifo.c_str());
  // After the failed opens the object still reports no data.
  EXPECT_EQ(data.GetDataSize(), 0u);
}

TEST(WaveHeader, AFailedOpenForgetsTheFileOpenBefore) {
  OSoundData data(nullptr);
  ASSERT_TRUE(data.Open(WriteTestFile("good.wav", FileOfSize(100, 56)).c_str()));
  // A refused open drops the earlier good file as well as failing.
  EXPECT_FALSE(data.Open(WriteTestFile("short.wav", Truncated(30)).c_str()));
  EXPECT_EQ(data.GetDataSize(), 0u);
  unsigned char byte = 0;
  // With no file left, Read gives nothing rather than samples from good.wav.
  EXPECT_EQ(data.Read(&byte, 1), 0);
}

// --- reading samples ---

struct SilenceCase {
  int bits;
  unsigned char silence;
};

TEST(OSoundDataRead, CopiesWhatIsLeftAndFillsTheRestWithSilence) {
  // Silence is 128 for unsigned 8-bit samples and 0 for signed 16-bit samples.
  for (SilenceCase c : {SilenceCase{8, 128}, SilenceCase{16, 0}}) {
    WaveSpec spec;
    spec.format = PcmWaveFormat(1, 22050, c.bits);
    spec.samples = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    // Bytes after the data are not samples.
    Bytes file = MakeWaveBytes(spec);
    // Writes 10, the sample count, into the low byte of the data size field at offset 40. The two
    // 0xEE bytes appended next then lie past the data and must never be read as samples.
    file[40] = 10;
    file.insert(file.end(), {0xEE, 0xEE});
    OSoundData data(nullptr);
    ASSERT_TRUE(data.Open(WriteTestFile("read.wav", file).c_str())) << c.bits;

    Bytes buffer(10, 0xAA);
    // buffer starts as 0xAA everywhere, so any byte Read writes past its count shows up as a
    // changed value.
    EXPECT_EQ(data.Read(buffer.data(), 4), 4);
    EXPECT_EQ(Bytes(buffer.begin(), buffer.begin() + 4), (Bytes{1, 2, 3, 4}));
    EXPECT_EQ(buffer[4], 0xAA) << "nothing beyond the count is written";

    // Only 6 samples remain, so Read returns 6 and pads the last 4 of the 10 requested bytes with
    // silence.
    EXPECT_EQ(data.Read(buffer.data(), 10), 6) << c.bits;
    const Bytes s(4, c.silence);
    EXPECT_EQ(buffer, (Bytes{5, 6, 7, 8, 9, 10, s[0], s[1], s[2], s[3]})) << c.bits;

    EXPECT_EQ(data.Read(buffer.data(), 10), 0) << "no sample left";
    // Rewind goes back to the first sample, so reading resumes with 1.
    data.Rewind();
    EXPECT_EQ(data.Read(buffer.data(), 2), 2);
    EXPECT_EQ(buffer[0], 1);
  }
}

TEST(OSoundDataRead, NothingWithoutAFileOrAfterClose) {
  OSoundData data(nullptr);
  Bytes buffer(4, 0xAA);
  EXPECT_EQ(data.Read(buffer.data(), 4), 0);
  // Rewind with no file open is harmless, and Read still returns 0.
  data.Rewind();
  EXPECT_EQ(data.Read(buffer.data(), 4), 0);
  ASSERT_TRUE(data.Open(WriteTestFile("close.wav", FileOfSize(60, 16)).c_str()));
  EXPECT_EQ(data.GetDataSize(), 16u);
  EXPECT_EQ(data.Read(buffer.data(), 0), 0);
  // A negative count reads nothing and writes nothing.
  EXPECT_EQ(data.Read(buffer.data(), -3), 0);
  data.Close();
  EXPECT_EQ(data.GetDataSize(), 0u);
  EXPECT_EQ(data.Read(buffer.data(), 4), 0);
  // None of the Read calls after Close touched the buffer.
  EXPECT_EQ(buffer, Bytes(4, 0xAA));
}

// --- the table on a recording device ---

class SoundTable : public testing::Test {
 protected:
  // Every OSound in a test reaches this fake through the installed device.
  SoundTable() { SetAudioDevice(&device); }
  // Uninstalls the fake before the member is destroyed.
  ~SoundTable() override { SetAudioDevice(nullptr); }

  // A playable 8-bit mono file whose samples are all `marker`, so its voice
  // can be told apart from the others.
  static Bytes SamplesOf(unsigned char marker) { return Bytes(32, marker); }
  static std::string Wave(const std::string& name, unsigned char marker) {
    WaveSpec spec;
    spec.samples = SamplesOf(marker);
    return WriteTestFile(name, MakeWaveBytes(spec));
  }
  // The device voice whose samples are all marker, or kNoVoice if there is none.
  int VoiceOf(unsigned char marker) const { return device.VoiceWithSamples(SamplesOf(marker)); }

  // Tables are locals in the test bodies, so they are destroyed before this member.
  FakeAudioDevice device;  // outlives every table made in a test
};

using Plays = std::vector<std::pair<int, bool>>;

// Reduces each recorded play to its voice and restart flag, for whole-list comparisons.
Plays PlaysOf(const FakeAudioDevice& device) {
  Plays plays;
  for (const auto& call : device.plays) plays.emplace_back(call.voice, call.restart);
  return plays;
}

// WaveSpec's default format is 8-bit mono at 22050, and the voice gets it unchanged. In voices
// mode each Play passes its restart flag straight to the device, even while the voice still plays.
TEST_F(SoundTable, VoicesModeMakesOneVoicePerSoundAndPassesTheRestartFlag) {
  OSound sound;
  ASSERT_TRUE(sound.Enable(nullptr, OSound::kModeVoices));
  EXPECT_EQ(device.openCalls, 1);
  ASSERT_TRUE(sound.Load(1, Wave("v1.wav", 11).c_str()));
  ASSERT_TRUE(sound.Load(2, Wave("v2.wav", 22).c_str()));
  ASSERT_EQ(device.voices.size(), 2u);
  const int one = VoiceOf(11), two = VoiceOf(22);
  ASSERT_NE(one, kNoVoice);
  ASSERT_NE(two, kNoVoice);
  EXPECT_EQ(device.voices[one].format.channels, 1);
  EXPECT_EQ(device.voices[one].format.samplesPerSecond, 22050);
  EXPECT_EQ(device.voices[one].format.bitsPerSample, 8);

  sound.Play(1, false);
  sound.Play(1, false);  // still playing on the fake: goes on
  sound.Play(2, true);
  sound.Play(1, true);
  EXPECT_EQ(PlaysOf(device), (Plays{{one, false}, {one, false}, {two, true}, {one, true}}));
  EXPECT_TRUE(device.stops.empty()) << "a table's own voices are never cut off";
}

// Id 7 was never loaded, so it plays nothing in memory mode or in voices mode.
TEST_F(SoundTable, UnknownIdPlaysNothingInEitherMode) {
  OSound sound;
  ASSERT_TRUE(sound.Load(1, Wave("u1.wav", 1).c_str()));
  sound.Play(7, true);
  sound.Play(7, false);
  ASSERT_TRUE(sound.Enable(nullptr, OSound::kModeVoices));
  sound.Play(7, true);
  sound.Play(7, false);
  EXPECT_TRUE(device.plays.empty());
}

TEST_F(SoundTable, MissingFileIsNotStoredAndStaysSilent) {
  OSound sound;
  const std::string missing = MissingTestFile("missing.wav");
  // A failed Load stores nothing under the id, so later plays of 3 and 4 make no voice.
  EXPECT_FALSE(sound.Load(3, missing.c_str()));
  sound.Play(3, true);
  ASSERT_TRUE(sound.Enable(nullptr, OSound::kModeVoices));
  EXPECT_FALSE(sound.Load(4, missing.c_str()));
  sound.Play(3, true);
  sound.Play(4, false);
  EXPECT_TRUE(device.voices.empty());
  EXPECT_TRUE(device.plays.empty());
}

// Four files for which Load returns true but nothing plays: 24-bit samples, a data size of 17 over
// 16 samples, a spec with no samples, and a 42-byte header. Load keeps the image even where Open
// would refuse it, and the sound simply stays silent in both modes.
TEST_F(SoundTable, FilesTheMixerCannotPlayAreLoadedButSilent) {
  WaveSpec deep;
  deep.format = PcmWaveFormat(1, 22050, 24);
  deep.samples.assign(30, 1);
  WaveSpec tooLong;
  tooLong.samples.assign(16, 1);
  tooLong.dataSizeField = 17;
  WaveSpec empty;
  const std::string files[] = {WriteTestFile("deep.wav", MakeWaveBytes(deep)),
                               WriteTestFile("long.wav", MakeWaveBytes(tooLong)),
                               WriteTestFile("empty.wav", MakeWaveBytes(empty)),
                               WriteTestFile("short.wav", Truncated(42))};
  for (int mode : {OSound::kModeMemory, OSound::kModeVoices}) {
    OSound sound;
    ASSERT_TRUE(sound.Enable(nullptr, mode));
    for (int id = 0; id < 4; ++id) EXPECT_TRUE(sound.Load(id, files[id].c_str())) << id;
    for (int id = 0; id < 4; ++id) sound.Play(id, true);
  }
  EXPECT_TRUE(device.voices.empty());
  EXPECT_TRUE(device.plays.empty());
}

TEST_F(SoundTable, DisabledTablePlaysNothingAndEnablingReplaysNothing) {
  for (int mode : {OSound::kModeMemory, OSound::kModeVoices}) {
    OSound sound;
    ASSERT_TRUE(sound.Enable(nullptr, mode));
    ASSERT_TRUE(sound.Load(1, Wave("d1.wav", 5).c_str()));
    // With enabled cleared, Play is a no-op. The plays are not queued either, so setting enabled
    // again replays neither of them.
    sound.enabled = false;
    sound.Play(1, true);
    sound.Play(1, false);
    sound.enabled = true;
    EXPECT_TRUE(device.plays.empty()) << "mode " << mode;
    sound.Play(1, false);
    EXPECT_EQ(device.plays.size(), 1u) << "mode " << mode;
    device.plays.clear();
  }
}

TEST_F(SoundTable, EnablingVoicesTwiceDoesNothingTheSecondTime) {
  OSound sound;
  ASSERT_TRUE(sound.Load(1, Wave("e1.wav", 1).c_str()));
  ASSERT_TRUE(sound.Enable(nullptr, OSound::kModeVoices));
  // Asking for the current mode returns true without opening the device again or remaking voices.
  EXPECT_TRUE(sound.Enable(nullptr, OSound::kModeVoices));
  EXPECT_EQ(device.openCalls, 1);
  EXPECT_EQ(device.voices.size(), 1u);
  EXPECT_TRUE(device.releases.empty());
}

// Voices are made in ascending id order when voices mode is switched on, so id 3 comes before id 5
// even though 5 was loaded first.
TEST_F(SoundTable, EnablingVoicesMakesThemForEveryLoadedSoundInIdOrder) {
  OSound sound;
  ASSERT_TRUE(sound.Load(5, Wave("o5.wav", 55).c_str()));
  ASSERT_TRUE(sound.Load(3, Wave("o3.wav", 33).c_str()));
  EXPECT_TRUE(device.voices.empty()) << "the from-memory mode makes no voice before a play";
  ASSERT_TRUE(sound.Enable(nullptr, OSound::kModeVoices));
  ASSERT_EQ(device.voices.size(), 2u);
  EXPECT_EQ(device.voices[0].samples, SamplesOf(33));
  EXPECT_EQ(device.voices[1].samples, SamplesOf(55));
}

TEST_F(SoundTable, SwitchingVoicesOffReleasesThemAndKeepsTheFileImages) {
  OSound sound;
  ASSERT_TRUE(sound.Enable(nullptr, OSound::kModeVoices));
  ASSERT_TRUE(sound.Load(1, Wave("k1.wav", 1).c_str()));
  ASSERT_TRUE(sound.Load(2, Wave("k2.wav", 2).c_str()));
  const int one = VoiceOf(1), two = VoiceOf(2);
  // Leaving voices mode releases each voice in id order.
  EXPECT_TRUE(sound.Enable(nullptr, OSound::kModeMemory));
  EXPECT_EQ(device.releases, (std::vector<int>{one, two}));
  EXPECT_EQ(device.LiveVoices(), 0);

  // The images stay: the sound now plays from memory, from its start.
  sound.Play(2, false);
  // The from-memory player makes a third voice from the kept image and always starts it with
  // restart set.
  ASSERT_EQ(device.voices.size(), 3u);
  EXPECT_EQ(device.voices[2].samples, SamplesOf(2));
  EXPECT_EQ(PlaysOf(device), (Plays{{2, true}}));

  // And switching on again makes the voices anew.
  ASSERT_TRUE(sound.Enable(nullptr, OSound::kModeVoices));
  EXPECT_EQ(device.LiveVoices(), 3);
  // Each switch into voices mode opens the device, and so does the player's first use.
  EXPECT_EQ(device.openCalls, 3) << "twice for voices, once for the from-memory player";
}

TEST_F(SoundTable, DeviceThatCannotOpenLeavesTheFromMemoryModeAndSilence) {
  device.openSucceeds = false;
  OSound sound;
  // The failed switch leaves the table in memory mode. The memory player cannot play on a device
  // that will not open either, so every play is silent.
  EXPECT_FALSE(sound.Enable(nullptr, OSound::kModeVoices));
  ASSERT_TRUE(sound.Load(1, Wave("n1.wav", 1).c_str()));
  sound.Play(1, true);
  sound.Play(1, false);
  EXPECT_TRUE(device.voices.empty());
  EXPECT_TRUE(device.plays.empty());
  // Still in the from-memory mode: asking for it is no switch.
  EXPECT_TRUE(sound.Enable(nullptr, OSound::kModeMemory));
}

TEST_F(SoundTable, VoiceTheDeviceRefusesLeavesTheSoundSilent) {
  device.refuseVoices = true;
  OSound sound;
  ASSERT_TRUE(sound.Enable(nullptr, OSound::kModeVoices));
  // Load still succeeds when the device refuses the voice; only playback is lost.
  EXPECT_TRUE(sound.Load(1, Wave("r1.wav", 1).c_str()));
  sound.Play(1, true);
  EXPECT_TRUE(device.plays.empty());
}

TEST_F(SoundTable, LoadingAnIdAgainReplacesItsSound) {
  OSound sound;
  ASSERT_TRUE(sound.Enable(nullptr, OSound::kModeVoices));
  ASSERT_TRUE(sound.Load(1, Wave("a1.wav", 1).c_str()));
  ASSERT_TRUE(sound.Load(1, Wave("a2.wav", 2).c_str()));
  // Loading id 1 again releases the voice of the old image before the new one takes its place.
  EXPECT_EQ(device.releases, (std::vector<int>{VoiceOf(1)}));
  sound.Play(1, true);
  EXPECT_EQ(PlaysOf(device), (Plays{{VoiceOf(2), true}}));
}

TEST_F(SoundTable, DestroyingATableReleasesEveryVoiceItMade) {
  {
    OSound sound;
    ASSERT_TRUE(sound.Load(1, Wave("x1.wav", 1).c_str()));
    sound.Play(1, true);  // a from-memory voice
    ASSERT_TRUE(sound.Enable(nullptr, OSound::kModeVoices));
    ASSERT_TRUE(sound.Load(2, Wave("x2.wav", 2).c_str()));
    // The count is one from-memory voice plus the voices of ids 1 and 2 made in voices mode.
    EXPECT_EQ(device.LiveVoices(), 3);
  }
  EXPECT_EQ(device.LiveVoices(), 0);
}

TEST_F(SoundTable, AClearedTableHasLetGoOfItsVoicesAndPlaysOnTheDeviceInstalledNext) {
  OSound sound;
  ASSERT_TRUE(sound.Load(1, Wave("c1.wav", 1).c_str()));
  sound.Play(1, false);  // a from-memory voice on this device
  ASSERT_TRUE(sound.Enable(nullptr, OSound::kModeVoices));
  sound.enabled = false;
  // Clear releases every voice and returns the table to how it was constructed: enabled and in
  // memory mode.
  sound.Clear();
  EXPECT_EQ(device.LiveVoices(), 0);
  FakeAudioDevice next;
  SetAudioDevice(&next);
  ASSERT_TRUE(sound.Load(1, Wave("c2.wav", 2).c_str()));
  sound.Play(1, false);  // enabled and from memory again, as made
  EXPECT_EQ(next.plays.size(), 1u);
  sound.Clear();
  // Reinstalls the fixture's device before next is destroyed at the end of the body.
  SetAudioDevice(&device);
}

// --- the from-memory player: one sound at a time for the whole program ---

TEST_F(SoundTable, FromMemoryWithoutRestartNeverCutsOffAPlayingSound) {
  // In memory mode the device always receives restart set, since the player starts each sound from
  // the beginning.
  OSound sound;
  ASSERT_TRUE(sound.Load(1, Wave("m1.wav", 1).c_str()));
  ASSERT_TRUE(sound.Load(2, Wave("m2.wav", 2).c_str()));
  sound.Play(1, false);
  const int one = VoiceOf(1);
  // Without restart, a request while any sound plays is dropped, even for another id.
  sound.Play(2, false);  // 1 still plays: nothing happens
  sound.Play(1, false);
  EXPECT_EQ(PlaysOf(device), (Plays{{one, true}}));
  EXPECT_TRUE(device.stops.empty());

  device.Finish(one);
  // Once the device reports the voice finished, the player is free, so nothing has to be stopped.
  sound.Play(2, false);
  EXPECT_EQ(PlaysOf(device), (Plays{{one, true}, {VoiceOf(2), true}}));
  EXPECT_TRUE(device.stops.empty()) << "nothing was playing any more";
}

TEST_F(SoundTable, FromMemoryWithRestartReplacesThePlayingSound) {
  OSound sound;
  ASSERT_TRUE(sound.Load(1, Wave("p1.wav", 1).c_str()));
  ASSERT_TRUE(sound.Load(2, Wave("p2.wav", 2).c_str()));
  sound.Play(1, true);
  const int one = VoiceOf(1);
  sound.Play(2, true);
  const int two = VoiceOf(2);
  // With restart, the playing voice is stopped before the new one starts.
  EXPECT_EQ(device.stops, (std::vector<int>{one}));
  EXPECT_FALSE(device.IsPlaying(one));
  EXPECT_TRUE(device.IsPlaying(two));
  // Restarting the same sound stops its voice and plays it again; its voice is reused, not remade.
  sound.Play(2, true);  // the same sound starts again from its first sample
  EXPECT_EQ(device.stops, (std::vector<int>{one, two}));
  EXPECT_EQ(PlaysOf(device), (Plays{{one, true}, {two, true}, {two, true}}));
  EXPECT_EQ(device.voices.size(), 2u) << "each image becomes a voice once";
}

TEST_F(SoundTable, FromMemoryIsOnePlayerForEveryTable) {
  OSound game, screens;
  ASSERT_TRUE(game.Load(1, Wave("g1.wav", 1).c_str()));
  ASSERT_TRUE(screens.Load(0, Wave("i0.wav", 100).c_str()));
  game.Play(1, false);
  // The player belongs to the whole program, so without restart the second table's sound waits
  // behind the first's.
  screens.Play(0, false);
  EXPECT_EQ(PlaysOf(device), (Plays{{VoiceOf(1), true}}));
  screens.Play(0, true);
  EXPECT_EQ(device.stops, (std::vector<int>{VoiceOf(1)}));
  EXPECT_EQ(PlaysOf(device), (Plays{{VoiceOf(1), true}, {VoiceOf(100), true}}));
}

TEST_F(SoundTable, VoicesModeSoundsDoNotHoldTheFromMemoryPlayer) {
  OSound voices, memory;
  ASSERT_TRUE(voices.Enable(nullptr, OSound::kModeVoices));
  ASSERT_TRUE(voices.Load(1, Wave("vm1.wav", 1).c_str()));
  ASSERT_TRUE(memory.Load(1, Wave("vm2.wav", 2).c_str()));
  voices.Play(1, false);
  // The voices-mode play does not occupy the memory player, so the memory table's sound starts at
  // once.
  memory.Play(1, false);
  EXPECT_EQ(PlaysOf(device), (Plays{{VoiceOf(1), false}, {VoiceOf(2), true}}));
}

TEST_F(SoundTable, DestroyingTheTableThatPlaysFreesThePlayer) {
  OSound lasting;
  ASSERT_TRUE(lasting.Load(1, Wave("l1.wav", 1).c_str()));
  {
    OSound passing;
    ASSERT_TRUE(passing.Load(1, Wave("l2.wav", 2).c_str()));
    passing.Play(1, false);
  }
  // The fake fails the test on any call about the released voice.
  lasting.Play(1, false);
  EXPECT_EQ(PlaysOf(device).back(), std::make_pair(VoiceOf(1), true));
}

}  // namespace
