#pragma once
// CGameStage: the base of every screen of the game (title, scene flow, play screen, hide screen,
// save and load, message history, gallery, image view). It is a script stage that glues the
// engine's screen to the game's data:
// - the player's files are read when the first game screen of the run is built and written when
//   the last one is destroyed ("UserData/Passage.dat", "UserData/Key.dat",
//   "UserData/VLConfig.ini", in that order), so they are read and written once a run;
// - the scripts of every game screen (and of its sub-stages and objects) reach the twelve game
//   functions in front of the stage's built-ins, and the live play's variables in front of the
//   share variables;
// - the game's own statements (category 28) run at once with the screen as their context;
// - the scripts compile at the game's version level (200);
// - the commands its scripts send ("System", a button without a target) reach OnAction.
// A screen fills in OnAction, the state hooks and GetProperty; OnReturned and OnRetired are the
// stage's own.

#include <string>

#include "decor/core/script_stage.h"
#include "script/values/variant.h"

class CNativeFunctionTable;

// The kind a game screen answers; the play screen answers 9.
inline constexpr int kGameStageKind = 8;

class CGameStage : public CScriptStage {
 public:
  // The stage of the script file and entry. The first game screen of the run reads the player's
  // files first: a damaged "UserData/Key.dat" or "UserData/Passage.dat" asks whether to reset it,
  // and No (or any answer in a run no one watches) ends the program with nothing written.
  CGameStage(const CFilePath& scriptFile, const CCommandValue& startCommand);
  // The last game screen writes the player's files; a failed write is reported and the next file
  // is written regardless.
  ~CGameStage() override;
  CGameStage(const CGameStage&) = delete;
  CGameStage& operator=(const CGameStage&) = delete;

  // A command the screen's scripts send (the engine command "System", a button without a
  // target); nothing by default.
  virtual void OnAction(const CCommandValue& command) {}
  // What the script function "GetStageValue" answers for the name; bool false by default.
  virtual CVariant GetProperty(const std::string& name) { return MakeBoolVariant(false); }
  // The script stage's update, with the time 32 times faster while Ctrl is held: screens that
  // let the player fast-forward update through it.
  void UpdateWithFastForward(unsigned elapsedMs);

  void OnEnterState(int state) override {}
  void OnLeaveState(int state) override {}
  int GetStageKind() const override { return kGameStageKind; }

  // ---- CExecutionContext ----

  void RaiseEvent(const CCommandValue& event) override { OnAction(event); }

  // ---- CVariableLookup ----

  // The live play's variables, then the stage's own (the share variables).
  CVariable* FindGlobalVariable(const std::string& name) override;
  int GetCompilerMode() override;

  // ---- The stage's built-ins: the game functions first ----

  bool IsBuiltInFunction(const std::string& name) override;
  CScriptType& GetBuiltInType(CScriptType& result, const std::string& name,
                              const std::vector<CScriptType>& argumentTypes) override;
  bool QueryBuiltInSideEffects(const std::string& name, bool* sideEffects) override;
  CVariant& CallBuiltIn(CVariant& result, const CFunctionCall& call) override;

  // The game screens in existence.
  static int GetLiveCount();
  // The twelve game functions, filled on first use; a call's object is the calling CGameStage.
  static const CNativeFunctionTable& GameFunctions();

 protected:
  // Category 28 at once, with this screen as the context, whatever the target.
  void RunHigherLayerInstruction(const CInstructionRoot& instruction) override;

 private:
  static void LoadPlayerData();
  static void SavePlayerData();
};
