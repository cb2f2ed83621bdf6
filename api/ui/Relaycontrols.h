// What the order relay's two control windows (the master's server control
// and the follower's client control) share: one keep-one tool window each,
// answering the login and the language, a settings group of labelled
// edits over a row of buttons and a status bar, and closing as a stop.
#pragma once

#include "base/seam/Installation.h"
#include "platform/gui/Form.h"
#include "shell/ui/Entrypoints.h"
#include "shell/ui/Fanoutevents.h"
#include "shell/ui/Sharedwindows.h"
#include "shell/ui/Windowfactory.h"

#include <functional>
#include <initializer_list>
#include <utility>

class QGridLayout;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;
namespace qm::gui {
class StatusBar;
}

// A stay-on-top fixed-size window in the middle of the main window.
qm::gui::FormOptions RelayControlStyle();

// The shared window `name` (its spec given) that the login reaches, until
// `program` goes.
inline void AddRelayControl(qm::Installation& program, const char* name, qm::wm::TSharedWindowSpec spec)
{
    qm::wm::AddSharedWindow(program, name, std::move(spec));
    qm::wm::ReachSharedWindow<qm::wm::UserLoginEvent>(program, name);
}

// W as the shared window `name`: the login updates its controls and a new
// language its texts. One window is made on the first opening and found on
// every one, the first included: the window manager learns of it there.
template <class W> void RegisterRelayControl(const char* name)
{
    using namespace qm::wm;
    Answer<UserLoginEvent, W>([](W& w, UserLoginEvent&) { w.UpdateControls(); });
    Answer<LanguageEvent, W>([](W& w, LanguageEvent&) { w.UpdateLanguage(); });
    RegisterWindowClass<W>({.needsLogin = true,
                            .instances = Instances::KeepOne,
                            .onFound = [name](qm::gui::Form& window) { SetSharedWindow(name, &window); }});
}

// A labelled edit of the settings group at `row`, its edit `columns` wide.
void AddRelayEdit(QGridLayout* grid, int row, QLabel*& label, QLineEdit*& edit, const char* name,
                  int maxLength, int columns);
// A named button of `owner` for each pointer, in a row under the layout's
// last part: those of `left` at its left, those of `right` at its right.
using TRelayButtons = std::initializer_list<std::pair<QPushButton**, const char*>>;
void AddRelayButtons(QWidget* owner, QVBoxLayout* layout, TRelayButtons left, TRelayButtons right = {});
// A one-panel status bar at the foot of the layout.
qm::gui::StatusBar* AddRelayStatusBar(QVBoxLayout* layout);

// Closing a control window ends its running relay end: through the window's
// own stop (which checks and saves the fields first), and directly when
// that check refused.
template <class End> void StopRelayOnClose(End* (*relayEnd)(), const std::function<void()>& stopClick)
{
    const End* end = relayEnd();
    if (end == nullptr || !end->Started())
        return;
    stopClick();
    if (End* running = relayEnd(); running != nullptr && running->Started())
        running->Stop();
}
