#pragma once
// Short wave sounds in a table keyed by integer id, played fire-and-forget by
// id. A table plays either through voices of its own on the audio device (one
// per sound, OSoundData) or, in the from-memory mode, hands a sound's whole
// file image to one program-wide player that plays one sound at a time.

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio_device.h"

class OWindow;

// The canonical 44-byte header of a wave file is all that is read of it; no
// tag or chunk size is looked at.
inline constexpr std::size_t kWaveFormatOffset = 20;
inline constexpr std::size_t kWaveDataSizeOffset = 40;
inline constexpr std::size_t kWaveHeaderSize = 44;
inline constexpr std::uint16_t kWavePcmTag = 1;

// The format record at kWaveFormatOffset, little-endian in the file.
struct WaveFormat {
  std::uint16_t formatTag = 0;
  std::uint16_t channels = 0;
  std::uint32_t samplesPerSecond = 0;
  std::uint32_t averageBytesPerSecond = 0;
  std::uint16_t blockAlign = 0;
  std::uint16_t bitsPerSample = 0;
};

// Reads the header of a whole wave file. False when the file is shorter than
// the header, when the data size says more samples than the file holds, or
// when the samples are not PCM that the mixer plays (8 or 16 bits, 1 or 2
// channels); the outputs are then untouched.
bool ReadWaveHeader(const std::vector<unsigned char>& file, WaveFormat* format,
                    std::uint32_t* dataSize);
PcmFormat ToPcmFormat(const WaveFormat& format);

// Read counts bytes in an int; no sound effect comes near this.
inline constexpr std::uint32_t kMaxVoiceBytes = 0x0FFFFFFF;

// One sound as a voice of the audio device, with the file it was read from.
class OSoundData {
 public:
  // The device is the table's; it is not owned.
  explicit OSoundData(AudioDevice* device);
  OSoundData(const OSoundData&) = delete;
  OSoundData& operator=(const OSoundData&) = delete;
  // Closes the file and releases the voice.
  ~OSoundData();

  // Reads the whole file; true only when its header is accepted
  // (ReadWaveHeader). On failure nothing stays open.
  bool Open(const char* fileName);
  // Open, then checks that a voice can be made of the samples: at least one
  // sample frame, and no more than kMaxVoiceBytes.
  bool Create(const char* fileName);
  // Reads every sample from the first into a new voice. Always true; when the
  // device makes no voice the sound stays silent.
  bool Fill();
  void Play(bool restart);
  // Back to the first sample, when a file is open.
  void Rewind();
  // Copies up to count sample bytes from the read position and advances it by
  // the number copied, which is returned. When fewer are left, the rest of the
  // count is filled with silence (128 for 8-bit samples, else 0). 0 when no
  // file is open or no sample is left.
  int Read(unsigned char* destination, int count);
  // The header's data size; 0 when no file is open.
  std::uint32_t GetDataSize() const;
  // Forgets the file: read position, data size and format become 0.
  void Close();

 private:
  std::vector<unsigned char> view;  // the whole file; empty when none is open
  WaveFormat format;
  std::int32_t readPosition = 0;  // file offset of the next sample to copy
  std::uint32_t dataSize = 0;
  int voice = kNoVoice;           // owned
  AudioDevice* device;            // the table's
};

class OSound {
 public:
  // The from-memory player and voices of the table's own.
  static constexpr int kModeMemory = 0;
  static constexpr int kModeVoices = 1;

  // One loaded sound.
  struct WavInfoStruct {
    std::string fileName;
    std::vector<unsigned char> image;   // the whole file
    std::unique_ptr<OSoundData> data;   // null in the from-memory mode or when it failed
    int memoryVoice = kNoVoice;         // the image as the from-memory player plays it
  };

  // Empty, enabled, from-memory mode, no device.
  OSound();
  OSound(const OSound&) = delete;
  OSound& operator=(const OSound&) = delete;
  ~OSound();

  // Reads the file into the table under the id; in the voices mode also makes
  // its voice. False (nothing stored) when the file cannot be read.
  bool Load(int id, const char* fileName);
  // Switches between the modes. Turning voices on opens the audio device and
  // makes a voice for every loaded sound; false (from-memory mode kept) when
  // the device cannot be opened. The window is not needed here.
  bool Enable(OWindow* window, int mode);
  // Deletes every sound's voice and lets go of the device; the file images
  // stay. The caller sets the mode.
  void Disable();
  // Releases every voice and forgets every sound and device: the table is as
  // made, so a later one plays on whatever device is installed then.
  void Clear();
  // Plays the sound once, asynchronously. Nothing happens for an unknown id or
  // while the table is disabled. In the voices mode a playing sound goes on
  // unless restart is asked; in the from-memory mode a sound without restart
  // is not played at all while the player still plays one (of any table), and
  // with restart it replaces that one.
  void Play(int id, bool restart);

  // Create, then Fill; null when either fails.
  static std::unique_ptr<OSoundData> NewSoundData(const char* fileName, AudioDevice* device);

  bool enabled = true;  // Play does nothing while false; set by the owners

 private:
  void PlayFromMemory(WavInfoStruct& sound, bool restart);
  // The voice of the sound's file image on the from-memory device, made on
  // first use; kNoVoice when the image cannot be played.
  int MemoryVoice(WavInfoStruct& sound);
  void ReleaseMemoryVoice(WavInfoStruct& sound);

  AudioDevice* device = nullptr;        // voices mode only; not owned
  std::int32_t mode = kModeMemory;
  std::map<std::int32_t, WavInfoStruct> sounds;
  AudioDevice* memoryDevice = nullptr;  // where the memory voices live; not owned
};
