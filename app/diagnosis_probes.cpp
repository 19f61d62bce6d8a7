/*
 * Answers the report's questions about the computer from Linux sources: the mount table,
 * /proc/meminfo, the environment and the engine's own system, window and sound services. Names
 * travel in two forms: OsName turns an engine name into the one a system call takes, and ShownName
 * turns a system name into Shift-JIS for the report. Drives and DriveTypeOf both work from
 * ReadMounts and the same file-system table. CSystemProbes has no fields, but an opened sound
 * device stays in use until CloseSoundDevice. Callers get the probes through DiagnosisProbes,
 * which prefers an installed set to the system's.
 */
#include "app/diagnosis_probes.h"

#include <dirent.h>
#include <mntent.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "app/sound_device_link.h"
#include "foundation/error_dialogs.h"
#include "foundation/file_path.h"
#include "foundation/file_system.h"
#include "foundation/text_encoding.h"
#include "platform/audio_device.h"
#include "platform/platform.h"
#include "platform/video_driver.h"

namespace {

// File-system types by the drive type they stand for; every type not listed is a pseudo file
// system (proc, sysfs, cgroup, ...) without a root of its own.
struct CFileSystemKind {
  const char* type;
  int driveType;
};
// Types are compared whole, so "nfs" and "nfs4" each need a row. No row gives kDriveRemovable: a
// vfat stick counts as fixed, because the file-system type does not tell whether the medium can be
// taken out.
constexpr CFileSystemKind kFileSystemKinds[] = {
    {"iso9660", kDriveCdRom},
    {"udf", kDriveCdRom},
    {"nfs", kDriveRemote},
    {"nfs4", kDriveRemote},
    {"cifs", kDriveRemote},
    {"smb3", kDriveRemote},
    {"smbfs", kDriveRemote},
    {"ncpfs", kDriveRemote},
    {"afs", kDriveRemote},
    {"9p", kDriveRemote},
    {"ceph", kDriveRemote},
    {"fuse.sshfs", kDriveRemote},
    {"fuse.glusterfs", kDriveRemote},
    {"tmpfs", kDriveRamDisk},
    {"ramfs", kDriveRamDisk},
    {"ext2", kDriveFixed},
    {"ext3", kDriveFixed},
    {"ext4", kDriveFixed},
    {"xfs", kDriveFixed},
    {"btrfs", kDriveFixed},
    {"f2fs", kDriveFixed},
    {"jfs", kDriveFixed},
    {"reiserfs", kDriveFixed},
    {"zfs", kDriveFixed},
    {"vfat", kDriveFixed},
    {"exfat", kDriveFixed},
    {"ntfs", kDriveFixed},
    {"ntfs3", kDriveFixed},
    {"fuseblk", kDriveFixed},
    {"hfsplus", kDriveFixed},
    {"overlay", kDriveFixed},
};

// The values of the program file's version information, fixed when the program is built.
struct CVersionValue {
  const char* key;
  const char* value;
};
// ModuleVersionString finds a value by its exact key, so the keys must keep the spelling the
// report asks for.
constexpr CVersionValue kVersionValues[] = {
    {"Comments", ""},
    {"CompanyName", ""},
    {"FileDescription", "Velmora!"},
    {"FileVersion", "1.0"},
    {"InternalName", "velmora"},
    {"LegalCopyright", ""},
    {"LegalTrademarks", ""},
    {"OriginalFilename", "velmora"},
    {"PrivateBuild", ""},
    {"ProductName", "Velmora!"},
    {"ProductVersion", "1.0"},
    {"SpecialBuild", ""},
};

// The mask sets of the display depths that are not palette-indexed.
struct CDepthMasks {
  int bitsPerPixel;
  uint32_t red, green, blue;
};
// 15 bits give each colour five bits; 16 bits give green a sixth, hence 0x7E0 instead of 0x3E0.
// The report recognises these exact triples and names them, so a changed mask here would be
// printed there as plain hexadecimal.
constexpr CDepthMasks kDepthMasks[] = {
    {15, 0x7C00, 0x3E0, 0x1F},
    {16, 0xF800, 0x7E0, 0x1F},
    {24, 0xFF0000, 0xFF00, 0xFF},
    {32, 0xFF0000, 0xFF00, 0xFF},
};

// Eight bits can number 256 palette entries; deeper modes carry their colour in the pixel and need
// masks.
constexpr int kMaxIndexedDepth = 8;

// An engine name as the OS names it, and an OS name as the report shows it (Shift-JIS).
std::string OsName(const std::string& engineName) { return ResolveOsPath(engineName); }
std::string ShownName(const std::string& osName) { return ShiftJisFromUtf8(osName); }

struct CMount {
  std::string point;  // OS name
  std::string type;
};

// Keeps the order of the mount table, which DriveTypeOf relies on to let a later mount win. If the
// table cannot be opened the list is empty: Drives then lists nothing and DriveTypeOf answers
// kDriveUnknown.
std::vector<CMount> ReadMounts() {
  std::vector<CMount> mounts;
  FILE* table = setmntent("/proc/self/mounts", "r");
  if (table == nullptr) return mounts;
  mntent entry{};
  char buffer[4096];
  while (getmntent_r(table, &entry, buffer, sizeof buffer) != nullptr) {
    // The entry's strings lie in buffer, which the next read overwrites, so they are copied into
    // std::string here.
    mounts.push_back({entry.mnt_dir, entry.mnt_type});
  }
  endmntent(table);
  return mounts;
}

// A mount point matches only up to a whole path component: "/home" holds "/home" and "/home/a" but
// not "/homes". The root needs its own test because its slash is already the last character: for
// "/usr" the general test would look for a slash at index 1 and find 'u'.
bool IsInside(const std::string& path, const std::string& mountPoint) {
  if (mountPoint == "/") return !path.empty() && path[0] == '/';
  return path.compare(0, mountPoint.size(), mountPoint) == 0 &&
         (path.size() == mountPoint.size() || path[mountPoint.size()] == '/');
}

}  // namespace

// An unlisted type gives kDriveNoRootDirectory, which Drives takes as its sign to leave the mount
// out.
int DriveTypeOfFileSystem(const std::string& fileSystemType) {
  for (const CFileSystemKind& kind : kFileSystemKinds) {
    if (fileSystemType == kind.type) return kind.driveType;
  }
  return kDriveNoRootDirectory;
}

CDisplayModeInfo DescribeDisplayMode(int width, int height, int bitsPerPixel, int refreshRate) {
  CDisplayModeInfo mode;
  mode.width = width;
  mode.height = height;
  mode.bitsPerPixel = bitsPerPixel;
  mode.refreshRate = refreshRate;
  mode.indexed = bitsPerPixel <= kMaxIndexedDepth;
  // A depth without a row keeps all masks at 0. A 30-bit mode, for example, is neither indexed nor
  // given masks.
  for (const CDepthMasks& masks : kDepthMasks) {
    if (masks.bitsPerPixel == bitsPerPixel) {
      mode.redMask = masks.red;
      mode.greenMask = masks.green;
      mode.blueMask = masks.blue;
    }
  }
  return mode;
}

CMemoryStatus ParseMemInfo(const std::string& text) {
  constexpr uint64_t kKilobyte = 1024;
  CMemoryStatus status;
  std::istringstream lines(text);
  std::string key;
  uint64_t value = 0;
  // Extraction stops at white space, so the key keeps its colon. "MemTotal: 16384 kB" gives the
  // key "MemTotal:" and 16384, stored as 16777216 bytes. The loop ends at the end of the text or
  // at the first line whose second word is not a number.
  while (lines >> key >> value) {
    if (key == "MemTotal:") status.totalBytes = value * kKilobyte;
    if (key == "MemAvailable:") status.availableBytes = value * kKilobyte;
    // Skips the unit. Otherwise "kB" would be read as the next key and the real key as its number,
    // which would end the loop after the first line.
    lines.ignore(INT_MAX, '\n');
  }
  return status;
}

// ---- The Linux answers ----

platform::CalendarTime CSystemProbes::LocalTime() { return platform::Clock().LocalTime(); }

std::string CSystemProbes::ComputerName() {
  char name[HOST_NAME_MAX + 1] = {};
  // The length passed leaves out the last byte, which stays 0 and ends the string even when the
  // name is cut.
  if (gethostname(name, sizeof name - 1) != 0) return std::string();
  return ShiftJisFromUtf8(name);
}

COsInfo CSystemProbes::Os() {
  COsInfo os;
  GetWindowsVersion(&os.major, &os.minor, &os.build, &os.platformId, os.servicePack);
  os.name = GetWindowsVersionName();
  os.kind = GetWindowsVersionCode();
  os.unicode = os.platformId == kPlatformIdNt && os.major >= 5;
  return os;
}

int CSystemProbes::DirectXVersion() { return GetDirectXVersion(); }

std::string CSystemProbes::DirectXVersionText() { return GetDirectXVersionText(); }

CDirectories CSystemProbes::Directories() {
  CDirectories folders;
  const char* temp = std::getenv("TMPDIR");
  // An empty TMPDIR is treated like an unset one.
  folders.temp = ShownName(temp != nullptr && *temp != '\0' ? temp : "/tmp");
  char current[PATH_MAX] = {};
  if (getcwd(current, sizeof current) != nullptr) folders.current = ShownName(current);
  CFilePath module;
  // Cleared first, so that a failure that sets no errno is not explained with the code of some
  // earlier call.
  errno = 0;
  if (GetModuleFilePath(module) == 0) {
    folders.moduleFailed = true;
    FormatSystemError(folders.moduleError, static_cast<unsigned>(errno));
  } else {
    folders.module = ShownName(OsName(module.GetRawName()));
  }
  folders.base = ShownName(OsName(GetBaseDirectory()));
  return folders;
}

CCpuInfo CSystemProbes::Cpu() { return GetCpuInfo(); }

CMemoryStatus CSystemProbes::Memory() {
  std::ifstream file("/proc/meminfo");
  std::ostringstream text;
  // Copied to the end of the stream, since files under /proc report a size of 0. If the file
  // cannot be opened the text is empty and both amounts stay 0.
  text << file.rdbuf();
  return ParseMemInfo(text.str());
}

std::vector<CDriveInfo> CSystemProbes::Drives() {
  std::vector<CDriveInfo> drives;
  for (const CMount& mount : ReadMounts()) {
    CDriveInfo drive;
    drive.root = ShownName(mount.point);
    drive.type = DriveTypeOfFileSystem(mount.type);
    if (drive.type == kDriveNoRootDirectory) continue;
    struct statvfs sizes {};
    // Sizes are asked for fixed drives only; on a remote mount the query can wait for a server
    // that does not answer. If it fails, both sizes stay 0.
    if (drive.type == kDriveFixed && statvfs(mount.point.c_str(), &sizes) == 0) {
      // Block counts are in units of f_frsize. The cast keeps the product in 64 bits: 2000000
      // blocks of 4096 bytes are 8192000000 bytes, more than 32 bits hold.
      drive.totalBytes = static_cast<uint64_t>(sizes.f_blocks) * sizes.f_frsize;
      // f_bavail counts what ordinary users may fill, without the blocks reserved for root.
      drive.freeBytes = static_cast<uint64_t>(sizes.f_bavail) * sizes.f_frsize;
    }
    drives.push_back(drive);
  }
  return drives;
}

int CSystemProbes::DriveTypeOf(const std::string& folder) {
  const std::string path = OsName(folder);
  const CMount* best = nullptr;
  // best points into this vector, so it must stay alive until the return. For "/home/a" with
  // mounts on "/" and "/home", the longer "/home" wins.
  const std::vector<CMount> mounts = ReadMounts();
  // The last of the longest matches: a later mount on the same point hides the earlier one.
  for (const CMount& mount : mounts) {
    if (IsInside(path, mount.point) &&
        (best == nullptr || mount.point.size() >= best->point.size()))
      best = &mount;
  }
  return best != nullptr ? DriveTypeOfFileSystem(best->type) : kDriveUnknown;
}

CGraphicsInfo CSystemProbes::Graphics() {
  // The renderer copies, fills and scales the picture; colour keys and overlays have no
  // counterpart in it.
  CGraphicsInfo graphics;
  const platform::VideoDriverInfo driver = platform::QueryVideoDriver();
  graphics.available = !driver.driver.empty();
  graphics.noHardware = !driver.accelerated;
  graphics.hal3D = driver.accelerated;
  graphics.blt = graphics.bltColorFill = graphics.bltStretch = true;
  platform::IWindowService& windows = platform::Windows();
  const platform::WindowRect display = windows.GetDisplayBounds(windows.MainWindow());
  graphics.screenWidth = display.Width();
  graphics.screenHeight = display.Height();
  graphics.desktopDepth = windows.GetDesktopMode().bitsPerPixel;
  for (const platform::DisplayMode& mode : windows.ListDisplayModes()) {
    // The rate is passed as 0, which the report shows as unknown.
    graphics.modes.push_back(DescribeDisplayMode(mode.width, mode.height, mode.bitsPerPixel, 0));
  }
  return graphics;
}

bool CSystemProbes::OpenSoundDevice(bool& emulated) {
  if (SoundDeviceLink().AcquireDevice() != 0) {
    // The failed attempt is released here, so a caller that gets false must not call
    // CloseSoundDevice; emulated is then left as it was.
    SoundDeviceLink().ReleaseDevice();
    return false;
  }
  emulated = platform::IsSilentAudioDriver(platform::AudioDevice().DriverName());
  return true;
}

void CSystemProbes::CloseSoundDevice() { SoundDeviceLink().ReleaseDevice(); }

bool CSystemProbes::MixerVolume(int kind, int& percent) {
  return SoundDeviceLink().GetMixerVolume(kind, percent);
}

bool CSystemProbes::MixerMute(int kind, int& muted) {
  return SoundDeviceLink().GetMixerMute(kind, muted);
}

std::string CSystemProbes::ModuleVersionString(const std::string& key) {
  for (const CVersionValue& entry : kVersionValues) {
    if (key == entry.key) return entry.value;
  }
  return std::string();
}

std::vector<CFolderEntry> CSystemProbes::ListFolder(const std::string& folder) {
  std::vector<CFolderEntry> entries;
  const std::string path = OsName(folder);
  DIR* directory = opendir(path.c_str());
  if (directory == nullptr) return entries;
  while (const dirent* entry = readdir(directory)) {
    struct stat status {};
    const std::string name = entry->d_name;
    // stat follows symbolic links, so a link to a folder counts as a folder. An entry whose stat
    // fails, such as a dangling link, is listed as a file. The path uses the system's name, before
    // its conversion for display.
    const bool isDirectory =
        stat((path + "/" + name).c_str(), &status) == 0 && S_ISDIR(status.st_mode);
    entries.push_back({ShownName(name), isDirectory});
  }
  closedir(directory);
  // readdir promises no order; sorting the converted names by their bytes makes the listing
  // repeatable.
  std::sort(entries.begin(), entries.end(),
            [](const CFolderEntry& a, const CFolderEntry& b) { return a.name < b.name; });
  return entries;
}

// ---- The probes in force ----

namespace {

CDiagnosisProbes* g_probes = nullptr;

}  // namespace

// The pointer is looked at on each call, so a replacement takes effect from the next call; a
// reference fetched earlier still leads to the former probes.
CDiagnosisProbes& DiagnosisProbes() {
  static CSystemProbes system;
  return g_probes != nullptr ? *g_probes : system;
}

// The installed object must live until it is replaced or null is set.
void SetDiagnosisProbes(CDiagnosisProbes* probes) { g_probes = probes; }
