#include "platform/sdl/sdl_dialogs.h"

#include <SDL.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <functional>
#include <optional>
#include <set>
#include <vector>

#include "backends/imgui_impl_sdl.h"
#include "backends/imgui_impl_sdlrenderer.h"
#include "imgui.h"
#include "imgui_internal.h"
#include "platform/fonts.h"
#include "platform/sdl/sdl_display_watch.h"
#include "platform/sdl/sdl_keys.h"
#include "platform/sdl/sdl_renderer_choice.h"
#include "platform/sdl/sdl_window_map.h"
#include "platform/sdl/sdl_windows.h"
#include "platform/sjis_conversion.h"

namespace platform::sdl {
namespace {

// Where Debian puts IPA Gothic, in the order tried.
constexpr const char* kFontFiles[] = {
    kIpaGothicFile,
    "/usr/share/fonts/truetype/fonts-japanese-gothic.ttf",
};
constexpr float kFontPixels = 16.0f;
constexpr float kTextViewFontPixels = 12.0f;
// A modal loop waits this long for events between frames.
constexpr int kModalFrameMs = 16;

// A key's release held back to the next modal frame (TakeFrameEvents). The modal loops run one
// at a time, on the main thread.
std::optional<SDL_Event> g_heldRelease;

// Hands `handle` the events that came since the last modal frame, waiting up to a frame's time
// for the first. ImGui reads a key as it stands at each frame, so a key pressed and released
// between two frames (a key held 100 ms while a busy machine drew no frame) would never be seen
// pressed: the release of a key pressed in the same batch is held back to open the next
// frame's batch instead. False when `handle` asked to stop.
bool TakeFrameEvents(const std::function<bool(SDL_Event&)>& handle) {
  SDL_Event event;
  if (g_heldRelease) {
    event = *g_heldRelease;
    g_heldRelease.reset();
  } else if (!SDL_WaitEventTimeout(&event, kModalFrameMs)) {
    return true;
  }
  std::vector<SDL_Scancode> pressed;
  do {
    if (event.type == SDL_KEYUP &&
        std::find(pressed.begin(), pressed.end(), event.key.keysym.scancode) != pressed.end()) {
      g_heldRelease = event;
      return true;
    }
    if (event.type == SDL_KEYDOWN) pressed.push_back(event.key.keysym.scancode);
    if (!handle(event)) return false;
  } while (SDL_PollEvent(&event));
  return true;
}
// The edit buffer of a control without a limit.
constexpr size_t kEditBuffer = 256;

ImFont* g_textViewFont = nullptr;

struct BoxButton {
  MessageBoxAnswer answer;
  const char* label;
};

// The buttons of a box kind in their order, with the system's own texts.
std::vector<BoxButton> BoxButtons(MessageBoxButtons buttons) {
  constexpr BoxButton kOk{MessageBoxAnswer::Ok, "OK"};
  constexpr BoxButton kCancel{MessageBoxAnswer::Cancel, "キャンセル"};
  constexpr BoxButton kYes{MessageBoxAnswer::Yes, "はい"};
  constexpr BoxButton kNo{MessageBoxAnswer::No, "いいえ"};
  constexpr BoxButton kRetry{MessageBoxAnswer::Retry, "再試行"};
  switch (buttons) {
    case MessageBoxButtons::Ok: return {kOk};
    case MessageBoxButtons::OkCancel: return {kOk, kCancel};
    case MessageBoxButtons::YesNo: return {kYes, kNo};
    case MessageBoxButtons::YesNoCancel: return {kYes, kNo, kCancel};
    case MessageBoxButtons::RetryCancel: return {kRetry, kCancel};
  }
  return {kOk};
}

// The keys' focus on the item just drawn, highlighted.
void FocusLastItem() {
  ImGuiContext& context = *ImGui::GetCurrentContext();
  ImGui::FocusWindow(ImGui::GetCurrentWindow());
  ImGui::SetFocusID(context.LastItemData.ID, ImGui::GetCurrentWindow());
  context.NavDisableHighlight = false;
}

// The kinds of control that Tab moves the focus to (when enabled); labels, group boxes and the
// read-only text view are passed over.
bool TakesTabFocus(ControlKind kind) {
  return kind != ControlKind::Label && kind != ControlKind::GroupBox &&
         kind != ControlKind::TextView;
}

// Enter chooses the item the keys moved to, as Space does. Between the platform backend's new
// frame and ImGui's.
void EnterActivates(ImGuiIO& io) {
  if (io.KeysDown[SDL_SCANCODE_RETURN] || io.KeysDown[SDL_SCANCODE_KP_ENTER])
    io.NavInputs[ImGuiNavInput_Activate] = 1.0f;
}

// ImGui's view of the keys and buttons starts blank in each modal loop: a key or button pressed
// before it (Return that chose a menu item, Alt of Alt+letter) has its release go elsewhere, and
// held on in ImGui it would act again (Enter pressing the next dialog's button) or keep an item
// active that no click then reaches.
void ForgetHeldInput() {
  ImGuiIO& io = ImGui::GetIO();
  std::fill(std::begin(io.KeysDown), std::end(io.KeysDown), false);
  std::fill(std::begin(io.MouseDown), std::end(io.MouseDown), false);
  std::fill(std::begin(io.NavInputs), std::end(io.NavInputs), 0.0f);
  io.KeyCtrl = io.KeyShift = io.KeyAlt = io.KeySuper = false;
  ImGui::ClearActiveID();
  ImGui::GetCurrentContext()->NavWindowingToggleLayer = false;
}

// One event to ImGui. Alt stays out: menus and dialogs are driven by the arrows, Enter, Esc and
// Tab, and ImGui's press-and-release of Alt would move the keys' focus to the menu strip and
// close the menu.
void ProcessModalEvent(const SDL_Event& event) {
  ImGui_ImplSDL2_ProcessEvent(&event);
  ImGui::GetIO().KeyAlt = false;
}

// The ImGui frames one overlay frame may take to settle a layout, and the time each of the
// extra ones takes.
constexpr int kMostLayoutPasses = 4;
constexpr float kLayoutPassSeconds = 0.0001f;

// The windows of the frame just ended stand as they will in the next: none is still hidden
// while it is measured, fitting its size, or changing a menu's column widths.
bool LayoutSettled() {
  for (const ImGuiWindow* window : ImGui::GetCurrentContext()->Windows) {
    if (!window->Active) continue;
    if (window->Hidden || window->AutoFitFramesX > 0 || window->AutoFitFramesY > 0) return false;
    const ImGuiMenuColumns& columns = window->DC.MenuColumns;
    if (columns.TotalWidth != columns.NextTotalWidth) return false;
  }
  return true;
}

constexpr float kBoxButtonWidth = 96.0f;
// A box's inner margin: the settings dialog's (the window's padding and its page's own 8
// pixels), so that text and buttons keep off the border alike.
constexpr float kBoxMargin = 16.0f;
// The width a box's text wraps at, in pixels.
constexpr float kBoxTextWidth = 560.0f;

// Beyond the kana, the common kanji and the full-width forms: the symbols of the Shift-JIS
// character set the system's texts use (※ in the diagnosis report, ■ and ○ in its tables,
// arrows, box drawing, Greek and Cyrillic letters, ★ and ♪).
constexpr ImWchar kSymbolRanges[] = {
    0x0391, 0x03C9,  // Greek
    0x0401, 0x0451,  // Cyrillic
    0x2010, 0x2312,  // punctuation, letterlike symbols, arrows, mathematical signs, ⌒
    0x2500, 0x254B,  // box drawing
    0x25A0, 0x25EF,  // geometric shapes
    0x2605, 0x266F,  // stars, suns, signs, notes
    0,
};

// The glyph ranges of the overlay's fonts: ImGui's Japanese set and the symbols above. Built
// once; the atlas keeps pointing at it.
const ImWchar* OverlayGlyphRanges() {
  static const ImVector<ImWchar> ranges = [] {
    ImFontAtlas atlas;
    ImFontGlyphRangesBuilder builder;
    builder.AddRanges(atlas.GetGlyphRangesJapanese());
    builder.AddRanges(kSymbolRanges);
    ImVector<ImWchar> built;
    builder.BuildRanges(&built);
    return built;
  }();
  return ranges.Data;
}

std::string Utf8(const std::string& shiftJis) { return Utf8FromShiftJis(shiftJis); }

// "text##id": ImGui tells controls apart by the part after "##".
std::string Label(const DialogControl& control) {
  return Utf8(control.text) + "##" + std::to_string(control.id);
}

// What drawing one control of the open dialog takes besides the control: where the player's
// doings go, where the control stands and how large it is, the dialog's edit state, and the Tab
// stop to call after each item that stands for the control (it notes the focus there, or gives
// it when Tab moved there).
struct CControlDraw {
  CDialog& dialog;
  IDialogHandler& handler;
  int page;  // -1: the dialog's own controls
  ImVec2 at;
  ImVec2 size;
  int& selectAllEdit;  // the edit entered by Tab: its text is selected as it activates
  std::string& textViewUtf8;
  std::function<void()> tabStop;
};

// "##id": the id alone, for the controls whose label is drawn apart or not at all.
std::string HiddenLabel(const DialogControl& control) { return "##" + std::to_string(control.id); }

void DrawButton(const CControlDraw& draw, DialogControl& control) {
  if (ImGui::Button(Label(control).c_str(), draw.size))
    draw.dialog.Press(draw.handler, draw.page, control.id);
  draw.tabStop();
}

void DrawCheckBox(const CControlDraw& draw, DialogControl& control) {
  bool checked = control.checked;
  if (ImGui::Checkbox(Label(control).c_str(), &checked))
    draw.dialog.Press(draw.handler, draw.page, control.id);
  draw.tabStop();
}

void DrawEdit(const CControlDraw& draw, DialogControl& control) {
  std::vector<char> buffer(
      control.limit > 0 ? static_cast<size_t>(control.limit) + 1 : kEditBuffer, '\0');
  std::strncpy(buffer.data(), control.text.c_str(), buffer.size() - 1);
  ImGui::SetNextItemWidth(draw.size.x);
  const ImGuiInputTextFlags editFlags =
      control.id == draw.selectAllEdit ? ImGuiInputTextFlags_AutoSelectAll : 0;
  if (ImGui::InputText(HiddenLabel(control).c_str(), buffer.data(), buffer.size(), editFlags))
    draw.dialog.Type(draw.handler, draw.page, control.id, buffer.data());
  if (control.id == draw.selectAllEdit && ImGui::IsItemActive()) draw.selectAllEdit = 0;
  draw.tabStop();
}

void DrawTextView(const CControlDraw& draw, DialogControl& control) {
  if (g_textViewFont != nullptr) ImGui::PushFont(g_textViewFont);
  ImGui::InputTextMultiline(HiddenLabel(control).c_str(), draw.textViewUtf8.data(),
                            draw.textViewUtf8.size() + 1, draw.size,
                            ImGuiInputTextFlags_ReadOnly);
  if (g_textViewFont != nullptr) ImGui::PopFont();
}

void DrawLabel(const CControlDraw&, DialogControl& control) {
  ImGui::TextUnformatted(Utf8(control.text).c_str());
}

void DrawGroupBox(const CControlDraw& draw, DialogControl& control) {
  const ImVec2 corner = ImGui::GetCursorScreenPos();
  const float half = ImGui::GetTextLineHeight() * 0.5f;
  ImGui::GetWindowDrawList()->AddRect(ImVec2(corner.x, corner.y + half),
                                      ImVec2(corner.x + draw.size.x, corner.y + draw.size.y),
                                      ImGui::GetColorU32(ImGuiCol_Border));
  ImGui::SetCursorPos(ImVec2(draw.at.x + 8.0f, draw.at.y));
  ImGui::TextUnformatted(Utf8(control.text).c_str());
}

void DrawComboBox(const CControlDraw& draw, DialogControl& control) {
  const bool valid =
      control.selected >= 0 && control.selected < static_cast<int>(control.items.size());
  const std::string preview = valid ? Utf8(control.items[control.selected].text) : std::string();
  ImGui::SetNextItemWidth(draw.size.x);
  const bool open = ImGui::BeginCombo(HiddenLabel(control).c_str(), preview.c_str());
  draw.tabStop();
  if (!open) return;
  for (int item = 0; item < static_cast<int>(control.items.size()); ++item) {
    const std::string text = Utf8(control.items[item].text) + "##" + std::to_string(item);
    if (ImGui::Selectable(text.c_str(), item == control.selected))
      draw.dialog.Choose(draw.handler, draw.page, control.id, item);
  }
  ImGui::EndCombo();
}

void DrawTrackBar(const CControlDraw& draw, DialogControl& control) {
  int position = control.position;
  ImGui::SetNextItemWidth(draw.size.x);
  if (ImGui::SliderInt(HiddenLabel(control).c_str(), &position, control.minimum, control.maximum,
                       ""))
    draw.dialog.Slide(draw.handler, draw.page, control.id, position);
  draw.tabStop();
}

void DrawScrollBar(const CControlDraw& draw, DialogControl& control) {
  const ImVec2 half(draw.size.x * 0.5f - 1.0f, draw.size.y);
  if (ImGui::Button(("-##" + std::to_string(control.id)).c_str(), half))
    draw.dialog.Scroll(draw.handler, draw.page, control.id, SB_LINEUP);
  // Tab reaches the first arrow; the control has the focus on either.
  draw.tabStop();
  ImGui::SameLine(0.0f, 2.0f);
  if (ImGui::Button(("+##" + std::to_string(control.id)).c_str(), half))
    draw.dialog.Scroll(draw.handler, draw.page, control.id, SB_LINEDOWN);
  draw.tabStop();
}

// The control's items, by its kind.
void DrawControl(const CControlDraw& draw, DialogControl& control) {
  switch (control.kind) {
    case ControlKind::Button: DrawButton(draw, control); return;
    case ControlKind::CheckBox: DrawCheckBox(draw, control); return;
    case ControlKind::Edit: DrawEdit(draw, control); return;
    case ControlKind::TextView: DrawTextView(draw, control); return;
    case ControlKind::Label: DrawLabel(draw, control); return;
    case ControlKind::GroupBox: DrawGroupBox(draw, control); return;
    case ControlKind::ScrollBar: DrawScrollBar(draw, control); return;
    case ControlKind::ComboBox: DrawComboBox(draw, control); return;
    case ControlKind::TrackBar: DrawTrackBar(draw, control); return;
  }
}

}  // namespace

// ImGui places the edges of its lines and of its shapes' soft rims along normals measured with
// the processor's approximate reciprocal square root, whose last bits differ between processor
// makers: a corner meant to fall on a pixel's edge comes out a ten-thousandth of a pixel either
// side of it, and the software renderer then covers the pixel on that side or not. The grid is
// far finer than anything ImGui lays out on purpose and far coarser than those hairs, so every
// processor shows the same picture.
void RenderOverlayFrame(ImDrawData& data) {
  constexpr float kGrid = 64.0f;
  for (int list = 0; list < data.CmdListsCount; ++list) {
    for (ImDrawVert& vertex : data.CmdLists[list]->VtxBuffer) {
      vertex.pos.x = std::round(vertex.pos.x * kGrid) / kGrid;
      vertex.pos.y = std::round(vertex.pos.y * kGrid) / kGrid;
    }
  }
  ImGui_ImplSDLRenderer_RenderDrawData(&data);
}

bool OverlayFontsCover(uint32_t codePoint) {
  for (const ImWchar* range = OverlayGlyphRanges(); range[0] != 0; range += 2) {
    if (codePoint >= range[0] && codePoint <= range[1]) return true;
  }
  return false;
}

CSdlDialogs::CSdlDialogs(CSdlWindows& windows) : m_windows(windows) {
  m_windows.SetOverlayHook([this](WindowHandle window) { DrawOverlay(window); });
}

CSdlDialogs::~CSdlDialogs() {
  m_windows.SetOverlayHook(nullptr);
  if (m_contextWindow != nullptr) {
    ImGui_ImplSDLRenderer_Shutdown();
    ImGui_ImplSDL2_Shutdown();
    ImGui::DestroyContext();
  }
}

void CSdlDialogs::SetMenuBar(WindowHandle window, CMenu* menu) {
  m_windows.MarkStale(window);
  if (menu == nullptr) {
    m_menuBars.erase(window);
  } else {
    m_menuBars[window] = menu;
  }
}

ImFont* CSdlDialogs::SetUpContext(bool softwareRenderer) {
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;
  io.LogFilename = nullptr;
  ImGui::StyleColorsLight();
  // Check boxes, edits and buttons framed, as on a dialog page.
  ImGui::GetStyle().FrameBorderSize = 1.0f;
  // Menus, dialogs and boxes hide the picture under them whole (the style's are slightly
  // translucent, and a title's bright logo showed through).
  ImGui::GetStyle().Colors[ImGuiCol_PopupBg].w = 1.0f;
  // The software renderer samples textures unfiltered: ImGui's smoothed lines, a strip of its
  // font texture three texels across, would come out one or two pixels thick, a pixel beside
  // their place or half drawn, as their corners fall a hair either side of a pixel's edge (see
  // RenderOverlayFrame). Plain lines cover the pixels whose middles they cross: a one-pixel
  // border is one pixel thick where its frame is.
  if (softwareRenderer) ImGui::GetStyle().AntiAliasedLines = false;
  for (const char* file : kFontFiles) {
    if (SDL_RWops* probe = SDL_RWFromFile(file, "rb")) {
      SDL_RWclose(probe);
      io.Fonts->AddFontFromFileTTF(file, kFontPixels, nullptr, OverlayGlyphRanges());
      return io.Fonts->AddFontFromFileTTF(file, kTextViewFontPixels, nullptr, OverlayGlyphRanges());
    }
  }
  return nullptr;
}

bool CSdlDialogs::EnsureContext(WindowHandle window) {
  if (m_contextWindow == window) return true;
  auto* own = dynamic_cast<CSdlWindow*>(window);
  // One window draws ImGui: the first that asks (the main window).
  if (m_contextWindow != nullptr || own == nullptr || own->renderer == nullptr) return false;
  IMGUI_CHECKVERSION();
  ImGui::CreateContext();
  g_textViewFont = SetUpContext(own->softwareRenderer);
  ImGui_ImplSDL2_InitForSDLRenderer(own->window);
  ImGui_ImplSDLRenderer_Init(own->renderer);
  m_contextWindow = window;
  return true;
}

void CSdlDialogs::ShowMenuBarOverPicture(WindowHandle window, bool shown) {
  m_windows.MarkStale(window);
  if (shown) {
    m_barsOverPicture.insert(window);
  } else {
    m_barsOverPicture.erase(window);
  }
}

bool CSdlDialogs::GetMenuBarItem(int index, int& left, int& right) const {
  if (index < 0 || index >= static_cast<int>(m_barItems.size())) return false;
  left = m_barItems[index].first;
  right = m_barItems[index].second;
  return true;
}

void CSdlDialogs::DrawOverlay(WindowHandle window) {
  const auto bar = m_menuBars.find(window);
  const bool modal = m_openMenu != nullptr || m_dialog != nullptr || m_box != nullptr;
  if (bar == m_menuBars.end() && !modal) return;
  if (!EnsureContext(window)) return;
  auto* own = dynamic_cast<CSdlWindow*>(window);
  ImGuiIO& io = ImGui::GetIO();
  // Outside a modal loop the pointer and the keys belong to the game; inside one the arrows,
  // Enter, Esc and Tab move through the menus and controls.
  if (modal) {
    io.ConfigFlags &= ~ImGuiConfigFlags_NoMouse;
    io.ConfigFlags |= ImGuiConfigFlags_NavEnableKeyboard;
  } else {
    io.ConfigFlags |= ImGuiConfigFlags_NoMouse;
    io.ConfigFlags &= ~ImGuiConfigFlags_NavEnableKeyboard;
  }
  ImGui_ImplSDLRenderer_NewFrame();
  ImGui_ImplSDL2_NewFrame();
  // In full screen the overlay is composed at the picture's size and scaled with it, so menus,
  // dialogs and the pointer (whose events SDL already gives in the picture's pixels) share one
  // transform.
  SDL_Texture* composed =
      own != nullptr && own->fullScreen ? BeginFullScreenOverlay(*own) : nullptr;
  if (composed != nullptr) {
    io.DisplaySize =
        ImVec2(static_cast<float>(own->logicalWidth), static_cast<float>(own->logicalHeight));
    io.DisplayFramebufferScale = ImVec2(1.0f, 1.0f);
  }
  // The pointer where the window's events put it: the global pointer state the platform
  // backend reads stays still under a virtual pointer (a remote desktop's).
  io.MousePos = own != nullptr && own->pointerInside
                    ? ImVec2(static_cast<float>(own->pointerX), static_cast<float>(own->pointerY))
                    : ImVec2(-FLT_MAX, -FLT_MAX);
  if (modal) EnterActivates(io);
  if (m_openingPress) {
    // The press that opened the menu, given again to the title under the pointer. From the next
    // frame on ImGui sees the button as it is: held on as long as the player holds it, so a
    // press held any length is one press, never a second one that would close the menu again.
    // It is a new press even when ImGui's last frame saw the button held: on a busy machine the
    // release of the click before (the one that closed the last menu) comes with this press, and
    // no frame between them showed ImGui the button up.
    io.MouseDown[0] = true;
    io.MouseDownDuration[0] = -1.0f;
    m_openingPress = false;
  }
  // A menu, dialog or box whose layout is still settling (one just opened is measured hidden for
  // a frame, and a menu's columns take their widths from the frame before) is laid out again at
  // once: its first frame on the screen shows it whole. What the first pass took of the input
  // (clicks, keys, text) it took once.
  for (int pass = 1;; ++pass) {
    ImGui::NewFrame();
    const bool stripShown =
        own != nullptr && (own->fullScreen ? m_barsOverPicture.count(window) != 0 : own->menuStrip);
    if (bar != m_menuBars.end() && (stripShown || m_openMenu == bar->second)) {
      DrawMenuBar(*bar->second, m_openMenu == bar->second);
    }
    if (m_dialog != nullptr) DrawDialog();
    if (m_box != nullptr) {
      const std::string title = Utf8(m_box->caption) + "##box";
      if (!ImGui::IsPopupOpen(title.c_str())) ImGui::OpenPopup(title.c_str());
      ImGui::SetNextWindowPos(ImVec2(io.DisplaySize.x * 0.5f, io.DisplaySize.y * 0.5f),
                              ImGuiCond_Always, ImVec2(0.5f, 0.5f));
      const ImGuiWindowFlags flags =
          ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoCollapse |
          ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_AlwaysAutoResize;
      ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(kBoxMargin, kBoxMargin));
      const bool shown = ImGui::BeginPopupModal(title.c_str(), nullptr, flags);
      ImGui::PopStyleVar();
      if (shown) {
        DrawMessageBoxBody();
        if (m_boxAnswered) ImGui::CloseCurrentPopup();
        ImGui::EndPopup();
      }
    }
    ImGui::Render();
    if (pass == kMostLayoutPasses || LayoutSettled()) break;
    io.DeltaTime = kLayoutPassSeconds;
  }
  RenderOverlayFrame(*ImGui::GetDrawData());
  if (composed != nullptr) {
    SDL_SetRenderTarget(own->renderer, nullptr);
    SDL_Rect picture{0, 0, own->logicalWidth, own->logicalHeight};
    SDL_RenderCopy(own->renderer, composed, nullptr, &picture);
  }
  // Typed text reaches an edit box only while SDL's text input is on.
  const bool wantText = modal && io.WantTextInput;
  if (wantText != m_textInput) {
    if (wantText) {
      SDL_StartTextInput();
    } else {
      SDL_StopTextInput();
    }
    m_textInput = wantText;
  }
  m_pointerX = static_cast<int>(io.MousePos.x);
  m_pointerY = static_cast<int>(io.MousePos.y);
  m_hovering = ImGui::IsAnyItemHovered();
}

SDL_Texture* CSdlDialogs::BeginFullScreenOverlay(CSdlWindow& own) {
  if (own.overlay != nullptr &&
      (own.overlayWidth != own.logicalWidth || own.overlayHeight != own.logicalHeight)) {
    SDL_DestroyTexture(own.overlay);
    own.overlay = nullptr;
  }
  if (own.overlay == nullptr) {
    own.overlay = SDL_CreateTexture(own.renderer, SDL_PIXELFORMAT_ARGB8888,
                                    SDL_TEXTUREACCESS_TARGET, own.logicalWidth, own.logicalHeight);
    if (own.overlay == nullptr) return nullptr;
    SDL_SetTextureBlendMode(own.overlay, SDL_BLENDMODE_BLEND);
    own.overlayWidth = own.logicalWidth;
    own.overlayHeight = own.logicalHeight;
  }
  if (SDL_SetRenderTarget(own.renderer, own.overlay) != 0) return nullptr;
  SDL_SetRenderDrawColor(own.renderer, 0, 0, 0, 0);
  SDL_RenderClear(own.renderer);
  return own.overlay;
}

bool CSdlDialogs::GetControlRect(int id, WindowRect& out) const {
  const auto found = m_controlRects.find(id);
  if (found == m_controlRects.end()) return false;
  out = found->second;
  return true;
}

bool CSdlDialogs::GetOverlayPointer(int& x, int& y, bool& hovering) const {
  if (m_contextWindow == nullptr) return false;
  x = m_pointerX;
  y = m_pointerY;
  hovering = m_hovering;
  return true;
}

void CSdlDialogs::DrawMenuBar(CMenu& menu, bool interactive) {
  if (!ImGui::BeginMainMenuBar()) return;
  m_barItems.clear();
  const std::function<void(std::vector<MenuItem>&)> items = [&](std::vector<MenuItem>& list) {
    bool deeperOpen = false;
    for (MenuItem& item : list) {
      switch (item.kind) {
        case MenuItemKind::Separator: ImGui::Separator(); break;
        case MenuItemKind::Popup: {
          const std::string text = Utf8(item.text);
          if (interactive && &item == m_letterPopup) {
            // Opened by its letter: it opens by itself, its first item ready for Enter.
            ImGui::OpenPopup(text.c_str());
            m_letterPopup = nullptr;
            m_focusFirstItem = true;
          }
          if (ImGui::BeginMenu(text.c_str(), item.enabled)) {
            deeperOpen = true;
            items(item.items);
            ImGui::EndMenu();
          }
          break;
        }
        case MenuItemKind::Command:
          if (ImGui::MenuItem(Utf8(item.text).c_str(), nullptr, item.checked, item.enabled) &&
              interactive) {
            m_chosen = item.command;
          }
          break;
      }
      if (m_focusFirstItem && item.kind != MenuItemKind::Separator && item.enabled &&
          !ImGui::GetCurrentWindow()->Appearing) {
        // A popup opened from the keyboard starts at its first item, highlighted (once it has
        // appeared: ImGui's own focus on appearing would take it back).
        FocusLastItem();
        m_focusFirstItem = false;
      }
    }
    // The innermost open menu takes a letter typed since the last frame: the enabled item that
    // carries it as "(K)" is chosen, or opened when it is a popup.
    if (deeperOpen || !interactive || m_menuLetter == 0) return;
    const int found = FindMenuMnemonic(list, m_menuLetter);
    m_menuLetter = 0;
    if (found < 0 || !list[found].enabled) return;
    if (list[found].kind == MenuItemKind::Popup) {
      m_letterPopup = &list[found];
    } else {
      m_chosen = list[found].command;
    }
  };
  for (size_t index = 0; index < menu.items.size(); ++index) {
    MenuItem& item = menu.items[index];
    const std::string text = Utf8(item.text);
    if (interactive && m_keyboardPopup == static_cast<int>(index)) {
      // Opened from the keyboard: the popup opens by itself, its first item ready for Enter.
      ImGui::OpenPopup(text.c_str());
      m_keyboardPopup = IDialogService::kMenuByPointer;
      m_focusFirstItem = true;
    }
    const bool open = ImGui::BeginMenu(text.c_str(), item.enabled);
    m_barItems.emplace_back(static_cast<int>(ImGui::GetItemRectMin().x),
                            static_cast<int>(ImGui::GetItemRectMax().x));
    if (open) {
      items(item.items);
      ImGui::EndMenu();
    }
  }
  // A letter that no open menu took is dropped.
  m_menuLetter = 0;
  ImGui::EndMainMenuBar();
}

void CSdlDialogs::DrawDialog() {
  CDialog& dialog = *m_dialog;
  const std::string title = Utf8(dialog.title) + "##dialog";
  if (!m_dialogOpened) {
    ImGui::OpenPopup(title.c_str());
    m_dialogOpened = true;
    m_dialogFrames = 0;
  }
  ++m_dialogFrames;
  const ImGuiIO& io = ImGui::GetIO();
  ImGui::SetNextWindowPos(ImVec2(io.DisplaySize.x * 0.5f, io.DisplaySize.y * 0.5f),
                          ImGuiCond_Always, ImVec2(0.5f, 0.5f));
  ImGui::SetNextWindowContentSize(
      ImVec2(static_cast<float>(dialog.width), static_cast<float>(dialog.height)));
  const ImGuiWindowFlags flags = ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove |
                                 ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoSavedSettings |
                                 ImGuiWindowFlags_AlwaysAutoResize;
  if (!ImGui::BeginPopupModal(title.c_str(), nullptr, flags)) return;
  const ImVec2 origin = ImGui::GetCursorPos();
  m_tabStops = 0;
  m_focusedStop = -1;
  m_focusedControl = 0;
  m_focusMoved = false;
  if (!dialog.pages.empty()) DrawDialogPages(origin.x, origin.y);
  DrawDialogControls(-1, dialog.controls, origin.x, origin.y);
  // Tab or Shift+Tab since the last frame: the next or previous stop, round the ends, takes the
  // focus as it is drawn at the next frame; from no focus, the first or the last.
  if (m_tabStep != 0 && m_tabStops > 0) {
    m_tabTarget = m_focusedStop < 0 ? (m_tabStep > 0 ? 0 : m_tabStops - 1)
                                    : (m_focusedStop + m_tabStep + m_tabStops) % m_tabStops;
  }
  m_tabStep = 0;
  if (ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape)))
    m_handler->OnCommand(-1, IDCANCEL, BN_CLICKED);
  if (m_handler->IsEnded()) ImGui::CloseCurrentPopup();
  ImGui::EndPopup();
}

void CSdlDialogs::DrawDialogPages(float originX, float originY) {
  CDialog& dialog = *m_dialog;
  ImGui::SetCursorPos(ImVec2(originX + static_cast<float>(dialog.pageX), originY + 8.0f));
  if (ImGui::BeginTabBar("##pages")) {
    // While the dialog opens, the tab bar is turned to the remembered page, whatever tab it
    // showed in an earlier dialog; from then on the player's tab choice is the page.
    const bool opening = m_dialogFrames <= 2;
    const int remembered = dialog.selectedPage;
    for (int page = 0; page < static_cast<int>(dialog.pages.size()); ++page) {
      const ImGuiTabItemFlags tabFlags =
          page == remembered && opening ? ImGuiTabItemFlags_SetSelected : 0;
      if (ImGui::BeginTabItem(Utf8(dialog.pages[page].title).c_str(), nullptr, tabFlags)) {
        if (!opening && page != dialog.selectedPage) dialog.SelectPage(*m_handler, page);
        ImGui::EndTabItem();
      }
    }
    ImGui::EndTabBar();
  }
  for (int page = 0; page < static_cast<int>(dialog.pages.size()); ++page) {
    if (!dialog.pages[page].visible) continue;
    ImGui::PushID(page);
    DrawDialogControls(page, dialog.pages[page].controls,
                       originX + static_cast<float>(dialog.pageX),
                       originY + static_cast<float>(dialog.pageY));
    ImGui::PopID();
  }
}

void CSdlDialogs::DrawDialogControls(int page, std::vector<DialogControl>& controls, float left,
                                     float top) {
  for (DialogControl& control : controls) {
    const ImVec2 at(left + static_cast<float>(control.x), top + static_cast<float>(control.y));
    ImGui::SetCursorPos(at);
    ImGui::BeginDisabled(!control.enabled);
    const int stop = control.enabled && TakesTabFocus(control.kind) ? m_tabStops++ : -1;
    const CControlDraw draw{*m_dialog,
                            *m_handler,
                            page,
                            at,
                            ImVec2(static_cast<float>(control.width),
                                   static_cast<float>(control.height)),
                            m_selectAllEdit,
                            m_textViewUtf8,
                            [this, stop, &control] { NoteTabStop(stop, control); }};
    DrawControl(draw, control);
    if (control.id != 0) {
      const ImVec2 min = ImGui::GetItemRectMin();
      const ImVec2 max = ImGui::GetItemRectMax();
      m_controlRects[control.id] = {static_cast<int>(min.x), static_cast<int>(min.y),
                                    static_cast<int>(max.x), static_cast<int>(max.y)};
    }
    ImGui::EndDisabled();
  }
}

void CSdlDialogs::NoteTabStop(int stop, const DialogControl& control) {
  if (stop < 0) return;
  if (stop == m_tabTarget) {
    m_tabTarget = -1;
    if (control.kind == ControlKind::Edit) {
      // The edit becomes active at the next frame, its text selected to be typed over.
      ImGui::SetKeyboardFocusHere(-1);
      m_selectAllEdit = control.id;
    } else {
      ImGui::ClearActiveID();
      FocusLastItem();
    }
    m_focusMoved = true;
  } else if (m_focusMoved || !ImGui::IsItemFocused()) {
    return;
  }
  m_focusedStop = stop;
  m_focusedControl = control.id;
}

void CSdlDialogs::DrawMessageBoxBody() {
  ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + kBoxTextWidth);
  ImGui::TextUnformatted(Utf8(m_box->text).c_str());
  ImGui::PopTextWrapPos();
  ImGui::Spacing();
  const std::vector<BoxButton> buttons = BoxButtons(m_box->buttons);
  const ImGuiStyle& style = ImGui::GetStyle();
  const float row = static_cast<float>(buttons.size()) * (kBoxButtonWidth + style.ItemSpacing.x) -
                    style.ItemSpacing.x;
  // The buttons at the right, the first one ready for Enter.
  ImGui::SetCursorPosX(
      std::max(ImGui::GetCursorPosX(), ImGui::GetWindowContentRegionMax().x - row));
  const int count = static_cast<int>(buttons.size());
  const int tabTarget =
      m_boxTabStep != 0 && !m_boxFocusPending ? (m_boxFocused + m_boxTabStep + count) % count : -1;
  m_boxTabStep = 0;
  for (size_t i = 0; i < buttons.size(); ++i) {
    if (i > 0) ImGui::SameLine();
    if (ImGui::Button(buttons[i].label, ImVec2(kBoxButtonWidth, 0.0f))) {
      m_boxAnswer = buttons[i].answer;
      m_boxAnswered = true;
    }
    // The first button ready for Enter once the box has appeared.
    if (i == 0 && m_boxFocusPending && !ImGui::GetCurrentWindow()->Appearing) {
      FocusLastItem();
      m_boxFocusPending = false;
    }
    if (static_cast<int>(i) == tabTarget) FocusLastItem();
    if (ImGui::IsItemFocused()) m_boxFocused = static_cast<int>(i);
  }
  if (ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape))) {
    m_boxAnswer = buttons.back().answer;
    m_boxAnswered = true;
  }
}

bool CSdlDialogs::TakeBoxTab(const SDL_Event& event) {
  if (m_box == nullptr || event.type != SDL_KEYDOWN ||
      event.key.keysym.scancode != SDL_SCANCODE_TAB)
    return false;
  m_boxTabStep = (event.key.keysym.mod & KMOD_SHIFT) != 0 ? -1 : 1;
  return true;
}

MessageBoxAnswer CSdlDialogs::RunMessageBox(WindowHandle owner, const MessageBoxRequest& request) {
  if (m_box != nullptr) return BoxButtons(request.buttons).back().answer;
  m_box = &request;
  m_boxAnswered = false;
  m_boxFocusPending = true;
  m_boxTabStep = 0;
  m_boxFocused = 0;
  m_boxAnswer = BoxButtons(request.buttons).back().answer;
  if (owner == nullptr || !EnsureContext(owner)) {
    const MessageBoxAnswer answer = RunMessageBoxAlone(request);
    m_box = nullptr;
    return answer;
  }
  ForgetHeldInput();
  for (int frame = 1; !m_boxAnswered; ++frame) {
    if (!ModalFrame(owner, frame)) break;
  }
  m_box = nullptr;
  EndHeldRelease();
  ForgetHeldInput();
  m_windows.MarkStale(owner);
  m_windows.Flush(owner);
  return m_boxAnswer;
}

MessageBoxAnswer CSdlDialogs::RunMessageBoxAlone(const MessageBoxRequest& request) {
  const MessageBoxAnswer refused = BoxButtons(request.buttons).back().answer;
  // Measured in a hidden window as large as the desktop, so that nothing limits the box's size
  // before the window takes it.
  SDL_DisplayMode desktop{};
  if (SDL_GetDesktopDisplayMode(0, &desktop) != 0 || desktop.w <= 0 || desktop.h <= 0) {
    desktop.w = 1024;
    desktop.h = 768;
  }
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  {
    const CMakingWindow making;
    window = SDL_CreateWindow(Utf8(request.caption).c_str(), SDL_WINDOWPOS_CENTERED,
                              SDL_WINDOWPOS_CENTERED, desktop.w, desktop.h, SDL_WINDOW_HIDDEN);
    if (window == nullptr) return refused;
    WatchWindowDisplay(window);
    renderer = SDL_CreateRenderer(window, -1, 0);
    if (renderer == nullptr) {
      ForgetWindowDisplay(window);
      SDL_DestroyWindow(window);
      return refused;
    }
    WatchWindowDisplay(window);
  }
  ImGuiContext* previous = ImGui::GetCurrentContext();
  ImGuiContext* context = ImGui::CreateContext();
  ImGui::SetCurrentContext(context);
  SetUpContext(IsSoftwareRenderer(renderer));
  ImGui::GetIO().ConfigFlags |= ImGuiConfigFlags_NavEnableKeyboard;
  // The box fills its window: no band kept free at the display's edges.
  ImGui::GetStyle().DisplaySafeAreaPadding = ImVec2(0.0f, 0.0f);
  ImGui::GetStyle().WindowPadding = ImVec2(kBoxMargin, kBoxMargin);
  ImGui_ImplSDL2_InitForSDLRenderer(window);
  ImGui_ImplSDLRenderer_Init(renderer);
  bool sized = false;
  CPendingShow show;
  for (int frame = 1; !m_boxAnswered; ++frame) {
    TakeFrameEvents([&](SDL_Event& event) {
      m_windows.NoteModalRelease(event);
      if (TakeBoxTab(event)) return true;
      ProcessModalEvent(event);
      const bool closing =
          event.type == SDL_QUIT ||
          (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE &&
           event.window.windowID == SDL_GetWindowID(window));
      if (closing) m_boxAnswered = true;
      ReleaseEventText(event);
      // The program hears of a stop signal once the box is gone, as after a modal loop.
      if (event.type == SDL_QUIT) {
        SDL_PushEvent(&event);
        return false;
      }
      return true;
    });
    ImGui_ImplSDLRenderer_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    EnterActivates(ImGui::GetIO());
    ImGui::NewFrame();
    ImGui::SetNextWindowPos(ImVec2(0.0f, 0.0f));
    const ImGuiWindowFlags flags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                                   ImGuiWindowFlags_NoSavedSettings |
                                   ImGuiWindowFlags_AlwaysAutoResize;
    ImGui::Begin("##box", nullptr, flags);
    DrawMessageBoxBody();
    const ImVec2 size = ImGui::GetWindowSize();
    ImGui::End();
    ImGui::Render();
    // The window takes the box's size once ImGui has measured it, then shows.
    if (!sized && frame > 1) {
      SDL_SetWindowSize(window, static_cast<int>(size.x), static_cast<int>(size.y));
      SDL_SetWindowPosition(window, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
      if (ShowWindowWhenMapped(window, show, kShowPatienceMs)) SDL_RaiseWindow(window);
      sized = true;
    } else if (AdvanceShow(window, show)) {
      SDL_RaiseWindow(window);
    }
    SDL_SetRenderDrawColor(renderer, 0xF0, 0xF0, 0xF0, 0xFF);
    SDL_RenderClear(renderer);
    RenderOverlayFrame(*ImGui::GetDrawData());
    SDL_RenderPresent(renderer);
    if (m_frameHook && !m_frameHook(frame)) break;
  }
  EndHeldRelease();
  ImGui_ImplSDLRenderer_Shutdown();
  ImGui_ImplSDL2_Shutdown();
  ImGui::DestroyContext(context);
  ImGui::SetCurrentContext(previous);
  SDL_DestroyRenderer(renderer);
  ForgetWindowDisplay(window);
  SDL_DestroyWindow(window);
  return m_boxAnswer;
}

void CSdlDialogs::EndHeldRelease() {
  if (g_heldRelease) {
    m_windows.NoteModalRelease(*g_heldRelease);
    g_heldRelease.reset();
  }
  m_windows.HandBackModalReleases();
}

bool CSdlDialogs::ModalFrame(WindowHandle window, int frame) {
  bool open = true;
  TakeFrameEvents([&](SDL_Event& event) {
    m_windows.TrackPointer(event);
    m_windows.NoteModalRelease(event);
    // In a dialog Tab goes through all its controls in our own order (ImGui's Tab reaches
    // only edits); the key's release still goes to ImGui, so it never stays held there.
    if (m_dialog != nullptr && m_box == nullptr && event.type == SDL_KEYDOWN &&
        event.key.keysym.scancode == SDL_SCANCODE_TAB) {
      m_tabStep = (event.key.keysym.mod & KMOD_SHIFT) != 0 ? -1 : 1;
      return true;
    }
    // In a message box Tab goes round its buttons.
    if (TakeBoxTab(event)) return true;
    // In an open menu a letter chooses the item it marks, as Enter on that item would.
    if (m_openMenu != nullptr && m_dialog == nullptr && m_box == nullptr &&
        event.type == SDL_KEYDOWN && event.key.repeat == 0 &&
        event.key.keysym.scancode >= SDL_SCANCODE_A &&
        event.key.keysym.scancode <= SDL_SCANCODE_Z) {
      m_menuLetter = static_cast<char>('A' + (event.key.keysym.scancode - SDL_SCANCODE_A));
    }
    ProcessModalEvent(event);
    ReleaseEventText(event);
    const bool closing = event.type == SDL_QUIT || (event.type == SDL_WINDOWEVENT &&
                                                    event.window.event == SDL_WINDOWEVENT_CLOSE);
    if (closing) {
      // The program hears of it once the modal loop is over.
      SDL_PushEvent(&event);
      open = false;
      return false;
    }
    return true;
  });
  m_windows.MarkStale(window);
  m_windows.Flush(window);
  if (m_frameHook && !m_frameHook(frame)) open = false;
  return open;
}

int CSdlDialogs::RunMenu(WindowHandle window, CMenu& menu, int keyboardPopup) {
  if (DisplayLost() || !EnsureContext(window)) return 0;
  ForgetHeldInput();
  m_openMenu = &menu;
  m_chosen = 0;
  m_keyboardPopup = keyboardPopup;
  m_openingPress = keyboardPopup == kMenuByPointer;
  bool wasOpen = false;
  for (int frame = 1;; ++frame) {
    if (!ModalFrame(window, frame)) break;
    if (m_chosen != 0) break;
    const bool open =
        ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId | ImGuiPopupFlags_AnyPopupLevel);
    // Closed by a click elsewhere or by Esc once it had opened; never opened: the click missed.
    if (!open && (wasOpen || frame > 3)) break;
    wasOpen = wasOpen || open;
  }
  m_openMenu = nullptr;
  EndHeldRelease();
  ForgetHeldInput();
  m_openingPress = false;
  m_menuLetter = 0;
  m_letterPopup = nullptr;
  m_keyboardPopup = kMenuByPointer;
  m_focusFirstItem = false;
  // One more frame draws the bar closed.
  m_windows.MarkStale(window);
  m_windows.Flush(window);
  const int chosen = m_chosen;
  m_chosen = 0;
  return chosen;
}

bool CSdlDialogs::RunDialog(WindowHandle owner, CDialog& dialog, IDialogHandler& handler) {
  if (DisplayLost() || owner == nullptr || !EnsureContext(owner) || m_dialog != nullptr)
    return false;
  ForgetHeldInput();
  m_dialog = &dialog;
  m_handler = &handler;
  m_controlRects.clear();
  m_dialogOpened = false;
  m_focusedControl = 0;
  m_tabStep = 0;
  m_tabTarget = -1;
  m_selectAllEdit = 0;
  m_textViewUtf8.clear();
  for (const DialogControl& control : dialog.controls) {
    if (control.kind == ControlKind::TextView) m_textViewUtf8 = Utf8(control.text);
  }
  for (int frame = 1; !handler.IsEnded(); ++frame) {
    if (!ModalFrame(owner, frame)) {
      if (!handler.IsEnded()) handler.OnCommand(-1, IDCANCEL, BN_CLICKED);
      break;
    }
  }
  m_dialog = nullptr;
  m_handler = nullptr;
  EndHeldRelease();
  ForgetHeldInput();
  m_windows.MarkStale(owner);
  m_windows.Flush(owner);
  return true;
}

}  // namespace platform::sdl
