#pragma once
// The scrambling parameters of pack archives, shared by the engine that reads archives and the
// tool that writes them. Each archive version has its own set; a process may replace a set (an
// engine setting, or a tool that must match another build's archives) before touching any archive.

#include <cstdint>

// Bytes at the start of every member that are XORed with the member's keystream: a whole number
// of 16-byte digests.
inline constexpr unsigned kPackHeadLength = 1024;
inline constexpr unsigned kPackHeadDigests = kPackHeadLength / 16;

// The word-level running XOR that hides the stored archive name and every index entry.
struct CPackScramble {
  uint32_t nameKey = 0;   // initial key word for the stored archive name
  uint32_t entryKey = 0;  // initial key word, restarted for every 32-byte entry
  uint32_t step = 0;      // added into the key word after each word
  unsigned rotation = 0;  // bits each plain word is rotated by before it is mixed into the key
  bool rotateLeft = true;
  uint8_t message = 0;  // the one-byte message hashed for each version-4 keystream digest
};

// The set of one version (4 or 5). Any other version gives the version-5 set.
CPackScramble GetPackScramble(int version);
void SetPackScramble(int version, const CPackScramble& parameters);

// One step of the running XOR: the key word after a plain word has been taken out or put in.
uint32_t NextPackKey(uint32_t key, uint32_t plain, const CPackScramble& parameters);

// Unscrambles the whole little-endian words of `bytes` in place, starting from `key`; the 1 to 3
// bytes after the last whole word stay as stored.
void UnscrambleWords(unsigned char* bytes, unsigned byteCount, uint32_t key,
                     const CPackScramble& parameters);
// The inverse, used by the writer.
void ScrambleWords(unsigned char* bytes, unsigned byteCount, uint32_t key,
                   const CPackScramble& parameters);
