// Feeds arbitrary bytes to the layered-picture parser through a reading stream, as the loader
// does. Data that ends early is the stream's documented CException_IO; anything else escaping is
// a finding.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "foundation/exception.h"
#include "foundation/file_path.h"
#include "foundation/serial_stream.h"
#include "raster/image_psx.h"

namespace {

// One scratch file per process, removed at exit: the stream loads whole files only.
class CScratchFile {
 public:
  CScratchFile()
      : m_name((std::filesystem::temp_directory_path() /
                ("velmora_psx_fuzz_" + std::to_string(getpid()) + ".psx"))
                   .string()) {}
  ~CScratchFile() { std::remove(m_name.c_str()); }
  const std::string& Name() const { return m_name; }

 private:
  std::string m_name;
};

const std::string& ScratchFile() {
  static const CScratchFile file;
  return file.Name();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FILE* file = std::fopen(ScratchFile().c_str(), "wb");
  if (file == nullptr) return 0;
  const bool written = std::fwrite(data, 1, size, file) == size;
  std::fclose(file);
  if (!written) return 0;

  CSerialStream stream(false);
  if (stream.LoadFromFile(CFilePath(ScratchFile()), true) != 0) return 0;
  CPsxImage image;
  try {
    image.Parse(stream);
  } catch (const CException_IO&) {
  }
  return 0;
}
