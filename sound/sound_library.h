#pragma once
// The sound library's part in the engine's wiring.

// Installs what the sound library lends to the floors below it: its link to the application's
// device and keep-alive, each stage manager's sound system, SoundLoad ahead in "ready" blocks,
// and the compile handlers of the sound commands. Calling it again changes nothing.
void InstallSound();
