#pragma once
// The commands that feed a DynamicText decor: TextAdd hands it markup with a log key, TextClear
// erases its text. Both are appended with their "to" target; every other decor ignores them.

#include <memory>
#include <string>

#include "text/decors/dynamic_text.h"

class CCodeBlock;
class CCommandInterface;
class CScriptCompiler;

// TextAdd's object (kind 50020, category 16): the markup and its log key.
class CTextAddInstruction : public CTextAddParameter {
 public:
  CTextAddInstruction(std::string text, std::string logKey)
      : m_text(std::move(text)), m_logKey(std::move(logKey)) {}
  int GetCategory() const override { return kCategoryTextAdd; }
  int GetKind() const override { return kTextAddParameterKind; }
  void Serialize(CSerialStream&) override {}
  std::unique_ptr<CInstructionRoot> Clone() const override {
    return std::make_unique<CTextAddInstruction>(*this);
  }
  const std::string& GetText() const override { return m_text; }
  const std::string& GetLogKey() const override { return m_logKey; }

 private:
  std::string m_text;
  std::string m_logKey;
};

// TextClear's object (kind 50021, category 16).
class CTextClearInstruction : public CAction {
 public:
  int GetCategory() const override { return kCategoryTextAdd; }
  int GetKind() const override { return kTextClearParameterKind; }
  void Serialize(CSerialStream&) override {}
  std::unique_ptr<CInstructionRoot> Clone() const override {
    return std::make_unique<CTextClearInstruction>(*this);
  }
};

// TextAdd: "to" (decor list), "text" (string, empty), "id" (string, empty).
void CompileTextAddCommand(CScriptCompiler& compiler, CCommandInterface& command,
                           CCodeBlock& block);
// TextClear: "to".
void CompileTextClearCommand(CScriptCompiler& compiler, CCommandInterface& command,
                             CCodeBlock& block);
