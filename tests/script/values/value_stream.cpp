#include "value_stream.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer runtime's count of bytes in live heap blocks (its interface header does not come
// with every compiler).
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

#include "foundation/exception.h"
#include "foundation/file_path.h"
#include "platform/headless/headless_platform.h"

namespace values_test {

namespace {

const std::string& BaseFolder() {
  static const std::string folder = [] {
    char pattern[] = "/tmp/VelmoraValues-XXXXXX";
    const char* made = mkdtemp(pattern);
    return std::string(made ? made : "/tmp") + "/";
  }();
  return folder;
}

// Every test of the program runs on the headless platform, with the temporary base directory.
class CValuesEnvironment : public testing::Environment {
 public:
  void SetUp() override {
    platform::headless::InstallHeadless();
    SetBaseDirectory(BaseFolder());
  }
};

const testing::Environment* const kEnvironment = testing::AddGlobalTestEnvironment(new CValuesEnvironment);

}  // namespace

void WriteBaseFile(const std::string& relativeName, const std::string& bytes) {
  std::ofstream file(BaseFolder() + relativeName, std::ios::binary | std::ios::trunc);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string WrittenBytes(CSerializable& object) {
  CSerialStream stream(true);
  stream.Serialize(object);
  return std::string(stream.GetBytes().begin(), stream.GetBytes().end());
}

int ReadFromBytes(const std::string& bytes, CSerializable& object) {
  CSerialStream stream(false);
  stream.LoadFromBytes(bytes.data(), bytes.size(), CFilePath("stream.bin"));
  stream.Serialize(object);
  return stream.GetSize() - stream.GetReadPosition();
}

long long HeldHeapBytes() {
#if defined(__SANITIZE_ADDRESS__)
  return static_cast<long long>(__sanitizer_get_current_allocated_bytes());
#else
  return -1;
#endif
}

std::string Words(std::initializer_list<int> words) {
  std::string bytes;
  for (int word : words) {
    const auto value = static_cast<unsigned>(word);
    for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<char>((value >> shift) & 0xFF));
  }
  return bytes;
}

CScriptType Container(int kind, std::initializer_list<CScriptType> elements) {
  CScriptType type(kind);
  for (const CScriptType& element : elements) type.AddElementType(element);
  return type;
}

std::vector<std::string> FatalReports(const std::function<void()>& action) {
  auto& boxes = platform::headless::InstallHeadless().messageBoxes;
  try {
    action();
    return {"no fatal error"};
  } catch (const CException_Internal&) {
  }
  std::vector<std::string> reports;
  for (const auto& box : boxes.Shown()) {
    const std::string prefix = "Velmora! - ";
    std::string caption = box.caption.rfind(prefix, 0) == 0 ? box.caption.substr(prefix.size()) : box.caption;
    const std::string marker = "KR07VX-1.0-";
    const size_t at = box.text.find(marker);
    std::string code;
    if (at != std::string::npos) {
      code = box.text.substr(at + marker.size());
      code = code.substr(0, code.find(' '));
    }
    reports.push_back(caption + " " + code);
  }
  return reports;
}

}  // namespace values_test
