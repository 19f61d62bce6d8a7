#include "foundation/random.h"

#include <atomic>
#include <cstring>

#include "foundation/clock.h"

namespace {

constexpr int kShiftDistance = 397;
constexpr uint32_t kMatrixA = 0x9908B0DFu;
constexpr uint32_t kUpperMask = 0x80000000u;
constexpr uint32_t kLowerMask = 0x7FFFFFFFu;
constexpr unsigned kDefaultSeed = 4357;

std::atomic<uint32_t> g_crtState{1};

// The C-runtime-style generator's step from one state to the next; a draw is bits 16..30 of the
// new state.
uint32_t CrtStep(uint32_t state) { return state * 214013u + 2531011u; }

}  // namespace

void CRandomMT::Seed(unsigned seed) {
  uint32_t s = seed;
  for (uint32_t& word : m_mt) {
    word = s & 0xFFFF0000u;
    s = 69069u * s + 1u;
    word |= s >> 16;
    s = 69069u * s + 1u;
  }
  m_index = kNeedsRegeneration;
}

void CRandomMT::SeedFromClock() { Seed(GetTimeMs()); }

namespace {

// Four state words side by side (plain SSE2 on x86-64; the compiler splits it elsewhere).
typedef uint32_t Words4 __attribute__((vector_size(16)));

Words4 Load4(const uint32_t* p) {
  Words4 v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

// The twist of words k (with next = k + 1 and far), one word or four at a time.
template <class W>
W Twist(W word, W next, W far) {
  const W y = (word & kUpperMask) | (next & kLowerMask);
  return far ^ (y >> 1) ^ (kMatrixA & (0u - (y & 1u)));
}

}  // namespace

void CRandomMT::Regenerate() {
  // Two runs without the wrap of the far index: the first (words 0 .. 226) reads far words not
  // yet replaced, the second (227 .. 622) words replaced 227 steps before; four words at a time.
  constexpr int kWrap = kStateWords - kShiftDistance;
  constexpr int kFirstRunInFours = kWrap - kWrap % 4;
  static_assert((kStateWords - 1 - kWrap) % 4 == 0);
  for (int k = 0; k < kFirstRunInFours; k += 4) {
    const Words4 twisted =
        Twist(Load4(m_mt + k), Load4(m_mt + k + 1), Load4(m_mt + k + kShiftDistance));
    std::memcpy(m_mt + k, &twisted, sizeof twisted);
  }
  for (int k = kFirstRunInFours; k < kWrap; ++k) {
    m_mt[k] = Twist(m_mt[k], m_mt[k + 1], m_mt[k + kShiftDistance]);
  }
  for (int k = kWrap; k < kStateWords - 1; k += 4) {
    const Words4 twisted = Twist(Load4(m_mt + k), Load4(m_mt + k + 1), Load4(m_mt + k - kWrap));
    std::memcpy(m_mt + k, &twisted, sizeof twisted);
  }
  m_mt[kStateWords - 1] = Twist(m_mt[kStateWords - 1], m_mt[0], m_mt[kShiftDistance - 1]);
  m_index = 0;
}

uint32_t CRandomMT::NextWord() {
  if (m_index >= kNeedsRegeneration) {
    if (m_index == kNeverSeeded) Seed(kDefaultSeed);
    Regenerate();
  }
  return m_mt[m_index++];
}

namespace {

// The tempered word with its top bit cleared, one word or four at a time.
template <class W>
W Temper(W y) {
  y ^= y >> 11;
  y ^= (y << 7) & 0x9D2C5680u;
  y ^= (y << 15) & 0xEFC60000u;
  y ^= y >> 18;
  return y & 0x7FFFFFFFu;
}

}  // namespace

int CRandomMT::Next() { return static_cast<int>(Temper(NextWord())); }

void CRandomMT::NextMany(int* out, int count) {
  while (count > 0) {
    if (m_index >= kNeedsRegeneration) {
      if (m_index == kNeverSeeded) Seed(kDefaultSeed);
      Regenerate();
    }
    const int n = count < kStateWords - m_index ? count : kStateWords - m_index;
    const uint32_t* words = m_mt + m_index;
    int i = 0;
    for (; i + 4 <= n; i += 4) {
      const Words4 tempered = Temper(Load4(words + i));
      std::memcpy(out + i, &tempered, sizeof tempered);
    }
    for (; i < n; ++i) out[i] = static_cast<int>(Temper(words[i]));
    m_index += n;
    out += n;
    count -= n;
  }
}

void CRandomMT::Skip() { NextWord(); }

int CRandomMT::NextBelow(int n) {
  // A zero bound has no range to draw from; it answers 0 rather than dividing by zero.
  int value = Next();
  return n == 0 ? 0 : value % n;
}

int CrtRand() {
  uint32_t state = g_crtState.load(std::memory_order_relaxed);
  uint32_t next;
  do {
    next = CrtStep(state);
  } while (!g_crtState.compare_exchange_weak(state, next, std::memory_order_relaxed));
  return static_cast<int>((next >> 16) & kCrtRandMax);
}

void CrtRandLowBytes(uint8_t* out, std::size_t count) {
  uint32_t state = g_crtState.load(std::memory_order_relaxed);
  uint32_t next;
  do {
    next = state;
    for (std::size_t i = 0; i < count; ++i) {
      next = CrtStep(next);
      out[i] = static_cast<uint8_t>(next >> 16);
    }
  } while (!g_crtState.compare_exchange_weak(state, next, std::memory_order_relaxed));
}

void CrtSrand(unsigned seed) { g_crtState.store(seed, std::memory_order_relaxed); }
