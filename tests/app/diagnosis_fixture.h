#pragma once
// What the diagnosis tests share: probes with fixed answers, so the report and the start-up
// check read the same on every machine, and a scope that installs them with a clean
// configuration and a base folder of the test's own.

#include <functional>
#include <string>
#include <vector>

#include "app/diagnosis_probes.h"
#include "app/system_config.h"
#include "foundation/file_path.h"
#include "foundation/file_system.h"
#include "raster/kernel_switches.h"

namespace diagnosis_test {

class CFixedProbes : public CDiagnosisProbes {
 public:
  platform::CalendarTime time{2004, 7, 5, 1, 186, 9, 5, 3, 0};
  std::string computerName = "VELMORA-PC";
  COsInfo os{"Linux 6.1.0-test", 6, 1, 0, kPlatformIdNt, "6.1.0-test", kSupportedWindowsCode, true};
  int directXVersion = 589824;
  CDirectories folders{"",
                       "",
                       "/tmp",
                       "/home/player/velmora",
                       "/home/player/velmora/velmora",
                       "/home/player/velmora/",
                       false,
                       ""};
  CCpuInfo cpu = [] {
    CCpuInfo info;
    info.cpuidSupported = info.fpu = info.mmx = info.sse = info.sse2 = true;
    info.vendorString = "GenuineIntel";
    info.vendorName = "Intel";
    info.family = 6;
    info.model = 158;
    info.stepping = 10;
    return info;
  }();
  CMemoryStatus memory{8ull << 30, 5ull << 30};
  std::vector<CDriveInfo> drives{
      {"/", kDriveFixed, 100ull << 30, 40ull << 30},
      {"/proc", kDriveNoRootDirectory, 0, 0},
      {"/media/cdrom", kDriveCdRom, 0, 0},
      {"/srv/share", kDriveRemote, 0, 0},
      {"/dev/shm", kDriveRamDisk, 0, 0},
  };
  int programDriveType = kDriveFixed;
  CGraphicsInfo graphics = [] {
    CGraphicsInfo info;
    info.available = true;
    info.hal3D = info.blt = info.bltColorFill = info.bltStretch = true;
    info.screenWidth = 1024;
    info.screenHeight = 768;
    info.desktopDepth = 32;
    info.modes = {DescribeDisplayMode(640, 480, 8, 0), DescribeDisplayMode(800, 600, 16, 60),
                  DescribeDisplayMode(800, 600, 32, 60), DescribeDisplayMode(1024, 768, 32, 75)};
    return info;
  }();
  bool soundOpens = true;
  bool soundEmulated = false;
  bool emptyVersion = false;
  std::vector<CFolderEntry> folder{{".", true},           {"..", true},     {"General", true},
                                   {"ReadMe.txt", false}, {"System", true}, {"UserData", true},
                                   {"velmora", false}};
  // Uses of the sound device not yet given back, and opens in all.
  int soundOpen = 0;
  int soundOpenCount = 0;

  platform::CalendarTime LocalTime() override { return time; }
  std::string ComputerName() override { return computerName; }
  COsInfo Os() override { return os; }
  int DirectXVersion() override { return directXVersion; }
  std::string DirectXVersionText() override { return "DirectX 9.0 or later"; }
  CDirectories Directories() override { return folders; }
  CCpuInfo Cpu() override { return cpu; }
  CMemoryStatus Memory() override { return memory; }
  std::vector<CDriveInfo> Drives() override { return drives; }
  int DriveTypeOf(const std::string&) override { return programDriveType; }
  CGraphicsInfo Graphics() override { return graphics; }
  // Runs as the sound device is tried, before it answers.
  std::function<void()> whenSoundIsTried;
  bool OpenSoundDevice(bool& emulated) override {
    if (whenSoundIsTried) whenSoundIsTried();
    if (!soundOpens) return false;
    emulated = soundEmulated;
    ++soundOpen;
    ++soundOpenCount;
    return true;
  }
  void CloseSoundDevice() override { --soundOpen; }
  // The desktop mixer by line kind (1 speakers, 2 wave output); -1 cannot be read.
  int mixerMuted[3] = {-1, -1, -1};
  int mixerPercent[3] = {-1, -1, -1};
  bool MixerVolume(int kind, int& percent) override { return Answer(mixerPercent, kind, percent); }
  bool MixerMute(int kind, int& muted) override { return Answer(mixerMuted, kind, muted); }
  static bool Answer(const int (&values)[3], int kind, int& out) {
    if (kind < 1 || kind > 2 || values[kind] < 0) return false;
    out = values[kind];
    return true;
  }
  std::string ModuleVersionString(const std::string& key) override {
    if (emptyVersion) return std::string();
    if (key == "FileDescription" || key == "ProductName") return "Velmora!";
    if (key == "FileVersion" || key == "ProductVersion") return "1.0";
    return std::string();
  }
  std::vector<CFolderEntry> ListFolder(const std::string&) override { return folder; }
};

// Installs the probes, the default configuration (the processor switches on) and the base
// folder for the test's life; puts everything back afterwards.
class CProbeScope {
 public:
  CProbeScope(CDiagnosisProbes& probes, const std::string& baseFolder)
      : m_base(GetBaseDirectory()) {
    SetDiagnosisProbes(&probes);
    SystemConfig().ResetToDefaults();
    SetUseMMX(true);
    SetBaseDirectory(baseFolder);
    ForgetResolvedPaths();
  }
  ~CProbeScope() {
    SetDiagnosisProbes(nullptr);
    SystemConfig().ResetToDefaults();
    SetUseMMX(true);
    SetBaseDirectory(m_base);
    ForgetResolvedPaths();
  }
  CProbeScope(const CProbeScope&) = delete;
  CProbeScope& operator=(const CProbeScope&) = delete;

 private:
  std::string m_base;
};

}  // namespace diagnosis_test
