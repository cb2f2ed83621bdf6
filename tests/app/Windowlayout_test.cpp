// The layout of every window the program registers, in each of its three
// languages: the program logs in to quelmont-sim as DEMO1 on a main window
// of a 1600 by 900 desktop, then opens each window class in turn (the
// dialogs it asks with are checked as they open) at its default size, and
// each must show its labels, buttons, check boxes and column headers whole,
// with no text running into another control, inside the main window's
// client area or the screen.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLineEdit>
#include <QMdiArea>
#include <QPushButton>
#include <QScreen>
#include <QStyle>

#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "base/registry/Regtestdir.h"
#include "core/Commonio.h"
#include "core/Kvtsslsock.h"
#include "core/Langtext.h"
#include "links/Clicall.h"
#include "links/Loginstate.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/Form.h"
#include "platform/gui/Grid.h"
#include "platform/gui/Timer.h"
#include "session/ui/Loginbox.h"
#include "shell/Mainloop.h"
#include "shell/app/Folders.h"
#include "shell/ui/Mainwin.h"
#include "shell/ui/Smalldlgs.h"
#include "shell/ui/Windowfactory.h"
#include "tests/app/Programfixture.h"
#include "tests/gui/Textfit.h"
#include "tests/support/Pollwait.h"
#include "tests/support/Programstate.h"
#include "tests/support/Simprocess.h"
#include "tests/support/Testpki.h"

namespace {

using namespace qm::gui;

constexpr int kLayoutWaitSeconds = 60;
// The desktop the windows must fit: the main window of the demo's screen.
constexpr QSize kLayoutDesktop(1600, 900);

void LayoutSettle()
{
    for (int turn = 0; turn < 5; ++turn)
        QCoreApplication::processEvents();
}

// The fixed rows of a grid are its column headers; a text wider than its
// cell (or merged cells) is drawn cut with an ellipsis.
void CutHeaders(const Grid& grid, std::vector<std::string>& faults)
{
    const int margin = grid.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &grid) + 1;
    for (int row = 0; row < grid.FixedRows(); ++row)
        for (int col = 0; col < grid.ColCount(); ++col) {
            if (grid.IsHiddenColumn(col) || grid.ColWidth(col) <= 0 || grid.rowHeight(row) <= 0)
                continue;
            const QString text = grid.Model()->data(grid.Model()->index(row, col)).toString();
            if (text.isEmpty())
                continue;
            int width = 0;
            for (int spanned = col; spanned < col + std::max(grid.columnSpan(row, col), 1); ++spanned)
                width += grid.ColWidth(spanned);
            const int needed = QFontMetrics(grid.FontOf(col, row)).horizontalAdvance(text) + 2 * margin;
            if (width < needed)
                faults.push_back("grid header '" + text.toStdString() + "': " + std::to_string(width) +
                                 " for " + std::to_string(needed));
        }
}

void CutSections(const QHeaderView& header, std::vector<std::string>& faults)
{
    const QAbstractItemModel* model = header.model();
    if (!model)
        return;
    const int margin = header.style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, &header);
    for (int section = 0; section < header.count(); ++section) {
        if (header.isSectionHidden(section) || header.sectionSize(section) <= 0)
            continue;
        const QString text = model->headerData(section, header.orientation()).toString();
        const int needed = header.fontMetrics().horizontalAdvance(text) + 2 * margin;
        if (!text.isEmpty() && header.orientation() == Qt::Horizontal && header.sectionSize(section) < needed)
            faults.push_back("header '" + text.toStdString() + "': " +
                             std::to_string(header.sectionSize(section)) + " for " + std::to_string(needed));
    }
}

// What is wrong with the layout of `window` as it is shown now.
std::vector<std::string> LayoutFaults(const Form& window)
{
    std::vector<std::string> faults = qm::testing::CutTexts(&window);
    for (const Grid* grid : window.findChildren<Grid*>())
        if (grid->isVisibleTo(&window))
            CutHeaders(*grid, faults);
    for (const QHeaderView* header : window.findChildren<QHeaderView*>())
        if (header->isVisibleTo(&window) && !qobject_cast<const Grid*>(header->parentWidget()))
            CutSections(*header, faults);
    const QWidget* frame = window.Frame();
    if (window.Style() == FormStyle::MdiChild) {
        if (const QMdiArea* area = MdiArea(); area && !area->viewport()->rect().contains(frame->geometry()))
            faults.push_back("outside the main window's client area");
    } else {
        const QRect outer = frame->frameGeometry();
        if (outer.width() > kLayoutDesktop.width() || outer.height() > kLayoutDesktop.height() ||
            !window.screen()->availableGeometry().contains(outer.topLeft()))
            faults.push_back("outside the screen");
    }
    return faults;
}

// Windows whose layout is being redone: their faults are printed, not
// failed, until they are mended and leave this table.
const std::map<std::string, std::string> kLayoutWaiting = {
    {"TfrmNewVQChart", "the Disclaimer label lies over the status bar's panels"},
    {"TfrmNewVQChart2",
     "the Disclaimer label lies over the status bar's panels and is narrower than its text"},
    {"TfrmNewVQChart3", "the Disclaimer label lies over the status bar's panels"},
};

class WindowLayout : public qm::testsupport::ProgramStateTest {
  protected:
    // Boxes are answered Cancel (No where there is no Cancel); a dialog is
    // checked, then cancelled.
    qm::gui::DialogAnswers Answers()
    {
        qm::gui::DialogAnswers answers;
        answers.messageBox = [](const qm::gui::MessageBoxRequest& request) {
            return (request.flags & 0xF) == MB_YESNO ? mrNo : mrCancel;
        };
        answers.input = [](qm::gui::InputRequest&) { return false; };
        answers.file = [](qm::gui::FileRequest&) { return false; };
        answers.font = [](VclFont&) { return false; };
        answers.color = [](TColor&) { return false; };
        answers.modalForm = [this](Form& form) {
            if (auto* login = qobject_cast<TfrmLoginBox*>(&form); login && !loggedIn_)
                return LogIn(*login);
            if (auto* input = qobject_cast<TfrmInput*>(&form);
                input && input->txtInput->echoMode() == QLineEdit::Password) {
                input->txtInput->setText(QStringLiteral("demo1"));
                return static_cast<int>(mrOk);
            }
            LayoutSettle();
            Note(form.metaObject()->className(), form);
            return static_cast<int>(mrCancel);
        };
        return answers;
    }

    int LogIn(TfrmLoginBox& dialog)
    {
        loggedIn_ = true;
        dialog.txtNewHost->setText(QString::fromStdString(host_));
        dialog.cboUserId->setEditText(QStringLiteral("DEMO1"));
        dialog.txtPassword->setText(QStringLiteral("demo1"));
        dialog.btnLogin->click();
        const bool done = qm::testsupport::PollUntil(
            [] { return UserLoginStatus == UserStatus::LoggedIn && AccLoginStatus == AccStatus::Accessed; },
            [] { QCoreApplication::processEvents(); }, kLayoutWaitSeconds);
        return done ? static_cast<int>(mrOk) : static_cast<int>(mrCancel);
    }

    // Keeps the faults of `window` under its class and the language in use.
    void Note(const std::string& name, const Form& window)
    {
        checked_.insert(name);
        for (const std::string& fault : LayoutFaults(window))
            faults_[name + " [" + std::to_string(CurrentLanguage()) + "] " + fault] = name;
    }

    qm::testing::TempSettingsDir settings_;
    std::string host_;
    bool loggedIn_ = false;
    std::set<std::string> checked_;
    // Each fault with the window class or dialog it was seen in.
    std::map<std::string, std::string> faults_;
};

TEST_F(WindowLayout, EveryWindowShowsItsTextsWholeOnTheScreenInEachLanguage)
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
    qm::Installation reinstalled;
    InstallFolders(reinstalled);
    frmMain->SetBounds(0, 0, kLayoutDesktop.width(), kLayoutDesktop.height());
    frmMain->Show();
    LayoutSettle();
    if (!loggedIn_)
        frmMain->MenuItem("mnuLogin")->trigger();
    ASSERT_TRUE(
        qm::testsupport::PollUntil([this] { return loggedIn_ && UserLoginStatus == UserStatus::LoggedIn; },
                                   [] { QCoreApplication::processEvents(); }, kLayoutWaitSeconds))
        << "the program's login to quelmont-sim";
    LayoutSettle();
    ClosePopupMsg();

    std::vector<std::string> refused;
    for (const int32_t language : {LANG_ENGLISH, LANG_TRADITIONAL, LANG_SIMPLIFIED}) {
        SetLanguage(language);
        LayoutSettle();
        for (const qm::wm::WindowClassInfo& info : qm::wm::WindowClasses()) {
            if (!info.windowClass)
                continue;
            const QPointer<Form> window = qm::wm::OpenWindow(info.id);
            LayoutSettle();
            if (!window) {
                if (language == LANG_ENGLISH)
                    refused.push_back(info.id);
                continue;
            }
            if (!window->Visible())
                window->Show();
            LayoutSettle();
            Note(info.id, *window);
            if (window)
                window->Close();
            LayoutSettle();
        }
    }
    SetLanguage(LANG_ENGLISH);

    std::printf("Layout of %zu window classes and dialogs in three languages\n", checked_.size());
    std::printf("not opened for DEMO1 (%zu):", refused.size());
    for (const std::string& id : refused)
        std::printf(" %s", id.c_str());
    std::printf("\n");
    std::set<std::string> waitingWithFaults;
    for (const auto& [fault, window] : faults_) {
        if (kLayoutWaiting.count(window)) {
            waitingWithFaults.insert(window);
            std::printf("waiting: %s\n", fault.c_str());
        } else {
            ADD_FAILURE() << fault;
        }
    }
    for (const auto& [window, why] : kLayoutWaiting)
        EXPECT_TRUE(waitingWithFaults.count(window))
            << window << " shows no layout fault any more: take it out of the waiting table";

    if (UserLoginStatus == UserStatus::LoggedIn)
        CliLogout();
    for (qm::gui::Timer* timer : {frmMain->tmrPoll, frmMain->tmrPollReq, frmMain->tmrLogin,
                                  frmMain->tmrKeepAlive, frmMain->tmrCheckUpdate, frmMain->tmrCloseWeb})
        timer->SetEnabled(false);
    frmMain->Hide();
    MainLoopFree();
    SetBrokerCaFile("");
}

} // namespace
