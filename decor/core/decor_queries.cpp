/*
 * Answers script questions about decors from one table of rows, each pairing a script name and
 * result kind with a small function, and a single function class runs whichever row it was built
 * with. A call turns the owner's untyped object into the calling decor through the site, then
 * hands that decor and the path to the row's body. The site goes along because the global
 * positions take the file id and line of their error from it.
 */
#include "decor/core/decor_queries.h"

#include <memory>

#include "decor/core/action.h"
#include "decor/core/decor.h"
#include "foundation/math2d.h"
#include "script/values/native_function.h"
#include "script/values/script_errors.h"
#include "script/values/script_interfaces.h"
#include "script/values/script_type.h"
#include "script/values/variant.h"

namespace {

// The cast is unchecked: the pointer must have been a CDecor* when it became void*, since a
// derived class's pointer may hold another address.
CDecor& CallingDecor(void* object) { return *static_cast<CDecor*>(object); }

// With this site a missing decor raises (20084, 154) from GetDecorGlobalX and (20084, 178) from
// GetDecorGlobalY.
constexpr CDecorQuerySite kObjectSite{20084, 154, 178, CallingDecor};
constexpr CDecorQuerySite kSubStageSite{20103, 151, 175, CallingDecor};

// One query: what it answers about the decor the argument names, asked of the calling decor.
using CQueryBody = CVariant (*)(CDecor& caller, const std::string& path,
                                const CDecorQuerySite& site);

CVariant Position(CDecor& caller, const std::string& path, bool vertical) {
  double x = 0.0;
  double y = 0.0;
  // Where the path finds nothing, x and y keep their zeros, which become the answer.
  if (CDecor* decor = caller.FindByPath(path)) decor->GetPosition(x, y);
  return MakeFloatVariant(vertical ? y : x);
}

CVariant Size(CDecor& caller, const std::string& path, bool vertical) {
  int width = 0;
  int height = 0;
  if (CDecor* decor = caller.FindByPath(path)) decor->GetSize(width, height);
  return MakeIntVariant(vertical ? height : width);
}

CVariant GlobalPosition(CDecor& caller, const std::string& path, bool vertical,
                        const CDecorQuerySite& site) {
  CDecor* decor = caller.FindByPath(path);
  // The raise does not return, so the decor is non-null below.
  if (decor == nullptr)
    RaiseScriptInternalError(site.fileId, vertical ? site.globalYLine : site.globalXLine);
  CPoint2 point;
  decor->GetGlobalPosition(point);
  return MakeFloatVariant(vertical ? point.y : point.x);
}

struct CQueryRow {
  const char* name;
  // Must agree with the kind of variant the body makes: CheckSignature reports it without running
  // the body.
  int resultKind;
  CQueryBody body;
};

// The nine queries in the order they are registered.
constexpr CQueryRow kQueries[] = {
    {"IsExistDecor", kKindBool,
     [](CDecor& caller, const std::string& path, const CDecorQuerySite&) {
       // The search stops at the first match; an empty path names the caller itself and so answers
       // true.
       return MakeBoolVariant(caller.ExistsPath(path));
     }},
    {"GetDecorX", kKindFloat,
     [](CDecor& caller, const std::string& path, const CDecorQuerySite&) {
       return Position(caller, path, false);
     }},
    {"GetDecorY", kKindFloat,
     [](CDecor& caller, const std::string& path, const CDecorQuerySite&) {
       return Position(caller, path, true);
     }},
    {"GetDecorW", kKindInt,
     [](CDecor& caller, const std::string& path, const CDecorQuerySite&) {
       return Size(caller, path, false);
     }},
    {"GetDecorH", kKindInt,
     [](CDecor& caller, const std::string& path, const CDecorQuerySite&) {
       return Size(caller, path, true);
     }},
    {"GetDecorGlobalX", kKindFloat,
     [](CDecor& caller, const std::string& path, const CDecorQuerySite& site) {
       return GlobalPosition(caller, path, false, site);
     }},
    {"GetDecorGlobalY", kKindFloat,
     [](CDecor& caller, const std::string& path, const CDecorQuerySite& site) {
       return GlobalPosition(caller, path, true, site);
     }},
    {"GetDecorOpaque", kKindPercent,
     [](CDecor& caller, const std::string& path, const CDecorQuerySite&) {
       CDecor* decor = caller.FindByPath(path);
       // Opacity is scaled to a percentage: 0.5 answers 50.
       return MakePercentVariant(decor != nullptr ? decor->GetOpacity() * 100.0 : 0.0);
     }},
    {"GetRestActionTime", kKindInt,
     [](CDecor& caller, const std::string& path, const CDecorQuerySite&) {
       // The longest time among the matches counts: 200 and 500 answer 500, and no match answers
       // 0.
       return MakeIntVariant(static_cast<int>(caller.GetRestActionTimeOf(path, kChannelAll)));
     }},
};

class CDecorQuery : public CNativeFunction {
 public:
  CDecorQuery(const CQueryRow& row, const CDecorQuerySite& site) : m_row(row), m_site(site) {}

  CScriptType& CheckSignature(CScriptType& result, const std::vector<CScriptType>& argumentTypes,
                              const CScriptType*) const override {
    // Call reads arguments[0] without checking the count, relying on this check.
    CheckFunctionArguments(argumentTypes, {kKindString});
    result = CScriptType(m_row.resultKind);
    return result;
  }
  bool HasSideEffects() const override { return false; }
  CVariant& Call(CVariant& result, void* object,
                 const std::vector<CVariant>& arguments) const override {
    CVariant value = m_row.body(m_site.subject(object), arguments[0].GetString(), m_site);
    // Swapped in last, so result stays untouched until the body has finished reading its path.
    result.Swap(value);
    return result;
  }

 private:
  // A reference is enough because the rows are static constants that outlive the function; the
  // site is copied.
  const CQueryRow& m_row;
  CDecorQuerySite m_site;
};

std::unique_ptr<CNativeFunctionTable> MakeQueries(const CDecorQuerySite& site) {
  auto table = std::make_unique<CNativeFunctionTable>();
  AddDecorQueries(*table, site);
  return table;
}

}  // namespace

void AddDecorQueries(CNativeFunctionTable& table, const CDecorQuerySite& site) {
  // The row must be taken by reference here: a loop copy would leave each query's m_row dangling.
  for (const CQueryRow& row : kQueries)
    table.Register(row.name, std::make_unique<CDecorQuery>(row, site));
}

const CNativeFunctionTable& ObjectDecorQueries() {
  static const std::unique_ptr<CNativeFunctionTable> table = MakeQueries(kObjectSite);
  return *table;
}

const CNativeFunctionTable& SubStageDecorQueries() {
  // Needs a table of its own, since each registered query carries its site.
  static const std::unique_ptr<CNativeFunctionTable> table = MakeQueries(kSubStageSite);
  return *table;
}
