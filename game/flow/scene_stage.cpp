#include "game/flow/scene_stage.h"

#include <utility>

#include "decor/core/stage_manager.h"
#include "decor/core/stage_services.h"
#include "foundation/error_dialogs.h"
#include "foundation/exception.h"
#include "game/data/game_config.h"
#include "game/data/play_data.h"
#include "game/flow/scene_play_link.h"
#include "game/play/play_stage.h"
#include "script/values/eval_context.h"
#include "script/values/script_errors.h"
#include "script/values/variant.h"

namespace {

// The lines of the flow's run-time reports.
constexpr int kLineConditionNotBool = 299;
constexpr int kLineParameterNoValue = 837;
constexpr int kLineParameterUnknown = 849;
constexpr int kLineParameterThrew = 865;
constexpr int kLineParameterNotBool = 877;
constexpr int kLineParameterNotCommand = 913;
constexpr int kLineParameterNotPath = 928;
constexpr int kLineResumePointMissing = 1026;
constexpr int kLineEndlessLoop = 1101;

// The one command that plays a scene, and the one that may end the play screen between scenes.
constexpr const char* kPlayCommand = "Sarrow";
constexpr const char* kMovieCommand = "Movie";
// The entry a file statement's scene script starts at.
constexpr const char* kFileStatementEntry = "Main";

constexpr const char* kResultBackToTitle = "BackToTitle";
constexpr const char* kResultLoad = "Load";
constexpr const char* kResultExit = "Exit";

CTitleStageMaker g_titleStageMaker = nullptr;

bool IsCommandNamed(const CSceneStatement& statement, const char* name) {
  return statement.GetKind() == kSceneStatementCommand &&
         static_cast<const CSceneCommand&>(statement).GetName() == name;
}

// A statement that plays a scene: a "Sarrow" command, or a file statement.
bool PlaysScene(const CSceneStatement& statement) {
  return statement.GetKind() == kSceneStatementFile || IsCommandNamed(statement, kPlayCommand);
}

[[noreturn]] void ParameterError(int line) { RaiseScriptSyntaxError(kSceneFlowFileId, line); }

// The value of a parameter's expression in the scope; one that fails is a fault of the flow.
CVariant EvaluateParameter(CScriptScope& scope, const CExpression& expression) {
  try {
    CEvalContext context(&scope, &scope);
    return context.Evaluate(expression);
  } catch (const CException_Internal&) {
    throw;  // a report already shown ends the program
  } catch (const CException&) {
    ParameterError(kLineParameterThrew);
  }
}

// Counts a statement passed without a screen in between: a flow that loops without playing a
// scene asks, every so many passes, whether to go on (No ends the program).
void CountPass(int& passes) {
  if (++passes < kPassesPerEndlessLoopReport) return;
  ReportEndlessLoop(kSceneFlowFileId, kLineEndlessLoop, 0);
  passes = 0;
}

// A scene point passed: it becomes the live play's scene start.
void BeginScenePoint(const std::string& label) {
  PlayData().GetCurrent().title = label;
  PlayData().BeginScene();
}

}  // namespace

CTitleStageMaker SetTitleStageMaker(CTitleStageMaker maker) {
  return std::exchange(g_titleStageMaker, maker);
}

CSceneStage::CSceneStage() : CSceneStage(CFilePath()) {}

CSceneStage::CSceneStage(const CFilePath& flowFile)
    : CGameStage(CFilePath(), CCommandValue("Main")), m_flowFile(flowFile) {}

CSceneStage::~CSceneStage() = default;

void CSceneStage::AddStatement(std::unique_ptr<CSceneStatement> statement) {
  m_statements.push_back(std::move(statement));
}

std::unique_ptr<CStageBase> CSceneStage::Clone() const {
  auto copy = std::make_unique<CSceneStage>(m_flowFile);
  copy->m_statements = m_statements;
  copy->m_labels = m_labels;
  copy->m_resumed = m_resumed;
  copy->m_memoryMode = m_memoryMode;
  copy->m_flowFolder = m_flowFolder;
  copy->m_basePath = m_basePath;
  return copy;
}

// ---- The walk ----

void CSceneStage::Start(CStageManager& manager) {
  CGameStage::Start(manager);
  if (!m_flowFile.GetRawName().empty()) LoadScript();
  Begin();
  Run();
}

void CSceneStage::Shutdown() {
  CGameStage::Shutdown();
  m_statements.clear();
  m_labels.clear();
}

void CSceneStage::Update(unsigned /*elapsedMs*/) { Run(); }

bool CSceneStage::IsCurrentStage() const {
  return GetManager() != nullptr && GetManager()->GetCurrentStage() == this;
}

void CSceneStage::Begin() {
  if (!GameConfig().IsSaveAuto()) ScenePlayLink().SwitchAutoModeOff();
  const std::string& point = PlayData().GetCurrent().title;
  if (point.empty()) {
    PlayData().Reset();
    m_resumed = false;
    m_next = 0;
    return;
  }
  // A loaded game: its scene starts anew at the labelled statement that began it.
  if (GetManager() != nullptr) GetManager()->GetSound().ReleaseAll();
  m_resumed = true;
  m_next = FindScenePoint(point);
  if (m_next < 0) RaiseScriptInternalError(kSceneFlowFileId, kLineResumePointMissing, point);
}

int CSceneStage::FindScenePoint(const std::string& point) const {
  for (size_t index = 0; index < m_statements.size(); ++index) {
    if (m_statements[index]->GetLabel() == point) return static_cast<int>(index);
  }
  return -1;
}

void CSceneStage::Run() {
  int passes = 0;
  while (IsCurrentStage() && m_next >= 0 && m_next < static_cast<int>(m_statements.size())) {
    CountPass(passes);
    // The statement stays alive while it runs, whatever the screen it calls does to the list.
    const std::shared_ptr<CSceneStatement> statement = m_statements[static_cast<size_t>(m_next)];
    ++m_next;
    Pass(*statement);
  }
  if (!IsCurrentStage()) return;
  if (m_memoryMode) {
    ReturnStage(kEndMemoryResult);
  } else {
    JumpToTitle(true);
  }
}

void CSceneStage::Pass(const CSceneStatement& statement) {
  if (m_resumed) {
    // The loaded scene point stays the current one.
    m_resumed = false;
  } else if (!statement.GetLabel().empty()) {
    BeginScenePoint(statement.GetLabel());
  }
  Execute(statement);
}

void CSceneStage::Execute(const CSceneStatement& statement) {
  switch (statement.GetKind()) {
    case kSceneStatementCommand:
    case kSceneStatementFile:
      if (PlaysScene(statement)) {
        const CPlayParameters parameters = ReadParameters(statement);
        CallStage(ScenePlayLink().MakePlayStage(parameters.script, parameters.begin, m_memoryMode));
      }
      break;
    case kSceneStatementCondition: {
      const auto& condition = static_cast<const CSceneCondition&>(statement);
      CEvalContext context(this, this);
      const CVariant value = context.Evaluate(condition.GetCondition());
      if (value.GetKind() != kKindBool)
        RaiseScriptInternalError(kSceneFlowFileId, kLineConditionNotBool);
      if (!value.GetBool()) m_next += condition.GetSkip();
      break;
    }
    case kSceneStatementJump: {
      const auto& jump = static_cast<const CSceneJump&>(statement);
      m_next = jump.IsRelative() ? m_next + jump.GetOffset() : jump.GetOffset();
      break;
    }
    case kSceneStatementEnd: EndFlow(); break;
    case kSceneStatementOperate: {
      CEvalContext context(this, this);
      context.Evaluate(static_cast<const CSceneOperate&>(statement).GetExpression());
      break;
    }
    default: break;
  }
}

CSceneStage::CPlayParameters CSceneStage::ReadParameters(const CSceneStatement& statement) {
  CPlayParameters parameters;
  if (statement.GetKind() == kSceneStatementFile) {
    parameters.script = static_cast<const CSceneFileStatement&>(statement).GetFile();
    parameters.begin = CCommandValue(kFileStatementEntry);
    return parameters;
  }
  CCommandTemplate command = static_cast<const CSceneCommand&>(statement).GetCommand();
  for (int index = 0; index < command.GetParamCount(); ++index) {
    CCommandArgument& argument = *command.GetParam(index);
    const CVariant value = EvaluateParameter(*this, *argument.GetExpression());
    if (value.GetKind() == kKindUnknown || value.GetKind() == kKindVoid)
      ParameterError(kLineParameterNoValue);
    const std::string& name = argument.GetName();
    if (name == "script") {
      if (value.GetKind() != kKindString) ParameterError(kLineParameterNotPath);
      parameters.script = CFilePath(ResolvePath(m_basePath, value.GetString()));
    } else if (name == "begin") {
      if (value.GetKind() != kKindCommand) ParameterError(kLineParameterNotCommand);
      parameters.begin = *value.GetCommand();
    } else if (name == "autosave" || name == "decor_clear") {
      if (value.GetKind() != kKindBool) ParameterError(kLineParameterNotBool);
      (name == "autosave" ? parameters.autosave : parameters.decorClear) = value.GetBool();
    } else {
      ParameterError(kLineParameterUnknown);
    }
  }
  return parameters;
}

bool CSceneStage::AcceptsResult(CStageBase& finishing, const std::string& result) {
  if (result == kResultBackToTitle || result == kResultLoad || result == kResultExit) return true;
  if (finishing.GetStageKind() != kPlayStageKind) return true;
  // The play screen's scene ended: the flow runs on to the next scene and hands it to the same
  // screen. Only what needs no screen switch runs here, inside the manager's return: an end
  // statement (and a movie that closes the play screen) is left for the walk that follows the
  // accepted return.
  int passes = 0;
  while (m_next >= 0 && m_next < static_cast<int>(m_statements.size())) {
    CountPass(passes);
    const std::shared_ptr<CSceneStatement> statement = m_statements[static_cast<size_t>(m_next)];
    if (PlaysScene(*statement)) {
      ++m_next;
      const CPlayParameters parameters = ReadParameters(*statement);
      if (!statement->GetLabel().empty()) BeginScenePoint(statement->GetLabel());
      ScenePlayLink().ContinueScene(finishing, parameters.script, parameters.begin,
                                    parameters.decorClear);
      return false;
    }
    if (statement->GetKind() == kSceneStatementEnd) return true;
    if (IsCommandNamed(*statement, kMovieCommand)) {
      CStageShell* shell = GetShell();
      if (shell != nullptr && shell->IsPlayMovie()) return true;
      ++m_next;
      continue;
    }
    ++m_next;
    if (statement->GetKind() != kSceneStatementCommand) Execute(*statement);
  }
  return true;
}

void CSceneStage::OnReturned(CStageBase& /*self*/, const std::string& result) {
  if (result == kResultBackToTitle) {
    if (m_memoryMode) {
      ReturnStage(std::string());
    } else {
      JumpToTitle(false);
    }
  } else if (result == kResultExit) {
    ReturnStage(kResultExit);
  } else if (result == kResultLoad) {
    Begin();
    Run();
  } else {
    Run();
  }
}

void CSceneStage::EndFlow() {
  if (m_memoryMode) {
    ReturnStage(std::string());
  } else {
    JumpToTitle(true);
  }
}

void CSceneStage::JumpToTitle(bool longOpening) {
  if (g_titleStageMaker == nullptr) {
    // No title screen to go back to: the game ends as a closed window ends it (asked once,
    // although the flow stays and finds its list used up every frame).
    if (!m_exitRequested) RequestExit();
    m_exitRequested = true;
    return;
  }
  JumpStage(g_titleStageMaker(longOpening));
}
