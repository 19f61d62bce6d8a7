#include "decor/core/decor_path.h"

#include "decor/core/decor.h"
#include "foundation/sjis_string.h"
#include "script/values/script_errors.h"
#include "script/values/script_interfaces.h"

namespace {

constexpr int kTargetFileId = 20557;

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
