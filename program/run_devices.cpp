/*
 * Puts a recorder or a player between the run and its devices: recording asks the real source and
 * appends its answer to the record, replaying takes the answers back. Sound answers, meter
 * readings and played positions are matched by position alone, each list with its own index, so a
 * replay must make the same calls in the same order. The pointer is matched by frame instead. The
 * pointer and played-position readers take over when constructed and hand back what they replaced
 * when destroyed.
 */
#include "program/run_devices.h"

#include <utility>

#include "platform/platform.h"

namespace {

// Where the main window's client area starts on the screen; (0, 0) in full screen, where the
// pointer is read in the picture's own coordinates, and before the window is made.
void ClientOrigin(int& x, int& y) {
  x = y = 0;
  platform::IWindowService& windows = platform::Windows();
  const platform::WindowHandle window = windows.MainWindow();
  if (window != nullptr && !windows.IsFullScreen(window)) windows.GetClientOrigin(window, x, y);
}

}  // namespace

CRecordedPointerReader::CRecordedPointerReader(CRunRecord& record, const int& frame, bool replay)
    : m_record(record), m_frame(frame), m_replay(replay) {
  // The lambda holds this object's address, so the object must stay in place until the destructor
  // takes the reader out.
  m_kept = platform::SetPointerReader([this](int& x, int& y) { return Read(x, y); });
}

CRecordedPointerReader::~CRecordedPointerReader() { platform::SetPointerReader(std::move(m_kept)); }

bool CRecordedPointerReader::Read(int& x, int& y) {
  std::vector<CRecordedPointer>& readings = m_record.pointerReadings;
  int originX = 0;
  int originY = 0;
  if (m_replay) {
    // Passes every reading up to the current frame and keeps the last: with readings at frames 1
    // and 5, frame 3 still answers frame 1's point.
    for (; m_next < readings.size() && readings[m_next].frame <= m_frame; ++m_next) {
      m_current = readings[m_next];
      m_held = true;
    }
    // A record without pointer readings: the platform's pointer, as such a record was made on.
    if (!m_held) return platform::Windows().GetCursorPos(x, y);
  } else if (!m_held || m_current.frame != m_frame) {
    if (!platform::Windows().GetCursorPos(x, y)) return false;
    ClientOrigin(originX, originY);
    // The origin taken off here is added back below: screen (510, 320) with the client area at
    // (500, 300) is kept as (10, 20), and a replay window starting at (40, 60) answers (50, 80).
    m_current = {m_frame, x - originX, y - originY};
    m_held = true;
    if (readings.empty() || readings.back().x != m_current.x || readings.back().y != m_current.y)
      readings.push_back(m_current);
  }
  ClientOrigin(originX, originY);
  x = m_current.x + originX;
  y = m_current.y + originY;
  return true;
}

bool CRecordingSoundDevice::StartAudio(std::string& error) {
  const bool started = m_base.StartAudio(error);
  m_sound.starts.push_back(started);
  return started;
}

bool CRecordingSoundDevice::Open(std::string& error) {
  const bool opened = m_base.Open(error);
  m_sound.opens.push_back(opened);
  return opened;
}

bool CRecordingSoundDevice::ReadMixerLine(int kind, platform::MixerLineState& state) {
  const bool read = m_base.ReadMixerLine(kind, state);
  // A failed read is noted with a default state, not with whatever the caller's variable holds.
  m_sound.mixerLines.push_back({kind, read, read ? state : platform::MixerLineState{}});
  return read;
}

bool CReplaySoundDevice::StartAudio(std::string& error) {
  if (m_nextStart == m_sound.starts.size()) return m_base.StartAudio(error);
  const bool started = m_sound.starts[m_nextStart++];
  std::string ignored;
  if (started) {
    m_base.StartAudio(ignored);
  } else {
    error = "the recorded run's sound did not start";
  }
  return started;
}

bool CReplaySoundDevice::Open(std::string& error) {
  if (m_nextOpen == m_sound.opens.size()) {
    const bool opened = m_base.Open(error);
    m_baseOpen = m_baseOpen || opened;
    return opened;
  }
  const bool opened = m_sound.opens[m_nextOpen++];
  std::string ignored;
  if (opened) {
    // Open stands first so that it is called even when the flag is already set; if it fails, the
    // flag keeps its value and the run still hears the recorded success.
    m_baseOpen = m_base.Open(ignored) || m_baseOpen;
  } else {
    error = "the recorded run's sound device did not open";
  }
  return opened;
}

void CReplaySoundDevice::Close() {
  // Close reaches the device in force only if it was opened successfully since the last Close.
  if (m_baseOpen) m_base.Close();
  m_baseOpen = false;
}

bool CReplaySoundDevice::ReadMixerLine(int kind, platform::MixerLineState& state) {
  if (m_nextMixerLine == m_sound.mixerLines.size()) return m_base.ReadMixerLine(kind, state);
  const CRecordedMixerLine& line = m_sound.mixerLines[m_nextMixerLine++];
  state = line.state;
  return line.read;
}

static_assert(kRecordedSpectrumBars == kSpectrumBars, "a record holds every bar of the spectrum");

CSpectrumBars CRecordingMusicMeter::ReadBars(CStageSoundChannel& channel) {
  const CSpectrumBars bars = m_base.ReadBars(channel);
  m_music.bars.push_back(bars);
  return bars;
}

CSpectrumBars CReplayMusicMeter::ReadBars(CStageSoundChannel& channel) {
  if (m_nextBars == m_music.bars.size()) return m_base.ReadBars(channel);
  return m_music.bars[m_nextBars++];
}

CRecordedPlayedPositions::CRecordedPlayedPositions(CRecordedSound& sound, bool replay)
    : m_sound(sound), m_replay(replay) {
  m_kept = SetPlayedPositionReader([this](int played) { return Read(played); });
}

CRecordedPlayedPositions::~CRecordedPlayedPositions() { SetPlayedPositionReader(std::move(m_kept)); }

int CRecordedPlayedPositions::Read(int played) {
  if (!m_replay) {
    m_sound.playedPositions.push_back(played);
    return played;
  }
  if (m_next == m_sound.playedPositions.size()) return played;
  return m_sound.playedPositions[m_next++];
}
