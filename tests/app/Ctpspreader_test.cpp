// The Auto Spreader on a futures leg as the program installs it: with the
// program's futures session running against the demo's futures front, a
// spread bought on an own product against a futures instrument names the
// account each leg goes out on, and Spreader Info shows both.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLineEdit>
#include <QPushButton>

#include <cstring>
#include <string>

#include "base/registry/Regtestdir.h"
#include "core/Commonio.h"
#include "core/Regini.h"
#include "ctp/Ctparb.h"
#include "ctp/Ctplookup.h"
#include "ctp/Ctprequests.h"
#include "ctp/Ctpsession.h"
#include "ctp/Ctpstore.h"
#include "ctp/Ctpsubscribe.h"
#include "ctp/ui/Ctparborder.h"
#include "ctp/ui/Ctparborderbox.h"
#include "ctp/ui/Ctpmain.h"
#include "links/Clientacc.h"
#include "links/Loginstate.h"
#include "links/Pricedata.h"
#include "platform/gui/Grid.h"
#include "platform/gui/Registry.h"
#include "shell/ui/Windowfactory.h"
#include "tests/app/Ctpdemosession.h"
#include "tests/app/Programfixture.h"
#include "tests/support/Pollwait.h"

namespace {

// One test walks a fixed sequence over state shared by the whole process: the settings root and
// user, UserLoginStatus, PriceList, ClientAcc.AccNo and the spread store. It saves the old values,
// seeds the own product HSIZ6, and polls the demo session until the futures side is up. It then
// buys one spread through the entry window and reads the result twice, from the stored order and
// from the info grid. The closing steps put the shared state back, windows first and the futures
// session after them.
constexpr int32_t kSessionRunning = 17;

// The text under the column titled `title` in the grid's first data row.
std::string FirstRowUnder(const qm::gui::Grid& grid, const QString& title)
{
    // Titles are searched in grid row 0 and the value is taken from row 1, so a moved column does
    // not break the checks.
    for (int col = 0; col < grid.ColCount(); ++col)
        if (grid.Cell(col, 0).trimmed() == title)
            return grid.Cell(col, 1).toStdString();
    // A missing title gives a text unlike an account number, so the caller's comparison fails and
    // prints the title that was sought.
    return "<no column " + title.toStdString() + ">";
}

TEST(CtpSpreader, ASpreadWithAFuturesLegNamesTheAccountOfEachLeg)
{
    InstallProgramOnce();
    qm::apptest::CtpDemoSession session("qm-ctpspreader");
    ASSERT_EQ(session.Error(), "");
    qm::testing::TempSettingsDir settings;
    const std::string regRoot = GetRegRoot();
    const std::string regUser = GetRegUser();
    SetRegRoot("quelmont");
    SetRegUser("ARB2");
    const UserStatus loginStatus = UserLoginStatus;
    UserLoginStatus = UserStatus::LoggedIn;
    // Remembers who made the price list, because the cleanup differs: a list that was already here
    // loses just HSIZ6, while one made here is freed whole.
    const bool hadPrices = PriceList != nullptr;
    if (!hadPrices) {
        ASSERT_EQ(InitPriceData(), 0);
    }
    // The braces zero the record, so the fields not set below hold zero rather than stack
    // leftovers.
    TProduct own{};
    qm::CopyCode(own.ProductCode, "HSIZ6");
    own.ProductType = 1;
    own.TickSize = 1;
    own.BidPrice[0] = 20000;
    own.AskPrice[0] = 20002;
    ASSERT_GE(PriceList->AddRecord(own), 0);
    // The whole array is saved as raw bytes, so the copy back at the end is exact whatever
    // followed the account text.
    char accNo[sizeof ClientAcc.AccNo];
    std::memcpy(accNo, ClientAcc.AccNo, sizeof accNo);
    // The copy below brings five characters without a terminator; zeroing the array first is what
    // ends the text after DEMO1.
    std::memset(ClientAcc.AccNo, 0, sizeof ClientAcc.AccNo);
    std::memcpy(ClientAcc.AccNo, "DEMO1", 5);
    TCtpArbStore* store = CtpArbData();
    ASSERT_NE(store, nullptr);
    // The store must start empty: after the click the test takes a count of 1 and the record at
    // index 0 as its own order.
    ASSERT_EQ(store->OrderList->Count(), 0);

    ASSERT_EQ(session.Login(), "");
    const auto poll = [&session] { session.Poll(); };
    ASSERT_TRUE(qm::testsupport::PollUntil(
        [&] { return session.data->SessionState == kSessionRunning && CtpPriceSourceOf("IF2601") == 2; },
        poll));

    auto* window = qm::wm::OpenWindow<TfrmCtpArbOrderEntry>();
    ASSERT_NE(window, nullptr);
    // Y is the futures leg and X the own product, one lot of each. The pair's Y source is left
    // unset here and read back from the window after SelectPair.
    TCTPArbPrice pair{};
    std::strcpy(pair.YProdCode, "IF2601");
    std::strcpy(pair.XProdCode, "HSIZ6");
    pair.YQty = 1;
    pair.XQty = 1;
    pair.MValue = 1;
    pair.ExchangeRate = 1;
    pair.TimeZone[0][0] = pair.TimeZone[0][1] = kArbWholeDay;
    window->SelectPair(pair);
    ASSERT_EQ(window->CurrentPair().YCodeType, kArbSourceCtp);
    // The futures leg's price arrives through the subscription the pair took.
    ASSERT_TRUE(qm::testsupport::PollUntil([] { return CtpAskPriceOf("IF2601") != 0; }, poll));
    window->txtXQty->setText(QStringLiteral("1"));
    window->txtYQty->setText(QStringLiteral("1"));
    window->txtXPrice->setText(QStringLiteral("10"));
    window->btnBuy->click();
    ASSERT_EQ(store->OrderList->Count(), 1);
    // The order is copied out of the list, so the key handed to DeleteByKey below points into this
    // copy and not into the record being deleted.
    const TCTPArbOrder order = *store->OrderList->At(0);
    EXPECT_STREQ(order.XAccNo, "DEMO1");
    EXPECT_STREQ(order.YAccNo, "DEMOF1") << "the futures leg goes out on the futures login";

    auto* info = qm::wm::OpenWindow<TfrmCtpArbOrderBox>();
    ASSERT_NE(info, nullptr);
    info->RefreshAll();
    // Leg 1 in the grid is the order's Y side and leg 2 its X side, hence DEMOF1 before DEMO1.
    EXPECT_EQ(FirstRowUnder(*info->tblArbOrder, QStringLiteral("Leg 1 Acc")), "DEMOF1");
    EXPECT_EQ(FirstRowUnder(*info->tblArbOrder, QStringLiteral("Leg 2 Acc")), "DEMO1");

    // The store outlives both windows, so the order is taken out to leave the list as empty as it
    // was found.
    ASSERT_EQ(store->OrderList->DeleteByKey(&order.OrderNo), 0);
    info->Close();
    window->Close();
    if (auto* account = qm::gui::FindMdiChild<TfrmCTPMain>())
        account->Close();
    // No event loop runs here to carry out deferred deletes; sending them now destroys the closed
    // windows before CtpShutdown ends the session.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    CtpShutdown();
    std::memcpy(ClientAcc.AccNo, accNo, sizeof accNo);
    if (hadPrices) {
        // IndexOf gets a code in a full kCodeSize buffer, filled by the same CopyCode that made
        // the record's own code.
        char key[kCodeSize];
        qm::CopyCode(key, "HSIZ6");
        if (const int index = PriceList->IndexOf(key); index >= 0)
            (void)PriceList->Delete(index);
    } else {
        FreePriceData();
    }
    UserLoginStatus = loginStatus;
    SetRegUser(regUser);
    SetRegRoot(regRoot);
}

} // namespace
