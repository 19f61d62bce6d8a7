// The Create commands of the plain, picture and shape decors: what each builds from its
// required keywords alone, its defaults, and what it refuses when compiled.

#include <gtest/gtest.h>

#include <string>

#include "decor/core/decor_kind.h"
#include "decor/library/color.h"
#include "decor/library/line.h"
#include "tests/actions/effect_command_refusals.h"

using effect_test::CompileLine;

// With only their required keywords, each command emits one create instruction.
TEST(PictureCreateCommands, RequiredKeywordsOnly) {
  const char* const kLines[] = {
      R"(CreateNode(name = "d");)",
      R"(CreateColor(name = "d");)",
      R"(CreateWindow(name = "d", w = 10, h = 20);)",
      R"(CreateBuffer(name = "d");)",
      R"(CreateMask(name = "d");)",
      R"(CreateLine(name = "d");)",
      R"(CreateMovie(name = "d");)",
      R"(CreateNumber(name = "d");)",
      R"(CreateCopy(name = "d");)",
      R"(CreateSnapshot(name = "d");)",
  };
  for (const char* line : kLines) {
    const effect_test::CCompiledLine compiled = CompileLine(line);
    EXPECT_EQ(compiled.refusal, "") << line;
    EXPECT_EQ(compiled.creations, 1) << line;
    EXPECT_NE(compiled.prototype, nullptr) << line;
  }
}

// The words of each list and the ints a window needs.
TEST(PictureCreateCommands, Refusals) {
  struct CCase {
    const char* line;
    bool refused;
  };
  const CCase kCases[] = {
      {R"(CreateWindow(name = "d");)", true},
      {R"(CreateWindow(name = "d", w = 10);)", true},
      {R"(CreateWindow(name = "d", w = 10, h = 50%);)", true},
      {R"(CreateLine(name = "d", shape = "BSpline", connect = "Break", quality = "Rough");)",
       false},
      {R"(CreateLine(name = "d", shape = "Spline");)", true},
      {R"(CreateLine(name = "d", connect = "Ring");)", true},
      {R"(CreateLine(name = "d", quality = "High");)", true},
      {R"(CreateMovie(name = "d", flow = "Repeat");)", false},
      {R"(CreateMovie(name = "d", flow = "Loop");)", true},
      {R"(CreateNumber(name = "d", align = "Center", w = 12, h = 16);)", false},
      {R"(CreateNumber(name = "d", align = "Middle");)", true},
  };
  for (const CCase& c : kCases) {
    const std::string refusal = CompileLine(c.line).refusal;
    EXPECT_EQ(refusal.empty(), !c.refused) << c.line << ": " << refusal;
    if (c.refused) {
      EXPECT_EQ(refusal.rfind("Sintax Error 20508-", 0), 0u) << c.line;
    }
  }
}

// A colour rectangle without "color" is opaque black.
TEST(PictureCreateCommands, ColourDefaultsToOpaqueBlack) {
  const effect_test::CCompiledLine compiled = CompileLine(R"(CreateColor(name = "d", w = 4);)");
  ASSERT_NE(compiled.prototype, nullptr);
  EXPECT_EQ(static_cast<std::uint32_t>(static_cast<CColor&>(*compiled.prototype).GetColor()),
            0xFF000000u);
}

// A snapshot cannot be made in a class constructor or a "ready" block.
TEST(PictureCreateCommands, SnapshotRefusedAheadOfTime) {
  EXPECT_NE(CompileLine(R"(ready(time = 100) { CreateSnapshot(name = "s"); })").refusal, "");
  EXPECT_EQ(CompileLine(R"(ready(time = 100) { CreateNode(name = "s"); })").refusal, "");
}
