#pragma once
// What machine the program runs on: processor vendor, signature and instruction-set extensions
// (the pixel kernels choose their fast forms by them), the time-stamp counter, the counted COM
// start-up shared by the graphics and sound set-up, and the operating-system and DirectX answers
// of the diagnosis report and the start-up checks.
//
// Every probe detects once per run and keeps its answer. Tests replace the processor answer
// with SetCpuInfoForTesting.

#include <functional>
#include <string>

struct CCpuInfo {
  bool cpuidSupported = false;
  std::string vendorString = "Unknown";  // the twelve CPUID vendor characters
  std::string vendorName = "Unknown";    // "Intel", "AMD", ... or the vendor string itself
  bool fpu = false;
  bool mmx = false;
  bool sse = false;
  bool sse2 = false;
  bool avx2 = false;
  bool has3DNow = false;
  bool has3DNowExt = false;
  bool timeStampCounter = false;
  int family = 0;
  int model = 0;
  int stepping = 0;
};

// Raw CPUID answers from which the processor information is decoded.
struct CCpuidLeaves {
  bool cpuidSupported = false;
  unsigned leaf0[4] = {};           // EAX, EBX, ECX, EDX of leaf 0
  unsigned leaf1[4] = {};           // of leaf 1
  unsigned leaf7[4] = {};           // of leaf 7, sub-leaf 0 (zero when leaf 0 reports less)
  unsigned extended1[4] = {};       // of leaf 0x80000001
  bool osSavesVectorState = false;  // the SSE trial instruction runs (XMM state saved)
  bool osSavesAvxState = false;     // XGETBV reports the XMM and YMM state saved
};

// Decodes raw CPUID answers (the rules of the processor probe, without touching the machine).
CCpuInfo DecodeCpuid(const CCpuidLeaves& leaves);
// The short vendor name of a CPUID vendor string.
std::string CpuVendorName(const std::string& vendorString);

// The processor answer in force: the detected one, or the one a test injected.
CCpuInfo GetCpuInfo();
// Replaces the processor answer until ClearCpuInfoForTesting.
void SetCpuInfoForTesting(const CCpuInfo& info);
void ClearCpuInfoForTesting();

bool IsCpuidSupported();
bool HasFpu();
bool HasMMX();
bool HasSSE();
bool HasSSE2();
bool HasAVX2();
bool Has3DNow();
bool Has3DNowExt();
std::string GetCpuVendorString();
std::string GetCpuVendorName();
void GetCpuSignature(int* family, int* model, int* stepping);
// The low 32 bits of the time-stamp counter, or 0 when the processor has none; or the reading
// of the source installed in its place.
unsigned ReadTimeStampCounter();
// The processor's own reading, whatever source is installed.
unsigned ReadProcessorTimeStampCounter();
// Replaces where ReadTimeStampCounter reads (tests, and runs that record or replay their
// readings); an empty source restores the processor's counter. Answers the source it replaces.
std::function<unsigned()> SetTimeStampSource(std::function<unsigned()> source);

// Counted start-up of the component system: the first call initialises, later calls count; 0 on
// success. Nothing needs initialising here, so it always succeeds.
long InitCom();
// One use less; the last release shuts the component system down.
void ReleaseCom();
int GetComUseCount();

// The operating system. There is no Windows here: the numbers are the kernel release
// (major.minor.patch), the platform id is kPlatformIdNt (the wide-character family, as our text
// interfaces are), and servicePack is the full kernel release text.
inline constexpr unsigned kPlatformIdWin32s = 0;
inline constexpr unsigned kPlatformIdWindows9x = 1;
inline constexpr unsigned kPlatformIdNt = 2;
void GetWindowsVersion(int* major, int* minor, int* build, unsigned* platformId,
                       std::string& servicePack);
// The system's name: "Linux" and the kernel release (never a Windows name).
std::string GetWindowsVersionName();
// The kind the start-up checks read. Every supported system answers kSupportedWindowsCode, the
// kind that passes the checks without a warning.
inline constexpr int kSupportedWindowsCode = 9;
int GetWindowsVersionCode();
// The Windows naming and coding rules, for version numbers given by the caller.
std::string WindowsVersionName(unsigned platformId, int major, int minor);
int WindowsVersionCode(unsigned platformId, int major, int minor);

// DirectX. The platform layer provides every service the program takes from DirectX, so the
// answer is DirectX 9.0: number (9 * 256 + 0) * 256 = 589824, text "DirectX 9.0 or later".
int GetDirectXVersion();
std::string GetDirectXVersionText();
// The numbering and text rules: letter ' ' for none, else 'a'..'z'.
int DirectXVersionNumber(int major, int minor, char letter);
std::string DirectXVersionText(int major, int minor, char letter);
