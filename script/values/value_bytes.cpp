#include "script/values/value_bytes.h"

#include <string>
#include <utility>

#include "script/values/script_errors.h"

namespace {

// Source-file id of the bounds' errors, and the lines that name each bound.
constexpr int kValueBoundsFileId = 20664;
constexpr int kLineTextTooLong = 1177;
constexpr int kLineTooManyElements = 1183;
constexpr int kLineCopyTooLarge = 1189;
constexpr int kLineValuesTooLarge = 1195;

// The deep copy under way on the thread: the values it has counted inside the outermost object's
// elements, and how many of its owned objects are being copied (0 when no copy is under way).
thread_local size_t t_copiedValues = 0;
thread_local int t_openCopies = 0;

// The script's error for a value (what) that is to hold `count` of its units, when that is past
// the bound.
void RequireWithin(size_t count, size_t bound, int line, const char* what, const char* unit) {
  if (count <= bound) return;
  RaiseScriptError(kValueBoundsFileId, line,
                   std::string(what) + " of " + std::to_string(count) + " " + unit +
                       ", more than " + std::to_string(bound));
}

}  // namespace

CScriptValueBounds g_scriptValueBounds;

CScriptValueBounds SetScriptValueBounds(const CScriptValueBounds& bounds) {
  return std::exchange(g_scriptValueBounds, bounds);
}

void RequireTextRoom(size_t bytes) {
  RequireWithin(bytes, g_scriptValueBounds.textBytes, kLineTextTooLong, "string", "bytes");
}

void RequireElementRoom(size_t count) {
  RequireWithin(count, g_scriptValueBounds.elements, kLineTooManyElements, "container", "elements");
}

CDeepCopyCount::CDeepCopyCount(size_t held) {
  const size_t bound = g_scriptValueBounds.nestedValues;
  if (t_openCopies == 0) {
    t_copiedValues = 0;
  } else if (held > bound - t_copiedValues) {
    RaiseScriptError(
        kValueBoundsFileId, kLineCopyTooLarge,
        "copy holding more than " + std::to_string(bound) + " values inside its elements");
  } else {
    t_copiedValues += held;
  }
  ++t_openCopies;
}

CDeepCopyCount::~CDeepCopyCount() { --t_openCopies; }

std::atomic<size_t> g_scriptValueBytes{0};

void RefuseScriptValueBytes(size_t bytes, const char* what) {
  ReleaseScriptValueBytes(bytes);
  RaiseScriptError(kValueBoundsFileId, kLineValuesTooLarge,
                   std::string(what) + " growing by " + std::to_string(bytes) +
                       " bytes, past the " + std::to_string(g_scriptValueBounds.heldBytes) +
                       " bytes all values may hold together");
}
