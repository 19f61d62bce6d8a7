// The two process-wide switches that let the player turn the vector pixel kernels off, and the one
// rule that picks a kernel's form from them and from the processor probe.
//
// Every form of a kernel writes exactly the same bytes; the switches trade speed only.
#pragma once

// True unless turned off; the engine configuration keeps them as its "IsUseMMX" and "IsUseSSE"
// keys.
bool IsUseMMX();
bool IsUseSSE();
void SetUseMMX(bool on);
void SetUseSSE(bool on);

enum class EKernelForm {
  Plain,  // the reference loops, one pixel at a time
  Sse2,   // 128-bit vectors
  Avx2,   // 256-bit vectors
};

// The form a kernel uses for this call: the wide form when both switches are on and the processor
// has SSE and AVX2; else the 128-bit form when IsUseMMX is on and the processor has MMX and SSE2;
// else plain.
EKernelForm ChooseKernelForm();
