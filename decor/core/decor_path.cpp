#include "decor/core/decor_path.h"

#include "decor/core/decor.h"
#include "foundation/sjis_string.h"
#include "script/values/script_errors.h"
#include "script/values/script_interfaces.h"

namespace {

constexpr int kTargetFileId = 20557;

// The byte length of the unit at pos: 2 for a lead byte with a byte after it, else 1.
size_t UnitLength(const std::string& text, size_t pos) {
  return IsSjisLeadByte(static_cast<unsigned char>(text[pos])) && pos + 1 < text.size() ? 2 : 1;
}

bool SameUnit(const std::string& pattern, size_t p, const std::string& name, size_t n) {
  size_t length = UnitLength(pattern, p);
  return length == UnitLength(name, n) && pattern.compare(p, length, name, n, length) == 0;
}

}  // namespace

void SplitDecorPath(const std::string& path, std::string& first, std::string& rest) {
  int slash = FindCharSjis(path, '/');
  if (slash < 0) {
    first = path;
    rest.clear();
    return;
  }
  first = path.substr(0, slash);
  rest = path.substr(slash + 1);
}

bool IsPathPrefix(const std::string& prefix, const std::string& path) {
  if (prefix.empty() || path.compare(0, prefix.size(), prefix) != 0) return false;
  return path.size() == prefix.size() || path[prefix.size()] == '/';
}

bool MatchWildcard(const std::string& pattern, const std::string& name) {
  if (pattern.empty() || name.empty()) return false;
  if (pattern == "*") return true;
  size_t p = 0;
  size_t n = 0;
  // Where matching resumes after the last "*": the pattern just past it, and the name position
  // that "*" is to swallow up to next.
  size_t starPattern = std::string::npos;
  size_t starName = 0;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      starPattern = ++p;
      starName = n;
    } else if (p < pattern.size() && SameUnit(pattern, p, name, n)) {
      p += UnitLength(pattern, p);
      n += UnitLength(name, n);
    } else if (starPattern != std::string::npos) {
      starName += UnitLength(name, starName);
      p = starPattern;
      n = starName;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

CDecor* ResolveTargetDecor(CDecor* decor, int targetKind) {
  switch (targetKind) {
    case 1: return decor;
    case 2: {
      CExecutionContext* context = decor->FindScriptContext();
      return context ? context->GetRootDecor() : nullptr;
    }
    case 3: {
      CExecutionContext* context = decor->GetContext();
      return context ? context->GetRootDecor() : nullptr;
    }
    case 4: {
      // The stage's root decor is the top of every tree the stage holds.
      if (!decor->GetStage()) return nullptr;
      CDecor* top = decor;
      while (top->GetParent()) top = top->GetParent();
      return top;
    }
    default: RaiseScriptInternalError(kTargetFileId, 213);
  }
}
