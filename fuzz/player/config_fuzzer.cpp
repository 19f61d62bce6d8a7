// Feeds outside text to the reader of the configuration file, "UserData/Config.ini": every input
// must load (a damaged key ends the reading, an unknown one is skipped) or answer that the file
// cannot be read, never crash. What loads is kept within the sizes the window accepts, and the
// file it saves loads to values that save to the same file.

#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "app/config_values.h"
#include "app/main_window.h"
#include "app/system_config.h"
#include "foundation/file_path.h"
#include "fuzz/scratch_folder.h"
#include "platform/headless/headless_platform.h"

namespace {

const std::string& Folder() {
  static const fuzz_support::CScratchFolder folder("velmora-config-fuzz");
  return folder.Path();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = Folder() + "/Config.ini";
  fuzz_support::WriteScratchFile(path, std::string_view(reinterpret_cast<const char*>(data), size));
  // The recorder keeps every box; start each input without the last one's.
  platform::headless::InstallHeadless();

  CSystemConfig config;
  if (config.Load(CFilePath("Config.ini")) != 0) return 0;
  CSystemConfigValues values;
  config.GetValues(values);
  if (values.width > kMaxClientSide || values.height > kMaxClientSide) abort();
  if (config.Save(CFilePath("Config.ini")) != 0) abort();
  const std::string saved = fuzz_support::ReadScratchFile(path);
  CSystemConfig again;
  if (again.Load(CFilePath("Config.ini")) != 0 || again.Save(CFilePath("Config.ini")) != 0) abort();
  if (fuzz_support::ReadScratchFile(path) != saved) abort();
  return 0;
}
