#pragma once
// CHideStage: lets the player look at the scene without its text, or without the whole frame of
// the play screen, and come back with any other input. The play screen draws three 800 x 600
// pictures of itself (as it was shown, with its texts hidden, with its frame hidden too) and calls
// this screen on top of itself; the pictures become the decors "Old" (front), "HideText" and
// "HideFrame" (back), and the screen cross-fades between them in 300 ms. Its layout script
// "General/Menu/Hide.txt" supplies the entry "Act_Exit", run on the way out.

#include <memory>

#include "game/stage/game_stage.h"

class CSurface;

class CHideStage : public CGameStage {
 public:
  // The states: only "HideFrame" shows, "HideText" shows over it, the screen leaves.
  static constexpr int kStateFrameHidden = 101;
  static constexpr int kStateTextHidden = 102;
  static constexpr int kStateLeaving = 103;

  // The three pictures (any may be null), taken over; textShown opens on the text-hidden picture.
  CHideStage(std::unique_ptr<CSurface> oldPicture, std::unique_ptr<CSurface> textHidden,
             std::unique_ptr<CSurface> frameHidden, bool textShown);
  ~CHideStage() override;

  // ---- CStage ----

  // The layout's start, a picture decor for each picture present, then state 102 or 101.
  void Start(CStageManager& manager) override;
  // The pictures no decor took over go with the stage's own shutdown.
  void Shutdown() override;
  void Update(unsigned elapsedMs) override { UpdateWithFastForward(elapsedMs); }
  // A copy with copies of the pictures (those the decors show, once started) and the flag.
  std::unique_ptr<CStageBase> Clone() const override;
  // In states 101 and 102 an input with a nonzero key-map action switches or leaves; anything
  // else goes to the stage's own hook.
  int PreMessageHook(platform::WindowHandle window, uint32_t message, platform::WPARAM wParam,
                     platform::LPARAM lParam) override;

  // ---- CScriptStage ----

  // The fades of "Old" and "HideText"; leaving returns to the caller with an empty result.
  void OnEnterState(int state) override;

  bool IsTextShown() const { return m_textShown; }

 private:
  // The action code of an input in the current state: the key map's, except the wheel (toward the
  // player 3, away 8 in state 102 only); -1 for any other message.
  int ActionCode(uint32_t message, platform::WPARAM wParam) const;
  // The picture the decor of that name shows, or the one still held.
  const CSurface* PictureOf(const char* name, const std::unique_ptr<CSurface>& held) const;

  std::unique_ptr<CSurface> m_oldPicture;
  std::unique_ptr<CSurface> m_textHidden;
  std::unique_ptr<CSurface> m_frameHidden;
  bool m_textShown;
};
