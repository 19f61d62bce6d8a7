// Feeds outside bytes to the reader of the key map's file, "UserData/Key.dat": every input must
// load or answer one of the reader's codes (leaving the map as it was), never crash or throw. A
// file that loads saves as the 136-byte layout, which loads to the same map.

#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "foundation/file_path.h"
#include "fuzz/scratch_folder.h"
#include "game/data/key_map.h"
#include "platform/headless/headless_platform.h"

namespace {

const std::string& Folder() {
  static const fuzz_support::CScratchFolder folder("velmora-keymap-fuzz", true);
  return folder.Path();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_support::WriteScratchFile(Folder() + "/UserData/Key.dat",
                                 std::string_view(reinterpret_cast<const char*>(data), size));
  platform::headless::InstallHeadless();
  const CFilePath file(kKeyMapFile);
  CKeyMap map;
  map.codes[kKeyMapEnter] = 77;
  const CKeyMap before = map;
  const int code = map.Load(file);
  if (code != 0) {
    if (!(map == before)) abort();
    return 0;
  }
  if (map.Save(file) != 0 || std::filesystem::file_size(Folder() + "/UserData/Key.dat") != 136)
    abort();
  CKeyMap again;
  if (again.Load(file) != 0 || !(again == map)) abort();
  return 0;
}
