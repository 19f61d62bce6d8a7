/*
 * Answers held keys from a list, logs shared-data saves, and installs the engine libraries for as
 * long as an environment lives.
 */
#include "tests/support/stage_shell.h"

#include <algorithm>

#include "decor/core/stage.h"
#include "foundation/file_path.h"
#include "program/engine_libraries.h"
#include "script/compiler/wait_action.h"

namespace velmora_test {

bool CTestStageShell::IsVirtualKeyDown(int virtualKey) {
  return std::find(keysDown.begin(), keysDown.end(), virtualKey) != keysDown.end();
}

int CTestSharedData::Save(const CFilePath& file) {
  saves.push_back(file.GetRawName());
  if (log != nullptr) log->push_back("save " + file.GetRawName());
  // A save with a nonzero result leaves the change mark set, so HasChanged still reports true.
  if (saveResult == 0) changed = false;
  return saveResult;
}

CStageTestEnvironment::CStageTestEnvironment() : m_keptWaits(GetWaitActionFactory()) {
  InstallEngineLibraries();
}

CStageTestEnvironment::~CStageTestEnvironment() {
  SetStageRootMaker(nullptr);
  SetWaitActionFactory(m_keptWaits);
}

}  // namespace velmora_test
