#include "program/window_backend.h"

#include <dlfcn.h>
#include <unistd.h>

#include <utility>
#include <vector>

#include "platform/sdl/sdl_module.h"

namespace {

// The open module's table; null until the first window is asked for. The module stays loaded
// to the end of the process: SDL's threads and exit hooks may still run its code.
const platform::sdl::SdlModuleEntry* g_module = nullptr;

// The folder of the running program, with its closing '/'; empty when the system does not say.
std::string ProgramFolder() {
  std::vector<char> path(4096);
  const ssize_t length = readlink("/proc/self/exe", path.data(), path.size());
  if (length <= 0 || static_cast<size_t>(length) >= path.size()) return std::string();
  std::string folder(path.data(), static_cast<size_t>(length));
  return folder.substr(0, folder.rfind('/') + 1);
}

bool OpenModule(std::string& error) {
  if (g_module != nullptr) return true;
  const std::string file = ProgramFolder() + VELMORA_SDL_MODULE_FILE;
  void* module = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (module == nullptr) {
    error = std::string("the window's module does not load (") + dlerror() + ")";
    return false;
  }
  using Entry = const platform::sdl::SdlModuleEntry* (*)();
  const auto entry = reinterpret_cast<Entry>(dlsym(module, VELMORA_SDL_MODULE_ENTRY));
  const platform::sdl::SdlModuleEntry* table = entry != nullptr ? entry() : nullptr;
  if (table == nullptr || table->version != platform::sdl::kSdlModuleVersion) {
    error = file + " is not this program's window module";
    dlclose(module);
    return false;
  }
  g_module = table;
  return true;
}

}  // namespace

bool InstallWindowBackend(std::string& error) {
  return OpenModule(error) && g_module->install(error);
}

void ShutdownWindowBackend() {
  if (g_module != nullptr) g_module->shutdown();
}

void IgnoreWindowPlayerInput(bool ignore) {
  if (g_module != nullptr) g_module->ignorePlayerInput(ignore);
}

void SetWindowDisplayLostHandler(std::function<int(bool)> handler, int fallbackCode) {
  if (g_module != nullptr) g_module->setDisplayLostHandler(std::move(handler), fallbackCode);
}
