// Desktop save and restore: the open windows of the main window, and the
// keep-one margin-call and account value alert windows, written into one
// section of the user's key, and reopened from it through the window factory.
// Each window writes and reads its own values (SaveDesktopEvent,
// LoadDesktopEvent); this unit owns the section layout and the table of form
// type keys: which class is saved under which key and how it comes back.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/seam/Seam.h"

namespace qm::gui {
class Form;
}

// The sections of the normal and the single-window desktop.
inline constexpr const char* kDesktopSection = "DesktopForms";
inline constexpr const char* kSingleDesktopSection = "SingleDesktopForms";

// Saves the open windows into the normal or the single-window section; with
// noTickers the ticker windows are left out (the desktop lock keeps them
// open). Nothing is written when no window is open or there is no user key.
void SaveAllDesktop(bool noTickers, bool single);
// Restores the desktop of the current mode. keepOpen neither closes the open
// windows first nor restores ticker entries.
void LoadAllDesktop(bool keepOpen);

// Single-window mode's desktop: closes every window, opens the toolbar and
// the main view the saved "SingleKey" and the user's rights allow, with its
// saved values, then the saved keep-one windows.
void LoadSingleDesktop();
// The values of the last saved entry of view `kind` of the single-window
// desktop, loaded into `window`; nothing when there is none.
void LoadSingleViewSettings(qm::gui::Form& window, int32_t kind);

// The preset desktop file of a role letter, chosen for this screen's height.
std::string PresetDesktopFileForScreen(const std::string& role, bool fallBack);

// The modes the session sets that the desktop follows; without a session
// there is no single-window mode and no test menu.
class TDesktopModes {
  public:
    virtual ~TDesktopModes() = default;
    virtual bool SingleWindowMode() { return false; }
    // The main view of single-window mode, saved as the desktop's
    // "SingleKey"; none when no session says, and then none is written.
    virtual std::optional<int32_t> SingleViewKind() { return std::nullopt; }
    // The section "General" option "EnableTestMenu".
    virtual bool TestMenuEnabled() { return false; }
};

inline qm::Seam<TDesktopModes> DesktopModes{"DesktopModes"};

// The margin-call windows' openers behind the menu's items: each shows its
// keep-one window.
class TMarginCallListOpeners {
  public:
    virtual ~TMarginCallListOpeners() = default;
    virtual void ShowMarginCallList() {}
    virtual void ShowLoanCallMVList() {}
    virtual void ShowLoanCallMRList() {}
};

inline qm::Seam<TMarginCallListOpeners> MarginCallListOpeners{"MarginCallListOpeners"};

// The form type keys in the order the restore compares them.
std::vector<std::string> DesktopFormKeys();
