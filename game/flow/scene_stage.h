#pragma once
// CSceneStage: the invisible game screen that strings the scenes of the story together. It
// compiles the scene-flow file ("System/Scene.ssc") into a flat list of statements and walks
// it: conditions and loops over script variables, expressions run for their effects, and
// commands that play a scene script on the play screen. The first scene calls a play screen;
// when that screen's scene ends, it asks the flow for the next one (GiveNextScene) and plays it
// instead of returning. One step function walks the list for both: every labelled statement it
// passes becomes the live play's scene point, so a save resumes at the last labelled statement
// passed before it. The end of the list goes back to the title (the long opening), or, for a
// replay from the gallery (memory mode), back to the gallery.
//
// The flow hands the play screen one scene a frame: a scene that ends in the frame it was handed
// over in (one that never waits) has the walk on to the next wait for the next frame, so that
// the main loop takes its messages between any two scenes, the session's end among them, however
// long a run of such scenes the flow holds.
//
// The flow file's language:
//   #base_path "..\Scenario"              the folder the "script" parameters resolve against
//   scene Name() { statements }           a block of statements; the name only documents
//   [S01] Sarrow(script = "s01.txt", begin = @Main(), decor_clear = true);
//   if (condition) statement else statement
//   while (condition) statement
//   operate expression;   end;   { statements }   goto (ignored)
//
// Compile errors are fatal "Sintax Error"s at source-file id 50054 with a line per fault; a flow
// file that cannot be read is the load error.

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "foundation/file_path.h"
#include "game/flow/scene_statements.h"
#include "game/stage/game_stage.h"

class CTokenSource;

// The source-file id of the scene flow's reports.
inline constexpr int kSceneFlowFileId = 50054;

// The result the flow gives its caller in memory mode at the end of its list.
inline constexpr const char* kEndMemoryResult = "EndMemory";

class CSceneStage : public CGameStage {
 public:
  // A flow that the gallery fills with AddStatement.
  CSceneStage();
  // The flow of the file, compiled when the screen starts.
  explicit CSceneStage(const CFilePath& flowFile);
  ~CSceneStage() override;

  // Appends a statement to the list.
  void AddStatement(std::unique_ptr<CSceneStatement> statement);
  // A replay from the gallery: set by the creator right after construction.
  void SetMemoryMode(bool memoryMode) { m_memoryMode = memoryMode; }
  bool IsMemoryMode() const { return m_memoryMode; }

  // Compiles the flow file into the list (replacing what it held); a fault of the file ends the
  // program with its report.
  void LoadScript();
  // A new play from the first statement, or a loaded game from the first statement labelled
  // with the live play's scene point (the fatal 1026 when there is none).
  void Begin();
  // Runs statements while this screen is the current one, calling a play screen for a scene; at
  // the end of the list goes back to the title (or out of a replay).
  void Run();

  const std::vector<std::shared_ptr<CSceneStatement>>& GetStatements() const {
    return m_statements;
  }
  const std::set<std::string>& GetLabels() const { return m_labels; }
  // The index of the first statement labelled with the point (a scene title), or -1.
  int FindScenePoint(const std::string& point) const;
  int GetNextIndex() const { return m_next; }
  const std::string& GetBasePath() const { return m_basePath; }

  // ---- The stage ----

  void Start(CStageManager& manager) override;
  // The stage's shutdown, then the statements and labels go.
  void Shutdown() override;
  void BeginFrame() override {}
  // Runs the flow; the time is not used.
  void Update(unsigned elapsedMs) override;
  // The screen shows nothing.
  void Prepare(const CTransform2D& context) override {}
  void Draw(CSurface& target, const CTransform2D& context, const CIntRect* clip) override {}
  void Present(CPresentTarget& screen) override {}
  void Resume() override {}
  // A flow of the same file sharing the statements, labels, flags and folders.
  std::unique_ptr<CStageBase> Clone() const override;
  // After the called screen returned: back to the title, out with "Exit", a loaded game, or on.
  void OnReturned(CStageBase& self, const std::string& result) override;

  // ---- CGameStage ----

  // The play screen's scene ended: the walk runs on to the next scene and gives it, unless it
  // meets first a statement that needs this screen current (an end, a movie that is played, the
  // end of the list), which the walk after the play screen's return takes. In the frame of a
  // scene already given the walk waits for the next frame: nothing is given, and the play
  // screen's return that follows is refused.
  bool GiveNextScene(CNextScene& next) override;
  // Refuses the return of the play screen whose next scene waits for the next frame.
  bool AcceptsResult(CStageBase& finishing, const std::string& result) override;

 private:
  // The keyword parameters of a play command.
  struct CPlayParameters {
    CFilePath script;
    CCommandValue begin{"Main"};
    bool autosave = false;
    bool decorClear = true;
  };

  bool IsCurrentStage() const;
  bool IsInList() const;
  // One step of the walk: the statement at the next index is passed (its label becomes the scene
  // point, unless it is the point a loaded game resumes at) and runs. A statement that plays a
  // scene runs nothing: true, with its parameters, for the caller to play.
  bool Step(CPlayParameters& scene);
  bool Execute(const CSceneStatement& statement, CPlayParameters& scene);
  // The parameters of a play command or a file statement.
  CPlayParameters ReadParameters(const CSceneStatement& statement);
  // The title screen, with the long or the short opening.
  void JumpToTitle(bool longOpening);
  // The caller gets an empty result in memory mode; otherwise the title with the long opening.
  void EndFlow();

  // Compiling.
  void ParseFile(CTokenSource& tokens);
  void ParseBlock(CTokenSource& tokens, std::vector<std::shared_ptr<CSceneStatement>>& out);
  void ParseStatement(CTokenSource& tokens, std::vector<std::shared_ptr<CSceneStatement>>& out);
  void ParseCommandStatement(CTokenSource& tokens,
                             std::vector<std::shared_ptr<CSceneStatement>>& out);
  // "(" condition ")": a bool expression.
  CExpression ParseCondition(CTokenSource& tokens);
  void ExpectSemicolon(CTokenSource& tokens);

  CFilePath m_flowFile;
  std::vector<std::shared_ptr<CSceneStatement>> m_statements;
  std::set<std::string> m_labels;
  bool m_resumed = false;
  bool m_memoryMode = false;
  int m_next = 0;
  bool m_exitRequested = false;
  // The frame (CGameStage::GetFrameCount) in which a scene was last given, and whether one was.
  unsigned m_givenInFrame = 0;
  bool m_given = false;
  // The last ask for the next scene was put off to the next frame: the return it leaves waits.
  bool m_nextSceneHeldBack = false;
  std::string m_flowFolder;
  std::string m_basePath;
};

// The flow the screens' table makes: of a flow file, or, in memory mode, of one scene script
// that it plays alone (any file that is no ".ssc").
std::unique_ptr<CStageBase> MakeSceneFlow(const CFilePath& file, bool memoryMode);
