/*
 * Puts script archives into one temporary folder, either built from members in memory or copied
 * from a build, and makes that folder the base directory. Both ways end in ForgetPackedFiles, so
 * that later lookups do not rest on what was remembered before the archive changed.
 * PackedScriptText stands apart and turns a source file into bytes fit for a member.
 */
#include "tests/support/script_packs.h"

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "foundation/file_path.h"
#include "foundation/file_system.h"
#include "foundation/pack_archive.h"
#include "platform/sjis_conversion.h"
#include "script/compiler/module_cache.h"
#include "tests/support/scratch_folders.h"
#include "tools/pack_writer/pack_writer.h"

namespace velmora_test {

// The path ends in a slash, so a name can be appended to it directly.
const std::string& ScriptPackFolder() {
  // Made on first use and removed when the program ends; never destroyed, since what the
  // program's last destructors do may still name it.
  static const std::string* const folder =
      new std::string(test_support::MakeScratchFolder("VelmoraScripts").string() + "/");
  return *folder;
}

void WriteScriptPack(const std::string& folder, const CPackMembers& members, bool compress) {
  CPackWriter writer(5);
  for (const auto& [name, bytes] : members) writer.AddMember(name, bytes, compress);
  const std::string& base = ScriptPackFolder();
  const std::string path = base + folder + ".dat";
  // Make the folders the archive lies in.
  for (size_t slash = path.find('/', base.size()); slash != std::string::npos;
       slash = path.find('/', slash + 1)) {
    // For folder "a/b/c" this makes "a", then "a/b", under the base. The result is ignored because
    // a folder left by an earlier pack makes mkdir fail harmlessly.
    mkdir(path.substr(0, slash).c_str(), 0755);
  }
  const std::string bytes = writer.Build(GetFilePart(folder) + ".dat");
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Closing flushes the bytes to disk before anything can open the archive again.
  file.close();
  ForgetPackedFiles();
}

void UseBuiltPack(const std::string& buildFolder, const std::string& folder) {
  const std::filesystem::path to = std::filesystem::path(ScriptPackFolder()) / (folder + ".dat");
  std::filesystem::create_directories(to.parent_path());
  // The archive has the same relative path on both sides. Without the overwrite option, a second
  // copy of the same pack would throw.
  std::filesystem::copy_file(std::filesystem::path(buildFolder) / (folder + ".dat"), to,
                             std::filesystem::copy_options::overwrite_existing);
  ForgetPackedFiles();
}

void ForgetPackedFiles() {
  // This also makes the folder if no pack has been written yet.
  SetBaseDirectory(ScriptPackFolder());
  CPackArchive::ForgetIndexes();
  ForgetResolvedPaths();
  GetModuleCache().DropUnreferenced();
}

std::string WithCrLf(const std::string& text) {
  std::string out;
  for (char c : text) {
    // Expects bare line feeds: text that already has "\r\n" would come out as "\r\r\n".
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

std::string PackedScriptText(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  std::string lines;
  // Line ends can be widened after the conversion because no second byte of a Shift-JIS character
  // equals a line feed.
  for (char c : platform::ShiftJisFromUtf8(text.str()))
    lines += c == '\n' ? std::string("\r\n") : std::string(1, c);
  return lines;
}

}  // namespace velmora_test
