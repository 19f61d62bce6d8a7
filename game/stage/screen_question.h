#pragma once
// CScreenQuestion: the yes-or-no question a game screen asks over itself (the gallery before a
// replay, the save and load screen before a save, a load or a deletion, the play screen before it
// leaves the scene). It stands under the screen's root as a box, the question's look, holding the
// node "Back" of its two buttons "Yes" and "No". One rule answers every screen's question; the
// game screen base (CGameStage) applies it while the screen's GetOpenQuestion names one:
// - the keyboard keeps to its two buttons (CGameStage::PreMessageHook);
// - the inputs that leave answer No: a left click beside the box, the right button, a notch of
//   the wheel toward the player and the leaving keys (IsLeavingKey). A screen that turns input
//   into its key map's actions (the play screen) answers them by those actions instead;
// - asked by the keyboard, the keys' focus goes to its "No", away from the control that asked;
//   the question remembers that control (its asker), and answered No, where the asker stands
//   again, the asker is lit again and Tab goes on from it: whatever answered No when the keyboard
//   asked (a key, the right button, the wheel, a click beside the box), and when the keyboard
//   answered a question the pointer asked.
//
// The wheel: a notch toward the player answers No and is used up there, so that no control behind
// or on the question takes the same notch; a notch away from the player is the screen's.

#include <string>

class CDecor;
class CFocusNavigator;
class CStageShell;

// The keys that leave a game screen (the gallery, the save and load screen, the title's name
// window) or cancel what it is doing, and answer No to a question: BackSpace, Esc, Page Up, Page
// Down, End, Home, Insert, Delete, the Applications key and F1-F12.
bool IsLeavingKey(int virtualKey);

class CScreenQuestion {
 public:
  // box: the path of the question's box under the screen's root. byKeyMap: the screen answers
  // the leaving inputs by its key map's actions, not by the rule's own.
  explicit CScreenQuestion(const std::string& box, bool byKeyMap = false);

  const std::string& GetBox() const { return m_box; }
  // The node of the two buttons, and each button.
  const std::string& GetButtons() const { return m_buttons; }
  const std::string& GetYes() const { return m_yes; }
  const std::string& GetNo() const { return m_no; }
  bool IsAnsweredByKeyMap() const { return m_byKeyMap; }

  // The question is being asked, by the keyboard or not (keys): the control that has the keys'
  // focus is its asker (none when nothing has the focus).
  void RememberAsker(CFocusNavigator& navigator, bool keys);
  // The same with the asker named (the path of a control under the screen's root).
  void RememberAsker(const std::string& asker, bool keys);
  // Answered No: the asker is to be lit again where it stands again (relight), or forgotten.
  void AnsweredNo(bool relight);
  // Where the asker stands again: when it is to be lit again and the keyboard asked or answered
  // (keys), the keys' focus goes back to it; true when it did. Asked by the keyboard and answered
  // by the pointer, the keyboard has the player's place back (the shell's ResumeKeyOperation).
  // Either way nothing is left to light afterwards.
  bool RelightAsker(CFocusNavigator& navigator, CDecor* root, bool keys, CStageShell* shell);
  // Nothing is left to light (the screen went on elsewhere).
  void ForgetRelight() { m_relight.clear(); }

 private:
  std::string m_box;
  std::string m_buttons;
  std::string m_yes;
  std::string m_no;
  bool m_byKeyMap;
  std::string m_asker;
  bool m_askedByKeys = false;
  std::string m_relight;
};
