#include "program/program.h"

#include <signal.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <new>
#include <optional>

#include "foundation/error_dialogs.h"
#include "foundation/exception.h"
#include "foundation/file_path.h"
#include "foundation/file_system.h"
#include "foundation/instance_guard.h"
#include "foundation/os_folders.h"
#include "game/game_application.h"
#include "game/game_layer.h"
#include "platform/console_backend.h"
#include "platform/headless/headless_platform.h"
#include "platform/message_queue.h"
#include "platform/platform.h"
#include "program/engine_libraries.h"
#include "program/run_options.h"
#include "program/run_session.h"
#include "program/window_backend.h"

namespace {

constexpr int kUsageError = 2;
constexpr int kNoWindow = 3;
constexpr int kGameFailed = 4;
constexpr int kDataNotSaved = 5;

// SIGTERM, SIGINT or SIGHUP arrived: the platform's one stop flag, which the headless backend
// turns into the session's end at its next poll of events, and after which every failed write is
// told on standard error.
void NoteStopSignal(int) { platform::NoteStopSignalled(); }

// The signals that end a run as the end of the session does: a log-out or a service manager
// (SIGTERM), Ctrl+C (SIGINT), the terminal the program was started from closing (SIGHUP).
sigset_t StopSignalSet() {
  sigset_t stops;
  sigemptyset(&stops);
  sigaddset(&stops, SIGTERM);
  sigaddset(&stops, SIGINT);
  sigaddset(&stops, SIGHUP);
  return stops;
}

// For its lifetime, the stop signals end a headless run as they end a run in the window (where
// they arrive as the end of the session): the earlier handlers come back afterwards. The signals
// are let through from then on.
class CStopSignals {
 public:
  CStopSignals() {
    platform::ForgetStopSignal();
    struct sigaction action {};
    action.sa_handler = NoteStopSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGTERM, &action, &m_term);
    sigaction(SIGINT, &action, &m_interrupt);
    sigaction(SIGHUP, &action, &m_hangUp);
    // A signal held back since before the run began arrives now, and ends the run as any other.
    const sigset_t stops = StopSignalSet();
    pthread_sigmask(SIG_UNBLOCK, &stops, nullptr);
  }
  ~CStopSignals() {
    sigaction(SIGTERM, &m_term, nullptr);
    sigaction(SIGINT, &m_interrupt, nullptr);
    sigaction(SIGHUP, &m_hangUp, nullptr);
  }
  CStopSignals(const CStopSignals&) = delete;
  CStopSignals& operator=(const CStopSignals&) = delete;

 private:
  struct sigaction m_term {};
  struct sigaction m_interrupt {};
  struct sigaction m_hangUp {};
};

// In the window SIGHUP ends the session as SIGTERM does: the window's backend takes SIGTERM.
void ForwardHangUp(int) { std::raise(SIGTERM); }

// The window's backend, which takes SIGTERM and SIGINT as the end of the session when it finds
// their default handlers: ours give way to it with the signals held back meanwhile (while its
// module loads, too), SIGHUP is passed on to it as SIGTERM, and a signal that came before
// reaches the backend's handler once it is there.
bool InstallSdlKeepingStops(std::optional<CStopSignals>& stopSignals, std::string& error) {
  const sigset_t stops = StopSignalSet();
  sigset_t before;
  pthread_sigmask(SIG_BLOCK, &stops, &before);
  const bool signalled = platform::IsStopSignalled();
  stopSignals.reset();
  const bool installed = InstallWindowBackend(error);
  if (installed) {
    struct sigaction forward {};
    forward.sa_handler = ForwardHangUp;
    sigemptyset(&forward.sa_mask);
    sigaction(SIGHUP, &forward, nullptr);
  }
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
  if (signalled && installed) std::raise(SIGTERM);
  return installed;
}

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
  if (!options.dataFolder.empty()) {
    SetBaseDirectory(
        InternalFolderOf(fs::absolute(options.dataFolder).lexically_normal().string()));
  } else if (CFilePath program; GetModuleFilePath(program) == 0) {
    // The program's folder, which holds the game's data, is where the system says the program
    // lies.
    const std::string reason = std::strerror(errno);
    error =
        "cannot find the program's folder, where the game's data lies (/proc/self/exe: " + reason +
        "); --data DIR names the data folder";
    return false;
  }
  std::string dataFolder = ResolveOsPath(GetBaseDirectory());
  if (dataFolder.empty() || dataFolder.back() != '/') dataFolder += '/';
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

// The instance guard's name for a UserData folder: its absolute, normal path.
std::string InstanceKeyOf(const std::string& userDataFolder) {
  return std::filesystem::absolute(userDataFolder).lexically_normal().string();
}

// What the run was asked to make or compare besides the play: null when nothing.
const char* AskedWork(const CRunOptions& options) {
  if (!options.replayFile.empty()) return "the replay";
  if (!options.recordFile.empty()) return "the recording";
  if (!options.frameHashesFile.empty()) return "the frame hashes";
  if (!options.captureFolder.empty()) return "the capture";
  return nullptr;
}

// Gives the display's loss its plain end as it goes: the exit code it holds then.
struct CDisplayLostEnd {
  ~CDisplayLostEnd() { SetWindowDisplayLostHandler(nullptr, code); }
  int code = kGameFailed;
};

// The exit code of a run from the shell's result, the application's and the session's (the
// record, replay and output files), and what was reported along the way.
int EndCode(int shellResult, int applicationResult, int sessionResult) {
  int code = 0;
  if (shellResult != CWindowApp::kRunDone) {
    code = kNoWindow;
  } else if (applicationResult < 0) {
    code = kGameFailed;
  } else if (applicationResult == CApplication::kStartupRefused) {
    code = CApplication::kStartupRefused;
  } else if (applicationResult > 0) {
    // The end-of-session save failed (its box said so).
    code = kDataNotSaved;
  } else {
    code = sessionResult;
  }
  // A run that reported an error along the way, and went on, does not end as a clean one: with 5
  // when a file of the player's data stands unsaved at the end (a write that failed and was not
  // made good by a later one), otherwise with 4 (a report it could not write among them).
  if (code == 0 && HasFailedToSave()) {
    code = kDataNotSaved;
  } else if (code == 0 && HasShownErrorBox()) {
    code = kGameFailed;
  }
  return code;
}

// A run whose player's data was not saved says so on standard error, naming the first of the
// player's files that stands unsaved: in the window its boxes are gone with it, and a silenced
// save error showed none. Answers the code.
int NameUnsavedData(int code) {
  if (code != kDataNotSaved) return code;
  const std::string& file = GetFirstFailedSave();
  std::fprintf(stderr, "velmora: the player's data was not saved: %s\n",
               file.empty() ? "the end-of-session save failed"
                            : ("cannot write " + file).c_str());
  return code;
}

// RunVelmora without its guard against running out of memory.
int RunGuarded(const std::vector<std::string>& arguments, const CProgramHooks& hooks) {
  // Before anything else: a stop signal that comes while the run starts ends it like a later one.
  std::optional<CStopSignals> stopSignals(std::in_place);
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

  const bool headless = options.headless || (!options.replayFile.empty() && !options.window);
  ResetErrorReportFlags();
  SetUnattended(headless);
  platform::CConsoleMessageBoxes consoleBoxes;
  if (headless) {
    platform::headless::InstallHeadless();
    if (hooks.consoleBoxes) {
      platform::Services services{&consoleBoxes, &platform::Clock(), &platform::Windows(),
                                  &platform::InputMethods(), &platform::Launcher()};
      platform::InstallServices(services);
    }
  } else if (!InstallSdlKeepingStops(stopSignals, error)) {
    std::fprintf(stderr, "velmora: cannot open the window: %s; run it with --headless --frames N\n",
                 error.c_str());
    return kUsageError;
  } else if (options.window) {
    // A replay's input is its record's: what the player does in the window is not taken.
    IgnoreWindowPlayerInput(true);
  }
  if (hooks.afterInstall) hooks.afterInstall();

  // One copy of the game at a time on a player's data: a second start brings the running copy's
  // window to the front and ends without a window of its own. The lock is held on the UserData
  // folder itself (made first when missing), so it leaves nothing behind. A run asked for a
  // record, a replay, hashes or captures has not done its work: it ends as a run that cannot be
  // made.
  const std::string userDataFolder = OsPathOf(CFilePath("UserData"));
  std::error_code unmade;
  std::filesystem::create_directory(userDataFolder, unmade);
  const CInstanceGuard guard(false, InstanceKeyOf(userDataFolder), userDataFolder);
  if (!guard.IsFirstInstance()) {
    if (!headless) ShutdownWindowBackend();
    const char* const asked = AskedWork(options);
    if (asked != nullptr) {
      std::fprintf(stderr,
                   "velmora: the game already runs on this UserData folder, and %s cannot run "
                   "beside it: end that game or name another folder with --user-data DIR\n",
                   asked);
      return kUsageError;
    }
    std::fputs(
        "velmora: the game already runs on this UserData folder; its window was brought "
        "to the front\n",
        stderr);
    return 0;
  }

  InstallEngineLibraries();
  ResetGameRunState();
  CHookedSession session(options, hooks);
  if (!session.Load(error)) {
    std::fprintf(stderr, "velmora: %s\n", error.c_str());
    return kUsageError;
  }
  int code = 0;
  {
    CGameShell shell;
    shell.SetFrameObserver(&session);
    session.Attach(shell);
    // The session's own code, once it has written its record and hashes.
    std::optional<int> sessionCode;
    const auto finishSession = [&session, &sessionCode] {
      if (!sessionCode) {
        std::string report;
        sessionCode = session.Finish(report);
        if (!report.empty()) std::fprintf(stderr, "velmora: %s\n", report.c_str());
      }
      return *sessionCode;
    };
    // Leaving the block, by its end or by an exception, the display's loss ends the run with the
    // code it has; the handler below uses the block's objects.
    CDisplayLostEnd lostEnd;
    if (!headless) {
      // The display's loss ends the run as the end of the session does: the game saves the
      // player's data (once: a session that ended already does not save again) and the run ends
      // with the code of any end. Before the game's loop began (the start-up check shows in the
      // window) nothing is loaded to be saved, and the end is the same but for the save. A
      // connection that broke before the window was made left none to lose: it could not be
      // made; a window destroyed by another program was made, even while its renderer was.
      SetWindowDisplayLostHandler(
          [&session, &finishSession, &shell](bool windowDestroyed) {
            const bool begun = session.HasBegun();
            const platform::WindowHandle window = platform::Windows().MainWindow();
            if (begun && window != nullptr) {
              platform::SendMessage(window, platform::WM_ENDSESSION, 1, 0);
              session.NoteEndAsked();
            }
            const int sessionResult = finishSession();
            // Made, the window may be lost while it is being shown, before it is the main one.
            if (!begun && !windowDestroyed && shell.GetMainWindow().GetHandle() == nullptr)
              return kNoWindow;
            return NameUnsavedData(EndCode(CWindowApp::kRunDone, 0, sessionResult));
          },
          kGameFailed);
    }
    const int shellResult = shell.RunShowingFailures();
    code = EndCode(shellResult, shell.GetApplicationResult(), finishSession());
    lostEnd.code = code;
  }
  if (!headless) ShutdownWindowBackend();
  return NameUnsavedData(code);
}

}  // namespace

int RunVelmora(const std::vector<std::string>& arguments, const CProgramHooks& hooks) {
  int code = kGameFailed;
  try {
    code = RunGuarded(arguments, hooks);
  } catch (const std::bad_alloc&) {
    // Past the game's own handler (which shows its box): the program's own reading and writing.
    std::fputs("velmora: out of memory\n", stderr);
  }
  // A stop signal was this run's: a later run in the process (a test's) starts without it.
  platform::ForgetStopSignal();
  return code;
}
