#pragma once
// Whether the run is one that no one watches (marked by SetUnattended, foundation/error_dialogs.h,
// for a headless run). Its questions still show, but those whose Yes would go on end the program
// whatever the answer: the load and endless-loop questions, and the game's questions whether to
// reset a player's file that cannot be read. Going on would run without the game's data, or for
// ever, or overwrite the player's file with values no one chose.
bool IsUnattended();
