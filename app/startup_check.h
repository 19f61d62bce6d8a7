#pragma once
// The start-up check. Before the first stage is built the application tells the player what
// may go wrong on this computer: the full check prints its findings line by line into the game
// window on a black 800 x 600 picture, pausing after each warning so it can be read; the short
// one only asks whether the sound device opens. Both decide SoundDeviceAvailable, which gates
// the keep-alive sound for the rest of the run. No finding stops the program.
//
// Lines: headings white at x 4 with 8 pixels above, text white, errors red and warnings
// yellow at x 24; every line advances 18 pixels. When the lines no longer fit in 600 pixels the
// oldest scroll off the top. Waits sleep on the clock, looking every few milliseconds whether the
// session's end was asked (SIGTERM, a log-out), and so does the check before each section: once it
// was, the check neither pauses nor goes on, and leaves the end queued for the game's loop.

#include <memory>
#include <string>
#include <vector>

class CDiagnosisProbes;
class CMonoText;
class CSurface;

// The start-up's part: with IsDiagnosis set the full check, then the report "UserData/Info.txt";
// otherwise the short check.
void RunStartupCheck();

// The short check (IsDiagnosis clear): with IsUseSound clear the device is not asked and
// counts as unavailable; otherwise it is opened once and given back.
void ProbeSoundDevice();
void ProbeSoundDevice(CDiagnosisProbes& probes);

class CStartupCheckWindow {
 public:
  enum LineType { kHeading = 1, kText = 2, kError = 3, kWarning = 4 };
  struct CLine {
    int type;
    std::string text;  // Shift-JIS
  };

  CStartupCheckWindow();
  explicit CStartupCheckWindow(CDiagnosisProbes& probes);
  virtual ~CStartupCheckWindow();
  CStartupCheckWindow(const CStartupCheckWindow&) = delete;
  CStartupCheckWindow& operator=(const CStartupCheckWindow&) = delete;

  // The full check: every section in order, each line presented as it is added. False when the
  // session's end cut it short.
  bool Run();

  // Append a line of Shift-JIS text and repaint at once.
  void AddHeading(const std::string& text);
  void AddText(const std::string& text);
  void AddError(const std::string& text);
  void AddWarning(const std::string& text);
  // Draws the lines that fit into the picture and presents it to the main window.
  void DrawMessages();

  const std::vector<CLine>& GetLines() const { return m_lines; }
  int GetFirstDrawnLine() const { return m_firstDrawnLine; }

 private:
  void AddLine(int type, const std::string& text);
  // Whether the session's end was asked, now or before.
  bool IsEndAsked();
  // Sleeps that long unless the session's end is asked first or was asked before.
  void Pause(unsigned milliseconds);
  // The sections of Run; each sleeps as its findings ask.
  void CheckCpu();
  void CheckMemory();
  void CheckOs();
  void CheckDirectX();
  void CheckGraphics();
  // The sound device's section, or the device counted unavailable when sound is off.
  void CheckSoundSection();
  void CheckSound();
  void CheckSettings();

  CDiagnosisProbes& m_probes;
  int m_firstDrawnLine = 0;
  std::unique_ptr<CSurface> m_picture;
  // What the picture holds: the lines from m_pictureFirstLine (-1: none yet) up to
  // m_pictureLines, their last one ending m_pictureBottom pixels from the top.
  int m_pictureFirstLine = -1;
  size_t m_pictureLines = 0;
  int m_pictureBottom = 0;
  std::unique_ptr<CMonoText> m_font;
  std::vector<CLine> m_lines;
  bool m_endAsked = false;
};
