#include "screens/image_lists.h"

#include <cstdio>
#include <cstdlib>

#include "engine/clip.h"
#include "engine/controls.h"
#include "engine/window.h"

std::vector<OClipButton*> g_buttons;
std::vector<OClip*> g_backgrounds;
std::vector<OClip*> g_pictures;
OSound g_interfaceSound;

namespace {

constexpr char kNotFoundText[] = "Error: file %s not found!";
constexpr int kPathCapacity = 64;

bool s_buttonsLoaded = false;
bool s_backgroundsLoaded = false;

// Fills `list` with `count` new clips of type T from the numbered files.
template <typename List>
void DeleteAll(List& list) {
  for (auto* clip : list) delete clip;
  list.clear();
}

template <typename T, typename List>
void LoadNumbered(List& list, const char* pattern, int count) {
  for (int i = 0; i < count; ++i) {
    char path[kPathCapacity];
    std::snprintf(path, sizeof path, pattern, i);
    auto* clip = new T();
    if (!clip->LoadFromFile(path)) {
      delete clip;
      ErrorBox(kNotFoundText, path);
      DeleteAll(list);
      ExitOnMissingFiles();
    }
    list.push_back(clip);
  }
}

}  // namespace

void LoadButtons() {
  if (s_buttonsLoaded) return;
  LoadNumbered<OClipButton>(g_buttons, "clp/but%d.clp", kButtonFileCount);
  s_buttonsLoaded = true;
}

void LoadBackgrounds() {
  if (s_backgroundsLoaded) return;
  LoadNumbered<OClip>(g_backgrounds, "clp/bg%d.clp", kBackgroundFileCount);
  s_backgroundsLoaded = true;
}

void LoadPictures() { LoadNumbered<OClip>(g_pictures, "clp/jp%d.clp", kPictureFileCount); }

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

void ExitOnMissingFiles() {
  // The lists go first: the exit destroys the vectors, not what they hold.
  FreeButtons();
  FreeBackgrounds();
  FreePictures();
  std::exit(kMissingFileExitCode);
}

bool InitInterfaceSounds(OWindow* window) {
  g_interfaceSound.Enable(window, OSound::kModeVoices);
  bool loaded = false;
  for (int id = 0; id < kInterfaceSoundCount; ++id) {
    char path[kPathCapacity];
    std::snprintf(path, sizeof path, "wav/i%d.wav", id);
    loaded = g_interfaceSound.Load(id, path);
  }
  return loaded;
}
