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
#include "tests/gui/Ordersim.h"
#include "tests/support/Pollwait.h"
#include "tests/support/Programstate.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// The order sim's broker and logged-in link, its future a five-point HKD
// contract of 50 in a known trade class, and the ladder locked on it.
class ClickTradeWindow : public qm::test::OrderSimTest {
  protected:
    // The login and order load come first, then the product and its trade class, and the window
    // last, so that it opens on complete data.
    void SetUp() override
    {
        OrderSimTest::SetUp();
        // A fatal failure in the base set-up only returns from that function, so it has to be
        // checked here before its data is used.
        if (HasFatalFailure())
            return;
        TProduct& future = *FindProduct(qm::test::Key("HSIF6"));
        // This replaces the whole record, so the currency, type, contract size and instrument code
        // must be set after it.
        future = qm::test::MakeProduct("HSIF6", 0, 5, "Index Future");
        std::memcpy(future.Currency, "HKD", 3);
        future.ProductType = kProdFuture;
        future.ContractSize = 50;
        qm::CopyCode(future.InstrumentCode, "HSI");
        UserRights.Clear();
        ASSERT_TRUE(PollUntil([] { return AccLoadFlags.orders; }));
        // The class is added only if the product is not enabled yet.
        if (!IsProductEnabled(qm::test::Key("HSIF6"))) {
            TTradeClassData futures{};
            qm::CopyCode(futures.InstrumentCode, "HSI");
            ASSERT_EQ(TradeClassList->AddRecord(futures), 0);
        }
        // The window's data-change poll and the flags cleared as the window
        // manager does close each main-loop turn.
        afterPoll_ = [this] {
            // The window polls before the marks are cleared; the other way round it would miss the
            // changes they announce.
            window_->PollDataChg();
            // The casts give the three lists one pointer type, without which the braced list has
            // no type to deduce.
            for (TBaseUpdatedList* list : {static_cast<TBaseUpdatedList*>(ClientAcc.AccOrderList.get()),
                                           static_cast<TBaseUpdatedList*>(ClientAcc.AccPosList.get()),
                                           static_cast<TBaseUpdatedList*>(PriceList.get())}) {
                list->ClearChanged();
                list->ClearStructureChanged();
                list->ClearUpdated();
            }
        };
        window_ = new TfrmMouseTrade;
        window_->resize(480, 738);
        window_->Show();
        window_->AccountLoaded();
        window_->SetProductLocked("HSIF6");
        SetMarket(20140, 20150); // the subscription emptied the quote until the price server sends one
    }

    void TearDown() override
    {
        // The callback uses window_, so it is dropped before the window is deleted; a later poll
        // would otherwise reach a dead window.
        afterPoll_ = nullptr;
        delete window_;
        AccLoadFlags = {};
        SetLanguage(0);
        OrderSimTest::TearDown();
    }

    // Sets the best bid and ask, with the last trade at the ask, and polls the window so the
    // ladder is current on return. It clears no change marks itself, so other windows polled
    // afterwards can still pick up the same quote.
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
    // Searches below the fixed heading rows and gives -1 for a price the ladder does not show. A
    // caller should check the row before clicking on it.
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
        // The rectangle is in viewport coordinates, so the row has to be scrolled into view for
        // the clicks to land on it.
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
    // Gives the first order at the price, or nullptr if there is none. The pointer belongs to the
    // list, so look the order up again after the list has changed.
    const TAccOrder* OrderAt(int32_t price)
    {
        for (int32_t i = 0; i < ClientAcc.AccOrderList->Count(); ++i) {
            const TAccOrder* order = ClientAcc.AccOrderList->At(i);
            if (order->Price == price)
                return order;
        }
        return nullptr;
    }

    TfrmMouseTrade* window_ = nullptr;
};

TEST_F(ClickTradeWindow, IsRegisteredAndSpeaksThreeLanguages)
{
    TfrmMouseTrade::Register(); // another test may have cleared the factory after the accounts' install
    EXPECT_TRUE(qm::wm::IsWindowClassBuilt("TfrmMouseTrade"));
    // Searching backwards from position 0 can only match at the start, so 0 means the caption
    // begins with this text.
    EXPECT_EQ(window_->Caption().toStdString().rfind("Click To Trade * HSIF6", 0), 0u)
        << window_->Caption().toStdString();
    const char* expected[] = {"Auto Center", "自動置中", "自动置中"};
    // Titles in a font larger than the columns were designed for.
    qm::gui::VclFont large;
    large.size = 16;
    window_->tblMouseTrade->SetFixedFont(large);
    for (int language = 0; language < 3; ++language) {
        SetLanguage(language);
        window_->UpdateLanguage();
        EXPECT_EQ(window_->chkAutoCenter->text().toStdString(), expected[language]);
        EXPECT_EQ(Cell(lcPrice, 1), GetLangText(txt::OrderListPrice));
        // Every column title shows whole.
        for (int col = 0; col < kLadderColumnCount; ++col) {
            const QString title = window_->tblMouseTrade->Cell(col, 1);
            // A hidden column shows no title, so its width does not matter.
            if (!window_->tblMouseTrade->IsHiddenColumn(col)) {
                EXPECT_GE(window_->tblMouseTrade->ColWidth(col),
                          window_->tblMouseTrade->TextWidth(title, true))
                    << title.toStdString() << " in language " << language;
            }
        }
    }
}

TEST_F(ClickTradeWindow, DoubleClickPlacesAnOrderThatShowsOnItsRowAndIsCancelledFromTheLadder)
{
    // Two ticks of 5 below the bid of 20140, so the buy rests in the book instead of filling and
    // can be cancelled later.
    const int row = RowOf(20130);
    ASSERT_GE(row, kLadderFixedRows);
    EXPECT_EQ(Cell(lcMark, RowOf(20140)), "B");
    DoubleClick(lcAddBuy, row);
    // The row number was taken before the click and serves for the whole test, which relies on the
    // market, and so the ladder, staying where it is.
    ASSERT_TRUE(PollUntil([&] { return Cell(lcBuy, row) == "1"; })) << testing::PrintToString(messages_);
    const TAccOrder* order = OrderAt(20130);
    ASSERT_NE(order, nullptr);
    EXPECT_EQ(order->BuySell, 'B');
    // The reference is a fixed-size field that may have no terminator when full, so the length is
    // bounded by its size.
    EXPECT_EQ(std::string(order->Ref, strnlen(order->Ref, sizeof order->Ref)), "@CLICK2TRD");
    EXPECT_EQ(Cell(0, 0), "Buy 1");

    DoubleClick(lcDelBuy, row);
    ASSERT_TRUE(PollUntil([&] { return Cell(lcBuy, row).empty(); })) << Cell(lcBuy, row);
    EXPECT_EQ(OrderAt(20130), nullptr) << "the deleted order left the list";
    // The test's messages are collected here, so an empty list shows that neither placing nor
    // cancelling raised one.
    EXPECT_TRUE(messages_.empty()) << testing::PrintToString(messages_);
}

TEST_F(ClickTradeWindow, HitBuyFillsAndShowsTheNetPosition)
{
    // The default hit tick (0) prices at the best ask before anything is typed.
    EXPECT_EQ(window_->txtHitTicks->text().toStdString(), "0");
    EXPECT_EQ(window_->btnHitBuy->text().toStdString(), "Hit BUY 20150\n(Hit to 20150)");
    // Cleared first, or the typed digit would join the 0 already there.
    window_->txtHitTicks->clear();
    QTest::keyClicks(window_->txtHitTicks, "1");
    // One tick of 5 over the ask of 20150 gives a limit of 20155, while the first line of the
    // caption keeps the ask itself.
    EXPECT_EQ(window_->btnHitBuy->text().toStdString(), "Hit BUY 20150\n(Hit to 20155)");
    QTest::mouseClick(window_->btnHitBuy, Qt::LeftButton);
    // Only the quantity is matched, as the text after the @ is left open.
    ASSERT_TRUE(PollUntil([&] { return window_->lblNetPosT->text().startsWith("Open: 1@"); }))
        << window_->lblNetPosT->text().toStdString() << testing::PrintToString(messages_);
    EXPECT_TRUE(messages_.empty()) << testing::PrintToString(messages_);
}

TEST_F(ClickTradeWindow, PositionBookFiguresAgreeWithThePositionsWindow)
{
    SetRight(Right::OptionTrading, true); // the position book right
    window_->txtHitTicks->clear();
    // A limit one tick through the ask lets the buy fill at once, giving the position both windows
    // are to show.
    QTest::keyClicks(window_->txtHitTicks, "1");
    QTest::mouseClick(window_->btnHitBuy, Qt::LeftButton);
    ASSERT_TRUE(PollUntil([] { return ClientAcc.AccPosList->Count() > 0; }))
        << testing::PrintToString(messages_);

    // Both windows are opened after the fill and live on the stack, so they are gone before
    // TearDown frees the rest.
    TfrmPos positions;
    positions.Show();
    positions.AccountLoaded();
    TfrmPosBookBox book;
    book.Show();
    book.AccountLoaded();
    // Row 1 must be this product before it is selected, or the detail figures below would belong
    // to another one.
    ASSERT_EQ(book.Summary().SelectedUnderlying(1), "HSIF6");
    book.tblBookSummary->SetRow(1);
    book.OnUnderlyingChosen();

    // The buy hit an ask of 20150 with a limit of 20155, so 20200 puts it in profit and 20100 in
    // loss. The windows are compared for both signs.
    for (auto [bid, ask] : {std::pair{20200, 20205}, std::pair{20100, 20105}}) {
        SetMarket(bid, ask);
        // SetMarket polls only the ladder, so these two windows need their own polls before their
        // cells are read.
        positions.PollDataChg();
        book.PollDataChg();
        // The column is looked up by its identity, since its place in the positions table need not
        // be fixed.
        const int plCol = positions.Table().PosOfColumn(poscol::pcPL);
        const std::string positionsPL = positions.tblPos->Cell(plCol, 1).toStdString();
        // The book's figure carries no currency, so it is added before the texts are compared.
        EXPECT_EQ(book.tblBookSummary->Cell(2, 1).toStdString() + " HKD", positionsPL) << bid;
        EXPECT_EQ(book.tblBookDetail->Cell(6, 1).toStdString() + " HKD", positionsPL) << bid;
        EXPECT_EQ(book.tblBookDetail->Cell(3, 1).toStdString(), "1");
        EXPECT_EQ(book.tblBookSummary->Cell(3, 1).toStdString(), "1.00"); // delta: the net quantity
    }
}

} // namespace
