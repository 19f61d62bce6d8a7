#pragma once
// What the periphery's tests share: an engine application running its main loop in a headless
// window, with a test's steps run before chosen frames, a recorder of what reaches the chain,
// and a program folder of the test's own (ReadMe.txt, UserData/Info.txt).

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "app/application.h"
#include "app/system_config.h"
#include "foundation/file_path.h"
#include "foundation/file_system.h"
#include "platform/headless/headless_platform.h"
#include "tests/app/shell_fixture.h"
#include "tests/support/temporary_folder.h"

namespace periphery_test {

// Counts the steps of the end that a session's end must run once.
class CCountingApplication : public CApplication {
 public:
  int shutdowns = 0;
  int saves = 0;
  void Shutdown() override {
    ++shutdowns;
    CApplication::Shutdown();
  }
  int SaveData() override {
    ++saves;
    return 0;
  }
};

class CCountingShell : public shell_test::CTestApp {
 public:
  int exits = 0;

 protected:
  int OnExit() override {
    ++exits;
    return 0;
  }
};

// Runs steps before the frames they are keyed by (counted from 1); the loop ends after the
// frame of the last step, unless the program ended first.
class CFrameSteps : public CFrameObserver {
 public:
  std::map<int, std::function<void()>> steps;
  void BeforeFrame(int frame) override {
    const auto found = steps.find(frame);
    if (found != steps.end()) found->second();
  }
  bool AfterFrame(int frame, const CSurface&) override {
    return steps.empty() || frame < steps.rbegin()->first;
  }
};

// A program folder of the test's own as the base of relative paths.
class CProgramFolder {
 public:
  CProgramFolder() : m_folder("periphery") {
    SetBaseDirectory(m_folder.Path().string() + "/");
    ForgetResolvedPaths();
  }
  void Write(const std::string& name, const std::string& content) {
    m_folder.Write(name, content);
    ForgetResolvedPaths();
  }

 private:
  test_support::CTemporaryFolder m_folder;
};

// The messages a recorder saw, as "id:wParam:lParam" in hex-free decimal, of the given ids.
inline std::vector<std::string> Trail(const std::vector<shell_test::Delivery>& log,
                                      std::vector<uint32_t> ids) {
  std::vector<std::string> out;
  for (const shell_test::Delivery& delivery : log) {
    for (uint32_t id : ids) {
      if (delivery.message == id) {
        out.push_back(std::to_string(delivery.message) + ":" + std::to_string(delivery.wParam) +
                      ":" + std::to_string(delivery.lParam));
      }
    }
  }
  return out;
}

}  // namespace periphery_test
