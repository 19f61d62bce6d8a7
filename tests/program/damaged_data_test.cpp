// The program velmora on copies of the demo's packed data, damaged as a broken download or disk
// damages them: an archive missing, cut short or with its index garbled, a member left out, cut
// short or with a byte flipped; the scene the title far-calls after "Start" damaged so, reached by
// a click on "Start"; and the game screens' own files (the scene list, the voice table, a scene
// script, the play screen's, the save and load screen's and the gallery's layouts, the gallery's
// CG list) damaged so in a small game of the test's own. Each run ends with the box that names the
// failure and a non-zero exit code, never a crash, a hang or a clean end, and the player's files in
// UserData are exactly as they were.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "foundation/pack_archive.h"
#include "foundation/text_encoding.h"
#include "platform/headless/headless_platform.h"
#include "program/program.h"
#include "tests/program/demo_play.h"
#include "tests/support/temporary_folder.h"
#include "tools/pack_writer/pack_writer.h"

namespace fs = std::filesystem;

namespace {

const fs::path kDemoData = VELMORA_DEMO_DATA;
// The folder the build packed each archive from (its texts already converted).
const fs::path kPackedFolders = kDemoData / "demo-data";

// What happens to an archive or to one of its members.
enum class EDamage {
  kArchiveRemoved,
  kArchiveCutAfterIndex,  // the index whole, every member's bytes gone
  kIndexEntriesFlipped,   // the first byte of every index entry inverted
  kMemberLeftOut,
  kMemberCutInsideBody,    // a script cut just after the first '{'
  kMemberBraceFlipped,     // the first '{' of a script inverted
  kMemberEntryBitFlipped,  // one bit of the member's index entry inverted (in its name's digest)
};

// Reads a whole file; empty when it cannot be read.
std::string ReadWhole(const fs::path& file) {
  std::FILE* stream = std::fopen(file.c_str(), "rb");
  if (stream == nullptr) return {};
  std::string bytes;
  char buffer[65536];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, stream)) > 0;) bytes.append(buffer, n);
  std::fclose(stream);
  return bytes;
}

void WriteWhole(const fs::path& file, const std::string& bytes) {
  std::FILE* stream = std::fopen(file.c_str(), "wb");
  ASSERT_NE(stream, nullptr) << file;
  ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), stream), bytes.size()) << file;
  ASSERT_EQ(std::fclose(stream), 0) << file;
}

uint32_t WordAt(const std::string& bytes, size_t at) {
  uint32_t word = 0;
  std::memcpy(&word, bytes.data() + at, sizeof word);
  return word;
}

// Where an archive's index starts and how many entries it has: after the magic, the version, the
// name's length and the name, the entry count.
struct SIndexPlace {
  size_t firstEntry;
  uint32_t count;
};

SIndexPlace IndexPlaceOf(const std::string& archive) {
  const uint32_t nameLength = WordAt(archive, 12);
  return {20 + nameLength, WordAt(archive, 16 + nameLength)};
}

// The demo's archives copied into `data`: one for each folder the build packed.
void CopyDemoArchives(const fs::path& data) {
  fs::create_directories(data);
  for (const auto& entry : fs::recursive_directory_iterator(kPackedFolders)) {
    if (!entry.is_directory()) continue;
    const fs::path archive = fs::relative(entry.path(), kPackedFolders).concat(".dat");
    if (!fs::is_regular_file(kDemoData / archive)) continue;
    fs::create_directories((data / archive).parent_path());
    fs::copy_file(kDemoData / archive, data / archive);
  }
}

// The files the build packed into `archive` (a path below the data folder), in the order the
// archives are packed again here.
std::vector<fs::path> PackedFiles(const std::string& archive) {
  const fs::path folder = kPackedFolders / fs::path(archive).replace_extension();
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(folder))
    if (entry.is_regular_file()) files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  return files;
}

// Packs `archive` (a path below the data folder) again from the files the build packed, with
// member `member` changed by `change` (nullopt: left out), stored as the build stores it.
void RepackWith(const fs::path& data, const std::string& archive, const std::string& member,
                const std::function<std::optional<std::string>(std::string)>& change) {
  const std::vector<fs::path> files = PackedFiles(archive);
  CPackWriter writer(5);
  bool found = false;
  for (const fs::path& file : files) {
    std::optional<std::string> bytes = ReadWhole(file);
    if (file.filename() == member) {
      found = true;
      bytes = change(*bytes);
      if (!bytes) continue;
    }
    const std::string name = ShiftJisFromUtf8(file.filename().string());
    writer.AddMember(name, *bytes, !IsStreamedMember(name, *bytes));
  }
  ASSERT_TRUE(found) << member << " is no member of " << archive;
  WriteWhole(data / archive, writer.Build(fs::path(archive).filename().string()));
}

// The text with everything after the first `mark` cut off, or with that byte's bits inverted: a
// script cut inside its first body or with its first brace garbled ('{'), a definition file cut
// inside its first line or with its first separator garbled (',').
std::string CutAfterFirst(std::string text, char mark) {
  const size_t at = text.find(mark);
  return at == std::string::npos ? text : text.substr(0, at + 1);
}
std::string FlipFirst(std::string text, char mark) {
  const size_t at = text.find(mark);
  if (at != std::string::npos) text[at] = static_cast<char>(~text[at]);
  return text;
}
std::string CutAfterFirstBrace(std::string script) { return CutAfterFirst(std::move(script), '{'); }
std::string FlipFirstBrace(std::string script) { return FlipFirst(std::move(script), '{'); }

const char* DamageName(EDamage damage) {
  constexpr const char* kNames[] = {
      "removed",          "cut after its index", "index entries flipped",
      "left out",         "cut inside its body", "brace flipped",
      "entry bit flipped"};
  return kNames[static_cast<int>(damage)];
}

void Damage(const fs::path& data, const std::string& archive, const char* member, EDamage damage) {
  const fs::path file = data / archive;
  std::string bytes = ReadWhole(file);
  const SIndexPlace index = IndexPlaceOf(bytes);
  switch (damage) {
    case EDamage::kArchiveRemoved: fs::remove(file); return;
    case EDamage::kArchiveCutAfterIndex:
      fs::resize_file(file, index.firstEntry + size_t(index.count) * kPackEntrySize);
      return;
    case EDamage::kIndexEntriesFlipped:
      for (uint32_t i = 0; i < index.count; ++i)
        bytes[index.firstEntry + i * kPackEntrySize] ^= 0xFF;
      WriteWhole(file, bytes);
      return;
    case EDamage::kMemberLeftOut:
      RepackWith(data, archive, member, [](std::string) { return std::nullopt; });
      return;
    case EDamage::kMemberCutInsideBody:
      RepackWith(data, archive, member, CutAfterFirstBrace);
      return;
    case EDamage::kMemberBraceFlipped: RepackWith(data, archive, member, FlipFirstBrace); return;
    case EDamage::kMemberEntryBitFlipped: {
      RepackWith(data, archive, member, [](std::string bytes) { return bytes; });
      const std::vector<fs::path> files = PackedFiles(archive);
      const auto found = std::find_if(files.begin(), files.end(),
                                      [&](const fs::path& f) { return f.filename() == member; });
      bytes = ReadWhole(file);
      const size_t entry = size_t(found - files.begin());
      bytes[IndexPlaceOf(bytes).firstEntry + entry * kPackEntrySize + 4] ^= 0x04;
      WriteWhole(file, bytes);
      return;
    }
  }
}

using CFileBytes = std::map<std::string, std::string>;

// Every file in the folder with its bytes, but the diagnosis report the start-up writes afresh
// on every run ("Info.txt", no player's data).
CFileBytes PlayerFiles(const fs::path& userData) {
  CFileBytes files;
  for (const auto& entry : fs::recursive_directory_iterator(userData)) {
    const std::string name = fs::relative(entry.path(), userData).string();
    if (name != "Info.txt") files[name] = entry.is_regular_file() ? ReadWhole(entry.path()) : "";
  }
  return files;
}

// The names of the files that differ between the two, each with what became of it.
std::string Differences(const CFileBytes& before, const CFileBytes& after) {
  std::string changes;
  for (const auto& [name, bytes] : before) {
    const auto found = after.find(name);
    if (found == after.end()) {
      changes += name + " gone; ";
    } else if (found->second != bytes) {
      changes += name + " changed; ";
    }
  }
  for (const auto& [name, bytes] : after)
    if (!before.count(name)) changes += name + " new; ";
  return changes;
}

struct SRun {
  int code;
  std::vector<std::string> captions;
  std::string texts;  // of every box, for the failure's message
};

// Runs the program headless on the data folder, its boxes recorded: for a few frames of the
// title, or far enough past a click on "Start" for the scene to have begun.
SRun RunOn(const fs::path& data, const fs::path& userData, bool pressStart = false,
           int frames = 0) {
  platform::headless::CHeadlessPlatform& headless = platform::headless::InstallHeadless();
  SRun run;
  const std::span<const demo_play::PlayStep> steps =
      pressStart ? std::span(demo_play::kPressStart) : std::span<const demo_play::PlayStep>();
  run.code = demo_play::RunPlay(
      steps,
      {"--data", data.string(), "--user-data", userData.string(), "--headless", "--frames",
       std::to_string(frames > 0   ? frames
                      : pressStart ? 200
                                   : 30)},
      [&] {
        for (const auto& box : headless.messageBoxes.Shown()) {
          run.captions.push_back(box.caption);
          run.texts += Utf8FromShiftJis(box.text) + "\n";
        }
      });
  CPackArchive::ForgetIndexes();
  return run;
}

}  // namespace

// A player's UserData as a clean run leaves it (configuration, share variables) with a save
// beside it; every damaged copy of the data ends the run with the box of its failure (none for a
// missing title archive, which is named on standard error before anything runs) and a non-zero
// code, and the player's files keep their bytes, with nothing left beside them.
TEST(DamagedDataTest, EndsWithItsBoxAndLeavesThePlayersFiles) {
  struct SCase {
    const char* archive;
    const char* member;
    EDamage damage;
    int code;
    const char* caption;  // of the first box; null: no box
    // The damage lies in the story's first scene, which "Start" begins: the run clicks it.
    bool pressStart = false;
  };
  constexpr const char* kLoadError = "Velmora! - Load Error";
  constexpr const char* kSyntaxError = "Velmora! - Sintax Error";
  static constexpr SCase kCases[] = {
      {"General/Title.dat", nullptr, EDamage::kArchiveRemoved, 2, nullptr},
      {"General/Title.dat", nullptr, EDamage::kArchiveCutAfterIndex, 4, kLoadError},
      {"General/Title.dat", nullptr, EDamage::kIndexEntriesFlipped, 4, kLoadError},
      {"General/Title.dat", "Title.txt", EDamage::kMemberLeftOut, 4, kLoadError},
      {"General/Title.dat", "Title.txt", EDamage::kMemberCutInsideBody, 4, kSyntaxError},
      {"General/Title.dat", "Title.txt", EDamage::kMemberBraceFlipped, 4, kSyntaxError},
      {"System.dat", nullptr, EDamage::kArchiveRemoved, 4, kLoadError},
      {"System.dat", nullptr, EDamage::kArchiveCutAfterIndex, 4, kLoadError},
      {"System.dat", nullptr, EDamage::kIndexEntriesFlipped, 4, kLoadError},
      // The player's share variables are kept, not offered a reset: the game lacks their
      // declarations.
      {"System.dat", "Data.def", EDamage::kMemberLeftOut, 4, kLoadError},
      {"System.dat", "Data.def", EDamage::kMemberEntryBitFlipped, 4, kLoadError},
      {"Scenario.dat", "prologue.txt", EDamage::kMemberLeftOut, 4, kLoadError, true},
      {"Scenario.dat", "prologue.txt", EDamage::kMemberCutInsideBody, 4, kSyntaxError, true},
      {"Scenario.dat", "prologue.txt", EDamage::kMemberBraceFlipped, 4, kSyntaxError, true},
  };

  test_support::CTemporaryFolder folder;
  const fs::path clean = folder.Path() / "Clean";
  CopyDemoArchives(clean);
  const fs::path players = folder.Path() / "Players";
  ASSERT_EQ(RunOn(clean, players).code, 0);
  WriteWhole(players / "Save001.dat", "a save of the game layer");
  const CFileBytes before = PlayerFiles(players);
  ASSERT_TRUE(before.count("Config.ini") && before.count("Share.dat"));

  for (const SCase& c : kCases) {
    const std::string what = std::string(c.archive) +
                             (c.member ? std::string(" ") + c.member : std::string()) + " " +
                             DamageName(c.damage);
    test_support::CTemporaryFolder place;
    const fs::path data = place.Path() / "Game";
    CopyDemoArchives(data);
    Damage(data, c.archive, c.member, c.damage);
    const fs::path userData = place.Path() / "UserData";
    fs::copy(players, userData, fs::copy_options::recursive);
    testing::internal::CaptureStderr();
    const SRun run = RunOn(data, userData, c.pressStart);
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_EQ(run.code, c.code) << what << "\n" << errors;
    if (c.caption == nullptr) {
      EXPECT_TRUE(run.captions.empty()) << what;
    } else {
      ASSERT_FALSE(run.captions.empty()) << what;
      EXPECT_EQ(run.captions.front(), c.caption) << what;
    }
    EXPECT_EQ(Differences(before, PlayerFiles(userData)), "") << what;
  }
}

namespace {

// ---- The game screens' own files, in a small game of the test's own ----

// Each archive of the small game (a path below the data folder) with its members as the engine
// reads them.
using CGameArchives = std::map<std::string, std::vector<std::pair<std::string, std::string>>>;

// A small whole game: the title's menu sends `order` at once ("Start": a new play on the scene
// list, whose only scene waits on the play screen; "Load": the save and load screen; "Gallery":
// the gallery, its one CG locked), with the voice table of two speakers and each screen's layout.
CGameArchives SmallGame(const std::string& order) {
  // Shift-JIS with CR LF line ends, as the build packs the demo's texts.
  const auto text = [](const std::string& utf8) {
    std::string lines;
    for (const char c : utf8) lines += c == '\n' ? std::string("\r\n") : std::string(1, c);
    return ShiftJisFromUtf8(lines);
  };
  return {
      {"General/Title.dat",
       {{"Title.txt", text("motion TitleLong() { }\nmotion TitleShort() { }\n"
                           "motion TitleMain() { System(order = @" +
                           order + "()); }\n")}}},
      {"System.dat",
       {{"BalloonPadding.def", ""},
        {"Data.def", text("share int $EndingA = 0;\nplay int $Route = 0;\n")},
        {"Voice.def", text("yu, ユウ, VOICE1\nharu, ハル, VOICE2\n")},
        {"Save.def", ""},
        {"GalleryCG.def", text("\"$EndingA == 1\", \"Image\\\\t01.png\", \"Image\\\\cg01.png\"\n")},
        {"GalleryMusic.def", ""},
        {"GalleryScene.def", ""},
        {"Scene.ssc", text("#base_path \"../Scenario\"\nscene Main() {\n[S1] Sarrow(script = "
                           "\"prologue.txt\");\n}\n")}}},
      {"Scenario.dat", {{"prologue.txt", text("motion Main() {\n\tWait(time = 100000);\n}\n")}}},
      {"General/Menu.dat",
       {{"Game.txt", text("motion Main() {\n\tCreateNode(name = \"Control\");\n}\n")},
        {"Hide.txt", text("motion Main() { }\nmotion Act_Exit() { }\n")}}},
      {"General/Gallery.dat",
       {{"Gallery.txt",
         text("class CCGPanel { }\nclass CDummyCGPanel { }\nmotion Main() { }\n"
              "motion Act_Enter() { }\nmotion Act_ModeCG() { }\nmotion Act_Exit() { }\n"
              "motion Act_ShowCGPage(int $Head = -1, int $Tail = -1) { }\n")}}},
      {"General/SaveLoad.dat",
       {{"SaveLoad.txt",
         text("class CPanel {\n\tmethod CPanel(int $number = -1, int $type = 0) { }\n}\n"
              "motion Start(bool $IsSave = false) {\n\tCreateNode(name = \"Title\");\n}\n"
              "motion Act_Enter() { }\nmotion Act_ShowPage() { }\nmotion Act_Exit() { }\n")}}},
  };
}

void WriteGame(const fs::path& data, const CGameArchives& game) {
  for (const auto& [archive, members] : game) {
    CPackWriter writer(5);
    for (const auto& [name, bytes] : members) writer.AddMember(name, bytes, true);
    fs::create_directories((data / archive).parent_path());
    WriteWhole(data / archive, writer.Build(fs::path(archive).filename().string()));
  }
}

// The game written into `data` with the damage done: to the member's text (cut after its first
// `mark` or that byte flipped, or the member left out) before packing, or to the archive after.
void WriteDamagedGame(const fs::path& data, CGameArchives game, const std::string& archive,
                      const char* member, EDamage damage, char mark) {
  if (member != nullptr) {
    auto& members = game.at(archive);
    const auto found = std::find_if(members.begin(), members.end(),
                                    [&](const auto& entry) { return entry.first == member; });
    ASSERT_NE(found, members.end()) << member;
    if (damage == EDamage::kMemberLeftOut) members.erase(found);
    if (damage == EDamage::kMemberCutInsideBody) found->second = CutAfterFirst(found->second, mark);
    if (damage == EDamage::kMemberBraceFlipped) found->second = FlipFirst(found->second, mark);
  }
  WriteGame(data, game);
  if (member == nullptr) Damage(data, archive, nullptr, damage);
}

}  // namespace

// The files the game screens read as the play goes on, each damaged in a small game: the scene
// list and a scene script (reached by "Start"), the voice table (read by the first game screen,
// the title), the play screen's layout (reached by "Start"), the save and load screen's (reached
// by "Load"), the gallery's layout and CG list (reached by "Gallery"), and the archives that hold
// them. Every run ends with the box of its failure and code 4, and the player's files keep their
// bytes, with nothing left beside them. The same game undamaged runs its frames cleanly on each
// order.
TEST(DamagedDataTest, GameScreensFilesEndWithTheirBoxAndLeaveThePlayersFiles) {
  struct SCase {
    const char* order;
    const char* archive;
    const char* member;
    EDamage damage;
    const char* caption;
    char mark = '{';
  };
  constexpr const char* kLoadError = "Velmora! - Load Error";
  constexpr const char* kSyntaxError = "Velmora! - Sintax Error";
  // A malformed line of a definition file.
  constexpr const char* kInternalError = "Velmora! - Internal Error";
  static constexpr SCase kCases[] = {
      {"Start", "System.dat", "Scene.ssc", EDamage::kMemberLeftOut, kLoadError},
      {"Start", "System.dat", "Scene.ssc", EDamage::kMemberCutInsideBody, kSyntaxError},
      {"Start", "System.dat", "Scene.ssc", EDamage::kMemberBraceFlipped, kSyntaxError},
      {"Start", "System.dat", "Voice.def", EDamage::kMemberLeftOut, kLoadError},
      {"Start", "System.dat", "Voice.def", EDamage::kMemberCutInsideBody, kInternalError, ','},
      {"Start", "System.dat", "Voice.def", EDamage::kMemberBraceFlipped, kInternalError, ','},
      {"Start", "Scenario.dat", nullptr, EDamage::kArchiveRemoved, kLoadError},
      {"Start", "Scenario.dat", nullptr, EDamage::kIndexEntriesFlipped, kLoadError},
      {"Start", "Scenario.dat", "prologue.txt", EDamage::kMemberLeftOut, kLoadError},
      {"Start", "Scenario.dat", "prologue.txt", EDamage::kMemberCutInsideBody, kSyntaxError},
      {"Start", "Scenario.dat", "prologue.txt", EDamage::kMemberBraceFlipped, kSyntaxError},
      {"Start", "General/Menu.dat", nullptr, EDamage::kArchiveRemoved, kLoadError},
      {"Start", "General/Menu.dat", nullptr, EDamage::kArchiveCutAfterIndex, kLoadError},
      {"Start", "General/Menu.dat", "Game.txt", EDamage::kMemberLeftOut, kLoadError},
      {"Start", "General/Menu.dat", "Game.txt", EDamage::kMemberCutInsideBody, kSyntaxError},
      {"Start", "General/Menu.dat", "Game.txt", EDamage::kMemberBraceFlipped, kSyntaxError},
      {"Load", "General/SaveLoad.dat", nullptr, EDamage::kArchiveRemoved, kLoadError},
      {"Load", "General/SaveLoad.dat", "SaveLoad.txt", EDamage::kMemberLeftOut, kLoadError},
      {"Load", "General/SaveLoad.dat", "SaveLoad.txt", EDamage::kMemberCutInsideBody, kSyntaxError},
      {"Load", "General/SaveLoad.dat", "SaveLoad.txt", EDamage::kMemberBraceFlipped, kSyntaxError},
      {"Gallery", "General/Gallery.dat", "Gallery.txt", EDamage::kMemberLeftOut, kLoadError},
      {"Gallery", "General/Gallery.dat", "Gallery.txt", EDamage::kMemberCutInsideBody,
       kSyntaxError},
      {"Gallery", "System.dat", "GalleryCG.def", EDamage::kMemberLeftOut, kLoadError},
      {"Gallery", "System.dat", "GalleryCG.def", EDamage::kMemberCutInsideBody, kInternalError,
       ','},
  };
  constexpr int kFrames = 90;

  test_support::CTemporaryFolder folder;
  const fs::path players = folder.Path() / "Players";
  for (const char* order : {"Gallery", "Load", "Start"}) {
    const fs::path clean = folder.Path() / order;
    WriteGame(clean, SmallGame(order));
    testing::internal::CaptureStderr();
    const SRun run = RunOn(clean, players, false, kFrames);
    const std::string errors = testing::internal::GetCapturedStderr();
    ASSERT_EQ(run.code, 0) << order << "\n" << errors << run.texts;
    ASSERT_EQ(run.captions, std::vector<std::string>()) << order;
  }
  WriteWhole(players / "Save001.dat", "a save of the game layer");
  const CFileBytes before = PlayerFiles(players);
  for (const char* file : {"Config.ini", "Share.dat", "Passage.dat", "Key.dat", "VLConfig.ini"})
    ASSERT_TRUE(before.count(file)) << file;

  for (const SCase& c : kCases) {
    const std::string what = std::string(c.order) + ": " + c.archive +
                             (c.member ? std::string(" ") + c.member : std::string()) + " " +
                             DamageName(c.damage);
    test_support::CTemporaryFolder place;
    const fs::path data = place.Path() / "Game";
    WriteDamagedGame(data, SmallGame(c.order), c.archive, c.member, c.damage, c.mark);
    const fs::path userData = place.Path() / "UserData";
    fs::copy(players, userData, fs::copy_options::recursive);
    testing::internal::CaptureStderr();
    const SRun run = RunOn(data, userData, false, kFrames);
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_EQ(run.code, 4) << what << "\n" << errors;
    ASSERT_FALSE(run.captions.empty()) << what;
    EXPECT_EQ(run.captions.front(), c.caption) << what;
    EXPECT_EQ(Differences(before, PlayerFiles(userData)), "") << what;
  }
}
