#include "decor/core/decor_path.h"

#include "decor/core/decor.h"
#include "foundation/sjis_string.h"
#include "script/values/script_errors.h"
#include "script/values/script_interfaces.h"

namespace {

constexpr int kTargetFileId = 20557;

// What the cuts have read or copied. Paths are cut on the main thread only.
uint64_t g_pathBytesSplit = 0;

// The index of the first single-byte character c in text, or its size; character by character
// from the start, so that a trail byte is never taken for c.
size_t FindSjisByte(std::string_view text, char c) {
  size_t pos = 0;
  while (pos < text.size() && text[pos] != c) {
    pos += IsSjisLeadByte(static_cast<unsigned char>(text[pos])) && pos + 1 < text.size() ? 2 : 1;
  }
  return pos;
}

}  // namespace

void SplitDecorPath(const std::string& path, std::string& first, std::string& rest) {
  g_pathBytesSplit += path.size();
  int slash = FindCharSjis(path, '/');
  if (slash < 0) {
    first = path;
    rest.clear();
    return;
  }
  first = path.substr(0, slash);
  rest = path.substr(slash + 1);
}

void SplitDecorPath(std::string_view path, std::string_view& first, std::string_view& rest) {
  const size_t pos = FindSjisByte(path, '/');
  g_pathBytesSplit += pos;
  first = path.substr(0, pos);
  rest = pos < path.size() ? path.substr(pos + 1) : std::string_view();
}

bool DecorNameHasWildcard(std::string_view name) { return FindSjisByte(name, '*') < name.size(); }

bool IsDecorPathList(std::string_view pattern) {
  return FindSjisByte(pattern, ',') < pattern.size();
}

uint64_t GetDecorPathBytesSplit() { return g_pathBytesSplit; }

bool IsPathPrefix(const std::string& prefix, const std::string& path) {
  if (prefix.empty() || path.compare(0, prefix.size(), prefix) != 0) return false;
  return path.size() == prefix.size() || path[prefix.size()] == '/';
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
