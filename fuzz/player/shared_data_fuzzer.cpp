// Feeds outside bytes to the reader of the shared data's file, "UserData/Share.dat", through the
// real load from a file (the scrambler included), against declarations of every kind of value:
// every input must load or answer one of the reader's codes, never crash or end the program. A
// file that loads is saved, and the saved file loads again with the same variables.
//
// The first byte chooses the declarations (its value modulo the number of sets); the rest is the
// file.

#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "app/shared_data.h"
#include "foundation/file_path.h"
#include "foundation/serial_stream.h"
#include "fuzz/scratch_declarations.h"
#include "platform/headless/headless_platform.h"

namespace {

// Sets of share declarations the file is read against: none (as the demo has), and those of the
// games that wrote the seeds.
constexpr const char* kDeclarations[] = {
    "",
    ("share int $Count = 0;\r\nshare string $Name = \"x\";\r\nshare variant $v = 1;\r\n"
     "share float $f = 0.5;\r\nshare bool $b = true;\r\nplay bool $Seen = false;\r\n"),
    "share variant $v = 1;\r\nshare int $n = 0;\r\nplay int $p = 0;\r\n",
};

const std::string& Folder() {
  static const fuzz_support::CScratchFolder folder("velmora-share-fuzz", true);
  return folder.Path();
}

// The stored bytes of the variables.
std::vector<char> Stored(const CVariableMap& variables) {
  CVariableMap copy = variables;
  CSerialStream stream(true);
  stream.Serialize(copy);
  return stream.GetBytes();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  // The recorder keeps every box; start each input without the last one's.
  platform::headless::InstallHeadless();
  fuzz_support::LoadScratchDeclarations(
      Folder(), kDeclarations[data[0] % (sizeof kDeclarations / sizeof kDeclarations[0])]);
  fuzz_support::WriteScratchFile(
      Folder() + "/UserData/Share.dat",
      std::string_view(reinterpret_cast<const char*>(data + 1), size - 1));

  const CFilePath file("UserData\\Share.dat");
  CSharedData shared;
  shared.Reset();
  const int code = shared.Load(file);
  if (code != 0 && code != kShareOtherDeclarations) return 0;
  if (shared.Save(file) != 0) abort();
  CSharedData again;
  again.Reset();
  if (again.Load(file) != code || Stored(again.GetCurrent()) != Stored(shared.GetCurrent()))
    abort();
  return 0;
}
