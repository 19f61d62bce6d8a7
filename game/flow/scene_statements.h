#pragma once
// The statements a scene-flow file ("System/Scene.ssc") compiles to: a flat list that the scene
// flow walks with one index. Conditions skip forward, jumps move the index, and a command names
// what to play; blocks and loops exist only while compiling.

#include <string>
#include <utility>

#include "foundation/file_path.h"
#include "script/values/command_template.h"
#include "script/values/expression.h"

// The kinds of statements.
inline constexpr int kSceneStatementCommand = 1;
inline constexpr int kSceneStatementFile = 2;
inline constexpr int kSceneStatementCondition = 4;
inline constexpr int kSceneStatementJump = 5;
inline constexpr int kSceneStatementEnd = 6;
inline constexpr int kSceneStatementOperate = 7;

class CSceneStatement {
 public:
  virtual ~CSceneStatement() = default;
  virtual int GetKind() const = 0;
  // The scene point a labelled statement starts; empty for most.
  virtual const std::string& GetLabel() const {
    static const std::string kNoLabel;
    return kNoLabel;
  }
};

// "[label] Name(keyword = expression, ...);": the arguments are evaluated when it runs.
class CSceneCommand : public CSceneStatement {
 public:
  CSceneCommand(std::string label, CCommandTemplate command)
      : m_label(std::move(label)), m_command(std::move(command)) {}

  int GetKind() const override { return kSceneStatementCommand; }
  const std::string& GetLabel() const override { return m_label; }
  const std::string& GetName() const { return m_command.GetName(); }
  const CCommandTemplate& GetCommand() const { return m_command; }

 private:
  std::string m_label;
  CCommandTemplate m_command;
};

// A scene script to play from its entry "Main", named by its scene point: what the gallery's
// replay of a scene that is not a flow file holds.
class CSceneFileStatement : public CSceneStatement {
 public:
  CSceneFileStatement(std::string name, CFilePath file)
      : m_name(std::move(name)), m_file(std::move(file)) {}

  int GetKind() const override { return kSceneStatementFile; }
  const std::string& GetLabel() const override { return m_name; }
  const CFilePath& GetFile() const { return m_file; }

 private:
  std::string m_name;
  CFilePath m_file;
};

// A false condition moves the index on by the skip count (past the statements it guards).
class CSceneCondition : public CSceneStatement {
 public:
  CSceneCondition(CExpression condition, int skip)
      : m_condition(std::move(condition)), m_skip(skip) {}

  int GetKind() const override { return kSceneStatementCondition; }
  const CExpression& GetCondition() const { return m_condition; }
  int GetSkip() const { return m_skip; }

 private:
  CExpression m_condition;
  int m_skip;
};

// Moves the index by the offset (relative) or to it.
class CSceneJump : public CSceneStatement {
 public:
  CSceneJump(int offset, bool relative) : m_offset(offset), m_relative(relative) {}

  int GetKind() const override { return kSceneStatementJump; }
  int GetOffset() const { return m_offset; }
  bool IsRelative() const { return m_relative; }

 private:
  int m_offset;
  bool m_relative;
};

// Ends the flow: back to the title, or out of a replay.
class CSceneEnd : public CSceneStatement {
 public:
  int GetKind() const override { return kSceneStatementEnd; }
};

// An expression evaluated for its effects (on script variables).
class CSceneOperate : public CSceneStatement {
 public:
  explicit CSceneOperate(CExpression expression) : m_expression(std::move(expression)) {}

  int GetKind() const override { return kSceneStatementOperate; }
  const CExpression& GetExpression() const { return m_expression; }

 private:
  CExpression m_expression;
};
