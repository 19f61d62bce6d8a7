#include "program/run_session.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "app/window_app.h"
#include "foundation/file_path.h"
#include "foundation/file_system.h"
#include "foundation/instance_number.h"
#include "foundation/system_probe.h"
#include "foundation/text_encoding.h"
#include "platform/headless/headless_platform.h"
#include "platform/input_events.h"
#include "platform/input_method.h"
#include "platform/message_queue.h"
#include "platform/picture_hash.h"
#include "platform/platform.h"
#include "program/carried_files.h"
#include "program/run_devices.h"
#include "program/run_dialogs.h"
#include "raster/image_png.h"
#include "raster/surface.h"

namespace {

bool IsPointerMessage(uint32_t message) {
  return message >= platform::WM_MOUSEMOVE && message <= platform::WM_MBUTTONDBLCLK;
}

std::string CaptureName(const std::string& folder, int frame) {
  char name[32];
  std::snprintf(name, sizeof name, "frame%05d.png", frame);
  return folder + (folder.empty() || folder.back() == '/' ? "" : "/") + name;
}

}  // namespace

// Notes every reading of the platform's clock outside the pacer, and of its local date and time.
class CRunSession::CRecordingClock final : public platform::IClock {
 public:
  CRecordingClock(platform::IClock& base, std::vector<uint64_t>& readings,
                  std::vector<platform::CalendarTime>& calendar)
      : m_base(base), m_readings(readings), m_calendar(calendar) {}
  uint64_t NowMicroseconds() const override {
    const uint64_t now = m_base.NowMicroseconds();
    if (!pacing) m_readings.push_back(now);
    return now;
  }
  void SleepMilliseconds(uint32_t milliseconds) override { m_base.SleepMilliseconds(milliseconds); }
  void Relax() override { m_base.Relax(); }
  platform::CalendarTime LocalTime() const override {
    const platform::CalendarTime now = m_base.LocalTime();
    m_calendar.push_back(now);
    return now;
  }

  bool pacing = false;

 private:
  platform::IClock& m_base;
  std::vector<uint64_t>& m_readings;
  std::vector<platform::CalendarTime>& m_calendar;
};

// Hands out the recorded readings in order; inside the pacer the last one, moved on by the
// pacer's sleeps and busy waits.
//
// In a headless replay the platform's clock is the virtual one, whose advance mixes the sound and
// runs the timers (a stream's refill): it is moved on with the replay's time, as the recording
// moved it, so that what plays (a piece's play cursor, the levels at it, its end) stands where it
// stood in the recorded run. A reading ahead of it sets it there without mixing the time between
// (a record made in the window reads the real clock, far from the virtual one's start).
class CRunSession::CReplayClock final : public platform::IClock {
 public:
  CReplayClock(platform::IClock& base, const std::vector<uint64_t>& readings,
               const std::vector<platform::CalendarTime>& calendar)
      : m_base(base),
        m_virtual(dynamic_cast<platform::headless::CVirtualClock*>(&base)),
        m_readings(readings),
        m_calendar(calendar) {}
  uint64_t NowMicroseconds() const override {
    if (pacing) return m_current;
    if (m_next < m_readings.size()) {
      m_current = m_readings[m_next++];
      if (m_virtual != nullptr && m_current > m_virtual->NowMicroseconds())
        m_virtual->SetMicroseconds(m_current);
    } else {
      exhausted = true;
    }
    return m_current;
  }
  void SleepMilliseconds(uint32_t milliseconds) override { Pass(milliseconds * 1000ull); }
  void Relax() override { Pass(1000); }
  // The recorded date and time, in order; past them (or in a record that has none), the
  // platform's.
  platform::CalendarTime LocalTime() const override {
    if (m_nextCalendar < m_calendar.size()) return m_calendar[m_nextCalendar++];
    return m_base.LocalTime();
  }

  bool pacing = false;
  mutable bool exhausted = false;

 private:
  void Pass(uint64_t microseconds) {
    m_current += microseconds;
    if (m_virtual != nullptr) m_virtual->AdvanceMicroseconds(microseconds);
  }

  platform::IClock& m_base;
  platform::headless::CVirtualClock* m_virtual;
  const std::vector<uint64_t>& m_readings;
  const std::vector<platform::CalendarTime>& m_calendar;
  mutable size_t m_nextCalendar = 0;
  mutable size_t m_next = 0;
  mutable uint64_t m_current = 0;
};

CRunSession::CRunSession(const CRunOptions& options) : m_options(options) {
  // The engine resolves relative names against the data folder; the capture folder, like every
  // path on the command line, is taken from the current folder.
  if (!m_options.captureFolder.empty())
    m_options.captureFolder = std::filesystem::absolute(m_options.captureFolder).string();
  if (const char* stops = std::getenv(kStopFramesVariable)) {
    if (std::sscanf(stops, "%d-%d", &m_firstStop, &m_lastStop) != 2) m_firstStop = m_lastStop = 0;
  }
}

CRunSession::~CRunSession() {
  std::string ignored;
  if (m_keptClock != nullptr) Finish(ignored);
  RemoveReplayFolder();
}

void CRunSession::RemoveReplayFolder() {
  if (m_replayUserData.empty()) return;
  std::error_code ignored;
  std::filesystem::remove_all(m_replayUserData, ignored);
  m_replayUserData.clear();
}

bool CRunSession::Load(std::string& error) {
  if (!m_options.captureFolder.empty()) {
    std::error_code failed;
    std::filesystem::create_directories(m_options.captureFolder, failed);
    if (failed) {
      error = "cannot make the capture folder " + m_options.captureFolder + ": " + failed.message();
      return false;
    }
  }
  const std::string userData = OsPathOf(CFilePath("UserData"));
  if (!m_options.recordFile.empty()) {
    m_record.carriesUserData = true;
    std::vector<std::string> leftOut;
    const bool read = ReadCarriedFiles(userData, m_record.userFiles, leftOut, error);
    for (const std::string& line : leftOut) std::fprintf(stderr, "velmora: %s\n", line.c_str());
    return read;
  }
  if (m_options.replayFile.empty()) return true;
  if (!m_record.Load(m_options.replayFile, error)) return false;
  if (!m_record.carriesUserData) return true;
  // The run starts from the player's files it started from when recorded. A folder that holds
  // files of the player's is left alone: the replay runs on a copy of its own, removed at its end.
  if (!IsEmptyFolder(userData)) {
    std::error_code failed;
    std::string pattern =
        (std::filesystem::temp_directory_path(failed) / "velmora-replay-XXXXXX").string();
    if (failed || mkdtemp(pattern.data()) == nullptr) {
      error = "cannot make a folder for the replay's player's files";
      return false;
    }
    m_replayUserData = pattern;
    SetFolderRedirect(CFilePath("UserData"), m_replayUserData);
  }
  return WriteCarriedFiles(m_replayUserData.empty() ? userData : m_replayUserData,
                           m_record.userFiles, error);
}

namespace {

void InstallClock(platform::IClock& clock) {
  platform::Services services;
  services.messageBoxes = &platform::MessageBoxes();
  services.clock = &clock;
  services.windows = &platform::Windows();
  services.inputMethods = &platform::InputMethods();
  services.launcher = &platform::Launcher();
  platform::InstallServices(services);
}

}  // namespace

void CRunSession::Attach(CWindowApp& shell) {
  platform::IClock& base = platform::Clock();
  if (!m_options.recordFile.empty()) {
    m_keptClock = &base;
    m_recordingClock =
        std::make_unique<CRecordingClock>(base, m_record.clockReadings, m_record.calendarReadings);
    InstallClock(*m_recordingClock);
    InstallAnswers(std::make_unique<CRecordingDialogs>(platform::Dialogs(), m_record),
                   std::make_unique<CRecordingBoxes>(platform::MessageBoxes(), m_record));
    InstallDevices(false);
    SetTimeStampSource([this] {
      const unsigned reading = ReadProcessorTimeStampCounter();
      m_record.stampReadings.push_back(reading);
      return reading;
    });
    shell.SetMessageTap(
        [this, &shell](const platform::WindowMessage& message) { Tap(shell, message); });
  } else if (!m_options.replayFile.empty()) {
    m_keptClock = &base;
    m_replayClock =
        std::make_unique<CReplayClock>(base, m_record.clockReadings, m_record.calendarReadings);
    InstallClock(*m_replayClock);
    InstallAnswers(
        std::make_unique<CReplayDialogs>(platform::Dialogs(), m_record),
        std::make_unique<CReplayBoxes>(platform::MessageBoxes(), m_record, !m_options.window));
    InstallDevices(true);
    SetTimeStampSource([this] {
      if (m_nextStamp < m_record.stampReadings.size()) return m_record.stampReadings[m_nextStamp++];
      m_stampsExhausted = true;
      return 0u;
    });
  }
}

void CRunSession::Tap(CWindowApp& shell, const platform::WindowMessage& message) {
  const bool endAsked =
      (message.id == platform::WM_ENDSESSION && message.wParam != 0) ||
      (message.id == platform::WM_SYSCOMMAND && (message.wParam & 0xFFF0) == platform::SC_CLOSE);
  if (endAsked) m_endAskedFrame = m_frame;
  if (!IsRecordedInputMessage(message.id)) return;
  if (message.id == platform::WM_IME_COMPOSITION) {
    if ((message.lParam & platform::GCS_RESULTSTR) == 0) return;
    std::string result = platform::InputMethods().GetResultString(message.window, message.wParam);
    if (result.empty()) return;
    result.resize(std::min(result.size(), kMaxRecordedResultBytes));
    m_record.inputs.push_back({m_frame, message.id, 0, platform::GCS_RESULTSTR, result});
    return;
  }
  const platform::LPARAM position =
      ScaleMousePosition(shell.GetMainWindow(), message.id, message.lParam);
  m_record.inputs.push_back({m_frame, message.id, message.wParam, position, {}});
}

void CRunSession::BeforeFrame(int frame) {
  m_frame = frame;
  if (!m_replayClock) return;
  platform::IWindowService& windows = platform::Windows();
  const platform::WindowHandle window = windows.MainWindow();
  for (; m_nextInput < m_record.inputs.size() && m_record.inputs[m_nextInput].frame <= frame;
       ++m_nextInput) {
    const CRecordedInput& input = m_record.inputs[m_nextInput];
    if (IsPointerMessage(input.message)) {
      int originX = 0;
      int originY = 0;
      windows.GetClientOrigin(window, originX, originY);
      windows.SetCursorPos(originX + platform::SignedLoWord(static_cast<uintptr_t>(input.lParam)),
                           originY + platform::SignedHiWord(static_cast<uintptr_t>(input.lParam)));
    }
    if (input.message == platform::WM_IME_COMPOSITION) {
      platform::PostCompositionResult(window, input.result);
      continue;
    }
    int virtualKey = 0;
    bool down = false;
    // A key held over frames (Ctrl's fast-forward) is read as held, not sent: the replay holds
    // it as the recorded run did.
    if (platform::KeyOfMessage(input.message, static_cast<platform::WPARAM>(input.wParam),
                               virtualKey, down))
      windows.NoteKeyState(virtualKey, down);
    platform::PostMessage(window, input.message, static_cast<platform::WPARAM>(input.wParam),
                          static_cast<platform::LPARAM>(input.lParam));
  }
  // The recorded run's end, asked from outside, ends the replay as the session's end does.
  if (frame == m_record.endAskedFrame) platform::PostMessage(window, platform::WM_ENDSESSION, 1, 0);
}

bool CRunSession::Differ(const std::string& what) {
  if (m_difference.empty()) m_difference = what;
  return false;
}

bool CRunSession::AfterFrame(int frame, const CSurface& picture) {
  // The frame stands in the window: a test reads it back while the program waits.
  if (frame >= m_firstStop && frame <= m_lastStop) raise(SIGSTOP);
  m_stoppedByFrameCount = m_options.frames != 0 && frame >= m_options.frames;
  if (!m_options.captureFolder.empty() && m_captureFailure.empty()) {
    const std::string file = CaptureName(m_options.captureFolder, frame);
    if (SavePngFile(&picture, CFilePath(ShiftJisFromUtf8(file))) != kPngSaveOk)
      m_captureFailure = "cannot write " + file;
  }
  // Hashing a frame costs a pass over the whole picture: a plain run hashes nothing and keeps
  // nothing, frame after frame.
  if (m_options.frameHashesFile.empty() && m_options.recordFile.empty() && !m_replayClock) {
    return !m_stoppedByFrameCount;
  }
  ++m_hashedFrames;
  // The record and the hashes file take the fingerprint; a replay compares the hash its record
  // holds, which an older record makes another one.
  const bool written = !m_options.frameHashesFile.empty() || !m_options.recordFile.empty();
  const bool replayedByFingerprint = m_replayClock && m_record.version == kRunRecordVersion;
  const uint64_t fingerprint =
      written || replayedByFingerprint
          ? platform::FingerprintPicture(picture.GetPixels(), picture.GetWidth(),
                                         picture.GetHeight())
          : 0;
  if (written) m_hashes.push_back(fingerprint);
  if (!m_options.recordFile.empty()) m_record.frameHashes.push_back(fingerprint);
  if (m_replayClock) {
    const uint64_t hash =
        replayedByFingerprint
            ? fingerprint
            : m_record.HashFrame(picture.GetPixels(), picture.GetWidth(), picture.GetHeight());
    if (frame > m_record.GetFrameCount()) {
      return Differ("frame " + std::to_string(frame) +
                    " differs: the recorded run ended after frame " +
                    std::to_string(m_record.GetFrameCount()) +
                    " (the record lacks an input or clock reading the run needed)");
    }
    if (m_replayClock->exhausted)
      return Differ("frame " + std::to_string(frame) + " read the clock past the record");
    if (m_stampsExhausted) {
      return Differ("frame " + std::to_string(frame) +
                    " read the time-stamp counter past the record");
    }
    const uint64_t recorded = m_record.frameHashes[static_cast<size_t>(frame - 1)];
    if (hash != recorded) {
      return Differ("frame " + std::to_string(frame) + " differs: " + FormatFrameHash(hash) +
                    ", recorded " + FormatFrameHash(recorded));
    }
    // A record that its frame count stopped stops here; one that ended by itself must end so.
    if (frame == m_record.GetFrameCount() && !m_record.closed) {
      m_replayComplete = true;
      return false;
    }
  }
  return !m_stoppedByFrameCount;
}

void CRunSession::SetPacing(bool pacing) {
  if (m_recordingClock) m_recordingClock->pacing = pacing;
  if (m_replayClock) m_replayClock->pacing = pacing;
}

unsigned CRunSession::TakeSeed(unsigned clockSeed) {
  // The instance count is the other state a run starts from: a replay numbers its decors as the
  // recorded run did.
  if (m_replayClock) {
    SetNextInstanceNumber(m_record.firstInstanceNumber);
    return m_record.seed;
  }
  m_record.firstInstanceNumber = PeekNextInstanceNumber();
  m_record.seed = clockSeed;
  return clockSeed;
}

void CRunSession::InstallDevices(bool replay) {
  m_pointer = std::make_unique<CRecordedPointerReader>(m_record, m_frame, replay);
  m_keptSound = &platform::AudioDevice();
  if (replay) {
    m_sound = std::make_unique<CReplaySoundDevice>(*m_keptSound, m_record.sound);
  } else {
    m_sound = std::make_unique<CRecordingSoundDevice>(*m_keptSound, m_record.sound);
  }
  platform::InstallAudioDevice(m_sound.get());
  m_keptMeter = &MusicMeter();
  if (replay) {
    m_meter = std::make_unique<CReplayMusicMeter>(*m_keptMeter, m_record.music);
  } else {
    m_meter = std::make_unique<CRecordingMusicMeter>(*m_keptMeter, m_record.music);
  }
  InstallMusicMeter(m_meter.get());
  m_playedPositions = std::make_unique<CRecordedPlayedPositions>(m_record.sound, replay);
}

void CRunSession::InstallAnswers(std::unique_ptr<platform::IDialogService> dialogs,
                                 std::unique_ptr<platform::IMessageBoxService> boxes) {
  m_keptDialogs = &platform::Dialogs();
  m_keptBoxes = &platform::MessageBoxes();
  m_dialogs = std::move(dialogs);
  m_boxes = std::move(boxes);
  platform::Services services;
  services.dialogs = m_dialogs.get();
  services.messageBoxes = m_boxes.get();
  platform::InstallServices(services);
}

int CRunSession::Finish(std::string& report) {
  if (m_keptClock != nullptr) {
    InstallClock(*m_keptClock);
    m_keptClock = nullptr;
    SetTimeStampSource(nullptr);
  }
  if (m_keptDialogs != nullptr) {
    platform::Services services;
    services.dialogs = m_keptDialogs;
    services.messageBoxes = m_keptBoxes;
    platform::InstallServices(services);
    m_keptDialogs = nullptr;
    m_keptBoxes = nullptr;
  }
  m_pointer.reset();
  m_playedPositions.reset();
  if (m_keptSound != nullptr) {
    platform::InstallAudioDevice(m_keptSound);
    m_keptSound = nullptr;
    m_sound.reset();
  }
  if (m_keptMeter != nullptr) {
    InstallMusicMeter(m_keptMeter);
    m_keptMeter = nullptr;
    m_meter.reset();
  }
  int code = 0;
  if (m_replayClock && m_difference.empty() && m_record.closed &&
      m_hashedFrames == m_record.GetFrameCount()) {
    m_replayComplete = true;  // it ended by itself where the recorded run did
  }
  if (m_replayClock && m_difference.empty() && !m_replayComplete) {
    m_difference = "the run ended after frame " + std::to_string(m_hashedFrames) +
                   "; the record has " + std::to_string(m_record.GetFrameCount());
  }
  if (!m_difference.empty()) {
    report = m_difference;
    code = kReplayDiffers;
  }
  if (!m_captureFailure.empty()) {
    report = m_captureFailure;
    code = kFileFailed;
  }
  std::string error;
  m_record.closed = !m_stoppedByFrameCount;
  if (!m_replayClock && m_record.closed && m_endAskedFrame == m_frame)
    m_record.endAskedFrame = m_frame;
  if (!m_options.recordFile.empty() && !m_record.Save(m_options.recordFile, error)) {
    report = error;
    code = kFileFailed;
  }
  if (!m_options.frameHashesFile.empty()) {
    std::ofstream file(m_options.frameHashesFile, std::ios::trunc);
    for (uint64_t hash : m_hashes) file << FormatFrameHash(hash) << '\n';
    file.close();
    if (!file) {
      report = "cannot write " + m_options.frameHashesFile;
      code = kFileFailed;
    }
  }
  if (m_replayClock && code == 0) {
    std::printf("velmora: the replay matches its record: %d frames\n", m_record.GetFrameCount());
  }
  m_recordingClock.reset();
  m_replayClock.reset();
  RemoveReplayFolder();
  return code;
}
