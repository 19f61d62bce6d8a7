// The system functions as a packed stage script calls them inside a running engine application:
// volumes with their rounding, clamping and single announcement, screen-mode names against the
// display's modes, the key table, the decor queries from the stage's root, and the fatal errors.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/application.h"
#include "app/system_config.h"
#include "app/system_functions.h"
#include "decor/core/stage.h"
#include "decor/core/stage_manager.h"
#include "foundation/exception.h"
#include "foundation/file_path.h"
#include "platform/headless/headless_platform.h"
#include "platform/window_messages.h"
#include "script/values/command_value.h"
#include "script/values/native_function.h"
#include "script/values/script_interfaces.h"
#include "script/values/script_type.h"
#include "script/values/variant.h"
#include "tests/app/shell_fixture.h"
#include "tests/fatal_reports.h"
#include "tests/support/script_packs.h"
#include "tests/support/stage_shell.h"

namespace {

using CLines = std::vector<std::string>;

CLines* g_notes = nullptr;

// "Note(value)": records the text form of any one value.
class CNoteFunction : public CNativeFunction {
 public:
  CScriptType& CheckSignature(CScriptType& result, const std::vector<CScriptType>& argumentTypes,
                              const CScriptType*) const override {
    CheckFunctionArguments(argumentTypes, {kKindVariant});
    result = CScriptType(kKindVoid);
    return result;
  }
  bool HasSideEffects() const override { return true; }
  CVariant& Call(CVariant& result, void*, const std::vector<CVariant>& arguments) const override {
    if (g_notes != nullptr) g_notes->push_back(arguments[0].ToString());
    CVariant nothing = MakeVoidValue();
    result.Swap(nothing);
    return result;
  }
};

// The engine application whose stages find the system functions and "Note".
class CScriptApplication : public CApplication {
 public:
  CScriptApplication() {
    AddSystemFunctions(m_functions);
    m_functions.Register("Note", std::make_unique<CNoteFunction>());
  }
  const CNativeFunctionTable& GetSystemFunctions() override { return m_functions; }

 private:
  CNativeFunctionTable m_functions;
};

struct CScriptRun {
  CLines notes;
  // The configuration changes the main window's chain saw: "code=value".
  CLines changes;
};

// Runs "motion Main() { <body> }" from a pack as the first stage of an application in a
// headless window (screen set up on the default display: 16 and 32 bits, no 24), after
// `prepare` ran with the window in place.
CScriptRun RunStageScript(const std::string& body,
                          const std::function<void(shell_test::CTestApp&)>& prepare = {}) {
  static int packs = 0;
  const std::string folder = "SystemFunctions" + std::to_string(++packs);
  velmora_test::WriteScriptPack(folder, {{"Main.txt", "motion Main() { " + body + " }"}});
  SystemConfig().ResetToDefaults();
  CScriptRun run;
  g_notes = &run.notes;
  std::vector<shell_test::Delivery> log;
  shell_test::CRecorder recorder("chain", log);
  shell_test::CTestApp app;
  app.body = [&](shell_test::CTestApp& self) {
    velmora_test::CStageTestEnvironment environment;
    CScriptApplication application;
    AddMainWindowListener(&recorder, 100);
    application.SetupScreen();
    if (prepare) prepare(self);
    application.GetStageManager().SetFirstStage(
        std::make_unique<CStage>(CFilePath(folder + "\\Main.txt"), CCommandValue("Main")));
    application.GetStageManager().Shutdown();
    RemoveMainWindowListener(&recorder);
  };
  app.Run();
  g_notes = nullptr;
  for (const shell_test::Delivery& delivery : log) {
    if (delivery.message == platform::WM_CONFIG_CHANGED) {
      run.changes.push_back(std::to_string(delivery.wParam) + "=" +
                            std::to_string(delivery.lParam));
    }
  }
  return run;
}

}  // namespace

// Volumes round half up, clamp to 0..100 and announce a change once; the getters read them back
// as percent values.
TEST(SystemFunctionsTest, VolumesRoundClampAndAnnounceOnce) {
  platform::headless::InstallHeadless();
  const CScriptRun run = RunStageScript(
      "operate SetConfig_SEVolume(49.5%); operate Note(GetConfig_SEVolume()); "
      "operate SetConfig_SEVolume(150%); operate SetConfig_SEVolume(150%); operate "
      "Note(GetConfig_SEVolume()); "
      "operate SetConfig_BGMVolume(-3%); operate SetConfig_VoiceVolume(20.4%); operate "
      "SetConfig_SystemVolume(0%); "
      "operate Note(GetConfig_BGMVolume()); operate Note(GetConfig_VoiceVolume()); "
      "operate Note(GetConfig_SystemVolume());");
  EXPECT_EQ(run.notes, (CLines{"50.0%", "100.0%", "0.0%", "20.0%", "0.0%"}));
  EXPECT_EQ(run.changes, (CLines{"1024=50", "1024=100", "1026=0", "1025=20", "1027=0"}));
}

// Screen-mode names follow the modes the display offered at set-up (here no 24 bits); the
// 640 x 480 codes have no name.
TEST(SystemFunctionsTest, ScreenModeNamesFollowTheAvailableModes) {
  platform::headless::InstallHeadless();
  CScriptRun run = RunStageScript(
      "operate Note(GetConfig_ScreenMode()); operate SetConfig_ScreenMode(\"Full24\"); "
      "operate Note(GetConfig_ScreenMode()); operate Note(IsValidScreenMode(\"Full24\")); "
      "operate Note(IsValidScreenMode(\"Full32\")); operate Note(IsValidScreenMode(\"Window\")); "
      "operate Note(IsValidScreenMode(\"full32\")); operate SetConfig_ScreenMode(\"Full16\"); "
      "operate Note(GetConfig_ScreenMode());");
  EXPECT_EQ(run.notes,
            (CLines{"\"Window\"", "\"Window\"", "false", "true", "true", "false", "\"Full16\""}));
  EXPECT_EQ(run.changes, (CLines{}));  // posted: the queue is not emptied inside the stage's start

  platform::headless::InstallHeadless();
  run = RunStageScript("operate Note(GetConfig_ScreenMode());", [](shell_test::CTestApp&) {
    CSystemConfigValues values;
    SystemConfig().GetValues(values);
    values.screenMode = kScreenWindow640;
    SystemConfig().Assign(values);
  });
  EXPECT_EQ(run.notes, (CLines{"\"\""}));
}

// The key table holds 95 names with the codes of their keys; IsKeyDown reads the key's state
// as the messages taken so far left it, mouse buttons included.
TEST(SystemFunctionsTest, KeyNamesAnswerForTheirKeys) {
  const std::map<std::string, int>& keys = KeyNameTable();
  EXPECT_EQ(keys.size(), 95u);
  const std::pair<const char*, int> kCodes[] = {
      {"Ctrl", 0x11},        {"Kanji", 25},      {"NumPadSub", 0x6D},
      {"Enter", 0x0D},       {"Alt", 0x12},      {"Kana", 21},
      {"Convert", 28},       {"NonConvert", 29}, {"PrintScreen", 0x2C},
      {"Application", 0x5D}, {"7", '7'},         {"Q", 'Q'},
      {"NumPad9", 0x69},     {"F12", 0x7B},      {"NumPadSeparator", 0x6C},
  };
  for (const auto& [name, code] : kCodes) {
    ASSERT_EQ(keys.count(name), 1u) << name;
    EXPECT_EQ(keys.at(name), code) << name;
  }

  platform::headless::CHeadlessPlatform& headless = platform::headless::InstallHeadless();
  const CScriptRun run = RunStageScript(
      "operate Note(IsKeyDown(\"Left\")); operate Note(IsKeyDown(\"Right\")); operate "
      "Note(IsKeyDown(\"LButton\"));",
      [&headless](shell_test::CTestApp& app) {
        headless.windows.Inject(
            app.GetMainWindow().GetHandle(),
            {shell_test::Key(platform::InputEventKind::KeyDown, platform::VK_LEFT),
             shell_test::Pointer(platform::InputEventKind::ButtonDown, 10, 10)});
        app.PumpMessages();
      });
  EXPECT_EQ(run.notes, (CLines{"true", "false", "true"}));
}

// The decor queries start from the stage's root: a missing decor answers 0, the empty pattern
// exists; the stage's first run and the pointer in picture coordinates show.
TEST(SystemFunctionsTest, DecorQueriesFromTheStageRoot) {
  platform::headless::CHeadlessPlatform& headless = platform::headless::InstallHeadless();
  const CScriptRun run = RunStageScript(
      "operate Note(GetDecorX(\"nope\")); operate Note(GetDecorW(\"nope\")); operate "
      "Note(IsExistDecor(\"\")); "
      "operate Note(IsExistDecor(\"nope\")); operate Note(GetDecorOpaque(\"nope\")); "
      "operate Note(GetRestActionTime(\"nope\")); operate Note(IsFirstRunning()); operate "
      "Trace(\"t\"); "
      "operate Note(GetMouseX()); operate Note(GetMouseY()); operate Note(IsKeyOperation());",
      [&headless](shell_test::CTestApp& app) {
        headless.windows.Inject(
            app.GetMainWindow().GetHandle(),
            {shell_test::Pointer(platform::InputEventKind::PointerMove, 30, 40)});
      });
  EXPECT_EQ(run.notes,
            (CLines{"0.0", "0", "true", "false", "0.0%", "0", "true", "30", "40", "false"}));
}

// Unknown key names (case counts), unknown screen-mode names and the global position of a
// missing decor end the program at their own lines.
TEST(SystemFunctionsTest, FatalErrorsPointAtTheirLines) {
  struct CCase {
    const char* call;
    const char* report;
  };
  const CCase kCases[] = {
      {"IsKeyDown(\"enter\")", "Internal Error 20529-592"},
      {"SetConfig_ScreenMode(\"Full64\")", "Internal Error 20529-286"},
      {"GetDecorGlobalX(\"nope\")", "Internal Error 20529-176"},
      {"GetDecorGlobalY(\"nope\")", "Internal Error 20529-199"},
  };
  for (const CCase& c : kCases) {
    EXPECT_EQ(
        velmora_test::FatalReports([&] { RunStageScript(std::string("operate ") + c.call + ";"); }),
        (CLines{c.report}))
        << c.call;
  }
  // The box's text carries the full code.
  auto& headless = platform::headless::InstallHeadless();
  try {
    RunStageScript("operate IsKeyDown(\"enter\");");
  } catch (const CException_Internal&) {
  }
  const std::vector<platform::MessageBoxRequest> boxes = headless.messageBoxes.Shown();
  ASSERT_FALSE(boxes.empty());
  const std::string& text = boxes.back().text;
  EXPECT_NE(text.find("Code: KR07VX-1.0-20529-592 [00000000]"), std::string::npos) << text;
}

// Calls with the wrong argument kinds or counts are refused when the script compiles.
TEST(SystemFunctionsTest, SignaturesAreChecked) {
  const CNativeFunctionTable& table = SystemFunctions();
  EXPECT_EQ(table.GetCount(), 26);
  EXPECT_EQ(table.GetNamesInOrder().front(), "SetConfig_SEVolume");
  EXPECT_EQ(table.GetNamesInOrder().back(), "Trace");
  CScriptType result;
  EXPECT_THROW(table.GetResultType(result, "SetConfig_SEVolume", {CScriptType(kKindInt)}, nullptr),
               CException_Operate);
  EXPECT_THROW(table.GetResultType(result, "GetMouseX", {CScriptType(kKindInt)}, nullptr),
               CException_Operate);
  EXPECT_THROW(table.GetResultType(result, "IsKeyDown", {}, nullptr), CException_Operate);
  table.GetResultType(result, "GetDecorOpaque", {CScriptType(kKindString)}, nullptr);
  EXPECT_EQ(result.GetKind(), kKindPercent);
  EXPECT_TRUE(table.Find("SetConfig_ScreenMode")->HasSideEffects());
  EXPECT_FALSE(table.Find("Trace")->HasSideEffects());
}
