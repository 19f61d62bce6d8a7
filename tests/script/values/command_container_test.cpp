// Command values and container values: their methods through CallMethod, the keyword-parameter
// reader, comparisons and stored forms.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "foundation/exception.h"
#include "script/values/command_value.h"
#include "script/values/native_function.h"
#include "script/values/script_containers.h"
#include "script/values/variant.h"
#include "value_stream.h"

using values_test::Container;
using values_test::FatalReports;
using values_test::HeldHeapBytes;
using values_test::ReadFromBytes;
using values_test::Words;
using values_test::WrittenBytes;

namespace {

// Drives command values and script containers through the two routes a script call takes: Call
// runs a method on a live value and returns the result as text, while ResultType asks the static
// resolver, from argument types alone, what kind the call would give. The tests pair these routes,
// so run-time behaviour and resolution-time refusals are both pinned. Call changes the object it
// is given, so the steps inside a test build on each other and their order matters. Later tests
// skip method names and check comparison, memory use and the byte layout of stored values
// directly.
const CScriptType kIntType(kKindInt);
const CScriptType kStringType(kKindString);

// Calls a method on a command or container value; the text form of the result.
std::string Call(CVariant& object, const char* method,
                 std::initializer_list<CVariant> arguments = {}) {
  // Arguments are added in list order, which is the order the method reads them. The result starts
  // out empty, and an empty value prints as "?", so a "?" in the tests means that the method
  // produced no value.
  CFunctionCall call(method);
  for (const CVariant& argument : arguments) call.AddArgument(argument);
  CVariant result;
  object.GetMethodCallable()->CallMethod(result, call);
  return result.ToString();
}

// The result type the resolver gets for a method, or "refused" for a wrong argument list.
std::string ResultType(const CVariant& object, const char* method,
                       std::initializer_list<CScriptType> argumentTypes) {
  CScriptType result;
  const std::vector<CScriptType> types(argumentTypes);
  try {
    // Each class has its own static resolver, so the kind of the object picks which one to ask.
    // The object's full type is passed along because container answers depend on it: "at" on a
    // list of ints gives int.
    switch (object.GetKind()) {
      case kKindCommand:
        CCommandValue::GetMethodResultType(result, method, types, object.GetType());
        break;
      case kKindVector:
        CScriptVector::GetMethodResultType(result, method, types, object.GetType());
        break;
      case kKindList:
        CScriptList::GetMethodResultType(result, method, types, object.GetType());
        break;
      case kKindSet:
        CScriptSet::GetMethodResultType(result, method, types, object.GetType());
        break;
      case kKindMap:
        CScriptMap::GetMethodResultType(result, method, types, object.GetType());
        break;
      default: return "not a method host";
    }
  } catch (const CException_Operate&) {
    // Only a wrong argument list ends here. An unknown method name does not throw but leaves kind
    // 0, so the tests can tell "refused" from "0". Any other exception type passes through and
    // fails the test.
    return "refused";
  }
  return std::to_string(result.GetKind());
}

// Parameters keep the order of the initializer list, and that order counts for the text form, for
// comparison and for positions in ParamName and ParamValue.
CCommandValue Command(const char* name,
                      std::initializer_list<std::pair<const char*, CVariant>> params) {
  CCommandValue command(name);
  for (const auto& [paramName, value] : params) command.AddParam(paramName, value);
  return command;
}

// Methods are called through a CVariant, so a bare command has to be wrapped before Call or
// ResultType can take it.
CVariant AsValue(const CCommandValue& command) {
  CVariant value;
  value.SetCommand(command);
  return value;
}

}  // namespace

// Parameters print in the order they were added, joined by a comma and a space. The brackets stay
// even when there are none.
TEST(CommandValueTest, TextForm) {
  CCommandValue jump("Jump");
  jump.AddIntParam("wait", 1);
  jump.AddBoolParam("fast", true);
  EXPECT_EQ(jump.ToString(), "@Jump(wait=1, fast=true)");
  EXPECT_EQ(CCommandValue("OnEnter").ToString(), "@OnEnter()");
}

// The order: names, then parameters pairwise, then the number of parameters.
TEST(CommandValueTest, OrderAndEquality) {
  const CCommandValue a1 = Command("A", {{"x", MakeIntVariant(1)}});
  const CCommandValue a2 = Command("A", {{"x", MakeIntVariant(2)}});
  const CCommandValue a1y = Command("A", {{"x", MakeIntVariant(1)}, {"y", MakeIntVariant(0)}});
  EXPECT_TRUE(CCommandValue("A") == CCommandValue("A"));
  EXPECT_TRUE(a1.Less(a2));
  // The shared pair x=1 is equal, so the count decides: one parameter against two.
  EXPECT_TRUE(a1.Less(a1y));
  EXPECT_FALSE(a1y.Less(a1));
  EXPECT_TRUE(CCommandValue("A").Less(CCommandValue("B")));
  EXPECT_TRUE(a1.LessOrEqual(a1));
  EXPECT_FALSE(a1.Less(a1));
  EXPECT_TRUE(a1.LessOrEqual(Command("A", {{"x", MakeIntVariant(1)}})));

  const CCommandValue xy = Command("C", {{"x", MakeIntVariant(1)}, {"y", MakeIntVariant(2)}});
  const CCommandValue yx = Command("C", {{"y", MakeIntVariant(2)}, {"x", MakeIntVariant(1)}});
  EXPECT_TRUE(xy == Command("C", {{"x", MakeIntVariant(1)}, {"y", MakeIntVariant(2)}}));
  // Parameters are compared by position, not looked up by name, so the same two in another order
  // make a different command.
  EXPECT_TRUE(xy != yx);
}

// The five script methods and their argument checks.
TEST(CommandValueTest, Methods) {
  CVariant command =
      AsValue(Command("Go", {{"x", MakeIntVariant(1)}, {"to", MakeStringVariant("a")}}));
  EXPECT_EQ(Call(command, "Name"), "\"Go\"");
  EXPECT_EQ(Call(command, "Param", {MakeStringVariant("to")}), "\"a\"");
  EXPECT_EQ(Call(command, "ParamName", {MakeIntVariant(0)}), "\"x\"");
  EXPECT_EQ(Call(command, "ParamValue", {MakeIntVariant(1)}), "\"a\"");
  // Add appends even when the name is already there, so the command now holds three parameters,
  // two of them called "x".
  EXPECT_EQ(Call(command, "Add", {MakeStringVariant("x"), MakeIntVariant(9)}), "?");
  EXPECT_EQ(command.ToString(), "@Go(x=1, to=\"a\", x=9)");
  // The search by name stops at the first match, so the older x=1 hides the added x=9.
  EXPECT_EQ(Call(command, "Param", {MakeStringVariant("x")}), "1");
  // At run time an unknown method gives an empty value; the resolver reports the same case as kind
  // 0 below.
  EXPECT_EQ(Call(command, "Unknown"), "?");

  EXPECT_EQ(ResultType(command, "Name", {}), "6");
  EXPECT_EQ(ResultType(command, "Param", {kStringType}), "200");
  EXPECT_EQ(ResultType(command, "Param", {kIntType}), "refused");
  // The second argument of Add may be of a kind other than a plain value, here a list, while its
  // first must be a string, as for Param.
  EXPECT_EQ(ResultType(command, "Add", {kStringType, Container(kKindList, {kIntType})}), "300");
  EXPECT_EQ(ResultType(command, "ParamName", {}), "refused");
  EXPECT_EQ(ResultType(command, "Nothing", {}), "0");

  // A name that is not found is fatal, unlike a list position with no element, which gives an
  // empty value.
  EXPECT_EQ(FatalReports([&] { Call(command, "Param", {MakeStringVariant("missing")}); }),
            std::vector<std::string>{"Internal Error 20596-53"});
  // After the Add above the valid positions are 0 to 2, so 3 is the first one past the end. The
  // next check takes -1, the first one below the start.
  EXPECT_EQ(FatalReports([&] { Call(command, "ParamName", {MakeIntVariant(3)}); }),
            std::vector<std::string>{"Internal Error 20596-74"});
  EXPECT_EQ(FatalReports([&] { Call(command, "ParamValue", {MakeIntVariant(-1)}); }),
            std::vector<std::string>{"Internal Error 20596-95"});
}

// The keyword-parameter reader stores by name and kind; a mismatch is reported twice.
TEST(CommandValueTest, ReadParams) {
  const CCommandValue command = Command("Show", {{"flag", MakeBoolVariant(true)},
                                                 {"x", MakeIntVariant(5)},
                                                 {"z", MakeIntVariant(9)},
                                                 {"alpha", MakePercentVariant(50)},
                                                 {"name", MakeStringVariant("n")}});
  // The value 42 is a marker: it must survive, which shows that a slot whose name is missing from
  // the command leaves its target alone.
  int x = 0, untouched = 42;
  bool flag = false;
  float alpha = 0;
  std::string name;
  // The slots are in another order than the parameters, so matching has to go by name. The
  // parameter "z" has no slot and is passed over without a report. For most slots the pointer type
  // tells the expected kind; a percent is also held in a float, so it needs the named Percent
  // form.
  command.ReadParams({{"x", &x},
                      {"flag", &flag},
                      CParamSlot::Percent("alpha", &alpha),
                      {"name", &name},
                      {"absent", &untouched}});
  EXPECT_EQ(x, 5);
  EXPECT_TRUE(flag);
  // A percent arrives as the number it was made with, 50, and is not scaled to 0.5.
  EXPECT_EQ(alpha, 50.0f);
  EXPECT_EQ(name, "n");
  EXPECT_EQ(untouched, 42);

  // The float 1.5 is not cut down to 1 for an int slot; the kinds have to match.
  const CCommandValue wrong = Command("Show", {{"x", MakeFloatVariant(1.5)}});
  EXPECT_EQ(FatalReports([&] {
              wrong.ReadParams({{"x", &x}});
            }),
            (std::vector<std::string>{"Sintax Error 20596-457", "Sintax Error 20596-436"}));
}

TEST(CommandValueTest, StoredFormRoundTrip) {
  CCommandValue command = Command("Say", {{"text", MakeStringVariant("hello")}});
  // The lengths 4, 5 and 6 are one more than the texts, so each string takes its closing zero byte
  // along. The layout is the name, the parameter count 1, then for each parameter its name, its
  // kind (6 for a string) and its value.
  EXPECT_EQ(WrittenBytes(command), std::string("Say", 4) + Words({1}) + std::string("text", 5) +
                                       Words({6}) + std::string("hello", 6));
  // The target starts with another name and a parameter of its own. Equality after the read
  // therefore shows that reading replaces the old content instead of adding to it.
  CCommandValue read("Old");
  read.AddIntParam("stale", 1);
  EXPECT_EQ(ReadFromBytes(WrittenBytes(command), read), 0);
  EXPECT_TRUE(read == command);
}

// List methods, including positions with no element, which give an empty value.
TEST(ContainerMethodTest, List) {
  CVariant list(Container(kKindList, {kIntType}));
  Call(list, "push_back", {MakeIntVariant(1)});
  Call(list, "push_back", {MakeIntVariant(2)});
  // The list is now 0, 1, 2, so each element equals its position in the checks that follow.
  Call(list, "push_front", {MakeIntVariant(0)});
  EXPECT_EQ(Call(list, "size"), "3");
  EXPECT_EQ(Call(list, "front"), "0");
  EXPECT_EQ(Call(list, "back"), "2");
  EXPECT_EQ(Call(list, "at", {MakeIntVariant(1)}), "1");
  EXPECT_EQ(Call(list, "at", {MakeIntVariant(3)}), "?");
  EXPECT_EQ(Call(list, "at", {MakeIntVariant(-1)}), "?");
  // Position 5 is outside the list, and the call changes nothing.
  Call(list, "erace", {MakeIntVariant(5)});
  EXPECT_EQ(list.ToString(), "list{0, 1, 2}");
  // Removing position 1 leaves 0 and 2, and pop_back then takes the 2.
  Call(list, "erace", {MakeIntVariant(1)});
  Call(list, "pop_back");
  EXPECT_EQ(list.ToString(), "list{0}");
  Call(list, "clear");
  // Popping an empty list from either end does nothing, so a script need not check the size first.
  Call(list, "pop_front");
  Call(list, "pop_back");
  EXPECT_EQ(Call(list, "front"), "?");
  EXPECT_EQ(Call(list, "back"), "?");
  EXPECT_EQ(Call(list, "size"), "0");

  // The argument is checked against the element type the list was declared with, int, and not
  // against what it holds; the list is empty by now.
  EXPECT_EQ(ResultType(list, "push_back", {kStringType}), "refused");
  EXPECT_EQ(ResultType(list, "push_back", {kIntType}), "300");
  EXPECT_EQ(ResultType(list, "at", {kIntType}), "2");
  EXPECT_EQ(ResultType(list, "front", {kIntType}), "refused");
}

TEST(ContainerMethodTest, Set) {
  CVariant set(Container(kKindSet, {kIntType}));
  // The second 3 is dropped and the elements are kept in order, giving 1, 3. Position 0 is
  // therefore the 1, although 3 was inserted first.
  for (int v : {3, 1, 3}) Call(set, "insert", {MakeIntVariant(v)});
  EXPECT_EQ(Call(set, "size"), "2");
  EXPECT_EQ(Call(set, "at", {MakeIntVariant(0)}), "1");
  EXPECT_EQ(Call(set, "at", {MakeIntVariant(2)}), "?");
  EXPECT_EQ(Call(set, "IsExist", {MakeIntVariant(3)}), "true");
  // The argument is a position, not an element: 0 removes the 1 and leaves the 3.
  Call(set, "erace", {MakeIntVariant(0)});
  EXPECT_EQ(set.ToString(), "set{3}");
  Call(set, "erace", {MakeIntVariant(-1)});
  EXPECT_EQ(Call(set, "size"), "1");
  EXPECT_EQ(ResultType(set, "IsExist", {kIntType}), "1");
  EXPECT_EQ(ResultType(set, "insert", {kStringType}), "refused");
}

// Map methods; "at" with an absent key is an internal error, "key" and "value" beyond the
// entries give an empty value.
TEST(ContainerMethodTest, Map) {
  CVariant map(Container(kKindMap, {kStringType, kIntType}));
  // "b" goes in first, yet position 0 below gives "a": positions follow the order of the keys, not
  // of insertion.
  Call(map, "insert", {MakeStringVariant("b"), MakeIntVariant(2)});
  Call(map, "insert", {MakeStringVariant("a"), MakeIntVariant(1)});
  EXPECT_EQ(Call(map, "key", {MakeIntVariant(0)}), "\"a\"");
  EXPECT_EQ(Call(map, "value", {MakeIntVariant(1)}), "2");
  EXPECT_EQ(Call(map, "key", {MakeIntVariant(2)}), "?");
  EXPECT_EQ(Call(map, "value", {MakeIntVariant(-1)}), "?");
  // Inserting under a key that exists replaces its value, here 1 by 5.
  Call(map, "insert", {MakeStringVariant("a"), MakeIntVariant(5)});
  EXPECT_EQ(Call(map, "at", {MakeStringVariant("a")}), "5");
  EXPECT_EQ(Call(map, "IsExist", {MakeStringVariant("c")}), "false");
  // For a map this takes a key, where the list and the set take a position.
  Call(map, "erace", {MakeStringVariant("b")});
  EXPECT_EQ(map.ToString(), "map{\"a\"=5}");
  EXPECT_EQ(FatalReports([&] { Call(map, "at", {MakeStringVariant("zz")}); }),
            std::vector<std::string>{"Internal Error 20668-70"});

  // The result types come from the declared pair: "at" gives the value type, int, and "key" gives
  // the key type, string.
  EXPECT_EQ(ResultType(map, "at", {kStringType}), "2");
  EXPECT_EQ(ResultType(map, "key", {kIntType}), "6");
  EXPECT_EQ(ResultType(map, "insert", {kStringType, kStringType}), "refused");
  EXPECT_EQ(ResultType(map, "size", {kIntType}), "refused");
}

// Vector methods: resize fills with int 0 whatever the element type and refuses a negative size.
TEST(ContainerMethodTest, Vector) {
  CVariant vector(Container(kKindVector, {kStringType}));
  EXPECT_EQ(Call(vector, "resize", {MakeIntVariant(3)}), "3");
  EXPECT_EQ(vector.ToString(), "vector{0, 0, 0}");
  // Shrinking keeps the elements at the front, so one int 0 remains ahead of the string added
  // next.
  Call(vector, "resize", {MakeIntVariant(1)});
  Call(vector, "push_back", {MakeStringVariant("s")});
  EXPECT_EQ(vector.ToString(), "vector{0, \"s\"}");
  EXPECT_THROW(Call(vector, "resize", {MakeIntVariant(-1)}), CException_Operate);
  // The refused resize left the vector as it was, with both elements.
  EXPECT_EQ(Call(vector, "size"), "2");
  Call(vector, "clear");
  EXPECT_EQ(Call(vector, "size"), "0");
  EXPECT_EQ(ResultType(vector, "resize", {kIntType}), "300");
  // Kind 0 is also the answer for an unknown name: a vector offers no pop_back, unlike a list.
  EXPECT_EQ(ResultType(vector, "pop_back", {}), "0");
}

TEST(ContainerTest, VectorElementType) {
  CScriptVector mixed;
  mixed.PushBack(MakeIntVariant(1));
  mixed.PushBack(MakeStringVariant("a"));
  // The element type is worked out from the contents: one shared type gives that type, while a
  // mixture or an empty vector gives the variant type.
  EXPECT_EQ(mixed.GetElementType(), CScriptType(kKindVariant));
  CScriptVector ints;
  ints.PushBack(MakeIntVariant(1));
  ints.PushBack(MakeIntVariant(2));
  EXPECT_EQ(ints.GetElementType(), kIntType);
  EXPECT_EQ(CScriptVector().GetElementType(), CScriptType(kKindVariant));
  // With two elements the valid positions are 0 and 1; outside them GetAt returns null, which
  // callers must check before using the pointer.
  EXPECT_EQ(ints.GetAt(2), nullptr);
  EXPECT_EQ(ints.GetAt(-1), nullptr);
}

// Sequences compare pairwise, the shorter first.
TEST(ContainerTest, Comparisons) {
  auto list = [](std::initializer_list<int> values) {
    CScriptList l;
    for (int v : values) l.PushBack(MakeIntVariant(v));
    return l;
  };
  EXPECT_TRUE(list({1, 2}).Equals(list({1, 2})));
  EXPECT_TRUE(list({1, 2}).Less(list({1, 3})));
  EXPECT_TRUE(list({1, 2}).Less(list({1, 2, 0})));
  // The second pair, 3 against 2, settles the result before the lengths are looked at, so the
  // longer list is the smaller one here.
  EXPECT_FALSE(list({1, 3}).Less(list({1, 2, 0})));
  EXPECT_TRUE(list({1, 2}).LessOrEqual(list({1, 2})));

  CScriptMap a, b;
  a.Insert(MakeIntVariant(1), MakeIntVariant(1));
  b.Insert(MakeIntVariant(1), MakeIntVariant(2));
  // The keys are equal, so the values decide, 1 against 2.
  EXPECT_TRUE(a.Less(b));
  EXPECT_FALSE(b.Less(a));
  EXPECT_TRUE(a.LessOrEqual(a));
}

// Equal values nested deep compare in time linear in their size: each level compares its
// elements once, not once each way (which doubled the work at every level).
TEST(ContainerTest, DeeplyNestedEqualValuesCompareAtOnce) {
  // There is no timer: work that doubled at each of 200 levels would never finish, so a return to
  // the old cost shows up as a test that hangs.
  constexpr int kDepth = 200;
  using Wrap = CVariant (*)(const CVariant&);
  // Each row wraps a value in one more level of its kind. Keys and values of a map have separate
  // rows, so that nesting is exercised on both sides of an entry.
  const struct {
    const char* kind;
    Wrap wrap;
  } kCases[] = {
      {"vector",
       [](const CVariant& inner) {
         CScriptVector vector;
         vector.PushBack(inner);
         CVariant value;
         value.SetVector(vector);
         return value;
       }},
      {"list",
       [](const CVariant& inner) {
         CVariant value(Container(kKindList, {CScriptType(kKindVariant)}));
         value.GetList()->PushBack(inner);
         return value;
       }},
      {"set",
       [](const CVariant& inner) {
         CVariant value(Container(kKindSet, {CScriptType(kKindVariant)}));
         value.GetSet()->Insert(inner);
         return value;
       }},
      {"map key",
       [](const CVariant& inner) {
         CVariant value(Container(kKindMap, {CScriptType(kKindVariant), kIntType}));
         value.GetMap()->Insert(inner, MakeIntVariant(0));
         return value;
       }},
      {"map value",
       [](const CVariant& inner) {
         CVariant value(Container(kKindMap, {kIntType, CScriptType(kKindVariant)}));
         value.GetMap()->Insert(MakeIntVariant(0), inner);
         return value;
       }},
      {"command",
       [](const CVariant& inner) {
         return AsValue(Command("A", {{"x", inner}}));
       }},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.kind);
    // The two values are built separately, level by level, so they are equal in content without
    // one being a copy of the other.
    CVariant a = MakeIntVariant(1);
    CVariant b = MakeIntVariant(1);
    for (int level = 0; level < kDepth; ++level) {
      a = c.wrap(a);
      b = c.wrap(b);
    }
    // Equal values are the costly case: no level finds a difference that would end the comparison
    // early, so every operator has to go all the way down.
    EXPECT_FALSE(VariantLess(a, b));
    EXPECT_TRUE(VariantLessOrEqual(a, b));
    EXPECT_FALSE(VariantGreater(a, b));
    EXPECT_TRUE(a.Equals(b));
  }
}

// Elements without an order (NaN) keep their effect: a sequence or a command that reaches one
// is neither less nor less-or-equal either way, while sets and maps step over it.
TEST(ContainerTest, UnorderedElementsKeepTheirEffect) {
  const double nan = std::nan("");
  auto vector = [](std::initializer_list<CVariant> elements) {
    CScriptVector v;
    for (const CVariant& element : elements) v.PushBack(element);
    CVariant value;
    value.SetVector(v);
    return value;
  };
  auto map = [](const CVariant& key, const CVariant& element) {
    CVariant value(Container(kKindMap, {CScriptType(kKindVariant), CScriptType(kKindVariant)}));
    value.GetMap()->Insert(key, element);
    return value;
  };
  // In each row "greater" is the opposite of "lessOrEqual". Two vectors holding just NaN thus
  // count as greater whichever way round they are compared. In the second row 1 against 2 decides
  // before NaN is reached; in the third NaN comes first and the larger pair behind it has no say.
  // In the nested map row the unordered keys are stepped over and the values 1 and 2 decide.
  const struct {
    const char* name;
    CVariant a, b;
    bool less, lessOrEqual, greater;
  } kCases[] = {
      {"vector", vector({MakeFloatVariant(nan)}), vector({MakeFloatVariant(nan)}), false, false,
       true},
      {"vector, NaN after a smaller pair", vector({MakeIntVariant(1), MakeFloatVariant(nan)}),
       vector({MakeIntVariant(2), MakeFloatVariant(nan)}), true, true, false},
      {"vector, NaN before a larger pair", vector({MakeFloatVariant(nan), MakeIntVariant(1)}),
       vector({MakeFloatVariant(nan), MakeIntVariant(2)}), false, false, true},
      {"command", AsValue(Command("A", {{"x", MakeFloatVariant(nan)}})),
       AsValue(Command("A", {{"x", MakeFloatVariant(nan)}})), false, false, true},
      {"map value", map(MakeIntVariant(1), MakeFloatVariant(nan)),
       map(MakeIntVariant(1), MakeFloatVariant(nan)), false, true, false},
      {"map key, nested", map(vector({MakeFloatVariant(nan)}), MakeIntVariant(1)),
       map(vector({MakeFloatVariant(nan)}), MakeIntVariant(2)), true, true, false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(VariantLess(c.a, c.b), c.less);
    EXPECT_EQ(VariantLessOrEqual(c.a, c.b), c.lessOrEqual);
    EXPECT_EQ(VariantGreater(c.a, c.b), c.greater);
  }
}

// A stored vector is read into just the room its elements take: reading appends one element at a
// time, which left up to twice the room in use.
TEST(ContainerTest, ReadVectorsHoldNoSpareRoom) {
  if (HeldHeapBytes() < 0) GTEST_SKIP() << "the allocator does not report its live bytes";
  // The count lies just above a power of two, 65536. Room that grows by doubling would end at
  // 131072 elements, far over the limit checked below.
  constexpr int kElements = 70000;
  CScriptVector stored;
  for (int i = 0; i < kElements; ++i) stored.PushBack(MakeIntVariant(i));
  const std::string bytes = WrittenBytes(stored);
  CScriptVector read;
  // Measured after the source vector and its bytes exist, so the difference covers just what
  // reading leaves in use. The 4096 bytes added to the limit allow for small allocations beside
  // the elements.
  const long long before = HeldHeapBytes();
  EXPECT_EQ(ReadFromBytes(bytes, read), 0);
  EXPECT_LE(HeldHeapBytes() - before, static_cast<long long>(kElements * sizeof(CVariant)) + 4096);
  EXPECT_TRUE(read.Equals(stored));

  // A count beyond what the data holds gets no more room than the data could fill, and the read
  // ends with the stream's error.
  CScriptVector damaged;
  // The data claims 2147483647 elements but holds one, an int (kind 2) of value 1, so reading the
  // second runs out of data.
  EXPECT_THROW(ReadFromBytes(Words({0x7FFFFFFF, 2, 1}), damaged), CException_IO);
}

// Stored forms: a set drops a repeated element, a map keeps the later value of a repeated key,
// counts of zero or less read nothing.
TEST(ContainerTest, StoredForms) {
  CScriptMap map;
  map.Insert(MakeStringVariant("k"), MakeIntVariant(1));
  CScriptMap readMap;
  EXPECT_EQ(ReadFromBytes(WrittenBytes(map), readMap), 0);
  EXPECT_TRUE(readMap.Equals(map));

  CScriptSet set;
  // The words are the count 2, then two elements, each as kind 2 (int) and value 7. The second is
  // a repeat, so one element is kept.
  EXPECT_EQ(ReadFromBytes(Words({2, 2, 7, 2, 7}), set), 0);
  EXPECT_EQ(set.GetSize(), 1);
  // Two entries follow the count, each a key and a value with their kinds: 1=5, then 1=6. The
  // later one wins.
  EXPECT_EQ(ReadFromBytes(Words({2, 2, 1, 2, 5, 2, 1, 2, 6}), readMap), 0);
  EXPECT_EQ(readMap.Find(MakeIntVariant(1))->GetInt(), 6);
  // The set still holds the 7 from above; a negative count leaves it empty, so the old content
  // goes even when nothing is read.
  EXPECT_EQ(ReadFromBytes(Words({-3}), set), 0);
  EXPECT_EQ(set.GetSize(), 0);

  CValueDictionary dictionary;
  dictionary.Set("b", MakeIntVariant(2));
  dictionary.Set("a", MakeBoolVariant(false));
  // Entries are written in the order of their names, "a" before "b", although "b" was set first.
  // After the count 2 comes each name with its closing zero byte, then the kind and the value. A
  // bool value takes a single byte, an int a whole word.
  EXPECT_EQ(WrittenBytes(dictionary), Words({2}) + std::string("a", 2) + Words({1}) +
                                          std::string(1, '\0') + std::string("b", 2) +
                                          Words({2, 2}));
  CValueDictionary readDictionary;
  EXPECT_EQ(ReadFromBytes(WrittenBytes(dictionary), readDictionary), 0);
  EXPECT_EQ(readDictionary.GetSize(), 2);
  EXPECT_EQ(readDictionary.Find("b")->GetInt(), 2);
}
