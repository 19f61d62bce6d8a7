#pragma once
// The order of the name tables (variables, members, native functions): unsigned byte
// comparison, a shorter prefix first. It is the order of std::string's operator<, compared in
// line: names are short, and most differ in their first byte, so a call to memcmp per step of
// a tree lookup costs more than the comparison itself.

#include <cstddef>
#include <cstdint>
#include <string>

struct CNameOrder {
  bool operator()(const std::string& a, const std::string& b) const {
    const size_t common = a.size() < b.size() ? a.size() : b.size();
    const auto* x = reinterpret_cast<const unsigned char*>(a.data());
    const auto* y = reinterpret_cast<const unsigned char*>(b.data());
    for (size_t i = 0; i < common; ++i) {
      if (x[i] != y[i]) return x[i] < y[i];
    }
    return a.size() < b.size();
  }
};

// The hash of the name tables that find names by hash (variable maps, variable symbols): FNV-1a
// over the name's bytes.
inline uint32_t HashName(const std::string& name) {
  uint32_t hash = 2166136261u;
  for (const char c : name) hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
  return hash;
}

// Names are short: compared byte by byte in line, which costs less than a call to memcmp.
inline bool IsSameName(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i] != b[i]) return false;
  }
  return true;
}
