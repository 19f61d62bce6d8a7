// Feeds outside text to the reader of "System/Voice.def": every input must end in a table or in a
// fatal box (an exception on the headless platform), never crash or hang.

#include <cstddef>
#include <cstdint>
#include <string>

#include "foundation/exception.h"
#include "foundation/file_path.h"
#include "fuzz/scratch_pack.h"
#include "game/data/voice_table.h"
#include "platform/headless/headless_platform.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const fuzz_support::CScratchFolder folder("velmora-voice-fuzz");
  if (size > 8192) return 0;
  platform::headless::InstallHeadless();
  fuzz_support::WriteScratchPack(folder.Path(), "System.dat", "Voice.def",
                                 std::string(reinterpret_cast<const char*>(data), size));
  try {
    VoiceTable().Load(CFilePath(kVoiceTableFile));
    VoiceTable().Find("Mio");
  } catch (const CException&) {
  }
  VoiceTable().Clear();
  return 0;
}
