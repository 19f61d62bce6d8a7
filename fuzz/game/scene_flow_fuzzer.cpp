// Feeds outside text to the compiler of the scene flow, "System/Scene.ssc", as the game reads it
// from its System pack beside the play declarations, the save definitions and the voice table: every input must
// compile or end in a fatal box (an exception on the headless platform), never crash, overflow
// the stack or hang. A flow that compiles has every condition's skip and every jump landing
// inside its list of statements.

#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "app/data_definitions.h"
#include "decor/library/decor_library.h"
#include "foundation/exception.h"
#include "foundation/file_path.h"
#include "foundation/pack_archive.h"
#include "fuzz/scratch_folder.h"
#include "game/data/save_definition.h"
#include "game/flow/scene_stage.h"
#include "game/flow/scene_statements.h"
#include "platform/headless/headless_platform.h"
#include "tools/pack_writer/pack_writer.h"

namespace {

constexpr const char* kDeclarations =
    "play int $Route = 0;\r\nplay bool $Flag = false;\r\nplay string $Name = \"\";\r\n";
constexpr const char* kSaveDefinitions = "\"Prologue\", 4, 1\r\n\"Ending*\", Epilog, 0\r\n";

const std::string& Folder() {
  static const fuzz_support::CScratchFolder folder("velmora-scene-flow-fuzz");
  return folder.Path();
}

void WriteSystemPack(const std::string& flow) {
  CPackWriter writer(5);
  writer.AddMember("Data.def", kDeclarations, false);
  writer.AddMember("Save.def", kSaveDefinitions, false);
  writer.AddMember("Voice.def", "", false);
  writer.AddMember("Scene.ssc", flow, false);
  fuzz_support::WriteScratchFile(Folder() + "/System.dat", writer.Build("System.dat"));
  CPackArchive::ForgetIndexes();
}

// The statement index a move of `by` from the statement at `index` reaches.
bool Lands(size_t index, int by, size_t count) {
  const long long target = static_cast<long long>(index) + 1 + by;
  return target >= 0 && target <= static_cast<long long>(count);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  platform::headless::InstallHeadless();
  WriteSystemPack(std::string(reinterpret_cast<const char*>(data), size));
  static const bool declared = [] {
    DataDefinitions().Load(CFilePath("System\\Data.def"));
    return true;
  }();
  (void)declared;
  // A stage's root decor comes from the decor library, as in the game.
  static const bool installed = [] {
    InstallDecorLibrary();
    return true;
  }();
  (void)installed;
  ResetSaveDefinition();
  CSceneStage flow(CFilePath("System\\Scene.ssc"));
  try {
    flow.LoadScript();
  } catch (const CException&) {
    return 0;
  }
  const auto& statements = flow.GetStatements();
  for (size_t i = 0; i < statements.size(); ++i) {
    const CSceneStatement& statement = *statements[i];
    if (statement.GetKind() == kSceneStatementCondition &&
        !Lands(i, static_cast<const CSceneCondition&>(statement).GetSkip(), statements.size()))
      abort();
    if (statement.GetKind() == kSceneStatementJump) {
      const auto& jump = static_cast<const CSceneJump&>(statement);
      if (jump.IsRelative() && !Lands(i, jump.GetOffset(), statements.size())) abort();
    }
  }
  return 0;
}
