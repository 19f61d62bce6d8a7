#include "app/startup_check.h"

#include <algorithm>
#include <span>

#include "app/diagnosis_probes.h"
#include "app/diagnosis_report.h"
#include "app/main_window.h"
#include "app/mono_text.h"
#include "app/system_config.h"
#include "app/window_app.h"
#include "foundation/file_path.h"
#include "foundation/sjis_string.h"
#include "foundation/text_encoding.h"
#include "platform/audio_device.h"
#include "platform/message_queue.h"
#include "platform/platform.h"
#include "raster/kernel_switches.h"
#include "raster/surface.h"

namespace {

constexpr int kLineAdvance = 18;
constexpr int kHeadingSpace = 8;
// A base folder longer than this many bytes may break paths built from it.
constexpr size_t kMaxBaseFolderLength = 128;
constexpr uint64_t kStartupCheckMegabyte = uint64_t(1) << 20;
constexpr uint64_t kMinTotalMemory = 64 * kStartupCheckMegabyte;
constexpr uint64_t kMinFreeMemory = 32 * kStartupCheckMegabyte;
constexpr int k256ColourDepth = 8;

// Pauses, in milliseconds.
constexpr unsigned kSectionPause = 100;
constexpr unsigned kShortPause = 1000;
constexpr unsigned kOsPause = 2000;
constexpr unsigned kLongPause = 3000;
constexpr unsigned kScrolledPause = 1000;
// A pause sleeps in slices this long, and looks between them whether the session's end was asked.
constexpr unsigned kPauseSlice = 20;

// How each line type is drawn: pixel colour (0x00RRGGBB), x, space above.
struct CLineStyle {
  uint32_t colour;
  int x;
  int spaceAbove;
};
constexpr CLineStyle kLineStyles[] = {
    {0xFFFFFF, 4, kHeadingSpace},  // heading
    {0xFFFFFF, 24, 0},             // text
    {0xFF4040, 24, 0},             // error
    {0xFFFF80, 24, 0},             // warning
};

const CLineStyle& StyleOf(int type) { return kLineStyles[type - CStartupCheckWindow::kHeading]; }
int HeightOf(int type) { return StyleOf(type).spaceAbove + kLineAdvance; }

// A line of a finding, its text in UTF-8.
struct CCheckLine {
  int type;
  const char* text;
};
using CFinding = std::span<const CCheckLine>;

constexpr int W = CStartupCheckWindow::kWarning;
constexpr int T = CStartupCheckWindow::kText;
constexpr int E = CStartupCheckWindow::kError;

constexpr CCheckLine kNoCpuid[] = {
    {W, "警告: CPU情報を取得できません。旧式のCPUです。"},
    {T, "      システムが正常に動作しない可能性があります。"},
};
constexpr CCheckLine kNoMmx[] = {
    {W, "警告: CPUがMMX拡張命令をサポートしていません。"},
    {W, "      処理が著しく重くなる可能性があります。"},
};
constexpr CCheckLine kLowTotalMemory[] = {
    {W, "警告: 総メモリ容量が不足しています。"},
    {T, "      プログラムを正常に動作させるには、少なくとも64MB以上のメモリが必要です。"},
};
constexpr CCheckLine kLowFreeMemory[] = {
    {W, "警告: 空きメモリ容量が不足しています。"},
    {T, "      プログラムを快適に動作させるには、少なくとも32MB以上の空きメモリ容量が必要です。"},
};
constexpr CCheckLine kOsRefused[] = {
    {E, "エラー: このOSでの動作は保証されません"},
    {T, "        危険ですので実行を中止してください"},
};
constexpr CCheckLine kOsUnsupported[] = {
    {W, "警告 : このOSは非サポートのOSです"},
    {T, "       プログラムが正常に動作しない可能性があります"},
};
constexpr CCheckLine kNoDirectX[] = {
    {E, "エラー: DirectXがイントールされていません"},
    {T, "        本プログラムの起動にはDirectXが必要です"},
    {T, "        コンピュータにDirectX6.1以降をインストールしてください"},
};
constexpr CCheckLine kNoDisplay[] = {
    {E, "エラー: DirectDrawの準備に失敗しました。"},
    {T, "        DirectXが正常にインストールされているか確認してください。"},
};
constexpr CCheckLine k256Colours[] = {
    {W, "警告: 画面モードが256色モードになっています。"},
    {T, "      画面モードをハイカラーかフルカラーに変更してください。"},
};
constexpr CCheckLine kNoSoundDevice[] = {
    {W, "警告: DirectSoundの起動に失敗しました。サウンドは再生されません。"},
    {T, "      サウンドボード及びサウンドドライバが正常に動作しているか確認してください。"},
};
constexpr CCheckLine kMasterMuted[] = {{W, "警告: マスターサウンドがミュートに設定されています。"}};
constexpr CCheckLine kMasterQuiet[] = {
    {W, "警告: マスターサウンドの音量が非常に小さく設定されています。"}};
constexpr CCheckLine kWaveMuted[] = {{W, "警告: Waveサウンドがミュートに設定されています。"}};
constexpr CCheckLine kWaveQuiet[] = {
    {W, "警告: Waveサウンドの音量が非常に小さく設定されています。"}};
constexpr CCheckLine kMayNotBeHeard[] = {
    {T, "      音楽は再生されますが、聞こえない可能性があります。"},
    {T, "      Windowsのボリュームコントロールを確認してください。"},
};
// A mixer line below this volume, in percent, is as good as silent.
constexpr int kQuietPercent = 5;
constexpr CCheckLine kSoundOff[] = {
    {W, "警告: サウンドを使用しないように設定されています"},
    {W, "      サウンドの再生は行われません"},
};
constexpr CCheckLine kFromCdRom[] = {
    {W, "警告: CD-ROM,DVD-ROMなどの読み取り専用ドライブからプログラムを起動しています"},
    {W, "      ファイルの保存が行えない可能性があります"},
};
constexpr CCheckLine kFromNetwork[] = {
    {W, "警告: ネットワークを介してプログラムを起動しています"},
    {W, "      システムが不安定になったり、パフォーマンスが低下する可能性があります"},
};
constexpr CCheckLine kMmxOff[] = {
    {W, "警告: MMX拡張命令を使用しないように設定されています"},
    {W, "      パフォーマンスが著しく低下する可能性があります"},
};
constexpr CCheckLine kLongBaseFolder[] = {
    {W, "警告: ファイルパスが128文字を超えています"},
    {W, "      予期せぬエラーが発生する可能性があります"},
    {W, "      パスが短くなるようにフォルダ構成を整理してください"},
};

// The system kinds the check passes without a word (the 9x family from 95, 2000, XP, 5.2),
// and the one it refuses (Win32s).
constexpr int kPassingKinds[] = {3, 4, 5, 8, 9, 10};
constexpr int kRefusedKind = 2;

// The features the processor line names, in this order.
struct CFeatureName {
  bool CCpuInfo::*flag;
  const char* name;
};
constexpr CFeatureName kFeatureNames[] = {
    {&CCpuInfo::sse2, "SSE2"},
    {&CCpuInfo::sse, "SSE"},
    {&CCpuInfo::mmx, "MMX"},
    {&CCpuInfo::has3DNow, "3DNow!"},
    {&CCpuInfo::has3DNowExt, "E3DNow!"},
};

void Report(CStartupCheckWindow& window, CFinding finding) {
  for (const CCheckLine& line : finding) {
    const std::string text = ShiftJisFromUtf8(line.text);
    switch (line.type) {
      case CStartupCheckWindow::kText: window.AddText(text); break;
      case CStartupCheckWindow::kError: window.AddError(text); break;
      default: window.AddWarning(text); break;
    }
  }
}

bool Contains(std::span<const int> values, int value) {
  for (int candidate : values) {
    if (candidate == value) return true;
  }
  return false;
}

}  // namespace

void RunStartupCheck() {
  CStartupCheckWindow check;
  if (!SystemConfig().IsDiagnosis()) {
    ProbeSoundDevice();
    return;
  }
  // A check the session's end cut short has not finished: the report of the last whole check
  // stays as it is.
  if (check.Run()) WriteDiagnosisReport(DiagnosisReportFile());
}

void ProbeSoundDevice() { ProbeSoundDevice(DiagnosisProbes()); }

void ProbeSoundDevice(CDiagnosisProbes& probes) {
  bool emulated = false;
  const bool opened = SystemConfig().IsUseSound() && probes.OpenSoundDevice(emulated);
  if (opened) probes.CloseSoundDevice();
  platform::SetSoundDeviceAvailable(opened);
}

// ---- The window ----

CStartupCheckWindow::CStartupCheckWindow() : CStartupCheckWindow(DiagnosisProbes()) {}

CStartupCheckWindow::CStartupCheckWindow(CDiagnosisProbes& probes) : m_probes(probes) {}

CStartupCheckWindow::~CStartupCheckWindow() = default;

bool CStartupCheckWindow::Run() {
  m_font = std::make_unique<CMonoText>();
  m_picture = std::make_unique<CSurface>();
  m_picture->SetGdiCompatible(true);
  // A new picture is black, as a fill before the first line would leave it.
  m_picture->CreateFilled(kPictureWidth, kPictureHeight, 0);
  m_pictureFirstLine = 0;
  m_pictureLines = 0;
  m_pictureBottom = 0;
  AddHeading("Please Wait ...");
  using CSection = void (CStartupCheckWindow::*)();
  static constexpr CSection kSections[] = {
      &CStartupCheckWindow::CheckCpu,      &CStartupCheckWindow::CheckMemory,
      &CStartupCheckWindow::CheckOs,       &CStartupCheckWindow::CheckDirectX,
      &CStartupCheckWindow::CheckGraphics, &CStartupCheckWindow::CheckSoundSection,
      &CStartupCheckWindow::CheckSettings,
  };
  for (const CSection section : kSections) {
    if (IsEndAsked()) break;
    (this->*section)();
  }
  if (m_firstDrawnLine != 0) Pause(kScrolledPause);
  m_picture.reset();
  m_font.reset();
  return !m_endAsked;
}

bool CStartupCheckWindow::IsEndAsked() {
  // The end stays queued: the game's loop takes it as its first message and ends the session.
  if (!m_endAsked) m_endAsked = platform::IsSessionEndQueued();
  return m_endAsked;
}

void CStartupCheckWindow::Pause(unsigned milliseconds) {
  for (unsigned paused = 0; paused < milliseconds; paused += kPauseSlice) {
    if (IsEndAsked()) return;
    platform::Clock().SleepMilliseconds(std::min(kPauseSlice, milliseconds - paused));
  }
}

void CStartupCheckWindow::AddHeading(const std::string& text) { AddLine(kHeading, text); }
void CStartupCheckWindow::AddText(const std::string& text) { AddLine(kText, text); }
void CStartupCheckWindow::AddError(const std::string& text) { AddLine(kError, text); }
void CStartupCheckWindow::AddWarning(const std::string& text) { AddLine(kWarning, text); }

void CStartupCheckWindow::AddLine(int type, const std::string& text) {
  m_lines.push_back({type, text});
  DrawMessages();
}

void CStartupCheckWindow::DrawMessages() {
  // The oldest line that still fits when the newest one sits at the bottom.
  int used = 0;
  m_firstDrawnLine = static_cast<int>(m_lines.size());
  while (m_firstDrawnLine > 0 &&
         used + HeightOf(m_lines[m_firstDrawnLine - 1].type) <= kPictureHeight) {
    --m_firstDrawnLine;
    used += HeightOf(m_lines[m_firstDrawnLine].type);
  }
  if (m_picture == nullptr || !m_picture->IsAllocated()) return;
  // While the first line drawn stays, the lines the picture holds stay where they are: only the
  // lines added since are drawn, below them, and the picture is presented from there down (the
  // window holds the rest already). Once the lines scroll, everything is drawn again.
  if (m_firstDrawnLine != m_pictureFirstLine) {
    m_picture->FillRect(0, nullptr);
    m_pictureFirstLine = m_firstDrawnLine;
    m_pictureLines = m_firstDrawnLine;
    m_pictureBottom = 0;
  }
  const int top = m_pictureBottom;
  int y = top;
  for (size_t i = m_pictureLines; i < m_lines.size(); ++i) {
    const CLineStyle& style = StyleOf(m_lines[i].type);
    y += style.spaceAbove;
    if (m_font != nullptr) m_font->Draw(*m_picture, style.x, y, m_lines[i].text, style.colour);
    y += kLineAdvance;
  }
  m_pictureLines = m_lines.size();
  m_pictureBottom = y;
  if (CWindowApp* application = GetApplication()) {
    CMainWindow& window = application->GetMainWindow();
    window.Present(0, top, kPictureWidth, kPictureHeight - top, *m_picture, 0, top);
    window.Flush();
  }
}

// ---- Sections ----

void CStartupCheckWindow::CheckCpu() {
  AddHeading("[CPU]");
  const CCpuInfo cpu = m_probes.Cpu();
  if (!cpu.cpuidSupported) {
    Report(*this, kNoCpuid);
    Pause(kShortPause);
  } else {
    if (!cpu.mmx) {
      Report(*this, kNoMmx);
      Pause(kShortPause);
    }
    std::string features;
    for (const CFeatureName& feature : kFeatureNames) {
      if (!(cpu.*feature.flag)) continue;
      if (!features.empty()) features += ",";
      features += feature.name;
    }
    AddText(features.empty() ? cpu.vendorName
                             : StringFormat("%s (%s)", cpu.vendorName.c_str(), features.c_str()));
  }
  Pause(kSectionPause);
}

void CStartupCheckWindow::CheckMemory() {
  AddHeading("[Memoy]");
  const CMemoryStatus memory = m_probes.Memory();
  AddText(StringFormat("Total %4llu MB",
                       static_cast<unsigned long long>(memory.totalBytes / kStartupCheckMegabyte)));
  if (memory.totalBytes < kMinTotalMemory) {
    Report(*this, kLowTotalMemory);
    Pause(kShortPause);
  }
  AddText(StringFormat("Free  %4llu MB", static_cast<unsigned long long>(memory.availableBytes /
                                                                         kStartupCheckMegabyte)));
  if (memory.availableBytes < kMinFreeMemory) {
    Report(*this, kLowFreeMemory);
    Pause(kShortPause);
  }
  Pause(kSectionPause);
}

void CStartupCheckWindow::CheckOs() {
  AddHeading("[OS]");
  const COsInfo os = m_probes.Os();
  AddText(os.name);
  if (os.kind == kRefusedKind) {
    Report(*this, kOsRefused);
    Pause(kOsPause);
  } else if (!Contains(kPassingKinds, os.kind)) {
    Report(*this, kOsUnsupported);
    Pause(kOsPause);
  }
  Pause(kSectionPause);
}

void CStartupCheckWindow::CheckDirectX() {
  AddHeading("[DirectX]");
  AddText(m_probes.DirectXVersionText());
  if (m_probes.DirectXVersion() == 0) {
    Report(*this, kNoDirectX);
    Pause(kLongPause);
    return;
  }
  Pause(kSectionPause);
}

void CStartupCheckWindow::CheckGraphics() {
  AddHeading("[Graphics]");
  const CGraphicsInfo graphics = m_probes.Graphics();
  if (!graphics.available) {
    Report(*this, kNoDisplay);
    Pause(kLongPause);
    return;
  }
  // How the picture is drawn is the platform's choice: no fallback or acceleration warning.
  AddText(StringFormat("%d x %d (%d bpp)", graphics.screenWidth, graphics.screenHeight,
                       graphics.desktopDepth));
  if (graphics.desktopDepth == k256ColourDepth) {
    Report(*this, k256Colours);
    Pause(kShortPause);
  }
  Pause(kSectionPause);
}

void CStartupCheckWindow::CheckSoundSection() {
  if (SystemConfig().IsUseSound()) {
    CheckSound();
  } else {
    platform::SetSoundDeviceAvailable(false);
  }
}

void CStartupCheckWindow::CheckSound() {
  AddHeading("[Sound]");
  bool emulated = false;
  const bool opened = m_probes.OpenSoundDevice(emulated);
  platform::SetSoundDeviceAvailable(opened);
  if (opened) {
    m_probes.CloseSoundDevice();
    // A silent driver is the player's choice: nothing to warn of. A muted or almost silent line
    // of the desktop's mixer is warned of; a mixer that cannot be read is not.
    bool warned = false;
    const auto warn = [&](CFinding lines) {
      Report(*this, lines);
      Report(*this, kMayNotBeHeard);
      Pause(kShortPause);
      warned = true;
    };
    for (const int kind : {platform::kMixerSpeakers, platform::kMixerWaveOut}) {
      const bool speakers = kind == platform::kMixerSpeakers;
      int muted = 0;
      if (m_probes.MixerMute(kind, muted) && muted != 0) warn(speakers ? kMasterMuted : kWaveMuted);
      int percent = 0;
      if (m_probes.MixerVolume(kind, percent) && percent < kQuietPercent) {
        warn(speakers ? kMasterQuiet : kWaveQuiet);
      }
    }
    if (!warned) AddText("OK");
  } else {
    Report(*this, kNoSoundDevice);
    Pause(kLongPause);
  }
  Pause(kSectionPause);
}

void CStartupCheckWindow::CheckSettings() {
  AddHeading("");
  const size_t linesBefore = m_lines.size();
  if (!SystemConfig().IsUseSound()) Report(*this, kSoundOff);
  // Where the system does not say where the program lies (no /proc) the game's data was named
  // with --data: the program's drive goes unjudged, and the report names the failed look-up.
  if (!m_probes.Directories().moduleFailed) {
    switch (m_probes.DriveTypeOf(GetProgramDirectory())) {
      case kDriveCdRom: Report(*this, kFromCdRom); break;
      case kDriveRemote: Report(*this, kFromNetwork); break;
      default: break;
    }
  }
  if (!IsUseMMX()) Report(*this, kMmxOff);
  if (GetBaseDirectory().size() > kMaxBaseFolderLength) Report(*this, kLongBaseFolder);
  if (m_lines.size() != linesBefore) Pause(kLongPause);
  const int mode = SystemConfig().GetScreenMode();
  if (mode != kScreenWindow && mode != kScreenWindow640)
    AddText(ShiftJisFromUtf8("フルスクリーンモードに切り替えます"));
  Pause(kSectionPause);
}
