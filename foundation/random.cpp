#include "foundation/random.h"

#include <atomic>

#include "foundation/clock.h"

namespace {

constexpr int kShiftDistance = 397;
constexpr uint32_t kMatrixA = 0x9908B0DFu;
constexpr uint32_t kUpperMask = 0x80000000u;
constexpr uint32_t kLowerMask = 0x7FFFFFFFu;
constexpr unsigned kDefaultSeed = 4357;

std::atomic<uint32_t> g_crtState{1};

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

void CRandomMT::Regenerate() {
  auto twist = [this](int k, int next, int far) {
    uint32_t y = (m_mt[k] & kUpperMask) | (m_mt[next] & kLowerMask);
    m_mt[k] = m_mt[far] ^ (y >> 1) ^ ((y & 1u) ? kMatrixA : 0u);
  };
  for (int k = 0; k < kStateWords - 1; ++k) twist(k, k + 1, (k + kShiftDistance) % kStateWords);
  twist(kStateWords - 1, 0, kShiftDistance - 1);
  m_index = 0;
}

uint32_t CRandomMT::NextWord() {
  if (m_index >= kNeedsRegeneration) {
    if (m_index == kNeverSeeded) Seed(kDefaultSeed);
    Regenerate();
  }
  return m_mt[m_index++];
}

int CRandomMT::Next() {
  uint32_t y = NextWord();
  y ^= y >> 11;
  y ^= (y << 7) & 0x9D2C5680u;
  y ^= (y << 15) & 0xEFC60000u;
  y ^= y >> 18;
  return static_cast<int>(y & 0x7FFFFFFFu);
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
    next = state * 214013u + 2531011u;
  } while (!g_crtState.compare_exchange_weak(state, next, std::memory_order_relaxed));
  return static_cast<int>((next >> 16) & kCrtRandMax);
}

void CrtSrand(unsigned seed) { g_crtState.store(seed, std::memory_order_relaxed); }
