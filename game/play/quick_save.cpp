#include "game/play/quick_save.h"

#include <cerrno>
#include <vector>

#include "decor/core/decor.h"
#include "decor/library/controls/button.h"
#include "decor/library/image.h"
#include "foundation/error_dialogs.h"
#include "foundation/file_system.h"
#include "game/data/play_data.h"
#include "game/data/save_definition.h"
#include "game/data/save_files.h"
#include "game/play/play_stage.h"
#include "game/stage/game_screens.h"
#include "raster/blit_kernels.h"
#include "raster/surface.h"

namespace {

constexpr int kQuickSaveFileId = 50043;
constexpr int kLineOldestNotRemoved = 659;
constexpr int kLineNotMoved = 676;
constexpr int kLineNotWritten = 690;
constexpr int kLineNotLoaded = 719;
constexpr int kQuickSaveLineSummary = 787;

// The new save before it takes its place, and the oldest one until it is no longer needed.
constexpr const char* kNewQuickSave = "UserData\\QuickNew.dat";
constexpr const char* kOldestQuickSave = "UserData\\QuickOld.dat";

// The quick menu's entries: three buttons 40 pixels apart, each with a 40 x 30 thumbnail.
constexpr int kPanelEntries = 3;
constexpr int kEntryStep = 40;
constexpr int kEntryTabBase = 200;
constexpr int kQuickThumbX = 15;
constexpr int kQuickThumbY = 5;
constexpr int kThumbWidth = 40;
constexpr int kThumbHeight = 30;
constexpr int kThumbOrder = 100;

constexpr const char* kQuickMiddle = "Menu/Quick/Middle";
constexpr const char* kSaveIcon = "Menu/Icon/SaveIcon";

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
    return false;
  };
  // A rotation a kill interrupted is finished first, so its new save is not written over.
  FinishQuickSaveRotation();
  // The new play is whole on the disk before any earlier save moves.
  if (const int code = play.Save(fresh); code != 0)
    return fail(kLineNotWritten, static_cast<unsigned>(code), QuickSaveFile(1));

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

// ---- The play screen's quick saves ----

bool CPlayStage::CanQuickSave() const {
  return !m_memoryMode && !PlayData().GetCurrent().title.empty();
}

bool CPlayStage::QuickSave() {
  if (!CanQuickSave()) return false;
  CPlayData& play = PlayData();
  MakeThumbnail(play.GetThumbnail(), kThumbnailWidth, kThumbnailHeight);
  CQuickSaveFailure failure;
  if (!WriteQuickSave(play, failure)) {
    ReportSaveError(kQuickSaveFileId, failure.line, failure.code, failure.file);
    SendDecorMessage(kSaveIcon, "#Lock");
    return false;
  }
  SendDecorMessage(kSaveIcon, "Save");
  return true;
}

bool CPlayStage::HasQuickSave() const {
  int number = 0;
  return !m_memoryMode && CollectQuickSaves(1, &number) > 0;
}

int CPlayStage::CountQuickSaves() const {
  int numbers[kPanelEntries];
  return CollectQuickSaves(kPanelEntries, numbers);
}

bool CPlayStage::LoadQuickSave(int position) {
  if (position < 0 || position >= kQuickSavesOffered) return false;
  int numbers[kQuickSavesOffered];
  if (CollectQuickSaves(kQuickSavesOffered, numbers) <= position) return false;
  const CFilePath file = QuickSaveFile(numbers[position]);
  // The live play changes only when the whole file was good and the flow can resume its scene.
  if (const int code = LoadResumablePlay(file); code != 0) {
    ReportDataError(kQuickSaveFileId, kLineNotLoaded, static_cast<unsigned>(code), file);
    return false;
  }
  return true;
}

void CPlayStage::BuildQuickPanel() {
  if (m_memoryMode) return;
  int numbers[kPanelEntries];
  const int count = CollectQuickSaves(kPanelEntries, numbers);
  CDecor* middle = GetRootDecor()->FindDescendant(kQuickMiddle);
  if (middle == nullptr) return;
  for (int k = 0; k < count; ++k) {
    const CFilePath file = QuickSaveFile(numbers[k]);
    CPlayData summary(false);
    if (const int code = summary.LoadSummary(file); code != 0) {
      // A damaged file is a gap in the menu; the entries after it keep their places.
      ReportDataError(kQuickSaveFileId, kQuickSaveLineSummary, static_cast<unsigned>(code), file);
      continue;
    }
    int type = 0;
    int month = 0;
    int day = 0;
    FindSaveDefinition(summary.GetCurrent().title, type, month, day);
    const CStoredTime& time = summary.GetSaveTime();
    CCommandValue entryClass("CQSaveData");
    entryClass.AddIntParam("GameType", type);
    entryClass.AddIntParam("GameMonth", month);
    entryClass.AddIntParam("GameDay", day);
    entryClass.AddIntParam("Number", k + 1);
    entryClass.AddIntParam("Year", time[5] + 1900);
    entryClass.AddIntParam("Month", time[4] + 1);
    entryClass.AddIntParam("Day", time[3]);
    entryClass.AddIntParam("Hour", time[2]);
    entryClass.AddIntParam("Min", time[1]);
    auto* entry =
        new CButton(0, kEntryStep * k, 0, m_layoutPath, entryClass, true, kEntryTabBase + k, 0, 0);
    middle->AddChild("Quick" + std::to_string(k), entry);
    entry->Start();
    entry->Appear();

    const CSurface& stored = summary.GetThumbnail();
    auto picture = std::make_unique<CSurface>();
    if (picture->Create(kThumbWidth, kThumbHeight) != CSurface::kOk) continue;
    if (stored.GetPixels() != nullptr) {
      BlitNormalScaled(*picture, CDoubleRect(0, 0, kThumbWidth, kThumbHeight), stored, nullptr,
                       nullptr);
    }
    auto* thumb = new CImageBase(kQuickThumbX, kQuickThumbY, kThumbOrder, CFilePath(), kBlendNormal,
                                 kSamplingNearest);
    entry->AddChild("Thumb", thumb);
    thumb->SetPicture(picture.release());
    thumb->SetVisible(true, false);
  }
}
