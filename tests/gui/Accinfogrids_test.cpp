// Account Info in Simplified Chinese, whose column titles are narrower than
// what its columns show: the product names of an order and of trades shown
// before their product loaded are filled in later, and then show whole in
// the orders, the combined trades under them and the Clear Trade tab,
// whichever tab is in front when the names arrive.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTabWidget>

#include <cstring>
#include <initializer_list>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "Cutcells.h"
#include "accounts/ui/Accbox.h"
#include "accounts/ui/Install.h"
#include "core/Clock.h"
#include "core/Langtext.h"
#include "links/Clientacc.h"
#include "links/Clientlog.h"
#include "links/Loginstate.h"
#include "links/Pricedata.h"
#include "links/Pricetestkit.h"
#include "links/Tccdata.h"
#include "links/Updateacc.h"
#include "platform/gui/Grid.h"
#include "prices/ui/Install.h"
#include "shell/ui/Windowfactory.h"

namespace {

constexpr const char* kProduct = "HSIZ6";
constexpr const char* kName = "Index Future Dec";

struct NamesArrival {
    const char* front; // the tab in front when the names are filled in
    bool tradeTabInFront;
};

void PrintTo(const NamesArrival& arrival, std::ostream* out)
{
    *out << arrival.front;
}

class AccountInfoGrids : public qm::test::PriceStoreTest, public ::testing::WithParamInterface<NamesArrival> {
  protected:
    void SetUp() override
    {
        PriceStoreTest::SetUp();
        qm::SetClockSource(&clock_);
        ASSERT_EQ(InitUpdateAcc(), 0);
        ASSERT_EQ(InitClientLogData(), 0);
        Add(qm::test::MakeProduct(kProduct, 0, 1, kName));
        InstallPricesUi(installed_);
        InstallAccountsUi(installed_);
        SetLanguage(LANG_SIMPLIFIED);
        UserLoginStatus = UserStatus::LoggedIn;
        window_ = static_cast<TfrmAccBox*>(qm::wm::OpenWindow("TfrmAccBox"));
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
    static void Settle()
    {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }
    // One turn of the main loop after the tables' half-second checks are
    // due: the window's poll, then the lists' flags cleared as the loop does.
    void Poll()
    {
        clock_.AdvanceMilliseconds(600);
        window_->PollDataChg();
        for (TBaseUpdatedList* list : std::initializer_list<TBaseUpdatedList*>{
                 SentOrderList.get(), CompanyTradeList.get(), TradeLogList.get(), PriceList.get()})
            list->ClearAllFlags();
        Settle();
    }
    // Enough turns for a table to lay out its new rows and size them.
    void PollWith(QWidget* tab)
    {
        window_->pgcClientAcc->setCurrentWidget(tab);
        for (int i = 0; i < 3; ++i)
            Poll();
    }
    // An order and two trades as they come before their product has loaded:
    // with the code and no name.
    static void AddUnnamedOrderAndTrades()
    {
        TSentOrder sent{};
        sent.Order.OrderNo = 1003;
        qm::CopyCode(sent.Order.ProdCode, kProduct);
        sent.Order.BuySell = 'S';
        sent.Order.Qty = 1;
        sent.Order.Price = 20450;
        sent.Order.Status = 1; // waiting
        ASSERT_EQ(SentOrderList->AddRecord(sent), 0);
        TCompanyTradeData trade{};
        qm::CopyCode(trade.Order.ProdCode, kProduct);
        trade.Order.BuySell = 'B';
        trade.Order.Qty = 2;
        trade.Order.Price = 20001;
        trade.Order.OrderNo = 1001;
        trade.Time = 1766022439;
        trade.Source = 'O';
        ASSERT_EQ(CompanyTradeList->AddRecord(trade), 0);
        TTradeLogData done{};
        done.Sequence = 1;
        done.Time = 1766022439;
        done.TradeNo = 501;
        done.Order = trade.Order;
        ASSERT_EQ(TradeLogList->AddRecord(done), 0);
    }
    qm::gui::Grid* TradeTabGrid() const { return window_->tradeTabWidget->findChild<qm::gui::Grid*>(); }
    static bool ShowsTheName(const qm::gui::Grid* grid)
    {
        for (int row = 1; row < grid->RowCount(); ++row)
            for (int col = 0; col < grid->ColCount(); ++col)
                if (grid->Cell(col, row) == QLatin1String(kName))
                    return true;
        return false;
    }

    qm::FakeClock clock_{1766022439};
    qm::Installation installed_;
    TfrmAccBox* window_ = nullptr;
};

TEST_P(AccountInfoGrids, NamesFilledInAfterTheOrdersAndTradesShowWhole)
{
    ASSERT_NE(window_->tradeTabWidget, nullptr);
    AddUnnamedOrderAndTrades();
    PollWith(window_->tabOrder);
    PollWith(window_->tabTrade);
    ASSERT_EQ(window_->tblComTrade->RowCount(), 2);
    ASSERT_EQ(TradeTabGrid()->RowCount(), 2);

    window_->pgcClientAcc->setCurrentWidget(GetParam().tradeTabInFront ? window_->tabTrade
                                                                       : window_->tabOrder);
    Poll();
    // The product loads: the names are filled in as the program fills them.
    ASSERT_EQ(FillAllProductNames(false, kProduct), 0);
    Poll();
    // The user looks at both tabs.
    PollWith(window_->tabOrder);
    PollWith(window_->tabTrade);

    const std::pair<const char*, const qm::gui::Grid*> grids[] = {
        {"orders", window_->tblOrder}, {"combined trades", window_->tblComTrade}, {"trades", TradeTabGrid()}};
    for (const auto& [name, grid] : grids) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(ShowsTheName(grid));
        EXPECT_EQ(qm::test::CutCells(grid), std::vector<std::string>{});
    }
}

INSTANTIATE_TEST_SUITE_P(FrontTab, AccountInfoGrids,
                         ::testing::Values(NamesArrival{"OrderTab", false}, NamesArrival{"TradeTab", true}),
                         [](const ::testing::TestParamInfo<NamesArrival>& info) { return info.param.front; });

} // namespace
