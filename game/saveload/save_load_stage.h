#pragma once
// CSaveLoadStage: the screen on which the player saves the live play into a slot, loads a slot,
// and moves, copies or deletes save files. It runs the layout script
// "General/SaveLoad/SaveLoad.txt", shows four pages of twenty slot panels (three pages of
// numbered saves, the fourth of quick saves), the detail display of the slot under the pointer,
// and the confirmation questions the game configuration's caution flags ask for.
//
// The rules live here and the look in the script: every step is a state change whose entry the
// script runs ("Act_Enter", "Act_SaveCaution", ...), the panels are extended buttons of the
// script's class "CPanel" (ints "number" and "type", a child "Node" that receives the
// thumbnail "Thumb"), the detail display an object of its class "CDataDisplay", which may read the
// title of the scene its save was made in as the screen's value "SceneTitle". A panel disabled
// while the screen's value "PageRefused" is true belongs to a page that takes no press at all in
// the step, whatever its slots hold, and may look it. The script and
// its buttons send the screen the commands "Panel", "Page", "Focus", "UnFocus", "FileMove",
// "FileCopy", "FileDelete", "Cancel", "Exit", "Yes" and "No".
//
// A load never changes the live play unless it succeeds; every file operation is checked, and a
// failure shows the save-error box (source 50052) and leaves the files as they were. The page
// shown last is shown again the next time the screen opens.

#include <array>
#include <memory>
#include <string>

#include "game/saveload/save_slots.h"
#include "game/stage/game_stage.h"

class CSurface;

class CSaveLoadStage : public CGameStage {
 public:
  // The screen's states.
  static constexpr int kStateMain = 100;        // choose a slot, a page, a file command
  static constexpr int kStateDeletePick = 101;  // delete: choose a save
  static constexpr int kStateMovePick = 102;    // move: choose the save
  static constexpr int kStateMoveTarget = 103;  // move: choose an empty slot
  static constexpr int kStateCopyPick = 104;    // copy: choose the save
  static constexpr int kStateCopyTarget = 105;  // copy: choose an empty slot
  static constexpr int kStateDeleteAsk = 106;   // confirm deleting
  static constexpr int kStateLoadAsk = 107;     // confirm loading
  static constexpr int kStateSaveAsk = 108;     // confirm saving or overwriting
  static constexpr int kStateDelete = 109;
  static constexpr int kStateMove = 110;
  static constexpr int kStateCopy = 111;
  static constexpr int kStateSave = 112;
  static constexpr int kStateLoad = 113;
  static constexpr int kStateIdle = 114;  // at start
  static constexpr int kStateLeave = 115;

  // Which panels of the shown page are enabled.
  static constexpr int kPanelsNone = 1;
  static constexpr int kPanelsAll = 2;
  static constexpr int kPanelsSaved = 3;
  static constexpr int kPanelsEmpty = 4;
  static constexpr int kPanelsAllButQuick = 5;
  static constexpr int kPanelsSavedButQuick = 6;
  static constexpr int kPanelsEmptyButQuick = 7;

  // oldVision: the picture of the screen it covers (taken over), or null; saveMode: saving,
  // else loading.
  CSaveLoadStage(std::unique_ptr<CSurface> oldVision, bool saveMode);
  ~CSaveLoadStage() override;

  // The screen's start: "OldVision" (the covered picture, or white) at z 1000, the script's
  // "Start" with "IsSave", the current page, then state 100 through "Act_Enter".
  void Start(CStageManager& manager) override;
  void Update(unsigned elapsedMs) override { UpdateWithFastForward(elapsedMs); }
  void OnAction(const CCommandValue& command) override;
  // The right button, the wheel, the keys that leave or cancel and the digits 1-4 (pages) while
  // choosing; a question is the game screen's rule.
  int PreMessageHook(platform::WindowHandle window, uint32_t message, platform::WPARAM wParam,
                     platform::LPARAM lParam) override;
  // "Caution" while one of the questions is up.
  CScreenQuestion* GetOpenQuestion() override;
  void OnEnterState(int state) override;
  // "SceneTitle": the scene-start title of the displayed slot's save (empty without one);
  // "PageRefused": whether the panel mode leaves the page shown out whole (the quick page while
  // saving, or while a file command picks slots that cannot be quick saves).
  CVariant GetProperty(const std::string& name) override;

  bool IsSaveMode() const { return m_saveMode; }
  int GetPanelMode() const { return m_panelMode; }
  int GetDisplayedSlot() const { return m_displayedSlot; }
  int GetSelectedSlot() const { return m_selectedSlot; }
  int GetSourceSlot() const { return m_sourceSlot; }
  int GetDestinationSlot() const { return m_destinationSlot; }
  int GetWheelCount() const { return m_wheelCount; }
  // Enables the panels of the shown page that the mode names ("Enable" or "Disable" to each).
  // When the mode leaves the page out whole and the last one did not, or the other way round,
  // every panel is enabled first, so that each is disabled anew under "PageRefused" as it is.
  void SetPanelMode(int mode);

  // The page shown (0..3), kept in the run's state between openings of the screen.
  static int GetCurrentPage();

 private:
  // Shows the page (0..3): its twenty panels, built anew.
  void ShowPage(int page);
  // The slot's summary, read from its file when not read yet (a damaged summary is reported
  // and counts as read; a missing file is looked for again next time).
  CSaveSlot& GetSlot(int index);
  void CreatePanel(int x, int y, int index);
  // Reads the slot again and rebuilds its panel's thumbnail when the panel is shown.
  void RefreshPanel(int index);
  // "<panel>/Node/Thumb": the slot's thumbnail, or the placeholder picture of its type.
  void BuildThumbnail(int index);
  void ShowDataDisplay(int index);
  void HideDataDisplay();
  // The plate goes at once and shows nothing until a slot lights again in the main state: a file
  // command's prompt takes its place in the bar while the command picks its slots.
  void DropDataDisplay();
  // Back in the main state: a question's keyboard focus goes back to the slot it asked about, or
  // else the slot under the pointer lights (the screen opened or the question came up under a
  // resting pointer); the plate keeps only the details of the slot that is lit.
  void FollowTheLitPanel();
  // Panel mode 2, the panels released, then the mode.
  void ReleasePanels(int mode);

  void OnMainCommand(const std::string& name, int number);
  void OnSelectionCommand(const std::string& name, int number);
  void OnConfirmationCommand(const std::string& name);
  // "Panel" in state 100 while saving: asks first when the flags say so, else saves at once.
  void OnSavePanel(int index);
  // Writes the live play into the selected slot; a failure is reported at the line.
  void SaveSelected(int line);

  void DoSave();
  void DoLoad();
  // Moves or copies the source slot's file onto the destination slot.
  void DoTransfer(bool copy);
  void DoDelete();

  // The wheel's notches in a state that pages (main or selection): `leave` is pushed at the
  // fourth notch against the end of the pages, `pageMessage` goes to the page button turned to.
  int OnPagingWheel(int notches, const char* leave, const char* pageMessage);
  // A key of a state that pages: the digits switch pages, the leaving keys push `leave`.
  int OnPagingKey(int key, const char* leave);

  // The entry of the name with the one panel-name parameter ("target" or "from").
  static CCommandValue EntryWithPanel(const char* entry, const char* parameter, int index);
  // Changes to the state through the entry (no panel parameter).
  void ChangeWith(int state, const char* entry);

  std::unique_ptr<CSurface> m_oldVision;
  bool m_saveMode;
  int m_displayedSlot = -1;
  int m_selectedSlot = -1;
  int m_sourceSlot = -1;
  int m_destinationSlot = -1;
  int m_panelMode = kPanelsNone;
  bool m_pageRefused = false;
  std::unique_ptr<std::array<CSaveSlot, kSaveSlotCount>> m_slots;
  int m_wheelCount = 0;
  int m_wheelRemainder = 0;
  // The question before a save, a load or a deletion.
  CScreenQuestion m_question{kCautionBox};
};
