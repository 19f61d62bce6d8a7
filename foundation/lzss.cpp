/*
 * Packs bytes into LZSS tokens and unpacks them again. A flag byte precedes each group of up to
 * eight tokens, lowest bit first: a set bit means one literal byte, a clear bit a two-byte
 * reference into the ring. Both directions start from a ring of zeros at the same position, and
 * the encoder's references only decode correctly while those starts agree.
 */
#include "foundation/lzss.h"

#include <cstring>
#include <vector>

namespace {

constexpr unsigned kRingMask = kLzssRingSize - 1;
constexpr unsigned kStartPosition = kLzssRingSize - kLzssMaxMatch;  // 4078
// The encoder never reaches further back than this, so a match never reads ring bytes that the
// match itself is overwriting.
constexpr size_t kMaxDistance = kLzssRingSize - kLzssMaxMatch;
constexpr unsigned kHashBits = 15;
constexpr unsigned kChainDepth = 256;

unsigned HashAt(const unsigned char* p) {
  return ((p[0] << 10) ^ (p[1] << 5) ^ p[2]) & ((1u << kHashBits) - 1);
}

}  // namespace

// The caller supplies originalSize, since the stream carries no end mark; source bytes left over
// are ignored. On truncation the bytes decoded so far stay in destination.
LzssResult LzssDecode(const unsigned char* source, size_t sourceSize, char* destination,
                      size_t originalSize) {
  if (originalSize == 0) return kLzssEmpty;
  unsigned char ring[kLzssRingSize] = {};
  unsigned write = kStartPosition;
  size_t in = 0;
  size_t out = 0;
  unsigned flags = 0;  // the pending flag bits, with a marker bit above them
  while (out < originalSize) {
    // The marker bit reaches bit 0 after eight shifts, so a value of 1 or 0 means the flag byte is
    // used up; the initial 0 forces the first load.
    if ((flags >>= 1) <= 1) {
      if (in >= sourceSize) return kLzssTruncated;
      flags = 0x100u | source[in++];
    }
    if (flags & 1) {
      if (in >= sourceSize) return kLzssTruncated;
      const unsigned char byte = source[in++];
      destination[out++] = char(byte);
      ring[write] = byte;
      write = (write + 1) & kRingMask;
    } else {
      if (sourceSize - in < 2) return kLzssTruncated;
      const unsigned b0 = source[in++];
      const unsigned b1 = source[in++];
      const unsigned position = b0 | (b1 >> 4) << 8;
      const unsigned length = (b1 & 0x0F) + kLzssMinMatch;
      for (unsigned k = 0; k < length && out < originalSize; ++k) {
        const unsigned char byte = ring[(position + k) & kRingMask];
        destination[out++] = char(byte);
        // Writing back byte by byte lets a match overlap its own output: distance 1 repeats one
        // byte.
        ring[write] = byte;
        write = (write + 1) & kRingMask;
      }
    }
  }
  return kLzssDone;
}

// The densest group is a flag byte and eight pairs, 17 bytes giving 8 * 18 = 144; leftover bytes
// are bounded at 9 each.
size_t LzssMaxExpansion(size_t storedSize) { return storedSize / 17 * 144 + storedSize % 17 * 9; }

std::string LzssEncode(const char* data, size_t size) {
  // The window is the ring's initial zeros followed by the data: window index v sits at ring
  // position v mod 4096, so a match may reach back into the zeros the decoder starts with.
  std::vector<unsigned char> window(kStartPosition + size + 2, 0);
  if (size > 0) std::memcpy(window.data() + kStartPosition, data, size);
  const size_t end = kStartPosition + size;

  std::vector<int> head(size_t(1) << kHashBits, -1);
  std::vector<int> previous(window.size(), -1);
  auto insert = [&](size_t v) {
    const unsigned hash = HashAt(&window[v]);
    previous[v] = head[hash];
    head[hash] = int(v);
  };
  for (size_t v = 0; v < kStartPosition; ++v) insert(v);

  std::string out;
  out.reserve(size + size / 8 + 16);
  size_t flagAt = 0;
  unsigned flagBit = 8;
  auto beginToken = [&](bool literal) {
    if (flagBit == 8) {
      flagAt = out.size();
      out.push_back(0);
      flagBit = 0;
    }
    if (literal) out[flagAt] = char(out[flagAt] | (1 << flagBit));
    ++flagBit;
  };

  size_t at = kStartPosition;
  while (at < end) {
    const size_t limit = end - at < kLzssMaxMatch ? end - at : kLzssMaxMatch;
    size_t bestLength = 0;
    size_t bestFrom = 0;
    if (limit >= kLzssMinMatch) {
      unsigned depth = 0;
      // Chains run from newest to oldest, so the first candidate out of reach ends the search.
      for (int candidate = head[HashAt(&window[at])];
           candidate >= 0 && at - size_t(candidate) <= kMaxDistance && depth < kChainDepth;
           candidate = previous[candidate], ++depth) {
        size_t length = 0;
        while (length < limit && window[candidate + length] == window[at + length]) ++length;
        if (length > bestLength) {
          bestLength = length;
          bestFrom = size_t(candidate);
          if (length == limit) break;
        }
      }
    }
    if (bestLength >= kLzssMinMatch) {
      beginToken(false);
      const unsigned position = unsigned(bestFrom & kRingMask);
      out.push_back(char(position & 0xFF));
      // Position 4077 (0xFED) with length 18 is stored as 0xED, 0xFF.
      out.push_back(char(((position >> 8) << 4) | (bestLength - kLzssMinMatch)));
    } else {
      bestLength = 1;
      beginToken(true);
      out.push_back(char(window[at]));
    }
    // Positions inside a match are indexed too, so later matches can start there; the window's two
    // spare bytes keep the last hashes in bounds.
    for (size_t k = 0; k < bestLength; ++k) insert(at + k);
    at += bestLength;
  }
  return out;
}
