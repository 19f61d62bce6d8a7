// The gallery's music mode on the headless sound device and the virtual clock, with the pieces
// written as WAVE files: the page of panels, the three repeat modes at the end of a piece, play
// and pause from the slider's place, previous and next, the spectrum's bars (once a tenth, frozen
// by a pause), and the music left behind when the gallery goes.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "actions/transform_action.h"
#include "app/system_config.h"
#include "decor/library/controls/control.h"
#include "decor/library/controls/slider.h"
#include "decor/library/image.h"
#include "platform/audio_device.h"
#include "raster/surface.h"
#include "sound/sound_channel.h"
#include "sound/sound_device.h"
#include "sound/sound_system.h"
#include "tests/game/gallery/gallery_fixture.h"
#include "tests/support/golden_pictures.h"
#include "tests/support/wave_files.h"

namespace {

using gallery_test::CLines;
using gallery_test::GalleryStageTest;
using gallery_test::kFourEntries;
using gallery_test::PngOf;

constexpr int kRate = 44100;

// A stereo WAVE of a sine of amplitude 2000 lasting ms.
std::string Tone(double hertz, int ms, int rate = kRate) {
  const std::vector<uint8_t> bytes =
      test_support::PcmWave(2, rate, test_support::Sine(hertz, rate, rate * ms / 1000, 2, 2000));
  return std::string(bytes.begin(), bytes.end());
}

// A music file of `count` entries; the unlocked ones play "Sound\\p<n>.wav".
std::string MusicFile(int count, const std::vector<int>& unlocked) {
  std::string lines;
  for (int n = 0; n < count; ++n) {
    const bool open = std::find(unlocked.begin(), unlocked.end(), n) != unlocked.end();
    lines += std::string(open ? "true" : "false") + ", \"Titles\\\\t.png\", \"Sound\\\\p" +
             std::to_string(n) + ".wav\"\r\n";
  }
  return lines;
}

// The gallery in music mode over the real sound system on the headless device.
class GalleryMusicTest : public GalleryStageTest {
 protected:
  // The pieces are 300 ms tones unless the test writes its own.
  explicit GalleryMusicTest(const std::vector<int>& unlocked = {0, 2, 20})
      : GalleryStageTest(kFourEntries, MusicFile(21, unlocked)) {
    SystemConfig().ResetToDefaults();
    m_deviceBefore = platform::SoundDeviceAvailable();
    platform::SetSoundDeviceAvailable(true);
    m_use = std::make_unique<CSoundDeviceUse>();
    auto system = std::make_unique<CSoundSystem>(runner.shell);
    sound = system.get();
    runner.manager.SetSound(std::move(system));
    sound->Start();
    velmora_test::WriteScriptPack("Titles", {{"t.png", PngOf(320, 30, 0xFFB0A050u)}});
    for (int n : unlocked) pieces.emplace_back("p" + std::to_string(n) + ".wav", Tone(440, 300));
    WriteRecord(gallery_test::RecordBytes("GALLERY ", 100, 2, 0, 0, 0));
  }
  ~GalleryMusicTest() override {
    runner.manager.Shutdown();
    m_use.reset();
    platform::SetSoundDeviceAvailable(m_deviceBefore);
    SystemConfig().ResetToDefaults();
  }

  // Writes the pieces and opens the gallery in music mode.
  CGalleryStage& OpenMusic() {
    velmora_test::WriteScriptPack("Sound", pieces, false);
    CGalleryStage& gallery = Open();
    runner.RunFrame(20);
    return gallery;
  }
  CSoundChannel* Music() { return sound->GetChannel(kSoundGroupBGM, 0); }
  CSlider* Slider(CGalleryStage& gallery) {
    return dynamic_cast<CSlider*>(Find(gallery, "Control/Slider"));
  }
  // A click on a button of "Control" (at 20, 560): "Before", "Play", "Next", "Repeat".
  void ClickControl(const std::string& name) {
    const int x = name == "Before" ? 305 : name == "Play" ? 335 : name == "Next" ? 365 : 395;
    Click(20 + x + 12, 560 + 12);
  }
  // Frames of 20 ms until the piece playing ends or another starts (at most 2 s).
  void RunToTheEnd(CGalleryStage& gallery) {
    const int piece = gallery.GetCurrentMusic();
    for (int frames = 0; frames < 100; ++frames) {
      runner.RunFrame(20);
      if (!Music()->GetSound().IsPlaying() || gallery.GetCurrentMusic() != piece) return;
    }
  }
  // The progress of each bar's picture effect; -1 without one.
  std::array<double, 32> BarProgress(CGalleryStage& gallery) {
    std::array<double, 32> progress{};
    for (int bar = 0; bar < 32; ++bar) {
      auto* picture =
          dynamic_cast<CImageBase*>(Find(gallery, "Control/Equalizer/" + std::to_string(bar)));
      auto* effect = picture != nullptr
                         ? dynamic_cast<CTransformAction*>(picture->GetPictureEffect())
                         : nullptr;
      progress[static_cast<size_t>(bar)] = effect != nullptr ? effect->GetProgress() : -1.0;
    }
    return progress;
  }

  CSoundSystem* sound = nullptr;
  velmora_test::CPackMembers pieces;

 private:
  bool m_deviceBefore = false;
  std::unique_ptr<CSoundDeviceUse> m_use;
};

}  // namespace

// Music mode shows eighteen panels in two columns of nine (x 213 and 587, y 100 ... 500) of the
// first page; an unlocked piece is a focusable "CMusicPanel" with its title, a locked one a
// "CDummyMusicPanel" with the locked title "m00.png". The first piece plays at once in channel 0
// of the BGM group at volume 0.7, looping (repeat mode 2), and the slider spans its length and
// follows its play cursor; a click on a panel plays that piece, a locked one changes nothing, and
// Tab and Return play a piece from the keyboard.
TEST_F(GalleryMusicTest, PageOfPanelsAndTheFirstPiecePlaying) {
  CGalleryStage& gallery = OpenMusic();
  EXPECT_EQ(gallery.GetState(), CGalleryStage::kStateMusic);
  const CLines page = {"Act_ModeMusic", "Act_ShowMusicPage", "0", "17"};
  const CLines notes = Notes();
  EXPECT_NE(std::search(notes.begin(), notes.end(), page.begin(), page.end()), notes.end());
  const struct {
    int entry;
    double x, y;
  } kPanels[] = {{0, 213, 100}, {1, 213, 150}, {8, 213, 500}, {9, 587, 100}, {17, 587, 500}};
  for (const auto& panel : kPanels) {
    const std::string name = "Music" + std::to_string(panel.entry);
    auto* button = dynamic_cast<CControl*>(Find(gallery, name));
    ASSERT_NE(button, nullptr) << name;
    double x = 0, y = 0;
    button->GetPosition(x, y);
    EXPECT_EQ(x, panel.x) << name;
    EXPECT_EQ(y, panel.y) << name;
    EXPECT_EQ(button->IsTabValid(), panel.entry == 0) << name;
    auto* title = dynamic_cast<CImageBase*>(Find(gallery, name + "/Thumb"));
    ASSERT_NE(title, nullptr) << name;
    EXPECT_EQ(title->GetPath().GetRawName(),
              panel.entry == 0 ? "Titles\\t.png" : "General\\Gallery\\m00.png")
        << name;
    title->GetPosition(x, y);
    EXPECT_EQ(x, -163);
    EXPECT_EQ(y, -15);
  }
  EXPECT_EQ(Find(gallery, "Music18"), nullptr);

  ASSERT_NE(Music(), nullptr);
  EXPECT_EQ(gallery.GetCurrentMusic(), 0);
  EXPECT_TRUE(Music()->GetSound().IsPlaying());
  EXPECT_FLOAT_EQ(Music()->GetVolume(), 0.7f);
  EXPECT_EQ(Slider(gallery)->GetRange().max, 300);
  EXPECT_EQ(Slider(gallery)->GetRange().page, 1000);
  EXPECT_EQ(Slider(gallery)->GetRange().length, 330);
  runner.RunFrames(20, 5);
  EXPECT_NEAR(Slider(gallery)->GetValue(), 120, 25);
  // Repeat mode 2 loops the piece.
  runner.RunFrames(20, 20);
  EXPECT_TRUE(Music()->GetSound().IsPlaying());
  EXPECT_EQ(gallery.GetProperty("IsPlayMusic").GetBool(), true);

  Click(587, 100);  // "Music9", locked
  EXPECT_EQ(gallery.GetCurrentMusic(), 0);
  Click(213, 200);  // "Music2"
  EXPECT_EQ(gallery.GetCurrentMusic(), 2);
  EXPECT_EQ(Music()->GetPath().GetRawName(), "Sound\\p2.wav");
  // The keyboard: Tab reaches the unlocked panels only, Return plays the focused piece.
  runner.PressKey(platform::VK_TAB);
  runner.PressKey(platform::VK_RETURN);
  EXPECT_EQ(gallery.GetCurrentMusic(), 0);
  EXPECT_EQ(Music()->GetPath().GetRawName(), "Sound\\p0.wav");
}

// Repeat mode 3 plays the unlocked pieces in turn: the end of 0 starts 2, the end of 2 starts 20
// on page 2, the end of 20 wraps to 0 on page 1. In mode 1 the piece stops at its end, the slider
// jumps to the length and the play button is told "UpdateCheck" every frame.
TEST_F(GalleryMusicTest, RepeatModesAtTheEndOfAPiece) {
  CGalleryStage& gallery = OpenMusic();
  ClickControl("Repeat");
  EXPECT_EQ(gallery.GetRepeatMode(), 3);
  Notes();
  const struct {
    int next;
    int page;
    CLines pageNotes;
  } kTurns[] = {{2, 0, {}},
                {20, 1, {"Act_ShowMusicPage", "18", "35"}},
                {0, 0, {"Act_ShowMusicPage", "0", "17"}}};
  for (const auto& turn : kTurns) {
    RunToTheEnd(gallery);
    EXPECT_EQ(gallery.GetCurrentMusic(), turn.next);
    EXPECT_EQ(gallery.GetMusicPage(), turn.page);
    EXPECT_TRUE(Music()->GetSound().IsPlaying()) << turn.next;
    CLines notes = turn.pageNotes;
    notes.insert(notes.begin(), "UpdateCheck");  // the new piece's play button
    EXPECT_EQ(Notes(), notes) << turn.next;
  }

  ClickControl("Repeat");
  EXPECT_EQ(gallery.GetRepeatMode(), 1);
  RunToTheEnd(gallery);
  Notes();
  runner.RunFrames(20, 3);
  EXPECT_EQ(gallery.GetCurrentMusic(), 0);
  EXPECT_FALSE(Music()->GetSound().IsPlaying());
  EXPECT_EQ(Slider(gallery)->GetValue(), 300);
  EXPECT_EQ(Notes(), (CLines{"UpdateCheck", "UpdateCheck", "UpdateCheck"}));
}

// "MusicPlay" on a stopped piece starts it again from the slider's place when that lies inside
// the piece, else from the start; on a playing piece it pauses, on a paused one it resumes.
// "MusicUpdate" moves a playing piece to the slider's place.
TEST_F(GalleryMusicTest, PlayFromTheSlidersPlace) {
  pieces = {{"p0.wav", Tone(440, 50000, 8000)}};
  CGalleryStage& gallery = OpenMusic();
  ClickControl("Repeat");
  ClickControl("Repeat");
  ASSERT_EQ(gallery.GetRepeatMode(), 1);
  ASSERT_EQ(Slider(gallery)->GetRange().max, 50000);
  CSoundObject& piece = Music()->GetSound();

  const struct {
    int slider;
    int from;
  } kCases[] = {{40000, 40000}, {0, 0}, {50000, 0}};
  for (const auto& test : kCases) {
    // To the end: the piece stops and the slider shows the length.
    Slider(gallery)->SetValue(49900, false);
    CCommandValue seek("MusicUpdate");
    gallery.OnAction(seek);
    runner.RunFrames(20, 10);
    ASSERT_FALSE(piece.IsPlaying()) << test.slider;
    EXPECT_EQ(Slider(gallery)->GetValue(), 50000);

    Slider(gallery)->SetValue(test.slider, false);
    ClickControl("Play");
    EXPECT_TRUE(piece.IsPlaying()) << test.slider;
    EXPECT_NEAR(piece.GetCursorPosition(), test.from, 5) << test.slider;
  }

  runner.RunFrames(20, 5);
  ClickControl("Play");
  EXPECT_TRUE(piece.IsPaused());
  runner.RunFrames(20, 5);
  const int held = piece.GetCursorPosition();
  EXPECT_NEAR(Slider(gallery)->GetValue(), held, 25);
  ClickControl("Play");
  runner.RunFrames(20, 5);
  EXPECT_TRUE(piece.IsPlaying());
  EXPECT_NEAR(piece.GetCursorPosition(), held + 100, 25);
}

// "MusicBefore" on the first unlocked piece plays the last (on its page), "MusicNext" on the last
// wraps to the first; locked pieces are skipped.
TEST_F(GalleryMusicTest, BeforeAndNextWrapOverTheUnlockedPieces) {
  CGalleryStage& gallery = OpenMusic();
  const struct {
    const char* button;
    int piece;
    int page;
  } kSteps[] = {{"Before", 20, 1}, {"Before", 2, 0}, {"Next", 20, 1}, {"Next", 0, 0}};
  for (const auto& step : kSteps) {
    ClickControl(step.button);
    EXPECT_EQ(gallery.GetCurrentMusic(), step.piece) << step.button;
    EXPECT_EQ(gallery.GetMusicPage(), step.page) << step.button;
    EXPECT_EQ(Music()->GetPath().GetRawName(), "Sound\\p" + std::to_string(step.piece) + ".wav");
  }
}

// The bars of a 5 kHz stereo sine (its levels peak at 10 kHz, band 7): bars 8 and 23 stand
// highest. They are refreshed once per tenth of a second of the clock: 20 ms frames give ten
// Transforms a second on bar 0 (each begins with its whole 100 ms to run).
TEST_F(GalleryMusicTest, BarsShowTheSpectrumOncePerTenth) {
  pieces = {{"p0.wav", Tone(5000, 1500)}};
  CGalleryStage& gallery = OpenMusic();
  runner.RunFrames(20, 10);
  for (int bar = 0; bar < 32; ++bar) {
    if (bar == 8 || bar == 23) continue;
    EXPECT_LT(gallery.GetBarLevel(bar), gallery.GetBarLevel(8)) << bar;
  }
  EXPECT_DOUBLE_EQ(gallery.GetBarLevel(8), gallery.GetBarLevel(23));
  EXPECT_GT(gallery.GetBarLevel(8), 0.1);
  for (int bar : {0, 1, 2, 3, 4, 27, 28, 29, 30, 31}) EXPECT_LT(gallery.GetBarLevel(bar), 0.05);

  auto* bar0 = dynamic_cast<CImageBase*>(Find(gallery, "Control/Equalizer/0"));
  ASSERT_NE(bar0, nullptr);
  int refreshes = 0;
  for (int frame = 0; frame < 50; ++frame) {
    runner.RunFrame(20);
    if (bar0->GetPictureEffect()->GetRestTime() == 100) ++refreshes;
  }
  EXPECT_EQ(refreshes, 10);
}

// A pause holds every bar where its effect has brought it, whatever kind of picture the layout
// made (the bars here are script pictures): paused while the bars rise from the silence before
// the tone, no bar's progress changes over a second. Resumed, the bars move again at the next
// tenth.
TEST_F(GalleryMusicTest, PauseFreezesTheBars) {
  std::vector<int16_t> samples(static_cast<size_t>(kRate / 5) * 2, 0);
  const std::vector<int16_t> tone = test_support::Sine(5000, kRate, kRate, 2, 2000);
  samples.insert(samples.end(), tone.begin(), tone.end());
  const std::vector<uint8_t> wave = test_support::PcmWave(2, kRate, samples);
  pieces = {{"p0.wav", std::string(wave.begin(), wave.end())}};
  CGalleryStage& gallery = OpenMusic();
  auto* bar8 = dynamic_cast<CImageBase*>(Find(gallery, "Control/Equalizer/8"));
  ASSERT_NE(bar8, nullptr);
  double last = BarProgress(gallery)[8];
  for (int frame = 0; frame < 25; ++frame) {
    runner.RunFrame(20);
    const double now = BarProgress(gallery)[8];
    if (bar8->GetPictureEffect()->GetRestTime() < 100 && now != last) break;
    last = now;
  }
  ASSERT_TRUE(bar8->GetPictureEffect()->IsRunning());
  ClickControl("Play");
  ASSERT_TRUE(Music()->GetSound().IsPaused());
  const auto frozen = BarProgress(gallery);
  runner.RunFrames(20, 50);
  EXPECT_EQ(BarProgress(gallery), frozen);
  for (int bar = 0; bar < 32; ++bar)
    EXPECT_DOUBLE_EQ(gallery.GetBarLevel(bar), 1.0 - frozen[static_cast<size_t>(bar)]) << bar;

  ClickControl("Play");
  runner.RunFrames(20, 6);
  EXPECT_NE(BarProgress(gallery)[8], frozen[8]);
}

// A picture of music mode while the 5 kHz sine plays: two columns of panels (the unlocked first
// and third with their titles, the locked ones with the locked title) and the bars standing at
// the tone's spectrum, 8 and 23 high, the others nearly empty.
TEST_F(GalleryMusicTest, GoldenMusicPage) {
  pieces = {{"p0.wav", Tone(5000, 1500)}};
  OpenMusic();
  runner.RunFrames(20, 12);
  CSurface screen;
  screen.CreateFilled(800, 600, 0xFF000000u);
  runner.DrawFrame(screen);
  EXPECT_EQ(velmora_test::CompareWithGolden(screen, "game/gallery/goldens/gallery_music_page.png"),
            "");
}

namespace {

class GalleryLeaveMusicTest : public GalleryMusicTest {
 protected:
  GalleryLeaveMusicTest() : GalleryMusicTest({0, 3}) {}
};

}  // namespace

// Leaving with piece 3 playing fades it to silence in 500 ms. Leaving while the title's piece
// (current music 0) still plays keeps it playing, now looping.
TEST_F(GalleryLeaveMusicTest, LeavingFadesTheGallerysPieceAndKeepsTheCallers) {
  CGalleryStage& gallery = OpenMusic();
  Click(213, 250);  // "Music3"
  ASSERT_EQ(gallery.GetCurrentMusic(), 3);
  runner.PressKey(platform::VK_ESCAPE);
  ASSERT_TRUE(TitleIsCurrent());
  ASSERT_NE(Music(), nullptr);
  EXPECT_TRUE(Music()->HasVolumeAction());
  EXPECT_EQ(Music()->GetVolumeActionRestTime(), 500);
  runner.RunFrames(20, 12);
  EXPECT_GT(Music()->GetVolume(), 0.0f);
  runner.RunFrames(20, 13);
  EXPECT_EQ(Music()->GetVolume(), 0.0f);
  EXPECT_FALSE(Music()->HasVolumeAction());

  // The title's piece, playing once.
  sound->ReleaseAll();
  sound->LoadChannel(kSoundGroupBGM, 0, CFilePath("Sound\\p0.wav"));
  CSoundPlayParams once;
  sound->Play(kSoundGroupBGM, once);
  CGalleryStage& again = Open();
  EXPECT_EQ(again.GetCurrentMusic(), 0);
  runner.PressKey(platform::VK_ESCAPE);
  ASSERT_TRUE(TitleIsCurrent());
  runner.RunFrames(20, 30);
  ASSERT_NE(Music(), nullptr);
  EXPECT_TRUE(Music()->GetSound().IsPlaying());
  EXPECT_EQ(Music()->GetVolume(), 1.0f);
}
