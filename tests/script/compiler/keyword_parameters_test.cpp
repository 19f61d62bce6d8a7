// Keyword parameters (every type code: what it accepts, stores and refuses, now or deferred),
// the name and channel checks behind codes 11-14, the compact lists, and positional lists of
// literals.

#include <gtest/gtest.h>

#include "compiler_test_support.h"
#include "foundation/easing.h"
#include "script/compiler/literal_reader.h"
#include "script/compiler/script_compiler.h"
#include "script/values/command_template.h"
#include "script/values/expression_nodes.h"

using namespace compiler_test;

namespace {

using CLines = std::vector<std::string>;

// One variable of every stored type, and the text of what a code stored.
struct COutputs {
  bool flag = false;
  int number = 0;
  float real = 0;
  uint32_t color = 0;
  std::string text;
  CCommandValue command;
  CVariant any;
  CFilePath file;
  EaseFunction ease = nullptr;

  // The address is untyped, so the compiler cannot catch a wrong pairing: the variable must have
  // the type that StoreParameterValue writes for the code. Codes 7 and 11 to 14 share the string
  // by way of the default. Codes 10 and 99 land there too, but they are refused in the table and
  // need no matching type.
  void* For(int code) {
    switch (code) {
      case 2:
      case 18: return &flag;
      case 3:
      case 17: return &number;
      case 4:
      case 5: return &real;
      case 6: return &color;
      case 8: return &command;
      case 9: return &any;
      case 15: return &file;
      case 16: return &ease;
      default: return &text;
    }
  }
  // The grouping of codes must stay the same as in For, or the text would come from a variable
  // that was not written.
  std::string Stored(int code) {
    switch (code) {
      case 2:
      case 18: return flag ? "true" : "false";
      case 3:
      case 17: return std::to_string(number);
      case 4:
      case 5: return std::to_string(real);
      case 6: return std::to_string(color);
      case 8: return command.ToString();
      case 9: return any.ToString();
      case 15: return file.GetFullPath();
      // This one curve is shown by name, other curves by their code number.
      case 16: return ease == easing::DecAcc5 ? "DecAcc5" : std::to_string(EasingToCode(ease));
      default: return text;
    }
  }
};

// The command has no parameters, so its text is "@Go()" for the name "Go".
CVariant CommandValue(const char* name) {
  CVariant value;
  value.SetCommand(CCommandValue(name));
  return value;
}

struct CStoreCase {
  int code;
  CVariant value;
  // The mode goes to the compiler's constructor and matters for code 17, where the same text can
  // store different numbers: "Dodge" gives 13 in mode 200 and 12 in mode 500.
  int mode;
  const char* result;  // what was stored, or the boxes of the refusal
};

}  // namespace

// Each code accepts exactly its kind, checks the text where it names something, and stores the
// converted value; everything else is refused with the code's own line.
TEST(KeywordParametersTest, StoreTable) {
  // Results are compared as text, which fixes their form. Floats have the six decimals of
  // to_string, a percentage of 50 is stored as 50 and not as 0.5, and the color 0xFF102030 appears
  // in decimal as 4279246896. The box numbers differ from code to code, so a row also pins which
  // check refused the value.
  const CStoreCase kCases[] = {
      {2, MakeBoolVariant(true), 500, "true"},
      {3, MakeIntVariant(-5), 500, "-5"},
      {4, MakeFloatVariant(1.5), 500, "1.500000"},
      {5, MakePercentVariant(50), 500, "50.000000"},
      {6, MakeColorVariant(0xFF102030u), 500, "4279246896"},
      {7, MakeStringVariant("s"), 500, "s"},
      {8, CommandValue("Go"), 500, "@Go()"},
      {9, MakeFloatVariant(2), 500, "2.0"},
      {11, MakeStringVariant("menu/button_1"), 500, "menu/button_1"},
      {12, MakeStringVariant("SE1"), 500, "SE1"},
      {13, MakeStringVariant("a*, b/c"), 500, "a*, b/c"},
      {14, MakeStringVariant("BGM*,SE10"), 500, "BGM*,SE10"},
      {15, MakeStringVariant("img\\a.png"), 500, "img\\a.png"},
      {16, MakeStringVariant("DecAcc5"), 500, "DecAcc5"},
      {17, MakeStringVariant("Dodge"), 200, "13"},
      {17, MakeStringVariant("Dodge"), 500, "12"},
      {17, MakeStringVariant("Difference"), 499, "22"},
      {17, MakeStringVariant("Normal"), 200, "1"},
      {18, MakeStringVariant("BieLinear"), 500, "true"},
      {18, MakeStringVariant("Nearest"), 500, "false"},
      // Refusals: no conversion between kinds, unknown names, and the codes that accept nothing.
      {2, MakeIntVariant(1), 500, "Sintax Error 20506-794"},
      {3, MakeFloatVariant(1), 500, "Sintax Error 20506-800"},
      {4, MakeIntVariant(1), 500, "Sintax Error 20506-806"},
      {5, MakeFloatVariant(1), 500, "Sintax Error 20506-812"},
      {6, MakeIntVariant(1), 500, "Sintax Error 20506-818"},
      {7, MakeIntVariant(1), 500, "Sintax Error 20506-824"},
      {8, MakeStringVariant("Go"), 500, "Sintax Error 20506-964"},
      {10, MakeIntVariant(1), 500, "Sintax Error 20506-973"},
      {11, MakeIntVariant(1), 500, "Sintax Error 20506-861"},
      {12, MakeIntVariant(1), 500, "Sintax Error 20506-875"},
      {13, MakeIntVariant(1), 500, "Sintax Error 20506-868"},
      {14, MakeIntVariant(1), 500, "Sintax Error 20506-882"},
      {15, MakeIntVariant(1), 500, "Sintax Error 20506-831"},
      {16, MakeIntVariant(1), 500, "Sintax Error 20506-890"},
      {16, MakeStringVariant("linear"), 500, "Sintax Error 20506-916"},
      {17, MakeIntVariant(1), 500, "Sintax Error 20506-926"},
      {17, MakeStringVariant("Dodge5x"), 500, "Internal Error 20506-931"},
      {18, MakeIntVariant(1), 500, "Sintax Error 20506-951"},
      {18, MakeStringVariant("BiLinear"), 500, "Sintax Error 20506-958"},
      {11, MakeStringVariant("a b"), 500, "Sintax Error 20512-51"},
      {12, MakeStringVariant("SE01"), 500, "Sintax Error 20512-141"},
      {99, MakeIntVariant(1), 500, "Sintax Error 20506-977"},
  };
  for (const CStoreCase& c : kCases) {
    // Fresh variables and a fresh compiler for each row keep a stored value or a refusal from
    // affecting the next row.
    COutputs outputs;
    CScriptCompiler compiler(nullptr, nullptr, c.mode);
    const CLines reports =
        FatalReports([&] { compiler.StoreParameterValue(c.code, outputs.For(c.code), c.value); });
    // FatalReports gives the single line "no fatal error" when nothing was refused; only then is
    // the variable read. Otherwise the first box counts, since an enclosing step can add further
    // boxes after it.
    const std::string result =
        reports == CLines{"no fatal error"} ? outputs.Stored(c.code) : reports.front();
    EXPECT_EQ(result, c.result) << "code " << c.code << " " << c.value.ToString();
  }
}

// A deferred argument is checked by its type only; names, paths and curves wait for run time.
TEST(KeywordParametersTest, DeferredChecks) {
  // Rows carry a kind instead of a value, because no value exists yet. Code 16 shows the
  // difference: a string passes here without its text being known, whereas StoreTable refuses the
  // string "linear" for the same code. Code 9 takes even a map, and codes 10 and 1 are refused
  // with numbers of their own.
  const struct {
    int code;
    int kind;
    const char* report;
  } kCases[] = {
      {2, kKindInt, "Sintax Error 20506-701"},  {3, kKindFloat, "Sintax Error 20506-706"},
      {4, kKindInt, "Sintax Error 20506-711"},  {5, kKindFloat, "Sintax Error 20506-716"},
      {6, kKindInt, "Sintax Error 20506-721"},  {7, kKindInt, "Sintax Error 20506-726"},
      {8, kKindInt, "Sintax Error 20506-771"},  {9, kKindMap, "no fatal error"},
      {10, kKindInt, "Sintax Error 20506-778"}, {11, kKindInt, "Sintax Error 20506-736"},
      {12, kKindInt, "Sintax Error 20506-746"}, {13, kKindInt, "Sintax Error 20506-741"},
      {14, kKindInt, "Sintax Error 20506-751"}, {15, kKindInt, "Sintax Error 20506-731"},
      {16, kKindInt, "Sintax Error 20506-756"}, {16, kKindString, "no fatal error"},
      {17, kKindInt, "Sintax Error 20506-761"}, {18, kKindInt, "Sintax Error 20506-766"},
      {1, kKindInt, "Sintax Error 20506-782"},
  };
  for (const auto& c : kCases) {
    CScriptCompiler compiler(nullptr, nullptr, 500);
    EXPECT_EQ(
        FatalReports([&] { compiler.CheckDeferredParameter(c.code, CScriptType(c.kind)); }).front(),
        c.report)
        << c.code;
  }
}

// Arguments match parameters by exact name in any order: omitted ones keep their defaults, a
// repeated one takes the later value, and an unknown name is refused even among right ones.
TEST(KeywordParametersTest, MatchingByName) {
  CScriptCompiler compiler(nullptr, nullptr, 500);
  // The order of calls matters in this test: the same command value is extended further down and
  // parsed again.
  CCommandValue call("Move");
  call.AddIntParam("time", 1);
  call.AddStringParam("to", "a");
  call.AddIntParam("time", 2);
  int time = 0;
  // No argument is named "z", so 42 must survive the parse. A reader that cleared its outputs
  // first would fail here.
  int z = 42;
  std::string to;
  compiler.ParseKeywordParameters(
      call, {{"z", &z}, CKeywordParameter::DecorList("to", &to), {"time", &time}});
  // The arguments were 1 and then 2 for the same name; the later one is kept and the repetition is
  // not an error.
  EXPECT_EQ(time, 2);
  EXPECT_EQ(to, "a");
  EXPECT_EQ(z, 42);

  // Names are case sensitive: "Time" does not match "time". The earlier, valid arguments are still
  // in the call, so the refusal comes from this one alone. Two boxes are expected in order, the
  // first for the unknown name and the second closing the whole parse.
  call.AddIntParam("Time", 3);
  EXPECT_EQ(FatalReports([&] {
              compiler.ParseKeywordParameters(
                  call, {{"time", &time}, CKeywordParameter::DecorList("to", &to)});
            }),
            (CLines{"Sintax Error 20506-612", "Sintax Error 20506-626"}));

  // The expressions reader hands expressions over unevaluated, and knows only its names.
  CCommandTemplate ready;
  ready.AddArgument("time",
                    CExpression(CScriptType(kKindInt), new CConstantNode(MakeIntVariant(9))));
  CExpression out;
  compiler.ParseKeywordExpressions(ready, {{"time", &out}});
  // The root pointers are compared, not the values. Equality means the reader passed on the very
  // same node, without evaluating it to 9 or building an equal copy.
  EXPECT_EQ(out.GetRoot(), ready.GetParam(0)->GetExpression()->GetRoot());
  // The expression just read is reused as a valid value, so only the name "limit" can be the cause
  // of the refusal below.
  ready.AddArgument("limit", out);
  EXPECT_EQ(FatalReports([&] {
              compiler.ParseKeywordExpressions(ready, {{"time", &out}});
            }),
            (CLines{"Sintax Error 20506-674", "Sintax Error 20506-690"}));
}

// The name checks of decor names and sound channels, with the line of each refusal.
TEST(KeywordParametersTest, NameAndChannelChecks) {
  // Rows with related texts show how the codes differ. Code 11 takes one name and refuses "," and
  // "*", which the list code 13 accepts, along with a space after a comma and a comma at the end;
  // a space inside a name is refused by both. Code 12 takes one channel with a number and no
  // leading zero, so "SE01" and "VOICE" fail. Code 14 takes a list in which "*" may stand for the
  // number, as in "VOICE*", or alone. A text ending in a single \x83 is refused, although pairs
  // starting with that byte pass.
  const struct {
    int code;
    const char* text;
    const char* report;
  } kCases[] = {
      {11, "menu/item_1.a", "no fatal error"},
      {11, "\x83\x65\x83\x58\x83\x67", "no fatal error"},
      {11, "", "Sintax Error 20512-19"},
      {11, "a\x83", "Sintax Error 20512-32"},
      {11, "a,b", "Sintax Error 20512-43"},
      {11, "a*", "Sintax Error 20512-47"},
      {11, "a b", "Sintax Error 20512-51"},
      {11, "a\tb", "Sintax Error 20512-55"},
      {11, "a\nb", "Sintax Error 20512-59"},
      {11, "a-b", "Sintax Error 20512-63"},
      {13, "a*, ../b,", "no fatal error"},
      {13, "a,b\x83", "Sintax Error 20512-89"},
      {13, "a,b c", "Sintax Error 20512-100"},
      {13, "a\tb", "Sintax Error 20512-104"},
      {13, "a\rb", "Sintax Error 20512-108"},
      {13, "a-b", "Sintax Error 20512-112"},
      {12, "SE1", "no fatal error"},
      {12, "SYSTEM0", "no fatal error"},
      {12, "SE 1", "Sintax Error 20512-122"},
      {12, "SE1,SE2", "Sintax Error 20512-124"},
      {12, "BGM*", "Sintax Error 20512-128"},
      {12, "MUSIC1", "Sintax Error 20512-136"},
      {12, "SE01", "Sintax Error 20512-141"},
      {12, "VOICE", "Sintax Error 20512-141"},
      {14, "SE1", "no fatal error"},
      {14, "SE1, BGM0, *, VOICE*", "no fatal error"},
      {14, "SE0,SE10,SYSTEM*", "no fatal error"},
      {14, "SE01, BGM", "Sintax Error 20512-178"},
      {14, "BGM1,BGM", "Sintax Error 20512-178"},
      {14, "BGM01", "Sintax Error 20512-178"},
      {14, "SE1,SE 2", "Sintax Error 20512-157"},
      {14, "SE1,MUSIC", "Sintax Error 20512-172"},
      {14, "SE1x", "Sintax Error 20512-178"},
  };
  for (const auto& c : kCases) {
    CScriptCompiler compiler(nullptr, nullptr, 500);
    // Only acceptance is tested here; the stored text is left to StoreTable.
    std::string out;
    EXPECT_EQ(FatalReports([&] {
                compiler.StoreParameterValue(c.code, &out, MakeStringVariant(c.text));
              }).front(),
              c.report)
        << c.code << " " << c.text;
  }
}

// The compact lists: two or four numbers, and the three point lists with their counts.
TEST(KeywordParametersTest, CompactLists) {
  CScriptCompiler compiler(nullptr, nullptr, 500);
  int q[4] = {};
  compiler.ParseIntQuad("4,8", q[0], q[1], q[2], q[3]);
  // With two numbers each one fills a pair: 4 goes to the first two outputs and 8 to the last two.
  EXPECT_EQ(std::vector<int>(q, q + 4), (std::vector<int>{4, 4, 8, 8}));
  // Four numbers go to the outputs one by one. Spaces around them and an explicit plus sign are
  // allowed.
  compiler.ParseIntQuad(" -1 , 2,3, +4 ", q[0], q[1], q[2], q[3]);
  EXPECT_EQ(std::vector<int>(q, q + 4), (std::vector<int>{-1, 2, 3, 4}));
  compiler.ParseIntQuad("", q[0], q[1], q[2], q[3]);
  // All four outputs are written here, replacing the -1, 2, 3 and 4 left by the call before.
  EXPECT_EQ(std::vector<int>(q, q + 4), (std::vector<int>{0, 0, 0, 0}));

  // The same vector serves the three parsers. Each parse replaces its contents, as the counts
  // show: 4 points after the second call, not 8, and 2 after the third.
  std::vector<CListPoint> points;
  // A Bezier list is a start point in round brackets, then two control points in braces and an end
  // point in round brackets. The text after the last complete group is not an error. With a single
  // control point, or with the start point alone, the list is refused below.
  compiler.ParseBezierPoints("(0,0){1,1}{2,-2}(3,3) ignored", points);
  EXPECT_EQ(points, (std::vector<CListPoint>{{0, 0}, {1, 1}, {2, -2}, {3, 3}}));
  // In a Hermite list each point in round brackets is followed by one pair in braces. Two such
  // groups make four entries; one group alone, or a last point without its braces, is refused
  // below.
  compiler.ParseHermitePoints("(0,0){1,0}(5,5){0,1}", points);
  EXPECT_EQ(points.size(), 4u);
  // A spline list has only round brackets, may have spaces between the points and needs at least
  // two of them.
  compiler.ParseSplinePoints("(1,2) (3,4)", points);
  EXPECT_EQ(points, (std::vector<CListPoint>{{1, 2}, {3, 4}}));

  const struct {
    // The lambdas capture the compiler, the outputs and the vector by reference, so these must
    // live until the loop at the end has run them. Three numbers are refused because only two or
    // four have a meaning. The box for "1,x" has a different first number than the rest, as it
    // comes from reading the number and not from the list.
    std::function<void()> parse;
    const char* report;
  } kRefusals[] = {
      {[&] { compiler.ParseIntQuad("1,2,3", q[0], q[1], q[2], q[3]); }, "Sintax Error 20512-561"},
      {[&] { compiler.ParseIntQuad("1 2", q[0], q[1], q[2], q[3]); }, "Sintax Error 20512-544"},
      {[&] { compiler.ParseIntQuad("1,2 3", q[0], q[1], q[2], q[3]); }, "Sintax Error 20512-558"},
      {[&] { compiler.ParseIntQuad("1,2,3,4,5", q[0], q[1], q[2], q[3]); },
       "Sintax Error 20512-567"},
      {[&] { compiler.ParseIntQuad("1,x", q[0], q[1], q[2], q[3]); }, "Sintax Error 20521-373"},
      {[&] { compiler.ParseBezierPoints("(0,0){1,1}(3,3)", points); }, "Sintax Error 20512-447"},
      {[&] { compiler.ParseBezierPoints("(0,0)", points); }, "Sintax Error 20512-448"},
      {[&] { compiler.ParseBezierPoints("(0 0)", points); }, "Sintax Error 20512-414"},
      {[&] { compiler.ParseBezierPoints("(0,0){1,1]", points); }, "Sintax Error 20512-430"},
      {[&] { compiler.ParseHermitePoints("(0,0){1,0}", points); }, "Sintax Error 20512-491"},
      {[&] { compiler.ParseHermitePoints("(0,0){1,0}(1,1)", points); }, "Sintax Error 20512-490"},
      {[&] { compiler.ParseSplinePoints("(1,2)", points); }, "Sintax Error 20512-520"},
      {[&] { compiler.ParseSplinePoints("(1,2(", points); }, "Sintax Error 20512-516"},
  };
  // Only the first box is compared, the one nearest to the cause.
  for (const auto& c : kRefusals) EXPECT_EQ(FatalReports(c.parse).front(), c.report);
}

// Positional literal lists: each literal into its typed variable, "," between them; errors
// show their own box and then the list's.
TEST(KeywordParametersTest, PositionalLiteralLists) {
  // The file literal is looked up when it is read, so the pack must exist first. In the refusals
  // below a name that is not in the pack gives a load error instead of a syntax error.
  WritePack("Anim", {{"walk.png", "png bytes"}});
  const std::string text = "12, true, 2.5, 50%, red, \"name\", @Go(), \"walk.png\", \"\", 7";
  CLiteralReader reader(text.c_str(), static_cast<int>(text.size()));
  // The base path is put before file literals: "walk.png" becomes "anim\walk.png", with the folder
  // in lower case.
  reader.SetBasePath("Anim");
  int number = 0;
  bool flag = false;
  float real = 0;
  float percent = 0;
  uint32_t color = 0;
  std::string name;
  CCommandValue command;
  CFilePath file;
  // It starts with a name, so the check for an empty raw name below proves that the list cleared
  // it.
  CFilePath none("x");
  CVariant any;
  // The type of each pointer decides which literal is expected at that position, so the order must
  // follow the text. Percent and OptionalFile are spelled out because a plain float pointer reads
  // a number such as 2.5, and a plain path pointer requires a file.
  ParseArgumentList(reader, {&number, &flag, &real, CLiteralArgument::Percent(&percent), &color,
                             &name, &command, &file, CLiteralArgument::OptionalFile(&none), &any});
  EXPECT_EQ(number, 12);
  EXPECT_TRUE(flag);
  EXPECT_EQ(real, 2.5f);
  EXPECT_EQ(percent, 50.0f);
  // The named color comes with a full top byte, followed by red, green and blue.
  EXPECT_EQ(color, 0xFFFF0000u);
  EXPECT_EQ(name, "name");
  EXPECT_EQ(command.GetName(), "Go");
  EXPECT_EQ(file.GetFullPath(), "anim\\walk.png");
  EXPECT_TRUE(none.GetRawName().empty());
  EXPECT_EQ(any.ToString(), "7");

  // All rows are read into an int and then a file. The first box names the cause: a missing comma,
  // a bad literal, a bool in place of the int, a file that is not there, or a number in place of
  // the file. The second box is the same in every row and comes from the list as a whole.
  const struct {
    const char* text;
    CLines reports;
  } kRefusals[] = {
      {"1 2", {"Sintax Error 20517-72", "Sintax Error 20517-90"}},
      {"1, x", {"Sintax Error 20521-350", "Sintax Error 20517-90"}},
      {"true, 2", {"Sintax Error 20517-111", "Sintax Error 20517-90"}},
      {"1, \"missing.png\"", {"Load Error 20517-164", "Sintax Error 20517-90"}},
      {"1, 5", {"Sintax Error 20517-170", "Sintax Error 20517-90"}},
  };
  for (const auto& c : kRefusals) {
    const std::string bad = c.text;
    CLiteralReader badReader(bad.c_str(), static_cast<int>(bad.size()));
    // Set for each reader before parsing, since the base path belongs to the reader and not to the
    // list.
    badReader.SetBasePath("Anim");
    EXPECT_EQ(FatalReports([&] {
                ParseArgumentList(badReader, {&number, &file});
              }),
              c.reports)
        << c.text;
  }
  CLiteralReader empty("", 0);
  // With neither text nor arguments there is one box only, without the 20517-90 that closes the
  // refusals above.
  EXPECT_EQ(FatalReports([&] { ParseArgumentList(empty, {}); }), CLines{"Sintax Error 20517-45"});

  const std::string loose = "5 true , 7";
  CLiteralReader literals(loose.c_str(), static_cast<int>(loose.size()));
  // A read of the wrong type returns false without a fatal box, yet uses up the literal: the 5 is
  // gone, and the next call finds true.
  EXPECT_FALSE(literals.ReadBool(flag));
  EXPECT_TRUE(literals.ReadBool(flag));
  // A symbol that does not match is used up as well. The comma is not ";", but the reader has
  // moved past it, so ReadInt then finds 7.
  EXPECT_FALSE(literals.AcceptSymbol(";"));
  EXPECT_TRUE(literals.ReadInt(number));
  EXPECT_EQ(number, 7);
}
