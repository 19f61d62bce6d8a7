#pragma once
// Stand-ins for the actions library's wait and select actions, and a factory that builds them,
// so that scripts with waits compile and run in tests. Each fake knows what it was built with
// (its description, for layout dumps):
// - key wait "WaitKey <limit>": holds the script, listens in the context's window-message chain
//   at priority -1000, ends at the poll after an input the context accepts (buttons and wheel
//   notches through IsWaitKeyMessage, pressed or repeated keys through IsWaitKeyKey) or once
//   more than the limit has passed;
// - select "select <name>@<offset> ...": holds the script until a poll after the installed fake
//   factory's chosen case was set, then moves the thread by that case's offset and ends;
// - decor, sound and combined waits "WaitDecor <to> <channel>", "WaitSound <to> <action>",
//   "Wait [time=<ms>] [decor=<to>/<channel>] [sound=<to>/<action>]": end at once.

#include <memory>
#include <string>
#include <vector>

#include "platform/message_listener.h"
#include "script/compiler/wait_action.h"

namespace velmora_test {

class CFakeWait : public CWaitActionBase {
 public:
  CFakeWait(int kind, std::string description)
      : m_kind(kind), m_description(std::move(description)) {}
  int GetKind() const override { return m_kind; }
  const std::string& GetDescription() const { return m_description; }
  std::unique_ptr<CWaitActionBase> CloneWait() const override {
    return std::make_unique<CFakeWait>(*this);
  }
  // Ends at once.
  void Begin(CExecutionContext& context) override;
  void End() override {}
  void Poll(unsigned) override {}
  void OnActionEnd(int) override {}

 private:
  int m_kind;
  std::string m_description;
};

class CFakeWaitKey : public CFakeWait, public platform::CMessageListener {
 public:
  explicit CFakeWaitKey(int limitMs);
  std::unique_ptr<CWaitActionBase> CloneWait() const override {
    return std::make_unique<CFakeWaitKey>(m_limit);
  }
  void Begin(CExecutionContext& context) override;
  void End() override;
  void Poll(unsigned elapsedMs) override;
  int OnMessage(platform::WindowHandle window, uint32_t message, platform::WPARAM wParam,
                platform::LPARAM lParam) override;

 private:
  int m_limit;
  CExecutionContext* m_context = nullptr;
  bool m_inputSeen = false;
  unsigned m_elapsed = 0;
};

class CFakeSelect : public CFakeWait {
 public:
  explicit CFakeSelect(const std::vector<CSelectChoice>& choices);
  std::unique_ptr<CWaitActionBase> CloneWait() const override {
    return std::make_unique<CFakeSelect>(*this);
  }
  void Begin(CExecutionContext& context) override;
  void End() override;
  void Poll(unsigned elapsedMs) override;

 private:
  std::vector<CSelectChoice> m_choices;
  CExecutionContext* m_context = nullptr;
};

// Installs itself as the wait-action factory for its lifetime and restores the one before.
class CFakeWaitFactory : public CWaitActionFactory {
 public:
  CFakeWaitFactory();
  ~CFakeWaitFactory() override;
  CFakeWaitFactory(const CFakeWaitFactory&) = delete;
  CFakeWaitFactory& operator=(const CFakeWaitFactory&) = delete;

  std::unique_ptr<CWaitActionBase> MakeWaitKey(int limitMs) override;
  std::unique_ptr<CWaitActionBase> MakeWaitDecor(const std::string& targets, int channel) override;
  std::unique_ptr<CWaitActionBase> MakeWaitSound(const std::string& targets,
                                                 int soundAction) override;
  std::unique_ptr<CWaitActionBase> MakeWait(const CWaitParts& parts) override;
  std::unique_ptr<CWaitActionBase> MakeSelect(const std::vector<CSelectChoice>& choices) override;

  // The case (from 0) a running select picks at its next poll; -1: none yet.
  int chosenCase = -1;

 private:
  CWaitActionFactory* m_kept;
};

}  // namespace velmora_test
