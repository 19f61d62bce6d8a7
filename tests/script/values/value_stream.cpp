#include "value_stream.h"

#include <gtest/gtest.h>

#include <cstdlib>

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer runtime's count of bytes in live heap blocks (its interface header does not come
// with every compiler).
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

#include "foundation/exception.h"
#include "foundation/file_path.h"
#include "platform/headless/headless_platform.h"
#include "tests/support/temporary_folder.h"

namespace values_test {

namespace {

// Made before the first test, removed when the program ends.
const test_support::CTemporaryFolder& BaseFolder() {
  static const test_support::CTemporaryFolder folder("velmora-values");
  return folder;
}

// Every test of the program runs on the headless platform, with the temporary base directory.
class CValuesEnvironment : public testing::Environment {
 public:
  void SetUp() override {
    platform::headless::InstallHeadless();
    // A death test's child runs the program again and dies before it could remove a folder of its
    // own: it keeps to the parent's, which the parent removes.
    const char* inherited = std::getenv(kBaseFolderVariable);
    if (!GTEST_FLAG_GET(internal_run_death_test).empty() && inherited != nullptr) {
      SetBaseDirectory(std::string(inherited) + "/");
      return;
    }
    const std::string base = BaseFolder().Path().string();
    setenv(kBaseFolderVariable, base.c_str(), 1);
    SetBaseDirectory(base + "/");
  }

  static constexpr const char* kBaseFolderVariable = "VELMORA_VALUES_TEST_BASE";
};

const testing::Environment* const kEnvironment =
    testing::AddGlobalTestEnvironment(new CValuesEnvironment);

}  // namespace

void WriteBaseFile(const std::string& relativeName, const std::string& bytes) {
  BaseFolder().Write(relativeName, bytes);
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
    for (int shift = 0; shift < 32; shift += 8)
      bytes.push_back(static_cast<char>((value >> shift) & 0xFF));
  }
  return bytes;
}

CScriptType Container(int kind, std::initializer_list<CScriptType> elements) {
  CScriptType type(kind);
  for (const CScriptType& element : elements) type.AddElementType(element);
  return type;
}

}  // namespace values_test
