// The program velmora on the demo's data, run whole and headless: the recorded play (the title,
// then the player's input at the frames kPlay names) replays to its committed hashes, and a
// replay that leaves its record or a damaged record is refused; the player's files the play
// leaves match their golden list. With VELMORA_UPDATE_GOLDENS=1 the recording test writes the
// record and the list anew instead; scripts/rerecord-demo-play.sh records both plays anew and
// rewrites the PNG goldens of the replay, in that order.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "app/data_definitions.h"
#include "app/shared_data.h"
#include "app/window_menu.h"
#include "decor/core/decor.h"
#include "foundation/file_path.h"
#include "foundation/file_system.h"
#include "foundation/instance_number.h"
#include "foundation/md5.h"
#include "foundation/os_folders.h"
#include "foundation/text_encoding.h"
#include "game/data/game_config.h"
#include "game/data/play_data.h"
#include "game/gallery/gallery_record.h"
#include "game/play/play_stage.h"
#include "platform/audio_mixer.h"
#include "platform/headless/headless_platform.h"
#include "platform/input_events.h"
#include "platform/picture_hash.h"
#include "platform/platform.h"
#include "platform/window_messages.h"
#include "program/program.h"
#include "program/run_record.h"
#include "raster/surface.h"
#include "tests/program/demo_play.h"
#include "tests/support/golden_pictures.h"
#include "tests/support/temporary_folder.h"

namespace {

const std::string kDemoData = VELMORA_DEMO_DATA;
const std::string kGoldenRecord =
    std::string(VELMORA_TEST_SOURCE_DIR) + "/program/goldens/demo_run.rec";
// The player's files the recorded play leaves: a line each, "name size md5".
const std::string kGoldenFiles =
    std::string(VELMORA_TEST_SOURCE_DIR) + "/program/goldens/demo_files.txt";

using namespace demo_play;

// The middles of the name window's names (plates at x 190); the title's buttons' and the
// prologue's choices' middles are the play helpers'.
constexpr int kYukiX = 300;
constexpr int kYukiY = 249;
constexpr int kHaruX = 300;
constexpr int kHaruY = 319;
constexpr int kSoraX = 300;
constexpr int kSoraY = 389;
// A point over nothing that takes a click: the sky.
constexpr int kSkyX = 400;
constexpr int kSkyY = 200;
// The game speed's slider on the settings dialog's first page.
constexpr int kGameSpeedSlider = 1309;
// The story's pace under the recorded play: from frame kFirstPass on, a click or a key every
// kPace frames passes each line, shows a line whole that still types, and answers the prologue's
// question; by kLastPass the first ending has ended and the title comes back (by frame 1710).
constexpr int kFirstPass = 340;
constexpr int kPace = 40;
constexpr int kLastPass = 1700;
// Back on the title, the name window opens again at this frame.
constexpr int kNamesAgain = 1800;
// The prologue's question stands from frame 913 until it is answered.
constexpr int kQuestionAnswered = 941;
// The second run through starts kSecondRun frames after the first; on its second route the
// story is saved to slot 1 at frame kSecondRouteSave; by kSecondEndingPassed the second ending
// has ended (its black held 600 ms, 36 frames) and the title is back; after the gallery and the
// loads, the third run through starts at kThirdStart, auto mode at its first speed from
// kThirdAuto reads the prologue on to its question (standing from frame kThirdQuestion), the play
// saved there loads back to it (standing again from kThirdLoaded), the first route's first line
// stands by kThirdRouteA, the way back from it lands on the question (standing by kThirdBack);
// back on the title the gallery opens again at kGalleryAgain, then the settings at
// kSettingsFrame, and "Exit" is pressed at kQuitFrame.
constexpr int kSecondRun = 1840 - 102;
constexpr int kSecondRouteSave = 3000;
constexpr int kSecondEndingPassed = 4196;
constexpr int kThirdStart = 6120;
constexpr int kThirdAuto = kThirdStart + 270;
constexpr int kThirdQuestion = 7924;
constexpr int kThirdLoaded = 8537;
constexpr int kThirdRouteA = kThirdStart + 2600;
constexpr int kThirdBack = kThirdStart + 2880;
constexpr int kGalleryAgain = kThirdBack + 230;
constexpr int kSettingsFrame = kGalleryAgain + 1842;
constexpr int kQuitFrame = kSettingsFrame + 60;
// The control bar's buttons ("ログ", "メニュー") and the system menu's "セーブ" and "とじる".
constexpr int kBarY = 584;
constexpr int kLogX = 340;
constexpr int kMenuX = 748;
constexpr int kMenuItemX = 400;
constexpr int kMenuSaveY = 157;
constexpr int kMenuLogY = 253;
constexpr int kMenuCloseY = 490;
constexpr int kMenuTitleY = 446;
constexpr int kMenuLoadY = 201;
constexpr int kMenuReturnY = 298;
// The game's question's "いいえ"; the control bar's "オート", "スキップ", "Qセーブ" and
// "Qメニュー"; the system menu's "すべて消す"; the quick menu's "文字を消す" (the menu opened from
// the bar).
constexpr int kCautionNoX = 506;
constexpr int kAutoX = 52;
constexpr int kSkipX = 148;
constexpr int kQuickSaveX = 244;
constexpr int kQuickMenuX = 652;
constexpr int kMenuHideAllY = 393;
constexpr int kQuickHideX = 680;
constexpr int kQuickHideY = 509;
// The save and load screen's "Quick" page, which holds the quick saves.
constexpr int kQuickPageX = 730;
constexpr int kQuickPageY = 32;
constexpr int kFirstPageX = 461;
// The quick menu stands whole, opened from the control bar at frame 5218.
constexpr int kQuickMenuShown = 5246;
// "すべて消す" hides the window and the menus from frame 5368; the scene stands alone by this
// frame.
constexpr int kAllHidden = 5396;
// The gallery's scene mode button, the scene page's two panels, the scene question's "はい", and
// the music page's first and second pieces.
constexpr int kGallerySceneX = 578;
constexpr int kFirstSceneX = 120;
constexpr int kSecondSceneX = 260;
constexpr int kSceneY = 122;
constexpr int kGalleryYesX = 322;
constexpr int kGalleryYesY = 343;
constexpr int kPieceX = 213;
constexpr int kFirstPieceY = 100;
constexpr int kSecondPieceY = 150;
// The save and load screen: slot 1's panel, its question's "はい" and "Exit".
// The history's "閉じる".
constexpr int kHistoryCloseX = 651;
constexpr int kHistoryCloseY = 68;
constexpr int kSlot1X = 120;
constexpr int kSlot1Y = 123;
constexpr int kSlot2X = 260;
constexpr int kSaveLoadYesX = 322;
constexpr int kSaveLoadYesY = 343;
constexpr int kSaveLoadExitX = 728;
constexpr int kSaveLoadExitY = 564;
// The gallery: the first event picture's panel and "戻る".
constexpr int kFirstCgX = 120;
constexpr int kFirstCgY = 122;
constexpr int kGalleryBackX = 741;
constexpr int kGalleryBackY = 36;
// The gallery's music mode button, and the music controls' repeat button (the controls stand at
// the foot of the music page).
constexpr int kGalleryMusicX = 646;
constexpr int kGalleryModeY = 37;
constexpr int kMusicRepeatX = 152;
constexpr int kMusicControlY = 560;

// The story loaded again from slot 1 (route B, all read): a quick save, the quick menu and its
// "文字を消す" (the text hidden, a click brings it back to the menu, the right button closes it),
// the system menu's "すべて消す", then its "タイトルへ" answered "いいえ" and again "はい"; from
// the title "Load" of the quick save: auto up its ladder to the fastest and a click that ends it,
// Ctrl held over the read lines, and the control bar's "スキップ" over the rest of the read story
// and its ending back to the title.
void AppendReadStoryPlay(std::vector<PlayStep>& play) {
  play.insert(play.end(), {
                              {4974, Act::Point, kLoadX, kLoadY},
                              {4976, Act::Click},
                              {5034, Act::Point, kSlot1X, kSlot1Y},
                              {5036, Act::Click},
                              {5074, Act::Point, kSaveLoadYesX, kSaveLoadYesY},
                              {5076, Act::Click},
                              {5156, Act::Point, kQuickSaveX, kBarY},
                              {5158, Act::Click},
                              {5216, Act::Point, kQuickMenuX, kBarY},
                              {5218, Act::Click},
                              {5254, Act::Point, kQuickHideX, kQuickHideY},
                              {5256, Act::Click},
                              {5296, Act::Point, kSkyX, kSkyY},
                              {5298, Act::Click},
                              {5316, Act::RightClick},
                              {5336, Act::Point, kMenuX, kBarY},
                              {5338, Act::Click},
                              {5366, Act::Point, kMenuItemX, kMenuHideAllY},
                              {5368, Act::Click},
                              {5416, Act::Click},
                              {5446, Act::Point, kMenuItemX, kMenuTitleY},
                              {5448, Act::Click},
                              {5476, Act::Point, kCautionNoX, kCautionYesY},
                              {5478, Act::Click},
                              {5506, Act::Point, kMenuItemX, kMenuTitleY},
                              {5508, Act::Click},
                              {5536, Act::Point, kCautionYesX, kCautionYesY},
                              {5538, Act::Click},
                              {5634, Act::Point, kLoadX, kLoadY},
                              {5636, Act::Click},
                              {5694, Act::Point, kQuickPageX, kQuickPageY},
                              {5696, Act::Click},
                              {5734, Act::Point, kSlot1X, kSlot1Y},
                              {5736, Act::Click},
                              {5774, Act::Point, kSaveLoadYesX, kSaveLoadYesY},
                              {5776, Act::Click},
                              {5836, Act::Point, kAutoX, kBarY},
                          });
  // Six presses climb the ladder (x1 to x32); a click on the story ends auto.
  for (int frame = 5838; frame <= 5848; frame += 2) play.push_back({frame, Act::Click});
  play.insert(play.end(), {
                              {5849, Act::Point, kSkyX, kSkyY},
                              {5850, Act::Click},
                              {5876, Act::KeyDown, platform::VK_CONTROL},
                              {5880, Act::KeyUp, platform::VK_CONTROL},
                              {5896, Act::Click},
                              {5936, Act::Point, kSkipX, kBarY},
                              {5938, Act::Click},
                          });
}

// The gallery again, both endings seen: the music page, the second piece played and the repeat
// mode cycled to 3 (every piece in turn); the scene page, each scene replayed (the first through
// its ".ssc" flow, the second as a plain scene script), its question answered "はい" and its lines
// clicked through back to the scene page; back to the title.
void AppendGalleryPlay(std::vector<PlayStep>& play) {
  play.insert(play.end(), {
                              {kGalleryAgain, Act::Point, kGalleryX, kGalleryY},
                              {kGalleryAgain + 2, Act::Click},
                              {kGalleryAgain + 80, Act::Point, kGalleryMusicX, kGalleryModeY},
                              {kGalleryAgain + 82, Act::Click},
                              {kGalleryAgain + 142, Act::Point, kPieceX, kSecondPieceY},
                              {kGalleryAgain + 144, Act::Click},
                              {kGalleryAgain + 182, Act::Point, kMusicRepeatX, kMusicControlY},
                              {kGalleryAgain + 184, Act::Click},
                          });
  // Each scene's lines and pictures: the first ending passes in seven clicks, the second in twelve.
  const struct {
    int x;
    int clicks;
  } kScenes[] = {{kFirstSceneX, 7}, {kSecondSceneX, 12}};
  for (const auto& scene : kScenes) {
    const int at = play.back().frame + 120;
    play.insert(play.end(), {
                                {at - 2, Act::Point, kGallerySceneX, kGalleryModeY},
                                {at, Act::Click},
                                {at + 58, Act::Point, scene.x, kSceneY},
                                {at + 60, Act::Click},
                                {at + 98, Act::Point, kGalleryYesX, kGalleryYesY},
                                {at + 100, Act::Click},
                            });
    for (int click = 0; click < scene.clicks; ++click)
      play.push_back({at + 200 + click * kPace, Act::Click});
  }
  const int back = play.back().frame + 160;
  play.insert(play.end(), {{back - 2, Act::Point, kGalleryBackX, kGalleryBackY},
                           {back, Act::Click}});
}

// The third run through, read by auto mode: "Start", the control bar's "オート" once the narration
// stands (auto at its first speed), and the prologue read on by itself, each voiced line held
// until its voice has ended, to its question. There the system menu's "セーブ" to slot 2, its
// question answered "はい", back by "Exit" and the menu closed; the menu's "ロード" of slot 2 lands
// at the question again; its first answer leads into the first route, where the menu's
// "前の選択肢へ", its question answered "はい", lands at the question once more; the menu's
// "タイトルへ", answered "はい", goes back to the title.
void AppendAutoReadPlay(std::vector<PlayStep>& play) {
  play.insert(play.end(), {
                              {kThirdStart - 2, Act::Point, kStartX, kStartY},
                              {kThirdStart, Act::Click},
                              {kThirdAuto - 2, Act::Point, kAutoX, kBarY},
                              {kThirdAuto, Act::Click},
                              {kThirdAuto + 2, Act::Point, kSkyX, kSkyY},
                          });
  // At the question: saved to slot 2 of the first page and loaded back.
  const int question = kThirdQuestion;
  play.insert(play.end(), {
                              {question + 30, Act::Point, kMenuX, kBarY},
                              {question + 32, Act::Click},
                              {question + 60, Act::Point, kMenuItemX, kMenuSaveY},
                              {question + 62, Act::Click},
                              {question + 120, Act::Point, kFirstPageX, kQuickPageY},
                              {question + 122, Act::Click},
                              {question + 160, Act::Point, kSlot2X, kSlot1Y},
                              {question + 162, Act::Click},
                              {question + 200, Act::Point, kSaveLoadYesX, kSaveLoadYesY},
                              {question + 202, Act::Click},
                              {question + 260, Act::Point, kSaveLoadExitX, kSaveLoadExitY},
                              {question + 262, Act::Click},
                              {question + 320, Act::Point, kMenuItemX, kMenuLoadY},
                              {question + 322, Act::Click},
                              {question + 380, Act::Point, kFirstPageX, kQuickPageY},
                              {question + 382, Act::Click},
                              {question + 420, Act::Point, kSlot2X, kSlot1Y},
                              {question + 422, Act::Click},
                              {question + 460, Act::Point, kSaveLoadYesX, kSaveLoadYesY},
                              {question + 462, Act::Click},
                          });
  // The question stands again: its first answer, and from the first route's first line the
  // way back to it.
  play.insert(play.end(), {
                              {kThirdLoaded + 30, Act::Point, kYesX, kYesY},
                              {kThirdLoaded + 32, Act::Click},
                              {kThirdRouteA + 30, Act::Point, kMenuX, kBarY},
                              {kThirdRouteA + 32, Act::Click},
                              {kThirdRouteA + 60, Act::Point, kMenuItemX, kMenuReturnY},
                              {kThirdRouteA + 62, Act::Click},
                              {kThirdRouteA + 100, Act::Point, kCautionYesX, kCautionYesY},
                              {kThirdRouteA + 102, Act::Click},
                              {kThirdBack + 30, Act::Point, kMenuX, kBarY},
                              {kThirdBack + 32, Act::Click},
                              {kThirdBack + 60, Act::Point, kMenuItemX, kMenuTitleY},
                              {kThirdBack + 62, Act::Click},
                              {kThirdBack + 100, Act::Point, kCautionYesX, kCautionYesY},
                              {kThirdBack + 102, Act::Click},
                          });
}

// On the title, the settings from the window's menu (Alt+C); the recording run's backend answers
// the menu and works the dialog.
void AppendSettingsPlay(std::vector<PlayStep>& play) {
  play.insert(play.end(), {{kSettingsFrame - 1, Act::KeyDown, platform::VK_MENU},
                           {kSettingsFrame, Act::Key, 'C'},
                           {kSettingsFrame + 1, Act::KeyUp, platform::VK_MENU}});
}

// The recorded play: on the title the name "ハル" chosen, "Start", then the story clicked on with
// the pointer over the first choice (the narration typed out at frame 320, the heroine's first
// line typing from frame 405, the question in its balloon with the two answers beside it, answered
// "うん、行こう" at frame 941),
// through the first route and its ending back to the title; there the name window opens again,
// "ハル" marked, "ユキ" is chosen; the second run through (below), the loaded story, the third run
// read by auto mode (a save at the question loaded back, the way back to it), the gallery and the
// settings; and "Exit" ends the program (its question answered yes).
std::vector<PlayStep> MakePlay() {
  std::vector<PlayStep> play = {
      {2, Act::Focus},   {58, Act::Point, kNameX, kNameY},
      {60, Act::Click},  {80, Act::Point, kHaruX, kHaruY},
      {82, Act::Click},  {100, Act::Point, kStartX, kStartY},
      {102, Act::Click}, {140, Act::Point, kYesX, kYesY},
  };
  for (int frame = kFirstPass; frame <= kLastPass; frame += kPace)
    play.push_back({frame, Act::Click});
  play.insert(play.end(), {{kNamesAgain - 2, Act::Point, kNameX, kNameY},
                           {kNamesAgain, Act::Click},
                           {1818, Act::Point, kYukiX, kYukiY},
                           {1820, Act::Click},
                           {1838, Act::Point, kStartX, kStartY},
                           {1840, Act::Click},
                           {1980, Act::Point, kNoX, kNoY}});
  // The second run through: the same pace from "Start" on, the question answered
  // "今日はやめておく".
  for (int frame = kFirstPass + kSecondRun; frame <= kSecondRouteSave - kPace; frame += kPace)
    play.push_back({frame, Act::Click});
  // On the second route, at the friend's line: the system menu's "セーブ", slot 1, its question
  // answered "はい", and back to the system menu by "Exit"; the history from the system menu
  // (the control bar stays disabled while a menu stands), scrolled up and down by the wheel and
  // closed by its "閉じる".
  play.insert(play.end(), {{kSecondRouteSave, Act::Point, kMenuX, kBarY},
                           {kSecondRouteSave + 2, Act::Click},
                           {3030, Act::Point, kMenuItemX, kMenuSaveY},
                           {3032, Act::Click},
                           {3100, Act::Point, kSlot1X, kSlot1Y},
                           {3102, Act::Click},
                           {3140, Act::Point, kSaveLoadYesX, kSaveLoadYesY},
                           {3142, Act::Click},
                           {3200, Act::Point, kSaveLoadExitX, kSaveLoadExitY},
                           {3202, Act::Click},
                           {3260, Act::Point, kMenuItemX, kMenuLogY},
                           {3262, Act::Click},
                           {3318, Act::Point, kSkyX, kSkyY},
                           {3320, Act::Wheel, 3},
                           {3340, Act::Wheel, -1},
                           {3378, Act::Point, kHistoryCloseX, kHistoryCloseY},
                           {3380, Act::Click},
                           // Back from the history the system menu stands again, as it did
                           // when the save screen was left; its "とじる" closes it.
                           {3408, Act::Point, kMenuItemX, kMenuCloseY},
                           {3410, Act::Click},
                           {3428, Act::Point, kSkyX, kSkyY}});
  // The story on through the second route and its ending back to the title, then "Exit".
  for (int frame = 3440; frame <= kSecondEndingPassed; frame += kPace)
    play.push_back({frame, Act::Click});
  // The gallery: the first event picture shown whole and closed by a click; back to the title.
  play.insert(play.end(), {{4334, Act::Point, kGalleryX, kGalleryY},
                           {4336, Act::Click},
                           {4414, Act::Point, kFirstCgX, kFirstCgY},
                           {4416, Act::Click},
                           {4476, Act::Click},
                           {4516, Act::Point, kGalleryBackX, kGalleryBackY},
                           {4518, Act::Click},
                           // "Load" on the title, slot 1, its question answered "はい": the story
                           // stands again on the second route; the system menu's "タイトルへ",
                           // its question answered "はい", goes back to the title.
                           {4634, Act::Point, kLoadX, kLoadY},
                           {4636, Act::Click},
                           {4696, Act::Point, kSlot1X, kSlot1Y},
                           {4698, Act::Click},
                           {4736, Act::Point, kSaveLoadYesX, kSaveLoadYesY},
                           {4738, Act::Click},
                           {4836, Act::Point, kMenuX, kBarY},
                           {4838, Act::Click},
                           {4866, Act::Point, kMenuItemX, kMenuTitleY},
                           {4868, Act::Click},
                           {4906, Act::Point, kCautionYesX, kCautionYesY},
                           {4908, Act::Click}});
  AppendReadStoryPlay(play);
  AppendAutoReadPlay(play);
  AppendGalleryPlay(play);
  AppendSettingsPlay(play);
  play.insert(play.end(), {{kQuitFrame - 2, Act::Point, kQuitX, kQuitY}, {kQuitFrame, Act::Click}});
  return play;
}
const std::vector<PlayStep> kPlay = MakePlay();

// The same ground on the keyboard alone, through the demo's key map (the defaults of Key.dat):
// Tab and Shift+Tab move the focus among the buttons of a screen, Enter presses the focused one
// and passes a line, Ctrl climbs the auto ladder, Shift skips read text, F4 saves quickly, End
// opens the quick menu, Page Up the history (Up and Down scroll it), Insert hides the text and
// Delete the whole frame, Esc opens the system menu and closes what is open, Alt+C the settings.
constexpr int kKeyTab = platform::VK_TAB;
constexpr int kKeyEnter = platform::VK_RETURN;
constexpr int kKeyEsc = platform::VK_ESCAPE;
constexpr int kKeyAuto = platform::VK_CONTROL;
constexpr int kKeySkip = platform::VK_SHIFT;
constexpr int kKeyQuickSave = platform::VK_F1 + 3;
constexpr int kKeyQuickMenu = platform::VK_END;
constexpr int kKeyHistory = platform::VK_PRIOR;
constexpr int kKeyHideText = platform::VK_INSERT;
constexpr int kKeyHideFrame = platform::VK_DELETE;
// The story's pace by keys: Enter every kKeyPace frames passes each line once it has typed.
constexpr int kKeyPace = 40;
// Frames of the play's stations. The first run: the prologue read line by line until its
// question stands (kKeyQuestion), then the auto ladder climbed to its top (kKeyAutoLadder)
// carries the first route and its ending back to the title.
constexpr int kKeyQuestion = 980;
constexpr int kKeyAutoLadder = 1000;
// The second run: "Start" at kKeySecondStart; Shift skips the prologue, read before, to its
// question, answered the other way at kKeySecondAnswer. At the second route's first line
// (kKeyFirstRouteLine) the quick save, the quick menu, the history, hiding and the save to slot 1
// through the system menu; the story goes on at kKeyStoryOn to the second ending, whose last
// line is passed at kKeySecondEndingPassed.
constexpr int kKeySecondStart = 1122;
constexpr int kKeySecondAnswer = 1344;
constexpr int kKeyFirstRouteLine = 1510;
constexpr int kKeyStoryOn = 2280;
constexpr int kKeySecondEndingPassed = 3196;
// Delete hides the whole frame at kKeyFrameHidden; the scene stands alone kKeySceneAlone frames
// later, once the hidden text's picture has faded.
constexpr int kKeyFrameHidden = kKeyFirstRouteLine + 330;
constexpr int kKeySceneAlone = 30;
// Back on the title: the gallery at kKeyGallery (the second event picture, both scene replays,
// the music room with the second piece and repeat mode 3), "Load" of slot 1 at kKeyLoad, the
// system menu's way back to the title at kKeyToTitle (its question answered No, then Yes), the
// settings at kKeySettings and "Exit" at kKeyQuitFrame.
constexpr int kKeyGallery = 3296;
constexpr int kKeyLoad = 5476;
constexpr int kKeyToTitle = 5796;
constexpr int kKeySettings = 6176;
constexpr int kKeyQuitFrame = 6246;
// The settings dialog's speed: the base speed's slider at 20, twice the speed.
constexpr int kKeySettingsSpeed = 20;

std::vector<PlayStep> MakeKeyboardPlay() {
  std::vector<PlayStep> play = {{2, Act::Focus}};
  auto key = [&](int frame, int virtualKey) { play.push_back({frame, Act::Key, virtualKey}); };
  // `count` presses of a key two frames apart from `frame`.
  auto keys = [&](int frame, int virtualKey, int count) {
    for (int i = 0; i < count; ++i) key(frame + 2 * i, virtualKey);
  };
  // Shift+Tab `count` times: the focus back by as many buttons.
  auto backTabs = [&](int frame, int count) {
    play.push_back({frame, Act::KeyDown, platform::VK_SHIFT});
    keys(frame + 1, kKeyTab, count);
    play.push_back({frame + 2 * count + 1, Act::KeyUp, platform::VK_SHIFT});
  };
  // Enter at the story's pace from `first` to `last`.
  auto passLines = [&](int first, int last) {
    for (int frame = first; frame <= last; frame += kKeyPace) key(frame, kKeyEnter);
  };

  // The title: the name window by its button (the fourth), "ハル" (the second name); the window
  // gives the focus back to its button, three buttons up to "Start".
  keys(50, kKeyTab, 4);
  key(58, kKeyEnter);
  keys(74, kKeyTab, 2);
  key(78, kKeyEnter);
  keys(90, platform::VK_UP, 3);
  key(96, kKeyEnter);
  // The prologue line by line; the question's first answer focused and taken; then Ctrl seven
  // times: auto at 1, 2, 4, 8, 16 and 32, the seventh changes nothing.
  passLines(340, kKeyQuestion - kKeyPace);
  key(kKeyQuestion - 4, kKeyTab);
  key(kKeyQuestion, kKeyEnter);
  for (int step = 0; step < 7; ++step) key(kKeyAutoLadder + 4 * step, kKeyAuto);

  // The second run: "Start", the read prologue skipped to the question, its second answer.
  key(kKeySecondStart - 2, kKeyTab);
  key(kKeySecondStart, kKeyEnter);
  key(1300, kKeySkip);
  keys(kKeySecondAnswer - 4, kKeyTab, 2);
  key(kKeySecondAnswer, kKeyEnter);
  // At the second route's first line: a quick save; the quick menu, closed by Esc; the history,
  // scrolled up three entries and down one, closed by Esc; the text hidden, then the whole
  // frame, and back by Enter.
  key(kKeyFirstRouteLine, kKeyQuickSave);
  key(kKeyFirstRouteLine + 30, kKeyQuickMenu);
  key(kKeyFirstRouteLine + 70, kKeyEsc);
  key(kKeyFirstRouteLine + 110, kKeyHistory);
  keys(kKeyFirstRouteLine + 170, platform::VK_UP, 3);
  key(kKeyFirstRouteLine + 210, platform::VK_DOWN);
  key(kKeyFirstRouteLine + 250, kKeyEsc);
  key(kKeyFirstRouteLine + 290, kKeyHideText);
  key(kKeyFrameHidden, kKeyHideFrame);
  key(kKeyFrameHidden + 40, kKeyEnter);
  // The system menu by Esc (the control bar behind it is disabled whole); its first button,
  // "セーブ"; slot 1 (the first panel), its question's "はい" one button back from "いいえ", where
  // a question asked by a key opens; "Exit" by Esc, the menu closed by Esc.
  key(1920, kKeyEsc);
  key(1960, kKeyTab);
  key(1966, kKeyEnter);
  key(2040, kKeyTab);
  key(2042, kKeyEnter);
  backTabs(2080, 1);
  key(2100, kKeyEnter);
  key(2160, kKeyEsc);
  key(2240, kKeyEsc);
  // The story on through the second route and its ending back to the title.
  passLines(kKeyStoryOn, kKeySecondEndingPassed);

  // The gallery: past the mode buttons and "戻る" to the second event picture, shown with its
  // second picture and closed; the scene mode ("回想"), the first replay asked for (its question's
  // "はい" one button back from "いいえ") and played through, then the second (the first panel
  // stays pressed after its replay, so the focus goes from the top past it); the music mode
  // ("音楽"), the second piece played and the repeat button pressed once (repeat mode 3); out by
  // Esc.
  keys(kKeyGallery, kKeyTab, 3);
  key(kKeyGallery + 6, kKeyEnter);
  keys(3376, kKeyTab, 5);
  key(3396, kKeyEnter);
  key(3476, kKeyEnter);
  key(3556, kKeyEnter);
  key(3636, kKeyTab);
  key(3656, kKeyEnter);
  key(3736, kKeyTab);
  key(3756, kKeyTab);
  key(3776, kKeyTab);
  key(3816, kKeyEnter);
  backTabs(3856, 1);
  key(3876, kKeyEnter);
  passLines(3996, 4236);
  keys(4396, kKeyTab, 4);
  key(4416, kKeyEnter);
  backTabs(4456, 1);
  key(4476, kKeyEnter);
  passLines(4596, 5036);
  keys(5136, kKeyTab, 2);
  key(5140, kKeyEnter);
  keys(5216, kKeyTab, 7);
  key(5246, kKeyEnter);
  backTabs(5286, 2);
  key(5306, kKeyEnter);
  key(5356, kKeyEsc);

  // "Load" on the title, slot 1, its question's "はい" (one button back from "いいえ"): the story
  // stands again on the second route. The system menu's "タイトルへ" (the seventh button), its
  // question answered by Enter on the focused "いいえ", which lights "タイトルへ" again; Enter on
  // it once more, "はい" one button back: the title.
  keys(kKeyLoad, kKeyTab, 2);
  key(kKeyLoad + 4, kKeyEnter);
  key(5556, kKeyTab);
  key(5566, kKeyEnter);
  backTabs(5606, 1);
  key(5626, kKeyEnter);
  key(kKeyToTitle, kKeyEsc);
  keys(kKeyToTitle + 40, kKeyTab, 7);
  key(kKeyToTitle + 70, kKeyEnter);
  key(kKeyToTitle + 120, kKeyEnter);
  key(kKeyToTitle + 190, kKeyEnter);
  backTabs(kKeyToTitle + 230, 1);
  key(kKeyToTitle + 250, kKeyEnter);

  // The window menu's settings by Alt+C (the test works the dialog), then "Exit", the fifth
  // button, out with its question answered yes.
  play.push_back({kKeySettings, Act::KeyDown, platform::VK_MENU});
  key(kKeySettings + 1, 'C');
  play.push_back({kKeySettings + 2, Act::KeyUp, platform::VK_MENU});
  keys(kKeyQuitFrame - 10, kKeyTab, 5);
  key(kKeyQuitFrame, kKeyEnter);
  return play;
}
const std::vector<PlayStep> kKeyboardPlay = MakeKeyboardPlay();

// Frames of the play kept as PNG goldens (under the tests folder), each checked by eye: the title,
// the name window with the player's name marked, the narration half typed, the scene once it is
// typed (the real-window test compares the window with it), the heroine's first line half typed
// with her name over the window (nothing of the narration shows after its typing point), the
// question's speech balloon over the emptied window, its two plates beside the heroine, the quick
// menu opened from the control bar over the loaded story, its quick save listed, the system
// menu's "すべて消す": the scene (sky, town, heroine, rain) without the window or the menus, and the
// history opened from the system menu on the second route, its spoken lines in one pair of
// brackets each.
const struct {
  int frame;
  const char* golden;
} kGoldenFrames[] = {
    {45, "program/goldens/demo_title.png"},
    {1816, "program/goldens/demo_names.png"},
    {250, "program/goldens/demo_typing.png"},
    {330, "program/goldens/demo_first_line.png"},
    {412, "program/goldens/demo_second_line.png"},
    {937, "program/goldens/demo_choice.png"},
    {900, "program/goldens/demo_balloon.png"},
    {kQuickMenuShown, "program/goldens/demo_quick_menu.png"},
    {kAllHidden, "program/goldens/demo_hide_all.png"},
    {3310, "program/goldens/demo_history.png"},
};
// The run ends in the frame of the last step, the press on "Exit", before that frame is drawn.
const int kPlayFrames = kPlay.back().frame - 1;

// The auto-mode play, a record of its own beside the recorded play (which may be recorded anew
// without it): "Start", Ctrl once the narration is typed out, and the story goes on by itself,
// each line given way to the next after its reading pause and its voice: at frame 389 the
// heroine's first line begins where the narration stood, at frame 626 the narration after it.
// The run stops at kAutoPlayFrames, in that narration.
const std::string kGoldenAutoRecord =
    std::string(VELMORA_TEST_SOURCE_DIR) + "/program/goldens/demo_auto_run.rec";
constexpr PlayStep kAutoPlay[] = {
    kPressStart[0], kPressStart[1], kPressStart[2], {330, Act::Key, platform::VK_CONTROL}};
constexpr int kAutoPlayFrames = 700;

// The arguments that run the demo with the player's data in `userData`.
std::vector<std::string> DemoArguments(const std::string& userData, std::vector<std::string> more) {
  std::vector<std::string> arguments = {"--data", kDemoData, "--user-data", userData};
  arguments.insert(arguments.end(), more.begin(), more.end());
  return arguments;
}

// The player's name as the run saved it in the player's data, or "(none)" when it is not there.
std::string SavedPlayerName(const std::string& userData) {
  CSharedData saved;
  if (saved.Load(CFilePath(userData + "/Share.dat")) != 0) return "(none)";
  const CVariable* name = saved.FindShareVariable("PlayerName");
  return name != nullptr ? name->GetValue().GetString() : "(none)";
}

// The player's files in the UserData folder as the golden list has them, by name: "name size
// md5" a line (the start's diagnosis report, written afresh every run, left out).
std::string PlayerFileLines(const std::string& userData) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(userData))
    if (entry.path().filename() != "Info.txt") names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  std::string lines;
  for (const std::string& name : names) {
    std::ifstream in(userData + "/" + name, std::ios::binary);
    const std::string bytes(std::istreambuf_iterator<char>(in), {});
    CMd5 md5;
    md5.HashBytes(bytes.data(), bytes.size());
    unsigned char digest[16];
    md5.GetDigest(digest);
    lines += name + " " + std::to_string(bytes.size()) + " " + DigestToHex(digest) + "\n";
  }
  return lines;
}

std::string ReadWholeText(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::vector<std::string> ReadLines(const std::string& file) {
  std::ifstream in(file);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

}  // namespace

// Recording the demo with the player's play ends the run by itself with code 0 one frame after
// the last step, leaving the player's files of the golden list; with VELMORA_UPDATE_GOLDENS=1 the
// record and the list become the committed goldens.
TEST(DemoRunTest, RecordsThePlay) {
  test_support::CTemporaryFolder folder;
  const char* update = std::getenv("VELMORA_UPDATE_GOLDENS");
  const std::string record =
      update != nullptr && *update != '\0' ? kGoldenRecord : folder.File("run.rec");
  // The record keeps where the decors' instance count stood when the run began.
  SetNextInstanceNumber(5000);
  platform::headless::CHeadlessPlatform& headless = platform::headless::InstallHeadless();
  size_t dialogs = 0;
  // The third run's stations, as the play screen shows them at their frames: auto mode at its
  // first speed, the question, the question again after the load and after the way back, and the
  // first route between them. A play whose frames no longer meet the story fails here, also
  // while it is recorded anew.
  const struct {
    int frame;
    const char* scene;
    bool choice;
  } kStations[] = {{kThirdAuto + 60, "Prologue", false},
                   {kThirdQuestion + 20, "PrologueQuestion", true},
                   {kThirdLoaded + 20, "PrologueQuestion", true},
                   {kThirdRouteA, "RouteA", false},
                   {kThirdBack + 20, "PrologueQuestion", true}};
  CPlayWatch watch;
  std::vector<std::string> stations;
  const int code = RunPlay(
      kPlay,
      DemoArguments(
          folder.File("UserData"),
          {"--headless", "--frames", std::to_string(kPlayFrames + 600), "--record", record}),
      [&](int frame) {
        for (const auto& station : kStations) {
          if (station.frame != frame) continue;
          CPlayStage* play = watch.Play();
          std::string seen = "frame " + std::to_string(frame) + ": ";
          if (play == nullptr) {
            seen += "no play screen";
          } else {
            seen += PlayData().GetCurrent().title;
            if (play->GetState() == kPlayChoice) seen += ", the choice";
            if (frame == kThirdAuto + 60 && CPlayStage::GetAutoMode() == kAutoOn &&
                CPlayStage::GetAutoSpeed() == 1.0f)
              seen += ", auto x1";
          }
          stations.push_back(seen);
        }
      },
      [&] {
        // The settings the play opens at kSettingsFrame: the game's speed changed, accepted.
        headless.dialogs.QueueMenuChoice(kMenuSettings);
        headless.dialogs.QueueDialog([](platform::headless::CDialogRun& run) {
          run.Slide(kGameSpeedSlider, 20, 0);
          run.Press(platform::IDOK);
        });
      },
      [&] { dialogs = headless.dialogs.Dialogs().size(); });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(dialogs, 1u) << "the window's menu opened the settings";
  std::vector<std::string> expected;
  for (const auto& station : kStations) {
    expected.push_back("frame " + std::to_string(station.frame) + ": " + station.scene +
                       (station.choice ? ", the choice" : "") +
                       (station.frame == kThirdAuto + 60 ? ", auto x1" : ""));
  }
  EXPECT_EQ(stations, expected);
  EXPECT_TRUE(std::filesystem::exists(folder.File("UserData/Play0002.dat")))
      << "nothing was saved at the question";
  CRunRecord recorded;
  std::string error;
  ASSERT_TRUE(recorded.Load(record, error)) << error;
  EXPECT_EQ(recorded.GetFrameCount(), kPlayFrames);
  EXPECT_EQ(recorded.firstInstanceNumber, 5000u);
  EXPECT_TRUE(recorded.closed) << "the run ended by itself, not by its frame count";
  CRunRecord golden;
  ASSERT_TRUE(golden.Load(kGoldenRecord, error)) << error;
  EXPECT_EQ(recorded.frameHashes, golden.frameHashes)
      << "the demo draws other frames than its golden record";
  if (update != nullptr && *update != '\0') {
    std::ofstream(kGoldenFiles, std::ios::binary) << PlayerFileLines(folder.File("UserData"));
  }
  EXPECT_EQ(PlayerFileLines(folder.File("UserData")), ReadWholeText(kGoldenFiles));
  CSharedData saved;
  ASSERT_EQ(saved.Load(CFilePath(folder.File("UserData") + "/Share.dat")), 0);
  for (const char* ending : {"EndingA", "EndingB"}) {
    const CVariable* reached = saved.FindShareVariable(ending);
    ASSERT_NE(reached, nullptr) << ending;
    EXPECT_EQ(reached->GetValue().GetInt(), 1) << ending << " was not reached";
  }
  CGalleryRecord gallery;
  EXPECT_EQ(ReadGalleryData(CFilePath(folder.File("UserData") + "/Gallery.dat"), gallery),
            kGalleryRead);
  EXPECT_EQ(gallery.mode, kGalleryModeScene) << "the gallery was left on its scene replays";
  // The settings' change accepted: the game's speed doubled from its default of 1.
  const std::string settings = folder.Read("UserData/VLConfig.ini");
  const size_t speed = settings.find("GameSpeed");
  ASSERT_NE(speed, std::string::npos) << settings;
  EXPECT_EQ(std::stod(settings.substr(settings.find('=', speed) + 1)), 2.0) << settings;
}

// Recording the auto-mode play gives the frames of its golden record: a line that gives way to
// the next in the frame its typing ends leaves none of its glyphs behind. With
// VELMORA_UPDATE_GOLDENS=1 the record becomes the committed golden.
TEST(DemoRunTest, RecordsTheAutoPlay) {
  test_support::CTemporaryFolder folder;
  const char* update = std::getenv("VELMORA_UPDATE_GOLDENS");
  const std::string record =
      update != nullptr && *update != '\0' ? kGoldenAutoRecord : folder.File("auto.rec");
  SetNextInstanceNumber(5000);
  ASSERT_EQ(
      RunPlay(kAutoPlay, DemoArguments(folder.File("UserData"),
                                       {"--headless", "--frames", std::to_string(kAutoPlayFrames),
                                        "--record", record})),
      0);
  CRunRecord recorded;
  CRunRecord golden;
  std::string error;
  ASSERT_TRUE(recorded.Load(record, error)) << error;
  ASSERT_TRUE(golden.Load(kGoldenAutoRecord, error)) << error;
  ASSERT_EQ(recorded.frameHashes.size(), golden.frameHashes.size());
  for (size_t i = 0; i < golden.frameHashes.size(); ++i)
    ASSERT_EQ(recorded.frameHashes[i], golden.frameHashes[i]) << "frame " << i + 1;
}

// The recorded play replayed headless, where auto mode at its first speed reads the prologue on
// by itself (its third run through): no line goes before its voice has played to its end, and
// every line stands, its typing included, at least its reading pause, two and a half times its
// typing time and a second more. Lines that auto mode at another speed, or the player, passed
// are not its. Its whole mix, music, voices and effects together, never reaches full scale (with
// VELMORA_PLAY_MIX_WAVE=FILE the mix is written there as a WAVE file, to listen to or measure).
TEST(DemoRunTest, RecordedAutoReadingHearsEveryVoiceAndGivesTimeToRead) {
  test_support::CTemporaryFolder folder;
  CPlayWatch watch;
  platform::headless::CHeadlessPlatform& headless = platform::headless::InstallHeadless();
  CLineLog lines;
  std::vector<int16_t> mix;
  const int code = RunQuietly(
      DemoArguments(folder.File("UserData"), {"--replay", kGoldenRecord}),
      [&](int) { lines.Note(watch, headless.clock.NowMicroseconds()); },
      [&] { headless.audio.StartCapture(); },
      [&] {
        mix = headless.audio.Capture();
        if (const char* wave = std::getenv("VELMORA_PLAY_MIX_WAVE"); wave != nullptr)
          headless.audio.WriteCaptureWave(wave);
      });
  ASSERT_EQ(code, 0) << "the replay left its record";
  int peak = 0;
  size_t atFullScale = 0;
  for (const int16_t sample : mix) {
    peak = std::max(peak, std::abs(static_cast<int>(sample)));
    if (sample == INT16_MAX || sample == INT16_MIN) ++atFullScale;
  }
  ASSERT_GT(mix.size(), 2u * 60 * platform::CAudioMixer::kOutputRate) << "less than a minute mixed";
  EXPECT_EQ(atFullScale, 0u) << "the mix clips; its peak: " << peak;
  int read = 0;
  int voiced = 0;
  for (size_t i = 0; i < lines.Lines().size(); ++i) {
    const CLineSeen& seen = lines.Lines()[i];
    if (!seen.readByAuto || seen.wentUs == 0) continue;
    ++read;
    if (seen.voiced) ++voiced;
    EXPECT_EQ(AutoReadingFault(seen), "") << "line " << i;
  }
  EXPECT_GE(read, 5) << "auto mode read too few lines of the recorded play";
  EXPECT_GE(voiced, 3) << "auto mode read too few voiced lines of the recorded play";
}

// The keyboard alone covers the ground of the recorded play: a name chosen, into the story, past
// its lines and the question, the auto ladder to the first ending; the second run skipped to the
// question, its second answer, a quick save, the quick menu, the history, hiding, the save to
// slot 1 from the system menu, the second ending; the gallery (an event picture, both scene
// replays, the music room); "Load" of slot 1, the system menu's way back to the title (its
// question answered No, then Yes), the settings changed, out by "Exit". The run ends by itself in
// the frame of its last key (before it is drawn), asks nothing but the exit question, and leaves
// what it did in the player's files: the name, both endings, the saves loading, the gallery left
// in its music mode, the changed speed. With the whole frame hidden the scene shows without its
// window, not a blank screen.
TEST(DemoRunTest, PlaysWithTheKeyboardAlone) {
  test_support::CTemporaryFolder folder;
  const std::string record = folder.File("run.rec");
  const int lastFrame = kKeyboardPlay.back().frame;
  ASSERT_EQ(lastFrame, kKeyQuitFrame);
  platform::headless::CHeadlessPlatform& headless = platform::headless::InstallHeadless();
  std::vector<std::string> boxes;
  size_t dialogs = 0;
  int currentFrame = 0;
  // The share of the picture in pure white while the whole frame is hidden.
  double whiteShare = 1.0;
  auto measure = [&](const platform::headless::WindowRecord& window) {
    if (currentFrame != kKeyFrameHidden + kKeySceneAlone || window.picture.empty()) return;
    const auto white = std::count_if(window.picture.begin(), window.picture.end(),
                                     [](uint32_t pixel) { return (pixel & 0xFFFFFF) == 0xFFFFFF; });
    whiteShare = static_cast<double>(white) / static_cast<double>(window.picture.size());
  };
  EXPECT_EQ(RunPlay(
                kKeyboardPlay,
                DemoArguments(folder.File("UserData"),
                              {"--headless", "--frames", std::to_string(lastFrame + 600),
                               "--record", record}),
                [&](int frame) { currentFrame = frame; },
                [&] {
                  headless.windows.SetFrameKeeping(platform::headless::FrameKeeping::kPicture);
                  headless.windows.SetFrameSink(measure);
                  headless.dialogs.QueueMenuChoice(kMenuSettings);
                  headless.dialogs.QueueDialog([](platform::headless::CDialogRun& run) {
                    run.Slide(kGameSpeedSlider, kKeySettingsSpeed, 0);
                    run.Press(platform::IDOK);
                  });
                },
                [&] {
                  for (const auto& box : headless.messageBoxes.Shown())
                    boxes.push_back(Utf8FromShiftJis(box.caption));
                  dialogs = headless.dialogs.Dialogs().size();
                }),
            0);
  CRunRecord recorded;
  std::string error;
  ASSERT_TRUE(recorded.Load(record, error)) << error;
  EXPECT_EQ(recorded.GetFrameCount(), lastFrame - 1);
  EXPECT_TRUE(recorded.closed) << "the run ended by itself, not by its frame count";
  EXPECT_EQ(boxes, std::vector<std::string>{"終了確認"});
  EXPECT_EQ(dialogs, 1u) << "Alt+C opened the settings";
  EXPECT_LT(whiteShare, 0.05) << "hiding the whole frame hid the scene as well";

  const std::string userData = folder.File("UserData");
  EXPECT_EQ(SavedPlayerName(userData), ShiftJisFromUtf8("ハル"));
  CSharedData saved;
  ASSERT_EQ(saved.Load(CFilePath(userData + "/Share.dat")), 0);
  for (const char* name : {"EndingA", "EndingB"}) {
    const CVariable* ending = saved.FindShareVariable(name);
    ASSERT_NE(ending, nullptr) << name;
    EXPECT_EQ(ending->GetValue().GetInt(), 1) << name << " was not reached";
  }
  // The saves name the second route's scene, where both were made.
  SetBaseDirectory(InternalFolderOf(kDemoData + "/"));
  DataDefinitions().Load(CFilePath("System\\Data.def"));
  for (const char* name : {"Play0001.dat", "Quick01.dat"}) {
    CPlayData save(false);
    ASSERT_EQ(save.Load(CFilePath(userData + "/" + name)), 0) << name;
    EXPECT_EQ(save.GetCurrent().title, "RouteB") << name;
  }
  CGalleryRecord gallery;
  ASSERT_EQ(ReadGalleryData(CFilePath(userData + "/Gallery.dat"), gallery), kGalleryRead);
  EXPECT_EQ(gallery.mode, kGalleryModeMusic) << "the gallery was left in its music room";
  CGameConfig config;
  ASSERT_EQ(config.Load(CFilePath(userData + "/VLConfig.ini")), 0);
  EXPECT_FLOAT_EQ(config.GetGameSpeed(), kKeySettingsSpeed / 10.0f);
}

// The settings dialog opened from the window's menu (Alt+C), its speed changed and accepted, is
// part of the record: the replay opens the menu, works the dialog as the player did and matches
// the record, and the game configuration it writes holds the changed speed, as the recorded
// run's did.
TEST(DemoRunTest, SettingsDialogReplaysAsRecorded) {
  constexpr PlayStep kOpenSettings[] = {
      {2, Act::Focus},
      {120, Act::KeyDown, platform::VK_MENU},
      {121, Act::Key, 'C'},
      {122, Act::KeyUp, platform::VK_MENU},
      {150, Act::Point, kQuitX, kQuitY},
      {152, Act::Click},
  };
  test_support::CTemporaryFolder folder;
  const std::string record = folder.File("run.rec");
  platform::headless::CHeadlessPlatform& headless = platform::headless::InstallHeadless();
  size_t dialogs = 0;
  ASSERT_EQ(RunPlay(
                kOpenSettings,
                DemoArguments(folder.File("UserData"),
                              {"--headless", "--frames", "300", "--record", record}),
                {},
                [&] {
                  headless.dialogs.QueueMenuChoice(kMenuSettings);
                  headless.dialogs.QueueDialog([](platform::headless::CDialogRun& run) {
                    run.Slide(kGameSpeedSlider, 20, 0);
                    run.Press(platform::IDOK);
                  });
                },
                [&] { dialogs = headless.dialogs.Dialogs().size(); }),
            0);
  ASSERT_EQ(dialogs, 1u) << "the menu opened the settings";
  const std::string recorded = folder.Read("UserData/VLConfig.ini");
  EXPECT_NE(recorded.find("GameSpeed"), std::string::npos) << recorded;

  testing::internal::CaptureStdout();
  EXPECT_EQ(RunQuietly(DemoArguments(folder.File("ReplayUserData"), {"--replay", record}), {}, {},
                       [&] { dialogs = headless.dialogs.Dialogs().size(); }),
            0);
  EXPECT_NE(testing::internal::GetCapturedStdout().find("matches its record"), std::string::npos);
  EXPECT_EQ(folder.Read("ReplayUserData/VLConfig.ini"), recorded);
  EXPECT_EQ(dialogs, 0u) << "the replay took no dialog of the backend";
}

// Every file under a folder, by its path inside it, with its bytes.
std::map<std::string, std::string> FilesUnder(const std::filesystem::path& folder) {
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    if (!entry.is_regular_file()) continue;
    std::ifstream file(entry.path(), std::ios::binary);
    files[entry.path().lexically_relative(folder).generic_string()] =
        std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  }
  return files;
}

// A record carries the player's files its run started from, so that it replays as the player
// tries it: on the UserData folder the recorded run has since changed (the settings it wrote, a
// game saved from the story), the replay starts from the record's files all the same and matches;
// the player's files stay as the recorded run left them, and the folder the replay made for
// itself is gone.
TEST(DemoRunTest, RecordReplaysOnTheFolderItsRunChanged) {
  constexpr PlayStep kSettingsThenSave[] = {
      {2, Act::Focus},
      {120, Act::KeyDown, platform::VK_MENU},
      {121, Act::Key, 'C'},
      {122, Act::KeyUp, platform::VK_MENU},
      {58 + 120, Act::Point, kStartX, kStartY},
      {60 + 120, Act::Click},
      {400, Act::Key, kKeyQuickSave},
  };
  test_support::CTemporaryFolder folder;
  const std::string record = folder.File("run.rec");
  const std::string userData = folder.File("UserData");
  // The player has played before: the folder holds the files of an earlier run.
  ASSERT_EQ(RunQuietly(DemoArguments(userData, {"--headless", "--frames", "10"})), 0);
  platform::headless::CHeadlessPlatform& headless = platform::headless::InstallHeadless();
  ASSERT_EQ(RunPlay(kSettingsThenSave,
                    DemoArguments(userData, {"--headless", "--frames", "460", "--record", record}),
                    {},
                    [&] {
                      headless.dialogs.QueueMenuChoice(kMenuSettings);
                      headless.dialogs.QueueDialog([](platform::headless::CDialogRun& run) {
                        run.Slide(kGameSpeedSlider, 20, 0);
                        run.Press(platform::IDOK);
                      });
                    }),
            0);
  const std::map<std::string, std::string> left = FilesUnder(userData);
  ASSERT_NE(left.find("Quick01.dat"), left.end()) << "the story was not saved";

  const std::filesystem::path temporary = folder.Path() / "tmp";
  std::filesystem::create_directories(temporary);
  const char* const kept = std::getenv("TMPDIR");
  const std::string keptTemporary = kept != nullptr ? kept : "";
  setenv("TMPDIR", temporary.c_str(), 1);
  testing::internal::CaptureStdout();
  const int code = RunQuietly(DemoArguments(userData, {"--replay", record}));
  const std::string output = testing::internal::GetCapturedStdout();
  if (kept != nullptr) {
    setenv("TMPDIR", keptTemporary.c_str(), 1);
  } else {
    unsetenv("TMPDIR");
  }
  EXPECT_EQ(code, 0) << output;
  EXPECT_EQ(output, "velmora: the replay matches its record: 460 frames\n");
  EXPECT_TRUE(FilesUnder(userData) == left) << "the replay changed the player's files";
  EXPECT_TRUE(std::filesystem::is_empty(temporary)) << "the replay's own folder stayed";
}

namespace {

// The music page opened, the first piece played, the repeat mode cycled, the gallery left.
constexpr int kMusicPlays = 150;  // the music page stands and the piece plays until kLeave
constexpr int kLeave = 300;
constexpr PlayStep kMusicRoom[] = {
    {2, Act::Focus},      {58, Act::Point, kGalleryX, kGalleryY},
    {60, Act::Click},     {128, Act::Point, kGalleryMusicX, kGalleryModeY},
    {130, Act::Click},    {200, Act::Point, kMusicRepeatX, kMusicControlY},
    {202, Act::Click},    {kLeave - 2, Act::Point, kGalleryBackX, kGalleryBackY},
    {kLeave, Act::Click}, {398, Act::Point, kQuitX, kQuitY},
    {400, Act::Click},
};

}  // namespace

// What a frame draws may depend on more than the messages a replay posts: the music room's bars
// and slider follow the piece's play cursor, which in a headless run moves with the run's own
// clock; Ctrl's fast-forward reads the key as held over frames. A run that opens the music page,
// lets the first piece play, cycles the repeat mode and leaves, and one that holds Ctrl while the
// first lines type, each replay to their record; the music page kept changing while no input
// came.
TEST(DemoRunTest, RunsReadingSoundAndHeldKeysReplayAsRecorded) {
  constexpr PlayStep kCtrlHeld[] = {
      {2, Act::Focus},
      {58, Act::Point, kStartX, kStartY},
      {60, Act::Click},
      {200, Act::KeyDown, platform::VK_CONTROL},
      {260, Act::KeyUp, platform::VK_CONTROL},
      {300, Act::Click},
      {330, Act::KeyDown, platform::VK_CONTROL},
      {380, Act::KeyUp, platform::VK_CONTROL},
  };
  const struct {
    const char* name;
    std::span<const PlayStep> steps;
    bool music;
  } kRuns[] = {
      {"the music room", kMusicRoom, true},
      {"Ctrl held over the story", kCtrlHeld, false},
  };
  for (const auto& run : kRuns) {
    SCOPED_TRACE(run.name);
    test_support::CTemporaryFolder folder;
    const std::string record = folder.File("run.rec");
    ASSERT_EQ(
        RunPlay(run.steps, DemoArguments(folder.File("UserData"),
                                         {"--headless", "--frames", "500", "--record", record})),
        0);
    if (run.music) {
      CRunRecord recorded;
      std::string error;
      ASSERT_TRUE(recorded.Load(record, error)) << error;
      std::vector<uint64_t> still(recorded.frameHashes.begin() + kMusicPlays,
                                  recorded.frameHashes.begin() + kLeave - 2);
      std::sort(still.begin(), still.end());
      EXPECT_GT(std::unique(still.begin(), still.end()) - still.begin(), 10)
          << "the bars and the slider stood still while the piece played";
    }
    testing::internal::CaptureStdout();
    EXPECT_EQ(RunQuietly(DemoArguments(folder.File("ReplayUserData"), {"--replay", record})), 0);
    const std::string output = testing::internal::GetCapturedStdout();
    EXPECT_NE(output.find("matches its record"), std::string::npos) << output;
  }
}

// A record of the music room carries where the sound device had played the piece and the
// spectrum it showed, which follow how far the device has mixed: the replay matches although its
// device falls behind the run's clock while the piece plays, as a window's device mixes on its
// own time. The slider and the spectrum over the title's piece (the device 300 ms behind), and
// the room's own piece looped past its first pass and then switched to play its pass to the end
// (the device 2 s behind, at the end of the first pass, when the switch comes): where the pass
// ends, and so when the piece stops, is where the recorded run found it.
TEST(DemoRunTest, MusicRoomReplaysWhateverPaceTheSoundDeviceKeeps) {
  // The first piece (on its panel) plays looping; 26.5 s later the repeat mode goes to "all"
  // (play to the end of the pass), which ends at 50 s.
  constexpr int kPiecePlays = 200;
  constexpr int kSwitch = kPiecePlays + 1590;
  constexpr PlayStep kLoopedPiece[] = {
      {2, Act::Focus},
      {58, Act::Point, kGalleryX, kGalleryY},
      {60, Act::Click},
      {128, Act::Point, kGalleryMusicX, kGalleryModeY},
      {130, Act::Click},
      {kPiecePlays - 2, Act::Point, kPieceX, kFirstPieceY},
      {kPiecePlays, Act::Click},
      {kSwitch - 2, Act::Point, kMusicRepeatX, kMusicControlY},
      {kSwitch, Act::Click},
  };
  const struct {
    const char* name;
    std::span<const PlayStep> steps;
    int frames;
    int stallFrame;
    uint64_t stallMicroseconds;
  } kRuns[] = {
      {"the title's piece", kMusicRoom, 500, kMusicPlays, 300'000},
      {"a piece looped, then played to the end of its pass", kLoopedPiece, kPiecePlays + 3100,
       kSwitch - 60, 2'000'000},
  };
  for (const auto& run : kRuns) {
    SCOPED_TRACE(run.name);
    test_support::CTemporaryFolder folder;
    const std::string record = folder.File("run.rec");
    ASSERT_EQ(RunPlay(run.steps,
                      DemoArguments(folder.File("UserData"),
                                    {"--headless", "--frames", std::to_string(run.frames),
                                     "--record", record})),
              0);
    platform::headless::CHeadlessPlatform& headless = platform::headless::InstallHeadless();
    const auto stall = [&](int frame) {
      if (frame == run.stallFrame)
        headless.audio.SkipTo(headless.clock.NowMicroseconds() + run.stallMicroseconds);
    };
    testing::internal::CaptureStdout();
    EXPECT_EQ(RunQuietly(DemoArguments(folder.File("ReplayUserData"), {"--replay", record}), stall),
              0);
    const std::string output = testing::internal::GetCapturedStdout();
    EXPECT_NE(output.find("matches its record"), std::string::npos) << output;
  }
}

// A record carries what its run's sound device answered: a run whose device did not open replays
// where the replay's device opens, and one whose device opened replays where none opens, over
// the start-up check and the story's first lines in auto mode, which waits for each voice.
TEST(DemoRunTest, ReplaysWhateverSoundDeviceTheReplayHas) {
  constexpr PlayStep kAutoStory[] = {
      {2, Act::Focus},
      {58, Act::Point, kStartX, kStartY},
      {60, Act::Click},
      {200, Act::KeyDown, platform::VK_CONTROL},
      {206, Act::KeyUp, platform::VK_CONTROL},
  };
  platform::headless::CHeadlessPlatform& headless = platform::headless::InstallHeadless();
  for (const bool recordedOpens : {false, true}) {
    SCOPED_TRACE(recordedOpens ? "recorded on a device that opened" : "recorded without a device");
    test_support::CTemporaryFolder folder;
    const std::string record = folder.File("run.rec");
    ASSERT_EQ(RunPlay(kAutoStory,
                      DemoArguments(folder.File("UserData"),
                                    {"--headless", "--frames", "450", "--record", record}),
                      {}, [&] { headless.audio.RefuseOpen(!recordedOpens); }),
              0);
    testing::internal::CaptureStdout();
    EXPECT_EQ(RunQuietly(DemoArguments(folder.File("ReplayUserData"), {"--replay", record}), {},
                         [&] { headless.audio.RefuseOpen(recordedOpens); }),
              0);
    const std::string output = testing::internal::GetCapturedStdout();
    EXPECT_NE(output.find("matches its record"), std::string::npos) << output;
  }
  headless.audio.RefuseOpen(false);
}

// What the game's screens share over a run starts afresh with each run of the process: a run that
// leaves the load screen on its quick saves' page does not make the next run's load screen open
// there (the same short run draws the same frames before and after it).
TEST(DemoRunTest, NextRunInTheProcessStartsAfresh) {
  constexpr PlayStep kLeaveOnQuickPage[] = {
      {2, Act::Focus},   {58, Act::Point, kLoadX, kLoadY},
      {60, Act::Click},  {120, Act::Point, kQuickPageX, kQuickPageY},
      {122, Act::Click},
  };
  constexpr PlayStep kOpenLoad[] = {
      {2, Act::Focus},
      {58, Act::Point, kLoadX, kLoadY},
      {60, Act::Click},
  };
  test_support::CTemporaryFolder folder;
  std::vector<uint64_t> hashes[2];
  for (const int run : {0, 1}) {
    const std::string record = folder.File("open" + std::to_string(run) + ".rec");
    ASSERT_EQ(
        RunPlay(kOpenLoad, DemoArguments(folder.File("UserData" + std::to_string(run)),
                                         {"--headless", "--frames", "150", "--record", record})),
        0);
    CRunRecord recorded;
    std::string error;
    ASSERT_TRUE(recorded.Load(record, error)) << error;
    hashes[run] = recorded.frameHashes;
    if (run == 0) {
      ASSERT_EQ(RunPlay(kLeaveOnQuickPage, DemoArguments(folder.File("UserDataQuick"),
                                                         {"--headless", "--frames", "180"})),
                0);
    }
  }
  EXPECT_EQ(hashes[0], hashes[1]);
}

// The control bar's "ログ" opens the message history over the story (its entries drawn in the
// history's raster face) and the right button closes it: the run goes on without a box and ends
// cleanly.
TEST(DemoRunTest, HistoryOpensFromTheControlBar) {
  constexpr PlayStep kOpenHistory[] = {
      {2, Act::Focus},        {58, Act::Point, kStartX, kStartY},
      {60, Act::Click},       {340, Act::Click},
      {380, Act::Click},      {420, Act::Point, kLogX, kBarY},
      {422, Act::Click},      {480, Act::Point, kSkyX, kSkyY},
      {482, Act::RightClick},
  };
  test_support::CTemporaryFolder folder;
  platform::headless::CHeadlessPlatform& headless = platform::headless::InstallHeadless();
  std::vector<std::string> boxes;
  EXPECT_EQ(RunPlay(kOpenHistory,
                    DemoArguments(folder.File("UserData"), {"--headless", "--frames", "560"}),
                    [&] {
                      for (const auto& box : headless.messageBoxes.Shown())
                        boxes.push_back(Utf8FromShiftJis(box.caption + ": " + box.text));
                    }),
            0);
  EXPECT_EQ(boxes, std::vector<std::string>());
}

// The name chosen on the title is kept in the player's share variables: a run that chooses
// "ソラ" and quits saves it, and the next run, which only quits, saves it again, so that run read
// it back when it started.
TEST(DemoRunTest, ChosenNameSurvivesARestart) {
  constexpr PlayStep kChoose[] = {
      {2, Act::Focus},   {58, Act::Point, kNameX, kNameY},
      {60, Act::Click},  {80, Act::Point, kSoraX, kSoraY},
      {82, Act::Click},  {100, Act::Point, kQuitX, kQuitY},
      {102, Act::Click},
  };
  constexpr PlayStep kQuitAtOnce[] = {
      {2, Act::Focus},
      {58, Act::Point, kQuitX, kQuitY},
      {60, Act::Click},
  };
  test_support::CTemporaryFolder folder;
  const std::string userData = folder.File("UserData");
  for (const std::span<const PlayStep> play :
       {std::span<const PlayStep>(kChoose), std::span<const PlayStep>(kQuitAtOnce)}) {
    ASSERT_EQ(RunPlay(play, DemoArguments(userData, {"--headless", "--frames", "300"})), 0);
    EXPECT_EQ(SavedPlayerName(userData), ShiftJisFromUtf8("ソラ"));
  }
}

// The golden record replays headless to its own hashes, says so in its one line on standard output
// (the frames' hashes go only to the file --frame-hashes names), and exits 0, leaving the player's
// files of the golden list.
TEST(DemoRunTest, ReplaysToTheGoldenHashes) {
  CRunRecord golden;
  std::string error;
  ASSERT_TRUE(golden.Load(kGoldenRecord, error)) << error;
  ASSERT_EQ(golden.GetFrameCount(), kPlayFrames);

  test_support::CTemporaryFolder folder;
  const std::string hashes = folder.File("hashes.txt");
  // The replay numbers its decors from the record's start, not from where the count stands.
  SetNextInstanceNumber(golden.firstInstanceNumber + 100000);
  uint32_t firstFrameCount = 0;
  // The pictures the replay presents at the golden frames.
  platform::headless::CHeadlessPlatform& headless = platform::headless::InstallHeadless();
  int currentFrame = 0;
  CSurface kept[std::size(kGoldenFrames)];
  auto keep = [&](const platform::headless::WindowRecord& window) {
    for (size_t i = 0; i < std::size(kGoldenFrames); ++i) {
      if (kGoldenFrames[i].frame != currentFrame) continue;
      ASSERT_TRUE(CopyWindowPicture(window, kept[i]));
    }
  };
  testing::internal::CaptureStdout();
  EXPECT_EQ(RunQuietly(
                DemoArguments(folder.File("UserData"),
                              {"--replay", kGoldenRecord, "--frame-hashes", hashes}),
                [&](int frame) {
                  currentFrame = frame;
                  if (frame == 1) firstFrameCount = PeekNextInstanceNumber();
                },
                [&] {
                  headless.windows.SetFrameKeeping(platform::headless::FrameKeeping::kPicture);
                  headless.windows.SetFrameSink(keep);
                }),
            0);
  const std::string output = testing::internal::GetCapturedStdout();
  EXPECT_EQ(output,
            "velmora: the replay matches its record: " + std::to_string(kPlayFrames) + " frames\n");
  EXPECT_GT(firstFrameCount, golden.firstInstanceNumber);
  EXPECT_LT(firstFrameCount, golden.firstInstanceNumber + 100000);
  const std::vector<std::string> lines = ReadLines(hashes);
  ASSERT_EQ(lines.size(), golden.frameHashes.size());
  for (size_t i = 0; i < lines.size(); ++i)
    EXPECT_EQ(lines[i], FormatFrameHash(golden.frameHashes[i])) << i + 1;
  for (size_t i = 0; i < std::size(kGoldenFrames); ++i)
    EXPECT_EQ(velmora_test::CompareWithGolden(kept[i], kGoldenFrames[i].golden), "")
        << kGoldenFrames[i].golden;
  EXPECT_EQ(PlayerFileLines(folder.File("UserData")), ReadWholeText(kGoldenFiles))
      << "the play leaves other player's files than its golden list";
}

// A replay stops at the first frame that differs from its record (exit 1, the frames up to it
// hashed); a damaged record, or one that does not exist, is refused before anything runs (exit 2).
TEST(DemoRunTest, RefusesDifferingAndDamagedRecords) {
  test_support::CTemporaryFolder folder;
  std::ifstream in(kGoldenRecord);
  std::stringstream text;
  text << in.rdbuf();
  CRunRecord changed;
  std::string error;
  ASSERT_TRUE(changed.Parse(text.str(), error)) << error;
  changed.frameHashes[9] ^= 1;
  ASSERT_TRUE(changed.Save(folder.File("changed.rec"), error)) << error;
  const std::string hashes = folder.File("hashes.txt");
  EXPECT_EQ(
      RunQuietly(DemoArguments(folder.File("UserData"),
                               {"--replay", folder.File("changed.rec"), "--frame-hashes", hashes})),
      1);
  EXPECT_EQ(ReadLines(hashes).size(), 10u);

  const std::string damaged =
      folder.Write("damaged.rec", text.str().substr(0, text.str().size() / 2));
  EXPECT_EQ(RunQuietly(DemoArguments(folder.File("UserData"), {"--replay", damaged})), 2);
  EXPECT_EQ(
      RunQuietly(DemoArguments(folder.File("UserData"), {"--replay", folder.File("none.rec")})), 2);
}

// A replay whose record lacks something the run then needs stops at the first frame that differs
// (exit 1): without the click that passes the first line the second one never begins; without
// the press on "Name" back on the title the name window does not open; without the clock's
// eleventh reading the title's fade stands elsewhere from frame 7 on.
TEST(DemoRunTest, ReplayMissingAnInputOrAClockReadingDiffers) {
  CRunRecord golden;
  std::string error;
  ASSERT_TRUE(golden.Load(kGoldenRecord, error)) << error;
  constexpr uint32_t kButtonDown = 0x0201;
  const struct {
    int inputFrame;  // the input dropped, by frame and message; 0: a clock reading instead
    uint32_t message;
    std::string report;
  } kCases[] = {
      {kFirstPass, kButtonDown, "velmora: frame " + std::to_string(kFirstPass) + " differs: "},
      {kNamesAgain, kButtonDown, "velmora: frame " + std::to_string(kNamesAgain) + " differs: "},
      {0, 0, "velmora: frame 7 differs: "},
  };
  for (const auto& c : kCases) {
    test_support::CTemporaryFolder folder;
    CRunRecord changed = golden;
    if (c.inputFrame != 0) {
      const auto dropped = std::find_if(
          changed.inputs.begin(), changed.inputs.end(), [&](const CRecordedInput& input) {
            return input.frame == c.inputFrame && input.message == c.message;
          });
      ASSERT_NE(dropped, changed.inputs.end()) << c.report;
      changed.inputs.erase(dropped);
    } else {
      changed.clockReadings.erase(changed.clockReadings.begin() + 10);
    }
    ASSERT_TRUE(changed.Save(folder.File("changed.rec"), error)) << error;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const int code = RunVelmora(
        DemoArguments(folder.File("UserData"), {"--replay", folder.File("changed.rec")}));
    const std::string output = testing::internal::GetCapturedStdout();
    const std::string errors = testing::internal::GetCapturedStderr();
    platform::headless::InstallHeadless();
    EXPECT_EQ(code, 1) << c.report;
    EXPECT_NE(errors.find(c.report), std::string::npos) << errors;
    EXPECT_EQ(output.find("matches its record"), std::string::npos) << output;
  }
}

// A record its frame count stopped replays to that frame and no further, and says it matches.
TEST(DemoRunTest, FrameCountStoppedRecordReplaysToItsLastFrame) {
  test_support::CTemporaryFolder folder;
  const std::string record = folder.File("run.rec");
  ASSERT_EQ(RunQuietly(DemoArguments(folder.File("UserData"),
                                     {"--headless", "--frames", "12", "--record", record})),
            0);
  CRunRecord recorded;
  std::string error;
  ASSERT_TRUE(recorded.Load(record, error)) << error;
  EXPECT_EQ(recorded.GetFrameCount(), 12);
  EXPECT_FALSE(recorded.closed);
  testing::internal::CaptureStdout();
  EXPECT_EQ(RunQuietly(DemoArguments(folder.File("UserData"), {"--replay", record})), 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "velmora: the replay matches its record: 12 frames\n");
}

// A run ended from outside, by the session's end (SIGTERM in the window) or by the window's close
// (its question answered), records the frame whose pump took the end and replays to that same
// end: exit 0, the replay saying it matches, where it would otherwise run on past the record.
TEST(DemoRunTest, RunEndedFromOutsideReplaysToItsEnd) {
  constexpr int kEndFrame = 40;
  const struct {
    platform::InputEventKind kind;
    const char* name;
  } kEnds[] = {
      {platform::InputEventKind::Terminate, "the session's end"},
      {platform::InputEventKind::CloseRequested, "the window's close"},
  };
  for (const auto& end : kEnds) {
    test_support::CTemporaryFolder folder;
    const std::string record = folder.File("run.rec");
    platform::headless::CHeadlessPlatform& headless = platform::headless::InstallHeadless();
    ASSERT_EQ(RunQuietly(DemoArguments(folder.File("UserData"),
                                       {"--headless", "--frames", "300", "--record", record}),
                         [&](int frame) {
                           if (frame != kEndFrame) return;
                           platform::InputEvent event;
                           event.kind = end.kind;
                           headless.windows.Inject(platform::Windows().MainWindow(), {event});
                         }),
              0)
        << end.name;
    CRunRecord recorded;
    std::string error;
    ASSERT_TRUE(recorded.Load(record, error)) << error;
    EXPECT_EQ(recorded.GetFrameCount(), kEndFrame - 1) << end.name;
    EXPECT_TRUE(recorded.closed) << end.name;
    EXPECT_EQ(recorded.endAskedFrame, kEndFrame) << end.name;
    testing::internal::CaptureStdout();
    EXPECT_EQ(RunQuietly(DemoArguments(folder.File("ReplayUserData"), {"--replay", record})), 0)
        << end.name;
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "velmora: the replay matches its record: " + std::to_string(kEndFrame - 1) +
                  " frames\n")
        << end.name;
  }
}

// A record of the first version, whose hashes are the older FNV-1a, still replays: a short run
// is recorded with each frame's window picture hashed both ways, and written again as version 1
// with the old hashes it replays to them (exit 0), writing the new fingerprints as its frame
// hashes; one old hash changed stops it at that frame (exit 1).
TEST(DemoRunTest, FirstVersionRecordsStillReplay) {
  constexpr int kFrames = 12;
  test_support::CTemporaryFolder folder;
  platform::headless::CHeadlessPlatform& headless = platform::headless::InstallHeadless();
  int currentFrame = 0;
  std::vector<uint64_t> oldHashes(kFrames);
  std::vector<uint64_t> fingerprints(kFrames);
  // The window's picture at the frame's last flush, hashed both ways.
  auto hashBothWays = [&] {
    headless.windows.SetFrameKeeping(platform::headless::FrameKeeping::kPicture);
    headless.windows.SetFrameSink([&](const platform::headless::WindowRecord& window) {
      if (currentFrame < 1 || currentFrame > kFrames) return;
      const size_t at = static_cast<size_t>(currentFrame - 1);
      oldHashes[at] = platform::HashPictureFnv1a(window.picture.data(), window.pictureWidth,
                                                 window.pictureHeight);
      fingerprints[at] = platform::FingerprintPicture(window.picture.data(), window.pictureWidth,
                                                      window.pictureHeight);
    });
  };
  const std::string record = folder.File("run.rec");
  ASSERT_EQ(
      RunQuietly(
          DemoArguments(folder.File("UserData"),
                        {"--headless", "--frames", std::to_string(kFrames), "--record", record}),
          [&](int frame) { currentFrame = frame; }, hashBothWays),
      0);
  CRunRecord old;
  std::string error;
  ASSERT_TRUE(old.Load(record, error)) << error;
  EXPECT_EQ(old.version, 2u);
  ASSERT_EQ(old.frameHashes, fingerprints) << "the window shows what the run hashes";
  old.version = 1;
  old.frameHashes = oldHashes;
  ASSERT_TRUE(old.Save(folder.File("old.rec"), error)) << error;
  ASSERT_TRUE(folder.Read("old.rec").starts_with("velmora-record 1\n"));

  const std::string hashes = folder.File("hashes.txt");
  testing::internal::CaptureStdout();
  EXPECT_EQ(RunQuietly(DemoArguments(folder.File("UserData"), {"--replay", folder.File("old.rec"),
                                                               "--frame-hashes", hashes})),
            0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "velmora: the replay matches its record: " + std::to_string(kFrames) + " frames\n");
  const std::vector<std::string> lines = ReadLines(hashes);
  ASSERT_EQ(lines.size(), fingerprints.size());
  for (size_t i = 0; i < lines.size(); ++i)
    EXPECT_EQ(lines[i], FormatFrameHash(fingerprints[i])) << i + 1;

  old.frameHashes[6] ^= 1;
  ASSERT_TRUE(old.Save(folder.File("old.rec"), error)) << error;
  testing::internal::CaptureStderr();
  EXPECT_EQ(
      RunQuietly(DemoArguments(folder.File("UserData"), {"--replay", folder.File("old.rec")})), 1);
  const std::string errors = testing::internal::GetCapturedStderr();
  EXPECT_NE(errors.find("velmora: frame 7 differs: "), std::string::npos) << errors;
}

// What the program cannot run it refuses before anything runs (exit 2), naming the problem on
// standard error: a headless run without a frame count, a data folder that does not exist, one
// without the game's General/Title.dat. Nothing is written for the player.
TEST(DemoRunTest, RefusesRunsItCannotMake) {
  test_support::CTemporaryFolder folder;
  const std::string missing = folder.File("NoSuchGame");
  const std::string empty = folder.File("Empty");
  std::filesystem::create_directories(empty);
  const std::string userData = folder.File("UserData");
  const struct {
    std::vector<std::string> arguments;
    std::string report;
  } kCases[] = {
      {{"--data", kDemoData, "--user-data", userData, "--headless"},
       "velmora: --headless needs --frames N"},
      {{"--data", missing, "--user-data", userData, "--headless", "--frames", "3"},
       "velmora: the data folder " + missing + "/ does not exist"},
      {{"--data", empty, "--user-data", userData, "--headless", "--frames", "3"},
       "velmora: the data folder " + empty + "/ holds no game: General/Title.dat is missing"},
  };
  for (const auto& c : kCases) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(RunQuietly(c.arguments), 2) << c.report;
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_NE(errors.find(c.report), std::string::npos) << errors;
    EXPECT_FALSE(std::filesystem::exists(userData)) << c.report;
    EXPECT_TRUE(std::filesystem::is_empty(empty)) << c.report;
  }
}

// A relative capture folder is taken from the current folder, as every path on the command line
// is, not from the data folder.
TEST(DemoRunTest, RelativeCaptureFolderIsTakenFromTheCurrentFolder) {
  test_support::CTemporaryFolder folder;
  const std::filesystem::path kept = std::filesystem::current_path();
  std::filesystem::current_path(folder.Path());
  const int code = RunQuietly(DemoArguments(folder.File("UserData"),
                                            {"--headless", "--frames", "2", "--capture", "shots"}));
  std::filesystem::current_path(kept);
  EXPECT_EQ(code, 0);
  EXPECT_TRUE(std::filesystem::exists(folder.Path() / "shots" / "frame00002.png"));
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(kDemoData) / "shots"));
}

// A display the start-up check refuses ends the program with code 10 before its first frame.
TEST(DemoRunTest, RefusedStartupExitsBeforeTheFirstFrame) {
  test_support::CTemporaryFolder folder;
  platform::headless::CHeadlessPlatform& headless = platform::headless::InstallHeadless();
  int frames = 0;
  const int code = RunQuietly(
      DemoArguments(folder.File("UserData"),
                    {"--headless", "--frames", "5", "--frame-hashes", folder.File("h.txt")}),
      [&](int) { ++frames; }, [&] { headless.windows.SetDisplay(1024, 768, {}, 0); });
  EXPECT_EQ(code, 10);
  EXPECT_EQ(frames, 0);
  EXPECT_TRUE(ReadLines(folder.File("h.txt")).empty());
}
