#pragma once
// The 3D library's part in the engine's wiring.

// Installs what the 3D library lends to the floors below it: nothing yet (its decors are made by
// the actions' Create commands). Calling it again changes nothing.
void InstallScene3D();
