#pragma once
// The game layer's part in the engine's wiring.

// Installs what the game layer adds to the engine (its statements, commands and screens' makers):
// so far the compiler of the game's screens for the compiles made at run time. The engine's
// wiring calls it last; calling it again changes nothing.
void InstallGameLayer();
