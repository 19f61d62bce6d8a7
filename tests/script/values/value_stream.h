#pragma once
// Serialised forms for the value tests: the bytes an object writes, and an object read back from
// given bytes. Every test of the program runs on the headless platform, with a temporary folder
// as the base directory (set up before the first test runs).

#include <functional>
#include <string>
#include <vector>

#include "foundation/serial_stream.h"
#include "script/values/script_type.h"
#include "tests/fatal_reports.h"

namespace values_test {

// The bytes object writes through a writing stream.
std::string WrittenBytes(CSerializable& object);
// Reads object from the bytes; exceptions of the stream pass through. Returns the number of
// bytes left unread.
int ReadFromBytes(const std::string& bytes, CSerializable& object);
// Stores bytes as a file under the base directory (a relative name such as "Script.dat").
void WriteBaseFile(const std::string& relativeName, const std::string& bytes);
// Bytes from a list of little-endian 32-bit words, for readable expectations.
std::string Words(std::initializer_list<int> words);

// A container type with its element types ({key, value} for a map).
CScriptType Container(int kind, std::initializer_list<CScriptType> elements);

using velmora_test::FatalReports;

// The bytes the process holds in live heap blocks, or -1 where the allocator does not tell (builds
// without AddressSanitizer). The difference across a step is what the step keeps.
long long HeldHeapBytes();

}  // namespace values_test
