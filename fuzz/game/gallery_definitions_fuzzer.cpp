// Feeds outside text to the readers of the gallery's definition files ("System/GalleryCG.def",
// "System/GalleryMusic.def", "System/GalleryScene.def"), as the gallery reads them from its
// System pack, with conditions compiled and evaluated over a few share variables: every input
// must read or end in a fatal box (an exception on the headless platform), never crash or hang.
// What reads counts no more unlocked entries than it has.
//
// The first byte chooses the file (its value modulo 3); the rest is the file.

#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "decor/core/stage.h"
#include "decor/library/decor_library.h"
#include "foundation/exception.h"
#include "foundation/file_path.h"
#include "fuzz/scratch_pack.h"
#include "game/gallery/gallery_definitions.h"
#include "platform/headless/headless_platform.h"
#include "script/values/script_type.h"
#include "script/values/variable.h"
#include "script/values/variant.h"

namespace {

// A stage without a script whose share variables are the fuzzer's own, as the gallery's stage
// reads the game's.
class CShareVariablesStage : public CStage {
 public:
  CShareVariablesStage() : CStage(CFilePath(), CCommandValue("Main")) {
    m_shared.SetVariable("EndingA", CVariable(CScriptType(kKindInt), MakeIntVariant(1)));
    m_shared.SetVariable("EndingB", CVariable(CScriptType(kKindInt), MakeIntVariant(0)));
    m_shared.SetVariable("Seen", CVariable(CScriptType(kKindBool), MakeBoolVariant(true)));
    m_shared.SetVariable("Name", CVariable(CScriptType(kKindString), MakeStringVariant("cg")));
    // Declared, holding no value: a condition that reads it yields none.
    m_shared.SetVariable("Broken", CVariable(CScriptType(kKindBool), CVariant()));
  }
  CVariable* FindGlobalVariable(const std::string& name) override { return m_shared.Find(name); }

 private:
  CVariableMap m_shared;
};

template <class Entry>
void CheckCount(int unlocked, const std::vector<Entry>& entries) {
  int counted = 0;
  for (const Entry& entry : entries) counted += entry.unlocked ? 1 : 0;
  if (unlocked != counted) abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const fuzz_support::CScratchFolder folder("velmora-gallery-definitions-fuzz");
  if (size == 0 || size > 8192) return 0;
  platform::headless::InstallHeadless();
  static const char* const kMembers[] = {"GalleryCG.def", "GalleryMusic.def", "GalleryScene.def"};
  const int kind = data[0] % 3;
  fuzz_support::WriteScratchPack(folder.Path(), "System.dat", kMembers[kind],
                                 std::string(reinterpret_cast<const char*>(data + 1), size - 1));
  const CFilePath file(std::string("System\\") + kMembers[kind]);
  // A stage's root decor comes from the decor library, as in the game.
  static const bool installed = [] {
    InstallDecorLibrary();
    return true;
  }();
  (void)installed;
  CShareVariablesStage stage;
  try {
    if (kind == 0) {
      std::vector<CGalleryCGEntry> entries;
      CheckCount(ReadCGDefinition(file, stage, entries), entries);
    } else if (kind == 1) {
      std::vector<CGalleryMusicEntry> entries;
      CheckCount(ReadMusicDefinition(file, stage, entries), entries);
    } else {
      std::vector<CGallerySceneEntry> entries;
      CheckCount(ReadSceneDefinition(file, stage, entries), entries);
    }
  } catch (const CException&) {
  }
  return 0;
}
