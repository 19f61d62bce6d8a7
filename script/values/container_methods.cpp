// The script methods of the container values, one table per kind. T is the element type of a
// vector, list or set, K and V the key and value types of a map, all taken from the container's
// own type. No container method has side effects in the sense of the native-function protocol.

#include <iterator>

#include "foundation/exception.h"
#include "script/values/method_table.h"
#include "script/values/script_containers.h"
#include "script/values/script_errors.h"

namespace {

// Source-file id and line of the map's "at" with a missing key.
constexpr int kContainerMethodsFileId = 20668;
constexpr int kLineMapAtMissing = 70;

using ArgumentList = std::vector<CVariant>;
using ArgumentTypes = std::vector<CScriptType>;

// Type position 0 is the element of a list, set or vector but the key of a map, so a check built
// on ElementOf serves both a set's element and a map's key.
const CScriptType& ElementOf(const CScriptType& objectType) {
  return objectType.GetElementTypeOrUnknown(0);
}
// Type position 1 is used just by the map signatures; the other containers' tables never reach it.
const CScriptType& ValueOf(const CScriptType& objectType) {
  return objectType.GetElementTypeOrUnknown(1);
}

// Signature checks shared by the tables. "Kinds" checks use value-kind codes, "types" checks
// full types (see CheckFunctionArguments and CheckArgumentTypes).
CScriptType NoKindsToInt(const ArgumentTypes& types, const CScriptType&) {
  CheckFunctionArguments(types, {});
  return CScriptType(kKindInt);
}
// Accepts and returns the same as NoKindsToInt but goes through the full-type checker. The tables
// pick between the two per method: a list's "size" uses the kinds form, a map's or set's the types
// form.
CScriptType NoTypesToInt(const ArgumentTypes& types, const CScriptType&) {
  CheckArgumentTypes(types, {});
  return CScriptType(kKindInt);
}
CScriptType NoKindsToVoid(const ArgumentTypes& types, const CScriptType&) {
  CheckFunctionArguments(types, {});
  return CScriptType(kKindVoid);
}
CScriptType NoTypesToVoid(const ArgumentTypes& types, const CScriptType&) {
  CheckArgumentTypes(types, {});
  return CScriptType(kKindVoid);
}
// Serves methods whose one argument is a position or a count, such as "erace" of a list or set and
// "resize" of a vector.
CScriptType IntToVoid(const ArgumentTypes& types, const CScriptType&) {
  CheckFunctionArguments(types, {kKindInt});
  return CScriptType(kKindVoid);
}
CScriptType NoKindsToElement(const ArgumentTypes& types, const CScriptType& object) {
  CheckFunctionArguments(types, {});
  return ElementOf(object);
}
// On a map this yields the key type, which is why "key" can use it while "value" needs IntToValue.
CScriptType IntToElement(const ArgumentTypes& types, const CScriptType& object) {
  CheckFunctionArguments(types, {kKindInt});
  return ElementOf(object);
}
// The int is a position among the map's entries, not a key, so it is checked as an int even when
// the map's keys are of another type.
CScriptType IntToValue(const ArgumentTypes& types, const CScriptType& object) {
  CheckFunctionArguments(types, {kKindInt});
  return ValueOf(object);
}
CScriptType ElementToVoid(const ArgumentTypes& types, const CScriptType& object) {
  // The expected type is passed by address, which works because ElementOf returns a reference and
  // not a temporary copy.
  CheckArgumentTypes(types, {&ElementOf(object)});
  return CScriptType(kKindVoid);
}
CScriptType ElementToBool(const ArgumentTypes& types, const CScriptType& object) {
  CheckArgumentTypes(types, {&ElementOf(object)});
  return CScriptType(kKindBool);
}
// The order, key then value, must match MapInsert, which reads the key from arguments[0] and the
// value from arguments[1].
CScriptType KeyValueToVoid(const ArgumentTypes& types, const CScriptType& object) {
  CheckArgumentTypes(types, {&ElementOf(object), &ValueOf(object)});
  return CScriptType(kKindVoid);
}
// Used by the map's "at": the argument must fit the key type, and the result takes the value type.
// For a map from string to int, a string argument gives an int.
CScriptType KeyToValue(const ArgumentTypes& types, const CScriptType& object) {
  CheckArgumentTypes(types, {&ElementOf(object)});
  return ValueOf(object);
}

// A copy of the element at a position, or an empty value (kind 0) when there is none.
template <typename Elements, typename Get>
CVariant AtPosition(const Elements& elements, int index, Get get) {
  // The negative test comes before the cast to an unsigned size. With three elements, positions 0
  // to 2 pass, while -1 and 3 give the empty value; an empty container refuses every position.
  if (index < 0 || static_cast<size_t>(index) >= elements.size()) return CVariant();
  // Steps from the beginning in iteration order, so in a node-based container the cost grows with
  // the position. Returning by value makes the copy here, before the caller can change the
  // container.
  return get(*std::next(elements.begin(), index));
}

// The accessor for containers whose elements are the values themselves. It returns a reference so
// that AtPosition makes the one copy; the map methods pass lambdas that pick a half of the entry
// instead.
const CVariant& Itself(const CVariant& element) { return element; }

}  // namespace

// The method bodies; a friend of the container classes.
class CContainerMethods {
 public:
  // ---- List ----
  static void ListSize(CVariant& result, CScriptList& list, const ArgumentList&) {
    SetMethodResult(result, MakeIntVariant(list.GetSize()));
  }
  // Reads arguments[0] without counting the arguments; the ElementToVoid signature beside it in
  // ListTable describes the one argument it relies on. The same pairing of body and signature
  // holds for the other methods that take arguments.
  static void ListPushFront(CVariant& result, CScriptList& list, const ArgumentList& arguments) {
    list.PushFront(arguments[0]);
    SetMethodResult(result, MakeVoidValue());
  }
  static void ListPushBack(CVariant& result, CScriptList& list, const ArgumentList& arguments) {
    list.PushBack(arguments[0]);
    SetMethodResult(result, MakeVoidValue());
  }
  static void ListPopFront(CVariant& result, CScriptList& list, const ArgumentList&) {
    // Popping an empty standard container is undefined behaviour, so an empty list is left as it
    // is and the script still gets a void result.
    if (!list.m_elements.empty()) list.m_elements.pop_front();
    SetMethodResult(result, MakeVoidValue());
  }
  static void ListPopBack(CVariant& result, CScriptList& list, const ArgumentList&) {
    if (!list.m_elements.empty()) list.m_elements.pop_back();
    SetMethodResult(result, MakeVoidValue());
  }
  static void ListAt(CVariant& result, CScriptList& list, const ArgumentList& arguments) {
    // A position outside the list yields an empty value and raises nothing, unlike the map's "at"
    // with a missing key.
    SetMethodResult(result, AtPosition(list.m_elements, arguments[0].GetInt(), Itself));
  }
  static void ListFront(CVariant& result, CScriptList& list, const ArgumentList&) {
    // On an empty list position 0 already fails the size test in AtPosition, so "front" needs no
    // check of its own.
    SetMethodResult(result, AtPosition(list.m_elements, 0, Itself));
  }
  static void ListBack(CVariant& result, CScriptList& list, const ArgumentList&) {
    // A list of three reads position 2. An empty list asks for position -1, which AtPosition turns
    // into an empty value.
    SetMethodResult(result, AtPosition(list.m_elements, list.GetSize() - 1, Itself));
  }
  static void ListErase(CVariant& result, CScriptList& list, const ArgumentList& arguments) {
    const int index = arguments[0].GetInt();
    // The range must be tested first, because advancing an iterator past the end or erasing the
    // end iterator is undefined. A position outside the list changes nothing, and the call still
    // returns void.
    if (index >= 0 && index < list.GetSize())
      list.m_elements.erase(std::next(list.m_elements.begin(), index));
    SetMethodResult(result, MakeVoidValue());
  }
  static void ListClear(CVariant& result, CScriptList& list, const ArgumentList&) {
    list.m_elements.clear();
    SetMethodResult(result, MakeVoidValue());
  }

  // ---- Map ----
  static void MapSize(CVariant& result, CScriptMap& map, const ArgumentList&) {
    SetMethodResult(result, MakeIntVariant(map.GetSize()));
  }
  static void MapInsert(CVariant& result, CScriptMap& map, const ArgumentList& arguments) {
    map.Insert(arguments[0], arguments[1]);
    SetMethodResult(result, MakeVoidValue());
  }
  static void MapAt(CVariant& result, CScriptMap& map, const ArgumentList& arguments) {
    const CVariant* value = map.Find(arguments[0]);
    // The next line dereferences the pointer, so it depends on this call not returning. Scripts
    // can avoid the error by asking "IsExist" first.
    if (!value) RaiseScriptInternalError(kContainerMethodsFileId, kLineMapAtMissing);
    SetMethodResult(result, *value);
  }
  // Takes a position, not a key. Counting from 0 to size - 1 visits each key once, but every call
  // walks from the first entry again. The lambda's explicit reference return type avoids an extra
  // copy of the key.
  static void MapKey(CVariant& result, CScriptMap& map, const ArgumentList& arguments) {
    SetMethodResult(result,
                    AtPosition(map.m_entries, arguments[0].GetInt(),
                               [](const auto& entry) -> const CVariant& { return entry.first; }));
  }
  // The same position gives the value that belongs to the key from MapKey, as long as no entry is
  // inserted or erased between the two calls.
  static void MapValue(CVariant& result, CScriptMap& map, const ArgumentList& arguments) {
    SetMethodResult(result,
                    AtPosition(map.m_entries, arguments[0].GetInt(),
                               [](const auto& entry) -> const CVariant& { return entry.second; }));
  }
  static void MapErase(CVariant& result, CScriptMap& map, const ArgumentList& arguments) {
    // Erases by key, while the list and set versions erase by position. A key that is not present
    // removes nothing and raises no error.
    map.m_entries.erase(arguments[0]);
    SetMethodResult(result, MakeVoidValue());
  }
  static void MapClear(CVariant& result, CScriptMap& map, const ArgumentList&) {
    map.m_entries.clear();
    SetMethodResult(result, MakeVoidValue());
  }
  static void MapIsExist(CVariant& result, CScriptMap& map, const ArgumentList& arguments) {
    // Tests the pointer from Find and not the stored value, so a key whose value is empty still
    // counts as present.
    SetMethodResult(result, MakeBoolVariant(map.Find(arguments[0]) != nullptr));
  }

  // ---- Set ----
  static void SetSize(CVariant& result, CScriptSet& set, const ArgumentList&) {
    SetMethodResult(result, MakeIntVariant(set.GetSize()));
  }
  // The result is void whether or not the set grew, so a script that needs to know must compare
  // "size" or ask "IsExist" beforehand.
  static void SetInsert(CVariant& result, CScriptSet& set, const ArgumentList& arguments) {
    set.Insert(arguments[0]);
    SetMethodResult(result, MakeVoidValue());
  }
  // The position follows the set's iteration order, so an insert or erase can change which element
  // a given position refers to.
  static void SetAt(CVariant& result, CScriptSet& set, const ArgumentList& arguments) {
    SetMethodResult(result, AtPosition(set.m_elements, arguments[0].GetInt(), Itself));
  }
  // The argument is a position, not an element. In a set that iterates as 5, 9, erasing 1 removes
  // the 9, while erasing 9 is out of range and changes nothing.
  static void SetErase(CVariant& result, CScriptSet& set, const ArgumentList& arguments) {
    const int index = arguments[0].GetInt();
    if (index >= 0 && index < set.GetSize())
      set.m_elements.erase(std::next(set.m_elements.begin(), index));
    SetMethodResult(result, MakeVoidValue());
  }
  static void SetClear(CVariant& result, CScriptSet& set, const ArgumentList&) {
    set.m_elements.clear();
    SetMethodResult(result, MakeVoidValue());
  }
  // Takes the element itself, unlike "at" and "erace" of the same set, which take positions.
  static void SetIsExist(CVariant& result, CScriptSet& set, const ArgumentList& arguments) {
    SetMethodResult(result, MakeBoolVariant(set.Contains(arguments[0])));
  }

  // ---- Vector ----
  static void VectorSize(CVariant& result, CScriptVector& vector, const ArgumentList&) {
    SetMethodResult(result, MakeIntVariant(vector.GetSize()));
  }
  // The new elements are int 0 whatever the element type; the call's value is the new size. A
  // negative size is refused before anything changes.
  static void VectorResize(CVariant& result, CScriptVector& vector, const ArgumentList& arguments) {
    if (!vector.Resize(arguments[0].GetInt())) throw CException_Operate("");
    // The size is read after the resize, so the script receives the new count.
    SetMethodResult(result, MakeIntVariant(vector.GetSize()));
  }
  static void VectorPushBack(CVariant& result, CScriptVector& vector,
                             const ArgumentList& arguments) {
    vector.PushBack(arguments[0]);
    SetMethodResult(result, MakeVoidValue());
  }
  static void VectorClear(CVariant& result, CScriptVector& vector, const ArgumentList&) {
    vector.Clear();
    SetMethodResult(result, MakeVoidValue());
  }

  // Each entry joins a script name, the signature check that gives the result type, the body, and
  // the side-effect flag. The names are what scripts write, so changing one, "erace" included,
  // breaks the scripts that use it.
  static const CNativeFunctionTable& ListTable() {
    static const CValueMethodEntry<CScriptList> kEntries[] = {
        {"size", NoKindsToInt, ListSize, false},
        {"push_front", ElementToVoid, ListPushFront, false},
        {"push_back", ElementToVoid, ListPushBack, false},
        {"pop_front", NoKindsToVoid, ListPopFront, false},
        {"pop_back", NoTypesToVoid, ListPopBack, false},
        {"at", IntToElement, ListAt, false},
        {"front", NoKindsToElement, ListFront, false},
        {"back", NoKindsToElement, ListBack, false},
        {"erace", IntToVoid, ListErase, false},
        {"clear", NoKindsToVoid, ListClear, false},
    };
    // Both statics live for the whole run and are shared by all lists. FillOnce is reached on
    // every call, so callers need no separate setup step.
    static CNativeFunctionTable table;
    return FillOnce(table, kEntries);
  }

  // "at", "erace" and "IsExist" take a key, while "key" and "value" take an int position. The
  // signature named in each entry must agree with how its body reads the argument.
  static const CNativeFunctionTable& MapTable() {
    static const CValueMethodEntry<CScriptMap> kEntries[] = {
        {"size", NoTypesToInt, MapSize, false},    {"insert", KeyValueToVoid, MapInsert, false},
        {"at", KeyToValue, MapAt, false},          {"key", IntToElement, MapKey, false},
        {"value", IntToValue, MapValue, false},    {"erace", ElementToVoid, MapErase, false},
        {"clear", NoTypesToVoid, MapClear, false}, {"IsExist", ElementToBool, MapIsExist, false},
    };
    static CNativeFunctionTable table;
    return FillOnce(table, kEntries);
  }

  // "insert" and "IsExist" take an element; "at" and "erace" take an int position.
  static const CNativeFunctionTable& SetTable() {
    static const CValueMethodEntry<CScriptSet> kEntries[] = {
        {"size", NoTypesToInt, SetSize, false},    {"insert", ElementToVoid, SetInsert, false},
        {"at", IntToElement, SetAt, false},        {"erace", IntToVoid, SetErase, false},
        {"clear", NoKindsToVoid, SetClear, false}, {"IsExist", ElementToBool, SetIsExist, false},
    };
    static CNativeFunctionTable table;
    return FillOnce(table, kEntries);
  }

  static const CNativeFunctionTable& VectorTable() {
    static const CValueMethodEntry<CScriptVector> kEntries[] = {
        {"size", NoKindsToInt, VectorSize, false},
        {"resize", IntToVoid, VectorResize, false},
        {"push_back", ElementToVoid, VectorPushBack, false},
        {"clear", NoKindsToVoid, VectorClear, false},
    };
    static CNativeFunctionTable table;
    return FillOnce(table, kEntries);
  }
};

// Passes this to the table, so the bodies work on the container itself and changes such as
// "push_back" stay in it.
CVariant& CScriptList::CallMethod(CVariant& result, const CFunctionCall& call) {
  return CContainerMethods::ListTable().Call(result, this, call);
}
// Static because the resolver has just the type, not a container. objectType supplies T: on a list
// of int, "push_back" requires an int argument and gives void, and "front" gives int.
CScriptType& CScriptList::GetMethodResultType(CScriptType& result, const std::string& name,
                                              const std::vector<CScriptType>& argumentTypes,
                                              const CScriptType& objectType) {
  return CContainerMethods::ListTable().GetResultType(result, name, argumentTypes, &objectType);
}

CVariant& CScriptMap::CallMethod(CVariant& result, const CFunctionCall& call) {
  return CContainerMethods::MapTable().Call(result, this, call);
}
// Here objectType carries both K and V. For a map from string to int, "key" resolves to string,
// while "value" and "at" resolve to int.
CScriptType& CScriptMap::GetMethodResultType(CScriptType& result, const std::string& name,
                                             const std::vector<CScriptType>& argumentTypes,
                                             const CScriptType& objectType) {
  return CContainerMethods::MapTable().GetResultType(result, name, argumentTypes, &objectType);
}

CVariant& CScriptSet::CallMethod(CVariant& result, const CFunctionCall& call) {
  return CContainerMethods::SetTable().Call(result, this, call);
}
// For a set of string, "at" takes an int and resolves to string, and "IsExist" takes a string and
// resolves to bool.
CScriptType& CScriptSet::GetMethodResultType(CScriptType& result, const std::string& name,
                                             const std::vector<CScriptType>& argumentTypes,
                                             const CScriptType& objectType) {
  return CContainerMethods::SetTable().GetResultType(result, name, argumentTypes, &objectType);
}

CVariant& CScriptVector::CallMethod(CVariant& result, const CFunctionCall& call) {
  return CContainerMethods::VectorTable().Call(result, this, call);
}
// Only "push_back" consults the element type; the results of the other vector methods do not
// depend on it.
CScriptType& CScriptVector::GetMethodResultType(CScriptType& result, const std::string& name,
                                                const std::vector<CScriptType>& argumentTypes,
                                                const CScriptType& objectType) {
  return CContainerMethods::VectorTable().GetResultType(result, name, argumentTypes, &objectType);
}
