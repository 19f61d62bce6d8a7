/*
 * Fakes of the script waits, which differ in who ends them. The plain wait ends itself inside
 * Begin, while the key wait and the select stop the script in Begin, keep the context pointer and
 * call EndWait from a later Poll. Their End and Poll use that pointer, so Begin has to run first.
 * The factory hands out these fakes while it is installed, and a waiting select looks the
 * installed factory up again at each poll.
 */
#include "tests/support/fake_wait_actions.h"

#include "actions/wait_key_action.h"
#include "script/compiler/script_thread.h"
#include "script/values/script_interfaces.h"

namespace velmora_test {

void CFakeWait::Begin(CExecutionContext& context) { context.EndWait(); }

CFakeWaitKey::CFakeWaitKey(int limitMs)
    : CFakeWait(kKindWaitKeyAction, "WaitKey " + std::to_string(limitMs)), m_limit(limitMs) {}

// Clears the input flag and the elapsed time, so an action begun a second time doesn't end on a
// key or on time left from its last run.
void CFakeWaitKey::Begin(CExecutionContext& context) {
  m_context = &context;
  m_inputSeen = false;
  m_elapsed = 0;
  context.SetRunning(false);
  context.AddMessageListener(this, -1000);
}

// Undoes both effects of Begin: the listener leaves the message chain and the script runs again.
void CFakeWaitKey::End() {
  m_context->RemoveMessageListener(this);
  m_context->SetRunning(true);
}

void CFakeWaitKey::Poll(unsigned elapsedMs) {
  m_elapsed += elapsedMs;
  // A limit of -1 waits for input alone. The comparison is strict: with limit 100, two polls of 50
  // reach 100 and still hold, and one more millisecond ends the wait.
  const bool pastLimit = m_limit != -1 && static_cast<long long>(m_elapsed) > m_limit;
  if (m_inputSeen || pastLimit) m_context->EndWait();
}

// Only records the input; the wait itself ends in the next Poll. Messages that aren't accepted
// return 0 and change nothing.
int CFakeWaitKey::OnMessage(platform::WindowHandle, uint32_t message, platform::WPARAM wParam,
                            platform::LPARAM) {
  if (!IsAcceptedWaitKeyInput(*m_context, message, wParam)) return 0;
  m_inputSeen = true;
  return 1;
}

namespace {

// Choices "a" at 4 and "b" at 12 give "select a@4 b@12"; an empty list gives just "select".
std::string DescribeChoices(const std::vector<CSelectChoice>& choices) {
  std::string text = "select";
  for (const CSelectChoice& choice : choices)
    text += " " + choice.name + "@" + std::to_string(choice.offset);
  return text;
}

}  // namespace

CFakeSelect::CFakeSelect(const std::vector<CSelectChoice>& choices)
    : CFakeWait(kKindSelectAction, DescribeChoices(choices)), m_choices(choices) {}

void CFakeSelect::Begin(CExecutionContext& context) {
  m_context = &context;
  context.SetRunning(false);
}

void CFakeSelect::End() { m_context->SetRunning(true); }

void CFakeSelect::Poll(unsigned) {
  // Compiled selects outlive the factory that built them: the one installed now decides.
  const auto* factory = dynamic_cast<const CFakeWaitFactory*>(GetWaitActionFactory());
  const int chosen = factory != nullptr ? factory->chosenCase : -1;
  // An index outside the list, such as 3 with three choices, keeps the script held just as -1
  // does.
  if (chosen < 0 || chosen >= static_cast<int>(m_choices.size())) return;
  m_context->GetScriptThread()->JumpRelative(m_choices[static_cast<size_t>(chosen)].offset);
  m_context->EndWait();
}

// Keeps the pointer that the installing call returns, for the destructor to put back. Nested
// factories must therefore die in reverse order, or the last one would reinstall a factory already
// destroyed.
CFakeWaitFactory::CFakeWaitFactory() : m_kept(SetWaitActionFactory(this)) {}

CFakeWaitFactory::~CFakeWaitFactory() { SetWaitActionFactory(m_kept); }

std::unique_ptr<CWaitActionBase> CFakeWaitFactory::MakeWaitKey(int limitMs) {
  return std::make_unique<CFakeWaitKey>(limitMs);
}

std::unique_ptr<CWaitActionBase> CFakeWaitFactory::MakeWaitDecor(const std::string& targets,
                                                                 int channel) {
  return std::make_unique<CFakeWait>(kKindWaitDecorAction,
                                     "WaitDecor " + targets + " " + std::to_string(channel));
}

std::unique_ptr<CWaitActionBase> CFakeWaitFactory::MakeWaitSound(const std::string& targets,
                                                                 int soundAction) {
  return std::make_unique<CFakeWait>(kKindWaitSoundAction,
                                     "WaitSound " + targets + " " + std::to_string(soundAction));
}

// Absent parts leave no trace in the text: 500 ms with sound action 2 on "door" gives "Wait
// time=500 sound=door/2".
std::unique_ptr<CWaitActionBase> CFakeWaitFactory::MakeWait(const CWaitParts& parts) {
  std::string text = "Wait";
  if (parts.hasTime) text += " time=" + std::to_string(parts.timeMs);
  if (parts.hasDecor)
    text += " decor=" + parts.decorTargets + "/" + std::to_string(parts.decorChannel);
  if (parts.hasSound)
    text += " sound=" + parts.soundTargets + "/" + std::to_string(parts.soundAction);
  return std::make_unique<CFakeWait>(kKindWaitAction, text);
}

std::unique_ptr<CWaitActionBase> CFakeWaitFactory::MakeSelect(
    const std::vector<CSelectChoice>& choices) {
  return std::make_unique<CFakeSelect>(choices);
}

}  // namespace velmora_test
