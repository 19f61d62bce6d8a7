/*
 * Answers queries about the processor, the kernel release, a COM use count and Windows and DirectX
 * versions. ReadCpuid gathers raw registers, DecodeCpuid turns them into a CCpuInfo, and that
 * result is kept for the life of the process. An answer set for testing takes precedence: the
 * string and number queries read it under g_cpuLock, the yes/no queries through an atomic word, so
 * both copies must be changed together. The functions that take version numbers depend on their
 * arguments alone.
 */
#include "foundation/system_probe.h"

#include <sys/utsname.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <optional>
#include <utility>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#include <x86intrin.h>
#define VELMORA_X86 1
#endif

#include "foundation/sjis_string.h"

namespace {

// Indexes into the four-register arrays of CCpuidLeaves, in the order in which __get_cpuid takes
// its outputs.
enum Register { kEax, kEbx, kEcx, kEdx };

constexpr unsigned kExtendedLeaf = 0x80000001u;

// Reads the processor's CPUID answers and the operating system's vector-state support.
CCpuidLeaves ReadCpuid() {
  CCpuidLeaves leaves;
#ifdef VELMORA_X86
  unsigned* r = leaves.leaf0;
  // A failure here means that no leaf can be read; the defaults go back and DecodeCpuid stops at
  // cpuidSupported.
  if (!__get_cpuid(0, &r[kEax], &r[kEbx], &r[kEcx], &r[kEdx])) return leaves;
  leaves.cpuidSupported = true;
  // Leaf 0 reports the highest basic leaf in EAX, which decides whether leaves 1 and 7 may be
  // asked for.
  unsigned maxLeaf = leaves.leaf0[kEax];
  r = leaves.leaf1;
  if (maxLeaf >= 1) __get_cpuid(1, &r[kEax], &r[kEbx], &r[kEcx], &r[kEdx]);
  r = leaves.leaf7;
  // Leaf 7 is divided into subleaves, so the count form is needed to select subleaf 0.
  if (maxLeaf >= 7) __get_cpuid_count(7, 0, &r[kEax], &r[kEbx], &r[kEcx], &r[kEdx]);
  r = leaves.extended1;
  __get_cpuid(kExtendedLeaf, &r[kEax], &r[kEbx], &r[kEcx], &r[kEdx]);  // zeros when absent
  // Every x86 system this program runs on saves the XMM state on a task switch; the SSE trial
  // instruction cannot fault.
  leaves.osSavesVectorState = true;
  // xgetbv is an invalid instruction unless the system has enabled it, which this bit reports; the
  // test must come first.
  bool osxsave = leaves.leaf1[kEcx] & (1u << 27);
  if (osxsave) {
    unsigned eax, edx;
    __asm__ volatile("xgetbv" : "=a"(eax), "=d"(edx) : "c"(0));
    // Both bits are required: a mask of 7 passes, while 3 has the XMM bit without the YMM bit and
    // fails.
    leaves.osSavesAvxState = (eax & 0x6u) == 0x6u;  // XMM and YMM state
  }
#endif
  return leaves;
}

// Read and written only under g_cpuLock; when empty, the detected answer is in force.
std::optional<CCpuInfo> g_injected;
std::mutex g_cpuLock;

const CCpuInfo& DetectedCpu() {
  // A function-local static is initialised once even when several threads arrive together, so
  // CPUID is read a single time.
  static const CCpuInfo detected = DecodeCpuid(ReadCpuid());
  return detected;
}

std::atomic<int> g_comUseCount{0};

struct CKernelRelease {
  int major = 0, minor = 0, patch = 0;
  std::string text;
};

const CKernelRelease& KernelRelease() {
  static const CKernelRelease release = [] {
    CKernelRelease r;
    utsname name;
    if (uname(&name) == 0) {
      r.text = name.release;
      // Parsing stops at the first mismatch and leaves the later numbers 0: '6.8.0-45-generic'
      // gives 6, 8, 0 and '6.8-rc1' gives 6, 8 and patch 0. If uname fails, all stay 0 and the
      // text empty.
      std::sscanf(name.release, "%d.%d.%d", &r.major, &r.minor, &r.patch);
    }
    return r;
  }();
  return release;
}

bool Bit(unsigned value, int bit) { return (value >> bit) & 1u; }

}  // namespace

std::string CpuVendorName(const std::string& vendorString) {
  static const struct {
    const char* vendor;
    const char* name;
  } kVendors[] = {{"GenuineIntel", "Intel"},
                  {"AuthenticAMD", "AMD"},
                  {"CyrixInstead", "Cyrix"},
                  {"CentaurHauls", "IDT"},
                  {"RiseRiseRise", "Rise"}};
  for (const auto& v : kVendors) {
    if (vendorString == v.vendor) return v.name;
  }
  // A vendor string that is not in the table serves as its own name.
  return vendorString;
}

CCpuInfo DecodeCpuid(const CCpuidLeaves& leaves) {
  CCpuInfo info;
  if (!leaves.cpuidSupported) return info;
  info.cpuidSupported = true;
  char vendor[13] = {};
  // The twelve letters come in the order EBX, EDX, ECX, as in 'Genu', 'ineI', 'ntel'; the
  // thirteenth byte of vendor stays NUL.
  std::memcpy(vendor, &leaves.leaf0[kEbx], 4);
  std::memcpy(vendor + 4, &leaves.leaf0[kEdx], 4);
  std::memcpy(vendor + 8, &leaves.leaf0[kEcx], 4);
  info.vendorString = vendor;
  info.vendorName = CpuVendorName(info.vendorString);

  unsigned edx = leaves.leaf1[kEdx];
  unsigned eax = leaves.leaf1[kEax];
  info.fpu = Bit(edx, 0);
  info.timeStampCounter = Bit(edx, 4);
  info.mmx = Bit(edx, 23);
  // The processor's bit is not enough: without the system saving the registers, a task switch
  // could lose their contents.
  info.sse = Bit(edx, 25) && leaves.osSavesVectorState;
  info.sse2 = Bit(edx, 26) && leaves.osSavesVectorState;
  info.avx2 = Bit(leaves.leaf1[kEcx], 28) && Bit(leaves.leaf7[kEbx], 5) && leaves.osSavesAvxState;
  // Only the base fields are taken: 0x000306A9 gives stepping 9, model 10 and family 6, and the
  // bits above them are ignored.
  info.stepping = eax & 0xF;
  info.model = (eax >> 4) & 0xF;
  info.family = (eax >> 8) & 0xF;
  // Other vendors keep the default 3DNow fields, whatever their extended leaf holds.
  if (info.vendorName == "AMD") {
    info.has3DNow = Bit(leaves.extended1[kEdx], 31);
    info.has3DNowExt = Bit(leaves.extended1[kEdx], 30);
  }
  return info;
}

namespace {

// One field of the answer in force, read under the lock so a test may swap the answer meanwhile.
template <class T>
T ReadCpu(T CCpuInfo::*field) {
  // The field is returned by value, so the copy is complete before the lock is released.
  std::lock_guard<std::mutex> guard(g_cpuLock);
  return (g_injected ? *g_injected : DetectedCpu()).*field;
}

// The yes/no fields, one bit each of a word read without the lock: the pixel kernels ask for the
// extensions on every draw.
enum ECpuFlag { kCpuid, kFpu, kMmx, kSse, kSse2, kAvx2, k3DNow, k3DNowExt, kTimeStamp, kFlagCount };
// The order must match ECpuFlag, because FlagsOf uses one index for both the field and its bit.
constexpr bool CCpuInfo::*kFlagFields[kFlagCount] = {&CCpuInfo::cpuidSupported,
                                                     &CCpuInfo::fpu,
                                                     &CCpuInfo::mmx,
                                                     &CCpuInfo::sse,
                                                     &CCpuInfo::sse2,
                                                     &CCpuInfo::avx2,
                                                     &CCpuInfo::has3DNow,
                                                     &CCpuInfo::has3DNowExt,
                                                     &CCpuInfo::timeStampCounter};
// Set in the injected word while a test's answer is in force.
constexpr unsigned kInjectedBit = 1u << kFlagCount;

unsigned FlagsOf(const CCpuInfo& info) {
  unsigned flags = 0;
  for (int i = 0; i < kFlagCount; ++i) {
    // With only cpuidSupported and sse set, bits 0 and 3 give the word 9.
    if (info.*kFlagFields[i]) flags |= 1u << i;
  }
  return flags;
}

// The injected answer's flags with kInjectedBit, or 0; written under g_cpuLock with g_injected.
std::atomic<unsigned> g_injectedFlags{0};

bool ReadFlag(ECpuFlag flag) {
  unsigned flags = g_injectedFlags.load(std::memory_order_acquire);
  // The extra bit tells an injected answer with every flag off from no injected answer at all.
  if ((flags & kInjectedBit) == 0) {
    static const unsigned detected = FlagsOf(DetectedCpu());
    flags = detected;
  }
  return ((flags >> flag) & 1u) != 0;
}

}  // namespace

CCpuInfo GetCpuInfo() {
  std::lock_guard<std::mutex> guard(g_cpuLock);
  return g_injected ? *g_injected : DetectedCpu();
}

void SetCpuInfoForTesting(const CCpuInfo& info) {
  std::lock_guard<std::mutex> guard(g_cpuLock);
  // Later changes made to the caller's info have no effect, since both the copy and the flag word
  // are taken now.
  g_injected = info;
  g_injectedFlags.store(FlagsOf(info) | kInjectedBit, std::memory_order_release);
}

void ClearCpuInfoForTesting() {
  std::lock_guard<std::mutex> guard(g_cpuLock);
  g_injected.reset();
  // Zero lacks kInjectedBit, so ReadFlag returns to the detected flags.
  g_injectedFlags.store(0, std::memory_order_release);
}

bool IsCpuidSupported() { return ReadFlag(kCpuid); }
bool HasFpu() { return ReadFlag(kFpu); }
bool HasMMX() { return ReadFlag(kMmx); }
bool HasSSE() { return ReadFlag(kSse); }
bool HasSSE2() { return ReadFlag(kSse2); }
bool HasAVX2() { return ReadFlag(kAvx2); }
bool Has3DNow() { return ReadFlag(k3DNow); }
bool Has3DNowExt() { return ReadFlag(k3DNowExt); }
std::string GetCpuVendorString() { return ReadCpu(&CCpuInfo::vendorString); }
std::string GetCpuVendorName() { return ReadCpu(&CCpuInfo::vendorName); }

void GetCpuSignature(int* family, int* model, int* stepping) {
  // One copy supplies all three numbers, so they belong together even if the answer is swapped
  // meanwhile; null outputs are skipped.
  CCpuInfo info = GetCpuInfo();
  if (family) *family = info.family;
  if (model) *model = info.model;
  if (stepping) *stepping = info.stepping;
}

namespace {

std::function<unsigned()>& TimeStampSource() {
  // Being local, the function object is constructed at first use, so it is ready even during
  // static initialisation elsewhere.
  static std::function<unsigned()> source;
  return source;
}

}  // namespace

unsigned ReadTimeStampCounter() {
  const std::function<unsigned()>& source = TimeStampSource();
  return source ? source() : ReadProcessorTimeStampCounter();
}

std::function<unsigned()> SetTimeStampSource(std::function<unsigned()> source) {
  // After the swap the parameter holds the previous source, which the caller can pass back later
  // to restore it. An empty function selects the processor's counter.
  std::swap(TimeStampSource(), source);
  return source;
}

unsigned ReadProcessorTimeStampCounter() {
#ifdef VELMORA_X86
  // The cast keeps the low 32 bits, so the value wraps round to 0 regularly.
  if (IsCpuidSupported() && ReadFlag(kTimeStamp)) return static_cast<unsigned>(__rdtsc());
#endif
  return 0;
}

long InitCom() {
  g_comUseCount.fetch_add(1);
  return 0;
}

void ReleaseCom() {
  int count = g_comUseCount.load();
  // A failed exchange reloads count and the test runs again, so concurrent releases cannot take
  // the counter below 0, and surplus calls do nothing.
  while (count > 0 && !g_comUseCount.compare_exchange_weak(count, count - 1)) {
  }
}

int GetComUseCount() { return g_comUseCount.load(); }

void GetWindowsVersion(int* major, int* minor, int* build, unsigned* platformId,
                       std::string& servicePack) {
  // The kernel's numbers fill the version fields under the NT platform id, and its full release
  // text goes into servicePack.
  const CKernelRelease& release = KernelRelease();
  if (major) *major = release.major;
  if (minor) *minor = release.minor;
  if (build) *build = release.patch;
  if (platformId) *platformId = kPlatformIdNt;
  servicePack = release.text;
}

std::string GetWindowsVersionName() { return "Linux " + KernelRelease().text; }

int GetWindowsVersionCode() { return kSupportedWindowsCode; }

std::string WindowsVersionName(unsigned platformId, int major, int minor) {
  switch (platformId) {
    case kPlatformIdWin32s: return "Windows 3.1";
    case kPlatformIdWindows9x:
      if (major != 4) return StringFormat("Windows %d.%d", major, minor);
      if (minor == 0) return "Windows 95";
      if (minor == 10) return "Windows 98";
      if (minor == 90) return "Windows Me";
      // Any other minor under major 4 lands here, even one below 90 such as 5.
      return "Windows Me Later";
    case kPlatformIdNt:
      if (major == 5) {
        if (minor == 0) return "Windows 2000";
        if (minor == 1) return "Windows XP";
        if (minor == 2) return "Windows Server 2003";
        return "Windows XP Later";
      }
      if (major == 6) return minor == 0 ? "Windows Vista" : "Windows Vista Later";
      // This takes every NT major except 5 and 6, so 10 and 0 give 'WindowsNT 10.0'.
      return StringFormat("WindowsNT %d.%d", major, minor);
    default: return "Unknown";
  }
}

// Splits the cases as WindowsVersionName does, so a change to one concerns the other. NT 5.1 gives
// 9, NT 6.1 gives 13 and NT 10.0 gives 7.
int WindowsVersionCode(unsigned platformId, int major, int minor) {
  switch (platformId) {
    case kPlatformIdWin32s: return 2;
    case kPlatformIdWindows9x:
      if (major != 4) return 0;
      if (minor == 0) return 3;
      if (minor == 10) return 4;
      if (minor == 90) return 5;
      return 6;
    case kPlatformIdNt:
      if (major == 5) return minor == 0 ? 8 : minor == 1 ? 9 : minor == 2 ? 10 : 11;
      if (major == 6) return minor == 0 ? 12 : 13;
      return 7;
    default: return 1;
  }
}

int DirectXVersionNumber(int major, int minor, char letter) {
  if (major == 0) return 0;
  int place = letter >= 'a' && letter <= 'z' ? letter - 'a' + 1 : 0;
  // Version 8.1b gives (8 * 256 + 1) * 256 + 2 = 0x080102, so results compare in version order
  // while minor stays below 256.
  return (major * 256 + minor) * 256 + place;
}

std::string DirectXVersionText(int major, int minor, char letter) {
  if (major == 0) return "No DirectX installed";
  if (major >= 9) return "DirectX 9.0 or later";
  return StringFormat("DirectX %d.%d%c", major, minor, letter);
}

// The space is no letter and adds 0, so the answer is always 0x090000.
int GetDirectXVersion() { return DirectXVersionNumber(9, 0, ' '); }

std::string GetDirectXVersionText() { return DirectXVersionText(9, 0, ' '); }
