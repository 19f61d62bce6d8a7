#include "game/data/quick_save_files.h"

#include <cerrno>
#include <vector>

#include "foundation/error_dialogs.h"
#include "foundation/file_system.h"
#include "game/data/play_data.h"
#include "game/data/save_files.h"

namespace {

// The lines of the play screen's save-error box (file 50043) for each failing step.
constexpr int kLineOldestNotRemoved = 659;
constexpr int kLineNotMoved = 676;
constexpr int kLineNotWritten = 690;

// The new save before it takes its place, and the oldest one until it is no longer needed.
constexpr const char* kNewQuickSave = "UserData\\QuickNew.dat";
constexpr const char* kOldestQuickSave = "UserData\\QuickOld.dat";

}  // namespace

CFilePath QuickSaveFile(int number) { return GetSlotFileName(kNumberedSlotCount + number - 1); }

void FinishQuickSaveRotation() {
  const CFilePath fresh(kNewQuickSave);
  const CFilePath oldest(kOldestQuickSave);
  const CFilePath last = QuickSaveFile(kQuickSaveCount);
  if (!PlainFileExists(fresh)) {
    // The rotation ended, or was undone up to the oldest save: that one goes back where it was,
    // or is the copy the finished rotation dropped.
    if (PlainFileExists(oldest)) {
      if (!PlainFileExists(last)) RenameFile(oldest, last);
      DeletePlainFile(oldest);
    }
    return;
  }
  // The new save is whole (it is written before anything moves): the saves below the first free
  // number move one up, oldest first as the rotation moves them, and the new one becomes Quick01.
  int freeNumber = 1;
  while (freeNumber <= kQuickSaveCount && PlainFileExists(QuickSaveFile(freeNumber))) ++freeNumber;
  if (freeNumber > kQuickSaveCount) {
    // Twenty saves besides the new one: the oldest makes room, as the rotation's first step.
    freeNumber = kQuickSaveCount;
    DeletePlainFile(oldest);
    if (RenameFile(last, oldest) != 0) return;
  }
  for (int number = freeNumber - 1; number >= 1; --number) {
    if (RenameFile(QuickSaveFile(number), QuickSaveFile(number + 1)) != 0) return;
  }
  if (RenameFile(fresh, QuickSaveFile(1)) != 0) return;
  DeletePlainFile(oldest);
}

int CollectQuickSaves(int limit, int* numbers) {
  FinishQuickSaveRotation();
  int count = 0;
  for (int number = 1; number <= kQuickSavesOffered && count < limit; ++number) {
    if (PlainFileExists(QuickSaveFile(number))) numbers[count++] = number;
  }
  return count;
}

bool WriteQuickSave(CPlayData& play, CQuickSaveFailure& failure) {
  const CFilePath fresh(kNewQuickSave);
  const CFilePath oldest(kOldestQuickSave);
  const auto fail = [&](int line, unsigned code, const CFilePath& file) {
    failure.line = line;
    failure.code = code;
    failure.file = file;
    DeletePlainFile(fresh);
    // The new save's own name is no file of the player's: the caller's box names the one asked
    // for, and so does the run's end.
    ForgetFailedSave(fresh);
    return false;
  };
  // A rotation a kill interrupted is finished first, so its new save is not written over.
  FinishQuickSaveRotation();
  // The new play is whole on the disk before any earlier save moves. It is the player's Quick01:
  // a play too large for a save is refused under that name.
  if (const int code = play.Save(fresh, QuickSaveFile(1)); code != 0) {
    failure.tooLarge = code == kPlaySaveTooLarge;
    return fail(kLineNotWritten, static_cast<unsigned>(code), QuickSaveFile(1));
  }

  // A leftover of an interrupted rotation is an older copy of a save that was replaced since.
  if (PlainFileExists(oldest)) DeletePlainFile(oldest);
  const CFilePath last = QuickSaveFile(kQuickSaveCount);
  const bool hadOldest = PlainFileExists(last);
  if (hadOldest && RenameFile(last, oldest) != 0)
    return fail(kLineOldestNotRemoved, static_cast<unsigned>(errno), last);

  // Each save one number up, newest last; undone in the other order when a step fails.
  std::vector<int> moved;
  const auto undo = [&]() {
    for (auto it = moved.rbegin(); it != moved.rend(); ++it)
      RenameFile(QuickSaveFile(*it + 1), QuickSaveFile(*it));
    if (hadOldest) RenameFile(oldest, last);
  };
  for (int number = kQuickSaveCount - 1; number >= 1; --number) {
    const CFilePath from = QuickSaveFile(number);
    if (!PlainFileExists(from)) continue;
    if (RenameFile(from, QuickSaveFile(number + 1)) != 0) {
      const unsigned code = static_cast<unsigned>(errno);
      undo();
      return fail(kLineNotMoved, code, from);
    }
    moved.push_back(number);
  }
  if (RenameFile(fresh, QuickSaveFile(1)) != 0) {
    const unsigned code = static_cast<unsigned>(errno);
    undo();
    return fail(kLineNotMoved, code, QuickSaveFile(1));
  }
  if (hadOldest) DeletePlainFile(oldest);
  return true;
}
