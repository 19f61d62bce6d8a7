#pragma once
// The system functions: the 26 built-in functions through which stage scripts reach the engine's
// settings (volumes, screen mode), the pointer, the keyboard and the decor tree. A stage passes
// itself (its execution context) as the call's object; the decor queries start from its root
// decor. Argument kinds are checked when the expression compiles.
//
// Fatal errors ("Internal Error", source-file id 20529): SetConfig_ScreenMode with an unknown
// name, GetDecorGlobalX/Y of a path that names no decor, IsKeyDown with a name the key table
// does not hold (names are case-sensitive). Everything else answers a neutral value instead.

#include <map>
#include <string>

class CNativeFunctionTable;

// Enters the 26 functions, in their order, into a table (a game stage's table puts its own in
// front of them).
void AddSystemFunctions(CNativeFunctionTable& table);
// The process-wide table of the 26, filled on first use; the application hands it to stages.
const CNativeFunctionTable& SystemFunctions();

// The key names scripts use ("Enter", "Left", "A", "NumPad0", "F12", ...; 95 of them) and their
// virtual-key codes.
const std::map<std::string, int>& KeyNameTable();
