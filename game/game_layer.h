#pragma once
// The game layer's part in the engine's wiring.

// Installs what the game layer adds to the engine (its statements, commands and screens' makers):
// nothing yet. The engine's wiring calls it last; calling it again changes nothing.
void InstallGameLayer();
