#pragma once
// The actions library's part in the engine's wiring: binds the compile handlers of its script
// commands (the Create commands, tweens and motions, Enter and Exit, picture effects, decor state
// commands, Draw) and installs its wait factory. Calling it again changes nothing.
void InstallActions();

// The source-file id the refusals of the action commands name (Move and the position motions,
// Enter and Exit, Blur, the decor state commands), whichever source holds the check.
inline constexpr int kActionCommandsFileId = 20505;
