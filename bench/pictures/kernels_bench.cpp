// The pixel kernels beside pixman on the same 800 x 600 pictures: the alpha blend (against OVER)
// with three alpha mixes, the opacity blend (OVER of an x8r8g8b8 source through a constant mask:
// our kernel reads no alpha either), bilinear scaling up and down (pixman's bilinear filter, edges
// padded as ours; down at the exact half our halving path serves, and at 0.488, 0.506, 0.3 and
// 0.8), and the rectangle fill (the whole picture, and a rectangle whose rows start
// and end off any vector alignment) and blend. memcpy of one 800 x 600 picture is the memory-speed
// reference. After Google Benchmark's own table the program prints the memcpy time and, per row,
// our processor time, pixman's and their ratio.
//
// The kernels run in the form the processor allows (ChooseKernelForm with both switches on);
// --kernel-form=sse2 or --kernel-form=plain turns switches off to time the other forms.

#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "bench/bench_report.h"
#include "raster/bilinear.h"
#include "raster/blit_kernels.h"
#include "raster/kernel_switches.h"
#include "raster/rect_ops.h"
#include "raster/surface.h"

namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 600;

enum class EAlphaMix { Partial, Sprite, Opaque };

// Pixels with the given alpha mix: all partial (1..254), sprite-like (discs: transparent outside,
// opaque inside, a soft rim), or all opaque. Colour channels never exceed the alpha, so pixman's
// premultiplied reading and ours see valid pictures.
void MakePicture(CSurface& surface, int width, int height, EAlphaMix mix, unsigned seed) {
  if (surface.Create(width, height) != 0) std::abort();
  std::mt19937 random(seed);
  for (int y = 0; y < height; ++y) {
    uint32_t* row = surface.GetRow(y);
    for (int x = 0; x < width; ++x) {
      uint32_t a = 255;
      if (mix == EAlphaMix::Partial) a = 1 + random() % 254;
      if (mix == EAlphaMix::Sprite) {
        const double dx = (x % 160) - 80.0;
        const double dy = (y % 150) - 75.0;
        const double edge = 70.0 - std::sqrt(dx * dx + dy * dy);
        a = edge <= 0 ? 0 : edge >= 4 ? 255 : static_cast<uint32_t>(edge * 63);
      }
      const uint32_t v = random();
      const uint32_t b = (v & 0xFF) * a / 255;
      const uint32_t g = ((v >> 8) & 0xFF) * a / 255;
      const uint32_t r = ((v >> 16) & 0xFF) * a / 255;
      row[x] = (a << 24) | (r << 16) | (g << 8) | b;
    }
  }
}

pixman_image_t* Wrap(CSurface& surface, pixman_format_code_t format) {
  return pixman_image_create_bits(format, surface.GetWidth(), surface.GetHeight(),
                                  surface.GetPixels(), surface.GetPitch());
}

struct CPair {
  CSurface src;
  CSurface dst;
  pixman_image_t* pixSrc = nullptr;
  pixman_image_t* pixDst = nullptr;
  CPair(int srcWidth, int srcHeight, EAlphaMix mix,
        pixman_format_code_t srcFormat = PIXMAN_a8r8g8b8) {
    MakePicture(src, srcWidth, srcHeight, mix, 1);
    MakePicture(dst, kWidth, kHeight, EAlphaMix::Opaque, 2);
    pixSrc = Wrap(src, srcFormat);
    pixDst = Wrap(dst, PIXMAN_a8r8g8b8);
  }
  ~CPair() {
    pixman_image_unref(pixSrc);
    pixman_image_unref(pixDst);
  }
};

void Finish(benchmark::State& state) {
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kWidth * kHeight * 4);
}

// ---- Alpha blend ----

template <EAlphaMix Mix>
void OursAlphaBlend(benchmark::State& state) {
  CPair pair(kWidth, kHeight, Mix);
  for (auto _ : state) {
    BlitNormalAlpha(pair.dst, 0, 0, pair.src, nullptr, nullptr);
    benchmark::ClobberMemory();
  }
  Finish(state);
}
template <EAlphaMix Mix>
void PixmanAlphaBlend(benchmark::State& state) {
  CPair pair(kWidth, kHeight, Mix);
  for (auto _ : state) {
    pixman_image_composite32(PIXMAN_OP_OVER, pair.pixSrc, nullptr, pair.pixDst, 0, 0, 0, 0, 0, 0,
                             kWidth, kHeight);
    benchmark::ClobberMemory();
  }
  Finish(state);
}

// ---- Opacity blend ----

constexpr int kOpacity = 100;

void OursOpacityBlend(benchmark::State& state) {
  CPair pair(kWidth, kHeight, EAlphaMix::Opaque);
  for (auto _ : state) {
    BlitNormalOpacity(pair.dst, 0, 0, pair.src, nullptr, kOpacity, nullptr);
    benchmark::ClobberMemory();
  }
  Finish(state);
}
void PixmanOpacityBlend(benchmark::State& state) {
  CPair pair(kWidth, kHeight, EAlphaMix::Opaque, PIXMAN_x8r8g8b8);
  const pixman_color_t weight{0, 0, 0, static_cast<uint16_t>(kOpacity * 257)};
  pixman_image_t* mask = pixman_image_create_solid_fill(&weight);
  for (auto _ : state) {
    pixman_image_composite32(PIXMAN_OP_OVER, pair.pixSrc, mask, pair.pixDst, 0, 0, 0, 0, 0, 0,
                             kWidth, kHeight);
    benchmark::ClobberMemory();
  }
  pixman_image_unref(mask);
  Finish(state);
}

// ---- Bilinear scaling onto the whole 800 x 600 destination ----

void OursBilinear(benchmark::State& state, int srcWidth, int srcHeight) {
  CPair pair(srcWidth, srcHeight, EAlphaMix::Opaque);
  const CDoubleRect whole(0, 0, kWidth, kHeight);
  for (auto _ : state) {
    BlitNormalScaledSmooth(pair.dst, whole, pair.src, nullptr, nullptr);
    benchmark::ClobberMemory();
  }
  Finish(state);
}
void PixmanBilinear(benchmark::State& state, int srcWidth, int srcHeight) {
  CPair pair(srcWidth, srcHeight, EAlphaMix::Opaque);
  pixman_transform_t scale;
  pixman_transform_init_scale(&scale,
                              pixman_double_to_fixed(static_cast<double>(srcWidth) / kWidth),
                              pixman_double_to_fixed(static_cast<double>(srcHeight) / kHeight));
  pixman_image_set_transform(pair.pixSrc, &scale);
  pixman_image_set_filter(pair.pixSrc, PIXMAN_FILTER_BILINEAR, nullptr, 0);
  pixman_image_set_repeat(pair.pixSrc, PIXMAN_REPEAT_PAD);
  for (auto _ : state) {
    pixman_image_composite32(PIXMAN_OP_SRC, pair.pixSrc, nullptr, pair.pixDst, 0, 0, 0, 0, 0, 0,
                             kWidth, kHeight);
    benchmark::ClobberMemory();
  }
  Finish(state);
}
void OursBilinearUp(benchmark::State& state) { OursBilinear(state, 400, 300); }
void PixmanBilinearUp(benchmark::State& state) { PixmanBilinear(state, 400, 300); }
// The exact half, which our halving path serves, and the scales around it and below it that a
// picture shown smaller meets.
void OursBilinearHalf(benchmark::State& state) { OursBilinear(state, 1600, 1200); }
void PixmanBilinearHalf(benchmark::State& state) { PixmanBilinear(state, 1600, 1200); }
void OursBilinearDown488(benchmark::State& state) { OursBilinear(state, 1640, 1230); }
void PixmanBilinearDown488(benchmark::State& state) { PixmanBilinear(state, 1640, 1230); }
void OursBilinearDown506(benchmark::State& state) { OursBilinear(state, 1581, 1186); }
void PixmanBilinearDown506(benchmark::State& state) { PixmanBilinear(state, 1581, 1186); }
void OursBilinearDown3(benchmark::State& state) { OursBilinear(state, 2667, 2000); }
void PixmanBilinearDown3(benchmark::State& state) { PixmanBilinear(state, 2667, 2000); }
void OursBilinearDownFifth(benchmark::State& state) { OursBilinear(state, 1000, 750); }
void PixmanBilinearDownFifth(benchmark::State& state) { PixmanBilinear(state, 1000, 750); }

// ---- Rectangles ----

constexpr uint32_t kFillColour = 0xFF336699;
constexpr uint32_t kBlendColour = 0x80336699;  // weight 128

// The whole picture, and a rectangle whose rows start 13 pixels in (off every vector alignment)
// and end 13 pixels short.
constexpr CIntRect kWholeFill{0, 0, kWidth, kHeight};
constexpr CIntRect kUnalignedFill{13, 7, 787, 593};

void OursFill(benchmark::State& state, const CIntRect* rect) {
  CPair pair(8, 8, EAlphaMix::Opaque);
  for (auto _ : state) {
    FillRectColor(pair.dst, *rect, kFillColour, nullptr);
    benchmark::ClobberMemory();
  }
  Finish(state);
}
void PixmanFill(benchmark::State& state, const CIntRect* rect) {
  CPair pair(8, 8, EAlphaMix::Opaque);
  for (auto _ : state) {
    pixman_fill(pair.dst.GetPixels(), pair.dst.GetPitch() / 4, 32, rect->left, rect->top,
                rect->Width(), rect->Height(), kFillColour);
    benchmark::ClobberMemory();
  }
  Finish(state);
}
void OursRectBlend(benchmark::State& state) {
  CPair pair(8, 8, EAlphaMix::Opaque);
  const CIntRect whole{0, 0, kWidth, kHeight};
  for (auto _ : state) {
    BlendRectColor(pair.dst, whole, kBlendColour, nullptr);
    benchmark::ClobberMemory();
  }
  Finish(state);
}
void PixmanRectBlend(benchmark::State& state) {
  CPair pair(8, 8, EAlphaMix::Opaque);
  // The same colour premultiplied by its weight, as pixman reads it.
  const pixman_color_t colour{0x33 * 128 * 257 / 255, 0x66 * 128 * 257 / 255,
                              0x99 * 128 * 257 / 255, 128 * 257};
  pixman_image_t* solid = pixman_image_create_solid_fill(&colour);
  for (auto _ : state) {
    pixman_image_composite32(PIXMAN_OP_OVER, solid, nullptr, pair.pixDst, 0, 0, 0, 0, 0, 0, kWidth,
                             kHeight);
    benchmark::ClobberMemory();
  }
  pixman_image_unref(solid);
  Finish(state);
}

// ---- Reference ----

void MemcpyPicture(benchmark::State& state) {
  std::vector<uint32_t> from(kWidth * kHeight, 0x12345678);
  std::vector<uint32_t> to(kWidth * kHeight);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), from.size() * sizeof(uint32_t));
    benchmark::ClobberMemory();
  }
  Finish(state);
}

const std::vector<CComparisonRow> kRows = {
    {"alpha blend, all partial", "OursAlphaBlend<EAlphaMix::Partial>",
     "PixmanAlphaBlend<EAlphaMix::Partial>"},
    {"alpha blend, sprite-like", "OursAlphaBlend<EAlphaMix::Sprite>",
     "PixmanAlphaBlend<EAlphaMix::Sprite>"},
    {"alpha blend, all opaque", "OursAlphaBlend<EAlphaMix::Opaque>",
     "PixmanAlphaBlend<EAlphaMix::Opaque>"},
    {"opacity blend, x8r8g8b8", "OursOpacityBlend", "PixmanOpacityBlend"},
    {"bilinear up 400x300", "OursBilinearUp", "PixmanBilinearUp"},
    {"bilinear 1600x1200, 0.5 (halving path)", "OursBilinearHalf", "PixmanBilinearHalf"},
    {"bilinear down 1640x1230 (0.488)", "OursBilinearDown488", "PixmanBilinearDown488"},
    {"bilinear down 1581x1186 (0.506)", "OursBilinearDown506", "PixmanBilinearDown506"},
    {"bilinear down 2667x2000 (0.3)", "OursBilinearDown3", "PixmanBilinearDown3"},
    {"bilinear down 1000x750 (0.8)", "OursBilinearDownFifth", "PixmanBilinearDownFifth"},
    {"rectangle fill", "OursFill/whole", "PixmanFill/whole"},
    {"rectangle fill (13,7)-(787,593)", "OursFill/unaligned", "PixmanFill/unaligned"},
    {"rectangle blend", "OursRectBlend", "PixmanRectBlend"},
};

}  // namespace

BENCHMARK_TEMPLATE(OursAlphaBlend, EAlphaMix::Partial);
BENCHMARK_TEMPLATE(PixmanAlphaBlend, EAlphaMix::Partial);
BENCHMARK_TEMPLATE(OursAlphaBlend, EAlphaMix::Sprite);
BENCHMARK_TEMPLATE(PixmanAlphaBlend, EAlphaMix::Sprite);
BENCHMARK_TEMPLATE(OursAlphaBlend, EAlphaMix::Opaque);
BENCHMARK_TEMPLATE(PixmanAlphaBlend, EAlphaMix::Opaque);
BENCHMARK(OursOpacityBlend);
BENCHMARK(PixmanOpacityBlend);
BENCHMARK(OursBilinearUp);
BENCHMARK(PixmanBilinearUp);
BENCHMARK(OursBilinearHalf);
BENCHMARK(PixmanBilinearHalf);
BENCHMARK(OursBilinearDown488);
BENCHMARK(PixmanBilinearDown488);
BENCHMARK(OursBilinearDown506);
BENCHMARK(PixmanBilinearDown506);
BENCHMARK(OursBilinearDown3);
BENCHMARK(PixmanBilinearDown3);
BENCHMARK(OursBilinearDownFifth);
BENCHMARK(PixmanBilinearDownFifth);
BENCHMARK_CAPTURE(OursFill, whole, &kWholeFill);
BENCHMARK_CAPTURE(PixmanFill, whole, &kWholeFill);
BENCHMARK_CAPTURE(OursFill, unaligned, &kUnalignedFill);
BENCHMARK_CAPTURE(PixmanFill, unaligned, &kUnalignedFill);
BENCHMARK(OursRectBlend);
BENCHMARK(PixmanRectBlend);
BENCHMARK(MemcpyPicture);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--kernel-form=sse2") == 0) SetUseSSE(false);
    if (std::strcmp(argv[i], "--kernel-form=plain") == 0) SetUseMMX(false);
  }
  const char* forms[] = {"plain", "sse2", "avx2"};
  std::printf("kernel form: %s\n", forms[static_cast<int>(ChooseKernelForm())]);
  CTimeKeepingReporter reporter(CTimeKeepingReporter::EClock::Processor);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\n800 x 600 pictures; memcpy of one picture: %.1f us\n",
              reporter.Nanoseconds("MemcpyPicture") / 1000);
  PrintComparisonTable(reporter, kRows, "pixman", 1e3, "microseconds");
  return 0;
}
