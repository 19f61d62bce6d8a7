/*
 * Routes a stage's sound requests to its four channel groups and keeps their volume and mute in
 * step with the configuration. Start registers for main window messages and copies the configured
 * values; later messages bring activation changes and configuration edits. Channel calls reach a
 * group through ActiveGroup, and when that gives null they do nothing or answer as if the channel
 * were missing. Stop and the destructor both empty the groups and end the registration.
 */
#include "sound/sound_system.h"

#include <memory>

#include "app/system_config.h"
#include "decor/core/ready_state.h"
#include "decor/core/stage_manager.h"
#include "platform/window_messages.h"
#include "sound/sound_channel.h"
#include "sound/sound_commands.h"

namespace {

// The groups in the order of the configuration's change codes 1020..1023 and 1024..1027.
constexpr int kConfigOrder[] = {kSoundGroupSE, kSoundGroupVoice, kSoundGroupBGM, kSoundGroupSystem};

bool IsActivation(platform::WPARAM wParam) {
  // In WM_ACTIVATE the low word holds the activation state and the high word is non-zero for a
  // minimized window. A wParam of 0x10001, active but minimized, therefore counts as inactive.
  const auto low = static_cast<uint32_t>(wParam & 0xFFFF);
  const auto high = static_cast<uint32_t>((wParam >> 16) & 0xFFFF);
  return high == 0 && (low == platform::WA_ACTIVE || low == platform::WA_CLICKACTIVE);
}

std::unique_ptr<CStageSound> MakeSoundSystem(CStageShell& shell) {
  return std::make_unique<CSoundSystem>(shell);
}

}  // namespace

void InstallSoundSystem() {
  // Only function pointers are handed over; a sound system comes into being when the maker is
  // called with a shell.
  SetStageSoundMaker(&MakeSoundSystem);
  SetReadySoundPreparer(&PrepareSoundCommandForReady);
}

CSoundSystem::CSoundSystem(CStageShell& shell) : m_shell(shell) {}

CSoundSystem::~CSoundSystem() {
  ReleaseAll();
  // The flag is false after Stop, so the listener is not removed twice.
  if (m_listening) m_shell.RemoveMainWindowListener(this);
}

CSoundGroup* CSoundSystem::GetGroup(int kind) {
  // The enabled setting plays no part here, unlike in ActiveGroup. The groups are members, so the
  // pointer lasts as long as this object.
  switch (kind) {
    case kSoundGroupSE: return &m_se;
    case kSoundGroupBGM: return &m_bgm;
    case kSoundGroupVoice: return &m_voice;
    case kSoundGroupSystem: return &m_system;
    default: return nullptr;
  }
}

CSoundGroup* CSoundSystem::ActiveGroup(int kind) {
  // Asked on each call, so a change of the setting counts from the next one. A volume or mute sent
  // while sound is disabled is dropped, not kept for later.
  return IsSoundEnabled() ? GetGroup(kind) : nullptr;
}

void CSoundSystem::SetGroupVolume(int kind, int percent) {
  // The configuration counts in percent, the group in fractions: 80 becomes about 0.8.
  if (CSoundGroup* group = ActiveGroup(kind)) group->SetVolume(static_cast<float>(percent) * 0.01f);
}

void CSoundSystem::SetGroupMute(int kind, bool mute) {
  if (CSoundGroup* group = ActiveGroup(kind)) group->SetMute(mute);
}

void CSoundSystem::Start() {
  m_shell.AddMainWindowListener(this, 0);
  m_listening = true;
  const CSystemConfig& config = SystemConfig();
  // No channel has to exist yet: a group stores its volume and mute flag and gives them to
  // channels that enter later.
  SetGroupVolume(kSoundGroupSE, config.GetSEVolume());
  SetGroupVolume(kSoundGroupBGM, config.GetBGMVolume());
  SetGroupVolume(kSoundGroupVoice, config.GetVoiceVolume());
  SetGroupVolume(kSoundGroupSystem, config.GetSystemVolume());
  MuteFromConfiguration();
}

void CSoundSystem::MuteFromConfiguration() {
  const CSystemConfig& config = SystemConfig();
  // The configuration says whether a group plays, the group whether it is silent, hence the
  // negation.
  SetGroupMute(kSoundGroupSE, !config.IsPlaySE());
  SetGroupMute(kSoundGroupBGM, !config.IsPlayBGM());
  SetGroupMute(kSoundGroupVoice, !config.IsPlayVoice());
  SetGroupMute(kSoundGroupSystem, !config.IsPlaySystem());
}

void CSoundSystem::Stop() {
  ReleaseAll();
  if (m_listening) m_shell.RemoveMainWindowListener(this);
  // Keeps the destructor from unregistering again.
  m_listening = false;
}

void CSoundSystem::ReleaseAll() {
  m_se.ReleaseAll();
  m_bgm.ReleaseAll();
  m_voice.ReleaseAll();
  m_system.ReleaseAll();
}

void CSoundSystem::Update(unsigned elapsedMs) {
  const auto elapsed = static_cast<int>(elapsedMs);
  for (const int kind : {kSoundGroupBGM, kSoundGroupSE, kSoundGroupVoice, kSoundGroupSystem}) {
    // While sound is disabled the groups get no time, so holds and channel actions stand still.
    if (CSoundGroup* group = ActiveGroup(kind)) group->Update(elapsed);
  }
}

int CSoundSystem::OnMessage(platform::WindowHandle, uint32_t message, platform::WPARAM wParam,
                            platform::LPARAM lParam) {
  if (message == platform::WM_ACTIVATE) {
    // Without auto mute, gaining or losing activation leaves the groups' mute flags alone.
    if (!SystemConfig().IsAutoMute()) return 0;
    if (IsActivation(wParam)) {
      // Reads the configuration again instead of unmuting everything, so a group the player
      // switched off stays silent on return.
      MuteFromConfiguration();
    } else {
      for (const int kind : {kSoundGroupSE, kSoundGroupBGM, kSoundGroupVoice, kSoundGroupSystem})
        SetGroupMute(kind, true);
    }
    return 0;
  }
  if (message != platform::WM_CONFIG_CHANGED) return 0;
  const auto code = static_cast<int>(wParam);
  const auto value = static_cast<int>(lParam);
  // The offset from the first code of a range indexes kConfigOrder, where voice comes before BGM:
  // 1021 is offset 1, the voice group, and 1026 is offset 2 of the volumes, BGM. For the play
  // switches a value of 0 mutes.
  if (code >= kConfigIsPlaySE && code <= kConfigIsPlaySystem) {
    SetGroupMute(kConfigOrder[code - kConfigIsPlaySE], value == 0);
  } else if (code >= kConfigSEVolume && code <= kConfigSystemVolume) {
    SetGroupVolume(kConfigOrder[code - kConfigSEVolume], value);
  }
  return 0;
}

bool CSoundSystem::HasChannel(int group, int channel) {
  CSoundGroup* found = ActiveGroup(group);
  return found != nullptr && found->HasChannel(channel);
}

void CSoundSystem::CreateChannel(int group, int channel) {
  if (CSoundGroup* found = ActiveGroup(group)) found->CreateChannel(channel);
}

CSoundChannel* CSoundSystem::GetChannel(int group, int channel) {
  CSoundGroup* found = ActiveGroup(group);
  // The group keeps ownership; the pointer ends when the channel is removed or replaced.
  return found != nullptr ? found->GetChannel(channel) : nullptr;
}

void CSoundSystem::LoadChannel(int group, int channel, const CFilePath& path) {
  if (CSoundGroup* found = ActiveGroup(group)) found->LoadChannel(channel, path);
}

void CSoundSystem::StopChannel(int group, int channel) {
  if (CSoundGroup* found = ActiveGroup(group)) found->StopChannel(channel);
}

void CSoundSystem::RemoveChannel(int group, int channel) {
  if (CSoundGroup* found = ActiveGroup(group)) found->RemoveChannel(channel);
}

void CSoundSystem::Play(int group, const CSoundPlayParams& params) {
  // With sound disabled the group is not reached, so a play on a missing channel is then ignored
  // instead of being fatal.
  if (CSoundGroup* found = ActiveGroup(group)) found->Play(params);
}

bool CSoundSystem::GetPlayPosition(int group, int channel, unsigned& positionMs) {
  CSoundChannel* found = GetChannel(group, channel);
  // On false, which also covers disabled sound and an unknown group, positionMs is left untouched.
  if (found == nullptr || !found->GetSound().IsPlaying()) return false;
  const int position = found->GetSound().GetPosition();
  // A negative position is reported as 0, because the cast would turn -1 into a huge unsigned
  // value.
  positionMs = position > 0 ? static_cast<unsigned>(position) : 0;
  return true;
}
