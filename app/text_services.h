#pragma once
// The text library's part in the shell's start-up and shut-down. The text library stands above
// the shell and never includes it: the engine's wiring hands the shell these hooks, and the
// application calls each one that is set.

struct CTextServiceHooks {
  // The text library's definition files, read when the game loads the system definitions.
  void (*loadSystemDefinitions)() = nullptr;
  // Whether the machine has memory enough for the glyph cache, decided during screen set-up.
  void (*detectLargeMemory)() = nullptr;
  // Empties the text library's caches and tables at shut-down.
  void (*clearCaches)() = nullptr;
};

void SetTextServiceHooks(const CTextServiceHooks& hooks);
const CTextServiceHooks& GetTextServiceHooks();
