// The window census of the program as it starts: the terminal's own
// installation logs in to quelmont-sim through its login dialog, then every
// main-menu item, caption button and menu key the user can reach is used in
// turn. Each opens a window or a dialog, asks or tells the user something,
// changes what it names, or is disabled with a tooltip that says why; none
// may do nothing. The census is printed.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSet>
#include <QToolButton>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "app/Folders.h"
#include "base/registry/Regtestdir.h"
#include "core/Commonio.h"
#include "core/Kvtsslsock.h"
#include "core/Langtext.h"
#include "links/Loginstate.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/Form.h"
#include "platform/gui/Registry.h"
#include "session/ui/Loginbox.h"
#include "shell/Mainmenu.h"
#include "shell/ui/Mainwin.h"
#include "shell/ui/Smalldlgs.h"
#include "tests/app/Programfixture.h"
#include "tests/support/Pollwait.h"
#include "tests/support/Programstate.h"
#include "tests/support/Simprocess.h"
#include "tests/support/Testpki.h"

namespace {

using namespace qm::gui;

constexpr int kCensusWaitSeconds = 60;
// How long a use may take to show something before it counts as doing nothing.
constexpr int kCensusObserveSeconds = 3;

// What one use of an item showed the user.
struct CensusSeen {
    std::vector<std::string> shown;
    void Add(const std::string& what) { shown.push_back(what); }
};

std::string CensusText(const QString& text)
{
    return text.simplified().toStdString();
}

// The windows on the screen: the top-level ones and the main window's children.
std::set<const QWidget*> CensusWindows()
{
    std::set<const QWidget*> windows;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->isVisible())
            windows.insert(widget);
    for (int index = 0; index < qm::gui::MdiChildCount(); ++index)
        if (Form* child = qm::gui::MdiChildAt(index); child && child->Visible())
            windows.insert(child);
    return windows;
}

void CensusSettle()
{
    for (int turn = 0; turn < 5; ++turn)
        QCoreApplication::processEvents();
}

class WindowCensus : public qm::testsupport::ProgramStateTest {
  protected:
    // Boxes are answered Cancel (No where there is no Cancel), dialogs are
    // cancelled and modal forms closed, each noted in `seen_`.
    qm::gui::DialogAnswers Answers()
    {
        qm::gui::DialogAnswers answers;
        answers.messageBox = [this](const qm::gui::MessageBoxRequest& request) {
            seen_.Add("box \"" + CensusText(request.caption) + ": " + CensusText(request.text) + "\"");
            return (request.flags & 0xF) == MB_YESNO ? mrNo : mrCancel;
        };
        answers.input = [this](qm::gui::InputRequest& request) {
            seen_.Add("input \"" + CensusText(request.caption) + "\"");
            return false;
        };
        answers.file = [this](qm::gui::FileRequest& request) {
            seen_.Add("file dialog \"" + CensusText(request.caption) + "\"");
            return false;
        };
        answers.font = [this](VclFont&) {
            seen_.Add("font dialog");
            return false;
        };
        answers.color = [this](TColor&) {
            seen_.Add("colour dialog");
            return false;
        };
        answers.modalForm = [this](Form& form) {
            if (auto* login = qobject_cast<TfrmLoginBox*>(&form); login && !loggedIn_)
                return LogIn(*login);
            // The screen lock asks for the login's password until it is given.
            if (auto* input = qobject_cast<TfrmInput*>(&form);
                input && input->txtInput->echoMode() == QLineEdit::Password) {
                seen_.Add("password dialog \"" + CensusText(form.Caption()) + "\"");
                input->txtInput->setText(QStringLiteral("demo1"));
                return static_cast<int>(mrOk);
            }
            seen_.Add(std::string("dialog ") + form.metaObject()->className());
            return static_cast<int>(mrCancel);
        };
        return answers;
    }

    // Types the sim's host and the demo user into the program's login dialog
    // and waits for the login to end.
    int LogIn(TfrmLoginBox& dialog)
    {
        loggedIn_ = true;
        dialog.txtNewHost->setText(QString::fromStdString(host_));
        dialog.cboUserId->setEditText(QStringLiteral("DEMO1"));
        dialog.txtPassword->setText(QStringLiteral("demo1"));
        dialog.btnLogin->click();
        const bool done = qm::testsupport::PollUntil(
            [] { return UserLoginStatus == UserStatus::LoggedIn && AccLoginStatus == AccStatus::Accessed; },
            [] { QCoreApplication::processEvents(); }, kCensusWaitSeconds);
        return done ? static_cast<int>(mrOk) : static_cast<int>(mrCancel);
    }

    // Uses `use` and says what the user saw: what it opened, asked or told,
    // or how `state` changed; "" when nothing came within the wait.
    std::string Outcome(const std::function<void()>& use, const std::function<std::string()>& state)
    {
        const std::set<const QWidget*> before = CensusWindows();
        const std::string stateBefore = state ? state() : "";
        seen_ = {};
        use();
        std::vector<const QWidget*> opened;
        const auto observed = [&] {
            for (const QWidget* window : CensusWindows())
                if (!before.count(window) && std::find(opened.begin(), opened.end(), window) == opened.end())
                    opened.push_back(window);
            return !seen_.shown.empty() || !opened.empty() || (state && state() != stateBefore);
        };
        // A pop-up is queued for the main loop's next polls.
        qm::testsupport::PollUntil(
            observed, [] { QCoreApplication::processEvents(); }, kCensusObserveSeconds);
        CensusSettle();
        observed();
        for (const QWidget* window : opened) {
            seen_.Add(std::string("window ") + window->metaObject()->className());
            const_cast<QWidget*>(window)->close();
        }
        CensusSettle();
        if (state && state() != stateBefore)
            seen_.Add("changed " + stateBefore + " -> " + state());
        std::string outcome;
        for (const std::string& what : seen_.shown)
            outcome += (outcome.empty() ? "" : ", ") + what;
        return outcome;
    }

    qm::testing::TempSettingsDir settings_;
    std::string host_;
    bool loggedIn_ = false;
    CensusSeen seen_;
};

// An item is reachable when it and every menu above it are shown.
bool CensusReachable(const TMenuItem& item)
{
    for (const TMenuItem* at = &item; at; at = at->parent ? frmMain->MenuTable().Find(at->parent) : nullptr) {
        const QAction* action = frmMain->MenuItem(at->name);
        if (!action || !action->isVisible())
            return false;
    }
    return true;
}

TEST_F(WindowCensus, EveryItemTheUserReachesOpensSomethingOrSaysWhyNot)
{
    qm::testsupport::TestPki pki;
    const qm::testsupport::TestCert cert = pki.IssueLoopbackServer();
    SetBrokerCaFile(pki.CaFile().c_str());
    qm::testsupport::SimProcess sim(QM_SIM_PROGRAM, {"--data", QM_SIM_DEMO_DATA, "--cert", cert.certFile,
                                                     "--key", cert.keyFile, "--trade-port", "0"});
    unsigned port = 0;
    const std::string line = sim.ReadLine();
    ASSERT_EQ(std::sscanf(line.c_str(), "quelmont-sim listening trade=127.0.0.1:%u", &port), 1) << line;
    host_ = "127.0.0.1:" + std::to_string(port);

    qm::gui::ScopedDialogAnswers answers(Answers());
    InstallProgramOnce();
    // The hooks as the program sets them, whatever an earlier test's broker
    // reset, over the first installation's until the test ends.
    qm::Installation reinstalled;
    InstallFolders(reinstalled);
    ShowStartedProgram();
    // The first showing asks for the login; File > Login asks again after an
    // earlier test's session.
    CensusSettle();
    if (!loggedIn_)
        frmMain->MenuItem("mnuLogin")->trigger();
    ASSERT_TRUE(
        qm::testsupport::PollUntil([this] { return loggedIn_ && UserLoginStatus == UserStatus::LoggedIn; },
                                   [] { QCoreApplication::processEvents(); }, kCensusWaitSeconds))
        << "the program's login to quelmont-sim";
    CensusSettle();
    // What the login or an earlier test left on show or queued is not the census's.
    ClosePopupMsg();
    for (const QWidget* window : CensusWindows())
        if (window != frmMain)
            const_cast<QWidget*>(window)->close();
    CensusSettle();

    struct Row {
        std::string name;
        std::string outcome;
    };
    std::vector<Row> opened;
    std::vector<Row> disabled;
    std::vector<std::string> hidden;
    std::vector<std::string> nothing;
    struct Retry {
        std::string name;
        QAction* action;
        std::function<std::string()> state;
    };
    std::vector<Retry> retries;
    const auto census = [&](const std::string& name, QAction* action,
                            const std::function<std::string()>& state) {
        // A user reaches an item through its menu, whose opening brings the
        // item's state up to date.
        for (QObject* holder : action->associatedObjects())
            if (auto* menu = qobject_cast<QMenu*>(holder))
                emit menu->aboutToShow();
        if (!action->isEnabled()) {
            disabled.push_back({name, CensusText(action->toolTip())});
            EXPECT_FALSE(action->toolTip().trimmed().isEmpty()) << name << " is disabled without saying why";
            return;
        }
        const std::string outcome = Outcome([action] { action->trigger(); }, state);
        if (outcome.empty())
            retries.push_back({name, action, state});
        else
            opened.push_back({name, outcome});
    };

    // The items that end the session go last: the census needs the login.
    const std::set<std::string> last = {"mnuLogout", "mnuExit"};
    const auto checkedState = [](QAction* action) {
        return [action] { return std::string(action->isChecked() ? "checked" : "unchecked"); };
    };
    const auto languageState = [] { return "language " + std::to_string(CurrentLanguage()); };
    for (const TMenuItem& item : frmMain->MenuTable().Items()) {
        if (item.kind != TMenuItem::Item || last.count(item.name))
            continue;
        if (!CensusReachable(item)) {
            hidden.push_back(item.name);
            continue;
        }
        QAction* action = frmMain->MenuItem(item.name);
        const std::string name =
            item.shortcut ? std::string(item.name) + " (" + item.shortcut + ")" : item.name;
        if (action->isCheckable())
            census(name, action, checkedState(action));
        else
            census(name, action, languageState);
    }
    for (QToolButton* button : frmMain->MainMenu1->findChildren<QToolButton*>()) {
        if (!button->objectName().startsWith(QStringLiteral("btn")))
            continue;
        const std::string name = button->objectName().toStdString();
        if (!button->isVisible()) {
            hidden.push_back(name);
            continue;
        }
        if (!button->isEnabled()) {
            disabled.push_back({name, CensusText(button->toolTip())});
            EXPECT_FALSE(button->toolTip().trimmed().isEmpty()) << name << " is disabled without saying why";
            continue;
        }
        const std::string outcome = Outcome([button] { button->click(); }, {});
        (outcome.empty() ? nothing.push_back(name) : opened.push_back({name, outcome}));
    }
    // A choice that is already made (the language in use, the button size
    // set) does nothing; after the others it is a new choice again.
    for (const Retry& retry : retries) {
        const std::string outcome = Outcome([&retry] { retry.action->trigger(); }, retry.state);
        if (outcome.empty())
            nothing.push_back(retry.name);
        else
            opened.push_back({retry.name + " (again)", outcome});
    }
    retries.clear();
    for (const char* name : {"mnuLogout", "mnuExit"})
        census(name, frmMain->MenuItem(name), [] {
            return std::string(UserLoginStatus == UserStatus::LoggedIn ? "logged in" : "logged out");
        });

    std::printf("Window census after the login of DEMO1 to quelmont-sim\n");
    std::printf("opened (%zu):\n", opened.size());
    for (const Row& row : opened)
        std::printf("  %-28s %s\n", row.name.c_str(), row.outcome.c_str());
    std::printf("disabled (%zu):\n", disabled.size());
    for (const Row& row : disabled)
        std::printf("  %-28s %s\n", row.name.c_str(), row.outcome.c_str());
    std::printf("hidden for this user (%zu):", hidden.size());
    for (const std::string& name : hidden)
        std::printf(" %s", name.c_str());
    std::printf("\ndid nothing (%zu):", nothing.size());
    for (const std::string& name : nothing)
        std::printf(" %s", name.c_str());
    std::printf("\n");
    std::fflush(stdout);
    for (const Retry& retry : retries)
        nothing.push_back(retry.name);
    EXPECT_TRUE(nothing.empty()) << nothing.size() << " items did nothing (listed above)";

    StopShownProgram();
    SetBrokerCaFile("");
}

} // namespace
