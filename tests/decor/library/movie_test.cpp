// The movie decor over the null player and over a scripted player: what Start asks of the
// player under the settings, the setting notifications, pausing by the window and by menus, the
// frame refresh, the action queries, and a movie that cannot be opened.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "decor/library/movie.h"
#include "foundation/exception.h"
#include "platform/audio_device.h"
#include "platform/window_messages.h"
#include "tests/decor/core/decor_test_support.h"
#include "tests/support/stage_runner.h"

namespace {

// A player that answers from its fields and records every call the decor makes.
class CScriptedPlayer : public CMoviePlayer {
 public:
  explicit CScriptedPlayer(std::vector<std::string>& calls) : m_calls(calls) {}
  int Open(const CFilePath& path) override {
    Record("Open " + path.GetFileName());
    return openResult;
  }
  void Play() override { Record("Play"); }
  void Resume() override { Record("Resume"); }
  void Close() override { Record("Close"); }
  void Pause() override { Record("Pause"); }
  bool IsPlaying() override { return playing; }
  int SetLoop(bool loop) override { return Record("SetLoop " + std::to_string(loop)), 0; }
  int GetPosition() override { return position; }
  int GetLength() override { return length; }
  int SetVolume(int attenuation) override {
    return Record("SetVolume " + std::to_string(attenuation)), 0;
  }
  int GetFrameNumber() override { return frame; }
  void UpdateFrame() override { Record("UpdateFrame"); }
  void SetMute(bool mute) override { Record("SetMute " + std::to_string(mute)); }
  void SetAudioEnabled(bool enabled) override {
    Record("SetAudioEnabled " + std::to_string(enabled));
  }
  CSurface* GetSurface() override { return surface; }

  int openResult = 0;
  bool playing = false;
  int position = 0;
  int length = 0;
  int frame = -1;
  CSurface* surface = nullptr;

 private:
  void Record(const std::string& call) { m_calls.push_back(call); }
  std::vector<std::string>& m_calls;
};

using Calls = std::vector<std::string>;

class MovieTest : public ::testing::Test {
 protected:
  void SetUp() override { m_root = m_runner.Start(velmora_test::EmptyStage()).GetRootDecor(); }
  void TearDown() override { platform::SetSoundDeviceAvailable(false); }

  // A movie with the scripted player (whose Open answers openResult), attached under the name
  // and started (not yet shown).
  CMovie* StartMovie(bool repeat = false, const std::string& name = "movie", int openResult = 0) {
    auto* movie = new CMovie(0, 0, 0, CFilePath("Movie/Opening.mpg"), true, repeat, 1, 0);
    auto scripted = std::make_unique<CScriptedPlayer>(calls);
    scripted->openResult = openResult;
    player = scripted.get();
    movie->GetPlayerProxy().SetPlayer(std::move(scripted));
    m_root->AddChild(name, movie);
    movie->Start();
    return movie;
  }
  int Send(uint32_t message, platform::WPARAM wParam, platform::LPARAM lParam = 0) {
    return m_runner.SendMessage(message, wParam, lParam);
  }
  velmora_test::CTestStageShell& Shell() { return m_runner.shell; }

  Calls calls;
  CScriptedPlayer* player = nullptr;

 private:
  velmora_test::CStageRunner m_runner;
  CDecor* m_root = nullptr;
};

}  // namespace

// With the null player a movie starts without exception, draws nothing and never counts as a
// running action, whatever its flow; outside a managed stage it is never opened.
TEST_F(MovieTest, NullPlayer) {
  for (bool repeat : {false, true}) {
    CMovie movie(0, 0, 0, CFilePath("Movie/Opening.mpg"), true, repeat, 1, 0);
    movie.Start();
    movie.Appear();
    EXPECT_FALSE(movie.IsOpened());
    EXPECT_FALSE(movie.IsActionRunning(kChannelAll));
    EXPECT_EQ(movie.GetRestActionTime(kChannelAll), 0u);
    CSurface target;
    target.CreateFilled(4, 4, 0xFFFFFFFFu);
    movie.Draw(target, CTransform2D(), nullptr);
    EXPECT_EQ(target.GetPixel(1, 1), 0xFFFFFFFFu);
  }
  CMovie* managed = StartMovie();
  managed->GetPlayerProxy().SelectPlayer(kMoviePlayerNull);
  managed->Start();
  managed->Appear();
  EXPECT_TRUE(managed->IsOpened());
  EXPECT_FALSE(managed->IsActionRunning(kChannelAll));
}

// Start at BGMVolume 50 with sound: audio, open, unmuted, -602, loop flag, in this order; the
// notifications mute (1022, 0), silence (1026, 0) and ignore IsPlayMovie (1018).
TEST_F(MovieTest, StartAndSettingChanges) {
  Shell().bgmVolume = 50;
  platform::SetSoundDeviceAvailable(true);
  StartMovie();
  EXPECT_EQ(calls, (Calls{"SetAudioEnabled 1", "Open Opening.mpg", "SetMute 0", "SetVolume -602",
                          "SetLoop 0"}));
  calls.clear();
  EXPECT_EQ(Send(platform::WM_CONFIG_CHANGED, 1022, 0), 0);
  Send(platform::WM_CONFIG_CHANGED, 1026, 0);
  Send(platform::WM_CONFIG_CHANGED, 1018, 0);
  Send(platform::WM_CONFIG_CHANGED, 1022, 1);
  EXPECT_EQ(calls, (Calls{"SetMute 1", "SetVolume -10000", "SetMute 0"}));
}

// With IsAutoPause on, deactivation pauses a playing movie and activation resumes it; with it
// off, deactivation does nothing but a menu pauses until the menu loop ends.
TEST_F(MovieTest, PausedByTheWindow) {
  CMovie* movie = StartMovie();
  movie->Appear();
  player->playing = true;
  calls.clear();
  Send(platform::WM_ACTIVATE, platform::WA_INACTIVE);
  Send(platform::WM_ACTIVATE, platform::WA_ACTIVE);
  EXPECT_EQ(calls, (Calls{"Pause", "Resume"}));

  calls.clear();
  Shell().autoPause = false;
  Send(platform::WM_ACTIVATE, platform::WA_INACTIVE);
  EXPECT_EQ(calls, Calls{});
  Send(platform::WM_INITMENU, 0);
  Send(platform::WM_EXITMENULOOP, 0);
  Send(platform::WM_EXITMENULOOP, 0);
  EXPECT_EQ(calls, (Calls{"Pause", "Resume"}));
}

// Shown, the movie plays and fetches its first frame at the next draw; 0x8002 makes the next
// draw fetch again; a new frame number while playing redraws the decor.
TEST_F(MovieTest, FrameRefresh) {
  CMovie* movie = StartMovie();
  movie->Appear();
  CSurface target;
  target.CreateFilled(4, 4, 0xFFFFFFFFu);
  movie->DrawSelf(target, CTransform2D(), nullptr);
  movie->DrawSelf(target, CTransform2D(), nullptr);
  Send(platform::WM_SCREEN_CHANGED, 0);
  movie->DrawSelf(target, CTransform2D(), nullptr);
  EXPECT_EQ(calls, (Calls{"SetAudioEnabled 0", "Open Opening.mpg", "SetMute 0", "SetVolume 0",
                          "SetLoop 0", "Play", "UpdateFrame", "UpdateFrame"}));

  movie->EndFrame();
  player->playing = true;
  player->frame = 3;
  movie->TickContent(16);
  EXPECT_TRUE(movie->IsDirty());
  movie->EndFrame();
  movie->TickContent(16);
  EXPECT_FALSE(movie->IsDirty());

  // The picture drawn is the player's.
  CSurface frame;
  frame.CreateFilled(2, 2, 0xFFFF0000u);
  player->surface = &frame;
  movie->DrawSelf(target, CTransform2D(), nullptr);
  EXPECT_EQ(target.GetPixel(1, 1), 0xFFFF0000u);
  EXPECT_EQ(target.GetPixel(3, 3), 0xFFFFFFFFu);
}

// A playing movie that runs once counts as a running action with its remaining time; one that
// repeats never does.
TEST_F(MovieTest, ActionQueries) {
  CMovie* once = StartMovie(false);
  player->playing = true;
  player->length = 5000;
  player->position = 1200;
  EXPECT_TRUE(once->IsActionRunning(kChannelAll));
  EXPECT_TRUE(once->IsActionRunning(kChannelEffect));
  EXPECT_FALSE(once->IsActionRunning(kChannelMove));
  EXPECT_EQ(once->GetRestActionTime(kChannelEffect), 3800u);
  once->ReleaseActions();

  CMovie repeating(0, 0, 0, CFilePath("Movie/Loop.mpg"), true, true, 1, 0);
  auto loopPlayer = std::make_unique<CScriptedPlayer>(calls);
  loopPlayer->playing = true;
  repeating.GetPlayerProxy().SetPlayer(std::move(loopPlayer));
  EXPECT_FALSE(repeating.IsActionRunning(kChannelAll));
  EXPECT_EQ(repeating.GetRestActionTime(kChannelAll), 0u);
}

// A player that cannot open the movie makes Start throw "MovieException"; with IsPlayMovie off
// the movie is never opened and never plays.
TEST_F(MovieTest, OpenFailureAndMoviesOff) {
  try {
    StartMovie(false, "broken", 1);
    ADD_FAILURE() << "no exception";
  } catch (const CException_Movie& exception) {
    EXPECT_EQ(exception.Name(), "MovieException");
    EXPECT_EQ(exception.GetMessage(), "");
  }

  Shell().playMovie = false;
  calls.clear();
  CMovie* off = StartMovie(false, "off");
  off->Appear();
  player->playing = true;
  off->TickContent(16);
  EXPECT_FALSE(off->IsOpened());
  EXPECT_FALSE(off->IsPlayStarted());
  EXPECT_EQ(calls, Calls{});
}

// A movie that was never opened stops listening when it goes: later messages reach no freed
// decor.
TEST_F(MovieTest, UnopenedMovieLeavesTheChain) {
  Shell().playMovie = false;
  CMovie* movie = StartMovie();
  movie->Stop();
  delete movie->GetParent()->DetachByPath("movie");
  EXPECT_EQ(Send(platform::WM_SCREEN_CHANGED, 0), 0);
  EXPECT_EQ(Send(platform::WM_INITMENU, 0), 0);
}
