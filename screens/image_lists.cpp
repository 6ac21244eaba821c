/*
 * Loads and frees the shared prototype lists of buttons, backgrounds and pictures from numbered
 * clip files, and loads the interface sound table. LoadNumbered does the work for all three lists.
 * Two flags let LoadButtons and LoadBackgrounds load at most once until freed; pictures have no
 * flag.
 */
#include "screens/image_lists.h"

#include <cstdio>
#include <string>

#include "engine/clip.h"
#include "engine/controls.h"
#include "engine/fatal.h"
#include "engine/window.h"

std::vector<OClipButton*> g_buttons;
std::vector<OClip*> g_backgrounds;
std::vector<OClip*> g_pictures;
OSound g_interfaceSound;

namespace {

constexpr int kPathCapacity = 64;

// Set only by a complete load, so after a failure the next call tries every file again.
bool s_buttonsLoaded = false;
bool s_backgroundsLoaded = false;

template <typename List>
void DeleteAll(List& list) {
  for (auto* clip : list) delete clip;
  list.clear();
}

// Fills `list` with `count` new clips of type T from the numbered files; at the
// first that cannot be loaded the list is emptied and the file reported.
template <typename T, typename List>
bool LoadNumbered(List& list, const char* pattern, int count) {
  for (int i = 0; i < count; ++i) {
    char path[kPathCapacity];
    // 64 bytes hold every name the patterns produce, the longest being "clp/but28.clp".
    std::snprintf(path, sizeof path, pattern, i);
    auto* clip = new T();
    if (!clip->LoadFromFile(path)) {
      delete clip;
      // Everything already in the list goes too, including entries from earlier calls, so a
      // failure leaves an empty list rather than a partial one.
      DeleteAll(list);
      ReportFatalError(kMissingFileExitCode, std::string("Error: file ") + path + " not found!");
      return false;
    }
    list.push_back(clip);
  }
  return true;
}

}  // namespace

bool LoadButtons() {
  if (s_buttonsLoaded) return true;
  s_buttonsLoaded = LoadNumbered<OClipButton>(g_buttons, "clp/but%d.clp", kButtonFileCount);
  return s_buttonsLoaded;
}

bool LoadBackgrounds() {
  if (s_backgroundsLoaded) return true;
  s_backgroundsLoaded = LoadNumbered<OClip>(g_backgrounds, "clp/bg%d.clp", kBackgroundFileCount);
  return s_backgroundsLoaded;
}

bool LoadPictures() { return LoadNumbered<OClip>(g_pictures, "clp/jp%d.clp", kPictureFileCount); }

// The flag check makes freeing twice, or freeing before a load, do nothing.
void FreeButtons() {
  if (!s_buttonsLoaded) return;
  DeleteAll(g_buttons);
  s_buttonsLoaded = false;
}

void FreeBackgrounds() {
  if (!s_backgroundsLoaded) return;
  DeleteAll(g_backgrounds);
  s_backgroundsLoaded = false;
}

void FreePictures() { DeleteAll(g_pictures); }

bool InitInterfaceSounds(OWindow* window) {
  g_interfaceSound.Enable(window, OSound::kModeVoices);
  bool loaded = false;
  // Every id is tried even after a failure. The result reports only the load of the last id,
  // kInterfaceSoundCount - 1.
  for (int id = 0; id < kInterfaceSoundCount; ++id) {
    char path[kPathCapacity];
    std::snprintf(path, sizeof path, "wav/i%d.wav", id);
    loaded = g_interfaceSound.Load(id, path);
  }
  return loaded;
}
