#pragma once
// The one registry of loaded animation definitions, shared by every animation decor. A file is
// read when the first decor naming it (in any letter case) starts, counted once per user, and
// kept at no users until the shut-down purges it, so a file used by several scenes is read once
// per run.

#include <map>
#include <memory>
#include <string>

#include "decor/library/animation/animation_definition.h"

class CAnimationRegistry {
 public:
  CAnimationRegistry() = default;
  CAnimationRegistry(const CAnimationRegistry&) = delete;
  CAnimationRegistry& operator=(const CAnimationRegistry&) = delete;
  virtual ~CAnimationRegistry() = default;

  // The file's definition with one user more, loaded now when the registry has none (a load
  // that fails leaves no entry; its error is fatal).
  CAnimationDefinition* Acquire(const CFilePath& path);
  // One user fewer; the entry stays at 0. A file without entry or without users is the fatal
  // "Internal Error".
  void Release(const CFilePath& path);
  // Deletes the definitions nobody uses (the shut-down's step).
  void Purge();

  // The users of the file's entry, or -1 without one.
  int GetUserCount(const CFilePath& path) const;
  int GetEntryCount() const { return static_cast<int>(m_entries.size()); }

 private:
  struct CEntry {
    int users = 0;
    CAnimationDefinition definition;
  };
  // Keyed by the file's lower-case absolute name.
  std::map<std::string, std::unique_ptr<CEntry>> m_entries;
};

// The process-wide registry.
CAnimationRegistry& GetAnimationRegistry();
