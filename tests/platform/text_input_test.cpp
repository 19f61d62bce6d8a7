// Text input through the platform layer: SDL's text events as the SDL backend reads them, the
// messages the translator makes of them (typed characters, composition start and result), the
// control keys' characters, and what the headless input method records.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/headless/headless_platform.h"
#include "platform/input_events.h"
#include "platform/input_method.h"
#include "platform/message_queue.h"
#include "platform/platform.h"
#include "platform/sdl/sdl_keys.h"

namespace {

using platform::InputEvent;
using platform::InputEventKind;

struct CSeen {
  uint32_t message;
  platform::WPARAM wParam;
  std::string result;  // WM_IME_COMPOSITION: its result
  friend bool operator==(const CSeen&, const CSeen&) = default;
};

std::vector<CSeen>& Seen() {
  static std::vector<CSeen> seen;
  return seen;
}

platform::LPARAM Record(platform::WindowHandle window, uint32_t message, platform::WPARAM wParam,
                        platform::LPARAM lParam) {
  CSeen seen{message, wParam, ""};
  if (message == platform::WM_IME_COMPOSITION && (lParam & platform::GCS_RESULTSTR) != 0) {
    seen.wParam = 0;
    seen.result = platform::InputMethods().GetResultString(window, wParam);
  }
  // Only what typing makes.
  if (message == platform::WM_CHAR || message == platform::WM_IME_STARTCOMPOSITION ||
      message == platform::WM_IME_COMPOSITION) {
    Seen().push_back(seen);
  }
  return 0;
}

class TextInputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_headless = &platform::headless::InstallHeadless();
    Seen().clear();
    m_window = platform::CreateWindow(
        {.title = "t", .clientWidth = 800, .clientHeight = 600, .proc = Record});
    ASSERT_NE(m_window, nullptr);
  }
  void TearDown() override { platform::DestroyWindow(m_window); }

  // The messages the events make, as the window receives them.
  std::vector<CSeen> Translate(const std::vector<InputEvent>& events) {
    m_headless->windows.Inject(m_window, events);
    platform::WindowMessage message;
    while (platform::PeekMessage(message)) platform::DispatchMessage(message);
    std::vector<CSeen> seen = Seen();
    Seen().clear();
    return seen;
  }

  static InputEvent FromSdl(Uint32 type, const char* utf8) {
    SDL_Event event{};
    event.type = type;
    if (type == SDL_TEXTINPUT) {
      std::snprintf(event.text.text, sizeof event.text.text, "%s", utf8);
    } else {
      std::snprintf(event.edit.text, sizeof event.edit.text, "%s", utf8);
    }
    InputEvent out;
    EXPECT_TRUE(platform::sdl::TextEventFromSdl(event, out));
    return out;
  }
  static InputEvent Key(int virtualKey) {
    InputEvent event;
    event.kind = InputEventKind::KeyDown;
    event.virtualKey = virtualKey;
    return event;
  }

  platform::headless::CHeadlessPlatform* m_headless = nullptr;
  platform::WindowHandle m_window = nullptr;
};

// Printable ASCII is one WM_CHAR per byte; other text one composition result in CP932, without
// the characters CP932 lacks.
TEST_F(TextInputTest, TypedTextBecomesCharactersOrOneResult) {
  EXPECT_EQ(Translate({FromSdl(SDL_TEXTINPUT, "a")}),
            (std::vector<CSeen>{{platform::WM_CHAR, 0x61, ""}}));
  EXPECT_EQ(Translate({FromSdl(SDL_TEXTINPUT, "ab")}),
            (std::vector<CSeen>{{platform::WM_CHAR, 'a', ""}, {platform::WM_CHAR, 'b', ""}}));
  EXPECT_EQ(Translate({FromSdl(SDL_TEXTINPUT, "日本")}),
            (std::vector<CSeen>{{platform::WM_IME_COMPOSITION, 0, "\x93\xFA\x96\x7B"}}));
  // U+1F600 has no CP932 form; "€" neither.
  EXPECT_EQ(Translate({FromSdl(SDL_TEXTINPUT, "語\xF0\x9F\x98\x80€")}),
            (std::vector<CSeen>{{platform::WM_IME_COMPOSITION, 0, "\x8C\xEA"}}));
  EXPECT_TRUE(Translate({FromSdl(SDL_TEXTINPUT, "\xF0\x9F\x98\x80")}).empty());
}

// Return, Backspace, Tab and Escape type their control characters; other keys and Alt+Return
// type nothing.
TEST_F(TextInputTest, ControlKeysTypeTheirCharacters) {
  for (const int key :
       {platform::VK_RETURN, platform::VK_BACK, platform::VK_TAB, platform::VK_ESCAPE}) {
    EXPECT_EQ(Translate({Key(key)}),
              (std::vector<CSeen>{{platform::WM_CHAR, static_cast<platform::WPARAM>(key), ""}}))
        << key;
  }
  EXPECT_TRUE(Translate({Key('A'), Key(platform::VK_SPACE)}).empty());
  EXPECT_TRUE(Translate({Key(platform::VK_MENU), Key(platform::VK_RETURN)}).empty());
}

// The first non-empty composition starts one; an emptied one ends it, so the next starts again.
// The input method shows each composition so far, and nothing once finished text arrives.
TEST_F(TextInputTest, CompositionStartsOnce) {
  auto shown = [this] {
    platform::headless::CInputMethodRecorder::CompositionRecord record;
    EXPECT_TRUE(m_headless->inputMethods.GetComposition(m_window, record));
    return record.shown;
  };
  EXPECT_EQ(Translate({FromSdl(SDL_TEXTEDITING, "に"), FromSdl(SDL_TEXTEDITING, "にほ")}),
            (std::vector<CSeen>{{platform::WM_IME_STARTCOMPOSITION, 0, ""}}));
  EXPECT_EQ(shown(), "にほ");
  EXPECT_EQ(Translate({FromSdl(SDL_TEXTINPUT, "に")}),
            (std::vector<CSeen>{{platform::WM_IME_COMPOSITION, 0, "\x82\xC9"}}));
  EXPECT_EQ(shown(), "");
  EXPECT_EQ(Translate({FromSdl(SDL_TEXTEDITING, ""), FromSdl(SDL_TEXTEDITING, "a"),
                       FromSdl(SDL_TEXTEDITING, ""), FromSdl(SDL_TEXTEDITING, "b")}),
            (std::vector<CSeen>{{platform::WM_IME_STARTCOMPOSITION, 0, ""},
                                {platform::WM_IME_STARTCOMPOSITION, 0, ""}}));
}

// A composition longer than SDL_TEXTEDITING holds comes whole as SDL_TEXTEDITING_EXT, whose
// text is freed once handled; the input method shows all of it.
TEST_F(TextInputTest, LongCompositionComesWhole) {
  const std::string text = "にほんごのぶんしょうをにゅうりょくします";
  SDL_Event event{};
  event.type = SDL_TEXTEDITING_EXT;
  event.editExt.text = SDL_strdup(text.c_str());
  InputEvent out;
  ASSERT_TRUE(platform::sdl::TextEventFromSdl(event, out));
  platform::sdl::ReleaseEventText(event);
  EXPECT_EQ(event.editExt.text, nullptr);
  EXPECT_EQ(out.kind, InputEventKind::TextEditing);
  EXPECT_EQ(Translate({out}), (std::vector<CSeen>{{platform::WM_IME_STARTCOMPOSITION, 0, ""}}));
  platform::headless::CInputMethodRecorder::CompositionRecord record;
  ASSERT_TRUE(m_headless->inputMethods.GetComposition(m_window, record));
  EXPECT_EQ(record.shown, text);
}

// Only the latest results are kept: the oldest of one too many is gone.
TEST_F(TextInputTest, ResultsAreKeptForTheQueuedMessages) {
  std::vector<InputEvent> events(platform::kKeptCompositionResults + 1,
                                 FromSdl(SDL_TEXTINPUT, "日"));
  m_headless->windows.Inject(m_window, events);
  std::vector<platform::WPARAM> keys;
  platform::WindowMessage message;
  while (platform::PeekMessage(message)) keys.push_back(message.wParam);
  ASSERT_EQ(keys.size(), events.size());
  platform::IInputMethodService& methods = platform::InputMethods();
  EXPECT_EQ(methods.GetResultString(m_window, keys.front()), "");
  EXPECT_EQ(methods.GetResultString(m_window, keys[1]), "\x93\xFA");
  EXPECT_EQ(methods.GetResultString(m_window, keys.back()), "\x93\xFA");
}

// The headless input method keeps the composition window's place per window.
TEST_F(TextInputTest, HeadlessKeepsTheCompositionWindow) {
  auto& methods = m_headless->inputMethods;
  int x = 0;
  int y = 0;
  EXPECT_FALSE(methods.GetCompositionWindow(m_window, x, y));
  methods.SetCompositionWindow(m_window, 12, 34);
  methods.SetCompositionWindow(m_window, 5, 6);
  ASSERT_TRUE(methods.GetCompositionWindow(m_window, x, y));
  EXPECT_EQ(x, 5);
  EXPECT_EQ(y, 6);
}

}  // namespace
