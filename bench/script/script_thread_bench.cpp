// Scripts running on a script thread in one time slice of 0 ms, beside Lua 5.4 running the same
// work in the same process: a for loop over a local int with an empty body, with one, two and
// five int statements over locals, a float update, a call of a script function, a string
// assignment, a tree of float arithmetic with a product on the right, an if choosing between two
// int statements, the expression set of the expression benchmark written as statements, and a loop
// as the save screen's script builds a slot's line (a string local declared in the body, an if,
// String() and concatenation, a module global assigned); besides, a while over a module global
// changed by "operate", a recursive function called from "operate", and float arithmetic over
// two variables. The empty for loop stands beside two Lua rows: the while loop it is (a local, a
// test, a step) and Lua's own numeric for, the form a Lua programmer writes; the loops with a
// body stand beside Lua's numeric for over locals. Every row is one thread's computing: the
// figures are processor time (run pinned to one core, "taskset -c N"), both sides per run, their
// ratio, and our entries per second where the count of entries is plain.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}

#include "bench/bench_report.h"
#include "platform/headless/headless_platform.h"
#include "tests/support/script_packs.h"
#include "tests/support/script_test_scope.h"

namespace {

constexpr int kLoopCount = 300000;

const char* const kScript =
    "int $x = 0;\r\n"
    "string $DataLine = \"\";\r\n"
    "function int Fib(int $n) { if ($n < 2) return $n; return Fib($n - 1) + Fib($n - 2); }\r\n"
    "function int Add(int $a, int $b) { return $a + $b; }\r\n"
    "motion ForLoop() { for (int $i = 0; $i < 300000; $i++) { } }\r\n"
    "motion ForOne() { int $s = 0; for (int $i = 0; $i < 300000; $i++) { operate $s += 2; } }\r\n"
    "motion ForTwo() {\r\n"
    "  int $s = 0; int $t = 0;\r\n"
    "  for (int $i = 0; $i < 300000; $i++) { operate $s += 2; operate $t = $s - $i; }\r\n"
    "}\r\n"
    "motion ForFive() {\r\n"
    "  int $a = 0; int $b = 0; int $c = 0; int $d = 0; int $e = 0;\r\n"
    "  for (int $i = 0; $i < 300000; $i++) {\r\n"
    "    operate $a += 3; operate $b = $a - $i; operate $c = $b * 2; operate $d = $c + $a;\r\n"
    "    operate $e = $d - 7;\r\n"
    "  }\r\n"
    "}\r\n"
    "motion ForFloat() { float $f = 0.0; for (int $i = 0; $i < 300000; $i++) { operate $f += 0.25; "
    "} }\r\n"
    "motion ForFloatTwo() {\r\n"
    "  float $f = 1.0; float $g = 0.5;\r\n"
    "  for (int $i = 0; $i < 300000; $i++) { operate $f = $f * 0.75 + $g; }\r\n"
    "}\r\n"
    "motion ForFloatTree() {\r\n"
    "  float $f = 1.0; float $g = 0.5; float $h = 2.0;\r\n"
    "  for (int $i = 0; $i < 300000; $i++) { operate $h = $g - ($f * $h) + 1.5; }\r\n"
    "}\r\n"
    "motion ForIf() {\r\n"
    "  int $s = 0; int $t = 0;\r\n"
    "  for (int $i = 0; $i < 300000; $i++) {\r\n"
    "    if ($i < 150000) { operate $s += 1; } else { operate $t = $t + $i; }\r\n"
    "  }\r\n"
    "}\r\n"
    "motion ForCall() { int $s = 0; for (int $i = 0; $i < 300000; $i++) { operate $s = Add($s, "
    "$i); } }\r\n"
    "motion ForString() {\r\n"
    "  string $s = \"\"; string $t = \"a line of the story\";\r\n"
    "  for (int $i = 0; $i < 300000; $i++) { operate $s = $t; }\r\n"
    "}\r\n"
    "motion ForExpressionSet() {\r\n"
    "  int $a = 5; int $b = 9; int $x = 0; vector<int> $v = {10, 20, 30}; int $sum = 0;\r\n"
    "  for (int $i = 0; $i < 300000; $i++) {\r\n"
    "    operate $sum = $sum + ($a * 3 + $b - 7); operate $sum = $sum + abs($a - 100);\r\n"
    "    operate $x = $x + 1; operate $sum = $sum + $v[2];\r\n"
    "  }\r\n"
    "}\r\n"
    "motion ForSlotLine() {\r\n"
    "  for (int $i = 0; $i < 300000; $i++) {\r\n"
    "    string $line = \"No&.\";\r\n"
    "    if ($i < 10) { operate $line = $line + \"0\"; }\r\n"
    "    operate $line = $line + String($i);\r\n"
    "    operate $DataLine = $line;\r\n"
    "  }\r\n"
    "}\r\n"
    "motion WhileLoop() { operate $x = 0; while ($x < 300000) { operate $x += 1; } }\r\n"
    "motion CallFib() { operate Fib(20); }\r\n";

// The same work in Lua: the for loop as the while it is (a local, a test, a step) and as Lua's
// numeric for over the same 300000 passes, the while over a global, and the function.
const char* const kLuaLoop = "local i = 0 while i < 300000 do i = i + 1 end";
const char* const kLuaNumericFor = "for i = 0, 299999 do end";
const char* const kLuaForOne = "local s = 0 for i = 0, 299999 do s = s + 2 end";
const char* const kLuaForTwo = "local s, t = 0, 0 for i = 0, 299999 do s = s + 2 t = s - i end";
const char* const kLuaForFive =
    "local a, b, c, d, e = 0, 0, 0, 0, 0 "
    "for i = 0, 299999 do a = a + 3 b = a - i c = b * 2 d = c + a e = d - 7 end";
const char* const kLuaForFloat = "local f = 0.0 for i = 0, 299999 do f = f + 0.25 end";
const char* const kLuaForFloatTwo =
    "local f, g = 1.0, 0.5 for i = 0, 299999 do f = f * 0.75 + g end";
const char* const kLuaForFloatTree =
    "local f, g, h = 1.0, 0.5, 2.0 for i = 0, 299999 do h = g - (f * h) + 1.5 end";
const char* const kLuaForIf =
    "local s, t = 0, 0 for i = 0, 299999 do if i < 150000 then s = s + 1 else t = t + i end end";
const char* const kLuaForCall =
    "local function add(a, b) return a + b end local s = 0 "
    "for i = 0, 299999 do s = add(s, i) end";
const char* const kLuaForString =
    "local s, t = \"\", \"a line of the story\" for i = 0, 299999 do s = t end";
const char* const kLuaForExpressionSet =
    "local a, b, x, v, sum = 5, 9, 0, {10, 20, 30}, 0 local abs = math.abs "
    "for i = 0, 299999 do "
    "sum = sum + (a * 3 + b - 7) sum = sum + abs(a - 100) x = x + 1 sum = sum + v[3] end";
// The slot's line as a Lua programmer writes it: the line a local of the body, the global set.
const char* const kLuaForSlotLine =
    "for i = 0, 299999 do local line = \"No&.\" if i < 10 then line = line .. \"0\" end "
    "line = line .. tostring(i) DataLine = line end";
const char* const kLuaWhile = "x = 0 while x < 300000 do x = x + 1 end";
const char* const kLuaFib =
    "local function fib(n) if n < 2 then return n end return fib(n - 1) + fib(n - 2) end return "
    "fib(20)";

// The scope over the packed script, made by main before the runs (modules compile on the first
// run) and deleted after them, so that the module cache is empty again when the program ends.
std::unique_ptr<velmora_test::CTestScriptScope> g_scope;

velmora_test::CTestScriptScope& Scope() { return *g_scope; }

// Entries the thread hands out for each routine: the frame's push and pop, the locals, and per
// pass of the loop its test, body statements, step and back jump; Fib(20) runs inside one
// expression. 0 for a routine whose count is not plain (a body with a block of its own).
int64_t EntriesOf(const std::string& routine) {
  struct CCount {
    const char* routine;
    int64_t once;
    int64_t perPass;
  };
  static constexpr CCount kCounts[] = {
      {"ForLoop", 2 + 4 + 1, 3},      {"ForOne", 2 + 5 + 1, 4},
      {"ForTwo", 2 + 6 + 1, 5},       {"ForFive", 2 + 9 + 1, 8},
      {"ForFloat", 2 + 5 + 1, 4},     {"ForFloatTwo", 2 + 6 + 1, 4},
      {"ForFloatTree", 2 + 7 + 1, 4}, {"ForCall", 2 + 5 + 1, 4},
      {"ForString", 2 + 6 + 1, 4},    {"ForExpressionSet", 2 + 9 + 1, 7},
      {"WhileLoop", 2 + 1 + 1, 3},    {"CallFib", 3, 0}};
  for (const CCount& count : kCounts) {
    if (routine == count.routine) return count.once + count.perPass * kLoopCount;
  }
  return 0;
}

void VelmoraRoutine(benchmark::State& state, const char* routine) {
  velmora_test::CTestScriptScope& scope = Scope();
  for (auto _ : state) {
    scope.Start("Bench\\Main.txt", routine);
    scope.RunTimeSlice(0);
    if (!scope.IsScriptStopped()) {
      state.SkipWithError("the routine did not end in its slice");
      return;
    }
  }
  if (const int64_t entries = EntriesOf(routine)) {
    state.counters["entries/s"] = benchmark::Counter(static_cast<double>(entries),
                                                     benchmark::Counter::kIsIterationInvariantRate);
  }
}

void LuaChunk(benchmark::State& state, const char* chunk) {
  lua_State* lua = luaL_newstate();
  luaL_openlibs(lua);
  if (luaL_loadstring(lua, chunk) != LUA_OK) {
    state.SkipWithError(chunk);
    lua_close(lua);
    return;
  }
  const int function = luaL_ref(lua, LUA_REGISTRYINDEX);
  for (auto _ : state) {
    lua_rawgeti(lua, LUA_REGISTRYINDEX, function);
    lua_call(lua, 0, 0);
  }
  lua_close(lua);
}

BENCHMARK_CAPTURE(VelmoraRoutine, for_loop, "ForLoop")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LuaChunk, for_loop, kLuaLoop)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LuaChunk, numeric_for, kLuaNumericFor)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(VelmoraRoutine, for_one_statement, "ForOne")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LuaChunk, for_one_statement, kLuaForOne)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(VelmoraRoutine, for_two_statements, "ForTwo")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LuaChunk, for_two_statements, kLuaForTwo)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(VelmoraRoutine, for_five_statements, "ForFive")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LuaChunk, for_five_statements, kLuaForFive)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(VelmoraRoutine, for_float, "ForFloat")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LuaChunk, for_float, kLuaForFloat)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(VelmoraRoutine, for_call, "ForCall")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LuaChunk, for_call, kLuaForCall)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(VelmoraRoutine, for_string, "ForString")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LuaChunk, for_string, kLuaForString)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(VelmoraRoutine, for_expression_set, "ForExpressionSet")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LuaChunk, for_expression_set, kLuaForExpressionSet)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(VelmoraRoutine, for_slot_line, "ForSlotLine")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LuaChunk, for_slot_line, kLuaForSlotLine)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(VelmoraRoutine, for_float_two, "ForFloatTwo")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LuaChunk, for_float_two, kLuaForFloatTwo)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(VelmoraRoutine, for_float_tree, "ForFloatTree")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LuaChunk, for_float_tree, kLuaForFloatTree)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(VelmoraRoutine, for_if, "ForIf")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LuaChunk, for_if, kLuaForIf)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(VelmoraRoutine, while_operate, "WhileLoop")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LuaChunk, while_operate, kLuaWhile)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(VelmoraRoutine, fib_20, "CallFib")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LuaChunk, fib_20, kLuaFib)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  platform::headless::InstallHeadless();
  velmora_test::WriteScriptPack("Bench", {{"Main.txt", kScript}});
  g_scope = std::make_unique<velmora_test::CTestScriptScope>();
  CTimeKeepingReporter reporter(CTimeKeepingReporter::EClock::Processor);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  g_scope.reset();
  std::printf("\nOne time slice of 0 ms running each routine to its end:\n");
  PrintComparisonTable(
      reporter,
      {{"for $i < 300000, Lua's while", "VelmoraRoutine/for_loop", "LuaChunk/for_loop"},
       {"for $i < 300000, Lua's numeric for", "VelmoraRoutine/for_loop", "LuaChunk/numeric_for"},
       {"for: operate $s += 2", "VelmoraRoutine/for_one_statement", "LuaChunk/for_one_statement"},
       {"for: $s += 2; $t = $s - $i", "VelmoraRoutine/for_two_statements",
        "LuaChunk/for_two_statements"},
       {"for: five int statements", "VelmoraRoutine/for_five_statements",
        "LuaChunk/for_five_statements"},
       {"for: operate $f += 0.25", "VelmoraRoutine/for_float", "LuaChunk/for_float"},
       {"for: operate $s = Add($s, $i)", "VelmoraRoutine/for_call", "LuaChunk/for_call"},
       {"for: operate $s = $t (string)", "VelmoraRoutine/for_string", "LuaChunk/for_string"},
       {"for: the expression set", "VelmoraRoutine/for_expression_set",
        "LuaChunk/for_expression_set"},
       {"for: a slot's line (demo)", "VelmoraRoutine/for_slot_line", "LuaChunk/for_slot_line"},
       {"for: $f = $f * 0.75 + $g", "VelmoraRoutine/for_float_two", "LuaChunk/for_float_two"},
       {"for: $h = $g - ($f * $h) + 1.5", "VelmoraRoutine/for_float_tree",
        "LuaChunk/for_float_tree"},
       {"for: an if over int statements", "VelmoraRoutine/for_if", "LuaChunk/for_if"},
       {"while ($x < 300000) operate $x += 1", "VelmoraRoutine/while_operate",
        "LuaChunk/while_operate"},
       {"operate Fib(20)", "VelmoraRoutine/fib_20", "LuaChunk/fib_20"}},
      "Lua 5.4", 1e6, "milliseconds");
  benchmark::Shutdown();
  return 0;
}
