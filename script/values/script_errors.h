#pragma once
// The two fatal reports of the script layers: a broken internal state ("Internal Error") and a
// script that cannot be understood ("Sintax Error"), each with its fixed Japanese message. Both
// show the fatal box with the source-file id and line and never return.

#include <string>

[[noreturn]] void RaiseScriptInternalError(int fileId, int line);
[[noreturn]] void RaiseScriptSyntaxError(int fileId, int line);
// The same box with a detail (Shift-JIS) on a line of its own after the message: what was refused.
[[noreturn]] void RaiseScriptSyntaxError(int fileId, int line, const std::string& detail);
