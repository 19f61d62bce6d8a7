// Compiling a generated script of about 2 MB (globals of every type, structs with a base,
// classes with constructors, methods and functions, functions, motions with constant and
// run-time command calls, nested blocks with locals), beside Lua 5.4 compiling
// (luaL_loadbuffer) a generated chunk of like size and shape. Both sides do the same work each
// round: from the source text in memory to a runnable form, then release it (our module torn
// down, Lua's function collected). Reading the script from its pack archive and unpacking it,
// which a game's first start of a module adds, is timed apart. Figures in MB/s of source text.
//
// The rounds above run warm: from the second round on, both sides reuse memory the first one
// touched. A game pays its first compile in a fresh process, so a second pair of rows runs one
// round per fresh process (this program started again with --first-compile=ours or =lua): the
// child generates the text, then times one compile (ours) or one luaL_loadbuffer in a new state
// (Lua) in processor time, and prints it; the parent keeps the fastest and the median of the
// children.

#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_report.h"
#include "foundation/exception.h"
#include "foundation/file_path.h"
#include "foundation/file_reader.h"
#include "foundation/pack_archive.h"
#include "foundation/text_encoding.h"
#include "platform/headless/headless_platform.h"
#include "script/compiler/handler_registry.h"
#include "script/compiler/module_scope.h"
#include "script/compiler/script_compiler.h"
#include "tests/support/scratch_folders.h"
#include "tools/pack_writer/pack_writer.h"

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

extern char** environ;

namespace {

constexpr size_t kScriptBytes = 2 * 1024 * 1024;

// The instruction the benchmark handlers append.
class CBenchInstruction : public CInstruction {
 public:
  explicit CBenchInstruction(int kind) : m_kind(kind) {}
  std::unique_ptr<CInstructionRoot> Clone() const override {
    return std::make_unique<CBenchInstruction>(*this);
  }
  int GetKind() const override { return m_kind; }
  void Serialize(CSerialStream&) override {}
  void Execute(CExecutionContext&) const override {}

 private:
  int m_kind;
};

// Handlers that read their arguments as a decor command would: "Move" with a target, two
// positions, a time and an easing; "Draw" without parameters. The statements are the compiler's
// own.
void BindBenchHandlers() {
  BindCommandHandler(
      "Move", [](CScriptCompiler& compiler, CCommandInterface& command, CCodeBlock& block) {
        std::string to;
        CVariant x;
        CVariant y;
        int time = 0;
        EaseFunction step = nullptr;
        compiler.ParseKeywordParameters(command, {CKeywordParameter::DecorList("to", &to),
                                                  {"x", &x},
                                                  {"y", &y},
                                                  {"time", &time},
                                                  {"step", &step}});
        if (!compiler.IsDeferred())
          block.AppendLabelled(to, std::make_unique<CBenchInstruction>(20001));
      });
  BindCommandHandler("Draw",
                     [](CScriptCompiler& compiler, CCommandInterface& command, CCodeBlock& block) {
                       compiler.ParseKeywordParameters(command, {});
                       if (!compiler.IsDeferred())
                         block.Append(std::make_unique<CBenchInstruction>(kKindDraw));
                     });
}

std::string Replace(std::string text, const std::string& number) {
  for (size_t at = text.find('#'); at != std::string::npos;
       at = text.find('#', at + number.size())) {
    text.replace(at, 1, number);
  }
  return text;
}

// One unit of the script language, "#" standing for the unit's number.
const char* const kScriptUnit =
    "int $g# = #;\r\nfloat $f# = 1.5;\r\nstring $s# = \"name#\";\r\ncolor $c# = RGB(1, 2, 3);\r\n"
    "list<int> $l#;\r\nmap<string, int> $m#;\r\n"
    "struct S# { int $x = 1; float $y = 2.5; function int Sum(int $a) { return $x + $a; } }\r\n"
    "struct T# : S# { int $z = 3; }\r\n"
    "class C# {\r\n"
    "  int $state = 0;\r\n"
    "  method C#(int $v = 1) { int $l = $v; }\r\n"
    "  method Press(string $how = \"tap\") { Move(to = \"bg#\", x = $state, time = 100); }\r\n"
    "  function int Twice(int $v) { return $v * 2; }\r\n"
    "}\r\n"
    "function int F#(int $a, float $b) { int $c = $a * 2; return $c + #; }\r\n"
    "motion M#(int $n = 2) {\r\n"
    "  Move(to = \"bg\", x = 10, y = 20, time = 500, step = \"AccSin\");\r\n"
    "  { int $a = $n + 1; Move(to = \"fg/item_#\", x = $a * 10, time = 250); }\r\n"
    "  Draw();\r\n"
    "}\r\n";

// The same shape in Lua.
const char* const kLuaUnit =
    "g# = #\nf# = 1.5\ns# = \"name#\"\nc# = rgb(1, 2, 3)\nl# = {}\nm# = {}\n"
    "S# = { x = 1, y = 2.5, Sum = function(self, a) return self.x + a end }\n"
    "T# = setmetatable({ z = 3 }, { __index = S# })\n"
    "C# = {\n"
    "  state = 0,\n"
    "  new = function(v) v = v or 1 local l = v end,\n"
    "  Press = function(self, how) how = how or \"tap\" Move{to = \"bg#\", x = self.state, time = "
    "100} end,\n"
    "  Twice = function(v) return v * 2 end,\n"
    "}\n"
    "function F#(a, b) local c = a * 2 return c + # end\n"
    "function M#(n)\n"
    "  n = n or 2\n"
    "  Move{to = \"bg\", x = 10, y = 20, time = 500, step = \"AccSin\"}\n"
    "  do local a = n + 1 Move{to = \"fg/item_#\", x = a * 10, time = 250} end\n"
    "  Draw()\n"
    "end\n";

// What a compile needs before it starts, in the fixture and in a fresh process alike.
void SetUpCompiler() {
  platform::headless::InstallHeadless();
  BindBenchHandlers();
}

std::string Generate(const char* unit) {
  std::string text;
  text.reserve(kScriptBytes + 4096);
  for (int i = 0; text.size() < kScriptBytes; ++i) text += Replace(unit, std::to_string(i));
  return text;
}

// The script packed as "Script/Main.txt" in a temporary base folder, and its text.
struct CScriptFixture {
  test_support::CScratchFolder scratch{"velmora-compiler-bench"};
  std::string folder = scratch.Path().string();
  std::string script;
  size_t bytes = 0;

  CScriptFixture() {
    SetBaseDirectory(ShiftJisFromUtf8(folder + "/"));
    SetUpCompiler();
    script = Generate(kScriptUnit);
    bytes = script.size();
    CPackWriter writer(5);
    writer.AddMember("Main.txt", script, true);
    const std::string archive = writer.Build("Script.dat");
    std::ofstream(folder + "/Script.dat", std::ios::binary)
        .write(archive.data(), static_cast<std::streamsize>(archive.size()));
    CPackArchive::ForgetIndexes();
  }
};

CScriptFixture& Fixture() {
  static CScriptFixture fixture;
  return fixture;
}

void VelmoraCompile(benchmark::State& state) {
  const CScriptFixture& fixture = Fixture();
  size_t routines = 0;
  for (auto _ : state) {
    CScriptModule module;
    CScriptCompiler compiler(nullptr, nullptr, 500);
    try {
      compiler.CompileModuleText(CFilePath("Script\\Main.txt"), fixture.script, module, true);
    } catch (const CException&) {
      state.SkipWithError("the generated script does not compile");
      return;
    }
    routines += module.GetGlobalScope().GetMethods().size();
  }
  benchmark::DoNotOptimize(routines);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * fixture.bytes));
}
BENCHMARK(VelmoraCompile)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The step before a compile that the Lua side does not have: the script's member read from its
// pack archive and unpacked.
void VelmoraReadAndUnpack(benchmark::State& state) {
  const CScriptFixture& fixture = Fixture();
  for (auto _ : state) {
    CFileReader reader;
    if (reader.Open(CFilePath("Script\\Main.txt"), false) != 0 ||
        reader.GetSize() != fixture.bytes) {
      state.SkipWithError("the packed script does not read back");
      return;
    }
    benchmark::DoNotOptimize(reader.GetData());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * fixture.bytes));
}
BENCHMARK(VelmoraReadAndUnpack)->Unit(benchmark::kMillisecond)->MinTime(1.0);

const std::string& LuaChunk() {
  static const std::string chunk = Generate(kLuaUnit);
  return chunk;
}

void LuaLoadBuffer(benchmark::State& state) {
  const std::string& chunk = LuaChunk();
  lua_State* lua = luaL_newstate();
  for (auto _ : state) {
    if (luaL_loadbuffer(lua, chunk.data(), chunk.size(), "chunk") != LUA_OK) {
      state.SkipWithError(lua_tostring(lua, -1));
      break;
    }
    lua_pop(lua, 1);
    // The function is released as our module is: collected within the round.
    lua_gc(lua, LUA_GCCOLLECT);
  }
  lua_close(lua);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * chunk.size()));
}
BENCHMARK(LuaLoadBuffer)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// ---- The first compile in a fresh process ----

double ProcessCpuNanoseconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1e9 + static_cast<double>(now.tv_nsec);
}

// The child's side: one round of the named side in this fresh process, its processor time in
// nanoseconds printed on standard output. Answers the exit code.
int RunFirstCompile(const std::string& side) {
  if (side == "ours") {
    SetUpCompiler();
    const std::string script = Generate(kScriptUnit);
    const double start = ProcessCpuNanoseconds();
    {
      CScriptModule module;
      CScriptCompiler compiler(nullptr, nullptr, 500);
      try {
        compiler.CompileModuleText(CFilePath("Script\\Main.txt"), script, module, true);
      } catch (const CException&) {
        return 1;
      }
    }
    std::printf("%.0f\n", ProcessCpuNanoseconds() - start);
    return 0;
  }
  if (side == "lua") {
    const std::string chunk = Generate(kLuaUnit);
    const double start = ProcessCpuNanoseconds();
    lua_State* lua = luaL_newstate();
    if (luaL_loadbuffer(lua, chunk.data(), chunk.size(), "chunk") != LUA_OK) return 1;
    lua_pop(lua, 1);
    lua_close(lua);
    std::printf("%.0f\n", ProcessCpuNanoseconds() - start);
    return 0;
  }
  return 2;
}

constexpr int kFreshRounds = 9;

// The parent's side: kFreshRounds children of this program for the side; the fastest and the
// median processor time in nanoseconds, or negative figures when a child failed.
std::pair<double, double> TimeFreshRounds(const char* side) {
  const char* self = "/proc/self/exe";
  std::vector<double> times;
  const std::string flag = std::string("--first-compile=") + side;
  for (int round = 0; round < kFreshRounds; ++round) {
    int output[2];
    if (pipe(output) != 0) return {-1, -1};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, output[0]);
    char* argv[] = {const_cast<char*>(self), const_cast<char*>(flag.c_str()), nullptr};
    pid_t child = 0;
    const int spawned = posix_spawn(&child, self, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(output[1]);
    std::string text;
    char buffer[64];
    for (ssize_t got; (got = read(output[0], buffer, sizeof buffer)) > 0;) text.append(buffer, got);
    close(output[0]);
    int status = 0;
    if (spawned != 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0 || text.empty()) {
      return {-1, -1};
    }
    times.push_back(std::strtod(text.c_str(), nullptr));
  }
  std::sort(times.begin(), times.end());
  return {times.front(), times[times.size() / 2]};
}

}  // namespace

int main(int argc, char** argv) {
  constexpr const char* kChildFlag = "--first-compile=";
  if (argc == 2 && std::strncmp(argv[1], kChildFlag, std::strlen(kChildFlag)) == 0)
    return RunFirstCompile(argv[1] + std::strlen(kChildFlag));
  benchmark::Initialize(&argc, argv);
  CTimeKeepingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const double ours = reporter.Nanoseconds("VelmoraCompile/min_time:2.000");
  const double theirs = reporter.Nanoseconds("LuaLoadBuffer/min_time:2.000");
  const double unpack = reporter.Nanoseconds("VelmoraReadAndUnpack/min_time:1.000");
  if (ours > 0 && theirs > 0) {
    const double oursMb = Fixture().bytes / 1048576.0 / (ours * 1e-9);
    const double theirsMb = LuaChunk().size() / 1048576.0 / (theirs * 1e-9);
    std::printf("\n%-34s %12s %12s %8s   (MB/s of source, higher is better)\n", "", "ours",
                "Lua 5.4", "ratio");
    std::printf("%-34s %12.1f %12.1f %8.2f\n", "compile a 2 MB script and release", oursMb,
                theirsMb, oursMb / theirsMb);
    std::printf("ratio = ours / Lua 5.4 in MB/s (at least 1 means ours is as fast or faster)\n");
  }
  if (unpack > 0) {
    std::printf("read and unpack it from its pack first: %.1f MB/s (%.2f ms, ours only)\n",
                Fixture().bytes / 1048576.0 / (unpack * 1e-9), unpack * 1e-6);
  }
  const auto [oursFirst, oursMedian] = TimeFreshRounds("ours");
  const auto [luaFirst, luaMedian] = TimeFreshRounds("lua");
  if (oursFirst > 0 && luaFirst > 0) {
    std::printf("\nThe first compile in a fresh process, %d processes a side (processor time):\n",
                kFreshRounds);
    std::printf("%-34s %12s %12s %8s   (ms, lower is better)\n", "", "ours", "Lua 5.4", "ratio");
    std::printf("%-34s %12.1f %12.1f %8.2f\n", "first compile, fastest", oursFirst * 1e-6,
                luaFirst * 1e-6, oursFirst / luaFirst);
    std::printf("%-34s %12.1f %12.1f %8.2f\n", "first compile, median", oursMedian * 1e-6,
                luaMedian * 1e-6, oursMedian / luaMedian);
    std::printf("ratio = ours / Lua 5.4 (at most 1 means ours is as fast or faster)\n");
  } else {
    std::printf("the first-compile rounds failed\n");
  }
  benchmark::Shutdown();
  return 0;
}
