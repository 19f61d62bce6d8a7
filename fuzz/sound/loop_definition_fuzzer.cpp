// Feeds outside text to the reader of loop definitions (the quoted sound file name, then
// "point, target" pairs, lines ending in CR LF). Every input must end in a definition or a fatal
// box (an exception on the headless platform). A definition that is read must hold offsets of
// zero or more, and, when its name is plain printable ASCII, read back the same from the text
// written out of it.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "foundation/exception.h"
#include "foundation/file_path.h"
#include "platform/headless/headless_platform.h"
#include "sound/sound_object.h"

namespace {

bool IsPlainName(const std::string& name) {
  for (const char c : name) {
    if (c < 0x20 || c > 0x7E) return false;
  }
  return true;
}

std::string WriteDefinition(const std::string& name, const std::vector<SoundLoopPair>& pairs) {
  std::string text = "\"";
  for (const char c : name) {
    if (c == '"' || c == '\\') text += '\\';
    text += c;
  }
  text += "\"\r\n";
  for (const SoundLoopPair& pair : pairs) {
    text += std::to_string(pair.jumpPoint) + ", " + std::to_string(pair.jumpTarget) + "\r\n";
  }
  return text;
}

bool SamePairs(const std::vector<SoundLoopPair>& a, const std::vector<SoundLoopPair>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i].jumpPoint != b[i].jumpPoint || a[i].jumpTarget != b[i].jumpTarget) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 65536) return 0;
  platform::headless::InstallHeadless();
  const std::string text(reinterpret_cast<const char*>(data), size);
  CFilePath path;
  std::vector<SoundLoopPair> pairs;
  try {
    ParseLoopDefinition(text.data(), static_cast<int>(text.size()), path, pairs);
  } catch (const CException&) {
    return 0;  // the fatal report of a malformed definition
  }
  for (const SoundLoopPair& pair : pairs) {
    if (pair.jumpPoint < 0 || pair.jumpTarget < 0) abort();  // digits gave a negative offset
  }
  const std::string name = path.GetRawName();
  if (!IsPlainName(name)) return 0;
  const std::string written = WriteDefinition(name, pairs);
  CFilePath again;
  std::vector<SoundLoopPair> pairsAgain;
  try {
    ParseLoopDefinition(written.data(), static_cast<int>(written.size()), again, pairsAgain);
  } catch (const CException&) {
    abort();  // the written form of a definition was refused
  }
  if (again.GetRawName() != name || !SamePairs(pairs, pairsAgain)) abort();
  return 0;
}
