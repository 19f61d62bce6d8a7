/*
 * Drives a stage manager frame by frame without a window. Scripts are packed into a fresh archive
 * and run by a stage; RunFrame advances the clock and updates the manager, and DrawFrame prepares,
 * draws and presents in that order. Keys, clicks and wheel turns all become window messages sent
 * through SendMessage to the shell's chain.
 */
#include "tests/support/stage_runner.h"

#include "foundation/math2d.h"
#include "platform/window_messages.h"
#include "raster/surface.h"

namespace velmora_test {

std::string PackMainScript(const std::string& script, const CPackMembers& others) {
  static int packs = 0;
  // The counter lasts for the whole program, so the first call packs "Stage1" and the next
  // "Stage2", and no pack replaces an earlier one.
  const std::string folder = "Stage" + std::to_string(++packs);
  CPackMembers members = {{"Main.txt", script}};
  members.insert(members.end(), others.begin(), others.end());
  WriteScriptPack(folder, members);
  return folder + "\\Main.txt";
}

std::unique_ptr<CStage> EmptyStage() {
  return std::make_unique<CStage>(CFilePath(), CCommandValue());
}

CStageRunner::CStageRunner() : CStageRunner(std::make_unique<CTestStageShell>(), nullptr) {}

CStageRunner::CStageRunner(CTestStageShell& testShell) : CStageRunner(nullptr, &testShell) {}

CStageRunner::CStageRunner(std::unique_ptr<CTestStageShell> ownShell, CTestStageShell* testShell)
    : m_ownShell(std::move(ownShell)),
      headless(platform::headless::InstallHeadless()),
      shell(testShell != nullptr ? *testShell : *m_ownShell),
      manager(shell),
      m_noteCommand([this](CExecutionContext&, const CVariant& value) {
        notes.push_back(NoteText(value) + "@" + std::to_string(m_elapsed));
        return true;
      }) {}

CStageRunner::~CStageRunner() { manager.Shutdown(); }

void CStageRunner::RunFrame(unsigned ms) {
  headless.clock.AdvanceMilliseconds(ms);
  // The elapsed time grows before the update, so notes from this frame include its ms.
  m_elapsed += ms;
  manager.BeginFrame();
  manager.Update(ms);
}

void CStageRunner::RunFrames(unsigned ms, int count) {
  for (int i = 0; i < count; ++i) RunFrame(ms);
}

std::vector<CIntRect> CStageRunner::DrawFrame(CSurface& screen) {
  const CTransform2D identity;
  CPresentLog presented;
  manager.PrepareStage(identity);
  manager.DrawStage(screen, identity, nullptr);
  manager.PresentStage(presented);
  return presented.rects;
}

int CStageRunner::SendMessage(uint32_t message, platform::WPARAM wParam, platform::LPARAM lParam) {
  return shell.mainWindow.Dispatch(nullptr, message, wParam, lParam);
}

int CStageRunner::PressKey(int virtualKey) {
  return SendMessage(platform::WM_KEY_PRESSED, static_cast<platform::WPARAM>(virtualKey), 0);
}

int CStageRunner::Click(int x, int y) {
  shell.cursorX = x;
  shell.cursorY = y;
  // x fills the low 16 bits and y the high 16: Click(10, 20) sends 0x0014000A. The masks keep a
  // negative x from spilling into y.
  const auto point = static_cast<platform::LPARAM>((static_cast<uint32_t>(y) & 0xFFFFu) << 16 |
                                                   (static_cast<uint32_t>(x) & 0xFFFFu));
  return SendMessage(platform::WM_LBUTTONDOWN, 0, point);
}

int CStageRunner::Wheel(int delta) {
  // The delta travels in the high 16 bits, so -120 is sent as 0xFF880000.
  return SendMessage(platform::WM_MOUSEWHEEL,
                     static_cast<platform::WPARAM>((static_cast<uint32_t>(delta) & 0xFFFFu) << 16),
                     0);
}

}  // namespace velmora_test
