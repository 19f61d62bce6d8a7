#include "foundation/error_dialogs.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>

#include "foundation/exception.h"
#include "foundation/file_path.h"
#include "foundation/file_system.h"
#include "foundation/main_window_handle.h"
#include "foundation/text_encoding.h"
#include "platform/headless/headless_platform.h"
#include "tests/support/temporary_folder.h"

namespace {

using platform::MessageBoxAnswer;
using platform::MessageBoxButtons;
using platform::MessageBoxIcon;

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

const std::string& TerminateText() {
  static const std::string text =
      ShiftJisFromUtf8("処理の続行が不可能なためプログラムを強制終了します");
  return text;
}

class ErrorDialogs : public testing::Test {
 protected:
  void SetUp() override {
    m_headless = &platform::headless::InstallHeadless();
    m_window = m_headless->windows.OpenWindow();
    m_headless->windows.SetMainWindow(m_window);
    ResetErrorReportFlags();
    SetBaseDirectory("C:\\Game\\");
  }
  void TearDown() override {
    ResetErrorReportFlags();
    SetBaseDirectory("");
  }

  std::vector<platform::MessageBoxRequest> Shown() const {
    return m_headless->messageBoxes.Shown();
  }
  int Invalidations() const { return m_headless->windows.InvalidateCount(); }

  platform::headless::CHeadlessPlatform* m_headless = nullptr;
  platform::WindowHandle m_window = nullptr;
};

// The fatal box is shown, owned by the main window, after the repaint request; then the empty
// terminating exception unwinds.
TEST_F(ErrorDialogs, FatalErrorShowsOneBoxThenThrows) {
  std::string message = ShiftJisFromUtf8("内部で不正な処理を行いました");
  try {
    RaiseFatalError(10009, 73, 0, "Internal Error", message);
    FAIL() << "RaiseFatalError returned";
  } catch (const CException_Internal& e) {
    EXPECT_TRUE(e.GetMessage().empty());
  }
  auto shown = Shown();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].caption, "Velmora! - Internal Error");
  EXPECT_EQ(shown[0].owner, m_window);
  EXPECT_EQ(shown[0].buttons, MessageBoxButtons::Ok);
  EXPECT_EQ(shown[0].icon, MessageBoxIcon::Error);
  EXPECT_EQ(shown[0].text,
            message + ShiftJisFromUtf8("\n以下のエラーコードをサポートまでご報告ください\n\n"
                                       "Code: KR07VX-1.0-10009-73 [00000000]\n\n"
                                       "処理の続行が不可能なためプログラムを強制終了します"));
  EXPECT_EQ(Invalidations(), 1);
  EXPECT_TRUE(IsErrorBoxUp());
}

TEST_F(ErrorDialogs, CodeLinePrintsEightUpperCaseHexDigits) {
  EXPECT_THROW(RaiseFatalError(20001, 5, 0x80004005u, "Sound Error", "m"), CException_Internal);
  EXPECT_THROW(RaiseFatalError(20001, 6, 0x1Fu, "Sound Error", "m"), CException_Internal);
  auto shown = Shown();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0].caption, "Velmora! - Sound Error");
  EXPECT_TRUE(Contains(shown[0].text, "Code: KR07VX-1.0-20001-5 [80004005]"));
  EXPECT_TRUE(Contains(shown[1].text, "Code: KR07VX-1.0-20001-6 [0000001F]"));
}

// An empty message leaves the text beginning with its line break; a long one is shown whole,
// code line and all, and a '%' in it is shown as it is.
TEST_F(ErrorDialogs, FatalMessageIsShownWholeAndVerbatim) {
  EXPECT_THROW(RaiseFatalError(1, 2, 0, "Internal Error", ""), CException_Internal);
  std::string longMessage(40000, 'm');
  longMessage += "%s%d";
  EXPECT_THROW(RaiseFatalError(1, 3, 0, "Internal Error", longMessage), CException_Internal);
  auto shown = Shown();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0].text[0], '\n');
  EXPECT_EQ(shown[1].text.compare(0, longMessage.size(), longMessage), 0);
  EXPECT_TRUE(Contains(shown[1].text, "Code: KR07VX-1.0-1-3 [00000000]"));
  EXPECT_EQ(shown[1].text.substr(shown[1].text.size() - TerminateText().size()), TerminateText());
}

// The two silenceable questions: Yes returns and silences that kind for the run; No ends the
// program with the must-end box under the same caption.
struct SQuestion {
  const char* name;
  std::function<void()> ask;
  const char* caption;
  const char* codeLine;
};

class SilenceableQuestions : public ErrorDialogs, public testing::WithParamInterface<int> {};

const SQuestion& QuestionAt(int index) {
  static const SQuestion questions[] = {
      {"load", [] { ReportLoadError(10104, 120, 2); }, "Velmora! - Load Error",
       "Code: KR07VX-1.0-10104-120 [00000002]"},
      {"loop", [] { ReportEndlessLoop(20300, 77, 0); }, "Velmora! - InfiniteLoop Error",
       "Code: KR07VX-1.0-20300-77 [00000000]"},
  };
  return questions[index];
}

TEST_P(SilenceableQuestions, YesReturnsAndSilencesTheKind) {
  const SQuestion& question = QuestionAt(GetParam());
  m_headless->messageBoxes.QueueAnswer(MessageBoxAnswer::Yes);
  question.ask();
  question.ask();  // silenced: no box
  auto shown = Shown();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].caption, question.caption);
  EXPECT_EQ(shown[0].buttons, MessageBoxButtons::YesNo);
  EXPECT_EQ(shown[0].icon, MessageBoxIcon::Warning);
  EXPECT_EQ(shown[0].owner, m_window);
  EXPECT_TRUE(Contains(shown[0].text, question.codeLine));
  EXPECT_EQ(Invalidations(), 0);  // a question is asked over the game picture

  // A new run asks again.
  ResetErrorReportFlags();
  question.ask();
  EXPECT_EQ(Shown().size(), 2u);
}

TEST_P(SilenceableQuestions, NoEndsTheProgram) {
  const SQuestion& question = QuestionAt(GetParam());
  m_headless->messageBoxes.QueueAnswer(MessageBoxAnswer::No);
  try {
    question.ask();
    FAIL() << "answered No, the question returned";
  } catch (const CException_Internal& e) {
    EXPECT_TRUE(e.GetMessage().empty());
  }
  auto shown = Shown();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[1].caption, question.caption);
  EXPECT_EQ(shown[1].text, TerminateText());
  EXPECT_EQ(shown[1].icon, MessageBoxIcon::Error);
  EXPECT_EQ(Invalidations(), 1);
  // Not silenced: the next failure asks again.
  m_headless->messageBoxes.QueueAnswer(MessageBoxAnswer::Yes);
  question.ask();
  EXPECT_EQ(Shown().size(), 3u);
}

// In a run that no one watches the question still shows, but a Yes that would go on ends the
// program as No does.
TEST_P(SilenceableQuestions, UnattendedEndsWhateverTheAnswer) {
  const SQuestion& question = QuestionAt(GetParam());
  SetUnattended(true);
  m_headless->messageBoxes.QueueAnswer(MessageBoxAnswer::Yes);
  EXPECT_THROW(question.ask(), CException_Internal);
  SetUnattended(false);
  auto shown = Shown();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0].buttons, MessageBoxButtons::YesNo);
  EXPECT_EQ(shown[1].caption, question.caption);
  EXPECT_EQ(shown[1].text, TerminateText());
}

// A question closed by a stop signal (its box answers No): the load question goes on, so that
// the session's end the signal asked for writes the player's data; an endless loop still ends
// the program, as going on would never reach that end.
TEST_P(SilenceableQuestions, ClosedByAStopSignal) {
  const SQuestion& question = QuestionAt(GetParam());
  const bool goesOn = std::string(question.name) == "load";
  platform::NoteStopSignalled();
  m_headless->messageBoxes.QueueAnswer(MessageBoxAnswer::No);
  if (goesOn) {
    EXPECT_NO_THROW(question.ask());
  } else {
    EXPECT_THROW(question.ask(), CException_Internal);
  }
  platform::ForgetStopSignal();
  EXPECT_EQ(Shown().size(), goesOn ? 1u : 2u);
}

INSTANTIATE_TEST_SUITE_P(, SilenceableQuestions, testing::Values(0, 1),
                         [](const testing::TestParamInfo<int>& info) {
                           return std::string(QuestionAt(info.param).name);
                         });

// After Yes to the load question, the must-end form still shows its box and ends the program.
TEST_F(ErrorDialogs, RaiseLoadErrorIsNeverSilenced) {
  ReportLoadError(1, 1, 0);
  EXPECT_THROW(RaiseLoadError(10104, 200, 3), CException_Internal);
  auto shown = Shown();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[1].caption, "Velmora! - Load Error");
  EXPECT_EQ(shown[1].buttons, MessageBoxButtons::Ok);
  EXPECT_TRUE(Contains(shown[1].text, ShiftJisFromUtf8("構成ファイルに欠損が見つかった場合")));
  EXPECT_TRUE(Contains(shown[0].text, ShiftJisFromUtf8("構成ファイルに破損が見つかった場合")));
  EXPECT_TRUE(Contains(shown[1].text, "Code: KR07VX-1.0-10104-200 [00000003]"));
  EXPECT_EQ(shown[1].text.substr(shown[1].text.size() - TerminateText().size()), TerminateText());
  EXPECT_EQ(Invalidations(), 1);
}

// A save error always returns; No leaves the next one asked again, Yes silences them.
TEST_F(ErrorDialogs, SaveErrorAlwaysReturnsAndYesSilences) {
  CFilePath file("UserData/Save01.dat");
  m_headless->messageBoxes.QueueAnswer(MessageBoxAnswer::No);
  ReportSaveError(10108, 60, 13, file);
  ReportSaveError(10108, 72, 28, file);  // Yes by default
  ReportSaveError(10108, 72, 28, file);
  auto shown = Shown();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0].caption, "Velmora! - Save Error");
  EXPECT_EQ(shown[0].buttons, MessageBoxButtons::YesNo);
  EXPECT_TRUE(Contains(shown[0].text, "\nC:/Game/UserData/Save01.dat\n"));
  EXPECT_TRUE(Contains(shown[1].text, "Code: KR07VX-1.0-10108-72 [0000001C]"));
  EXPECT_EQ(Invalidations(), 0);

  // It names the OS's file, where the player's data goes elsewhere too.
  ResetErrorReportFlags();
  SetFolderRedirect(CFilePath("UserData"), "/elsewhere/u");
  ReportSaveError(10108, 60, 13, file);
  SetFolderRedirect(CFilePath(), std::string());
  ASSERT_EQ(Shown().size(), 3u);
  EXPECT_TRUE(Contains(Shown()[2].text, "\n/elsewhere/u/Save01.dat\n")) << Shown()[2].text;

  ResetErrorReportFlags();
  SilenceSaveErrors();
  ReportSaveError(10108, 60, 13, file);
  EXPECT_EQ(Shown().size(), 3u);

  // After a stop signal the report goes to the box service, which then writes it to standard
  // error alone: silenced or not, the failure is told.
  platform::NoteStopSignalled();
  ReportSaveError(10108, 60, 13, file);
  platform::ForgetStopSignal();
  EXPECT_EQ(Shown().size(), 4u);
}

// A data error is shown every time and returns. It names the file as the OS does, wherever the
// player's data lies, and says whether it is damaged (the file is there) or missing.
TEST_F(ErrorDialogs, DataErrorNamesTheFileReadAndWhetherItIsThere) {
  std::string longName(5000, 'd');
  CFilePath file(longName + "/Font.def");
  ReportDataError(20110, 9, 0, file);
  ReportDataError(20110, 9, 0, file);
  auto shown = Shown();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0].caption, "Velmora! - Data Error");
  EXPECT_EQ(shown[0].icon, MessageBoxIcon::Error);
  EXPECT_TRUE(Contains(shown[0].text, "\n\nC:/Game/" + longName + "/Font.def\n\n"));
  EXPECT_TRUE(Contains(shown[0].text, "Code: KR07VX-1.0-20110-9 [00000000]\n\n"));

  const test_support::CTemporaryFolder temporary("velmora-data-error");
  const std::string folder = temporary.Path().string();
  SetFolderRedirect(CFilePath("UserData"), folder);
  const CFilePath save("UserData\\Play0001.dat");
  const std::string damaged = ShiftJisFromUtf8("破損している可能性があります");
  const std::string missing = ShiftJisFromUtf8("見つかりません");
  ReportDataError(50043, 787, 7, save);
  std::ofstream(folder + "/Play0001.dat") << "damaged";
  ReportDataError(50043, 787, 4, save);
  SetFolderRedirect(CFilePath(), std::string());
  shown = Shown();
  ASSERT_EQ(shown.size(), 4u);
  EXPECT_TRUE(Contains(shown[2].text, "\n\n" + folder + "/Play0001.dat\n\n")) << shown[2].text;
  EXPECT_TRUE(Contains(shown[2].text, missing));
  EXPECT_FALSE(Contains(shown[2].text, damaged));
  EXPECT_TRUE(Contains(shown[3].text, "\n\n" + folder + "/Play0001.dat\n\n")) << shown[3].text;
  EXPECT_TRUE(Contains(shown[3].text, damaged));
  EXPECT_FALSE(Contains(shown[3].text, missing));
}

// Without a main window the boxes have no owner and the repaint request goes to every window.
TEST_F(ErrorDialogs, NoMainWindowMeansNoOwner) {
  m_headless->windows.SetMainWindow(nullptr);
  EXPECT_EQ(GetMainWindowHandle(), nullptr);
  EXPECT_THROW(RaiseLoadError(1, 1, 0), CException_Internal);
  EXPECT_EQ(Shown().at(0).owner, nullptr);
  EXPECT_EQ(Invalidations(), 1);
}

TEST(FormatSystemError, GivesTheSystemTextOrSaysItHasNone) {
  std::string out = "old";
  EXPECT_EQ(&FormatSystemError(out, ENOENT), &out);
  EXPECT_EQ(out, "No such file or directory");
  EXPECT_EQ(FormatSystemError(out, 99999), "Unknown system error 99999");
  EXPECT_EQ(FormatSystemError(out, 0x80004005u), "Unknown system error 2147500037");
}

}  // namespace
