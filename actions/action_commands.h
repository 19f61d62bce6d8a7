#pragma once
// The actions library's part in the engine's wiring: binds the compile handlers of its script
// commands (the Create commands, tweens and motions, Enter and Exit, picture effects, decor state
// commands, Draw) and installs its wait factory. Calling it again changes nothing.
void InstallActions();
