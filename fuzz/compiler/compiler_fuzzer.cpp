// Compiles arbitrary script text as the main file of a module ("Script/Main.txt" in its pack),
// with small handlers bound for a command and the statements that function bodies need: every
// input must end in a module or in the fatal error path (CException), never in a crash, a hang,
// a leak or undefined behaviour.

#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "foundation/exception.h"
#include "foundation/file_path.h"
#include "foundation/text_encoding.h"
#include "fuzz/scratch_pack.h"
#include "platform/headless/headless_platform.h"
#include "script/compiler/handler_registry.h"
#include "script/compiler/module_scope.h"
#include "script/compiler/scope_instructions.h"
#include "script/compiler/script_compiler.h"

namespace {

// What the fuzzing handlers append: a kind and nothing else.
class CMarkInstruction : public CInstruction {
 public:
  explicit CMarkInstruction(int kind) : m_kind(kind) {}
  std::unique_ptr<CInstructionRoot> Clone() const override {
    return std::make_unique<CMarkInstruction>(*this);
  }
  int GetKind() const override { return m_kind; }
  void Serialize(CSerialStream&) override {}
  void Execute(CExecutionContext&) const override {}

 private:
  int m_kind;
};

// "Move" reads keyword parameters of several codes; the statements are the compiler's own.
void BindHandlers() {
  BindCommandHandler("Move", [](CScriptCompiler& compiler, CCommandInterface& command,
                                CCodeBlock& block) {
    std::string to;
    CVariant x;
    int time = 0;
    float z = 0;
    EaseFunction step = nullptr;
    CFilePath image;
    int blend = 1;
    bool sampling = false;
    std::string channel;
    compiler.ParseKeywordParameters(command, {CKeywordParameter::DecorList("to", &to),
                                              {"x", &x},
                                              {"time", &time},
                                              {"z", &z},
                                              {"step", &step},
                                              {"image", &image},
                                              CKeywordParameter::Blend("blend", &blend),
                                              CKeywordParameter::Sampling("sampling", &sampling),
                                              CKeywordParameter::SoundList("sound", &channel)});
    if (!compiler.IsDeferred()) block.AppendLabelled(to, std::make_unique<CMarkInstruction>(99001));
  });
}

const std::string& Folder() {
  static const fuzz_support::CScratchFolder folder("velmora-compiler-fuzz");
  static const bool ready = [] {
    platform::headless::InstallHeadless();
    BindHandlers();
    return true;
  }();
  (void)ready;
  return folder.Path();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Longer texts explore nothing new and only slow the run down.
  if (size > 4096) return 0;
  fuzz_support::WriteScratchPack(Folder(), "Script.dat", "Main.txt",
                                 std::string(reinterpret_cast<const char*>(data), size));
  // The recorder keeps every box; start each input without the last one's.
  platform::headless::InstallHeadless();

  CScriptModule module;
  CScriptCompiler compiler(nullptr, nullptr, 500);
  try {
    compiler.CompileModule(CFilePath("Script\\Main.txt"), module, true);
  } catch (const CException&) {
  }
  return 0;
}
