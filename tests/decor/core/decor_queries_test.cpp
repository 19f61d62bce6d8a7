// The decor queries that script objects and sub-stages call inside expressions.

#include <gtest/gtest.h>

#include "decor/core/decor_queries.h"
#include "decor/core/node.h"
#include "foundation/exception.h"
#include "script/values/native_function.h"
#include "script/values/script_type.h"
#include "script/values/variant.h"
#include "tests/fatal_reports.h"
#include "tests/support/sized_node.h"

namespace {

using velmora_test::CSizedNode;

CVariant Ask(const CNativeFunctionTable& table, CDecor& caller, const std::string& name,
             const std::string& path) {
  CFunctionCall call(name);
  CVariant argument;
  argument.SetString(path);
  call.AddArgument(argument);
  CVariant result;
  table.Call(result, &caller, call);
  return result;
}

}  // namespace

// Each query answers from the decor its path names, relative to the calling decor, and 0 (or
// false) for a missing one; both tables hold the same nine functions.
TEST(DecorQueriesTest, AnswersAboutTheNamedDecor) {
  CNode caller(0, 0, 0);
  caller.Start();
  caller.SetPosition(12.0, 0.0);
  auto* child = new CSizedNode(30, 40, 64, 48);
  caller.AddChild("a", child);
  child->Start();
  child->SetOpacity(0.5);
  struct CCase {
    const char* name;
    const char* path;
    int kind;
    double value;
  };
  const CCase kCases[] = {
      {"IsExistDecor", "a", kKindBool, 1},
      {"IsExistDecor", "b,a", kKindBool, 1},
      {"IsExistDecor", "b", kKindBool, 0},
      {"GetDecorX", "a", kKindFloat, 30},
      {"GetDecorY", "a", kKindFloat, 40},
      {"GetDecorX", ".", kKindFloat, 12},
      {"GetDecorW", "a", kKindInt, 64},
      {"GetDecorH", "a", kKindInt, 48},
      {"GetDecorW", "b", kKindInt, 0},
      {"GetDecorOpaque", "a", kKindPercent, 50},
      {"GetDecorOpaque", ".", kKindPercent, 100},
      {"GetDecorOpaque", "b", kKindPercent, 0},
      {"GetDecorGlobalX", "a", kKindFloat, 42},
      {"GetDecorGlobalY", "a", kKindFloat, 40},
      {"GetRestActionTime", "*", kKindInt, 0},
  };
  for (const CNativeFunctionTable* table : {&ObjectDecorQueries(), &SubStageDecorQueries()}) {
    EXPECT_EQ(table->GetCount(), 9);
    for (const CCase& c : kCases) {
      const CVariant result = Ask(*table, caller, c.name, c.path);
      ASSERT_EQ(result.GetKind(), c.kind) << c.name << " " << c.path;
      const double value = c.kind == kKindBool  ? result.GetBool()
                           : c.kind == kKindInt ? result.GetInt()
                                                : result.GetFloat();
      EXPECT_DOUBLE_EQ(value, c.value) << c.name << " " << c.path;
    }
  }
}

// The global positions of a missing decor end the program, each table with its own source-file
// id; a call with another argument count or type is refused when the expression compiles.
TEST(DecorQueriesTest, RefusalsAndTheirSites) {
  CNode caller(0, 0, 0);
  EXPECT_EQ(velmora_test::FatalReports(
                [&] { Ask(ObjectDecorQueries(), caller, "GetDecorGlobalX", "x"); }),
            std::vector<std::string>{"Internal Error 20084-154"});
  EXPECT_EQ(velmora_test::FatalReports(
                [&] { Ask(SubStageDecorQueries(), caller, "GetDecorGlobalY", "x"); }),
            std::vector<std::string>{"Internal Error 20103-175"});
  CScriptType result;
  const std::vector<CScriptType> twoStrings{CScriptType(kKindString), CScriptType(kKindString)};
  const std::vector<CScriptType> anInt{CScriptType(kKindInt)};
  EXPECT_THROW(ObjectDecorQueries().GetResultType(result, "GetDecorX", twoStrings, nullptr),
               CException_Operate);
  EXPECT_THROW(ObjectDecorQueries().GetResultType(result, "IsExistDecor", anInt, nullptr),
               CException_Operate);
  ObjectDecorQueries().GetResultType(result, "GetDecorOpaque", {CScriptType(kKindString)}, nullptr);
  EXPECT_EQ(result.GetKind(), kKindPercent);
}
