// Presenting the 800 x 600 picture: the whole frame and one 100 x 75 cell, scaled to 1024 x 768
// and 1600 x 1200 clients, through the main window (bilinear stretch into the scale surface,
// then the copy to the window, here the headless backend's picture). Beside it, pixman's
// bilinear SRC composite of the same target rectangle followed by the same copy. A 1:1 present
// hands the picture to the backend without copying it here, so it has no row: it would time no
// work.
#include <pixman.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "app/main_window.h"
#include "app/window_app.h"
#include "bench/bench_report.h"
#include "platform/headless/headless_platform.h"

namespace {

// A rectangle in the unscaled picture's own pixels, whatever the client size; the name goes only
// into the labels.
struct CPlacement {
  const char* name;
  int x, y, width, height;
};
constexpr CPlacement kFrame{"frame", 0, 0, 800, 600};
constexpr CPlacement kCell{"cell", 300, 225, 100, 75};
constexpr int kClients[][2] = {{1024, 768}, {1600, 1200}};

// Filled on the first call and kept for the whole run, so both sides read the same pixels and
// repeated benchmark runs don't pay for it again.
const CSurface& Picture() {
  static CSurface picture;
  if (!picture.IsAllocated()) {
    picture.Create(800, 600);
    uint32_t* pixels = picture.GetPixels();
    // The product wraps at 32 bits before the shift, which leaves 24 colour bits and a clear top
    // byte for the opaque alpha: pixel 1 becomes 0xFF9E3779.
    for (int i = 0; i < 800 * 600; ++i)
      pixels[i] = 0xFF000000u | (static_cast<uint32_t>(i) * 2654435761u >> 8);
  }
  return picture;
}

// The same target rectangle the main window computes: widened outward.
CIntRect TargetOf(const CPlacement& at, int clientWidth, int clientHeight) {
  // At 1024 x 768 both factors are 1.28, so the cell becomes (384, 288) to (512, 384). An edge
  // that falls between pixels moves outward: 1 to 2 would become floor(1.28) = 1 to ceil(2.56) =
  // 3.
  const double fx = clientWidth / 800.0;
  const double fy = clientHeight / 600.0;
  return {static_cast<int>(std::floor(at.x * fx)), static_cast<int>(std::floor(at.y * fy)),
          static_cast<int>(std::ceil((at.x + at.width) * fx)),
          static_cast<int>(std::ceil((at.y + at.height) * fy))};
}

void Ours(benchmark::State& state, CPlacement at, int clientWidth, int clientHeight) {
  // The backend goes in before the window is created on it; all this set-up stays outside the
  // timed loop.
  platform::headless::InstallHeadless();
  CMainWindow window;
  CWindowSettings settings;
  settings.clientWidth = clientWidth;
  settings.clientHeight = clientHeight;
  window.Create(settings);
  window.SetClientSize(clientWidth, clientHeight);
  const CSurface& picture = Picture();
  for (auto _ : state) {
    // Source and destination offsets are equal, so the cell shows its own part of the picture.
    window.Present(at.x, at.y, at.width, at.height, picture, at.x, at.y);
    benchmark::ClobberMemory();
  }
}

void Theirs(benchmark::State& state, CPlacement at, int clientWidth, int clientHeight) {
  const CSurface& picture = Picture();
  std::vector<uint32_t> scaled(static_cast<size_t>(clientWidth) * clientHeight);
  std::vector<uint32_t> screen(scaled.size());
  // pixman takes a non-const pointer, but this image is only ever a source, so the shared picture
  // isn't written.
  pixman_image_t* source = pixman_image_create_bits(
      PIXMAN_a8r8g8b8, 800, 600, const_cast<uint32_t*>(picture.GetPixels()), 800 * 4);
  pixman_image_t* target = pixman_image_create_bits(PIXMAN_a8r8g8b8, clientWidth, clientHeight,
                                                    scaled.data(), clientWidth * 4);
  pixman_transform_t transform;
  // pixman's transform maps target to source, hence the inverse factor: 800 / 1024 = 0.78125.
  pixman_transform_init_scale(&transform, pixman_double_to_fixed(800.0 / clientWidth),
                              pixman_double_to_fixed(600.0 / clientHeight));
  pixman_image_set_transform(source, &transform);
  pixman_image_set_filter(source, PIXMAN_FILTER_BILINEAR, nullptr, 0);
  // Samples past the border repeat the edge pixel instead of blending with transparent black.
  pixman_image_set_repeat(source, PIXMAN_REPEAT_PAD);
  const CIntRect rect = TargetOf(at, clientWidth, clientHeight);
  for (auto _ : state) {
    // The source offset is given before the transform, in target pixels, so it equals the target
    // offset.
    pixman_image_composite32(PIXMAN_OP_SRC, source, nullptr, target, rect.left, rect.top, 0, 0,
                             rect.left, rect.top, rect.Width(), rect.Height());
    // Only the rectangle's rows are copied: for the cell at 1024 x 768, 96 rows of 128 pixels.
    for (int y = rect.top; y < rect.bottom; ++y) {
      std::memcpy(&screen[static_cast<size_t>(y) * clientWidth + rect.left],
                  &scaled[static_cast<size_t>(y) * clientWidth + rect.left], rect.Width() * 4u);
    }
    benchmark::ClobberMemory();
  }
  pixman_image_unref(target);
  pixman_image_unref(source);
}

// Builds labels such as "Present/cell/1024x768"; the same string registers a benchmark and names
// it in its table row.
std::string Name(const char* who, const CPlacement& at, const int client[2]) {
  return std::string(who) + "/" + at.name + "/" + std::to_string(client[0]) + "x" +
         std::to_string(client[1]);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  std::vector<CComparisonRow> rows;
  for (const CPlacement& at : {kFrame, kCell}) {
    for (const auto& client : kClients) {
      const std::string ours = Name("Present", at, client);
      const std::string theirs = Name("Pixman", at, client);
      // The benchmarks run after these loops end, so the placement is passed by value, not by
      // reference to the loop's temporary list.
      benchmark::RegisterBenchmark(ours.c_str(), Ours, at, client[0], client[1])
          ->Unit(benchmark::kMicrosecond);
      benchmark::RegisterBenchmark(theirs.c_str(), Theirs, at, client[0], client[1])
          ->Unit(benchmark::kMicrosecond);
      rows.push_back({std::string(at.name) + " to " + std::to_string(client[0]) + "x" +
                          std::to_string(client[1]),
                      ours, theirs});
    }
  }
  CTimeKeepingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\nPresent of the 800 x 600 picture, scaled, against pixman\n");
  PrintComparisonTable(reporter, rows, "pixman", 1000.0, "us");
  return 0;
}
