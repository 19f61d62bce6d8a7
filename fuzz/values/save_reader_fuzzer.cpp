// Feeds outside bytes to the readers that take a save file's records straight from the stream:
// a variable map, a dictionary of named values and a tween. What one of them reads must store
// and read back unchanged: after the first reading (which may normalise, say a bool byte or a
// repeated key), writing and reading again gives the same bytes.
//
// The first byte chooses the reader (its value modulo 3).

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "foundation/easing.h"
#include "foundation/exception.h"
#include "fuzz_stream.h"
#include "script/values/script_containers.h"
#include "script/values/variable.h"

namespace {

std::unique_ptr<CSerializable> MakeReader(unsigned choice) {
  switch (choice % 3) {
    case 0: return std::make_unique<CVariableMap>();
    case 1: return std::make_unique<CValueDictionary>();
    default: return std::make_unique<CTween>();
  }
}

std::vector<char> Written(CSerializable& object) {
  CSerialStream out(true);
  out.Serialize(object);
  return out.GetBytes();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  CSerialStream stream(false);
  values_fuzz::LoadBytes(data + 1, size - 1, stream);
  std::unique_ptr<CSerializable> first = MakeReader(data[0]);
  std::vector<char> stored;
  try {
    first->Serialize(stream);
    stored = Written(*first);
  } catch (const CException&) {
    return 0;  // data that ends early, kinds with no stored form: the readers' documented ends
  }
  CSerialStream again(false);
  again.LoadFromBytes(stored.data(), stored.size(), CFilePath("stored.bin"));
  std::unique_ptr<CSerializable> second = MakeReader(data[0]);
  second->Serialize(again);
  if (again.GetReadPosition() != again.GetSize() || Written(*second) != stored) abort();
  return 0;
}
