// The program run whole and headless on small games of the test's own: how a run ends, and with
// which code, when its script recurses or loops without end, when its decors hold pictures
// without end or a picture cannot be held, when it reported an error and went on, when the
// player's data cannot be saved, and when a player's file is no regular file.

#include <gtest/gtest.h>

#include <malloc.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "decor/core/decor_bound.h"
#include "foundation/exception.h"
#include "foundation/text_encoding.h"
#include "platform/headless/headless_platform.h"
#include "program/program.h"
#include "program/run_record.h"
#include "raster/image_bmp.h"
#include "raster/image_png.h"
#include "raster/image_tga.h"
#include "raster/surface.h"
#include "tests/raster/picture_fixtures.h"
#include "tests/support/fifo_release.h"
#include "tests/support/memory_peak.h"
#include "tests/support/permission_bound_run.h"
#include "tests/support/scoped_decor_bound.h"
#include "tests/support/temporary_folder.h"
#include "tests/support/watched_child_run.h"
#include "tools/effect_pictures/effect_pictures.h"
#include "tools/mesh_writer/mesh_writer.h"
#include "tools/pack_writer/pack_writer.h"

namespace {

// Files of a game besides its title script and system files, each by its path under the data
// folder ("General/Title/B0.png"), packed into the archive of its folder.
using CGameFiles = std::vector<std::pair<std::string, std::string>>;

// Writes the game whose title opening "TitleLong" the script text holds, with the files, into the
// data folder <place>/Game.
void WriteTitleGame(const test_support::CTemporaryFolder& folder, const std::string& script,
                    const std::string& place = ".", const CGameFiles& files = {}) {
  std::map<std::string, CPackWriter> archives;
  const auto archive = [&archives](const std::string& name) -> CPackWriter& {
    return archives.try_emplace(name, 5).first->second;
  };
  // The title screen goes on to its menu once the opening "TitleLong" ends.
  archive("General/Title").AddMember("Title.txt", script + "\r\nmotion TitleMain() { }\r\n", false);
  // The start-up reads the balloons' padding file; a game without it would be warned about. The
  // first game screen reads the voice table.
  archive("System").AddMember("BalloonPadding.def", "", false);
  archive("System").AddMember("Voice.def", "", false);
  for (const auto& [path, bytes] : files) {
    const size_t slash = path.rfind('/');
    archive(path.substr(0, slash)).AddMember(path.substr(slash + 1), bytes, false);
  }
  for (const auto& [name, writer] : archives) {
    const std::string file = name + ".dat";
    folder.Write(place + "/Game/" + file, writer.Build(file.substr(file.rfind('/') + 1)));
  }
}

// Runs the game whose title opening "TitleLong" the script text holds (packed in the data folder
// <place>/Game with the files, the player's data in <place>/UserData) for a number of frames,
// with message boxes recorded; the captions of the boxes shown go to captions, their texts to
// texts when given.
int RunTitle(const test_support::CTemporaryFolder& folder, const std::string& script,
             std::vector<std::string>& captions, int frames = 3,
             std::function<void(int)> beforeFrame = {}, const std::string& place = ".",
             std::vector<std::string>* texts = nullptr, const CGameFiles& files = {}) {
  WriteTitleGame(folder, script, place, files);
  CProgramHooks hooks;
  hooks.consoleBoxes = false;
  hooks.beforeFrame = std::move(beforeFrame);
  platform::headless::CHeadlessPlatform& headless = platform::headless::InstallHeadless();
  const int code = RunVelmora(
      {"--data", folder.File(place + "/Game"), "--user-data", folder.File(place + "/UserData"),
       "--headless", "--frames", std::to_string(frames)},
      hooks);
  captions.clear();
  if (texts != nullptr) texts->clear();
  for (const auto& box : headless.messageBoxes.Shown()) {
    captions.push_back(box.caption);
    if (texts != nullptr) texts->push_back(box.text);
  }
  platform::headless::InstallHeadless();
  return code;
}

// Runs the game whose title opening "TitleLong" the script text holds (with the files) in a child
// that is watched from outside and ended past 2 GB or a minute of its own time, so that a run that
// would grow on fails the test instead of taking the machine's memory (a run given more work than
// that minute says so in maxSeconds). The text handed back is the captions of the boxes shown,
// each followed by the box's text when withTexts is set. inChild, when given, runs in the child
// first; beforeFrame before each of the run's frames.
std::optional<test_support::CWatchedChildRun> RunTitleWatched(
    const std::string& script, bool withTexts = false, double maxSeconds = 60,
    const CGameFiles& files = {}, const std::function<void()>& inChild = {},
    std::function<void(int)> beforeFrame = {}) {
  test_support::CTemporaryFolder folder;
  return test_support::RunWatchedChild(
      [&](std::string& text) {
        if (inChild) inChild();
        std::vector<std::string> captions;
        std::vector<std::string> texts;
        const int code = RunTitle(folder, script, captions, 3, beforeFrame, ".", &texts, files);
        for (size_t i = 0; i < captions.size(); ++i) {
          text += captions[i] + "\n";
          if (withTexts) text += texts[i] + "\n";
        }
        return code;
      },
      2048, maxSeconds);
}

// A watched run that ended by itself as the script's error (before the watch's minute, which only
// bounds a run that never ends): its one box and code 4, and a peak below maxPeakMb.
void ExpectEndedAsScriptError(const std::optional<test_support::CWatchedChildRun>& run,
                              long maxPeakMb) {
  ASSERT_TRUE(run);
  EXPECT_FALSE(run->ended) << run->peakMb << " MB, " << run->seconds << " s";
  EXPECT_EQ(run->code, 4);
  EXPECT_EQ(run->text, "Velmora! - Script Error\n");
  EXPECT_LT(run->peakMb, maxPeakMb);
}

// A watched run that ended by itself at the bound on the bytes decors hold: the script's error
// naming the bound, code 4, and a peak far below the machine's memory (the address sanitizer's
// build takes about twice the plain build's).
void ExpectEndedAtTheDecorBytesBound(const std::optional<test_support::CWatchedChildRun>& run) {
  ASSERT_TRUE(run);
  EXPECT_FALSE(run->ended) << run->peakMb << " MB, " << run->seconds << " s";
  EXPECT_EQ(run->code, 4);
  EXPECT_EQ(run->text.rfind("Velmora! - Script Error\n", 0), 0u) << run->text;
  EXPECT_NE(run->text.find("past the " + std::to_string(kMaxDecorBytes) +
                           " bytes all decors may hold together\n"),
            std::string::npos)
      << run->text;
  EXPECT_LT(run->peakMb, test_support::kSanitized ? 2048 : 1536);
}

// Each script's watched run ended as the script's error, its peak below maxPeakMb.
template <size_t kCount>
void ExpectEachEndedAsScriptError(const char* const (&scripts)[kCount], long maxPeakMb) {
  for (const char* script : scripts) {
    SCOPED_TRACE(script);
    ExpectEndedAsScriptError(RunTitleWatched(script), maxPeakMb);
  }
}

// Bounds the process's address space to what it holds now and roomMb more, so that the heap
// meets the bound after roomMb. Free space the heap keeps could hold a large allocation without a
// new mapping: what can be given back is first.
void BoundAddressSpaceAbove(long roomMb) {
  malloc_trim(0);
  const long heldMb = test_support::ProcessStatusKb("/proc/self/status", "VmSize:") / 1024;
  const rlimit bound{rlim_t(heldMb + roomMb) << 20, RLIM_INFINITY};
  setrlimit(RLIMIT_AS, &bound);
}

// A picture of one colour, side x side, as a PNG or a 24-bit BMP file (4096 x 4096: 64 MiB once
// read, a PNG file of a few hundred kilobytes).
std::string OneColourPng(int side) {
  CSurface picture;
  picture.CreateFilled(side, side, 0xFF285AA0u);
  std::vector<unsigned char> bytes;
  EncodePng(picture, bytes, EPngPacking::QuickToDecode);
  return std::string(bytes.begin(), bytes.end());
}

std::string OneColourBmp(int side) {
  CSurface picture;
  picture.CreateFilled(side, side, 0xFFC8C8FFu);
  return EncodeBmp24(picture);
}

// The title's opening making effects under new names without end, each of the effect value.
std::string EffectsWithoutEnd(const std::string& effect) {
  return "motion TitleLong() { int $i = 0; while (true) { CreateEffect(name = \"E\" + String($i), "
         "z = 50, w = 800, h = 600, effect = " +
         effect + "); operate $i++; } }";
}

// A title's opening and the files it names.
struct CTitleGame {
  std::string script;
  CGameFiles files;
};

// Openings that make decors of 4096 x 4096 pictures under new names without end: Image decors of
// 128 distinct pictures, and Fall effects of one sheet.
std::vector<CTitleGame> LargePicturesWithoutEnd() {
  const std::string sheet = OneColourPng(4096);
  CGameFiles sheets;
  for (int i = 0; i < 128; ++i)
    sheets.emplace_back("General/Title/B" + std::to_string(i) + ".png", sheet);
  return {
      {"motion TitleLong() { int $i = 0; while (true) { CreateImage(name = \"I\" + String($i), "
       "image = \"B\" + String(mod($i, 128)) + \".png\", z = 50); operate $i++; } }",
       sheets},
      {EffectsWithoutEnd("@Fall(image = \"B0.png\", w = 64, h = 64, interval = 100, nums = 1)"),
       {{"General/Title/B0.png", sheet}}},
  };
}

}  // namespace

// A headless run that no one watches ends with code 4 where a player would have been asked:
// a recursion without end (refused at its depth limit, far before the stack ends) and an
// endless loop, in a motion or in a function, answer the question by ending. A script that
// needs nothing special ends cleanly.
TEST(GameRunTest, ScriptsThatWouldRunForEverEndTheRun) {
  const struct {
    const char* script;
    int code;
    std::vector<std::string> captions;
  } kCases[] = {
      {"motion TitleLong() { }", 0, {}},
      {"function int R(int $n) { return R($n + 1); }\r\nmotion TitleLong() { operate R(0); }",
       4,
       {"Velmora! - Script Error"}},
      {"motion TitleLong() { while (true) { } }",
       4,
       {"Velmora! - InfiniteLoop Error", "Velmora! - InfiniteLoop Error"}},
      {"function int Spin() { while (true) { } return 0; }\r\nmotion TitleLong() { operate "
       "Spin(); }",
       4,
       {"Velmora! - InfiniteLoop Error", "Velmora! - InfiniteLoop Error"}},
  };
  for (const auto& c : kCases) {
    test_support::CTemporaryFolder folder;
    std::vector<std::string> captions;
    EXPECT_EQ(RunTitle(folder, c.script, captions), c.code) << c.script;
    EXPECT_EQ(captions, c.captions) << c.script;
  }
}

// A script whose string doubles without end ends the run as the script's error (its box and code
// 4) within seconds and a few hundred megabytes, long before it could take the machine's memory.
TEST(GameRunTest, AStringThatDoublesForEverEndsTheRun) {
  ExpectEndedAsScriptError(
      RunTitleWatched(
          "motion TitleLong() { string $s = \"x\"; while (true) { operate $s = $s + $s; } }"),
      1024);
}

// Values are copied whole, so a value that takes in copies of itself doubles what it holds at each
// step while each container gains one element: a container pushed into itself, a map entered under
// a new key with a copy of itself, a struct whose two members take copies of it in turn, a command
// made of two copies of the last. Each ends the run as the script's error within seconds, as the
// doubling string does, having held a few hundred megabytes (up to twice that in a build with the
// address sanitizer, which keeps what is freed for a while).
TEST(GameRunTest, ValuesThatTakeInCopiesOfThemselvesEndTheRun) {
  const char* const kScripts[] = {
      "motion TitleLong() { vector<variant> $v; while (true) { operate $v.push_back($v); } }",
      "motion TitleLong() { list<variant> $l; while (true) { operate $l.push_front($l); } }",
      "motion TitleLong() { map<int, variant> $m; int $i = 0; while (true) { operate "
      "$m.insert($i, $m); operate $i++; } }",
      "struct Pair { variant $a = 0; variant $b = 0; }\r\nmotion TitleLong() { Pair $p; while "
      "(true) { operate $p.a = $p; operate $p.b = $p; } }",
      "motion TitleLong() { command $c = @Leaf(); while (true) { operate $c = @Pair(a = $c, b = "
      "$c); } }",
  };
  ExpectEachEndedAsScriptError(kScripts, 1536);
}

// Values that each stay within their own bounds while together they grow on, one copy at a time:
// a list taking copies of a string of 31 MB, a vector taking copies of a vector of 200,000 ints.
// Past the bytes all values may hold together the run ends as the script's error, within seconds
// and far below the machine's memory.
TEST(GameRunTest, ValuesThatGrowTogetherEndTheRun) {
  const char* const kScripts[] = {
      "motion TitleLong() { string $a = \"x\"; int $i = 0; while ($i < 21) { operate $a = $a + $a; "
      "operate $i++; } string $s = $a + $a + $a + $a + $a + $a + $a + $a + $a + $a + $a + $a + "
      "$a + $a + $a; list<string> $l; while (true) { operate $l.push_back($s); } }",
      "motion TitleLong() { vector<int> $row; operate $row.resize(200000); vector<variant> $v; "
      "while (true) { operate $v.push_back($row); } }",
  };
  ExpectEachEndedAsScriptError(kScripts, 1792);
}

// A script that makes Text decors under new names without end meets a bound on what decors hold
// (the bytes first, each decor holding its text's picture): the run ends as the script's error,
// within seconds and far below the machine's memory. With the count of decors lowered, so that
// the run reaches it in one frame, the box names the count's bound.
TEST(GameRunTest, DecorsMadeWithoutEndEndTheRun) {
  const std::string script =
      "motion TitleLong() { int $i = 0; while (true) { CreateText(name = \"Line\" + String($i), "
      "x = 10, y = 10, text = \"a line of the story\"); operate $i++; } }";
  ExpectEndedAsScriptError(RunTitleWatched(script), 1536);

  const test_support::CScopedDecorBound lowered(2000);
  test_support::CTemporaryFolder folder;
  std::vector<std::string> captions;
  std::vector<std::string> texts;
  EXPECT_EQ(RunTitle(folder, script, captions, 3, {}, ".", &texts), 4);
  ASSERT_EQ(captions, std::vector<std::string>{"Velmora! - Script Error"});
  EXPECT_NE(texts[0].find("\nmore than 2000 decors at once\n"), std::string::npos) << texts[0];
}

// The title's script nesting Color decors one inside the next, each entered, as deep as decors
// may nest: the run plays its frames and ends cleanly. A level deeper, it ends as the script's
// error, its box naming the bound; thirty thousand levels end so too, within seconds, where each
// level's walk down the path once made the first frame never end.
TEST(GameRunTest, DecorsNestedDeepEndTheRunAtTheirBound) {
  const auto kNesting = [](size_t levels) {
    return "motion TitleLong() { string $p = \"D\"; int $i = 1; CreateColor(name = $p, w = 10, "
           "h = 10, z = 50, color = RGB(255, 0, 0)); Enter(to = $p); while ($i < " +
           std::to_string(levels) +
           ") { operate $p = $p + \"/D\"; CreateColor(name = $p, w = 10, h = 10, color = RGB(255, "
           "0, 0)); Enter(to = $p); operate $i++; } }";
  };
  ExpectEndedAsScriptError(RunTitleWatched(kNesting(30000)), 1024);
  for (const size_t levels : {kMaxDecorDepth, kMaxDecorDepth + 1}) {
    const bool within = levels <= kMaxDecorDepth;
    test_support::CTemporaryFolder folder;
    std::vector<std::string> captions;
    std::vector<std::string> texts;
    EXPECT_EQ(RunTitle(folder, kNesting(levels), captions, 30, {}, ".", &texts), within ? 0 : 4)
        << levels;
    if (within) {
      EXPECT_EQ(captions, std::vector<std::string>{}) << levels;
      continue;
    }
    ASSERT_EQ(captions, std::vector<std::string>{"Velmora! - Script Error"}) << levels;
    EXPECT_NE(
        texts[0].find("\ndecors nested more than " + std::to_string(kMaxDecorDepth) + " deep\n"),
        std::string::npos)
        << texts[0];
  }
}

// The title's script naming a decor with 262,144 letters "a" and reaching for it with "*" and
// half of them, by each way a pattern goes: an action on one path, on a list and on a path below
// the wildcard, a wait that matches its pattern every frame, the queries, the deletion and a
// request. Each run plays its frames and ends cleanly, well inside its watch, where matching such
// a pattern one character after the other kept a frame going for more than half a minute.
TEST(GameRunTest, PatternsAsLongAsTheNamesTheyMatchEndTheirFrames) {
  const std::string kLongName =
      "string $n = \"a\"; int $i = 0; while ($i < 17) { operate $n = $n + $n; operate $i++; } "
      "CreateColor(name = $n + $n, w = 10, h = 10, z = 50, color = RGB(255, 0, 0)); ";
  const char* const kWays[] = {
      "Move(to = \"*\" + $n + \"b\", x = 5, time = 100);",
      "Move(to = \"x,*\" + $n + \"b\", x = 5, time = 100);",
      "Move(to = \"*\" + $n + \"b/c\", x = 5, time = 100);",
      "Move(to = $n + $n, x = 5, time = 100); WaitDecor(to = \"*\" + $n + \"a\");",
      "operate IsExistDecor(\"*\" + $n + \"b\");",
      "operate GetRestActionTime(\"*\" + $n + \"b\");",
      "Delete(to = \"*\" + $n + \"b\");",
      "Request(to = \"*\" + $n + \"b\", order = @Go());",
  };
  for (const char* way : kWays) {
    SCOPED_TRACE(way);
    const auto run = RunTitleWatched("motion TitleLong() { " + kLongName + way + " }", true, 20);
    ASSERT_TRUE(run);
    EXPECT_FALSE(run->ended) << run->seconds << " s";
    EXPECT_EQ(run->code, 0);
    EXPECT_EQ(run->text, "");
  }
}

// A script that makes Text decors under new names without end, each holding the same long text
// (196 KB, a sentence doubled 12 times, far inside the bounds of script values), meets the bound
// on the bytes decors hold long before their count: the run ends as the script's error within
// seconds, its box naming the bound, and its peak stays far below the machine's memory. The run
// makes and frees half a gigabyte of small records on the way, which takes the address
// sanitizer's build most of a minute: its watch allows four, and the peak there stays below the
// watch's bound.
TEST(GameRunTest, DecorsHoldingLongTextsEndTheRun) {
  const auto run = RunTitleWatched(
      "motion TitleLong() { string $s = \"The bell of the town rings at dusk over the river. \"; "
      "int $j = 0; while ($j < 12) { operate $s = $s + $s; operate $j++; } int $i = 0; while "
      "(true) { CreateText(name = \"L\" + String($i), base_size = 40, w = 800, z = 50, text = "
      "$s); operate $i++; } }",
      true, 240);
  ExpectEndedAtTheDecorBytesBound(run);
}

// Scripts that make decors holding large pictures under new names without end meet the bound on
// the bytes decors hold long before the machine's memory: Image decors of 128 distinct 4096 x
// 4096 pictures (64 MiB each once read, held by the image cache for them, once however many
// share one), Fall effects of one such sheet and Snow, Landscape and LightNoise effects of their
// 2048 x 2048 pictures (each effect holding a copy of its own), Snapshot decors (a screen's
// picture each), and one Fall effect asking for a hundred million particles. Each run ends as
// the script's error naming the bound, within seconds.
TEST(GameRunTest, DecorsHoldingPicturesEndTheRun) {
  const std::string scene = OneColourBmp(2048);
  std::vector<CTitleGame> games = LargePicturesWithoutEnd();
  games.insert(
      games.end(),
      {
          {EffectsWithoutEnd("@Snow()"), {{"General/Effect/Snow.bmp", scene}}},
          {EffectsWithoutEnd("@Landscape()"),
           {{ShiftJisFromUtf8("General/Effect/地面.bmp"), scene}}},
          {EffectsWithoutEnd("@LightNoise()"), {{"General/Effect/Noise.bmp", scene}}},
          {"motion TitleLong() { int $i = 0; while (true) { CreateSnapshot(name = \"S\" + "
           "String($i), z = 50); operate $i++; } }",
           {}},
          {"motion TitleLong() { CreateEffect(name = \"E\", z = 50, w = 800, h = 600, effect = "
           "@Fall(image = \"B0.png\", w = 8, h = 8, nums = 100000000)); }",
           {{"General/Title/B0.png", OneColourPng(8)}}},
      });
  for (const CTitleGame& game : games) {
    SCOPED_TRACE(game.script);
    ExpectEndedAtTheDecorBytesBound(RunTitleWatched(game.script, true, 240, game.files));
  }
}

// A picture whose memory the heap cannot give ends the run as memory that ran out (its box and
// code 4), never as a game file that cannot be opened: Image decors and Fall effects of 4096 x
// 4096 pictures made without end under a limit on the address space that the heap meets long
// before the bound on the bytes decors hold. The address sanitizer's allocator ends the process
// where the heap refuses instead of answering, so the cases run in the plain build only.
TEST(GameRunTest, PicturesTheHeapCannotHoldEndAsMemoryThatRanOut) {
  if (test_support::kSanitized) GTEST_SKIP() << "the sanitizer's allocator does not answer";
  // Room for the run and a few such pictures besides what the child holds already.
  const auto limitAddressSpace = [] { BoundAddressSpaceAbove(320); };
  for (const CTitleGame& game : LargePicturesWithoutEnd()) {
    SCOPED_TRACE(game.script);
    const auto run = RunTitleWatched(game.script, false, 240, game.files, limitAddressSpace);
    ASSERT_TRUE(run);
    EXPECT_FALSE(run->ended) << run->peakMb << " MB, " << run->seconds << " s";
    EXPECT_EQ(run->code, 4);
    EXPECT_EQ(run->text, ShiftJisFromUtf8("Velmora! - メモリエラー\n"));
  }
}

// An effect's picture whose header claims more pixels than the engine holds is reported as too
// large with its reader's own code, as an Image decor's is, not as a file that cannot be opened:
// the Fall's sheet as a PNG, a BMP and a TGA, and the fixed pictures of a swarm (Snow), a warp
// (Landscape) and a noise (LightNoise) effect. A missing sheet stays a file that cannot be
// opened, with the code the load gave.
TEST(GameRunTest, EffectPicturesTooLargeSaySo) {
  const auto claim = [](const char* extension) {
    const picture_fixtures::Bytes bytes = picture_fixtures::TooLargePicture(extension);
    return std::string(bytes.begin(), bytes.end());
  };
  const std::string tooLarge = ShiftJisFromUtf8("画像が大きすぎるため開けません\n");
  const std::string cannotOpen = ShiftJisFromUtf8("ファイルを開けません\n");
  const struct {
    const char* effect;
    CGameFiles files;
    const std::string& words;
    int fileId;
    int code;
  } kCases[] = {
      {"@Fall(image = \"Claim.png\", w = 64, h = 64)",
       {{"General/Title/Claim.png", claim("png")}},
       tooLarge,
       20722,
       kPngTooLarge},
      {"@Fall(image = \"Claim.bmp\", w = 64, h = 64)",
       {{"General/Title/Claim.bmp", claim("bmp")}},
       tooLarge,
       20722,
       kBmpTooLarge},
      {"@Fall(image = \"Claim.tga\", w = 64, h = 64)",
       {{"General/Title/Claim.tga", claim("tga")}},
       tooLarge,
       20722,
       kTgaTooLarge},
      {"@Snow()", {{"General/Effect/Snow.bmp", claim("bmp")}}, tooLarge, 20721, kBmpTooLarge},
      {"@Landscape()",
       {{ShiftJisFromUtf8("General/Effect/地面.bmp"), claim("bmp")}},
       tooLarge,
       20724,
       kBmpTooLarge},
      {"@LightNoise()",
       {{"General/Effect/Noise.bmp", claim("bmp")}},
       tooLarge,
       20723,
       kBmpTooLarge},
      {"@Fall(image = \"None.png\", w = 64, h = 64)",
       {},
       cannotOpen,
       20722,
       CSurface::kReaderFailed},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.effect);
    test_support::CTemporaryFolder folder;
    std::vector<std::string> captions;
    std::vector<std::string> texts;
    EXPECT_EQ(RunTitle(folder,
                       std::string("motion TitleLong() { CreateEffect(name = \"E\", z = 50, w = "
                                   "800, h = 600, effect = ") +
                           c.effect + "); }",
                       captions, 3, {}, ".", &texts, c.files),
              4);
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(captions[0], "Velmora! - Load Error");
    EXPECT_EQ(texts[0].rfind(c.words, 0), 0u) << texts[0];
    char code[32];
    std::snprintf(code, sizeof code, "-%d-", c.fileId);
    EXPECT_NE(texts[0].find(code), std::string::npos) << texts[0];
    std::snprintf(code, sizeof code, "[%08X]", c.code);
    EXPECT_NE(texts[0].find(code), std::string::npos) << texts[0];
  }
}

// The title's script making 3D models of the object "Big.lwo" under new names in a stage without
// end, a frame passing after every twentieth, as a modder's loop would.
constexpr const char* kModelsWithoutEnd =
    "motion TitleLong() { Create3DStage(name = \"S\", w = 800, h = 600, z = 50); int $i = 0; "
    "while (true) { int $j = 0; while ($j < 20) { Create3DModel(name = \"S/m\" + String($i), "
    "model = \"Big.lwo\"); operate $i++; operate $j++; } Wait(time = 1); } }";

// Models of a mesh object of a million points (12 MB) made without end: each model's mesh counts
// in the bytes decors hold, as do the lists each build of the stage makes of its shown models, so
// the run ends with its first models as the script's error naming the bound, within seconds and
// far below the machine's memory.
TEST(GameRunTest, ModelsOfALargeMeshEndTheRun) {
  const auto run = RunTitleWatched(kModelsWithoutEnd, true, 60,
                                   {{"General/Title/Big.lwo", PointCloud(1'000'000)}});
  ExpectEndedAtTheDecorBytesBound(run);
}

// A model whose object is there but whose bytes the memory cannot hold (the run's address space
// bounded 32 MB above what it holds as the title's opening waits for its first frame, the object
// 96 MB) ends the run with the memory box and 4: memory that ran out, never an object that cannot
// be opened, which leaves the model empty and lets the run go on. The sanitizer's allocator ends
// the process by itself when the memory runs out, so this runs in the plain build only.
TEST(GameRunTest, AModelTheMemoryCannotHoldEndsTheRunAsMemory) {
  if (test_support::kSanitized) GTEST_SKIP() << "the sanitizer's allocator ends the process";
  const auto boundAddressSpace = [](int frame) {
    if (frame == 1) BoundAddressSpaceAbove(32);
  };
  const auto run = RunTitleWatched(
      "motion TitleLong() { Create3DStage(name = \"S\", w = 800, h = 600, z = 50); "
      "Wait(time = 1); Create3DModel(name = \"S/m\", model = \"Big.lwo\"); }",
      true, 60, {{"General/Title/Big.lwo", PointCloud(8'000'000)}}, {}, boundAddressSpace);
  ASSERT_TRUE(run);
  EXPECT_FALSE(run->ended) << run->peakMb << " MB, " << run->seconds << " s";
  EXPECT_EQ(run->code, 4);
  EXPECT_EQ(run->text, ShiftJisFromUtf8("Velmora! - メモリエラー\nメモリの確保に失敗しました\n"));
}

// A run that showed an error box does not end as a clean one: a missing picture, whose question
// ends a run that no one watches, ends with 4; an end-of-session save that fails (the shared
// data's file is a folder) with 5, the code of data that could not be saved.
TEST(GameRunTest, ReportedErrorsNeverEndCleanly) {
  {
    test_support::CTemporaryFolder folder;
    std::vector<std::string> captions;
    EXPECT_EQ(RunTitle(folder,
                       "motion TitleLong() { CreateImage(name = \"Logo\", image = \"None.png\"); }",
                       captions),
              4);
    EXPECT_FALSE(captions.empty());
  }
  test_support::CTemporaryFolder folder;
  std::filesystem::create_directories(folder.Path() / "UserData" / "Share.dat");
  std::vector<std::string> captions;
  EXPECT_EQ(RunTitle(folder, "motion TitleLong() { }", captions), 5);
  EXPECT_FALSE(captions.empty());
}

// A run that could not save the player's data ends with 5 and one line on standard error naming
// the file it could not write, also when no box reached the console (in the window the boxes are
// gone with it): a UserData folder that is read-only, and one that cannot be made (its save
// errors are silenced after the start-up's box).
TEST(GameRunTest, UnsavedDataIsNamedOnStandardError) {
  namespace fs = std::filesystem;
  const struct {
    const char* name;
    const char* readOnly;  // the folder made read-only, under the temporary one
    const char* place;     // where RunTitle puts the game and the player's data
  } kCases[] = {
      {"read-only UserData", "UserData", "."},
      {"UserData that cannot be made", "Locked", "Locked"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    test_support::CTemporaryFolder folder;
    const fs::path locked = folder.Path() / c.readOnly;
    fs::create_directories(locked);
    // The game's data is written before the folder is locked.
    std::vector<std::string> captions;
    ASSERT_EQ(RunTitle(folder, "motion TitleLong() { }", captions, 1, {}, c.place), 0);
    fs::remove_all(folder.Path() / c.place / "UserData");
    fs::create_directories(folder.Path() / "UserData");
    fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec);
    const auto run = test_support::RunBoundByPermissions([&](std::string& text) {
      testing::internal::CaptureStderr();
      std::vector<std::string> shown;
      const int code = RunTitle(folder, "motion TitleLong() { }", shown, 3, {}, c.place);
      text = testing::internal::GetCapturedStderr();
      return code;
    });
    fs::permissions(locked, fs::perms::owner_all);
    if (!run) GTEST_SKIP() << "permissions cannot be made to hold for this process";
    EXPECT_EQ(run->code, 5) << run->text;
    const std::string userData =
        (folder.Path() / c.place / "UserData").lexically_normal().string() + "/";
    EXPECT_EQ(
        run->text.rfind("velmora: the player's data was not saved: cannot write " + userData, 0),
        0u)
        << run->text;
    EXPECT_EQ(std::count(run->text.begin(), run->text.end(), '\n'), 1) << run->text;
  }
}

// SIGTERM and SIGINT end a headless run as they end one in the window: at the next frame, through
// the end of the session, which saves the player's data; the run ends cleanly.
TEST(GameRunTest, StopSignalsEndTheSession) {
  for (const int signal : {SIGTERM, SIGINT}) {
    test_support::CTemporaryFolder folder;
    std::vector<std::string> captions;
    int lastFrame = 0;
    EXPECT_EQ(RunTitle(folder, "motion TitleLong() { }", captions, 1000,
                       [&](int frame) {
                         lastFrame = frame;
                         if (frame == 3) raise(signal);
                       }),
              0)
        << signal;
    EXPECT_EQ(lastFrame, 3) << signal;
    EXPECT_TRUE(std::filesystem::exists(folder.Path() / "UserData" / "Share.dat")) << signal;
  }
}

// The program's folders keep the OS's names, which Shift-JIS cannot always hold: a game in a
// folder named with an accent, Japanese and an emoji, or with an umlaut and a backslash, starts,
// runs and saves the player's data there.
TEST(GameRunTest, FoldersNamedOutsideShiftJisStart) {
  for (const char* const place : {"café/データ 😀", "Ä\\b"}) {
    test_support::CTemporaryFolder folder;
    std::vector<std::string> captions;
    EXPECT_EQ(RunTitle(folder, "motion TitleLong() { quit; }", captions, 30, {}, place), 0)
        << place;
    EXPECT_EQ(captions, std::vector<std::string>{}) << place;
    EXPECT_TRUE(std::filesystem::exists(folder.Path() / place / "UserData" / "Share.dat")) << place;
  }
}

// A configuration stored with sizes beyond what the window takes and positions at the int range's
// end starts and ends cleanly: the sizes and positions are kept within what the window and its
// placement can take.
TEST(GameRunTest, ConfigurationBeyondTheWindowsLimitsStarts) {
  test_support::CTemporaryFolder folder;
  folder.Write("./UserData/Config.ini",
               "PosX = 2147483647\r\nPosY = 2147483647\r\nWidth = 20000\r\nHeight = 65535\r\n");
  std::vector<std::string> captions;
  EXPECT_EQ(RunTitle(folder, "motion TitleLong() { }", captions), 0);
  EXPECT_EQ(captions, std::vector<std::string>{});
}

// The player's data folder decides whether the end of the session saves, whoever runs the tests: a
// UserData that may not be written fails the save with code 5 and a box naming the OS path that
// was written; one that may be written but not read (so the folder cannot be flushed after the
// rename) keeps the files in place, and the run ends cleanly.
TEST(GameRunTest, UserDataFoldersThatRefuseReadingOrWriting) {
  namespace fs = std::filesystem;
  const struct {
    fs::perms mode;
    int code;
    bool saved;
  } kCases[] = {
      {fs::perms::owner_read | fs::perms::owner_exec, 5, false},
      {fs::perms::owner_write | fs::perms::owner_exec, 0, true},
  };
  for (const auto& c : kCases) {
    test_support::CTemporaryFolder folder;
    const fs::path userData = folder.Path() / "UserData";
    fs::create_directories(userData);
    fs::permissions(userData, c.mode);
    const auto run = test_support::RunBoundByPermissions([&](std::string& text) {
      std::vector<std::string> captions;
      std::vector<std::string> texts;
      const int code = RunTitle(folder, "motion TitleLong() { }", captions, 3, {}, ".", &texts);
      for (size_t i = 0; i < captions.size(); ++i) text += captions[i] + "\n" + texts[i] + "\n";
      return code;
    });
    // Back to a mode anyone may list and empty, so the folder goes whoever runs the test.
    fs::permissions(userData, fs::perms::owner_all);
    if (!run) GTEST_SKIP() << "permissions cannot be made to hold for this process";
    EXPECT_EQ(run->code, c.code) << run->text;
    EXPECT_EQ(fs::exists(userData / "Share.dat"), c.saved) << run->text;
    EXPECT_EQ(fs::exists(userData / "Config.ini"), c.saved) << run->text;
    if (c.saved) {
      EXPECT_EQ(run->text, "");
    } else {
      EXPECT_NE(run->text.find("Velmora! - Save Error"), std::string::npos) << run->text;
      EXPECT_NE(run->text.find(userData.string() + "/"), std::string::npos) << run->text;
    }
  }
}

// A script error that escapes the game during play shows its box; the end writes the
// configuration but not the shared data, whose state the error may have left half changed.
TEST(GameRunTest, EscapedScriptErrorWritesTheConfigurationOnly) {
  test_support::CTemporaryFolder folder;
  std::vector<std::string> captions;
  std::vector<std::string> texts;
  EXPECT_EQ(RunTitle(
                folder, "motion TitleLong() { wait 100000; }", captions, 10,
                [](int frame) {
                  if (frame == 4) throw CException_Script("");
                },
                ".", &texts),
            4);
  ASSERT_EQ(captions.size(), 1u);
  EXPECT_EQ(Utf8FromShiftJis(captions[0]), "Velmora! - 予期せぬスクリプトエラー");
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(Utf8FromShiftJis(texts[0]), "スクリプトの実行に失敗しました");
  EXPECT_TRUE(std::filesystem::exists(folder.File("UserData/Config.ini")));
  EXPECT_FALSE(std::filesystem::exists(folder.File("UserData/Share.dat")));
}

// A damaged key map or already-read record (a short file, or garbage of a full file's length)
// asks whether to reset it, as damaged shared data does; a run that no one watches answers by
// ending with code 4 before the title opens: the damaged file keeps its bytes, and none of the
// game's files that the end of a run writes (the shared data, the game's configuration, the key
// map, the record) is made. (The engine's own Config.ini is written at every end.)
TEST(GameRunTest, DamagedKeyMapOrPassDataEndsAnUnattendedRunWithItsFilesKept) {
  namespace fs = std::filesystem;
  const struct {
    const char* file;
    std::string bytes;
  } kCases[] = {
      {"Key.dat", "K"},     {"Key.dat", std::string(4096, '\x5A')},
      {"Passage.dat", "P"}, {"Passage.dat", std::string(4096, '\x5A')},
      {"Share.dat", "S"},
  };
  const auto readWhole = [](const fs::path& file) {
    std::string bytes;
    if (std::FILE* stream = std::fopen(file.c_str(), "rb")) {
      char buffer[4096];
      for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, stream)) > 0;)
        bytes.append(buffer, n);
      std::fclose(stream);
    }
    return bytes;
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::string(c.file) + " of " + std::to_string(c.bytes.size()) + " bytes");
    test_support::CTemporaryFolder folder;
    folder.Write("./UserData/" + std::string(c.file), c.bytes);
    std::vector<std::string> captions;
    EXPECT_EQ(RunTitle(folder, "motion TitleLong() { }", captions), 4);
    EXPECT_EQ(captions.size(), 1u);
    const fs::path userData = folder.Path() / "UserData";
    EXPECT_EQ(readWhole(userData / c.file), c.bytes);
    for (const char* written : {"Share.dat", "VLConfig.ini", "Key.dat", "Passage.dat"}) {
      if (std::string(written) != c.file) {
        EXPECT_FALSE(fs::exists(userData / written)) << written;
      }
    }
  }
}

namespace {

// Runs the title game of the folder (Game, the player's data in UserData) headless with the
// arguments: its exit code, with what it wrote on standard error.
int RunTitleWith(const test_support::CTemporaryFolder& folder,
                 const std::vector<std::string>& arguments, std::string& errors) {
  std::vector<std::string> all = {"--data", folder.File("Game"), "--user-data",
                                  folder.File("UserData")};
  all.insert(all.end(), arguments.begin(), arguments.end());
  CProgramHooks hooks;
  hooks.consoleBoxes = false;
  platform::headless::InstallHeadless();
  testing::internal::CaptureStderr();
  const int code = RunVelmora(all, hooks);
  errors = testing::internal::GetCapturedStderr();
  platform::headless::InstallHeadless();
  return code;
}

}  // namespace

// A record carries the player's files as the folder holds them: a symbolic link, to a file or to
// a folder outside it or to nothing, is neither followed nor carried, and neither is a pipe; each
// is named on standard error, in name order.
TEST(GameRunTest, RecordCarriesNoLinks) {
  namespace fs = std::filesystem;
  test_support::CTemporaryFolder folder;
  WriteTitleGame(folder, "motion TitleLong() { }");
  folder.Write("UserData/Own.dat", "own");
  folder.Write("Outside/Secret.txt", "secret");
  folder.Write("Outside/Folder/Inner.txt", "inner");
  fs::create_symlink(folder.File("Outside/Secret.txt"), folder.File("UserData/Linked.txt"));
  fs::create_directory_symlink(folder.File("Outside/Folder"), folder.File("UserData/Folder"));
  fs::create_directory(folder.File("UserData/Save"));
  fs::create_symlink(folder.File("Outside/None.dat"), folder.File("UserData/Save/Gone.dat"));
  ASSERT_EQ(mkfifo(folder.File("UserData/Pipe").c_str(), 0600), 0);
  std::string errors;
  ASSERT_EQ(RunTitleWith(folder, {"--headless", "--frames", "2", "--record", folder.File("r.rec")},
                         errors),
            0)
      << errors;
  EXPECT_EQ(errors, "velmora: the record leaves out the symbolic link " +
                        folder.File("UserData/Folder") +
                        "\nvelmora: the record leaves out the symbolic link " +
                        folder.File("UserData/Linked.txt") + "\nvelmora: the record leaves out " +
                        folder.File("UserData/Pipe") +
                        ", which is neither a file nor a folder\n"
                        "velmora: the record leaves out the symbolic link " +
                        folder.File("UserData/Save/Gone.dat") + "\n");
  CRunRecord record;
  ASSERT_TRUE(record.Load(folder.File("r.rec"), errors)) << errors;
  EXPECT_EQ(record.userFiles, (std::vector<CCarriedFile>{{"Own.dat", "own"}}));
}

// A recording whose carried files would make a record that every replay refuses (past
// kMaxRecordBytes) is refused before it runs, naming the file; no record is written. The file is
// sparse: nothing of it is read.
TEST(GameRunTest, RecordRefusesPlayersFilesPastTheReplaysLimit) {
  test_support::CTemporaryFolder folder;
  WriteTitleGame(folder, "motion TitleLong() { }");
  const std::string big = folder.Write("UserData/Big.dat", "");
  std::filesystem::resize_file(big, kMaxRecordBytes / 2);
  std::string errors;
  EXPECT_EQ(RunTitleWith(folder, {"--headless", "--frames", "2", "--record", folder.File("r.rec")},
                         errors),
            2);
  EXPECT_EQ(errors, "velmora: the player's file " + big + " would take the record past " +
                        std::to_string(kMaxRecordBytes) + " bytes, which a replay refuses\n");
  EXPECT_FALSE(std::filesystem::exists(folder.File("r.rec")));
}

// A replay whose carried files cannot all be written (here a file where the record put a folder
// before) ends with 2 naming the file and the system's reason, and leaves no file of them: the
// player's folder stays empty (the single-instance lock made it, to be held on it), and nothing
// is left beside it.
TEST(GameRunTest, ReplayThatCannotSeedItsFolderLeavesNothing) {
  namespace fs = std::filesystem;
  test_support::CTemporaryFolder folder;
  WriteTitleGame(folder, "motion TitleLong() { }");
  // "A/B", then "A".
  folder.Write("r.rec",
               "velmora-record 2\nseed 1\nuserdata\nfile 412f42 1\ndata 78\nfile 41 1\ndata 79\n"
               "end\n");
  std::string errors;
  EXPECT_EQ(RunTitleWith(folder, {"--replay", folder.File("r.rec")}, errors), 2);
  EXPECT_EQ(errors, "velmora: cannot write the record's player's file " +
                        folder.File("UserData/A") + ": " + std::strerror(EEXIST) + "\n");
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(folder.Path()))
    left.push_back(entry.path().filename().string());
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"Game", "UserData", "r.rec"}));
  EXPECT_TRUE(fs::is_empty(folder.File("UserData")));
}

// A player's file that is a FIFO (Share.dat, Passage.dat, Key.dat, VLConfig.ini) never holds the
// start up: it is refused at once as a file that cannot be read, with the box that file gets
// then, and stays a FIFO.
TEST(GameRunTest, PlayersFilesThatAreFifosAreRefusedAtOnce) {
  namespace fs = std::filesystem;
  const struct {
    const char* file;
    int code;
    const char* caption;
  } kCases[] = {
      {"Share.dat", 4, "Velmora!"},
      {"Passage.dat", 4, "Velmora!"},
      {"Key.dat", 4, "Velmora!"},
      {"VLConfig.ini", 5, "Velmora! - Save Error"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.file);
    test_support::CTemporaryFolder folder;
    const fs::path fifo = folder.Path() / "UserData" / c.file;
    fs::create_directories(fifo.parent_path());
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::vector<std::string> captions;
    int code = 0;
    {
      const test_support::CFifoRelease guard({fifo.string()}, std::chrono::seconds(20));
      code = RunTitle(folder, "motion TitleLong() { }", captions);
      EXPECT_FALSE(guard.Released());
    }
    EXPECT_EQ(code, c.code);
    ASSERT_FALSE(captions.empty());
    EXPECT_EQ(captions.front(), c.caption);
    EXPECT_TRUE(fs::is_fifo(fifo));
  }
}
