/*
 * Computes MD5 digests with a context that can carry on from one message to the next. HashBytes
 * feeds a message through Update, which gathers bytes into a 64-byte buffer and hands full blocks
 * to Transform, then pads it the same way so that the buffer ends empty. GetDigest only reads the
 * four state words, so it may be called between messages without disturbing the chain, and
 * DigestToHex turns its result into text.
 */
#include "foundation/md5.h"

#include <bit>
#include <cstring>

namespace {

constexpr uint32_t kSines[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};

constexpr int kShifts[64] = {7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22,
                             5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20,
                             4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23,
                             6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21};

}  // namespace

void CMd5::Init() {
  m_state[0] = 0x67452301;
  m_state[1] = 0xefcdab89;
  m_state[2] = 0x98badcfe;
  m_state[3] = 0x10325476;
  m_bitCount = 0;
  std::memset(m_buffer, 0, sizeof m_buffer);
}

void CMd5::HashString(const char* text) { HashBytes(text, std::strlen(text)); }

void CMd5::HashBytes(const void* data, size_t size) {
  if (size == 0) return;
  Update(static_cast<const unsigned char*>(data), size);
  // The count appended is the context's running total, taken before the padding.
  const uint64_t total = m_bitCount;
  // The eight count bytes go in least significant first: a 3-byte first message has total 24, so
  // tail starts with 24 and the rest are zero.
  unsigned char tail[8];
  for (int i = 0; i < 8; ++i) tail[i] = uint8_t(total >> (8 * i));
  static constexpr unsigned char kPadding[64] = {0x80};
  const size_t used = size_t(m_bitCount / 8 % 64);
  // Padding stops 8 bytes short of a block so that the count fills it. With used = 3 it adds 53
  // bytes; with used = 56 the count no longer fits, so it adds 64, the whole of kPadding, and the
  // message ends one block later.
  Update(kPadding, used < 56 ? 56 - used : 120 - used);
  Update(tail, 8);
}

void CMd5::GetDigest(unsigned char digest[16]) const {
  for (int word = 0; word < 4; ++word)
    for (int i = 0; i < 4; ++i) digest[word * 4 + i] = uint8_t(m_state[word] >> (8 * i));
}

void CMd5::Update(const unsigned char* data, size_t size) {
  size_t used = size_t(m_bitCount / 8 % 64);
  // Padding and tail pass through here too, so they count towards the total that the next message
  // appends: after a 3-byte first message the count stands at 512, not 24.
  m_bitCount += uint64_t(size) * 8;
  while (size > 0) {
    const size_t take = size < 64 - used ? size : 64 - used;
    std::memcpy(m_buffer + used, data, take);
    used += take;
    data += take;
    size -= take;
    if (used == 64) {
      Transform(m_buffer);
      used = 0;
    }
  }
}

void CMd5::Transform(const unsigned char block[64]) {
  uint32_t words[16];
  for (int i = 0; i < 16; ++i)
    words[i] = uint32_t(block[i * 4]) | uint32_t(block[i * 4 + 1]) << 8 |
               uint32_t(block[i * 4 + 2]) << 16 | uint32_t(block[i * 4 + 3]) << 24;
  uint32_t a = m_state[0], b = m_state[1], c = m_state[2], d = m_state[3];
  for (int i = 0; i < 64; ++i) {
    uint32_t mix;
    int index;
    if (i < 16) {
      mix = (b & c) | (~b & d);
      index = i;
    } else if (i < 32) {
      mix = (d & b) | (~d & c);
      // Each round visits all 16 words in another order; this one starts 1, 6, 11, 0.
      index = (5 * i + 1) % 16;
    } else if (i < 48) {
      mix = b ^ c ^ d;
      index = (3 * i + 5) % 16;
    } else {
      mix = c ^ (b | ~d);
      index = (7 * i) % 16;
    }
    const uint32_t next = d;
    d = c;
    c = b;
    b = b + std::rotl(a + mix + kSines[i] + words[index], kShifts[i]);
    a = next;
  }
  m_state[0] += a;
  m_state[1] += b;
  m_state[2] += c;
  m_state[3] += d;
}

std::string DigestToHex(const unsigned char digest[16]) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex(32, '0');
  for (int i = 0; i < 16; ++i) {
    hex[i * 2] = kDigits[digest[i] >> 4];
    hex[i * 2 + 1] = kDigits[digest[i] & 15];
  }
  return hex;
}
