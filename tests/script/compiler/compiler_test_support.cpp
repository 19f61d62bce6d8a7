/*
 * Turns script texts into compiled modules and flattens the results to plain strings, so the
 * compiler tests can compare them with literals. A text goes through WritePack into a pack,
 * CompileMain compiles it from there, and Dump, DumpMotion or DumpModule write its code blocks out
 * line by line, with DetailOf supplying what follows the kind number. CFakeHandlers swaps in
 * command handlers that append CFakeInstruction objects; their payload reappears in the dumps and
 * in the lines CFakeContext records instead of executing. The headless platform pointer is shared
 * state set by a gtest environment before the first test, so ShownBoxTexts works only while tests
 * run.
 */
#include "compiler_test_support.h"

#include <gtest/gtest.h>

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
#include "script/compiler/statement_instructions.h"
#include "script/values/eval_context.h"
#include "script/values/script_position.h"
#include "script/values/token_source.h"
#include "tests/support/fake_wait_actions.h"
#include "tests/support/script_packs.h"
#include "tools/token_writer/token_writer.h"

namespace compiler_test {

namespace {

// Every test of the program runs on the headless platform.
platform::headless::CHeadlessPlatform* g_headless = nullptr;

// Gtest runs SetUp after main has started and before the first test, so g_headless is still null
// during static initialization. The class keeps only the address of the installed platform and
// releases nothing.
class CCompilerEnvironment : public testing::Environment {
 public:
  void SetUp() override { g_headless = &platform::headless::InstallHeadless(); }
};

// The constant exists for its initializer, which registers the environment before main reaches the
// tests. Gtest takes ownership of the object, so it must not be deleted here.
const testing::Environment* const kEnvironment =
    testing::AddGlobalTestEnvironment(new CCompilerEnvironment);

// Label "Main", statement 3 and version 2 with the word "enter" give "enter Main 3 v2".
std::string MarkText(const char* what, const CScriptPosition& position) {
  return std::string(what) + " " + position.label + " " + std::to_string(position.statement) +
         " v" + std::to_string(position.version);
}

}  // namespace

void WritePack(const std::string& folder, const CMembers& members) {
  velmora_test::WriteScriptPack(folder, members);
}

std::string TokenFileOf(const std::string& script) {
  std::vector<CTokenRecord> tokens;
  CTokenizeFailure failure;
  // EXPECT_TRUE does not stop the function: after a tokenizer failure the test is marked failed
  // with the line, and whatever tokens were collected are still encoded and returned.
  EXPECT_TRUE(TokenizeScript(script, tokens, failure)) << "line " << failure.line;
  return EncodeTokenFile(tokens);
}

std::vector<std::string> ShownBoxTexts() {
  std::vector<std::string> texts;
  for (const auto& box : g_headless->messageBoxes.Shown()) texts.push_back(box.text);
  return texts;
}

namespace {

// A negative number brings its own sign from to_string, so only the others need one: 2 becomes
// "+2", 0 becomes "+0" and -3 stays "-3".
std::string Signed(int value) { return (value >= 0 ? "+" : "") + std::to_string(value); }

// What the dump shows of an instruction beyond its kind.
std::string DetailOf(const CInstructionRoot& instruction) {
  // The kind number decides the static_cast, with no check at run time. A new case must therefore
  // name the class that really reports that kind. Every detail starts with its own separator, so
  // Dump can append it directly.
  switch (instruction.GetKind()) {
    case kKindScope: {
      const auto& scope = static_cast<const CScopeInstruction&>(instruction);
      // The depth is printed only for the two block operations; other scope operations show the
      // operation number alone.
      const bool blocks =
          scope.GetOperation() == kScopePushBlock || scope.GetOperation() == kScopePopBlocks;
      return "/" + std::to_string(scope.GetOperation()) +
             (blocks ? "/" + std::to_string(scope.GetDepth()) : "");
    }
    case kKindEnterStatement:
      return " #" + std::to_string(static_cast<const CEnterStatementInstruction&>(instruction)
                                       .GetPosition()
                                       .statement);
    case kKindLeaveStatement:
      return " #" + std::to_string(static_cast<const CLeaveStatementInstruction&>(instruction)
                                       .GetPosition()
                                       .statement);
    case kKindStatementDone:
      return " #" + std::to_string(static_cast<const CStatementDoneInstruction&>(instruction)
                                       .GetPosition()
                                       .statement);
    case kKindDeclareVariable:
      return " $" + static_cast<const CDeclareVariableInstruction&>(instruction).GetName();
    case kKindJump: {
      const auto& jump = static_cast<const CJumpInstruction&>(instruction);
      // The sign tells the two forms apart: a relative offset of 2 reads " +2", an absolute one "
      // to 2".
      return jump.IsRelative() ? " " + Signed(jump.GetOffset())
                               : " to " + std::to_string(jump.GetOffset());
    }
    case kKindConditionalJump:
      return " skip " +
             std::to_string(static_cast<const CConditionalJumpInstruction&>(instruction).GetSkip());
    case kKindSwitch: {
      const auto& switchInstruction = static_cast<const CSwitchInstruction&>(instruction);
      // Cases keep the order of the instruction. Values 1 and 2 with offsets 3 and 5 and a default
      // of 7 give " 1@3 2@5 default@7".
      std::string text;
      for (const CSwitchCase& entry : switchInstruction.GetCases()) {
        text += " " + entry.value.ToString() + "@" + std::to_string(entry.offset);
      }
      return text + " default@" + std::to_string(switchInstruction.GetDefault());
    }
    case kKindWaitTime:
      return " " + std::to_string(
                       static_cast<const CWaitTimeInstruction&>(instruction).GetMilliseconds());
    case kKindLabel: return " " + static_cast<const CLabelInstruction&>(instruction).GetLabel();
    case kKindLoopMarker: return " " + static_cast<const CLoopMarker&>(instruction).GetText();
    case kKindReturnValue:
      return " " + std::to_string(static_cast<const CReturnValueInstruction&>(instruction)
                                      .GetValue()
                                      .GetResultType()
                                      .GetKind());
    case kKindCall:
      return " " + static_cast<const CCallInstruction&>(instruction).GetCall().GetName();
    default: break;
  }
  // Wait actions are recognized by category, after the switch has dealt with the kinds it knows.
  // The cast assumes a CFakeWait, so a wait action of another class must get its own case above.
  if (instruction.GetCategory() == kCategoryWaitAction) {
    return " " + static_cast<const velmora_test::CFakeWait&>(instruction).GetDescription();
  }
  if (instruction.GetKind() >= 99000) {
    const std::string& payload = static_cast<const CFakeInstruction&>(instruction).GetPayload();
    // An empty payload adds nothing, not even a space, so a Draw without target dumps as "99004".
    if (!payload.empty()) return " " + payload;
  }
  return std::string();
}

}  // namespace

std::vector<std::string> Dump(const CCodeBlock& block) {
  std::vector<std::string> lines;
  for (int i = 0; i < block.GetInstructionCount(); ++i) {
    const CCodeBlockEntry& entry = *block.GetInstruction(i);
    const CInstructionRoot& instruction = *entry.GetInstruction();
    std::string line = std::to_string(instruction.GetKind());
    const std::string detail = DetailOf(instruction);
    // Fake commands show their target before what they read.
    if (instruction.GetKind() >= 99000) {
      if (!entry.GetTarget().empty()) line += " @" + entry.GetTarget();
      line += detail;
    } else {
      line += detail;
      if (!entry.GetTarget().empty()) line += " @" + entry.GetTarget();
    }
    lines.push_back(line);
  }
  return lines;
}

namespace {

// Variables come first, then methods, then functions, each in the iteration order of its
// container. Two dumps match only if that order matches as well.
void DumpScope(const std::string& title, const CModuleScope& scope,
               std::vector<std::string>& lines) {
  for (const auto& [name, variable] : scope.GetVariables().GetEntries()) {
    lines.push_back(title + " var " + name + " = " + variable.GetValue().ToString() + " : " +
                    std::to_string(variable.GetType().GetKind()));
  }
  // Both routine maps share this writer. It puts out a head line with the result kind and each
  // parameter with its value, such as "$x=1", then the body from Dump indented by two spaces,
  // which keeps body lines distinct from heads.
  auto routines = [&](const char* what, const CModuleScope::Routines& map) {
    for (const auto& [name, block] : map) {
      std::string head = title + " " + what + " " + name + " ->" +
                         std::to_string(block->GetResultType().GetKind());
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
  // The version is the first line, so modules that differ only in version have different dumps.
  std::vector<std::string> lines{"version " + std::to_string(module.GetVersion())};
  DumpScope("global", module.GetGlobalScope(), lines);
  for (const auto& [name, scope] : module.GetClasses()) DumpScope("class " + name, *scope, lines);
  for (const auto& [name, scope] : module.GetStructs()) DumpScope("struct " + name, *scope, lines);
  return lines;
}

CFakeHandlers::CFakeHandlers() {
  // Binding returns the handler that was bound before, which is kept for the destructor. The new
  // handler captures this object, so it must not run after the object is gone.
  m_move = BindCommandHandler(
      "Move", [this](CScriptCompiler& compiler, CCommandInterface& command, CCodeBlock& block) {
        // Counting comes before parsing, so a call whose parameters are refused is counted too.
        ++moveCalls;
        std::string to;
        CVariant x;
        CVariant y;
        int time = 0;
        float z = 0;
        EaseFunction step = easing::Linear;
        CFilePath image;
        // Omitted parameters leave the locals at the defaults above. The type of each variable
        // selects the type code; "to" needs DecorList because several codes store into a string.
        compiler.ParseKeywordParameters(command, {CKeywordParameter::DecorList("to", &to),
                                                  {"x", &x},
                                                  {"y", &y},
                                                  {"time", &time},
                                                  {"z", &z},
                                                  {"step", &step},
                                                  {"image", &image}});
        // Set before the deferred exit, so a deferred run overwrites the value of the run before.
        lastTime = time;
        if (compiler.IsDeferred()) return;
        std::string payload;
        auto add = [&payload](const std::string& part) {
          payload += (payload.empty() ? "" : " ") + part;
        };
        // Only values that differ from their defaults reach the payload: x 7 with time 3 gives
        // "x=7 time=3", while an explicit time of 0 looks the same as an omitted one.
        if (x.GetKind() != kKindUnknown) add("x=" + x.ToString());
        if (y.GetKind() != kKindUnknown) add("y=" + y.ToString());
        if (time != 0) add("time=" + std::to_string(time));
        if (z != 0) add("z=" + std::to_string(z));
        if (step != easing::Linear) add("step=" + std::to_string(EasingToCode(step)));
        if (!image.GetRawName().empty()) add("image=" + image.GetFullPath());
        block.AppendLabelled(to, std::make_unique<CFakeInstruction>(kFakeMoveKind, payload));
      });
  m_draw = BindCommandHandler(
      "Draw", [](CScriptCompiler& compiler, CCommandInterface& command, CCodeBlock& block) {
        // The empty list knows no names, so an argument given to Draw is refused. Parsing also
        // happens when deferred; only the append is skipped.
        compiler.ParseKeywordParameters(command, {});
        if (!compiler.IsDeferred())
          block.Append(std::make_unique<CFakeInstruction>(kFakeDrawKind, ""));
      });
}

// Objects with overlapping lifetimes must end in reverse order of creation, or the handlers of a
// destroyed one are bound again.
CFakeHandlers::~CFakeHandlers() {
  BindCommandHandler("Move", m_move);
  BindCommandHandler("Draw", m_draw);
}

CVariant CFakeContext::Evaluate(const CExpression& expression) {
  // This object fills both roles, variable lookup and function lookup.
  CEvalContext context(this, this);
  CVariant result;
  context.Evaluate(result, expression);
  return result;
}

void CFakeContext::RunInstruction(const std::string& target, const CInstructionRoot* instruction) {
  std::string line = target + "|" + std::to_string(instruction->GetKind());
  // A fake instruction always gets the second bar, even with an empty payload: "bg|99001|x=7", but
  // "|99004|" for a Draw without target.
  if (instruction->GetKind() >= 99000)
    line += "|" + static_cast<const CFakeInstruction*>(instruction)->GetPayload();
  ran.push_back(line);
}

void CFakeContext::EnterStatement(const CScriptPosition& position) {
  marks.push_back(MarkText("enter", position));
}
void CFakeContext::LeaveStatement(const CScriptPosition& position) {
  marks.push_back(MarkText("leave", position));
}
void CFakeContext::StatementDone(const CScriptPosition& position) {
  marks.push_back(MarkText("done", position));
}

CVariable* CFakeContext::FindVariable(const std::string& name) {
  // The scope stack is asked first, so a local hides a variable of the same name in the map. The
  // pointer leads to the stored variable, not to a copy.
  if (CVariable* local = scopeStack.FindVariable(name)) return local;
  return variables.Find(name);
}

CScriptType& CFakeContext::GetFunctionType(CScriptType& result, const std::string&,
                                           const std::vector<CScriptType>&) {
  // The result is reset to a default type whatever the name, in line with IsFunction, which denies
  // every name.
  result = CScriptType();
  return result;
}

std::unique_ptr<CScriptModule> CompileMain(const std::string& text, bool statementMarks) {
  // The pack has to be written before compiling, because the compiler is given only the path. Each
  // call writes the same pack again, so only the latest text is there to read.
  WritePack("Script", {{"Main.txt", text}});
  auto module = std::make_unique<CScriptModule>();
  CScriptCompiler compiler(nullptr, nullptr, 0);
  compiler.CompileModule(CFilePath("Script\\Main.txt"), *module, statementMarks);
  return module;
}

std::vector<std::string> DumpMotion(const CScriptModule& module, const std::string& name) {
  const CCodeBlock* block = module.GetGlobalScope().GetMethod(name);
  // A missing motion becomes a line of its own, so a comparison fails showing the name instead of
  // dereferencing null.
  return block != nullptr ? Dump(*block) : std::vector<std::string>{"no motion " + name};
}

}  // namespace compiler_test
