#pragma once
// CSoundGroup: one of the four channel groups (SE, BGM, VOICE, SYSTEM): numbered channels in
// ascending order, the group's volume and mute flag that every channel copies, and the 17 ms
// hold after a play through the group. The sound system reaches a group only while sound is
// enabled.

#include <map>
#include <memory>

#include "decor/core/stage_services.h"
#include "sound/sound_channel.h"

class CSoundAction;

class CSoundGroup {
 public:
  // A play through the group makes the channel ignore further plays for this long (ms).
  static constexpr int kHoldMs = 17;

  explicit CSoundGroup(int kind) : m_kind(kind) {}
  virtual ~CSoundGroup();
  CSoundGroup(const CSoundGroup&) = delete;
  CSoundGroup& operator=(const CSoundGroup&) = delete;

  int GetKind() const { return m_kind; }
  bool HasChannel(int index) const;
  CSoundChannel* GetChannel(int index) const;
  // An empty channel under the index when there is none.
  void CreateChannel(int index);
  // Creates the channel when missing and loads into it; a file that cannot be opened is
  // reported (the channel stays, empty).
  void LoadChannel(int index, const CFilePath& path);
  // Puts a prepared channel under the index in place of the one there (deleted).
  void AttachChannel(int index, std::unique_ptr<CSoundChannel> channel);
  void RemoveChannel(int index);
  void StopChannel(int index);
  // Sets the channel's volume, pan, loop and ratio and plays it, unless it is held; a missing
  // channel is fatal.
  void Play(const CSoundPlayParams& params);
  // A clear removes the channel; anything else creates it when missing and runs on it.
  void RunAction(int index, CSoundAction& action);
  void SetMute(bool mute);
  void SetVolume(float volume);
  void Update(int elapsedMs);
  void ReleaseAll();

  bool IsMute() const { return m_mute; }
  float GetVolume() const { return m_volume; }
  // Calls visit(index, channel) for every channel in ascending order; the visit may remove the
  // channel it is given.
  template <class Visit>
  void ForEachChannel(Visit visit);

 private:
  struct CEntry {
    std::unique_ptr<CSoundChannel> channel;
    int hold = 0;
  };
  // Gives the channel the group, the index, the mute flag and the volume.
  void Place(CSoundChannel& channel, int index);
  CEntry& MakeEntry(int index);

  int m_kind;
  std::map<int, CEntry> m_channels;
  float m_volume = 1.0f;
  bool m_mute = false;
};

template <class Visit>
void CSoundGroup::ForEachChannel(Visit visit) {
  for (auto it = m_channels.begin(); it != m_channels.end();) {
    const int index = it->first;
    CSoundChannel* channel = it->second.channel.get();
    ++it;  // first: the visit may remove this entry
    visit(index, *channel);
  }
}
