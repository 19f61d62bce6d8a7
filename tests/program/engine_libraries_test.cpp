// The one wiring of the engine's libraries: it installs the decor library's stage background,
// the text library's link to the shell, the sound and actions' commands and the actions' waits,
// and installing it again leaves everything as the first call left it.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "decor/core/library_lifetime.h"
#include "decor/core/stage.h"
#include "program/engine_libraries.h"
#include "script/compiler/handler_registry.h"
#include "script/compiler/wait_action.h"

namespace {

using CCommandFunction = void (*)(CScriptCompiler&, CCommandInterface&, CCodeBlock&);
constexpr std::array<const char*, 5> kCommands = {"CreateImage", "Move", "Enter", "Draw",
                                                  "SoundPlay"};

// What the wiring installs, read without changing it.
struct CWiring {
  CStageRootMaker rootMaker = nullptr;
  CWaitActionFactory* waits = nullptr;
  CTextLibraryLink* textLink = nullptr;
  std::array<CCommandHandler, kCommands.size()> commands;
};

CWiring ReadWiring() {
  CWiring wiring;
  wiring.rootMaker = SetStageRootMaker(nullptr);
  SetStageRootMaker(wiring.rootMaker);
  wiring.waits = GetWaitActionFactory();
  wiring.textLink = GetTextLibraryLink();
  for (size_t i = 0; i < kCommands.size(); ++i) {
    wiring.commands[i] = BindCommandHandler(kCommands[i], {});
    BindCommandHandler(kCommands[i], wiring.commands[i]);
  }
  return wiring;
}

void RestoreWiring(const CWiring& wiring) {
  SetStageRootMaker(wiring.rootMaker);
  SetWaitActionFactory(wiring.waits);
  SetTextLibraryLink(wiring.textLink);
  for (size_t i = 0; i < kCommands.size(); ++i)
    BindCommandHandler(kCommands[i], wiring.commands[i]);
}

TEST(EngineLibrariesTest, InstallsOnceWhateverTheCalls) {
  const CWiring before = ReadWiring();

  InstallEngineLibraries();
  const CWiring first = ReadWiring();
  EXPECT_NE(first.rootMaker, nullptr);
  EXPECT_NE(first.waits, nullptr);
  EXPECT_NE(first.textLink, nullptr);
  for (size_t i = 0; i < kCommands.size(); ++i) {
    SCOPED_TRACE(kCommands[i]);
    ASSERT_TRUE(first.commands[i]);
    EXPECT_NE(first.commands[i].target<CCommandFunction>(), nullptr);
  }

  InstallEngineLibraries();
  const CWiring second = ReadWiring();
  EXPECT_EQ(second.rootMaker, first.rootMaker);
  EXPECT_EQ(second.waits, first.waits);
  EXPECT_EQ(second.textLink, first.textLink);
  for (size_t i = 0; i < kCommands.size(); ++i) {
    SCOPED_TRACE(kCommands[i]);
    ASSERT_NE(second.commands[i].target<CCommandFunction>(), nullptr);
    EXPECT_EQ(*second.commands[i].target<CCommandFunction>(),
              *first.commands[i].target<CCommandFunction>());
  }

  RestoreWiring(before);
}

}  // namespace
