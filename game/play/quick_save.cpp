// The play screen's quick saves: the quick save and quick load of the live play, and the quick
// menu's entries with their thumbnails, over the rotating files of game/data/quick_save_files.h.

#include <memory>

#include "decor/core/decor.h"
#include "decor/library/controls/button.h"
#include "decor/library/image.h"
#include "foundation/error_dialogs.h"
#include "game/data/pass_data.h"
#include "game/data/play_data.h"
#include "game/data/quick_save_files.h"
#include "game/data/save_definition.h"
#include "game/play/play_stage.h"
#include "game/stage/game_screens.h"
#include "raster/blit_kernels.h"
#include "raster/surface.h"

namespace {

constexpr int kQuickSaveFileId = 50043;
constexpr int kLineNotLoaded = 719;
constexpr int kLineSummaryUnreadable = 787;
constexpr int kLineSavePassData = 758;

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
    if (!failure.tooLarge)
      ReportSaveError(kQuickSaveFileId, failure.line, failure.code, failure.file);
    SendDecorMessage(kSaveIcon, "#Lock");
    return false;
  }
  // The rotation stands whole: a quick save that failed earlier, whichever of its files its box
  // named, is written now.
  for (int number = 1; number <= kQuickSaveCount; ++number) ForgetFailedSave(QuickSaveFile(number));
  // What was read up to the save counts as read at the next start, whatever ends this one.
  SavePassData(kQuickSaveFileId, kLineSavePassData);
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

int CPlayStage::FindQuickSave(int position) const {
  if (position < 0 || position >= kQuickSavesOffered) return 0;
  int numbers[kQuickSavesOffered];
  return CollectQuickSaves(kQuickSavesOffered, numbers) > position ? numbers[position] : 0;
}

std::unique_ptr<CPlayData> CPlayStage::ReadQuickSave(int number) const {
  const CFilePath file = QuickSaveFile(number);
  auto loaded = std::make_unique<CPlayData>(false);
  // Only a whole file whose scene the flow can resume is taken.
  if (const int code = ReadResumablePlay(file, *loaded); code != 0) {
    ReportDataError(kQuickSaveFileId, kLineNotLoaded, static_cast<unsigned>(code), file);
    return nullptr;
  }
  return loaded;
}

void CPlayStage::BuildQuickPanel() {
  m_quickMenuSaves.clear();
  if (m_memoryMode) return;
  int numbers[kPanelEntries];
  const int count = CollectQuickSaves(kPanelEntries, numbers);
  // An entry stands for the file it shows, whatever becomes of the others meanwhile.
  m_quickMenuSaves.assign(numbers, numbers + count);
  CDecor* middle = GetRootDecor()->FindDescendant(kQuickMiddle);
  if (middle == nullptr) return;
  for (int k = 0; k < count; ++k) {
    const CFilePath file = QuickSaveFile(numbers[k]);
    CPlayData summary(false);
    if (const int code = summary.LoadSummary(file); code != 0) {
      // A damaged file is a gap in the menu; the entries after it keep their places.
      ReportDataError(kQuickSaveFileId, kLineSummaryUnreadable, static_cast<unsigned>(code), file);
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
