// The Edit box on a running stage: hover, editing begun and ended by presses with the input
// method switched on and off, typed characters and input-method results kept and shown escaped,
// the caret moved by a press and by Left and Right, the line break, the size limit of a result,
// CreateEdit's keywords, and an edit stopped while editing.

#include <gtest/gtest.h>

#include "decor/core/decor_kind.h"
#include "decor/library/controls/edit.h"
#include "foundation/main_window_handle.h"
#include "foundation/shell.h"
#include "platform/input_method.h"
#include "platform/message_queue.h"
#include "script/compiler/statement_instructions.h"
#include "tests/decor/library/control_scenes.h"
#include "tests/support/script_packs.h"
#include "tests/text/text_decor_support.h"
#include "tests/text/text_fixture.h"
#include "text/decors/dynamic_text.h"
#include "text/fonts/font_registry.h"

namespace {

using text_fixture::Box;
using text_fixture::BoxFont;
using velmora_test::NoteNames;

// A box picture under the edit, a "Caret" node, and a note for every event.
constexpr const char* kEditClass = R"(
class EditBox {
  method EditBox() {
    CreateImage(name = "pic", image = "b.png");
    CreateNode(name = "Caret");
  }
  method OnEdit_Focus() { Note(v = "Focus"); }
  method OnEdit_UnFocus() { Note(v = "UnFocus"); }
  method OnEdit_Begin() { Note(v = "Begin"); }
  method OnEdit_End() { Note(v = "End"); }
}
)";

// The edit's box covers (100, 100) to (200, 140) on the screen.
constexpr int kInsideX = 150;
constexpr int kInsideY = 120;

class EditTest : public text_fixture::CTextTest {
 protected:
  void SetUp() override {
    CTextTest::SetUp();
    // "M" at 24, the DynamicText's base size: every character used here 12 wide.
    std::map<unsigned, CRasterGlyphBitmap> glyphs;
    for (const unsigned code : std::initializer_list<unsigned>{
             'a', 'b', 'c', 'd', '<', '(', ')', ',', '&', 0x93FAu, 0x967Bu, 0x8CEAu}) {
      glyphs[code] = Box(12, 24, 12);
    }
    text_fixture::WriteSystemPack({{"Font.def", "\"M\", \"Custom\", \"System\\\\m.fnt\"\r\n"},
                                   {"m.fnt", BoxFont(24, glyphs)}});
    LoadFontDefinitions(CFilePath("System\\Font.def"));
    // The application keeps the input method off outside edit boxes.
    DisableIme(GetMainWindowHandle());
    m_stage = &runner.Start(velmora_test::ScriptStage(
        velmora_test::WithCrLf(std::string(kEditClass) +
                               "motion Main() { CreateEdit(name = \"edit\", class = @EditBox(), "
                               "x = 100, y = 100, w = 100, h = 40); Enter(to = \"edit\", subject = "
                               "\"Group\"); WaitKey(); "
                               "Delete(to = \"edit\"); WaitKey(); }\n"),
        {{"b.png", velmora_test::OpaquePng(100, 40)}}));
    runner.RunFrame(16);
    m_edit = dynamic_cast<CEdit*>(Root().FindDescendant("edit"));
    ASSERT_NE(m_edit, nullptr);
  }
  void TearDown() override {
    EnableIme(GetMainWindowHandle());
    CTextTest::TearDown();
  }

  CDecor& Root() { return *m_stage->GetRootDecor(); }
  CDynamicText& Text() { return dynamic_cast<CDynamicText&>(*m_edit->FindDescendant("Text")); }
  bool IsImeOn() { return !runner.headless.inputMethods.IsDetached(GetMainWindowHandle()); }
  std::vector<std::string> TakeNotes() {
    std::vector<std::string> names = NoteNames(runner.notes);
    runner.notes.clear();
    return names;
  }
  void Hover(int x, int y) {
    runner.shell.cursorX = x;
    runner.shell.cursorY = y;
    runner.RunFrame(16);
    runner.SendMessage(platform::WM_MOUSEMOVE, 0, platform::MakeLParam(x, y));
  }
  void TypeChar(char c) { runner.SendMessage(platform::WM_CHAR, static_cast<unsigned char>(c), 1); }
  // A finished composition with that result, as the window receives it; the answer.
  int TypeResult(const std::string& result) {
    platform::PostCompositionResult(nullptr, result);
    platform::WindowMessage message;
    EXPECT_TRUE(platform::PeekMessage(message));
    return runner.SendMessage(message.id, message.wParam, message.lParam);
  }
  // The layout cells of the Text child's characters.
  std::vector<CIntPoint> CharacterCells() {
    std::vector<CIntPoint> cells;
    CDynamicText& text = Text();
    for (int i = 0; i < static_cast<int>(text.GetElements().size()); ++i) {
      CIntPoint cell;
      if (text.GetElements()[static_cast<size_t>(i)]->GetKind() == kTextElementCharacter &&
          text.GetElementPosition(i, cell) == 0)
        cells.push_back(cell);
    }
    return cells;
  }

  velmora_test::CStageRunner runner;
  CStage* m_stage = nullptr;
  CEdit* m_edit = nullptr;
};

// Hover focuses; a press begins editing with the input method on; a press on the box restarts
// it; a press outside ends it, switches the input method off and is used up.
TEST_F(EditTest, PressesBeginAndEndEditing) {
  EXPECT_EQ(m_edit->GetKind(), kDecorEdit);
  EXPECT_EQ(Text().GetKind(), kDecorDynamicText);
  Hover(kInsideX, kInsideY);
  EXPECT_EQ(TakeNotes(), std::vector<std::string>{"Focus"});
  EXPECT_FALSE(IsImeOn());

  EXPECT_EQ(runner.Click(kInsideX, kInsideY), 1);
  EXPECT_EQ(TakeNotes(), std::vector<std::string>{"Begin"});
  EXPECT_TRUE(m_edit->IsEditing());
  EXPECT_TRUE(IsImeOn());

  EXPECT_EQ(runner.Click(kInsideX, kInsideY), 1);
  EXPECT_EQ(TakeNotes(), (std::vector<std::string>{"End", "Begin"}));
  EXPECT_TRUE(IsImeOn());

  EXPECT_EQ(runner.Click(400, 400), 1);
  EXPECT_EQ(TakeNotes(), std::vector<std::string>{"End"});
  EXPECT_FALSE(m_edit->IsEditing());
  EXPECT_FALSE(IsImeOn());
}

// Printable characters and results are kept and shown; Backspace does nothing; Enter breaks the
// line on screen only.
TEST_F(EditTest, TypedTextIsKeptAndShown) {
  // Not editing: nothing is taken.
  TypeChar('x');
  EXPECT_EQ(TypeResult("\x93\xFA"), 0);
  EXPECT_EQ(m_edit->GetText(), "");
  runner.Click(kInsideX, kInsideY);
  for (const char c : std::string("abc")) TypeChar(c);
  EXPECT_EQ(TypeResult("\x93\xFA\x96\x7B\x8C\xEA"), -1);
  EXPECT_EQ(m_edit->GetText(), "abc\x93\xFA\x96\x7B\x8C\xEA");
  EXPECT_EQ(CharacterCells().size(), 6u);

  TypeChar('\b');
  EXPECT_EQ(m_edit->GetText(), "abc\x93\xFA\x96\x7B\x8C\xEA");
  EXPECT_EQ(CharacterCells().size(), 6u);

  TypeChar('\r');
  TypeChar('d');
  EXPECT_EQ(m_edit->GetText(),
            "abc\x93\xFA\x96\x7B\x8C\xEA"
            "d");
  const std::vector<CIntPoint> cells = CharacterCells();
  ASSERT_EQ(cells.size(), 7u);
  EXPECT_EQ(cells[6].x, cells[0].x);
  EXPECT_GT(cells[6].y, cells[0].y);
}

// Markup characters are shown as written: none of them means markup in the Text child.
TEST_F(EditTest, MarkupCharactersShowAsWritten) {
  runner.Click(kInsideX, kInsideY);
  for (const char c : std::string("<(a),&")) TypeChar(c);
  EXPECT_EQ(m_edit->GetText(), "<(a),&");
  EXPECT_EQ(CharacterCells().size(), 6u);
  // A result ending with "&" or "(" after kana is shown as written too.
  TypeResult("\x82\xC9&");
  TypeResult("\x82\xC9(");
  EXPECT_EQ(CharacterCells().size(), 10u);
  EXPECT_EQ(EscapeTypedText("a\x82\xC9<"), "&a&\x82\xC9&<");
}

// A result of 255 bytes is taken; one of 256 is dropped (and still handled).
TEST_F(EditTest, ResultSizeLimit) {
  runner.Click(kInsideX, kInsideY);
  EXPECT_EQ(TypeResult(std::string(256, 'a')), -1);
  EXPECT_EQ(m_edit->GetText(), "");
  EXPECT_EQ(TypeResult(std::string(255, 'a')), -1);
  EXPECT_EQ(m_edit->GetText(), std::string(255, 'a'));
}

// A press on a character puts the caret there; Left and Right move it a character; typing still
// appends at the end. The composition window stands at the caret.
TEST_F(EditTest, CaretFollowsPressesAndArrows) {
  runner.Click(kInsideX, kInsideY);
  for (const char c : std::string("abc")) TypeChar(c);
  const std::vector<CIntPoint> cells = CharacterCells();
  ASSERT_EQ(cells.size(), 3u);
  CDecor* caret = m_edit->FindDescendant("Caret");
  ASSERT_NE(caret, nullptr);
  auto caretAt = [&] {
    double x = 0;
    double y = 0;
    caret->GetPosition(x, y);
    return CIntPoint(static_cast<int>(x), static_cast<int>(y));
  };
  runner.Click(100 + cells[1].x + 2, 100 + cells[1].y + 2);
  EXPECT_EQ(caretAt(), cells[1]);
  const int atB = m_edit->GetCaretIndex();

  CFocusNavigator navigator;
  EXPECT_EQ(m_edit->OnKeyDown(navigator, platform::VK_LEFT), 1);
  EXPECT_EQ(caretAt(), cells[0]);
  EXPECT_EQ(m_edit->OnKeyDown(navigator, platform::VK_RIGHT), 1);
  EXPECT_EQ(m_edit->GetCaretIndex(), atB);
  EXPECT_EQ(m_edit->OnKeyDown(navigator, platform::VK_UP), 0);

  runner.SendMessage(platform::WM_IME_STARTCOMPOSITION, 0, 0);
  int x = 0;
  int y = 0;
  ASSERT_TRUE(runner.headless.inputMethods.GetCompositionWindow(nullptr, x, y));
  EXPECT_EQ(CIntPoint(x, y), CIntPoint(100 + cells[1].x, 100 + cells[1].y));

  TypeChar('d');
  EXPECT_EQ(m_edit->GetText(), "abcd");
  EXPECT_EQ(caretAt(), cells[1]);

  runner.Click(400, 400);
  EXPECT_EQ(m_edit->OnKeyDown(navigator, platform::VK_LEFT), 0);
}

// A composition starting in a stretched window: the composition window takes the gothic face at
// the Text child's base size (24) scaled as the window shows the picture, and stands at the
// caret's point of the picture mapped into the client area.
TEST_F(EditTest, CompositionWindowIsMappedIntoTheClientArea) {
  runner.Click(kInsideX, kInsideY);
  for (const char c : std::string("ab")) TypeChar(c);
  const std::vector<CIntPoint> cells = CharacterCells();
  ASSERT_EQ(cells.size(), 2u);
  runner.Click(100 + cells[1].x + 2, 100 + cells[1].y + 2);
  constexpr struct {
    double scaleX, scaleY;
    int x, y, height;
  } kCases[] = {{1.0, 1.0, 112, 100, 24}, {2.0, 2.0, 224, 200, 48}, {1.28, 1.0, 143, 100, 24}};
  for (const auto& test : kCases) {
    runner.shell.clientScaleX = test.scaleX;
    runner.shell.clientScaleY = test.scaleY;
    runner.SendMessage(platform::WM_IME_STARTCOMPOSITION, 0, 0);
    platform::headless::CInputMethodRecorder::CompositionRecord record;
    ASSERT_TRUE(runner.headless.inputMethods.GetComposition(nullptr, record));
    EXPECT_EQ(CIntPoint(record.x, record.y), CIntPoint(test.x, test.y)) << test.scaleX;
    EXPECT_EQ(record.font, (platform::CompositionFont{"\x82\x6C\x82\x72\x20\x83\x53\x83\x56"
                                                      "\x83\x62\x83\x4E",
                                                      test.height, platform::SHIFTJIS_CHARSET}))
        << test.scaleX;
  }
}

// An edit removed while editing switches the input method off, without "OnEdit_End".
TEST_F(EditTest, StoppedWhileEditingSwitchesTheInputMethodOff) {
  runner.Click(kInsideX, kInsideY);
  EXPECT_TRUE(IsImeOn());
  TakeNotes();
  runner.PressKey(platform::VK_SPACE);
  runner.RunFrames(16, 2);
  EXPECT_EQ(Root().FindDescendant("edit"), nullptr);
  EXPECT_FALSE(IsImeOn());
  EXPECT_EQ(TakeNotes(), std::vector<std::string>{});
}

// The demo's name box, from "Main" as the packed-script tests run it and from "TitleMain" as a
// game's title menu: typing after a press on the box, and a press elsewhere ends the program.
TEST_F(EditTest, DemoNameEditScene) {
  velmora_test::WriteScriptPack(
      "NameEditScene",
      {{"Main.txt",
        velmora_test::PackedScriptText(VELMORA_TEST_SOURCE_DIR "/../demo/scenes/name_edit.txt")}},
      false);
  for (const char* entry : {"Main", "TitleMain"}) {
    SCOPED_TRACE(entry);
    velmora_test::CStageRunner scene;
    int stops = 0;
    const CStopRequestHook kept = SetStopRequestHook([&stops] { ++stops; });
    CStage& stage = scene.Start(
        std::make_unique<CStage>(CFilePath("NameEditScene\\Main.txt"), CCommandValue(entry)));
    scene.RunFrame(16);
    auto* edit = dynamic_cast<CEdit*>(stage.GetRootDecor()->FindDescendant("Name"));
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(scene.Click(300, 300), 1);
    EXPECT_TRUE(edit->IsEditing());
    scene.SendMessage(platform::WM_CHAR, 'a', 1);
    EXPECT_EQ(edit->GetText(), "a");
    EXPECT_EQ(stops, 0);
    EXPECT_EQ(scene.Click(100, 100), 1);
    EXPECT_EQ(stops, 1);
    SetStopRequestHook(kept);
  }
}

// CreateEdit's keywords reach the edit: its size, tab place, groups, format and default text;
// "Invalid" keeps it out of the keyboard focus.
TEST_F(EditTest, CreateEditReadsItsKeywords) {
  velmora_test::CStageRunner scene;
  CStage& stage = scene.Start(velmora_test::ScriptStage(
      "motion Main() { CreateEdit(name = \"a\", w = 10, h = 20, tab = 3, group = \"g\", "
      "format = \"<B>\", default = \"xy\"); CreateEdit(name = \"b\", tab = \"Invalid\"); "
      "WaitKey(); }\r\n"));
  scene.RunFrame(16);
  auto* a = dynamic_cast<CEdit*>(stage.GetRootDecor()->FindDescendant("a"));
  auto* b = dynamic_cast<CEdit*>(stage.GetRootDecor()->FindDescendant("b"));
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(a->GetWidth(), 10);
  EXPECT_EQ(a->GetHeight(), 20);
  EXPECT_TRUE(a->IsTabValid());
  EXPECT_EQ(a->GetTabIndex(), 3);
  EXPECT_EQ(a->GetGroups(), "g");
  EXPECT_EQ(a->GetFormat(), "<B>");
  EXPECT_EQ(a->GetText(), "xy");
  EXPECT_FALSE(b->IsTabValid());
  EXPECT_EQ(b->GetText(), "");
}

}  // namespace
