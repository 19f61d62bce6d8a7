/*
 * Maps mouse buttons, wheel turns and keys to action codes and stores that map in a small binary
 * file. An input message is turned into an index of the code array, directly for the mouse and
 * through GetAction for keys, and the code stored there is the answer. Load and Save share
 * Serialize, which runs in both directions and also accepts the shorter older layout.
 */
#include "game/data/key_map.h"

#include <cstring>

#include "decor/core/wheel_notches.h"
#include "foundation/exception.h"
#include "foundation/serial_stream.h"
#include "platform/window_messages.h"

namespace {

// Eight bytes without a closing NUL, so they are compared and written by size, not as a string.
constexpr char kMagic[8] = {'K', 'e', 'y', 'M', 'a', 'p', '_', '_'};
constexpr uint32_t kVersion = 100;

// Listed in the order of the input indexes: 6 mouse entries, 13 keys from index 6 and 12 function
// keys from index 19, 31 in all.
constexpr int32_t kDefaults[kKeyMapCount] = {
    2,  1,  7,  9,  20, 9,                             // buttons, wheel (old), toward, away
    2,  2,  5,  6,  9,  1,  13, 14, 7,  8, 3, 13, 14,  // Enter .. Applications
    18, 17, 12, 11, 21, 22, 15, 16, 10, 1, 1, 1,       // F1 .. F12
};

// The keys that answer their stored code, by virtual-key code.
struct MappedKey {
  int virtualKey;
  int index;
};
constexpr MappedKey kMappedKeys[] = {
    {platform::VK_RETURN, kKeyMapEnter},      {platform::VK_SPACE, kKeyMapSpace},
    {platform::VK_CONTROL, kKeyMapCtrl},      {platform::VK_SHIFT, kKeyMapShift},
    {platform::VK_PRIOR, kKeyMapPageUp},      {platform::VK_NEXT, kKeyMapPageDown},
    {platform::VK_HOME, kKeyMapHome},         {platform::VK_END, kKeyMapEnd},
    {platform::VK_INSERT, kKeyMapInsert},     {platform::VK_DELETE, kKeyMapDelete},
    {platform::VK_BACK, kKeyMapBackSpace},    {platform::VK_ESCAPE, kKeyMapEscape},
    {platform::VK_APPS, kKeyMapApplications},
};
constexpr int kFunctionKeys = 12;
// The keypad digit that is no cancel key (its 7).
constexpr int kKeypadSeven = platform::VK_NUMPAD0 + 7;

// The two wheel codes an older file's single wheel setting stands for.
struct WheelDerivation {
  int32_t wheel;
  int32_t away;
  int32_t toward;
};
// A wheel setting of 5 gives 5 away and 19 toward. The row for 9 gives the same pair as the
// defaults, 9 away and 20 toward.
constexpr WheelDerivation kWheelDerivations[] = {{5, 5, 19}, {6, 6, 3}, {9, 9, 20}};

}  // namespace

void CKeyMap::SetDefaults() { std::memcpy(codes, kDefaults, sizeof codes); }

int CKeyMap::GetAction(int virtualKey) const {
  for (const MappedKey& key : kMappedKeys) {
    if (key.virtualKey == virtualKey) return codes[key.index];
  }
  // The function keys have consecutive codes, so the index is computed: F5 is VK_F1 + 4 and reads
  // entry 23.
  if (virtualKey >= platform::VK_F1 && virtualKey < platform::VK_F1 + kFunctionKeys)
    return codes[kKeyMapF1 + virtualKey - platform::VK_F1];
  if (virtualKey >= platform::VK_NUMPAD0 && virtualKey <= platform::VK_NUMPAD0 + 9 &&
      virtualKey != kKeypadSeven)
    return kActionCancel;
  return kActionUnmapped;
}

void CKeyMap::Serialize(CSerialStream& stream) {
  for (int index = 0; index < kKeyMapCount; ++index) {
    // The two wheel directions go last, which makes an older file a plain prefix of a newer one:
    // 29 codes after the 12 header bytes end at byte 128, and the two extra codes bring it to 136.
    if (index == kKeyMapWheelToward || index == kKeyMapWheelAway) continue;
    stream.Transfer(codes[index]);
  }
  if (!stream.IsWriting() && stream.GetReadPosition() == stream.GetSize()) {
    // A wheel setting without a row in the table leaves both directions at kActionNone.
    codes[kKeyMapWheelAway] = codes[kKeyMapWheelToward] = kActionNone;
    for (const WheelDerivation& derivation : kWheelDerivations) {
      if (derivation.wheel == codes[kKeyMapWheel]) {
        codes[kKeyMapWheelAway] = derivation.away;
        codes[kKeyMapWheelToward] = derivation.toward;
      }
    }
    return;
  }
  // Away comes before toward in the file, the reverse of their indexes; swapping these lines would
  // exchange the two directions in existing files.
  stream.Transfer(codes[kKeyMapWheelAway]);
  stream.Transfer(codes[kKeyMapWheelToward]);
}

int CKeyMap::Load(const CFilePath& path) {
  CSerialStream stream(false);
  if (stream.LoadFromFile(path, true) != 0) return kKeyMapUnreadable;
  // Reading goes into a separate map that is copied over only at the end, so every early return
  // leaves this one untouched.
  CKeyMap loaded;
  try {
    char magic[sizeof kMagic];
    stream.TransferBytes(magic, sizeof magic);
    if (std::memcmp(magic, kMagic, sizeof kMagic) != 0) return kKeyMapWrongMagic;
    uint32_t version = 0;
    stream.Transfer(version);
    if (version != kVersion) return kKeyMapWrongVersion;
    loaded.Serialize(stream);
  } catch (const CException_IO&) {
    return kKeyMapTruncated;
  }
  *this = loaded;
  return 0;
}

int CKeyMap::Save(const CFilePath& path) const {
  CSerialStream stream(true);
  stream.WriteBytes(kMagic, sizeof kMagic);
  uint32_t version = kVersion;
  stream.Transfer(version);
  // Serialize is not const because it also reads, so a copy is what gets written.
  CKeyMap copy = *this;
  copy.Serialize(stream);
  return stream.SaveToFile(path);
}

CKeyMap& KeyMap() {
  static CKeyMap* keyMap = new CKeyMap;  // lives until the process ends
  return *keyMap;
}

int WheelNotches(platform::WPARAM wParam) {
  // The division drops the fraction toward zero: with 120 to a notch, a turn of 60 gives 0 and one
  // of -300 gives -2.
  return platform::SignedHiWord(wParam) / platform::WHEEL_DELTA;
}

int WheelNotches(platform::WPARAM wParam, int& remainder) {
  return WheelDeltaToNotches(platform::SignedHiWord(wParam), remainder);
}

int ActionCodeOfMessage(uint32_t message, platform::WPARAM wParam) {
  const CKeyMap& keys = KeyMap();
  switch (message) {
    case platform::WM_LBUTTONDOWN: return keys.codes[kKeyMapLeftButton];
    case platform::WM_RBUTTONDOWN: return keys.codes[kKeyMapRightButton];
    case platform::WM_MBUTTONDOWN: return keys.codes[kKeyMapMiddleButton];
    case platform::WM_MOUSEWHEEL: {
      const int notches = WheelNotches(wParam);
      if (notches < 0) return keys.codes[kKeyMapWheelToward];
      if (notches > 0) return keys.codes[kKeyMapWheelAway];
      return -1;
    }
    // A key without an action gives 0 here, which differs from the -1 of a message that is no
    // input.
    case platform::WM_KEY_PRESSED: return keys.GetAction(static_cast<int>(wParam));
    default: return -1;
  }
}
