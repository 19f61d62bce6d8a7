// Operations on path patterns: a pattern is expanded one level at a time into the first-level
// names it reaches and what remains to resolve below each, and every operation visits the
// decors so named.

#include <algorithm>
#include <memory>
#include <set>
#include <string_view>
#include <vector>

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

// The target a child's entry stands for: the child, except that "." and ".." keep their meaning
// even where a child bears them.
CDecor* EntryTarget(CDecor& decor, const std::string& name, CDecor* child) {
  const bool dots = name.size() <= 2 && (name == "." || name == "..");
  return dots ? NameTarget(decor, name) : child;
}

// The targets of a query, which changes no decor's children: a single path is resolved level by
// level straight from the children, in name order as VisitTargets does, without copying the
// names a wildcard matches (a wait polls this every frame). A list of paths, and the empty
// pattern, go to general (decor, pattern). The walk reads the path once, through views of it,
// and keeps the levels where a wildcard branches in a list of its own rather than on the stack.
template <class Apply, class General>
bool QueryTargets(CDecor& decor, const std::string& pattern, Apply& apply, General& general) {
  if (pattern.empty() || FindCharSjis(pattern, ',') >= 0) return general(decor, pattern);
  // A level where a wildcard branches: the component, the rest below each match and the next
  // child to try.
  struct CBranch {
    CDecor* decor;
    std::string component;
    std::string_view rest;
    size_t next;
  };
  std::vector<CBranch> branches;
  CDecor* at = &decor;
  std::string_view path = pattern;
  for (;;) {
    if (at != nullptr) {
      // Down the path while its components name one decor each.
      std::string_view first, rest;
      SplitDecorPath(path, first, rest);
      if (DecorNameHasWildcard(first)) {
        branches.push_back({at, std::string(first), rest, 0});
        at = nullptr;
        continue;
      }
      CDecor* target = NameTarget(*at, std::string(first));
      if (target != nullptr && rest.empty()) {
        if (apply(*target)) return true;
        target = nullptr;
      }
      at = target;
      path = rest;
      continue;
    }
    if (branches.empty()) return false;
    // The innermost branch's matches in name order: each is the target where the path ends
    // there, and the next match with a rest below it is where the walk goes down again.
    CBranch& branch = branches.back();
    const CWildcardPattern matcher(branch.component);
    const std::vector<CDecor::CChildEntry>& children = branch.decor->GetChildList();
    while (at == nullptr && branch.next < children.size()) {
      const CDecor::CChildEntry& entry = children[branch.next++];
      const std::string& name = entry.place->first;
      if (!matcher.Matches(name)) continue;
      CDecor* target = EntryTarget(*branch.decor, name, entry.child);
      if (target == nullptr) continue;
      if (!branch.rest.empty()) {
        at = target;
        path = branch.rest;
      } else if (apply(*target)) {
        return true;
      }
    }
    if (at == nullptr) branches.pop_back();
  }
}

// A level of a pattern's walk that names several targets: the decor, the first-level names it
// expanded to, each with what remains to resolve below it, and the next name to visit.
struct CTargetLevel {
  struct CEntry {
    std::string name;
    // The rest a list's expansion joined, held here; a single path's rest views the text below
    // (the walk's copy of the pattern, or the rest a lower level holds).
    std::string ownRest;
    std::string_view rest;
    bool own;
  };
  CDecor* decor;
  std::vector<CEntry> entries;
  size_t next = 0;
};

// The levels of a walk, the innermost last, each in a place of its own, so that the rests a level
// holds stay where they are while levels are added above it. A path without wildcards or commas
// makes none.
using CTargetLevels = std::vector<std::unique_ptr<CTargetLevel>>;

// Starts resolving path below decor: a list (when it may be one) is expanded into a level of its
// own; a single path goes down while its components name one decor each, applying apply to the
// decor it ends at, and leaves a level where a wildcard branches. Answers true when apply did.
template <class Apply>
bool EnterTargets(CDecor& decor, std::string_view path, bool mayBeList, CTargetLevels& levels,
                  Apply& apply) {
  if (mayBeList && IsDecorPathList(path)) {
    std::map<std::string, std::string> expanded;
    decor.ExpandPattern(std::string(path), expanded);
    CTargetLevel& level =
        *levels.emplace_back(std::make_unique<CTargetLevel>(CTargetLevel{&decor, {}, 0}));
    level.entries.reserve(expanded.size());
    for (auto& [name, rest] : expanded) {
      level.entries.push_back({name, std::move(rest), std::string_view(), true});
    }
    return false;
  }
  CDecor* at = &decor;
  for (;;) {
    std::string_view first, rest;
    SplitDecorPath(path, first, rest);
    if (DecorNameHasWildcard(first)) {
      const std::string component(first);
      const CWildcardPattern matcher(component);
      CTargetLevel& level =
          *levels.emplace_back(std::make_unique<CTargetLevel>(CTargetLevel{at, {}, 0}));
      for (const auto& [name, child] : at->GetChildren()) {
        if (matcher.Matches(name)) level.entries.push_back({name, std::string(), rest, false});
      }
      return false;
    }
    at = NameTarget(*at, std::string(first));
    if (at == nullptr) return false;
    if (rest.empty()) return apply(*at);
    path = rest;
  }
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
  // The walk's own copy: an apply may change the text the caller named the targets with. The
  // walk keeps its levels on the heap, so that a deep path costs no stack, and reads each byte of
  // a single path once.
  const std::string text = pattern;
  CTargetLevels levels;
  if (EnterTargets(*this, text, true, levels, apply)) return true;
  while (!levels.empty()) {
    CTargetLevel& level = *levels.back();
    if (level.next == level.entries.size()) {
      levels.pop_back();
      continue;
    }
    const CTargetLevel::CEntry& entry = level.entries[level.next++];
    // Looked up only now: the applies before may have changed the children.
    CDecor* target = NameTarget(*level.decor, entry.name);
    if (target == nullptr) continue;
    const std::string_view rest = entry.own ? std::string_view(entry.ownRest) : entry.rest;
    if (rest.empty() ? apply(*target) : EnterTargets(*target, rest, entry.own, levels, apply))
      return true;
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
