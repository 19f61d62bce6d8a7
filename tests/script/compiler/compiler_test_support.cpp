#include "compiler_test_support.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "foundation/easing.h"
#include "foundation/exception.h"
#include "foundation/file_path.h"
#include "foundation/file_system.h"
#include "foundation/pack_archive.h"
#include "platform/headless/headless_platform.h"
#include "script/compiler/keyword_parameters.h"
#include "script/compiler/module_cache.h"
#include "script/compiler/scope_instructions.h"
#include "script/compiler/script_compiler.h"
#include "script/values/eval_context.h"
#include "script/values/script_position.h"
#include "script/values/token_source.h"
#include "tests/support/temporary_folder.h"
#include "tools/pack_writer/pack_writer.h"
#include "tools/token_writer/token_writer.h"

namespace compiler_test {

namespace {

// The base folder of the program's packs: a temporary folder of the test program's own, made
// when the program's tests start and removed with its content when they end.
std::unique_ptr<test_support::CTemporaryFolder> g_baseFolder;

const std::string& BaseFolder() {
  static std::string folder;
  folder = g_baseFolder->Path().string() + "/";
  return folder;
}

// Every test of the program runs on the headless platform, with the temporary base folder.
platform::headless::CHeadlessPlatform* g_headless = nullptr;

class CCompilerEnvironment : public testing::Environment {
 public:
  void SetUp() override {
    g_headless = &platform::headless::InstallHeadless();
    g_baseFolder = std::make_unique<test_support::CTemporaryFolder>("VelmoraCompiler");
    SetBaseDirectory(BaseFolder());
  }
  void TearDown() override { g_baseFolder.reset(); }
};

const testing::Environment* const kEnvironment = testing::AddGlobalTestEnvironment(new CCompilerEnvironment);

std::string MarkText(const char* what, const CScriptPosition& position) {
  return std::string(what) + " " + position.label + " " + std::to_string(position.statement) + " v" +
         std::to_string(position.version);
}

}  // namespace

void WritePack(const std::string& folder, const CMembers& members) {
  CPackWriter writer(5);
  for (const auto& [name, bytes] : members) writer.AddMember(name, bytes, true);
  const std::string path = BaseFolder() + folder + ".dat";
  // Make the folders the archive lies in.
  for (size_t slash = path.find('/', BaseFolder().size()); slash != std::string::npos; slash = path.find('/', slash + 1)) {
    mkdir(path.substr(0, slash).c_str(), 0755);
  }
  const std::string bytes = writer.Build(GetFilePart(folder) + ".dat");
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  file.close();
  CPackArchive::ForgetIndexes();
  ForgetResolvedPaths();
  GetModuleCache().DropUnreferenced();
}

std::string TokenFileOf(const std::string& script) {
  std::vector<CTokenRecord> tokens;
  CTokenizeFailure failure;
  EXPECT_TRUE(TokenizeScript(script, tokens, failure)) << "line " << failure.line;
  return EncodeTokenFile(tokens);
}

std::vector<std::string> ShownBoxTexts() {
  std::vector<std::string> texts;
  for (const auto& box : g_headless->messageBoxes.Shown()) texts.push_back(box.text);
  return texts;
}

std::vector<std::string> Dump(const CCodeBlock& block) {
  std::vector<std::string> lines;
  for (int i = 0; i < block.GetInstructionCount(); ++i) {
    const CCodeBlockEntry& entry = *block.GetInstruction(i);
    const CInstructionRoot& instruction = *entry.GetInstruction();
    std::string line = std::to_string(instruction.GetKind());
    if (instruction.GetKind() == kKindScope) {
      const auto& scope = static_cast<const CScopeInstruction&>(instruction);
      line += "/" + std::to_string(scope.GetOperation());
      if (scope.GetOperation() == kScopePushBlock || scope.GetOperation() == kScopePopBlocks) {
        line += "/" + std::to_string(scope.GetDepth());
      }
    } else if (instruction.GetKind() == kKindEnterStatement) {
      line += " #" + std::to_string(static_cast<const CEnterStatementInstruction&>(instruction).GetPosition().statement);
    } else if (instruction.GetKind() == kKindLeaveStatement) {
      line += " #" + std::to_string(static_cast<const CLeaveStatementInstruction&>(instruction).GetPosition().statement);
    } else if (instruction.GetKind() == kKindStatementDone) {
      line += " #" + std::to_string(static_cast<const CStatementDoneInstruction&>(instruction).GetPosition().statement);
    } else if (instruction.GetKind() == kKindDeclareVariable) {
      line += " $" + static_cast<const CDeclareVariableInstruction&>(instruction).GetName();
    }
    if (!entry.GetTarget().empty()) line += " @" + entry.GetTarget();
    if (instruction.GetKind() >= 99000 || instruction.GetKind() == kKindReturnValue) {
      const std::string& payload = static_cast<const CFakeInstruction&>(instruction).GetPayload();
      if (!payload.empty()) line += " " + payload;
    }
    lines.push_back(line);
  }
  return lines;
}

namespace {

void DumpScope(const std::string& title, const CModuleScope& scope, std::vector<std::string>& lines) {
  for (const auto& [name, variable] : scope.GetVariables().GetEntries()) {
    lines.push_back(title + " var " + name + " = " + variable.GetValue().ToString() + " : " +
                    std::to_string(variable.GetType().GetKind()));
  }
  auto routines = [&](const char* what, const CModuleScope::Routines& map) {
    for (const auto& [name, block] : map) {
      std::string head = title + " " + what + " " + name + " ->" + std::to_string(block->GetResultType().GetKind());
      for (int i = 0; i < block->GetParameterCount(); ++i) {
        const CCodeBlockParameter& parameter = block->GetParameter(i);
        head += " $" + parameter.name + "=" + parameter.value.GetValue().ToString();
      }
      lines.push_back(head);
      for (const std::string& line : Dump(*block)) lines.push_back("  " + line);
    }
  };
  routines("method", scope.GetMethods());
  routines("function", scope.GetFunctions());
}

}  // namespace

std::vector<std::string> DumpModule(const CScriptModule& module) {
  std::vector<std::string> lines{"version " + std::to_string(module.GetVersion())};
  DumpScope("global", module.GetGlobalScope(), lines);
  for (const auto& [name, scope] : module.GetClasses()) DumpScope("class " + name, *scope, lines);
  for (const auto& [name, scope] : module.GetStructs()) DumpScope("struct " + name, *scope, lines);
  return lines;
}

CFakeHandlers::CFakeHandlers() {
  m_move = BindCommandHandler("Move", [this](CScriptCompiler& compiler, CCommandInterface& command, CCodeBlock& block) {
    ++moveCalls;
    std::string to;
    CVariant x;
    CVariant y;
    int time = 0;
    float z = 0;
    EaseFunction step = easing::Linear;
    CFilePath image;
    compiler.ParseKeywordParameters(command, {CKeywordParameter::DecorList("to", &to),
                                              {"x", &x},
                                              {"y", &y},
                                              {"time", &time},
                                              {"z", &z},
                                              {"step", &step},
                                              {"image", &image}});
    lastTime = time;
    if (compiler.IsDeferred()) return;
    std::string payload;
    auto add = [&payload](const std::string& part) { payload += (payload.empty() ? "" : " ") + part; };
    if (x.GetKind() != kKindUnknown) add("x=" + x.ToString());
    if (y.GetKind() != kKindUnknown) add("y=" + y.ToString());
    if (time != 0) add("time=" + std::to_string(time));
    if (z != 0) add("z=" + std::to_string(z));
    if (step != easing::Linear) add("step=" + std::to_string(EasingToCode(step)));
    if (!image.GetRawName().empty()) add("image=" + image.GetFullPath());
    block.AppendLabelled(to, std::make_unique<CFakeInstruction>(kFakeMoveKind, payload));
  });
  m_draw = BindCommandHandler("Draw", [](CScriptCompiler& compiler, CCommandInterface& command, CCodeBlock& block) {
    compiler.ParseKeywordParameters(command, {});
    if (!compiler.IsDeferred()) block.Append(std::make_unique<CFakeInstruction>(kFakeDrawKind, ""));
  });
  m_return = BindStatementHandler("return", [](CScriptCompiler& compiler, CTokenSource& source, CCodeBlock& block) {
    std::string next;
    if (source.PeekToken(next) == kTokenOperator && next == ";") {
      compiler.ExpectSemicolon(source);
      block.Append(std::make_unique<CFakeInstruction>(kKindReturn, ""));
      return;
    }
    CExpression value;
    compiler.ParseExpression(source, value);
    compiler.ExpectSemicolon(source);
    block.Append(std::make_unique<CFakeInstruction>(kKindReturnValue, std::to_string(value.GetResultType().GetKind())));
  });
}

CFakeHandlers::~CFakeHandlers() {
  BindCommandHandler("Move", m_move);
  BindCommandHandler("Draw", m_draw);
  BindStatementHandler("return", m_return);
}

CVariant CFakeContext::Evaluate(const CExpression& expression) {
  CEvalContext context(this, this);
  CVariant result;
  context.Evaluate(result, expression);
  return result;
}

void CFakeContext::RunInstruction(const std::string& target, const CInstructionRoot* instruction) {
  std::string line = target + "|" + std::to_string(instruction->GetKind());
  if (instruction->GetKind() >= 99000) line += "|" + static_cast<const CFakeInstruction*>(instruction)->GetPayload();
  ran.push_back(line);
}

void CFakeContext::EnterStatement(const CScriptPosition& position) { marks.push_back(MarkText("enter", position)); }
void CFakeContext::LeaveStatement(const CScriptPosition& position) { marks.push_back(MarkText("leave", position)); }
void CFakeContext::StatementDone(const CScriptPosition& position) { marks.push_back(MarkText("done", position)); }

CVariable* CFakeContext::FindVariable(const std::string& name) {
  if (CVariable* local = scopeStack.FindVariable(name)) return local;
  return variables.Find(name);
}

CScriptType& CFakeContext::GetFunctionType(CScriptType& result, const std::string&, const std::vector<CScriptType>&) {
  result = CScriptType();
  return result;
}

std::unique_ptr<CScriptModule> CompileMain(const std::string& text, bool statementMarks) {
  WritePack("Script", {{"Main.txt", text}});
  auto module = std::make_unique<CScriptModule>();
  CScriptCompiler compiler(nullptr, nullptr, 0);
  compiler.CompileModule(CFilePath("Script\\Main.txt"), *module, statementMarks);
  return module;
}

std::vector<std::string> DumpMotion(const CScriptModule& module, const std::string& name) {
  const CCodeBlock* block = module.GetGlobalScope().GetMethod(name);
  return block != nullptr ? Dump(*block) : std::vector<std::string>{"no motion " + name};
}

}  // namespace compiler_test
