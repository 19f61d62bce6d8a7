#include "foundation/instance_number.h"

#include <atomic>

namespace {

// Decors are built on the main thread, but a loader thread may clone prototypes.
std::atomic<uint32_t> g_nextInstanceNumber{1};

}  // namespace

uint32_t NextInstanceNumber() { return g_nextInstanceNumber.fetch_add(1); }

uint32_t PeekNextInstanceNumber() { return g_nextInstanceNumber.load(); }

void SetNextInstanceNumber(uint32_t number) { g_nextInstanceNumber.store(number); }
