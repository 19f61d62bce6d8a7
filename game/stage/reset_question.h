#pragma once
// The question the game asks when one of the player's files cannot be read (Share.dat,
// Config.ini, Key.dat, Passage.dat): reset it and go on, or end the program.

#include <string>

// Asks, with no owner, captioned "Velmora!", whether to reset the file the question (UTF-8)
// names. Returns when the caller may reset it and go on; No ends the program quietly
// (CException_Internal with an empty message). A run that no one watches ends whatever the
// answer: resetting would overwrite the player's file at the end with values no one chose.
void AskToResetPlayerFile(const std::string& utf8Question);
