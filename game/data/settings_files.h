#pragma once
// The player's settings files, written together whenever the player's choices are committed (the
// settings dialog accepted, the play screen's system menu closed): the engine configuration
// "UserData/Config.ini", the game configuration "UserData/VLConfig.ini" and the key map
// "UserData/Key.dat".

// Writes the three, in that order, each whatever became of the one before. A failed write shows
// one box: the two configurations report their own failures, the key map's is reported here under
// the caller's file id and line. True when all three were written.
bool SaveSettingsFiles(int fileId, int keyMapLine);
