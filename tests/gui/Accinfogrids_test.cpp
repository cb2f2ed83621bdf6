// The account grids of Account Info and of chart window 3's account panel in
// Chinese, whose column titles are narrower than what their columns show:
// the product names of an order and of trades shown before their product
// loaded are filled in later, and then show whole in the orders, the
// combined trades under them and the done trades' tab, whichever tab is in
// front when the names arrive.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTabWidget>

#include <cstring>
#include <functional>
#include <initializer_list>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "Cutcells.h"
#include "accounts/ui/Accbox.h"
#include "accounts/ui/Install.h"
#include "accounts/ui/Tradelogtbl.h"
#include "charts/ui/Chartwindows.h"
#include "charts/ui/Install.h"
#include "charts/ui/Sinicismtables.h"
#include "core/Clock.h"
#include "core/Langtext.h"
#include "core/Options.h"
#include "links/Clientacc.h"
#include "links/Clientlog.h"
#include "links/Loginstate.h"
#include "links/Pricedata.h"
#include "links/Pricetestkit.h"
#include "links/Tccdata.h"
#include "links/Updateacc.h"
#include "platform/gui/Form.h"
#include "platform/gui/Grid.h"
#include "prices/ui/Install.h"
#include "shell/ui/Windowfactory.h"

namespace {

constexpr const char* kProduct = "HSIZ6";
constexpr const char* kName = "Index Future Dec";

// A window's order tab and trade tab with the grids on them, and its poll.
struct TabbedAccountGrids {
    qm::gui::Form* window = nullptr;
    QTabWidget* tabs = nullptr;
    QWidget* orderTab = nullptr;
    QWidget* tradeTab = nullptr;
    std::function<void()> poll;
    const qm::gui::Grid* orders = nullptr;
    const qm::gui::Grid* combinedTrades = nullptr;
    // Made when the tab is first shown in some windows.
    std::function<const qm::gui::Grid*()> doneTrades;
};

TabbedAccountGrids OpenAccountInfo()
{
    auto* window = static_cast<TfrmAccBox*>(qm::wm::OpenWindow("TfrmAccBox"));
    if (!window)
        return {};
    return {window,
            window->pgcClientAcc,
            window->tabOrder,
            window->tabTrade,
            [window] { window->PollDataChg(); },
            window->tblOrder,
            window->tblComTrade,
            [window]() -> const qm::gui::Grid* {
                return window->tradeTabWidget ? window->tradeTabWidget->findChild<qm::gui::Grid*>() : nullptr;
            }};
}

// Chart window 3 with its account panel, which the test switch shows.
TabbedAccountGrids OpenChartPanel()
{
    MachineOptions.EnableTestSinicism = true;
    TfrmNewVQChart3::Register(); // another test may have cleared the factory after the charts' install
    auto* window = qobject_cast<TfrmNewVQChart3*>(qm::wm::OpenWindow("TfrmNewVQChart3"));
    if (!window)
        return {};
    TSiniAccountTabs* panel = window->accountTabs;
    return {window,
            panel->pgcSiniAccInfo,
            panel->tabSiniOrder,
            panel->tabSiniTrade,
            [window] { window->SinicismPoll(); },
            panel->tblSiniOrder,
            panel->tblSiniComTrade,
            [panel]() -> const qm::gui::Grid* { return panel->tradeTab->Table().Grid(); }};
}

struct NamesArrival {
    const char* name;
    TabbedAccountGrids (*open)();
    int32_t language;
    bool tradeTabInFront; // the tab in front when the names are filled in
};

void PrintTo(const NamesArrival& arrival, std::ostream* out)
{
    *out << arrival.name;
}

class AccountGrids : public qm::test::PriceStoreTest, public ::testing::WithParamInterface<NamesArrival> {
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
        InstallChartsUi(installed_);
        SetLanguage(GetParam().language);
        UserLoginStatus = UserStatus::LoggedIn;
        grids_ = GetParam().open();
        ASSERT_NE(grids_.window, nullptr);
        grids_.window->Show();
        Settle();
    }
    void TearDown() override
    {
        delete grids_.window;
        MachineOptions.EnableTestSinicism = false;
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
        grids_.poll();
        for (TBaseUpdatedList* list : std::initializer_list<TBaseUpdatedList*>{
                 SentOrderList.get(), CompanyTradeList.get(), TradeLogList.get(), PriceList.get()})
            list->ClearAllFlags();
        Settle();
    }
    // Enough turns for a table to lay out its new rows and size them.
    void PollWith(QWidget* tab)
    {
        grids_.tabs->setCurrentWidget(tab);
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
    TabbedAccountGrids grids_;
};

TEST_P(AccountGrids, NamesFilledInAfterTheOrdersAndTradesShowWhole)
{
    AddUnnamedOrderAndTrades();
    PollWith(grids_.orderTab);
    PollWith(grids_.tradeTab);
    ASSERT_NE(grids_.doneTrades(), nullptr);
    ASSERT_EQ(grids_.combinedTrades->RowCount(), 2);
    ASSERT_EQ(grids_.doneTrades()->RowCount(), 2);

    grids_.tabs->setCurrentWidget(GetParam().tradeTabInFront ? grids_.tradeTab : grids_.orderTab);
    Poll();
    // The product loads: the names are filled in as the program fills them.
    ASSERT_EQ(FillAllProductNames(false, kProduct), 0);
    Poll();
    // The user looks at both tabs.
    PollWith(grids_.orderTab);
    PollWith(grids_.tradeTab);

    const std::pair<const char*, const qm::gui::Grid*> grids[] = {{"orders", grids_.orders},
                                                                  {"combined trades", grids_.combinedTrades},
                                                                  {"trades", grids_.doneTrades()}};
    for (const auto& [name, grid] : grids) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(ShowsTheName(grid));
        EXPECT_EQ(qm::test::CutCells(grid), std::vector<std::string>{});
    }
}

INSTANTIATE_TEST_SUITE_P(
    FrontTab, AccountGrids,
    ::testing::Values(NamesArrival{"AccountInfoOrderTab", OpenAccountInfo, LANG_SIMPLIFIED, false},
                      NamesArrival{"AccountInfoTradeTab", OpenAccountInfo, LANG_SIMPLIFIED, true},
                      NamesArrival{"ChartPanelOrderTab", OpenChartPanel, LANG_TRADITIONAL, false},
                      NamesArrival{"ChartPanelTradeTab", OpenChartPanel, LANG_TRADITIONAL, true}),
    [](const ::testing::TestParamInfo<NamesArrival>& info) { return info.param.name; });

} // namespace
