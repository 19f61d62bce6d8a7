// Feeds outside bytes to the reader of the already-read record, "UserData/Passage.dat", through
// the real load (the scrambler and its check value included): every input must load or answer one
// of the reader's codes, never crash, throw or allocate beyond what the file could hold. A record
// that loads saves and loads again to the same record.

#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "foundation/file_path.h"
#include "fuzz/scratch_folder.h"
#include "game/data/pass_data.h"
#include "platform/headless/headless_platform.h"

namespace {

const std::string& Folder() {
  static const fuzz_support::CScratchFolder folder("velmora-pass-data-fuzz", true);
  return folder.Path();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_support::WriteScratchFile(Folder() + "/UserData/Passage.dat",
                                 std::string_view(reinterpret_cast<const char*>(data), size));
  platform::headless::InstallHeadless();
  const CFilePath file(kPassDataFile);
  CPassData record;
  const int code = record.Load(file);
  if (code != 0) {
    if (!record.IsEmpty()) abort();
    return 0;
  }
  if (record.Save(file) != 0) abort();
  CPassData again;
  if (again.Load(file) != 0 || !(again == record)) abort();
  return 0;
}
