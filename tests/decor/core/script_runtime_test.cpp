// Scripts running in a scope over frame time: control flow, calls into the same and another
// script file, functions inside expressions, waits that split frames, key waits, selects, quit
// and finish, the run-time errors of the statement instructions, and the endless-loop question.

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <optional>

#include "foundation/error_dialogs.h"
#include "foundation/exception.h"
#include "platform/headless/headless_platform.h"
#include "platform/window_messages.h"
#include "script/compiler/code_block.h"
#include "script/compiler/statement_instructions.h"
#include "script/values/eval_context.h"
#include "script/values/expression_nodes.h"
#include "script/values/native_function.h"
#include "tests/fatal_reports.h"
#include "tests/support/scoped_value_bounds.h"
#include "tests/support/script_packs.h"
#include "tests/support/script_test_scope.h"

using velmora_test::CTestScriptScope;
using velmora_test::FatalReports;

namespace {

using CLines = std::vector<std::string>;

constexpr const char* kMain = "Script\\Main.txt";

// Packs the text as "Script/Main.txt".
void WriteMain(const std::string& text) {
  velmora_test::WriteScriptPack("Script", {{"Main.txt", text}});
}

// A scope running motion Main of the text, after one frame of frameMs from a clock at 0. Each
// text goes to a pack of its own: a module stays cached while a scope that runs it lives.
std::unique_ptr<CTestScriptScope> RunMain(const std::string& text, unsigned frameMs = 16) {
  static int packs = 0;
  const std::string folder = "Run" + std::to_string(++packs);
  platform::headless::InstallHeadless();
  velmora_test::WriteScriptPack(folder, {{"Main.txt", text}});
  auto scope = std::make_unique<CTestScriptScope>();
  scope->Start(folder + "\\Main.txt", "Main");
  scope->RunFrame(frameMs);
  return scope;
}

// Runs the routine of the text for one frame in a fresh scope, which must end the program; the
// boxes shown on the way.
CLines FatalReportsOfMain(const std::string& text, const std::string& routine = "Main") {
  WriteMain(text);
  return FatalReports([&routine] {
    CTestScriptScope scope;
    scope.Start(kMain, routine);
    scope.RunFrame(16);
  });
}

// The quiet forms of the entries of motion Main of the text whose kinds are among kinds, in order.
std::vector<EQuietForm> QuietFormsOfMain(const std::string& text,
                                         std::initializer_list<int> kinds) {
  WriteMain(text);
  CTestScriptScope scope;
  scope.Start(kMain, "Main");
  const CCodeBlock& main =
      scope.modules.GetModule(CFilePath(kMain))->GetGlobalScope().GetRequiredMethod("Main");
  std::vector<EQuietForm> forms;
  for (int i = 0; i < main.GetInstructionCount(); ++i) {
    if (std::find(kinds.begin(), kinds.end(), main.GetEntry(i).GetKind()) != kinds.end())
      forms.push_back(main.GetEntry(i).GetQuietForm());
  }
  return forms;
}

// The texts of the boxes shown since the headless platform was last installed.
CLines BoxTexts(platform::headless::CHeadlessPlatform& headless) {
  CLines texts;
  for (const auto& box : headless.messageBoxes.Shown()) texts.push_back(box.text);
  return texts;
}

struct CNotesCase {
  const char* script;
  CLines notes;
};

}  // namespace

// Loops, breaks, continues and switches run the notes they lead to, all in the first frame at
// script time 0.
TEST(ScriptRuntimeTest, ControlFlowNotes) {
  platform::headless::InstallHeadless();
  const CNotesCase kCases[] = {
      {"motion Main() { for (int $i = 0; $i < 10; $i++) { if ($i == 1) continue; if ($i == 3) "
       "break; "
       "Note(v = $i); } }",
       {"0@0", "2@0"}},
      {"motion Main() { int $i = 0; do { operate $i += 1; if ($i == 2) continue; Note(v = $i); } "
       "while ($i < 3) }",
       {"1@0", "3@0"}},
      {"motion Main() { int $i = 0; while (true) { operate $i += 1; Note(v = $i); if ($i == 3) "
       "break; } "
       "Note(v = \"out\"); }",
       {"1@0", "2@0", "3@0", "out@0"}},
      {"motion Main() { for (int $i = 0; $i < 2; $i++) { for (int $j = 0; $j < 5; $j++) { if ($j "
       "== 1) break; "
       "Note(v = $i * 10 + $j); } } }",
       {"0@0", "10@0"}},
      {"int $x = 1;\r\nmotion Main() { switch ($x) { case 1: Note(v = \"one\"); case 2: Note(v = "
       "\"two\"); "
       "default: Note(v = \"other\"); } }",
       {"one@0"}},
      {"int $x = 2;\r\nmotion Main() { switch ($x) { default: Note(v = \"other\"); case 1: Note(v "
       "= \"one\"); "
       "case 2: Note(v = \"two\"); } }",
       {"two@0"}},
      // No conversion: a float 1.0 is no case 1.
      {"float $x = 1.0;\r\nmotion Main() { switch ($x) { case 1: Note(v = \"one\"); default: "
       "Note(v = \"other\"); } }",
       {"other@0"}},
      {"int $x = 5;\r\nmotion Main() { switch ($x) { case 1: Note(v = \"one\"); } Note(v = "
       "\"after\"); }",
       {"after@0"}},
      // The first of two equal cases wins.
      {"int $x = 2;\r\nmotion Main() { switch ($x) { case 1: Note(v = \"one\"); case 2: Note(v = "
       "\"first\"); "
       "case 2: Note(v = \"second\"); } }",
       {"first@0"}},
      {"motion Main() { if (false) Note(v = \"then\"); else { Note(v = \"else\"); } }", {"else@0"}},
      // A struct declared without a value is a fresh one each time its declaration runs.
      {"struct P { int $x = 1; }\r\nmotion Main() { for (int $i = 0; $i < 2; $i++) { P $p; operate "
       "$p.x += 1; "
       "Note(v = $p.x); } }",
       {"2@0", "2@0"}},
  };
  for (const CNotesCase& c : kCases) {
    const auto scope = RunMain(c.script);
    EXPECT_EQ(scope->notes, c.notes) << c.script;
    EXPECT_TRUE(scope->GetScriptThread()->IsStopped()) << c.script;
    EXPECT_EQ(scope->GetScopeStack()->GetFrameCount(), 0) << c.script;
  }
}

// A call runs a routine of the same file with its arguments bound by name and comes back after
// the call; a far call runs a routine of another pack's file; at the end the thread is stopped
// and has no label.
TEST(ScriptRuntimeTest, CallsAndFarCalls) {
  platform::headless::InstallHeadless();
  velmora_test::WriteScriptPack("Calls/Other",
                                {{"Lib.txt", "motion Run(string $t = \"d\") { Note(v = $t); }"}});
  velmora_test::WriteScriptPack(
      "Calls", {{"Main.txt",
                 "motion Sub(int $n = 0) { Note(v = $n); return; Note(v = \"never\"); }\r\n"
                 "motion Main() { Note(v = \"a\"); call Sub(n = 2); Note(v = \"c\"); "
                 "far_call \"Other\\\\Lib.txt\", Run(); Note(v = \"e\"); }"}});
  CTestScriptScope scope;
  scope.Start("Calls\\Main.txt", "Main");
  scope.RunFrame(16);
  EXPECT_EQ(scope.notes, (CLines{"a@0", "2@0", "c@0", "d@0", "e@0"}));
  EXPECT_TRUE(scope.GetScriptThread()->IsStopped());
  EXPECT_EQ(scope.GetScriptThread()->GetCurrentLabel(), "");
  EXPECT_EQ(scope.GetScopeStack()->GetFrameCount(), 0);
}

// A call site runs the function its lookup kept for it again only while the routine the thread
// runs stays: one expression calls F of the file the thread runs, then of the file it far-calls,
// then of the file it returns to, each twice (the second call from what the site kept).
TEST(ScriptRuntimeTest, KeptFunctionsFollowTheRunningFile) {
  platform::headless::InstallHeadless();
  velmora_test::WriteScriptPack(
      "Kept/Other", {{"Lib.txt", "function int F() { return 2; }\r\nmotion Run() { wait 10; }"}});
  velmora_test::WriteScriptPack("Kept",
                                {{"Main.txt",
                                  "function int F() { return 1; }\r\nmotion Main() { wait 10; "
                                  "far_call \"Other\\\\Lib.txt\", Run(); wait 10; }"}});
  CTestScriptScope scope;
  scope.Start("Kept\\Main.txt", "Main");
  scope.RunFrame(5);
  CExpression call;
  CEvalContext(&scope, &scope).CompileExpressionText(call, "F()", 0);
  ASSERT_NE(call.GetRoot(), nullptr);
  std::vector<int> values;
  const auto callTwice = [&] {
    for (int i = 0; i < 2; ++i) values.push_back(scope.EvaluateValue(call).GetInt());
  };
  callTwice();
  scope.RunFrame(10);
  EXPECT_EQ(scope.GetScriptThread()->GetCurrentLabel(), "Run");
  callTwice();
  scope.RunFrame(10);
  EXPECT_EQ(scope.GetScriptThread()->GetCurrentLabel(), "Main");
  callTwice();
  EXPECT_EQ(values, (std::vector<int>{1, 1, 2, 2, 1, 1}));
}

// Functions run inside expressions on frames of their own and give their value: recursion, a
// variant parameter that keeps the string it was given (in a function and in a called motion),
// a void function left by a return inside a loop, and a variant result from a function that runs
// off its end.
TEST(ScriptRuntimeTest, FunctionsInsideExpressions) {
  platform::headless::InstallHeadless();
  const auto scope = RunMain(
      "function int Fib(int $n) { if ($n < 2) return $n; return Fib($n - 1) + Fib($n - 2); }\r\n"
      "function string KindOf(variant $v) { switch ($v) { case \"s\": return \"string\"; case 1: "
      "return \"int\"; } "
      "return \"other\"; }\r\n"
      "function void Stop() { while (true) { return; } }\r\n"
      "function variant Nothing() { if (false) return 1; }\r\n"
      "motion Show(variant $v = 0) { Note(v = KindOf($v)); }\r\n"
      "motion Main() { Note(v = Fib(15)); Note(v = KindOf(\"s\")); Note(v = KindOf(1)); call "
      "Show(v = \"s\"); "
      "operate Stop(); operate Nothing(); Note(v = \"done\"); }");
  EXPECT_EQ(scope->notes, (CLines{"610@0", "string@0", "int@0", "string@0", "done@0"}));
  EXPECT_EQ(scope->GetScopeStack()->GetFrameCount(), 0);
}

// A function's conditions that compare a variable with an int constant decide as the general
// evaluation, each comparison on both sides of its constant.
TEST(ScriptRuntimeTest, FunctionConditionsOnIntsDecideAsInGeneral) {
  platform::headless::InstallHeadless();
  const auto scope = RunMain(
      "function int Sign(int $n) { if ($n < 0) return 1; if ($n == 0) return 2; return 3; }\r\n"
      "function int Check(int $v) { if ($v >= 1000) return 1; if ($v <= 0) return 2; "
      "if ($v != 5) return 3; if ($v > 4) return 4; return 5; }\r\n"
      "motion Main() { Note(v = Sign(0 - 1)); Note(v = Sign(0)); Note(v = Sign(1)); "
      "Note(v = Check(1000)); Note(v = Check(0 - 5)); Note(v = Check(7)); Note(v = Check(5)); }");
  EXPECT_EQ(scope->notes, (CLines{"1@0", "2@0", "3@0", "1@0", "2@0", "3@0", "4@0"}));
  EXPECT_EQ(scope->GetScopeStack()->GetFrameCount(), 0);
}

// A function's value reaches its caller whole wherever the return found it: a literal of the
// tree (given again by the next call), a local of the frame the return closes, a value computed
// for the return, a variant parameter with its own type, a local of a block the return leaves,
// a local declared long before many others, a global (which keeps its value); and a local's
// place, closed after holding a string, serves the next call's int, and the other way round.
TEST(ScriptRuntimeTest, FunctionsGiveTheirValueWhereverItLies) {
  platform::headless::InstallHeadless();
  const CNotesCase kCases[] = {
      {"function string Const() { return \"k\"; }\r\n"
       "motion Main() { Note(v = Const()); Note(v = Const() + Const()); }",
       {"k@0", "kk@0"}},
      {"function string Local() { string $s = \"ab\"; return $s; }\r\n"
       "motion Main() { Note(v = Local() + Local()); }",
       {"abab@0"}},
      {"function string Twice(string $a) { return $a + $a; }\r\n"
       "motion Main() { string $x = \"q\"; Note(v = Twice($x)); Note(v = $x); }",
       {"qq@0", "q@0"}},
      {"function variant Same(variant $v) { return $v; }\r\n"
       "motion Main() { Note(v = Same(\"s\")); Note(v = Same(2)); }",
       {"s@0", "2@0"}},
      {"function string Text() { string $t = \"a long text\"; return $t; }\r\n"
       "function int Number(int $n) { $n += 1; return $n; }\r\n"
       "motion Main() { Note(v = Text()); Note(v = Number(5)); Note(v = Text()); }",
       {"a long text@0", "6@0", "a long text@0"}},
      {"function int Inner(int $n) { if ($n > 0) { int $m = $n * 2; return $m; } return 0; }\r\n"
       "motion Main() { Note(v = Inner(3) + Inner(0)); }",
       {"6@0"}},
      {"function string Early() { string $s = \"first\"; int $a = 1; int $b = 2; int $c = 3; "
       "int $d = 4; int $e = 5; int $f = 6; int $g = 7; int $h = 8; int $i = 9; return $s; }\r\n"
       "motion Main() { Note(v = Early() + Early()); }",
       {"firstfirst@0"}},
      {"string $g = \"kept\";\r\nfunction string Global() { return $g; }\r\n"
       "motion Main() { Note(v = Global() + Global()); Note(v = $g); }",
       {"keptkept@0", "kept@0"}},
  };
  for (const CNotesCase& c : kCases) {
    const auto scope = RunMain(c.script);
    EXPECT_EQ(scope->notes, c.notes) << c.script;
    EXPECT_EQ(scope->GetScopeStack()->GetFrameCount(), 0) << c.script;
  }
}

// Names are looked up as the script runs, never fixed when it compiles: a local declared after a
// use hides the global from then on, an inner block's local hides the outer one only while the
// block is open, a case jumped to past a declaration finds the name the declaration would have
// hidden, each call of a recursive function keeps its own locals, and a variable an assignment
// writes stays in place while the function on its right declares hundreds of locals.
TEST(ScriptRuntimeTest, NamesResolveAsTheScriptRuns) {
  platform::headless::InstallHeadless();
  const CNotesCase kCases[] = {
      {"int $x = 1;\r\nmotion Main() { int $y = $x; Note(v = $y); int $x = 5; operate $y = $x; "
       "Note(v = $y); "
       "{ int $x = 7; operate $y = $x; Note(v = $y); } operate $y = $x; Note(v = $y); }",
       {"1@0", "5@0", "7@0", "5@0"}},
      {"motion Main() { int $sum = 0; for (int $i = 0; $i < 3; $i++) { int $k = $i * 10; operate "
       "$sum += $k; } "
       "Note(v = $sum); }",
       {"30@0"}},
      {"int $y = 9;\r\nmotion Main() { int $s = 2; switch ($s) { case 1: int $y = 1; case 2: "
       "Note(v = $y); } }",
       {"9@0"}},
      {"function int Keep(int $n) { int $m = $n * 2; if ($n > 0) { int $r = Keep($n - 1); } return "
       "$m; }\r\n"
       "motion Main() { Note(v = Keep(3)); }",
       {"6@0"}},
      {"function int Deep(int $n) { int $k = $n; if ($n == 0) return 0; return Deep($n - 1) + 1; "
       "}\r\n"
       "motion Main() { int $a = 1; operate $a = $a + Deep(200); Note(v = $a); }",
       {"201@0"}},
  };
  for (const CNotesCase& c : kCases) {
    const auto scope = RunMain(c.script);
    EXPECT_EQ(scope->notes, c.notes) << c.script;
    EXPECT_EQ(scope->GetScopeStack()->GetFrameCount(), 0) << c.script;
  }
}

// Functions calling one another run CCodeBlock::kMaxCallDepth levels deep and no deeper: the
// next level is a fatal Script Error whose box names the function, before the native stack runs
// out, and so is a recursion without end.
TEST(ScriptRuntimeTest, CallDepthIsLimited) {
  const std::string recursion =
      "function int R(int $n) { if ($n == 0) return 0; return R($n - 1) + 1; }\r\n"
      "function int Endless(int $n) { return Endless($n + 1); }\r\n";
  const int limit = CCodeBlock::kMaxCallDepth;
  const auto scope =
      RunMain(recursion + "motion Main() { Note(v = R(" + std::to_string(limit - 1) + ")); }");
  EXPECT_EQ(scope->notes, CLines{std::to_string(limit - 1) + "@0"});
  EXPECT_EQ(scope->GetScopeStack()->GetFrameCount(), 0);

  for (const std::string& call : {"R(" + std::to_string(limit) + ")", std::string("Endless(0)")}) {
    auto& headless = platform::headless::InstallHeadless();
    EXPECT_EQ(FatalReportsOfMain(recursion + "motion Main() { operate " + call + "; }"),
              CLines{"Script Error 20501-270"})
        << call;
    ASSERT_FALSE(headless.messageBoxes.Shown().empty());
    const std::string name = call.substr(0, call.find('('));
    EXPECT_NE(headless.messageBoxes.Shown().front().text.find("\n" + name + "\n"),
              std::string::npos)
        << headless.messageBoxes.Shown().front().text;
  }
}

// A call whose arguments do not fit is refused before anything runs, and leaves the caller's
// variable stack as it was; a function of a result type whose value differs is refused after.
// Plain int arguments given as numbers run as the values SetInt makes of them would.
TEST(ScriptRuntimeTest, SynchronousCallsCheckTheirArguments) {
  platform::headless::InstallHeadless();
  WriteMain(
      "function int Twice(int $n) { return $n * 2; }\r\nfunction variant Same(variant $v) { return "
      "$v; }\r\n"
      "function int One(float $f) { return 1; }\r\n"
      "function int Sum(int $a, variant $b) { return $a * 10; }\r\n"
      "motion Main() { }");
  CTestScriptScope scope;
  scope.Start(kMain, "Main");
  CScriptModule* module = scope.modules.GetModule(CFilePath(kMain));
  const CCodeBlock& twice = *module->GetGlobalScope().FindFunction("Twice");
  scope.GetScopeStack()->PushFrame();
  for (const std::vector<CVariant>& arguments : {std::vector<CVariant>{MakeFloatVariant(2.0)},
                                                 std::vector<CVariant>{},
                                                 {MakeIntVariant(1), MakeIntVariant(2)}}) {
    EXPECT_THROW(twice.CallSynchronously(scope, arguments), CException_Operate);
    EXPECT_EQ(scope.GetScopeStack()->GetFrameCount(), 1);
  }
  EXPECT_EQ(twice.CallSynchronously(scope, {MakeIntVariant(21)}).GetInt(), 42);
  EXPECT_EQ(module->GetGlobalScope()
                .FindFunction("Same")
                ->CallSynchronously(scope, {MakeStringVariant("x")})
                .ToString(),
            "\"x\"");
  EXPECT_EQ(scope.GetScopeStack()->GetFrameCount(), 1);

  const auto outcome = [&](auto call) {
    try {
      const std::string value = call().ToString();
      EXPECT_EQ(scope.GetScopeStack()->GetFrameCount(), 1);
      return value;
    } catch (const CException_Operate&) {
      EXPECT_EQ(scope.GetScopeStack()->GetFrameCount(), 1);
      return std::string("refused");
    }
  };
  const struct {
    const char* function;
    std::vector<int32_t> numbers;
  } kIntCalls[] = {{"Twice", {21}}, {"Twice", {}},   {"Twice", {1, 2}}, {"Same", {-5}},
                   {"One", {3}},    {"Sum", {2, 3}}, {"Sum", {2}}};
  for (const auto& c : kIntCalls) {
    const CCodeBlock& function = *module->GetGlobalScope().FindFunction(c.function);
    const std::string general = outcome([&] {
      std::vector<CVariant> values;
      for (const int32_t number : c.numbers) values.push_back(MakeIntVariant(number));
      return function.CallSynchronously(scope, values);
    });
    const std::string numbers = outcome([&] {
      CVariant result;
      EXPECT_TRUE(function.CallIntsInPlace(scope, c.numbers, result));
      return result;
    });
    EXPECT_EQ(numbers, general) << c.function << " of " << c.numbers.size();
  }
}

// Binding an event or call to a routine: a parameter the routine does not declare, or a value of
// another type, ends the program, and the box names the routine and the parameter.
TEST(ScriptRuntimeTest, BindingRefusesUnknownAndMistypedParameters) {
  auto& headless = platform::headless::InstallHeadless();
  const struct {
    const char* call;
    const char* report;
    const char* named;
  } kCases[] = {
      {"call Sub(m = 1);", "Internal Error 20501-247", "Sub: $m"},
      {"call Sub(n = \"x\");", "Internal Error 20501-253", "Sub: $n"},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(FatalReportsOfMain(std::string("motion Sub(int $n = 0) { }\r\nmotion Main() { ") +
                                 c.call + " }"),
              CLines{c.report});
    EXPECT_NE(BoxTexts(headless).front().find(c.named), std::string::npos)
        << BoxTexts(headless).front();
  }
}

// Waits hold the script for script time: the frame in which a wait ends gives the decors the
// time before the next instruction, runs it, and gives them the rest after it.
TEST(ScriptRuntimeTest, WaitsSplitFrames) {
  platform::headless::InstallHeadless();
  const auto sixteen = RunMain("motion Main() { wait 500; Note(v = \"b\"); }");
  sixteen->RunFrames(16, 30);
  EXPECT_EQ(sixteen->ticks, std::vector<unsigned>(31, 16));
  EXPECT_TRUE(sixteen->notes.empty());
  // Frame 32: 4 ms, the note at 500, then the other 12 ms.
  sixteen->ticks.clear();
  sixteen->RunFrame(16);
  EXPECT_EQ(sixteen->ticks, (std::vector<unsigned>{4, 12}));
  EXPECT_EQ(sixteen->notes, CLines{"b@500"});

  const auto thirty = RunMain("motion Main() { wait 100; Note(v = \"b\"); }", 30);
  thirty->RunFrames(30, 3);
  EXPECT_EQ(thirty->ticks, (std::vector<unsigned>{30, 30, 30, 10, 20}));
  EXPECT_EQ(thirty->notes, CLines{"b@100"});

  // A computed wait of 0 holds nothing: the next note runs in the same slice.
  const auto zero = RunMain(
      "int $t = 0;\r\nmotion Main() { wait $t; Note(v = \"now\"); wait $t + 5; Note(v = "
      "\"later\"); }");
  EXPECT_EQ(zero->notes, (CLines{"now@0", "later@5"}));
  EXPECT_EQ(zero->ticks, (std::vector<unsigned>{5, 11}));
}

// A negative wait is the script's fault: a "Script Error" box with the value on a line of its
// own and the wait instruction's own code line, not the thread's internal error.
TEST(ScriptRuntimeTest, NegativeWaitsAreScriptErrors) {
  auto& headless = platform::headless::InstallHeadless();
  const struct {
    const char* script;
    const char* report;
    const char* value;
  } kCases[] = {
      {"motion Main() { wait -5; }", "Script Error 20339-47", "\nwait -5\n"},
      {"int $t = 4;\r\nmotion Main() { wait $t - 7; }", "Script Error 20339-31", "\nwait -3\n"},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(FatalReportsOfMain(c.script), CLines{c.report});
    EXPECT_NE(BoxTexts(headless).front().find(c.value), std::string::npos)
        << BoxTexts(headless).front();
  }
}

// A value may not grow past what any real text or table holds: a string past 32 MB, however it is
// made, and a container past 2,097,152 elements, however it grows, end the run with a "Script
// Error" box naming what grew, where the value would otherwise grow on to the machine's memory.
// Each script stops one step past its bound (a value let through ends it without a box) and
// passes the bound's own size on the way (a value refused there would name another size). The
// strings and the vector meet the real bounds; the lists, sets and maps, which grow one element
// per step of the script, meet the element bound lowered to 4,096, which they reach by the same
// checks.
TEST(ScriptRuntimeTest, ValuesGrowOnlyUpToTheirBounds) {
  auto& headless = platform::headless::InstallHeadless();
  const std::string bound = "2097152";
  const std::string tooLong = "\nstring of 67108864 bytes, more than 33554432\n";
  const std::string tooMany = "\ncontainer of 2097153 elements, more than 2097152\n";
  const std::string lowBound = "4096";
  const std::string loop = "for (int $i = 0; $i <= " + lowBound + "; $i++) ";
  const std::string tooManyLow = "\ncontainer of 4097 elements, more than 4096\n";
  const struct {
    std::string script;
    size_t elementBound;
    const char* report;
    const std::string& detail;
  } kCases[] = {
      {"string $s = \"x\"; for (int $i = 0; $i < 26; $i++) { operate $s = $s + $s; }",
       kMaxScriptElements, "Script Error 20664-1177", tooLong},
      {"string $s = \"x\"; for (int $i = 0; $i < 26; $i++) { operate $s += $s; }",
       kMaxScriptElements, "Script Error 20664-1177", tooLong},
      {"string $s = \"x\"; for (int $i = 0; $i < 26; $i++) { operate $s = Replace($s, \"x\", "
       "\"xx\"); }",
       kMaxScriptElements, "Script Error 20664-1177", tooLong},
      {"vector<int> $v; operate $v.resize(" + bound + "); operate $v.push_back(1);",
       kMaxScriptElements, "Script Error 20664-1183", tooMany},
      {"vector<int> $v; operate $v.resize(" + bound + " + 1);", kMaxScriptElements,
       "Script Error 20664-1183", tooMany},
      {"list<int> $l; " + loop + "{ operate $l.push_front($i); }", 4096, "Script Error 20664-1183",
       tooManyLow},
      {"set<int> $s; " + loop + "{ operate $s.insert($i); }", 4096, "Script Error 20664-1183",
       tooManyLow},
      {"map<int, int> $m; " + loop + "{ operate $m.insert($i, $i); }", 4096,
       "Script Error 20664-1183", tooManyLow},
  };
  for (const auto& c : kCases) {
    CScriptValueBounds bounds;
    bounds.elements = c.elementBound;
    const test_support::CScopedValueBounds lowered(bounds);
    // A loop of many steps in one frame may ask first whether to go on (it does).
    const CLines reports = FatalReportsOfMain("motion Main() { " + c.script + " }");
    EXPECT_EQ(reports.back(), c.report) << c.script;
    ASSERT_FALSE(BoxTexts(headless).empty()) << c.script;
    EXPECT_NE(BoxTexts(headless).back().find(c.detail), std::string::npos)
        << BoxTexts(headless).back();
  }
}

// One copy of a value makes at most 262,144 values inside the elements of what it copies, counted
// through every level: a row of one value less in a vector in the vector copied reaches the bound
// and is copied, whether it is pushed or assigned, as is a flat vector at the container's own
// bound; one value more ends the run with a "Script Error" box naming the bound, both ways. The
// push meets the real bound; the assignment, and the flat vector, meet bounds lowered to 1,024
// values a copy and 4,096 elements a container, so that the outermost elements, more than a copy
// may make inside them, are still bounded by the container's bound alone.
TEST(ScriptRuntimeTest, CopiesHoldOnlyUpToTheirBoundInsideTheirElements) {
  auto& headless = platform::headless::InstallHeadless();
  const auto nest = [](size_t rowSize, const char* copy) {
    return "motion Main() { vector<int> $row; operate $row.resize(" + std::to_string(rowSize) +
           "); vector<variant> $inner; operate $inner.push_back($row); vector<variant> $v; "
           "operate $v.push_back($inner); vector<variant> $w; " +
           copy + " Note(v = $w.size()); }";
  };
  const struct {
    const char* copy;
    size_t nestedBound;
  } kCopies[] = {{"operate $w.push_back($v);", kMaxScriptNestedValues}, {"operate $w = $v;", 1024}};
  for (const auto& c : kCopies) {
    SCOPED_TRACE(c.copy);
    CScriptValueBounds bounds;
    bounds.nestedValues = c.nestedBound;
    const test_support::CScopedValueBounds lowered(bounds);
    const auto scope = RunMain(nest(c.nestedBound - 1, c.copy));
    EXPECT_EQ(scope->notes, CLines{"1@0"});
    EXPECT_TRUE(BoxTexts(headless).empty());

    const CLines reports = FatalReportsOfMain(nest(c.nestedBound, c.copy));
    EXPECT_EQ(reports.back(), "Script Error 20664-1189");
    ASSERT_FALSE(BoxTexts(headless).empty());
    EXPECT_NE(
        BoxTexts(headless).back().find("\ncopy holding more than " + std::to_string(c.nestedBound) +
                                       " values inside its elements\n"),
        std::string::npos)
        << BoxTexts(headless).back();
  }
  CScriptValueBounds bounds;
  bounds.nestedValues = 1024;
  bounds.elements = 4096;
  const test_support::CScopedValueBounds lowered(bounds);
  const auto scope = RunMain(
      "motion Main() { vector<int> $flat; operate $flat.resize(4096); vector<int> $copy; "
      "operate $copy = $flat; vector<variant> $v; operate $v.push_back($flat); Note(v = "
      "$copy.size()); Note(v = $v.size()); }");
  EXPECT_EQ(scope->notes, (CLines{"4096@0", "1@0"}));
  EXPECT_TRUE(BoxTexts(headless).empty());
}

// All values together hold at most a bound of bytes, and what is freed leaves the total: a
// script that makes a string of 1 MB and a vector of 20,000 ints and drops them, forty times over,
// runs to its end under a bound of 8 MB; kept in a list declared outside the loop, the same values
// end the run with a "Script Error" box naming what grew.
TEST(ScriptRuntimeTest, ValuesFreedLeaveRoomForMore) {
  auto& headless = platform::headless::InstallHeadless();
  const size_t start = GetScriptValueBytes();
  CScriptValueBounds bounds;
  bounds.heldBytes = start + (size_t(8) << 20);
  const test_support::CScopedValueBounds lowered(bounds);
  const std::string make =
      "string $s = \"x\"; for (int $j = 0; $j < 20; $j++) { operate $s = $s + $s; } "
      "vector<int> $v; operate $v.resize(20000);";
  const auto scope = RunMain("motion Main() { for (int $i = 0; $i < 40; $i++) { " + make +
                             " } Note(v = \"done\"); }");
  EXPECT_EQ(scope->notes, CLines{"done@0"});
  EXPECT_TRUE(BoxTexts(headless).empty());

  const CLines reports =
      FatalReportsOfMain("motion Main() { list<variant> $kept; for (int $i = 0; $i < 40; $i++) { " +
                         make + " operate $kept.push_back($s); operate $kept.push_back($v); } }");
  EXPECT_EQ(reports.back(), "Script Error 20664-1195");
  ASSERT_FALSE(BoxTexts(headless).empty());
  EXPECT_NE(BoxTexts(headless).back().find(" bytes, past the " + std::to_string(bounds.heldBytes) +
                                           " bytes all values may hold together\n"),
            std::string::npos)
      << BoxTexts(headless).back();
}

// A key wait ignores inputs the scope does not accept (a right click), takes an accepted Enter
// from the scope's listener chain, ends at the next slice's poll, and the script goes on at the
// start of the slice after; with limit 0 it ends at the first poll that saw time pass.
TEST(ScriptRuntimeTest, KeyWaits) {
  platform::headless::InstallHeadless();
  const auto scope = RunMain("motion Main() { WaitKey(); Note(v = \"after\"); }");
  ASSERT_NE(scope->GetWaitAction(), nullptr);
  EXPECT_EQ(scope->SendMessage(platform::WM_RBUTTONDOWN, 0, 0), 0);
  scope->RunFrame(16);
  EXPECT_NE(scope->GetWaitAction(), nullptr);
  EXPECT_EQ(scope->SendMessage(platform::WM_KEY_PRESSED, 13, 0), 1);
  scope->RunFrame(16);
  EXPECT_EQ(scope->GetWaitAction(), nullptr);
  EXPECT_EQ(scope->listeners.CountListeners(), 0);
  EXPECT_TRUE(scope->notes.empty());
  scope->RunFrame(16);
  EXPECT_EQ(scope->notes, CLines{"after@48"});
  EXPECT_EQ(scope->ticks, std::vector<unsigned>(4, 16));

  const auto limited = RunMain("motion Main() { WaitKey(limit = 0); Note(v = \"x\"); }", 0);
  EXPECT_NE(limited->GetWaitAction(), nullptr);
  limited->RunFrame(16);
  EXPECT_EQ(limited->GetWaitAction(), nullptr);
  limited->RunFrame(16);
  EXPECT_EQ(limited->notes, CLines{"x@16"});
}

// A select holds the script until a case is chosen; the chosen case's notes run, then the code
// after the select.
TEST(ScriptRuntimeTest, SelectRunsTheChosenCase) {
  platform::headless::InstallHeadless();
  const auto scope = RunMain(
      "motion Main() { select { case \"a\": { Note(v = \"a1\"); Note(v = \"a2\"); } "
      "case \"b\": { Note(v = \"b1\"); Note(v = \"b2\"); } case \"c\": Note(v = \"c1\"); } Note(v "
      "= \"after\"); }");
  scope->RunFrame(16);
  EXPECT_TRUE(scope->notes.empty());
  scope->waits.chosenCase = 1;
  scope->RunFrame(16);
  scope->RunFrame(16);
  EXPECT_EQ(scope->notes, (CLines{"b1@48", "b2@48", "after@48"}));
}

// "quit" ends the frame's slice (the decors receive nothing more of the frame) and asks once for
// the application to stop; "finish" ends the script itself.
TEST(ScriptRuntimeTest, QuitAndFinish) {
  platform::headless::InstallHeadless();
  const auto quitting =
      RunMain("motion Main() { wait 5; Note(v = \"q\"); quit; Note(v = \"next\"); }");
  EXPECT_EQ(quitting->ticks, std::vector<unsigned>{5});
  EXPECT_EQ(quitting->notes, CLines{"q@5"});
  EXPECT_EQ(quitting->stops, 1);

  const auto finishing = RunMain("motion Main() { Note(v = \"a\"); finish; Note(v = \"b\"); }");
  finishing->RunFrame(16);
  EXPECT_EQ(finishing->notes, CLines{"a@0"});
  EXPECT_TRUE(finishing->IsScriptStopped());
  EXPECT_FALSE(finishing->IsRunning());
  EXPECT_EQ(finishing->ticks, std::vector<unsigned>{16});
  EXPECT_EQ(finishing->stops, 0);
}

namespace {

CExpression Constant(const CVariant& value) {
  return CExpression(value.GetType(), new CConstantNode(value));
}

}  // namespace

// The statement instructions refuse values they cannot use with their own boxes: a condition
// that is no bool (an internal error on a thread, a syntax error inside a function), a computed
// wait or a ready time that is no int.
TEST(ScriptRuntimeTest, InstructionsRefuseValuesOfOtherKinds) {
  platform::headless::InstallHeadless();
  const std::string script =
      "function int F() { for (; 1; ) { } return 1; }\r\nmotion Main() { for (; 1; ) { } }\r\n"
      "motion CallsF() { operate F(); }";
  EXPECT_EQ(FatalReportsOfMain(script, "Main"), CLines{"Internal Error 20279-24"});
  EXPECT_EQ(FatalReportsOfMain(script, "CallsF"), CLines{"Sintax Error 20279-37"});

  const CWaitExpressionInstruction wait(Constant(MakeStringVariant("1")));
  const CReadyBeginInstruction ready(Constant(MakeFloatVariant(1.0)));
  const struct {
    const CInstructionRoot* instruction;
    const char* report;
  } kInstructions[] = {{&wait, "Internal Error 20339-29"}, {&ready, "Internal Error 20261-22"}};
  for (const auto& c : kInstructions) {
    EXPECT_EQ(FatalReports([&] {
                CTestScriptScope scope;
                scope.ExecuteInstruction(c.instruction);
              }),
              CLines{c.report});
  }
}

// Quiet entries (jumps, and conditions and statements that call nothing) run back to back, and
// their int fast forms give what the general evaluation gives: loops over locals and module
// globals with each comparison and update, wrapping at the int range's ends; quiet runs ended by
// a note, a wait, a call and the routine's end; a module table changed between two slices of a
// quiet loop; loop bodies over more locals than the runs' memo keeps at once, and a block that
// hides a loop's local between two runs. A name that finds a float at run time (a case jumped past
// the int's declaration) is handed to the general evaluation: the step runs as a float's, the test
// and the compound assignment are refused as those of a shape without a fast form are.
TEST(ScriptRuntimeTest, QuietEntriesRunAsAnyOther) {
  platform::headless::InstallHeadless();
  const CNotesCase kCases[] = {
      {"int $g = 0;\r\nmotion Main() { while ($g < 9) operate $g += 4; Note(v = $g); while ($g "
       "!= 0) { operate $g -= 3; } Note(v = $g); }",
       {"12@0", "0@0"}},
      {"motion Main() { int $n = 0; for (int $i = 10; $i >= 7; --$i) { operate $n *= 2; operate "
       "$n++; } Note(v = $n); for (int $i = 0; $i <= 2; $i++) { } Note(v = $n); }",
       {"15@0", "15@0"}},
      {"motion Main() { int $n = 2147483646; operate $n++; operate $n++; Note(v = $n); operate $n "
       "-= 1; Note(v = $n); operate $n *= 2147483647; Note(v = $n); while ($n > 0) operate $n--; "
       "Note(v = $n); }",
       {"-2147483648@0", "2147483647@0", "1@0", "0@0"}},
      {"motion Main() { for (int $i = 0; $i < 3; $i++) { if ($i == 1) continue; wait 10; Note(v "
       "= $i); } }",
       {"0@10", "2@20"}},
      {"motion Count(int $k = 0) { while ($k < 3) operate $k++; Note(v = $k); }\r\nmotion Main() "
       "{ call Count(k = 1); Note(v = \"back\"); }",
       {"3@0", "back@0"}},
      {"float $y = 2.5;\r\nmotion Main() { int $s = 2; switch ($s) { case 1: int $y = 1; case 2: "
       "{ operate $y++; Note(v = $y); } } }",
       {"3.5@0"}},
      {"motion Main() { int $a = 0; int $b = 0; int $c = 0; int $d = 1; int $e = 0; for (int $i = "
       "0; $i < 4; $i++) { operate $a += 1; operate $b += $i; operate $c -= 2; operate $d *= 3; "
       "operate $e++; } Note(v = $a); Note(v = $b); Note(v = $c); Note(v = $d); Note(v = $e); }",
       {"4@0", "6@0", "-8@0", "81@0", "4@0"}},
      {"motion Main() { int $n = 1; for (int $i = 0; $i < 3; $i++) { operate $n += 10; { int $n = "
       "5; operate $n++; } operate $n++; } Note(v = $n); }",
       {"34@0"}},
  };
  for (const CNotesCase& c : kCases) {
    const auto scope = RunMain(c.script, 50);
    EXPECT_EQ(scope->notes, c.notes) << c.script;
    EXPECT_TRUE(scope->GetScriptThread()->IsStopped()) << c.script;
  }

  // The module table changes between two slices of a quiet loop over a module global: the loop
  // goes on as a loop without fast forms does.
  const auto notesAcrossReload = [](const std::string& test, const std::string& step) {
    const auto scope = RunMain(
        "int $g = 0;\r\nint $three = 3;\r\nint $one = 1;\r\nmotion Main() { "
        "while (" +
            test + ") { operate " + step + "; Note(v = $g); wait 10; } }",
        16);
    scope->modules.Clear();
    scope->RunFrames(16, 3);
    return scope->notes;
  };
  EXPECT_EQ(notesAcrossReload("$g < 3", "$g++"), notesAcrossReload("$g < $three", "$g += $one"));
  EXPECT_EQ(notesAcrossReload("$g < 3", "$g++"), (CLines{"1@0", "2@10", "3@20"}));

  // The same refusal whether the statement has a fast form or not.
  const auto refusal = [](const std::string& statement) {
    return FatalReportsOfMain(
        "float $y = 2.5;\r\nmotion Main() { int $s = 2; int $three = 3; switch ($s) { case 1: int "
        "$y = 1; case 2: " +
        statement + " } }");
  };
  EXPECT_NE(refusal("if ($y < $three) { }"), CLines{"no fatal error"});
  EXPECT_EQ(refusal("if ($y < 3) { }"), refusal("if ($y < $three) { }"));
  EXPECT_NE(refusal("operate $y += $three;"), CLines{"no fatal error"});
  EXPECT_EQ(refusal("operate $y += 3;"), refusal("operate $y += $three;"));

  // A condition or statement that calls a function or method may do anything the scope can: it
  // is no quiet entry.
  using enum EQuietForm;
  EXPECT_EQ(QuietFormsOfMain("function int F() { return 2; }\r\nmotion Main() { int $i = 0; "
                             "vector<int> $v; while ($i < F()) operate $i++; while ($i < 2) "
                             "operate F(); if ($v.size() == 0) operate $v.size(); }",
                             {kKindConditionalJump, kKindExpression}),
            (std::vector<EQuietForm>{kNone, kExpression, kConditionalJump, kNone, kNone, kNone}));
}

// A for loop whose step updates the int its test compares runs the step, the jump back and the
// test as one entry, in a motion and inside a function alike, and ends where the three entries
// would: through the test, a break, a continue, a body that changes the variable, a test written
// constant first, and a step that wraps past the int range's end, with a body and without one
// (the step then leads back to itself). Other loops keep the step alone.
TEST(ScriptRuntimeTest, ForLoopStepsRunWithTheirTest) {
  platform::headless::InstallHeadless();
  const CNotesCase kCases[] = {
      {"motion Main() { int $n = 0; for (int $i = 0; $i < 5; $i++) { operate $n += $i; } Note(v = "
       "$n); for (int $i = 0; $i < 0; $i++) { Note(v = \"never\"); } }",
       {"10@0"}},
      {"motion Main() { int $n = 0; for (int $i = 0; $i < 9; $i += 2) { if ($i == 4) continue; "
       "if ($i == 8) break; operate $n += $i; } Note(v = $n); }",
       {"8@0"}},
      {"motion Main() { int $i; for ($i = 0; $i <= 10; $i++) { operate $i *= 2; } Note(v = $i); "
       "for ($i = 9; 3 < $i; $i -= 3) { Note(v = $i); } }",
       {"15@0", "9@0", "6@0"}},
      {"motion Main() { int $n = 0; for (int $i = 2147483646; $i > 0; $i++) { operate $n++; } "
       "Note(v = $n); }",
       {"2@0"}},
      {"motion Main() { int $i; for ($i = 0; $i < 5; $i++) { } Note(v = $i); int $k; for ($k = "
       "2147483645; $k > 0; $k += 1) { } Note(v = $k); for ($k = 3; $k != 3; $k--) { } Note(v = "
       "$k); }",
       {"5@0", "-2147483648@0", "3@0"}},
      {"function int Sum() { int $n = 0; for (int $i = 0; $i < 6; $i++) { if ($i == 3) continue; "
       "if ($i == 5) break; $n += $i; } return $n; }\r\nmotion Main() { Note(v = Sum()); "
       "}",
       {"7@0"}},
  };
  for (const CNotesCase& c : kCases) {
    const auto scope = RunMain(c.script, 50);
    EXPECT_EQ(scope->notes, c.notes) << c.script;
    EXPECT_TRUE(scope->GetScriptThread()->IsStopped()) << c.script;
  }

  using enum EQuietForm;
  EXPECT_EQ(QuietFormsOfMain("motion Main() { int $j = 0; int $k = 3; for (int $i = 0; $i < 3; "
                             "$i++) { } for (int $i = 0; $j < 3; $i++) { } for (int $i = 0; $i < "
                             "$k; $i++) { } }",
                             {kKindExpression}),
            (std::vector<EQuietForm>{kLoopStep, kExpression, kExpression}));
}

// A script that runs 1,000,000 passes in one frame asks whether to go on, in a motion and inside a
// function alike: answered No, the program ends at the scope's or the interpreter's site;
// answered Yes, the same slice or function goes on to its end. A run no one watches ends at the
// question whatever the answer.
TEST(ScriptRuntimeTest, EndlessLoopsAsk) {
  const struct {
    const char* endless;
    const char* site;
    const char* finite;
    const char* note;
  } kCases[] = {
      {"motion Main() { while (true) { } }", "InfiniteLoop Error 20529-1486",
       "motion Main() { for (int $i = 0; $i < 350000; $i++) { } Note(v = \"done\"); }", "done@0"},
      {"function int Spin() { while (true) { } return 0; }\r\nmotion Main() { operate Spin(); }",
       "InfiniteLoop Error 20501-292",
       "function int Count() { int $i = 0; while ($i < 600000) { $i += 1; } return $i; }\r\n"
       "motion Main() { Note(v = Count()); }",
       "600000@0"},
  };
  for (const auto& c : kCases) {
    ResetErrorReportFlags();
    // Each run compiles the script in a pack of its own: no call site keeps what an earlier
    // scope found.
    const auto runEndless = [&c] {
      static int packs = 0;
      const std::string folder = "Endless" + std::to_string(++packs);
      velmora_test::WriteScriptPack(folder, {{"Main.txt", c.endless}});
      CTestScriptScope scope;
      scope.Start(folder + "\\Main.txt", "Main");
      scope.RunFrame(16);
    };
    const CLines refused = FatalReports([&] {
      platform::headless::InstallHeadless().messageBoxes.QueueAnswer(
          platform::MessageBoxAnswer::No);
      runEndless();
    });
    EXPECT_EQ(refused.front(), c.site);
    SetUnattended(true);
    const CLines unattended = FatalReports([&] {
      platform::headless::InstallHeadless();
      runEndless();
    });
    SetUnattended(false);
    ResetErrorReportFlags();
    EXPECT_EQ(unattended, refused) << "asked, answered Yes, then ended as if answered No";

    auto& headless = platform::headless::InstallHeadless();
    const auto scope = RunMain(c.finite);
    EXPECT_EQ(headless.messageBoxes.Shown().size(), 1u) << c.finite;
    EXPECT_EQ(scope->notes, CLines{c.note});
  }
  ResetErrorReportFlags();
}

// The endless-loop question comes after the millionth entry, before the next one writes, even
// where a loop's passes run whole (a body of int statements alone): at the question the loop's
// variables hold what its entries one by one leave.
TEST(ScriptRuntimeTest, EndlessLoopQuestionComesBeforeTheNextEntryWrites) {
  // Answers Yes once it has noted the variables.
  struct CNotingBoxes final : platform::IMessageBoxService {
    platform::MessageBoxAnswer Show(const platform::MessageBoxRequest&) override {
      for (const char* name : {"a", "b", "i"}) {
        const CVariable* variable = locals->FindVariable(InternVariableName(name));
        values.push_back(variable != nullptr ? variable->GetValue().GetInt() : -1);
      }
      return platform::MessageBoxAnswer::Yes;
    }
    CScopeStack* locals = nullptr;
    std::vector<int> values;
  };
  const std::string script =
      "motion Main() { int $a = 0; int $b = 0; for (int $i = 0; $i < 900000; $i++) { "
      "operate $a += 1; operate $b = $a + $i; operate $a *= 3; } }";
  std::vector<std::vector<int>> sides;
  for (const bool general : {false, true}) {
    ResetErrorReportFlags();
    static int packs = 0;
    const std::string folder = "Noted" + std::to_string(++packs);
    std::optional<CGeneralFormsOnly> generalOnly;
    if (general) generalOnly.emplace();
    platform::headless::InstallHeadless();
    velmora_test::WriteScriptPack(folder, {{"Main.txt", script}});
    CNotingBoxes boxes;
    platform::InstallServices({&boxes, &platform::Clock(), &platform::Windows(),
                               &platform::InputMethods(), &platform::Launcher(),
                               &platform::Dialogs()});
    CTestScriptScope scope;
    boxes.locals = scope.GetLocalVariables();
    scope.Start(folder + "\\Main.txt", "Main");
    scope.RunFrame(16);
    platform::headless::InstallHeadless();
    EXPECT_EQ(boxes.values.size(), 3u);
    sides.push_back(boxes.values);
  }
  ResetErrorReportFlags();
  EXPECT_EQ(sides[0], sides[1]);
}

// A slice asks at its 1,000,000th pass exactly, however the passes come: one by one, three at
// once from the steps of a for loop, or whole passes of a loop whose body is int statements
// alone, the general path's entries one by one alike. The loop of 333,330 passes with an empty
// body and the entries around it make 999,998 passes, the loop of 199,997 passes with a body of
// two statements 999,993, each declaration one more.
TEST(ScriptRuntimeTest, EndlessLoopQuestionComesAtTheMillionthPass) {
  const char* const kEmptyLoop = " for (int $i = 0; $i < 333330; $i++) { }";
  const char* const kLoopWithBody =
      " for (int $i = 0; $i < 199997; $i++) { operate $a += 3; operate $b = $a - $i; }";
  const char* const kSixDeclarations = "int $a; int $b; int $c; int $d; int $e; int $f;";
  const struct {
    std::string declarations;
    const char* loop;
    size_t boxes;
  } kCases[] = {{"int $a;", kEmptyLoop, 0},
                {"int $a; int $b;", kEmptyLoop, 1},
                {kSixDeclarations, kLoopWithBody, 0},
                {std::string(kSixDeclarations) + " int $g;", kLoopWithBody, 1}};
  for (const bool general : {false, true}) {
    for (const auto& c : kCases) {
      ResetErrorReportFlags();
      auto& headless = platform::headless::InstallHeadless();
      const std::string script = "motion Main() { " + c.declarations + c.loop + " }";
      std::optional<CGeneralFormsOnly> generalOnly;
      if (general) generalOnly.emplace();
      const auto scope = RunMain(script);
      EXPECT_EQ(headless.messageBoxes.Shown().size(), c.boxes) << script << general;
      EXPECT_TRUE(scope->GetScriptThread()->IsStopped()) << script;
    }
  }
  ResetErrorReportFlags();
}
