/*
 * Stacks up to three still pictures as image decors and fades the upper ones away to reveal those
 * below. Start hands the pictures from the members to the decors and enters the first state,
 * PreMessageHook turns inputs into state changes, and OnEnterState carries out each state's fades.
 * States move one way: 102 to 101 to 103, or from 102 straight to 103.
 */
#include "game/hide/hide_stage.h"

#include "decor/core/decor.h"
#include "decor/core/decor_kind.h"
#include "decor/library/image.h"
#include "game/data/key_map.h"
#include "platform/window_messages.h"
#include "raster/blit_kernels.h"
#include "raster/surface.h"

namespace {

constexpr const char* kHideLayoutScript = "General\\Menu\\Hide.txt";
constexpr const char* kHideExitEntry = "Act_Exit";

// The pictures' decors, front to back.
constexpr const char* kOldName = "Old";
constexpr const char* kTextHiddenName = "HideText";
constexpr const char* kFrameHiddenName = "HideFrame";
constexpr int kOldOrder = 300;
constexpr int kTextHiddenOrder = 200;
constexpr int kFrameHiddenOrder = 100;

constexpr unsigned kFadeMs = 300;

// A copy of the picture; null for none.
std::unique_ptr<CSurface> CopyPicture(const CSurface* picture) {
  // A surface without pixels counts as no picture, and a copy that cannot be created becomes null
  // as well; the clone then lacks that layer, since Start skips null pictures.
  if (picture == nullptr || picture->GetPixels() == nullptr) return nullptr;
  auto copy = std::make_unique<CSurface>();
  if (copy->Create(picture->GetWidth(), picture->GetHeight()) != CSurface::kOk) return nullptr;
  BlitNormal(*copy, 0, 0, *picture, nullptr, nullptr);
  return copy;
}

}  // namespace

CHideStage::CHideStage(std::unique_ptr<CSurface> oldPicture, std::unique_ptr<CSurface> textHidden,
                       std::unique_ptr<CSurface> frameHidden, bool textShown)
    : CGameStage(CFilePath(kHideLayoutScript), CCommandValue("Main")),
      m_oldPicture(std::move(oldPicture)),
      m_textHidden(std::move(textHidden)),
      m_frameHidden(std::move(frameHidden)),
      m_textShown(textShown) {}

CHideStage::~CHideStage() = default;

void CHideStage::Start(CStageManager& manager) {
  CGameStage::Start(manager);
  struct Layer {
    const char* name;
    int orderKey;
    // A reference to the member itself, so that release() below empties the member and not a copy.
    std::unique_ptr<CSurface>& picture;
  };
  Layer layers[] = {{kOldName, kOldOrder, m_oldPicture},
                    {kTextHiddenName, kTextHiddenOrder, m_textHidden},
                    {kFrameHiddenName, kFrameHiddenOrder, m_frameHidden}};
  for (Layer& layer : layers) {
    if (!layer.picture) continue;
    auto* image = new CImageBase(0, 0, layer.orderKey, CFilePath(), kBlendNormal, kSamplingNearest);
    GetRootDecor()->AddChild(layer.name, image);
    // Ownership passes to the decor here. The member is null from now on, which sends PictureOf to
    // the decor.
    image->SetPicture(layer.picture.release());
    image->SetVisible(true, false);
  }
  ChangeState(m_textShown ? kStateTextHidden : kStateFrameHidden);
}

void CHideStage::Shutdown() {
  m_oldPicture.reset();
  m_textHidden.reset();
  m_frameHidden.reset();
  CGameStage::Shutdown();
}

// Looks in the member first, which holds the picture until Start, then in the decor tree. The kind
// is checked before the cast, because a descendant of that name need not be an image. The
// const_cast serves a lookup that changes nothing.
const CSurface* CHideStage::PictureOf(const char* name,
                                      const std::unique_ptr<CSurface>& held) const {
  if (held) return held.get();
  CDecor* root = const_cast<CHideStage*>(this)->GetRootDecor();
  CDecor* found = root != nullptr ? root->FindDescendant(name) : nullptr;
  if (found == nullptr || found->GetKind() != kDecorImageBase) return nullptr;
  return static_cast<CImageBase*>(found)->GetSurface();
}

// Passes the flag as it stands now: once state 101 has cleared it, a clone opens with the text
// already hidden.
std::unique_ptr<CStageBase> CHideStage::Clone() const {
  return std::make_unique<CHideStage>(CopyPicture(PictureOf(kOldName, m_oldPicture)),
                                      CopyPicture(PictureOf(kTextHiddenName, m_textHidden)),
                                      CopyPicture(PictureOf(kFrameHiddenName, m_frameHidden)),
                                      m_textShown);
}

void CHideStage::OnEnterState(int state) {
  switch (state) {
    case kStateFrameHidden:
      FadeDecor(kOldName, 0.0, kFadeMs);
      // Coming from state 102 the text-hidden picture fades out in 300 ms. When the screen opens
      // in 101 it goes in 0 ms, so that "Old" fades straight into "HideFrame". The flag is cleared
      // after this line has read it.
      FadeDecor(kTextHiddenName, 0.0, m_textShown ? kFadeMs : 0);
      m_textShown = false;
      return;
    case kStateTextHidden:
      FadeDecor(kOldName, 0.0, kFadeMs);
      FadeDecor(kTextHiddenName, 1.0, kFadeMs);
      return;
    case kStateLeaving: ReturnStage(std::string()); return;
    default: return;
  }
}

int CHideStage::ActionCode(uint32_t message, platform::WPARAM wParam) const {
  if (message != platform::WM_MOUSEWHEEL) return ActionCodeOfMessage(message, wParam);
  const int notches = WheelNotches(wParam);
  if (notches < 0) return kActionCancel;
  // In state 101 nothing is left to hide, so a turn away from the player gives -1 and goes on to
  // the base hook.
  if (notches > 0 && GetState() == kStateTextHidden) return kActionHideFrame;
  return -1;
}

int CHideStage::PreMessageHook(platform::WindowHandle window, uint32_t message,
                               platform::WPARAM wParam, platform::LPARAM lParam) {
  const int state = GetState();
  // State 103 is left out, so an input that arrives while the screen leaves cannot start the
  // leaving again.
  if (state == kStateFrameHidden || state == kStateTextHidden) {
    const int code = ActionCode(message, wParam);
    if (code > 0) {
      // The same key can do both steps: from 102 a hide action leads to 101, and pressed again
      // there it leaves.
      const bool hides = code == kActionHideBalloon || code == kActionHideFrame;
      if (state == kStateTextHidden && hides) {
        ChangeState(kStateFrameHidden);
      } else {
        ChangeStateWithEntry(kStateLeaving, CCommandValue(kHideExitEntry));
      }
      return 1;
    }
  }
  return CGameStage::PreMessageHook(window, message, wParam, lParam);
}
