#pragma once
// A stage runner for the game's screens: the player's UserData folder is a temporary folder of
// the runner's own (the files the screens read and write land there and go with the runner), the
// game folder's "System" pack holds the play declarations ("Data.def") and an empty voice table
// ("Voice.def") unless the test gives its own, the scripts the test packs compile with the game's
// compiler and know the test command "Note", message boxes answer from a queue, and the stage
// manager plays through the recording sound system.
//
//   game_test::CGameScreenRunner runner("play int $Route = 0;\r\n");
//   runner.QueueAnswers({platform::MessageBoxAnswer::No});
//   CGameStage& stage = runner.Start(velmora_test::ScriptStage<CGameStage>(
//       "motion Main() { operate $Route = 2; Note(v = $Route); }"));
//   runner.RunFrame(20);
//
// The runner drops its stages (the last game screen writes the player's files into the folder)
// before the folder goes.

#include <filesystem>
#include <initializer_list>
#include <string>

#include "platform/message_box.h"
#include "script/compiler/call_by_name.h"
#include "tests/support/recording_sound.h"
#include "tests/support/script_packs.h"
#include "tests/support/stage_runner.h"
#include "tests/support/temporary_folder.h"

namespace game_test {

class CGameScreenRunner : public velmora_test::CStageRunner {
 public:
  // The game folder with the declarations (lines of "System/Data.def") and the further members
  // of the "System" pack, every player data object reset, an empty UserData folder.
  explicit CGameScreenRunner(const std::string& declarations = std::string(),
                             const velmora_test::CPackMembers& systemMembers = {});
  ~CGameScreenRunner();

  // The answers the next message boxes get, in order.
  void QueueAnswers(std::initializer_list<platform::MessageBoxAnswer> answers);
  // The OS path of a file of the UserData folder ("Key.dat").
  std::filesystem::path UserFile(const std::string& name) const;

 private:
  test_support::CTemporaryFolder m_userData;
  CRunTimeCompilerFactory m_keptCompilerFactory;

 public:
  velmora_test::CRecordingSound& sound;
};

}  // namespace game_test
