// Feeds outside text to the reader of the variable declarations, "System/Data.def", packed as the
// game holds it: every input must be read whole or end in the fatal error path (CException, after
// its box), never crash, hang or leak.

#include <cstddef>
#include <cstdint>
#include <string>

#include "app/data_definitions.h"
#include "foundation/exception.h"
#include "foundation/file_path.h"
#include "fuzz/scratch_pack.h"
#include "platform/headless/headless_platform.h"

namespace {

const std::string& Folder() {
  static const fuzz_support::CScratchFolder folder("velmora-definitions-fuzz");
  return folder.Path();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Longer texts explore nothing new and only slow the run down.
  if (size > 4096) return 0;
  fuzz_support::WriteScratchPack(Folder(), "System.dat", "Data.def",
                                 std::string(reinterpret_cast<const char*>(data), size));
  // The recorder keeps every box; start each input without the last one's.
  platform::headless::InstallHeadless();
  try {
    DataDefinitions().Load(CFilePath("System\\Data.def"));
  } catch (const CException&) {
  }
  return 0;
}
