#pragma once
// The sounds of the typing text decors, on channel 0 of the context's SE group: a style's typing
// sound started again for every character, and a "SOUND" element played once.

class CFilePath;
class CStageSound;

// Creates the channel if missing, loads the sound unless the channel holds it already, sets the
// volume to 1, stops and plays it again.
void PlayTypingSound(CStageSound& system, const CFilePath& sound);
// Creates the channel if missing, loads the sound and plays it once (no loop, volume 1).
void PlayTextSound(CStageSound& system, const CFilePath& sound);
