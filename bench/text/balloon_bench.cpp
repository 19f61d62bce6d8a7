// The speech balloon's picture: building the outline and painting body and rim of each shape at
// 800 x 600, beside the 16 ms of one frame; region polygon filling beside cairo's (antialiasing
// off, non-zero winding) into a mask of twice that size, for stars and for the densest balloon
// outline; and the region set operations beside pixman's region32 on the same spans. Every row
// is one thread's computing: the times are processor time (run it pinned to one core).

#include <cairo.h>
#include <pixman.h>

#include <cmath>
#include <cstdio>
#include <numbers>
#include <string>
#include <vector>

#include "bench/bench_report.h"
#include "raster/region.h"
#include "raster/surface.h"
#include "text/balloon/balloon_outline.h"
#include "text/balloon/balloon_tables.h"

namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 600;

// Every shape this build draws, in the order of its id.
std::vector<std::string> DrawnShapes() {
  std::vector<std::string> names;
  for (int id = 1; id <= CBalloonShapeTable::kShapeCount; ++id) {
    if (CBalloonOutline::HasBuilder(id)) names.push_back(CBalloonShapeTable::FindName(id));
  }
  return names;
}

class CBenchBalloon : public CBalloonOutline {
 public:
  explicit CBenchBalloon(const std::string& shape) {
    SetShape(CCommandValue(shape));
    SetShapeId(CBalloonShapeTable::FindId(shape));
    SetOutlineSize(kWidth, kHeight);
    SetTail(true, 300);
    SetRim(kRimFade, 0xF5FFFFFF, 0xFF000000);
    GetPicture().Create(kWidth, kHeight);
  }
  // The points of the densest outline, "ExactShockEllipse" from seed 7, in the doubled space.
  std::vector<CIntPoint> DensestOutline() {
    const CIntRect box = GetOutlineBox(kWidth, kHeight);
    GetRandom().Seed(7);
    return LayExactShockEllipse(box.left, box.top, box.Width(), box.Height());
  }
};

void BuildAndPaint(benchmark::State& state, const std::string& shape) {
  CBenchBalloon balloon(shape);
  for (auto _ : state) {
    balloon.GetRandom().Seed(7);
    balloon.BuildOutline();
    balloon.Paint();
    benchmark::DoNotOptimize(balloon.GetPicture().GetPixels());
  }
}

// A star of many points that crosses itself, in the doubled space of an 800 x 600 balloon.
std::vector<CIntPoint> StarPolygon(int points) {
  std::vector<CIntPoint> star;
  for (int i = 0; i < points; ++i) {
    const double angle = 2.0 * std::numbers::pi * i * 7 / points;
    const double r = (i % 2 == 0) ? 1.0 : 0.8;
    star.push_back({static_cast<int>(800 + 760 * r * std::cos(angle)),
                    static_cast<int>(600 + 560 * r * std::sin(angle))});
  }
  return star;
}

// The polygon a fill benchmark fills: the star of so many points, or (0) the densest balloon
// outline.
std::vector<CIntPoint> FillPolygon(int points) {
  return points > 0 ? StarPolygon(points) : CBenchBalloon("ExactShockEllipse").DensestOutline();
}

void OursFill(benchmark::State& state) {
  const std::vector<CIntPoint> star = FillPolygon(static_cast<int>(state.range(0)));
  CSurface mask;
  mask.CreateFilled(2 * kWidth, 2 * kHeight, 0);
  for (auto _ : state) {
    CRegion::Polygon(star).Fill(mask, 255);
    benchmark::DoNotOptimize(mask.GetPixels());
  }
}

void CairoFill(benchmark::State& state) {
  const std::vector<CIntPoint> star = FillPolygon(static_cast<int>(state.range(0)));
  cairo_surface_t* surface =
      cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 2 * kWidth, 2 * kHeight);
  cairo_t* cr = cairo_create(surface);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
  cairo_set_source_rgba(cr, 0, 0, 1, 1);
  for (auto _ : state) {
    cairo_move_to(cr, star[0].x, star[0].y);
    for (size_t i = 1; i < star.size(); ++i) cairo_line_to(cr, star[i].x, star[i].y);
    cairo_close_path(cr);
    cairo_fill(cr);
    cairo_surface_flush(surface);
    benchmark::DoNotOptimize(cairo_image_surface_get_data(surface));
  }
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
}

// Two overlapping outlines as both libraries hold them: an ellipse and a star.
struct CRegionPair {
  CRegion a = CRegion::Ellipse(0, 0, 2 * kWidth, 2 * kHeight);
  CRegion b = CRegion::Polygon(StarPolygon(24));
};

void ToPixman(const CRegion& region, pixman_region32_t* out) {
  std::vector<pixman_box32_t> boxes;
  const CIntRect bounds = region.GetBounds();
  for (int y = bounds.top; y < bounds.bottom; ++y) {
    for (const CRegionSpan& s : region.GetRowSpans(y)) boxes.push_back({s.left, y, s.right, y + 1});
  }
  pixman_region32_init_rects(out, boxes.data(), static_cast<int>(boxes.size()));
}

void OursSetOperation(benchmark::State& state) {
  const CRegionPair pair;
  const auto op = static_cast<CRegion::ECombine>(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(CRegion::Combine(pair.a, pair.b, op));
}

void PixmanSetOperation(benchmark::State& state) {
  const CRegionPair pair;
  pixman_region32_t a, b, result;
  ToPixman(pair.a, &a);
  ToPixman(pair.b, &b);
  pixman_region32_init(&result);
  const int op = static_cast<int>(state.range(0));
  for (auto _ : state) {
    if (op == 0) {
      pixman_region32_union(&result, &a, &b);
    } else if (op == 1) {
      pixman_region32_intersect(&result, &a, &b);
    } else if (op == 2) {
      pixman_region32_subtract(&result, &a, &b);
    } else {
      // pixman has no exclusive or: both differences and their union.
      pixman_region32_t left, right;
      pixman_region32_init(&left);
      pixman_region32_init(&right);
      pixman_region32_subtract(&left, &a, &b);
      pixman_region32_subtract(&right, &b, &a);
      pixman_region32_union(&result, &left, &right);
      pixman_region32_fini(&left);
      pixman_region32_fini(&right);
    }
    benchmark::DoNotOptimize(pixman_region32_n_rects(&result));
  }
  pixman_region32_fini(&result);
  pixman_region32_fini(&a);
  pixman_region32_fini(&b);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  const std::vector<std::string> shapes = DrawnShapes();
  for (const std::string& shape : shapes) {
    benchmark::RegisterBenchmark(("Balloon/" + shape).c_str(), BuildAndPaint, shape)
        ->Unit(benchmark::kMillisecond);
  }
  for (const int points : {12, 400, 0}) {
    benchmark::RegisterBenchmark("Ours/Fill", OursFill)->Arg(points)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("Cairo/Fill", CairoFill)
        ->Arg(points)
        ->Unit(benchmark::kMicrosecond);
  }
  for (int op = 0; op < 4; ++op) {
    benchmark::RegisterBenchmark("Ours/Combine", OursSetOperation)
        ->Arg(op)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("Pixman/Combine", PixmanSetOperation)
        ->Arg(op)
        ->Unit(benchmark::kMicrosecond);
  }
  CTimeKeepingReporter reporter(CTimeKeepingReporter::EClock::Processor);
  benchmark::RunSpecifiedBenchmarks(&reporter);

  std::printf("\nBuild and paint at 800 x 600 with a tail and a fade rim, beside one frame:\n");
  std::printf("%-34s %12s %12s %8s   (milliseconds, lower is better)\n", "", "ours", "frame",
              "ratio");
  for (const std::string& shape : shapes) {
    const double ours = reporter.Nanoseconds("Balloon/" + shape) / 1e6;
    if (ours == 0) continue;
    std::printf("%-34s %12.3f %12.3f %8.2f\n", shape.c_str(), ours, 16.0, ours / 16.0);
  }
  std::printf("ratio = ours / 16 ms (at most 1 means a balloon builds within a frame)\n\n");
  PrintComparisonTable(reporter,
                       {{"polygon fill, 12 points", "Ours/Fill/12", "Cairo/Fill/12"},
                        {"polygon fill, 400 points", "Ours/Fill/400", "Cairo/Fill/400"},
                        {"densest outline (ExactShockEllipse)", "Ours/Fill/0", "Cairo/Fill/0"}},
                       "cairo", 1e3, "microseconds");
  std::printf("\n");
  PrintComparisonTable(reporter,
                       {{"union", "Ours/Combine/0", "Pixman/Combine/0"},
                        {"intersection", "Ours/Combine/1", "Pixman/Combine/1"},
                        {"difference", "Ours/Combine/2", "Pixman/Combine/2"},
                        {"exclusive or", "Ours/Combine/3", "Pixman/Combine/3"}},
                       "pixman", 1e3, "microseconds");
  benchmark::Shutdown();
  return 0;
}
