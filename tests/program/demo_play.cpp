/*
 * Runs the program headless with scripted or live input and watches what the play screen shows and
 * sounds. RunPlay and RunLive both go through RunQuietly, whose per-frame hook injects events into
 * the main window: RunPlay scans a fixed step list by frame number, while CLivePlayer queues steps
 * for later frames and Give hands over those due. Both turn steps into events with EventsOf, which
 * carries the pointer position from step to step. CPlayWatch puts its own maker into the shared
 * screen table to reach the stage manager, CLineLog asks it for the current line at each Note, and
 * AutoReadingFault judges one logged line.
 */
#include "tests/program/demo_play.h"

#include <algorithm>

#include "decor/core/decor.h"
#include "decor/core/stage.h"
#include "decor/core/stage_manager.h"
#include "decor/core/stage_services.h"
#include "game/play/play_stage.h"
#include "platform/audio_mixer.h"
#include "platform/headless/headless_platform.h"
#include "platform/input_events.h"
#include "platform/platform.h"
#include "program/program.h"
#include "raster/surface.h"
#include "sound/sound_buffer.h"
#include "sound/sound_channel.h"

namespace demo_play {

namespace {

// Every act but RightClick maps to the left button, so ButtonDown and ButtonUp are left-button
// steps too.
platform::MouseButton ButtonOf(const PlayStep& step) {
  return step.act == Act::RightClick ? platform::MouseButton::Right : platform::MouseButton::Left;
}

// The input events of one step.
std::vector<platform::InputEvent> EventsOf(const PlayStep& step, int& pointerX, int& pointerY) {
  platform::InputEvent first;
  if (step.act == Act::Focus) {
    first.kind = platform::InputEventKind::FocusGained;
    return {first};
  }
  // Only Point writes the caller's pointer; wheel and button steps reuse it, so they land wherever
  // the last Point left it.
  if (step.act == Act::Point) {
    pointerX = step.x;
    pointerY = step.y;
    first.kind = platform::InputEventKind::PointerMove;
    first.x = pointerX;
    first.y = pointerY;
    return {first};
  }
  platform::InputEvent second;
  if (step.act == Act::Key || step.act == Act::KeyDown || step.act == Act::KeyUp) {
    first.kind = step.act == Act::KeyUp ? platform::InputEventKind::KeyUp
                                        : platform::InputEventKind::KeyDown;
    first.virtualKey = step.x;
    // Key returns down and up in one batch, within a single frame; KeyDown and KeyUp return one
    // event, so the caller decides how long the key is held.
    if (step.act != Act::Key) return {first};
    second = first;
    second.kind = platform::InputEventKind::KeyUp;
    return {first, second};
  }
  first.x = pointerX;
  first.y = pointerY;
  if (step.act == Act::Wheel) {
    first.kind = platform::InputEventKind::Wheel;
    first.wheelSteps = step.x;
    return {first};
  }
  // Click and RightClick yield just the press here. Their release is the caller's work: RunPlay
  // adds it one frame later, CLivePlayer queues it.
  first.kind = step.act == Act::ButtonUp ? platform::InputEventKind::ButtonUp
                                         : platform::InputEventKind::ButtonDown;
  first.button = ButtonOf(step);
  return {first};
}

}  // namespace

bool CopyWindowPicture(const platform::headless::WindowRecord& window, CSurface& picture) {
  if (picture.Create(window.pictureWidth, window.pictureHeight) != CSurface::kOk) return false;
  for (int y = 0; y < window.pictureHeight; ++y) {
    // The window's rows are packed, so row y starts at y * pictureWidth; the surface is asked for
    // each row's address because its own layout may differ.
    std::copy_n(window.picture.data() + static_cast<size_t>(y) * window.pictureWidth,
                window.pictureWidth, picture.GetRow(y));
  }
  return true;
}

std::vector<std::string> HeadlessArguments(const std::string& data, const std::string& userData,
                                           int frames) {
  return {"--data", data, "--user-data", userData, "--headless", "--frames",
          std::to_string(frames)};
}

int RunQuietly(const std::vector<std::string>& arguments, std::function<void(int)> beforeFrame,
               std::function<void()> afterInstall, std::function<void()> afterRun) {
  CProgramHooks hooks;
  hooks.consoleBoxes = false;
  hooks.beforeFrame = std::move(beforeFrame);
  hooks.afterInstall = std::move(afterInstall);
  const int code = RunVelmora(arguments, hooks);
  // Calling an empty std::function throws, so the optional callback is tested first.
  if (afterRun) afterRun();
  platform::headless::InstallHeadless();
  return code;
}

int RunPlay(std::span<const PlayStep> steps, const std::vector<std::string>& arguments,
            std::function<void()> afterRun) {
  return RunPlay(steps, arguments, {}, {}, std::move(afterRun));
}

int RunPlay(std::span<const PlayStep> steps, const std::vector<std::string>& arguments,
            std::function<void(int)> beforeFrame, std::function<void()> afterInstall,
            std::function<void()> afterRun) {
  // The backend is one object per process; the program installs it afresh.
  platform::headless::CHeadlessPlatform& headless = platform::headless::InstallHeadless();
  // The frame hook holds these by reference; they outlive it because RunQuietly returns only after
  // the run.
  int pointerX = 0;
  int pointerY = 0;
  return RunQuietly(
      arguments,
      [&](int frame) {
        if (beforeFrame) beforeFrame(frame);
        // The whole list is scanned each frame, so steps need no sorting; steps of the same frame
        // are injected in list order.
        for (const PlayStep& step : steps) {
          if (step.frame == frame)
            headless.windows.Inject(platform::Windows().MainWindow(),
                                    EventsOf(step, pointerX, pointerY));
          // A Click at frame 60 gives its button down in frame 60 and its button up in frame 61,
          // at the pointer's position by then.
          if (step.frame + 1 == frame && (step.act == Act::Click || step.act == Act::RightClick)) {
            platform::InputEvent up;
            up.kind = platform::InputEventKind::ButtonUp;
            up.button = ButtonOf(step);
            up.x = pointerX;
            up.y = pointerY;
            headless.windows.Inject(platform::Windows().MainWindow(), {up});
          }
        }
      },
      std::move(afterInstall), std::move(afterRun));
}

void CLivePlayer::Focus() { m_pending.push_back({m_frame + 1, {0, Act::Focus}}); }

void CLivePlayer::Point(int x, int y) { m_pending.push_back({m_frame + 1, {0, Act::Point, x, y}}); }

void CLivePlayer::Click(int x, int y) { Press(x, y, Act::Click); }

void CLivePlayer::RightClick(int x, int y) { Press(x, y, Act::RightClick); }

// Asked during frame 100, this moves the pointer at 101, presses at 104 and releases at 109.
void CLivePlayer::Press(int x, int y, Act act) {
  Point(x, y);
  m_pending.push_back({m_frame + 4, {0, act}});
  // The button goes up as a key up of no key, whose y names the click.
  m_pending.push_back({m_frame + 9, {0, Act::KeyUp, -1, static_cast<int>(act)}});
}

// The key must not be negative, since Give takes a KeyUp below zero for a click's release.
void CLivePlayer::Key(int virtualKey) {
  m_pending.push_back({m_frame + 1, {0, Act::KeyDown, virtualKey}});
  m_pending.push_back({m_frame + 7, {0, Act::KeyUp, virtualKey}});
}

void CLivePlayer::Wheel(int notches) {
  m_pending.push_back({m_frame + 1, {0, Act::Wheel, notches}});
}

// Entries match on the exact frame number, so this has to be called for each frame in turn; an
// entry whose frame was skipped would stay queued.
void CLivePlayer::Give(int frame) {
  m_frame = frame;
  const platform::WindowHandle window = platform::Windows().MainWindow();
  std::vector<platform::InputEvent> events;
  // The predicate does two jobs: it collects the events of each due entry and, by returning true,
  // removes that entry.
  std::erase_if(m_pending, [&](const CPending& pending) {
    if (pending.frame != frame) return false;
    if (pending.step.act == Act::KeyUp && pending.step.x < 0) {
      // The click's button goes up where the pointer stands.
      platform::InputEvent up;
      up.kind = platform::InputEventKind::ButtonUp;
      up.button = ButtonOf({0, static_cast<Act>(pending.step.y)});
      up.x = m_pointerX;
      up.y = m_pointerY;
      events.push_back(up);
    } else {
      for (const platform::InputEvent& event : EventsOf(pending.step, m_pointerX, m_pointerY))
        events.push_back(event);
    }
    return true;
  });
  if (!events.empty()) m_headless->windows.Inject(window, events);
}

int RunLive(const std::vector<std::string>& arguments,
            std::function<void(int, CLivePlayer&)> decide, std::function<void()> afterInstall,
            std::function<void()> afterRun) {
  CLivePlayer player(platform::headless::InstallHeadless());
  return RunQuietly(
      arguments,
      [&](int frame) {
        // Give comes first because it sets the frame that new requests count from: what decide
        // asks for in frame N is due at N + 1 or later.
        player.Give(frame);
        decide(frame, player);
      },
      std::move(afterInstall), std::move(afterRun));
}

namespace {

// Lets the static MakePlayStage, which has no object of its own, find the living watch.
CPlayWatch* g_playWatch = nullptr;

}  // namespace

// The old maker is saved before the table row is overwritten, and the destructor puts it back; it
// may be null if no maker was set yet.
CPlayWatch::CPlayWatch() : m_before(GameScreens().play) {
  g_playWatch = this;
  GameScreens().play = &CPlayWatch::MakePlayStage;
}

CPlayWatch::~CPlayWatch() {
  GameScreens().play = m_before;
  g_playWatch = nullptr;
}

std::unique_ptr<CStageBase> CPlayWatch::MakePlayStage(const CFilePath& script,
                                                      const CCommandValue& entry, bool memoryMode) {
  // The game layer's own maker when the watch came after the wiring; otherwise the play screen
  // as the wiring makes it.
  std::unique_ptr<CStageBase> made;
  if (g_playWatch->m_before != nullptr) {
    made = g_playWatch->m_before(script, entry, memoryMode);
  } else {
    auto play = std::make_unique<CPlayStage>(script, entry);
    play->SetMemoryMode(memoryMode);
    made = std::move(play);
  }
  // The newest play screen is remembered only until the manager is known; after that m_made is no
  // longer read.
  if (g_playWatch->m_manager == nullptr) g_playWatch->m_made = static_cast<CStage*>(made.get());
  return made;
}

CStageBase* CPlayWatch::Current() {
  // The manager is looked up on demand, and a null answer is simply asked for again at the next
  // call.
  if (m_manager == nullptr && m_made != nullptr) m_manager = m_made->GetManager();
  return m_manager != nullptr ? m_manager->GetCurrentStage() : nullptr;
}

CPlayStage* CPlayWatch::Play() { return dynamic_cast<CPlayStage*>(Current()); }

CDecor* CPlayWatch::Line() {
  CPlayStage* play = Play();
  return play != nullptr ? play->GetRootDecor()->FindDescendant("Game/Window/Line") : nullptr;
}

// Gives 0 until Current, Play or Line has found the manager, since this doesn't look for it
// itself.
unsigned CPlayWatch::VoiceRestMs() {
  return m_manager != nullptr ? m_manager->GetSound().GetRestTime("VOICE1", 2) : 0;
}

bool CPlayWatch::VoiceSounds() {
  // The manager is not looked up here either, so a call to Play or Current has to come first.
  if (m_manager == nullptr) return false;
  auto* channel = dynamic_cast<CSoundChannel*>(m_manager->GetSound().GetChannel(kSoundGroupVoice, 1));
  auto* buffer =
      channel != nullptr ? dynamic_cast<CSoundVoiceBuffer*>(&channel->GetSound().GetBuffer()) : nullptr;
  if (buffer == nullptr || buffer->Voice() == nullptr) return false;
  uint32_t status = 0;
  return const_cast<platform::CAudioVoice*>(buffer->Voice())->GetStatus(&status) ==
             platform::kDsOk &&
         (status & platform::kVoiceStatusPlaying) != 0;
}

void CLineLog::Note(CPlayWatch& watch, uint64_t nowUs) {
  // Asking for the play screen first also finds the manager, which VoiceSounds below depends on.
  CPlayStage* play = watch.Play();
  const bool autoFirstSpeed = play != nullptr && CPlayStage::GetAutoMode() == kAutoOn &&
                              CPlayStage::GetAutoSpeed() == 1.0f;
  CDecor* line = watch.Line();
  const bool voiceSounds = watch.VoiceSounds();
  // Lines are told apart by address; when one replaces another between two calls, the old one's
  // end and the new one's start get the same time.
  if (line != m_shown) {
    if (m_shown != nullptr) {
      m_lines.back().wentUs = nowUs;
      // Uses the previous call's reading, because the current one may already belong to the next
      // line's voice.
      m_lines.back().voiceCut = m_voiceSounded;
    }
    if (line != nullptr) {
      CLineSeen seen;
      seen.cameUs = nowUs;
      seen.typingMs = line->GetRestActionTime(1);
      seen.voiced = voiceSounds;
      m_lines.push_back(seen);
    }
    m_shown = line;
  }
  // One frame outside auto mode at speed 1.0 clears the mark for good, the line's first frame
  // included.
  if (line != nullptr && !autoFirstSpeed) m_lines.back().readByAuto = false;
  m_voiceSounded = voiceSounds;
}

// Expects a line that has gone, as wentUs is 0 until then, and leaves it to the caller to check
// readByAuto.
std::string AutoReadingFault(const CLineSeen& line) {
  if (line.voiceCut) return "its voice was cut";
  const double stoodMs = static_cast<double>(line.wentUs - line.cameUs) / 1000.0;
  // A line typed in 800 ms needs 1000 + 2000 = 3000 ms; with the 40 ms allowance, standing 2950 ms
  // is a fault and 2960 ms is not.
  const double pauseMs = 1000 + 2.5 * line.typingMs;
  if (stoodMs < pauseMs - 40)
    return "it stood " + std::to_string(stoodMs) + " ms, typed in " +
           std::to_string(line.typingMs) + " ms";
  return "";
}

}  // namespace demo_play
