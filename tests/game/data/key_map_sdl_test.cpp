// Every key the key map names, pressed on a real board: SDL's scan code through the SDL backend's
// table reaches the key map's action for that key.

#include <gtest/gtest.h>

#include "game/data/key_map.h"
#include "platform/sdl/sdl_keys.h"

// Chains two lookups, scan code to virtual key and virtual key to action, so a wrong entry in
// either one shows up as a wrong action. Left and right Ctrl, left and right Shift, and the two
// Enter keys must each merge into one action.
TEST(KeyMapFromSdl, EveryMappedKeyReachesItsAction) {
  CKeyMap map;
  // Distinct codes let an expected action name its slot: 119 for F1 is slot 19. As every stored
  // code is at least 100, the 3 of the keypad digits and the 0 of unmapped keys cannot have been
  // read from a slot.
  for (int index = 0; index < kKeyMapCount; ++index) map.codes[index] = 100 + index;
  const struct {
    SDL_Scancode scancode;
    int action;
  } kCases[] = {
      {SDL_SCANCODE_RETURN, 106},      {SDL_SCANCODE_KP_ENTER, 106},  {SDL_SCANCODE_SPACE, 107},
      {SDL_SCANCODE_LCTRL, 108},       {SDL_SCANCODE_RCTRL, 108},     {SDL_SCANCODE_LSHIFT, 109},
      {SDL_SCANCODE_RSHIFT, 109},      {SDL_SCANCODE_PAGEUP, 110},    {SDL_SCANCODE_PAGEDOWN, 111},
      {SDL_SCANCODE_HOME, 112},        {SDL_SCANCODE_END, 113},       {SDL_SCANCODE_INSERT, 114},
      {SDL_SCANCODE_DELETE, 115},      {SDL_SCANCODE_BACKSPACE, 116}, {SDL_SCANCODE_ESCAPE, 117},
      {SDL_SCANCODE_APPLICATION, 118}, {SDL_SCANCODE_F1, 119},        {SDL_SCANCODE_F2, 120},
      {SDL_SCANCODE_F3, 121},          {SDL_SCANCODE_F4, 122},        {SDL_SCANCODE_F5, 123},
      {SDL_SCANCODE_F6, 124},          {SDL_SCANCODE_F7, 125},        {SDL_SCANCODE_F8, 126},
      {SDL_SCANCODE_F9, 127},          {SDL_SCANCODE_F10, 128},       {SDL_SCANCODE_F11, 129},
      {SDL_SCANCODE_F12, 130},         {SDL_SCANCODE_KP_0, 3},        {SDL_SCANCODE_KP_1, 3},
      {SDL_SCANCODE_KP_2, 3},          {SDL_SCANCODE_KP_3, 3},        {SDL_SCANCODE_KP_4, 3},
      {SDL_SCANCODE_KP_5, 3},          {SDL_SCANCODE_KP_6, 3},        {SDL_SCANCODE_KP_7, 0},
      {SDL_SCANCODE_KP_8, 3},          {SDL_SCANCODE_KP_9, 3},        {SDL_SCANCODE_A, 0},
      {SDL_SCANCODE_TAB, 0},
  };
  for (const auto& test : kCases) {
    // Several rows share an action, so a failure also prints SDL's key name to tell them apart.
    EXPECT_EQ(map.GetAction(platform::sdl::VirtualKeyFromScancode(test.scancode)), test.action)
        << SDL_GetScancodeName(test.scancode);
  }
}
