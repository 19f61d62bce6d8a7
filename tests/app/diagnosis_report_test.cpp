#include "app/diagnosis_report.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "app/startup_check.h"
#include "foundation/text_encoding.h"
#include "platform/audio_device.h"
#include "platform/headless/headless_platform.h"
#include "tests/app/diagnosis_fixture.h"
#include "tests/support/golden_pictures.h"
#include "tests/support/temporary_folder.h"

namespace {

using diagnosis_test::CFixedProbes;
using diagnosis_test::CProbeScope;

const char* const kGoldenPath = VELMORA_TEST_SOURCE_DIR "/app/goldens/info.txt";

class DiagnosisReportTest : public ::testing::Test {
 protected:
  DiagnosisReportTest() : m_scope(probes, folder.Path().string() + "/") {
    folder.Write("UserData/keep", "");
  }

  // Writes the report and returns its bytes.
  std::string Write() {
    WriteDiagnosisReport(CFilePath("UserData\\Info.txt"), probes);
    return folder.Read("UserData/Info.txt");
  }

  platform::headless::CHeadlessPlatform& headless = platform::headless::InstallHeadless();
  test_support::CTemporaryFolder folder{"velmora-info"};
  CFixedProbes probes;

 private:
  CProbeScope m_scope;
};

std::string Sjis(const char* utf8) { return ShiftJisFromUtf8(utf8); }

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// The whole report for fixed answers equals the golden text (checked by eye against the report's
// fixed formats); VELMORA_UPDATE_GOLDENS=1 rewrites it.
TEST_F(DiagnosisReportTest, FixedAnswersGiveTheGoldenText) {
  const std::string report = Write();
  if (velmora_test::IsUpdatingGoldens()) std::ofstream(kGoldenPath, std::ios::binary) << report;
  std::ifstream file(kGoldenPath, std::ios::binary);
  std::ostringstream golden;
  golden << file.rdbuf();
  EXPECT_EQ(report, golden.str());
}

// The file's form: Shift-JIS, every line ended with CR LF, the 90-character rules, the square
// mark as 0x81 0xA1, and the sections in their fixed order.
TEST_F(DiagnosisReportTest, FormAndSectionOrder) {
  const std::string report = Write();
  for (size_t i = 0; i < report.size(); ++i) {
    if (report[i] == '\n') {
      ASSERT_TRUE(i > 0 && report[i - 1] == '\r') << "bare LF at " << i;
    }
  }
  const std::string rule(90, '=');
  EXPECT_EQ(report.compare(0, rule.size() + 2, rule + "\r\n"), 0);
  EXPECT_FALSE(Contains(report, std::string(91, '=')));
  EXPECT_TRUE(Contains(report, "\r\n\x81\xA1OS\r\n\r\n"));
  const char* const order[] = {"コンピュータ診断情報",
                               "ソフトウェア情報",
                               "■OS",
                               "■DirectX",
                               "■ディレクトリ",
                               "ハードウェア情報",
                               "■CPU",
                               "■メモリ",
                               "■ドライブ",
                               "■グラフィックス",
                               "■サウンド",
                               "モジュール情報",
                               "フォルダ情報"};
  size_t at = 0;
  for (const char* heading : order) {
    const size_t found = report.find(Sjis(heading), at);
    ASSERT_NE(found, std::string::npos) << heading << " missing or out of order";
    at = found;
  }
}

// The answers that change what a section writes: video memory by size or unknown, no display,
// no sound device, a program without version values, a program file that cannot be named, a
// drive without a root.
TEST_F(DiagnosisReportTest, FallbacksAndUnits) {
  struct Case {
    const char* what;
    void (*change)(CFixedProbes&);
    const char* expected;  // UTF-8, CR LF as written
    const char* absent;
  };
  const Case cases[] = {
      {"1 MiB of video memory in MB",
       [](CFixedProbes& p) {
         p.graphics.videoMemoryTotal = 1048576;
         p.graphics.videoMemoryFree = 524288;
       },
       "Video Memory     : 1MB(Free 0MB)\r\n", nullptr},
      {"less in KB",
       [](CFixedProbes& p) {
         p.graphics.videoMemoryTotal = 1048575;
         p.graphics.videoMemoryFree = 2048;
       },
       "Video Memory     : 1023KB(Free 2KB)\r\n", nullptr},
      {"0 is unknown, without a line break", [](CFixedProbes&) {},
       "Video Memory     : 不明\r\n[DirectDraw HAL Caps]", nullptr},
      {"no display", [](CFixedProbes& p) { p.graphics.available = false; },
       "DirectDrawが使用できません\r\n\r\n[現在のディスプレイモード]\r\n1024× 768 "
       "32bit\r\n\r\n[有効なディスプレイモード]\r\nDirectDrawが使用できません\r\n",
       "CoCreateInstance"},
      {"no sound device", [](CFixedProbes& p) { p.soundOpens = false; },
       "[DirectSound Caps]\r\nDirectSoundが使用できません\r\n[Sound Control Settings]\r\n",
       "Accelerate"},
      {"a silent sound driver", [](CFixedProbes& p) { p.soundEmulated = true; },
       "Accelerate    : ×\r\n", nullptr},
      {"the desktop mixer's lines",
       [](CFixedProbes& p) {
         p.mixerMuted[1] = 1;
         p.mixerPercent[1] = 50;
         p.mixerMuted[2] = 0;
         p.mixerPercent[2] = 3;
       },
       "[Sound Control Settings]\r\nMaster Sound  : OFF\r\nMaster Volume : 50%\r\n"
       "Wave Sound    : ON\r\nWave Volume   : 3%\r\n",
       nullptr},
      {"a mixer that cannot be read is unknown", [](CFixedProbes&) {},
       "Master Sound  : 不明\r\nMaster Volume : 不明\r\nWave Sound    : 不明\r\n"
       "Wave Volume   : 不明\r\n",
       nullptr},
      {"no version values", [](CFixedProbes& p) { p.emptyVersion = true; },
       "Comments        : \r\nCompanyName     : \r\nFileDescription : \r\nFileVersion     : "
       "\r\nInternalName    : \r\n"
       "LegalCopyright  : \r\nLegalTrademarks : \r\nOriginalFilename: \r\nPrivateBuild    : "
       "\r\nProductName     : \r\n"
       "ProductVersion  : \r\nSpecialBuild    : \r\n",
       nullptr},
      {"the program file cannot be named",
       [](CFixedProbes& p) {
         p.folders.moduleFailed = true;
         p.folders.module.clear();
         p.folders.moduleError = "No such file or directory";
       },
       "\r\n！GetModuleFileName Error\r\nNo such file or directory\r\nWindows : \r\n", nullptr},
      {"a drive without a root is left out", [](CFixedProbes&) {},
       "/ FIXED 102400MB(Free:40960MB)\r\n/media/cdrom CDROM\r\n", "/proc"},
      {"modes by format and rate", [](CFixedProbes&) {},
       " 640× 480  8bit(indexed) FPS:不明\r\n 800× 600 16bit(R5G6B5) FPS:60\r\n", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    probes = CFixedProbes();
    c.change(probes);
    const std::string report = Write();
    EXPECT_TRUE(Contains(report, Sjis(c.expected))) << Utf8FromShiftJis(report);
    if (c.absent != nullptr) {
      EXPECT_FALSE(Contains(report, Sjis(c.absent)));
    }
    EXPECT_EQ(probes.soundOpen, 0) << "the sound device is given back";
  }
}

// A line longer than the old 1024-byte buffer is written whole, never cut.
TEST_F(DiagnosisReportTest, LongLinesAreNotCut) {
  probes.folders.base = "/" + std::string(1500, 'b') + "/";
  const std::string report = Write();
  EXPECT_TRUE(Contains(report, "Base    : " + probes.folders.base + "\r\n"));
  EXPECT_TRUE(Contains(report, "\r\n\x81\xA1" + probes.folders.base + "\r\n\r\n+ General\r\n"));
}

// A report that cannot be created shows one save-error box (20585, line 570) and writes
// nothing; the start-up goes on. (UserData is a plain file here: root may write into a
// read-only folder.)
TEST_F(DiagnosisReportTest, UnwritableUserDataShowsOneSaveBox) {
  std::filesystem::remove_all(folder.Path() / "UserData");
  folder.Write("UserData", "not a folder");
  headless.messageBoxes.Clear();
  RunStartupCheck();
  const auto boxes = headless.messageBoxes.Shown();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_TRUE(Contains(boxes[0].text, "20585-570")) << boxes[0].text;
  EXPECT_EQ(folder.Read("UserData"), "not a folder");
  EXPECT_TRUE(platform::SoundDeviceAvailable());
}

// With IsDiagnosis off the start-up writes no report: an old one stays byte for byte.
TEST_F(DiagnosisReportTest, DiagnosisOffLeavesTheOldReport) {
  const std::string old = "old report\r\n\x81\xA1";
  folder.Write("UserData/Info.txt", old);
  CSystemConfigValues values;
  SystemConfig().GetValues(values);
  values.isDiagnosis = false;
  SystemConfig().Assign(values);
  RunStartupCheck();
  EXPECT_EQ(folder.Read("UserData/Info.txt"), old);
  EXPECT_EQ(probes.soundOpenCount, 1);
  SystemConfig().ResetToDefaults();
  RunStartupCheck();
  EXPECT_NE(folder.Read("UserData/Info.txt"), old);
}

}  // namespace
