#pragma once
// CTitleStage: the first screen of the game and the one it comes back to. It runs the layout
// script "General/Title/Title.txt" in two phases: an opening ("TitleLong" at the start of the
// program and after the end of the story, "TitleShort" when the player comes back from a game,
// the save and load screen or the gallery) that a mouse button, a whole notch of the wheel or a
// key press cuts short, then the title menu ("TitleMain"). The menu's buttons send the screen
// "Start" (a new play on the scene flow), "Load" (the save and load screen, loading), "Gallery"
// and "Exit" (the end of the program). While the menu's name window ("Names") is open, the right
// button and the leaving keys (IsLeavingKey: Esc, BackSpace, ...) send its object "Names/Close"
// the message "Close", and the script closes the window without a name, as those inputs leave the
// save and load screen and the gallery.

#include <string>

#include "game/stage/game_stage.h"

class CStageBase;

class CTitleStage : public CGameStage {
 public:
  // The phases of the screen.
  static constexpr int kPhaseConstructed = 0;
  static constexpr int kPhaseOpening = 1;
  static constexpr int kPhaseMenu = 2;

  // The layout script and its three entries.
  static constexpr const char* kLayoutFile = "General\\Title\\Title.txt";
  static constexpr const char* kLongOpening = "TitleLong";
  static constexpr const char* kShortOpening = "TitleShort";
  static constexpr const char* kMenuEntry = "TitleMain";
  // The menu's name window and the object in it that closes it without a name.
  static constexpr const char* kNameWindow = "Names";
  static constexpr const char* kNameWindowClose = "Names/Close";

  // longOpening: "TitleLong" as the opening, else "TitleShort".
  explicit CTitleStage(bool longOpening);

  // The script stage's start, then the opening.
  void Start(CStageManager& manager) override;
  // The screen's time (x 32 while Ctrl is held); an opening whose script has ended gives way to
  // the menu.
  void Update(unsigned elapsedMs) override;
  // "Start", "Load", "Gallery" and "Exit"; other commands do nothing.
  void OnAction(const CCommandValue& command) override;
  // A loaded game goes on in a new scene flow; any other return shows the short opening anew.
  void OnReturned(CStageBase& self, const std::string& result) override;
  // During the opening: a mouse button, a whole wheel notch or a key press skips to the menu
  // (a part of a notch is swallowed). During the menu, with the name window open: the right
  // button and the leaving keys close it.
  int PreMessageHook(platform::WindowHandle window, uint32_t message, platform::WPARAM wParam,
                     platform::LPARAM lParam) override;

  // Ends the script's wait and runs "TitleMain".
  void ShowMainMenu();

  bool HasLongOpening() const { return m_longOpening; }
  int GetPhase() const { return m_phase; }

 private:
  // Replaces the title with a scene flow on "System/Scene.ssc", which starts on the live play.
  void JumpToSceneFlow();

  bool m_longOpening;
  int m_phase = kPhaseConstructed;
};

// The title screen's row of the screens' table.
std::unique_ptr<CStageBase> MakeTitleStage(bool longOpening);
