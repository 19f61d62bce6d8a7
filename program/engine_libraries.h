#pragma once
// The one wiring of the engine's libraries into the layers below them: the program, the
// benchmarks and the stage tests all run on the same set.

// Installs what each library above the decor tree lends to the layers below it: the decor
// library's stage background as every stage's root, the actions' script commands and waits,
// the text library's start-up and shut-down, and the sound library's device link to the
// application. Calling it again changes nothing.
void InstallEngineLibraries();
