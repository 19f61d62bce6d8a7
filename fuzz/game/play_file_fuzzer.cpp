// Feeds outside bytes to the readers of the save files ("UserData/Play%04d.dat"), the summary and
// the whole load, through the real files (both scrambling passes included), against a set of play
// declarations: every input must load or answer one of the readers' codes with the object left as
// it was, never crash, throw or allocate beyond what the file could hold (a claimed thumbnail
// size among them). A file that loads saves to bytes that load and save to the same bytes.
//
// The first byte chooses the declarations (its value modulo the number of sets); the rest is the
// file.

#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "foundation/file_path.h"
#include "fuzz/scratch_declarations.h"
#include "game/data/play_data.h"
#include "platform/headless/headless_platform.h"

namespace {

constexpr const char* kDeclarations[] = {
    "",
    "play int $Day = 1;\r\nplay string $Route = \"\";\r\n",
    "play variant $v = 1;\r\nplay float $f = 0.5;\r\nplay bool $b = true;\r\n",
};

const std::string& Folder() {
  static const fuzz_support::CScratchFolder folder("velmora-play-fuzz", true);
  return folder.Path();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  platform::headless::InstallHeadless();
  fuzz_support::LoadScratchDeclarations(
      Folder(), kDeclarations[data[0] % (sizeof kDeclarations / sizeof kDeclarations[0])]);
  const std::string path = Folder() + "/UserData/Play0001.dat";
  fuzz_support::WriteScratchFile(
      path, std::string_view(reinterpret_cast<const char*>(data + 1), size - 1));
  const CFilePath file("UserData\\Play0001.dat");

  CPlayData summary(false);
  const int summaryCode = summary.LoadSummary(file);
  if (summaryCode != 0 && summary.GetHistoryCount() != 0) abort();
  CPlayData play(false);
  play.GetCurrent().title = "untouched";
  const int code = play.Load(file);
  if (code != 0) {
    if (play.GetCurrent().title != "untouched") abort();
    return 0;
  }
  if (summaryCode != 0) abort();
  if (play.Save(file) != 0) abort();
  const std::string saved = fuzz_support::ReadScratchFile(path);
  CPlayData again(false);
  if (again.Load(file) != 0 || again.Save(file) != 0 ||
      fuzz_support::ReadScratchFile(path) != saved)
    abort();
  return 0;
}
