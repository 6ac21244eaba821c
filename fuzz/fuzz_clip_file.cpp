// Feeds arbitrary bytes to the clip-file reader through a temporary file, then
// animates, copies and draws whatever clip it made.

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/bitmap.h"
#include "engine/clip.h"

namespace {

constexpr int kCanvasSide = 64;
constexpr int kTicks = 8;
constexpr int kTickMs = 60;

// The path stays empty until MakeTempFile succeeds, so the empty test in the entry point creates
// the file only once per run.
std::string& TempPath() {
  static std::string path;
  return path;
}

void RemoveTempFile() { std::remove(TempPath().c_str()); }

// mkstemp creates and names the file; atexit then removes it when the program ends. false when no
// file could be made.
bool MakeTempFile() {
  char name[] = "/tmp/fuzz_clip_file_XXXXXX";
  const int fd = ::mkstemp(name);
  if (fd < 0) return false;
  ::close(fd);
  TempPath() = name;
  std::atexit(RemoveTempFile);
  return true;
}

// Each frame is drawn at its own offsets; sequences are clips themselves, so they are drawn by
// recursion.
void DrawAll(const OClip& clip, OBitmap& canvas) {
  for (const auto& frame : clip.frames) canvas.Draw(frame.get(), frame->xOffset, frame->yOffset);
  for (const auto& sequence : clip.sequences) DrawAll(*sequence, canvas);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (TempPath().empty() && !MakeTempFile()) std::abort();
  std::FILE* file = std::fopen(TempPath().c_str(), "wb");
  if (file == nullptr) std::abort();
  if (size > 0) std::fwrite(data, 1, size, file);
  std::fclose(file);

  OClip clip;
  // Input the reader refuses ends the run here.
  if (!clip.LoadFromFile(TempPath().c_str())) return 0;
  for (int i = 0; i < kTicks; ++i) clip.Update(kTickMs);
  // The copy is made after eight 60 ms updates, so it starts from an animated state.
  OClip copy(&clip);
  OBitmap canvas(kCanvasSide, kCanvasSide);
  DrawAll(copy, canvas);
  if (!clip.layers.empty() && clip.layers[0] != nullptr) canvas.Draw(clip.layers[0], 0, 0);
  return 0;
}
