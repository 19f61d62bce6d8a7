#pragma once
// The engine's random generators.
//
// CRandomMT is the Mersenne Twister MT19937 with the 1998 reference seeding (each state word
// built from two steps of the 69069 linear-congruential generator). Effects that must repeat a
// pattern reseed their own instance from a stored value.
//
// CrtRand is the process-wide C-runtime-style generator: state = state * 214013 + 2531011,
// result = (state >> 16) & 0x7FFF, so random patterns drawn from it are the same on every
// machine. It starts from seed 1; the application seeds it from the clock once at start-up and
// tests seed it explicitly.

#include <cstddef>
#include <cstdint>

class CRandomMT {
 public:
  static constexpr int kStateWords = 624;

  // Unseeded: the first draw seeds with 4357.
  CRandomMT() = default;
  explicit CRandomMT(unsigned seed) { Seed(seed); }
  virtual ~CRandomMT() = default;

  void Seed(unsigned seed);
  // Seeds from the engine's millisecond clock (GetTimeMs).
  void SeedFromClock();
  // The next tempered word with its top bit cleared: 0 .. 2^31 - 1.
  int Next();
  // Advances by one word without tempering it.
  void Skip();
  // Next() % n for a positive n; 0 when n is 0.
  int NextBelow(int n);
  // The values of count calls of Next(), in order; for loops that draw many at once.
  void NextMany(int* out, int count);

 private:
  static constexpr int kNeedsRegeneration = kStateWords;
  static constexpr int kNeverSeeded = kStateWords + 1;

  // The next raw state word, regenerating (and seeding when never seeded) as needed.
  uint32_t NextWord();
  void Regenerate();

  uint32_t m_mt[kStateWords] = {};
  int m_index = kNeverSeeded;
};

// The C-runtime-style generator: 0 .. 32767. Safe to call from any thread; the stream is one
// sequence shared by all callers.
int CrtRand();
void CrtSrand(unsigned seed);
// The low bytes of count successive draws, in order, taken from the stream in one step: no other
// caller's draw falls between them, and the stream goes on after the last.
void CrtRandLowBytes(uint8_t* out, std::size_t count);
inline constexpr int kCrtRandMax = 0x7FFF;
