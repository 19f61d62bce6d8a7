#pragma once
// CHit: an invisible rectangular or elliptic area that tells its script class when the pointer
// enters it ("OnHit_Focus") and leaves it ("OnHit_UnFocus"). It judges the pointer by its own
// geometry, not by the topmost decor, so it reports the pointer also where other decors cover it.
// With "hold" it also answers the tree's hit tests and so hides the decors below it from the
// pointer. It takes no clicks, no keyboard focus and joins no control group.
//
// The area is {0, 0, width, height} in the decor's own space; the hit mode shapes it (Rect and
// Detail the rectangle, Ellipse the ellipse inscribed in it, None nothing). "Enable" and
// "Disable" switch it on and off ("OnHit_Enable", "OnHit_Disable"); "HoverTest" tests at once.

#include "decor/core/script_object.h"

class CHit : public CObject {
 public:
  CHit(int x, int y, int orderKey, int width, int height, const CFilePath& scriptFile,
       const CCommandValue& classCommand, bool hold);
  CHit(const CHit& other);

  bool IsEnabled() const { return m_enabled; }
  bool IsFocused() const { return m_focused; }
  bool IsHold() const { return m_hold; }

  // ---- Decor operations ----

  CDecor* Clone() const override;
  // Enabled, outside; then the Object's start. There is no creation event.
  void Start() override;
  void PropagateTransform(const CTransform2D& transform) override;
  void ReceiveMessage(const CVariant& message) override;
  // Leaves the area first ("OnHit_UnFocus" when the pointer was inside).
  void Suspend() override;
  void Resume() override;
  int GetKind() const override;
  void GetSize(int& width, int& height) override;
  void GetDrawBounds(CIntRect& out) override;
  // Only with "hold" and a hit mode other than None (unless forced); a forced test uses the
  // rectangle whatever the mode.
  bool HitTestSelf(double x, double y, const CTransform2D& transform, bool force) override;
  // The pending hover test (unless the keyboard is in use), then the actions.
  void TickContent(unsigned scaledMs) override;
  // After "#Unlock" the pointer is tested again at the next tick.
  void OnUnlocked() override { m_hoverPending = true; }

  // Inside or outside by the pointer, raising the event of a change.
  void HoverTest();
  // The pointer lies in the area (mapped through the decor's global content transform).
  bool ContainsCursor();

 protected:
  int OnWindowMessage(platform::WindowHandle window, uint32_t message, platform::WPARAM wParam,
                      platform::LPARAM lParam) override;

 private:
  void Focus();
  void UnFocus();
  void Raise(const char* event);
  // Shown under shown parents and not scaled to nothing (the opacity does not matter).
  bool IsTestable();
  // The local point lies in the area under the hit mode.
  bool ContainsLocal(double x, double y, int hitMode) const;

  int m_width;
  int m_height;
  bool m_enabled = false;
  bool m_focused = false;
  bool m_hoverPending = false;
  bool m_inHoverTest = false;
  bool m_hold;
};
