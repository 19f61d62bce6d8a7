// The engine's registries as data: which statement words and command names each registry
// allows or forbids, and the cells through which their handlers are bound by name.

#include "script/compiler/handler_registry.h"

#include "script/compiler/statement_handlers.h"
#include "script/values/script_errors.h"

namespace {

// The line of a binding of a name no registry allows.
constexpr int kLineUnknownBinding = 290;

// How one registry holds a name.
enum EHeld : char { kAbsent, kAllowed, kForbidden };

// Column i of held goes to statements[i] in GetEngineRegistries, so the column order has to match
// the order of the registries in CCompilerRegistries.
struct CStatementRow {
  const char* word;
  // kAbsent is the enum's zero value: a row written with too few entries still compiles and leaves
  // the word unknown to the last registries.
  EHeld held[4];  // statement registries 1 (motion), 2 (method), 3 (constructor), 4 (function)
};

constexpr EHeld A = kAllowed;
constexpr EHeld F = kForbidden;
constexpr EHeld N = kAbsent;

// No entry here is N, so every registry holds each of these words, and a misplaced one is a syntax
// error instead of passing on to the next reading of the line. For example "far_call" {A, F, F, F}
// compiles in a motion and raises in a method, while "return" {A, A, F, A} raises only in a
// constructor.
constexpr CStatementRow kStatements[] = {
    {"call", {A, A, F, F}},   {"far_call", {A, F, F, F}}, {"return", {A, A, F, A}},
    {"quit", {A, A, F, F}},   {"finish", {A, A, F, F}},   {"if", {A, A, A, A}},
    {"for", {A, A, A, A}},    {"while", {A, A, A, A}},    {"do", {A, A, A, A}},
    {"switch", {A, A, A, A}}, {"break", {A, A, A, A}},    {"continue", {A, A, A, A}},
    {"select", {A, F, F, F}}, {"operate", {A, A, A, F}},  {"ready", {A, F, F, F}},
    {"wait", {A, A, F, F}},   {"unpass", {A, F, F, F}},   {"pass", {A, F, F, F}},
    {"label", {A, F, F, F}},  {"WaitKey", {A, F, F, F}},
};

// Laid out like CStatementRow but with three columns, since functions have no command registry.
struct CCommandRow {
  const char* name;
  EHeld held[3];  // command registries 1 (motion), 2 (method), 3 (constructor)
};

// Motions and methods allow every command but the three "Log" names, which only a game's own
// registries handle. Constructors allow the creation commands (but "CreateSnapshot"),
// "SoundLoad" and "Trace", know the rest, and do not hold "Blur" and "Wait" at all.
constexpr CCommandRow kCommands[] = {
    {"CreateNode", {A, A, A}},
    {"CreateColor", {A, A, A}},
    {"CreateImage", {A, A, A}},
    {"CreateText", {A, A, A}},
    {"CreateBalloon", {A, A, A}},
    {"CreateFrame", {A, A, A}},
    {"CreateOutline", {A, A, A}},
    {"CreateLine", {A, A, A}},
    {"CreateWindow", {A, A, A}},
    {"CreateBuffer", {A, A, A}},
    {"CreateMask", {A, A, A}},
    {"CreateMovie", {A, A, A}},
    {"CreateAnimation", {A, A, A}},
    {"CreateAnimationEx", {A, A, A}},
    {"CreateAnimationEx2", {A, A, A}},
    {"CreateEffect", {A, A, A}},
    {"Create3DStage", {A, A, A}},
    {"Create3DNode", {A, A, A}},
    {"Create3DModel", {A, A, A}},
    {"Create3DImage", {A, A, A}},
    {"Create3DObject", {A, A, A}},
    {"Create3DButton", {A, A, A}},
    {"Create3DColor", {A, A, A}},
    {"Create3DAnimation", {A, A, A}},
    {"Create3DNumber", {A, A, A}},
    {"CreateHit", {A, A, A}},
    {"CreateDynamicText", {A, A, A}},
    {"CreateObject", {A, A, A}},
    {"CreateButton", {A, A, A}},
    {"CreateButtonEx", {A, A, A}},
    {"CreateScrollBar", {A, A, A}},
    {"CreateSlider", {A, A, A}},
    {"CreateEdit", {A, A, A}},
    {"CreateSubStage", {A, A, A}},
    {"CreateSnapshot", {A, A, F}},
    {"CreateNumber", {A, A, A}},
    {"CreateCopy", {A, A, A}},
    {"Enter", {A, A, F}},
    {"Exit", {A, A, F}},
    {"Delete", {A, A, F}},
    {"Move", {A, A, F}},
    {"Zoom", {A, A, F}},
    {"Rotate", {A, A, F}},
    {"RotateDirective", {A, A, F}},
    {"Opaque", {A, A, F}},
    {"Shake", {A, A, F}},
    {"MoveShake", {A, A, F}},
    {"MoveHermite", {A, A, F}},
    {"MoveBezier", {A, A, F}},
    {"MoveBSpline", {A, A, F}},
    {"MoveHoming", {A, A, F}},
    {"Color", {A, A, F}},
    {"Tempo", {A, A, F}},
    {"SetHitMode", {A, A, F}},
    {"SetDepth", {A, A, F}},
    {"SetBlend", {A, A, F}},
    {"SetSampling", {A, A, F}},
    {"SetFlip", {A, A, F}},
    {"SetOrigin", {A, A, F}},
    {"Rename", {A, A, F}},
    {"Request", {A, A, F}},
    {"Lock", {A, A, F}},
    {"Unlock", {A, A, F}},
    {"Transform", {A, A, F}},
    {"Transit", {A, A, F}},
    {"UniversalTransit", {A, A, F}},
    {"MapTransform", {A, A, F}},
    {"Blur", {A, A, N}},
    {"SoundLoad", {A, A, A}},
    {"SoundPlay", {A, A, F}},
    {"SoundSyncPlay", {A, A, F}},
    {"SoundUnsync", {A, A, F}},
    {"SoundStop", {A, A, F}},
    {"SoundClear", {A, A, F}},
    {"SoundPause", {A, A, F}},
    {"SoundResume", {A, A, F}},
    {"SoundVolume", {A, A, F}},
    {"SoundPan", {A, A, F}},
    {"SoundFrequency", {A, A, F}},
    {"SoundFlow", {A, A, F}},
    {"System", {A, A, F}},
    {"Draw", {A, A, F}},
    {"Trace", {A, A, A}},
    {"SetSource", {A, A, F}},
    {"SetChip", {A, A, F}},
    {"FlipDirection", {A, A, F}},
    {"Move3D", {A, A, F}},
    {"Zoom3D", {A, A, F}},
    {"Rotate3D", {A, A, F}},
    {"TextAdd", {A, A, F}},
    {"TextClear", {A, A, F}},
    {"Focus", {A, A, F}},
    {"SetControlGroup", {A, A, F}},
    {"PushControlGroup", {A, A, F}},
    {"PopControlGroup", {A, A, F}},
    {"WaitDecor", {A, A, F}},
    {"WaitSound", {A, A, F}},
    {"Wait", {A, A, N}},
    {"LogTitle", {N, N, F}},
    {"LogSentence", {N, N, F}},
    {"LogVoice", {N, N, F}},
};

// The handlers the compiler brings itself: every statement, and the wait commands.
struct CStatementBinding {
  const char* word;
  // A plain function pointer keeps the table constexpr; it becomes a std::function when
  // StatementBindings assigns it to a cell.
  void (*handler)(CScriptCompiler&, CTokenSource&, CCodeBlock&);
};
// Each word needs an A in some row of kStatements, because only those words get a cell to assign
// to. The order of the entries does not matter.
constexpr CStatementBinding kEngineStatements[] = {
    {"if", CompileIfStatement},
    {"while", CompileWhileStatement},
    {"do", CompileDoStatement},
    {"for", CompileForStatement},
    {"switch", CompileSwitchStatement},
    {"break", CompileBreakStatement},
    {"continue", CompileContinueStatement},
    {"call", CompileCallStatement},
    {"far_call", CompileFarCallStatement},
    {"return", CompileReturnStatement},
    {"quit", CompileQuitStatement},
    {"finish", CompileFinishStatement},
    {"label", CompileLabelStatement},
    {"operate", CompileOperateStatement},
    {"pass", CompilePassStatement},
    {"unpass", CompileUnpassStatement},
    {"wait", CompileWaitStatement},
    {"WaitKey", CompileWaitKeyStatement},
    {"select", CompileSelectStatement},
    {"ready", CompileReadyStatement},
};

struct CCommandBinding {
  const char* name;
  void (*handler)(CScriptCompiler&, CCommandInterface&, CCodeBlock&);
};
// Command names missing from this table start with an empty cell, apart from "CreateScrollBar",
// and raise the unbound-handler error until BindCommandHandler fills it.
constexpr CCommandBinding kEngineCommands[] = {
    {"WaitDecor", CompileWaitDecorCommand},
    {"WaitSound", CompileWaitSoundCommand},
    {"Wait", CompileWaitCommand},
};

// The handler cells, one per name that some registry allows, holding the compiler's own handlers
// from the start. "CreateScrollBar" is accepted and compiles to nothing.
template <class Handler>
using CBindings = std::map<std::string, Handler>;

// Builds the cells on the first call and returns the same map from then on. The registries keep
// pointers into it, so entries may change their value but must not be erased.
CBindings<CStatementHandler>& StatementBindings() {
  static CBindings<CStatementHandler> bindings = [] {
    CBindings<CStatementHandler> made;
    for (const CStatementRow& row : kStatements) {
      for (EHeld held : row.held) {
        // Indexing creates an empty handler the first time and finds the same cell for further
        // columns, so "if", allowed four times, still has one cell.
        if (held == kAllowed) made[row.word];
      }
    }
    // Runs after the cells exist; at() throws for a word that no row allows, where indexing would
    // add a cell that no registry points to.
    for (const CStatementBinding& binding : kEngineStatements)
      made.at(binding.word) = binding.handler;
    return made;
  }();
  return bindings;
}

// Works like StatementBindings. The three "Log" names are never allowed, so they get no cell and
// binding one of them is an internal error.
CBindings<CCommandHandler>& CommandBindings() {
  static CBindings<CCommandHandler> bindings = [] {
    CBindings<CCommandHandler> made;
    for (const CCommandRow& row : kCommands) {
      for (EHeld held : row.held) {
        if (held == kAllowed) made[row.name];
      }
    }
    // A lambda with an empty body still counts as a bound handler, so Dispatch runs it and returns
    // kDispatchDone; an empty cell would raise instead.
    made["CreateScrollBar"] = [](CScriptCompiler&, CCommandInterface&, CCodeBlock&) {};
    for (const CCommandBinding& binding : kEngineCommands) made.at(binding.name) = binding.handler;
    return made;
  }();
  return bindings;
}

// Puts one table entry into one registry. kAbsent matches neither test and leaves the name out,
// which makes Dispatch answer kDispatchNotHeld, as for "Wait" in a constructor.
template <class Handler>
void Enter(CHandlerRegistry<Handler>& registry, const char* name, EHeld held,
           const CBindings<Handler>& cells) {
  // The registry stores the cell's address, not the handler. A std::map does not move its
  // elements, so the pointer stays good and a later binding is seen at the next dispatch.
  if (held == kAllowed) registry.Allow(name, &cells.at(name));
  if (held == kForbidden) registry.Forbid(name);
}

// Shared by both Bind functions: changes the handler inside the existing cell, so every registry
// that points to it follows at once.
template <class Handler>
Handler Bind(CBindings<Handler>& bindings, const std::string& name, Handler handler) {
  const auto found = bindings.find(name);
  // The raise must not return, since found is the end iterator here and the swap below
  // dereferences it.
  if (found == bindings.end())
    RaiseScriptInternalError(kCompilerDispatchFileId, kLineUnknownBinding);
  // After the swap the by-value parameter holds the previous handler, which is what the caller
  // gets back.
  std::swap(found->second, handler);
  return handler;
}

}  // namespace

// Handlers may be bound before or after the first call. The cell maps finish construction while
// this static is being built, so they are destroyed after it and outlive the registries' pointers.
const CCompilerRegistries& GetEngineRegistries() {
  static const CCompilerRegistries registries = [] {
    CCompilerRegistries made;
    for (const CStatementRow& row : kStatements) {
      for (int i = 0; i < 4; ++i)
        Enter(made.statements[i], row.word, row.held[i], StatementBindings());
    }
    for (const CCommandRow& row : kCommands) {
      for (int i = 0; i < 3; ++i) Enter(made.commands[i], row.name, row.held[i], CommandBindings());
    }
    return made;
  }();
  return registries;
}

// One call serves all registries that allow the name: "CreateNode" is bound once for motions,
// methods and constructors.
CCommandHandler BindCommandHandler(const std::string& name, CCommandHandler handler) {
  return Bind(CommandBindings(), name, std::move(handler));
}

// Every statement word starts with the compiler's own handler, so the first binding returns that
// one, and binding it again restores it.
CStatementHandler BindStatementHandler(const std::string& word, CStatementHandler handler) {
  return Bind(StatementBindings(), word, std::move(handler));
}
