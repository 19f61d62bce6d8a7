#pragma once
// A compiled routine (a motion, a class method or constructor, a function): its declared
// parameters, an ordered list of entries addressed by position (from 0), and its result type.
// Each entry pairs an instruction with the path of the decor it acts on.

#include <memory>
#include <span>
#include <string>
#include <vector>

#include "script/compiler/instruction.h"

class CCommandValue;
class CExecutionContext;
class CVariant;

// Source-file id of a code block's internal errors and of the synchronous binding's errors.
inline constexpr int kCodeBlockFileId = 20501;
#include "script/values/expression_node_arena.h"
#include "script/values/expression_nodes.h"
#include "script/values/script_type.h"
#include "script/values/struct_declaration.h"
#include "script/values/variable.h"
#include "script/values/variable_symbols.h"

// One instruction of a code block and its target: the path of the decor the instruction acts
// on, relative to the decor that runs the script ("to" of the decor commands); empty for that
// decor itself.
class CCodeBlockEntry {
 public:
  CCodeBlockEntry(std::string target, std::unique_ptr<CInstructionRoot> instruction)
      : m_target(std::move(target)),
        m_instruction(std::move(instruction)),
        m_category(m_instruction ? m_instruction->GetCategory() : 0),
        m_kind(m_instruction ? m_instruction->GetKind() : 0),
        m_quietForm(QuietFormOf(m_target, m_instruction.get())) {}
  // Keeps the target and clones the instruction.
  CCodeBlockEntry(const CCodeBlockEntry& other);
  CCodeBlockEntry(CCodeBlockEntry&& other) noexcept = default;
  CCodeBlockEntry& operator=(const CCodeBlockEntry&) = delete;
  CCodeBlockEntry& operator=(CCodeBlockEntry&& other) noexcept = default;

  const std::string& GetTarget() const { return m_target; }
  CInstructionRoot* GetInstruction() { return m_instruction.get(); }
  const CInstructionRoot* GetInstruction() const { return m_instruction.get(); }
  // The instruction's category, read once as the entry is made (0 without an instruction): the
  // thread's owner dispatches every entry it runs by it.
  int GetCategory() const { return m_category; }
  // The instruction's kind id, read once as the entry is made (0 without an instruction).
  int GetKind() const { return m_kind; }
  // The instruction's quiet form, read once as the entry is made; kNone for an entry with a
  // target (it runs on decors) or without an instruction.
  EQuietForm GetQuietForm() const { return m_quietForm; }
  bool IsQuiet() const { return m_quietForm != EQuietForm::kNone; }

 private:
  static EQuietForm QuietFormOf(const std::string& target, const CInstructionRoot* instruction) {
    return target.empty() && instruction != nullptr && AreFastFormsEnabled()
               ? instruction->GetQuietForm()
               : EQuietForm::kNone;
  }

  std::string m_target;
  std::unique_ptr<CInstructionRoot> m_instruction;
  int m_category;
  int m_kind;
  EQuietForm m_quietForm;
};

// A block's entries; with a module's other compiled things, in its arena while it compiles.
using CCodeBlockEntries = std::vector<CCodeBlockEntry, CArenaAllocator<CCodeBlockEntry>>;

// A declared parameter: its name and a variable holding the declared type and default value.
struct CCodeBlockParameter {
  std::string name;
  CVariable value;
  // The name's number (InternVariableName), under which calls declare the parameter.
  int symbol = kNoVariableSymbol;
};

// Blocks made with new come from the arena of the module being compiled (CArenaAllocated).
class CCodeBlock : public CFunctionSignature, public CArenaAllocated {
 public:
  // No parameters, no entries, result type void.
  CCodeBlock();
  // Copies parameters and result type, and every entry with its instruction cloned.
  CCodeBlock(const CCodeBlock& other);
  CCodeBlock& operator=(const CCodeBlock&) = delete;
  ~CCodeBlock() override;

  // Deletes every entry and parameter; the result type stays.
  void Clear();

  // Appends an entry with an empty target; the block owns the instruction.
  void Append(std::unique_ptr<CInstructionRoot> instruction);
  // Appends an entry acting on the decor the target path names.
  void AppendLabelled(const std::string& target, std::unique_ptr<CInstructionRoot> instruction);
  void AppendEntry(std::unique_ptr<CCodeBlockEntry> entry);

  int GetInstructionCount() const { return static_cast<int>(m_entries.size()); }
  bool IsEmpty() const { return m_entries.empty(); }
  // The entry at the position, or null at or past the end. A negative position is an internal
  // error.
  CCodeBlockEntry* GetInstruction(int position);
  const CCodeBlockEntry* GetInstruction(int position) const;
  // The entry at a position from 0 below GetInstructionCount(), unchecked: for the loops that run
  // a block and keep their position in range themselves.
  const CCodeBlockEntry& GetEntry(int position) const {
    return m_entries[static_cast<size_t>(position)];
  }
  // The instruction of the last entry, or null when the block is empty.
  const CInstructionRoot* GetLastInstruction() const;
  // Puts a new entry with an empty target holding the instruction in place of the entry at the
  // position (which is deleted). A position out of range is an internal error.
  void ReplaceInstruction(int position, std::unique_ptr<CInstructionRoot> instruction);
  // Deletes the last entry; nothing when the block is empty.
  void RemoveLast();
  // Appends every entry of this block to other, in order, and leaves this block without entries.
  // The entries change owner; parameters and result types stay where they were.
  void MoveInstructionsTo(CCodeBlock& other);
  // Exchanges the block's entries, with the room their storage has, for those of storage. A
  // compiler hands the emptied room of its temporary blocks on this way instead of allocating it
  // again.
  void SwapEntries(CCodeBlockEntries& storage) { m_entries.swap(storage); }

  void AddParameter(const std::string& name, const CVariable& value);
  int GetParameterCount() const { return static_cast<int>(m_parameters.size()); }
  // index < GetParameterCount().
  const CCodeBlockParameter& GetParameter(int index) const {
    return m_parameters[static_cast<size_t>(index)];
  }

  // The name the block is stored under in its scope (Shift-JIS), which error boxes show; empty
  // for a block no scope holds.
  void SetName(const std::string& name) { m_name = name; }
  const std::string& GetName() const { return m_name; }

  void SetResultType(const CScriptType& type) { m_resultType = type; }
  const CScriptType& GetResultType() const { return m_resultType; }

  // The result type of a call with these argument types: as many arguments as parameters, and
  // each argument's type equal to its parameter's unless the parameter is declared variant.
  // Otherwise throws CException_Operate with an empty message. No conversion is considered.
  CScriptType CheckArguments(const std::vector<CScriptType>& argumentTypes) const override;

  // ---- Running a function, binding a method (synchronous_interpreter.cpp) ----

  // Runs the block as a function called inside an expression: the arguments (one per parameter,
  // each of its parameter's type unless that is variant) become the parameters of a fresh frame
  // of the context's variable stack, the instructions run to a return or the end, and the value
  // returned must be of the declared result type (anything for variant, nothing for void).
  // Every failure of the call throws CException_Operate with an empty message. A call that would
  // run deeper than kMaxCallDepth functions inside one another in the context is a fatal
  // "Script Error" naming the block; every kPassesPerEndlessLoopReport instructions of one call
  // the player is asked whether to go on (ReportEndlessLoop).
  static constexpr int kMaxCallDepth = 1000;
  CVariant CallSynchronously(CExecutionContext& context,
                             const std::vector<CVariant>& arguments) const;
  CVariant CallSynchronously(CExecutionContext& context, std::span<const CVariant> arguments) const;
  // The same, taking the argument values over (they are left empty).
  CVariant CallSynchronously(CExecutionContext& context, std::span<CVariant> arguments) const;
  // The same with the value given into result, which must be out of the function's reach (the
  // caller's own temporary); it may hold anything once a failure has thrown. Lookups run the
  // function they find through it, and call sites the function their lookup kept.
  void CallInPlace(CExecutionContext& context, std::span<CVariant> arguments,
                   CVariant& result) const final;
  // The same on plain int arguments; always runs the block.
  bool CallIntsInPlace(CExecutionContext& context, std::span<const int32_t> arguments,
                       CVariant& result) const final;
  // Opens the frame of a routine that the script thread is about to run for the command (a call
  // or an event named like the routine): the parameters with their defaults, then each of the
  // command's parameters stored into the parameter of its name. A name the routine does not
  // declare, or a value of another type than its parameter's, is a fatal internal error whose box
  // names the routine and the parameter. The routine's own instructions close the frame.
  void BindArguments(CExecutionContext& context, const CCommandValue& command) const;

 private:
  // CallSynchronously on arguments that are copied (const CVariant), taken over (CVariant) or
  // plain ints (const int32_t).
  template <typename Argument>
  [[gnu::always_inline]] void RunSynchronously(CExecutionContext& context,
                                               std::span<Argument> arguments,
                                               CVariant& result) const;

  // A parameter declared of that type accepts an argument of this one: variant anything,
  // otherwise an equal type.
  [[gnu::always_inline]] static bool Accepts(const CScriptType& declared, const CScriptType& type) {
    return declared.IsKind(kKindVariant) || declared == type;
  }

  std::string m_name;
  std::vector<CCodeBlockParameter> m_parameters;
  // Entries are held in place: a compiled block never changes, so an entry's address holds as long
  // as its block.
  CCodeBlockEntries m_entries;
  CScriptType m_resultType;
  // Whether every parameter accepts a plain int (declared int or variant), kept as they are added.
  bool m_parametersTakePlainInts = true;
};
