// The single window's grids in Simplified Chinese, whose column titles are
// narrower than what the columns show: an order, a company trade and the
// quote values that arrive after the window is laid out show whole, and so
// does a trade's product name filled in after the trade is shown. Its tool
// row shows every button whole in a narrow price panel, and its latest
// trades, linked securities and money figures show whole in the main
// window's login size.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "accounts/ui/Install.h"
#include "accounts/ui/Newsinglewin.h"
#include "core/Clock.h"
#include "core/Langtext.h"
#include "core/Options.h"
#include "core/Rights.h"
#include "links/Clientacc.h"
#include "links/Clientlog.h"
#include "links/Loginstate.h"
#include "links/Pricetestkit.h"
#include "links/Tccdata.h"
#include "links/Updateacc.h"
#include "platform/gui/Grid.h"
#include "prices/ui/Install.h"
#include "shell/ui/Windowfactory.h"
#include "tests/gui/Textfit.h"

namespace {

constexpr const char* kProduct = "HSIZ6";

class SingleWindowGrids : public qm::test::PriceStoreTest {
  protected:
    void SetUp() override
    {
        PriceStoreTest::SetUp();
        qm::SetClockSource(&clock_);
        ASSERT_EQ(InitUpdateAcc(), 0);
        ASSERT_EQ(InitClientLogData(), 0);
        TTradeClassData tradeClass{}; // the class that lets the quote show the product's values
        qm::CopyCode(tradeClass.InstrumentCode, "HSI");
        ASSERT_EQ(TradeClassList->AddRecord(tradeClass), 0);
        TProduct future = qm::test::MakeProduct(kProduct, 0, 1, "Index Future Dec");
        qm::CopyCode(future.InstrumentCode, "HSI");
        future.ProductType = kProdFuture;
        Add(future);
        SetRight(Right::PriceDetail, true);
        InstallPricesUi(installed_);
        InstallAccountsUi(installed_);
        SetLanguage(LANG_SIMPLIFIED);
        UserLoginStatus = UserStatus::LoggedIn; // the window opens for a logged-in user
        window_ = static_cast<TfrmNewSingleWin*>(qm::wm::OpenWindow("TfrmNewSingleWin"));
        ASSERT_NE(window_, nullptr);
        window_->Show();
        Settle();
    }
    void TearDown() override
    {
        delete window_;
        UserLoginStatus = UserStatus::Idle;
        SetLanguage(LANG_ENGLISH);
        FreeClientLogData();
        FreeUpdateAcc();
        qm::SetClockSource(nullptr);
        PriceStoreTest::TearDown();
    }
    void Settle()
    {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }
    // The window's poll after the tables' half-second checks are due.
    void Poll()
    {
        clock_.AdvanceMilliseconds(600);
        window_->PollDataChg();
        Settle();
    }
    static void AddOrder()
    {
        TSentOrder sent{};
        TAccOrder& order = sent.Order;
        order.OrderNo = 1003;
        qm::CopyCode(order.ProdCode, kProduct);
        std::memcpy(order.ProdName, "Index Future Dec", 16);
        order.BuySell = 'S';
        order.Qty = 1;
        order.Price = 20450;
        order.Status = 1; // waiting
        order.TimeStamp = 46009.36;
        ASSERT_EQ(SentOrderList->AddRecord(sent), 0);
    }
    static void AddTrade()
    {
        TCompanyTradeData trade{};
        qm::CopyCode(trade.Order.ProdCode, kProduct);
        trade.Order.BuySell = 'B';
        trade.Order.Qty = 2;
        trade.Order.Price = 20001;
        trade.Order.OrderNo = 1001;
        trade.Time = 1766022439;
        trade.Source = 'O';
        ASSERT_EQ(CompanyTradeList->AddRecord(trade), 0);
    }
    // Every shown cell's text fits its column: its width in the font it is
    // painted with, the painter's margin on either side and the padding the
    // columns grow by.
    static std::vector<std::string> CutCells(const qm::gui::Grid* grid)
    {
        const int margin = grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid) + 1;
        std::vector<std::string> cut;
        for (int row = 0; row < grid->RowCount(); ++row)
            for (int col = 0; col < grid->ColCount(); ++col) {
                const QString text = grid->Cell(col, row);
                if (text.isEmpty() || grid->isColumnHidden(col))
                    continue;
                const int needed = QFontMetrics(grid->FontOf(col, row)).horizontalAdvance(text) + 2 * margin +
                                   WindowOptions.AutoColumnPadding;
                if (grid->ColWidth(col) < needed)
                    cut.push_back(text.toStdString() + " in " + std::to_string(grid->ColWidth(col)) + " of " +
                                  std::to_string(needed));
            }
        return cut;
    }

    qm::FakeClock clock_{1766022439};
    qm::Installation installed_;
    TfrmNewSingleWin* window_ = nullptr;
};

TEST_F(SingleWindowGrids, AnOrderAndATradeArrivingAfterTheLayoutShowWhole)
{
    AddOrder();
    AddTrade();
    Poll();
    // The trade's product name is filled in after it is shown.
    ASSERT_EQ(FillCompanyTradeProductNames(true, nullptr), 0);
    Poll();
    ASSERT_EQ(window_->tblOrder->RowCount(), 2);
    ASSERT_EQ(window_->tblComTrade->RowCount(), 2);
    EXPECT_EQ(CutCells(window_->tblOrder), std::vector<std::string>{});
    EXPECT_EQ(CutCells(window_->tblComTrade), std::vector<std::string>{});
}

TEST_F(SingleWindowGrids, TheQuoteDetailShowsItsTitlesAndValuesWhole)
{
    window_->txtProdCode->setText(QString::fromLatin1(kProduct));
    window_->ApplyTypedProduct();
    window_->SetQuotePanelVisible(true);
    Poll();
    // The product's prices arrive once it is quoted.
    TProduct& future = *PriceList->FindRecordForUpdate(qm::test::Key(kProduct));
    future.TradePrice[0] = 19977;
    future.TradeQty[0] = 12;
    future.PrevClose = 20100;
    future.OpenPrice = 20050;
    future.HighPrice = 20480;
    future.LowPrice = 19870;
    future.Volume = 2345678901;
    future.Turnover = 4567890123456;
    Poll();
    const qm::gui::Grid* detail = window_->tblDetail;
    ASSERT_EQ(detail->ColCount(), 2);
    int values = 0;
    for (int row = 0; row < detail->RowCount(); ++row)
        values += detail->Cell(1, row).isEmpty() ? 0 : 1;
    ASSERT_GT(values, 10) << "the product's values are not shown";
    EXPECT_EQ(CutCells(detail), std::vector<std::string>{});
    EXPECT_GE(detail->viewport()->width(), detail->ColWidth(0) + detail->ColWidth(1))
        << "the values run past the grid's edge";
    EXPECT_EQ(window_->txtCode->width(), detail->width()) << "the code stands over the grid";
}

// The depth grid, full on both sides: every level's orders, quantity and
// price show whole, and the best prices in the coloured head row stand
// inside it, clear of its edges.
TEST_F(SingleWindowGrids, TheDepthShowsEveryLevelWholeInsideItsRows)
{
    window_->txtProdCode->setText(QString::fromLatin1(kProduct));
    window_->ApplyTypedProduct();
    window_->SetQuotePanelVisible(true);
    Poll();
    TProduct& future = *PriceList->FindRecordForUpdate(qm::test::Key(kProduct));
    future.BidLevels = 5;
    future.AskLevels = 5;
    for (int level = 0; level < 5; ++level) {
        future.BidPrice[level] = 19980 - level;
        future.AskPrice[level] = 19981 + level;
        future.BidQty[level] = 1234 + level;
        future.AskQty[level] = 2345 + level;
        future.BidOrders[level] = 88 + level;
        future.AskOrders[level] = 99 + level;
    }
    Poll();
    const qm::gui::Grid* depth = window_->tblBidAsk;
    ASSERT_EQ(depth->ColCount(), 6);
    ASSERT_EQ(depth->Cell(2, 0), QStringLiteral("19980"));
    ASSERT_EQ(depth->Cell(2, 1), QStringLiteral("19980"));
    EXPECT_EQ(CutCells(depth), std::vector<std::string>{});
    int columns = 0;
    for (int col = 0; col < depth->ColCount(); ++col)
        columns += depth->ColWidth(col);
    EXPECT_GE(depth->viewport()->width(), columns) << "the asks run past the grid's edge";
    int rows = 0;
    for (int row = 0; row < depth->RowCount(); ++row) {
        const int text = QFontMetrics(depth->FontOf(2, row)).height();
        EXPECT_GE(depth->RowHeight(row), text + 2) << "row " << row << " leaves its text no room";
        rows += depth->RowHeight(row);
    }
    EXPECT_GE(depth->viewport()->height(), rows) << "the last level runs past the grid's foot";
}

} // namespace

// The tool row's buttons take their captions' widths and go on in a further
// row where the price panel is narrow: laid out at any width down to its
// least, every button shows whole inside the row.
TEST_F(SingleWindowGrids, TheToolRowShowsEveryButtonWholeDownToItsLeastWidth)
{
    QWidget* row = window_->tbTools;
    for (const int32_t language : {LANG_ENGLISH, LANG_SIMPLIFIED}) {
        SetLanguage(language);
        window_->UpdateLanguage();
        Settle();
        // No more than its widest button and the clock beside it.
        int widest = 0;
        for (const QPushButton* button : row->findChildren<QPushButton*>())
            widest = std::max(widest, button->sizeHint().width());
        const int least = row->minimumSizeHint().width();
        EXPECT_LE(least, widest + window_->lblTime->sizeHint().width()) << "language " << language;
        for (const int width : {least, 420, 700}) {
            row->resize(width, row->hasHeightForWidth() ? row->heightForWidth(width) : row->height());
            for (const QPushButton* button : row->findChildren<QPushButton*>()) {
                if (!button->isVisibleTo(row) || button->parentWidget() == window_->pnlWebSettings)
                    continue;
                const QRect place(button->mapTo(row, QPoint(0, 0)), button->size());
                EXPECT_TRUE(row->rect().contains(place))
                    << button->text().toStdString() << " at " << place.x() << "+" << place.width()
                    << " in a row " << width << " wide, language " << language;
            }
            for (const std::string& cut : qm::testing::CutTexts(row))
                ADD_FAILURE() << cut << " in a row " << width << " wide, language " << language;
        }
    }
}

// SINGLE1's login leaves the main window at its login size, about 1014 px
// of client area, and opens the single window maximised in it: the latest
// trades show every time, quantity and price whole inside the window, the
// linked securities their title, and the ticket beside them gives way.
TEST_F(SingleWindowGrids, TheLatestTradesAndLinkedSecuritiesShowWholeInTheMainWindowsLoginSize)
{
    constexpr int kLoginAreaWidth = 1014;
    window_->txtProdCode->setText(QString::fromLatin1(kProduct));
    window_->ApplyTypedProduct();
    window_->SetQuotePanelVisible(true);
    Poll();
    TProduct& future = *PriceList->FindRecordForUpdate(qm::test::Key(kProduct));
    for (int level = 0; level < 5; ++level) {
        future.TradePrice[level] = 19977 - level;
        future.TradeQty[level] = 1234 + level;
        future.TradeTime[level] = 2 * 3600 + 5 * 60 + level; // 02:05
    }
    Poll();
    window_->SetBounds(0, 0, kLoginAreaWidth, 680);
    Settle();
    const qm::gui::Grid* trades = window_->tblLast;
    ASSERT_FALSE(trades->Cell(0, 1).isEmpty()) << "the trades are not shown";
    EXPECT_EQ(CutCells(trades), std::vector<std::string>{});
    int columns = 0;
    for (int col = 0; col < trades->ColCount(); ++col)
        columns += trades->ColWidth(col);
    EXPECT_GE(trades->viewport()->width(), columns) << "the prices run past the grid's edge";
    const QRect place(trades->mapTo(window_, QPoint(0, 0)), trades->size());
    EXPECT_TRUE(window_->rect().contains(place))
        << "the grid at " << place.x() << " wide " << place.width() << " in a window " << window_->width();
    EXPECT_LE(window_->width(), kLoginAreaWidth) << "the window runs past the main window's area";
    // The linked securities beneath show their title whole too.
    const qm::gui::Grid* links = window_->tblRelatedLink;
    int linkColumns = 0;
    for (int col = 0; col < links->ColCount(); ++col)
        linkColumns += links->ColWidth(col);
    EXPECT_GE(links->viewport()->width(), linkColumns) << "the title runs past the grid's edge";
    EXPECT_TRUE(window_->rect().contains(QRect(links->mapTo(window_, QPoint(0, 0)), links->size())));
}

// SINGLE1's login size again, in English, whose captions and amounts are
// the longest, for a user who trades derivatives, options and securities:
// an account's money figures ("-5,171,943.00 HKD") show whole in the
// summary beside the account tabs, clear of the grid's scroll bar, and the
// window stays inside the main window's area.
TEST_F(SingleWindowGrids, TheMoneyFiguresShowWholeInTheMainWindowsLoginSize)
{
    constexpr int kLoginAreaWidth = 1014;
    SetLanguage(LANG_ENGLISH);
    for (const Right right : {Right::Derivatives, Right::OptionPositions, Right::Securities})
        SetRight(right, true);
    struct AccountLists {
        ~AccountLists()
        {
            std::memset(ClientAcc.AccNo, 0, sizeof ClientAcc.AccNo);
            ClientAcc.FreeLists();
        }
    } lists;
    ASSERT_EQ(ClientAcc.CreateLists(10, 10, 10), 0);
    std::memcpy(ClientAcc.AccNo, "ACC1", 4);
    std::memcpy(ClientAcc.Info()->BaseCcy, "HKD", 3);
    TAccBal cash{};
    cash.CashBf = -5171943;
    std::memcpy(cash.Ccy, "HKD", 3);
    ASSERT_EQ(ClientAcc.AccBalList->AddRecord(cash), 0);
    // The summary takes its rows from the rights as the window opens.
    delete window_;
    window_ = static_cast<TfrmNewSingleWin*>(qm::wm::OpenWindow("TfrmNewSingleWin"));
    ASSERT_NE(window_, nullptr);
    window_->Show();
    window_->AccountLoaded();
    window_->SetBounds(0, 0, kLoginAreaWidth, 680);
    Settle();
    const qm::gui::Grid* figures = window_->tblMkt;
    bool cashShown = false;
    for (int row = 0; row < figures->RowCount(); ++row)
        cashShown |= figures->Cell(1, row) == QStringLiteral("-5,171,943.00 HKD");
    ASSERT_TRUE(cashShown) << "the cash balance is not shown";
    EXPECT_EQ(CutCells(figures), std::vector<std::string>{});
    EXPECT_GE(figures->viewport()->width(), figures->ColWidth(0) + figures->ColWidth(1))
        << "the figures' columns " << figures->ColWidth(0) << "+" << figures->ColWidth(1) << " in "
        << figures->viewport()->width();
    EXPECT_LE(window_->width(), kLoginAreaWidth) << "the window runs past the main window's area";
}
