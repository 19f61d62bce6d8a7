#pragma once
// CGalleryStage: the game screen that shows what the player has unlocked, in three modes: event
// pictures (CG), music and scenes to replay. The title calls it; it returns to the title with an
// empty result. Its look is the layout script "General/Gallery/Gallery.txt" (start entry "Main");
// the rules live here.
//
// The screen reads its record "UserData/Gallery.dat" (the mode and the page of each mode last
// shown) and the three definition files at every start, and writes the record at every shutdown.
// It talks to the layout through:
// - entries: "Act_Enter", "Act_ModeCG", "Act_ModeMusic", "Act_ModeScene", "Act_Exit", and the CG
//   mode's "Act_ShowCGPage" ("Head", "Tail"), "Act_ShowCG" ("image") and "Act_HideCG" ("number");
// - buttons: "ModeCG", "ModeMusic", "ModeScene", "Page/1" ... "Page/9" and "Exit", whose commands
//   ("CG", "Music", "Scene", "Page" with "number", "Exit") come back to OnAction;
// - the music mode's "Act_ShowMusicPage" ("Head", "Tail"), its panels "Music<n>" of the classes
//   "CMusicPanel" and "CDummyMusicPanel", and "Control/Play" (told "UpdateCheck"),
//   "Control/Slider" and the 32 bars "Control/Equalizer/0" ... "31";
// - the scene mode's "Act_ShowScenePage" ("Head", "Tail"), "SelectPanel", "Act_SceneCaution",
//   "Act_ScenePlay", "Act_SceneCancel", "Act_SceneReturn" (the last three with "number") and the
//   question "Caution" with its buttons "Caution/Back/Yes" and "Caution/Back/No" (CScreenQuestion);
// - panels it builds itself, "Panel<n>" of the classes "CCGPanel" and "CDummyCGPanel", each a
//   button of the command "Panel" with its "number";
// - properties the layout reads with "GetStageValue": "RepeatMode", "IsPlayMusic", and the
//   "Total", "Valid" and "Rate" of each mode ("CGTotal", "MusicRate", ...).
//
// Input while a mode is shown: the right button and the keys Backspace, Escape, Page Up/Down,
// End, Home, Insert, Delete, Applications and F1-F12 push "Exit"; "1"-"9" (and the keypad's) push
// "Page/1"-"Page/9"; the wheel turns the pages, and past the first or last page (or with Shift)
// switches modes in the order CG, Scene, Music; four notches further out than the outermost
// mode leave the gallery.

#include <cstdint>
#include <string>
#include <vector>

#include "game/gallery/gallery_definitions.h"
#include "game/gallery/gallery_record.h"
#include "game/stage/game_stage.h"

class CStageSoundChannel;

class CGalleryStage : public CGameStage {
  // The benchmarks' way to the screen's own steps (the music's whole bar refresh), which the
  // screen keeps private.
  friend class CGalleryStagePeer;

 public:
  // The screen's states (0 and 1 are the script stage's own).
  static constexpr int kStateCG = 100;
  static constexpr int kStateMusic = 101;
  static constexpr int kStateScene = 102;
  static constexpr int kStateSceneCaution = 103;
  static constexpr int kStateSceneReplay = 104;
  static constexpr int kStateCGView = 105;
  static constexpr int kStateEntered = 106;
  static constexpr int kStateLeaving = 107;

  // The record and the layout script the screen uses.
  static constexpr const char* kRecordFile = "UserData\\Gallery.dat";
  static constexpr const char* kLayoutFile = "General\\Gallery\\Gallery.txt";
  static constexpr const char* kCGDefinitionFile = "System\\GalleryCG.def";
  static constexpr const char* kMusicDefinitionFile = "System\\GalleryMusic.def";
  static constexpr const char* kSceneDefinitionFile = "System\\GalleryScene.def";

  CGalleryStage();
  ~CGalleryStage() override;

  // ---- CStage ----

  // Start values, the record, the three definition files, the layout's "Main", the music, then
  // the state 106 through "Act_Enter" (which restores the saved mode).
  void Start(CStageManager& manager) override;
  // Writes the record (with the crash-safe write), then the stage's shutdown.
  void Shutdown() override;
  // The music's poll, the screen's time (x 32 with Ctrl), then in music mode its display.
  void Update(unsigned elapsedMs) override;
  // A stage this one called has returned: after a scene replay the gallery's music comes back.
  void OnReturned(CStageBase& self, const std::string& result) override;
  int PreMessageHook(platform::WindowHandle window, uint32_t message, platform::WPARAM wParam,
                     platform::LPARAM lParam) override;

  // ---- CGameStage ----

  void OnAction(const CCommandValue& command) override;
  void OnEnterState(int state) override;
  CVariant GetProperty(const std::string& name) override;
  // "Caution" while the scene mode asks before a replay.
  CScreenQuestion* GetOpenQuestion() override;
  // While the definition files are read at start, before the stage is attached to its manager,
  // the share variables are reached through the manager it is starting on.
  CVariable* FindGlobalVariable(const std::string& name) override;

  // ---- What the tests read ----

  int GetMode() const { return m_record.mode; }
  int GetShownMode() const { return m_shownMode; }
  int GetCGPage() const { return m_record.cgPage; }
  int GetMusicPage() const { return m_record.musicPage; }
  int GetScenePage() const { return m_record.scenePage; }
  int GetSelectedCG() const { return m_selectedCG; }
  int GetCurrentMusic() const { return m_currentMusic; }
  int GetWheelCount() const { return m_wheelCount; }
  const std::vector<CGalleryCGEntry>& GetCGEntries() const { return m_cgEntries; }
  int GetSelectedScene() const { return m_selectedScene; }
  int GetRepeatMode() const { return m_repeatMode; }
  // The level the equalizer bar (0-31) was last given.
  double GetBarLevel(int bar) const { return m_barLevels[bar]; }

 private:
  // ---- The screen (gallery_stage.cpp) ----

  // Shows the mode's page buttons and lock: mode = shown mode = n, the wheel count cleared.
  void SetMode(int mode);
  // "ButtonPush" to the button of mode n.
  void PushModeButton(int mode);
  // One mode back or on in the wheel's order CG, Scene, Music; nothing past either end.
  void PreviousMode();
  void NextMode();
  // State 106: the saved mode through its entry (forced).
  void RestoreMode();
  // Fades the gallery's own music, then state 107 through "Act_Exit".
  void Leave();
  // State 107: back to the caller with an empty result.
  void ReturnToCaller();
  // Input while a mode is shown; the hook's answer.
  int OnBrowseMessage(uint32_t message, platform::WPARAM wParam);
  // The wheel's notches while a mode is shown; the hook's answer.
  int OnWheel(int notches);
  // The current mode's page and page count.
  int CurrentPage() const;
  // "ButtonPressRelease" to every page button, then "ButtonPressLock" to the page's.
  void LockPageButton(int page);
  bool IsKeyHeld(int virtualKey) const;

  // ---- The CG mode (cg_gallery.cpp) ----

  void LoadCGDefinition(const CFilePath& file);
  // The page's twenty panels (pages 0-8; any other value does nothing).
  void ShowCGPage(int page);
  // The panel of entry n at (x, y): a "CCGPanel" with its thumbnail when unlocked, else a
  // "CDummyCGPanel"; nothing past the entries.
  void CreateCGPanel(int x, int y, int entry);
  // The panel of an entry under the root: a button of the command "Panel" with the entry's
  // number, of the layout's class, in the keyboard focus only when unlocked, with its "Thumb"
  // picture at (thumbX, thumbY) when a thumbnail is given.
  void AddPanel(const std::string& name, int x, int y, int entry, bool unlocked,
                const char* panelClass, const CFilePath* thumbnail, int thumbX, int thumbY);
  // The panel "Panel<n>" of the CG grid (the scene mode's too): a "CCGPanel" with the thumbnail
  // when unlocked, else a "CDummyCGPanel" without one.
  void AddGridPanel(int x, int y, int entry, bool unlocked, const CFilePath& thumbnail);
  // The panels of twenty entries from the first on the grid of five columns and four rows.
  void ShowGridPanels(int first, void (CGalleryStage::*create)(int, int, int));
  // Runs the page's entry with "Head" and "Tail", the first and last entry it may show.
  void RunPageEntry(const char* name, int head, int tail);
  // The "Panel" command: selects entry n and, when it is unlocked, goes to state 105 through
  // "Act_ShowCG".
  void ShowCG(int entry);
  // State 105: opens the view, then back to state 100 through "Act_HideCG" (forced).
  void HideCG();
  // Calls the image view on the entry's pictures over a snapshot of the screen.
  void OpenCGView(int entry);

  // ---- The music mode (music_gallery.cpp) ----

  void LoadMusicDefinition(const CFilePath& file);
  // The gallery's own music at start: a piece of the caller still playing goes on, else the
  // first piece plays; then the slider and the equalizer are set up. Without sound the position
  // slider "Control/Slider" is disabled.
  void StartMusic();
  // Leaving: the gallery's music fades out in 500 ms; the caller's piece (music 0) goes on
  // looping, its channel removed when it no longer plays.
  void LeaveMusic();
  // The page's eighteen panels in two columns of nine (pages 0-2; any other value does nothing),
  // then the bars and the mark of the piece playing.
  void ShowMusicPage(int page);
  // The panel "Music<n>" at (x, y): a "CMusicPanel" with the piece's title, or a
  // "CDummyMusicPanel" with the locked title; nothing past the entries.
  void CreateMusicPanel(int x, int y, int entry);
  // "CheckOn" to the piece's panel (the others "CheckOff") when it stands on the page shown.
  void MarkMusicPanel(int entry);
  // Plays an unlocked piece in channel 0 of the BGM group (volume 0.7, looping in repeat mode 2).
  void PlayMusic(int entry);
  // The position slider over the piece's length; the channel follows its own play cursor.
  void SetupMusicSlider();
  // Each frame in music mode: the slider follows the play cursor (the length once ended).
  void UpdatePositionSlider();
  // The music commands "MusicRepeat", "MusicPlay", "MusicBefore", "MusicNext", "MusicUpdate".
  void OnMusicCommand(const CCommandValue& command);
  void SeekMusic();
  void ToggleMusic();
  void PreviousMusic();
  void NextMusic();
  // Plays the piece and shows its page when another is shown.
  void PlayMusicOnItsPage(int entry);
  void CycleRepeatMode();
  // Every frame: a piece that ended starts the next (repeat mode 3) or refreshes the play button
  // (mode 1).
  void PollMusic();
  // "UpdateCheck" to "Control/Play".
  void UpdatePlayButton();
  // In music mode: the bars at each new tenth of a second, then the slider.
  void UpdateMusicDisplay();
  // The bars nearly empty at once.
  void SetupEqualizer();
  // The bars move in 100 ms to the spectrum of the 4096 frames at the play cursor.
  void RefreshEqualizer();
  // A pause holds every bar where its effect has brought it.
  void FreezeEqualizer();
  // Channel 0 of the BGM group, or null.
  CStageSoundChannel* GetMusicChannel();

  // ---- The scene mode (scene_gallery.cpp) ----

  void LoadSceneDefinition(const CFilePath& file);
  // The panels of entries 0-19 on the CG grid (page 0 only).
  void ShowScenePage(int page);
  void CreateScenePanel(int x, int y, int entry);
  // The "Panel" command: an unlocked scene is replayed, after the question when the
  // configuration asks it.
  void AskScenePlay(int entry);
  // State 104: the replay, then back to state 102 through "Act_SceneReturn" (forced).
  void PlayScene();
  // Calls a scene flow in memory mode on the entry's scene; false for no valid unlocked entry.
  bool StartSceneReplay(int entry);
  // The replay has returned: the scene page through "Act_SceneReturn" (forced).
  void ReturnFromSceneReplay();
  // State 103: "Yes" replays, "No" goes back (the question's rule answers No to the inputs that
  // leave).
  void OnCautionCommand(const CCommandValue& command);

  std::vector<CGalleryCGEntry> m_cgEntries;
  std::vector<CGalleryMusicEntry> m_musicEntries;
  std::vector<CGallerySceneEntry> m_sceneEntries;
  int m_cgUnlocked = 0;
  int m_musicUnlocked = 0;
  int m_sceneUnlocked = 0;
  int m_selectedCG = -1;
  int m_selectedScene = -1;
  int m_currentMusic = -1;
  // 1 play once, 2 repeat the piece, 3 play all in turn.
  int m_repeatMode = 2;
  double m_barLevels[32] = {};
  // The tenth of a second (clock / 100) of the last refresh of the bars; -1 none yet.
  std::int64_t m_shownTenth = -1;
  // The mode (1 CG, 2 music, 3 scene) and the page of each mode, as the record keeps them.
  CGalleryRecord m_record;
  // The mode whose page is on screen; -1 none.
  int m_shownMode = -1;
  // Notches counted at the outer end of the first or last mode.
  int m_wheelCount = 0;
  int m_wheelRemainder = 0;
  // The manager the stage is starting on, until it is attached.
  CStageManager* m_startingManager = nullptr;
  // The record is written at the first shutdown after a start.
  bool m_recordDue = false;
  // The image view is open over the CG page; its return brings the page back.
  bool m_cgViewOpen = false;
  // A scene replay is running; its return brings the scene page back.
  bool m_sceneReplayOpen = false;
  // The question before a replay.
  CScreenQuestion m_question{kCautionBox};
};
