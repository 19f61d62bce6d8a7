// Feeds outside text to the reader of a run's record (--replay FILE): every input must be read or
// refused with a reason, never crash. A record that is read formats to a text that reads back to
// the same record.

#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "program/run_record.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CRunRecord record;
  std::string error;
  if (!record.Parse(std::string(reinterpret_cast<const char*>(data), size), error)) {
    if (error.empty()) abort();
    return 0;
  }
  CRunRecord again;
  if (!again.Parse(record.Format(), error) || again.version != record.version ||
      again.seed != record.seed || again.firstInstanceNumber != record.firstInstanceNumber ||
      again.clockReadings != record.clockReadings || again.inputs != record.inputs ||
      again.frameHashes != record.frameHashes || again.closed != record.closed) {
    abort();
  }
  return 0;
}
