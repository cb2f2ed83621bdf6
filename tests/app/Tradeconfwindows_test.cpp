// The trade confirmation as the program installs it, against the loopback
// broker: a dealer marks a client's trades reported over the trade link from
// the Account window's trade log and sees the broker's update come back, a
// mark with the trade link down keeps the dialog open, and the AE trade
// report of the broker's web service lists the day's trades and marks an
// order there, which the next download shows.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QPushButton>

#include <algorithm>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "accounts/Tradelog.h"
#include "accounts/ui/Accbox.h"
#include "accounts/ui/Aetradeconf.h"
#include "accounts/ui/Tradelogtbl.h"
#include "app/Folders.h"
#include "core/Commondata.h"
#include "core/Kvtsslsock.h"
#include "core/Textids.h"
#include "dealer/Aeorderrows.h"
#include "dealer/Aetraderows.h"
#include "dealer/ui/Aetradebox.h"
#include "dealer/ui/Aetradereport.h"
#include "dealer/ui/Aetradetbl.h"
#include "dealer/ui/Tradeconfbox.h"
#include "links/Clicall.h"
#include "links/Clientacc.h"
#include "links/Clientlog.h"
#include "links/Loginstate.h"
#include "links/Tcclink.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/Grid.h"
#include "platform/gui/Registry.h"
#include "services/Shareddlgs.h"
#include "services/Weblinks.h"
#include "session/Clouddownload.h"
#include "session/Cloudstate.h"
#include "session/Curlrequest.h"
#include "shell/Mainloop.h"
#include "shell/ui/Fanout.h"
#include "shell/ui/Mainwin.h"
#include "shell/ui/Windowfactory.h"
#include "sim/Simweb.h"
#include "sim/Simwebtrades.h"
#include "tests/app/Programfixture.h"
#include "tests/integration/Simbroker.h"
#include "tests/support/Pollwait.h"

namespace {

// ACC1 holds one order of 3 at 30000, far from the last price of 20150, so the trades come from
// the fills the fixture asks for. ACC2 has no order and serves as the other account.
constexpr char kTradeConfWindowsData[] = R"([server]
system_id = DEALERSYS
[user DEALER1]
password = dealer1
rights = 0x18600C04, 0x08000000, 0, 0, 0, 0x8, 0x20000
accounts = ACC1, ACC2
[account ACC1]
currency = HKD
cash = 1000000
order = HSIF6 S 3 30000
[account ACC2]
currency = HKD
cash = 1000000
[product HSIF6]
decimals = 0
last_price = 20150
)";

// The program installed and started, DEALER1 logged in, two fills of
// ACC1's order in.
class TradeConfWindows : public ::testing::Test {
  protected:
    // Declared first and therefore destroyed last: what the folders install into it outlives the
    // window area, the broker and the web service below.
    qm::Installation reinstalled_;
    void SetUp() override
    {
        InstallProgramOnce();
        // The program's own window area is kept aside and the fixture's takes its place, so the
        // windows a test opens land in an area that lives just as long as the test.
        programArea_ = qm::gui::MdiArea();
        area_.show();
        qm::gui::SetMdiArea(&area_);
        ASSERT_EQ(broker_.Start("tradeconfwindows", kTradeConfWindowsData), "");
        InstallFolders(reinstalled_);
        MainLoopInit();
        AutoChangeAcc = true;
        broker_.RequestLogin("DEALER1", "dealer1");
        // Each step waits for the state the next one needs: the login before the account switch,
        // the opened account before the fills. Moving the fills ahead of these waits would change
        // what the client receives as a live update.
        ASSERT_TRUE(PollUntil([] { return UserLoginStatus == UserStatus::LoggedIn; }));
        (void)qm::wm::SwitchAccount("ACC1", 0);
        ASSERT_TRUE(PollUntil([] { return AccLoginStatus == AccStatus::Accessed; }));
        ASSERT_TRUE(broker_.Trade().FillPart("ACC1", 1001, 1));
        ASSERT_TRUE(broker_.Trade().FillPart("ACC1", 1001, 2));
        // The same trades are kept in two lists, one behind the account's trade log and one behind
        // the dealer's trade grid. The tests index entries 0 and 1 of both, so both must be full
        // before a test starts.
        ASSERT_TRUE(PollUntil([] { return TradeLogList->Count() == 2 && AeTradeList->Count() == 2; }));
    }
    void TearDown() override
    {
        // The confirmation flag is global state, so the notice is taken back before the next test
        // logs in.
        OnTradeConfNotice(false);
        // The windows are closed while the fixture's area is still the current one, because the
        // lookup goes through that area.
        for (const QMetaObject* windowClass :
             {&TfrmAccBox::staticMetaObject, &TfrmAETradeReport::staticMetaObject,
              &TfrmAETrade::staticMetaObject})
            while (qm::gui::Form* window = qm::gui::FindMdiChild(*windowClass)) {
                window->Close();
                // Without delivering the deferred delete here, the lookup could find the closed
                // window again and the loop would not end.
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The global must stop pointing at area_ before the fixture is destroyed, or it would be
        // left dangling.
        qm::gui::SetMdiArea(programArea_);
        MainLoopFree();
    }
    // Client, broker and web service all advance by being polled from this one thread, so a test
    // that waits in any other way would see no progress. The web service joins in once StartWeb
    // has run.
    bool PollUntil(const std::function<bool()>& done)
    {
        return qm::testsupport::PollUntil(
            done,
            [this] {
                MainLoopPoll();
                MainLoopReqPoll();
                broker_.Trade().Poll();
                if (webStarted_)
                    web_.Poll();
            },
            30);
    }
    static uint8_t Status(TTradeLogList& list, int32_t i) { return list.At(i)->Order.Status; }

    // The broker's web service on the trade server's books, as the cloud
    // profile names it for the done-trade report.
    void StartWeb()
    {
        qm::sim::SimWebOptions options;
        options.certFile = broker_.TlsOptions().certFile;
        options.keyFile = broker_.TlsOptions().keyFile;
        options.userAccounts["DEALER1"] = {"ACC1", "ACC2"};
        ASSERT_EQ(web_.Start(options), "");
        webStarted_ = true;
        CloudState.link2029 = web_.Base();
    }
    // One download of the done-trade report through the cloud client's own request.
    void Download()
    {
        // The web service works on a copy of the trades, so the copy is renewed from the trade
        // server's books before each download.
        web_.SetClearTrades(qm::sim::DoneTradesByAccount(broker_.Trade().Logic()));
        qm::CurlRequest request;
        bool answered = false;
        // A retry time left by an earlier download could hold this one back, and the tests
        // download several times in a row.
        CloudState.doneTradeRetryAt = 0;
        // The callback captures two locals by reference, which holds because the wait below keeps
        // this function on the stack until the answer is in. No error handler is given: a failed
        // request leaves answered false and shows up as a timeout.
        RequestDoneTrade(request, {.done =
                                       [&answered](const char* body, size_t length) {
                                           AnalyzeDoneTrade(std::string_view(body, length));
                                           answered = true;
                                       },
                                   .error = {}});
        ASSERT_TRUE(PollUntil([&request, &answered] { return request.Deliver() && answered; }));
    }

    QMdiArea area_;
    QMdiArea* programArea_ = nullptr;
    qm::testsupport::SimBroker broker_;
    qm::sim::SimWebServer web_;
    bool webStarted_ = false;
};

TEST_F(TradeConfWindows, TheTradeLogsStatusMarksTheOrdersTradesAndTheBrokersUpdateShowsThem)
{
    // The trade server asks the dealer who has the account open to confirm
    // its new trades (3184).
    ASSERT_TRUE(PollUntil([] { return TradeConfNeeded; }));
    auto* window = static_cast<TfrmAccBox*>(qm::wm::OpenWindow("TfrmAccBox"));
    ASSERT_NE(window, nullptr);
    TTradeLogTab* tab = nullptr;
    // The tab is looked up by its dynamic type among the window's children. With several matches
    // the last one would be kept.
    for (QWidget* child : window->findChildren<QWidget*>())
        if (auto* found = dynamic_cast<TTradeLogTab*>(child))
            tab = found;
    ASSERT_NE(tab, nullptr);
    // Three rows are the header and the two trades. The double click further down needs row 1 to
    // exist.
    ASSERT_TRUE(PollUntil([tab] { return tab->Tbl->RowCount() == 3; }));

    std::vector<std::string> listed;
    int shown = 0;
    // The handler runs while the dialog is up. Unlike the grid's count above, the dialog's
    // RowCount leaves out the header: two trades give a count of 2 and are read from rows 1 and 2.
    qm::gui::ScopedDialogAnswers answers({.modalForm = [&](qm::gui::Form& form) {
        ++shown;
        auto& dialog = static_cast<TfrmAETradeConf&>(form);
        for (int32_t row = 1; row <= dialog.Rows().RowCount(); ++row)
            listed.push_back(dialog.Rows().Cell(tcTradeNo, row));
        // Neither trade is marked yet, so there is something to mark and nothing to unmark.
        EXPECT_TRUE(dialog.btnMarkAll->isEnabled());
        EXPECT_FALSE(dialog.btnUnmarkAll->isEnabled());
        dialog.btnMarkAll->click();
        return int(qm::gui::mrNone);
    }});
    // PosOfColumn turns the column's id into its present place in the grid, so the click lands on
    // the status cell wherever that column stands.
    tab->Tbl->OnDblClickCell(tab->Table().PosOfColumn(tlStatus), 1);
    EXPECT_EQ(shown, 1);
    const std::vector<std::string> trades = {std::to_string(TradeLogList->At(0)->TradeNo),
                                             std::to_string(TradeLogList->At(1)->TradeNo)};
    EXPECT_EQ(listed, trades) << "both trades of the order";
    // The click just sends the request. The statuses turn when the broker's updates arrive, and
    // both lists must take them, since each keeps its own entry for a trade.
    EXPECT_TRUE(PollUntil([] {
        return Status(*TradeLogList, 0) == kTradeStatusReported &&
               Status(*TradeLogList, 1) == kTradeStatusReported &&
               Status(*AeTradeList, 0) == kTradeStatusReported &&
               Status(*AeTradeList, 1) == kTradeStatusReported;
    })) << "the broker's trade updates";
    EXPECT_TRUE(PollUntil([] { return !TradeConfNeeded; })) << "nothing waits for its report";
    // A notice that names another account leaves the current account's flag.
    ASSERT_TRUE(TccLink && TccLink->Data().tradeConfNotice);
    TccLink->Data().tradeConfNotice("ACC2", 1, 1, 0, 0);
    EXPECT_FALSE(TradeConfNeeded);
}

TEST_F(TradeConfWindows, TheAETradeGridsDoubleClickMarksTheOrderAndItsRowsReadReported)
{
    QAction* item = frmMain->MenuItem("mnuTradeConfirm");
    ASSERT_TRUE(item && item->isEnabled());
    item->trigger();
    auto* window = static_cast<TfrmAETrade*>(qm::gui::FindMdiChild(TfrmAETrade::staticMetaObject));
    ASSERT_NE(window, nullptr);
    qm::gui::Grid* grid = window->tblTrade;
    ASSERT_TRUE(PollUntil([grid] { return grid->RowCount() == 3; }));
    // The grid has sized its columns to the trades (the times are the widest).
    const int timeCol = 6;
    ASSERT_TRUE(PollUntil([grid] {
        return grid->ColWidth(timeCol) >= grid->fontMetrics().horizontalAdvance(grid->Cell(timeCol, 1));
    }));

    // Measured after the wait above, so the first sizing of the columns is over and later growth
    // comes from the new text in this column.
    const int reportWidth = grid->ColWidth(0); // sized to its header, "Report"
    int shown = 0;
    qm::gui::ScopedDialogAnswers answers({.modalForm = [&shown](qm::gui::Form& form) {
        ++shown;
        auto& dialog = static_cast<TfrmAETradeConf&>(form);
        EXPECT_EQ(dialog.Rows().RowCount(), 2) << "both trades of the order";
        dialog.btnMarkAll->click();
        return int(qm::gui::mrNone);
    }});
    // The account is current already: no switch reloads the grid.
    AutoChangeAcc = false;
    // Row 1 is the first trade below the header. The handler runs inside this call, so the count
    // of shown dialogs can be checked right after it.
    window->TradeTable().OpenConfirmation(1);
    AutoChangeAcc = true;
    EXPECT_EQ(shown, 1);
    // The broker's updates mark both rows, and the column widens to show it.
    EXPECT_TRUE(PollUntil([grid, reportWidth] {
        return grid->Cell(0, 1) == "Reported" && grid->Cell(0, 2) == "Reported" &&
               grid->ColWidth(0) > reportWidth;
    })) << grid->Cell(0, 1).toStdString()
        << ", width " << grid->ColWidth(0);
}

TEST_F(TradeConfWindows, AMarkWithTheTradeLinkDownKeepsTheDialogOpenAndSaysSo)
{
    std::vector<std::string> messages;
    int result = -1;
    qm::gui::ScopedDialogAnswers answers({.messageBox =
                                              [&messages](const qm::gui::MessageBoxRequest& request) {
                                                  messages.push_back(request.text.toStdString());
                                                  return int(qm::gui::mrOk);
                                              },
                                          .modalForm =
                                              [&](qm::gui::Form& form) {
                                                  auto& dialog = static_cast<TfrmAETradeConf&>(form);
                                                  // The link is cut with the dialog already open, so
                                                  // it is the mark itself that meets the dead link.
                                                  // The wait lets the client notice the loss first;
                                                  // until then it would still take the link for
                                                  // connected.
                                                  broker_.Trade().DropConnections();
                                                  EXPECT_TRUE(
                                                      PollUntil([] { return !TccLink->IsConnected(); }));
                                                  dialog.btnMarkAll->click();
                                                  // The result is read between the click and the
                                                  // handler's own mrCancel, which is what finally ends
                                                  // the dialog. Read later, it would no longer tell
                                                  // what the click did.
                                                  result = dialog.ModalResult();
                                                  return int(qm::gui::mrCancel);
                                              }});
    // The hook opens the dialog directly for the first trade, with no window or grid involved.
    AETradeConfHook()(*AeTradeList->At(0), false);
    // Losing the link may bring up other messages as well, so this one is counted instead of
    // comparing the whole list.
    EXPECT_EQ(std::count(messages.begin(), messages.end(), "not sent: trade link not connected"), 1);
    EXPECT_EQ(result, qm::gui::mrNone) << "the dialog stayed";
    EXPECT_EQ(Status(*AeTradeList, 0), 9);
}

TEST_F(TradeConfWindows, TheWebReportMarksAnOrderAndTheNextDownloadShowsItMarked)
{
    // The service must be up and its link set before the report window opens and before anything
    // is downloaded.
    StartWeb();
    QAction* item = frmMain->MenuItem("mnuAETradeReport");
    ASSERT_TRUE(item && item->isEnabled());
    item->trigger();
    auto* report =
        static_cast<TfrmAETradeReport*>(qm::gui::FindMdiChild(TfrmAETradeReport::staticMetaObject));
    ASSERT_NE(report, nullptr);

    // The limit typed in the window goes out with the next download.
    std::vector<std::string> refusals;
    {
        // The inner block ends these message box answers before the later cases install their own
        // handlers.
        qm::gui::ScopedDialogAnswers answers({.messageBox = [&refusals](const qm::gui::MessageBoxRequest& r) {
            refusals.push_back(r.text.toStdString());
            return int(qm::gui::mrOk);
        }});
        for (const char* typed : {"-1", "abc", "1"}) {
            // setText moves no focus, so the exit handler that checks the text is called by hand.
            // "-1" and "abc" are each refused with their own message, and "1" is accepted and
            // stays as the limit.
            report->txtLimit->setText(typed);
            report->txtLimitExit();
        }
    }
    EXPECT_EQ(refusals, (std::vector<std::string>{"The Range of Limits(min:0)", "Invalid quantity!"}));
    Download();
    // With the limit at 1 the download brings one of the two trades. Raising it to 200 brings
    // both, but not before another download has carried the new limit.
    ASSERT_TRUE(PollUntil([report] { return report->Rows().DataRowCount() == 1; }));
    report->txtLimit->setText("200");
    report->txtLimitExit();
    Download();
    ASSERT_TRUE(PollUntil([report] { return report->Rows().DataRowCount() == 2; }));
    EXPECT_EQ(report->Rows().Cell(trAcc, 1), "ACC1");

    // A refusal or an answer that is no JSON keeps the dialog; 0 closes it.
    // A refusal, an answer that is no JSON or a certificate the terminal
    // does not trust keeps the dialog; the service's 0 closes it.
    struct Case {
        const char* name;
        // Left empty, the service gives its own answer to the mark.
        std::optional<qm::sim::SimWebSwitch> answer;
        bool untrusted;
        // The modal result the dialog must hold after the mark: mrNone while it stays open, mrOk
        // once it may close.
        int result;
    };
    const std::string markPath = "/ssoApi/tradingOperation/markedTrade";
    // The failing cases come first, while the order is still unmarked. The slow answer must end
    // like the normal one, since the delay just lengthens the time in which the dialog is posting.
    const Case cases[] = {
        {"a refusal", qm::sim::TextAnswer(R"({"result_code":7,"result_msg":"locked"})"), false,
         qm::gui::mrNone},
        {"no JSON", qm::sim::FaultAnswer(qm::sim::SimWebFault::BadJson), false, qm::gui::mrNone},
        {"an untrusted certificate", std::nullopt, true, qm::gui::mrNone},
        {"a slow answer", qm::sim::SlowAnswer(300), false, qm::gui::mrOk},
        {"marked", std::nullopt, false, qm::gui::mrOk},
    };
    // The CA file and the report link are global settings that the cases change, so both are saved
    // here and put back after the loop.
    const std::string brokerCa = GetBrokerCaFile();
    // The broker's report pages hold the client's information page, which
    // the dialog shows above the order.
    const std::string reportBase = WebLink(kWebReportBase);
    OnWebCategory((web_.Base() + "/").c_str(), kWebReportBase);
    for (const Case& c : cases) {
        // A switch stays in force until it is replaced or cleared, so a case without an answer has
        // to remove the one before it.
        if (c.answer)
            web_.SetSwitch(markPath, *c.answer);
        else
            web_.ClearSwitches();
        SetBrokerCaFile(c.untrusted ? "" : brokerCa.c_str());
        // The start value matches no expected result, so a case whose dialog did not open fails
        // the check after the call.
        int result = -1;
        qm::gui::ScopedDialogAnswers answers({.modalForm = [&](qm::gui::Form& form) {
            auto& dialog = static_cast<TfrmAETradeRepConf&>(form);
            EXPECT_EQ(dialog.Rows().RowCount(), 2) << c.name;
            EXPECT_TRUE(dialog.CustomerPage().starts_with(web_.Base() + "/acc_info.php?") &&
                        dialog.CustomerPage().ends_with("&acc_no=ACC1"))
                << dialog.CustomerPage();
            // The web view loads it through Qt's own events.
            EXPECT_TRUE(qm::testsupport::PollUntil(
                [this] {
                    return std::any_of(web_.Received().begin(), web_.Received().end(), [](const auto& r) {
                        return r.path == "/acc_info.php" && r.query.ends_with("&acc_no=ACC1");
                    });
                },
                [this] {
                    QCoreApplication::processEvents();
                    web_.Poll();
                },
                30))
                << "the page was asked for";
            // The list of received requests grows over the cases, so each case compares the count
            // after its click with the count before.
            const auto marks = [this, &markPath] {
                return std::count_if(web_.Received().begin(), web_.Received().end(),
                                     [&markPath](const auto& r) { return r.path == markPath; });
            };
            const auto before = marks();
            dialog.btnMarkAll->click();
            // Posting turns true within the click itself. That lets the second click be ignored at
            // once, before any answer can have come.
            EXPECT_TRUE(dialog.Posting()) << c.name;
            dialog.btnMarkAll->click(); // while the first is on its way: ignored
            EXPECT_TRUE(PollUntil([&dialog] { return !dialog.Posting(); })) << c.name;
            // With an untrusted certificate the TLS handshake fails before a request is sent, so
            // the service counts no mark. The other cases add exactly one, which also proves that
            // the second click sent nothing.
            EXPECT_EQ(marks(), before + (c.untrusted ? 0 : 1)) << c.name;
            result = dialog.ModalResult();
            return int(qm::gui::mrCancel);
        }});
        report->OpenConfirmation(1);
        EXPECT_EQ(result, c.result) << c.name;
    }
    SetBrokerCaFile(brokerCa.c_str());
    OnWebCategory(reportBase.c_str(), kWebReportBase);
    // The last mark: the web view's page requests may come in after it.
    const auto lastMark = std::find_if(web_.Received().rbegin(), web_.Received().rend(),
                                       [&markPath](const auto& r) { return r.path == markPath; });
    ASSERT_NE(lastMark, web_.Received().rend());
    const std::string body = lastMark->body;
    // The text is matched as sent, with its uneven spaces, so a change in how the body is built
    // breaks this check even where the JSON means the same.
    EXPECT_NE(body.find(R"("targetAccNo": "ACC1", "accOrderNo":1001, "reported":1})"), std::string::npos)
        << body;

    // The report lists unmarked trades by default, so the marked order leaves it empty. The button
    // then lists the marked ones, and both trades come back.
    Download();
    ASSERT_TRUE(PollUntil([report] { return !report->Rows().HasRows(); })) << "nothing left unmarked";
    report->btnReloadMraked->click();
    EXPECT_EQ(report->Rows().DataRowCount(), 2);
    EXPECT_EQ(report->Rows().Cell(trReport, 1), "Reported");
}

} // namespace
