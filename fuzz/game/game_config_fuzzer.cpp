// Feeds outside text to the reader of the game's settings, "UserData/VLConfig.ini": every input
// must load (unknown keys skipped, a line without "=" ending the reading) or answer that the file
// cannot be read, never crash. What loads lies within the load ranges, and the file it saves loads
// to values that save to the same file: the same values, the reals at the file's two decimals.

#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

#include "foundation/file_path.h"
#include "fuzz/scratch_folder.h"
#include "game/data/game_config.h"
#include "platform/headless/headless_platform.h"

namespace {

const std::string& Folder() {
  static const fuzz_support::CScratchFolder folder("velmora-game-config-fuzz", true);
  return folder.Path();
}

bool Within(double value, double low, double high) { return value >= low && value <= high; }

// A real as the file holds it: two decimals (1.005 is saved, and read back, as 1.00).
std::string AtFilePrecision(float value) {
  char text[64];
  std::snprintf(text, sizeof text, "%4.2f", static_cast<double>(value));
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = Folder() + "/UserData/VLConfig.ini";
  fuzz_support::WriteScratchFile(path, std::string_view(reinterpret_cast<const char*>(data), size));
  platform::headless::InstallHeadless();
  const CFilePath file(kGameConfigFile);

  CGameConfig config;
  if (config.Load(file) != 0) return 0;
  if (!Within(config.GetGameSpeed(), 0.5, 100.0) || !Within(config.GetAutoWait(), 0, 100000) ||
      !Within(config.GetActionWait(), 0.0, 100.0))
    abort();
  if (config.Save(file) != 0) abort();
  const std::string saved = fuzz_support::ReadScratchFile(path);
  CGameConfig again;
  if (again.Load(file) != 0 || again.Save(file) != 0 ||
      fuzz_support::ReadScratchFile(path) != saved)
    abort();
  CGameConfigValues first;
  CGameConfigValues second;
  config.CopyTo(first);
  again.CopyTo(second);
  // The reals are compared at the file's precision, everything else exactly.
  for (float CGameConfigValues::*real :
       {&CGameConfigValues::gameSpeed, &CGameConfigValues::actionWait}) {
    if (AtFilePrecision(first.*real) != AtFilePrecision(second.*real)) abort();
    second.*real = first.*real;
  }
  if (!(first == second)) abort();
  return 0;
}
