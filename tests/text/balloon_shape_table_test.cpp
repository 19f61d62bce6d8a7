// The shape table: every shape that has a builder, at 64 x 64, 300 x 200 and 800 x 600 pixels,
// without a tail and with tail 300, from seed 7 with rim "None": the numbers its builder draws
// and its outline (doubled space) by bounds, area and a hash of its spans, one line each, kept
// in text/goldens/balloon_shapes.txt. Any change to an outline shows here as the lines that
// differ.
//
// The table is written on purpose only, after a builder changed or was added, with
//   VELMORA_UPDATE_GOLDENS=1 build/asan/tests/text/text_balloon_tests
//       --gtest_filter='BalloonShapeTableTest.*'
// (one command line)// and checked (the counts below, the contact sheet by eye) before it is
// committed.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/golden_pictures.h"
#include "tests/text/balloon_outline_fixture.h"
#include "text/balloon/balloon_tables.h"

// A named namespace: the test sources are compiled in batches, and their helpers must not meet.
namespace balloon_shape_table_test {

constexpr const char* kTablePath = "text/goldens/balloon_shapes.txt";
using velmora_test::kNoTail;

struct CSize {
  int width;
  int height;
};
constexpr CSize kSizes[] = {{64, 64}, {300, 200}, {800, 600}};
constexpr int kTails[] = {kNoTail, 300};

// What one build gives.
struct CEntry {
  int draws = 0;
  bool hasOutline = false;
  CIntRect bounds;
  std::int64_t area = 0;
  std::uint32_t hash = 0;
};

class CTableBalloon : public velmora_test::CTestOutline {
 public:
  CTableBalloon(const std::string& shape, CSize size, int tail)
      : CTestOutline(shape, size.width, size.height) {
    SetTail(tail != kNoTail, tail == kNoTail ? 0 : tail);
    SetRim(kRimNone, 0xF5FFFFFF, 0xFF000000);
  }

  CEntry Build() {
    CTestOutline::Build(7);
    CEntry entry;
    entry.draws = CountDraws(7);
    if (!m_outlineRegion) return entry;
    entry.hasOutline = true;
    entry.bounds = m_outlineRegion->GetBounds();
    // FNV-1a over every span (row, left, right), rows from the top.
    std::uint32_t hash = 2166136261u;
    const auto mix = [&hash](int value) {
      for (int shift = 0; shift < 32; shift += 8) {
        hash ^= (static_cast<std::uint32_t>(value) >> shift) & 0xFFu;
        hash *= 16777619u;
      }
    };
    for (int y = entry.bounds.top; y < entry.bounds.bottom; ++y) {
      for (const CRegionSpan& span : m_outlineRegion->GetRowSpans(y)) {
        entry.area += span.right - span.left;
        mix(y);
        mix(span.left);
        mix(span.right);
      }
    }
    entry.hash = hash;
    return entry;
  }
};

// The shape names by id, those this build draws.
std::vector<std::string> BuiltShapes() {
  std::vector<std::string> names;
  for (int id = 1; id <= CBalloonShapeTable::kShapeCount; ++id) {
    if (CBalloonOutline::HasBuilder(id)) names.push_back(CBalloonShapeTable::FindName(id));
  }
  return names;
}

std::string Key(const std::string& shape, CSize size, int tail) {
  return shape + " " + std::to_string(size.width) + "x" + std::to_string(size.height) +
         (tail == kNoTail ? " no-tail" : " tail-300");
}

// Every entry by its key, built once for all the tests here.
const std::map<std::string, CEntry>& Entries() {
  static const std::map<std::string, CEntry> entries = [] {
    std::map<std::string, CEntry> built;
    for (const std::string& shape : BuiltShapes()) {
      for (const CSize size : kSizes) {
        for (const int tail : kTails) {
          built[Key(shape, size, tail)] = CTableBalloon(shape, size, tail).Build();
        }
      }
    }
    return built;
  }();
  return entries;
}

const CEntry& Entry(const std::string& shape, CSize size, int tail) {
  return Entries().at(Key(shape, size, tail));
}

std::vector<std::string> TableLines() {
  std::vector<std::string> lines;
  for (const std::string& shape : BuiltShapes()) {
    for (const CSize size : kSizes) {
      for (const int tail : kTails) {
        const CEntry& e = Entry(shape, size, tail);
        char line[200];
        if (e.hasOutline) {
          std::snprintf(line, sizeof line, "%-32s draws %5d bounds %5d %5d %5d %5d area %8lld %08x",
                        Key(shape, size, tail).c_str(), e.draws, e.bounds.left, e.bounds.top,
                        e.bounds.right, e.bounds.bottom, static_cast<long long>(e.area), e.hash);
        } else {
          std::snprintf(line, sizeof line, "%-32s draws %5d no outline",
                        Key(shape, size, tail).c_str(), e.draws);
        }
        lines.emplace_back(line);
      }
    }
  }
  return lines;
}

bool IsBuilt(const std::string& shape) {
  return CBalloonOutline::HasBuilder(CBalloonShapeTable::FindId(shape));
}

TEST(BalloonShapeTableTest, OutlinesMatchTheTable) {
  const std::vector<std::string> lines = TableLines();
  const std::string path = velmora_test::GoldenPath(kTablePath);
  if (velmora_test::IsUpdatingGoldens()) {
    std::ofstream out(path, std::ios::binary);
    for (const std::string& line : lines) out << line << '\n';
    ASSERT_TRUE(out.good()) << path;
    return;
  }
  std::ifstream in(path, std::ios::binary);
  ASSERT_TRUE(in.good()) << "no table " << path << " (see the top of this file)";
  std::vector<std::string> expected;
  for (std::string line; std::getline(in, line);) expected.push_back(line);
  // The lines that differ, each with its expected form; a shape that gained or lost its builder
  // shows as a line only on one side.
  std::ostringstream differences;
  int count = 0;
  std::map<std::string, std::string> expectedByKey;
  for (const std::string& line : expected) expectedByKey[line.substr(0, 32)] = line;
  for (const std::string& line : lines) {
    const auto found = expectedByKey.find(line.substr(0, 32));
    if (found == expectedByKey.end() || found->second != line) {
      if (++count <= 12) {
        differences << "  got      " << line << "\n  expected "
                    << (found == expectedByKey.end() ? "(no line)" : found->second) << "\n";
      }
    }
    if (found != expectedByKey.end()) expectedByKey.erase(found);
  }
  for (const auto& [key, line] : expectedByKey) {
    if (++count <= 12) differences << "  missing  " << line << "\n";
  }
  EXPECT_EQ(count, 0) << differences.str();
}

// The draws of each builder at 300 x 200 (box 528 x 328, d = 621.59, D = 621), without a tail
// and with tail 300. Shapes this build does not draw yet are passed over.
TEST(BalloonShapeTableTest, BuildersDrawTheirCounts) {
  struct CCase {
    const char* shape;
    int withoutTail;
    int withTail;
  };
  constexpr CCase kCases[] = {
      {"SplashEllipse", 79, 79},
      {"Rock", 32, 32},
      {"FlickerEllipse", 64, 64},
      {"Star", 17, 17},
      {"FatStar", 17, 17},
      {"Punch", 7, 7},
      {"Cloud", 10, 10},
      {"ThinkCloud", 10, 10},
      {"Explode", 1, 0},
      {"Strike", 1, 0},
      {"Potato", 1, 0},
      {"ThinkPotato", 1, 0},
      {"Dumpling", 1, 1},
      {"Clay", 1, 1},
      {"ThinkDumpling", 1, 1},
      {"ThinkClay", 1, 1},
      {"RippleEllipse", 1, 1},
      {"LackEllipse", 1, 1},
      {"LackRect", 1, 1},
      {"NumbEllipse", 1242, 1242},     // 2 x trunc(d)
      {"StepEllipse", 154, 154},       // RoundDownToEven(D / 4)
      {"NumbRect", 2 * 860, 2 * 860},  // two per point
      {"FlickerRect", 2 * 56, 2 * 56},
      {"TearEllipse", 2 * 155, 2 * 155},
      {"TearRect", 2 * 218, 2 * 218},
  };
  for (const CCase& c : kCases) {
    if (!IsBuilt(c.shape)) continue;
    EXPECT_EQ(Entry(c.shape, {300, 200}, kNoTail).draws, c.withoutTail) << c.shape;
    EXPECT_EQ(Entry(c.shape, {300, 200}, 300).draws, c.withTail) << c.shape;
  }
  constexpr const char* kNoDraws[] = {
      "Ball",           "Bale",          "Cocoon",       "Lump",          "Pool",
      "Wart",           "ThinkEllipse",  "DropEllipse",  "DropDumpling",  "DropPotato",
      "DropClay",       "RimEllipse",    "RimRect",      "DoubleEllipse", "DoubleRect",
      "BlockEllipse",   "BlockRect",     "JaggedCircle", "JaggedRect",    "PrickleEllipse",
      "PlosiveEllipse", "PlosiveRect",   "SpineEllipse", "SpineRect",     "SawEllipse",
      "SawRect",        "FlowerEllipse", "FlowerRect",   "HollyEllipse",  "HollyRect",
      "RippleRect"};
  for (const char* shape : kNoDraws) {
    if (!IsBuilt(shape)) continue;
    for (const int tail : kTails) {
      EXPECT_EQ(Entry(shape, {300, 200}, tail).draws, 0) << shape << " " << tail;
    }
  }
}

// The table's names by id, which the table and the sheets list the shapes by.
TEST(BalloonShapeTableTest, NamesById) {
  for (int id = 1; id <= CBalloonShapeTable::kShapeCount; ++id) {
    EXPECT_EQ(CBalloonShapeTable::FindId(CBalloonShapeTable::FindName(id)), id);
  }
  EXPECT_EQ(CBalloonShapeTable::FindName(49), "Explode");
  EXPECT_EQ(CBalloonShapeTable::FindName(0), "");
  EXPECT_EQ(CBalloonShapeTable::FindName(93), "");
}

// Every shape from "Ellipse" on has an outline at 300 x 200 and 800 x 600; at 64 x 64 only
// "Clay", "ThinkClay", "DropClay", "SpineRect", "SawRect" and "RippleRect" get no points (and
// no outline), which is no error.
TEST(BalloonShapeTableTest, OutlinesAreNotEmpty) {
  const std::vector<std::string> kEmptyAt64 = {"Clay",      "ThinkClay", "DropClay",
                                               "SpineRect", "SawRect",   "RippleRect"};
  for (const std::string& shape : BuiltShapes()) {
    if (shape == "None") continue;
    for (const int tail : kTails) {
      for (const CSize size : {CSize{300, 200}, CSize{800, 600}}) {
        const CEntry& e = Entry(shape, size, tail);
        EXPECT_TRUE(e.hasOutline && e.area > 0) << shape << " " << size.width << " " << tail;
      }
      const bool empty = std::find(kEmptyAt64.begin(), kEmptyAt64.end(), shape) != kEmptyAt64.end();
      EXPECT_EQ(Entry(shape, {64, 64}, tail).area == 0, empty) << shape << " " << tail;
    }
  }
}

}  // namespace balloon_shape_table_test
