#pragma once
// Fakes for the decor tree's tests: actions that log what the decor does with them, a script
// context that records the channels it is told about, nodes that log their stop and messages, a
// picture decor over an in-memory surface, and a screen that runs the stage's frame redraw.

#include <cstdint>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "decor/core/action.h"
#include "decor/core/node.h"
#include "decor/core/picture_decor.h"
#include "decor/core/update_region.h"
#include "raster/surface.h"
#include "script/values/script_interfaces.h"
#include "tests/support/null_execution_context.h"

// Rectangles print as (left, top, right, bottom) in failure messages.
inline void PrintTo(const CIntRect& r, std::ostream* out) {
  *out << "(" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << ")";
}

namespace decor_test {

// Calls in the order they happened, such as "move1 begin" or "move1 step 17".
using CallLog = std::vector<std::string>;

// An action request of a category whose running copies last `durationMs` and log every call
// under the request's name: "<name> begin", "<name> step 17", "<name> end", "<name> delete".
class CFakeAction : public CAction {
 public:
  CFakeAction(CallLog& log, std::string name, int category, unsigned durationMs, int kind = 20000)
      : m_log(&log),
        m_name(std::move(name)),
        m_category(category),
        m_duration(durationMs),
        m_kind(kind) {}
  CFakeAction(const CFakeAction& other) = default;
  ~CFakeAction() override;

  std::unique_ptr<CInstructionRoot> Clone() const override;
  int GetCategory() const override { return m_category; }
  int GetKind() const override { return m_kind; }
  void Serialize(CSerialStream&) override {}
  void Execute(CDecor& decor) override;
  std::unique_ptr<CAction> CloneAction() const override;
  bool Begin(CDecor& decor) override;
  void Step(CDecor& decor, unsigned elapsedMs) override;
  bool IsRunning() const override { return m_elapsed < m_duration; }
  unsigned GetRestTime() const override { return m_duration - m_elapsed; }
  void End(CDecor& decor) override;

  // Copies made from now on refuse to begin, as an Exit motion on a hidden decor does.
  void RefuseBegin() { m_refuseBegin = true; }

 private:
  void Log(const std::string& what) const { m_log->push_back(m_name + " " + what); }

  CallLog* m_log;
  std::string m_name;
  int m_category;
  unsigned m_duration;
  int m_kind;
  unsigned m_elapsed = 0;
  bool m_refuseBegin = false;
  bool m_isCopy = false;
};

// A picture effect that logs like CFakeAction and draws nothing.
class CFakePictureEffect : public CPictureEffect {
 public:
  CFakePictureEffect(CallLog& log, std::string name, unsigned durationMs)
      : m_log(&log), m_name(std::move(name)), m_duration(durationMs) {}
  std::unique_ptr<CInstructionRoot> Clone() const override;
  int GetCategory() const override { return kCategoryPictureEffect; }
  int GetKind() const override { return 20100; }
  void Serialize(CSerialStream&) override {}
  std::unique_ptr<CPictureEffect> ClonePictureEffect() const override;
  bool Begin(CDecor&) override;
  void Step(CDecor&, unsigned elapsedMs) override { m_elapsed += elapsedMs; }
  bool IsRunning() const override { return m_elapsed < m_duration; }
  unsigned GetRestTime() const override { return m_duration - m_elapsed; }
  void End(CDecor& decor) override;
  void DrawPicture(CSurface&, const CSurface&, const CTransform2D&, const CIntRect*,
                   const CIntRect*, int, bool, std::uint32_t) override {}
  // Logs "<name> fill <colour in hex> <width>x<height> blend <mode> alpha <opacity, 2 places>".
  void DrawFill(CSurface& target, std::uint32_t colour, const CTransform2D& transform, int width,
                int height, const CIntRect* clip, int blendMode) override;
  void GetBounds(int width, int height, CIntRect& out) override {
    out = CIntRect(-boundsMargin, -boundsMargin, width + boundsMargin, height + boundsMargin);
  }
  bool AcceptsTransform(const CTransform2D&) override { return acceptsTransform; }
  bool IsOpaqueFor(const CTransform2D&) override { return opaque; }

  // Set on the request before it is run; its copies keep them. The bounds grow by the margin
  // on every side.
  int boundsMargin = 0;
  bool acceptsTransform = true;
  bool opaque = true;

 private:
  CallLog* m_log;
  std::string m_name;
  unsigned m_duration;
  unsigned m_elapsed = 0;
};

// A script context that knows a root decor and records the channels whose actions ended.
class CFakeContext : public velmora_test::CNullExecutionContext {
 public:
  CVariant Evaluate(const CExpression& expression) override;
  // The decor tests run no script: no local variables, instructions or lookups.
  CScopeStack* GetScopeStack() override { return nullptr; }
  void RunInstruction(const std::string&, const CInstructionRoot*) override {}
  CVariableLookup* GetVariableLookup() override { return nullptr; }
  CFunctionLookup* GetFunctionLookup() override { return nullptr; }
  CDecor* GetRootDecor() override { return root; }
  void NotifyWait(int channel) override { endedChannels.push_back(channel); }

  CDecor* root = nullptr;
  std::vector<int> endedChannels;
};

// A node that logs, under its own label, its stop, deletion, visibility hooks and the messages
// it receives, and may run one extra deed when it is stopped.
class CLoggingNode : public CNode {
 public:
  CLoggingNode(CallLog& log, std::string label, int orderKey = 0)
      : CNode(0, 0, orderKey), m_log(&log), m_label(std::move(label)) {}
  ~CLoggingNode() override;
  void Stop() override;
  void ReceiveMessage(const CVariant& message) override;
  void OnShown() override { Log("shown"); }
  void OnHidden() override { Log("hidden"); }
  void OnEnter(int value) override { Log("enter " + std::to_string(value)); }
  void OnEnterEnd(int value) override { Log("enter end " + std::to_string(value)); }
  // Logs "tick", then runs onTick.
  void TickContent(unsigned scaledMs) override;
  // Run during this node's Stop (before the default stop) and during its own tick.
  std::function<void()> onStop;
  std::function<void()> onTick;

 private:
  void Log(const std::string& what) { m_log->push_back(m_label + " " + what); }
  CallLog* m_log;
  std::string m_label;
};

// A picture decor showing a surface it does not own.
class CTestPicture : public CPictureDecor {
 public:
  CTestPicture(int x, int y, int orderKey, const CSurface* surface)
      : CPictureDecor(x, y, orderKey, 1, 0), m_surface(const_cast<CSurface*>(surface)) {}
  CSurface* GetSurface() override { return m_surface; }
  const CIntRect* GetSourceRect() override { return m_source.IsEmpty() ? nullptr : &m_source; }
  CDecor* Clone() const override { return new CTestPicture(*this); }
  int GetKind() const override { return kDecorImageBase; }
  void SetSourceRect(const CIntRect& source) { m_source = source; }

 private:
  CSurface* m_surface;
  CIntRect m_source;
};

// A surface of one colour; with alpha it says it has an alpha channel.
std::unique_ptr<CSurface> MakeSurface(int width, int height, std::uint32_t colour,
                                      bool withAlpha = false);

// Attaches, starts and shows a decor the way the stage adds one.
template <class Decor>
Decor* AddShown(CDecor& parent, const std::string& path, Decor* decor) {
  parent.AddChild(path, decor);
  decor->Start();
  decor->Appear();
  return decor;
}

// An 800 x 600 screen under a white 800 x 600 root picture, redrawn the way a stage does it:
// the region is set up as on activation and each Frame first fills the screen with a sentinel
// colour, so that only what the frame repainted differs from it.
class CTestScreen {
 public:
  static constexpr std::uint32_t kSentinel = 0xFF123456u;
  static constexpr std::uint32_t kWhite = 0xFFFFFFFFu;
  static constexpr std::uint32_t kRed = 0xFFFF0000u;

  CTestScreen();
  // Runs one frame and returns the presented rectangles.
  std::vector<CIntRect> Frame();
  // A colour painted into a rectangle by the last frame.
  struct SPainted {
    CIntRect rect;
    std::uint32_t colour;
  };
  // Empty when the screen holds exactly the painted rectangles (later ones win) and the
  // sentinel elsewhere; otherwise the first pixel that differs.
  std::string Differences(const std::vector<SPainted>& painted) const;

  CSurface screen;
  CUpdateRegion region;
  std::unique_ptr<CSurface> whitePicture = MakeSurface(800, 600, kWhite);
  std::unique_ptr<CSurface> redPicture = MakeSurface(40, 40, kRed);
  std::unique_ptr<CTestPicture> root;
};

}  // namespace decor_test
