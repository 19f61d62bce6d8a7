#pragma once
// Script files for tests and benchmarks, packed into archives the way the game ships them: each
// folder is one "<folder>.dat" under a temporary base folder, made on first use and removed when
// the program ends.

#include <string>
#include <utility>
#include <vector>

namespace velmora_test {

// File names without folder, and their contents.
using CPackMembers = std::vector<std::pair<std::string, std::string>>;

// The temporary base folder (with a trailing "/").
const std::string& ScriptPackFolder();

// Writes "<folder>.dat" (version 5) with the members, makes the temporary folder the base of
// relative paths, and makes the readers and the module cache forget what they had read. Members
// are compressed where that makes them smaller unless `compress` is false (files the engine
// reads as streams, which take members as stored).
void WriteScriptPack(const std::string& folder, const CPackMembers& members, bool compress = true);

// Makes the temporary folder the base of relative paths and the readers and the module cache
// forget what they had read: after an archive was put into the folder by other means.
void ForgetPackedFiles();

// Puts the archive a build packed for the folder ("<build>/General/Gallery.dat" for
// "General/Gallery") among the packs, as WriteScriptPack would.
void UseBuiltPack(const std::string& buildFolder, const std::string& folder);

// The text with every LF made CR LF (the line ends the engine's readers take).
std::string WithCrLf(const std::string& text);

// A script kept in the source tree (UTF-8, LF line ends) as the build packs it: Shift-JIS with
// CR LF line ends. An unreadable file gives an empty text.
std::string PackedScriptText(const std::string& path);

}  // namespace velmora_test
