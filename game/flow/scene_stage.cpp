#include "game/flow/scene_stage.h"

#include <utility>

#include "decor/core/stage_manager.h"
#include "decor/core/stage_services.h"
#include "foundation/error_dialogs.h"
#include "foundation/exception.h"
#include "game/data/game_config.h"
#include "game/data/play_data.h"
#include "game/stage/game_run_state.h"
#include "game/stage/game_screens.h"
#include "script/values/eval_context.h"
#include "script/values/script_errors.h"
#include "script/values/variant.h"

namespace {

// The lines of the flow's run-time reports.
constexpr int kLineFlowConditionNotBool = 299;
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
// The extension (compared lower-cased) of a flow file; a replay of any other file plays it as one
// scene script, in a file statement of this name.
constexpr const char* kFlowExtension = "ssc";
constexpr const char* kReplayStatementName = "Scene";

constexpr const char* kResultBackToTitle = "BackToTitle";
constexpr const char* kResultLoad = "Load";
constexpr const char* kResultExit = "Exit";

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

std::unique_ptr<CStageBase> MakeSceneFlow(const CFilePath& file, bool memoryMode) {
  std::unique_ptr<CSceneStage> flow;
  if (!memoryMode || file.GetExtension() == kFlowExtension) {
    flow = std::make_unique<CSceneStage>(file);
  } else {
    flow = std::make_unique<CSceneStage>();
    flow->AddStatement(std::make_unique<CSceneFileStatement>(kReplayStatementName, file));
  }
  flow->SetMemoryMode(memoryMode);
  return flow;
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
  // A game loaded before the flow began (on the title, or on the save and load screen alone)
  // starts in silence. One loaded on the play screen comes back through OnReturned: that screen
  // released every sound as it retired.
  if (m_resumed) GetManager()->GetSound().ReleaseAll();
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
  if (!GameConfig().IsSaveAuto()) {
    GameRunState().autoMode = kAutoOff;
    GameRunState().autoSpeed = 1.0f;
  }
  const std::string& point = PlayData().GetCurrent().title;
  if (point.empty()) {
    PlayData().Reset();
    m_resumed = false;
    m_next = 0;
    return;
  }
  // A loaded game: its scene starts anew at the labelled statement that began it.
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

bool CSceneStage::IsInList() const {
  return m_next >= 0 && m_next < static_cast<int>(m_statements.size());
}

void CSceneStage::Run() {
  int passes = 0;
  while (IsCurrentStage() && IsInList()) {
    CountPass(passes);
    CPlayParameters scene;
    if (Step(scene)) CallStage(GameScreens().play(scene.script, scene.begin, m_memoryMode));
  }
  if (!IsCurrentStage()) return;
  if (m_memoryMode) {
    ReturnStage(kEndMemoryResult);
  } else {
    JumpToTitle(true);
  }
}

bool CSceneStage::GiveNextScene(CNextScene& next) {
  // A scene given in this frame ended in it: the walk goes on at the next frame.
  const unsigned frame = GetFrameCount();
  m_nextSceneHeldBack = m_given && m_givenInFrame == frame;
  if (m_nextSceneHeldBack) return false;
  int passes = 0;
  while (IsInList()) {
    const CSceneStatement& statement = *m_statements[static_cast<size_t>(m_next)];
    // What switches screens waits for the play screen's return, which makes this one current.
    if (statement.GetKind() == kSceneStatementEnd) return false;
    if (IsCommandNamed(statement, kMovieCommand)) {
      CStageShell* shell = GetShell();
      if (shell != nullptr && shell->IsPlayMovie()) return false;
    }
    CountPass(passes);
    CPlayParameters scene;
    if (Step(scene)) {
      next.script = scene.script;
      next.entry = scene.begin;
      next.removeDecors = scene.decorClear;
      m_given = true;
      m_givenInFrame = frame;
      return true;
    }
  }
  return false;
}

bool CSceneStage::AcceptsResult(CStageBase& /*finishing*/, const std::string& result) {
  // Only the return that an ask held back in this very frame leaves waits; a way out the player
  // took (to the title, a load, the end of the game) never does.
  const bool heldBack =
      std::exchange(m_nextSceneHeldBack, false) && m_givenInFrame == GetFrameCount();
  return !heldBack || result == kResultBackToTitle || result == kResultLoad ||
         result == kResultExit;
}

bool CSceneStage::Step(CPlayParameters& scene) {
  // The statement stays alive while it runs, whatever the screen it calls does to the list.
  const std::shared_ptr<CSceneStatement> statement = m_statements[static_cast<size_t>(m_next)];
  ++m_next;
  if (m_resumed) {
    // The loaded scene point stays the current one.
    m_resumed = false;
  } else if (!statement->GetLabel().empty()) {
    BeginScenePoint(statement->GetLabel());
  }
  return Execute(*statement, scene);
}

bool CSceneStage::Execute(const CSceneStatement& statement, CPlayParameters& scene) {
  switch (statement.GetKind()) {
    case kSceneStatementCommand:
    case kSceneStatementFile:
      if (!PlaysScene(statement)) return false;
      scene = ReadParameters(statement);
      return true;
    case kSceneStatementCondition: {
      const auto& condition = static_cast<const CSceneCondition&>(statement);
      CEvalContext context(this, this);
      const CVariant value = context.Evaluate(condition.GetCondition());
      if (value.GetKind() != kKindBool)
        RaiseScriptInternalError(kSceneFlowFileId, kLineFlowConditionNotBool);
      if (!value.GetBool()) m_next += condition.GetSkip();
      return false;
    }
    case kSceneStatementJump: {
      const auto& jump = static_cast<const CSceneJump&>(statement);
      m_next = jump.IsRelative() ? m_next + jump.GetOffset() : jump.GetOffset();
      return false;
    }
    case kSceneStatementEnd: EndFlow(); return false;
    case kSceneStatementOperate: {
      CEvalContext context(this, this);
      context.Evaluate(static_cast<const CSceneOperate&>(statement).GetExpression());
      return false;
    }
    default: return false;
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
  const auto makeTitle = GameScreens().title;
  if (makeTitle == nullptr) {
    // No title screen to go back to: the game ends as a closed window ends it (asked once,
    // although the flow stays and finds its list used up every frame).
    if (!m_exitRequested) RequestExit();
    m_exitRequested = true;
    return;
  }
  JumpStage(makeTitle(longOpening));
}
