#pragma once
// The program velmora run whole and headless with a player's input: the steps a player takes at
// given frames on the demo's data, and the runs the program's tests make (with or without steps).

#include <functional>
#include <span>
#include <string>
#include <vector>

namespace demo_play {

// One thing the player does, before the messages of a frame are taken: brings the window to the
// front (as the window manager does once it is shown), moves the pointer, presses the left or the
// right button where the pointer stands (released a frame later), presses and releases a key,
// presses a key down or lets it up (a key held over frames), or turns the wheel.
enum class Act { Focus, Point, Click, RightClick, Key, KeyDown, KeyUp, Wheel };
struct PlayStep {
  int frame;
  Act act;
  int x = 0;  // Point: the point on the screen; the keys: the virtual key; Wheel: the notches,
              // positive away from the player
  int y = 0;
};

// The middles of the title's buttons (plates of 220 x 48 at x 480) and of the scene's choices.
inline constexpr int kStartX = 590;
inline constexpr int kStartY = 284;
inline constexpr int kQuitX = 590;
inline constexpr int kQuitY = 424;
inline constexpr int kYesX = 260;
inline constexpr int kYesY = 344;
inline constexpr int kNoX = 540;
inline constexpr int kNoY = 344;

// The start of the play: the window in front, the pointer on "Start" once the buttons stand, and
// a click on it, after which the title far-calls the scene.
inline constexpr PlayStep kPressStart[] = {
    {2, Act::Focus},
    {58, Act::Point, kStartX, kStartY},
    {60, Act::Click},
};

// Runs the program with message boxes recorded, not printed; afterRun sees the backend as the
// run left it, before a fresh one is installed.
int RunQuietly(const std::vector<std::string>& arguments, std::function<void(int)> beforeFrame = {},
               std::function<void()> afterInstall = {}, std::function<void()> afterRun = {});

// Runs the program with the steps' input given as a player would, each before its frame's
// messages are taken; a click's button goes up a frame after it went down. afterInstall runs
// once the program has installed the backend (a test keeps the frames' pictures from there).
int RunPlay(std::span<const PlayStep> steps, const std::vector<std::string>& arguments,
            std::function<void()> afterRun = {}, std::function<void()> afterInstall = {});

}  // namespace demo_play
