#pragma once
// The test command "Note(v = <value>)". While a CNoteCommand lives, scripts compiled at run time
// (the modules that stages, objects and test scopes load on demand, and commands whose arguments
// became known only at run time) know "Note" besides the engine's commands. Each run of a note
// offers the running context and the value to the innermost live CNoteCommand's sink; a sink
// that does not take it passes it to the one installed before.

#include <functional>
#include <string>

#include "script/compiler/call_by_name.h"

class CExecutionContext;
class CVariant;

namespace velmora_test {

class CNoteCommand {
 public:
  // True when the sink took the note.
  using CSink = std::function<bool(CExecutionContext& context, const CVariant& value)>;

  explicit CNoteCommand(CSink sink);
  ~CNoteCommand();
  CNoteCommand(const CNoteCommand&) = delete;
  CNoteCommand& operator=(const CNoteCommand&) = delete;

  // Offers the note to this command's sink, then to those installed before it.
  void Offer(CExecutionContext& context, const CVariant& value) const;

 private:
  CSink m_sink;
  CNoteCommand* m_outer;
  CRunTimeCompilerFactory m_keptCompilerFactory;
};

// What a note logs of a value: a string as it is, any other value as its text.
std::string NoteText(const CVariant& value);

}  // namespace velmora_test
