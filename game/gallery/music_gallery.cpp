// The music mode of the gallery: "System/GalleryMusic.def" read into its entries, pages of
// eighteen title panels, the pieces played in channel 0 of the BGM group with play and pause, a
// position slider, previous and next, three repeat modes, and the 32-bar spectrum of what plays.
//
// The music outlives the mode: it goes on in the other modes, is polled every frame, and is faded
// (or handed back to the caller) when the gallery is left.

#include <cstdint>

#include "actions/transform_action.h"
#include "decor/core/decor.h"
#include "decor/library/controls/slider.h"
#include "decor/library/image.h"
#include "foundation/clock.h"
#include "game/gallery/gallery_stage.h"
#include "game/gallery/music_meter.h"
#include "game/gallery/spectrum.h"
#include "script/values/command_value.h"
#include "sound/sound_channel.h"

namespace {

// Two columns of nine panels.
constexpr int kPanelsPerPage = 18;
constexpr int kPanelsPerColumn = 9;
constexpr int kLeftColumnX = 213;
constexpr int kRightColumnX = 587;
constexpr int kFirstY = 100;
constexpr int kRowStep = 50;
// The title picture's place on its panel, and the title of a locked piece.
constexpr int kTitleX = -163;
constexpr int kTitleY = -15;
constexpr const char* kLockedTitle = "General\\Gallery\\m00.png";

constexpr int kMusicChannel = 0;
constexpr float kMusicVolume = 0.7f;
constexpr unsigned kFadeOutMs = 500;

constexpr const char* kPlayButton = "Control/Play";
constexpr const char* kSlider = "Control/Slider";
constexpr const char* kEqualizer = "Control/Equalizer";
// The slider's page and snap steps (ms) and its head's travel (pixels).
constexpr int kSliderPage = 1000;
constexpr int kSliderSnap = 1000;
constexpr int kSliderTravel = 330;

// Each bar shows its level through the transition "LinearDown" at progress 1 - level.
constexpr const char* kBarEffect = "LinearDown";
constexpr unsigned kBarMoveMs = 100;
constexpr double kEmptyBar = 0.99;

std::string BarPath(int bar) { return std::string(kEqualizer) + "/" + std::to_string(bar); }

}  // namespace

void CGalleryStage::LoadMusicDefinition(const CFilePath& file) {
  // The reader empties the entries first; a fault in the file ends the program.
  m_musicUnlocked = ReadMusicDefinition(file, *this, m_musicEntries);
}

CStageSoundChannel* CGalleryStage::GetMusicChannel() {
  CStageSound* sound = GetSoundSystem();
  return sound != nullptr ? sound->GetChannel(kSoundGroupBGM, kMusicChannel) : nullptr;
}

namespace {

CSlider* FindSlider(CDecor& root) { return dynamic_cast<CSlider*>(root.FindByPath(kSlider)); }

}  // namespace

// ---- Start and leaving ----

void CGalleryStage::StartMusic() {
  CStageSound* sound = GetSoundSystem();
  if (sound == nullptr || !IsSoundEnabled()) {
    SendDecorMessage(kSlider, "Disable");
    return;
  }
  // The caller's piece still playing goes on as the gallery's music.
  if (sound->HasChannel(kSoundGroupBGM, kMusicChannel)) {
    m_currentMusic = 0;
  } else {
    PlayMusic(0);
  }
  SetupMusicSlider();
  SetupEqualizer();
  UpdateMusicDisplay();
}

void CGalleryStage::LeaveMusic() {
  CStageSoundChannel* channel = GetMusicChannel();
  if (channel == nullptr) return;
  if (m_currentMusic != 0) {
    channel->FadeVolume(0.0f, kFadeOutMs);
    return;
  }
  // The caller's piece (or the first, which the caller plays too) goes on looping.
  channel->SetLoop(true);
  if (!channel->IsPlaying()) GetSoundSystem()->RemoveChannel(kSoundGroupBGM, kMusicChannel);
}

// ---- Pages and panels ----

void CGalleryStage::ShowMusicPage(int page) {
  if (page < 0 || page >= kGalleryMusicPages) return;
  m_record.musicPage = page;
  m_wheelCount = 0;
  LockPageButton(page);
  RemoveDecor("Panel*, Music*");
  for (int k = 0; k < kPanelsPerPage; ++k) {
    CreateMusicPanel(k < kPanelsPerColumn ? kLeftColumnX : kRightColumnX,
                     kFirstY + kRowStep * (k % kPanelsPerColumn), page * kPanelsPerPage + k);
  }
  RunPageEntry("Act_ShowMusicPage", page * kPanelsPerPage,
               page * kPanelsPerPage + kPanelsPerPage - 1);
  RefreshEqualizer();
  MarkMusicPanel(m_currentMusic);
}

void CGalleryStage::CreateMusicPanel(int x, int y, int entry) {
  if (entry < 0 || entry >= static_cast<int>(m_musicEntries.size())) return;
  const CGalleryMusicEntry& music = m_musicEntries[static_cast<std::size_t>(entry)];
  // A locked piece shows the locked title.
  const CFilePath locked(kLockedTitle);
  AddPanel("Music" + std::to_string(entry), x, y, entry, music.unlocked,
           music.unlocked ? "CMusicPanel" : "CDummyMusicPanel",
           music.unlocked ? &music.titlePicture : &locked, kTitleX, kTitleY);
}

void CGalleryStage::MarkMusicPanel(int entry) {
  if (entry < 0 || entry / kPanelsPerPage != m_record.musicPage) return;
  SendDecorMessage("Music*", "CheckOff");
  SendDecorMessage("Music" + std::to_string(entry), "CheckOn");
}

// ---- Playing ----

void CGalleryStage::PlayMusic(int entry) {
  if (entry < 0 || entry >= static_cast<int>(m_musicEntries.size())) return;
  const CGalleryMusicEntry& music = m_musicEntries[static_cast<std::size_t>(entry)];
  if (!music.unlocked) return;
  m_currentMusic = entry;
  CStageSound* sound = GetSoundSystem();
  if (music.sound.GetRawName().empty() || sound == nullptr) return;
  sound->LoadChannel(kSoundGroupBGM, kMusicChannel, music.sound);
  SetupMusicSlider();
  CSoundPlayParams params;
  params.channel = kMusicChannel;
  params.loop = m_repeatMode == 2;
  params.volume = kMusicVolume;
  sound->Play(kSoundGroupBGM, params);
  UpdatePlayButton();
  MarkMusicPanel(entry);
}

void CGalleryStage::SetupMusicSlider() {
  CStageSoundChannel* channel = GetMusicChannel();
  if (channel == nullptr) return;
  // The piece follows its own play cursor, which the slider shows.
  channel->SetClockSync(false);
  if (CSlider* slider = FindSlider(*GetRootDecor())) {
    CSliderRange range;
    range.max = channel->GetLength();
    range.pitch = 1;
    range.page = kSliderPage;
    range.snap = kSliderSnap;
    range.length = kSliderTravel;
    slider->Configure(range);
  }
}

void CGalleryStage::UpdatePositionSlider() {
  CStageSoundChannel* channel = GetMusicChannel();
  CSlider* slider = FindSlider(*GetRootDecor());
  if (channel == nullptr || slider == nullptr) return;
  if (channel->IsPlaying()) {
    slider->ChangeValue(channel->GetCursorPosition());
  } else if (!channel->IsPaused()) {
    slider->ChangeValue(channel->GetLength());
  }
}

void CGalleryStage::OnMusicCommand(const CCommandValue& command) {
  const std::string& name = command.GetName();
  if (name == "MusicRepeat") {
    CycleRepeatMode();
  } else if (name == "MusicPlay") {
    ToggleMusic();
  } else if (name == "MusicBefore") {
    PreviousMusic();
  } else if (name == "MusicNext") {
    NextMusic();
  } else if (name == "MusicUpdate") {
    SeekMusic();
  }
}

void CGalleryStage::SeekMusic() {
  CStageSoundChannel* channel = GetMusicChannel();
  CSlider* slider = FindSlider(*GetRootDecor());
  if (channel == nullptr || slider == nullptr) return;
  if (channel->IsPlaying() || channel->IsPaused()) channel->PlayFrom(slider->GetValue());
}

void CGalleryStage::ToggleMusic() {
  CStageSoundChannel* channel = GetMusicChannel();
  if (channel == nullptr) return;
  if (channel->IsPlaying()) {
    channel->Pause();
    FreezeEqualizer();
    return;
  }
  if (channel->IsPaused()) {
    channel->Resume();
    return;
  }
  // Ended or stopped: again from the slider's place, or from the start when it stands at an end.
  const CSlider* slider = FindSlider(*GetRootDecor());
  const int from = slider != nullptr ? slider->GetValue() : 0;
  channel->Stop();
  channel->SetVolume(kMusicVolume);
  if (from > 0 && from < channel->GetLength()) {
    channel->PlayFrom(from);
  } else {
    channel->Play();
  }
}

void CGalleryStage::PreviousMusic() {
  const int count = static_cast<int>(m_musicEntries.size());
  auto unlocked = [&](int n) { return m_musicEntries[static_cast<std::size_t>(n)].unlocked; };
  for (int n = std::min(m_currentMusic, count) - 1; n >= 0; --n) {
    if (unlocked(n)) return PlayMusicOnItsPage(n);
  }
  for (int n = count - 1; n > m_currentMusic; --n) {
    if (unlocked(n)) return PlayMusicOnItsPage(n);
  }
}

void CGalleryStage::NextMusic() {
  const int count = static_cast<int>(m_musicEntries.size());
  auto unlocked = [&](int n) { return m_musicEntries[static_cast<std::size_t>(n)].unlocked; };
  for (int n = std::max(m_currentMusic + 1, 0); n < count; ++n) {
    if (unlocked(n)) return PlayMusicOnItsPage(n);
  }
  for (int n = 0; n < m_currentMusic && n < count; ++n) {
    if (unlocked(n)) return PlayMusicOnItsPage(n);
  }
}

void CGalleryStage::PlayMusicOnItsPage(int entry) {
  PlayMusic(entry);
  if (entry / kPanelsPerPage != m_record.musicPage) ShowMusicPage(entry / kPanelsPerPage);
}

void CGalleryStage::CycleRepeatMode() {
  if (m_repeatMode >= 1 && m_repeatMode <= 3) m_repeatMode = m_repeatMode % 3 + 1;
  if (CStageSoundChannel* channel = GetMusicChannel()) channel->SetLoop(m_repeatMode == 2);
}

void CGalleryStage::PollMusic() {
  CStageSoundChannel* channel = GetMusicChannel();
  if (channel == nullptr || channel->IsPlaying() || channel->IsPaused()) return;
  // The piece has ended.
  if (m_repeatMode == 3) {
    NextMusic();
  } else if (m_repeatMode == 1) {
    UpdatePlayButton();
  }
}

void CGalleryStage::UpdatePlayButton() { SendDecorMessage(kPlayButton, "UpdateCheck"); }

// ---- The equalizer ----

namespace {

// A Transform "LinearDown" of the time from progress begin to end on the bar.
void MoveBar(CDecor& root, int bar, unsigned timeMs, double begin, double end) {
  CTransformAction move(timeMs, kBarEffect, begin, end, nullptr);
  root.RunActionOn(BarPath(bar), move);
}

}  // namespace

void CGalleryStage::UpdateMusicDisplay() {
  const std::int64_t tenth = GetTimeMs() / 100;
  if (tenth != m_shownTenth) {
    m_shownTenth = tenth;
    RefreshEqualizer();
  }
  UpdatePositionSlider();
}

void CGalleryStage::SetupEqualizer() {
  CDecor& root = *GetRootDecor();
  if (root.FindByPath(kEqualizer) == nullptr) return;
  for (int bar = 0; bar < kSpectrumBars; ++bar) MoveBar(root, bar, 0, kEmptyBar, kEmptyBar);
}

void CGalleryStage::RefreshEqualizer() {
  CDecor& root = *GetRootDecor();
  CStageSoundChannel* channel = GetMusicChannel();
  if (channel == nullptr) {
    for (int bar = 0; bar < kSpectrumBars; ++bar) {
      MoveBar(root, bar, kBarMoveMs, kEmptyBar, kEmptyBar);
      m_barLevels[bar] = 0.0;
    }
    return;
  }
  if (channel->IsPaused() || root.FindByPath(kEqualizer) == nullptr) return;
  // The frames at the play cursor; without a cursor (the piece has ended) the bars fall.
  const CSpectrumBars levels = MusicMeter().ReadBars(*channel);
  for (int bar = 0; bar < kSpectrumBars; ++bar) {
    const double level = levels[static_cast<std::size_t>(bar)];
    MoveBar(root, bar, kBarMoveMs, 1.0 - m_barLevels[bar], 1.0 - level);
    m_barLevels[bar] = level;
  }
}

void CGalleryStage::FreezeEqualizer() {
  // Every picture of the image family holds still, whichever kind the layout made it.
  CDecor& root = *GetRootDecor();
  for (int bar = 0; bar < kSpectrumBars; ++bar) {
    auto* picture = dynamic_cast<CImageBase*>(root.FindByPath(BarPath(bar)));
    if (picture == nullptr) continue;
    auto* effect = dynamic_cast<CTransformAction*>(picture->GetPictureEffect());
    if (effect == nullptr) continue;
    const double progress = effect->GetProgress();
    MoveBar(root, bar, 0, progress, progress);
    m_barLevels[bar] = 1.0 - progress;
  }
}
