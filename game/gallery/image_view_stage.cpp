/*
 * Shows a list of pictures one at a time over a backdrop, with scrolling for those larger than the
 * screen. Backdrop and pictures must be given before Start. A phase governs everything: the view
 * rests in showing, moves to cross-fading for another picture or to closing, and accepts those
 * requests only while showing. A new picture enters the decor as "NewImage", and Update later
 * renames it "Image", the name that scrolling and the closing fade look for.
 */
#include "game/gallery/image_view_stage.h"

#include <algorithm>

#include "actions/move_action.h"
#include "app/main_window.h"
#include "decor/core/decor.h"
#include "decor/core/stage_services.h"
#include "decor/core/wheel_notches.h"
#include "decor/library/color.h"
#include "decor/library/frame.h"
#include "decor/library/image.h"
#include "decor/library/opaque_action.h"
#include "decor/library/outline.h"
#include "foundation/easing.h"
#include "platform/window_messages.h"
#include "raster/surface.h"
#include "script/values/script_errors.h"
#include "script/values/variant.h"

namespace {

constexpr int kImageViewFileId = 50035;
constexpr int kLineNoPictures = 79;

constexpr const char* kBaseName = "Base";
constexpr const char* kImageName = "Image";
constexpr const char* kNewImageName = "NewImage";

constexpr int kFrameOrder = 1000;
// The border covers the whole screen around the smallest picture.
constexpr int kOutlineThickness = 800;
constexpr std::uint32_t kOutlineWhite = 0xFFFFFFFFu;
constexpr std::uint32_t kOpaqueBlack = 0xFF000000u;
constexpr unsigned kImageViewFadeMs = 200;
// Longer than the 200 ms fade, so the picture has gone before the stage returns.
constexpr int kReturnAfterMs = 300;
constexpr int kArrowStep = 8;
// While Ctrl is held the view's time runs this many times faster.
constexpr unsigned kCtrlSpeed = 32;

}  // namespace

CImageViewStage::CImageViewStage(bool wrapAround)
    : CStage(CFilePath(), CCommandValue("Main")), m_wrapAround(wrapAround) {}

// The backdrop is not among the copied members: a unique_ptr cannot be shared, and Start hands the
// surface on to the decor.
CImageViewStage::CImageViewStage(const CImageViewStage& other)
    : CStage(other),
      m_pictures(other.m_pictures),
      m_wrapAround(other.m_wrapAround),
      m_phase(other.m_phase),
      m_phaseTime(other.m_phaseTime),
      m_currentIndex(other.m_currentIndex),
      m_moved(other.m_moved),
      m_scrollX(other.m_scrollX),
      m_scrollY(other.m_scrollY),
      m_buttonHeld(other.m_buttonHeld),
      // A mouse capture belongs to the stage that asked for it: the copy holds none, so that
      // its release never ends the original's.
      m_captured(false),
      m_lastX(other.m_lastX),
      m_lastY(other.m_lastY),
      m_minimumX(other.m_minimumX),
      m_minimumY(other.m_minimumY) {}

// The qualified name states which Shutdown runs, as virtual calls in a destructor reach no derived
// class. It also runs after an ordinary shutdown, so Shutdown has to bear a second call.
CImageViewStage::~CImageViewStage() { CImageViewStage::Shutdown(); }

void CImageViewStage::SetBackdrop(std::unique_ptr<CSurface> backdrop) {
  m_backdrop = std::move(backdrop);
}

void CImageViewStage::AddImage(const CFilePath& path) { m_pictures.push_back(path); }

void CImageViewStage::Start(CStageManager& manager) {
  CStage::Start(manager);
  if (m_backdrop) {
    // Without a path of its own the picture is started by taking the backdrop.
    auto* base = new CImageBase(0, 0, 0, CFilePath(), kBlendNormal, kSamplingNearest);
    GetRootDecor()->AddChild(kBaseName, base);
    // release() leaves m_backdrop empty; a later start without a new SetBackdrop takes the black
    // ground instead.
    base->SetPicture(m_backdrop.release());
    base->SetVisible(true, true);
  } else {
    AddDecor(kBaseName,
             new CColor(0, 0, 0, kPictureWidth, kPictureHeight, kOpaqueBlack, kBlendNormal));
  }
  m_currentIndex = 0;
  m_phase = kPhaseShowing;
  m_phaseTime = 0;
  m_moved = m_scrollX = m_scrollY = m_buttonHeld = m_captured = false;
  // Checked before front(), which is undefined on an empty vector.
  if (m_pictures.empty()) RaiseScriptInternalError(kImageViewFileId, kLineNoPictures);
  ShowFirstImage(m_pictures.front());
}

void CImageViewStage::Shutdown() {
  ReleaseCapture();
  CStage::Shutdown();
  // The list does not survive a shutdown: the pictures must be added again before another start.
  m_pictures.clear();
}

std::unique_ptr<CStageBase> CImageViewStage::Clone() const {
  return std::unique_ptr<CStageBase>(new CImageViewStage(*this));
}

// A suspended stage must not keep the mouse, or the stage above it would miss its messages.
void CImageViewStage::Suspend() {
  ReleaseCapture();
  CStage::Suspend();
}

bool CImageViewStage::IsKeyHeld(int virtualKey) const {
  CStageShell* shell = GetShell();
  return shell != nullptr && shell->IsVirtualKeyDown(virtualKey);
}

void CImageViewStage::ReleaseCapture() {
  // Only a capture this stage took is given back, so repeated calls from Shutdown, Suspend and the
  // button release do no harm.
  if (!m_captured) return;
  m_captured = false;
  if (CStageShell* shell = GetShell()) shell->ReleaseMouseCapture();
}

// Builds the picture as "NewImage", centred, and sets the scroll limits from its size. Any earlier
// "NewImage" goes first, so the name is free.
CDecor& CImageViewStage::AddPictureFrame(const CFilePath& path) {
  RemoveDecor(kNewImageName);
  auto* frame = new CFrame(0, 0, kFrameOrder, path, kBlendNormal, kSamplingNearest, kOutlineVivide,
                           kOutlineWhite, kOutlineThickness, kOutlinePartAll, kBlendNormal,
                           kSamplingNearest, false);
  AddDecor(kNewImageName, frame);
  CMoveAction centre(0, MakeStringVariant("Center"), MakeStringVariant("Middle"), false, false, 1,
                     false, easing::AccSig);
  frame->RunAction(centre);
  int width = 0;
  int height = 0;
  frame->GetSurfaceSize(width, height);
  // An axis scrolls only when the picture is larger than the screen there. On a screen 800 wide, a
  // picture of 1000 gives a minimum x of -200, so x may run from -200 (right edge in view) to 0
  // (left edge in view). For a smaller picture the minimum is positive and stays unused.
  m_scrollX = width > kPictureWidth;
  m_scrollY = height > kPictureHeight;
  m_minimumX = kPictureWidth - width;
  m_minimumY = kPictureHeight - height;
  return *frame;
}

void CImageViewStage::ShowFirstImage(const CFilePath& path) {
  AddPictureFrame(path);
  // The old name must be free before the new frame can take it.
  RemoveDecor(kImageName);
  GetRootDecor()->RenameChild(kNewImageName, kImageName);
  m_phaseTime = 0;
  m_phase = kPhaseShowing;
}

void CImageViewStage::ShowImage(const CFilePath& path) {
  m_phase = kPhaseCrossFading;
  CDecor& frame = AddPictureFrame(path);
  // A change of zero duration makes the frame transparent first, so that the fade to 1.0 starts
  // from nothing.
  COpaqueAction hide(0, 0.0, false, nullptr);
  frame.RunAction(hide);
  COpaqueAction fadeIn(kImageViewFadeMs, 1.0, false, nullptr);
  frame.RunAction(fadeIn);
}

void CImageViewStage::Update(unsigned elapsedMs) {
  // Applied before both the decor and the phase clock, which therefore stay in step: a 16 ms frame
  // counts as 512 ms, enough to end the closing phase at once.
  if (IsKeyHeld(platform::VK_CONTROL)) elapsedMs *= kCtrlSpeed;
  CStage::Update(elapsedMs);
  m_phaseTime += static_cast<int>(elapsedMs);
  if (m_phase == kPhaseCrossFading && m_phaseTime > static_cast<int>(kImageViewFadeMs)) {
    RemoveDecor(kImageName);
    GetRootDecor()->RenameChild(kNewImageName, kImageName);
    m_phase = kPhaseShowing;
    m_phaseTime = 0;
  } else if (m_phase == kPhaseClosing && m_phaseTime > kReturnAfterMs) {
    ReturnStage(std::string());
  }
}

// With three pictures, index 2 is the last: wrapping goes on to 0, and without it the view closes.
// A request outside the showing phase is dropped, not queued.
void CImageViewStage::NextImage() {
  if (m_phase != kPhaseShowing) return;
  const int count = static_cast<int>(m_pictures.size());
  if (m_currentIndex >= 0 && m_currentIndex < count - 1) {
    ++m_currentIndex;
  } else if (m_wrapAround && count > 0) {
    m_currentIndex = 0;
  } else {
    Close();
    return;
  }
  ShowImage(m_pictures[static_cast<size_t>(m_currentIndex)]);
}

// The mirror of NextImage: going back from index 0 shows the last picture when wrapping and closes
// the view otherwise.
void CImageViewStage::PreviousImage() {
  if (m_phase != kPhaseShowing) return;
  const int count = static_cast<int>(m_pictures.size());
  if (m_currentIndex > 0 && m_currentIndex <= count) {
    --m_currentIndex;
  } else if (m_wrapAround && count > 0) {
    m_currentIndex = count - 1;
  } else {
    Close();
    return;
  }
  ShowImage(m_pictures[static_cast<size_t>(m_currentIndex)]);
}

void CImageViewStage::StepImage() {
  if (IsKeyHeld(platform::VK_SHIFT)) {
    PreviousImage();
  } else {
    NextImage();
  }
}

void CImageViewStage::Close() {
  if (m_phase != kPhaseShowing) return;
  m_phase = kPhaseClosing;
  // Restarted so that the wait before returning counts from this moment and not from when the
  // picture appeared.
  m_phaseTime = 0;
  COpaqueAction fadeOut(kImageViewFadeMs, 0.0, false, nullptr);
  GetRootDecor()->RunActionOn(kImageName, fadeOut);
}

// Shared by dragging and the arrow keys. With a minimum of -200, x = -195 and dx = -8 stop at
// -200. An axis that does not scroll keeps its centred position, and testing the flag first also
// ensures that clamp gets a lower bound not above 0.
void CImageViewStage::MoveImageClamped(int dx, int dy) {
  CDecor* image = GetRootDecor()->FindByPath(kImageName);
  if (image == nullptr) return;
  double x = 0;
  double y = 0;
  image->GetPosition(x, y);
  if (m_scrollX) x = std::clamp(x + dx, static_cast<double>(m_minimumX), 0.0);
  if (m_scrollY) y = std::clamp(y + dy, static_cast<double>(m_minimumY), 0.0);
  image->SetPosition(x, y);
}

void CImageViewStage::ScrollBy(int dx, int dy) {
  // The arrow keys wait while a drag holds the capture, so the two never move the picture
  // together.
  if ((!m_scrollX && !m_scrollY) || m_captured) return;
  MoveImageClamped(dx, dy);
}

int CImageViewStage::PreMessageHook(platform::WindowHandle window, uint32_t message,
                                    platform::WPARAM wParam, platform::LPARAM lParam) {
  if (const int answer = CStage::PreMessageHook(window, message, wParam, lParam)) return answer;
  // Read as signed because a captured mouse can lie left of or above the window, where the
  // coordinates are negative.
  const int cursorX = platform::SignedLoWord(static_cast<uintptr_t>(lParam));
  const int cursorY = platform::SignedHiWord(static_cast<uintptr_t>(lParam));
  switch (message) {
    case platform::WM_MOUSEMOVE:
      if (m_buttonHeld && (m_scrollX || m_scrollY)) {
        // Marks the press as a drag, so that its release does not step to another picture. A
        // picture that fits the screen never gets here, so there every release steps.
        m_moved = true;
        MoveImageClamped(cursorX - m_lastX, cursorY - m_lastY);
        // The next move is measured from here; without this the whole distance since the press
        // would be added again each time.
        m_lastX = cursorX;
        m_lastY = cursorY;
      }
      return 0;
    case platform::WM_LBUTTONDOWN:
      m_moved = false;
      m_buttonHeld = true;
      // Captured only when there is something to scroll, so the drag goes on and its release
      // arrives even outside the window.
      if ((m_scrollX || m_scrollY) && !m_captured) {
        if (CStageShell* shell = GetShell()) shell->SetMouseCapture();
        m_captured = true;
      }
      m_lastX = cursorX;
      m_lastY = cursorY;
      return 0;
    case platform::WM_LBUTTONUP:
      // A release whose press was not seen here, such as that of the click which opened the view,
      // does nothing.
      if (m_buttonHeld) {
        m_buttonHeld = false;
        if (!m_moved) StepImage();
        ReleaseCapture();
      }
      return 0;
    case platform::WM_RBUTTONDOWN: Close(); return 1;
    case platform::WM_MOUSEWHEEL: {
      // Only the sign counts: one message moves one picture, however many notches it carries.
      const int notches = WheelDeltaToNotches(
          platform::SignedHiWord(static_cast<uintptr_t>(wParam)), m_wheelRemainder);
      if (notches > 0) {
        PreviousImage();
      } else if (notches < 0) {
        NextImage();
      }
      return 0;
    }
    case platform::WM_KEY_PRESSED:
    case platform::WM_KEY_REPEATED: break;
    default: return 0;
  }

  const int key = static_cast<int>(wParam);
  switch (key) {
    case platform::VK_LEFT: ScrollBy(-kArrowStep, 0); return 1;
    case platform::VK_UP: ScrollBy(0, -kArrowStep); return 1;
    case platform::VK_RIGHT: ScrollBy(kArrowStep, 0); return 1;
    case platform::VK_DOWN: ScrollBy(0, kArrowStep); return 1;
    default: break;
  }
  // Holding an arrow key keeps scrolling, but other keys act on the first press alone, so a held
  // key cannot run through the pictures.
  if (message == platform::WM_KEY_REPEATED) return 0;
  switch (key) {
    // Shift only sets the direction for StepImage; pressing it must not itself change the picture.
    case platform::VK_SHIFT: return 0;
    case platform::VK_PRIOR: PreviousImage(); return 0;
    case platform::VK_NEXT: NextImage(); return 0;
    default: StepImage(); return 1;
  }
}
