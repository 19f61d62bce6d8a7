#pragma once
// CGameStage: the base of every screen of the game (title, scene flow, play screen, hide screen,
// save and load, message history, gallery, image view). It is a script stage that glues the
// engine's screen to the game's data:
// - the player's files are read when the first game screen of the run is built and written when
//   the last one is destroyed ("UserData/Passage.dat", "UserData/Key.dat",
//   "UserData/VLConfig.ini", in that order). Some are written along the way as well: the
//   already-read record "Passage.dat" with every save and quick save, and at each change of
//   screens after the shared data "UserData/Share.dat" (the stage manager's switch writer; each
//   of the two only when it changed since it was last written); "Key.dat" and "VLConfig.ini"
//   when the system menu closes and when the settings dialog's changes are applied;
// - the scripts of every game screen (and of its sub-stages and objects) reach the twelve game
//   functions in front of the stage's built-ins, and the live play's variables in front of the
//   share variables;
// - the game's own statements (category 28) run at once with the screen as their context;
// - the scripts compile at the game's version level (200);
// - the commands its scripts send ("System", a button without a target) reach OnAction.
// A screen fills in OnAction, the state hooks and GetProperty; OnReturned and OnRetired are the
// stage's own.
//
// The hand-over of the next scene: when the play screen's scene ends, it asks the screen that
// called it for the next one (AskNextScene, before it returns). A screen that strings scenes
// together (the scene flow) answers through GiveNextScene; the play screen then plays that scene
// itself and stays, and only a screen that gives none sees the play screen return. A screen that
// holds its next scene back for a later frame gives none and refuses the return that follows
// (AcceptsResult): the play screen stays as it is and asks again at its next update.

#include <string>

#include "decor/core/script_stage.h"
#include "foundation/file_path.h"
#include "game/stage/screen_question.h"
#include "script/values/command_value.h"
#include "script/values/variant.h"

class CNativeFunctionTable;

// The kind a game screen answers; the play screen answers 9.
inline constexpr int kGameStageKind = 8;
// The source-file id of the reports of the game screen base and of the game functions.
inline constexpr int kGameStageFileId = 50031;
// Where a screen's question stands under its root, unless the screen puts it elsewhere.
inline constexpr const char* kCautionBox = "Caution";

// A scene handed to the play screen: its script, the entry it starts at, and whether the decors
// of the scene before go first.
struct CNextScene {
  CFilePath script;
  CCommandValue entry;
  bool removeDecors = true;
};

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
  // Asked by the play screen this screen called, whose scene has ended: true with the next scene
  // filled in when the play screen is to play it instead of returning. None by default.
  virtual bool GiveNextScene(CNextScene& next) { return false; }
  // The calling screen's GiveNextScene; false when the caller is no game screen (or none).
  bool AskNextScene(CNextScene& next);

  // Counts the frame, then the stage's own frame start.
  void BeginFrame() override;
  // The frames that game screens have begun as the current stage (the scene flow's own, in which
  // it is asked for nothing, aside): it tells one frame from the next, for what a screen does at
  // most once a frame.
  static unsigned GetFrameCount();

  void OnEnterState(int state) override {}
  void OnLeaveState(int state) override {}
  int GetStageKind() const override { return kGameStageKind; }
  // While a question is up (GetOpenQuestion), its rule (CScreenQuestion) comes first. The
  // keyboard keeps to its two buttons: Tab and Shift+Tab move the focus from one to the other
  // (from anywhere else Tab to "Yes", Shift+Tab to "No"), Left to "Yes", Right to "No", Up and
  // Down move nothing, and Enter and Space press the focused button. A control behind the
  // question never takes one of these keys (Enter and Space do nothing while it has the focus).
  // Unless the screen answers by its key map, the inputs that leave answer No: a left click
  // beside the box, the right button, a wheel notch toward the player (used up) and the leaving
  // keys. Everything else, and Enter and Space while nothing has the focus, is left to the screen.
  int PreMessageHook(platform::WindowHandle window, uint32_t message, platform::WPARAM wParam,
                     platform::LPARAM lParam) override;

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
  // Before every switch of screens, after the shared data (the stage manager's switch writer): the
  // already-read record, when a game screen is up and the record changed since it was last written,
  // so that a program killed later keeps what was read up to its last switch.
  static void SavePlayerDataAtSwitch();
  // The twelve game functions, filled on first use; a call's object is the calling CGameStage.
  static const CNativeFunctionTable& GameFunctions();

 protected:
  // Category 28 at once, with this screen as the context, whatever the target.
  void RunHigherLayerInstruction(const CInstructionRoot& instruction) override;

  // The message command of that name to the decors the pattern names under the root.
  void SendDecorMessage(const std::string& pattern, const char* name);
  // A linear fade of the decors the pattern names to the opacity, in timeMs.
  void FadeDecor(const std::string& pattern, double alpha, unsigned timeMs);
  // The question up now, or null while the screen asks nothing.
  virtual CScreenQuestion* GetOpenQuestion() { return nullptr; }
  // The question up now was asked by the keyboard: the keys' focus goes to its "No" (its "Yes"
  // when yes is set), away from the control behind it that asked it. Under the pointer the light
  // stays where the pointer is.
  void FocusOpenQuestion(bool yes = false);
  // Whether the keys are in use (the last input was a key), as the shell tells.
  bool IsKeyOperation() const;
  // Whether the point under the pointer lies in the question's box, as the tree stands now: a
  // click there is its buttons'.
  bool IsPointerInQuestion(const CScreenQuestion& question);

 private:
  static void LoadPlayerData();
  static void SavePlayerData();
  // The key's rule of PreMessageHook while the question is up.
  int OnQuestionKey(const CScreenQuestion& question, int key);
  // The leaving inputs' rule while the question is up: 1 when the input answered No.
  int OnQuestionLeavingInput(const CScreenQuestion& question, uint32_t message,
                             platform::WPARAM wParam);

  // The wheel's travel short of a whole notch while a question is up.
  int m_questionWheelRemainder = 0;
};
