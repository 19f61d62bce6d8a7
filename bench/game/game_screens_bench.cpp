// The game's screens frame by frame, beside pixman doing the same drawing.
//
// Image view: a frame while the next picture fades in over the shown one. Two opaque pictures
// (640 x 480 and 560 x 420, random colours) stand centred in their 800-pixel white borders; each
// frame moves the virtual clock on by 10 ms, updates the view (the fade's step) and draws the
// changed screen, which is the whole screen. A fade lasts 20 frames; when it has ended the next
// step begins, outside the timing. Pixman draws the same frame as a user of it would: the shown
// picture's border filled white and the picture copied, then the new picture's border filled
// white at the fade's opacity and the picture composited OVER through a solid mask of that
// opacity. After Google Benchmark's own table the program prints milliseconds per frame and
// their ratio.

#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_report.h"
#include "bench/pixman_pictures.h"
#include "game/gallery/image_view_stage.h"
#include "platform/window_messages.h"
#include "raster/image_png.h"
#include "raster/surface.h"
#include "tests/support/script_packs.h"
#include "tests/support/stage_runner.h"

namespace {

constexpr int kScreenWidth = 800;
constexpr int kScreenHeight = 600;
constexpr unsigned kFrameMs = 10;
constexpr int kFadeFrames = 20;  // 200 ms

struct CPictureSize {
  int width;
  int height;
};
constexpr CPictureSize kPictures[] = {{640, 480}, {560, 420}};

void MakePicture(CSurface& picture, int index) {
  MakeRandomPicture(
      picture, kPictures[index].width, kPictures[index].height, [](int, int) { return 255u; },
      static_cast<unsigned>(index + 1));
}

// The two pictures as PNG files in the pack "ViewBench".
void WritePictures() {
  velmora_test::CPackMembers members;
  for (int index = 0; index < 2; ++index) {
    CSurface picture;
    MakePicture(picture, index);
    std::vector<unsigned char> png;
    if (EncodePng(picture, png) != 0) std::abort();
    members.push_back({"P" + std::to_string(index) + ".png", std::string(png.begin(), png.end())});
  }
  velmora_test::WriteScriptPack("ViewBench", members, false);
}

void OursImageViewFade(benchmark::State& state) {
  velmora_test::CStageRunner runner;
  CStage& caller = runner.Start(velmora_test::EmptyStage());
  auto view = std::make_unique<CImageViewStage>(true);
  view->AddImage(CFilePath("ViewBench\\P0.png"));
  view->AddImage(CFilePath("ViewBench\\P1.png"));
  auto backdrop = std::make_unique<CSurface>();
  backdrop->CreateFilled(kScreenWidth, kScreenHeight, 0xFF406080u);
  view->SetBackdrop(std::move(backdrop));
  CImageViewStage& opened = *view;
  caller.CallStage(std::move(view));
  CSurface screen;
  if (screen.CreateFilled(kScreenWidth, kScreenHeight, 0xFFFFFFFFu) != 0) std::abort();
  runner.RunFrame(kFrameMs);
  runner.DrawFrame(screen);
  runner.PressKey(platform::VK_NEXT);
  runner.RunFrame(kFrameMs);
  long presented = 0;
  for (const CIntRect& rect : runner.DrawFrame(screen))
    presented += static_cast<long>(rect.right - rect.left) * (rect.bottom - rect.top);
  // The row measures whole frames: a fade frame redraws and presents the whole screen.
  if (presented != static_cast<long>(kScreenWidth) * kScreenHeight) {
    state.SkipWithError("a fade frame does not redraw the whole screen");
    return;
  }
  for (auto _ : state) {
    if (opened.GetPhase() == CImageViewStage::kPhaseShowing) {
      state.PauseTiming();
      runner.PressKey(platform::VK_NEXT);
      state.ResumeTiming();
    }
    runner.RunFrame(kFrameMs);
    runner.DrawFrame(screen);
    benchmark::ClobberMemory();
  }
}

// The four rectangles of the screen around the centred picture.
std::vector<pixman_rectangle16_t> BorderAround(const CPictureSize& size) {
  const auto x = static_cast<int16_t>((kScreenWidth - size.width) / 2);
  const auto y = static_cast<int16_t>((kScreenHeight - size.height) / 2);
  const auto w = static_cast<uint16_t>(size.width);
  const auto h = static_cast<uint16_t>(size.height);
  return {
      {0, 0, kScreenWidth, static_cast<uint16_t>(y)},
      {0, static_cast<int16_t>(y + h), kScreenWidth, static_cast<uint16_t>(kScreenHeight - y - h)},
      {0, y, static_cast<uint16_t>(x), h},
      {static_cast<int16_t>(x + w), y, static_cast<uint16_t>(kScreenWidth - x - w), h}};
}

void PixmanImageViewFade(benchmark::State& state) {
  CSurface screen;
  if (screen.CreateFilled(kScreenWidth, kScreenHeight, 0xFFFFFFFFu) != 0) std::abort();
  pixman_image_t* target = WrapForPixman(screen, PIXMAN_x8r8g8b8);
  CSurface pictures[2];
  pixman_image_t* sources[2];
  std::vector<pixman_rectangle16_t> borders[2];
  for (int index = 0; index < 2; ++index) {
    MakePicture(pictures[index], index);
    sources[index] = WrapForPixman(pictures[index], PIXMAN_x8r8g8b8);
    borders[index] = BorderAround(kPictures[index]);
  }
  const pixman_color_t white = {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};
  int frame = 0;
  for (auto _ : state) {
    // The picture shown and the one fading in swap with every fade.
    const int shown = (frame / kFadeFrames) % 2;
    const int fading = 1 - shown;
    const auto alpha = static_cast<uint16_t>(0xFFFF * (frame % kFadeFrames + 1) / kFadeFrames);
    const CPictureSize& shownSize = kPictures[shown];
    const CPictureSize& fadingSize = kPictures[fading];
    pixman_image_fill_rectangles(PIXMAN_OP_SRC, target, &white,
                                 static_cast<int>(borders[shown].size()), borders[shown].data());
    pixman_image_composite32(PIXMAN_OP_SRC, sources[shown], nullptr, target, 0, 0, 0, 0,
                             (kScreenWidth - shownSize.width) / 2,
                             (kScreenHeight - shownSize.height) / 2, shownSize.width,
                             shownSize.height);
    const pixman_color_t faded = {alpha, alpha, alpha, alpha};  // premultiplied white
    pixman_image_fill_rectangles(PIXMAN_OP_OVER, target, &faded,
                                 static_cast<int>(borders[fading].size()), borders[fading].data());
    const pixman_color_t maskColour = {0, 0, 0, alpha};
    pixman_image_t* mask = pixman_image_create_solid_fill(&maskColour);
    pixman_image_composite32(PIXMAN_OP_OVER, sources[fading], mask, target, 0, 0, 0, 0,
                             (kScreenWidth - fadingSize.width) / 2,
                             (kScreenHeight - fadingSize.height) / 2, fadingSize.width,
                             fadingSize.height);
    pixman_image_unref(mask);
    ++frame;
    benchmark::ClobberMemory();
  }
  for (pixman_image_t* source : sources) pixman_image_unref(source);
  pixman_image_unref(target);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  WritePictures();
  benchmark::RegisterBenchmark("Ours/ImageViewFade", OursImageViewFade)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("Pixman/ImageViewFade", PixmanImageViewFade)
      ->Unit(benchmark::kMillisecond);
  const std::vector<CComparisonRow> rows = {
      {"image view frame, cross-fade", "Ours/ImageViewFade", "Pixman/ImageViewFade"}};
  CTimeKeepingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\nImage view: two opaque pictures in white 800-pixel borders, per frame:\n");
  PrintComparisonTable(reporter, rows, "pixman", 1e6, "milliseconds");
  return 0;
}
