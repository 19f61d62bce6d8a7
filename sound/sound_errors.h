#pragma once
// The fatal "Sound Error" of the sound buffers and objects.

#include <cstdint>

// Shows the "Sound Error" box with the source id, line and code and ends the program.
[[noreturn]] void RaiseSoundError(int fileId, int line, uint32_t code);
