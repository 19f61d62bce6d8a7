// DrawImage beside pixman on the same 800 x 600 work: the layer blend modes pixman also has
// (against its OVER, ADD and PDF separable and non-separable operators; ADD of a source with alpha
// as a copy premultiplied once, which adds what ours adds; the older row that masks the straight
// source by itself is kept, named so), each
// with three source pixel mixes; a picture turned 30 degrees that covers the whole frame, with and
// without smoothing (against pixman's transformed OVER with the nearest or bilinear filter); and
// 200 small sprites at random places. After Google Benchmark's own table the program prints, per
// row, our processor time, pixman's and their ratio, and the memory floor of a whole-frame draw
// (memcpy of one picture).
//
// The draws run in the form the processor allows (both kernel switches on).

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
#include "bench/pixman_pictures.h"
#include "foundation/math2d.h"
#include "raster/draw_image.h"
#include "raster/surface.h"

namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 600;

// Discs of radius 70 on a grid of 160 x 150.
std::uint32_t GridAlpha(EPixelMix mix, int x, int y) {
  return MixAlpha(mix, (x % 160) - 80.0, (y % 150) - 75.0, 70.0);
}

void MakePicture(CSurface& surface, int width, int height, EPixelMix mix, unsigned seed) {
  MakeRandomPicture(
      surface, width, height, [mix](int x, int y) { return GridAlpha(mix, x, y); }, seed);
  surface.SetHasAlpha(mix != EPixelMix::Opaque);
}

pixman_image_t* Wrap(CSurface& surface, pixman_format_code_t format) {
  return WrapForPixman(surface, format);
}

// How pixman is told of an opaque source (its alpha bytes are 255, so either form gives the same
// pixels), as a user picks it for the operator: x8r8g8b8 turns OVER into a copy, while ADD has
// its fast path for a8r8g8b8 only and runs its general path on x8r8g8b8 (about three times
// slower); the other operators run alike on both.
pixman_format_code_t OpaqueSourceFormat(pixman_op_t op) {
  return op == PIXMAN_OP_ADD ? PIXMAN_a8r8g8b8 : PIXMAN_x8r8g8b8;
}

// A source and an opaque destination, seen by both libraries; op is the operator pixman runs.
struct CWork {
  CSurface src;
  CSurface dst;
  pixman_image_t* pixSrc = nullptr;
  pixman_image_t* pixDst = nullptr;
  CWork(int srcWidth, int srcHeight, EPixelMix mix, pixman_op_t op = PIXMAN_OP_OVER) {
    MakePicture(src, srcWidth, srcHeight, mix, 1);
    MakePicture(dst, kWidth, kHeight, EPixelMix::Opaque, 2);
    pixSrc = Wrap(src, mix == EPixelMix::Opaque ? OpaqueSourceFormat(op) : PIXMAN_a8r8g8b8);
    pixDst = Wrap(dst, PIXMAN_a8r8g8b8);
  }
  ~CWork() {
    pixman_image_unref(pixSrc);
    pixman_image_unref(pixDst);
  }
  CWork(const CWork&) = delete;
  CWork& operator=(const CWork&) = delete;
};

CTransform2D Placement(double x, double y, double degrees) {
  CTransformSource source(x, y, 1.0, 1.0, 1.0, degrees);
  CTransform2D out;
  source.GetTransform(out);
  return out;
}

// ---- Blend modes ---------------------------------------------------------------------------

struct CBlendRow {
  const char* name;
  int mode;
  pixman_op_t op;
};

constexpr CBlendRow kBlendRows[] = {
    {"Normal", 1, PIXMAN_OP_OVER},
    {"Add", 2, PIXMAN_OP_ADD},
    {"Multiply", 4, PIXMAN_OP_MULTIPLY},
    {"Screen", 5, PIXMAN_OP_SCREEN},
    {"Overlay", 6, PIXMAN_OP_OVERLAY},
    {"SoftLight", 7, PIXMAN_OP_SOFT_LIGHT},
    {"HardLight", 8, PIXMAN_OP_HARD_LIGHT},
    {"Dodge", 12, PIXMAN_OP_COLOR_DODGE},
    {"Burn", 15, PIXMAN_OP_COLOR_BURN},
    {"Darken", 18, PIXMAN_OP_DARKEN},
    {"Lighten", 19, PIXMAN_OP_LIGHTEN},
    {"Difference", 21, PIXMAN_OP_DIFFERENCE},
    {"Exclusion", 23, PIXMAN_OP_EXCLUSION},
    {"Hue", 25, PIXMAN_OP_HSL_HUE},
    {"Saturation", 26, PIXMAN_OP_HSL_SATURATION},
    {"Color", 27, PIXMAN_OP_HSL_COLOR},
    {"Luminosity", 28, PIXMAN_OP_HSL_LUMINOSITY},
};

void OursBlend(benchmark::State& state, int mode, EPixelMix mix) {
  CWork work(kWidth, kHeight, mix);
  const CTransform2D at = Placement(0, 0, 0);
  for (auto _ : state) {
    DrawImage(work.dst, work.src, at, nullptr, nullptr, mode, false, false, false, kNoTint);
    benchmark::ClobberMemory();
  }
}

// Our Add weights the source by its alpha (d + s a). A pixman user keeps the picture
// premultiplied (made once, outside the timed loop) and adds it unmasked: the same sums on the
// same pixels. The kept rows "(self-masked)" time
// pixman's ADD of the straight picture through itself as its mask, which does the weighting in
// the composite itself.
void PixmanBlend(benchmark::State& state, pixman_op_t op, EPixelMix mix) {
  CWork work(kWidth, kHeight, mix, op);
  for (auto _ : state) {
    pixman_image_composite32(op, work.pixSrc, nullptr, work.pixDst, 0, 0, 0, 0, 0, 0, kWidth,
                             kHeight);
    benchmark::ClobberMemory();
  }
}

// The picture with every colour channel multiplied by its alpha, rounded.
void Premultiply(const CSurface& from, CSurface& to) {
  if (to.Create(from.GetWidth(), from.GetHeight()) != 0) std::abort();
  for (int y = 0; y < from.GetHeight(); ++y) {
    const std::uint32_t* in = from.GetRow(y);
    std::uint32_t* out = to.GetRow(y);
    for (int x = 0; x < from.GetWidth(); ++x) {
      const std::uint32_t a = in[x] >> 24;
      std::uint32_t pixel = a << 24;
      for (int shift = 0; shift < 24; shift += 8)
        pixel |= ((((in[x] >> shift) & 0xFF) * a + 127) / 255) << shift;
      out[x] = pixel;
    }
  }
}

// Stops the program when pixman's unmasked ADD of the premultiplied copy and our Add leave
// colours more than 2 levels apart: then the rows would not time the same work.
void CheckAddMatches(EPixelMix mix, const CSurface& premultiplied) {
  CWork ours(kWidth, kHeight, mix);
  CWork theirs(kWidth, kHeight, mix);
  DrawImage(ours.dst, ours.src, Placement(0, 0, 0), nullptr, nullptr, 2, false, false, false,
            kNoTint);
  pixman_image_t* source = Wrap(const_cast<CSurface&>(premultiplied), PIXMAN_a8r8g8b8);
  pixman_image_composite32(PIXMAN_OP_ADD, source, nullptr, theirs.pixDst, 0, 0, 0, 0, 0, 0, kWidth,
                           kHeight);
  pixman_image_unref(source);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      for (int shift = 0; shift < 24; shift += 8) {
        const int a = static_cast<int>((ours.dst.GetRow(y)[x] >> shift) & 0xFF);
        const int b = static_cast<int>((theirs.dst.GetRow(y)[x] >> shift) & 0xFF);
        if (std::abs(a - b) > 2) {
          std::fprintf(stderr, "Add: pixman differs at (%d, %d) by %d levels\n", x, y, a - b);
          std::abort();
        }
      }
    }
  }
}

void PixmanAddPremultiplied(benchmark::State& state, EPixelMix mix) {
  CWork work(kWidth, kHeight, mix);
  CSurface premultiplied;
  Premultiply(work.src, premultiplied);
  CheckAddMatches(mix, premultiplied);
  pixman_image_t* source = Wrap(premultiplied, PIXMAN_a8r8g8b8);
  for (auto _ : state) {
    pixman_image_composite32(PIXMAN_OP_ADD, source, nullptr, work.pixDst, 0, 0, 0, 0, 0, 0, kWidth,
                             kHeight);
    benchmark::ClobberMemory();
  }
  pixman_image_unref(source);
}

void PixmanAddSelfMasked(benchmark::State& state, EPixelMix mix) {
  CWork work(kWidth, kHeight, mix);
  for (auto _ : state) {
    pixman_image_composite32(PIXMAN_OP_ADD, work.pixSrc, work.pixSrc, work.pixDst, 0, 0, 0, 0, 0, 0,
                             kWidth, kHeight);
    benchmark::ClobberMemory();
  }
}

// ---- A picture turned 30 degrees about the frame's centre, covering the whole frame ----------

// The frame turned by 30 degrees fits in 993 x 920; the picture is a little larger.
constexpr int kTurnedWidth = 1000;
constexpr int kTurnedHeight = 940;
constexpr double kTurnDegrees = 30;

double TurnRadians() { return kTurnDegrees * 3.14159265358979323846 / 180; }

// Our turn maps a source point (x, y) to (x c + y s + tx, -x s + y c + ty); the translation puts
// the picture's centre on the frame's centre.
double TurnX() {
  return kWidth / 2.0 - (kTurnedWidth / 2.0 * std::cos(TurnRadians()) +
                         kTurnedHeight / 2.0 * std::sin(TurnRadians()));
}
double TurnY() {
  return kHeight / 2.0 - (-kTurnedWidth / 2.0 * std::sin(TurnRadians()) +
                          kTurnedHeight / 2.0 * std::cos(TurnRadians()));
}

void OursTurned(benchmark::State& state, bool smooth) {
  CWork work(kTurnedWidth, kTurnedHeight, EPixelMix::Sprite);
  const CTransform2D at = Placement(TurnX(), TurnY(), kTurnDegrees);
  for (auto _ : state) {
    DrawImage(work.dst, work.src, at, nullptr, nullptr, 1, smooth, false, false, kNoTint);
    benchmark::ClobberMemory();
  }
}

// pixman maps destination pixels back to the source: the inverse of our turn.
void PixmanTurned(benchmark::State& state, bool smooth) {
  CWork work(kTurnedWidth, kTurnedHeight, EPixelMix::Sprite);
  const double c = std::cos(TurnRadians());
  const double s = std::sin(TurnRadians());
  const double tx = TurnX();
  const double ty = TurnY();
  pixman_f_transform inverse;
  pixman_f_transform_init_identity(&inverse);
  inverse.m[0][0] = c;
  inverse.m[0][1] = -s;
  inverse.m[0][2] = -c * tx + s * ty;
  inverse.m[1][0] = s;
  inverse.m[1][1] = c;
  inverse.m[1][2] = -s * tx - c * ty;
  pixman_transform_t fixed;
  pixman_transform_from_pixman_f_transform(&fixed, &inverse);
  pixman_image_set_transform(work.pixSrc, &fixed);
  pixman_image_set_filter(work.pixSrc, smooth ? PIXMAN_FILTER_BILINEAR : PIXMAN_FILTER_NEAREST,
                          nullptr, 0);
  for (auto _ : state) {
    pixman_image_composite32(PIXMAN_OP_OVER, work.pixSrc, nullptr, work.pixDst, 0, 0, 0, 0, 0, 0,
                             kWidth, kHeight);
    benchmark::ClobberMemory();
  }
}

// ---- Sprites --------------------------------------------------------------------------------

constexpr int kSprites = 200;
constexpr int kSpriteSize = 48;

struct CSpritePlaces {
  std::vector<int> x;
  std::vector<int> y;
  CSpritePlaces() {
    std::mt19937 random(11);
    for (int i = 0; i < kSprites; ++i) {
      x.push_back(static_cast<int>(random() % (kWidth - kSpriteSize / 2)) - kSpriteSize / 4);
      y.push_back(static_cast<int>(random() % (kHeight - kSpriteSize / 2)) - kSpriteSize / 4);
    }
  }
};

void OursSprites(benchmark::State& state) {
  CWork work(kSpriteSize, kSpriteSize, EPixelMix::Sprite);
  const CSpritePlaces places;
  std::vector<CTransform2D> transforms;
  for (int i = 0; i < kSprites; ++i) transforms.push_back(Placement(places.x[i], places.y[i], 0));
  for (auto _ : state) {
    for (int i = 0; i < kSprites; ++i) {
      DrawImage(work.dst, work.src, transforms[static_cast<std::size_t>(i)], nullptr, nullptr, 1,
                false, false, false, kNoTint);
    }
    benchmark::ClobberMemory();
  }
}

void PixmanSprites(benchmark::State& state) {
  CWork work(kSpriteSize, kSpriteSize, EPixelMix::Sprite);
  const CSpritePlaces places;
  for (auto _ : state) {
    for (int i = 0; i < kSprites; ++i) {
      pixman_image_composite32(PIXMAN_OP_OVER, work.pixSrc, nullptr, work.pixDst, 0, 0, 0, 0,
                               places.x[i], places.y[i], kSpriteSize, kSpriteSize);
    }
    benchmark::ClobberMemory();
  }
}

// ---- Memory floor ---------------------------------------------------------------------------

// memcpy of one 800 x 600 picture: the bytes a whole-frame draw writes, read once from elsewhere.
// A draw reads its source and destination and writes the destination, so no draw of the frame
// runs faster than this.
void MemcpyPicture(benchmark::State& state) {
  std::vector<std::uint32_t> from(static_cast<std::size_t>(kWidth) * kHeight, 0x12345678u);
  std::vector<std::uint32_t> to(from.size());
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), from.size() * sizeof(std::uint32_t));
    benchmark::ClobberMemory();
  }
}

// ---- Report ---------------------------------------------------------------------------------

std::vector<CComparisonRow> RegisterAll() {
  std::vector<CComparisonRow> rows;
  for (const CBlendRow& row : kBlendRows) {
    for (EPixelMix mix : {EPixelMix::Opaque, EPixelMix::Partial, EPixelMix::Sprite}) {
      const std::string suffix = std::string(row.name) + "/" + kMixNames[static_cast<int>(mix)];
      const std::string ours = "Ours/" + suffix;
      const std::string theirs = "Pixman/" + suffix;
      benchmark::RegisterBenchmark(ours.c_str(), OursBlend, row.mode, mix);
      const bool weightedAdd = row.op == PIXMAN_OP_ADD && mix != EPixelMix::Opaque;
      if (weightedAdd) {
        const std::string masked = theirs + " (self-masked)";
        benchmark::RegisterBenchmark(theirs.c_str(), PixmanAddPremultiplied, mix);
        benchmark::RegisterBenchmark(masked.c_str(), PixmanAddSelfMasked, mix);
        rows.push_back({"blend " + suffix, ours, theirs});
        rows.push_back({"blend " + suffix + " (self-masked)", ours, masked});
      } else {
        benchmark::RegisterBenchmark(theirs.c_str(), PixmanBlend, row.op, mix);
        rows.push_back({"blend " + suffix, ours, theirs});
      }
    }
  }
  benchmark::RegisterBenchmark("Ours/Turned30", OursTurned, false);
  benchmark::RegisterBenchmark("Pixman/Turned30", PixmanTurned, false);
  benchmark::RegisterBenchmark("Ours/Turned30Smooth", OursTurned, true);
  benchmark::RegisterBenchmark("Pixman/Turned30Smooth", PixmanTurned, true);
  benchmark::RegisterBenchmark("MemcpyPicture", MemcpyPicture);
  benchmark::RegisterBenchmark("Ours/Sprites200", OursSprites);
  benchmark::RegisterBenchmark("Pixman/Sprites200", PixmanSprites);
  rows.push_back({"turned 30 degrees", "Ours/Turned30", "Pixman/Turned30"});
  rows.push_back({"turned 30 degrees, smooth", "Ours/Turned30Smooth", "Pixman/Turned30Smooth"});
  rows.push_back({"200 sprites 48x48", "Ours/Sprites200", "Pixman/Sprites200"});
  return rows;
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  const std::vector<CComparisonRow> rows = RegisterAll();
  CTimeKeepingReporter reporter(CTimeKeepingReporter::EClock::Processor);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf(
      "\n800 x 600 destination, per draw (pixel mix: opaque, partial = alpha 0xCC, "
      "sprite-like):\n");
  PrintComparisonTable(reporter, rows, "pixman", 1e3, "microseconds");
  std::printf("memory floor: memcpy of one 800 x 600 picture %.3f microseconds\n",
              reporter.Nanoseconds("MemcpyPicture") / 1e3);
  return 0;
}
