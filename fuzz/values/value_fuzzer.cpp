// Feeds outside bytes to the reader of a serialised value (the form save files hold), then uses
// what was read: its text form, its comparisons with itself and its serialised form again.

#include <cstdint>
#include <string>

#include "foundation/exception.h"
#include "fuzz_stream.h"
#include "script/values/variant.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CSerialStream stream(false);
  if (!values_fuzz::LoadBytes(data, size, stream)) return 0;
  CVariant value;
  try {
    value.Serialize(stream);
    value.ToString();
    CVariant copy(value);
    if (value.GetKind() != kKindUnknown) {
      // Unordered kinds end in the fatal report instead (NaN makes the answers vary).
      copy.Equals(value);
      VariantLess(copy, value);
      VariantLessOrEqual(copy, value);
    }
    CSerialStream out(true);
    out.Serialize(copy);
  } catch (const CException&) {
    // Truncated data, and kinds without a stored form or an order, end here.
  }
  return 0;
}
