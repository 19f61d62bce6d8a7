#include "program/program.h"

#include <cstdio>
#include <filesystem>

#include "foundation/exception.h"
#include "foundation/file_path.h"
#include "foundation/file_system.h"
#include "foundation/text_encoding.h"
#include "game/game_application.h"
#include "platform/console_backend.h"
#include "platform/headless/headless_platform.h"
#include "platform/platform.h"
#include "platform/sdl/sdl_platform.h"
#include "program/engine_libraries.h"
#include "program/run_options.h"
#include "program/run_session.h"

namespace {

constexpr int kUsageError = 2;
constexpr int kNoWindow = 3;
constexpr int kGameFailed = 4;

// The session, with the test's hook run first.
class CHookedSession : public CRunSession {
 public:
  CHookedSession(const CRunOptions& options, const CProgramHooks& hooks)
      : CRunSession(options), m_hooks(hooks) {}
  void BeforeFrame(int frame) override {
    if (m_hooks.beforeFrame) m_hooks.beforeFrame(frame);
    CRunSession::BeforeFrame(frame);
  }

 private:
  const CProgramHooks& m_hooks;
};

// An OS folder as the engine names it: Shift-JIS with a final separator.
std::string InternalFolder(const std::filesystem::path& folder) {
  std::string name = ShiftJisFromUtf8(folder.string());
  if (name.empty() || (name.back() != '/' && name.back() != '\\')) name += '\\';
  return name;
}

// An engine folder name as the OS names it.
std::string OsFolder(const std::string& internal) {
  std::string name = Utf8FromShiftJis(internal);
  for (char& c : name)
    if (c == '\\') c = '/';
  return name;
}

// The data folder exists and holds a game: its title archive, or the folder the archive packs.
bool CheckDataFolder(const std::string& dataFolder, std::string& error) {
  namespace fs = std::filesystem;
  std::error_code failed;
  if (!fs::is_directory(dataFolder, failed)) {
    error = "the data folder " + dataFolder + " does not exist (--data DIR names another)";
    return false;
  }
  if (!PlainFileExists(CFilePath("General\\Title.dat")) &&
      !fs::is_directory(OsPathOf(CFilePath("General\\Title")), failed)) {
    error = "the data folder " + dataFolder +
            " holds no game: General/Title.dat is missing (--data DIR names another folder)";
    return false;
  }
  return true;
}

// The data folder becomes the base of every relative name; the player's data goes to the
// UserData folder chosen for it. False with the reason when the data folder holds no game.
bool PlaceFolders(const CRunOptions& options, std::string& error) {
  namespace fs = std::filesystem;
  if (!options.dataFolder.empty())
    SetBaseDirectory(InternalFolder(fs::absolute(options.dataFolder).lexically_normal()));
  const std::string dataFolder = OsFolder(GetBaseDirectory());
  if (!CheckDataFolder(dataFolder, error)) return false;
  const std::string userData = ChooseUserDataFolder(dataFolder, options.userDataFolder);
  const fs::path beside = (fs::path(dataFolder) / "UserData").lexically_normal();
  std::error_code ignored;
  if (fs::absolute(userData).lexically_normal() == beside) {
    SetFolderRedirect(CFilePath(), std::string());
    return true;
  }
  fs::create_directories(fs::path(userData).parent_path(), ignored);
  SetFolderRedirect(CFilePath("UserData"), fs::absolute(userData).lexically_normal().string());
  return true;
}

}  // namespace

int RunVelmora(const std::vector<std::string>& arguments, const CProgramHooks& hooks) {
  CRunOptions options;
  std::string error;
  if (!ParseRunOptions(arguments, options, error)) {
    std::fprintf(stderr, "velmora: %s\n%s", error.c_str(), RunOptionsUsage());
    return kUsageError;
  }
  if (options.help) {
    std::fputs(RunOptionsUsage(), stdout);
    return 0;
  }
  if (!PlaceFolders(options, error)) {
    std::fprintf(stderr, "velmora: %s\n", error.c_str());
    return kUsageError;
  }

  const bool headless = options.headless || !options.replayFile.empty();
  platform::CConsoleMessageBoxes consoleBoxes;
  if (headless) {
    platform::headless::InstallHeadless();
    if (hooks.consoleBoxes) {
      platform::Services services{&consoleBoxes, &platform::Clock(), &platform::Windows(),
                                  &platform::InputMethods(), &platform::Launcher()};
      platform::InstallServices(services);
    }
  } else if (!platform::sdl::InstallSdl(error)) {
    std::fprintf(stderr, "velmora: cannot open the window: %s; run it with --headless --frames N\n",
                 error.c_str());
    return kUsageError;
  }
  if (hooks.afterInstall) hooks.afterInstall();

  InstallEngineLibraries();
  CHookedSession session(options, hooks);
  if (!session.Load(error)) {
    std::fprintf(stderr, "velmora: %s\n", error.c_str());
    return kUsageError;
  }
  int code = 0;
  {
    CGameShell shell(&session);
    session.Attach(shell);
    int shellResult = CWindowApp::kRunDone;
    try {
      shellResult = shell.Run();
    } catch (const CException&) {
      // The player refused to go on at start-up; the box said why.
      shellResult = CWindowApp::kRunStartupRefused;
    }
    std::string report;
    const int sessionResult = session.Finish(report);
    if (!report.empty()) std::fprintf(stderr, "velmora: %s\n", report.c_str());
    if (shellResult != CWindowApp::kRunDone) {
      code = kNoWindow;
    } else if (shell.GetApplicationResult() < 0) {
      code = kGameFailed;
    } else if (shell.GetApplicationResult() > 0) {
      code = shell.GetApplicationResult();
    } else {
      code = sessionResult;
    }
  }
  if (!headless) platform::sdl::ShutdownSdl();
  return code;
}
