// The headless window system: window records on a display a test sets up, the picture kept per
// window and fingerprinted per frame, and input injected as the player would give it.
#include <algorithm>
#include <cstring>

#include "platform/headless/headless_platform.h"
#include "platform/picture_hash.h"

namespace platform::headless {
namespace {

// Border widths in the order left, top, right, bottom. A 640x480 client area without a menu strip
// gives a 646x508 window: 3 + 640 + 3 across and 25 + 480 + 3 down.
constexpr WindowRect kDefaultExtents{3, 25, 3, 3};
constexpr int kDefaultDisplayWidth = 1024;
constexpr int kDefaultDisplayHeight = 768;

// Three sizes at 16 bits, then the same three at 32, six entries in all. EnterFullScreen takes an
// explicit mode only if it equals an entry of the current list.
std::vector<DisplayMode> DefaultModes() {
  std::vector<DisplayMode> modes;
  for (int depth : {16, 32}) {
    modes.push_back({640, 480, depth});
    modes.push_back({800, 600, depth});
    modes.push_back({1024, 768, depth});
  }
  return modes;
}

}  // namespace

// Compares addresses and never dereferences the handle, so null or a window of another backend
// yields nullptr, which the callers treat as "not ours".
WindowRecord* CWindowRecorder::Find(WindowHandle window) const {
  for (const auto& record : m_windows) {
    if (record.get() == window) return record.get();
  }
  return nullptr;
}

void CWindowRecorder::Invalidate(WindowHandle, bool) { ++m_invalidations; }

void CWindowRecorder::Raise(WindowHandle window) {
  // Another backend's window is not ours to raise.
  if (auto* record = dynamic_cast<WindowRecord*>(window)) record->raises.fetch_add(1);
}

WindowRecord* CWindowRecorder::OpenWindow() {
  // Each record is allocated on its own, so the handle given out stays valid while the vector
  // grows. It ends with FreeWindow or Reset.
  m_windows.push_back(std::make_unique<WindowRecord>());
  return m_windows.back().get();
}

WindowHandle CWindowRecorder::CreateWindow(const WindowCreateParams& params) {
  WindowRecord* record = OpenWindow();
  record->title = params.title;
  // Negative sizes become 0 here and in SetClientSize. Present multiplies the client size as
  // size_t, where a negative value would turn into a huge allocation.
  record->clientWidth = std::max(params.clientWidth, 0);
  record->clientHeight = std::max(params.clientHeight, 0);
  record->resizable = params.resizable;
  record->menuStrip = params.menuStrip;
  return record;
}

void CWindowRecorder::FreeWindow(WindowHandle window) {
  // The capture is dropped before the record is destroyed, so m_capture does not keep pointing at
  // freed memory.
  if (m_capture == window) m_capture = nullptr;
  std::erase_if(m_windows, [window](const auto& record) { return record.get() == window; });
}

bool CWindowRecorder::GetWindowRect(WindowHandle window, WindowRect& out) {
  WindowRecord* record = Find(window);
  if (record == nullptr) return false;
  // The windowed position and size are kept in the record but passed over in full screen, where
  // the window starts at 0,0 without borders.
  if (record->fullScreen) {
    out = {0, 0, record->fullScreenMode.width, record->fullScreenMode.height};
    return true;
  }
  const int strip = record->menuStrip ? kMenuStripHeight : 0;
  // The client size excludes borders and strip, so both are added here. With the default extents
  // and a window at 100,50, a 640x480 client without a strip gives 100,50 to 746,558.
  out = {record->left, record->top,
         record->left + m_extents.left + record->clientWidth + m_extents.right,
         record->top + m_extents.top + strip + record->clientHeight + m_extents.bottom};
  return true;
}

bool CWindowRecorder::GetClientSize(WindowHandle window, int& width, int& height) {
  WindowRecord* record = Find(window);
  if (record == nullptr) return false;
  width = record->fullScreen ? record->fullScreenMode.width : record->clientWidth;
  height = record->fullScreen ? record->fullScreenMode.height : record->clientHeight;
  return true;
}

bool CWindowRecorder::GetClientPlacement(WindowHandle window, ClientPlacement& out) const {
  const WindowRecord* record = Find(window);
  if (record == nullptr) return false;
  // Clears whatever the caller passed in, so in the windowed case the fields not set below keep
  // their default values.
  out = ClientPlacement();
  if (!record->fullScreen) {
    out.menuStrip = record->menuStrip ? kMenuStripHeight : 0;
    out.windowWidth = record->clientWidth;
    // Unlike GetClientSize, this height includes the menu strip, which belongs to the surface the
    // picture is placed on.
    out.windowHeight = record->clientHeight + out.menuStrip;
    return true;
  }
  // A mode of its own fills the display with the picture; on the desktop's mode the picture is
  // scaled onto the desktop.
  const DisplayMode& shown = record->desktopFullScreen ? m_desktop : record->fullScreenMode;
  // With a 1024x768 desktop and a 640x480 picture, desktop full screen reports a window of
  // 1024x768 and a logical size of 640x480. With a listed 800x600 mode both are 800x600.
  out.fullScreen = true;
  out.windowWidth = shown.width;
  out.windowHeight = shown.height;
  out.logicalWidth = record->fullScreenMode.width;
  out.logicalHeight = record->fullScreenMode.height;
  return true;
}

bool CWindowRecorder::GetClientOrigin(WindowHandle window, int& x, int& y) {
  WindowRecord* record = Find(window);
  if (record == nullptr) return false;
  if (record->fullScreen) {
    x = y = 0;
  } else {
    // The record holds the outer corner of the frame, so the borders are added to reach the client
    // area. A window at 100,50 with default extents has its origin at 103,75, lower by
    // kMenuStripHeight with a strip.
    x = record->left + m_extents.left;
    y = record->top + m_extents.top + (record->menuStrip ? kMenuStripHeight : 0);
  }
  return true;
}

WindowRect CWindowRecorder::GetFrameExtents(WindowHandle window) {
  WindowRecord* record = Find(window);
  // A window that is not found still gets the current extents, so the frame size can be asked for
  // before a window exists.
  return record != nullptr && record->fullScreen ? WindowRect{} : m_extents;
}

bool CWindowRecorder::MoveWindow(WindowHandle window, int left, int top) {
  WindowRecord* record = Find(window);
  // Moves and resizes are refused in full screen, so the windowed placement is still intact when
  // LeaveFullScreen brings it back into use.
  if (record == nullptr || record->fullScreen) return false;
  record->left = left;
  record->top = top;
  return true;
}

bool CWindowRecorder::SetClientSize(WindowHandle window, int width, int height) {
  WindowRecord* record = Find(window);
  if (record == nullptr || record->fullScreen) return false;
  record->clientWidth = std::max(width, 0);
  record->clientHeight = std::max(height, 0);
  return true;
}

void CWindowRecorder::Show(WindowHandle window, ShowCommand command) {
  WindowRecord* record = Find(window);
  if (record == nullptr) return;
  switch (command) {
    case ShowCommand::Hide: record->visible = false; break;
    case ShowCommand::Show: record->visible = true; break;
    // Minimising leaves the maximised flag as it was, while Restore clears both flags. Hide and
    // Show touch only the visibility.
    case ShowCommand::Minimise:
      record->visible = true;
      record->minimised = true;
      break;
    case ShowCommand::Restore:
      record->visible = true;
      record->minimised = false;
      record->maximised = false;
      break;
  }
}

bool CWindowRecorder::IsVisible(WindowHandle window) {
  WindowRecord* record = Find(window);
  return record != nullptr && record->visible;
}

bool CWindowRecorder::IsMinimised(WindowHandle window) {
  WindowRecord* record = Find(window);
  return record != nullptr && record->minimised;
}

bool CWindowRecorder::IsMaximised(WindowHandle window) {
  WindowRecord* record = Find(window);
  return record != nullptr && record->maximised;
}

void CWindowRecorder::Focus(WindowHandle window) {
  // Sets the flag on every record, so at most one window has the focus. A handle that matches none
  // takes the focus from all.
  for (auto& record : m_windows) record->focused = record.get() == window;
}

void CWindowRecorder::SetResizable(WindowHandle window, bool resizable) {
  if (WindowRecord* record = Find(window)) record->resizable = resizable;
}

void CWindowRecorder::SetMenuStrip(WindowHandle window, bool present) {
  // The client size stays the same. The strip adds to the outer height and pushes the client
  // origin down.
  if (WindowRecord* record = Find(window)) record->menuStrip = present;
}

void CWindowRecorder::SetTitle(WindowHandle window, const std::string& title) {
  if (WindowRecord* record = Find(window)) record->title = title;
}

WindowRect CWindowRecorder::GetDisplayBounds(WindowHandle window) {
  WindowRecord* record = Find(window);
  if (record != nullptr && record->fullScreen) {
    return {0, 0, record->fullScreenMode.width, record->fullScreenMode.height};
  }
  return m_display;
}

void CWindowRecorder::SetDisplay(int width, int height, std::vector<DisplayMode> modes,
                                 int desktopDepth) {
  // Records already in full screen keep their mode, but GetClientPlacement reads m_desktop on each
  // call and so follows the new size at once.
  m_display = {0, 0, width, height};
  m_modes = std::move(modes);
  m_desktop = {width, height, desktopDepth};
}

bool CWindowRecorder::EnterFullScreen(WindowHandle window, const DisplayMode* mode,
                                      int logicalWidth, int logicalHeight) {
  WindowRecord* record = Find(window);
  if (record == nullptr) return false;
  if (mode != nullptr) {
    const bool listed = std::find(m_modes.begin(), m_modes.end(), *mode) != m_modes.end();
    // All checks come before the first write to the record, so a refused request leaves the window
    // exactly as it was.
    if (m_refuseModes || !m_canChangeMode || !listed) return false;
    record->fullScreenMode = *mode;
    record->desktopFullScreen = false;
  } else {
    if (m_refuseFullScreen) return false;
    // Without a mode the display keeps its own size. The logical size is stored as the mode, so
    // GetClientSize reports the size of the picture, not that of the desktop.
    record->fullScreenMode = {logicalWidth, logicalHeight, m_desktop.bitsPerPixel};
    record->desktopFullScreen = true;
  }
  record->fullScreen = true;
  record->visible = true;
  record->minimised = record->maximised = false;
  return true;
}

bool CWindowRecorder::LeaveFullScreen(WindowHandle window) {
  WindowRecord* record = Find(window);
  if (record == nullptr) return false;
  // The stored mode may stay behind, because the getters read it only while fullScreen is set. A
  // window that was not in full screen also returns true.
  record->fullScreen = false;
  record->desktopFullScreen = false;
  return true;
}

bool CWindowRecorder::IsFullScreen(WindowHandle window) {
  WindowRecord* record = Find(window);
  return record != nullptr && record->fullScreen;
}

void CWindowRecorder::Present(WindowHandle window, int x, int y, int width, int height,
                              const uint32_t* pixels, int pitch) {
  WindowRecord* record = Find(window);
  if (record == nullptr || m_keeping == FrameKeeping::kNothing) return;
  int clientWidth = 0;
  int clientHeight = 0;
  GetClientSize(window, clientWidth, clientHeight);
  // The picture follows the client size. A change refills it with 0xFF000000, so rows of the old
  // width are not read with the new one; otherwise earlier pixels stay and partial presents add
  // up.
  if (record->pictureWidth != clientWidth || record->pictureHeight != clientHeight) {
    record->pictureWidth = clientWidth;
    record->pictureHeight = clientHeight;
    record->picture.assign(static_cast<size_t>(clientWidth) * clientHeight, 0xFF000000u);
  }
  // Only the part inside the client area lands, as on a real window.
  const int left = std::max(x, 0);
  const int top = std::max(y, 0);
  const int right = std::min(x + width, clientWidth);
  const int bottom = std::min(y + height, clientHeight);
  for (int row = top; row < bottom; ++row) {
    // The pitch counts pixels, since it is added to a uint32_t pointer. With x = -10 and width 100
    // on a 640 wide client, left is 0 and right is 90, so each row skips 10 source pixels and
    // copies 90.
    const uint32_t* from = pixels + static_cast<ptrdiff_t>(row - y) * pitch + (left - x);
    std::memcpy(&record->picture[static_cast<size_t>(row) * clientWidth + left], from,
                static_cast<size_t>(std::max(right - left, 0)) * 4);
  }
}

void CWindowRecorder::Flush(WindowHandle window) {
  WindowRecord* record = Find(window);
  if (record == nullptr) return;
  // The overlay runs before the fingerprint, so what it presents counts as part of the frame.
  if (m_overlay) m_overlay(window);
  if (m_keeping == FrameKeeping::kPictureAndHashes) {
    record->frameHashes.push_back(
        FingerprintPicture(record->picture.data(), record->pictureWidth, record->pictureHeight));
  }
  // The sink comes last and therefore sees the finished picture and, when hashes are kept, this
  // frame's hash at the end of frameHashes.
  if (m_sink) m_sink(*record);
}

bool CWindowRecorder::GetCursorPos(int& x, int& y) {
  x = m_pointerX;
  y = m_pointerY;
  return true;
}

void CWindowRecorder::SetCursorPos(int x, int y) { SetPointer(x, y); }

void CWindowRecorder::Inject(WindowHandle window, const std::vector<InputEvent>& events) {
  for (const InputEvent& event : events) {
    const bool pointer =
        event.kind == InputEventKind::PointerMove || event.kind == InputEventKind::ButtonDown ||
        event.kind == InputEventKind::ButtonUp || event.kind == InputEventKind::Wheel;
    int originX = 0;
    int originY = 0;
    // Event positions are relative to the client area, while the pointer is kept in screen
    // coordinates. A move to 10,10 with the client origin at 103,75 puts the pointer at 113,85.
    if (pointer && GetClientOrigin(window, originX, originY))
      SetPointer(originX + event.x, originY + event.y);
    if (event.kind == InputEventKind::FocusGained) Focus(window);
    if (event.kind == InputEventKind::Minimised) Show(window, ShowCommand::Minimise);
    if (event.kind == InputEventKind::Maximised) {
      if (WindowRecord* record = Find(window)) record->maximised = true;
    }
  }
  // Translated after the loop, so the records and the pointer already show the state after the
  // whole batch when its messages are posted.
  m_translator.Translate(window, events);
}

void CWindowRecorder::PollEvents() {
  // Lowering the signal rearms the flag, so a later signal ends the program again.
  if (!IsStopSignalled()) {
    m_stopSignalGiven = false;
    return;
  }
  const WindowHandle main = m_main.load();
  // The flag limits the signal to one Terminate event however often this is polled. Without a main
  // window it stays unset, so the event is still delivered once m_main is set.
  if (m_stopSignalGiven || main == nullptr) return;
  m_stopSignalGiven = true;
  InputEvent end;
  end.kind = InputEventKind::Terminate;
  Inject(main, {end});
}

void CWindowRecorder::Reset() {
  // Cleared before the records are destroyed, so a load after this point cannot return the handle
  // of a destroyed window.
  m_main.store(nullptr);
  m_invalidations = 0;
  m_windows.clear();
  SetDisplay(kDefaultDisplayWidth, kDefaultDisplayHeight, DefaultModes());
  m_extents = kDefaultExtents;
  m_canChangeMode = true;
  m_refuseModes = m_refuseFullScreen = false;
  m_pointerX = m_pointerY = 0;
  m_cursorShown = true;
  m_screenSaverAllowed = true;
  m_capture = nullptr;
  m_stopSignalGiven = false;
  m_translator.Reset();
  m_overlay = nullptr;
  m_sink = nullptr;
  m_keeping = FrameKeeping::kNothing;
}

}  // namespace platform::headless
