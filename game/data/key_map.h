#pragma once
// Which game action each mouse button, wheel direction and key triggers: 31 action codes, one
// per input, kept in "UserData/Key.dat" ("KeyMap__", version 100, the codes as 32-bit integers).
// Files of the older layout end after the codes of the keys, before the two wheel directions,
// which are then derived from the single wheel setting they had.

#include <cstdint>

#include "platform/window_messages.h"

class CFilePath;
class CSerialStream;

// Indexes of the inputs.
enum : int {
  kKeyMapLeftButton = 0,
  kKeyMapMiddleButton = 1,
  kKeyMapRightButton = 2,
  kKeyMapWheel = 3,  // the older layout's single wheel setting; not used for input
  kKeyMapWheelToward = 4,
  kKeyMapWheelAway = 5,
  kKeyMapEnter = 6,
  kKeyMapSpace = 7,
  kKeyMapCtrl = 8,
  kKeyMapShift = 9,
  kKeyMapPageUp = 10,
  kKeyMapPageDown = 11,
  kKeyMapHome = 12,
  kKeyMapEnd = 13,
  kKeyMapInsert = 14,
  kKeyMapDelete = 15,
  kKeyMapBackSpace = 16,
  kKeyMapEscape = 17,
  kKeyMapApplications = 18,
  kKeyMapF1 = 19,  // to F12 at 30
  kKeyMapCount = 31,
};

// Action codes a key map gives.
enum : int {
  kActionUnmapped = 0,
  kActionNone = 1,
  kActionDecide = 2,
  kActionCancel = 3,
  kActionAuto = 5,
  kActionSkip = 6,
  kActionHideBalloon = 7,
  kActionHideFrame = 8,
  kActionHistory = 9,
  kActionEndGame = 10,
  kActionQuickSave = 11,
  kActionQuickLoad = 12,
  kActionMainMenu = 13,
  kActionQuickMenu = 14,
  kActionReturnToChoice = 15,
  kActionBackToTitle = 16,
  kActionSaveScreen = 17,
  kActionLoadScreen = 18,
  kActionAutoSlow = 19,
  kActionShortSkip = 20,
  kActionRestartScene = 21,
  kActionPreviousScene = 22,
  kActionAutoFastest = 23,
};

// Answers of Load besides 0.
constexpr int kKeyMapUnreadable = 1;
constexpr int kKeyMapWrongMagic = 2;
constexpr int kKeyMapWrongVersion = 3;
constexpr int kKeyMapTruncated = 4;  // ends before its codes do (other than the older layout)

class CKeyMap {
 public:
  CKeyMap() { SetDefaults(); }

  void SetDefaults();
  // The action of a virtual-key code: the stored code of a mapped key; 3 (cancel) for the keypad
  // digits but 7; 0 for every other key.
  int GetAction(int virtualKey) const;
  // The codes in the file's order, either direction. Reading a stream that ends where the older
  // layout ends derives the two wheel codes; one that ends anywhere else throws CException_IO.
  void Serialize(CSerialStream& stream);
  // 0, or one of the codes above; the map is unchanged unless 0.
  int Load(const CFilePath& path);
  // Writes the file through a temporary: 0, or CSerialStream::SaveToFile's code.
  int Save(const CFilePath& path) const;

  // The codes by input index, read and written directly (mouse entries, the settings dialog).
  int32_t codes[kKeyMapCount];

  bool operator==(const CKeyMap&) const = default;
};

// The program's one key map.
CKeyMap& KeyMap();

// The whole notches of a wheel message's turn: negative toward the player, positive away; a part
// of a notch (a fine-grained wheel) counts 0.
int WheelNotches(platform::WPARAM wParam);
// The same, with the parts of a notch carried in `remainder` from one message to the next of the
// same reader.
int WheelNotches(platform::WPARAM wParam, int& remainder);
// The program's key-map action code of an input message: a button press (the left, right and
// middle buttons read their entries), a whole wheel notch (toward the player or away), or a key
// press (the action of the key). -1 when the message is no such input.
int ActionCodeOfMessage(uint32_t message, platform::WPARAM wParam);

// "UserData\Key.dat".
inline constexpr const char* kKeyMapFile = "UserData\\Key.dat";
