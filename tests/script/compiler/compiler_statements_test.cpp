// Routine bodies: statement marks around runs of commands, nested blocks and their scope
// instructions, the dispatcher's choices, "base_instruction" defaults, calls deferred to run
// time and their run-time compile, a game compiler's own registries, and the routine size limit.

#include <gtest/gtest.h>

#include "compiler_test_support.h"
#include "foundation/easing.h"
#include "script/compiler/call_by_name.h"
#include "script/compiler/script_compiler.h"
#include "script/values/operator_table.h"
#include "script/values/tokenizer.h"

using namespace compiler_test;

namespace {

using CLines = std::vector<std::string>;

// The deferred call of the first motion "M" of the text.
const CCallByName& DeferredCall(const CScriptModule& module) {
  const CCodeBlock& block = *module.GetGlobalScope().GetMethod("M");
  for (int i = 0; i < block.GetInstructionCount(); ++i) {
    if (block.GetInstruction(i)->GetInstruction()->GetKind() == kKindCallByName) {
      return static_cast<const CCallByName&>(*block.GetInstruction(i)->GetInstruction());
    }
  }
  throw std::runtime_error("no deferred call");
}

}  // namespace

// With marks on, a motion's runs of commands are bracketed by enter, leave and done marks whose
// numbers rise in source order; a nested block splits the runs; methods and unpass motions get
// none.
TEST(CompilerStatementsTest, StatementMarks) {
  CFakeHandlers handlers;
  const auto module = CompileMain(
      "motion A() { Move(to = \"bg\"); Move(to = \"bg\"); Move(to = \"bg\"); }\r\n"
      "motion B() { Move(to = \"a\"); { Move(to = \"b\"); } Move(to = \"c\"); }\r\n"
      "unpass motion C() { Move(to = \"a\"); }\r\n"
      "class K { method m() { Move(to = \"a\"); } }\r\n"
      "motion D() { }\r\n",
      true);
  EXPECT_EQ(DumpMotion(*module, "A"), (CLines{"30022/1", "30028 #0", "99001 @bg", "99001 @bg",
                                              "99001 @bg", "30029 #0", "30044 #1", "30022/2"}));
  EXPECT_EQ(
      DumpMotion(*module, "B"),
      (CLines{"30022/1", "30028 #0", "99001 @a", "30029 #0", "30044 #1", "30028 #1", "99001 @b",
              "30029 #1", "30044 #2", "30028 #2", "99001 @c", "30029 #2", "30044 #3", "30022/2"}));
  EXPECT_EQ(DumpMotion(*module, "C"), (CLines{"30022/1", "99001 @a", "30022/2"}));
  EXPECT_EQ(Dump(*module->FindClass("K")->GetMethod("m")),
            (CLines{"30022/1", "99001 @a", "30022/2"}));
  EXPECT_EQ(DumpMotion(*module, "D"), (CLines{"30022/1", "30022/2"}));

  // The marks carry the file, the version and the routine.
  CFakeContext context;
  const CCodeBlock& a = *module->GetGlobalScope().GetMethod("A");
  static_cast<const CInstruction*>(a.GetInstruction(1)->GetInstruction())->Execute(context);
  EXPECT_EQ(context.marks, CLines{"enter A 0 v100"});
}

// A block that declares a variable is bracketed by push and pop of its depth; one without
// declarations gets neither, and an empty one leaves nothing ("CreateScrollBar" neither).
TEST(CompilerStatementsTest, BlocksAndTheirScopes) {
  CFakeHandlers handlers;
  const auto module = CompileMain(
      "motion A() { { int $a; } }\r\n"
      "motion B() { { Draw(); } { } CreateScrollBar(x = 1); }\r\n"
      "motion C(int $n = 2) { int $a = $n; { string $a = \"x\"; { int $b; } } }\r\n",
      false);
  EXPECT_EQ(DumpMotion(*module, "A"),
            (CLines{"30022/1", "30022/3/2", "30023 $a", "30022/4/2", "30022/2"}));
  EXPECT_EQ(DumpMotion(*module, "B"), (CLines{"30022/1", "99004", "30022/2"}));
  EXPECT_EQ(DumpMotion(*module, "C"),
            (CLines{"30022/1", "30022/3/1", "30023 $a", "30022/3/2", "30023 $a", "30022/3/3",
                    "30023 $b", "30022/4/3", "30022/4/2", "30022/4/1", "30022/2"}));
}

// In a function body any line that is no statement or declaration is an expression statement,
// commands included; a type word begins a declaration in any body.
TEST(CompilerStatementsTest, FunctionBodiesCompileExpressions) {
  CFakeHandlers handlers;
  const auto module =
      CompileMain("function int F(int $a) { $a = 1; 5; int $b = $a; return $b; }", false);
  EXPECT_EQ(Dump(*module->GetGlobalScope().FindFunction("F")),
            (CLines{"30022/1", "30022/3/1", "30015", "30015", "30023 $b", "30027 2", "30022/4/1",
                    "30022/2"}));
}

// "base_instruction" defaults complete later calls of the command; the call's own arguments
// win, a repeated directive updates the defaults, and a default that reads a variable defers
// the call like an argument would.
TEST(CompilerStatementsTest, BaseInstructionDefaults) {
  CFakeHandlers handlers;
  const auto module = CompileMain(
      "#base_instruction Move(time = 500, x = 1)\r\n"
      "#base_instruction Move(time = 700)\r\n"
      "motion A() { Move(to = \"bg\"); Move(to = \"bg\", time = 5); }\r\n",
      false);
  EXPECT_EQ(DumpMotion(*module, "A"),
            (CLines{"30022/1", "99001 @bg x=1 time=700", "99001 @bg x=1 time=5", "30022/2"}));
  EXPECT_EQ(handlers.lastTime, 5);

  const auto deferred = CompileMain(
      "int $g = 3;\r\n#base_instruction Move(x = $g)\r\nmotion A() { Move(to = \"bg\"); }", false);
  EXPECT_EQ(DumpMotion(*deferred, "A"), (CLines{"30022/1", "30021", "30022/2"}));
}

// The defaults belong to the module that set them, also when its compile failed: the next
// module of the same compiler starts without them.
TEST(CompilerStatementsTest, BaseInstructionDefaultsEndWithAFailedModule) {
  CFakeHandlers handlers;
  CScriptCompiler compiler(nullptr, nullptr, 0);
  CScriptModule failed;
  EXPECT_EQ(FatalReports([&] {
              compiler.CompileModuleText(
                  CFilePath("Script\\Main.txt"),
                  "#base_instruction Move(time = 500)\r\nmotion A() { Nope(); }", failed, false);
            }),
            (CLines{"Sintax Error 20510-110", "Script Error 20503-142"}));
  CScriptModule next;
  compiler.CompileModuleText(CFilePath("Script\\Main.txt"), "motion A() { Move(to = \"bg\"); }",
                             next, false);
  EXPECT_EQ(DumpMotion(next, "A"), (CLines{"30022/1", "99001 @bg", "30022/2"}));
}

// A call with a variable argument appends one call by name and nothing else; run, it compiles
// the command with the values of that moment and hands over what comes out. A value the
// command refuses stops the program then, not at compile time.
TEST(CompilerStatementsTest, CallByNameCompilesAtRunTime) {
  CFakeHandlers handlers;
  const auto module = CompileMain(
      "string $s = \"Linear\";\r\nmotion M() { int $r = 4; Move(to = \"bg\", x = $r * 10, step = "
      "$s); }",
      false);
  EXPECT_EQ(DumpMotion(*module, "M"),
            (CLines{"30022/1", "30022/3/1", "30023 $r", "30021", "30022/4/1", "30022/2"}));
  EXPECT_EQ(handlers.moveCalls, 1);

  const CCallByName& call = DeferredCall(*module);
  CFakeContext context;
  context.variables.SetVariable("s",
                                CVariable(CScriptType(kKindString), MakeStringVariant("AccSin")));
  context.scopeStack.PushFrame();
  context.scopeStack.DeclareVariable("r", CVariable(CScriptType(kKindInt), MakeIntVariant(6)));
  call.Execute(context);
  EXPECT_EQ(context.ran,
            CLines{"bg|99001|x=60 step=" + std::to_string(EasingToCode(easing::AccSin))});

  context.variables.SetVariable("s",
                                CVariable(CScriptType(kKindString), MakeStringVariant("linear")));
  EXPECT_EQ(
      FatalReports([&] { call.Execute(context); }),
      (CLines{"Sintax Error 20506-916", "Sintax Error 20506-626", "Internal Error 20503-258"}));
}

// The run-time compile of one command value: its instructions, or a fatal "Internal Error"
// after the boxes of the refused value.
TEST(CompilerStatementsTest, CompileCommandOfValues) {
  CFakeHandlers handlers;
  CCommandValue move("Move");
  move.AddStringParam("to", "bg");
  move.AddIntParam("x", 7);
  CCodeBlock block;
  CScriptCompiler(nullptr, nullptr, 500).CompileCommand(move, CCompilePosition{}, block);
  EXPECT_EQ(Dump(block), CLines{"99001 @bg x=7"});

  move.AddStringParam("step", "linear");
  EXPECT_EQ(
      FatalReports([&] {
        CScriptCompiler(nullptr, nullptr, 500).CompileCommand(move, CCompilePosition{}, block);
      }),
      (CLines{"Sintax Error 20506-916", "Sintax Error 20506-626", "Internal Error 20503-258"}));

  // A name the motion registry does not hold is refused too, rather than doing nothing.
  CCommandValue log("LogTitle");
  EXPECT_EQ(FatalReports([&] {
              CScriptCompiler(nullptr, nullptr, 500).CompileCommand(log, CCompilePosition{}, block);
            }),
            CLines{"Internal Error 20503-258"});
}

namespace {

// A game's compiler: its own motion command registry allows "Move" (appending 99002) and
// forbids "Zoom" with a line of its own, in front of the engine's.
class CGameCompiler : public CScriptCompiler {
 public:
  using CScriptCompiler::CScriptCompiler;

  int CompileMotionCommand(CCommandInterface& command, CCodeBlock& block) override {
    const int result =
        Registries().commands[0].Dispatch(command.GetName(), 50001, 10, 11, *this, command, block);
    return result == kDispatchNotHeld ? CScriptCompiler::CompileMotionCommand(command, block)
                                      : result;
  }

  static std::unique_ptr<CScriptCompiler> Make(CVariableLookup* variables,
                                               CFunctionLookup* functions, int mode) {
    return std::make_unique<CGameCompiler>(variables, functions, mode);
  }

 private:
  static const CCompilerRegistries& Registries() {
    static const CCommandHandler move = [](CScriptCompiler& compiler, CCommandInterface& command,
                                           CCodeBlock& block) {
      std::string to;
      CVariant x;
      compiler.ParseKeywordParameters(command,
                                      {CKeywordParameter::DecorList("to", &to), {"x", &x}});
      if (!compiler.IsDeferred())
        block.AppendLabelled(to, std::make_unique<CFakeInstruction>(99002, x.ToString()));
    };
    static const CCompilerRegistries registries = [] {
      CCompilerRegistries made;
      made.commands[0].Allow("Move", &move);
      made.commands[0].Forbid("Zoom");
      return made;
    }();
    return registries;
  }
};

}  // namespace

// A game compiler's registries are asked first: its "Move" wins, its refusals are its own, and
// other names fall through to the engine's. With its factory installed, calls deferred to run
// time compile through it too.
TEST(CompilerStatementsTest, GameRegistriesComeFirst) {
  CFakeHandlers handlers;
  WritePack("Script",
            {{"Main.txt",
              "int $v = 3;\r\nmotion M() { Move(to = \"bg\", x = 1); Draw(); Move(x = $v); }"}});
  CScriptModule module;
  CGameCompiler(nullptr, nullptr, 0).CompileModule(CFilePath("Script\\Main.txt"), module, false);
  EXPECT_EQ(DumpMotion(module, "M"),
            (CLines{"30022/1", "99002 @bg 1", "99004", "30021", "30022/2"}));
  EXPECT_EQ(handlers.moveCalls, 0);

  CFakeContext context;
  context.variables.SetVariable("v", CVariable(CScriptType(kKindInt), MakeIntVariant(9)));
  const CRunTimeCompilerFactory kept = SetRunTimeCompilerFactory(&CGameCompiler::Make);
  DeferredCall(module).Execute(context);
  SetRunTimeCompilerFactory(kept);
  DeferredCall(module).Execute(context);
  EXPECT_EQ(context.ran, (CLines{"|99002|9", "|99001|x=9"}));

  EXPECT_EQ(FatalReports([] {
              WritePack("Script", {{"Main.txt", "motion M() { Zoom(); }"}});
              CScriptModule refused;
              CGameCompiler(nullptr, nullptr, 0)
                  .CompileModule(CFilePath("Script\\Main.txt"), refused, false);
            }),
            (CLines{"Sintax Error 50001-10", "Script Error 20503-142"}));
}

// A motion of 65,535 entries compiles; one more cannot be addressed by a script thread and is
// refused with a box naming the routine and its size. Functions have no such limit.
TEST(CompilerStatementsTest, ThreadRoutinesHoldAtMost65535Entries) {
  CFakeHandlers handlers;
  auto draws = [](int count) {
    std::string body;
    body.reserve(static_cast<size_t>(count) * 8);
    for (int i = 0; i < count; ++i) body += "Draw();\r\n";
    return body;
  };
  const auto module = CompileMain("motion Long() {\r\n" + draws(65533) + "}", false);
  EXPECT_EQ(module->GetGlobalScope().GetMethod("Long")->GetInstructionCount(), 65535);

  EXPECT_EQ(FatalReports([&] { CompileMain("motion Long() {\r\n" + draws(65534) + "}", false); }),
            (CLines{"Sintax Error 20503-822", "Script Error 20503-142"}));
  EXPECT_NE(ShownBoxTexts().front().find("Long: 65536"), std::string::npos);
}

// Names resolve to a local before a class member of the same name, and to a module global
// before a host variable: the type found decides whether an int parameter accepts the argument.
TEST(CompilerStatementsTest, LookupOrder) {
  CFakeHandlers handlers;
  EXPECT_EQ(FatalReports([] {
              CompileMain(
                  "class C { int $v = 1; method m() { string $v = \"s\"; Move(time = $v); } }",
                  false);
            }),
            (CLines{"Sintax Error 20506-706", "Sintax Error 20506-626", "Script Error 20503-142"}));

  CFakeContext host;
  host.variables.SetVariable("h", CVariable(CScriptType(kKindString), MakeStringVariant("s")));
  auto compileWithHost = [&host](const std::string& text) {
    WritePack("Script", {{"Main.txt", text}});
    CScriptModule module;
    CScriptCompiler(&host, &host, 500).CompileModule(CFilePath("Script\\Main.txt"), module, false);
  };
  EXPECT_NO_THROW(compileWithHost("int $h = 1;\r\nmotion m() { Move(time = $h); }"));
  EXPECT_EQ(FatalReports([&] { compileWithHost("motion m() { Move(time = $h); }"); }),
            (CLines{"Sintax Error 20506-706", "Sintax Error 20506-626", "Script Error 20503-142"}));
}

// The expression readers: conditions are bool only; constants name no variable; file paths
// resolve against the current folder.
TEST(CompilerStatementsTest, ExpressionReaders) {
  COperatorTable operators;
  auto source = [&operators](const std::string& text) {
    auto tokenizer =
        std::make_unique<CTokenizer>(text.c_str(), static_cast<int>(text.size()), true);
    tokenizer->SetOperatorTable(operators);
    return tokenizer;
  };
  CScriptCompiler compiler(nullptr, nullptr, 0);
  const struct {
    const char* text;
    const char* report;
  } kConditions[] = {{"1 == 1)", "Sintax Error 20512-273"},
                     {"(1)", "Sintax Error 20512-278"},
                     {"(true", "Sintax Error 20512-288"},
                     {"()", "Sintax Error 20512-265"}};
  // An empty expression shows the literal reader's box before its own.
  for (const auto& c : kConditions) {
    const std::string text = c.text;
    EXPECT_EQ(FatalReports([&] {
                CExpression condition;
                compiler.ParseCondition(*source(text), condition);
              }).back(),
              c.report)
        << c.text;
  }

  const std::string sum = "1 + 2";
  CVariant value;
  compiler.ParseConstant(*source(sum), value);
  EXPECT_EQ(value.ToString(), "3");
  const std::string variable = "$x";
  EXPECT_EQ(FatalReports([&] { compiler.ParseConstant(*source(variable), value); }),
            CLines{"Sintax Error 20512-231"});
}
