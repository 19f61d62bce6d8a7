/*
 * Builds a map from speaker key to name and channel number out of the definition file, then
 * answers lookups from it. Load starts from an empty map and checks a line's key and channel
 * before adding its entry, so a rejected line leaves no half-filled entry. Find does not add keys,
 * unlike GetOrAdd.
 */
#include "game/data/voice_table.h"

#include <cstring>

#include "foundation/file_path.h"
#include "game/data/definition_lines.h"
#include "script/values/script_errors.h"

namespace {

constexpr int kVoiceTableSourceFileId = 50060;
constexpr int kLineCannotReadTable = 36;
constexpr int kVoiceTableItemLines[] = {55, 56, 57, 58, 59};
constexpr int kLineDuplicateKey = 65;
constexpr int kLineNotADigit = 74;
constexpr int kLineNotAVoiceChannel = 79;

constexpr const char* kChannelPrefix = "VOICE";

}  // namespace

void CVoiceTable::Load(const CFilePath& path) {
  Clear();
  ReadDefinitionLines(path, {kVoiceTableSourceFileId, kLineCannotReadTable, kVoiceTableItemLines},
                      [this](const std::vector<std::string>& fields) {
                        const std::string& key = fields[0];
                        const std::string& channel = fields[2];
                        if (m_entries.count(key) != 0)
                          RaiseScriptInternalError(kVoiceTableSourceFileId, kLineDuplicateKey);
                        const size_t prefix = std::strlen(kChannelPrefix);
                        // A channel shorter than the prefix, such as "VO", compares unequal and is
                        // refused here, so the loop below can start at the prefix's end.
                        if (channel.compare(0, prefix, kChannelPrefix) != 0)
                          RaiseScriptInternalError(kVoiceTableSourceFileId, kLineNotAVoiceChannel);
                        // Leading zeros are allowed; the number is kept, not used, so a long run
                        // only wraps.
                        unsigned number = 0;
                        for (size_t i = prefix; i < channel.size(); ++i) {
                          if (channel[i] < '0' || channel[i] > '9')
                            RaiseScriptInternalError(kVoiceTableSourceFileId, kLineNotADigit);
                          // For "VOICE012" the number goes 0, 1, 12; a bare "VOICE" skips the loop
                          // and gives 0.
                          number = number * 10 + static_cast<unsigned>(channel[i] - '0');
                        }
                        CVoiceEntry& entry = GetOrAdd(key);
                        entry.name = fields[1];
                        entry.channel = static_cast<int>(number);
                      });
}

const CVoiceEntry* CVoiceTable::Find(const std::string& key) const {
  const auto found = m_entries.find(key);
  // The pointer leads into the map: adding other keys leaves it valid, Clear or a new Load does
  // not.
  return found != m_entries.end() ? &found->second : nullptr;
}

CVoiceTable& VoiceTable() {
  static CVoiceTable* table = new CVoiceTable;  // lives until the process ends
  return *table;
}
