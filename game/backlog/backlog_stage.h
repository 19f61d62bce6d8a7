#pragma once
// CBackLogStage: the message history. It shows every entry of the live play's message log
// (titles, sentences, speaker lines, borders) as the items of one StaticText "Log/Node" inside
// the layout's "Log", over a dimmed picture of the scene, and scrolls it entry by entry with the
// layout's Slider, its four paging buttons, the keys and the wheel. It opens on the newest entry
// and closes on the second step down past the end, on the right button or on a closing key, and
// returns to its caller with an empty result.
//
// The caller captures two pictures of the screen before the call: the screen as it was (shown
// above everything as "OldVision", for the layout's "Enter" entry to take away) and the
// backdrop ("BlendVision", under everything, with "General/BackLog/back.png" blended onto it).
//
// The layout script holds the entries "Main" (start), "Enter" and "Exit"; a decor "Log" whose
// size is the visible area; a Slider "Slider" with "Bar" and "Head" (and under "Head" the pieces
// "Normal/Middle", "Focus/Middle", "Down/Middle", "Normal/Bottom", "Focus/Bottom",
// "Down/Bottom", the Middle pieces stretched to the head's length and the Bottom ones placed
// under it); the buttons "Exit", "Before", "Next", "PageBefore" and "PageNext". The layout turns
// the buttons into slider moves and sends the command "Update" when the slider's value changes,
// and "Exit" to close.
//
// The log keeps with each entry the rectangle its items take (game/data/log_layout.h), so
// opening the history adds one item per entry and lays out only what the first screen shows.
// Its load warning (no "back.png") is reported at source-file id 50033.

#include <memory>
#include <string>
#include <vector>

#include "game/stage/game_stage.h"

class CStaticText;
class CSurface;

// The history's text node, `wrapWidth` wide (the width of "Log"): the log's item styles, the
// indent of continuation lines, and the characters that may not open a line (closing brackets
// and stops), one of which hangs past the edge while more carry the character before them on to
// the next line.
std::unique_ptr<CStaticText> MakeLogNode(int wrapWidth);

class CBackLogStage : public CGameStage {
 public:
  // The states of the screen.
  static constexpr int kStateBrowsing = 100;
  static constexpr int kStateEntering = 101;
  static constexpr int kStateLeaving = 102;

  // The layout script and the two 800 x 600 pictures (either may be null), taken over.
  CBackLogStage(const CFilePath& layoutScript, std::unique_ptr<CSurface> oldVision,
                std::unique_ptr<CSurface> newVision);
  ~CBackLogStage() override;

  // ---- CStage ----

  // The layout's start, the two pictures, the node of the log, the slider, the view on the last
  // index, the "Enter" entry on the way to browsing, and the items of the first screen laid out.
  void Start(CStageManager& manager) override;
  void Shutdown() override;
  // The frame's time (x 32 with Ctrl); away from the last index the count of steps past the end
  // starts again.
  void Update(unsigned elapsedMs) override;
  // While browsing: the right button, the wheel and the keys (their table is in the source).
  int PreMessageHook(platform::WindowHandle window, uint32_t message, platform::WPARAM wParam,
                     platform::LPARAM lParam) override;
  // While browsing: Enter, Shift and Space close the screen unless a control has the focus;
  // consumed either way.
  int PostMessageHook(platform::WindowHandle window, uint32_t message, platform::WPARAM wParam,
                      platform::LPARAM lParam) override;

  // ---- CGameStage ----

  // "Exit" leaves through the "Exit" entry; "Update" scrolls to the slider's value.
  void OnAction(const CCommandValue& command) override;
  // Browsing unlocks every decor under the root; leaving returns to the caller.
  void OnEnterState(int state) override;

  // ---- What the screen keeps, for its tests ----

  // The y inside the node of each shown entry's first line, then the total height.
  const std::vector<int>& GetEntryTops() const { return m_entryTops; }
  bool IsScrollable() const { return m_scrollable; }
  int GetTotalHeight() const { return m_totalHeight; }
  int GetLastIndex() const { return m_lastIndex; }
  int GetCurrentIndex() const { return m_currentIndex; }
  int GetEndPresses() const { return m_endPresses; }

 private:
  // The StaticText "Log/Node" with an item (or two) per entry, and the entry tops.
  void BuildLogNode();
  // The slider's range and head from the log's height against the visible one; the paging
  // buttons and the slider disabled when nothing scrolls.
  void SetupSlider();
  // Puts the entry of the index at the top of the view (at once, or with a 100 ms move) and
  // sets the paging buttons; an index past the entry tops moves nothing.
  void ScrollTo(int index, bool atOnce);
  // The slider's value to the current index.
  void SyncSlider();
  // Counts a step down at the last index; the second one presses "Exit".
  void StepPastEnd();
  // The key table of PreMessageHook; nonzero when the key is the screen's.
  int OnKeyPressed(int virtualKey);
  int OnKeyReleased(int virtualKey);

  std::unique_ptr<CSurface> m_oldVision;
  std::unique_ptr<CSurface> m_newVision;
  std::vector<int> m_entryTops;
  bool m_scrollable = false;
  int m_totalHeight = 0;
  int m_lastIndex = 0;
  int m_currentIndex = 0;
  int m_endPresses = 0;
  // The wheel's travel short of a whole notch.
  int m_wheelRemainder = 0;
};
