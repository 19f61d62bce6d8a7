#pragma once
// Small helpers of the file tests: reproducible contents, and whole files read and written.

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

namespace file_test {

// size letters a..g drawn from a generator seeded with seed.
inline std::string Bytes(size_t size, unsigned seed) {
  std::mt19937 random(seed);
  std::string bytes(size, '\0');
  for (char& c : bytes) c = char(random() % 7 + 'a');
  return bytes;
}

// The whole file; empty when it cannot be read.
inline std::string FileText(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::string text(file ? std::filesystem::file_size(path) : 0, '\0');
  file.read(text.data(), std::streamsize(text.size()));
  return text;
}

inline void WriteText(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

}  // namespace file_test
