#include <gtest/gtest.h>

#include <cstring>

#include "foundation/system_probe.h"

namespace {

// CPUID answers of a processor with the given vendor, leaf-1 EAX and EDX.
CCpuidLeaves Leaves(const char* vendor, unsigned eax, unsigned edx) {
  CCpuidLeaves leaves;
  leaves.cpuidSupported = true;
  std::memcpy(&leaves.leaf0[1], vendor, 4);      // EBX
  std::memcpy(&leaves.leaf0[3], vendor + 4, 4);  // EDX
  std::memcpy(&leaves.leaf0[2], vendor + 8, 4);  // ECX
  leaves.leaf0[0] = 7;
  leaves.leaf1[0] = eax;
  leaves.leaf1[3] = edx;
  leaves.osSavesVectorState = true;
  return leaves;
}

constexpr unsigned kFpu = 1u << 0, kTsc = 1u << 4, kMmx = 1u << 23, kSse = 1u << 25,
                   kSse2 = 1u << 26;

TEST(CpuProbe, WithoutCpuidEverythingIsUnknown) {
  CCpuInfo info = DecodeCpuid(CCpuidLeaves{});
  EXPECT_FALSE(info.cpuidSupported);
  EXPECT_EQ(info.vendorString, "Unknown");
  EXPECT_EQ(info.vendorName, "Unknown");
  EXPECT_FALSE(info.fpu || info.mmx || info.sse || info.sse2 || info.avx2 || info.has3DNow ||
               info.has3DNowExt);
}

TEST(CpuProbe, DecodesVendorFeaturesAndSignature) {
  CCpuInfo intel = DecodeCpuid(Leaves("GenuineIntel", 0x0F4A, kFpu | kTsc | kMmx | kSse | kSse2));
  EXPECT_EQ(intel.vendorString, "GenuineIntel");
  EXPECT_EQ(intel.vendorName, "Intel");
  EXPECT_TRUE(intel.fpu && intel.mmx && intel.sse && intel.sse2 && intel.timeStampCounter);
  EXPECT_EQ(intel.family, 15);
  EXPECT_EQ(intel.model, 4);
  EXPECT_EQ(intel.stepping, 10);

  // An operating system that does not save the XMM state: the SSE trial faults.
  CCpuidLeaves amd = Leaves("AuthenticAMD", 0x0621, kFpu | kMmx | kSse | kSse2);
  amd.osSavesVectorState = false;
  amd.extended1[3] = 0xC0000000u;
  CCpuInfo oldAmd = DecodeCpuid(amd);
  EXPECT_EQ(oldAmd.vendorName, "AMD");
  EXPECT_TRUE(oldAmd.mmx);
  EXPECT_FALSE(oldAmd.sse);
  EXPECT_FALSE(oldAmd.sse2);
  EXPECT_TRUE(oldAmd.has3DNow && oldAmd.has3DNowExt);

  // The 3DNow! bits count only on AMD; AVX2 needs the feature bits and the saved YMM state.
  CCpuidLeaves other = Leaves("SomeVendorXY", 0, kSse2);
  other.extended1[3] = 0xC0000000u;
  other.leaf1[2] = 1u << 28;
  other.leaf7[1] = 1u << 5;
  CCpuInfo odd = DecodeCpuid(other);
  EXPECT_EQ(odd.vendorName, "SomeVendorXY");
  EXPECT_FALSE(odd.has3DNow);
  EXPECT_FALSE(odd.avx2);
  other.osSavesAvxState = true;
  EXPECT_TRUE(DecodeCpuid(other).avx2);

  struct Vendor {
    const char* vendor;
    const char* name;
  };
  constexpr Vendor kVendors[] = {
      {"CyrixInstead", "Cyrix"}, {"CentaurHauls", "IDT"}, {"RiseRiseRise", "Rise"}};
  for (const Vendor& v : kVendors) EXPECT_EQ(CpuVendorName(v.vendor), v.name);
}

// Tests replace the answer; clearing brings back the machine's own.
TEST(CpuProbe, InjectedAnswersReplaceTheDetectedOnes) {
  CCpuInfo fake;
  fake.cpuidSupported = true;
  fake.vendorName = "Fake";
  fake.mmx = true;
  fake.family = 6;
  SetCpuInfoForTesting(fake);
  EXPECT_TRUE(HasMMX());
  EXPECT_FALSE(HasSSE());
  EXPECT_FALSE(HasSSE2());
  EXPECT_FALSE(HasAVX2());
  EXPECT_EQ(GetCpuVendorName(), "Fake");
  EXPECT_EQ(ReadTimeStampCounter(), 0u);  // no time-stamp counter reported
  int family = 0, model = -1, stepping = -1;
  GetCpuSignature(&family, &model, &stepping);
  EXPECT_EQ(family, 6);
  EXPECT_EQ(model, 0);
  ClearCpuInfoForTesting();
#if defined(__x86_64__)
  EXPECT_TRUE(IsCpuidSupported());
  EXPECT_TRUE(HasSSE2());  // every x86-64 processor has it
  EXPECT_NE(GetCpuVendorString(), "Unknown");
#endif
}

// Each yes/no question reads its own field of an injected answer and no other: an answer with one
// field set says yes to that question alone.
TEST(CpuProbe, EachQuestionReadsItsOwnField) {
  struct Question {
    bool CCpuInfo::*field;
    bool (*ask)();
  };
  const Question kQuestions[] = {
      {&CCpuInfo::cpuidSupported, IsCpuidSupported},
      {&CCpuInfo::fpu, HasFpu},
      {&CCpuInfo::mmx, HasMMX},
      {&CCpuInfo::sse, HasSSE},
      {&CCpuInfo::sse2, HasSSE2},
      {&CCpuInfo::avx2, HasAVX2},
      {&CCpuInfo::has3DNow, Has3DNow},
      {&CCpuInfo::has3DNowExt, Has3DNowExt},
  };
  for (const Question& set : kQuestions) {
    CCpuInfo info;
    info.*set.field = true;
    SetCpuInfoForTesting(info);
    for (const Question& asked : kQuestions) EXPECT_EQ(asked.ask(), asked.field == set.field);
  }
  ClearCpuInfoForTesting();
}

TEST(SystemProbe, WindowsNamesAndCodesFollowTheirTable) {
  struct Case {
    unsigned platform;
    int major, minor;
    const char* name;
    int code;
  };
  const Case kCases[] = {
      {0, 3, 1, "Windows 3.1", 2},          {1, 4, 0, "Windows 95", 3},
      {1, 4, 10, "Windows 98", 4},          {1, 4, 90, "Windows Me", 5},
      {1, 4, 50, "Windows Me Later", 6},    {1, 5, 2, "Windows 5.2", 0},
      {2, 5, 0, "Windows 2000", 8},         {2, 5, 1, "Windows XP", 9},
      {2, 5, 2, "Windows Server 2003", 10}, {2, 5, 3, "Windows XP Later", 11},
      {2, 6, 0, "Windows Vista", 12},       {2, 6, 1, "Windows Vista Later", 13},
      {2, 4, 0, "WindowsNT 4.0", 7},        {3, 1, 0, "Unknown", 1},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(WindowsVersionName(c.platform, c.major, c.minor), c.name);
    EXPECT_EQ(WindowsVersionCode(c.platform, c.major, c.minor), c.code) << c.name;
  }
  // This system answers a supported kind and its own name.
  EXPECT_EQ(GetWindowsVersionCode(), kSupportedWindowsCode);
  EXPECT_EQ(GetWindowsVersionName().rfind("Linux ", 0), 0u);
  int major = -1;
  unsigned platformId = 99;
  std::string servicePack;
  GetWindowsVersion(&major, nullptr, nullptr, &platformId, servicePack);
  EXPECT_GT(major, 0);
  EXPECT_EQ(platformId, kPlatformIdNt);
  EXPECT_FALSE(servicePack.empty());
}

TEST(SystemProbe, DirectXNumbersAndTexts) {
  EXPECT_EQ(DirectXVersionNumber(9, 0, ' '), 589824);
  EXPECT_EQ(DirectXVersionNumber(8, 1, 'b'), (8 * 256 + 1) * 256 + 2);
  EXPECT_EQ(DirectXVersionNumber(0, 5, 'a'), 0);
  EXPECT_EQ(DirectXVersionText(8, 1, ' '), "DirectX 8.1 ");  // a blank letter stays
  EXPECT_EQ(DirectXVersionText(6, 1, 'a'), "DirectX 6.1a");
  EXPECT_EQ(DirectXVersionText(0, 0, ' '), "No DirectX installed");
  EXPECT_EQ(DirectXVersionText(10, 0, ' '), "DirectX 9.0 or later");
  EXPECT_EQ(GetDirectXVersion(), 589824);
  EXPECT_EQ(GetDirectXVersionText(), "DirectX 9.0 or later");
}

// Two starts and one release leave the component system up; the second release takes it down,
// and a further release changes nothing.
TEST(SystemProbe, ComUseIsCounted) {
  int before = GetComUseCount();
  EXPECT_EQ(InitCom(), 0);
  EXPECT_EQ(InitCom(), 0);
  ReleaseCom();
  EXPECT_EQ(GetComUseCount(), before + 1);
  ReleaseCom();
  EXPECT_EQ(GetComUseCount(), before);
  for (int i = 0; i < before + 1; ++i) ReleaseCom();
  EXPECT_EQ(GetComUseCount(), 0);
}

}  // namespace
