/*
 * Writes the diagnosis report as Shift-JIS text, taking its facts from a CDiagnosisProbes.
 * WriteDiagnosisReport opens the file, runs the section writers one after another over a shared
 * CReportWriter and commits at the end, so the order of the calls is the order of the text. Labels
 * stand in the source as UTF-8 and are converted on the way out, while strings from the probes are
 * expected in Shift-JIS and go in unchanged. A failed open or commit is passed to ReportSaveError.
 */
#include "app/diagnosis_report.h"

#include <cerrno>
#include <cstdarg>
#include <cstdint>

#include "app/diagnosis_probes.h"
#include "foundation/error_dialogs.h"
#include "foundation/file_reader.h"
#include "foundation/sjis_string.h"
#include "foundation/text_encoding.h"
#include "platform/audio_device.h"

namespace {

constexpr int kDiagnosisReportSourceFileId = 20585;
// Both the failed open and the failed commit report this value.
constexpr int kLineCannotCreate = 570;
constexpr int kRuleLength = 90;
constexpr uint64_t kMegabyte = uint64_t(1) << 20;
constexpr uint64_t kKilobyte = uint64_t(1) << 10;

// Drive-type words; a type not listed (other than fixed) is written "Unknown".
struct CDriveWord {
  int type;
  const char* word;
};
// Fixed drives need no row because WriteHardware prints them itself, with their sizes, and it
// skips kDriveNoRootDirectory before the lookup.
constexpr CDriveWord kDriveWords[] = {
    {kDriveUnknown, "UNKNOWN"}, {kDriveRemovable, "REMOVABLE"}, {kDriveRemote, "REMOTE"},
    {kDriveCdRom, "CDROM"},     {kDriveRamDisk, "RAMDISK"},
};

// The version-information keys, in the order of their lines, each padded to its line's label.
constexpr const char* kVersionKeys[] = {
    "Comments",     "CompanyName",    "FileDescription", "FileVersion",
    "InternalName", "LegalCopyright", "LegalTrademarks", "OriginalFilename",
    "PrivateBuild", "ProductName",    "ProductVersion",  "SpecialBuild",
};
// The length of the longest key, "OriginalFilename", so the colons line up, also with the
// ModuleName line above them. A longer key would push its colon out of line.
constexpr int kVersionLabelWidth = 16;

// Format texts by the colour masks of a mode that is not palette-indexed.
struct CMaskName {
  uint32_t red, green, blue;
  const char* name;
};
// These triples must agree with the masks DescribeDisplayMode fills in: depth 15 gives R5G5B5, 16
// gives R5G6B5, and 24 and 32 both give R8G8B8.
constexpr CMaskName kMaskNames[] = {
    {0xFF0000, 0xFF00, 0xFF, "R8G8B8"},
    {0xF800, 0x7E0, 0x1F, "R5G6B5"},
    {0x7C00, 0x3E0, 0x1F, "R5G5B5"},
};

// Yes/no lines: the label (padded as written) and the answer it shows.
template <typename Info>
struct CMarkLine {
  const char* label;
  // A pointer to member: the row picks which bool of the struct is printed, so a new yes/no line
  // needs only a new row.
  bool Info::*flag;
};
constexpr CMarkLine<CCpuInfo> kCpuLines[] = {
    {"CPUID   : ", &CCpuInfo::cpuidSupported},
    {"FPU     : ", &CCpuInfo::fpu},
    {"MMX     : ", &CCpuInfo::mmx},
    {"SSE     : ", &CCpuInfo::sse},
    {"SSE2    : ", &CCpuInfo::sse2},
    {"3DNow!  : ", &CCpuInfo::has3DNow},
    {"E3DNow! : ", &CCpuInfo::has3DNowExt},
};
constexpr CMarkLine<CGraphicsInfo> kCapsLines[] = {
    {"3D-HAL Support   : ", &CGraphicsInfo::hal3D},
    {"Blt              : ", &CGraphicsInfo::blt},
    {"Blt Color Fill   : ", &CGraphicsInfo::bltColorFill},
    {"Blt Stretch      : ", &CGraphicsInfo::bltStretch},
    {"Color Key        : ", &CGraphicsInfo::colorKey},
    {"Overlay          : ", &CGraphicsInfo::overlay},
};

// The report file: every piece is written as Shift-JIS text; a format given in UTF-8 is
// converted before the values are put in, and a line is as long as its values make it.
class CReportWriter {
 public:
  // Borrows the file, which must outlive the writer; opening and committing stay with the caller.
  explicit CReportWriter(CFileReader& file) : m_file(file) {}

  void Raw(const std::string& shiftJis) { m_file.WriteString(shiftJis); }
  // The text is not a format, so a percent sign in it is written as it stands.
  void Text(const char* utf8) { Raw(ShiftJisFromUtf8(utf8)); }
  // The attribute counts the hidden this as argument 1, so the format is 2 and the values start at
  // 3. No line break is added; the format must bring its own.
  void Line(const char* utf8Format, ...) __attribute__((format(printf, 2, 3))) {
    va_list args;
    va_start(args, utf8Format);
    // Converting before formatting leaves the values alone, so string arguments must already be
    // Shift-JIS. The placeholders survive the conversion: the second byte of a Shift-JIS character
    // is at least 0x40 and cannot pass for '%', which is 0x25.
    Raw(FormatStringV(ShiftJisFromUtf8(utf8Format).c_str(), args));
    va_end(args);
  }
  // Returns a reference to a member, so the c_str() taken from it stays valid throughout a Line
  // call.
  const std::string& Mark(bool yes) { return yes ? m_yes : m_no; }
  template <typename Info, size_t N>
  void Marks(const Info& info, const CMarkLine<Info> (&lines)[N]) {
    // The dot in line.flag binds tighter than the .* operator, so the row's pointer is fetched
    // first and then applied to info.
    for (const CMarkLine<Info>& line : lines) Raw(line.label + Mark(info.*line.flag) + "\n");
  }

  void WriteReportMajorHeading(const char* utf8Title) {
    const std::string rule(kRuleLength, '=');
    Raw("\n" + rule + "\n " + ShiftJisFromUtf8(utf8Title) + "\n" + rule + "\n");
  }
  // The argument's type decides the encoding: a std::string is taken as Shift-JIS already, a plain
  // literal as UTF-8. Passing the c_str() of a converted name would pick the other overload and
  // convert it a second time.
  void WriteReportSubHeading(const std::string& shiftJisTitle) {
    Raw("\n" + m_square + shiftJisTitle + "\n\n");
  }
  void WriteReportSubHeading(const char* utf8Title) {
    WriteReportSubHeading(ShiftJisFromUtf8(utf8Title));
  }

 private:
  CFileReader& m_file;
  const std::string m_yes = ShiftJisFromUtf8("○");
  const std::string m_no = ShiftJisFromUtf8("×");
  const std::string m_square = ShiftJisFromUtf8("■");
};

std::string DriveWord(int type) {
  for (const CDriveWord& entry : kDriveWords) {
    if (entry.type == type) return entry.word;
  }
  return "Unknown";
}

std::string ModeFormatText(const CDisplayModeInfo& mode) {
  // Tested first because an indexed mode has no masks and would otherwise come out as three zeros
  // in hexadecimal.
  if (mode.indexed) return "indexed";
  for (const CMaskName& entry : kMaskNames) {
    if (mode.redMask == entry.red && mode.greenMask == entry.green && mode.blueMask == entry.blue)
      return entry.name;
  }
  // Masks outside the table are spelled out: 0xF00, 0xF0 and 0xF give
  // "R00000F00,G000000F0,B0000000F".
  return StringFormat("R%08X,G%08X,B%08X", mode.redMask, mode.greenMask, mode.blueMask);
}

// Rounds down, so 1572864 bytes (1.5 MB) print as 1. The return type is the one %llu expects,
// which uint64_t need not be.
unsigned long long Megabytes(uint64_t bytes) { return bytes / kMegabyte; }

void WriteHeader(CReportWriter& out, CDiagnosisProbes& probes) {
  const std::string rule(kRuleLength, '=');
  out.Raw(rule + "\n");
  out.Text(" コンピュータ診断情報\n");
  out.Raw(rule + "\n\n");
  // Read once, so that all parts of the date and time belong to the same moment.
  const platform::CalendarTime now = probes.LocalTime();
  out.Line("診断日時 : %04d年%2d月%2d日 %2d時%2d分%d秒\n", now.year, now.month, now.day, now.hour,
           now.minute, now.second);
  out.Line("コンピュータ名 : %s\n", probes.ComputerName().c_str());
  out.Text("※表示は1MB=1024KB換算です\n");
}

void WriteSoftware(CReportWriter& out, CDiagnosisProbes& probes) {
  out.WriteReportMajorHeading("ソフトウェア情報");
  out.WriteReportSubHeading("OS");
  const COsInfo os = probes.Os();
  out.Line("OSの種類         : %s\n", os.name.c_str());
  out.Line("バージョン       : %d.%02d.%d\n", os.major, os.minor, os.build);
  out.Line("プラットフォーム : %u\n", os.platformId);
  out.Line("追加情報         : %s\n", os.servicePack.c_str());
  out.Line("ユニコード対応   : %s\n", out.Mark(os.unicode).c_str());

  out.WriteReportSubHeading("DirectX");
  // Version 0 stands for no DirectX at all; the version text is not asked for then.
  if (probes.DirectXVersion() != 0) {
    out.Line("Version : %s\n", probes.DirectXVersionText().c_str());
  } else {
    out.Text("DirectXがインストールされていません");
  }

  out.WriteReportSubHeading("ディレクトリ");
  // One call supplies all the lines below, including the error text shown when the module name
  // could not be read.
  const CDirectories folders = probes.Directories();
  if (folders.moduleFailed)
    out.Line("！GetModuleFileName Error\n%s\n", folders.moduleError.c_str());
  out.Line("Windows : %s\n", folders.windows.c_str());
  out.Line("System  : %s\n", folders.system.c_str());
  out.Line("Temp    : %s\n", folders.temp.c_str());
  out.Line("Current : %s\n", folders.current.c_str());
  out.Line("Module  : %s\n", folders.module.c_str());
  out.Line("Base    : %s\n", folders.base.c_str());
}

// Works on answers already gathered. Without a usable display the current mode is still printed,
// while the capabilities and the mode list are each replaced by a message.
void WriteGraphics(CReportWriter& out, const CGraphicsInfo& graphics) {
  out.WriteReportSubHeading("グラフィックス");
  if (graphics.available) {
    out.Line("CoCreateInstance : %s\n", out.Mark(graphics.createdThroughCom).c_str());
    // Zero means unknown and must be caught before the size tests. Amounts below one megabyte are
    // printed in KB, because 524288 bytes would round down to 0MB but show as 512KB.
    if (graphics.videoMemoryTotal == 0) {
      out.Text("Video Memory     : 不明");
    } else if (graphics.videoMemoryTotal >= kMegabyte) {
      out.Line("Video Memory     : %lluMB(Free %lluMB)\n", Megabytes(graphics.videoMemoryTotal),
               Megabytes(graphics.videoMemoryFree));
    } else {
      out.Line("Video Memory     : %lluKB(Free %lluKB)\n",
               static_cast<unsigned long long>(graphics.videoMemoryTotal / kKilobyte),
               static_cast<unsigned long long>(graphics.videoMemoryFree / kKilobyte));
    }
    out.Text("\n[DirectDraw HAL Caps]\n");
    // The field says that hardware is missing and the line says that it is there, hence the
    // negation.
    out.Line("Hardware Support : %s\n", out.Mark(!graphics.noHardware).c_str());
    out.Marks(graphics, kCapsLines);
  } else {
    out.Text("DirectDrawが使用できません\n");
  }
  out.Text("\n[現在のディスプレイモード]\n");
  out.Line("%4d×%4d %2dbit\n", graphics.screenWidth, graphics.screenHeight, graphics.desktopDepth);
  out.Text("\n[有効なディスプレイモード]\n");
  if (!graphics.available) {
    out.Text("DirectDrawが使用できません\n");
    return;
  }
  for (const CDisplayModeInfo& mode : graphics.modes) {
    // Passed to Line as a value, so the unknown text has to be converted here; "FPS:%d" is plain
    // ASCII and needs no conversion.
    const std::string rate = mode.refreshRate != 0 ? StringFormat("FPS:%d", mode.refreshRate)
                                                   : ShiftJisFromUtf8("FPS:不明");
    out.Line("%4d×%4d %2dbit(%s) %s\n", mode.width, mode.height, mode.bitsPerPixel,
             ModeFormatText(mode).c_str(), rate.c_str());
  }
}

void WriteSound(CReportWriter& out, CDiagnosisProbes& probes) {
  out.WriteReportSubHeading("サウンド");
  out.Text("[DirectSound Caps]\n");
  bool emulated = false;
  if (probes.OpenSoundDevice(emulated)) {
    out.Line("Accelerate    : %s\n", out.Mark(!emulated).c_str());
    // The device is held only long enough to learn how it plays. The close belongs to the
    // successful open alone.
    probes.CloseSoundDevice();
  } else {
    out.Text("DirectSoundが使用できません");
  }
  // The desktop mixer's speakers and wave output; a value it cannot read is unknown.
  out.Text("\n[Sound Control Settings]\n");
  struct CMixerRow {
    int kind;
    const char* sound;  // the labels, padded to one width
    const char* volume;
  };
  const std::string unknown = ShiftJisFromUtf8("不明");
  for (const CMixerRow& row :
       {CMixerRow{platform::kMixerSpeakers, "Master Sound  ", "Master Volume "},
        CMixerRow{platform::kMixerWaveOut, "Wave Sound    ", "Wave Volume   "}}) {
    int muted = 0;
    // The result is kept apart from muted, which stays 0 on a failed read and would otherwise show
    // as "ON".
    const bool muteRead = probes.MixerMute(row.kind, muted);
    // The line tells whether sound comes out, so a muted line reads "OFF".
    out.Line("%s: %s\n", row.sound, !muteRead ? unknown.c_str() : muted != 0 ? "OFF" : "ON");
    int percent = 0;
    if (probes.MixerVolume(row.kind, percent)) {
      out.Line("%s: %d%%\n", row.volume, percent);
    } else {
      out.Line("%s: %s\n", row.volume, unknown.c_str());
    }
  }
}

void WriteHardware(CReportWriter& out, CDiagnosisProbes& probes) {
  out.WriteReportMajorHeading("ハードウェア情報");
  out.WriteReportSubHeading("CPU");
  const CCpuInfo cpu = probes.Cpu();
  out.Line("Vender  : %s(%s)\n", cpu.vendorName.c_str(), cpu.vendorString.c_str());
  out.Line("Version : Family %d Model %d Stepping %d\n", cpu.family, cpu.model, cpu.stepping);
  out.Marks(cpu, kCpuLines);

  out.WriteReportSubHeading("メモリ");
  const CMemoryStatus memory = probes.Memory();
  out.Line("総メモリ容量   : %llu MB\n", Megabytes(memory.totalBytes));
  out.Line("空きメモリ容量 : %llu MB\n", Megabytes(memory.availableBytes));

  out.WriteReportSubHeading("ドライブ");
  for (const CDriveInfo& drive : probes.Drives()) {
    // CSystemProbes leaves such roots out already; this covers other probes that return them.
    if (drive.type == kDriveNoRootDirectory) continue;
    if (drive.type == kDriveFixed) {
      out.Line("%s %s %lluMB(Free:%lluMB)\n", drive.root.c_str(), "FIXED",
               Megabytes(drive.totalBytes), Megabytes(drive.freeBytes));
    } else {
      out.Line("%s %s\n", drive.root.c_str(), DriveWord(drive.type).c_str());
    }
  }

  WriteGraphics(out, probes.Graphics());
  WriteSound(out, probes);
}

void WriteModule(CReportWriter& out, CDiagnosisProbes& probes) {
  out.WriteReportMajorHeading("モジュール情報");
  out.Raw("\n");
  out.Line("ModuleName      : %s\n", probes.Directories().module.c_str());
  for (const char* key : kVersionKeys) {
    // The star takes the width from the int argument before the key, and the minus pads on the
    // right: "Comments" gets eight blanks.
    out.Line("%-*s: %s\n", kVersionLabelWidth, key, probes.ModuleVersionString(key).c_str());
  }
}

void WriteFolder(CReportWriter& out, CDiagnosisProbes& probes) {
  out.WriteReportMajorHeading("フォルダ情報");
  const std::string base = probes.Directories().base;
  out.WriteReportSubHeading(base);
  // The heading shows the base folder's display name, but ListFolder takes an engine name, so the
  // folder is fetched again in that form instead of reusing base.
  for (const CFolderEntry& entry : probes.ListFolder(GetBaseDirectory())) {
    // Drops the entries for the folder itself and its parent, which the probes may include.
    if (entry.directory && (entry.name == "." || entry.name == "..")) continue;
    out.Line("%s %s\n", entry.directory ? "+" : "-", entry.name.c_str());
  }
}

}  // namespace

CFilePath DiagnosisReportFile() { return CFilePath("UserData\\Info.txt"); }

// Uses the probes in force at the time of the call; the other overload lets the caller choose
// them.
void WriteDiagnosisReport(const CFilePath& path) { WriteDiagnosisReport(path, DiagnosisProbes()); }

void WriteDiagnosisReport(const CFilePath& path, CDiagnosisProbes& probes) {
  CFileReader file;
  const int opened = file.OpenStream(path, "wt", true);
  if (opened != 0) {
    // Here the code is OpenStream's own result, whereas the commit below takes it from errno. The
    // return comes before any probe is asked.
    ReportSaveError(kDiagnosisReportSourceFileId, kLineCannotCreate, static_cast<unsigned>(opened),
                    path, ESavedFile::kReport);
    return;
  }
  CReportWriter out(file);
  WriteHeader(out, probes);
  WriteSoftware(out, probes);
  WriteHardware(out, probes);
  WriteModule(out, probes);
  WriteFolder(out, probes);
  // The report replaces the old one only once it is whole; a failed write keeps the old report.
  if (file.Commit() != 0) {
    // errno is read directly after the failed Commit; another call in between could overwrite it.
    ReportSaveError(kDiagnosisReportSourceFileId, kLineCannotCreate, static_cast<unsigned>(errno),
                    path, ESavedFile::kReport);
  }
}

// Goes through the probes in force, so an installed set answers here as it does in the report.
std::string GetModuleVersionString(const std::string& key) {
  return DiagnosisProbes().ModuleVersionString(key);
}
