#pragma once
// The fatal reports of the script layers: a broken internal state ("Internal Error"), a script
// that cannot be understood ("Sintax Error") and a script that fails while it is processed
// ("Script Error"), each with its fixed Japanese message. All show the fatal box with the
// source-file id and line and never return.

#include <string>

[[noreturn]] void RaiseScriptInternalError(int fileId, int line);
// The same box with a detail (Shift-JIS) on a line of its own after the message.
[[noreturn]] void RaiseScriptInternalError(int fileId, int line, const std::string& detail);
[[noreturn]] void RaiseScriptSyntaxError(int fileId, int line);
// The same box with a detail (Shift-JIS) on a line of its own after the message: what was refused.
[[noreturn]] void RaiseScriptSyntaxError(int fileId, int line, const std::string& detail);
// "Script Error"; a non-empty detail (Shift-JIS) stands on a line of its own after the message.
[[noreturn]] void RaiseScriptError(int fileId, int line, const std::string& detail);
