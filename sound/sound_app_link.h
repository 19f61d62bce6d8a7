#pragma once
// The sound library's side of the application's device link: uses of the shared device holder
// and the keep-alive sound on its mixer.

// Installs the link (the engine's libraries do this once); calling it again changes nothing.
void InstallSoundLibrary();
