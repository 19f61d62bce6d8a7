#pragma once
// What the player journeys need: a UserData folder as a finished play of the demo leaves it (the
// recorded full play replayed headless into an empty folder: both endings seen, their pictures,
// music and scenes unlocked in the gallery), the game started in its real window on a folder and
// waited for until its title stands, and the picture read back, compared by area and kept as a
// PNG for a person to look at. The journeys run under tests/app/display/run_display_test.sh
// (Xvfb with openbox) on the real clock, pressing as a person does: the pointer moved to a
// point before its button goes down, a click held display_test::kClickHoldMs and a key
// display_test::kKeyHoldMs.

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "raster/geometry.h"
#include "raster/surface.h"
#include "tests/program/display/x_window_harness.h"

namespace journey {

inline constexpr const char* kTitle = "Velmora!";
// The title's 3D stage, where the gem turns with the real clock.
inline constexpr CIntRect kGem{40, 150, 360, 470};

// The play screen's wait icon, beside the message window's line.
inline constexpr CIntRect kWaitIcon{744, 528, 768, 552};

// Fills `userData`, which must be empty or missing, with the files the recorded full play
// (tests/program/goldens/demo_run.rec) leaves when replayed headless (replayed once for the test
// program); empty when it ended as its record did, else why not.
std::string PrepareFinishedPlay(const std::string& userData);

// Whether the play screen's wait icon stands whole in the picture: the line is typed out and
// waits for the player (the icon fades in then, and out as the player goes on).
bool WaitIconShown(const CSurface& picture);

// How many pixels of the area differ between two pictures of the same size (alpha not compared).
int DifferentPixels(const CSurface& a, const CSurface& b, const CIntRect& area);
// The mean of the area's red, green and blue bytes (0-255).
double MeanLevel(const CSurface& picture, const CIntRect& area);

// The game in its real window on a UserData folder; ended by the session's end (SIGTERM) when
// the object goes while it still runs.
class CGameWindow {
 public:
  // `more` are arguments after --data and --user-data.
  explicit CGameWindow(const std::string& userData, const std::vector<std::string>& more = {});
  ~CGameWindow();
  CGameWindow(const CGameWindow&) = delete;
  CGameWindow& operator=(const CGameWindow&) = delete;

  // Waits for the window and for the title to stand still (but for the gem) with the pointer
  // parked aside; empty when it did, else why not.
  std::string WaitForTitle();

  // The window's picture now; false when it cannot be read.
  bool Shot(CSurface& out);
  // Keeps the window's picture as a PNG named `name` (".png" added) in the folder that
  // VELMORA_JOURNEY_SHOTS names, when it is set; true when nothing was asked or it was kept.
  bool Keep(const std::string& name);
  // Reads the picture every 50 ms until `test` holds for it, up to `patience`; false when it
  // never held (the last picture read stays in `last`, when given).
  bool WaitFor(const std::function<bool(const CSurface&)>& test,
               std::chrono::milliseconds patience, CSurface* last = nullptr);
  // Waits until the area of the picture stays the same for `still` (read every 50 ms), up to
  // `patience`; the picture it stood as goes to `out`, when given.
  bool WaitForStill(const CIntRect& area, std::chrono::milliseconds still,
                    std::chrono::milliseconds patience, CSurface* out = nullptr);

  // Moves the pointer there with real motion (a few steps from where it is), then clicks, held
  // as a person holds it.
  bool Click(int x, int y, unsigned button = 1);
  // Moves the pointer there in a few steps from where it is, as a hand moves a mouse.
  bool MoveTo(int x, int y);
  // Sweeps the pointer from where it is to the picture's (x, y) in `motions` motions along the
  // line, 50 ms apart, the last one at the point: with one, it jumps there at once, as a mouse
  // swept fast from outside the window does.
  bool SweepTo(int x, int y, int motions);
  // Sweeps the pointer through the picture's points, one motion to each, 50 ms apart.
  bool SweepThrough(const std::vector<CIntPoint>& points);
  // Clicks where the pointer stands, without a motion before the press.
  void ClickInPlace(unsigned button = 1);
  // Parks the pointer outside the window, at the screen's corner, where the title finds it: the
  // next move comes into the window from there.
  void ParkPointer();
  // Presses the keys (X key names) together, held as a person holds a key, released in reverse.
  bool Press(const std::vector<std::string>& keys);
  bool Press(const std::string& key) { return Press(std::vector<std::string>{key}); }
  // Holds the key `holdMs` milliseconds.
  bool Hold(const std::string& key, int holdMs);

  // The program's exit code once it ended within the time; -1 otherwise.
  int WaitForExit(std::chrono::seconds patience) { return m_program->WaitForExit(patience); }
  // Kills the program as a power cut ends it (SIGKILL: nothing of it runs any more) and waits
  // for its end; false when it had ended already.
  bool Kill();
  display_test::CXScreen& Screen() { return m_x; }

 private:
  // The points of a path in `steps` along the line from where the pointer is to the picture's
  // (x, y); false when the pointer cannot be found.
  bool PathTo(int x, int y, int steps, std::vector<CIntPoint>& points);

  display_test::CXScreen m_x;
  std::unique_ptr<display_test::CChild> m_program;
};

}  // namespace journey
