/*
 * Maps each lower-case file name to one counted entry, so decors naming the same file share one
 * set of tables. Acquire raises the count and Release lowers it by the same path; Purge later
 * deletes the entries that have reached zero.
 */
#include "decor/library/animation/animation_registry.h"

#include "script/values/script_errors.h"

namespace {

constexpr int kRegistryFileId = 20718;
constexpr int kLineReleaseUnused = 40;

}  // namespace

CAnimationDefinition* CAnimationRegistry::Acquire(const CFilePath& path) {
  const std::string& key = path.GetLowerName();
  const auto found = m_entries.find(key);
  if (found != m_entries.end()) {
    ++found->second->users;
    return &found->second->definition;
  }
  auto entry = std::make_unique<CEntry>();
  entry->users = 1;
  // Loading comes before the insert, so an exception here destroys just the local entry.
  entry->definition.Load(path);
  // Still valid after the move below: the entry stays at its heap address and only its owner
  // changes.
  CAnimationDefinition* definition = &entry->definition;
  m_entries.emplace(key, std::move(entry));
  return definition;
}

void CAnimationRegistry::Release(const CFilePath& path) {
  const auto found = m_entries.find(path.GetLowerName());
  if (found == m_entries.end() || found->second->users <= 0) {
    RaiseScriptInternalError(kRegistryFileId, kLineReleaseUnused);
  }
  --found->second->users;
}

void CAnimationRegistry::Purge() {
  std::erase_if(m_entries, [](const auto& entry) { return entry.second->users == 0; });
}

int CAnimationRegistry::GetUserCount(const CFilePath& path) const {
  const auto found = m_entries.find(path.GetLowerName());
  return found == m_entries.end() ? -1 : found->second->users;
}

CAnimationRegistry& GetAnimationRegistry() {
  static CAnimationRegistry registry;
  return registry;
}
