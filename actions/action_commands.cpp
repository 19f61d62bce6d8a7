#include "actions/action_commands.h"

#include "actions/animation_commands.h"
#include "actions/create_commands.h"
#include "actions/enter_action.h"
#include "actions/move_action.h"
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
};

}  // namespace

void RegisterActionCommands() {
  for (const CCommandBinding& binding : kCommands)
    BindCommandHandler(binding.name, binding.handler);
  static CActionWaitFactory factory;
  SetWaitActionFactory(&factory);
}
