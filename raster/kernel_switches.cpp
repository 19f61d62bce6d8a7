// The vector-kernel switches and the rule that chooses a kernel's form.
#include "raster/kernel_switches.h"

#include <atomic>

#include "foundation/system_probe.h"

namespace {

// Written by the configuration on the main thread, read by every kernel call.
std::atomic<bool> g_useMmx{true};
std::atomic<bool> g_useSse{true};

}  // namespace

bool IsUseMMX() { return g_useMmx.load(std::memory_order_relaxed); }
bool IsUseSSE() { return g_useSse.load(std::memory_order_relaxed); }
void SetUseMMX(bool on) { g_useMmx.store(on, std::memory_order_relaxed); }
void SetUseSSE(bool on) { g_useSse.store(on, std::memory_order_relaxed); }

EKernelForm ChooseKernelForm() {
  if (IsUseMMX() && IsUseSSE() && HasSSE() && HasAVX2()) return EKernelForm::Avx2;
  if (IsUseMMX() && HasMMX() && HasSSE2()) return EKernelForm::Sse2;
  return EKernelForm::Plain;
}
