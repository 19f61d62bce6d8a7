/*
 * Offers the backend's functions as one constant table, reached through a C-linkage symbol so that
 * its name stays unmangled for lookup.
 */
#include "platform/sdl/sdl_module.h"

#include "platform/sdl/sdl_platform.h"

namespace {

const platform::sdl::SdlModuleEntry kEntry = {
    platform::sdl::kSdlModuleVersion,
    platform::sdl::InstallSdl,
    platform::sdl::ShutdownSdl,
    platform::sdl::IgnorePlayerInput,
    platform::sdl::SetDisplayLostHandler,
};

}  // namespace

extern "C" const platform::sdl::SdlModuleEntry*
VelmoraSdlModule() {
  return &kEntry;
}
