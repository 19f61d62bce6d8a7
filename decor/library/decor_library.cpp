#include "decor/library/decor_library.h"

#include "decor/core/decor_bound.h"
#include "decor/core/library_lifetime.h"
#include "decor/core/stage.h"
#include "decor/library/animation/animation_registry.h"
#include "decor/library/color.h"
#include "raster/image_cache.h"

namespace {

void PurgeAnimations() { GetAnimationRegistry().Purge(); }

}  // namespace

void InstallDecorLibrary() {
  SetStageRootMaker(&MakeStageBackground);
  AddShutdownStep(&PurgeAnimations);
  // The pictures decors, their actions and models hold from the cache count in the bytes decors
  // hold, each once however many share it.
  GetImageCache().SetInUseAccount(&DecorBytes());
}
