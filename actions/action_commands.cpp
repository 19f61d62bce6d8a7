#include "actions/action_commands.h"

#include "actions/actions3d.h"
#include "actions/animation_commands.h"
#include "actions/blur_action.h"
#include "actions/context_commands.h"
#include "actions/control_commands.h"
#include "actions/create3d_commands.h"
#include "actions/create_commands.h"
#include "actions/curve_actions.h"
#include "actions/decor_state_commands.h"
#include "actions/enter_action.h"
#include "actions/map_transform_action.h"
#include "actions/move_action.h"
#include "actions/picture_create_commands.h"
#include "actions/position_actions.h"
#include "actions/script_context_commands.h"
#include "actions/text_create_commands.h"
#include "actions/transform_action.h"
#include "actions/transit_action.h"
#include "actions/tween_actions.h"
#include "actions/wait_key_action.h"
// SetOrigin.
#include "actions/origin_command.h"
// The speech balloon.
#include "actions/balloon_create_command.h"
// The DynamicText decor and the commands that feed it.
#include "actions/text_feed_commands.h"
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
    // The Button with its own state pictures, sound and order.
    {"CreateButtonEx", CompileCreateButtonExCommand},
    // The Slider.
    {"CreateSlider", CompileCreateSliderCommand},
    // The Edit box.
    {"CreateEdit", CompileCreateEditCommand},
    // The commands that change a decor's state at once, and the picture parameter objects.
    {"Delete", CompileDeleteCommand},
    {"Rename", CompileRenameCommand},
    {"Lock", CompileLockCommand},
    {"Unlock", CompileUnlockCommand},
    {"SetHitMode", CompileSetHitModeCommand},
    {"SetDepth", CompileSetDepthCommand},
    {"SetBlend", CompileSetBlendCommand},
    {"SetSampling", CompileSetSamplingCommand},
    {"SetFlip", CompileSetFlipCommand},
    {"SetSource", CompileSetSourceCommand},
    {"SetChip", CompileSetChipCommand},
    {"FlipDirection", CompileFlipDirectionCommand},
    // System and Trace, on the script's context.
    {"System", CompileSystemCommand},
    {"Trace", CompileTraceCommand},
    // The Create commands of the plain, picture and shape decors.
    {"CreateNode", CompileCreateNodeCommand},
    {"CreateColor", CompileCreateColorCommand},
    {"CreateWindow", CompileCreateWindowCommand},
    {"CreateBuffer", CompileCreateBufferCommand},
    {"CreateMask", CompileCreateMaskCommand},
    {"CreateLine", CompileCreateLineCommand},
    {"CreateMovie", CompileCreateMovieCommand},
    {"CreateNumber", CompileCreateNumberCommand},
    {"CreateCopy", CompileCreateCopyCommand},
    {"CreateSnapshot", CompileCreateSnapshotCommand},
    // The picture effects.
    {"Transform", CompileTransformCommand},
    {"Transit", CompileTransitCommand},
    {"UniversalTransit", CompileUniversalTransitCommand},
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
    // SetOrigin.
    {"SetOrigin", CompileSetOriginCommand},
    // The 3D actions.
    {"Move3D", CompileMove3DCommand},
    {"Zoom3D", CompileZoom3DCommand},
    {"Rotate3D", CompileRotate3DCommand},
    // The Create commands of the 3D stage and its decors.
    {"Create3DStage", CompileCreate3DStageCommand},
    {"Create3DNode", CompileCreate3DNodeCommand},
    {"Create3DImage", CompileCreate3DImageCommand},
    {"Create3DColor", CompileCreate3DColorCommand},
    {"Create3DModel", CompileCreate3DModelCommand},
    {"Create3DAnimation", CompileCreate3DAnimationCommand},
    {"Create3DNumber", CompileCreate3DNumberCommand},
    // The Create commands of the 3D script object and the 3D button.
    {"Create3DObject", CompileCreate3DObjectCommand},
    {"Create3DButton", CompileCreate3DButtonCommand},
    // The map warp and the blur, and the Create commands of frames and outlines.
    {"MapTransform", CompileMapTransformCommand},
    {"Blur", CompileBlurCommand},
    {"CreateFrame", CompileCreateFrameCommand},
    {"CreateOutline", CompileCreateOutlineCommand},
    // The Create command of the Text decor.
    {"CreateText", CompileCreateTextCommand},
    // The speech balloon.
    {"CreateBalloon", CompileCreateBalloonCommand},
    // The DynamicText decor and the commands that feed it.
    {"CreateDynamicText", CompileCreateDynamicTextCommand},
    {"TextAdd", CompileTextAddCommand},
    {"TextClear", CompileTextClearCommand},
    // Draw, which SoundSyncPlay also ends with.
    {"Draw", CompileDrawCommand},
};

}  // namespace

void InstallActions() {
  for (const CCommandBinding& binding : kCommands)
    BindCommandHandler(binding.name, binding.handler);
  static CActionWaitFactory factory;
  SetWaitActionFactory(&factory);
}
