/*
 * Implements the fakes mostly as thin recorders: a call appends one line to a log the caller owns
 * through a raw pointer, so that log must outlive the fakes, whose destructors may still write to
 * it. Actions and nodes then pass End, Stop and TickContent on to their base class, so the decor
 * tree behaves as usual around them. The test screen works in a cycle: Frame repaints, then
 * Differences compares the pixels with what the test expected.
 */
#include "tests/decor/core/decor_test_support.h"

#include "decor/core/frame_redraw.h"
#include "foundation/sjis_string.h"
#include "script/values/variant.h"

namespace decor_test {

CFakeAction::~CFakeAction() {
  // A request built by a test is destroyed silently; only objects marked by CloneAction, or copied
  // from a marked one, log this.
  if (m_isCopy) Log("delete");
}

std::unique_ptr<CInstructionRoot> CFakeAction::Clone() const {
  return std::make_unique<CFakeAction>(*this);
}

void CFakeAction::Execute(CDecor&) { Log("execute"); }

std::unique_ptr<CAction> CFakeAction::CloneAction() const {
  auto copy = std::make_unique<CFakeAction>(*this);
  // The default copy also takes over m_refuseBegin and m_elapsed as they stand.
  copy->m_isCopy = true;
  return copy;
}

bool CFakeAction::Begin(CDecor&) {
  Log(m_refuseBegin ? "refuse" : "begin");
  return !m_refuseBegin;
}

void CFakeAction::Step(CDecor&, unsigned elapsedMs) {
  Log("step " + std::to_string(elapsedMs));
  // Comparing with the time left avoids unsigned overflow and stops at the duration: with 100 ms,
  // 90 elapsed and a step of 17, 17 >= 10 gives 100, so GetRestTime returns 0 instead of wrapping.
  m_elapsed = elapsedMs >= m_duration - m_elapsed ? m_duration : m_elapsed + elapsedMs;
}

void CFakeAction::End(CDecor& decor) {
  Log("end");
  CAction::End(decor);
}

std::unique_ptr<CInstructionRoot> CFakePictureEffect::Clone() const {
  return std::make_unique<CFakePictureEffect>(*this);
}

std::unique_ptr<CPictureEffect> CFakePictureEffect::ClonePictureEffect() const {
  return std::make_unique<CFakePictureEffect>(*this);
}

bool CFakePictureEffect::Begin(CDecor&) {
  m_log->push_back(m_name + " begin");
  return true;
}

void CFakePictureEffect::End(CDecor& decor) {
  m_log->push_back(m_name + " end");
  CAction::End(decor);
}

void CFakePictureEffect::DrawFill(CSurface&, std::uint32_t colour, const CTransform2D& transform,
                                  int width, int height, const CIntRect*, int blendMode) {
  m_log->push_back(FormatString("%s fill %08X %dx%d blend %d alpha %.2f", m_name.c_str(), colour,
                                width, height, blendMode, transform.alpha));
}

CVariant CFakeContext::Evaluate(const CExpression&) { return CVariant(); }

CLoggingNode::~CLoggingNode() { Log("deleted"); }

void CLoggingNode::Stop() {
  Log("stop");
  if (onStop) onStop();
  CNode::Stop();
}

void CLoggingNode::TickContent(unsigned scaledMs) {
  Log("tick");
  if (onTick) onTick();
  CNode::TickContent(scaledMs);
}

void CLoggingNode::ReceiveMessage(const CVariant& message) { Log(message.GetString()); }

std::unique_ptr<CSurface> MakeSurface(int width, int height, std::uint32_t colour, bool withAlpha) {
  auto surface = std::make_unique<CSurface>();
  surface->CreateFilled(width, height, colour);
  surface->SetHasAlpha(withAlpha);
  return surface;
}

CTestScreen::CTestScreen() {
  screen.Create(800, 600);
  // The pictures are built by their member initializers before this body runs, so the pointer is
  // valid here.
  root = std::make_unique<CTestPicture>(0, 0, 0, whitePicture.get());
  region.Init(8, 8, 800, 600);
  region.SetAllDirty();
  root->Start();
  root->SetVisible(true, false);
}

std::vector<CIntRect> CTestScreen::Frame() {
  screen.FillRect(kSentinel, nullptr);
  RedrawChangedAreas(*root, region, screen, nullptr);
  std::vector<CIntRect> presented;
  region.GetDirtyRects(presented);
  return presented;
}

std::string CTestScreen::Differences(const std::vector<SPainted>& painted) const {
  for (int y = 0; y < screen.GetHeight(); ++y) {
    for (int x = 0; x < screen.GetWidth(); ++x) {
      std::uint32_t expected = kSentinel;
      for (const SPainted& entry : painted) {
        // No break here, so a later entry overrides an earlier one: red listed after white wins
        // where they overlap.
        if (entry.rect.Contains(x, y)) expected = entry.colour;
      }
      const std::uint32_t actual = screen.GetPixel(x, y);
      if (actual != expected) {
        return FormatString("pixel (%d, %d) is %08X, expected %08X", x, y, actual, expected);
      }
    }
  }
  return std::string();
}

}  // namespace decor_test
