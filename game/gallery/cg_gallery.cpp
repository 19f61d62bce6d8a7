// The CG mode of the gallery: "System/GalleryCG.def" read into its entries, pages of twenty
// thumbnail panels, and the image view opened on the pictures of a chosen entry.

#include <memory>
#include <vector>

#include "decor/core/decor.h"
#include "decor/library/controls/button_ex.h"
#include "decor/library/image.h"
#include "game/gallery/gallery_stage.h"
#include "game/stage/game_screens.h"
#include "raster/surface.h"
#include "script/values/command_value.h"

namespace {

// Five columns and four rows of panels; the lower two rows stand 4 pixels further down.
constexpr int kColumns = 5;
constexpr int kRows = 4;
constexpr int kCgPanelsPerPage = kColumns * kRows;
constexpr int kFirstX = 120;
constexpr int kColumnStep = 140;
constexpr int kCgFirstY = 122;
constexpr int kCgRowStep = 113;
constexpr int kLowerRowsGap = 4;
// The thumbnail's place on its panel.
constexpr int kCgThumbX = -60;
constexpr int kCgThumbY = -45;
constexpr int kFirstTabIndex = 100;

}  // namespace

void CGalleryStage::LoadCGDefinition(const CFilePath& file) {
  // The reader empties the entries first; a fault in the file ends the program.
  m_cgUnlocked = ReadCGDefinition(file, *this, m_cgEntries);
}

void CGalleryStage::ShowCGPage(int page) {
  if (page < 0 || page >= kGalleryCGPages) return;
  m_record.cgPage = page;
  m_wheelCount = 0;
  LockPageButton(page);
  RemoveDecor("Panel*, Music*");
  ShowGridPanels(page * kCgPanelsPerPage, &CGalleryStage::CreateCGPanel);
  RunPageEntry("Act_ShowCGPage", page * kCgPanelsPerPage,
               page * kCgPanelsPerPage + kCgPanelsPerPage - 1);
}

void CGalleryStage::CreateCGPanel(int x, int y, int entry) {
  if (entry < 0 || entry >= static_cast<int>(m_cgEntries.size())) return;
  const CGalleryCGEntry& cg = m_cgEntries[static_cast<std::size_t>(entry)];
  AddGridPanel(x, y, entry, cg.unlocked, cg.thumbnail);
}

void CGalleryStage::AddGridPanel(int x, int y, int entry, bool unlocked,
                                 const CFilePath& thumbnail) {
  AddPanel("Panel" + std::to_string(entry), x, y, entry, unlocked,
           unlocked ? "CCGPanel" : "CDummyCGPanel", unlocked ? &thumbnail : nullptr, kCgThumbX,
           kCgThumbY);
}

void CGalleryStage::AddPanel(const std::string& name, int x, int y, int entry, bool unlocked,
                             const char* panelClass, const CFilePath* thumbnail, int thumbX,
                             int thumbY) {
  CCommandValue order("Panel");
  order.AddIntParam("number", entry);
  // A locked entry's panel takes no part in the keyboard focus.
  auto* panel = new CButtonEx(x, y, 0, GetScriptFile(), CCommandValue(panelClass), unlocked,
                              entry + kFirstTabIndex, order, CButtonExLooks(), std::string(), 0, 0);
  GetRootDecor()->AddChild(name, panel);
  panel->Start();
  if (thumbnail == nullptr) return;
  auto* thumb = new CImageBase(thumbX, thumbY, 0, *thumbnail, kBlendNormal, kSamplingBilinear);
  panel->AddChild("Thumb", thumb);
  thumb->Start();
  thumb->SetVisible(true, true);
}

void CGalleryStage::ShowGridPanels(int first, void (CGalleryStage::*create)(int, int, int)) {
  for (int row = 0; row < kRows; ++row) {
    for (int column = 0; column < kColumns; ++column) {
      (this->*create)(kFirstX + kColumnStep * column,
                      kCgFirstY + kCgRowStep * row + kLowerRowsGap * (row / 2),
                      first + row * kColumns + column);
    }
  }
}

void CGalleryStage::RunPageEntry(const char* name, int head, int tail) {
  CCommandValue entry(name);
  entry.AddIntParam("Head", head);
  entry.AddIntParam("Tail", tail);
  RunEntry(entry);
}

void CGalleryStage::ShowCG(int entry) {
  m_selectedCG = entry;
  if (entry < 0 || entry >= static_cast<int>(m_cgEntries.size())) return;
  const CGalleryCGEntry& cg = m_cgEntries[static_cast<std::size_t>(entry)];
  if (!cg.unlocked) return;
  SendDecorMessage("Panel" + std::to_string(entry), "ButtonPressLock");
  const std::vector<std::string> images = SplitGalleryList(cg.images);
  if (images.empty()) return;
  CCommandValue show("Act_ShowCG");
  show.AddStringParam("image", images.front());
  ChangeStateWithEntry(kStateCGView, show);
}

void CGalleryStage::HideCG() {
  OpenCGView(m_selectedCG);
  // The page comes back through "Act_HideCG" once the view has returned (OnReturned); without
  // a view, at once.
  if (m_cgViewOpen) return;
  CCommandValue hide("Act_HideCG");
  hide.AddIntParam("number", m_selectedCG);
  ForceStateWithEntry(kStateCG, hide);
}

void CGalleryStage::OpenCGView(int entry) {
  if (entry < 0 || entry >= static_cast<int>(m_cgEntries.size())) return;
  const CGalleryCGEntry& cg = m_cgEntries[static_cast<std::size_t>(entry)];
  if (!cg.unlocked) return;
  std::vector<CFilePath> pictures;
  for (const std::string& image : SplitGalleryList(cg.images)) pictures.emplace_back(image);
  RemoveDecor("CGImage");
  std::unique_ptr<CStageBase> view =
      GameScreens().imageView(CreateScreenSurface(), pictures, false);
  m_cgViewOpen = true;
  CallStage(std::move(view));
}
