#include "bench/game/demo_screens.h"

#include <chrono>
#include <ctime>
#include <filesystem>
#include <functional>
#include <typeinfo>

#include "app/application.h"
#include "app/shared_data.h"
#include "bench/game/long_log_play.h"
#include "decor/core/script_stage.h"
#include "decor/core/stage_manager.h"
#include "foundation/exception.h"
#include "foundation/file_path.h"
#include "foundation/file_system.h"
#include "foundation/os_folders.h"
#include "foundation/text_encoding.h"
#include "game/backlog/backlog_stage.h"
#include "game/data/play_data.h"
#include "game/data/save_files.h"
#include "game/gallery/gallery_stage.h"
#include "game/gallery/image_view_stage.h"
#include "game/game_application.h"
#include "game/hide/hide_stage.h"
#include "game/play/play_stage.h"
#include "game/saveload/save_load_stage.h"
#include "game/title/title_stage.h"
#include "platform/headless/headless_platform.h"
#include "platform/input_events.h"
#include "platform/platform.h"
#include "script/values/variable.h"

namespace demo_screens {

namespace {

using Clock = std::chrono::steady_clock;

// Frames of the screen under a screen before its command comes (the opening's fades are over, a
// line is typed), frames a screen shows before it is closed (its entrance is over), and the most
// frames a screen may take to show.
constexpr int kSettleFrames = 90;
constexpr int kShownFrames = 45;
constexpr int kMostFrames = 600;

template <typename TStage>
TStage* Current(CApplication& application) {
  return dynamic_cast<TStage*>(application.GetStageManager().GetCurrentStage());
}

// A button pressed and released over the middle of the picture, as a player closes a screen that
// takes no command.
void Click(platform::headless::CHeadlessPlatform& headless, platform::MouseButton button) {
  platform::InputEvent down;
  down.kind = platform::InputEventKind::ButtonDown;
  down.button = button;
  down.x = 400;
  down.y = 300;
  platform::InputEvent up = down;
  up.kind = platform::InputEventKind::ButtonUp;
  headless.windows.Inject(platform::Windows().MainWindow(), {down, up});
}

// One screen opened once: when the screen under it is ready, its command; shown once the screen
// is open; then closed, and the run waits until `back` holds again.
struct SOpening {
  const char* row;
  std::function<bool(CApplication&)> ready;
  std::function<void(CApplication&)> command;
  std::function<bool(CApplication&)> shown;
  std::function<void(CApplication&)> close;
  // Where the command itself notes the moment the screen showed (a modal dialog); null: the
  // frame's end once `shown` holds.
  const Clock::time_point* shownAt = nullptr;
};

// Works the openings in order, one frame at a time, and keeps their times.
class CScreensObserver : public CFrameObserver {
 public:
  CScreensObserver(std::vector<SOpening> openings, std::map<std::string, CScreenTimes>& times,
                   std::map<std::string, std::string>& errors)
      : m_openings(std::move(openings)), m_times(times), m_errors(errors) {}

  CApplication* application = nullptr;

  void BeforeFrame(int) override {
    if (application == nullptr || m_next >= m_openings.size()) return;
    SOpening& opening = m_openings[m_next];
    ++m_waited;
    if (m_phase == EPhase::kWaiting) {
      if (!opening.ready(*application)) {
        m_settled = 0;
        return;
      }
      if (++m_settled < kSettleFrames) return;
      m_phase = EPhase::kOpening;
      m_waited = 0;
      m_start = Clock::now();
      m_startProcessor = ProcessorSeconds();
      opening.command(*application);
    } else if (m_phase == EPhase::kShown) {
      // The screen's entrance runs its course before the player closes it.
      if (++m_settled < kShownFrames) return;
      opening.close(*application);
      ++m_next;
      m_phase = EPhase::kWaiting;
      m_settled = 0;
      m_waited = 0;
    }
  }

  bool AfterFrame(int, const CSurface&) override {
    if (application == nullptr) return true;
    if (m_next >= m_openings.size()) return false;
    SOpening& opening = m_openings[m_next];
    if (m_phase == EPhase::kOpening && opening.shown(*application)) {
      CScreenTimes& times = m_times[opening.row];
      const Clock::time_point end = opening.shownAt != nullptr ? *opening.shownAt : Clock::now();
      times.milliseconds.push_back(
          std::chrono::duration<double, std::milli>(end - m_start).count());
      times.frames.push_back(m_waited + 1);
      times.processorMilliseconds.push_back((ProcessorSeconds() - m_startProcessor) * 1e3);
      m_phase = EPhase::kShown;
      m_settled = 0;
      return true;
    }
    if (m_waited > kMostFrames) {
      // A screen that did not show, or whose screen under it never came: noted, and the run goes
      // on with the next opening (which may wait in vain in turn).
      std::string& error = m_errors[opening.row];
      if (error.empty()) {
        error = m_phase == EPhase::kOpening ? "did not show" : "could not be reached";
        if (CStageBase* stage = application->GetStageManager().GetCurrentStage()) {
          const auto* script = dynamic_cast<const CScriptStage*>(stage);
          error += std::string(" (the current screen: ") + typeid(*stage).name() + ", state " +
                   std::to_string(script != nullptr ? script->GetState() : -1) + ")";
        }
      }
      ++m_next;
      m_phase = EPhase::kWaiting;
      m_settled = 0;
      m_waited = 0;
    }
    return true;
  }

 private:
  enum class EPhase { kWaiting, kOpening, kShown };

  std::vector<SOpening> m_openings;
  std::map<std::string, CScreenTimes>& m_times;
  std::map<std::string, std::string>& m_errors;
  size_t m_next = 0;
  EPhase m_phase = EPhase::kWaiting;
  int m_settled = 0;
  int m_waited = 0;
  Clock::time_point m_start;
  double m_startProcessor = 0;
};

class CScreensShell : public CGameShell {
 public:
  explicit CScreensShell(CScreensObserver& observer) : m_observer(observer) {
    SetFrameObserver(&observer);
  }

 protected:
  void RunBody() override {
    try {
      CGameApplication application;
      m_observer.application = &application;
      application.Run();
    } catch (const std::exception& failure) {
      // The game's own boxes said why (recorded by the headless backend).
      failed = true;
    } catch (const CException& failure) {
      failed = true;
    }
    m_observer.application = nullptr;
  }

 public:
  bool failed = false;

 private:
  CScreensObserver& m_observer;
};

bool TitleMenuShown(CApplication& application) {
  const CTitleStage* title = Current<CTitleStage>(application);
  return title != nullptr && title->GetPhase() == CTitleStage::kPhaseMenu;
}

bool Reading(CApplication& application) {
  const CPlayStage* play = Current<CPlayStage>(application);
  return play != nullptr && play->GetState() == kPlayReading;
}

bool GalleryOnCGPage(CApplication& application) {
  const CGalleryStage* gallery = Current<CGalleryStage>(application);
  return gallery != nullptr && gallery->GetState() == CGalleryStage::kStateCG;
}

// The command to the current screen, as its layout's buttons send it.
std::function<void(CApplication&)> Send(const char* name, int number = -1) {
  return [name, number](CApplication& application) {
    CCommandValue command(name);
    if (number >= 0) command.AddIntParam("number", number);
    if (CGameStage* stage = Current<CGameStage>(application)) stage->OnAction(command);
  };
}

template <typename TStage>
std::function<bool(CApplication&)> Shows() {
  return [](CApplication& application) { return Current<TStage>(application) != nullptr; };
}

// The openings of one run: the gallery and a CG in its image view from the title, `openings`
// times, then the play, and each of the play screen's screens `openings` times.
std::vector<SOpening> Openings(int openings, platform::headless::CHeadlessPlatform& headless,
                               Clock::time_point& dialogShown) {
  const auto rightClick = [&headless](CApplication&) {
    Click(headless, platform::MouseButton::Right);
  };
  // The hide screen takes the right button for hiding the frame too: the left one leaves it.
  const auto leftClick = [&headless](CApplication&) {
    Click(headless, platform::MouseButton::Left);
  };
  const auto unlockCGs = [](CApplication& application) {
    // The endings' flags, so that the gallery's CGs are open.
    for (const char* flag : {"EndingA", "EndingB"}) {
      if (CVariable* variable = SharedData().FindShareVariable(flag))
        variable->GetValue().SetInt(1);
    }
    Send("Gallery")(application);
  };
  std::vector<SOpening> list;
  for (int i = 0; i < openings; ++i) {
    list.push_back({"gallery", TitleMenuShown, unlockCGs, Shows<CGalleryStage>(), [](auto&) {}});
    list.push_back(
        {"image view", GalleryOnCGPage, Send("Panel", 0), Shows<CImageViewStage>(), rightClick});
    // Back to the title: the gallery left when its CG page is back.
    list.push_back({"", GalleryOnCGPage, Send("Exit"), TitleMenuShown, [](auto&) {}});
  }
  list.push_back({"play", TitleMenuShown, Send("Start"), Shows<CPlayStage>(), [](auto&) {}});
  for (int i = 0; i < openings; ++i) {
    list.push_back({"quick menu", Reading, Send("QuickMenu"),
                    [](CApplication& application) {
                      const CPlayStage* play = Current<CPlayStage>(application);
                      return play != nullptr && play->GetState() != kPlayReading &&
                             play->GetState() != 1;
                    },
                    Send("Cancel")});
    list.push_back({"history", Reading, Send("BackLog"), Shows<CBackLogStage>(), Send("Exit")});
    list.push_back({"hide", Reading, Send("HideText"), Shows<CHideStage>(), leftClick});
    list.push_back({"save/load", Reading, Send("Save"), Shows<CSaveLoadStage>(), Send("Exit")});
    // The dialog runs modally inside the command: it is shown when the headless driver takes it.
    list.push_back({"settings", Reading,
                    [&headless, &dialogShown](CApplication& application) {
                      dialogShown = Clock::time_point();
                      headless.dialogs.QueueDialog([&dialogShown](platform::headless::CDialogRun&) {
                        dialogShown = Clock::now();
                      });
                      application.RunSettingsDialog();
                    },
                    [&dialogShown](CApplication&) { return dialogShown != Clock::time_point(); },
                    [](auto&) {}, &dialogShown});
  }
  // The rows without a name only lead to the next.
  return list;
}

}  // namespace

double ProcessorSeconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

std::map<std::string, CScreenTimes> MeasureScreens(const std::string& dataFolder,
                                                   const std::string& userDataFolder, int openings,
                                                   const CSavedPlays& saves,
                                                   std::map<std::string, std::string>& errors) {
  namespace fs = std::filesystem;
  std::map<std::string, CScreenTimes> times;
  platform::headless::CHeadlessPlatform& headless = platform::headless::InstallHeadless();
  std::error_code ignored;
  fs::remove_all(userDataFolder, ignored);
  fs::create_directories(userDataFolder, ignored);
  SetBaseDirectory(InternalFolderOf(fs::absolute(dataFolder).lexically_normal().string() + "/"));
  SetFolderRedirect(CFilePath("UserData"),
                    fs::absolute(userDataFolder).lexically_normal().string());
  for (int slot = 0; slot < saves.savedPlays; ++slot) {
    CPlayData play(false);
    bench_plays::FillLog(play, saves.logEntries);
    play.GetCurrent().title = "Day " + std::to_string(slot + 1);
    play.BeginScene();
    play.GetThumbnail().FillRect(0xFF000000u | static_cast<uint32_t>(slot * 0x0A0703), nullptr);
    if (play.Save(GetSlotFileName(slot)) != 0) errors["save/load"] = "the saves cannot be made";
  }

  Clock::time_point dialogShown;
  CScreensObserver observer(Openings(openings, headless, dialogShown), times, errors);
  CScreensShell shell(observer);
  if (shell.Run() != CWindowApp::kRunDone || shell.failed) {
    std::string boxes;
    for (const auto& box : headless.messageBoxes.Shown())
      boxes += " [" + Utf8FromShiftJis(box.caption) + ": " + Utf8FromShiftJis(box.text) + "]";
    errors["the run"] = "ended by an error" + boxes;
  }
  SetFolderRedirect(CFilePath(), std::string());
  times.erase("");
  errors.erase("");
  return times;
}

}  // namespace demo_screens
