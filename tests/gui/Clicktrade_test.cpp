// The Click To Trade window against the loopback broker: a double click on
// the ladder's add-buy cell places an order at that row's price, the working
// order shows on its row and in the header, a double click on the row's
// delete cell cancels it, and a hit order fills and shows as the net position.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QMouseEvent>
#include <QTest>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "accounts/ui/Mousetrade.h"
#include "accounts/ui/Posbookbox.h"
#include "accounts/ui/Posbox.h"
#include "core/Clock.h"
#include "core/Commondata.h"
#include "core/Commonio.h"
#include "core/Langtext.h"
#include "core/Options.h"
#include "core/Rights.h"
#include "core/Textids.h"
#include "links/Clientacc.h"
#include "links/Clientlog.h"
#include "links/Loginstate.h"
#include "links/Multireq.h"
#include "links/Pricedata.h"
#include "links/Pricetestkit.h"
#include "links/Tcclink.h"
#include "links/Updateacc.h"
#include "session/Loginkey.h"
#include "session/Sessionreset.h"
#include "shell/ui/Windowfactory.h"
#include "sim/Simserver.h"
#include "tests/support/Pollwait.h"
#include "tests/support/Programstate.h"
#include "tests/support/Recordingio.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

constexpr int kClicktradeWaitSeconds = 30;

constexpr const char* kClicktradeSimData = R"(
[server]
system_id = SYSCTT
[user TRADER1]
password = secret01
rights = 0x18600000, 0, 0x04000000
accounts = ACC1
open_account = ACC1
[account ACC1]
name = Ladder
cash = 1000000
orders = 500
[product HSIF6]
name = Index Future
instrument = HSI
decimals = 0
last_price = 20150
)";

class ClickTradeWindow : public qm::testsupport::ProgramStateTest {
  protected:
    qm::SeamToken commonioToken_;
    void SetUp() override
    {
        qm::sim::SimData data;
        ASSERT_EQ(qm::sim::ParseSimData(kClicktradeSimData, data), "");
        server_ = std::make_unique<qm::sim::SimTradeServer>(data);
        qm::sim::SimServerOptions options;
        options.tls = false;
        ASSERT_EQ(server_->Start(options), "");

        qm::testing::ResetOptions();
        WindowOptions.OrderConfirm = false;
        ASSERT_EQ(InitPriceData(), 0);
        TProduct future = qm::test::MakeProduct("HSIF6", 0, 5, "Index Future");
        std::memcpy(future.Currency, "HKD", 3);
        future.ProductType = kProdFuture;
        future.ContractSize = 50;
        qm::CopyCode(future.InstrumentCode, "HSI");
        ASSERT_EQ(PriceList->AddRecord(future), 0);
        ASSERT_EQ(InitUpdateAcc(), 0);
        ASSERT_EQ(InitMultiReq(), 0);
        ASSERT_EQ(InitClientLogData(), 0);
        UserRights.Clear();

        commonioToken_ = qm::CommonioHost.Install(io_);

        link_.AllowUnencryptedPassword(true); // plain loopback in this test only
        link_.SetPasswordReader([](char(&field)[16]) { std::memcpy(field, "secret01", 8); });
        link_.Session().onAccAccessResult = [](const TAccAccessResult& access) {
            ASSERT_EQ(ClientAcc.CreateLists(access.balanceCount, access.positionCount, access.orderCount), 0);
            std::memcpy(ClientAcc.AccNo, access.account, sizeof(ClientAcc.AccNo));
            AccLoginStatus = AccStatus::Accessed;
        };
        AttachClientLogData(link_.Data());
        SetOrderLink(&link_);
        ASSERT_TRUE(LogIn());
        ASSERT_TRUE(PollUntil([] { return AccLoadFlags.orders; }));
        if (!IsProductEnabled(qm::test::Key("HSIF6"))) {
            TTradeClassData futures{};
            qm::CopyCode(futures.InstrumentCode, "HSI");
            ASSERT_EQ(TradeClassList->AddRecord(futures), 0);
        }

        window_ = new TfrmMouseTrade;
        window_->resize(480, 738);
        window_->Show();
        window_->AccountLoaded();
        window_->SetProductLocked("HSIF6");
        SetMarket(20140, 20150); // the subscription emptied the quote until the price server sends one
    }

    void TearDown() override
    {
        delete window_;
        SetOrderLink(nullptr);
        commonioToken_.Release();
        FreeMultiReq();
        FreeClientLogData();
        FreeUpdateAcc();
        AccLoadFlags = {};
        FreePriceData();
        SetLanguage(0);
        qm::testing::ResetSession();
    }

    // One turn of the main loop: the queue, the link, the broker, the
    // window's data-change poll, then the flags cleared as the window manager does.
    void Poll()
    {
        PollMRList();
        link_.Poll();
        server_->Poll();
        window_->PollDataChg();
        for (TBaseUpdatedList* list : {static_cast<TBaseUpdatedList*>(ClientAcc.AccOrderList.get()),
                                       static_cast<TBaseUpdatedList*>(ClientAcc.AccPosList.get()),
                                       static_cast<TBaseUpdatedList*>(PriceList.get())}) {
            list->ClearChanged();
            list->ClearStructureChanged();
            list->ClearUpdated();
        }
    }
    bool PollUntil(const std::function<bool()>& done)
    {
        return qm::testsupport::PollUntil(
            done, [this] { Poll(); }, kClicktradeWaitSeconds);
    }

    bool LogIn()
    {
        link_.LinkEvent = kLinkEventNone;
        if (link_.ConnectIp(TextToIp("127.0.0.1"), server_->Port(), 0) != 0 ||
            !qm::testsupport::PollUntil([this] { return link_.LinkEvent == kLinkEventConnected; },
                                        [this] {
                                            link_.Poll();
                                            server_->Poll();
                                        },
                                        kClicktradeWaitSeconds))
            return false;
        const int32_t now = static_cast<int32_t>(qm::NowSeconds());
        char key[101] = {};
        if (LoginKey("TRADER1", now, key, sizeof(key)) != 0)
            return false;
        TUserLoginRequest request{};
        std::snprintf(request.userId, sizeof(request.userId), "TRADER1");
        request.readPassword = [](char(&field)[16]) { std::memcpy(field, "secret01", 8); };
        request.terminalInfo = "T";
        request.macAddress = "M";
        request.publicIp = "1.1.1.1";
        request.localIp = "1.1.1.1";
        request.time = now;
        request.loginKey = key;
        request.deviceId = "D";
        return link_.SendUserLogin(request) == 0 &&
               qm::testsupport::PollUntil(
                   [] { return AccLoadFlags.margin && ClientAcc.AccBalList != nullptr; },
                   [this] {
                       link_.Poll();
                       server_->Poll();
                   },
                   kClicktradeWaitSeconds);
    }

    void SetMarket(int32_t bid, int32_t ask)
    {
        TProduct* product = FindProduct(qm::test::Key("HSIF6"));
        product->BidLevels = product->AskLevels = 5;
        product->BidPrice[0] = bid;
        product->BidQty[0] = 10;
        product->AskPrice[0] = ask;
        product->AskQty[0] = 12;
        product->TradePrice[0] = ask;
        product->TradeQty[0] = 1;
        PriceList->MarkUpdatedByKey(qm::test::Key("HSIF6"));
        window_->PollDataChg();
    }
    int RowOf(int32_t price)
    {
        for (int row = kLadderFixedRows; row < window_->Ladder().RowCount(); ++row)
            if (window_->Ladder().RowPrice(row) == price)
                return row;
        return -1;
    }
    std::string Cell(int col, int row) { return window_->tblMouseTrade->Cell(col, row).toStdString(); }
    void DoubleClick(int col, int row)
    {
        qm::gui::Grid* grid = window_->tblMouseTrade;
        const QRect cell = grid->visualRect(grid->model()->index(row, col));
        // A click, then the double-click event the platform sends for the second press.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
        QMouseEvent press(QEvent::MouseButtonPress, cell.center(),
                          grid->viewport()->mapToGlobal(cell.center()), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(grid->viewport(), &press);
        QMouseEvent twice(QEvent::MouseButtonDblClick, cell.center(),
                          grid->viewport()->mapToGlobal(cell.center()), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(grid->viewport(), &twice);
        QTest::mouseRelease(grid->viewport(), Qt::LeftButton, {}, cell.center());
    }
    const TAccOrder* OrderAt(int32_t price)
    {
        for (int32_t i = 0; i < ClientAcc.AccOrderList->Count(); ++i) {
            const TAccOrder* order = ClientAcc.AccOrderList->At(i);
            if (order->Price == price)
                return order;
        }
        return nullptr;
    }

    std::unique_ptr<qm::sim::SimTradeServer> server_;
    TTccLink link_;
    TfrmMouseTrade* window_ = nullptr;
    std::vector<std::string> messages_;
    qm::test::RecordingIo io_{messages_, qm::test::RecordingIo::kPopups | qm::test::RecordingIo::kBoxes};
};

TEST_F(ClickTradeWindow, IsRegisteredAndSpeaksThreeLanguages)
{
    TfrmMouseTrade::Register(); // another test may have cleared the factory after the accounts' install
    EXPECT_TRUE(qm::wm::IsWindowClassBuilt("TfrmMouseTrade"));
    EXPECT_EQ(window_->Caption().toStdString().rfind("Click To Trade * HSIF6", 0), 0u)
        << window_->Caption().toStdString();
    const char* expected[] = {"Auto Center", "自動置中", "自动置中"};
    for (int language = 0; language < 3; ++language) {
        SetLanguage(language);
        window_->UpdateLanguage();
        EXPECT_EQ(window_->chkAutoCenter->text().toStdString(), expected[language]);
        EXPECT_EQ(Cell(lcPrice, 1), GetLangText(txt::OrderListPrice));
    }
}

TEST_F(ClickTradeWindow, DoubleClickPlacesAnOrderThatShowsOnItsRowAndIsCancelledFromTheLadder)
{
    const int row = RowOf(20130);
    ASSERT_GE(row, kLadderFixedRows);
    EXPECT_EQ(Cell(lcMark, RowOf(20140)), "B");
    DoubleClick(lcAddBuy, row);
    ASSERT_TRUE(PollUntil([&] { return Cell(lcBuy, row) == "1"; })) << testing::PrintToString(messages_);
    const TAccOrder* order = OrderAt(20130);
    ASSERT_NE(order, nullptr);
    EXPECT_EQ(order->BuySell, 'B');
    EXPECT_EQ(std::string(order->Ref, strnlen(order->Ref, sizeof order->Ref)), "@CLICK2TRD");
    EXPECT_EQ(Cell(0, 0), "Buy 1");

    DoubleClick(lcDelBuy, row);
    ASSERT_TRUE(PollUntil([&] { return Cell(lcBuy, row).empty(); })) << Cell(lcBuy, row);
    EXPECT_EQ(OrderAt(20130), nullptr) << "the deleted order left the list";
    EXPECT_TRUE(messages_.empty()) << testing::PrintToString(messages_);
}

TEST_F(ClickTradeWindow, HitBuyFillsAndShowsTheNetPosition)
{
    // The default hit tick (0) prices at the best ask before anything is typed.
    EXPECT_EQ(window_->txtHitTicks->text().toStdString(), "0");
    EXPECT_EQ(window_->btnHitBuy->text().toStdString(), "Hit BUY 20150\n(Hit to 20150)");
    window_->txtHitTicks->clear();
    QTest::keyClicks(window_->txtHitTicks, "1");
    EXPECT_EQ(window_->btnHitBuy->text().toStdString(), "Hit BUY 20150\n(Hit to 20155)");
    QTest::mouseClick(window_->btnHitBuy, Qt::LeftButton);
    ASSERT_TRUE(PollUntil([&] { return window_->lblNetPosT->text().startsWith("Open: 1@"); }))
        << window_->lblNetPosT->text().toStdString() << testing::PrintToString(messages_);
    EXPECT_TRUE(messages_.empty()) << testing::PrintToString(messages_);
}

TEST_F(ClickTradeWindow, PositionBookFiguresAgreeWithThePositionsWindow)
{
    SetRight(Right::OptionTrading, true); // the position book right
    window_->txtHitTicks->clear();
    QTest::keyClicks(window_->txtHitTicks, "1");
    QTest::mouseClick(window_->btnHitBuy, Qt::LeftButton);
    ASSERT_TRUE(PollUntil([] { return ClientAcc.AccPosList->Count() > 0; }))
        << testing::PrintToString(messages_);

    TfrmPos positions;
    positions.Show();
    positions.AccountLoaded();
    TfrmPosBookBox book;
    book.Show();
    book.AccountLoaded();
    ASSERT_EQ(book.Summary().SelectedUnderlying(1), "HSIF6");
    book.tblBookSummary->SetRow(1);
    book.OnUnderlyingChosen();

    for (auto [bid, ask] : {std::pair{20200, 20205}, std::pair{20100, 20105}}) {
        SetMarket(bid, ask);
        positions.PollDataChg();
        book.PollDataChg();
        const int plCol = positions.Table().PosOfColumn(poscol::pcPL);
        const std::string positionsPL = positions.tblPos->Cell(plCol, 1).toStdString();
        EXPECT_EQ(book.tblBookSummary->Cell(2, 1).toStdString() + " HKD", positionsPL) << bid;
        EXPECT_EQ(book.tblBookDetail->Cell(6, 1).toStdString() + " HKD", positionsPL) << bid;
        EXPECT_EQ(book.tblBookDetail->Cell(3, 1).toStdString(), "1");
        EXPECT_EQ(book.tblBookSummary->Cell(3, 1).toStdString(), "1.00"); // delta: the net quantity
    }
}

} // namespace
