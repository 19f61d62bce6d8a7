/*
 * Executes the game's script instructions against the context of the screen that reached them.
 * RunGameInstruction lets through only the game's category and calls the instruction's Execute.
 * Log instructions ignore the context and write to the live play's log, while a wait evaluates its
 * expression in the context and adds the result to the script thread.
 */
#include "game/script/game_instructions.h"

#include <cmath>

#include "game/data/game_config.h"
#include "game/data/message_log.h"
#include "game/data/play_data.h"
#include "script/compiler/script_thread.h"
#include "script/values/script_errors.h"
#include "script/values/script_interfaces.h"

namespace {

constexpr int kFlexWaitFileId = 50005;
constexpr int kLineNoThread = 17;
constexpr int kLineNoValue = 20;
constexpr int kLineNotInt = 22;

}  // namespace

bool RunGameInstruction(const CInstructionRoot& instruction, CExecutionContext& context) {
  if (instruction.GetCategory() != kCategoryGame) return false;
  // The cast relies on the category alone, so no class outside CGameInstruction may report
  // kCategoryGame.
  static_cast<const CGameInstruction&>(instruction).Execute(context);
  return true;
}

void CLogInstruction::Execute(CExecutionContext&) const {
  CMessageLog& log = PlayData().GetLog();
  switch (m_entryKind) {
    case kLogTitle: log.AddTitle(m_text); break;
    case kLogSentence: log.AddSentence(m_text); break;
    case kLogVoiced: log.AddVoiced(m_voiceId, "", m_text); break;
    case kLogBorder: log.AddBorder(); break;
    default: break;
  }
}

void CFlexWaitInstruction::Execute(CExecutionContext& context) const {
  CScriptThread* thread = context.GetScriptThread();
  if (thread == nullptr) RaiseScriptInternalError(kFlexWaitFileId, kLineNoThread);
  const CVariant value = context.Evaluate(m_time);
  // Tested before the int check, which a missing value would fail too, so that each error keeps
  // its own line.
  if (value.GetKind() == kKindUnknown) RaiseScriptInternalError(kFlexWaitFileId, kLineNoValue);
  if (value.GetKind() != kKindInt) RaiseScriptInternalError(kFlexWaitFileId, kLineNotInt);
  // With an ActionWait of 1.5, "fwait 333" gives 499.5 and waits 499 ms.
  const double scaled = static_cast<double>(GameConfig().GetActionWait()) * value.GetInt();
  thread->AddWait(static_cast<int>(std::trunc(scaled)));
}
