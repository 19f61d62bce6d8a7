#pragma once
// MD5 (RFC 1321) with the chaining that pack archives rely on: every Hash call adds its message,
// pads it, appends the context's total bit count and runs the final transform, but never
// re-initialises the context. A second message therefore continues from the state and the bit
// count that the first one left; the first message after Init gives the standard digest.

#include <cstddef>
#include <cstdint>
#include <string>

class CMd5 {
 public:
  CMd5() { Init(); }

  void Init();
  // Hashes a NUL-terminated text (without its NUL).
  void HashString(const char* text);
  // Hashes a counted block. An empty message leaves the context as it is.
  void HashBytes(const void* data, size_t size);
  // The four state words in little-endian order: after one message from Init, the standard digest.
  void GetDigest(unsigned char digest[16]) const;

 private:
  void Update(const unsigned char* data, size_t size);
  void Transform(const unsigned char block[64]);

  uint32_t m_state[4];
  uint64_t m_bitCount;
  unsigned char m_buffer[64];
};

// 32 lower-case hexadecimal digits of a 16-byte digest.
std::string DigestToHex(const unsigned char digest[16]);
