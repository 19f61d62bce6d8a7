#pragma once
// A sound system for tests of what stages, decors and waits ask of sound: every call is logged
// as a line of text with its arguments, channels come into being as CreateChannel and
// LoadChannel make them, and the queries answer what the test sets.
//
// Log lines:
//   "Start", "Stop", "ReleaseAll"
//   "HasChannel <group> <channel>", "CreateChannel <group> <channel>",
//   "GetChannel <group> <channel>", "LoadChannel <group> <channel> <path>",
//   "StopChannel <group> <channel>",
//   "Play <group> channel=<n> loop=<0|1> volume=<v> pan=<p> ratio=<r>",
//   "GetPlayPosition <group> <channel>", "IsBusy <spec> <action>", "GetRestTime <spec> <action>",
//   "RunActionOnSpec <spec> <kind>",
//   and from a channel: "<group>/<channel> SetVolume <v>", "<group>/<channel> Stop",
//   "<group>/<channel> Play", "<group>/<channel> SetClockSync <0|1>",
//   "<group>/<channel> Pause", "<group>/<channel> Resume", "<group>/<channel> PlayFrom <ms>",
//   "<group>/<channel> SetLoop <0|1>", "<group>/<channel> FadeVolume <v> <ms>",
//   "RemoveChannel <group> <channel>".
// Update is counted, not logged (it comes every frame); neither are a channel's queries
// (IsPlaying, IsPaused, GetLength, GetCursorPosition, GetLevels), which answer its fields.

#include <deque>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "decor/core/stage_services.h"
#include "foundation/file_path.h"

namespace velmora_test {

class CRecordingSoundChannel : public CStageSoundChannel {
 public:
  CRecordingSoundChannel(std::vector<std::string>& log, int group, int channel);

  void SetVolume(float volume) override;
  void Stop() override;
  void Play() override;
  void SetClockSync(bool sync) override;
  const CFilePath& GetPath() const override { return path; }
  void Pause() override;
  void Resume() override;
  void PlayFrom(int ms) override;
  void SetLoop(bool on) override;
  bool IsPlaying() override { return playing; }
  bool IsPaused() override { return paused; }
  int GetLength() override { return lengthMs; }
  int GetCursorPosition() override { return cursorMs; }
  // Copies `count` frames of the levels the test set (0 past their end); 0.
  int GetLevels(int count, uint16_t* left, uint16_t* right) override;
  void FadeVolume(float target, unsigned timeMs) override;

  CFilePath path;
  float volume = 1.0f;
  bool playing = false;
  bool paused = false;
  bool loop = false;
  int lengthMs = 0;
  int cursorMs = 0;
  std::vector<uint16_t> leftLevels;
  std::vector<uint16_t> rightLevels;

 private:
  void Log(const std::string& text);

  std::vector<std::string>& m_log;
  std::string m_name;
};

class CRecordingSound : public CStageSound {
 public:
  std::vector<std::string> log;
  int updates = 0;
  unsigned updatedMs = 0;
  // What IsBusy and GetRestTime answer, whichever channels are named.
  bool busy = false;
  unsigned restTime = 0;
  // GetPlayPosition of (positionGroup, positionChannel) answers these in turn, then "not
  // playing"; every other channel is not playing.
  int positionGroup = kSoundGroupBGM;
  int positionChannel = 0;
  std::deque<unsigned> positions;

  void Start() override { log.push_back("Start"); }
  void Stop() override { log.push_back("Stop"); }
  void Update(unsigned elapsedMs) override;
  void ReleaseAll() override { log.push_back("ReleaseAll"); }

  bool HasChannel(int group, int channel) override;
  void CreateChannel(int group, int channel) override;
  CStageSoundChannel* GetChannel(int group, int channel) override;
  void LoadChannel(int group, int channel, const CFilePath& path) override;
  void StopChannel(int group, int channel) override;
  void Play(int group, const CSoundPlayParams& params) override;
  void RunActionOnSpec(const std::string& spec, CInstructionRoot& action) override;
  bool GetPlayPosition(int group, int channel, unsigned& positionMs) override;
  bool IsBusy(const std::string& spec, int action) override;
  unsigned GetRestTime(const std::string& spec, int action) override;
  void RemoveChannel(int group, int channel) override;

  // The channel as the fake holds it, or null (not logged).
  CRecordingSoundChannel* FindChannel(int group, int channel);

 private:
  CRecordingSoundChannel& MakeChannel(int group, int channel);

  std::map<std::pair<int, int>, std::unique_ptr<CRecordingSoundChannel>> m_channels;
};

}  // namespace velmora_test
