#pragma once
// The player's process-wide data objects, each with its accessor in its own header:
// GameConfig(), KeyMap(), PassData(), PlayData() and VoiceTable(), and the save definition table.

// Puts every one of them back as the program starts with them: defaults, empty record and
// table, a reset live play, the save definitions not yet read. For tests.
void ResetPlayerData();
