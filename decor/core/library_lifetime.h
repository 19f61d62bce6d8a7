#pragma once
// What the shell calls of the libraries above it around its own start-up and shut-down. Those
// libraries stand above the shell, and some (the decor library, text) never include it: each
// installs its part here, below both, when the engine's libraries are wired.

// The text library's part in the shell's life.
class CTextLibraryLink {
 public:
  virtual ~CTextLibraryLink() = default;
  // The text library's definition files, read when the game loads the system definitions.
  virtual void LoadSystemDefinitions() = 0;
  // Whether the machine has memory enough for the glyph cache, decided during screen set-up.
  virtual void DetectLargeMemory() = 0;
  // Empties the text library's caches and tables at shut-down.
  virtual void ClearCaches() = 0;
};

// Installs the text library's link (not owned; null: none, the shell calls nothing) and answers
// the one it replaces.
CTextLibraryLink* SetTextLibraryLink(CTextLibraryLink* link);
CTextLibraryLink* GetTextLibraryLink();

// A step of the shut-down that a library above the shell owns: the shell runs the steps in the
// order added, once the stages are gone and before the caches are purged. Adding a step a
// second time changes nothing.
void AddShutdownStep(void (*step)());
void RunShutdownSteps();
