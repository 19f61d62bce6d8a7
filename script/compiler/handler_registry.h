#pragma once
// The registries that decide what the first word of a statement line is. Four name statements
// and three name commands; which one the compiler asks depends on the kind of routine it
// compiles. A registry holds a name either as allowed, with the compile handler that reads the
// rest of the line, or as known but not allowed in that kind of routine (a syntax error when
// used there). A name a registry does not hold at all is passed on to the next reading of the
// line.
//
// The engine's registries are data: which names each one allows or forbids. Their handlers are
// bound by name: the decor commands, the sound commands and the statements bind theirs through
// BindCommandHandler and BindStatementHandler (tests bind fakes). An allowed name whose handler
// has not been bound is a syntax error that names it. A game's compiler puts registries of its
// own, with handlers of its own, in front of the engine's.

#include <functional>
#include <map>
#include <string>

#include "script/values/name_order.h"
#include "script/values/script_errors.h"

class CCodeBlock;
class CCommandInterface;
class CScriptCompiler;
class CTokenSource;

// Source-file id of the statement dispatcher's and the registries' errors, and the line of a
// name allowed but bound to no handler (a wait word without a factory is one).
inline constexpr int kCompilerDispatchFileId = 20510;
inline constexpr int kLineUnboundHandler = 268;

// Reads the rest of a statement (the source stands after its word) and appends its instructions.
using CStatementHandler = std::function<void(CScriptCompiler&, CTokenSource&, CCodeBlock&)>;
// Reads a command's arguments (with CScriptCompiler::ParseKeywordParameters) and appends its
// instructions unless the compiler defers the call to run time.
using CCommandHandler = std::function<void(CScriptCompiler&, CCommandInterface&, CCodeBlock&)>;

// Results of a dispatch.
constexpr int kDispatchDone = 0;     // the name's handler ran
constexpr int kDispatchNotHeld = 1;  // the registry does not hold the name; nothing was read

template <class Handler>
class CHandlerRegistry {
 public:
  // The name is allowed; its handler is whatever the cell holds when the name is dispatched.
  // The cell must outlive the registry.
  void Allow(const std::string& name, const Handler* cell) { m_entries[name] = cell; }
  // The name is known but not allowed here.
  void Forbid(const std::string& name) { m_entries[name] = nullptr; }

  bool Holds(const std::string& name) const { return m_entries.count(name) != 0; }
  bool IsAllowed(const std::string& name) const {
    const auto found = m_entries.find(name);
    return found != m_entries.end() && found->second != nullptr;
  }
  int GetSize() const { return static_cast<int>(m_entries.size()); }

  // Runs the handler of name: kDispatchDone, or kDispatchNotHeld when the registry does not hold
  // it. A forbidden name raises the "Sintax Error" (fileId, forbiddenLine); an allowed name
  // without a handler the same box with line unboundLine and the name.
  template <class... Args>
  int Dispatch(const std::string& name, int fileId, int forbiddenLine, int unboundLine,
               CScriptCompiler& compiler, Args&... args) const;

 private:
  // Names compared in line (see name_order.h): a dispatch per statement line compares a few.
  std::map<std::string, const Handler*, CNameOrder> m_entries;
};

// The seven registries of one compiler: statements of motions (1), methods (2), constructors
// (3) and functions (4); commands of motions (1), methods (2) and constructors (3).
struct CCompilerRegistries {
  CHandlerRegistry<CStatementHandler> statements[4];
  CHandlerRegistry<CCommandHandler> commands[3];
};

// The engine's seven registries, filled on first use.
const CCompilerRegistries& GetEngineRegistries();

// Binds the handler of a command or statement word that an engine registry allows, in every
// registry that allows it; returns the handler bound before (empty when none). A name that no
// engine registry allows is an internal error.
CCommandHandler BindCommandHandler(const std::string& name, CCommandHandler handler);
CStatementHandler BindStatementHandler(const std::string& word, CStatementHandler handler);

// ---- Implementation ----

template <class Handler>
template <class... Args>
int CHandlerRegistry<Handler>::Dispatch(const std::string& name, int fileId, int forbiddenLine,
                                        int unboundLine, CScriptCompiler& compiler,
                                        Args&... args) const {
  const auto found = m_entries.find(name);
  if (found == m_entries.end()) return kDispatchNotHeld;
  if (found->second == nullptr) RaiseScriptSyntaxError(fileId, forbiddenLine);
  const Handler& handler = *found->second;
  if (!handler) RaiseScriptSyntaxError(fileId, unboundLine, name);
  handler(compiler, args...);
  return kDispatchDone;
}
