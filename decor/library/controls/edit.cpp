/*
 * Runs the edit box as two nearly separate states, focus and editing, and feeds typed text to a
 * child decor through an installed service. Window messages come in at OnWindowMessage: moves go
 * to the hover test, presses and wheel notches to PressTest, characters and finished compositions
 * to Type. Type keeps the raw text in m_text and sends an escaped form to the "Text" child, so the
 * two grow together. While editing, hovering leaves the focus alone. The text service has to be
 * installed before Start for the child to be made at all.
 */
#include "decor/library/controls/edit.h"

#include <utility>

#include "decor/core/decor_kind.h"
#include "decor/core/stage_services.h"
#include "decor/library/controls/edit_text.h"
#include "foundation/main_window_handle.h"
#include "foundation/shell.h"
#include "foundation/sjis_string.h"
#include "foundation/text_encoding.h"
#include "platform/input_method.h"
#include "platform/platform.h"
#include "script/values/variant.h"

namespace {

constexpr const char* kTextChildName = "Text";
constexpr const char* kCaretChildName = "Caret";
// The Text child's hit mode: its rectangle.
constexpr int kTextHitMode = 2;
// The composition window's face.
constexpr const char* kCompositionFace = "ＭＳ ゴシック";
// A composition result this long or longer is dropped.
constexpr size_t kMaxResultBytes = 255;

CEditTextService* g_editTextService = nullptr;

// Enter (0x0D), Backspace (0x08) and codes from 0x7F up fall outside the range, so the cast to
// char in the caller loses nothing. Two-byte characters arrive as composition results instead.
bool IsPrintableCharacter(platform::WPARAM code) { return code >= 0x20 && code <= 0x7E; }

}  // namespace

CEditTextService* SetEditTextService(CEditTextService* service) {
  // After the swap the parameter holds the previous service, which the caller can put back later.
  std::swap(g_editTextService, service);
  return service;
}
CEditTextService* GetEditTextService() { return g_editTextService; }

std::string EscapeTypedText(const std::string& text) {
  std::string markup;
  const int size = static_cast<int>(text.size());
  for (int pos = 0; pos < size;) {
    // Steps by whole characters, so a two-byte one gets a single "&" before its first byte and is
    // not split; its second byte can have the value of an ASCII character. "a<b" becomes "&a&<&b".
    const int next = NextSjisPos(text, pos);
    markup += '&';
    markup.append(text, static_cast<size_t>(pos), static_cast<size_t>(next - pos));
    pos = next;
  }
  return markup;
}

// The base stores index 0 for an invalid tab place, so the 1 passed here is not kept. Until SetTab
// makes the place valid, CanFocus answers false; focus by hovering does not ask it.
CEdit::CEdit(int x, int y, int orderKey, int width, int height, const CFilePath& scriptFile,
             const CCommandValue& classCommand)
    : CControl(x, y, orderKey, scriptFile, classCommand, false, 1),
      m_width(width),
      m_height(height) {}

// Focus, editing, caret and text are left at their initial values, so a copy of a box being edited
// is itself idle.
CEdit::CEdit(const CEdit& other)
    : CControl(other),
      m_width(other.m_width),
      m_height(other.m_height),
      m_format(other.m_format),
      m_default(other.m_default) {}

void CEdit::SetTab(bool valid, int index) { SetTabPlace(valid, index); }

CDecor* CEdit::Clone() const { return new CEdit(*this); }

int CEdit::GetKind() const { return kDecorEdit; }

void CEdit::Raise(const char* event) { ReceiveMessage(NamedMessage(event)); }

CDecor* CEdit::FindText() {
  // Looked up by name each time, and the kind is checked because another decor could carry that
  // name. A result that is not null also proves that the service is installed; callers use
  // g_editTextService without a check of their own on the strength of that.
  CDecor* text = FindDescendant(kTextChildName);
  if (text == nullptr || g_editTextService == nullptr || text->GetKind() != kDecorDynamicText)
    return nullptr;
  return text;
}

// ---- Life ----

void CEdit::Start() {
  m_enabled = true;
  m_focused = m_editing = m_inHoverTest = false;
  // Set before the base start. Type only appends to it, so the part after the default's length is
  // what was typed: with the default "ab" and nothing typed, substr(2) is the empty string.
  m_text = m_default;
  CControl::Start();
  if (g_editTextService == nullptr) return;
  CEditTextService& service = *g_editTextService;
  CDecor* text = service.MakeText(m_width, m_height);
  AddChild(kTextChildName, text);
  // The base text and the interval are in place before the first markup is added, so the default
  // text follows the format and appears at once.
  service.SetBaseText(*text, m_format);
  service.SetStyleInterval(*text, 0);
  text->SetHitMode(kTextHitMode);
  text->Start();
  text->Appear();
  // The default is markup as written; what was typed after it shows as typed.
  service.AddText(*text, m_default + EscapeTypedText(m_text.substr(m_default.size())));
}

void CEdit::Stop() {
  if (m_editing) {
    m_editing = false;
    DisableIme(GetMainWindowHandle());
  }
  CControl::Stop();
}

// ---- Focus ----

bool CEdit::CanFocus() { return CControl::CanFocus() && m_enabled; }

void CEdit::SetFocus() {
  // Makes a repeated call harmless: each change of focus raises its event once.
  if (m_focused) return;
  m_focused = true;
  Raise("OnEdit_Focus");
}

void CEdit::KillFocus() {
  if (!m_focused) return;
  m_focused = false;
  Raise("OnEdit_UnFocus");
}

void CEdit::Focus() {
  // Unlike SetFocus, this path starts at the pointer, so it has to tell the navigator itself. The
  // m_editing test here and in UnFocus keeps the focus state still while the pointer wanders
  // during editing.
  if (!m_enabled || IsInputLocked() || m_editing || m_focused) return;
  if (CFocusNavigator* navigator = GetNavigator()) navigator->FocusControl(this);
  m_focused = true;
  Raise("OnEdit_Focus");
}

void CEdit::UnFocus() {
  if (!m_enabled || IsInputLocked() || m_editing || !m_focused) return;
  if (CFocusNavigator* navigator = GetNavigator()) navigator->ClearIfFocused(this);
  m_focused = false;
  Raise("OnEdit_UnFocus");
}

void CEdit::HoverTest() {
  if (IsGroupInactive() || !IsEffectivelyVisible() || !m_enabled || IsInputLocked()) return;
  RunHoverTest(
      *this, m_inHoverTest, [this] { Focus(); }, [this] { UnFocus(); });
}

// ---- Editing ----

int CEdit::PressTest(int message, int x, int y) {
  CExecutionContext* context = GetContext();
  if (context == nullptr || !context->IsButtonMessage(message)) return 0;
  // The message may also be a wheel code, -1 or 1. A box that is disabled, locked, hidden or in an
  // inactive group leaves the press unused, even while editing.
  if (IsGroupInactive() || !m_enabled || IsInputLocked() || !IsEffectivelyVisible()) return 0;
  if (IsHitAt(*this, x, y)) {
    if (CDecor* text = FindText()) {
      CTransform2D global;
      GetGlobalTransform(global);
      // The caret moves before editing restarts, so an "OnEdit_Begin" handler finds it at its new
      // place. A press that hits no character gives -1 and leaves the caret where it was.
      PlaceCaret(g_editTextService->HitTestElements(*text, x, y, global));
    }
    // A press on a box already being edited raises "OnEdit_End" and then "OnEdit_Begin"; on an
    // idle box EndEdit does nothing.
    EndEdit();
    BeginEdit();
    return 1;
  }
  if (!m_editing) return 0;
  EndEdit();
  return 1;
}

void CEdit::BeginEdit() {
  if (!m_enabled || IsInputLocked() || m_editing) return;
  // Set before the event, so a BeginEdit called from its handler returns at once.
  m_editing = true;
  Raise("OnEdit_Begin");
  EnableIme(GetMainWindowHandle());
}

void CEdit::EndEdit() {
  // Neither the lock nor m_enabled is asked, unlike in BeginEdit, so a direct call can end editing
  // in a locked box.
  if (!m_editing) return;
  m_editing = false;
  Raise("OnEdit_End");
  DisableIme(GetMainWindowHandle());
}

void CEdit::PlaceCaret(int index) {
  // Also covers the arrow keys at either end of the text, where the service finds no further
  // element.
  if (index == -1) return;
  m_caretIndex = index;
  CIntPoint position;
  CDecor* text = FindText();
  if (text == nullptr || !g_editTextService->GetElementPosition(*text, index, position))
    position = CIntPoint();
  if (CDecor* caret = FindDescendant(kCaretChildName)) caret->SetPosition(position.x, position.y);
}

int CEdit::OnKeyDown(CFocusNavigator&, int virtualKey) {
  if (!m_editing || (virtualKey != platform::VK_LEFT && virtualKey != platform::VK_RIGHT)) return 0;
  if (CDecor* text = FindText()) {
    PlaceCaret(virtualKey == platform::VK_LEFT
                   ? g_editTextService->PrevPositionedElement(*text, m_caretIndex)
                   : g_editTextService->NextPositionedElement(*text, m_caretIndex));
  }
  // The arrow counts as used even when the caret could not move.
  return 1;
}

void CEdit::Type(const std::string& characters) {
  CDecor* text = FindText();
  // Without the child nothing is stored either, so m_text does not run ahead of the screen.
  if (text == nullptr) return;
  m_text += characters;
  g_editTextService->AddText(*text, EscapeTypedText(characters));
}

void CEdit::PlaceCompositionWindow(platform::WindowHandle window) {
  CStageShell* shell = FindStageShell(*this);
  // A point of the picture in the window's client area.
  auto toClient = [shell](double& x, double& y) {
    if (shell != nullptr) shell->PictureToClient(x, y);
  };
  CTransform2D global;
  CIntPoint position;
  if (CDecor* text = FindText()) {
    text->GetGlobalTransform(global);
    if (!g_editTextService->GetElementPosition(*text, m_caretIndex, position))
      position = CIntPoint();
    // The base size on the picture, at the size the window shows the picture.
    double left = 0.0;
    double top = 0.0;
    // Two points, the picture's origin and one a base size below it, are mapped to the window, and
    // their distance is the font height. With a base size of 24, a scale of 1.5 and an offset of
    // 10 they land at 10 and 46, giving 36. Without a shell the height stays 24.
    double bottom = g_editTextService->GetBaseSize(*text);
    toClient(left, top);
    toClient(left, bottom);
    platform::InputMethods().SetCompositionFont(
        window, {ShiftJisFromUtf8(kCompositionFace), static_cast<int>(bottom - top),
                 platform::SHIFTJIS_CHARSET});
  }
  // The caret's place is in the Text child's own space: first its global transform takes it to the
  // picture, then the shell takes it to the window.
  double point[2] = {static_cast<double>(position.x), static_cast<double>(position.y)};
  global.TransformPoint(point);
  toClient(point[0], point[1]);
  platform::InputMethods().SetCompositionWindow(window, static_cast<int>(point[0]),
                                                static_cast<int>(point[1]));
}

int CEdit::OnWindowMessage(platform::WindowHandle window, uint32_t message, platform::WPARAM wParam,
                           platform::LPARAM lParam) {
  const auto point = static_cast<platform::WPARAM>(lParam);
  const int x = platform::SignedLoWord(point);
  const int y = platform::SignedHiWord(point);
  switch (message) {
    case platform::WM_CHAR:
      if (m_editing) {
        if (IsPrintableCharacter(wParam)) {
          Type(std::string(1, static_cast<char>(wParam)));
        } else if (wParam == '\r') {
          if (CDecor* text = FindText()) g_editTextService->AddBreak(*text);
        }
      }
      break;
    case platform::WM_IME_STARTCOMPOSITION: PlaceCompositionWindow(window); break;
    case platform::WM_IME_COMPOSITION: {
      // Only a finished string is taken; other composition changes return 0 without reaching the
      // base.
      if (!m_editing || (lParam & platform::GCS_RESULTSTR) == 0) return 0;
      const std::string result = platform::InputMethods().GetResultString(window, wParam);
      // The limit counts bytes, so a two-byte character uses two: 255 bytes are still typed, while
      // 256 are dropped whole, not cut.
      if (result.size() <= kMaxResultBytes) Type(result);
      return -1;
    }
    case platform::WM_MOUSEMOVE: HoverTest(); break;
    case platform::WM_LBUTTONDOWN:
    case platform::WM_RBUTTONDOWN:
    case platform::WM_MBUTTONDOWN: return PressTest(static_cast<int>(message), x, y);
    case platform::WM_MOUSEWHEEL: {
      int px = 0;
      int py = 0;
      // Uses its own point, since the wheel's lParam is a screen position. Part turns collect in
      // m_wheelRemainder until a whole notch is reached.
      const int press = WheelPress(*this, wParam, lParam, m_wheelRemainder, px, py);
      if (press == 0) break;
      return PressTest(press, px, py);
    }
    default: break;
  }
  return CControl::OnWindowMessage(window, message, wParam, lParam);
}
