#pragma once
// The instruction root: the one small interface behind every compiled thing a code block holds,
// from a scope change to a decor command or a timed action. Callers tell objects apart by the
// two numbers it answers, the category (who runs the object and how) and the kind id (which
// class it is), never by run-time type information.

#include <cstdint>
#include <memory>

#include "foundation/serializable.h"
#include "script/values/expression_node_arena.h"

class CExecutionContext;
class CScriptThread;

// Categories: who runs an object of that category.
constexpr int kCategoryLoopMarker =
    1;  // "break"/"continue" placeholder, replaced before a block is complete
constexpr int kCategoryApplyAtOnce = 2;  // decor requests applied at once (first action category)
constexpr int kCategoryPictureEffect = 3;
constexpr int kCategoryOpacity = 4;
constexpr int kCategoryScale = 5;
constexpr int kCategoryPosition = 6;
constexpr int kCategoryAngle = 7;
constexpr int kCategoryShowHidePreset = 8;
constexpr int kCategoryColor = 9;
constexpr int kCategoryTempo = 10;
constexpr int kCategoryPictureParameter = 11;
constexpr int kCategory3DPosition = 12;  // the 3D moves, rotations and zooms of 3D decors
constexpr int kCategory3DRotation = 13;
constexpr int kCategory3DScale = 14;
constexpr int kCategorySubStageValue = 15;
constexpr int kCategoryTextAdd = 16;
constexpr int kCategoryFirstSoundAction = 17;
constexpr int kCategoryLastSoundAction = 20;
constexpr int kCategoryFirstStageAction = 21;  // 21 and 22 always run at the top stage
constexpr int kCategoryLastAction = 22;
constexpr int kCategoryWaitAction =
    23;  // wait and select actions, held by the context until they end
constexpr int kCategoryStatement = 24;  // CInstruction::Execute with the running script's context
constexpr int kCategoryFlow = 25;  // CInstruction::Execute acting on the context's script thread
// The game layer's own statements, run at once by the game's screens with their own context;
// the engine's scopes hand them to CScriptScope::RunHigherLayerInstruction.
constexpr int kCategoryGame = 28;

// Kind ids of the instruction classes of the script compiler and interpreter. Actions and decor
// commands (2xxxx, 4xxxx, 5xxxx) define their own.
constexpr int kKindLoopMarker = 1;
constexpr int kKindWaitTime = 10000;
constexpr int kKindJump = 10004;
constexpr int kKindReturn = 10005;
constexpr int kKindLabel = 10006;
constexpr int kKindDraw = 30004;
constexpr int kKindWaitDecorAction = 30005;
constexpr int kKindWaitSoundAction = 30006;
constexpr int kKindWaitKeyAction = 30007;
constexpr int kKindWaitAction = 30008;
constexpr int kKindConditionalJump = 30009;
constexpr int kKindSelectAction = 30010;
constexpr int kKindSwitch = 30011;
constexpr int kKindRequest = 30012;
constexpr int kKindRunCommandValue = 30013;
constexpr int kKindSoundCommand = 30014;
constexpr int kKindExpression = 30015;
constexpr int kKindSoundUnsync = 30017;
constexpr int kKindCallByName = 30021;
constexpr int kKindScope = 30022;
constexpr int kKindDeclareVariable = 30023;
constexpr int kKindCall = 30024;
constexpr int kKindFarCall = 30025;
constexpr int kKindWaitExpression = 30026;
constexpr int kKindReturnValue = 30027;
constexpr int kKindEnterStatement = 30028;
constexpr int kKindLeaveStatement = 30029;
constexpr int kKindQuit = 30030;
constexpr int kKindFinish = 30031;
constexpr int kKindReadyBegin = 30032;
constexpr int kKindReadyEnd = 30033;
constexpr int kKindFocus = 30035;
constexpr int kKindSetControlGroup = 30039;
constexpr int kKindPushControlGroup = 30040;
constexpr int kKindPopControlGroup = 30041;
constexpr int kKindStatementDone = 30044;

// The forms of the quiet instructions: those whose run changes nothing of the script thread but
// the position in the current routine, and nothing of the scope but the values of variables (no
// call, no wait, no action, no other routine, no change of the running or slice flags). A script
// owner that has checked everything before one such instruction may run the next one without
// checking again. kNone: any other instruction.
enum class EQuietForm : uint8_t {
  kNone,
  kJump,             // CJumpInstruction
  kConditionalJump,  // CConditionalJumpInstruction whose condition calls nothing
  kExpression,       // CExpressionInstruction whose expression calls nothing
  kLoopStep,         // the same, a for loop's step fused with the loop's test (FuseLoopTest)
};

// Instructions come from the arena of the module being compiled (CArenaAllocated).
class CInstructionRoot : public CSerializable, public CArenaAllocated {
 public:
  CInstructionRoot() = default;
  CInstructionRoot(const CInstructionRoot&) = default;
  CInstructionRoot& operator=(const CInstructionRoot&) = delete;
  ~CInstructionRoot() override;

  // A new copy of the object with all its state.
  virtual std::unique_ptr<CInstructionRoot> Clone() const = 0;
  virtual int GetCategory() const = 0;
  // The five-digit kind id (1 for the loop marker).
  virtual int GetKind() const = 0;
  // The instruction's quiet form, kNone unless its class has one.
  virtual EQuietForm GetQuietForm() const { return EQuietForm::kNone; }
  // Writes or reads the object's state; instructions of the compiler have none.
  void Serialize(CSerialStream& stream) override = 0;
};

// A statement (category 24) or flow (category 25) instruction: the compiled things that the
// script's execution context runs itself. Flow instructions reach the script thread through the
// context they are given.
class CInstruction : public CInstructionRoot {
 public:
  int GetCategory() const override { return kCategoryStatement; }
  // Runs the instruction in the context of the running script. Running never changes the
  // instruction: code blocks are read-only once compiled.
  virtual void Execute(CExecutionContext& context) const = 0;
};

// A flow instruction (category 25): it acts on the running script's thread.
class CFlowInstruction : public CInstruction {
 public:
  int GetCategory() const final { return kCategoryFlow; }
  void Serialize(CSerialStream&) override {}
  // Runs on the context's script thread; a context without one is an internal error.
  void Execute(CExecutionContext& context) const final;
  virtual void Execute(CScriptThread& thread) const = 0;
};
