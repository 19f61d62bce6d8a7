#pragma once
// A run as the command line asks for it: it stops after a number of frames, records the run or
// replays a record (comparing every frame's picture with the recorded one and stopping at the
// first difference), and writes one fingerprint per frame (platform::FingerprintPicture) and a
// PNG per frame on request.
//
// Recording puts a clock of its own over the platform's that notes every reading outside the
// frame pacer, and taps the message pump for the player's input (keys, buttons, pointer, wheel,
// activation), stored with the frame whose pump took it and with pointer positions on the
// 800 x 600 picture; it notes where the run read the pointer and what the sound device answered
// (run_devices.h), which a replay answers in their place. Replaying puts a clock over the platform's that hands out the recorded
// readings in order (the pacer's waits move it on by themselves; a headless replay moves the
// virtual clock with it, so that the sound plays as it played in the recorded run), and posts each
// frame's input before that frame's pump. A recorded run that ended by itself must end by itself at
// the same frame when replayed: a replay going on past it lacks something the run needed (an input,
// a clock reading). A record carries the player's files the recorded run started from, and its
// replay starts from them, so that it replays after the run changed them. A replay that matches
// its record says so in one line on standard output.

#include <memory>
#include <string>
#include <vector>

#include "app/application.h"
#include "platform/dialogs.h"
#include "platform/message_box.h"
#include "program/run_options.h"
#include "program/run_record.h"

class CWindowApp;
class CRecordedPointerReader;
class IMusicMeter;
class CRecordedPlayedPositions;
namespace platform {
class IAudioDevice;
class IClock;
}

// With this variable set to "FIRST-LAST" in the environment, the program stops itself (SIGSTOP)
// once each frame from FIRST to LAST is presented: a test reads the window while it stands and
// lets the program go on (SIGCONT).
inline constexpr const char* kStopFramesVariable = "VELMORA_STOP_AFTER_FRAMES";

class CRunSession : public CFrameObserver {
 public:
  // Exit codes of a run besides the application's own.
  static constexpr int kReplayDiffers = 1;
  static constexpr int kFileFailed = 2;

  explicit CRunSession(const CRunOptions& options);
  ~CRunSession() override;
  CRunSession(const CRunSession&) = delete;
  CRunSession& operator=(const CRunSession&) = delete;

  // Makes the capture folder, takes the player's files the run starts from into the record it
  // makes, and reads the record to replay, putting the files it carries in place: false with the
  // reason when a folder cannot be made, a file not read or written, or the record is damaged.
  // A replay's UserData folder that holds files already is left alone: the replay runs on a
  // folder of its own, removed by Finish.
  bool Load(std::string& error);
  // Puts the session's clock over the platform's and its tap on the shell's pump. A replay
  // moves the pointer through the platform's window service.
  void Attach(CWindowApp& shell);
  // Gives the platform its clock back and writes the record and the hashes: the run's exit code
  // (0 when all went well), with what went wrong in report.
  int Finish(std::string& report);

  // The game's frame loop has begun: the player's data is loaded.
  bool HasBegun() const { return m_frame > 0; }
  // The run ends here because the end of the session was asked from outside, by a way the
  // message pump does not see (the display went away).
  void NoteEndAsked() { m_endAskedFrame = m_frame; }

  // One fingerprint per frame when the run records or writes its hashes; empty otherwise.
  const std::vector<uint64_t>& GetFrameHashes() const { return m_hashes; }

  // ---- CFrameObserver ----

  void BeforeFrame(int frame) override;
  bool AfterFrame(int frame, const CSurface& picture) override;
  void SetPacing(bool pacing) override;
  unsigned TakeSeed(unsigned clockSeed) override;

 private:
  class CRecordingClock;
  class CReplayClock;

  void Tap(CWindowApp& shell, const platform::WindowMessage& message);
  // Puts the record's pointer and sound device in force until Finish: noted while recording,
  // answered while replaying.
  void InstallDevices(bool replay);
  // Puts the record's message boxes, menu and dialogs in force until Finish.
  void InstallAnswers(std::unique_ptr<platform::IDialogService> dialogs,
                      std::unique_ptr<platform::IMessageBoxService> boxes);
  // Removes the folder of the player's files the replay made for itself, if it made one.
  void RemoveReplayFolder();
  // A replayed frame that differs from the record, or a replay that left its record's path.
  bool Differ(const std::string& what);

  CRunOptions m_options;
  CRunRecord m_record;
  platform::IClock* m_keptClock = nullptr;
  std::unique_ptr<CRecordingClock> m_recordingClock;
  std::unique_ptr<CReplayClock> m_replayClock;
  // The boxes, menu and dialogs noted or answered from the record, and the services they stand
  // in for.
  platform::IDialogService* m_keptDialogs = nullptr;
  platform::IMessageBoxService* m_keptBoxes = nullptr;
  std::unique_ptr<platform::IDialogService> m_dialogs;
  std::unique_ptr<platform::IMessageBoxService> m_boxes;
  // The pointer, the sound device and the music room's meter noted or answered from the record,
  // and what they stand in for.
  std::unique_ptr<CRecordedPointerReader> m_pointer;
  std::unique_ptr<platform::IAudioDevice> m_sound;
  platform::IAudioDevice* m_keptSound = nullptr;
  std::unique_ptr<IMusicMeter> m_meter;
  IMusicMeter* m_keptMeter = nullptr;
  std::unique_ptr<CRecordedPlayedPositions> m_playedPositions;
  int m_frame = 0;
  // The frame whose pump took the last ask for the run's end from outside (recording).
  int m_endAskedFrame = 0;
  size_t m_nextInput = 0;
  // The next time-stamp reading a replay hands out, and whether it ran past the recorded ones.
  size_t m_nextStamp = 0;
  bool m_stampsExhausted = false;
  std::vector<uint64_t> m_hashes;
  // The frames that were hashed (recorded, replayed or written).
  int m_hashedFrames = 0;
  bool m_replayComplete = false;
  // The run's frame count stopped it (rather than the run ending by itself).
  bool m_stoppedByFrameCount = false;
  std::string m_difference;
  // The frames after which the program stops itself (kStopFramesVariable); none when 0.
  int m_firstStop = 0;
  int m_lastStop = 0;
  // The first capture that could not be written; later frames are not captured.
  std::string m_captureFailure;
  // The folder of the player's files a replay made for itself, removed at its end; empty when
  // the replay runs in the folder it was given.
  std::string m_replayUserData;
};
