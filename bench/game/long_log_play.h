#pragma once
// What the benchmarks of saving need: a play whose message log holds a given number of sentences,
// and the plain file work a save stands on (writing bytes safely and reading them back).

#include <string>
#include <vector>

class CPlayData;

namespace bench_plays {

// Replaces the play's log by `entries` sentences of about 70 bytes each, read from their stored
// form as a loaded save holds them.
void FillLog(CPlayData& play, int entries);

// The bytes as a user of POSIX writes a file safely (write, fsync, rename over `target`) and reads
// it back into `back`; false when a call failed.
bool WriteSafelyAndReadBack(const std::string& bytes, const std::string& target,
                            std::vector<char>& back);

// The file's bytes; the program ends when it cannot be read.
std::string ReadWholeFile(const std::string& path);

}  // namespace bench_plays
