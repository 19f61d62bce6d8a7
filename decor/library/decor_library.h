#pragma once
// The decor library's part in the engine's wiring.

// Installs what the decor library lends to the floors below it: the stage background as every
// stage's root, the purge of the animation definitions at shut-down, and the bytes decors hold
// as the account of the image cache's pictures in use. Calling it again changes nothing.
void InstallDecorLibrary();
