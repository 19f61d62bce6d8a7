#pragma once
// The exceptions every layer throws. The message is Shift-JIS text and may be empty.

#include <string>
#include <utility>

class CException {
 public:
  CException() = default;
  explicit CException(std::string message) : m_message(std::move(message)) {}
  CException(const CException&) = default;
  CException& operator=(const CException&) = default;
  virtual ~CException() = default;

  // The kind's name, as reported by the outermost handlers.
  virtual std::string Name() const = 0;
  std::string GetMessage() const { return m_message; }

 private:
  std::string m_message;
};

#define VELMORA_EXCEPTION_KIND(Kind, KindName)                             \
  class Kind : public CException {                                         \
   public:                                                                 \
    Kind() = default;                                                      \
    explicit Kind(std::string message) : CException(std::move(message)) {} \
    std::string Name() const override { return KindName; }                 \
  };

// A read ran past the end of its data.
VELMORA_EXCEPTION_KIND(CException_IO, "IOException")
// Ends the program after its box has been shown; the outermost handler shows nothing more.
VELMORA_EXCEPTION_KIND(CException_Internal, "InternalException")
// Ends the program as CException_Internal does, its box having named a bound on what the run holds;
// a handler that would follow a failure with a box of its own passes it on.
class CException_Bound : public CException_Internal {
 public:
  using CException_Internal::CException_Internal;
};
VELMORA_EXCEPTION_KIND(CException_Movie, "MovieException")
// A failed function lookup or argument check.
VELMORA_EXCEPTION_KIND(CException_Operate, "OperateException")
// A script value met a kind it does not handle.
VELMORA_EXCEPTION_KIND(CException_Variant, "VariantException")
// Kinds named only in catch clauses; they carry no name text.
VELMORA_EXCEPTION_KIND(CException_Sintax, "")
VELMORA_EXCEPTION_KIND(CException_Script, "")

#undef VELMORA_EXCEPTION_KIND
