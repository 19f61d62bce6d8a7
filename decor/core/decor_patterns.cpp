// Operations on path patterns: a pattern is expanded one level at a time into the first-level
// names it reaches and what remains to resolve below each, and every operation visits the
// decors so named.

#include <algorithm>
#include <set>

#include "decor/core/action.h"
#include "decor/core/decor.h"
#include "decor/core/decor_path.h"
#include "foundation/sjis_string.h"
#include "foundation/wildcard.h"

namespace {

bool HasWildcard(const std::string& component) { return FindCharSjis(component, '*') >= 0; }

// The decor a first-level name stands for, seen from decor: "" and "." the decor itself, ".." its
// parent, any other name its child of that name. Null where there is none.
CDecor* NameTarget(CDecor& decor, const std::string& name) {
  if (name.empty() || name == ".") return &decor;
  if (name == "..") return decor.GetParent();
  return decor.GetChild(name);
}

// The targets of a query, which changes no decor's children: a single path is resolved level by
// level straight from the children, in name order as VisitTargets does, without copying the
// names a wildcard matches (a wait polls this every frame). A list of paths, and the empty
// pattern, go to general (decor, pattern).
template <class Apply, class General>
bool QueryTargets(CDecor& decor, const std::string& pattern, Apply& apply, General& general) {
  if (pattern.empty() || FindCharSjis(pattern, ',') >= 0) return general(decor, pattern);
  std::string first, rest;
  SplitDecorPath(pattern, first, rest);
  auto visit = [&](CDecor* target) {
    if (target == nullptr) return false;
    return rest.empty() ? apply(*target) : QueryTargets(*target, rest, apply, general);
  };
  if (!HasWildcard(first)) return visit(NameTarget(decor, first));
  const CWildcardPattern matcher(first);
  for (const CDecor::CChildEntry& entry : decor.GetChildList()) {
    const std::string& name = entry.place->first;
    CDecor* child = entry.child;
    if (!matcher.Matches(name)) continue;
    // "." and ".." keep their meaning even where a child bears them.
    const bool dots = name.size() <= 2 && (name == "." || name == "..");
    if (visit(dots ? NameTarget(decor, name) : child)) return true;
  }
  return false;
}

}  // namespace

void CDecor::ExpandPattern(const std::string& pattern,
                           std::map<std::string, std::string>& out) const {
  out.clear();
  std::string first, rest;
  if (FindCharSjis(pattern, ',') < 0) {
    SplitDecorPath(pattern, first, rest);
    if (!HasWildcard(first)) {
      out[first] = rest;
      return;
    }
    const CWildcardPattern matcher(first);
    for (const auto& entry : m_children) {
      if (matcher.Matches(entry.first)) out[entry.first] = rest;
    }
    return;
  }
  std::vector<std::string> paths;
  SplitString(',', pattern, paths);
  std::map<std::string, std::set<std::string>> rests;
  for (const std::string& path : paths) {
    SplitDecorPath(path, first, rest);
    if (!HasWildcard(first)) {
      rests[first].insert(rest);
      continue;
    }
    const CWildcardPattern matcher(first);
    for (const auto& entry : m_children) {
      if (matcher.Matches(entry.first)) rests[entry.first].insert(rest);
    }
  }
  // An empty rest stays an empty element of the list: "a,a/x" leaves ",x" at a, which names a
  // itself and its child x.
  for (const auto& [name, set] : rests) {
    out[name] = JoinStrings(",", std::vector<std::string>(set.begin(), set.end()));
  }
}

template <class Apply>
bool CDecor::VisitTargets(const std::string& pattern, Apply& apply) {
  if (pattern.empty()) return apply(*this);
  std::map<std::string, std::string> targets;
  ExpandPattern(pattern, targets);
  for (const auto& [name, rest] : targets) {
    CDecor* target = NameTarget(*this, name);
    if (!target) continue;
    if (rest.empty() ? apply(*target) : target->VisitTargets(rest, apply)) return true;
  }
  return false;
}

void CDecor::RunActionOn(const std::string& pattern, CAction& request) {
  auto apply = [&request](CDecor& target) {
    target.RunAction(request);
    return false;
  };
  VisitTargets(pattern, apply);
}

void CDecor::SendMessageTo(const std::string& pattern, const CVariant& message) {
  auto apply = [&message](CDecor& target) {
    target.ReceiveMessage(message);
    return false;
  };
  VisitTargets(pattern, apply);
}

void CDecor::RemoveByPath(const std::string& pattern) {
  auto apply = [](CDecor& target) {
    if (target.m_parent) target.m_parent->RemoveChild(&target);
    return false;
  };
  VisitTargets(pattern, apply);
}

unsigned CDecor::GetRestActionTimeOf(const std::string& pattern, int channel) {
  unsigned longest = 0;
  auto apply = [&longest, channel](CDecor& target) {
    longest = std::max(longest, target.GetRestActionTime(channel));
    return false;
  };
  auto general = [&apply](CDecor& decor, const std::string& rest) {
    return decor.VisitTargets(rest, apply);
  };
  QueryTargets(*this, pattern, apply, general);
  return longest;
}

bool CDecor::IsActionRunningOn(const std::string& pattern, int channel) {
  auto apply = [channel](CDecor& target) { return target.IsActionRunning(channel); };
  auto general = [&apply](CDecor& decor, const std::string& rest) {
    return decor.VisitTargets(rest, apply);
  };
  return QueryTargets(*this, pattern, apply, general);
}

bool CDecor::ExistsPath(const std::string& pattern) {
  auto apply = [](CDecor&) { return true; };
  auto general = [&apply](CDecor& decor, const std::string& rest) {
    return decor.VisitTargets(rest, apply);
  };
  return QueryTargets(*this, pattern, apply, general);
}
