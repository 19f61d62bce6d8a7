#include "actions/action_commands.h"

#include "actions/animation_commands.h"
#include "actions/context_commands.h"
#include "actions/control_commands.h"
#include "actions/create_commands.h"
#include "actions/curve_actions.h"
#include "actions/enter_action.h"
#include "actions/move_action.h"
#include "actions/position_actions.h"
#include "actions/tween_actions.h"
#include "actions/wait_key_action.h"
#include "script/compiler/handler_registry.h"

namespace {

struct CCommandBinding {
  const char* name;
  void (*handler)(CScriptCompiler&, CCommandInterface&, CCodeBlock&);
};
constexpr CCommandBinding kCommands[] = {
    {"CreateImage", CompileCreateImageCommand},
    {"CreateAnimation", CompileCreateAnimationCommand},
    {"CreateAnimationEx", CompileCreateAnimationExCommand},
    {"CreateAnimationEx2", CompileCreateAnimationEx2Command},
    {"CreateEffect", CompileCreateEffectCommand},
    {"Move", CompileMoveCommand},
    {"Enter", CompileEnterCommand},
    // The script-run and interactive decors, and the commands on the script's context.
    {"CreateObject", CompileCreateObjectCommand},
    {"CreateHit", CompileCreateHitCommand},
    {"CreateButton", CompileCreateButtonCommand},
    {"CreateSubStage", CompileCreateSubStageCommand},
    {"Request", CompileRequestCommand},
    {"Focus", CompileFocusCommand},
    {"SetControlGroup", CompileSetControlGroupCommand},
    {"PushControlGroup", CompilePushControlGroupCommand},
    {"PopControlGroup", CompilePopControlGroupCommand},
    // The tweens of scale, angle, opacity, colour and tempo.
    {"Zoom", CompileZoomCommand},
    {"Rotate", CompileRotateCommand},
    {"Opaque", CompileOpaqueCommand},
    {"Color", CompileColorCommand},
    {"Tempo", CompileTempoCommand},
    // The jittering, pursuing and direction-following motions.
    {"MoveShake", CompileMoveShakeCommand},
    {"Shake", CompileShakeCommand},
    {"MoveHoming", CompileMoveHomingCommand},
    {"RotateDirective", CompileRotateDirectiveCommand},
    // The hiding motion (Enter's animated presets are Enter's own).
    {"Exit", CompileExitCommand},
    // The curve moves.
    {"MoveHermite", CompileMoveHermiteCommand},
    {"MoveBezier", CompileMoveBezierCommand},
    {"MoveBSpline", CompileMoveBSplineCommand},
};

}  // namespace

void RegisterActionCommands() {
  for (const CCommandBinding& binding : kCommands)
    BindCommandHandler(binding.name, binding.handler);
  static CActionWaitFactory factory;
  SetWaitActionFactory(&factory);
}
