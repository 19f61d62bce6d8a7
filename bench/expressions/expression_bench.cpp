// Evaluating a fixed set of compiled expressions (arithmetic, a built-in call, a variable
// assignment, a vector index) a million times, beside Lua 5.4 doing the same work in the same
// process three times: each expression a chunk called through the C interface, and the whole set
// evaluated inside one Lua chunk that loops over it (no C call per expression), once over
// globals and once over locals, the way Lua code usually holds its variables. Our side evaluates
// the set over module-level variables and over a routine's locals, as a script scope's
// EvaluateValueIn evaluates (the context of its level of evaluations, kept; each value read at
// once from the level's scratch or from the storage it denotes); the row "fresh per set"
// evaluates over the locals with a fresh context for each set and a value of its own for each
// result. Prints both figures per set and their ratios.
//
// Besides, copying a value: a vector of four strings (three too long to lie inside the string
// itself), copied whole as a script's assignment copies it, beside Lua making a new table of the
// same four strings, as a Lua programmer copies a table (its strings are shared, never copied).

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <utility>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}

#include "bench/bench_report.h"
#include "script/values/eval_context.h"
#include "script/values/script_containers.h"
#include "tests/script/values/expression_test_scope.h"

namespace {

using namespace expression_test;

constexpr int64_t kSets = 1000000;

const char* const kExpressions[] = {"$a * 3 + $b - 7", "abs($a - 100)", "$x = $x + 1", "$v[2]"};
const char* const kLuaChunks[] = {"return a * 3 + b - 7", "return math.abs(a - 100)", "x = x + 1",
                                  "return v[3]"};
// The same four expressions over the same globals, evaluated count times inside Lua; the sum
// keeps every result alive as our side's checksum does.
const char* const kLuaSetLoop =
    "local count = ... local sum = 0 "
    "for _ = 1, count do "
    "sum = sum + (a * 3 + b - 7) sum = sum + math.abs(a - 100) x = x + 1 sum = sum + v[3] "
    "end return sum";
// The same loop over locals, as a Lua programmer writes it: the variables and math.abs are
// locals of the chunk, set up once per call as our side's scope is once per run.
const char* const kLuaSetLoopLocals =
    "local count = ... local sum = 0 "
    "local a, b, x, v = 5, 9, 0, {10, 20, 30} local abs = math.abs "
    "for _ = 1, count do "
    "sum = sum + (a * 3 + b - 7) sum = sum + abs(a - 100) x = x + 1 sum = sum + v[3] "
    "end return sum + x";
// Sets per call of the looping chunk: enough that the one C call per batch is lost in the noise.
constexpr int kSetsPerBatch = 1000;
static_assert(kSets % kSetsPerBatch == 0);

// Evaluates the set in a scope holding a, b, x and v: as module-level variables of the scope
// (found by name, as Lua's globals are), or as locals of a routine on its stack of local
// variables (found by the name's number, as Lua's locals are by register). freshPerSet makes a
// context for each set and a value of its own for each result, instead of the scope's way.
void VelmoraExpressions(benchmark::State& state, bool locals, bool freshPerSet) {
  CLocalsScope scope;
  CScriptVector numbers;
  for (int value : {10, 20, 30}) numbers.PushBack(MakeIntVariant(value));
  CVariant vector;
  vector.SetVector(numbers);
  const std::pair<const char*, CVariant> variables[] = {
      {"a", MakeIntVariant(5)}, {"b", MakeIntVariant(9)}, {"x", MakeIntVariant(0)}, {"v", vector}};
  for (const auto& [name, value] : variables) {
    if (locals) {
      scope.DeclareLocal(name, value.GetType(), value);
    } else {
      scope.Declare(name, value);
    }
  }
  std::vector<CExpression> compiled;
  for (const char* text : kExpressions) {
    compiled.push_back(Compile(scope, text));
    if (compiled.back().GetRoot() == nullptr) {
      state.SkipWithError(text);
      return;
    }
  }
  int64_t checksum = 0;
  if (freshPerSet) {
    for (auto _ : state) {
      CEvalContext context(&scope, &scope);
      for (const CExpression& expression : compiled) {
        CVariant result;
        checksum += context.Evaluate(result, expression).GetInt();
      }
    }
  } else {
    CEvalContext context(&scope, &scope);
    CVariant scratch;
    for (auto _ : state) {
      for (const CExpression& expression : compiled) {
        checksum += context.EvaluateValue(expression, scratch).GetInt();
      }
    }
  }
  benchmark::DoNotOptimize(checksum);
}

void LuaExpressions(benchmark::State& state) {
  lua_State* lua = luaL_newstate();
  luaL_openlibs(lua);
  luaL_dostring(lua, "a = 5 b = 9 x = 0 v = {10, 20, 30}");
  int chunks[4];
  for (int i = 0; i < 4; ++i) {
    if (luaL_loadstring(lua, kLuaChunks[i]) != LUA_OK) {
      state.SkipWithError(kLuaChunks[i]);
      lua_close(lua);
      return;
    }
    chunks[i] = luaL_ref(lua, LUA_REGISTRYINDEX);
  }
  int64_t checksum = 0;
  for (auto _ : state) {
    for (int chunk : chunks) {
      lua_rawgeti(lua, LUA_REGISTRYINDEX, chunk);
      lua_call(lua, 0, 1);
      checksum += lua_tointeger(lua, -1);
      lua_pop(lua, 1);
    }
  }
  benchmark::DoNotOptimize(checksum);
  lua_close(lua);
}

void LuaExpressionsInChunk(benchmark::State& state, const char* loop) {
  lua_State* lua = luaL_newstate();
  luaL_openlibs(lua);
  luaL_dostring(lua, "a = 5 b = 9 x = 0 v = {10, 20, 30}");
  if (luaL_loadstring(lua, loop) != LUA_OK) {
    state.SkipWithError(loop);
    lua_close(lua);
    return;
  }
  const int chunk = luaL_ref(lua, LUA_REGISTRYINDEX);
  int64_t checksum = 0;
  while (state.KeepRunningBatch(kSetsPerBatch)) {
    lua_rawgeti(lua, LUA_REGISTRYINDEX, chunk);
    lua_pushinteger(lua, kSetsPerBatch);
    lua_call(lua, 1, 1);
    checksum += lua_tointeger(lua, -1);
    lua_pop(lua, 1);
  }
  benchmark::DoNotOptimize(checksum);
  lua_close(lua);
}

// Copies of a vector of four strings, one of them short enough to lie inside the string.
constexpr int64_t kCopies = 1000000;
const char* const kCopiedStrings[] = {"Miyuki", "the station at the end of the line",
                                      "a letter she never sent", "evening rain over the harbour"};

void VelmoraCopyVector(benchmark::State& state) {
  CScriptVector strings;
  for (const char* text : kCopiedStrings) strings.PushBack(MakeStringVariant(text));
  CVariant vector;
  vector.SetVector(strings);
  int64_t checksum = 0;
  for (auto _ : state) {
    const CVariant copy(vector);
    checksum += copy.GetVector()->GetSize();
    benchmark::DoNotOptimize(copy);
  }
  benchmark::DoNotOptimize(checksum);
}

// The same copies inside one Lua chunk over a local table, in batches as the expression set's.
const char* const kLuaCopyLoop =
    "local count = ... local sum = 0 "
    "local t = {'Miyuki', 'the station at the end of the line', 'a letter she never sent', "
    "'evening rain over the harbour'} "
    "for _ = 1, count do local c = {t[1], t[2], t[3], t[4]} sum = sum + #c end return sum";

BENCHMARK(VelmoraCopyVector)->Iterations(kCopies)->Unit(benchmark::kNanosecond);
BENCHMARK_CAPTURE(LuaExpressionsInChunk, copy_vector, kLuaCopyLoop)
    ->Iterations(kCopies)
    ->Unit(benchmark::kNanosecond);
BENCHMARK_CAPTURE(VelmoraExpressions, globals, false, false)
    ->Iterations(kSets)
    ->Unit(benchmark::kNanosecond);
BENCHMARK_CAPTURE(VelmoraExpressions, locals, true, false)
    ->Iterations(kSets)
    ->Unit(benchmark::kNanosecond);
BENCHMARK_CAPTURE(VelmoraExpressions, locals_fresh_per_set, true, true)
    ->Iterations(kSets)
    ->Unit(benchmark::kNanosecond);
BENCHMARK(LuaExpressions)->Iterations(kSets)->Unit(benchmark::kNanosecond);
BENCHMARK_CAPTURE(LuaExpressionsInChunk, globals, kLuaSetLoop)
    ->Iterations(kSets)
    ->Unit(benchmark::kNanosecond);
BENCHMARK_CAPTURE(LuaExpressionsInChunk, locals, kLuaSetLoopLocals)
    ->Iterations(kSets)
    ->Unit(benchmark::kNanosecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  CTimeKeepingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf(
      "\nPer set of four expressions (arithmetic, a built-in call, an assignment, an index):\n");
  PrintComparisonTable(
      reporter,
      {{"the set, Lua via C calls", "VelmoraExpressions/globals/iterations:1000000",
        "LuaExpressions/iterations:1000000"},
       {"the set, Lua chunk, globals", "VelmoraExpressions/globals/iterations:1000000",
        "LuaExpressionsInChunk/globals/iterations:1000000"},
       {"the set, ours globals, Lua locals", "VelmoraExpressions/globals/iterations:1000000",
        "LuaExpressionsInChunk/locals/iterations:1000000"},
       {"the set, ours locals, Lua locals", "VelmoraExpressions/locals/iterations:1000000",
        "LuaExpressionsInChunk/locals/iterations:1000000"},
       {"the set, fresh per set, Lua locals",
        "VelmoraExpressions/locals_fresh_per_set/iterations:1000000",
        "LuaExpressionsInChunk/locals/iterations:1000000"}},
      "Lua 5.4", 1, "nanoseconds");
  std::printf("\nPer copy of a vector of four strings (three on the heap):\n");
  PrintComparisonTable(reporter,
                       {{"a copy, Lua a new table", "VelmoraCopyVector/iterations:1000000",
                         "LuaExpressionsInChunk/copy_vector/iterations:1000000"}},
                       "Lua 5.4", 1, "nanoseconds");
  benchmark::Shutdown();
  return 0;
}
