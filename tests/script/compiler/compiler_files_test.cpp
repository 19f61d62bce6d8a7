// Whole files: the source rule (pack member text, else its token file), directives, includes
// and embeds from subfolders, the definitions of the top level, and the error table of a failed
// compile with one "Script Error" box per file on the include chain.

#include <gtest/gtest.h>

#include "compiler_test_support.h"
#include "script/compiler/module_scope.h"
#include "script/compiler/script_compiler.h"

using namespace compiler_test;

namespace {

const char* const kMain = R"(// The main script of the fixture.
#version 120
#include "lib/common.txt"
#embed "parts/embedded.txt"
#base_path "img"
#base_instruction Move(time = 500)

int $count = 3;
float $speed = 1.5;
percent $alpha = 50%;
bool $on = !false;
string $title = "Velmora";
color $tint = red;
command $order = @Go(x = 1);
variant $any = "text";
vector<int> $numbers;
list<string> $names;
set<int> $seen;
map<string, int> $scores;
int $grid[][];
int $sum = $count + $shared;

struct Point { int $x = 1; int $y = 2; function int Sum() { return $x + $y; } }
struct Point3 : Point { int $z = 3; }
Point3 $origin;

class Button {
  int $state = 5;
  method Button(int $initial = 1) { int $local = $initial; }
  method Press(string $how = "tap") { Move(to = "bg", image = "push.png"); }
  function int Twice(int $v) { return $v * 2; }
}

function int Double(int $v) { return $v * 2; }
function void Nothing() { }

motion Start(int $n = 2) {
  Move(to = "bg", x = 4 * 2);
  { int $a = 1; Move(to = "fg", x = $a); }
  Move(to = "bg", time = 100);
}
unpass motion Quiet() { Move(to = "bg", x = 1); }
)";

const char* const kCommon = "int $shared = 10;\nmotion Common() { Move(to = \"c\"); }\n";
const char* const kEmbedded =
    "#include \"inner.txt\"\nmotion Embedded() { Move(to = \"e\", image = \"e.png\"); }\n";
const char* const kInner = "motion Inner() { Move(to = \"i\"); }\n";

// Packs the fixture as source texts or as token files, and compiles it; mainInMemory: the main
// file's text is handed to the compiler instead of read from its pack.
std::unique_ptr<CScriptModule> CompileFixture(bool tokenFiles, bool mainInMemory = false) {
  auto member = [tokenFiles](const char* title, const char* text) {
    // Script files end their lines with CR LF.
    std::string script;
    for (const char* c = text; *c != 0; ++c)
      script += *c == '\n' ? std::string("\r\n") : std::string(1, *c);
    return tokenFiles ? std::make_pair(std::string(title) + ".tkn", TokenFileOf(script))
                      : std::make_pair(std::string(title) + ".txt", script);
  };
  WritePack("Script", {member("Main", kMain)});
  WritePack("Script/lib", {member("common", kCommon)});
  WritePack("Script/parts", {member("embedded", kEmbedded), member("inner", kInner)});
  auto module = std::make_unique<CScriptModule>();
  CScriptCompiler compiler(nullptr, nullptr, 0);
  if (mainInMemory) {
    const std::string text = member("Main", kMain).second;
    compiler.CompileModuleText(CFilePath("Script\\Main.txt"), text, *module, false);
  } else {
    compiler.CompileModule(CFilePath("Script\\Main.txt"), *module, false);
  }
  return module;
}

std::string ValueOf(const CModuleScope& scope, const std::string& name) {
  const CVariable* variable = scope.GetVariables().Find(name);
  return variable != nullptr ? variable->GetValue().ToString() : "missing";
}

std::vector<std::string> NamesOf(const CModuleScope::Routines& routines) {
  std::vector<std::string> names;
  for (const auto& routine : routines) names.push_back(routine.first);
  return names;
}

}  // namespace

// Every definition of the fixture compiles to the expected names, values and instructions, and
// the token-file twin of the same scripts, and the main text handed over in memory, compile to
// exactly the same module.
TEST(CompilerFilesTest, CompilesAModuleFromItsPackAndTokenFiles) {
  CFakeHandlers handlers;
  const auto module = CompileFixture(false);
  EXPECT_EQ(module->GetVersion(), 120);

  const CModuleScope& global = module->GetGlobalScope();
  const std::pair<const char*, const char*> kGlobals[] = {
      {"count", "3"},        {"speed", "1.5"},         {"alpha", "50.0%"},
      {"on", "true"},        {"title", "\"Velmora\""}, {"tint", "RGBA(255,0,0,255)"},
      {"order", "@Go(x=1)"}, {"any", "\"text\""},      {"numbers", "vector{}"},
      {"scores", "map{}"},   {"shared", "10"},         {"sum", "13"},
  };
  for (const auto& [name, value] : kGlobals) EXPECT_EQ(ValueOf(global, name), value) << name;
  EXPECT_EQ(global.GetVariables().Find("grid")->GetType().GetElementType(0).GetKind(), kKindVector);
  EXPECT_EQ(ValueOf(global, "origin"), "Point3{x=1, y=2, z=3}");

  EXPECT_EQ(NamesOf(global.GetMethods()),
            (std::vector<std::string>{"Common", "Embedded", "Inner", "Quiet", "Start"}));
  EXPECT_EQ(NamesOf(global.GetFunctions()), (std::vector<std::string>{"Double", "Nothing"}));
  const CModuleScope* button = module->FindClass("Button");
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(NamesOf(button->GetMethods()), (std::vector<std::string>{"Button", "Press"}));
  EXPECT_EQ(NamesOf(button->GetFunctions()), std::vector<std::string>{"Twice"});
  EXPECT_EQ(ValueOf(*button, "state"), "5");
  const CStructScope* point3 = module->FindStruct("Point3");
  ASSERT_NE(point3, nullptr);
  EXPECT_EQ(ValueOf(*point3, "x"), "1");
  EXPECT_EQ(ValueOf(*point3, "z"), "3");
  EXPECT_NE(point3->FindFunction("Sum"), nullptr);

  EXPECT_EQ(DumpMotion(*module, "Start"),
            (std::vector<std::string>{"30022/1", "99001 @bg x=8 time=500", "30022/3/2", "30023 $a",
                                      "30021", "30022/4/2", "99001 @bg time=100", "30022/2"}));
  // "base_path" moved the folder names resolve against; "embed" resolves against its own.
  EXPECT_EQ(Dump(*button->GetMethod("Press")),
            (std::vector<std::string>{"30022/1", "99001 @bg time=500 image=script\\img\\push.png",
                                      "30022/2"}));
  EXPECT_EQ(
      DumpMotion(*module, "Embedded"),
      (std::vector<std::string>{"30022/1", "99001 @e image=script\\parts\\e.png", "30022/2"}));
  EXPECT_EQ(DumpMotion(*module, "Inner"),
            (std::vector<std::string>{"30022/1", "99001 @i", "30022/2"}));
  EXPECT_EQ(button->GetMethod("Button")->GetParameter(0).value.GetValue().ToString(), "1");

  const auto twin = CompileFixture(true);
  EXPECT_EQ(DumpModule(*twin), DumpModule(*module));
  const auto fromMemory = CompileFixture(false, true);
  EXPECT_EQ(DumpModule(*fromMemory), DumpModule(*module));
}

struct CErrorCase {
  const char* main;
  CMembers others;  // further members of the "Script" pack
  std::vector<std::string> reports;
};

// Each failure shows its own box with its source-file id and line, list parsers a second box of
// their own, and every file on the include chain one "Script Error" box.
TEST(CompilerFilesTest, ErrorTable) {
  CFakeHandlers handlers;
  const std::string kFile = "Script Error 20503-142";
  const CErrorCase kCases[] = {
      {"motion M() { Move(to = \"bg\", q = 1); }",
       {},
       {"Sintax Error 20506-612", "Sintax Error 20506-626", kFile}},
      {"motion M() { Move(z = 1); }",
       {},
       {"Sintax Error 20506-806", "Sintax Error 20506-626", kFile}},
      {"motion M() { Move(time = 1.5); }",
       {},
       {"Sintax Error 20506-800", "Sintax Error 20506-626", kFile}},
      {"if (true) { }", {}, {"Sintax Error 20503-439", kFile}},
      {"#version 1\r\n#include \"v.txt\"",
       {{"v.txt", "#version 2"}},
       {"Sintax Error 20503-508", kFile, kFile}},
      {"#define X", {}, {"Sintax Error 20503-499", kFile}},
      {"#undef X", {}, {"Sintax Error 20503-503", kFile}},
      {"#pragma X", {}, {"Sintax Error 20503-577", kFile}},
      {"unpass function", {}, {"Sintax Error 20503-423", kFile}},
      {"map<int> $m;", {}, {"Sintax Error 20503-347", kFile}},
      {"vector $v;", {}, {"Sintax Error 20503-335", kFile}},
      {"int<int> $i;", {}, {"Sintax Error 20503-351", kFile}},
      {"function int F() { }", {}, {"Sintax Error 20503-911", kFile}},
      // The return statement refuses a plain return in a function with a result by itself.
      {"function int F() { return; return 1; }", {}, {"Sintax Error 20507-712", kFile}},
      {"#include \"missing.txt\"", {}, {"Load Error 20503-126", kFile}},
      // The file whose include is refused never begins: one box fewer than files on the chain.
      {"#include \"Main.txt\"", {}, {"Sintax Error 20503-131", kFile}},
      {"#include \"a.txt\"",
       {{"a.txt", "#embed \"b.txt\""}, {"b.txt", "#include \"a.txt\""}},
       {"Sintax Error 20503-131", kFile, kFile, kFile}},
      {"motion M() { Move(to = \"bg\", 5); }",
       {},
       {"Sintax Error 20506-265", "Sintax Error 20506-329", kFile}},
      {"motion M() { Move(to = \"bg\"; }",
       {},
       {"Sintax Error 20506-311", "Sintax Error 20506-329", kFile}},
      {"motion M(int a) { }", {}, {"Sintax Error 20506-377", "Sintax Error 20506-447", kFile}},
      {"motion M(int $a = \"s\") { }",
       {},
       {"Sintax Error 20506-397", "Sintax Error 20506-447", kFile}},
      {"function int F(int $a, ) { return 1; }",
       {},
       {"Sintax Error 20506-484", "Sintax Error 20506-543", kFile}},
      {"int $a; int $a;", {}, {"Sintax Error 20512-340", kFile}},
      {"void $a;", {}, {"Sintax Error 20512-338", kFile}},
      {"int $a = \"s\";", {}, {"Sintax Error 20512-348", kFile}},
      {"motion M() { int $a; int $a; }", {}, {"Sintax Error 20512-383", kFile}},
      {"motion M() { int $a = \"s\"; }", {}, {"Sintax Error 20512-387", kFile}},
      {"class C { method m() { far_call \"x\", y(); } }", {}, {"Sintax Error 20510-175", kFile}},
      {"class C { method C() { return; } }", {}, {"Sintax Error 20510-190", kFile}},
      {"class C { method C() { Move(to = \"bg\"); } }", {}, {"Sintax Error 20510-257", kFile}},
      {"class C { method C() { Blur(); } }", {}, {"Sintax Error 20510-110", kFile}},
      {"class C { if }", {}, {"Sintax Error 20503-646", kFile}},
      {"struct S : C { }", {}, {"Sintax Error 20503-710", kFile}},
      {"motion M() { + }", {}, {"Sintax Error 20510-57", kFile}},
      {"motion M() { 5; }", {}, {"Sintax Error 20510-142", kFile}},
      {"motion M() { Move(to = \"bg\") }", {}, {"Sintax Error 20503-1091", kFile}},
      {"motion M() { Move(to = \"bg\");", {}, {"Sintax Error 20503-1052", kFile}},
      {"motion M() { } motion M() { }", {}, {"Sintax Error 20503-793", kFile}},
  };
  for (const CErrorCase& c : kCases) {
    CMembers members{{"Main.txt", c.main}};
    members.insert(members.end(), c.others.begin(), c.others.end());
    EXPECT_EQ(FatalReports([&] {
                WritePack("Script", members);
                CScriptModule module;
                CScriptCompiler(nullptr, nullptr, 0)
                    .CompileModule(CFilePath("Script\\Main.txt"), module, false);
              }),
              c.reports)
        << c.main;
  }
}

// A file that is neither a member nor has a token file in the pack stops with the load box
// alone; a loose file beside the pack is never read.
TEST(CompilerFilesTest, MissingMainFileIsALoadError) {
  WritePack("Script", {{"Other.txt", "int $a;"}});
  EXPECT_EQ(FatalReports([] {
              CScriptModule module;
              CScriptCompiler(nullptr, nullptr, 0)
                  .CompileModule(CFilePath("Script\\Main.txt"), module, false);
            }),
            std::vector<std::string>{"Load Error 20503-126"});
}

// An allowed command whose handler nobody bound stops with a box that names it.
TEST(CompilerFilesTest, UnboundHandlerIsNamed) {
  EXPECT_EQ(FatalReports([] { CompileMain("motion M() { Zoom(); }", false); }),
            (std::vector<std::string>{"Sintax Error 20510-268", "Script Error 20503-142"}));
  EXPECT_NE(ShownBoxTexts().front().find("\nZoom"), std::string::npos);
}

// Nesting past the fixed depth is refused as a syntax error instead of exhausting the stack:
// braced blocks, and element types in a type.
TEST(CompilerFilesTest, DeepNestingIsRefused) {
  CFakeHandlers handlers;
  auto nested = [](int depth) {
    return "motion M() " + std::string(depth, '{') + "Draw();" + std::string(depth, '}');
  };
  // The routine's body is the first level.
  EXPECT_NO_THROW(CompileMain(nested(kMaxNestingDepth), false));
  EXPECT_EQ(FatalReports([&] { CompileMain(nested(kMaxNestingDepth + 1), false); }),
            (std::vector<std::string>{"Sintax Error 20503-944", "Script Error 20503-142"}));
  EXPECT_EQ(FatalReports([&] { CompileMain(nested(100000), false); }),
            (std::vector<std::string>{"Sintax Error 20503-944", "Script Error 20503-142"}));

  std::string type;
  for (int i = 0; i < 100000; ++i) type += "list<";
  EXPECT_EQ(FatalReports([&] { CompileMain(type + "int $x;", false); }),
            (std::vector<std::string>{"Sintax Error 20503-318", "Script Error 20503-142"}));
  std::string suffixes;
  for (int i = 0; i < 100000; ++i) suffixes += "[]";
  EXPECT_EQ(FatalReports([&] { CompileMain("int $x" + suffixes + ";", false); }),
            (std::vector<std::string>{"Sintax Error 20503-318", "Script Error 20503-142"}));
}
