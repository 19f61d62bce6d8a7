/*
 * Draws the play screen's decor tree into surfaces of its own, for the thumbnail and for the hide
 * and history screens. Variants without text, menu or frame come from changing the live decors,
 * drawing, and putting the old values back within the same call, so no other drawing may come
 * between.
 */
#include "game/play/play_captures.h"

#include <memory>

#include "decor/core/decor.h"
#include "decor/core/shared_text_scale.h"
#include "decor/core/sub_stage.h"
#include "game/play/play_stage.h"
#include "game/stage/game_screens.h"
#include "raster/bilinear.h"
#include "raster/surface.h"

namespace {

constexpr std::uint32_t kWhite = 0xFFFFFFu;

// A blank picture of the screen's size; null when it cannot be had.
std::unique_ptr<CSurface> BlankScreenPicture() {
  auto picture = std::make_unique<CSurface>();
  if (picture->Create(kCaptureWidth, kCaptureHeight) != CSurface::kOk) return nullptr;
  return picture;
}

// Scales the whole of one picture into the whole of another, smoothed.
void ScaleSmooth(CSurface& to, const CSurface& from) {
  BlitNormalScaledSmooth(to, CDoubleRect(0, 0, to.GetWidth(), to.GetHeight()), from, nullptr,
                         nullptr);
}

}  // namespace

void DrawTreeInto(CSurface& surface, CDecor& decor) {
  // The clip has the capture size whatever the surface measures; the callers here pass surfaces of
  // exactly that size.
  const CIntRect screen(0, 0, kCaptureWidth, kCaptureHeight);
  decor.Draw(surface, CTransform2D(), &screen);
}

void CPlayStage::MakeThumbnail(CSurface& surface, int width, int height) {
  // Created before anything can fail, so an early return leaves a surface without a scene in it.
  surface.Create(width, height);
  CSubStage* game = FindSubStage("Game");
  if (game == nullptr) return;
  // Halved twice before the last step, so that the smoothing weighs every pixel of the scene.
  CSurface whole;
  CSurface half;
  CSurface quarter;
  // White shows wherever the scene does not cover the picture. At 800 x 600 the steps are 400 x
  // 300, 200 x 150, then the size asked for.
  if (whole.CreateFilled(kCaptureWidth, kCaptureHeight, kWhite) != CSurface::kOk ||
      half.Create(kCaptureWidth / 2, kCaptureHeight / 2) != CSurface::kOk ||
      quarter.Create(kCaptureWidth / 4, kCaptureHeight / 4) != CSurface::kOk) {
    return;
  }
  DrawTreeInto(whole, *game);
  ScaleSmooth(half, whole);
  ScaleSmooth(quarter, half);
  ScaleSmooth(surface, quarter);
}

void CPlayStage::OpenHideScreen(bool textShown) {
  // Taken before the values below change, so it shows the screen with its texts and menu.
  std::unique_ptr<CSurface> shown = CreateScreenSurface();
  std::unique_ptr<CSurface> textHidden;
  std::unique_ptr<CSurface> frameHidden;
  CSubStage* game = FindSubStage("Game");
  CSubStage* menu = FindSubStage("Menu");
  // Without both sub-stages the two other pictures stay null, and the hide screen makes no decor
  // for them.
  if (game != nullptr && menu != nullptr) {
    textHidden = BlankScreenPicture();
    frameHidden = BlankScreenPicture();
    CSharedTextScale& textScale = *game->GetSharedTextScale();
    const double menuOpacity = menu->GetOpacity();
    const double keptScale = textScale.Get();
    const double gameValue = game->GetAnimatedValue();
    textScale.Set(0.0);
    menu->SetOpacity(0.0);
    // A surface that could not be had skips its own drawing alone; the values are restored either
    // way.
    if (textHidden) DrawTreeInto(*textHidden, *GetRootDecor());
    game->SetAnimatedValue(0.0);
    if (frameHidden) DrawTreeInto(*frameHidden, *GetRootDecor());
    // Restores all three values; a return added above this point would leave the live screen
    // without its text and menu.
    game->SetAnimatedValue(gameValue);
    menu->SetOpacity(menuOpacity);
    textScale.Set(keptScale);
  }
  CallStage(GameScreens().hide(std::move(shown), std::move(textHidden), std::move(frameHidden),
                               textShown));
}

void CPlayStage::OpenBackLog() {
  std::unique_ptr<CSurface> scene = BlankScreenPicture();
  if (CSubStage* menu = FindSubStage("Menu"); menu != nullptr && scene) {
    const double menuOpacity = menu->GetOpacity();
    // Hides the menu alone; the texts stay in this picture, unlike in those for the hide screen.
    menu->SetOpacity(0.0);
    DrawTreeInto(*scene, *GetRootDecor());
    menu->SetOpacity(menuOpacity);
  }
  SendFocusMessages("Menu/Config/Sub5/Return", "Menu/Quick/Bottom/BackLog");
  // The scene is null when its surface could not be made, and blank when there is no "Menu"
  // sub-stage.
  CallStage(GameScreens().history(CreateScreenSurface(), std::move(scene)));
}
