// Feeds outside text to the reader of "System\BalloonPadding.def". Every input must end in a
// table whose entries name shape ids, or in a fatal box (an exception on the headless
// platform).

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "foundation/exception.h"
#include "foundation/file_path.h"
#include "fuzz/text/system_pack.h"
#include "text/balloon/balloon_tables.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 8192) return 0;
  fuzz_support::WriteSystemPack(
      {{"BalloonPadding.def", std::string(reinterpret_cast<const char*>(data), size)}});
  try {
    CBalloonPaddingTable::Load(CFilePath("System\\BalloonPadding.def"));
  } catch (const CException&) {
  }
  if (CBalloonPaddingTable::GetEntryCount() > CBalloonShapeTable::kShapeCount) abort();
  for (int id = 1; id <= CBalloonShapeTable::kShapeCount; ++id) CBalloonPaddingTable::Find(id);
  CBalloonPaddingTable::Clear();
  return 0;
}
