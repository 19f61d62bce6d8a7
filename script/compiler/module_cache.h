#pragma once
// Compiled modules are shared: the process-wide module cache holds every module compiled in
// this run under its file's key, with a count of the tables that use it, and each script owner
// keeps a module table of the files its scripts run. A file is compiled the first time any
// owner asks for it; modules then stay in the cache until the program ends.

#include <map>
#include <memory>
#include <string>

#include "foundation/file_path.h"
#include "script/compiler/module_scope.h"

class CExecutionContext;

// The key of a script file: its absolute name lower-cased with "." and ".." resolved, so that
// every spelling of one path names one module.
std::string GetModuleKey(const CFilePath& file);

class CModuleCache {
 public:
  CModuleCache() = default;
  CModuleCache(const CModuleCache&) = delete;
  CModuleCache& operator=(const CModuleCache&) = delete;
  // Deletes every module without a word: at program exit the services a report needs may be
  // gone already. The application clears the cache itself before that (Clear).
  virtual ~CModuleCache();

  // Registers the module with one reference. A key already present is an internal error.
  void Add(const std::string& key, std::unique_ptr<CScriptModule> module);
  // The module with one more reference, or null.
  CScriptModule* Find(const std::string& key);
  // Gives one reference back; the module stays. An unknown key or a count already at 0 is an
  // internal error.
  void Release(const std::string& key);

  int GetModuleCount() const { return static_cast<int>(m_entries.size()); }
  // The references held on the key's module; -1 when there is none.
  int GetReferenceCount(const std::string& key) const;
  // Deletes the modules no table uses any longer, so that the next request compiles the file
  // again. For tests and tools that rewrite scripts during one run.
  void DropUnreferenced();
  // Deletes every module, at the end of the program's run. A module some table still
  // references is reported as an internal error first (and everything stays).
  void Clear();

 private:
  struct CEntry {
    int references = 0;
    std::unique_ptr<CScriptModule> module;
  };
  std::map<std::string, CEntry> m_entries;
};

// The one cache of the process.
CModuleCache& GetModuleCache();

class CModuleTable {
 public:
  CModuleTable();
  CModuleTable(const CModuleTable&) = delete;
  CModuleTable& operator=(const CModuleTable&) = delete;
  virtual ~CModuleTable() { Clear(); }

  // The owner's script scope, whose lookups and compiler mode the compiler receives; null
  // compiles without a host (no outside names, mode 0).
  void SetHost(CExecutionContext* host) { m_host = host; }
  CExecutionContext* GetHost() const { return m_host; }

  // Gives back every module: shared ones to the cache, private ones are deleted.
  void Clear();
  // The module registered for the file, or null.
  CScriptModule* Find(const CFilePath& file) const;
  // Registers a module for the file in place of any earlier one (given back as Clear does).
  // Shared: the module is handed to the cache and this table holds one reference; private: the
  // table owns it.
  void Insert(const CFilePath& file, std::unique_ptr<CScriptModule> module, bool shared);
  // The module of the file: this table's, else the cache's, else compiled now (without
  // statement marks) and added to the cache. Compile errors are fatal.
  CScriptModule* GetModule(const CFilePath& file);
  // The entry at the position of a motion of the file's global scope (null at or past its end).
  const CCodeBlockEntry* GetInstruction(const CFilePath& file, const std::string& routine,
                                        int position);
  // Changes whenever a module this table gave out may have gone (Clear, Insert), and differs
  // between tables: a routine resolved under one stamp stays valid while the stamp holds.
  unsigned GetStamp() const { return m_stamp; }
  // Where the stamp lies, for readers that check it later without the table.
  const unsigned* GetStampLocation() const { return &m_stamp; }

 private:
  struct CEntry {
    bool shared = false;
    CScriptModule* module = nullptr;
  };
  // Gives the entry's module back (shared) or deletes it (private).
  static void Drop(const std::string& key, CEntry& entry);

  std::map<std::string, CEntry> m_entries;
  CExecutionContext* m_host = nullptr;
  unsigned m_stamp;
};
