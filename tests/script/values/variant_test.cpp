// The script value: text forms, equality and order, serialised forms, operators and conversions.

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <functional>
#include <limits>

#include "foundation/exception.h"
#include "platform/headless/headless_platform.h"
#include "script/values/command_value.h"
#include "script/values/script_containers.h"
#include "script/values/variable.h"
#include "script/values/variant.h"
#include "script/values/variant_operators.h"
#include "tests/support/scoped_value_bounds.h"
#include "value_stream.h"

using values_test::Container;
using values_test::FatalReports;
using values_test::ReadFromBytes;
using values_test::Words;
using values_test::WrittenBytes;

namespace {

CVariant MapOf(std::initializer_list<std::pair<CVariant, CVariant>> entries) {
  CVariant value(Container(kKindMap, {CScriptType(kKindInt), CScriptType(kKindInt)}));
  for (const auto& [key, element] : entries) value.GetMap()->Insert(key, element);
  return value;
}

CVariant ListOf(std::initializer_list<CVariant> elements) {
  CVariant value(Container(kKindList, {CScriptType(kKindInt)}));
  for (const CVariant& element : elements) value.GetList()->PushBack(element);
  return value;
}

CVariant SetOf(std::initializer_list<CVariant> elements) {
  CVariant value(Container(kKindSet, {CScriptType(kKindInt)}));
  for (const CVariant& element : elements) value.GetSet()->Insert(element);
  return value;
}

CVariant VectorOf(std::initializer_list<CVariant> elements) {
  CScriptVector vector;
  for (const CVariant& element : elements) vector.PushBack(element);
  CVariant value;
  value.SetVector(vector);
  return value;
}

CVariant CommandFoo() {
  CCommandValue command("Foo");
  command.AddIntParam("x", 1);
  CVariant value;
  value.SetCommand(command);
  return value;
}

CVariant PointStruct() {
  CVariableMap members;
  members.SetVariable("y", CVariable(CScriptType(kKindInt), MakeIntVariant(2)));
  members.SetVariable("x", CVariable(CScriptType(kKindInt), MakeIntVariant(1)));
  CVariant value;
  value.SetStruct("Point", members);
  return value;
}

}  // namespace

// The text form of every kind. Decimals are counted on the magnitude in double arithmetic, so
// 0.3 prints "0.3" and -0.125 prints "-0.125".
TEST(VariantTextTest, TextForms) {
  const struct {
    CVariant value;
    const char* text;
  } kCases[] = {
      {MakeBoolVariant(true), "true"},
      {MakeBoolVariant(false), "false"},
      {MakeIntVariant(-7), "-7"},
      {MakeFloatVariant(2.0), "2.0"},
      {MakeFloatVariant(0.5), "0.5"},
      {MakeFloatVariant(0.125), "0.125"},
      {MakeFloatVariant(0.3), "0.3"},
      {MakeFloatVariant(-0.125), "-0.125"},
      {MakeFloatVariant(-2.0), "-2.0"},
      {MakeFloatVariant(1.0 / 3.0), "0.33333333"},
      {MakePercentVariant(12.5), "12.5%"},
      {MakePercentVariant(100.0), "100.0%"},
      {MakeColorVariant(0xFF102030), "RGBA(16,32,48,255)"},
      {MakeStringVariant("abc"), "\"abc\""},
      {VectorOf({}), "vector{}"},
      {VectorOf({MakeIntVariant(1), MakeIntVariant(2)}), "vector{1, 2}"},
      {ListOf({MakeIntVariant(3)}), "list{3}"},
      {MapOf({{MakeIntVariant(1), MakeIntVariant(2)}}), "map{1=2}"},
      {CommandFoo(), "@Foo(x=1)"},
      {PointStruct(), "Point{x=1, y=2}"},
      {CVariant(), "?"},
      {MakeVoidValue(), "?"},
  };
  for (const auto& c : kCases) EXPECT_EQ(c.value.ToString(), c.text);

  EXPECT_EQ(SetOf({MakeIntVariant(9), MakeIntVariant(-1)}).ToString(), "set{-1, 9}");
}

// A long text is never cut: the quotes of a string's text form always close it.
TEST(VariantTextTest, LongStringsAreWhole) {
  const std::string text(3000, 'x');
  EXPECT_EQ(MakeStringVariant(text).ToString(), "\"" + text + "\"");
}

// Values beyond the 32-bit range and non-finite values print without trapping.
TEST(VariantTextTest, ExtremeFloats) {
  EXPECT_EQ(MakeFloatVariant(1e10).ToString(), "10000000000.00000000");
  EXPECT_EQ(MakeFloatVariant(1e300).ToString().size(), 310u);
  EXPECT_EQ(MakeFloatVariant(std::numeric_limits<double>::infinity()).ToString(), "inf");
  EXPECT_EQ(MakeFloatVariant(std::nan("")).ToString(), "nan");
}

// Defaults of each type.
TEST(VariantTest, DefaultValues) {
  EXPECT_EQ(CVariant(CScriptType(kKindColor)).GetColor(), 0u);
  EXPECT_EQ(CVariant(CScriptType(kKindCommand)).GetCommand()->GetName(), "");
  EXPECT_EQ(CVariant(CScriptType(kKindStruct)).GetStruct()->GetSize(), 0);
  EXPECT_EQ(CVariant(CScriptType(kKindVariant)).GetKind(), kKindVariant);
  // Copying an empty value gives an empty value.
  CVariant empty;
  CVariant copy(empty);
  EXPECT_EQ(copy.GetKind(), kKindUnknown);
}

// Assigning a value that holds nothing is an internal error; a container assigned one of its
// own elements stays sound.
TEST(VariantTest, Assignment) {
  CVariant target = MakeIntVariant(1);
  EXPECT_EQ(FatalReports([&] { target = CVariant(); }),
            std::vector<std::string>{"Internal Error 20664-1134"});

  CVariant vector = VectorOf({VectorOf({MakeIntVariant(5)})});
  vector = *vector.GetVector()->GetAt(0);
  EXPECT_EQ(vector.ToString(), "vector{5}");
}

// All values together take at most the bound's bytes from the heap: a string, or a container's
// element storage, that brings the total exactly to the bound is made, and one that would pass
// it is the script's error naming what grew, which leaves the value as it was. What is freed
// leaves the total, so the same values are made again, round after round.
TEST(VariantTest, AllValuesTogetherHoldUpToTheirBound) {
  auto& headless = platform::headless::InstallHeadless();
  const size_t start = GetScriptValueBytes();
  const std::string text(999, 'x');  // 1,000 bytes of heap with the closing NUL
  // A vector with room for one element: that room and the vector object.
  const size_t vectorBytes = [start] {
    const CVariant vector = VectorOf({MakeIntVariant(1)});
    return GetScriptValueBytes() - start;
  }();
  EXPECT_EQ(GetScriptValueBytes(), start);
  CScriptValueBounds bounds;
  bounds.heldBytes = start + 2000 + vectorBytes;
  const test_support::CScopedValueBounds lowered(bounds);
  const std::string past = std::to_string(bounds.heldBytes);
  for (int round = 0; round < 3; ++round) {
    CVariant vector = VectorOf({MakeIntVariant(1)});
    CVariant a = MakeStringVariant(text);
    CVariant b(a);
    EXPECT_EQ(GetScriptValueBytes(), bounds.heldBytes);

    CVariant c = MakeIntVariant(7);
    EXPECT_EQ(FatalReports([&] { c.SetString(std::string(16, 'y')); }),
              std::vector<std::string>{"Script Error 20664-1195"});
    EXPECT_NE(headless.messageBoxes.Shown().back().text.find(
                  "\nstring growing by 17 bytes, past the " + past +
                  " bytes all values may hold together\n"),
              std::string::npos)
        << headless.messageBoxes.Shown().back().text;
    EXPECT_EQ(c.ToString(), "7");
    EXPECT_EQ(FatalReports([&] { vector.GetVector()->PushBack(MakeIntVariant(2)); }),
              std::vector<std::string>{"Script Error 20664-1195"});
    EXPECT_NE(headless.messageBoxes.Shown().back().text.find(
                  "\ncontainer growing by " + std::to_string(2 * sizeof(CVariant)) + " bytes"),
              std::string::npos)
        << headless.messageBoxes.Shown().back().text;
    EXPECT_EQ(vector.ToString(), "vector{1}");
    EXPECT_EQ(GetScriptValueBytes(), bounds.heldBytes);
  }
  EXPECT_EQ(GetScriptValueBytes(), start);
}

// A copy that would pass the bound is refused whole, whether the string copied stands alone or
// inside a vector whose other strings were already copied: the box names the string, and the
// total is what it was before the copy began.
TEST(VariantTest, CopiesPastTheBoundLeaveTheTotalAsItWas) {
  auto& headless = platform::headless::InstallHeadless();
  const CVariant text = MakeStringVariant(std::string(999, 'x'));  // 1,000 bytes of heap
  const CVariant vector = VectorOf({text, MakeStringVariant("short"), text});
  const size_t start = GetScriptValueBytes();
  const size_t vectorBytes = [start, &vector] {
    const CVariant copy(vector);
    return GetScriptValueBytes() - start;
  }();
  const struct {
    const char* what;
    const CVariant& value;
    size_t bytes;  // what a copy takes
  } kCases[] = {{"string", text, 1000}, {"vector", vector, vectorBytes}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    CScriptValueBounds bounds;
    bounds.heldBytes = start + c.bytes;
    {
      const test_support::CScopedValueBounds lowered(bounds);
      const CVariant copy(c.value);
      EXPECT_TRUE(copy.Equals(c.value));
      EXPECT_EQ(GetScriptValueBytes(), bounds.heldBytes);
    }
    --bounds.heldBytes;
    const test_support::CScopedValueBounds lowered(bounds);
    EXPECT_EQ(FatalReports([&] { const CVariant copy(c.value); }),
              std::vector<std::string>{"Script Error 20664-1195"});
    EXPECT_NE(headless.messageBoxes.Shown().back().text.find("\nstring growing by 1000 bytes"),
              std::string::npos)
        << headless.messageBoxes.Shown().back().text;
    EXPECT_EQ(GetScriptValueBytes(), start);
  }
}

// The entries of named values count in the total like a map's: an entry that brings it exactly
// to the bound is made, one that would pass it is the script's error and leaves the dictionary as
// it was, and what a dictionary took leaves the total with it, copies and stored forms read back
// included.
TEST(VariantTest, NamedValuesCountInTheTotal) {
  auto& headless = platform::headless::InstallHeadless();
  const size_t start = GetScriptValueBytes();
  const size_t entryBytes = [start] {
    CValueDictionary dictionary;
    dictionary.Set("Day", MakeIntVariant(1));
    return GetScriptValueBytes() - start;
  }();
  EXPECT_GE(entryBytes, sizeof(std::pair<const std::string, CVariant>));
  EXPECT_EQ(GetScriptValueBytes(), start);
  {
    CScriptValueBounds bounds;
    bounds.heldBytes = start + 2 * entryBytes;
    const test_support::CScopedValueBounds lowered(bounds);
    CValueDictionary dictionary;
    dictionary.Set("Day", MakeIntVariant(1));
    dictionary.Set("Hour", MakeIntVariant(2));
    EXPECT_EQ(GetScriptValueBytes(), bounds.heldBytes);
    dictionary.Set("Day", MakeIntVariant(3));  // replaced in its entry
    EXPECT_EQ(FatalReports([&] { dictionary.Set("Week", MakeIntVariant(4)); }),
              std::vector<std::string>{"Script Error 20664-1195"});
    EXPECT_NE(headless.messageBoxes.Shown().back().text.find(
                  "\ncontainer growing by " + std::to_string(entryBytes) + " bytes, past the " +
                  std::to_string(bounds.heldBytes) + " bytes"),
              std::string::npos)
        << headless.messageBoxes.Shown().back().text;
    EXPECT_EQ(dictionary.GetSize(), 2);
    EXPECT_EQ(dictionary.Find("Week"), nullptr);
  }
  {
    CValueDictionary dictionary;
    dictionary.Set("Route", MakeStringVariant(std::string(100, 'r')));
    const CValueDictionary copy(dictionary);
    CValueDictionary read;
    EXPECT_EQ(ReadFromBytes(WrittenBytes(dictionary), read), 0);
    EXPECT_EQ(GetScriptValueBytes(), start + 3 * (entryBytes + 101));
    read.Clear();
    EXPECT_EQ(GetScriptValueBytes(), start + 2 * (entryBytes + 101));
  }
  EXPECT_EQ(GetScriptValueBytes(), start);
}

// Every way a value takes or changes its text or its elements gives back what it took once the
// value is freed: stores into room large enough and too small, copies, assignments over owned
// objects, swaps, moves, values read from their stored form, containers copied and emptied, struct
// members.
TEST(VariantTest, FreedValuesLeaveTheTotal) {
  const size_t start = GetScriptValueBytes();
  const std::string longText(100, 'a');
  {
    CVariant a = MakeStringVariant(longText);
    CVariant b = MakeStringVariant("short");
    b = a;                                        // into new room
    b = MakeStringVariant(std::string(50, 'b'));  // into the room it has
    b.AssignSameType(a);
    CVariant owner = VectorOf({a, a});
    owner = a;  // a text over an owned object
    CVariant swapped = MakeIntVariant(3);
    swapped.Swap(owner);
    CVariant moved(std::move(swapped));
    moved.SetInt(4);  // the text lingers until the value is assigned or freed
    moved = MakeIntVariant(5);
    CVariant read;
    ReadFromBytes(WrittenBytes(a), read);
    CVariant list = ListOf({a, b});
    CVariant listCopy(list);
    listCopy.GetList()->Clear();
    CVariant set = SetOf({a, b});
    CVariant map = MapOf({{MakeIntVariant(1), a}});
    map.GetMap()->Insert(MakeIntVariant(1), b);
    CVariant point = PointStruct();
    CVariant pointCopy(point);
    EXPECT_GT(GetScriptValueBytes(), start);
  }
  EXPECT_EQ(GetScriptValueBytes(), start);
}

// Scalars are assigned in place; the source may live inside the container the target owns
// (ASan watches the read), and the text of a former string does not linger.
TEST(VariantTest, ScalarAssignmentInPlace) {
  CVariant holder = VectorOf({MakeIntVariant(5)});
  holder = *holder.GetVector()->GetAt(0);
  EXPECT_TRUE(holder.Equals(MakeIntVariant(5)));

  CVariant text = VectorOf({MakeStringVariant("inside")});
  text = *text.GetVector()->GetAt(0);
  EXPECT_TRUE(text.Equals(MakeStringVariant("inside")));
  text = MakeColorVariant(0x80102030u);
  EXPECT_TRUE(text.Equals(MakeColorVariant(0x80102030u)));
  EXPECT_EQ(text.GetString(), "");
}

// The store of a value of the same bare scalar type gives what assignment gives (a number over a
// number that still carries a text, a text over a longer and a shorter one, a value over itself),
// and refuses, changing nothing, every other pair: kinds that differ, a container, an assignable
// or detailed type on either side, a value without a kind.
TEST(VariantTest, SameTypeStoreIsAssignment) {
  CVariant textedInt = MakeStringVariant("12");
  textedInt.SetInt(12);
  ASSERT_EQ(textedInt.GetString(), "12");
  CVariant assignable = MakeIntVariant(3);
  {
    CScriptType type(kKindInt);
    type.SetAssignable(true);
    CVariant typed(type);
    assignable = typed;
  }
  ASSERT_TRUE(assignable.GetType().IsAssignable());
  CVariant detailed = MakeStringVariant("d");
  {
    CScriptType type(kKindString);
    type.SetClassName("Named");
    CVariant typed(type);
    detailed = typed;
  }
  ASSERT_FALSE(detailed.GetType().IsBare());
  struct CCase {
    CVariant target;
    CVariant source;
    bool stores;
  };
  const CCase cases[] = {
      {MakeIntVariant(1), MakeIntVariant(-7), true},
      {textedInt, MakeIntVariant(INT_MIN), true},
      {MakeFloatVariant(0.5), MakeFloatVariant(-1e300), true},
      {MakeBoolVariant(false), MakeBoolVariant(true), true},
      {MakePercentVariant(10.0), MakePercentVariant(12.5), true},
      {MakeColorVariant(1u), MakeColorVariant(0x80102030u), true},
      {MakeStringVariant("a"), MakeStringVariant("a text longer than a short string"), true},
      {MakeStringVariant("a text longer than a short string"), MakeStringVariant(""), true},
      {MakeIntVariant(1), MakeFloatVariant(1.0), false},
      {MakeStringVariant("1"), MakeIntVariant(1), false},
      {MakeIntVariant(1), assignable, false},
      {assignable, MakeIntVariant(1), false},
      {MakeStringVariant("s"), detailed, false},
      {VectorOf({MakeIntVariant(1)}), VectorOf({MakeIntVariant(2)}), false},
      {CVariant(), CVariant(), false},
  };
  for (const CCase& c : cases) {
    const std::string pair = c.target.ToString() + " <- " + c.source.ToString();
    CVariant stored = c.target;
    EXPECT_EQ(stored.AssignSameType(c.source), c.stores) << pair;
    if (!c.stores) {
      // Compared by type and text form: a value without a kind has no equality.
      EXPECT_EQ(stored.GetType(), c.target.GetType()) << pair;
      EXPECT_EQ(stored.GetType().IsBare(), c.target.GetType().IsBare()) << pair;
      EXPECT_EQ(stored.ToString(), c.target.ToString()) << pair;
      EXPECT_EQ(stored.GetString(), c.target.GetString()) << pair;
      continue;
    }
    CVariant assigned = c.target;
    assigned = c.source;
    EXPECT_TRUE(stored.Equals(assigned)) << pair;
    EXPECT_EQ(stored.GetString(), assigned.GetString()) << pair;
    EXPECT_EQ(stored.GetType().IsBare(), assigned.GetType().IsBare()) << pair;
    EXPECT_EQ(stored.ToString(), c.source.ToString()) << pair;
    EXPECT_TRUE(stored.AssignSameType(stored)) << pair;
    EXPECT_TRUE(stored.Equals(assigned)) << pair;
  }
}

// Exact equality, and the order that sets and maps rely on.
TEST(VariantTest, EqualityAndOrder) {
  EXPECT_FALSE(MakeIntVariant(1).Equals(MakeFloatVariant(1.0)));
  EXPECT_FALSE(MakeFloatVariant(0.1 + 0.2).Equals(MakeFloatVariant(0.3)));
  EXPECT_TRUE(ListOf({MakeIntVariant(1)}).Equals(ListOf({MakeIntVariant(1)})));
  EXPECT_TRUE(CommandFoo().Equals(CommandFoo()));

  EXPECT_TRUE(VariantLess(MakeIntVariant(5), MakeFloatVariant(1.0)));
  EXPECT_TRUE(VariantLess(MakeStringVariant("ab"), MakeStringVariant("abc")));
  EXPECT_TRUE(VariantLess(MakeBoolVariant(false), MakeBoolVariant(true)));
  EXPECT_TRUE(VariantLess(MakeColorVariant(0x7FFFFFFF), MakeColorVariant(0x80000000)));
  EXPECT_TRUE(VariantLessOrEqual(MakeIntVariant(2), MakeIntVariant(2)));
  EXPECT_TRUE(VariantGreater(MakeIntVariant(3), MakeIntVariant(2)));

  EXPECT_EQ(FatalReports([] { PointStruct().Equals(PointStruct()); }),
            std::vector<std::string>{"Internal Error 20664-475"});
  EXPECT_EQ(FatalReports([] { VariantLess(CVariant(), CVariant()); }),
            std::vector<std::string>{"Internal Error 20664-127"});
  EXPECT_EQ(FatalReports([] { VariantLessOrEqual(MakeVoidValue(), MakeVoidValue()); }),
            std::vector<std::string>{"Internal Error 20664-153"});
}

// The stored bytes of each kind after the type, and a round trip of every kind.
TEST(VariantSerialiseTest, StoredForms) {
  const struct {
    CVariant value;
    std::string bytes;
  } kCases[] = {
      {CVariant(), Words({0})},
      {MakeBoolVariant(true), Words({1}) + std::string("\x01", 1)},
      {MakeIntVariant(-2), Words({2, -2})},
      {MakeFloatVariant(1.0), Words({3, 0, 0x3FF00000})},
      {MakePercentVariant(2.0), Words({4, 0, 0x40000000})},
      {MakeColorVariant(0xFF102030), Words({5, int(0xFF102030)})},
      {MakeStringVariant("hi"), Words({6}) + std::string("hi", 3)},
      {CommandFoo(),
       Words({100}) + std::string("Foo", 4) + Words({1}) + std::string("x", 2) + Words({2, 1})},
      {ListOf({MakeIntVariant(7)}), Words({102, 1, 2, 1, 2, 7})},
      {VectorOf({MakeIntVariant(7), MakeIntVariant(8)}), Words({101, 1, 2, 2, 2, 7, 2, 8})},
      {SetOf({MakeIntVariant(9), MakeIntVariant(-1)}), Words({103, 1, 2, 2, 2, -1, 2, 9})},
      {MapOf({{MakeIntVariant(1), MakeIntVariant(2)}}), Words({104, 2, 2, 2, 1, 2, 1, 2, 2})},
  };
  for (const auto& c : kCases) {
    CVariant value = c.value;
    EXPECT_EQ(WrittenBytes(value), c.bytes) << c.value.ToString();
    CVariant read = MakeStringVariant("old");
    EXPECT_EQ(ReadFromBytes(c.bytes, read), 0);
    EXPECT_EQ(read.ToString(), c.value.ToString());
    if (c.value.GetKind() != kKindUnknown) {
      EXPECT_TRUE(read.Equals(c.value)) << c.value.ToString();
    }
  }
}

// Round trips of the kinds whose forms nest: vectors, sets, structs with members.
TEST(VariantSerialiseTest, NestedRoundTrips) {
  CVariant set(Container(kKindSet, {CScriptType(kKindString)}));
  set.GetSet()->Insert(MakeStringVariant("b"));
  set.GetSet()->Insert(MakeStringVariant("a"));
  const CVariant values[] = {VectorOf({MakeIntVariant(1), MakeStringVariant("s")}), set,
                             VectorOf({ListOf({MakeIntVariant(1)}), ListOf({})})};
  for (const CVariant& original : values) {
    CVariant copy = original;
    CVariant read;
    EXPECT_EQ(ReadFromBytes(WrittenBytes(copy), read), 0);
    EXPECT_TRUE(read.Equals(original)) << original.ToString();
  }

  CVariant point = PointStruct();
  EXPECT_EQ(WrittenBytes(point), Words({400, 0}) + std::string("Point", 6) + Words({2}) +
                                     std::string("x", 2) + Words({2, 2, 1}) + std::string("y", 2) +
                                     Words({2, 2, 2}));
  CVariant readPoint;
  EXPECT_EQ(ReadFromBytes(WrittenBytes(point), readPoint), 0);
  EXPECT_EQ(readPoint.GetType().GetClassName(), "Point");
  EXPECT_EQ(*readPoint.GetStruct(), *point.GetStruct());
}

// Writing a kind without a stored form is an internal error; reading one is damaged data, which
// throws from the stream as truncated data does, so that the file's reader answers it.
TEST(VariantSerialiseTest, Failures) {
  CVariant voidValue = MakeVoidValue();
  EXPECT_EQ(FatalReports([&] { WrittenBytes(voidValue); }),
            std::vector<std::string>{"Internal Error 20664-267"});
  CVariant read;
  EXPECT_THROW(ReadFromBytes(Words({200}), read), CException_IO);
  EXPECT_THROW(ReadFromBytes(Words({7}), read), CException_IO);
  EXPECT_THROW(ReadFromBytes(Words({2}) + "\x01\x02", read), CException_IO);
  // A huge element count of a container is read one element at a time, up to the read error.
  EXPECT_THROW(ReadFromBytes(Words({101, 1, 2, 0x7FFFFFFF, 2, 1}), read), CException_IO);
}

namespace {

using BinaryOperator = CVariant (*)(const CVariant&, const CVariant&);

// The value of an operator, or "refused" when it throws CException_Variant.
std::string Apply(BinaryOperator op, const CVariant& a, const CVariant& b) {
  try {
    return op(a, b).ToString();
  } catch (const CException_Variant&) {
    return "refused";
  }
}

}  // namespace

// Binary operators: same types only, percent keeps its unit, integers wrap, division by zero
// and kinds outside an operator's table are refused.
TEST(VariantOperatorTest, BinaryOperators) {
  const CVariant i7 = MakeIntVariant(7), i2 = MakeIntVariant(2), i0 = MakeIntVariant(0);
  const CVariant p50 = MakePercentVariant(50), p25 = MakePercentVariant(25),
                 p10 = MakePercentVariant(10);
  const CVariant f1 = MakeFloatVariant(1), f2 = MakeFloatVariant(2);
  const CVariant t = MakeBoolVariant(true), f = MakeBoolVariant(false);
  const CVariant imin = MakeIntVariant(INT_MIN), imax = MakeIntVariant(INT_MAX),
                 minus1 = MakeIntVariant(-1);
  const struct {
    BinaryOperator op;
    CVariant a, b;
    const char* result;
  } kCases[] = {
      {OpAdd, i7, i2, "9"},
      {OpAdd, i7, f2, "refused"},
      {OpAdd, f1, f2, "3.0"},
      {OpAdd, MakeStringVariant("ab"), MakeStringVariant("cd"), "\"abcd\""},
      {OpAdd, p50, p10, "60.0%"},
      {OpAdd, t, t, "refused"},
      {OpMultiply, p50, p50, "25.0%"},
      {OpDivide, p50, p25, "200.0%"},
      {OpDivide, i7, i2, "3"},
      {OpDivide, MakeIntVariant(-7), i2, "-3"},
      {OpDivide, i7, i0, "refused"},
      {OpDivide, MakeFloatVariant(7), MakeFloatVariant(0), "refused"},
      {OpDivide, MakeFloatVariant(7), MakeFloatVariant(-0.0), "refused"},
      {OpDivide, imin, minus1, "-2147483648"},
      {OpAdd, imax, MakeIntVariant(1), "-2147483648"},
      {OpSubtract, imin, MakeIntVariant(1), "2147483647"},
      {OpMultiply, imax, i2, "-2"},
      {OpSubtract, MakeColorVariant(1), MakeColorVariant(1), "refused"},
      {OpEqual, MakeFloatVariant(0.1 + 0.2), MakeFloatVariant(0.3), "true"},
      {OpNotEqual, MakeFloatVariant(0.1 + 0.2), MakeFloatVariant(0.3), "false"},
      {OpEqual, MakeFloatVariant(1.0), MakeFloatVariant(1.000001), "false"},
      {OpEqual, CommandFoo(), CommandFoo(), "true"},
      {OpEqual, i7, MakeFloatVariant(7), "refused"},
      {OpEqual, ListOf({}), ListOf({}), "refused"},
      {OpLess, i2, i7, "true"},
      {OpGreaterOrEqual, p25, p25, "true"},
      {OpLessOrEqual, f2, f1, "false"},
      {OpGreater, MakeStringVariant("b"), MakeStringVariant("a"), "refused"},
      {OpAnd, t, f, "false"},
      {OpOr, t, f, "true"},
      {OpAnd, i7, i7, "refused"},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(Apply(c.op, c.a, c.b), c.result) << c.a.ToString() << " , " << c.b.ToString();
  }
}

// Unary operators, increments and decrements.
TEST(VariantOperatorTest, UnaryAndSteps) {
  EXPECT_EQ(OpNegate(MakeIntVariant(INT_MIN)).GetInt(), INT_MIN);
  EXPECT_EQ(OpNegate(MakePercentVariant(5)).ToString(), "-5.0%");
  EXPECT_EQ(OpNot(MakeBoolVariant(false)).GetBool(), true);
  EXPECT_THROW(OpNot(MakeIntVariant(0)), CException_Variant);
  EXPECT_THROW(OpPlus(MakeStringVariant("")), CException_Variant);

  const CScriptType intType(kKindInt);
  CVariant x = MakeIntVariant(5);
  EXPECT_EQ(OpPostIncrement(intType, x).GetInt(), 5);
  EXPECT_EQ(x.GetInt(), 6);
  EXPECT_EQ(OpPreIncrement(intType, x).GetInt(), 7);
  EXPECT_EQ(OpPreDecrement(intType, x).GetInt(), 6);
  CVariant top = MakeIntVariant(INT_MAX);
  EXPECT_EQ(OpPreIncrement(intType, top).GetInt(), INT_MIN);
  CVariant percent = MakePercentVariant(10);
  EXPECT_EQ(OpPostDecrement(CScriptType(kKindPercent), percent).ToString(), "10.0%");
  EXPECT_EQ(percent.ToString(), "9.0%");
  CVariant text = MakeStringVariant("a");
  EXPECT_THROW(OpPreIncrement(CScriptType(kKindString), text), CException_Variant);
}

// Assignments: typed stores, compound forms that check before they change, container contents.
TEST(VariantOperatorTest, Assignments) {
  const CScriptType intType(kKindInt), stringType(kKindString), variantType(kKindVariant);
  CVariant x = MakeIntVariant(7);
  EXPECT_THROW(OpAssign(intType, x, MakeFloatVariant(1)), CException_Variant);
  EXPECT_EQ(OpAssign(intType, x, MakeIntVariant(3)).GetInt(), 3);
  EXPECT_THROW(OpDivideAssign(intType, x, MakeIntVariant(0)), CException_Variant);
  EXPECT_EQ(x.GetInt(), 3);
  EXPECT_EQ(OpMultiplyAssign(intType, x, MakeIntVariant(4)).GetInt(), 12);
  EXPECT_THROW(OpAddAssign(intType, x, MakeFloatVariant(1)), CException_Variant);

  CVariant s = MakeStringVariant("ab");
  EXPECT_EQ(OpAddAssign(stringType, s, MakeStringVariant("c")).GetString(), "abc");
  EXPECT_THROW(OpSubtractAssign(stringType, s, MakeStringVariant("c")), CException_Variant);

  CVariant p = MakePercentVariant(50);
  EXPECT_EQ(OpMultiplyAssign(CScriptType(kKindPercent), p, MakePercentVariant(50)).ToString(),
            "25.0%");

  CVariant anything = MakeIntVariant(1);
  OpAssign(variantType, anything, MakeStringVariant("now text"));
  EXPECT_EQ(anything.GetKind(), kKindString);
  // A source without a value is refused like every other operator failure, not a fatal error.
  EXPECT_THROW(OpAssign(variantType, anything, MakeVoidValue()), CException_Variant);
  EXPECT_THROW(OpAssign(variantType, anything, CVariant()), CException_Variant);
  EXPECT_EQ(anything.GetString(), "now text");

  // A container target keeps its own type and takes the source's contents.
  const CScriptType listOfVariant = Container(kKindList, {variantType});
  CVariant list(listOfVariant);
  OpAssign(listOfVariant, list, ListOf({MakeIntVariant(4)}));
  EXPECT_EQ(list.GetType(), listOfVariant);
  EXPECT_EQ(list.ToString(), "list{4}");
  EXPECT_THROW(OpAssign(listOfVariant, list, MakeIntVariant(1)), CException_Variant);
}

// The result-type rules.
TEST(VariantOperatorTest, ResultTypes) {
  const CScriptType intType(kKindInt), floatType(kKindFloat), boolType(kKindBool);
  const CScriptType variantType(kKindVariant), stringType(kKindString), colorType(kKindColor);
  CScriptType result;
  EXPECT_THROW(ResolveAddType(result, intType, floatType), CException_Variant);
  EXPECT_EQ(ResolveAddType(result, stringType, stringType), stringType);
  EXPECT_THROW(ResolveArithmeticType(result, stringType, stringType), CException_Variant);
  EXPECT_THROW(ResolveAddType(result, variantType, variantType), CException_Variant);
  EXPECT_EQ(ResolveEqualityType(result, colorType, colorType), boolType);
  EXPECT_THROW(ResolveOrderingType(result, colorType, colorType), CException_Variant);
  EXPECT_EQ(ResolveLogicalType(result, boolType, boolType), boolType);
  EXPECT_THROW(ResolveLogicalType(result, intType, intType), CException_Variant);
  EXPECT_EQ(ResolveNotType(result, boolType), boolType);
  EXPECT_EQ(ResolveNumericUnaryType(result, floatType), floatType);
  EXPECT_THROW(ResolveNumericUnaryType(result, boolType), CException_Variant);

  EXPECT_EQ(ResolveAssignType(result, Container(kKindVector, {variantType}),
                              Container(kKindVector, {intType})),
            Container(kKindVector, {variantType}));
  EXPECT_THROW(ResolveAssignType(result, Container(kKindVector, {floatType}),
                                 Container(kKindVector, {intType})),
               CException_Variant);
  EXPECT_EQ(ResolveAssignType(result, variantType, Container(kKindMap, {intType, intType})),
            variantType);
  EXPECT_THROW(ResolveAssignType(result, variantType, CScriptType(kKindVoid)), CException_Variant);
  CScriptType point(kKindStruct);
  point.SetClassName("Point");
  EXPECT_THROW(ResolveAssignType(result, point, point), CException_Variant);
}

namespace {

using Conversion = CVariant (CVariant::*)() const;

std::string Convert(Conversion conversion, const CVariant& value) {
  try {
    return (value.*conversion)().ToString();
  } catch (const CException_Variant&) {
    return "refused";
  }
}

}  // namespace

// Conversions to a named kind.
TEST(VariantOperatorTest, Conversions) {
  const struct {
    Conversion conversion;
    CVariant value;
    const char* result;
  } kCases[] = {
      {&CVariant::AsInt, MakeFloatVariant(2.9), "2"},
      {&CVariant::AsInt, MakeFloatVariant(-2.9), "-2"},
      {&CVariant::AsInt, MakePercentVariant(250), "2"},
      {&CVariant::AsInt, MakeBoolVariant(true), "1"},
      {&CVariant::AsInt, MakeFloatVariant(1e20), "2147483647"},
      {&CVariant::AsInt, MakeFloatVariant(-1e20), "-2147483648"},
      {&CVariant::AsInt, MakeFloatVariant(std::nan("")), "0"},
      {&CVariant::AsInt, MakeStringVariant("5"), "refused"},
      {&CVariant::AsFloat, MakePercentVariant(50), "0.5"},
      {&CVariant::AsFloat, MakeIntVariant(3), "3.0"},
      {&CVariant::AsFloat, MakeColorVariant(0), "refused"},
      {&CVariant::AsPercent, MakeFloatVariant(0.25), "25.0%"},
      {&CVariant::AsPercent, MakeBoolVariant(true), "100.0%"},
      {&CVariant::AsPercent, MakeIntVariant(2), "200.0%"},
      {&CVariant::AsBool, MakeFloatVariant(0.0), "false"},
      {&CVariant::AsBool, MakeIntVariant(-3), "true"},
      {&CVariant::AsBool, MakeStringVariant("true"), "refused"},
      {&CVariant::AsString, MakePercentVariant(12.5), "\"12.5%\""},
      {&CVariant::AsString, MakeStringVariant("plain"), "\"plain\""},
      {&CVariant::AsString, VectorOf({MakeIntVariant(1)}), "\"vector{1}\""},
      {&CVariant::AsString, CVariant(), "refused"},
      {&CVariant::AsColor, MakeIntVariant(1), "refused"},
      {&CVariant::AsColor, MakeColorVariant(0x01020304), "RGBA(2,3,4,1)"},
      {&CVariant::AsCommand, MakeStringVariant("@Foo()"), "refused"},
      {&CVariant::AsCommand, CommandFoo(), "@Foo(x=1)"},
  };
  for (const auto& c : kCases)
    EXPECT_EQ(Convert(c.conversion, c.value), c.result) << c.value.ToString();
  // The converted string holds no quotes; they belong to the text form only.
  EXPECT_EQ(MakePercentVariant(12.5).AsString().GetString(), "12.5%");
}
