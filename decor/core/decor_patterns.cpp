// Operations on path patterns: a pattern is expanded one level at a time into the first-level
// names it reaches and what remains to resolve below each, and every operation visits the
// decors so named.

#include <algorithm>
#include <set>

#include "decor/core/action.h"
#include "decor/core/decor.h"
#include "decor/core/decor_path.h"
#include "foundation/sjis_string.h"

namespace {

bool HasWildcard(const std::string& component) { return FindCharSjis(component, '*') >= 0; }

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
    for (const auto& entry : m_children) {
      if (MatchWildcard(first, entry.first)) out[entry.first] = rest;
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
    for (const auto& entry : m_children) {
      if (MatchWildcard(first, entry.first)) rests[entry.first].insert(rest);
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
    CDecor* target = nullptr;
    if (name.empty() || name == ".") {
      target = this;
    } else if (name == "..") {
      target = m_parent;
    } else {
      target = GetChild(name);
    }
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
  VisitTargets(pattern, apply);
  return longest;
}

bool CDecor::IsActionRunningOn(const std::string& pattern, int channel) {
  auto apply = [channel](CDecor& target) { return target.IsActionRunning(channel); };
  return VisitTargets(pattern, apply);
}

bool CDecor::ExistsPath(const std::string& pattern) {
  auto apply = [](CDecor&) { return true; };
  return VisitTargets(pattern, apply);
}
