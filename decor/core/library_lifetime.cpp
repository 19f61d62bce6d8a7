/*
 * Holds two process-wide registrations, one text library link and an ordered list of shut-down
 * functions, which are installed from outside and later fetched or run.
 */
#include "decor/core/library_lifetime.h"

#include <algorithm>
#include <vector>

namespace {

CTextLibraryLink* g_textLink = nullptr;

std::vector<void (*)()>& ShutdownSteps() {
  // Built on first use, so even another file's static initialiser can add a step.
  static std::vector<void (*)()> steps;
  return steps;
}

}  // namespace

CTextLibraryLink* SetTextLibraryLink(CTextLibraryLink* link) {
  CTextLibraryLink* previous = g_textLink;
  g_textLink = link;
  return previous;
}

CTextLibraryLink* GetTextLibraryLink() { return g_textLink; }

void AddShutdownStep(void (*step)()) {
  std::vector<void (*)()>& steps = ShutdownSteps();
  if (std::find(steps.begin(), steps.end(), step) == steps.end()) steps.push_back(step);
}

void RunShutdownSteps() {
  for (void (*step)() : ShutdownSteps()) step();
}
