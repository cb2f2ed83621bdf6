// The Auto Spreader window as the program installs it: a desktop holding it
// brings it back with its pair and its boxes as they were typed; Add stores
// the pair with the trading-time window's periods; Buy adds a spread order
// at the typed difference for the current account, the window will not
// close while the order exists, and once closed it has stored its pairs and
// emptied the spread lists.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <cstring>
#include <string>
#include <vector>

#include "base/ctpapi/Ctprecords.h"
#include "base/registry/Reginifile.h"
#include "base/registry/Regtestdir.h"
#include "core/Commonio.h"
#include "core/Langtext.h"
#include "core/Regini.h"
#include "core/Textids.h"
#include "ctp/Ctparb.h"
#include "ctp/Ctpsession.h"
#include "ctp/Ctpstore.h"
#include "ctp/Ctptratime.h"
#include "ctp/ui/Ctparborder.h"
#include "ctp/ui/Ctparborderbox.h"
#include "links/Clientacc.h"
#include "links/Loginstate.h"
#include "links/Pricedata.h"
#include "platform/gui/Controls.h"
#include "platform/gui/Grid.h"
#include "platform/gui/Registry.h"
#include "shell/Datachg.h"
#include "shell/ui/Desktop.h"
#include "shell/ui/Windowfactory.h"
#include "tests/app/Programfixture.h"

namespace {

// Drives the installed spread window through its own widgets in two tests, one for a desktop
// restore and an order's life, the other for a futures logout. Both work on process-wide state:
// the login status, the price list, the futures lists and, in the first test, the settings root
// and the current account. Each test notes what it found, adds the quotes its pair needs before
// the window reads them, and puts the state back at the end. The message host below answers yes
// and records what was said, so that no box waits for a user and the wording can be checked.
class SpreaderMessages final : public qm::TCommonioHost {
  public:
    std::vector<std::string> said;
    void QueuePopup(const std::string& text, const std::string& caption) override
    {
        said.push_back(caption + ": " + text);
    }
    int MessageBox(const std::string& text, const std::string& caption, int) override
    {
        said.push_back(caption + ": " + text);
        return kIdYes;
    }
    // A question is recorded with "? " where a notice has ": ", and only up to its first line
    // break, so a check can match its heading without the details that follow. Text without a line
    // break is kept whole.
    int AskYesNoPopup(const std::string& text, const std::string& caption) override
    {
        said.push_back(caption + "? " + text.substr(0, text.find('\n')));
        return kIdYes;
    }
};

void AddQuotedProduct(const char* code, int32_t bid, int32_t ask)
{
    // The braces zero the fields not set here, so only the first bid and ask levels carry a price.
    // A failed ASSERT in this helper marks the test failed but returns from the helper alone.
    TProduct product{};
    qm::CopyCode(product.ProductCode, code);
    product.ProductType = 1;
    product.TickSize = 1;
    product.BidPrice[0] = bid;
    product.AskPrice[0] = ask;
    ASSERT_GE(PriceList->AddRecord(product), 0);
}

// A desktop of one Auto Spreader window on the pair MHIZ6 (Y) against
// HSIZ6 (X), traded all day, with its boxes as a user left them.
void WriteSpreaderDesktop()
{
    TRegIniPtr user = OpenUserIni();
    ASSERT_NE(user, nullptr);
    user->WriteInteger(kDesktopSection, "Count", 1);
    user->WriteString(kDesktopSection, "Type1", "CTPPORDERTRADE");
    const std::string form = std::string(kDesktopSection) + "\\Form1";
    // The values are written as text so that the boxes can be checked as typed: "0.0" has to come
    // back as "0.0", not as "0".
    const std::vector<std::pair<const char*, const char*>> keys = {
        {"Left", "10"},       {"Top", "10"},         {"Width", "900"},        {"Height", "640"},
        {"FollowPrice", "0"}, {"IsExisted", "1"},    {"YProdCode", "MHIZ6"},  {"XProdCode", "HSIZ6"},
        {"MValue", "1"},      {"ExchangeRate", "1"}, {"TimeZone00", "57600"}, {"TimeZone01", "57600"},
        {"YQty", "2"},        {"XQty", "1"},         {"YTickSize", "0"},      {"XTickSize", "0.0"},
        {"YFirst", "0"},      {"XFirst", "1"},       {"YTime", "50"},         {"XTime", "1500"},
        {"HitTicks", "3"},    {"JoinTicks", "2"},
    };
    for (const auto& [ident, value] : keys)
        user->WriteString(form, ident, value);
    ASSERT_TRUE(CloseIni(std::move(user)));
}

TEST(AutoSpreaderWindow, ComesBackFromADesktopPlacesAnOrderAndWaitsForIt)
{
    InstallProgramOnce();
    // The temporary settings folder comes before the first use of the user's settings, so the
    // desktop and the stored pairs are written there.
    qm::testing::TempSettingsDir settings;
    const std::string regRoot = GetRegRoot();
    const std::string regUser = GetRegUser();
    SetRegRoot("quelmont");
    SetRegUser("ARB1");
    SpreaderMessages messages;
    // Declared after the host it installs, the token is destroyed before it.
    qm::SeamToken messagesToken = qm::CommonioHost.Install(messages);
    const UserStatus loginStatus = UserLoginStatus;
    UserLoginStatus = UserStatus::LoggedIn;
    const bool hadPrices = PriceList != nullptr;
    if (!hadPrices) {
        ASSERT_EQ(InitPriceData(), 0);
    }
    AddQuotedProduct("HSIZ6", 20000, 20002);
    AddQuotedProduct("MHIZ6", 20100, 20103);
    char accNo[sizeof ClientAcc.AccNo];
    std::memcpy(accNo, ClientAcc.AccNo, sizeof accNo);
    // The whole field is zeroed first because the copy below brings five characters and no
    // terminator.
    std::memset(ClientAcc.AccNo, 0, sizeof ClientAcc.AccNo);
    std::memcpy(ClientAcc.AccNo, "DEMO1", 5);
    TCtpArbStore* store = CtpArbData();
    ASSERT_NE(store, nullptr);
    // The order checks further down read entry 0 and expect a count of 1, which holds only if the
    // list starts empty.
    ASSERT_EQ(store->OrderList->Count(), 0);

    // The quotes and the account are set by now, because the window's difference is read straight
    // after the load, with no poll between.
    WriteSpreaderDesktop();
    LoadAllDesktop(true);
    auto* window = qm::gui::FindMdiChild<TfrmCtpArbOrderEntry>();
    ASSERT_NE(window, nullptr);
    EXPECT_STREQ(window->CurrentPair().YProdCode, "MHIZ6");
    EXPECT_EQ(window->CurrentPair().TimeZone[0][0], kArbWholeDay);
    EXPECT_EQ(window->txtXQty->text(), QStringLiteral("1"));
    EXPECT_EQ(window->txtTickSize1->text(), QStringLiteral("0.0")) << "restored as typed";
    EXPECT_EQ(window->txtAutoDelOrdBreak->text(), QStringLiteral("50"));
    // Y's ask less X's bid: 20103 - 20000 = 103, with the multiplier and the exchange rate both 1.
    EXPECT_EQ(window->txtXPrice->text(), QStringLiteral("103")) << "the live buy difference";

    // Add stores the periods the trading-time window last kept, not the
    // chosen pair's.
    TArbPeriods kept;
    GetCtpTradingPeriods(kept);
    // These periods end at 43200 while the restored pair has 57600, so the stored value shows
    // which of the two Add took.
    const TArbPeriods morning = {{33300, 43200}};
    SetCtpTradingPeriods(morning);
    window->btnAdd->click();
    SetCtpTradingPeriods(kept);
    ASSERT_EQ(store->PriceList->Count(), 1) << (messages.said.empty() ? "" : messages.said.back());
    EXPECT_EQ(store->PriceList->At(0)->TimeZone[0][1], 43200);
    EXPECT_EQ(store->PriceList->At(0)->XTimeBreak, 1500);
    EXPECT_EQ(messages.said.back(), "Auto Spreader? Add Spreader Product:");

    // 99 differs from the live 103, so the order's price can only have come from the box.
    window->txtXPrice->setText(QStringLiteral("99"));
    window->btnBuy->click();
    ASSERT_EQ(store->OrderList->Count(), 1) << (messages.said.empty() ? "" : messages.said.back());
    // A copy, since its OrderNo serves later as the key that deletes the list's own record.
    const TCTPArbOrder order = *store->OrderList->At(0);
    EXPECT_EQ(order.Side, '0');
    EXPECT_EQ(order.OrderPD, 99);
    EXPECT_EQ(order.Pair.YQty, 2);
    EXPECT_EQ(order.Pair.OrderFirst, 2);
    // The box still reads 50, as the desktop had it, but the order carries 100; X's 1500 passes
    // unchanged.
    EXPECT_EQ(order.Pair.YTimeBreak, 100);
    EXPECT_EQ(order.Pair.XTimeBreak, 1500);
    EXPECT_STREQ(order.XAccNo, "DEMO1");

    // An order stopped by an error shows in red.
    TCTPArbOrder* stored = store->OrderList->At(0);
    stored->State = kArbError;
    store->OrderList->MarkUpdated(0);
    window->RefreshAll();
    EXPECT_EQ(window->tblArbOrder->StyleOf(1, 1).fontColor, qm::gui::clRed);

    // The order holds the window open and brings Spreader Info forward.
    EXPECT_FALSE(window->Close());
    ASSERT_EQ(qm::gui::FindMdiChild<TfrmCtpArbOrderEntry>(), window);
    auto* info = qm::gui::FindMdiChild<TfrmCtpArbOrderBox>();
    ASSERT_NE(info, nullptr);
    info->Close();
    // No event loop runs here, so deferred deletions are carried out by hand; otherwise a closed
    // window could still be found by the next lookup.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(store->OrderList->DeleteByKey(&order.OrderNo), 0);
    EXPECT_TRUE(window->Close());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(qm::gui::FindMdiChild<TfrmCtpArbOrderEntry>(), nullptr);

    TRegIniPtr user = OpenUserIni();
    ASSERT_NE(user, nullptr);
    // The default of -1 tells a missing count from a stored zero.
    EXPECT_EQ(user->ReadInteger("ArbOrderPrice", "ArbPriceCount", -1), 1);
    EXPECT_EQ(user->ReadString("ArbOrderPrice\\0", "YProdCode", ""), "MHIZ6");
    EXPECT_EQ(store->PriceList->Count(), 0) << "no other window shows the pairs";

    std::memcpy(ClientAcc.AccNo, accNo, sizeof accNo);
    if (hadPrices) {
        for (const char* code : {"HSIZ6", "MHIZ6"}) {
            char key[kCodeSize];
            qm::CopyCode(key, code);
            // The index is looked up afresh for each code, as the first deletion may shift the
            // other product.
            if (const int index = PriceList->IndexOf(key); index >= 0)
                (void)PriceList->Delete(index);
        }
    } else {
        FreePriceData();
    }
    UserLoginStatus = loginStatus;
    SetRegUser(regUser);
    SetRegRoot(regRoot);
}

// A futures leg quoted by the futures session.
void AddQuotedFuture(TCtpDataLink& data, const char* code, double bid, double ask)
{
    // The future needs two records under one code: the instrument, with its exchange and price
    // tick, and the product, with its quote.
    TCtpInstCodeData instrument{};
    qm::ctpapi::SetText(instrument.Code, code);
    qm::ctpapi::SetText(instrument.Instrument.InstrumentID, code);
    qm::ctpapi::SetText(instrument.Instrument.ExchangeID, "CFFEX");
    instrument.Instrument.PriceTick = 0.2;
    ASSERT_GE(data.InstrumentList->AddRecord(instrument), 0);
    TCtpProduct product{};
    qm::ctpapi::SetText(product.Code, code);
    qm::ctpapi::SetText(product.Depth.InstrumentID, code);
    product.Depth.BidPrice1 = bid;
    product.Depth.AskPrice1 = ask;
    ASSERT_GE(data.PriceList->AddRecord(product), 0);
}

// The futures logout empties the futures prices: the live differences of a
// pair with a futures leg go with them, in the price labels and, in quick
// order mode, on the market buttons, instead of the last ones staying.
TEST(AutoSpreaderWindow, TheFuturesLogoutTakesTheLiveDifferencesAway)
{
    InstallProgramOnce();
    qm::testing::TempSettingsDir settings;
    const UserStatus loginStatus = UserLoginStatus;
    UserLoginStatus = UserStatus::LoggedIn;
    const bool hadPrices = PriceList != nullptr;
    if (!hadPrices) {
        ASSERT_EQ(InitPriceData(), 0);
    }
    TCtpDataLink* data = CtpData();
    ASSERT_NE(data, nullptr);
    // Remembered so that the lists are freed at the end only if this test made them.
    const bool hadFutures = data->ListsMade;
    if (!hadFutures) {
        ASSERT_EQ(CtpDataInit(), 0);
    }
    TCTPArbPrice pair{};
    qm::ctpapi::SetText(pair.YProdCode, "IF2412");
    qm::ctpapi::SetText(pair.XProdCode, "HSIZ6");
    pair.XCodeType = kArbSourceOwn;
    pair.YCodeType = kArbSourceCtp;
    pair.MValue = 1;
    pair.ExchangeRate = 1;
    pair.TimeZone[0][0] = pair.TimeZone[0][1] = kArbWholeDay;

    // Each pass adds its own quotes, because the logout and the clean-up of the pass before have
    // removed them.
    for (const bool quickOrder : {false, true}) {
        SCOPED_TRACE(quickOrder ? "quick order" : "price boxes");
        AddQuotedProduct("HSIZ6", 20000, 20002);
        AddQuotedFuture(*data, "IF2412", 3900.2, 3900.4);
        auto* window = static_cast<TfrmCtpArbOrderEntry*>(qm::wm::OpenWindow("TfrmCtpArbOrderEntry"));
        ASSERT_NE(window, nullptr);
        window->chkFollow->setChecked(quickOrder);
        window->SelectPair(pair);
        PollDataChg();
        QLabel* shown = quickOrder ? window->lblMarketBid : window->lblBySx;
        // Y's ask less X's bid: 3900.4 - 20000 = -16099.6. The opposite sides would give 3900.2 -
        // 20002 = -16101.8, so the figure also proves which prices were used.
        ASSERT_EQ(shown->text().toStdString(), std::string(GetLangText(txt::BuyOneSellTwo)) + " -16099.6");

        CtpShutdown();
        // The poll lets the open window take up the change. HSIZ6 is still quoted at this point,
        // so the differences vanish for want of the futures leg alone.
        PollDataChg();
        EXPECT_EQ(window->lblBySx->text(), qm::gui::LangText(txt::BuyOneSellTwo));
        EXPECT_EQ(window->lblSyBx->text(), qm::gui::LangText(txt::SellOneBuyTwo));
        EXPECT_EQ(window->lblMarketBid->text(), QString());
        EXPECT_EQ(window->btnHitBuy->text(), qm::gui::LangText(txt::HitBuy));
        EXPECT_EQ(window->btnJoinSell->text(), qm::gui::LangText(txt::JoinSell));

        EXPECT_TRUE(window->Close());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        char key[kCodeSize];
        qm::CopyCode(key, "HSIZ6");
        if (const int index = PriceList->IndexOf(key); index >= 0)
            (void)PriceList->Delete(index);
        // The futures data is cleared only after the window showing it has closed and been
        // deleted.
        CtpClearData();
    }

    if (!hadFutures)
        CtpDataFree();
    if (!hadPrices)
        FreePriceData();
    UserLoginStatus = loginStatus;
}

} // namespace
