#pragma once
// The program velmora run whole and headless with a player's input: the steps a player takes at
// given frames on the demo's data, and the runs the program's tests make (with or without steps).

#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "game/stage/game_screens.h"
#include "raster/geometry.h"

class CDecor;
class CPlayStage;
class CStage;
class CStageManager;
class CSurface;

namespace platform::headless {
class CHeadlessPlatform;
struct WindowRecord;
}

namespace demo_play {

// One thing the player does, before the messages of a frame are taken: brings the window to the
// front (as the window manager does once it is shown), moves the pointer, presses the left or the
// right button where the pointer stands (released a frame later), presses the left button down or
// lets it up (a press held over frames, as a person holds a click), presses and releases a key,
// presses a key down or lets it up (a key held over frames), or turns the wheel.
enum class Act {
  Focus,
  Point,
  Click,
  RightClick,
  ButtonDown,
  ButtonUp,
  Key,
  KeyDown,
  KeyUp,
  Wheel
};
struct PlayStep {
  int frame;
  Act act;
  int x = 0;  // Point: the point on the screen; the keys: the virtual key; Wheel: the notches,
              // positive away from the player
  int y = 0;
};

// The middles of the title's buttons (plates of 220 x 48 at x 480, from y 200 every 64 pixels:
// "Start", "Load", "Gallery", "Name", "Exit") and of the prologue's two choices (plates of 300 x
// 48 at x 20, y 190 and 256).
inline constexpr int kStartX = 590;
inline constexpr int kStartY = 224;
inline constexpr int kLoadX = 590;
inline constexpr int kLoadY = 288;
inline constexpr int kGalleryX = 590;
inline constexpr int kGalleryY = 352;
inline constexpr int kNameX = 590;
inline constexpr int kNameY = 416;
inline constexpr int kQuitX = 590;
inline constexpr int kQuitY = 480;
inline constexpr int kYesX = 170;
inline constexpr int kYesY = 214;
inline constexpr int kNoX = 170;
inline constexpr int kNoY = 280;

// The gallery's scene mode button "回想" (64 x 34 at 546, 20), and the question it asks before a
// scene is replayed: its box (380 x 170 at 210, 215).
inline constexpr int kSceneModeX = 578;
inline constexpr int kSceneModeY = 37;
inline constexpr CIntRect kGalleryQuestion{210, 215, 590, 385};
// A point of the story's sky, clear of the message window and the choices: a click there passes
// a line.
inline constexpr int kStorySkyX = 400;
inline constexpr int kStorySkyY = 300;
// The save and load screens' first slot (its frame 128 x 98 around its middle), and the "はい"
// of their question.
inline constexpr int kFirstSlotX = 120;
inline constexpr int kFirstSlotY = 123;
inline constexpr CIntRect kFirstSlotFrame{56, 74, 184, 172};
inline constexpr int kSlotYesX = 320;
inline constexpr int kSlotYesY = 343;
// A point of the play screen's question's "はい" (the caution box over the story).
inline constexpr int kCautionYesX = 294;
inline constexpr int kCautionYesY = 332;
// The title's button plate around its middle (x, y): 220 x 48.
constexpr CIntRect TitlePlate(int x, int y) { return {x - 110, y - 24, x + 110, y + 24}; }
// The title's five buttons together.
inline constexpr CIntRect kTitleButtons{
    TitlePlate(kStartX, kStartY).left, TitlePlate(kStartX, kStartY).top,
    TitlePlate(kQuitX, kQuitY).right, TitlePlate(kQuitX, kQuitY).bottom};
// The name window's right part over the title, beside the title's gem (which turns on the real
// clock), with the right ends of its plates.
inline constexpr CIntRect kNameWindowBesideGem{362, 145, 450, 445};
// A corner of the control bar left of its buttons, dark in the story and bright on the title.
inline constexpr CIntRect kBarCorner{0, 584, 6, 600};

// The start of the play: the window in front, the pointer on "Start" once the buttons stand, and
// a click on it, after which the title far-calls the scene.
inline constexpr PlayStep kPressStart[] = {
    {2, Act::Focus},
    {58, Act::Point, kStartX, kStartY},
    {60, Act::Click},
};

// The picture a headless window shows (kept by FrameKeeping::kPicture), made into `picture`;
// false when that picture cannot be made.
bool CopyWindowPicture(const platform::headless::WindowRecord& window, CSurface& picture);

// The arguments of a headless run of that many frames on the data and UserData folders.
std::vector<std::string> HeadlessArguments(const std::string& data, const std::string& userData,
                                           int frames);

// Runs the program with message boxes recorded, not printed; afterRun sees the backend as the
// run left it, before a fresh one is installed.
int RunQuietly(const std::vector<std::string>& arguments, std::function<void(int)> beforeFrame = {},
               std::function<void()> afterInstall = {}, std::function<void()> afterRun = {});

// Runs the program with the steps' input given as a player would, each before its frame's
// messages are taken; a click's button goes up a frame after it went down.
int RunPlay(std::span<const PlayStep> steps, const std::vector<std::string>& arguments,
            std::function<void()> afterRun = {});
// The same, with the frame's own look and the installed backend's set-up as RunQuietly takes them.
int RunPlay(std::span<const PlayStep> steps, const std::vector<std::string>& arguments,
            std::function<void(int)> beforeFrame, std::function<void()> afterInstall,
            std::function<void()> afterRun = {});

// A player who decides frame by frame from what the run shows (the screen, its state, the sound):
// what the test asks of it during a frame is given in the frames after, as a person gives it: the
// pointer moved there first, the button held 80 ms (5 frames), a key held 100 ms (6 frames).
class CLivePlayer {
 public:
  explicit CLivePlayer(platform::headless::CHeadlessPlatform& headless) : m_headless(&headless) {}
  // The window brought to the front, as the window manager does once it is shown.
  void Focus();
  // The pointer moved there.
  void Point(int x, int y);
  // The pointer moved there, and the button pressed there three frames later.
  void Click(int x, int y);
  // The same with the right button.
  void RightClick(int x, int y);
  void Key(int virtualKey);
  // The wheel turned by notches where the pointer stands (positive away from the player).
  void Wheel(int notches);
  // Gives what is due at this frame, before its messages are taken.
  void Give(int frame);

 private:
  struct CPending {
    int frame;
    PlayStep step;
  };
  // A click of the button of `act` (Act::Click or Act::RightClick).
  void Press(int x, int y, Act act);
  platform::headless::CHeadlessPlatform* m_headless;
  int m_frame = 0;
  int m_pointerX = 0;
  int m_pointerY = 0;
  std::vector<CPending> m_pending;
};

// Runs the program with a live player: decide is asked before each frame's messages, with the
// frame number and the player.
int RunLive(const std::vector<std::string>& arguments,
            std::function<void(int, CLivePlayer&)> decide, std::function<void()> afterInstall = {},
            std::function<void()> afterRun = {});

// The screen the run shows, found through the play screens the scene flow makes: the first one
// leads to the stage manager, which then tells the current screen every frame. Stands in the
// screens' table's play row while it lives (one watch at a time).
class CPlayWatch {
 public:
  CPlayWatch();
  ~CPlayWatch();
  CPlayWatch(const CPlayWatch&) = delete;
  CPlayWatch& operator=(const CPlayWatch&) = delete;

  // The current screen (null before the first play screen), and the play screen when it is the
  // current one.
  CStageBase* Current();
  CPlayStage* Play();
  // The line in the message window of the current play screen, or null.
  CDecor* Line();
  // How long the voice channel still plays, in ms.
  unsigned VoiceRestMs();
  // Whether the mixer still plays the voice channel's sound: what is heard, read without the
  // clock, so that watching a replay takes none of its recorded clock readings.
  bool VoiceSounds();

 private:
  static std::unique_ptr<CStageBase> MakePlayStage(const CFilePath& script,
                                                   const CCommandValue& entry, bool memoryMode);

  decltype(CGameScreenMakers::play) m_before;
  CStage* m_made = nullptr;
  CStageManager* m_manager = nullptr;
};

// One line of the message window as a CLineLog saw it: when it came and went (0 while it
// stands), its typing time, whether a voice sounded when it came and still sounded in the frame
// before it went, and whether auto mode at its first speed read it from its start to its end.
struct CLineSeen {
  uint64_t cameUs = 0;
  uint64_t wentUs = 0;
  unsigned typingMs = 0;
  bool voiced = false;
  bool voiceCut = false;
  bool readByAuto = true;
};

// The message window's lines as they come and go, noted frame by frame from what a watch shows
// (nothing that reads the clock, so that a replay can be watched).
class CLineLog {
 public:
  // Notes the frame about to run, at the time `nowUs`.
  void Note(CPlayWatch& watch, uint64_t nowUs);
  const std::vector<CLineSeen>& Lines() const { return m_lines; }

 private:
  std::vector<CLineSeen> m_lines;
  CDecor* m_shown = nullptr;
  bool m_voiceSounded = false;
};

// What auto mode at its first speed did wrong with a line it read: went on before the line's
// voice had played to its end, or before the line had stood, its typing included, its reading
// pause (two and a half times its typing time and a second more, the pace of reading it aloud;
// a frame's lateness of the watch allowed). Empty when nothing.
std::string AutoReadingFault(const CLineSeen& line);

}  // namespace demo_play
