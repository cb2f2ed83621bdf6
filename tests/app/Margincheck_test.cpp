// The Margin Check and Financial Inspector windows as the program installs
// them: DEALER1 logs in to quelmont-sim through the program's main loop, the
// margin-check link lists his accounts and AE, Admin > Margin Check and
// Tools > Financial Inspector open from their menu items, and the sim's
// command file moves an account's margin.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QListWidget>
#include <QMdiArea>
#include <QPushButton>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "app/Folders.h"
#include "base/registry/Regtestdir.h"
#include "core/Commonio.h"
#include "core/Kvtsslsock.h"
#include "core/Regini.h"
#include "dealer/Accmgndata.h"
#include "dealer/Fialert.h"
#include "dealer/ui/Accmgnbox.h"
#include "dealer/ui/Finaninspectorbox.h"
#include "links/Clientacc.h"
#include "links/Linktable.h"
#include "links/Loginstate.h"
#include "orders/ui/Accountlist.h"
#include "platform/gui/Grid.h"
#include "platform/gui/Registry.h"
#include "session/Loginreq.h"
#include "session/Sessionreset.h"
#include "shell/Mainloop.h"
#include "shell/ui/Mainwin.h"
#include "shell/ui/Windowfactory.h"
#include "tests/app/Programfixture.h"
#include "tests/integration/Simbroker.h"
#include "tests/support/Pollwait.h"
#include "tests/support/Programstate.h"
#include "tests/support/Recordingio.h"
#include "tests/support/Simprocess.h"
#include "tests/support/Testpki.h"

namespace {

// The tests run the program's own main loop in the test process against a simulated broker started
// as a separate process. SetUp starts the broker, logs in and waits until both accounts carry
// margin data, so each test begins with a filled margin list. Tests then open windows through
// their menu actions, act on the widgets, and read results from those widgets and from shared
// globals such as AccLoginStatus and AEMgnSelection. Replies arrive only while the loop is pumped,
// so results that depend on the broker are awaited through PollMargin, with this constant as the
// limit in seconds.
constexpr int kMarginWaitSeconds = 60;

// The demo's dealer with two accounts that hold cash only, so that nothing
// but the test's commands puts them under call.
constexpr char kMarginCheckData[] = R"([server]
system_id = MARGINSYS
trade_port = 0
version = 1.0
release = 8.8
[user DEALER1]
password = dealer1
rights = 0x1CFC2C04, 0x08000000, 0x04000010, 0x800, 0x10, 0x600008, 0x800
accounts = DEMO1, DEMO2
[account DEMO1]
name = Demo Account One
currency = HKD
ae = AE01
cash = 1000000
[account DEMO2]
name = Demo Account Two
currency = HKD
ae = AE01
cash = 250000
)";

// Nothing else drives the program here, so each round pumps both main loop polls and then Qt's
// queue before the condition is tried again. The condition can run many times and should only read
// state.
bool PollMargin(const std::function<bool()>& done)
{
    return qm::testsupport::PollUntil(
        done,
        [] {
            MainLoopPoll();
            MainLoopReqPoll();
            QCoreApplication::processEvents();
        },
        kMarginWaitSeconds);
}

bool HasAccount(const char* account)
{
    // The lookup key is a 16-byte field padded with zeros: "DEMO1" gives five characters and
    // eleven zero bytes. A 16-character account fills the field with no terminator, and strnlen
    // stops the copy from running past it.
    char key[16] = {};
    std::memcpy(key, account, strnlen(account, 16));
    const TAccMgnData* record = AccMgnList ? AccMgnList->FindRecord(key) : nullptr;
    // A record alone isn't enough: while its UpdateTime is zero the account counts as absent. A
    // margin list that doesn't exist yet also gives false.
    return record && record->UpdateTime != 0;
}

// AccNo is read only while the status is Accessed, so an access still in progress or already
// released gives an empty string. The length is bounded because the 16-byte field may have no
// terminator.
std::string AccessedAccount()
{
    return AccLoginStatus == AccStatus::Accessed ? std::string(ClientAcc.AccNo, strnlen(ClientAcc.AccNo, 16))
                                                 : std::string();
}

// DEALER1 logged in to the sim through the program, his accounts' margin in.
class MarginCheckWindows : public qm::testsupport::ProgramStateTest {
  protected:
    // Declared ahead of the other members, so it is destroyed after them.
    qm::Installation reinstalled_;
    void SetUp() override
    {
        commands_ = settings_.Path() + "/sim-commands.txt";
        // Creates the command file empty, so that it exists before the sim is started with its
        // path.
        std::ofstream(commands_).flush();
        const std::string data = settings_.Path() + "/margin.dat";
        // The temporary stream closes at the end of the statement, which puts the data on disk
        // before the sim starts.
        std::ofstream(data) << kMarginCheckData;
        const qm::testsupport::TestCert cert = pki_.IssueLoopbackServer();
        SetBrokerCaFile(pki_.CaFile().c_str());
        // Port 0 lets the system pick a free port. The sim reports the one it got on its first
        // output line, which is parsed below to build the login host.
        sim_ = std::make_unique<qm::testsupport::SimProcess>(
            QM_SIM_PROGRAM,
            std::vector<std::string>{"--data", data, "--cert", cert.certFile, "--key", cert.keyFile,
                                     "--trade-port", "0", "--commands", commands_});
        unsigned port = 0;
        const std::string line = sim_->ReadLine();
        ASSERT_EQ(std::sscanf(line.c_str(), "quelmont-sim listening trade=127.0.0.1:%u", &port), 1) << line;
        const std::string host = "127.0.0.1:" + std::to_string(port);
        InstallProgramOnce();
        // The program's own area is kept before the test's area replaces it, so that TearDown can
        // put it back.
        programArea_ = qm::gui::MdiArea();
        area_.resize(1400, 800);
        area_.show();
        qm::gui::SetMdiArea(&area_);
        qm::testing::ResetSession();
        LoginStatusSink = &dialog_;
        InstallFolders(reinstalled_);
        MainLoopInit();
        char password[] = "dealer1";
        SetLoginHosts(host.c_str(), "", "", "DEALER1", password, false, false, "", -1, false);
        // This only marks the login as wanted; the polls below carry it out, so the hosts and the
        // user must be set first.
        LoginRequest = kLoginRequestPending;
        // Being logged in isn't enough: the margin list must be complete and both accounts must
        // have been updated, since the tests read their rows and values straight away.
        ASSERT_TRUE(PollMargin([] {
            return UserLoginStatus == UserStatus::LoggedIn && AccMgnListComplete && HasAccount("DEMO1") &&
                   HasAccount("DEMO2");
        })) << "the program's login to quelmont-sim and its margin link";
    }
    void TearDown() override
    {
        // Closing leaves the window's deletion queued. Running the deferred deletes at once
        // removes it, so the next search can't find the same window again.
        while (qm::gui::Form* window = qm::gui::FindMdiChild(TfrmAccMgn::staticMetaObject)) {
            window->Close();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        // Closed once and not in a loop, because this window only hides on close and would be
        // found again.
        if (auto* inspector = qm::wm::LatestWindow<TfrmFinanInspectorBox>())
            inspector->Close();
        // The global area and the login sink point at members of this fixture, so both are
        // redirected before those members are destroyed.
        qm::gui::SetMdiArea(programArea_);
        MainLoopFree();
        LoginStatusSink = nullptr;
        qm::testing::ResetSession();
        SetBrokerCaFile("");
    }

    // Returns null if the menu item is missing or disabled, or if the rows don't arrive in time.
    // The two rows awaited are DEMO1 and DEMO2 from the sim's data, so adding an account there
    // means changing this count.
    TfrmAccMgn* OpenFromMenu()
    {
        QAction* item = frmMain->MenuItem("mnuMarginCheck");
        if (!item || !item->isEnabled())
            return nullptr;
        item->trigger();
        auto* window = qm::wm::LatestWindow<TfrmAccMgn>();
        if (!window || !PollMargin([window] { return window->AccountTable().DataRowCount() == 2; }))
            return nullptr;
        return window;
    }
    // Appends, so earlier commands stay in the file. The stream closes on return, which makes the
    // whole line available to the sim.
    void SimCommand(const char* line)
    {
        std::ofstream file(commands_, std::ios::app);
        file << line << '\n';
    }
    // The text of the account's cell in the column of `id`.
    static std::string AccountCell(const TfrmAccMgn& window, const char* account, int32_t id)
    {
        // Columns() lists column ids in display order, while Cell() takes a position. With columns
        // {0, 16}, id 16 becomes position 1.
        const auto& columns = window.AccountTable().Columns();
        const auto at = std::find(columns.begin(), columns.end(), id);
        if (at == columns.end())
            return "<no column>";
        return window.AccountTable()
            .Cell(static_cast<int32_t>(at - columns.begin()), window.AccountTable().FindRow(account))
            .text;
    }

    // The directory is declared before sim_, so the sim process object is destroyed before the
    // directory holding its data and command files.
    qm::testing::TempSettingsDir settings_;
    qm::testsupport::TestPki pki_;
    std::unique_ptr<qm::testsupport::SimProcess> sim_;
    qm::testsupport::QuietLoginDialog dialog_;
    QMdiArea area_;
    QMdiArea* programArea_ = nullptr;
    std::string commands_;
};

TEST_F(MarginCheckWindows, AMarginCallAddsAnAlertLineTurnsTheShapeRedAndTheLineAccessesTheAccount)
{
    TfrmAccMgn* window = OpenFromMenu();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->Caption().toStdString(), "Margin Check");
    EXPECT_EQ(AccountCell(*window, "DEMO1", 0), "DEMO1");
    EXPECT_EQ(AccountCell(*window, "DEMO1", 3), "-") << "no margin used";
    EXPECT_EQ(AccountCell(*window, "DEMO2", 4), "HKD");
    // The AE list has its own arrival time, so it is awaited separately from the account rows. Row
    // 1 is the first row below the heading.
    ASSERT_TRUE(PollMargin([window] { return window->AETable().AECodeOfRow(1) == "AE01"; }));
    EXPECT_FALSE(window->AccMarginCall());
    EXPECT_EQ(window->lbMgnAlert->count(), 0);

    SimCommand("margincall DEMO1 0.4");
    // The alert line, the call state and the percentage are awaited together, as they need not
    // change in the same round. The ratio 0.4 shows as "40.0%" in the cell and as "M<40.00%" in
    // the alert line.
    ASSERT_TRUE(PollMargin([window] {
        return window->lbMgnAlert->count() > 0 && window->AccMarginCall() &&
               AccountCell(*window, "DEMO1", 3) == "40.0%";
    }));
    const std::string line = window->lbMgnAlert->item(0)->text().toStdString();
    EXPECT_NE(line.find(" [DEMO1] M<40.00%"), std::string::npos) << line;
    EXPECT_EQ(window->btnMarginCutReport1->text().toStdString(), "M<50%L>100% Cut Report");

    // The account box changes within this call, but the access needs the broker's answer and is
    // therefore polled.
    window->AlertLineChosen(0);
    EXPECT_EQ(window->cboNewAccNo->currentText().toStdString(), "DEMO1");
    EXPECT_TRUE(PollMargin([] { return AccessedAccount() == "DEMO1"; }));

    SimCommand("margincall DEMO1 off");
    EXPECT_TRUE(PollMargin([window] { return !window->AccMarginCall(); }));
}

TEST_F(MarginCheckWindows, AccessSwitchesToTheTypedAccountAndReleaseForgetsIt)
{
    TfrmAccMgn* window = OpenFromMenu();
    ASSERT_NE(window, nullptr);
    window->cboNewAccNo->setEditText(QStringLiteral("DEMO2"));
    window->btnAccessAcc->click();
    ASSERT_TRUE(PollMargin([] { return AccessedAccount() == "DEMO2"; }));
    EXPECT_EQ(window->cboNewAccNo->currentText().toStdString(), "DEMO2");
    window->btnReleaseAcc->click();
    // Waits for the release to take effect; otherwise the check after the empty click could still
    // see DEMO2's access.
    EXPECT_TRUE(PollMargin([] { return AccLoginStatus != AccStatus::Accessed; }));
    window->cboNewAccNo->setEditText(QString());
    window->btnAccessAcc->click(); // nothing to access
    EXPECT_NE(AccLoginStatus, AccStatus::Accessed);
}

TEST_F(MarginCheckWindows, AnAEChosenInOneWindowLoadsItsAccountsInBoth)
{
    TfrmAccMgn* first = OpenFromMenu();
    ASSERT_NE(first, nullptr);
    TfrmAccMgn* second = OpenFromMenu();
    ASSERT_NE(second, nullptr);
    ASSERT_NE(first, second);
    ASSERT_TRUE(PollMargin([first] { return first->AETable().AECodeOfRow(1) == "AE01"; }));
    // The arguments are column 0 and row 1, the AE01 row awaited above. Both captions are checked
    // without polling, so the choice must reach the second window within this call.
    first->tblAEMgn->OnDblClickCell(0, 1);
    EXPECT_EQ(first->Caption().toStdString(), "Margin Check - AE01");
    EXPECT_EQ(second->Caption().toStdString(), "Margin Check - AE01");
    EXPECT_EQ(AEMgnSelection->savedAECode, "AE01");
    // The account list was emptied and the AE's accounts come again to both.
    ASSERT_TRUE(PollMargin([first, second] {
        return first->AccountTable().DataRowCount() == 2 && second->AccountTable().DataRowCount() == 2 &&
               HasAccount("DEMO1") && HasAccount("DEMO2");
    }));
    EXPECT_EQ(first->AccountTable().AccountOfRow(1), second->AccountTable().AccountOfRow(1));
}

TEST_F(MarginCheckWindows, TheDesktopKeepsColumnsPartsAndTheAEAndSkipsWhatItCannotShow)
{
    TfrmAccMgn* window = OpenFromMenu();
    ASSERT_NE(window, nullptr);
    window->ShowAlertPart(true);
    TRegIniPtr ini = OpenUserIni();
    ASSERT_TRUE(ini);
    const std::string section = "Desktop\\MarginTest\\MARGIN1";
    // Clears what an earlier run may have left, so the values read back come from this save.
    ini->EraseSection(section);
    // No AE was double-clicked in this test, so the selection is set by hand to give SaveDesktop a
    // code to write.
    AEMgnSelection->savedAECode = "AE01";
    window->SaveDesktop(*ini, section);
    EXPECT_EQ(ini->ReadString(section, "SaveAECode", ""), "AE01");
    EXPECT_EQ(ini->ReadInteger(section, "ShowAEChange", -1), 1);

    TfrmAccMgn* copy = OpenFromMenu();
    ASSERT_NE(copy, nullptr);
    copy->LoadDesktop(*ini, section);
    EXPECT_EQ(copy->AccountTable().Columns(), window->AccountTable().Columns());
    EXPECT_EQ(copy->AETable().Columns(), window->AETable().Columns());
    EXPECT_TRUE(copy->pnlMgnAlert->isVisibleTo(copy)) << "ShowAlert";
    // The saved AE is selected as soon as the AE list brings it.
    EXPECT_TRUE(PollMargin([copy] { return copy->AECode() == "AE01"; }));

    // An unknown column id goes, and a count beyond the columns reads what is there.
    ASSERT_TRUE(PollMargin([] { return HasAccount("DEMO1") && HasAccount("DEMO2"); }))
        << "the AE's accounts again";
    const std::string columns = section + "\\Columns\\Columns";
    ini->WriteInteger(columns, "ColCount", 99);
    ini->WriteInteger(columns, "Col1", 0);
    ini->WriteInteger(columns, "Col2", 77);
    ini->WriteInteger(columns, "Col3", 16);
    // The earlier save wrote the full set of columns. Without these deletions Col4 and above would
    // still be read, and the list would be longer than the two ids expected.
    for (int i = 4; i <= 99; ++i)
        ini->DeleteKey(columns, "Col" + std::to_string(i));
    // Ids 0, 77 and 16 load as {0, 16} because 77 is unknown. The lock count of 40 exceeds the two
    // columns left and comes out as 1.
    ini->WriteInteger(columns, "LockColumnCount", 40);
    copy->LoadDesktop(*ini, section);
    EXPECT_EQ(copy->AccountTable().Columns(), (std::vector<int32_t>{0, 16}));
    EXPECT_EQ(copy->AccountTable().FixedColumns(), 1);
    ini->EraseSection("Desktop\\MarginTest");
    EXPECT_TRUE(CloseIni(std::move(ini)));
}

TEST_F(MarginCheckWindows, AnAlertValueAboveTheNavPopsUpOnceAndShowsTheRowRed)
{
    // Declared before the recorder and its token, so the list outlives both.
    std::vector<std::string> said;
    qm::test::RecordingIo io(said, qm::test::RecordingIo::kPopups, qm::test::RecordingIo::Caption::Kept);
    qm::SeamToken recording = qm::CommonioHost.Install(io);
    // Opening the Tools menu asks who answers for its items.
    QAction* tools = frmMain->MenuItem("mnuTools");
    ASSERT_TRUE(tools && tools->menu());
    emit tools->menu()->aboutToShow();
    QAction* item = frmMain->MenuItem("mnuFinanInspector");
    ASSERT_TRUE(item && item->isEnabled());
    item->trigger();
    auto* box = qm::wm::LatestWindow<TfrmFinanInspectorBox>();
    ASSERT_NE(box, nullptr);
    box->cboAccNo->setEditText(QStringLiteral("DEMO1"));
    // DEMO1 holds 1,000,000 in cash, so an alert value of 2,000,000 is already met when the next
    // margin reply is examined.
    box->txtAlertValue->setText(QStringLiteral("2000000"));
    box->btnAdd->click();
    // Counts by prefix, so other recorded popups don't disturb the result.
    const auto fiPopups = [&said] {
        return std::count_if(said.begin(), said.end(),
                             [](const std::string& s) { return s.starts_with("Financial Inspector: "); });
    };
    ASSERT_TRUE(PollMargin([&] { return fiPopups() == 1; }));
    EXPECT_NE(
        said.back().find("NAVBelow or EqualAlert Value\n Acc: DEMO1\n Alert Value: 2,000,000.00\n NAV: "),
        std::string::npos)
        << said.back();
    ASSERT_EQ(FIAlertList()->Count(), 1);
    EXPECT_EQ(box->Table().ShadeOfRow(1), TFinanInspectorTbl::Shade::Red);
    EXPECT_EQ(box->Table().Cell(TFinanInspectorTbl::kColAcc, 1), "DEMO1");

    // Later replies below the value say nothing more.
    const int32_t alerted = FIAlertList()->At(0)->UpdateTime;
    // A later UpdateTime shows that another reply was handled. Without this wait, a count still at
    // one would prove nothing.
    ASSERT_TRUE(PollMargin([alerted] { return FIAlertList()->At(0)->UpdateTime > alerted; }));
    EXPECT_EQ(fiPopups(), 1);

    // The window hides on close and comes back with its alerts.
    box->Close();
    EXPECT_FALSE(box->Visible());
    item->trigger();
    // The same object must come back: a new window would also pass for the latest one, but would
    // not be this box.
    EXPECT_EQ(qm::wm::LatestWindow<TfrmFinanInspectorBox>(), box);
    EXPECT_EQ(box->Table().DataRowCount(), 1);
}

// The Financial Inspector's "*" opens the account information page for the
// account in its box, or for no one account while the box holds "ALL".
TEST_F(MarginCheckWindows, TheInspectorsAccountButtonAsksForNoAccountForAll)
{
    QAction* tools = frmMain->MenuItem("mnuTools");
    ASSERT_TRUE(tools && tools->menu());
    emit tools->menu()->aboutToShow();
    QAction* item = frmMain->MenuItem("mnuFinanInspector");
    ASSERT_TRUE(item && item->isEnabled());
    item->trigger();
    auto* box = qm::wm::LatestWindow<TfrmFinanInspectorBox>();
    ASSERT_NE(box, nullptr);
    std::vector<std::string> asked;
    // The replacement captures a local list by reference, so the program's opener is put back
    // before that list goes out of scope. No fatal assertion stands between the two steps, as it
    // would return early and skip the restore.
    const TAccInfoPageOpener programs = std::exchange(
        AccInfoPageOpener(), [&asked](const std::string& account, std::function<void(const std::string&)>) {
            asked.push_back(account);
        });
    for (const char* typed : {"ALL", "DEMO1"}) {
        box->cboAccNo->setEditText(QString::fromLatin1(typed));
        box->btnAccInfo->click();
    }
    AccInfoPageOpener() = programs;
    // "ALL" reaches the opener as an empty account, while "DEMO1" is passed on unchanged, in the
    // order of the clicks.
    EXPECT_EQ(asked, (std::vector<std::string>{"", "DEMO1"}));
    box->Close();
}

} // namespace
