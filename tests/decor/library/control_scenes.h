#pragma once
// Scenes for the control tests: stage scripts written with LF line ends (packed with the CR LF
// the engine reads), an opaque picture to put under a button, and the class "LogButton" that
// adds a 100 x 40 picture child at (100, 100) and notes every event it hears as
// "<tag><event>" ("aFocus", "Down").

#include <string>

#include "tests/support/stage_runner.h"

namespace velmora_test {

// An opaque PNG of that size.
std::string OpaquePng(int width, int height);

// The LogButton class.
extern const char* const kLogButtonClass;

// A stage running "motion Main() { <main> }" under the classes, with "b.png" (100 x 40) beside it.
std::unique_ptr<CStage> ControlScene(const std::string& main,
                                     const std::string& classes = kLogButtonClass);
// The same stage of another class (a stage that counts other presses).
template <class Stage>
std::unique_ptr<Stage> ControlSceneOf(const std::string& main,
                                      const std::string& classes = kLogButtonClass) {
  return ScriptStage<Stage>(WithCrLf(classes + "\nmotion Main() { " + main + " }\n"),
                            {{"b.png", OpaquePng(100, 40)}});
}

// The notes without their times.
std::vector<std::string> NoteNames(const std::vector<std::string>& notes);

}  // namespace velmora_test
