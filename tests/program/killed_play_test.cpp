// The player's files when the program is killed (SIGKILL, no handler runs) in the middle of the
// recorded play: at the moments that matter, inside the writes of the player's files, each file
// is as it was or as newly written, never cut, and the next start reads every one without a
// question. The program runs in child processes of the test: one plays the record through and
// marks every flush of a written file (the flush of a file's new bytes before it takes the old
// one's place, then the flush of the folder after), more are killed at those flushes: in the
// first write of each of the player's files, before and after its rename in turn. (The later
// writes of the play go through the same writer again: a kill there proves nothing more and
// costs a longer replay.)

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "app/data_definitions.h"
#include "app/shared_data.h"
#include "app/system_config.h"
#include "foundation/file_path.h"
#include "foundation/os_folders.h"
#include "game/data/game_config.h"
#include "game/data/key_map.h"
#include "game/data/pass_data.h"
#include "game/data/play_data.h"
#include "game/gallery/gallery_record.h"
#include "platform/headless/headless_platform.h"
#include "program/program.h"
#include "tests/support/temporary_folder.h"

namespace fs = std::filesystem;

namespace {

// What a flush is about to make durable: a file's bytes or a folder's entries.
enum class EFlush : char { kFile = 'f', kFolder = 'd' };

// Called by every flush of the process while set, before the flush itself, with the flushed
// descriptor.
std::function<void(EFlush, int)> g_onFlush;
// Called before the messages of each frame of a child's run while set.
std::function<void(int)> g_onFrame;

}  // namespace

// The C library's flush as the program calls it, seen by the test first: every write of the
// player's files ends with one (the file's bytes, then its folder's entries after the rename).
extern "C" int fsync(int descriptor) {
  if (g_onFlush) {
    struct stat status {};
    if (fstat(descriptor, &status) == 0)
      g_onFlush(S_ISDIR(status.st_mode) ? EFlush::kFolder : EFlush::kFile, descriptor);
  }
  return static_cast<int>(syscall(SYS_fsync, descriptor));
}

namespace {

const std::string kDemoData = VELMORA_DEMO_DATA;
const std::string kRecordedPlay =
    std::string(VELMORA_TEST_SOURCE_DIR) + "/program/goldens/demo_run.rec";

std::string ReadWhole(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A name the writer of a file gives its temporary: the file's name, ".tmp-" and six characters.
bool IsTemporary(const std::string& name) { return name.find(".tmp-") != std::string::npos; }

// The kind of file an open descriptor writes: its name without its temporary's ending and
// without digits (every slot's save is one kind).
std::string WrittenKind(int descriptor) {
  std::error_code failed;
  std::string name =
      fs::read_symlink("/proc/self/fd/" + std::to_string(descriptor), failed).filename().string();
  name.erase(std::min(name.size(), name.find(".tmp-")));
  std::erase_if(name, [](char c) { return c >= '0' && c <= '9'; });
  return name;
}

// The player's files of a UserData folder with their bytes: every file but the temporaries and
// the diagnosis report the start writes afresh ("Info.txt").
using CFileBytes = std::map<std::string, std::string>;
CFileBytes PlayerFiles(const fs::path& userData) {
  CFileBytes files;
  for (const auto& entry : fs::directory_iterator(userData)) {
    const std::string name = entry.path().filename().string();
    if (name != "Info.txt" && !IsTemporary(name)) files[name] = ReadWhole(entry.path());
  }
  return files;
}

void SaveSnapshot(const CFileBytes& files, const fs::path& folder) {
  fs::create_directories(folder);
  for (const auto& [name, bytes] : files) std::ofstream(folder / name, std::ios::binary) << bytes;
}

// Starts the program in a child process; `inChild` runs there first. The child's id, or -1. A
// start that must ask nothing ends with 99 when it showed a box; a replay's boxes (the exit
// question of the play's "Exit") are the record's to answer.
pid_t StartChild(const std::vector<std::string>& arguments, const std::function<void()>& inChild,
                 bool mustAskNothing = false) {
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child == 0) {
    // The replay's line a frame is not the test's output.
    if (std::freopen("/dev/null", "w", stdout) == nullptr) _exit(98);
    if (inChild) inChild();
    CProgramHooks hooks;
    hooks.consoleBoxes = false;
    hooks.beforeFrame = g_onFrame;
    platform::headless::CHeadlessPlatform& headless = platform::headless::InstallHeadless();
    int code = RunVelmora(arguments, hooks);
    if (mustAskNothing && code == 0 && !headless.messageBoxes.Shown().empty()) code = 99;
    g_onFlush = nullptr;
    _exit(code);
  }
  return child;
}

// The child's exit code, or 128 + the signal that ended it; -1 when there is no such child.
int WaitForChild(pid_t child) {
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child) return -1;
  return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
}

int RunInChild(const std::vector<std::string>& arguments, const std::function<void()>& inChild,
               bool mustAskNothing = false) {
  return WaitForChild(StartChild(arguments, inChild, mustAskNothing));
}

std::vector<std::string> ReplayArguments(const fs::path& userData) {
  return {"--data", kDemoData, "--user-data", userData.string(), "--replay", kRecordedPlay};
}

// The names of the files of the folder that were written in place (not as a temporary renamed
// over the file), from the watch's events.
std::vector<std::string> WrittenInPlace(int watch) {
  std::vector<std::string> names;
  alignas(inotify_event) char buffer[4096];
  for (ssize_t n; (n = read(watch, buffer, sizeof buffer)) > 0;) {
    for (ssize_t at = 0; at < n;) {
      const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
      const std::string name = event->len > 0 ? event->name : "";
      if (!name.empty() && name != "Info.txt" && !IsTemporary(name) &&
          std::find(names.begin(), names.end(), name) == names.end())
        names.push_back(name);
      at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
    }
  }
  return names;
}

// The result of the file's own reader: 0 when it reads the file whole.
int LoadWithItsReader(const std::string& name, const fs::path& file) {
  const CFilePath path(file.string());
  if (name == "Config.ini") return CSystemConfig().Load(path);
  if (name == "VLConfig.ini") return CGameConfig().Load(path);
  if (name == "Key.dat") return CKeyMap().Load(path);
  if (name == "Passage.dat") return CPassData().Load(path);
  if (name == "Share.dat") return CSharedData().Load(path);
  if (name == "Gallery.dat") {
    CGalleryRecord record;
    return ReadGalleryData(path, record);
  }
  if ((name.starts_with("Play") || name.starts_with("Quick")) && name.ends_with(".dat"))
    return CPlayData(false).Load(path);
  return -1;  // no file of the player's
}

}  // namespace

// The recorded play killed at ten of its writes, half before and half after a rename: every
// player file then is the one an uninterrupted play held at that moment, each reads whole with its
// own reader, no file was ever written in place, and the next start asks nothing, leaves no
// temporary behind and ends cleanly.
TEST(KilledPlayTest, PlayersFilesStayWholeThroughAKill) {
  test_support::CTemporaryFolder folder;
  // The readers of the share variables and the saves take the demo's declarations.
  SetBaseDirectory(InternalFolderOf(kDemoData + "/"));
  DataDefinitions().Load(CFilePath("System\\Data.def"));

  // The play through, with the player's files as they stand at each flush.
  const fs::path reference = folder.Path() / "Reference";
  fs::create_directories(reference);
  const int watch = inotify_init1(IN_NONBLOCK);
  ASSERT_GE(watch, 0);
  // A write in place (a truncation too) changes the file under its own name; a temporary is
  // written under its own, and its last close may come after the rename.
  inotify_add_watch(watch, reference.c_str(), IN_MODIFY);
  const fs::path snapshots = folder.Path() / "Snapshots";
  // Each flush as a line: its kind, the kind of file written (for a folder's, the file whose
  // rename it makes durable) and, for a flush the plays below are killed at, a mark. Those are
  // the first write of each kind of file: on its file's flush (before its rename) and on its
  // folder's (after it) in turn; the player's files are kept as they stand there.
  const std::string flushesFile = (folder.Path() / "flushes.txt").string();
  ASSERT_EQ(
      RunInChild(
          ReplayArguments(reference),
          [&] {
            g_onFlush = [&, count = 0, file = std::string(), killedIn = std::vector<std::string>()](
                            EFlush flush, int descriptor) mutable {
              ++count;
              if (flush == EFlush::kFile) file = WrittenKind(descriptor);
              const EFlush killedAt = killedIn.size() % 2 == 0 ? EFlush::kFile : EFlush::kFolder;
              const bool killed =
                  flush == killedAt && std::count(killedIn.begin(), killedIn.end(), file) == 0;
              if (killed) {
                killedIn.push_back(file);
                SaveSnapshot(PlayerFiles(reference), snapshots / std::to_string(count));
              }
              std::ofstream(flushesFile, std::ios::app)
                  << static_cast<char>(flush) << (killed ? '*' : ' ') << file << '\n';
            };
          }),
      0)
      << "the recorded play replays to its record";
  EXPECT_EQ(WrittenInPlace(watch), std::vector<std::string>()) << "files written in place";
  close(watch);
  std::string flushes;
  std::vector<std::string> flushedFiles;
  std::vector<size_t> points;
  {
    std::ifstream lines(flushesFile);
    for (std::string line; std::getline(lines, line);) {
      flushes += line.front();
      flushedFiles.push_back(line.substr(2));
      if (line[1] == '*') points.push_back(flushes.size());
    }
  }
  // The play writes at least the saves, the already-read record, the shared data, the gallery
  // and the settings.
  ASSERT_GE(points.size(), size_t{6}) << flushes;

  // The killed plays run side by side, a few at a time.
  constexpr size_t kAtOnce = 5;
  std::map<size_t, int> endings;
  for (size_t first = 0; first < points.size(); first += kAtOnce) {
    std::vector<std::pair<size_t, pid_t>> children;
    for (size_t i = first; i < std::min(points.size(), first + kAtOnce); ++i) {
      const size_t point = points[i];
      const fs::path userData = folder.Path() / ("Killed" + std::to_string(point));
      fs::create_directories(userData);
      children.emplace_back(point, StartChild(ReplayArguments(userData), [point] {
                              g_onFlush = [point, count = size_t{0}](EFlush, int) mutable {
                                if (++count == point) kill(getpid(), SIGKILL);
                              };
                            }));
    }
    for (const auto& [point, child] : children) endings[point] = WaitForChild(child);
  }

  for (const size_t point : points) {
    SCOPED_TRACE("killed at flush " + std::to_string(point) + " of " +
                 std::to_string(flushes.size()) + " (" + flushes[point - 1] + ", " +
                 flushedFiles[point - 1] + ")");
    const fs::path userData = folder.Path() / ("Killed" + std::to_string(point));
    EXPECT_EQ(endings[point], 128 + SIGKILL);
    const CFileBytes killed = PlayerFiles(userData);
    CFileBytes expected;
    const fs::path snapshot = snapshots / std::to_string(point);
    if (fs::exists(snapshot)) expected = PlayerFiles(snapshot);
    EXPECT_EQ(killed.size(), expected.size());
    for (const auto& [name, bytes] : killed) {
      EXPECT_TRUE(expected.count(name) && expected.at(name) == bytes) << name;
      EXPECT_EQ(LoadWithItsReader(name, userData / name), 0) << name;
    }

    // The next start: a few frames of the title without a question, ending cleanly.
    EXPECT_EQ(RunInChild({"--data", kDemoData, "--user-data", userData.string(), "--headless",
                          "--frames", "30"},
                         {}, true),
              0);
    for (const auto& entry : fs::directory_iterator(userData))
      EXPECT_FALSE(IsTemporary(entry.path().filename().string())) << entry.path();
  }
}

// The recorded play killed on the title after its second ending, which it read on from a save made
// in its second route: the already-read record the next start finds is the whole one the play held
// on the title, written as the ending gave way to it, the lines read after the save among it.
TEST(KilledPlayTest, PassDataOfTheTitleOutlivesAKill) {
  // The slot save of the second route, and a frame on the title after the second ending.
  constexpr int kKillFrame = 4300;
  test_support::CTemporaryFolder folder;
  const fs::path userData = folder.Path() / "UserData";
  const fs::path atSave = folder.Path() / "ReadAtSave.dat";
  const fs::path atKill = folder.Path() / "ReadAtKill.dat";
  fs::create_directories(userData);
  const int ending = RunInChild(ReplayArguments(userData), [&] {
    g_onFrame = [&, saved = false](int frame) mutable {
      // The frame after the slot's file appears: the record as the save left it.
      if (!saved && fs::exists(userData / "Play0001.dat")) {
        saved = true;
        CPassData copy = PassData();
        copy.Save(CFilePath(atSave.string()));
      }
      if (frame == kKillFrame) {
        CPassData copy = PassData();
        copy.Save(CFilePath(atKill.string()));
        kill(getpid(), SIGKILL);
      }
    };
  });
  ASSERT_EQ(ending, 128 + SIGKILL);
  CPassData readAtSave;
  ASSERT_EQ(readAtSave.Load(CFilePath(atSave.string())), 0) << "the play made no slot save";
  CPassData readAtKill;
  ASSERT_EQ(readAtKill.Load(CFilePath(atKill.string())), 0);
  ASSERT_FALSE(readAtKill == readAtSave) << "the play read nothing after its save";
  CPassData kept;
  ASSERT_EQ(kept.Load(CFilePath((userData / "Passage.dat").string())), 0)
      << "no already-read record outlived the kill";
  EXPECT_TRUE(kept == readAtKill)
      << "the record on the disk is not the one the play held on the title";
}
