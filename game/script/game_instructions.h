#pragma once
// The game's own instructions (category 28): a game screen runs them at once, with itself as the
// execution context, when its script reaches them. "LogTitle", "LogSentence", "LogVoice" and
// "LogBorder" compile to a log instruction that appends to the live play's message log; "fwait"
// compiles to a wait scaled by the player's ActionWait setting.

#include <memory>
#include <string>

#include "script/compiler/instruction.h"
#include "script/values/expression.h"

class CExecutionContext;

// Kind ids of the game's instructions.
inline constexpr int kKindLogEntry = static_cast<int>(0x80000000u);
inline constexpr int kKindFlexWait = static_cast<int>(0x80000001u);

// The base of the game's instructions: category 28, run with the game screen's context.
class CGameInstruction : public CInstructionRoot {
 public:
  int GetCategory() const final { return kCategoryGame; }
  void Serialize(CSerialStream&) override {}
  virtual void Execute(CExecutionContext& context) const = 0;
};

// Runs a game instruction with the context (what a game screen does with category 28); false for
// an instruction of any other category, which is left alone.
bool RunGameInstruction(const CInstructionRoot& instruction, CExecutionContext& context);

// Appends one entry to the live play's message log: kind 100 a title, 101 a sentence, 103 a
// voiced sentence (with its voice id and an empty voice file), 104 a border.
class CLogInstruction : public CGameInstruction {
 public:
  CLogInstruction(int entryKind, const std::string& text, const std::string& voiceId)
      : m_entryKind(entryKind), m_text(text), m_voiceId(voiceId) {}
  std::unique_ptr<CInstructionRoot> Clone() const override {
    return std::make_unique<CLogInstruction>(*this);
  }
  int GetKind() const override { return kKindLogEntry; }
  void Execute(CExecutionContext& context) const override;

  int GetEntryKind() const { return m_entryKind; }
  const std::string& GetText() const { return m_text; }
  const std::string& GetVoiceId() const { return m_voiceId; }

 private:
  int m_entryKind;
  std::string m_text;
  std::string m_voiceId;
};

// Holds the running script for ActionWait x the int value of the expression, in milliseconds
// (truncated toward zero). Fatal "Internal Error" without a script thread (50005, 17), for an
// expression without a value (20) or with a value that is not an int (22).
class CFlexWaitInstruction : public CGameInstruction {
 public:
  explicit CFlexWaitInstruction(const CExpression& time) : m_time(time) {}
  std::unique_ptr<CInstructionRoot> Clone() const override {
    return std::make_unique<CFlexWaitInstruction>(*this);
  }
  int GetKind() const override { return kKindFlexWait; }
  void Execute(CExecutionContext& context) const override;

 private:
  CExpression m_time;
};
