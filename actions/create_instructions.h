#pragma once
// The two instructions that put a new decor into the tree (category 2: applied at once to the
// decor the script runs for). CCreateDecorInstruction holds a prototype built when the script
// compiled and attaches a fresh clone of it each time it runs, so one compiled line creates its
// decor any number of times; the prototype itself never enters a tree. CAttachDecorInstruction
// holds a decor prepared ahead of time and hands it over once.
//
// Attaching under a name the target already has, below a missing decor or above the root ends
// the program with the tree's internal error; an existing decor is never replaced.

#include <memory>
#include <string>

#include "decor/core/action.h"

class CDecor;

inline constexpr int kKindCreateDecor = 40000;
inline constexpr int kKindAttachDecor = 40024;

class CCreateDecorInstruction : public CAction {
 public:
  // Takes the prototype. An empty name is an internal error.
  CCreateDecorInstruction(const std::string& name, std::unique_ptr<CDecor> prototype);
  // The same name with its own clone of the prototype.
  CCreateDecorInstruction(const CCreateDecorInstruction& other);
  ~CCreateDecorInstruction() override;

  std::unique_ptr<CInstructionRoot> Clone() const override;
  int GetCategory() const override { return kCategoryApplyAtOnce; }
  int GetKind() const override { return kKindCreateDecor; }
  void Serialize(CSerialStream&) override {}
  // Clones the prototype, attaches the clone under the name below the decor and starts it.
  void Execute(CDecor& decor) override;
  // An attach instruction of a clone of the prototype under prefix + "/" + the name.
  std::unique_ptr<CAction> PrepareCreation(const std::string& prefix, CDecor*& created,
                                           std::string& path) const override;

  const std::string& GetName() const { return m_name; }
  const CDecor& GetPrototype() const { return *m_prototype; }

 private:
  std::unique_ptr<CDecor> m_prototype;
  std::string m_name;
};

class CAttachDecorInstruction : public CAction {
 public:
  // Takes the decor. An empty name is an internal error.
  CAttachDecorInstruction(const std::string& name, std::unique_ptr<CDecor> decor);
  // The same name with a clone of the decor still held, or none.
  CAttachDecorInstruction(const CAttachDecorInstruction& other);
  ~CAttachDecorInstruction() override;

  std::unique_ptr<CInstructionRoot> Clone() const override;
  int GetCategory() const override { return kCategoryApplyAtOnce; }
  int GetKind() const override { return kKindAttachDecor; }
  void Serialize(CSerialStream&) override {}
  // Attaches the held decor under the name below the decor and starts it; nothing once handed
  // over.
  void Execute(CDecor& decor) override;

  bool HoldsDecor() const { return m_decor != nullptr; }

 private:
  std::unique_ptr<CDecor> m_decor;
  std::string m_name;
};
