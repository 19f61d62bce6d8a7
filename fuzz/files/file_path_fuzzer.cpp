// Feeds outside text to the file-name functions: every form of a CFilePath (absolute, lower-case,
// wide, stored), the path-string helpers, and the OS name of the path below a scratch folder.
// A name stored and read back under the same base names the same file: its absolute name, once
// '.' and '..' are resolved, equals the original's.
//
// The input is the base directory's text, a NUL, then the name up to the next NUL (names are C
// strings everywhere in the system; with no NUL the whole input is the name). The base is made
// absolute and free of '.' and '..', as the program's folder is: rooted at '\', at a drive or at
// a server share, chosen by its first byte.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "foundation/file_path.h"
#include "foundation/file_system.h"
#include "foundation/serial_stream.h"
#include "foundation/sjis_string.h"

namespace {

std::string AbsoluteBase(const std::string& text) {
  static const char* const kRoots[] = {"\\", "C:\\", "\\\\server\\share\\"};
  const unsigned choice = text.empty() ? 0 : static_cast<unsigned char>(text[0]) % 3;
  std::string base = NormalizePath(kRoots[choice] + text.substr(text.empty() ? 0 : 1));
  // A folder's name is whole Shift-JIS: no lead byte waits at its end for the separator that
  // SetBaseDirectory appends.
  if (!base.empty() && LastSjisChar(base).empty()) base.pop_back();
  return base;
}

// A folder of the process's own for the OS-name lookups, removed at exit.
class CScratchFolder {
 public:
  CScratchFolder() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "velmora_path_fuzz_XXXXXX").string();
    if (mkdtemp(pattern.data()) != nullptr) m_name = pattern;
  }
  ~CScratchFolder() {
    if (!m_name.empty()) rmdir(m_name.c_str());
  }
  const std::string& Name() const { return m_name; }

 private:
  std::string m_name;
};

void UseEveryForm(const std::string& name) {
  const CFilePath path(name);
  path.GetName();
  path.GetLowerName();
  path.GetWideName();
  path.GetFileName();
  path.GetDirectory();
  path.GetExtension();
  GetDrivePart(name);
  GetFileTitle(name);
  NormalizePath(name);
  ResolvePath(name, name);
  ResolvePath("Script", name);
}

// The stored form read back under the same base names the same file.
void CheckStoredForm(const std::string& name) {
  CFilePath path(name);
  CSerialStream out(true);
  out.Serialize(path);
  CSerialStream in(false);
  in.LoadFromBytes(out.GetBytes().data(), out.GetBytes().size(), CFilePath("stored.bin"));
  CFilePath loaded;
  loaded.Serialize(in);
  if (NormalizePath(loaded.GetLowerName()) != NormalizePath(path.GetLowerName())) abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const CScratchFolder scratch;
  const std::string input(reinterpret_cast<const char*>(data), size);
  const size_t split = input.find('\0');
  const std::string base = split == std::string::npos ? std::string() : input.substr(0, split);
  const std::string rest = split == std::string::npos ? input : input.substr(split + 1);
  const std::string name = rest.substr(0, rest.find('\0'));

  SetBaseDirectory(AbsoluteBase(base));
  UseEveryForm(name);
  CheckStoredForm(name);

  // The OS name of the path below the scratch folder: resolved against the (empty) listings.
  ForgetResolvedPaths();
  ResolveOsPath(scratch.Name() + "\\" + name);
  return 0;
}
