#pragma once
// The window's menu and dialogs in a recorded run: while a run is recorded, what the player chose
// in the menu and did in each dialog is noted as it reaches the game; a replay answers the menu
// and works each dialog from those notes, as the player did, and closes a dialog the notes leave
// open as Esc does.

#include <cstddef>
#include <vector>

#include "platform/dialogs.h"
#include "program/run_record.h"

// The menu bar and its showing stay the backend's: only the menu's choices and the dialogs are
// noted or replayed.
class CDialogsOverBackend : public platform::IDialogService {
 public:
  explicit CDialogsOverBackend(platform::IDialogService& base) : m_base(base) {}

  void SetMenuBar(platform::WindowHandle window, platform::CMenu* menu) override {
    m_base.SetMenuBar(window, menu);
  }
  void ShowMenuBarOverPicture(platform::WindowHandle window, bool shown) override {
    m_base.ShowMenuBarOverPicture(window, shown);
  }

 protected:
  platform::IDialogService& m_base;
};

// Passes the menu and the dialogs on to the backend's service and notes what came back.
class CRecordingDialogs final : public CDialogsOverBackend {
 public:
  CRecordingDialogs(platform::IDialogService& base, CRunRecord& record)
      : CDialogsOverBackend(base), m_record(record) {}

  int RunMenu(platform::WindowHandle window, platform::CMenu& menu, int keyboardPopup) override;
  bool RunDialog(platform::WindowHandle owner, platform::CDialog& dialog,
                 platform::IDialogHandler& handler) override;

 private:
  CRunRecord& m_record;
  int m_dialogs = 0;
};

// Answers the menu and works the dialogs from a record.
class CReplayDialogs final : public CDialogsOverBackend {
 public:
  CReplayDialogs(platform::IDialogService& base, const CRunRecord& record)
      : CDialogsOverBackend(base), m_record(record) {}

  int RunMenu(platform::WindowHandle window, platform::CMenu& menu, int keyboardPopup) override;
  bool RunDialog(platform::WindowHandle owner, platform::CDialog& dialog,
                 platform::IDialogHandler& handler) override;

 private:
  const CRunRecord& m_record;
  size_t m_nextMenu = 0;
  size_t m_nextAction = 0;
  int m_dialogs = 0;
};
