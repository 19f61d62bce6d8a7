#pragma once
// The script compiler: turns one script file, with the files it includes, into a module of code
// blocks. It reads the file's tokens from its pack archive (the source text, else the token
// file), handles the "#" directives, compiles motions, classes, structs, functions and global
// declarations, and compiles each statement of a routine body through the statement and command
// registries of the routine's kind. While it compiles, it is the variable and function lookup of
// every expression it resolves: the routine's locals, the class or struct being compiled, the
// module, then the host scope it was made for.
//
// Every compile error is fatal: a "Sintax Error" box with the source-file id and line of the
// failed check, then CException_Internal. There is no recovery.

#include <initializer_list>
#include <list>
#include <map>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/file_path.h"
#include "script/compiler/keyword_parameters.h"
#include "script/compiler/module_scope.h"
#include "script/values/command_template.h"
#include "script/values/expression.h"
#include "script/values/scope_stack.h"
#include "script/values/script_interfaces.h"
#include "script/values/script_position.h"
#include "script/values/script_type.h"

class CCodeBlock;
class CCommandInterface;
class CFunctionCall;
class CTokenSource;
struct CCompilePosition;
struct CCompilerRegistries;

// The source-file ids of the compiler's errors: the file, directive, top-level, definition and
// block errors; the call argument lists and the keyword reader; the name and list readings.
inline constexpr int kCompilerFilesFileId = 20503;
inline constexpr int kCompilerArgumentsFileId = 20506;
inline constexpr int kCompilerParsingFileId = 20512;

// Where the compiler stands: the kind of routine whose body it compiles.
constexpr int kContextTopLevel = 1;
constexpr int kContextMotion = 2;
constexpr int kContextMethod = 3;
constexpr int kContextConstructor = 4;
constexpr int kContextFunction = 5;
constexpr int kContextUnpassMotion = 6;

// Results of CompileStatement.
constexpr int kStatementCompiled = 0;
constexpr int kStatementBlockEnd = 1;   // the line was "}" (consumed)
constexpr int kStatementSourceEnd = 2;  // the token source is at its end

// The deepest nesting of blocks, and of element types in a type, that a script may write.
constexpr int kMaxNestingDepth = 256;
// The most entries a motion, method or constructor may hold: a script thread addresses them with
// 16-bit positions.
constexpr int kMaxThreadRoutineEntries = 65535;

// Whether a reading operation of a token source failed (a malformed token, no match, the end),
// as opposed to reading a token (0) or answering a token kind (from 100).
inline bool IsReaderFailure(int result) { return result >= 1 && result <= 99; }
// Whether the next token (peeked, not consumed) is that operator symbol, or that identifier.
bool NextIsOperator(CTokenSource& source, const char* symbol);
bool NextIsIdentifier(CTokenSource& source, const char* word);

// A parameter of a function: name and declared type.
struct CRoutineParameter {
  std::string name;
  CScriptType type;
};

// A parameter of a motion, method or constructor: name, declared type and default value.
struct CRoutineDefaultParameter {
  std::string name;
  CVariable value;
};

// A point of the compact point lists.
struct CListPoint {
  int x = 0;
  int y = 0;
  bool operator==(const CListPoint&) const = default;
};

// One output of ParseKeywordExpressions: an argument name and where its expression goes.
struct CKeywordExpression {
  const char* name;
  CExpression* out;
};

class CScriptCompiler : public CVariableLookup, public CFunctionLookup {
 public:
  // Either host may be null; mode is the host's compiler mode (500 under a stage, 0 without).
  CScriptCompiler(CVariableLookup* hostVariables, CFunctionLookup* hostFunctions, int mode);
  CScriptCompiler(const CScriptCompiler&) = delete;
  CScriptCompiler& operator=(const CScriptCompiler&) = delete;
  ~CScriptCompiler() override;

  // ---- Whole files and single commands ----

  // Compiles the file into the module; with statementMarks, motions get statement marks.
  void CompileModule(const CFilePath& file, CScriptModule& module, bool statementMarks);
  // The same with the file's source text given in memory (Shift-JIS, kept alive by the caller)
  // instead of read from its pack; the files it includes are read as usual.
  void CompileModuleText(const CFilePath& file, std::string_view text, CScriptModule& module,
                         bool statementMarks);
  // Compiles one file into the module; directives call it for the files they include. nested:
  // the file resolves relative paths against its own folder while it compiles.
  void CompileFile(const CFilePath& file, CScriptModule& module, bool nested);
  void ParseTopLevel(CTokenSource& source, CScriptModule& module);
  void ParseDirective(CTokenSource& source, CScriptModule& module);
  // Compiles one command whose arguments are values, at run time, as a motion's command with
  // the file and folders of the position. Any failure is a fatal "Internal Error".
  void CompileCommand(CCommandInterface& command, const CCompilePosition& position,
                      CCodeBlock& block);

  // ---- Registries (a game's compiler overrides these to ask its own registries first) ----

  // Statement registries 1-4: kDispatchDone, or kDispatchNotHeld when the word is not held.
  virtual int CompileMotionStatement(const std::string& word, CTokenSource& source,
                                     CCodeBlock& block);
  virtual int CompileMethodStatement(const std::string& word, CTokenSource& source,
                                     CCodeBlock& block);
  virtual int CompileConstructorStatement(const std::string& word, CTokenSource& source,
                                          CCodeBlock& block);
  virtual int CompileFunctionStatement(const std::string& word, CTokenSource& source,
                                       CCodeBlock& block);
  // Command registries 1-3, by the command's name.
  virtual int CompileMotionCommand(CCommandInterface& command, CCodeBlock& block);
  virtual int CompileMethodCommand(CCommandInterface& command, CCodeBlock& block);
  virtual int CompileConstructorCommand(CCommandInterface& command, CCodeBlock& block);
  [[noreturn]] virtual void RaiseSyntaxError();

  // ---- Statements and blocks ----

  // Compiles one statement of a routine body into the block.
  int CompileStatement(CTokenSource& source, CCodeBlock& block);
  // Adds to the call every argument of the "base_instruction" defaults of its name that it does
  // not give itself.
  void ApplyBaseArguments(CCommandTemplate& call);
  // One statement, or a braced block, as a nested variable scope.
  void ParseBlock(CTokenSource& source, CCodeBlock& target);
  // The statements up to the closing "}" (the "{" already read), as a nested variable scope.
  void ParseBody(CTokenSource& source, CCodeBlock& target);
  void ExpectSemicolon(CTokenSource& source);
  // Statement marks around runs of commands (motions compiled with marks only).
  void BeginStatement(CCodeBlock& block);
  void EndStatement(CCodeBlock& block);

  // ---- Definitions ----

  // The kind of a type name (0 for a name that is no type).
  int GetTypeKind(const std::string& name) const;
  // The type that name begins, reading its element list; consume: the name is still the next
  // token (peeked) and is skipped first. Kind 0 when the name is no type (nothing more read).
  CScriptType ParseType(CTokenSource& source, const std::string& name, bool consume);
  // Each "[" "]" after a declared name makes the type a vector of it.
  void ParseArraySuffix(CTokenSource& source, CScriptType& type);
  void ParseMotion(CTokenSource& source, CModuleScope& scope);
  void ParseMotionParameters(CTokenSource& source, CCodeBlock& block);
  void ParseFunction(CTokenSource& source, CModuleScope& scope);
  void ParseClass(CTokenSource& source, CScriptModule& module);
  void ParseStruct(CTokenSource& source, CScriptModule& module);

  // ---- Expressions, values and declarations ----

  void ParseExpression(CTokenSource& source, CExpression& out);
  // "(" bool expression ")".
  void ParseCondition(CTokenSource& source, CExpression& out);
  // A constant expression, evaluated; no variable may be named.
  void ParseConstant(CTokenSource& source, CVariant& out);
  CVariant EvaluateConstant(const CExpression& expression);
  // A string token resolved against the current directory.
  void ParseFilePath(CTokenSource& source, CFilePath& out);
  // An int gives (true, it); the string "Invalid" gives (false, 0).
  void ParseIndexOrInvalid(const CVariant& value, bool& valid, int& index);
  // "$" name, array suffixes, optionally "=" expression, ";".
  void ParseDeclarator(CTokenSource& source, CScriptType& type, std::string& name,
                       CExpression& initial);
  // A module, class or struct variable, its initial value evaluated now.
  void ParseVariableDeclaration(CTokenSource& source, const CScriptType& type,
                                CVariableMap& variables);
  // A local variable declaration statement of a routine.
  void ParseLocalDeclaration(CTokenSource& source, const CScriptType& type, CCodeBlock& target);

  // ---- Parameter checks and compact lists ----

  void ValidateDecorName(const std::string& text);
  void ValidateSoundChannel(const std::string& text);
  void ValidateDecorNameList(const std::string& text);
  void ValidateSoundChannelList(const std::string& text);
  // "a,b" gives (a, a, b, b); "a,b,c,d" gives them in order; "" gives zeros.
  void ParseIntQuad(const std::string& text, int& o1, int& o2, int& o3, int& o4);
  void ParseBezierPoints(const std::string& text, std::vector<CListPoint>& out);
  void ParseHermitePoints(const std::string& text, std::vector<CListPoint>& out);
  void ParseSplinePoints(const std::string& text, std::vector<CListPoint>& out);

  // ---- Argument and parameter lists ----

  // "(" name "=" expression, ... ")" into call, named name; constant arguments are folded.
  // allConstant (may be null) tells whether every argument is constant.
  void ParseCallArguments(CTokenSource& source, const char* name, CCommandTemplate& call,
                          bool* allConstant);
  void ParseRoutineParameters(CTokenSource& source, std::list<CRoutineDefaultParameter>& out);
  void ParseFunctionParameters(CTokenSource& source, std::list<CRoutineParameter>& out);

  // ---- Keyword parameters ----

  // Matches each argument of the command to the first parameter of its name, checks its value
  // against the parameter's type code and stores it converted. Parameters no argument names
  // keep their values. While the call is deferred, non-constant arguments are type-checked only.
  void ParseKeywordParameters(CCommandInterface& command,
                              std::initializer_list<CKeywordParameter> parameters) {
    ParseKeywordParameters(
        command, std::span<const CKeywordParameter>(parameters.begin(), parameters.size()));
  }
  // The same with a list assembled at run time (a shared keyword set followed by a command's own).
  void ParseKeywordParameters(CCommandInterface& command,
                              std::span<const CKeywordParameter> parameters);
  void StoreParameterValue(int code, void* out, const CVariant& value);
  void CheckDeferredParameter(int code, const CScriptType& type);
  // Copies each argument's expression, unevaluated, to the output of its name.
  void ParseKeywordExpressions(CCommandTemplate& call,
                               std::initializer_list<CKeywordExpression> outputs);

  // ---- State the handlers read and set ----

  int GetContext() const { return m_context; }
  void SetContext(int context) { m_context = context; }
  int GetMode() const { return m_mode; }
  // Set while the handler of a call with a non-constant argument runs: the call is compiled
  // again at run time, so the handler only checks and appends nothing.
  bool IsDeferred() const { return m_deferred; }
  const CFilePath& GetFile() const { return m_file; }
  const std::string& GetBaseDirectory() const { return m_baseDirectory; }
  const std::string& GetCurrentDirectory() const { return m_currentDirectory; }
  int GetVersion() const { return m_version; }
  CScriptModule* GetModule() const { return m_module; }
  int GetBlockDepth() const { return m_blockDepth; }
  void SetBlockDepth(int depth) { m_blockDepth = depth; }
  int GetBreakableDepth() const { return m_breakableDepth; }
  void SetBreakableDepth(int depth) { m_breakableDepth = depth; }
  const CScriptType& GetFunctionResultType() const { return m_functionResultType; }
  CScopeStack& GetCompileScopes() { return m_scopes; }
  std::set<std::string>& GetLabelNames() { return m_labelNames; }
  // Runs the statement handler bound to the word (as a statement of the current context would),
  // whether or not a registry allows it there. An unbound word is a syntax error naming it.
  void RunStatementHandler(const std::string& word, CTokenSource& source, CCodeBlock& block);

  // ---- CVariableLookup ----

  // The routine's parameters and locals, then the class's members, the struct's, the module's
  // globals, then FindGlobalVariable.
  CVariable* FindVariable(const std::string& name) override;
  CScopeStack* GetLocalVariables() override { return &m_scopes; }
  CVariable* FindVariableBeyondLocals(int symbol, const std::string& name) override;
  CVariable* FindGlobalVariable(const std::string& name) override;
  CStructDeclaration* FindStruct(const std::string& className) override;
  int GetCompilerMode() override { return m_mode; }

  // ---- CFunctionLookup ----

  // The class's, the struct's and the module's functions first, then the host's.
  bool IsFunction(const std::string& name) override;
  CScriptType& GetFunctionType(CScriptType& result, const std::string& name,
                               const std::vector<CScriptType>& argumentTypes) override;
  bool QuerySideEffects(const std::string& name, bool* sideEffects) override;
  CVariant& CallFunction(CVariant& result, const CFunctionCall& call) override;
  // Script routines never run while compiling: an empty value.
  CVariant& CallMethod(CVariant& result, CVariableMap* members, const std::string& className,
                       const CFunctionCall& call) override;

 private:
  // The state a module's compile starts from, and what it drops when it ends.
  void BeginModule(const CFilePath& file, CScriptModule& module, bool statementMarks);
  void EndModule();
  // Compiles the file's tokens from source into the module (CompileFile once it has them).
  void CompileSource(const CFilePath& file, CTokenSource& source, CScriptModule& module,
                     bool nested);
  // The engine registry's dispatches behind the seven operations.
  int DispatchStatement(const CCompilerRegistries& registries, int index, int forbiddenLine,
                        const std::string& word, CTokenSource& source, CCodeBlock& block);
  int DispatchCommand(const CCompilerRegistries& registries, int index, int forbiddenLine,
                      CCommandInterface& command, CCodeBlock& block);
  // The script function of the name in the class, struct or module being compiled, or null.
  const CCodeBlock* FindScriptFunction(const std::string& name) const;
  // Opens a nested variable scope (depth + 1), refusing nesting past kMaxNestingDepth.
  void OpenBlockScope(CCodeBlock& temporary);
  // Closes it: moves the temporary block into target, bracketed by push and pop blocks when the
  // scope declared variables.
  void CloseBlockScope(CCodeBlock& temporary, CCodeBlock& target);
  // Dispatches statements into block until "}" (endLine: the line when the source ends first).
  void CompileUntilBlockEnd(CTokenSource& source, CCodeBlock& block, int endLine);
  // Whether statement marks are emitted where the compiler stands.
  bool EmitsStatementMarks() const { return m_statementMarks && m_context == kContextMotion; }
  CScriptPosition MarkPosition(int statement) const;
  // The body of a parameter list ("(" already expected): the shared steps of routine and function
  // parameter lists, with the lines of each.
  struct CParameterListLines;
  void ParseParameterList(CTokenSource& source, const CParameterListLines& lines, bool defaults,
                          std::list<CRoutineDefaultParameter>& out);

  int m_mode;
  bool m_statementMarks = false;
  CVariableLookup* m_hostVariables;
  CFunctionLookup* m_hostFunctions;
  CFilePath m_file;
  std::string m_baseDirectory;
  std::string m_currentDirectory;
  std::string m_routineName;
  int m_statementCounter = 0;
  int m_version = CScriptModule::kDefaultVersion;
  bool m_versionSeen = false;
  int m_context = kContextTopLevel;
  CScriptModule* m_module = nullptr;
  CModuleScope* m_classScope = nullptr;
  CStructScope* m_structScope = nullptr;
  int m_blockDepth = 0;
  int m_breakableDepth = 0;
  bool m_statementOpen = false;
  bool m_deferred = false;
  CScriptType m_functionResultType;
  CScopeStack m_scopes;
  std::set<std::string> m_labelNames;
  std::map<std::string, std::unique_ptr<CCommandTemplate>> m_baseInstructions;
  // The lower-cased keys of the files being compiled, outermost first: a file met again while
  // it compiles includes itself.
  std::vector<std::string> m_fileChain;
  // Nesting of element types inside the type being read.
  int m_typeDepth = 0;
  // Emptied entry storage of closed block scopes, which the next temporary blocks take over.
  std::vector<CCodeBlockEntries> m_spareEntries;
};
