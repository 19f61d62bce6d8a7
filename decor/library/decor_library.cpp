#include "decor/library/decor_library.h"

#include "decor/core/library_lifetime.h"
#include "decor/core/stage.h"
#include "decor/library/animation/animation_registry.h"
#include "decor/library/color.h"

namespace {

void PurgeAnimations() { GetAnimationRegistry().Purge(); }

}  // namespace

void InstallDecorLibrary() {
  SetStageRootMaker(&MakeStageBackground);
  AddShutdownStep(&PurgeAnimations);
}
