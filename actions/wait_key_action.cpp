/*
 * Runs a key wait between the script's context and its message chain, and builds the script's
 * other waits. Begin stops the script and joins the chain, OnMessage records an accepted input,
 * Poll adds up time and asks the context to end the wait, and End undoes Begin. Begin has to come
 * first, because Poll and OnMessage use the stored context without a null test.
 */
#include "actions/wait_key_action.h"

#include "actions/decor_waits.h"
#include "actions/select_action.h"
#include "platform/window_messages.h"
#include "script/values/script_interfaces.h"

namespace {

// After every other listener of the context.
constexpr int kListenerPriority = -1000;

}  // namespace

bool IsAcceptedWaitKeyInput(CExecutionContext& context, uint32_t message, uintptr_t wParam) {
  switch (message) {
    case platform::WM_MOUSEWHEEL: {
      // Integer division drops part of a notch and nothing carries over to the next message: with
      // WHEEL_DELTA 120, a turn of 60 gives 0 and is ignored, while 240 gives 2 and is still asked
      // about once, as -1.
      const int notches = platform::SignedHiWord(wParam) / platform::WHEEL_DELTA;
      return notches != 0 && context.IsWaitKeyMessage(notches > 0 ? -1 : 1);
    }
    case platform::WM_LBUTTONDOWN:
    case platform::WM_RBUTTONDOWN:
    case platform::WM_MBUTTONDOWN: return context.IsWaitKeyMessage(static_cast<int>(message));
    case platform::WM_KEY_PRESSED:
    case platform::WM_KEY_REPEATED: return context.IsWaitKeyKey(static_cast<int>(wParam));
    default: return false;
  }
}

CWaitKeyAction::CWaitKeyAction(int limitMs) : m_limit(limitMs) {}

// A copy is a fresh wait with the same limit.
CWaitKeyAction::CWaitKeyAction(const CWaitKeyAction& other)
    : CWaitActionBase(other), platform::CMessageListener(other), m_limit(other.m_limit) {}

void CWaitKeyAction::Begin(CExecutionContext& context) {
  // Cleared here so that an action begun again does not end on an earlier run's input or time.
  m_elapsed = 0;
  m_inputSeen = false;
  m_context = &context;
  context.SetRunning(false);
  context.AddMessageListener(this, kListenerPriority);
  context.GetStageContext()->OnWaitKeyBegin();
}

void CWaitKeyAction::End() {
  // Null until Begin, in a copy too, since the copy constructor takes over only the limit.
  if (m_context == nullptr) return;
  m_context->GetStageContext()->OnWaitKeyEnd();
  m_context->RemoveMessageListener(this);
  m_context->SetRunning(true);
}

void CWaitKeyAction::Poll(unsigned elapsedMs) {
  m_elapsed += elapsedMs;
  // Strictly greater: a limit of 1000 still holds at 1000 ms and ends at 1001.
  const bool timedOut = m_limit != -1 && m_elapsed > static_cast<unsigned>(m_limit);
  if (m_inputSeen || timedOut) m_context->EndWait();
}

int CWaitKeyAction::OnMessage(platform::WindowHandle, uint32_t message, platform::WPARAM wParam,
                              platform::LPARAM) {
  if (!IsAcceptedWaitKeyInput(*m_context, message, wParam)) return 0;
  m_inputSeen = true;
  return 1;
}

std::unique_ptr<CWaitActionBase> CActionWaitFactory::MakeWaitKey(int limitMs) {
  return std::make_unique<CWaitKeyAction>(limitMs);
}

std::unique_ptr<CWaitActionBase> CActionWaitFactory::MakeWaitDecor(const std::string& targets,
                                                                   int channel) {
  return std::make_unique<CWaitDecorAction>(targets, channel);
}

std::unique_ptr<CWaitActionBase> CActionWaitFactory::MakeWaitSound(const std::string& targets,
                                                                   int soundAction) {
  return std::make_unique<CWaitSoundAction>(targets, soundAction);
}

std::unique_ptr<CWaitActionBase> CActionWaitFactory::MakeWait(const CWaitParts& parts) {
  return std::make_unique<CWaitAction>(parts);
}

std::unique_ptr<CWaitActionBase> CActionWaitFactory::MakeSelect(
    const std::vector<CSelectChoice>& choices) {
  auto select = std::make_unique<CSelectAction>();
  // The choices keep the order of the list; an empty list gives a select with none added.
  for (const CSelectChoice& choice : choices) select->AddChoice(choice.name, choice.offset);
  return select;
}
