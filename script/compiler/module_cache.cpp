/*
 * Shares compiled modules between module tables through one process-wide cache. A table looks in
 * its own entries first, then in the cache, and compiles only when both miss; a shared entry
 * stands for one counted reference, which Drop gives back. Releasing never deletes a module: that
 * is left to DropUnreferenced, Clear or the cache's destruction.
 */
#include "script/compiler/module_cache.h"

#include "script/compiler/call_by_name.h"
#include "script/compiler/script_compiler.h"
#include "script/values/script_errors.h"
#include "script/values/script_interfaces.h"

namespace {

// Source-file ids of the cache's and the table's internal errors, and their lines.
constexpr int kCacheFileId = 20497;
constexpr int kLineReferencedAtExit = 22;
constexpr int kLineAddTwice = 59;
constexpr int kLineReleaseUnknown = 90;
constexpr int kLineReleaseBelowZero = 96;
constexpr int kTableFileId = 20499;
constexpr int kLineRecordMissing = 143;

// Stamps of module tables: every table and every change of one takes the next number.
unsigned g_lastTableStamp = 0;

}  // namespace

std::string GetModuleKey(const CFilePath& file) { return NormalizePath(file.GetLowerName()); }

CModuleCache::~CModuleCache() = default;

void CModuleCache::Add(const std::string& key, std::unique_ptr<CScriptModule> module) {
  // The lookup creates the entry when the key is new, so a filled module pointer is what marks a
  // duplicate. The single reference belongs to the caller, who must release it.
  CEntry& entry = m_entries[key];
  if (entry.module) RaiseScriptInternalError(kCacheFileId, kLineAddTwice);
  entry.references = 1;
  entry.module = std::move(module);
}

CScriptModule* CModuleCache::Find(const std::string& key) {
  const auto found = m_entries.find(key);
  if (found == m_entries.end()) return nullptr;
  // Each successful lookup needs its own Release: one table adding and another finding gives 2,
  // and the module stays cached after both let go and the count is 0.
  ++found->second.references;
  return found->second.module.get();
}

void CModuleCache::Release(const std::string& key) {
  const auto found = m_entries.find(key);
  if (found == m_entries.end()) RaiseScriptInternalError(kCacheFileId, kLineReleaseUnknown);
  if (found->second.references <= 0) RaiseScriptInternalError(kCacheFileId, kLineReleaseBelowZero);
  --found->second.references;
}

int CModuleCache::GetReferenceCount(const std::string& key) const {
  const auto found = m_entries.find(key);
  return found != m_entries.end() ? found->second.references : -1;
}

void CModuleCache::DropUnreferenced() {
  std::erase_if(m_entries, [](const auto& entry) { return entry.second.references == 0; });
}

void CModuleCache::Clear() {
  // All counts are checked before anything is erased, so an error leaves no module half removed.
  for (const auto& entry : m_entries) {
    if (entry.second.references != 0) RaiseScriptInternalError(kCacheFileId, kLineReferencedAtExit);
  }
  m_entries.clear();
}

CModuleCache& GetModuleCache() {
  static CModuleCache cache;
  return cache;
}

// Clearing the pointer makes a second Drop of the same entry harmless, and entries that never
// received a module are skipped.
void CModuleTable::Drop(const std::string& key, CEntry& entry) {
  if (entry.module == nullptr) return;
  if (entry.shared) {
    GetModuleCache().Release(key);
  } else {
    delete entry.module;
  }
  entry.module = nullptr;
}

CModuleTable::CModuleTable() : m_stamp(++g_lastTableStamp) {}

void CModuleTable::Clear() {
  for (auto& [key, entry] : m_entries) Drop(key, entry);
  m_entries.clear();
  // Numbers come from one counter for all tables: with tables stamped 1 and 2, clearing the first
  // gives it 3, a value no table had before.
  m_stamp = ++g_lastTableStamp;
}

CScriptModule* CModuleTable::Find(const CFilePath& file) const {
  const auto found = m_entries.find(GetModuleKey(file));
  return found != m_entries.end() ? found->second.module : nullptr;
}

void CModuleTable::Insert(const CFilePath& file, std::unique_ptr<CScriptModule> module,
                          bool shared) {
  const std::string key = GetModuleKey(file);
  CEntry& entry = m_entries[key];
  // The earlier module must go back while entry.shared still describes it; setting the new flag
  // first could delete a module the cache owns.
  Drop(key, entry);
  m_stamp = ++g_lastTableStamp;
  entry.shared = shared;
  entry.module = module.get();
  if (shared) {
    GetModuleCache().Add(key, std::move(module));
  } else {
    module.release();
  }
}

CScriptModule* CModuleTable::GetModule(const CFilePath& file) {
  const std::string key = GetModuleKey(file);
  // If compilation throws, this record stays with a null module, so Find still returns null and
  // the next request tries again.
  m_entries.try_emplace(key);
  const auto found = m_entries.find(key);
  if (found == m_entries.end()) RaiseScriptInternalError(kTableFileId, kLineRecordMissing);
  CEntry& entry = found->second;
  if (entry.module != nullptr) return entry.module;

  CScriptModule* module = GetModuleCache().Find(key);
  if (module == nullptr) {
    // The module enters the cache only after CompileModule returns; until then the local pointer
    // owns it and frees it on an exception. The key is the path alone, so later tables receive the
    // module built with this host's lookups and mode.
    auto compiled = std::make_unique<CScriptModule>();
    CVariableLookup* variables = m_host != nullptr ? m_host->GetVariableLookup() : nullptr;
    CFunctionLookup* functions = m_host != nullptr ? m_host->GetFunctionLookup() : nullptr;
    MakeScriptCompiler(variables, functions,
                       variables != nullptr ? variables->GetCompilerMode() : 0)
        ->CompileModule(file, *compiled, false);
    module = compiled.get();
    GetModuleCache().Add(key, std::move(compiled));
  }
  // Both ways here hold one reference, from Find or from Add, which the shared flag makes Drop
  // return. The stamp stays as it is because filling an empty entry takes no module away.
  entry.shared = true;
  entry.module = module;
  return module;
}

const CCodeBlockEntry* CModuleTable::GetInstruction(const CFilePath& file,
                                                    const std::string& routine, int position) {
  return GetModule(file)->GetGlobalScope().GetMethodInstruction(routine, position);
}
