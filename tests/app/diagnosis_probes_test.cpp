#include "app/diagnosis_probes.h"

#include <gtest/gtest.h>

#include "app/mono_text.h"
#include "foundation/exception.h"
#include "platform/headless/headless_platform.h"
#include "tests/support/temporary_folder.h"

namespace {

// File-system types map to the drive types the report and the start-up check name; pseudo file
// systems have no root.
TEST(DiagnosisProbesTest, DriveTypeFromFileSystemType) {
  constexpr struct {
    const char* type;
    int drive;
  } kCases[] = {{"ext4", kDriveFixed},           {"btrfs", kDriveFixed},
                {"iso9660", kDriveCdRom},        {"udf", kDriveCdRom},
                {"nfs4", kDriveRemote},          {"cifs", kDriveRemote},
                {"fuse.sshfs", kDriveRemote},    {"tmpfs", kDriveRamDisk},
                {"proc", kDriveNoRootDirectory}, {"cgroup2", kDriveNoRootDirectory},
                {"", kDriveNoRootDirectory}};
  for (const auto& c : kCases) EXPECT_EQ(DriveTypeOfFileSystem(c.type), c.drive) << c.type;
}

// /proc/meminfo's kB values become bytes; a missing key stays 0.
TEST(DiagnosisProbesTest, MemInfoParsing) {
  const CMemoryStatus status = ParseMemInfo(
      "MemTotal:       16384000 kB\nMemFree:  100 kB\nMemAvailable:    8192000 "
      "kB\nHugePages_Total: 0\n");
  EXPECT_EQ(status.totalBytes, 16384000ull * 1024);
  EXPECT_EQ(status.availableBytes, 8192000ull * 1024);
  EXPECT_EQ(ParseMemInfo("MemTotal: 1024 kB\n").availableBytes, 0u);
}

// A folder is listed sorted by name, with directories told from files.
TEST(DiagnosisProbesTest, FolderListingIsSorted) {
  test_support::CTemporaryFolder folder("velmora-list");
  folder.Write("b.txt", "b");
  folder.Write("C/inner.txt", "c");
  folder.Write("a.txt", "a");
  CSystemProbes probes;
  std::vector<CFolderEntry> entries = probes.ListFolder(folder.Path().string() + "/");
  std::erase_if(entries, [](const CFolderEntry& e) { return e.name == "." || e.name == ".."; });
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].name, "C");
  EXPECT_TRUE(entries[0].directory);
  EXPECT_EQ(entries[1].name, "a.txt");
  EXPECT_FALSE(entries[1].directory);
  EXPECT_EQ(entries[2].name, "b.txt");
}

// The sound probe goes through the platform's sound device, gives it back, and counts a silent
// driver as emulated.
TEST(DiagnosisProbesTest, SoundProbeOpensAndClosesThePlatformDevice) {
  platform::headless::CHeadlessPlatform& headless = platform::headless::InstallHeadless();
  CSystemProbes probes;
  bool emulated = false;
  ASSERT_TRUE(probes.OpenSoundDevice(emulated));
  EXPECT_TRUE(emulated);
  EXPECT_TRUE(headless.audio.IsOpen());
  probes.CloseSoundDevice();
  EXPECT_FALSE(headless.audio.IsOpen());
  headless.audio.RefuseOpen(true);
  EXPECT_FALSE(probes.OpenSoundDevice(emulated));
  EXPECT_EQ(headless.audio.OpenCount(), 1);
}

// The display answers come from the video driver and the display's modes.
TEST(DiagnosisProbesTest, GraphicsFromTheVideoDriver) {
  platform::headless::InstallHeadless();
  const CGraphicsInfo graphics = CSystemProbes().Graphics();
  EXPECT_TRUE(graphics.available);
  EXPECT_TRUE(graphics.noHardware);
  EXPECT_EQ(graphics.videoMemoryTotal, 0u);
  ASSERT_FALSE(graphics.modes.empty());
  EXPECT_EQ(graphics.modes[0].redMask, 0xF800u);  // the default display lists 16-bit modes first
}

// A missing font is a clear error naming the file and the package that brings it.
TEST(DiagnosisProbesTest, MissingFontNamesItsPackage) {
  try {
    CMonoText text("/nonexistent/ipag.ttf");
    FAIL() << "no exception";
  } catch (const CException_IO& error) {
    EXPECT_NE(error.GetMessage().find("/nonexistent/ipag.ttf"), std::string::npos);
    EXPECT_NE(error.GetMessage().find("fonts-ipafont-gothic"), std::string::npos);
  }
}

}  // namespace
