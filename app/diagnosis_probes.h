#pragma once
// What the diagnosis report and the start-up check learn about the computer, behind one
// interface: CDiagnosisProbes. The program uses CSystemProbes (the Linux answers); tests install
// probes with fixed answers, so the report and the check read the same on every machine.
//
// Where a question has no Linux meaning the answer is neutral and documented here: the system
// is "Linux <kernel release>" of a supported kind, DirectX is the platform layer's stand-in,
// the Windows and System folders are empty, drives are the mounted file systems (type from the
// file-system type) and video memory is unknown (0). The mixer is the desktop's (ALSA's default
// control device); a mixer that cannot be read reads as unknown, never as a warning.

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/system_probe.h"
#include "platform/platform_clock.h"

// Drive types, numbered as the system's drive query numbers them.
enum DriveType {
  kDriveUnknown = 0,
  kDriveNoRootDirectory = 1,
  kDriveRemovable = 2,
  kDriveFixed = 3,
  kDriveRemote = 4,
  kDriveCdRom = 5,
  kDriveRamDisk = 6,
};

struct COsInfo {
  std::string name;  // "Linux 6.1.0-13-amd64"
  int major = 0;
  int minor = 0;
  int build = 0;
  unsigned platformId = 0;
  std::string servicePack;  // the additional text
  int kind = 0;             // the kind the start-up check judges (kSupportedWindowsCode passes)
  bool unicode = false;
};

struct CDirectories {
  std::string windows, system, temp, current, module, base;
  // The program file's name could not be read: the system's text for why (Module is then
  // empty).
  bool moduleFailed = false;
  std::string moduleError;
};

struct CMemoryStatus {
  uint64_t totalBytes = 0;
  uint64_t availableBytes = 0;
};

// One root of the drive list: a mount point on Linux.
struct CDriveInfo {
  std::string root;
  int type = kDriveUnknown;
  uint64_t totalBytes = 0;  // fixed drives only
  uint64_t freeBytes = 0;
};

struct CDisplayModeInfo {
  int width = 0;
  int height = 0;
  int bitsPerPixel = 0;
  bool indexed = false;  // palette-indexed (1, 2, 4 or 8 bits)
  uint32_t redMask = 0;
  uint32_t greenMask = 0;
  uint32_t blueMask = 0;
  int refreshRate = 0;  // Hz; 0 unknown
};

struct CGraphicsInfo {
  // A display can be used (the engine's stand-in for the DirectDraw object).
  bool available = false;
  bool createdThroughCom = true;  // false: the fallback path made it
  bool capsRead = true;           // the driver's capabilities could be read
  uint64_t videoMemoryTotal = 0;  // bytes; 0 unknown
  uint64_t videoMemoryFree = 0;
  bool noHardware = false;  // the renderer draws without the graphics hardware
  bool hal3D = false;
  bool blt = false;
  bool bltColorFill = false;
  bool bltStretch = false;
  bool colorKey = false;
  bool overlay = false;
  int screenWidth = 0;
  int screenHeight = 0;
  int desktopDepth = 0;  // bits per pixel
  std::vector<CDisplayModeInfo> modes;
};

struct CFolderEntry {
  std::string name;
  bool directory = false;
};

class CDiagnosisProbes {
 public:
  virtual ~CDiagnosisProbes() = default;

  virtual platform::CalendarTime LocalTime() = 0;
  virtual std::string ComputerName() = 0;
  virtual COsInfo Os() = 0;
  virtual int DirectXVersion() = 0;
  virtual std::string DirectXVersionText() = 0;
  virtual CDirectories Directories() = 0;
  virtual CCpuInfo Cpu() = 0;
  virtual CMemoryStatus Memory() = 0;
  // Every root, in the order the report lists them.
  virtual std::vector<CDriveInfo> Drives() = 0;
  // The drive type of the file system a folder (an engine name) lies on.
  virtual int DriveTypeOf(const std::string& folder) = 0;
  virtual CGraphicsInfo Graphics() = 0;
  // Takes one use of the sound device; false when it cannot be opened. `emulated`: it plays
  // through a driver that produces no sound. Every successful open is given back with
  // CloseSoundDevice.
  virtual bool OpenSoundDevice(bool& emulated) = 0;
  virtual void CloseSoundDevice() = 0;
  // The desktop mixer's line (kMixerSpeakers, kMixerWaveOut): its volume in percent, whether it
  // is muted (1) or not (0); false, with the output left alone, when it cannot be read.
  virtual bool MixerVolume(int kind, int& percent) = 0;
  virtual bool MixerMute(int kind, int& muted) = 0;
  // One value of the program file's version information ("FileVersion", ...); empty when it
  // has none.
  virtual std::string ModuleVersionString(const std::string& key) = 0;
  // The entries of a folder (an engine name), sorted by name; "." and ".." included when the
  // system lists them.
  virtual std::vector<CFolderEntry> ListFolder(const std::string& folder) = 0;
};

// The Linux answers.
class CSystemProbes : public CDiagnosisProbes {
 public:
  platform::CalendarTime LocalTime() override;
  std::string ComputerName() override;
  COsInfo Os() override;
  int DirectXVersion() override;
  std::string DirectXVersionText() override;
  CDirectories Directories() override;
  CCpuInfo Cpu() override;
  CMemoryStatus Memory() override;
  std::vector<CDriveInfo> Drives() override;
  int DriveTypeOf(const std::string& folder) override;
  CGraphicsInfo Graphics() override;
  bool OpenSoundDevice(bool& emulated) override;
  void CloseSoundDevice() override;
  bool MixerVolume(int kind, int& percent) override;
  bool MixerMute(int kind, int& muted) override;
  std::string ModuleVersionString(const std::string& key) override;
  std::vector<CFolderEntry> ListFolder(const std::string& folder) override;
};

// The probes in force: CSystemProbes unless a test installed others.
CDiagnosisProbes& DiagnosisProbes();
// Replaces the probes in force (not owned); null brings back the system's.
void SetDiagnosisProbes(CDiagnosisProbes* probes);

// The drive type of a file-system type as the mount table names it ("nfs4", "iso9660", ...).
int DriveTypeOfFileSystem(const std::string& fileSystemType);
// The display's answers for a mode of that depth: the masks and the indexed flag.
CDisplayModeInfo DescribeDisplayMode(int width, int height, int bitsPerPixel, int refreshRate);
// Parses /proc/meminfo text: MemTotal and MemAvailable (kB) as bytes; missing values stay 0.
CMemoryStatus ParseMemInfo(const std::string& text);
