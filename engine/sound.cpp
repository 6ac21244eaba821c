/*
 * Reads the canonical wave header of a whole file held in memory and plays sounds in two ways.
 * OSoundData keeps one file's bytes, hands its samples out through Read, and turns them into a
 * voice of its own on the device: Create, then Fill. OSound maps ids to file images. In the voices
 * mode each entry also owns an OSoundData. In the from-memory mode Play makes a voice of the image
 * on first use and records it in the one file-wide player record. ReleaseMemoryVoice must clear
 * that record before it releases the voice the record names.
 */
#include "engine/sound.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "engine/file_read.h"

namespace {

// Offsets inside the format record follow the WaveFormat field order: tag 2 bytes, channels 2,
// rate 4, byte rate 4, block align 2, bits 2. The bits field therefore sits at 20 + 14 = 34.
constexpr std::size_t kFormatTagAt = kWaveFormatOffset;
constexpr std::size_t kChannelsAt = kWaveFormatOffset + 2;
constexpr std::size_t kRateAt = kWaveFormatOffset + 4;
constexpr std::size_t kByteRateAt = kWaveFormatOffset + 8;
constexpr std::size_t kBlockAlignAt = kWaveFormatOffset + 12;
constexpr std::size_t kBitsAt = kWaveFormatOffset + 14;

// Read pads past the last sample with these values: unsigned 8-bit PCM is centred on 128, and
// signed 16-bit PCM on 0.
constexpr unsigned char kSilence8 = 128;
constexpr unsigned char kSilence16 = 0;

// Little-endian: the bytes 0x34 0x12 at `at` give 0x1234. The caller keeps at + 1 inside the
// vector; ReadWaveHeader does so by first checking that the file holds the whole header.
std::uint16_t Le16(const std::vector<unsigned char>& bytes, std::size_t at) {
  return static_cast<std::uint16_t>(bytes[at] | bytes[at + 1] << 8);
}

// Two 16-bit halves, low half first: the bytes 01 00 02 00 give 0x00020001.
std::uint32_t Le32(const std::vector<unsigned char>& bytes, std::size_t at) {
  return static_cast<std::uint32_t>(Le16(bytes, at)) |
         static_cast<std::uint32_t>(Le16(bytes, at + 2)) << 16;
}

// The one from-memory player of the program, shared by every table: the voice
// it last started. Cleared by the table that owns the voice before the voice
// goes, so a voice here is always alive on a live device.
struct MemoryPlayer {
  AudioDevice* device = nullptr;
  int voice = kNoVoice;
};
MemoryPlayer s_player;

// True only while the recorded voice still sounds. A finished voice leaves the record set but
// counts as idle, so a later sound without restart may play.
bool PlayerBusy() {
  return s_player.voice != kNoVoice && s_player.device->IsPlaying(s_player.voice);
}

}  // namespace

bool ReadWaveHeader(const std::vector<unsigned char>& file, WaveFormat* format,
                    std::uint32_t* dataSize) {
  // The size comes first: the data size lies inside the header.
  if (file.size() < kWaveHeaderSize) return false;
  const std::uint32_t size = Le32(file, kWaveDataSizeOffset);
  // 64-bit sum: a data size near 4 GiB must not wrap round to a small one.
  if (kWaveHeaderSize + static_cast<std::uint64_t>(size) > file.size()) return false;
  WaveFormat read;
  read.formatTag = Le16(file, kFormatTagAt);
  read.channels = Le16(file, kChannelsAt);
  read.samplesPerSecond = Le32(file, kRateAt);
  read.averageBytesPerSecond = Le32(file, kByteRateAt);
  read.blockAlign = Le16(file, kBlockAlignAt);
  read.bitsPerSample = Le16(file, kBitsAt);
  // ToPcmFormat narrows the rate to int, then IsPlayablePcm judges the format. The outputs are
  // written only after both checks pass, so a rejected file leaves the caller's values as they
  // were.
  if (read.formatTag != kWavePcmTag || !IsPlayablePcm(ToPcmFormat(read))) return false;
  *format = read;
  *dataSize = size;
  return true;
}

PcmFormat ToPcmFormat(const WaveFormat& format) {
  PcmFormat pcm;
  pcm.channels = format.channels;
  // Rates beyond int range come out negative, which no check accepts.
  pcm.samplesPerSecond = static_cast<int>(format.samplesPerSecond);
  pcm.bitsPerSample = format.bitsPerSample;
  return pcm;
}

// --- OSoundData ---

OSoundData::OSoundData(AudioDevice* device) : device(device) {}

// Close only drops the bytes; the voice is released here, on the device the table gave, so that
// device must still be alive.
OSoundData::~OSoundData() {
  Close();
  if (voice != kNoVoice) device->ReleaseVoice(voice);
}

bool OSoundData::Open(const char* fileName) {
  // Close comes first, so a failed Open leaves no earlier file behind. The new file is read into a
  // local vector and moved in only after its header passes.
  Close();
  std::vector<unsigned char> file;
  if (!ReadRegularFile(fileName, file) || !ReadWaveHeader(file, &format, &dataSize)) {
    return false;
  }
  view = std::move(file);
  // Samples start right after the 44-byte header, so readPosition is an offset into the file, not
  // into the samples.
  readPosition = static_cast<std::int32_t>(kWaveHeaderSize);
  return true;
}

bool OSoundData::Create(const char* fileName) {
  if (!Open(fileName)) return false;
  const auto frameBytes = static_cast<std::uint32_t>(PcmFrameBytes(ToPcmFormat(format)));
  // Three things are refused: a data size under one frame, a data size above kMaxVoiceBytes, where
  // Fill's int count could not hold it, and a null device, on which Fill would make no voice.
  return device != nullptr && dataSize >= frameBytes && dataSize <= kMaxVoiceBytes;
}

bool OSoundData::Fill() {
  // Rewind first, so every Fill reads from the first sample. The vector of dataSize bytes is
  // filled completely, because Open checked that the file holds that many.
  Rewind();
  if (view.empty() || device == nullptr) return true;
  std::vector<unsigned char> samples(dataSize);
  Read(samples.data(), static_cast<int>(samples.size()));
  // Any earlier voice is released before the new one takes the field, so filling twice leaves one
  // voice.
  if (voice != kNoVoice) device->ReleaseVoice(voice);
  voice = device->CreateVoice(ToPcmFormat(format), samples.data(), samples.size());
  return true;
}

void OSoundData::Play(bool restart) {
  if (voice != kNoVoice) device->Play(voice, restart);
}

void OSoundData::Rewind() {
  if (!view.empty()) readPosition = static_cast<std::int32_t>(kWaveHeaderSize);
}

int OSoundData::Read(unsigned char* destination, int count) {
  if (view.empty() || count <= 0) return 0;
  // 64-bit arithmetic, because header plus a data size near the 32-bit limit overflows int.
  // Example: with dataSize 1000 and readPosition 944, 100 bytes are left; a count of 256 copies
  // 100 and pads the other 156 with silence.
  const std::int64_t left =
      static_cast<std::int64_t>(kWaveHeaderSize) + dataSize - readPosition;
  if (left <= 0) return 0;
  const int copied = static_cast<int>(std::min<std::int64_t>(left, count));
  std::memcpy(destination, view.data() + readPosition, static_cast<std::size_t>(copied));
  const unsigned char silence = format.bitsPerSample == 8 ? kSilence8 : kSilence16;
  std::memset(destination + copied, silence, static_cast<std::size_t>(count - copied));
  readPosition += copied;
  return copied;
}

std::uint32_t OSoundData::GetDataSize() const { return view.empty() ? 0 : dataSize; }

void OSoundData::Close() {
  view = {};
  readPosition = 0;
  dataSize = 0;
  format = WaveFormat{};
}

// --- OSound ---

OSound::OSound() = default;

OSound::~OSound() { Clear(); }

// Each memory voice is released while memoryDevice still names its device, before that pointer is
// cleared below. Resetting data releases each table voice on the device, which Disable then
// forgets.
void OSound::Clear() {
  for (auto& [id, sound] : sounds) {
    ReleaseMemoryVoice(sound);
    sound.data.reset();
  }
  sounds.clear();
  Disable();
  mode = kModeMemory;
  memoryDevice = nullptr;
  enabled = true;
}

bool OSound::Load(int id, const char* fileName) {
  std::vector<unsigned char> image;
  if (!ReadRegularFile(fileName, image)) return false;
  // operator[] makes an entry for a new id. For an existing id, the old memory voice is released
  // first, since it was made from the image about to be replaced.
  WavInfoStruct& sound = sounds[id];
  ReleaseMemoryVoice(sound);
  sound.fileName = fileName;
  sound.image = std::move(image);
  sound.data.reset();
  // A failed NewSoundData leaves data null, and Play for this id then stays silent. Load still
  // returns true, because the image was stored.
  if (mode == kModeVoices) sound.data = NewSoundData(fileName, device);
  return true;
}

bool OSound::Enable(OWindow* /*window*/, int newMode) {
  // Any mode other than the current one toggles. Leaving the voices mode always lands in the
  // from-memory mode; from the from-memory mode, any other value turns voices on.
  if (newMode == mode) return true;
  if (mode == kModeVoices) {
    Disable();
    mode = kModeMemory;
    return true;
  }
  // mode stays kModeMemory until the device opens, so a failed Open returns false with the
  // from-memory mode kept.
  mode = kModeMemory;
  AudioDevice& output = GetAudioDevice();
  if (!output.Open()) return false;
  device = &output;
  // Each sound is built again from its file name, so the file is read from disk once more. A sound
  // that can no longer be read keeps a null data.
  for (auto& [id, sound] : sounds) sound.data = NewSoundData(sound.fileName.c_str(), device);
  mode = kModeVoices;
  return true;
}

void OSound::Disable() {
  for (auto& [id, sound] : sounds) sound.data.reset();
  device = nullptr;
}

void OSound::Play(int id, bool restart) {
  auto found = sounds.find(id);
  // In the voices mode the from-memory player is never used, even for a sound whose voice failed.
  if (found == sounds.end() || !enabled) return;
  WavInfoStruct& sound = found->second;
  if (mode == kModeVoices && device != nullptr) {
    if (sound.data) sound.data->Play(restart);
    return;
  }
  PlayFromMemory(sound, restart);
}

std::unique_ptr<OSoundData> OSound::NewSoundData(const char* fileName, AudioDevice* device) {
  auto data = std::make_unique<OSoundData>(device);
  if (!data->Create(fileName) || !data->Fill()) return nullptr;
  return data;
}

void OSound::PlayFromMemory(WavInfoStruct& sound, bool restart) {
  // Without restart a sound never cuts off the one being played.
  if (!restart && PlayerBusy()) return;
  // The voice is made before anything is stopped, so a sound that cannot be played never cuts off
  // the one already playing.
  const int voice = MemoryVoice(sound);
  if (voice == kNoVoice) return;
  // The recorded voice may belong to another table, so it is stopped through the device the record
  // names.
  if (PlayerBusy()) s_player.device->Stop(s_player.voice);
  s_player = {memoryDevice, voice};
  memoryDevice->Play(voice, true);
}

int OSound::MemoryVoice(WavInfoStruct& sound) {
  if (sound.memoryVoice != kNoVoice) return sound.memoryVoice;
  // The device is fetched once and kept, so every memory voice of this table lives on the device
  // that ReleaseMemoryVoice later uses.
  if (memoryDevice == nullptr) memoryDevice = &GetAudioDevice();
  WaveFormat format;
  std::uint32_t dataSize = 0;
  if (!ReadWaveHeader(sound.image, &format, &dataSize) || !memoryDevice->Open()) {
    return kNoVoice;
  }
  // The voice is made straight from the samples inside the stored image, past its 44 header bytes.
  sound.memoryVoice = memoryDevice->CreateVoice(
      ToPcmFormat(format), sound.image.data() + kWaveHeaderSize, dataSize);
  return sound.memoryVoice;
}

void OSound::ReleaseMemoryVoice(WavInfoStruct& sound) {
  if (sound.memoryVoice == kNoVoice) return;
  // The shared record is cleared only when it names this very voice on this device. This keeps the
  // rule that s_player never refers to a released voice.
  if (s_player.device == memoryDevice && s_player.voice == sound.memoryVoice) {
    s_player = MemoryPlayer{};
  }
  memoryDevice->ReleaseVoice(sound.memoryVoice);
  sound.memoryVoice = kNoVoice;
}
