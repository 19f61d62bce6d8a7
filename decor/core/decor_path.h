#pragma once
// The string operations on decor paths and names, and the resolution of a command's target kind
// to a decor. A path is "/"-separated names relative to some decor; names are Shift-JIS bytes.

#include <cstdint>
#include <string>
#include <string_view>

class CDecor;

// Cuts the path at its first "/" (a Shift-JIS trail byte equal to "/" does not count): first is
// the text before it, rest the text after it; without "/" first is the whole path and rest empty.
void SplitDecorPath(const std::string& path, std::string& first, std::string& rest);
// The same cut without copying: first and rest view the path's own bytes. The tree's walks go down
// a path with it, so that a walk reads each byte of its path once however deep the path goes.
void SplitDecorPath(std::string_view path, std::string_view& first, std::string_view& rest);
// Whether a name (or a path's component) holds the wildcard "*", scanned as FindCharSjis does.
bool DecorNameHasWildcard(std::string_view name);
// Whether a pattern is a list of paths: it holds a "," (scanned as FindCharSjis does).
bool IsDecorPathList(std::string_view pattern);
// The bytes the cuts above have read or copied since the program started: what resolving paths
// has cost, which grows with the length of the paths resolved, never with its square.
uint64_t GetDecorPathBytesSplit();

// True when path is prefix itself or lies below it: "a" covers "a" and "a/x", not "ab". An empty
// prefix covers nothing.
bool IsPathPrefix(const std::string& prefix, const std::string& path);

// The decor a target kind names, seen from decor: 1 the decor itself; 2 the root decor of the
// script context found upwards from it (CDecor::FindScriptContext); 3 the root decor of its own
// context; 4 the root decor of its stage. Null where there is no such context or stage. Any
// other kind ends the program with the internal error.
CDecor* ResolveTargetDecor(CDecor* decor, int targetKind);
