// Scripts running on a script thread in one time slice of 0 ms: a for loop over a local int
// with an empty body, with a one-statement body and with a two-statement body over locals, a
// while over a module global changed by "operate", and a recursive function called from
// "operate", beside Lua 5.4 running the same loops and the same function in the same process.
// The empty for loop stands beside two Lua rows: the while loop it is (a local, a test, a step)
// and Lua's own numeric for, the form a Lua programmer writes; the loops with a body stand beside
// Lua's numeric for over locals. Prints both times per run, their ratio, and our instructions per
// second.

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
    "function int Fib(int $n) { if ($n < 2) return $n; return Fib($n - 1) + Fib($n - 2); }\r\n"
    "motion ForLoop() { for (int $i = 0; $i < 300000; $i++) { } }\r\n"
    "motion ForOne() { int $s = 0; for (int $i = 0; $i < 300000; $i++) { operate $s += 2; } }\r\n"
    "motion ForTwo() {\r\n"
    "  int $s = 0; int $t = 0;\r\n"
    "  for (int $i = 0; $i < 300000; $i++) { operate $s += 2; operate $t = $s - $i; }\r\n"
    "}\r\n"
    "motion WhileLoop() { operate $x = 0; while ($x < 300000) { operate $x += 1; } }\r\n"
    "motion CallFib() { operate Fib(20); }\r\n";

// The same work in Lua: the for loop as the while it is (a local, a test, a step) and as Lua's
// numeric for over the same 300000 passes, the while over a global, and the function.
const char* const kLuaLoop = "local i = 0 while i < 300000 do i = i + 1 end";
const char* const kLuaNumericFor = "for i = 0, 299999 do end";
const char* const kLuaForOne = "local s = 0 for i = 0, 299999 do s = s + 2 end";
const char* const kLuaForTwo = "local s, t = 0, 0 for i = 0, 299999 do s = s + 2 t = s - i end";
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
// expression.
int64_t EntriesOf(const std::string& routine) {
  if (routine == "ForLoop") return 2 + 4 + 3LL * kLoopCount + 1;
  if (routine == "ForOne") return 2 + 5 + 4LL * kLoopCount + 1;
  if (routine == "ForTwo") return 2 + 6 + 5LL * kLoopCount + 1;
  if (routine == "WhileLoop") return 2 + 1 + 3LL * kLoopCount + 1;
  return 3;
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
  state.counters["entries/s"] = benchmark::Counter(static_cast<double>(EntriesOf(routine)),
                                                   benchmark::Counter::kIsIterationInvariantRate);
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
  CTimeKeepingReporter reporter;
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
       {"while ($x < 300000) operate $x += 1", "VelmoraRoutine/while_operate",
        "LuaChunk/while_operate"},
       {"operate Fib(20)", "VelmoraRoutine/fib_20", "LuaChunk/fib_20"}},
      "Lua 5.4", 1e6, "milliseconds");
  benchmark::Shutdown();
  return 0;
}
