/*
 * Sets up everything a game screen needs for a test and takes it down again. The constructor puts
 * its own compiler factory in place of the engine's, gives the stage manager a recording sound,
 * prepares the game folder and redirects UserData to a temporary folder. The destructor shuts the
 * manager down before it undoes the redirect and the factory. Compilers are then made through
 * MakeCompiler, which reaches the replaced factory through a file-level pointer.
 */
#include "tests/game/support/game_screen_runner.h"

#include <memory>

#include "foundation/error_dialogs.h"
#include "foundation/file_path.h"
#include "foundation/file_system.h"
#include "game/script/game_compiler.h"
#include "script/compiler/handler_registry.h"
#include "tests/game/support/player_files.h"
#include "tests/support/note_compiler.h"

namespace game_test {

namespace {

// The game's compiler with the test command "Note" in front of its command registries.
class CGameNoteCompiler : public CGameScriptCompiler {
 public:
  using CGameScriptCompiler::CGameScriptCompiler;

  int CompileMotionCommand(CCommandInterface& command, CCodeBlock& block) override {
    // kDispatchNotHeld passes the command on to the game's compiler; every other result, an error
    // included, is final, so a Note is not compiled twice.
    const int result = velmora_test::CompileNoteCommand(*this, command, block);
    return result == kDispatchNotHeld ? CGameScriptCompiler::CompileMotionCommand(command, block)
                                      : result;
  }
  int CompileMethodCommand(CCommandInterface& command, CCodeBlock& block) override {
    const int result = velmora_test::CompileNoteCommand(*this, command, block);
    return result == kDispatchNotHeld ? CGameScriptCompiler::CompileMethodCommand(command, block)
                                      : result;
  }
  int CompileConstructorCommand(CCommandInterface& command, CCodeBlock& block) override {
    const int result = velmora_test::CompileNoteCommand(*this, command, block);
    return result == kDispatchNotHeld
               ? CGameScriptCompiler::CompileConstructorCommand(command, block)
               : result;
  }
};

// The factory the runner replaced: it still makes the compilers of the engine's modes.
CRunTimeCompilerFactory g_engineFactory = nullptr;

std::unique_ptr<CScriptCompiler> MakeCompiler(CVariableLookup* variables,
                                              CFunctionLookup* functions, int mode) {
  // Modes other than the game's go to the replaced factory, so g_engineFactory must be set before
  // such a compiler is requested.
  if (mode == kGameCompilerMode) return std::make_unique<CGameNoteCompiler>(variables, functions);
  return g_engineFactory(variables, functions, mode);
}

velmora_test::CPackMembers WithVoiceTable(velmora_test::CPackMembers members) {
  // The list is a copy, so the caller's stays as it was; a "Voice.def" the test gives is kept even
  // when it is empty.
  for (const auto& [name, content] : members) {
    if (name == "Voice.def") return members;
  }
  members.emplace_back("Voice.def", "");
  return members;
}

}  // namespace

CGameScreenRunner::CGameScreenRunner(const std::string& declarations,
                                     const velmora_test::CPackMembers& systemMembers)
    : m_userData("velmora-userdata"),
      m_keptCompilerFactory(SetRunTimeCompilerFactory(MakeCompiler)),
      sound([this]() -> velmora_test::CRecordingSound& {
        auto recording = std::make_unique<velmora_test::CRecordingSound>();
        // The reference is taken before the move, because the pointer is null afterwards; the
        // manager owns the object from then on.
        velmora_test::CRecordingSound& kept = *recording;
        manager.SetSound(std::move(recording));
        return kept;
      }()) {
  g_engineFactory = m_keptCompilerFactory;
  PrepareGameFolder(declarations, WithVoiceTable(systemMembers));
  SetUnattended(false);
  SetFolderRedirect(CFilePath("UserData"), m_userData.Path().string());
}

CGameScreenRunner::~CGameScreenRunner() {
  // The last game screen writes the player's files while the folder is still there.
  manager.Shutdown();
  SetFolderRedirect(CFilePath("UserData"), std::string());
  SetUnattended(false);
  // The temporary folder is a member, so it is removed only after this body has ended.
  SetRunTimeCompilerFactory(m_keptCompilerFactory);
}

void CGameScreenRunner::QueueAnswers(std::initializer_list<platform::MessageBoxAnswer> answers) {
  for (platform::MessageBoxAnswer answer : answers) headless.messageBoxes.QueueAnswer(answer);
}

std::filesystem::path CGameScreenRunner::UserFile(const std::string& name) const {
  return m_userData.Path() / name;
}

}  // namespace game_test
