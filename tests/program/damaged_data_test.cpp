// The program velmora on copies of the demo's packed data, damaged as a broken download or disk
// damages them: an archive missing, cut short or with its index garbled, a member left out, cut
// short or with a byte flipped; the scene the title far-calls after "Start" damaged so, reached by
// a click on "Start". Each run ends with the box that names the failure and a non-zero
// exit code, never a crash, a hang or a clean end, and the player's files in UserData are exactly
// as they were.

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
  kMemberCutInsideBody,  // a script cut just after the first '{'
  kMemberBraceFlipped,   // the first '{' of a script inverted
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

// The demo's archives copied into `data`: System.dat, Scenario.dat, Image.dat and every archive
// under General/ and Sound/.
void CopyDemoArchives(const fs::path& data) {
  fs::create_directories(data);
  for (const char* archive : {"System.dat", "Scenario.dat", "Image.dat"})
    fs::copy_file(kDemoData / archive, data / archive);
  for (const auto& entry : fs::recursive_directory_iterator(kDemoData / "General")) {
    if (!entry.is_regular_file() || entry.path().extension() != ".dat") continue;
    const fs::path to = data / fs::relative(entry.path(), kDemoData);
    fs::create_directories(to.parent_path());
    fs::copy_file(entry.path(), to);
  }
  for (const auto& entry : fs::recursive_directory_iterator(kDemoData / "Sound")) {
    if (!entry.is_regular_file() || entry.path().extension() != ".dat") continue;
    const fs::path to = data / fs::relative(entry.path(), kDemoData);
    fs::create_directories(to.parent_path());
    fs::copy_file(entry.path(), to);
  }
}

// Packs `archive` (a path below the data folder) again from the files the build packed, with
// member `member` changed by `change` (nullopt: left out), stored as the build stores it.
void RepackWith(const fs::path& data, const std::string& archive, const std::string& member,
                const std::function<std::optional<std::string>(std::string)>& change) {
  const fs::path folder = kPackedFolders / fs::path(archive).replace_extension();
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(folder))
    if (entry.is_regular_file()) files.push_back(entry.path());
  std::sort(files.begin(), files.end());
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

// The script with everything after its first '{' cut off, or with that brace's bits inverted.
std::string CutAfterFirstBrace(std::string script) {
  const size_t brace = script.find('{');
  return brace == std::string::npos ? script : script.substr(0, brace + 1);
}
std::string FlipFirstBrace(std::string script) {
  const size_t brace = script.find('{');
  if (brace != std::string::npos) script[brace] = static_cast<char>(~script[brace]);
  return script;
}

const char* DamageName(EDamage damage) {
  constexpr const char* kNames[] = {"removed",  "cut after its index", "index entries flipped",
                                    "left out", "cut inside its body", "brace flipped"};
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
};

// Runs the program headless on the data folder, its boxes recorded: for a few frames of the
// title, or far enough past a click on "Start" for the scene to have begun.
SRun RunOn(const fs::path& data, const fs::path& userData, bool pressStart = false) {
  platform::headless::CHeadlessPlatform& headless = platform::headless::InstallHeadless();
  SRun run;
  const std::span<const demo_play::PlayStep> steps =
      pressStart ? std::span(demo_play::kPressStart) : std::span<const demo_play::PlayStep>();
  run.code = demo_play::RunPlay(steps,
                                {"--data", data.string(), "--user-data", userData.string(),
                                 "--headless", "--frames", pressStart ? "200" : "30"},
                                [&] {
                                  for (const auto& box : headless.messageBoxes.Shown())
                                    run.captions.push_back(box.caption);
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
  // The question whether to reset the share variables, which a game without its declarations
  // reads as foreign: a run that no one watches ends there, keeping them.
  constexpr const char* kResetQuestion = "Velmora!";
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
      {"System.dat", "Data.def", EDamage::kMemberLeftOut, 4, kResetQuestion},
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
