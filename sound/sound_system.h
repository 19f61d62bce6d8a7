#pragma once
// CSoundSystem: every sound of the running game, in four channel groups (BGM, SE, VOICE,
// SYSTEM). The stage manager owns it; the current stage updates it every frame before its
// decors; scripts reach it through channel specs ("BGM1", "SE*", "*", comma lists). It listens
// to the main window: configuration changes set the groups' volumes and switches, and with
// IsAutoMute every group falls silent while the window is inactive.
//
// Whether sound plays in this run (IsSoundEnabled) is asked in one place, where the system
// reaches a group: while sound is disabled it reaches none, so the groups hold no channel, the
// queries answer nothing and every change returns at once.

#include <cstdint>
#include <string>

#include "decor/core/stage_services.h"
#include "platform/message_listener.h"
#include "sound/channel_spec.h"
#include "sound/sound_group.h"

class CSoundAction;

// Makes every new stage manager's sound system one of these and lets the ready state load a
// SoundLoad's sound ahead. Calling it again changes nothing.
void InstallSoundSystem();

class CSoundSystem : public CStageSound, public platform::CMessageListener {
 public:
  // Its stage sound kind.
  static constexpr int kStageSoundKind = 10;
  int GetStageSoundKind() const override { return kStageSoundKind; }
  // The kind of "*" in a channel spec: every group.
  static constexpr int kKindAll = 1;
  // What WaitSound waits for.
  static constexpr int kWhatAll = 1;
  static constexpr int kWhatPlay = 2;
  static constexpr int kWhatVolume = 3;
  static constexpr int kWhatPan = 4;
  static constexpr int kWhatFrequency = 5;

  // The shell's main-window chain is joined by Start.
  explicit CSoundSystem(CStageShell& shell);
  ~CSoundSystem() override;

  // Joins the chain (priority 0) and takes the configured volumes and switches.
  void Start() override;
  // Deletes every channel and leaves the chain.
  void Stop() override;
  void ReleaseAll() override;
  void Update(unsigned elapsedMs) override;
  int OnMessage(platform::WindowHandle window, uint32_t message, platform::WPARAM wParam,
                platform::LPARAM lParam) override;

  // The group of a kind (2..5), or null; whether sound is enabled or not.
  CSoundGroup* GetGroup(int kind);

  // ---- Channel specs ----

  // Runs a sound action (categories 17..20; anything else is ignored) on every selected channel.
  void RunActionOnSpec(const std::string& spec, CInstructionRoot& action) override;
  // The same on a spec parsed already (a sound command's, parsed when it compiled).
  void RunActionOnSpec(const CChannelSpec& spec, CInstructionRoot& action);
  bool IsBusy(const std::string& spec, int what) override;
  // The longest time (ms) the selected channels stay busy; 0xFFFFFFFF while one plays on.
  unsigned GetRestTime(const std::string& spec, int what) override;

  // ---- CStageSound ----

  bool HasChannel(int group, int channel) override;
  void CreateChannel(int group, int channel) override;
  CSoundChannel* GetChannel(int group, int channel) override;
  void LoadChannel(int group, int channel, const CFilePath& path) override;
  void StopChannel(int group, int channel) override;
  void Play(int group, const CSoundPlayParams& params) override;
  bool GetPlayPosition(int group, int channel, unsigned& positionMs) override;
  void RemoveChannel(int group, int channel) override;

 private:
  // The group of a kind while sound is enabled, else null: the one place that asks.
  CSoundGroup* ActiveGroup(int kind);
  void SetGroupVolume(int kind, int percent);
  void SetGroupMute(int kind, bool mute);
  void RunActionOnKind(int kind, CSoundAction& action, int index);
  bool IsKindBusy(int kind, int index, int what);
  unsigned GetKindRestTime(int kind, int index, int what);
  // The groups a kind selects (all four for kKindAll), in the order BGM, SE, VOICE, SYSTEM.
  template <class Visit>
  bool VisitKind(int kind, Visit visit);
  void MuteFromConfiguration();

  CStageShell& m_shell;
  bool m_listening = false;
  CSoundGroup m_bgm{kSoundGroupBGM};
  CSoundGroup m_se{kSoundGroupSE};
  CSoundGroup m_system{kSoundGroupSystem};
  CSoundGroup m_voice{kSoundGroupVoice};
};
