// Every way a run ends saves the player's share variables once and whole: the window's close
// button, SIGTERM, SIGHUP, the script's quit, both of the last at once, and the end of a headless
// run's frames. A save that fails part-way leaves the earlier file as it was, leaves no temporary
// file behind, and ends the run with code 5. The end is taken at the next frame however long a
// run of scenes the scene flow holds.

#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/shared_data.h"
#include "foundation/file_path.h"
#include "foundation/pack_archive.h"
#include "foundation/text_encoding.h"
#include "game/flow/scene_stage.h"
#include "game/stage/game_screens.h"
#include "platform/headless/headless_platform.h"
#include "platform/input_events.h"
#include "platform/platform.h"
#include "tests/program/demo_play.h"
#include "tests/program/long_flow_game.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/rename_counter.h"
#include "tests/support/temporary_folder.h"
#include "tools/pack_writer/pack_writer.h"

namespace fs = std::filesystem;

namespace {

// The game: two share variables, which its title sets at once and then keeps until the run ends.
constexpr const char* kDeclarations = "share int $Count = 0;\r\nshare string $Name = \"none\";\r\n";
constexpr const char* kWaitingTitle =
    "motion TitleLong() { operate $Count = 7; operate $Name = \"Mio\"; wait 100000; }";
// The same, ending itself by "quit" in the frame before kEndFrame, whose messages end the run.
constexpr const char* kQuittingTitle =
    "motion TitleLong() { operate $Count = 7; operate $Name = \"Mio\"; wait 75; quit; }";
// A title that leaves the share variables as declared.
constexpr const char* kIdleTitle = "motion TitleLong() { wait 100000; }";
// The frame before whose messages the player or the system ends the run.
constexpr int kEndFrame = 6;
// The frame from which writes fail, in the runs whose save fails: after the start, before the end.
constexpr int kFailFrame = 3;

// The ways a run ends, each made to happen by the messages of kEndFrame (the script's quit and
// SIGTERM in the same frame's messages for kQuitAndSignal; SIGHUP as a closed terminal sends it).
enum class EEnd {
  kCloseButton,
  kTerminateSignal,
  kHangUpSignal,
  kScriptQuit,
  kQuitAndSignal,
  kFrameCount
};

struct SEndCase {
  const char* name;
  EEnd end;
  // The captions of the boxes a run whose save succeeds shows (the close button's exit question).
  std::vector<std::string> captions;
};

struct SEndRun {
  int code = 0;
  std::vector<std::string> captions;
  int lastFrame = 0;
};

// Runs the game (packed under <folder>/Game, the player's data in <folder>/UserData) until it
// ends as `end` says; with failFrom set, every write from frame kFailFrame on fails part-way. The
// title sets the share variables, unless `idle`.
SEndRun RunUntil(const test_support::CTemporaryFolder& folder, EEnd end, bool failFrom,
                 bool idle = false) {
  const bool quits = end == EEnd::kScriptQuit || end == EEnd::kQuitAndSignal;
  CPackWriter title(5);
  title.AddMember("Title.txt", idle ? kIdleTitle : quits ? kQuittingTitle : kWaitingTitle, false);
  folder.Write("Game/General/Title.dat", title.Build("Title.dat"));
  CPackWriter system(5);
  system.AddMember("BalloonPadding.def", "", false);
  system.AddMember("Data.def", kDeclarations, false);
  system.AddMember("Voice.def", "", false);
  folder.Write("Game/System.dat", system.Build("System.dat"));

  platform::headless::CHeadlessPlatform& headless = platform::headless::InstallHeadless();
  std::optional<test_support::CFileSizeLimit> limit;
  SEndRun run;
  auto beforeFrame = [&](int frame) {
    run.lastFrame = frame;
    if (failFrom && frame == kFailFrame) limit.emplace(16);
    if (frame != kEndFrame) return;
    if (end == EEnd::kCloseButton) {
      platform::InputEvent close;
      close.kind = platform::InputEventKind::CloseRequested;
      headless.windows.Inject(platform::Windows().MainWindow(), {close});
    }
    if (end == EEnd::kTerminateSignal || end == EEnd::kQuitAndSignal) raise(SIGTERM);
    if (end == EEnd::kHangUpSignal) raise(SIGHUP);
  };
  const int frames = end == EEnd::kFrameCount ? kEndFrame : 1000;
  run.code = demo_play::RunQuietly(
      {"--data", folder.File("Game"), "--user-data", folder.File("UserData"), "--headless",
       "--frames", std::to_string(frames)},
      beforeFrame, {}, [&] {
        limit.reset();
        for (const auto& box : headless.messageBoxes.Shown()) run.captions.push_back(box.caption);
      });
  // The next run may pack other archives under the same names.
  CPackArchive::ForgetIndexes();
  return run;
}

const std::vector<SEndCase>& EndCases() {
  static const std::vector<SEndCase> cases = {
      {"close button", EEnd::kCloseButton, {ShiftJisFromUtf8("終了確認")}},
      {"SIGTERM", EEnd::kTerminateSignal, {}},
      {"SIGHUP", EEnd::kHangUpSignal, {}},
      {"script quit", EEnd::kScriptQuit, {}},
      {"quit and SIGTERM at once", EEnd::kQuitAndSignal, {}},
      {"frame count", EEnd::kFrameCount, {}},
  };
  return cases;
}

// The names in the folder that are not the player's own files: temporaries of unfinished writes.
std::vector<std::string> Leftovers(const fs::path& userData) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(userData)) {
    const std::string name = entry.path().filename().string();
    static const std::set<std::string> kPlayerFiles = {"Share.dat", "Config.ini",  "Info.txt",
                                                       "Key.dat",   "Passage.dat", "VLConfig.ini"};
    if (!kPlayerFiles.contains(name)) names.push_back(name);
  }
  return names;
}

// ---- A long scene flow ----

// The flow's scenes, none of which waits: each changes every play variable.
constexpr int kFlowScenes = 400;
constexpr int kPlayVariables = 100;
// The scene handed over whose hand-over asks for the end.
constexpr int kEndAtScene = 3;

// What a watched flow saw: the scenes it handed to the play screen, and how many it had handed
// over when the end was asked.
struct SFlowWatch {
  std::function<void()> askEnd;
  int given = 0;
  int givenAtEnd = -1;
};
SFlowWatch* g_flowWatch = nullptr;

// The game's scene flow, which asks for the end from inside the frame (as a signal comes while
// the main loop runs the flow) at the hand-over of its kEndAtScene-th scene.
class CWatchedFlow : public CSceneStage {
 public:
  using CSceneStage::CSceneStage;
  bool GiveNextScene(CNextScene& next) override {
    if (!CSceneStage::GiveNextScene(next)) return false;
    if (++g_flowWatch->given == kEndAtScene) {
      g_flowWatch->givenAtEnd = g_flowWatch->given;
      g_flowWatch->askEnd();
    }
    return true;
  }

  static std::unique_ptr<CStageBase> Make(const CFilePath& file, bool memoryMode) {
    auto flow = std::make_unique<CWatchedFlow>(file);
    flow->SetMemoryMode(memoryMode);
    return flow;
  }
};

// Puts the watched flow in the screens' table for its life.
class CFlowWatchInPlace {
 public:
  explicit CFlowWatchInPlace(SFlowWatch& watch)
      : m_kept(std::exchange(GameScreens().flow, &CWatchedFlow::Make)) {
    g_flowWatch = &watch;
  }
  ~CFlowWatchInPlace() {
    GameScreens().flow = m_kept;
    g_flowWatch = nullptr;
  }
  CFlowWatchInPlace(const CFlowWatchInPlace&) = delete;
  CFlowWatchInPlace& operator=(const CFlowWatchInPlace&) = delete;

 private:
  decltype(CGameScreenMakers::flow) m_kept;
};

// The ways a long flow strings its scenes: a run of labelled commands, a loop over one scene, and
// scenes with statements, branches and kept decors between them.
std::vector<std::pair<const char*, std::string>> LongFlows() {
  std::string mixed;
  for (int scene = 0; scene < kFlowScenes; ++scene) {
    const std::string label = "S" + std::to_string(scene);
    mixed += "operate $Round = $Round + 1;\r\nif ($V0 == 0) [" + label +
             "A] Sarrow(script = \"one.txt\"); else [" + label +
             "B] Sarrow(script = \"one.txt\", decor_clear = false);\r\n";
  }
  return {{"labelled scenes", long_flow::LabelledScenes(kFlowScenes)},
          {"a loop", "while ($Round < " + std::to_string(kFlowScenes) +
                         ") { operate $Round = $Round + 1; [] Sarrow(script = \"one.txt\"); "
                         "}\r\n"},
          {"statements between", mixed}};
}

}  // namespace

// A flow of scenes that never wait, their play variables changing, is under way when the end is
// asked from outside, by a signal or by the window's close button: the end is taken at the next
// frame, before the flow hands over another scene, and the player's files are written once each,
// as at any end.
TEST(SessionEndTest, EndDuringALongFlowIsTakenAtTheNextFrame) {
  struct SEndWay {
    const char* name;
    int signal;  // 0: the window's close button
    std::vector<std::string> captions;
  };
  const SEndWay ways[] = {{"SIGTERM", SIGTERM, {}},
                          {"SIGINT", SIGINT, {}},
                          {"SIGHUP", SIGHUP, {}},
                          {"close button", 0, {ShiftJisFromUtf8("終了確認")}}};
  for (const auto& [flowName, flow] : LongFlows()) {
    for (const SEndWay& way : ways) {
      const std::string what = std::string(flowName) + ", " + way.name;
      test_support::CTemporaryFolder folder;
      long_flow::WriteGame(folder.Path() / "Game", flow, kPlayVariables, false);
      fs::create_directories(folder.Path() / "UserData");
      test_support::CRenameCounter renames(folder.Path() / "UserData");
      platform::headless::CHeadlessPlatform& headless = platform::headless::InstallHeadless();
      SFlowWatch watch;
      watch.askEnd = [&headless, &way] {
        if (way.signal != 0) {
          raise(way.signal);
          return;
        }
        platform::InputEvent close;
        close.kind = platform::InputEventKind::CloseRequested;
        headless.windows.Inject(platform::Windows().MainWindow(), {close});
      };
      CFlowWatchInPlace inPlace(watch);
      std::vector<std::string> captions;
      const int code = demo_play::RunQuietly(
          {"--data", folder.File("Game"), "--user-data", folder.File("UserData"), "--headless",
           "--frames", std::to_string(4 * kFlowScenes)},
          {}, {}, [&] {
            for (const auto& box : headless.messageBoxes.Shown()) captions.push_back(box.caption);
          });
      CPackArchive::ForgetIndexes();
      EXPECT_EQ(code, 0) << what;
      EXPECT_EQ(captions, way.captions) << what;
      ASSERT_EQ(watch.givenAtEnd, kEndAtScene) << what;
      EXPECT_EQ(watch.given - watch.givenAtEnd, 0) << what << ": scenes handed over after the end";
      for (const char* file : {"Share.dat", "Config.ini", "Key.dat", "VLConfig.ini"})
        EXPECT_EQ(renames.Count(file), 1) << what << ": " << file;
      EXPECT_EQ(Leftovers(folder.Path() / "UserData"), std::vector<std::string>{}) << what;
    }
  }
}

// A SIGTERM that comes before the run has its handler (held back here until then) ends the run
// at its first frame, as a later one does, with nothing reported.
TEST(SessionEndTest, SignalBeforeTheStartEndsTheRun) {
  sigset_t term;
  sigemptyset(&term);
  sigaddset(&term, SIGTERM);
  sigset_t before;
  pthread_sigmask(SIG_BLOCK, &term, &before);
  raise(SIGTERM);
  test_support::CTemporaryFolder folder("early-signal");
  const SEndRun run = RunUntil(folder, EEnd::kFrameCount, false);
  // A signal still held back is dropped, never delivered to the tests.
  signal(SIGTERM, SIG_IGN);
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
  signal(SIGTERM, SIG_DFL);
  EXPECT_EQ(run.code, 0);
  EXPECT_TRUE(run.captions.empty());
  EXPECT_LT(run.lastFrame, kEndFrame);
  EXPECT_TRUE(fs::exists(folder.File("UserData") + "/Share.dat"));
}

// Each way of ending writes Share.dat exactly once, by one rename, and the file holds what the
// script set: the values read back through the game's own reader.
TEST(SessionEndTest, EveryEndSavesTheShareVariablesOnce) {
  for (const SEndCase& c : EndCases()) {
    test_support::CTemporaryFolder folder;
    fs::create_directories(folder.Path() / "UserData");
    test_support::CRenameCounter renames(folder.Path() / "UserData");
    const SEndRun run = RunUntil(folder, c.end, false);
    EXPECT_EQ(run.code, 0) << c.name;
    EXPECT_EQ(run.lastFrame, kEndFrame) << c.name;
    EXPECT_EQ(run.captions, c.captions) << c.name;
    EXPECT_EQ(renames.Count("Share.dat"), 1) << c.name;
    EXPECT_EQ(Leftovers(folder.Path() / "UserData"), std::vector<std::string>{}) << c.name;

    // The run left the game's declarations and its UserData folder in place.
    CSharedData saved;
    ASSERT_EQ(saved.Load(CFilePath("UserData\\Share.dat")), 0) << c.name;
    ASSERT_NE(saved.FindShareVariable("Count"), nullptr) << c.name;
    EXPECT_EQ(saved.FindShareVariable("Count")->GetValue().GetInt(), 7) << c.name;
    EXPECT_EQ(saved.FindShareVariable("Name")->GetValue().GetString(), "Mio") << c.name;
  }
}

// A save that fails part-way through its write (the file system refuses more bytes) costs the
// player nothing: every way of ending leaves the earlier Share.dat and Config.ini byte for byte,
// no temporary beside them, shows the save error and ends with code 5.
TEST(SessionEndTest, FailedSaveKeepsTheEarlierFiles) {
  for (const SEndCase& c : EndCases()) {
    test_support::CTemporaryFolder folder;
    const fs::path userData = folder.Path() / "UserData";
    ASSERT_EQ(RunUntil(folder, EEnd::kFrameCount, false, true).code, 0) << c.name;
    const std::string share = folder.Read("UserData/Share.dat");
    const std::string config = folder.Read("UserData/Config.ini");
    ASSERT_FALSE(share.empty());

    const SEndRun run = RunUntil(folder, c.end, true);
    EXPECT_EQ(run.code, 5) << c.name << " " << testing::PrintToString(run.captions);
    EXPECT_NE(std::find(run.captions.begin(), run.captions.end(), "Velmora! - Save Error"),
              run.captions.end())
        << c.name;
    EXPECT_EQ(folder.Read("UserData/Share.dat"), share) << c.name;
    EXPECT_EQ(folder.Read("UserData/Config.ini"), config) << c.name;
    EXPECT_EQ(Leftovers(userData), std::vector<std::string>{}) << c.name;
  }
}
