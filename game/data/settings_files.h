#pragma once
// The player's settings files, written together whenever the player's choices are committed (the
// settings dialog accepted, the play screen's system menu closed) and at the end of the run: the
// engine configuration "UserData/Config.ini", the game configuration "UserData/VLConfig.ini" and
// the key map "UserData/Key.dat".

// Writes the game's two, VLConfig.ini then Key.dat, each whatever became of the one before. A
// failed write shows one box: the configuration reports its own failure, the key map's is
// reported here under the caller's file id and line. True when both were written.
bool SaveGameSettingsFiles(int fileId, int keyMapLine);
// Config.ini (which reports its own failure), then the game's two as SaveGameSettingsFiles does.
// True when all three were written.
bool SaveSettingsFiles(int fileId, int keyMapLine);
