#pragma once
// A command value: a name with an ordered list of named parameters. Decors raise their events as
// commands, scripts write them as "@Name(x=1)" literals, command handlers read their keyword
// parameters from them, and scripts inspect them through five methods.

#include <compare>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "foundation/serial_stream.h"
#include "script/values/script_interfaces.h"
#include "script/values/variant.h"

class CExpression;

// One parameter of a command, as a value or (in a command template) as an expression.
class CCommandParamInterface {
 public:
  virtual ~CCommandParamInterface() = default;
  virtual bool IsExpression() const = 0;
  virtual const std::string& GetName() const = 0;
  virtual const CScriptType& GetType() const = 0;
  // Null for an expression.
  virtual CVariant* GetValue() = 0;
  // Null for a value.
  virtual CExpression* GetExpression() = 0;
};

// A command with its parameters, as values or (in a command template) as expressions.
class CCommandInterface {
 public:
  virtual ~CCommandInterface() = default;
  virtual const std::string& GetName() const = 0;
  virtual int GetParamCount() const = 0;
  // index < GetParamCount().
  virtual CCommandParamInterface* GetParam(int index) = 0;
};

class CCommandParam : public CCommandParamInterface,
                      public CSerializable,
                      public CValueObjectBytes<kCommandBytesName> {
 public:
  CCommandParam() = default;
  CCommandParam(const std::string& name, const CVariant& value) : m_name(name), m_value(value) {}

  bool IsExpression() const override { return false; }
  const std::string& GetName() const override { return m_name; }
  const CScriptType& GetType() const override { return m_value.GetType(); }
  CVariant* GetValue() override { return &m_value; }
  CExpression* GetExpression() override { return nullptr; }
  const CVariant& Value() const { return m_value; }

  // The name, then the value.
  void Serialize(CSerialStream& stream) override;

 private:
  std::string m_name;
  CVariant m_value;
};

// Type codes of the keyword-parameter reader: the value kind a wanted parameter must have and
// the variable it is stored into.
constexpr int kParamEnd = 1;
constexpr int kParamBool = 2;     // bool
constexpr int kParamInt = 3;      // int
constexpr int kParamFloat = 4;    // float (the stored double narrowed)
constexpr int kParamPercent = 5;  // float holding the percent number (50 for 50%)
constexpr int kParamColor = 6;    // uint32_t 0xAARRGGBB
constexpr int kParamString = 7;   // std::string
constexpr int kParamCommand = 8;  // CCommandValue
constexpr int kParamAny = 9;      // CVariant

class CCommandValue;

// One wanted parameter of CCommandValue::ReadParams: its name and where its value goes. The
// constructor chosen by the variable's type fixes the kind the value must have.
class CParamSlot {
 public:
  CParamSlot(const char* name, bool* out) : m_code(kParamBool), m_name(name), m_out(out) {}
  CParamSlot(const char* name, int* out) : m_code(kParamInt), m_name(name), m_out(out) {}
  CParamSlot(const char* name, float* out) : m_code(kParamFloat), m_name(name), m_out(out) {}
  CParamSlot(const char* name, uint32_t* out) : m_code(kParamColor), m_name(name), m_out(out) {}
  CParamSlot(const char* name, std::string* out) : m_code(kParamString), m_name(name), m_out(out) {}
  CParamSlot(const char* name, CCommandValue* out)
      : m_code(kParamCommand), m_name(name), m_out(out) {}
  CParamSlot(const char* name, CVariant* out) : m_code(kParamAny), m_name(name), m_out(out) {}
  // A percent parameter, stored as its number (50 for 50%).
  static CParamSlot Percent(const char* name, float* out) {
    return CParamSlot(kParamPercent, name, out);
  }

  int GetCode() const { return m_code; }
  const char* GetName() const { return m_name; }
  void* GetOut() const { return m_out; }

 private:
  CParamSlot(int code, const char* name, void* out) : m_code(code), m_name(name), m_out(out) {}

  int m_code;
  const char* m_name;
  void* m_out;
};

class CCommandValue : public CCommandInterface,
                      public CMethodCallable,
                      public CSerializable,
                      public CValueObjectBytes<kCommandBytesName> {
 public:
  CCommandValue() = default;
  explicit CCommandValue(const char* name) : m_name(name) {}
  explicit CCommandValue(const std::string& name) : m_name(name) {}
  CCommandValue(const CCommandValue& other);
  CCommandValue& operator=(const CCommandValue& other);
  ~CCommandValue() override;

  const std::string& GetName() const override { return m_name; }
  int GetParamCount() const override { return static_cast<int>(m_params.size()); }
  CCommandParam* GetParam(int index) override { return m_params[static_cast<size_t>(index)].get(); }
  const CCommandParam* GetParam(int index) const {
    return m_params[static_cast<size_t>(index)].get();
  }
  // The first parameter of exactly that name, or null.
  CCommandParam* FindParam(const std::string& name) const;

  // Each appends a parameter, whether or not the name is present already.
  void AddParam(const std::string& name, const CVariant& value);
  void AddIntParam(const std::string& name, int value);
  void AddFloatParam(const std::string& name, float value);
  void AddStringParam(const std::string& name, const std::string& text);
  void AddBoolParam(const std::string& name, bool value);

  // The keyword-parameter reader: each parameter of the command goes to the first slot of its
  // name; parameters no slot names are ignored, and slots no parameter names keep their values.
  // A value of the wrong kind ends the program with a "Sintax Error".
  void ReadParams(std::initializer_list<CParamSlot> slots) const;
  // Stores one value into the variable of a slot's type code (kParamBool ... kParamAny); a value
  // of another kind ends the program with a "Sintax Error"; a code outside 2-9 stores nothing.
  static void ExtractParam(int code, void* out, const CVariant& value);

  // Names by unsigned bytes, then the parameters pairwise (name, then value), then the count.
  // Unordered when the first pair of values that is not equivalent is unordered (NaN).
  std::partial_ordering Compare(const CCommandValue& other) const;
  bool Less(const CCommandValue& other) const;
  bool LessOrEqual(const CCommandValue& other) const;
  bool operator==(const CCommandValue& other) const;
  bool operator!=(const CCommandValue& other) const { return !(*this == other); }

  // "@Name(a=1, b=\"x\")".
  std::string ToString() const;

  // The methods "Name", "Param", "ParamName", "ParamValue" and "Add".
  CVariant& CallMethod(CVariant& result, const CFunctionCall& call) override;
  // The result type of a method call for the expression resolver; kind 0 for an unknown name.
  static CScriptType& GetMethodResultType(CScriptType& result, const std::string& name,
                                          const std::vector<CScriptType>& argumentTypes,
                                          const CScriptType& objectType);

  // Name, parameter count, then each parameter's name and value.
  void Serialize(CSerialStream& stream) override;

 private:
  std::string m_name;
  std::vector<std::unique_ptr<CCommandParam>> m_params;
};
