/*
 * Builds the game folder's data set in three steps: the enciphered resource configuration from the
 * tuning text, the synthesized wave files and the clip files, after the clp and wav folders are
 * made. Each step appends one line per failure to the shared problems list and returns its own
 * result, so a failing step does not stop the others and one run reports every fault.
 */
#include "tools/data_set.h"

#include "tools/art.h"
#include "tools/art_text.h"
#include "tools/clip_output.h"
#include "tools/kit_files.h"
#include "tools/resource_config.h"
#include "tools/sound_synth.h"
#include "tools/wave_writer.h"

namespace {

// Faults from the config writer are prefixed with the source path, so each line names the file the
// fault lies in.
bool WriteConfig(const std::string& dataFolder, const std::string& gameFolder,
                 std::vector<std::string>& problems) {
  const std::string source = dataFolder + "/" + kConfigSourceFile;
  std::string text;
  if (!ReadTextFile(source, text)) {
    problems.push_back("cannot read " + source);
    return false;
  }
  std::vector<std::string> faults;
  if (WriteResourceConfig(text, gameFolder + "/" + kResourceConfigFile, faults)) return true;
  for (const std::string& fault : faults) problems.push_back(source + ": " + fault);
  return false;
}

bool WriteSounds(const std::string& gameFolder, std::vector<std::string>& problems) {
  bool ok = true;
  // The loop keeps going after a failed write, so every path that could not be written is listed,
  // not only the first.
  for (const SoundRecipe& recipe : GameSounds()) {
    const std::string path = gameFolder + "/" + recipe.path;
    if (!WriteWaveFile(path, RenderSound(recipe, kWaveSampleRate))) {
      problems.push_back("cannot write " + path);
      ok = false;
    }
  }
  return ok;
}

bool WriteClips(const std::string& gameFolder, std::vector<std::string>& problems) {
  // Without the text renderer no clip can be drawn, so this reports one line instead of one per
  // clip.
  if (!ArtTextAvailable()) {
    problems.push_back(std::string("no font for \"") + kArtFace + "\": install fonts-liberation2");
    return false;
  }
  bool ok = true;
  for (const ArtClip& clip : AllClips()) {
    if (!WriteArtClip(clip, gameFolder)) {
      problems.push_back("cannot write " + gameFolder + "/" + clip.path);
      ok = false;
    }
  }
  return ok;
}

}  // namespace

bool WriteDataSet(const std::string& dataFolder, const std::string& gameFolder,
                  std::vector<std::string>& problems) {
  // This is the only step that stops early, because with either folder missing every later write
  // into it would fail.
  for (const char* folder : {"/clp", "/wav"}) {
    if (!MakeKitFolders(gameFolder + folder)) {
      problems.push_back("cannot make " + gameFolder + folder);
      return false;
    }
  }
  // The results go into separate variables instead of being chained with &&, so a failing step
  // does not short-circuit the steps after it.
  const bool config = WriteConfig(dataFolder, gameFolder, problems);
  const bool sounds = WriteSounds(gameFolder, problems);
  const bool clips = WriteClips(gameFolder, problems);
  return config && sounds && clips;
}
