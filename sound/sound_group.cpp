/*
 * Keeps a group's channels in a map by index and pushes the group's volume and mute flag into
 * them, both when a value changes and when a channel enters. Creating, loading and running an
 * action find their channel through MakeEntry, which makes a missing one, while AttachChannel
 * swaps in a finished channel. Play starts a hold on the channel that only Update counts down, so
 * plays through the group depend on Update being called.
 */
#include "sound/sound_group.h"

#include <algorithm>
#include <utility>

#include "foundation/error_dialogs.h"
#include "sound/sound_actions.h"
#include "sound/sound_errors.h"

namespace {

constexpr int kGroupFileId = 20525;
constexpr int kLineLoadReported = 259;
constexpr int kLineLoadFailed = 263;
constexpr int kLinePlayMissing = 292;

}  // namespace

CSoundGroup::~CSoundGroup() = default;

bool CSoundGroup::HasChannel(int index) const { return m_channels.count(index) != 0; }

CSoundChannel* CSoundGroup::GetChannel(int index) const {
  const auto found = m_channels.find(index);
  return found != m_channels.end() ? found->second.channel.get() : nullptr;
}

void CSoundGroup::Place(CSoundChannel& channel, int index) {
  channel.SetGroup(this, index);
  // An unmuted group leaves the channel's own flag as it is.
  if (m_mute) channel.SetMute(true);
  channel.SetGroupVolume(m_volume);
}

CSoundGroup::CEntry& CSoundGroup::MakeEntry(int index) {
  // The subscript inserts an empty entry for a new index, so a null channel marks one that still
  // has to be made; an existing entry comes back unchanged.
  CEntry& entry = m_channels[index];
  if (entry.channel == nullptr) {
    entry.channel = std::make_unique<CSoundChannel>();
    entry.hold = 0;
    Place(*entry.channel, index);
  }
  return entry;
}

void CSoundGroup::CreateChannel(int index) { MakeEntry(index); }

void CSoundGroup::LoadChannel(int index, const CFilePath& path) {
  // Asked before MakeEntry, which inserts the entry. A new channel has already been placed there;
  // an old one gets the group's values again and loses its hold.
  const bool existed = m_channels.count(index) != 0;
  CEntry& entry = MakeEntry(index);
  if (existed) {
    Place(*entry.channel, index);
    entry.hold = 0;
  }
  const int result = entry.channel->Load(path, false);
  if (result == CSoundObject::kLoadFailed) {
    ReportLoadError(kGroupFileId, kLineLoadReported, static_cast<unsigned>(result));
  } else if (result != 0) {
    RaiseLoadError(kGroupFileId, kLineLoadFailed, static_cast<unsigned>(result));
  }
}

void CSoundGroup::AttachChannel(int index, std::unique_ptr<CSoundChannel> channel) {
  CEntry& entry = m_channels[index];
  // Deletes the previous channel, so pointers to it from GetChannel end here.
  entry.channel = std::move(channel);
  entry.hold = 0;
  Place(*entry.channel, index);
}

void CSoundGroup::RemoveChannel(int index) { m_channels.erase(index); }

void CSoundGroup::StopChannel(int index) {
  if (CSoundChannel* channel = GetChannel(index)) channel->Stop();
}

void CSoundGroup::Play(const CSoundPlayParams& params) {
  const auto found = m_channels.find(params.channel);
  // The error does not return, so the entry used below exists.
  if (found == m_channels.end()) RaiseSoundError(kGroupFileId, kLinePlayMissing, 0);
  CEntry& entry = found->second;
  // A held play is dropped whole: its volume, pan, loop and ratio are not applied either.
  if (entry.hold > 0) return;
  CSoundChannel& channel = *entry.channel;
  channel.SetVolume(params.volume);
  channel.SetPan(params.pan);
  channel.SetLoop(params.loop);
  channel.SetFrequency(params.ratio);
  channel.Play();
  entry.hold = kHoldMs;
}

void CSoundGroup::RunAction(int index, CSoundAction& action) {
  if (action.GetKind() == kKindSoundClear) {
    RemoveChannel(index);
    return;
  }
  CEntry& entry = MakeEntry(index);
  entry.channel->RunAction(action);
  // A preload hands its prepared channel over only now, once the action no longer works on the
  // channel it replaces.
  if (action.GetCategory() != kCategorySoundImmediate) return;
  // The category test above is what makes this cast valid. Without a replacement the pointer is
  // null and the channel stays.
  if (std::unique_ptr<CSoundChannel> replacement =
          static_cast<CSoundImmediateAction&>(action).TakeReplacement())
    AttachChannel(index, std::move(replacement));
}

void CSoundGroup::SetMute(bool mute) {
  if (mute == m_mute) return;
  m_mute = mute;
  for (auto& [index, entry] : m_channels) entry.channel->SetMute(mute);
}

void CSoundGroup::SetVolume(float volume) {
  m_volume = volume;
  for (auto& [index, entry] : m_channels) entry.channel->SetGroupVolume(volume);
}

void CSoundGroup::Update(int elapsedMs) {
  for (auto& [index, entry] : m_channels) {
    // After a play, an update of 16 ms leaves a hold of 1, which still blocks; the next update
    // brings it to 0, and the clamp keeps it from going below.
    entry.hold = std::max(0, entry.hold - elapsedMs);
    entry.channel->UpdateActions(elapsedMs);
  }
}

void CSoundGroup::ReleaseAll() { m_channels.clear(); }
