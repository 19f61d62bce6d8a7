// Script types, variables, variable maps and the scope stack.

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "foundation/exception.h"
#include "script/values/scope_stack.h"
#include "script/values/script_containers.h"
#include "script/values/script_interfaces.h"
#include "script/values/script_type.h"
#include "script/values/variable.h"
#include "script/values/variable_symbols.h"
#include "tests/support/main_thread_check.h"
#include "value_stream.h"

using values_test::Container;
using values_test::FatalReports;
using values_test::ReadFromBytes;
using values_test::Words;
using values_test::WrittenBytes;

namespace {

CScriptType StructType(const std::string& className) {
  CScriptType type(kKindStruct);
  type.SetClassName(className);
  return type;
}

const CScriptType kInt(kKindInt);
const CScriptType kFloat(kKindFloat);
const CScriptType kString(kKindString);
const CScriptType kVariant(kKindVariant);

}  // namespace

// IsKind asks for the kind without element types: a list type is not "kind 102".
TEST(ScriptTypeTest, IsKindRequiresNoElementTypes) {
  EXPECT_TRUE(kInt.IsKind(kKindInt));
  const CScriptType listOfInt = Container(kKindList, {kInt});
  EXPECT_EQ(listOfInt.GetKind(), kKindList);
  EXPECT_FALSE(listOfInt.IsKind(kKindList));
  EXPECT_TRUE(listOfInt.IsNotKind(kKindList));
}

// Equality compares kinds and element types only; assignability adds class names and the
// variant and container rules.
TEST(ScriptTypeTest, EqualityAndAssignability) {
  const CScriptType listOfInt = Container(kKindList, {kInt});
  const CScriptType listOfFloat = Container(kKindList, {kFloat});
  const CScriptType listOfVariant = Container(kKindList, {kVariant});
  const CScriptType mapStringInt = Container(kKindMap, {kString, kInt});
  const CScriptType mapStringVariant = Container(kKindMap, {kString, kVariant});

  EXPECT_NE(listOfInt, listOfFloat);
  EXPECT_FALSE(IsTypeAssignable(listOfFloat, listOfInt));
  EXPECT_TRUE(IsTypeAssignable(listOfVariant, listOfInt));
  EXPECT_TRUE(IsTypeAssignable(mapStringVariant, mapStringInt));
  EXPECT_FALSE(IsTypeAssignable(mapStringInt, mapStringVariant));
  EXPECT_FALSE(IsTypeAssignable(kFloat, kInt));

  EXPECT_EQ(StructType("Point"), StructType("Size"));
  EXPECT_FALSE(IsTypeAssignable(StructType("Point"), StructType("Size")));
  EXPECT_TRUE(IsTypeAssignable(StructType("Point"), StructType("Point")));

  EXPECT_TRUE(IsTypeAssignable(kVariant, CScriptType(kKindUnknown)));
  EXPECT_FALSE(IsTypeAssignable(kVariant, CScriptType(kKindVoid)));
}

// The assignable flag takes no part in equality, survives copies and is never stored.
TEST(ScriptTypeTest, AssignableFlag) {
  CScriptType marked(kKindInt);
  marked.SetAssignable(true);
  EXPECT_EQ(marked, kInt);
  CScriptType copy = marked;
  EXPECT_TRUE(copy.IsAssignable());
  CScriptType assigned;
  assigned = marked;
  EXPECT_TRUE(assigned.IsAssignable());

  CScriptType read;
  read.SetAssignable(true);
  EXPECT_EQ(ReadFromBytes(WrittenBytes(marked), read), 0);
  EXPECT_FALSE(read.IsAssignable());
}

// The stored forms of types, byte for byte, and their round trip.
TEST(ScriptTypeTest, SerialisedForms) {
  CScriptType listOfString = Container(kKindList, {kString});
  CScriptType mapStringInt = Container(kKindMap, {kString, kInt});
  CScriptType point = StructType("Pt");
  CScriptType intType(kKindInt);
  EXPECT_EQ(WrittenBytes(intType), Words({2}));
  EXPECT_EQ(WrittenBytes(listOfString), Words({0x66, 1, 6}));
  EXPECT_EQ(WrittenBytes(mapStringInt), Words({0x68, 2, 6, 2}));
  EXPECT_EQ(WrittenBytes(point), Words({400, 0}) + std::string("Pt", 3));

  // Reading first clears what the type held.
  CScriptType read = StructType("Old");
  read.AddElementType(kFloat);
  EXPECT_EQ(ReadFromBytes(WrittenBytes(mapStringInt), read), 0);
  EXPECT_EQ(read, mapStringInt);
  EXPECT_EQ(read.GetClassName(), "");

  CScriptType readPoint;
  EXPECT_EQ(ReadFromBytes(WrittenBytes(point), readPoint), 0);
  EXPECT_EQ(readPoint.GetClassName(), "Pt");
}

// Copies of a container or struct type share their element types until one changes: a change
// through any mutator stays with the copy made it, and writing a shared type changes neither.
TEST(ScriptTypeTest, CopiesChangeIndependently) {
  const CScriptType original = Container(kKindMap, {Container(kKindVector, {kInt}), kString});
  CScriptType added = original;
  added.AddElementType(kFloat);
  CScriptType named = original;
  named.SetClassName("Renamed");
  CScriptType nested = original;
  nested.GetElementType(0).AddElementType(kString);
  nested.GetElementType(1).SetAssignable(true);

  EXPECT_EQ(original.GetElementCount(), 2);
  EXPECT_EQ(added.GetElementCount(), 3);
  EXPECT_EQ(original.GetClassName(), "");
  EXPECT_EQ(named.GetClassName(), "Renamed");
  EXPECT_EQ(original.GetElementType(0).GetElementCount(), 1);
  EXPECT_EQ(nested.GetElementType(0).GetElementCount(), 2);
  EXPECT_FALSE(original.GetElementType(1).IsAssignable());
  EXPECT_NE(nested, original);
  EXPECT_EQ(named, original);

  CScriptType shared = original;
  EXPECT_EQ(WrittenBytes(shared), Words({0x68, 2, 0x65, 1, 2, 6}));
  EXPECT_EQ(shared, original);
  CScriptType point = StructType("Pt");
  CScriptType read = original;
  EXPECT_EQ(ReadFromBytes(WrittenBytes(point), read), 0);
  EXPECT_EQ(read.GetClassName(), "Pt");
  EXPECT_EQ(original.GetElementCount(), 2);
  EXPECT_EQ(original.GetKind(), kKindMap);
}

// A damaged element count is not used to allocate: a huge count ends with the stream's read
// error, and a negative one reads no elements.
TEST(ScriptTypeTest, StoredElementCountsAreNotTrusted) {
  CScriptType type;
  EXPECT_THROW(ReadFromBytes(Words({0x65, 0x7FFFFFFF, 2}), type), CException_IO);
  EXPECT_EQ(ReadFromBytes(Words({0x65, -5}), type), 0);
  EXPECT_EQ(type.GetKind(), kKindVector);
  EXPECT_EQ(type.GetElementCount(), 0);
  // Such a type is still safe to ask about its element type.
  EXPECT_TRUE(IsTypeAssignable(Container(kKindVector, {kVariant}), type));
}

// Nesting read from a damaged file is bounded: too deep a type fails like a truncated file
// instead of exhausting the stack; nesting that scripts use reads normally.
TEST(ScriptTypeTest, ReadNestingIsBounded) {
  auto nested = [](int depth) {
    std::string bytes;
    for (int i = 0; i < depth; ++i) bytes += Words({kKindList, 1});
    return bytes + Words({kKindInt});
  };
  CScriptType type;
  EXPECT_EQ(ReadFromBytes(nested(100), type), 0);
  EXPECT_EQ(type.GetElementType(0).GetElementType(0).GetKind(), kKindList);
  EXPECT_THROW(ReadFromBytes(nested(100000), type), CException_IO);
  // The guard is left balanced by the failure: a later read goes as deep as before.
  EXPECT_EQ(ReadFromBytes(nested(200), type), 0);
}

// The argument checks of native functions: kinds (exact, variant accepts anything) and full types.
TEST(ArgumentCheckTest, KindsAndTypes) {
  const CScriptType listOfInt = Container(kKindList, {kInt});
  using Types = std::vector<CScriptType>;
  EXPECT_EQ(CheckFunctionArguments(Types{}, {}), 0);
  EXPECT_EQ(CheckFunctionArguments(Types{kInt, kString}, {kKindInt, kKindString}), 2);
  EXPECT_EQ(CheckFunctionArguments(Types{listOfInt}, {kKindVariant}), 1);
  EXPECT_THROW(CheckFunctionArguments(Types{listOfInt}, {kKindList}), CException_Operate);
  EXPECT_THROW(CheckFunctionArguments(Types{kInt}, {}), CException_Operate);
  EXPECT_THROW(CheckFunctionArguments(Types{}, {kKindInt}), CException_Operate);
  EXPECT_THROW(CheckFunctionArguments(Types{kFloat}, {kKindInt}), CException_Operate);

  CheckArgumentTypes(Types{listOfInt, kString}, {&listOfInt, &kVariant});
  EXPECT_THROW(CheckArgumentTypes(Types{Container(kKindList, {kFloat})}, {&listOfInt}),
               CException_Operate);
  EXPECT_THROW(CheckArgumentTypes(Types{kInt}, {}), CException_Operate);
  EXPECT_THROW(CheckArgumentTypes(Types{}, {&kInt}), CException_Operate);
}

// The typed store of an assignment: variant takes anything, other types only their own.
TEST(VariableTest, TypedStore) {
  CVariable anything(kVariant);
  EXPECT_EQ(anything.GetValue().GetKind(), kKindInt);
  EXPECT_TRUE(anything.Assign(MakeIntVariant(3)));
  EXPECT_TRUE(anything.Assign(MakeStringVariant("x")));
  EXPECT_EQ(anything.GetValue().GetString(), "x");

  CVariable number(kInt);
  number.Assign(MakeIntVariant(7));
  EXPECT_FALSE(number.Assign(MakeFloatVariant(1.5)));
  EXPECT_EQ(number.GetValue().GetInt(), 7);

  CVariable list(Container(kKindList, {kInt}));
  EXPECT_FALSE(list.Assign(CVariant(Container(kKindList, {kFloat}))));
  EXPECT_TRUE(list.Assign(CVariant(Container(kKindList, {kInt}))));

  EXPECT_EQ(CVariable(CScriptType(kKindVoid)).GetValue().GetKind(), kKindUnknown);
  EXPECT_EQ(CVariable(kString).GetValue().GetKind(), kKindString);
}

// A variable stores only its declared kind; its value keeps the full type. A value read that its
// declared kind cannot hold (an int in a list) is damaged data, refused as data that ends early.
TEST(VariableTest, SerialisedForm) {
  const CScriptType listOfInt = Container(kKindList, {kInt});
  CVariable variable(listOfInt, CVariant(listOfInt));
  EXPECT_EQ(WrittenBytes(variable), Words({0x66}) + WrittenBytes(variable.GetValue()));
  CVariable read;
  EXPECT_EQ(ReadFromBytes(WrittenBytes(variable), read), 0);
  EXPECT_EQ(read.GetType(), CScriptType(kKindList));
  EXPECT_EQ(read.GetValue().GetType(), listOfInt);

  EXPECT_THROW(ReadFromBytes(Words({0x66, 2, 5}), read), CException_IO);
}

// Maps write their entries in name order; reading replaces every earlier entry.
TEST(VariableMapTest, SerialisedFormAndRoundTrip) {
  CVariableMap map;
  map.SetVariable("b", CVariable(kInt, MakeIntVariant(2)));
  map.SetVariable("a", CVariable(kInt, MakeIntVariant(1)));
  const std::string bytes = WrittenBytes(map);
  EXPECT_EQ(bytes, Words({2}) + std::string("a", 2) + Words({2, 2, 1}) + std::string("b", 2) +
                       Words({2, 2, 2}));

  CVariableMap read;
  read.SetVariable("zz", CVariable(kString));
  EXPECT_EQ(ReadFromBytes(bytes, read), 0);
  EXPECT_EQ(read, map);
  EXPECT_FALSE(read.Contains("zz"));
}

// Declarations, equality, member assignment and the change list.
TEST(VariableMapTest, ComparisonsAndChanges) {
  CVariableMap first, second;
  first.SetVariable("hp", CVariable(kInt, MakeIntVariant(10)));
  first.SetVariable("name", CVariable(kString, MakeStringVariant("a")));
  second.SetVariable("hp", CVariable(kInt, MakeIntVariant(10)));
  second.SetVariable("name", CVariable(kString, MakeStringVariant("b")));
  EXPECT_TRUE(first.HasSameDeclarations(second));
  EXPECT_TRUE(first != second);

  CValueDictionary changes;
  changes.Set("stale", MakeIntVariant(1));
  EXPECT_EQ(first.CollectChanges(changes, second), 0);
  ASSERT_EQ(changes.GetSize(), 1);
  EXPECT_EQ(changes.Find("name")->GetString(), "b");

  CVariableMap renamed;
  renamed.SetVariable("hq", CVariable(kInt));
  EXPECT_EQ(first.CollectChanges(changes, renamed), 1);
  CVariableMap retyped;
  retyped.SetVariable("hp", CVariable(kFloat));
  EXPECT_EQ(first.CollectChanges(changes, retyped), 2);

  // Only names this map has, with values of their declared types, are assigned.
  CVariableMap source;
  source.SetVariable("hp", CVariable(kInt, MakeIntVariant(99)));
  source.SetVariable("name", CVariable(kInt, MakeIntVariant(5)));
  source.SetVariable("extra", CVariable(kInt, MakeIntVariant(1)));
  first.AssignMembers(source);
  EXPECT_EQ(first.Find("hp")->GetValue().GetInt(), 99);
  EXPECT_EQ(first.Find("name")->GetValue().GetString(), "a");
  EXPECT_FALSE(first.Contains("extra"));
}

// Every name finds its own variable, by its text or by its number, however the map was filled
// (grown past many index sizes, copied, assigned or read back), never another's, and nothing is
// found in the source's storage or under a number remembered before the map was replaced
// (ASan watches).
TEST(VariableMapTest, FindsEveryNameAfterGrowthCopyAndReading) {
  std::vector<std::string> names = {"", "a", "b", "ab", "ba", "x1", "x10", "\x82\xa0"};
  for (int i = 0; i < 300; ++i) names.push_back("v" + std::to_string(i * 7919 % 1000));
  auto filled = std::make_unique<CVariableMap>();
  for (size_t i = 0; i < names.size(); ++i)
    filled->SetVariable(names[i], CVariable(kInt, MakeIntVariant(int(i))));
  // A later value of a name replaces the first and adds no second entry.
  filled->SetVariable("ab", CVariable(kInt, MakeIntVariant(-1)));
  const auto expectAll = [&](CVariableMap& map, const char* how) {
    EXPECT_EQ(map.GetSize(), static_cast<int>(names.size())) << how;
    for (size_t i = 0; i < names.size(); ++i) {
      const CVariable* found = map.Find(names[i]);
      ASSERT_NE(found, nullptr) << how << " " << names[i];
      EXPECT_EQ(found->GetValue().GetInt(), names[i] == "ab" ? -1 : int(i))
          << how << " " << names[i];
      // By number: found by the name the first time, remembered the second.
      const int symbol = InternVariableName(names[i]);
      EXPECT_EQ(map.Find(symbol, names[i]), found) << how << " " << names[i];
      EXPECT_EQ(map.Find(symbol, names[i]), found) << how << " " << names[i];
    }
    for (const char* absent : {"c", "v1000", "A", "a ", "x100", "\x82", "stale"}) {
      EXPECT_EQ(map.Find(absent), nullptr) << how << " " << absent;
      EXPECT_FALSE(map.Contains(absent)) << how << " " << absent;
      EXPECT_EQ(map.Find(InternVariableName(absent), absent), nullptr) << how << " " << absent;
    }
  };
  const auto rememberStale = [](CVariableMap& map) {
    map.SetVariable("stale", CVariable(kInt));
    ASSERT_NE(map.Find(InternVariableName("stale"), "stale"), nullptr);
  };
  expectAll(*filled, "filled");

  CVariableMap copy(*filled);
  CVariableMap assigned;
  rememberStale(assigned);
  assigned = *filled;
  CVariableMap read;
  rememberStale(read);
  ASSERT_EQ(ReadFromBytes(WrittenBytes(*filled), read), 0);
  filled.reset();
  expectAll(copy, "copied");
  expectAll(assigned, "assigned");
  expectAll(read, "read");
  // Each map writes into its own entries.
  copy.Find("a")->GetValue().SetInt(77);
  EXPECT_EQ(assigned.Find("a")->GetValue().GetInt(), 1);
  EXPECT_EQ(copy.Find("a")->GetValue().GetInt(), 77);
}

// A variable that holds no value (declared void) copies into maps like any other.
TEST(VariableMapTest, EmptyValuesCopy) {
  CVariableMap map;
  map.SetVariable("nothing", CVariable(CScriptType(kKindVoid)));
  map.SetVariable("nothing", CVariable(CScriptType(kKindVoid)));
  CVariableMap copy;
  copy = map;
  EXPECT_EQ(copy.Find("nothing")->GetValue().GetKind(), kKindUnknown);
}

// Blocks close down to a level; a function sees only its own frame.
TEST(ScopeStackTest, BlocksAndFrames) {
  CScopeStack stack;
  stack.PushFrame();
  stack.DeclareVariable("outer", CVariable(kInt, MakeIntVariant(1)));
  stack.PushBlock(1);
  stack.PushBlock(2);
  stack.DeclareVariable("x", CVariable(kInt));
  EXPECT_TRUE(stack.IsDeclaredInBlock("x"));
  EXPECT_EQ(stack.GetInnermostBlockSize(), 1);
  stack.PopBlocks(2);
  EXPECT_EQ(stack.FindVariable("x"), nullptr);
  EXPECT_NE(stack.FindVariable("outer"), nullptr);
  EXPECT_EQ(stack.GetInnermostBlockSize(), 0);

  stack.PushFrame();
  EXPECT_EQ(stack.FindVariable("outer"), nullptr);
  stack.PopFrame();
  EXPECT_NE(stack.FindVariable("outer"), nullptr);

  stack.PopBlocks(-1);
  EXPECT_EQ(stack.FindVariable("outer"), nullptr);
  EXPECT_EQ(stack.GetFrameCount(), 1);
  // A frame without blocks ignores declarations.
  stack.DeclareVariable("lost", CVariable(kInt));
  EXPECT_EQ(stack.FindVariable("lost"), nullptr);
}

// A name is found by its number as by its text: an inner declaration hides an outer one of the
// same name only while its block is open, a second declaration in one block replaces the first
// where it stands, frames above hide every name below them, and a variable keeps its place
// while hundreds of others are declared and closed around it (expressions hold on to it).
TEST(ScopeStackTest, ShadowingAndStablePlaces) {
  const auto valueOf = [](CScopeStack& stack, const char* name) {
    const CVariable* variable = stack.FindVariable(name);
    return variable != nullptr ? variable->GetValue().GetInt() : -1;
  };
  CScopeStack stack;
  stack.PushFrame();
  stack.DeclareVariable("x", CVariable(kInt, MakeIntVariant(1)));
  const CVariable* outer = stack.FindVariable("x");
  stack.PushBlock(1);
  EXPECT_FALSE(stack.IsDeclaredInBlock("x"));
  stack.DeclareVariable(InternVariableName("x"), CVariable(kInt, MakeIntVariant(2)));
  const CVariable* inner = stack.FindVariable(InternVariableName("x"));
  EXPECT_NE(inner, outer);
  stack.DeclareVariable("x", CVariable(kInt, MakeIntVariant(3)));
  EXPECT_EQ(stack.FindVariable("x"), inner);
  EXPECT_EQ(stack.GetInnermostBlockSize(), 1);

  for (int depth = 0; depth < 300; ++depth) {
    stack.PushFrame();
    EXPECT_EQ(stack.FindVariable("x"), nullptr);
    stack.DeclareVariable("x", CVariable(kInt, MakeIntVariant(100 + depth)));
    stack.PushBlock(0);
    stack.DeclareVariable("filler" + std::to_string(depth % 5), CVariable(kInt));
  }
  EXPECT_EQ(valueOf(stack, "x"), 399);
  for (int depth = 0; depth < 300; ++depth) stack.PopFrame();
  EXPECT_EQ(stack.FindVariable("x"), inner);
  EXPECT_EQ(valueOf(stack, "x"), 3);
  EXPECT_EQ(stack.FindVariable("filler0"), nullptr);

  stack.PopBlocks(1);
  EXPECT_EQ(stack.FindVariable("x"), outer);
  EXPECT_EQ(valueOf(stack, "x"), 1);
  EXPECT_EQ(stack.FindVariable("a name nobody declared"), nullptr);
  EXPECT_EQ(stack.FindVariable(kNoVariableSymbol), nullptr);

  stack.Clear();
  EXPECT_EQ(stack.FindVariable("x"), nullptr);
  stack.PushFrame();
  EXPECT_EQ(stack.FindVariable("x"), nullptr);
  stack.DeclareVariable("x", CVariable(kInt, MakeIntVariant(4)));
  EXPECT_EQ(valueOf(stack, "x"), 4);
}

// Every name keeps the number it was first given while the table grows past many names; a name
// never entered has none; and only the main thread may use the table, which has no lock.
TEST(VariableSymbolsTest, NumbersStayAndTheTableIsMainThreadOnly) {
  std::vector<int> numbers;
  for (int i = 0; i < 2000; ++i)
    numbers.push_back(InternVariableName("symbol test " + std::to_string(i)));
  for (int i = 0; i < 2000; ++i) {
    const std::string name = "symbol test " + std::to_string(i);
    EXPECT_EQ(FindVariableSymbol(name), numbers[static_cast<size_t>(i)]) << name;
    EXPECT_EQ(InternVariableName(name), numbers[static_cast<size_t>(i)]) << name;
  }
  EXPECT_EQ(std::set<int>(numbers.begin(), numbers.end()).size(), numbers.size());
  EXPECT_EQ(FindVariableSymbol("symbol test never entered"), kNoVariableSymbol);
  test_support::ExpectMainThreadOnly("InternVariableName",
                                     [] { InternVariableName("symbol test"); });
  test_support::ExpectMainThreadOnly("FindVariableSymbol",
                                     [] { FindVariableSymbol("symbol test"); });
}

// A call opens the frame itself and declares the parameters; the function's own push reuses it.
// The shape count changes with every change of what a name finds in the top frame (a
// declaration, a second one in a block, closing a block that declared something, a frame opened,
// with or without parameters, clearing), stays through what changes no search (finding, an empty
// block opened and closed, a value stored), and comes back when a frame closes, whether it
// declared or opened blocks or not; a count once left is never given again to another shape.
TEST(ScopeStackTest, ShapeCountFollowsWhatNamesFind) {
  CScopeStack stack;
  stack.PushFrame();
  stack.DeclareVariable("outer", CVariable(kInt, MakeIntVariant(1)));
  std::set<uint64_t> seen;
  const auto changed = [&stack, &seen](uint64_t before) {
    const uint64_t after = stack.GetShape();
    return after != before && seen.insert(after).second;
  };
  seen.insert(stack.GetShape());
  uint64_t shape = stack.GetShape();
  ASSERT_NE(stack.FindVariable("outer"), nullptr);
  stack.FindVariable("outer")->GetValue().SetInt(5);
  stack.PushBlock(1);
  stack.PopBlocks(1);
  EXPECT_EQ(stack.GetShape(), shape);

  stack.PushBlock(1);
  stack.DeclareVariable("inner", CVariable(kInt));
  EXPECT_TRUE(changed(shape));
  shape = stack.GetShape();
  stack.DeclareVariable("inner", CVariable(kFloat));
  EXPECT_TRUE(changed(shape));
  shape = stack.GetShape();
  stack.PopBlocks(1);
  EXPECT_TRUE(changed(shape));
  const uint64_t caller = stack.GetShape();

  // Frames: a bare one, one with parameters and blocks of its own, one whose push was skipped
  // for the parameters of a call.
  stack.PushFrame();
  EXPECT_TRUE(changed(caller));
  stack.PopFrame();
  EXPECT_EQ(stack.GetShape(), caller);
  std::vector<CVariant> parameters;
  parameters.push_back(MakeIntVariant(2));
  stack.PushFrameWithParameters([](size_t) { return InternVariableName("outer"); },
                                std::span<CVariant>(parameters));
  EXPECT_TRUE(changed(caller));
  stack.PushBlock(1);
  stack.DeclareVariable("deep", CVariable(kInt));
  EXPECT_TRUE(changed(caller));
  stack.PopFrame();
  EXPECT_EQ(stack.GetShape(), caller);
  stack.PushFrame();
  stack.SkipNextPush();
  stack.DeclareVariable("param", CVariable(kInt));
  stack.PushFrame();
  EXPECT_TRUE(changed(caller));
  stack.PopFrame();
  EXPECT_EQ(stack.GetShape(), caller);
  EXPECT_EQ(stack.FindVariable("outer")->GetValue().GetInt(), 5);

  stack.Clear();
  EXPECT_TRUE(changed(caller));
}

TEST(ScopeStackTest, SkipNextPush) {
  CScopeStack stack;
  stack.PushFrame();
  stack.DeclareVariable("param", CVariable(kInt, MakeIntVariant(4)));
  stack.SkipNextPush();
  stack.PushFrame();
  EXPECT_EQ(stack.GetFrameCount(), 1);
  EXPECT_EQ(stack.FindVariable("param")->GetValue().GetInt(), 4);
}

// Opening a call's frame with its parameters declares them exactly as a push and one declaration
// each would: on fresh and on reused places (among them an int that still carries a text), over
// a caller's variable of the same name, with a name given twice (the second replaces the first in
// place), a name the stack has never seen, a push asked to be skipped, and values taken over,
// copied, or given as plain ints (declared as the values SetInt makes).
TEST(ScopeStackTest, FrameWithParametersIsPushAndDeclarations) {
  const std::vector<std::vector<std::string>> kCalls = {
      {"a"}, {"a", "b"}, {"a", "a"}, {"outer"}, {"b", "a", "b"}, {"never seen by a stack 7"}, {}};
  const auto describe = [](CScopeStack& stack, const std::vector<std::string>& names) {
    std::string text =
        std::to_string(stack.GetFrameCount()) + "/" + std::to_string(stack.GetInnermostBlockSize());
    for (const std::string& name : names) {
      const CVariable* variable = stack.FindVariable(name);
      text += " " + name + "=";
      if (variable == nullptr) continue;
      const CVariant& value = variable->GetValue();
      text += std::to_string(variable->GetType().GetKind()) + ":" +
              std::to_string(value.GetKind()) + ":" + std::to_string(value.GetInt()) + ":" +
              value.GetString();
    }
    return text;
  };
  enum class EGiven { kTaken, kCopied, kInts };
  for (const bool skip : {false, true}) {
    for (const EGiven given : {EGiven::kTaken, EGiven::kCopied, EGiven::kInts}) {
      for (const bool reused : {false, true}) {
        for (const auto& names : kCalls) {
          const auto numberOf = [](size_t i) { return static_cast<int32_t>(10 + i); };
          const auto valuesOf = [&] {
            std::vector<CVariant> values;
            for (size_t i = 0; i < names.size(); ++i)
              values.push_back(i % 2 == 0 || given == EGiven::kInts
                                   ? MakeIntVariant(numberOf(i))
                                   : MakeStringVariant("s" + std::to_string(i)));
            return values;
          };
          std::vector<int> symbols;
          for (const std::string& name : names) symbols.push_back(InternVariableName(name));
          CScopeStack general;
          CScopeStack fast;
          for (CScopeStack* stack : {&general, &fast}) {
            stack->PushFrame();
            stack->DeclareVariable("outer", CVariable(kInt, MakeIntVariant(1)));
            if (reused) {
              // Places closed before, holding values of other kinds: strings, and ints that
              // still carry a text.
              stack->PushFrame();
              for (int i = 0; i < 4; ++i) {
                const std::string name = "filler" + std::to_string(i);
                stack->DeclareVariable(name,
                                       CVariable(CScriptType(kKindString), MakeStringVariant("f")));
                // An int stored over the string in place keeps its text.
                if (i % 2 == 1) stack->FindVariable(name)->GetValue().SetInt(7);
              }
              stack->PopFrame();
            }
            if (skip) stack->PushFrame();
            if (skip) stack->SkipNextPush();
          }
          std::vector<CVariant> generalValues = valuesOf();
          general.PushFrame();
          for (size_t i = 0; i < names.size(); ++i)
            general.DeclareVariable(symbols[i], generalValues[i].GetType(),
                                    std::move(generalValues[i]));
          const auto symbolOf = [&](size_t i) { return symbols[i]; };
          const std::vector<CVariant> copied = valuesOf();
          std::vector<CVariant> taken = valuesOf();
          std::vector<int32_t> numbers;
          for (size_t i = 0; i < names.size(); ++i) numbers.push_back(numberOf(i));
          switch (given) {
            case EGiven::kTaken:
              fast.PushFrameWithParameters(symbolOf, std::span<CVariant>(taken));
              break;
            case EGiven::kCopied:
              fast.PushFrameWithParameters(symbolOf, std::span<const CVariant>(copied));
              for (size_t i = 0; i < copied.size(); ++i)
                EXPECT_TRUE(copied[i].Equals(valuesOf()[i])) << "a copied value stays";
              break;
            case EGiven::kInts:
              fast.PushFrameWithParameters(symbolOf, std::span<const int32_t>(numbers));
              break;
          }
          std::vector<std::string> seen = names;
          seen.push_back("outer");
          const std::string context = std::string(skip ? "skip " : "") + (reused ? "reused " : "") +
                                      "given " + std::to_string(static_cast<int>(given)) + " " +
                                      std::to_string(names.size()) + " names";
          EXPECT_EQ(describe(fast, seen), describe(general, seen)) << context;
          general.PopFrame();
          fast.PopFrame();
          EXPECT_EQ(describe(fast, seen), describe(general, seen)) << context << ", closed";
        }
      }
    }
  }
}

// Misuse of the stack ends the program with the internal error of its line.
TEST(ScopeStackTest, MisuseIsFatal) {
  const struct {
    const char* what;
    void (*misuse)(CScopeStack&);
    const char* report;
  } kCases[] = {
      {"skip twice",
       [](CScopeStack& s) {
         s.SkipNextPush();
         s.SkipNextPush();
       },
       "Internal Error 20660-221"},
      {"pop frame", [](CScopeStack& s) { s.PopFrame(); }, "Internal Error 20660-151"},
      {"push block", [](CScopeStack& s) { s.PushBlock(0); }, "Internal Error 20660-167"},
      {"pop blocks", [](CScopeStack& s) { s.PopBlocks(0); }, "Internal Error 20660-182"},
      {"declare", [](CScopeStack& s) { s.DeclareVariable("x", CVariable()); },
       "Internal Error 20660-81"},
      {"empty frame",
       [](CScopeStack& s) {
         s.PushFrame();
         s.PopBlocks(-1);
         s.PopFrame();
       },
       "Internal Error 20660-189"},
  };
  for (const auto& c : kCases) {
    CScopeStack stack;
    EXPECT_EQ(FatalReports([&] { c.misuse(stack); }), std::vector<std::string>{c.report}) << c.what;
  }
}
