// The mask decor beside pixman on the same frame: an 800 x 600 mask (a grey ramp without alpha)
// over 50 sprites of 64 x 64 that move every frame, drawn onto an opaque 800 x 600 frame. Ours
// renders the sprites into the mask's picture, takes the alpha from the mask and draws the
// picture; pixman clears an off-screen picture, composes the sprites OVER it and then the
// off-screen picture IN an a8 mask OVER the frame. Each runs with three sprite alpha mixes:
// opaque, partly transparent (alpha 0xCC) and sprite-like (a disc with a soft rim). After
// Google Benchmark's own table the program prints milliseconds per frame and their ratio.

#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "bench/bench_report.h"
#include "bench/pixman_pictures.h"
#include "decor/library/image.h"
#include "decor/library/mask.h"
#include "foundation/pack_archive.h"
#include "platform/headless/headless_platform.h"
#include "raster/image_cache.h"
#include "raster/image_png.h"
#include "raster/surface.h"
#include "tests/support/scratch_folders.h"
#include "tools/pack_writer/pack_writer.h"

namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 600;
constexpr int kSprites = 50;
constexpr int kSpriteSize = 64;

// One disc of radius 30 filling the sprite.
std::uint32_t SpriteAlpha(EPixelMix mix, int x, int y) {
  return MixAlpha(mix, x - 31.5, y - 31.5, 30.0);
}

void MakeSprite(CSurface& sprite, EPixelMix mix, unsigned seed) {
  MakeRandomPicture(
      sprite, kSpriteSize, kSpriteSize, [mix](int x, int y) { return SpriteAlpha(mix, x, y); },
      seed);
  sprite.SetHasAlpha(mix != EPixelMix::Opaque);
}

// The grey ramp of the mask: its blue byte is the alpha it gives.
std::uint32_t MaskGrey(int x, int y) { return static_cast<std::uint32_t>((x + y) * 255 / 1400); }

// Where the sprites stand in a frame: they start at random places and all move on by (5, 3).
struct CSpritePaths {
  std::vector<int> x;
  std::vector<int> y;
  CSpritePaths() {
    std::mt19937 random(7);
    for (int i = 0; i < kSprites; ++i) {
      x.push_back(static_cast<int>(random() % (kWidth - kSpriteSize)));
      y.push_back(static_cast<int>(random() % (kHeight - kSpriteSize)));
    }
  }
  int X(int sprite, int frame) const { return (x[sprite] + 5 * frame) % (kWidth - kSpriteSize); }
  int Y(int sprite, int frame) const { return (y[sprite] + 3 * frame) % (kHeight - kSpriteSize); }
};

// The mask as a PNG file in a pack archive in a folder of its own, removed again at the end of the
// program.
class CMaskFile {
 public:
  CMaskFile() {
    CSurface mask;
    if (mask.Create(kWidth, kHeight) != 0) std::abort();
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) mask.GetRow(y)[x] = 0xFF000000u | MaskGrey(x, y) * 0x010101u;
    }
    // The engine reads pictures from the pack archive that stands for their folder.
    std::vector<unsigned char> png;
    if (EncodePng(mask, png) != 0) std::abort();
    CPackWriter writer(5);
    writer.AddMember("mask.png", std::string(png.begin(), png.end()), false);
    std::ofstream(m_folder.Path() / "Bench.dat", std::ios::binary) << writer.Build("Bench.dat");
    CPackArchive::ForgetIndexes();
    m_path = (m_folder.Path() / "Bench" / "mask.png").string();
  }
  CMaskFile(const CMaskFile&) = delete;
  CMaskFile& operator=(const CMaskFile&) = delete;
  const std::string& Path() const { return m_path; }

 private:
  test_support::CScratchFolder m_folder{"velmora-mask-bench"};
  std::string m_path;
};

const CMaskFile* g_maskFile = nullptr;

void MakeFrame(CSurface& frame) {
  if (frame.CreateFilled(kWidth, kHeight, 0xFF406080u) != 0) std::abort();
}

void OursMask(benchmark::State& state, EPixelMix mix) {
  CSurface frame;
  MakeFrame(frame);
  CMask mask(0, 0, 0, CFilePath(g_maskFile->Path()), 1, 0);
  mask.Start();
  mask.SetVisible(true, false);
  std::vector<CImageBase*> sprites;
  for (int i = 0; i < kSprites; ++i) {
    auto* sprite = new CImageBase(0, 0, i, CFilePath(), 1, 0);
    mask.AddChild("sprite" + std::to_string(i), sprite);
    auto* picture = new CSurface;
    MakeSprite(*picture, mix, static_cast<unsigned>(i + 1));
    sprite->SetPicture(picture);
    sprite->SetVisible(true, false);
    sprites.push_back(sprite);
  }
  const CSpritePaths paths;
  const CTransform2D identity;
  int frameNumber = 0;
  for (auto _ : state) {
    for (int i = 0; i < kSprites; ++i) {
      sprites[static_cast<std::size_t>(i)]->SetPosition(paths.X(i, frameNumber),
                                                        paths.Y(i, frameNumber));
    }
    mask.PropagateTransform(identity);
    mask.Draw(frame, identity, nullptr);
    mask.EndFrame();
    ++frameNumber;
    benchmark::ClobberMemory();
  }
  mask.ReleaseActions();
  GetImageCache().Clear();
}

void PixmanMask(benchmark::State& state, EPixelMix mix) {
  CSurface frame, offscreen;
  MakeFrame(frame);
  if (offscreen.CreateFilled(kWidth, kHeight, 0) != 0) std::abort();
  std::vector<std::uint8_t> maskBytes(static_cast<std::size_t>(kWidth) * kHeight);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x)
      maskBytes[static_cast<std::size_t>(y * kWidth + x)] =
          static_cast<std::uint8_t>(MaskGrey(x, y));
  }
  pixman_image_t* pixFrame = WrapForPixman(frame, PIXMAN_a8r8g8b8);
  pixman_image_t* pixOff = WrapForPixman(offscreen, PIXMAN_a8r8g8b8);
  pixman_image_t* pixMask = pixman_image_create_bits(
      PIXMAN_a8, kWidth, kHeight, reinterpret_cast<std::uint32_t*>(maskBytes.data()), kWidth);
  std::vector<CSurface> sprites(kSprites);
  std::vector<pixman_image_t*> pixSprites;
  for (int i = 0; i < kSprites; ++i) {
    MakeSprite(sprites[static_cast<std::size_t>(i)], mix, static_cast<unsigned>(i + 1));
    pixSprites.push_back(
        WrapForPixman(sprites[static_cast<std::size_t>(i)],
                      mix == EPixelMix::Opaque ? PIXMAN_x8r8g8b8 : PIXMAN_a8r8g8b8));
  }
  const CSpritePaths paths;
  int frameNumber = 0;
  for (auto _ : state) {
    offscreen.FillRect(0, nullptr);
    for (int i = 0; i < kSprites; ++i) {
      pixman_image_composite32(PIXMAN_OP_OVER, pixSprites[static_cast<std::size_t>(i)], nullptr,
                               pixOff, 0, 0, 0, 0, paths.X(i, frameNumber), paths.Y(i, frameNumber),
                               kSpriteSize, kSpriteSize);
    }
    pixman_image_composite32(PIXMAN_OP_OVER, pixOff, pixMask, pixFrame, 0, 0, 0, 0, 0, 0, kWidth,
                             kHeight);
    ++frameNumber;
    benchmark::ClobberMemory();
  }
  for (pixman_image_t* image : pixSprites) pixman_image_unref(image);
  pixman_image_unref(pixMask);
  pixman_image_unref(pixOff);
  pixman_image_unref(pixFrame);
}

std::vector<CComparisonRow> RegisterAll() {
  std::vector<CComparisonRow> rows;
  for (EPixelMix mix : {EPixelMix::Opaque, EPixelMix::Partial, EPixelMix::Sprite}) {
    const std::string name = kMixNames[static_cast<int>(mix)];
    const std::string ours = "Ours/Mask/" + name;
    const std::string theirs = "Pixman/Mask/" + name;
    benchmark::RegisterBenchmark(ours.c_str(), OursMask, mix)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(theirs.c_str(), PixmanMask, mix)->Unit(benchmark::kMillisecond);
    rows.push_back({"mask over 50 sprites, " + name, ours, theirs});
  }
  return rows;
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  platform::headless::InstallHeadless();
  const CMaskFile maskFile;
  g_maskFile = &maskFile;
  const std::vector<CComparisonRow> rows = RegisterAll();
  CTimeKeepingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\n800 x 600 mask over 50 moving 64 x 64 sprites, per frame:\n");
  PrintComparisonTable(reporter, rows, "pixman", 1e6, "milliseconds");
  return 0;
}
