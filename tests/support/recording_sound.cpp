/*
 * Answers sound calls from memory, with nothing played, and writes them down as text. The sound
 * object and its channels append to one shared log, so calls on either stand in the order they
 * came. Channels live in a map keyed by group and channel number, filled by CreateChannel and
 * LoadChannel; the other calls look a channel up and make none. A channel keeps a reference to the
 * log of its sound object, so it must not be used after that object is gone.
 */
#include "tests/support/recording_sound.h"

#include <cstdio>

#include "script/compiler/instruction.h"

namespace velmora_test {
namespace {

std::string FormatFloat(float value) {
  // %g keeps six significant digits and drops trailing zeros, so 1.0f is logged as "1" and 0.1f as
  // "0.1", without the digits that widening to double brings out.
  char text[32];
  std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
  return text;
}

std::string Address(int group, int channel) {
  return std::to_string(group) + " " + std::to_string(channel);
}

}  // namespace

CRecordingSoundChannel::CRecordingSoundChannel(std::vector<std::string>& log, int group,
                                               int channel)
    : m_log(log), m_name(std::to_string(group) + "/" + std::to_string(channel)) {}

void CRecordingSoundChannel::Log(const std::string& text) { m_log.push_back(m_name + " " + text); }

void CRecordingSoundChannel::SetVolume(float value) {
  volume = value;
  Log("SetVolume " + FormatFloat(value));
}

void CRecordingSoundChannel::Stop() {
  // Clearing paused too means that a Resume after Stop starts nothing.
  playing = paused = false;
  Log("Stop");
}

void CRecordingSoundChannel::Play() {
  playing = true;
  paused = false;
  Log("Play");
}

void CRecordingSoundChannel::SetClockSync(bool sync) {
  Log(std::string("SetClockSync ") + (sync ? "1" : "0"));
}

void CRecordingSoundChannel::Pause() {
  // The old playing must be read before it is cleared. Pausing a silent channel leaves paused
  // false, so Resume will not start it.
  paused = playing;
  playing = false;
  Log("Pause");
}

void CRecordingSoundChannel::Resume() {
  playing = playing || paused;
  paused = false;
  Log("Resume");
}

void CRecordingSoundChannel::PlayFrom(int ms) {
  playing = true;
  paused = false;
  // Time never moves this cursor, since Update touches no channel: it stays at ms until the next
  // PlayFrom or until a test sets it.
  cursorMs = ms;
  Log("PlayFrom " + std::to_string(ms));
}

void CRecordingSoundChannel::SetLoop(bool on) {
  loop = on;
  Log(std::string("SetLoop ") + (on ? "1" : "0"));
}

int CRecordingSoundChannel::GetLevels(int count, uint16_t* left, uint16_t* right) {
  for (int i = 0; i < count; ++i) {
    const auto at = static_cast<size_t>(i);
    // Each side is padded on its own: with count 4 and left levels {5, 6}, left receives 5, 6, 0,
    // 0 whatever right holds. Both arrays need room for count values.
    left[i] = at < leftLevels.size() ? leftLevels[at] : 0;
    right[i] = at < rightLevels.size() ? rightLevels[at] : 0;
  }
  return 0;
}

void CRecordingSoundChannel::FadeVolume(float target, unsigned timeMs) {
  // The fade is only logged; the volume field keeps its value.
  Log("FadeVolume " + FormatFloat(target) + " " + std::to_string(timeMs));
}

void CRecordingSound::Update(unsigned elapsedMs) {
  ++updates;
  updatedMs += elapsedMs;
}

CRecordingSoundChannel* CRecordingSound::FindChannel(int group, int channel) {
  const auto found = m_channels.find({group, channel});
  // The map owns the channel. The pointer survives the making of other channels, but not the
  // removal of this one.
  return found != m_channels.end() ? found->second.get() : nullptr;
}

CRecordingSoundChannel& CRecordingSound::MakeChannel(int group, int channel) {
  // Looking up a new key inserts an empty slot, filled at once. A channel already there is kept
  // with its state, so creating it twice resets nothing.
  std::unique_ptr<CRecordingSoundChannel>& slot = m_channels[{group, channel}];
  if (!slot) slot = std::make_unique<CRecordingSoundChannel>(log, group, channel);
  return *slot;
}

bool CRecordingSound::HasChannel(int group, int channel) {
  log.push_back("HasChannel " + Address(group, channel));
  return FindChannel(group, channel) != nullptr;
}

void CRecordingSound::CreateChannel(int group, int channel) {
  log.push_back("CreateChannel " + Address(group, channel));
  MakeChannel(group, channel);
}

CStageSoundChannel* CRecordingSound::GetChannel(int group, int channel) {
  log.push_back("GetChannel " + Address(group, channel));
  return FindChannel(group, channel);
}

void CRecordingSound::LoadChannel(int group, int channel, const CFilePath& path) {
  log.push_back("LoadChannel " + Address(group, channel) + " " + path.GetRawName());
  // Loading onto an existing channel changes its path alone; it neither starts nor stops it.
  MakeChannel(group, channel).path = path;
}

void CRecordingSound::StopChannel(int group, int channel) {
  log.push_back("StopChannel " + Address(group, channel));
  if (CRecordingSoundChannel* found = FindChannel(group, channel)) found->playing = false;
}

void CRecordingSound::Play(int group, const CSoundPlayParams& params) {
  log.push_back("Play " + std::to_string(group) + " channel=" + std::to_string(params.channel) +
                " loop=" + (params.loop ? "1" : "0") + " volume=" + FormatFloat(params.volume) +
                " pan=" + FormatFloat(params.pan) + " ratio=" + FormatFloat(params.ratio));
  // The fields are set directly, because the channel's own Play would log a second line. A missing
  // channel is logged but not created.
  if (CRecordingSoundChannel* found = FindChannel(group, params.channel)) {
    found->playing = true;
    found->paused = false;
    found->loop = params.loop;
  }
}

void CRecordingSound::RunActionOnSpec(const std::string& spec, CInstructionRoot& action) {
  log.push_back("RunActionOnSpec " + spec + " " + std::to_string(action.GetKind()));
}

bool CRecordingSound::GetPlayPosition(int group, int channel, unsigned& positionMs) {
  log.push_back("GetPlayPosition " + Address(group, channel));
  // Only a matching query uses up a position: with {100, 200} it answers 100, then 200, then false
  // with positionMs left untouched.
  if (group != positionGroup || channel != positionChannel || positions.empty()) return false;
  positionMs = positions.front();
  positions.pop_front();
  return true;
}

bool CRecordingSound::IsBusy(const std::string& spec, int action) {
  log.push_back("IsBusy " + spec + " " + std::to_string(action));
  return busy;
}

unsigned CRecordingSound::GetRestTime(const std::string& spec, int action) {
  log.push_back("GetRestTime " + spec + " " + std::to_string(action));
  return restTime;
}

void CRecordingSound::RemoveChannel(int group, int channel) {
  log.push_back("RemoveChannel " + Address(group, channel));
  // This destroys the channel, so pointers from GetChannel or FindChannel dangle. A channel made
  // here later starts from the defaults.
  m_channels.erase({group, channel});
}

}  // namespace velmora_test
