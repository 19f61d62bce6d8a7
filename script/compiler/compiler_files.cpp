// The compiler's outer layer: whole files (their source, directives and top level), the run-time
// compile of one command, and the compiler as the lookup host of the expressions it resolves.

#include <algorithm>
#include <memory>

#include "foundation/error_dialogs.h"
#include "foundation/exception.h"
#include "foundation/file_reader.h"
#include "foundation/file_system.h"
#include "foundation/sjis_string.h"
#include "foundation/text_encoding.h"
#include "script/compiler/call_by_name.h"
#include "script/compiler/handler_registry.h"
#include "script/compiler/module_cache.h"
#include "script/compiler/script_compiler.h"
#include "script/values/operator_table.h"
#include "script/values/script_errors.h"
#include "script/values/token_file_source.h"
#include "script/values/tokenizer.h"

namespace {

// The lines of the file, directive and top-level errors.
constexpr int kLineEmptyPath = 62;
constexpr int kLineCannotRead = 108;
constexpr int kLineTokenFileUnreadable = 122;
constexpr int kLineNoSource = 126;
constexpr int kLineIncludesItself = 131;
constexpr int kLineFileFailed = 142;
constexpr int kLineCommandFailed = 258;
constexpr int kLineUnreadableToken = 401;
constexpr int kLineNotDirective = 408;
constexpr int kLineUnpassWithoutMotion = 423;
constexpr int kLineUnknownType = 439;
constexpr int kLineNotIdentifier = 444;
constexpr int kLineDirectiveName = 457;
constexpr int kLineBasePathMalformed = 492;
constexpr int kLineBasePathMissing = 494;
constexpr int kLineDefine = 499;
constexpr int kLineUndef = 503;
constexpr int kLineVersionTwice = 508;
constexpr int kLineVersionNumber = 515;
constexpr int kLineBaseInstructionName = 528;
constexpr int kLineUnknownDirective = 577;

// The "Script Error" box of a file whose compile failed: one per file on the chain of includes.
[[noreturn]] void RaiseFileFailed() {
  RaiseScriptError(kCompilerFilesFileId, kLineFileFailed, std::string());
}

}  // namespace

// Either host may be null. The lookups below test for that before each use and then fall back to
// "not found", a default type or an empty value.
CScriptCompiler::CScriptCompiler(CVariableLookup* hostVariables, CFunctionLookup* hostFunctions,
                                 int mode)
    : m_mode(mode), m_hostVariables(hostVariables), m_hostFunctions(hostFunctions) {}

CScriptCompiler::~CScriptCompiler() = default;

// Compiles a whole file that CompileFile has to find first. It passes false for nested, so the
// directories that BeginModule derived from the file stay in force and need no restoring.
void CScriptCompiler::CompileModule(const CFilePath& file, CScriptModule& module,
                                    bool statementMarks) {
  // The guard is a local of this function, so it spans BeginModule to EndModule and is also
  // released when an error leaves by exception.
  const CExprNodeArena::CUse nodes(module.GetNodeArena().Get());
  BeginModule(file, module, statementMarks);
  CompileFile(file, module, false);
  EndModule();
}

// Like CompileModule, but the source is already in memory and goes straight to CompileSource. The
// path is still needed: it gives the directories and the key on the file chain. Files the text
// includes are looked up through CompileFile as usual.
void CScriptCompiler::CompileModuleText(const CFilePath& file, std::string_view text,
                                        CScriptModule& module, bool statementMarks) {
  const CExprNodeArena::CUse nodes(module.GetNodeArena().Get());
  BeginModule(file, module, statementMarks);
  // Declared before the tokenizer that is given it, so it is destroyed after the tokenizer.
  COperatorTable operators;
  CTokenizer tokenizer(text.data(), static_cast<int>(text.size()), true);
  tokenizer.SetOperatorTable(operators);
  CompileSource(file, tokenizer, module, false);
  EndModule();
}

// Sets up the state for one module. A compile that fails unwinds without restoring m_context, the
// scopes, the depths or the directories, so a compiler that is used again depends on this reset
// and not on the former compile having ended well.
void CScriptCompiler::BeginModule(const CFilePath& file, CScriptModule& module,
                                  bool statementMarks) {
  if (file.GetRawName().empty()) RaiseScriptInternalError(kCompilerFilesFileId, kLineEmptyPath);
  m_file = file;
  m_statementMarks = statementMarks;
  // The separator is appended here, so both directories end in a backslash: a folder "a\b" becomes
  // "a\b\".
  m_baseDirectory = file.GetDirectory() + "\\";
  m_currentDirectory = m_baseDirectory;
  m_module = &module;
  m_spareEntries.clear();
  m_classScope = nullptr;
  m_structScope = nullptr;
  m_context = kContextTopLevel;
  // Cleared here and not in CompileSource, so "version" may stand once in the module with all its
  // included files, not once in each file.
  m_versionSeen = false;
  m_breakableDepth = 0;
  m_blockDepth = 0;
  m_typeDepth = 0;
  // Holds until a "version" directive is met; whatever stands above the directive is parsed with
  // the default.
  m_version = CScriptModule::kDefaultVersion;
  m_scopes.Clear();
  m_labelNames.clear();
  // CompileSource pops its key only on success, so a failed compile leaves keys behind. Kept, they
  // would make the next compile of the same file fail as one that includes itself.
  m_fileChain.clear();
  // Also here, as EndModule is not reached when a compile fails.
  m_baseInstructions.clear();
}

// The defaults of "base_instruction" hold for one module only.
void CScriptCompiler::EndModule() {
  m_baseInstructions.clear();
  // The spare room came from the module's arena: kept, it would hold the arena after the module.
  m_spareEntries.clear();
}

// Finds the source of one file and hands it to CompileSource; ParseDirective comes back here for
// each included file. Nested is only passed on and decides whose directories apply.
void CScriptCompiler::CompileFile(const CFilePath& file, CScriptModule& module, bool nested) {
  // The source text when the file is a member of its folder's pack, else its token file there.
  // A loose file is never read.
  COperatorTable operators;
  // The reader, the tokenizer and the token file source stand outside the branches because
  // CompileSource uses them after the branches end. The tokenizer is given a pointer to the
  // reader's data, so the reader is declared first and outlives it.
  CFileReader reader;
  std::unique_ptr<CTokenizer> text;
  CTokenFileSource tokens;
  CTokenSource* source = &tokens;
  if (ArchiveMemberExists(file)) {
    // Zero means success; any other result goes into the error as its code.
    const int result = reader.Open(file, false);
    if (result != 0)
      RaiseLoadError(kCompilerFilesFileId, kLineCannotRead, static_cast<unsigned>(result));
    text = std::make_unique<CTokenizer>(reader.GetData(), static_cast<int>(reader.GetSize()), true);
    text->SetOperatorTable(operators);
    source = text.get();
  } else {
    // The token file is looked for in the same folder: title "intro" in folder "scenario" gives
    // "scenario\intro.tkn".
    const CFilePath tokenFile(file.GetDirectory() + "\\" + GetFileTitle(file.GetName()) + ".tkn");
    // Asked before loading, so that a file with no source at all gets another error line than a
    // token file that is there but cannot be loaded.
    const int member = CheckArchiveMember(tokenFile);
    if (member != 0)
      RaiseLoadError(kCompilerFilesFileId, kLineNoSource, static_cast<unsigned>(member));
    const int result = tokens.Load(tokenFile);
    if (result != 0)
      RaiseLoadError(kCompilerFilesFileId, kLineTokenFileUnreadable, static_cast<unsigned>(result));
  }
  // From here on both forms are alike: the parser only sees a CTokenSource.
  CompileSource(file, *source, module, nested);
}

// Parses one source with its file on the chain and, for a nested file, with directories of its
// own. The caller's directories are put back only on success; after a failure the next BeginModule
// or CompileCommand sets them anew.
void CScriptCompiler::CompileSource(const CFilePath& file, CTokenSource& source,
                                    CScriptModule& module, bool nested) {
  const std::string key = GetModuleKey(file);
  // The chain holds the files being parsed now, not every file seen. A that includes B twice in a
  // row is accepted, since B's key is popped in between; A that includes B that includes A is
  // refused at the second A.
  if (std::find(m_fileChain.begin(), m_fileChain.end(), key) != m_fileChain.end()) {
    RaiseScriptSyntaxError(kCompilerFilesFileId, kLineIncludesItself, file.GetName());
  }
  const std::string keptBase = m_baseDirectory;
  const std::string keptCurrent = m_currentDirectory;
  // A nested file resolves its paths from its own folder. One that is not nested shares the
  // directories of its includer, so a "base_path" inside it stays in force after it ends.
  if (nested) {
    m_baseDirectory = file.GetDirectory() + "\\";
    m_currentDirectory = m_baseDirectory;
  }

  m_fileChain.push_back(key);
  // Each file on the chain catches the error of the file below it and raises its own in turn. If A
  // includes B and B fails, B's handler raises first and then A's.
  try {
    ParseTopLevel(source, module);
  } catch (const CException&) {
    RaiseFileFailed();
  }
  m_fileChain.pop_back();
  if (nested) {
    m_baseDirectory = keptBase;
    m_currentDirectory = keptCurrent;
  }
}

// Reads the first token of each construct and leaves the rest to the matching parser, which must
// consume its construct to the end, as the loop takes the next token for a new beginning. Returns
// at the end of the source.
void CScriptCompiler::ParseTopLevel(CTokenSource& source, CScriptModule& module) {
  std::string word;
  for (;;) {
    const int kind = source.NextToken(word);
    if (kind == kTokenEnd) return;
    if (kind == kTokenNoMatch) RaiseScriptSyntaxError(kCompilerFilesFileId, kLineUnreadableToken);
    if (kind == kTokenOperator) {
      // "#" is the only operator that may begin anything at the top level.
      if (word != "#") RaiseScriptSyntaxError(kCompilerFilesFileId, kLineNotDirective);
      ParseDirective(source, module);
      continue;
    }
    if (kind != kTokenIdentifier) RaiseScriptSyntaxError(kCompilerFilesFileId, kLineNotIdentifier);
    if (word == "motion" || word == "unpass") {
      if (word == "unpass") {
        // Read into a string of its own, so that word still says "unpass" when the context is
        // chosen below.
        std::string next;
        if (source.NextToken(next) != kTokenIdentifier || next != "motion") {
          RaiseScriptSyntaxError(kCompilerFilesFileId, kLineUnpassWithoutMotion);
        }
      }
      // ParseMotion takes no argument for the kind of motion; it is told by m_context, which is
      // put back afterwards for the next construct.
      const int kept = m_context;
      m_context = word == "motion" ? kContextMotion : kContextUnpassMotion;
      ParseMotion(source, module.GetGlobalScope());
      m_context = kept;
    } else if (word == "class") {
      ParseClass(source, module);
    } else if (word == "struct") {
      ParseStruct(source, module);
    } else if (word == "function") {
      ParseFunction(source, module.GetGlobalScope());
    } else {
      // Anything else must be a type beginning a global declaration; statements fail here.
      const CScriptType type = ParseType(source, word, false);
      if (type.GetKind() == kKindUnknown)
        RaiseScriptSyntaxError(kCompilerFilesFileId, kLineUnknownType);
      // The variable goes into the module's global scope, with its initial value worked out during
      // the compile.
      ParseVariableDeclaration(source, type, module.GetGlobalScope().GetVariables());
    }
  }
}

// Handles what follows a "#" already read by ParseTopLevel. No closing symbol is asked for here: a
// directive ends with its last argument. Names are compared exactly, case included.
void CScriptCompiler::ParseDirective(CTokenSource& source, CScriptModule& module) {
  std::string name;
  if (IsReaderFailure(source.ReadIdentifier(name)))
    RaiseScriptSyntaxError(kCompilerFilesFileId, kLineDirectiveName);
  if (name == "include" || name == "embed" || name == "local_include") {
    CFilePath path;
    ParseFilePath(source, path);
    // "embed" and "local_include" are treated alike, as nested files with their own directories;
    // "include" goes on with the current ones. The call recurses through CompileSource, whose
    // chain check stops endless recursion.
    CompileFile(path, module, name != "include");
  } else if (name == "base_path") {
    std::string folder;
    const int result = source.ReadString(folder);
    if (result == kTokenMalformed)
      RaiseScriptSyntaxError(kCompilerFilesFileId, kLineBasePathMalformed);
    if (IsReaderFailure(result)) RaiseScriptSyntaxError(kCompilerFilesFileId, kLineBasePathMissing);
    // Resolved from the base directory, not from the current one, so directives do not add up:
    // after "x" and then "y", a relative "y" is taken from the base directory and not from inside
    // "x".
    m_currentDirectory = ResolvePath(m_baseDirectory, folder);
  } else if (name == "define") {
    // "define" and "undef" are recognised only to be refused, each with its own error line rather
    // than as unknown directives.
    RaiseScriptSyntaxError(kCompilerFilesFileId, kLineDefine);
  } else if (name == "undef") {
    RaiseScriptSyntaxError(kCompilerFilesFileId, kLineUndef);
  } else if (name == "version") {
    if (m_versionSeen) RaiseScriptSyntaxError(kCompilerFilesFileId, kLineVersionTwice);
    m_versionSeen = true;
    std::string digits;
    int version = 0;
    // A token that is no integer and digits that do not convert to an int end in the same error.
    if (IsReaderFailure(source.ReadInteger(digits)) || !DigitsToInt(digits, &version)) {
      RaiseScriptSyntaxError(kCompilerFilesFileId, kLineVersionNumber);
    }
    // Stored twice: the module keeps its version, and m_version serves the rest of this compile.
    module.SetVersion(version);
    m_version = version;
  } else if (name == "base_instruction") {
    std::string command;
    if (IsReaderFailure(source.ReadIdentifier(command)))
      RaiseScriptSyntaxError(kCompilerFilesFileId, kLineBaseInstructionName);
    // The arguments are parsed into a separate template before the map is touched, so a parse that
    // fails adds or changes no defaults.
    auto defaults = std::make_unique<CCommandTemplate>();
    ParseCallArguments(source, command.c_str(), *defaults, nullptr);
    // The index operator makes a null entry for a command not seen before; the test below tells
    // that first directive from a later one.
    auto& stored = m_baseInstructions[command];
    if (!stored) {
      stored = std::move(defaults);
      return;
    }
    // A later directive for the same command updates the stored defaults argument by argument.
    for (int i = 0; i < defaults->GetParamCount(); ++i) {
      CCommandArgument* argument = defaults->GetParam(i);
      CCommandArgument* same = nullptr;
      for (int j = 0; j < stored->GetParamCount() && same == nullptr; ++j) {
        if (stored->GetParam(j)->GetName() == argument->GetName()) same = stored->GetParam(j);
      }
      // With x=1 and y=2 stored, a directive giving x=5 and z=3 leaves x=5, y=2 and z=3: arguments
      // it does not mention keep their values.
      if (same != nullptr) {
        *same->GetExpression() = *argument->GetExpression();
      } else {
        stored->AddArgument(argument->GetName(), *argument->GetExpression());
      }
    }
  } else {
    RaiseScriptSyntaxError(kCompilerFilesFileId, kLineUnknownDirective);
  }
}

// Compiles one command with no module behind it. The position supplies the file and the
// directories, so that paths in the command resolve as they did where it was written. With
// m_module null, names are sought in the local scopes and then in the host.
void CScriptCompiler::CompileCommand(CCommandInterface& command, const CCompilePosition& position,
                                     CCodeBlock& block) {
  m_file = position.file;
  m_baseDirectory = position.baseDirectory;
  m_currentDirectory = position.currentDirectory;
  m_module = nullptr;
  m_classScope = nullptr;
  m_structScope = nullptr;
  // The default applies here whatever "version" directive the compiler met before.
  m_version = CScriptModule::kDefaultVersion;
  // Run-time compiles use the motion command registry whatever the call was written in. A name
  // it does not hold compiled before only through another compiler's registries: refused too,
  // rather than doing nothing.
  int result = kDispatchNotHeld;
  // Handlers are tried in order, so the one for CException_Bound must stand before the general
  // one, which would otherwise replace its error with an internal one.
  try {
    result = CompileMotionCommand(command, block);
  } catch (const CException_Bound&) {
    throw;  // its box names the bound
  } catch (const CException&) {
    RaiseScriptInternalError(kCompilerFilesFileId, kLineCommandFailed);
  }
  // Stands outside the try block, so that this error is not caught and raised a second time by the
  // handler above.
  if (result == kDispatchNotHeld)
    RaiseScriptInternalError(kCompilerFilesFileId, kLineCommandFailed);
}

// ---- Lookups ----

CVariable* CScriptCompiler::FindVariable(const std::string& name) {
  // The innermost declaration wins: local scopes first, then the class, the struct, the module's
  // globals and the host. Null means that none of them holds the name.
  if (CVariable* local = m_scopes.FindVariable(name)) return local;
  return FindVariableBeyondLocals(kNoVariableSymbol, name);
}

// Looks everywhere but in the local scopes. The symbol helps only with the class, struct and
// module maps; the host is asked by name alone.
CVariable* CScriptCompiler::FindVariableBeyondLocals(int symbol, const std::string& name) {
  if (m_classScope != nullptr) {
    if (CVariable* member = m_classScope->GetVariables().Find(symbol, name)) return member;
  }
  if (m_structScope != nullptr) {
    if (CVariable* member = m_structScope->GetVariables().Find(symbol, name)) return member;
  }
  if (m_module != nullptr) {
    if (CVariable* global = m_module->GetGlobalScope().GetVariables().Find(symbol, name))
      return global;
  }
  return FindGlobalVariable(name);
}

// Asks the host only. The module's own globals are searched by FindVariableBeyondLocals before it
// comes here.
CVariable* CScriptCompiler::FindGlobalVariable(const std::string& name) {
  return m_hostVariables != nullptr ? m_hostVariables->FindGlobalVariable(name) : nullptr;
}

// Finds nothing during a run-time compile, which has no module.
CStructDeclaration* CScriptCompiler::FindStruct(const std::string& className) {
  return m_module != nullptr ? m_module->FindStruct(className) : nullptr;
}

// Searches in the same order as for variables, class, struct, then module, and returns null when
// no script function has the name. Host functions are left to the callers.
const CCodeBlock* CScriptCompiler::FindScriptFunction(const std::string& name) const {
  if (m_classScope != nullptr) {
    if (const CCodeBlock* function = m_classScope->FindFunction(name)) return function;
  }
  if (m_structScope != nullptr) {
    if (const CCodeBlock* function = m_structScope->FindFunction(name)) return function;
  }
  return m_module != nullptr ? m_module->GetGlobalScope().FindFunction(name) : nullptr;
}

// A script function hides a host function of the same name. GetFunctionType must keep the same
// order, or the two would speak of different functions.
bool CScriptCompiler::IsFunction(const std::string& name) {
  if (FindScriptFunction(name) != nullptr) return true;
  return m_hostFunctions != nullptr && m_hostFunctions->IsFunction(name);
}

CScriptType& CScriptCompiler::GetFunctionType(CScriptType& result, const std::string& name,
                                              const std::vector<CScriptType>& argumentTypes) {
  // The declaration checks the argument types and yields the type of the call; the host is not
  // asked once a script function is found.
  if (const CCodeBlock* function = FindScriptFunction(name)) {
    result = function->CheckArguments(argumentTypes);
    return result;
  }
  if (m_hostFunctions != nullptr)
    return m_hostFunctions->GetFunctionType(result, name, argumentTypes);
  result = CScriptType();
  return result;
}

// Answers for host functions only. Without a host it returns false and leaves sideEffects
// unwritten.
bool CScriptCompiler::QuerySideEffects(const std::string& name, bool* sideEffects) {
  return m_hostFunctions != nullptr && m_hostFunctions->QuerySideEffects(name, sideEffects);
}

// Goes straight to the host: script functions are not run from here. Without a host, the swap
// empties whatever result held before.
CVariant& CScriptCompiler::CallFunction(CVariant& result, const CFunctionCall& call) {
  if (m_hostFunctions != nullptr) return m_hostFunctions->CallFunction(result, call);
  CVariant empty;
  result.Swap(empty);
  return result;
}

// No method is run while compiling; the result is emptied whatever the method and its arguments.
CVariant& CScriptCompiler::CallMethod(CVariant& result, CVariableMap*, const std::string&,
                                      const CFunctionCall&) {
  CVariant empty;
  result.Swap(empty);
  return result;
}
