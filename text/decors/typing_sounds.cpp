/*
 * Plays both kinds of typing sound on one shared channel, so a new sound takes the place of the
 * one before. PlayTypingSound skips the load while the path is unchanged; PlayTextSound loads
 * every time.
 */
#include "text/decors/typing_sounds.h"

#include "decor/core/stage_services.h"
#include "foundation/file_path.h"

void PlayTypingSound(CStageSound& system, const CFilePath& sound) {
  if (!system.HasChannel(kSoundGroupSE, 0)) system.CreateChannel(kSoundGroupSE, 0);
  CStageSoundChannel* channel = system.GetChannel(kSoundGroupSE, 0);
  if (channel == nullptr) return;
  if (!channel->GetPath().Equals(sound)) {
    system.LoadChannel(kSoundGroupSE, 0, sound);
    // Fetched again after the load instead of trusting the earlier pointer, and checked again for
    // null.
    channel = system.GetChannel(kSoundGroupSE, 0);
    if (channel == nullptr) return;
  }
  channel->SetVolume(1.0f);
  channel->Stop();
  channel->Play();
}

void PlayTextSound(CStageSound& system, const CFilePath& sound) {
  if (!system.HasChannel(kSoundGroupSE, 0)) system.CreateChannel(kSoundGroupSE, 0);
  system.LoadChannel(kSoundGroupSE, 0, sound);
  system.StopChannel(kSoundGroupSE, 0);
  system.Play(kSoundGroupSE, CSoundPlayParams{});
}
