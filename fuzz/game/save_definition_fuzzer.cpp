// Feeds outside text to the reader of "System/Save.def" and looks names up in what it read: every
// input must end in a table or in a fatal box (an exception on the headless platform), never
// crash or hang.

#include <cstddef>
#include <cstdint>
#include <string>

#include "foundation/exception.h"
#include "foundation/file_path.h"
#include "fuzz/scratch_pack.h"
#include "game/data/save_definition.h"
#include "platform/headless/headless_platform.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const fuzz_support::CScratchFolder folder("velmora-save-definition-fuzz");
  if (size > 8192) return 0;
  platform::headless::InstallHeadless();
  fuzz_support::WriteScratchPack(folder.Path(), "System.dat", "Save.def",
                                 std::string(reinterpret_cast<const char*>(data), size));
  ResetSaveDefinition();
  try {
    int type = 0;
    int month = 0;
    int day = 0;
    HasSaveDefinition("Day1");
    FindSaveDefinition("Epilogue", type, month, day);
  } catch (const CException&) {
  }
  ResetSaveDefinition();
  return 0;
}
