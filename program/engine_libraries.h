#pragma once
// The one wiring of the engine's libraries into the layers below them: the program, the
// benchmarks and the stage tests all run on the same set.

// Installs what each library above the decor tree lends to the layers below it, one library
// after the other in the floors' order: the decor library, text, sound, the 3D scene, the
// actions and the game layer (each library's Install function says what). Calling it again
// changes nothing.
void InstallEngineLibraries();
