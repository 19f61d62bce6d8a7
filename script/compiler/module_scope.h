#pragma once
// Compiled script files. A module holds the routines and variables of its file's global scope,
// its classes and its structs; each of those is a module scope: named routines that script
// threads run (motions, methods, constructors), named functions that expressions call, and
// variables (the module's globals, a class's or struct's members).

#include <map>
#include <memory>
#include <string>

#include "script/compiler/code_block.h"
#include "script/values/expression_node_arena.h"
#include "script/values/name_order.h"
#include "script/values/struct_declaration.h"
#include "script/values/variable.h"

// Scopes made with new come from the arena of the module being compiled (CArenaAllocated).
class CModuleScope : public CStructDeclaration, public CArenaAllocated {
 public:
  // Ordered as std::string orders, compared in line (see name_order.h); the nodes of a module's
  // maps come from its arena while it compiles.
  using Routines =
      std::map<std::string, std::unique_ptr<CCodeBlock>, CNameOrder,
               CArenaAllocator<std::pair<const std::string, std::unique_ptr<CCodeBlock>>>>;

  CModuleScope() = default;
  CModuleScope(const CModuleScope&) = delete;
  ~CModuleScope() override = default;
  // Replaces this scope's routines with copies of other's and assigns its variables (struct
  // inheritance). Assigning a scope to itself changes nothing.
  CModuleScope& operator=(const CModuleScope& other);

  // Deletes every routine and variable.
  void ClearAll();

  bool HasMethod(const std::string& name) const { return m_methods.count(name) != 0; }
  // Stores the block under the name, replacing (and deleting) any block of that name; returns it.
  CCodeBlock* SetMethod(const std::string& name, std::unique_ptr<CCodeBlock> block);
  // Null when absent.
  CCodeBlock* GetMethod(const std::string& name) const;
  // The method of that name; an unknown name is an internal error.
  const CCodeBlock& GetRequiredMethod(const std::string& name) const;
  CCodeBlock* SetFunction(const std::string& name, std::unique_ptr<CCodeBlock> block);
  CCodeBlock* FindFunction(const std::string& name);
  const CCodeBlock* FindFunction(const std::string& name) const override;
  // The entry at the position of the method, or null at or past its end. An unknown method is an
  // internal error, as is a negative position.
  const CCodeBlockEntry* GetMethodInstruction(const std::string& method, int position) const;

  const Routines& GetMethods() const { return m_methods; }
  const Routines& GetFunctions() const { return m_functions; }
  CVariableMap& GetVariables() { return m_variables; }
  const CVariableMap& GetVariables() const { return m_variables; }
  const CVariableMap& GetMemberDeclarations() const override { return m_variables; }

 private:
  Routines m_methods;
  Routines m_functions;
  // The function found last, as expressions (a recursion, a loop) call one function repeatedly:
  // its entry in m_functions, or null. Entries stay in place until ClearAll, which forgets it.
  mutable const Routines::value_type* m_lastFunction = nullptr;
  CVariableMap m_variables;
};

// The scope of a struct: members and functions, no methods.
class CStructScope : public CModuleScope {
 public:
  using CModuleScope::operator=;
};

class CScriptModule {
 public:
  static constexpr int kDefaultVersion = 100;
  // Ordered and allocated as the routines of a scope are.
  template <class Scope>
  using ScopesByName =
      std::map<std::string, std::unique_ptr<Scope>, CNameOrder,
               CArenaAllocator<std::pair<const std::string, std::unique_ptr<Scope>>>>;

  CScriptModule() = default;
  CScriptModule(const CScriptModule&) = delete;
  CScriptModule& operator=(const CScriptModule&) = delete;
  virtual ~CScriptModule() = default;

  int GetVersion() const { return m_version; }
  void SetVersion(int version) { m_version = version; }

  // Motions, global functions and global variables.
  CModuleScope& GetGlobalScope() { return m_globalScope; }
  const CModuleScope& GetGlobalScope() const { return m_globalScope; }

  // Stores the scope under the name (replacing one of that name); returns it.
  CModuleScope* AddClass(const std::string& name, std::unique_ptr<CModuleScope> scope);
  CModuleScope* FindClass(const std::string& name) const;
  CStructScope* AddStruct(const std::string& name, std::unique_ptr<CStructScope> scope);
  CStructScope* FindStruct(const std::string& name) const;

  const ScopesByName<CModuleScope>& GetClasses() const { return m_classes; }
  const ScopesByName<CStructScope>& GetStructs() const { return m_structs; }

  // Where the module's expression nodes come from while it compiles; its memory goes with the
  // module (or with the last node kept past it).
  const CExprNodeArenaRef& GetNodeArena() const { return m_nodeArena; }

 private:
  // First, so that it goes last, after every scope that holds nodes.
  CExprNodeArenaRef m_nodeArena = CExprNodeArenaRef::Make();
  int m_version = kDefaultVersion;
  CModuleScope m_globalScope;
  ScopesByName<CModuleScope> m_classes;
  ScopesByName<CStructScope> m_structs;
};
