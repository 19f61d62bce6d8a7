#pragma once
// The 64 functions available in every script expression, whatever the scope: arithmetic, random
// numbers, type tests and conversions, colours, the clock and calendar, text replacement and the
// evaluation of an expression held in a string. The evaluation context consults them after the
// scope's own functions, passing itself as the object of every call.

#include "foundation/random.h"

class CNativeFunctionTable;

// Fills the table on the first call (seeding the shared random generator from the clock when
// nothing has seeded it yet) and returns it; later calls return it at once.
const CNativeFunctionTable& RegisterBuiltinFunctions();

// The generator that random, srand and randomize draw from and seed, and whether anything has
// seeded it. Each evaluation context names the one its built-ins use: the process's shared one
// unless the context was given its own.
class CScriptRandom {
 public:
  // The generator every context uses unless given another; it keeps its state for the whole run.
  static CScriptRandom& Shared();

  void Seed(unsigned seed);
  void SeedFromClock();
  bool IsSeeded() const { return m_seeded; }
  // The next draw, 0 .. 2^31 - 1. A generator nothing has seeded is seeded from the clock first.
  int Next();

 private:
  CRandomMT m_generator;
  bool m_seeded = false;
};
