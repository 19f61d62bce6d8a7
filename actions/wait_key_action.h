#pragma once
// CWaitKeyAction: holds a script until the player presses a key or clicks, or until more than
// its limit has passed. While it is held it listens at the end of its context's window-message
// chain (priority -1000): a button press or a wheel notch the context accepts, or a pressed or
// repeated key it accepts, counts (and goes no further); the wait then ends at its next poll.
// Stages accept the left button, Enter and Space.
//
// CActionWaitFactory is what the script's wait statements build their waits with.

#include <memory>

#include "platform/message_listener.h"
#include "script/compiler/wait_action.h"

class CExecutionContext;

// Whether a window message is an input that ends a key wait held by the context: a button
// press, or a wheel turn of at least a notch, that the context accepts as a click
// (IsWaitKeyMessage), or a pressed or repeated key it accepts (IsWaitKeyKey). What a screen
// accepts changes through the context's overrides of those two.
bool IsAcceptedWaitKeyInput(CExecutionContext& context, uint32_t message, uintptr_t wParam);

class CWaitKeyAction : public CWaitActionBase, public platform::CMessageListener {
 public:
  // limitMs: -1 for no limit.
  explicit CWaitKeyAction(int limitMs);
  CWaitKeyAction(const CWaitKeyAction& other);

  int GetKind() const override { return kKindWaitKeyAction; }
  std::unique_ptr<CWaitActionBase> CloneWait() const override {
    return std::make_unique<CWaitKeyAction>(*this);
  }
  // Holds the context's script and joins its chain.
  void Begin(CExecutionContext& context) override;
  // Leaves the chain and lets the script run again.
  void End() override;
  void Poll(unsigned elapsedMs) override;
  void OnActionEnd(int channel) override {}
  int OnMessage(platform::WindowHandle window, uint32_t message, platform::WPARAM wParam,
                platform::LPARAM lParam) override;

  int GetLimit() const { return m_limit; }

 private:
  int m_limit;
  CExecutionContext* m_context = nullptr;
  bool m_inputSeen = false;
  unsigned m_elapsed = 0;
};

// The waits of the actions library.
class CActionWaitFactory : public CWaitActionFactory {
 public:
  std::unique_ptr<CWaitActionBase> MakeWaitKey(int limitMs) override;
  std::unique_ptr<CWaitActionBase> MakeWaitDecor(const std::string& targets, int channel) override;
  std::unique_ptr<CWaitActionBase> MakeWaitSound(const std::string& targets,
                                                 int soundAction) override;
  std::unique_ptr<CWaitActionBase> MakeWait(const CWaitParts& parts) override;
  std::unique_ptr<CWaitActionBase> MakeSelect(const std::vector<CSelectChoice>& choices) override;
};
