// The Create commands of the plain, picture and shape decors: what each builds from its
// required keywords alone, its defaults, and what it refuses when compiled.

#include <gtest/gtest.h>

#include <string>

#include "actions/picture_create_commands.h"
#include "decor/core/decor_kind.h"
#include "decor/core/stage.h"
#include "decor/library/color.h"
#include "decor/library/line.h"
#include "decor/library/movie.h"
#include "decor/library/movie_player.h"
#include "decor/library/number.h"
#include "raster/surface.h"
#include "tests/actions/effect_command_refusals.h"
#include "tests/fatal_reports.h"
#include "tests/support/stage_runner.h"
#include "tools/effect_pictures/effect_pictures.h"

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
      R"(CreateFrame(name = "d");)",
      R"(CreateOutline(name = "d", w = 10, h = 20);)",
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
      {R"(CreateFrame(name = "d", outline_shape = "VivideShadow", outline_part = "Left,Top");)",
       false},
      {R"(CreateFrame(name = "d", outline_part = "Middle");)", true},
      {R"(CreateFrame(name = "d", outline_shape = "Glow");)", true},
      {R"(CreateFrame(name = "d", outline_shape = "fade");)", true},
      {R"(CreateOutline(name = "d", w = 10, h = 20, shape = "Flicker", part = "Top Bottom");)",
       false},
      {R"(CreateOutline(name = "d");)", true},
      {R"(CreateOutline(name = "d", h = 20);)", true},
      {R"(CreateOutline(name = "d", w = 10);)", true},
      {R"(CreateOutline(name = "d", w = 10, h = 50%);)", true},
      {R"(CreateOutline(name = "d", w = 10, h = 20, part = "Middle");)", true},
      {R"(CreateOutline(name = "d", w = 10, h = 20, shape = "Round2");)", true},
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

// A snapshot cannot be made in a class constructor either; a method of the class may make one.
TEST(PictureCreateCommands, SnapshotRefusedInAConstructor) {
  EXPECT_NE(
      CompileLine("", R"(class Box { method Box() { CreateSnapshot(name = "s"); } })").refusal, "");
  EXPECT_EQ(CompileLine("", R"(class Box { method Box() { CreateNode(name = "s"); } })").refusal,
            "");
  EXPECT_EQ(
      CompileLine("", R"(class Box { method Take() { CreateSnapshot(name = "s"); } })").refusal,
      "");
}

// The border parts: a list of side words separated by commas or blanks, their bits combined.
TEST(PictureCreateCommands, OutlinePartBits) {
  struct CCase {
    const char* list;
    int bits;
  };
  constexpr CCase kCases[] = {{"Left,Top", 3},   {"All", 15},        {"Right Bottom", 12},
                              {"Left, Left", 1}, {"Bottom,All", 15}, {"Top", 2},
                              {"Left\tRight", 5}};
  for (const CCase& c : kCases) EXPECT_EQ(OutlinePartBits(c.list), c.bits) << c.list;
  for (const char* refused : {"Middle", "Left,Middle", "left", "LeftTop"}) {
    EXPECT_EQ(velmora_test::FatalReports([&] { OutlinePartBits(refused); }),
              std::vector<std::string>{"Sintax Error 20508-748"})
        << refused;
  }
}

// A constant word outside its list fails when compiled even beside an argument held in a
// variable; a word held in a variable fails only when the line runs.
TEST(PictureCreateCommands, LineWordsBesideAVariable) {
  EXPECT_EQ(CompileLine(R"(int $z = 3; CreateLine(name = "d", z = $z, shape = "Spline");)").refusal,
            "Sintax Error 20508-601");
  const effect_test::CCompiledLine deferred =
      CompileLine(R"(string $s = "Spline"; CreateLine(name = "d", shape = $s);)");
  EXPECT_EQ(deferred.refusal, "");
  EXPECT_EQ(deferred.creations, 0);
  const std::vector<std::string> reports = velmora_test::FatalReports([] {
    velmora_test::CStageRunner runner;
    runner.Start(velmora_test::ScriptStage(
        R"(motion Main() { string $s = "Spline"; CreateLine(name = "d", shape = $s); })"));
    runner.RunFrames(16, 2);
  });
  ASSERT_FALSE(reports.empty());
  EXPECT_EQ(reports.front(), "Sintax Error 20508-601");
}

namespace {

// A movie player that records the loop flag it is given and answers the rest plainly.
class CLoopRecordingPlayer : public CMoviePlayer {
 public:
  explicit CLoopRecordingPlayer(std::vector<bool>& loops) : m_loops(loops) {}
  int Open(const CFilePath&) override { return 0; }
  void Play() override {}
  void Resume() override {}
  void Close() override {}
  void Pause() override {}
  bool IsPlaying() override { return true; }
  int SetLoop(bool loop) override { return m_loops.push_back(loop), 0; }
  int GetPosition() override { return 0; }
  int GetLength() override { return 1000; }
  int SetVolume(int) override { return 0; }
  int GetFrameNumber() override { return -1; }
  void UpdateFrame() override {}
  void SetMute(bool) override {}
  void SetAudioEnabled(bool) override {}
  CSurface* GetSurface() override { return nullptr; }

 private:
  std::vector<bool>& m_loops;
};

}  // namespace

// "flow" "Repeat" builds a movie that loops and never counts as a running action; "Once" one
// that plays once and counts while it plays.
TEST(PictureCreateCommands, MovieFlowRepeatLoops) {
  struct CCase {
    const char* flow;
    bool loops;
  };
  constexpr CCase kCases[] = {{"Once", false}, {"Repeat", true}};
  for (const CCase& c : kCases) {
    const effect_test::CCompiledLine compiled =
        CompileLine(std::string(R"(CreateMovie(name = "m", movie = "Opening.mpg", flow = ")") +
                    c.flow + "\");");
    ASSERT_NE(compiled.prototype, nullptr) << c.flow;
    velmora_test::CStageRunner runner;
    CDecor* root = runner.Start(velmora_test::EmptyStage()).GetRootDecor();
    auto* movie = static_cast<CMovie*>(compiled.prototype->Clone());
    std::vector<bool> loops;
    movie->GetPlayerProxy().SetPlayer(std::make_unique<CLoopRecordingPlayer>(loops));
    root->AddChild("m", movie);
    movie->Start();
    movie->Appear();
    EXPECT_EQ(loops, std::vector<bool>{c.loops}) << c.flow;
    EXPECT_EQ(movie->IsActionRunning(kChannelAll), !c.loops) << c.flow;
  }
}

// Without "w" and "h" a number's cells are "Auto": a tenth of its digit strip's width and the
// strip's height; an int gives the cell that size.
TEST(PictureCreateCommands, NumberCellsAuto) {
  struct CCase {
    const char* size;
    int width;
    int height;
  };
  constexpr CCase kCases[] = {{"", 12, 16}, {", w = 9, h = 14", 9, 14}, {", h = 10", 12, 10}};
  CSurface strip;
  strip.CreateFilled(120, 16, 0xFF808080u);
  for (const CCase& c : kCases) {
    velmora_test::CStageRunner runner;
    CStage& stage = runner.Start(velmora_test::ScriptStage(
        std::string(R"(motion Main() { CreateNumber(name = "n", image = "Digits.bmp", value = 7)") +
            c.size + "); WaitKey(); }",
        {{"Digits.bmp", EncodeBmp24(strip)}}));
    runner.RunFrames(16, 2);
    CDecor* number = stage.GetRootDecor()->FindDescendant("n");
    ASSERT_NE(number, nullptr) << c.size;
    int width = 0;
    int height = 0;
    number->GetSize(width, height);
    EXPECT_EQ(width, c.width) << c.size;
    EXPECT_EQ(height, c.height) << c.size;
  }
}
