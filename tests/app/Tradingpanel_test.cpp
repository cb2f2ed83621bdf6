// Chart window 3's account panel as the program installs it, against
// quelmont-sim: DEMO1 with the login's Simple Style gets window 3 with the
// panel once the account loads, the toolbar's Trade button and the panel's
// close button hide it in every window 3, and the next account load brings
// it back; outside that mode only the test switch shows it; a price handed
// to the order entries fills the panel's order line.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include <QAction>
#include <QDateEdit>
#include <QSplitter>
#include <QTabWidget>
#include <QTest>

#include <algorithm>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "accounts/ui/Tradelogtbl.h"
#include "base/registry/Reginifile.h"
#include "base/seam/Installation.h"
#include "charts/ui/Chartcategorypanel.h"
#include "charts/ui/Chartcategorytbl.h"
#include "charts/ui/Chartwindows.h"
#include "charts/ui/Sinicismtables.h"
#include "core/Commonio.h"
#include "core/Options.h"
#include "core/Regini.h"
#include "links/Clientacc.h"
#include "links/Loginstate.h"
#include "links/Pricedata.h"
#include "links/Updateacc.h"
#include "orders/Newordersend.h"
#include "orders/ui/Marketorderentry.h"
#include "orders/ui/Ordertbl.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/Grid.h"
#include "services/Businessdate.h"
#include "session/Cloudstate.h"
#include "session/Loginsettings.h"
#include "session/Multiswitch.h"
#include "shell/Singlemode.h"
#include "shell/ui/Fanout.h"
#include "shell/ui/Sharedwindows.h"
#include "shell/ui/Singletoolbar.h"
#include "shell/ui/Singleview.h"
#include "shell/ui/Windowfactory.h"
#include "tests/app/Demobroker.h"
#include "tests/support/Recordingio.h"

namespace {

bool PanelShown(TfrmNewVQChart3* window)
{
    return !window->AccountPanel()->isHidden();
}

// DEMO1 with the login's Simple Style.
class SimpleStylePanel : public qm::apptest::DemoBrokerProgram {
  protected:
    void Reinstalled() override
    {
        ResetBusinessDate();
        LoginSettings.singleMode = true;
    }
    void TearDown() override
    {
        LoginSettings.singleMode = false;
        DemoBrokerProgram::TearDown();
    }
};

TEST_F(SimpleStylePanel, TheAccountLoadShowsItAndTheTradeAndCloseButtonsHideIt)
{
    ASSERT_TRUE(PollProgram([] { return qm::wm::LatestWindow<TfrmNewVQChart3>() != nullptr; }))
        << "the single desktop opens chart window 3";
    auto* chart = qm::wm::LatestWindow<TfrmNewVQChart3>();
    ASSERT_TRUE(PollProgram([chart] { return PanelShown(chart); })) << "the account load shows the panel";
    EXPECT_EQ(chart->cboSiniAccNo->currentText().toStdString(), qm::CodeText(ClientAcc.AccNo));
    ASSERT_TRUE(SingleModeState());
    EXPECT_TRUE(SingleModeState()->tradingPanels);

    ASSERT_TRUE(PollProgram([] { return qm::wm::LatestWindow<TfrmSingleWinToolbarBox>() != nullptr; }));
    QToolButton* trade = qm::wm::LatestWindow<TfrmSingleWinToolbarBox>()->sbtnTrade;
    trade->click();
    EXPECT_FALSE(PanelShown(chart)) << "Trade hides the panel";
    trade->click();
    EXPECT_TRUE(PanelShown(chart)) << "and shows it again";

    // A second window 3 follows the one flag; the close button hides both.
    auto* second = qobject_cast<TfrmNewVQChart3*>(qm::wm::OpenWindow("TfrmNewVQChart3"));
    ASSERT_TRUE(second);
    EXPECT_TRUE(PanelShown(second));
    chart->btnSiniClose->click();
    EXPECT_FALSE(SingleModeState()->tradingPanels);
    EXPECT_FALSE(PanelShown(chart));
    EXPECT_FALSE(PanelShown(second));

    qm::wm::Walk(qm::wm::AccountLoadedEvent{true});
    EXPECT_TRUE(PanelShown(chart)) << "the next account load switches the panel on again";
    EXPECT_TRUE(PanelShown(second));
}

// What the program tells the user while it lives: popups, message boxes and
// questions, answered with the recorder's default.
struct SaidRecording {
    std::vector<std::string> said;
    qm::test::RecordingIo io{said, qm::test::RecordingIo::kPopups | qm::test::RecordingIo::kBoxes |
                                       qm::test::RecordingIo::kQuestions};
    qm::SeamToken token = qm::CommonioHost.Install(io);
};

class ChartPanel : public qm::apptest::DemoBrokerProgram {
  protected:
    // HSIZ6 on the quick tab, one lot, once its prices have come.
    static void QuickTabOnHsiz6(TfrmNewVQChart3* chart, const char* hitTicks, const char* joinTicks)
    {
        chart->SiniPageControl1->setCurrentWidget(chart->tabSiniSpeed);
        chart->txtSinicismProdCode1->setText(QStringLiteral("HSIZ6"));
        QTest::keyClick(chart->txtSinicismProdCode1, Qt::Key_Return);
        chart->txtSiniQtySD->setText(QStringLiteral("1"));
        chart->txtSiniHitTicks->setText(QString::fromUtf8(hitTicks));
        chart->txtSiniJoinTicks->setText(QString::fromUtf8(joinTicks));
        ASSERT_TRUE(PollProgram([chart] {
            return chart->btnSiniHitBuy->text().startsWith(QStringLiteral("Hit BUY ")) &&
                   chart->btnSiniJoinBuy->text().startsWith(QStringLiteral("Join BUY "));
        }));
    }
    // Window 3 with its panel shown by the test switch.
    static TfrmNewVQChart3* OpenPanelWindow()
    {
        MachineOptions.EnableTestSinicism = true;
        return qobject_cast<TfrmNewVQChart3*>(qm::wm::OpenWindow("TfrmNewVQChart3"));
    }
    // HSIZ6 on the normal tab, once the product is in the store.
    static void NormalTabOnHsiz6(TfrmNewVQChart3* chart)
    {
        chart->SiniPageControl1->setCurrentWidget(chart->tabSiniNormal);
        chart->txtSinicismProdCode1->setText(QStringLiteral("HSIZ6"));
        QTest::keyClick(chart->txtSinicismProdCode1, Qt::Key_Return);
        ASSERT_TRUE(PollProgram([] { return FindProduct("HSIZ6") != nullptr; }));
    }
    // The first order this session sent that `wanted` picks, or null.
    static const TAccOrder* SentOrder(const std::function<bool(const TAccOrder&)>& wanted)
    {
        for (int32_t i = 0; SentOrderList && i < SentOrderList->Count(); ++i)
            if (wanted(SentOrderList->At(i)->Order))
                return &SentOrderList->At(i)->Order;
        return nullptr;
    }
    // Orders leave without the confirmation box.
    void SetUp() override
    {
        DemoBrokerProgram::SetUp();
        keptConfirm_ = WindowOptions.OrderConfirm;
        WindowOptions.OrderConfirm = false;
    }
    void TearDown() override
    {
        WindowOptions.OrderConfirm = keptConfirm_;
        MachineOptions.EnableTestSinicism = false;
        if (TSingleModeState* state = SingleModeState())
            state->tradingPanels = false;
        DemoBrokerProgram::TearDown();
    }
    bool keptConfirm_ = true;
};

// Outside the single-window desktop the panel follows the test switch alone;
// account loads refresh the window but never show the panel.
TEST_F(ChartPanel, OutsideSingleModeOnlyTheTestSwitchShowsThePanel)
{
    auto* chart = qobject_cast<TfrmNewVQChart3*>(qm::wm::OpenWindow("TfrmNewVQChart3"));
    ASSERT_TRUE(chart);
    EXPECT_FALSE(PanelShown(chart));
    qm::wm::Walk(qm::wm::AccountLoadedEvent{true});
    EXPECT_FALSE(PanelShown(chart)) << "an account load outside single mode";

    MachineOptions.EnableTestSinicism = true;
    ApplySingleModePanels();
    EXPECT_TRUE(PanelShown(chart));
    MachineOptions.EnableTestSinicism = false;
    ApplySingleModePanels();
    EXPECT_FALSE(PanelShown(chart)) << "the switch off hides it whatever the flag";
}

// The chart above the panel: the panel keeps its least height and the chart
// takes the rest, in a low and a tall window and when the panel comes back;
// a split the user dragged stands when the window grows.
TEST_F(ChartPanel, ThePanelKeepsItsLeastHeightAndTheChartTakesTheRest)
{
    auto* chart = OpenPanelWindow();
    ASSERT_TRUE(chart);
    auto* split = chart->findChild<QSplitter*>(QStringLiteral("splChartPanel"));
    ASSERT_TRUE(split);
    QWidget* panel = chart->AccountPanel();
    const auto settle = [] {
        for (int turn = 0; turn < 5; ++turn)
            QCoreApplication::processEvents();
    };
    const auto panelLeast = [panel] { return panel->minimumSizeHint().height(); };
    const auto chartHeight = [chart] { return chart->Frame().height(); };
    for (const int height : {720, 950}) {
        chart->SetHeight(height);
        settle();
        EXPECT_EQ(panel->height(), panelLeast()) << "window " << height;
        EXPECT_EQ(chartHeight(), split->height() - split->handleWidth() - panel->height())
            << "window " << height;
    }

    MachineOptions.EnableTestSinicism = false;
    ApplySingleModePanels();
    settle();
    EXPECT_EQ(chartHeight(), split->height()) << "the chart alone";
    MachineOptions.EnableTestSinicism = true;
    ApplySingleModePanels();
    settle();
    EXPECT_EQ(panel->height(), panelLeast()) << "the panel back";

    QWidget* handle = split->handle(1);
    QTest::mousePress(handle, Qt::LeftButton, {}, QPoint(10, 1));
    QTest::mouseMove(handle, QPoint(10, -80));
    QTest::mouseRelease(handle, Qt::LeftButton, {}, QPoint(10, -80));
    settle();
    const int dragged = panel->height();
    ASSERT_GT(dragged, panelLeast()) << "the drag gave the panel more";
    chart->SetHeight(1000);
    settle();
    EXPECT_GE(panel->height(), dragged) << "the user's split stands";
}

// A price handed to the order entries: the panel takes the product, the
// price and the default lots, unless it is locked on another product.
TEST_F(ChartPanel, AHandedPriceFillsTheOrderLineUnlessLockedOnAnotherProduct)
{
    auto* chart = OpenPanelWindow();
    ASSERT_TRUE(chart);
    ASSERT_TRUE(PanelShown(chart));
    chart->SiniPageControl1->setCurrentWidget(chart->tabSiniNormal);
    ASSERT_TRUE(PollProgram([] { return FindProduct("HSIZ6") && FindProduct("0005.HK"); }))
        << "the products' data";
    struct Case {
        const char* locked; // the product the lock holds, or none
        const char* handed;
        bool taken;
    };
    const Case cases[] = {
        {nullptr, "HSIZ6", true},
        {"HSIZ6", "HSIZ6", true},
        {"HSIZ6", "0005.HK", false},
    };
    for (const Case& c : cases) {
        chart->chkSiniLockId->setChecked(false);
        chart->SetProduct(c.locked ? c.locked : "");
        chart->chkSiniLockId->setChecked(c.locked != nullptr);
        chart->txtSiniPrice->clear();
        chart->txtSiniQty->clear();
        FillOrderEntries(c.handed, 0, 0, 'B', false);
        EXPECT_EQ(chart->ProdCode() == c.handed, c.taken) << c.handed;
        EXPECT_EQ(!chart->txtSiniPrice->text().isEmpty(), c.taken) << "the default buy price";
        EXPECT_EQ(!chart->txtSiniQty->text().isEmpty(), c.taken) << "the default lots";
    }
    chart->chkSiniLockId->setChecked(false);
}

// The dealer's saved list and account mask (prefix "DEMO", one digit) of
// the user's settings, or none.
void SaveAccountBoxSettings(bool saved)
{
    TRegIniPtr ini = OpenUserIni();
    ASSERT_TRUE(ini);
    ini->WriteString("General", "AccMaskPrefix", saved ? "DEMO" : "");
    ini->WriteString("General", "AccMaskLength", saved ? "1" : "");
    ini->WriteInteger("AccountList", "Count", saved ? 1 : 0);
    ini->WriteString("AccountList", "1", saved ? "DEMO1" : "");
    ASSERT_TRUE(CloseIni(std::move(ini)));
    qm::wm::Walk(qm::wm::ReloadAccountListEvent{});
}

// DEMO1 may trade DEMO2 too: the account box makes a typed account current,
// masked, only when it is left, and one chosen from its list at once.
TEST_F(ChartPanel, TheAccountBoxSwitchesTheAccountWhenLeftOrChosen)
{
    auto* chart = OpenPanelWindow();
    ASSERT_TRUE(chart);
    QComboBox* box = chart->cboSiniAccNo;
    ASSERT_TRUE(PollProgram([box] { return box->currentText() == QStringLiteral("DEMO1"); }));
    // A dealer's right enables the box; DEMO1 stands in for one.
    box->setEnabled(true);
    SaveAccountBoxSettings(true);
    ASSERT_EQ(box->count(), 1) << "the saved list";

    box->setFocus();
    box->lineEdit()->selectAll();
    QTest::keyClicks(box->lineEdit(), QStringLiteral("demo2"));
    EXPECT_EQ(box->currentText(), QStringLiteral("DEMO2")) << "typed in upper case";
    box->lineEdit()->selectAll();
    QTest::keyClicks(box->lineEdit(), QStringLiteral("2"));
    // A switch is asked for at once when it is asked for at all.
    EXPECT_NE(AccLoginStatus, AccStatus::Requested) << "typing alone switches nothing";
    QTest::keyClick(box->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(box->currentText(), QStringLiteral("DEMO2")) << "the mask";
    EXPECT_TRUE(PollProgram([chart] {
        return qm::CodeText(ClientAcc.AccNo) == "DEMO2" &&
               chart->lblSiniAccName->text() == QStringLiteral("Demo Account Two");
    })) << "leaving the box: "
        << chart->lblSiniAccName->text().toStdString();
    EXPECT_EQ(box->count(), 1) << "the typed account is not added to the list";

    box->setCurrentIndex(0);
    emit box->activated(0);
    EXPECT_TRUE(PollProgram([box, chart] {
        return qm::CodeText(ClientAcc.AccNo) == "DEMO1" && box->currentText() == QStringLiteral("DEMO1") &&
               chart->lblSiniAccName->text() == QStringLiteral("Demo Account One");
    })) << "an account chosen from the list";
    SaveAccountBoxSettings(false);
}

// The single-window tool bar's page buttons reach the first window 3.
TEST_F(ChartPanel, TheToolbarPagesSwitchBetweenChartCatalogueAndCustomLists)
{
    auto* chart = qobject_cast<TfrmNewVQChart3*>(qm::wm::OpenWindow("TfrmNewVQChart3"));
    ASSERT_TRUE(chart);
    struct Case {
        int32_t kind;
        bool category;
        bool customPage;
    };
    for (const Case& c : {Case{2, true, true}, Case{0, false, true}, Case{1, true, false}}) {
        OnSingleCategoryLoaded(c.kind);
        EXPECT_EQ(chart->Frame().CategoryShown(), c.category) << c.kind;
        EXPECT_EQ(chart->Frame().Category()->CustomPage(), c.customPage) << c.kind;
    }

    // After a catalogue that failed at login the catalogue and custom-list
    // buttons ask for it again (the chart button does not); the download's
    // poll does not run in between.
    const bool keptReload = CloudState.catalogueReload;
    const CatalogueState keptState = CloudState.catalogueState;
    for (int32_t kind : {0, 1, 1, 2}) {
        CloudState.catalogueUnavailable = true;
        CloudState.catalogueReload = false;
        CloudState.catalogueState = CatalogueState::FailedOrCached;
        OnSingleCategoryLoaded(kind);
        const bool asked = kind != 0;
        EXPECT_EQ(CloudState.catalogueUnavailable, !asked) << kind;
        EXPECT_EQ(CloudState.catalogueReload, asked) << kind;
        EXPECT_EQ(CloudState.catalogueState == CatalogueState::None, asked) << kind;
    }
    CloudState.catalogueUnavailable = false;
    CloudState.catalogueReload = keptReload;
    CloudState.catalogueState = keptState;
}

// The tool bar's Prod Info asks the first window 3 for its product: the
// catalogue's selected row while the catalogue shows, else the chart's
// product; one the price store does not hold is named but answers -1.
TEST_F(ChartPanel, ProdInfoTakesTheCatalogueRowOrTheChartsProduct)
{
    qm::wm::ProductCode product;
    EXPECT_EQ(GetSingleWindowProduct(product), 0) << "no window 3: nothing to ask";
    EXPECT_TRUE(product.Text().empty());

    auto* chart = qobject_cast<TfrmNewVQChart3*>(qm::wm::OpenWindow("TfrmNewVQChart3"));
    ASSERT_TRUE(chart);
    TChartFrame& frame = chart->Frame();
    OnSingleCategoryLoaded(0);
    frame.ShowProduct("HSIZ6", true);
    ASSERT_TRUE(PollProgram([] { return FindProduct("HSIZ6") != nullptr; }));
    EXPECT_EQ(GetSingleWindowProduct(product), 0);
    EXPECT_EQ(product.Text(), "HSIZ6") << "the chart's product";

    OnSingleCategoryLoaded(2);
    TVQChartCategoryTbl& list = frame.Category()->Table();
    struct Case {
        const char* added;
        int32_t result;
    };
    for (const Case& c : {Case{"0005.HK", 0}, Case{"NOSUCH9", -1}}) {
        ASSERT_EQ(list.AddCustomProduct(c.added), 0) << c.added;
        if (c.result == 0) {
            ASSERT_TRUE(PollProgram([&c] { return FindProduct(c.added) != nullptr; }))
                << "the list asks its quote";
        }
        EXPECT_EQ(GetSingleWindowProduct(product), c.result) << c.added;
        EXPECT_EQ(product.Text(), c.added) << "the list's selected row, not the chart's product";
    }
}

// The grid's text, row by row, and how many rows name `code`.
int32_t RowsNaming(qm::gui::Grid* grid, const QString& code)
{
    int32_t rows = 0;
    for (int row = 1; row < grid->RowCount(); ++row)
        for (int col = 0; col < grid->ColCount(); ++col)
            if (grid->Cell(col, row) == code) {
                ++rows;
                break;
            }
    return rows;
}

std::string GridDump(qm::gui::Grid* grid)
{
    std::string text;
    for (int row = 0; row < grid->RowCount() && row < 8; ++row) {
        for (int col = 0; col < grid->ColCount(); ++col)
            text += grid->Cell(col, row).toStdString() + "|";
        text += "\n";
    }
    return text;
}

// A quick-tab hit buy that the sim fills shows its order, its trade and the
// position in the panel's own tables.
TEST_F(ChartPanel, AQuickHitBuyShowsItsOrderTradeAndPositionInThePanelsTables)
{
    SaidRecording recording;
    std::vector<std::string>& said = recording.said;
    auto* chart = OpenPanelWindow();
    ASSERT_TRUE(chart);
    TSiniAccountTabs& tabs = *chart->accountTabs;
    const QString hsiz6 = QStringLiteral("HSIZ6");
    ASSERT_TRUE(PollProgram([&] { return RowsNaming(tabs.tblSiniOrder, hsiz6) > 0; }))
        << "the account's working sell";
    const int32_t ordersBefore = RowsNaming(tabs.tblSiniOrder, hsiz6);
    tabs.pgcSiniAccInfo->setCurrentWidget(tabs.tabSiniTrade);
    const int32_t tradesBefore = RowsNaming(tabs.tradeTab->Tbl, hsiz6);

    QuickTabOnHsiz6(chart, "0", "5");
    // A join buy five ticks under the best bid stays working; a hit buy at
    // the best ask fills.
    chart->btnSiniJoinBuy->click();
    EXPECT_TRUE(PollProgram([&] { return RowsNaming(tabs.tblSiniOrder, hsiz6) > ordersBefore; }))
        << "the working order " << GridDump(tabs.tblSiniOrder);
    chart->btnSiniHitBuy->click();
    EXPECT_TRUE(PollProgram([&] { return RowsNaming(tabs.tradeTab->Tbl, hsiz6) > tradesBefore; }))
        << "the done trade; said " << ::testing::PrintToString(said);
    EXPECT_TRUE(PollProgram([&] { return RowsNaming(tabs.tblSiniPos, hsiz6) > 0; }))
        << "the position " << GridDump(tabs.tblSiniPos);
    EXPECT_TRUE(PollProgram([&] { return tabs.tblSiniNetPos->RowCount() > 1; })) << "the net position";

    // The long position: its label, the quick close in the sell colours, and
    // the reverse asks for twice it at the market after offering to delete
    // the working buy.
    int64_t net = 0;
    ASSERT_TRUE(PollProgram([&] {
        const std::optional<TNetPosition> position = CurrentNetPosition(FindProduct("HSIZ6")->ProductCode);
        net = position && position->side == 'B' ? position->qty : 0;
        return net > 0 && chart->btnSiniQuickClosePos->isEnabled();
    })) << chart->btnSiniQuickClosePos->text().toStdString();
    EXPECT_TRUE(chart->lblSiniNetPos->text().startsWith(QStringLiteral("Net: %1@").arg(net)))
        << chart->lblSiniNetPos->text().toStdString();
    // Total P/L: the same position with the record's whole P/L, and back.
    chart->chkSiniToTalpl->click();
    const TPositionTotals totals = CurrentPositionTotals(*FindProduct("HSIZ6"));
    const QString totalLine = QStringLiteral("Total P/L: %1").arg(totals.totalPL, 0, 'f', 2);
    EXPECT_TRUE(chart->lblSiniNetPos->text().startsWith(QStringLiteral("Net: %1@").arg(net)));
    EXPECT_TRUE(chart->lblSiniNetPos->text().endsWith(totalLine))
        << chart->lblSiniNetPos->text().toStdString();
    EXPECT_EQ(chart->lblSiniNetPos->toolTip(), totalLine);
    chart->chkSiniToTalpl->click();
    EXPECT_TRUE(chart->lblSiniNetPos->text().contains(QStringLiteral("Unrealized P/L: ")))
        << chart->lblSiniNetPos->text().toStdString();
    said.clear();
    qm::gui::ScopedDialogAnswers answers({.modalForm = [](qm::gui::Form&) { return int(qm::gui::mrYes); }});
    chart->btnSiniReverse->click();
    auto* market = static_cast<TfrmMarketOrderEntry*>(qm::wm::SharedWindow("MarketOrderEntry"));
    ASSERT_NE(market, nullptr);
    ASSERT_TRUE(market->isVisible()) << "the reverse opens the market order window";
    EXPECT_EQ(market->txtProdCode->text(), QStringLiteral("HSIZ6"));
    EXPECT_EQ(market->txtQty->text(), QString::number(2 * net));
    EXPECT_NE(::testing::PrintToString(said).find("Whether to cancel the order"), std::string::npos)
        << ::testing::PrintToString(said);
    market->hide();
}

// The normal tab sends what was typed: the send takes the product box as it
// stands and keeps the price and quantity for the order.
TEST_F(ChartPanel, ANormalTabBuySendsTheTypedPriceAndQuantity)
{
    SaidRecording recording;
    std::vector<std::string>& said = recording.said;
    auto* chart = OpenPanelWindow();
    ASSERT_TRUE(chart);
    NormalTabOnHsiz6(chart);
    if (HasFatalFailure())
        return;
    EXPECT_FALSE(chart->lblSiniNetPos->geometry().intersects(chart->chkSiniLockId->geometry()))
        << "the two-line net position clear of the product's lock";
    chart->txtSiniPrice->setText(QStringLiteral("19500"));
    chart->txtSiniQty->setText(QStringLiteral("2"));
    const auto sentBuy = [] {
        return SentOrder([](const TAccOrder& order) {
                   return order.BuySell == 'B' && order.Qty == 2 && order.Price == 19500 &&
                          std::strncmp(order.ProdCode, "HSIZ6", sizeof order.ProdCode) == 0;
               }) != nullptr;
    };
    ASSERT_FALSE(sentBuy());
    chart->btnSiniBuy->click();
    EXPECT_TRUE(PollProgram(sentBuy)) << "said " << ::testing::PrintToString(said);
    EXPECT_EQ(chart->txtSinicismProdCode1->text(), QStringLiteral("HSIZ6"));
}

// A dated order carries the picked day's local midnight; with the reset
// option on, the send empties the order line for the next one.
TEST_F(ChartPanel, ADatedNormalTabOrderCarriesItsDayAndTheResetEmptiesTheLine)
{
    const struct KeptReset {
        bool value = OrderRequest.ResetAfterSend;
        ~KeptReset() { OrderRequest.ResetAfterSend = value; }
    } keptReset;
    OrderRequest.ResetAfterSend = true;
    SaidRecording recording;
    std::vector<std::string>& said = recording.said;
    auto* chart = OpenPanelWindow();
    ASSERT_TRUE(chart);
    NormalTabOnHsiz6(chart);
    if (HasFatalFailure())
        return;
    ASSERT_GE(chart->cboSiniValidType->count(), 5) << "a futures account has the dated validity";
    EXPECT_TRUE(chart->dtpSiniSpecTime->isHidden());
    chart->cboSiniValidType->setCurrentIndex(4);
    emit chart->cboSiniValidType->activated(4);
    ASSERT_FALSE(chart->dtpSiniSpecTime->isHidden());
    const QDate day = QDate::currentDate().addDays(3);
    chart->dtpSiniSpecTime->setDate(day);
    chart->txtSiniPrice->setText(QStringLiteral("19400"));
    chart->txtSiniQty->setText(QStringLiteral("3"));
    const auto sentDated = [] {
        const TAccOrder* order =
            SentOrder([](const TAccOrder& o) { return o.Price == 19400 && o.Qty == 3 && o.ValidType == 4; });
        return order ? order->SpecTime : 0;
    };
    chart->btnSiniBuy->click();
    EXPECT_TRUE(PollProgram([&] { return sentDated() != 0; })) << "said " << ::testing::PrintToString(said);
    EXPECT_EQ(sentDated(), QDateTime(day, QTime(0, 0)).toSecsSinceEpoch());
    EXPECT_TRUE(chart->txtSiniPrice->text().isEmpty());
    EXPECT_TRUE(chart->txtSiniQty->text().isEmpty());
    EXPECT_TRUE(chart->txtSinicismProdCode1->text().isEmpty());
    EXPECT_EQ(chart->cboSiniValidType->currentIndex(), 0);
    EXPECT_EQ(chart->dtpSiniSpecTime->date(), QDate::currentDate());
}

// While the user moves to another trading system, a box that does not show
// the current account names the account being opened there.
TEST_F(ChartPanel, AnAccountBeingOpenedOnAnotherSystemShowsInTheAccountBox)
{
    auto* chart = OpenPanelWindow();
    ASSERT_TRUE(chart);
    const struct KeptSwitch {
        TMultiSwitchHooks hooks = MultiSwitchHooks;
        bool hostMode = MultiTserverSwitching.hostRequestMode;
        ~KeptSwitch()
        {
            MultiTserverSwitching.Reset();
            MultiSwitchHooks = hooks;
            MultiTserverSwitching.hostRequestMode = hostMode;
        }
    } kept;
    MultiSwitchHooks.hasAccountList = [] { return true; };
    MultiSwitchHooks.findAccount = nullptr;
    MultiSwitchHooks.sendAccountQuery = [](const char*) { return 0; };
    MultiTserverSwitching.hostRequestMode = true;
    ASSERT_EQ(MultiTserverSwitching.AskSwitch("CLIENT9", 0), 0) << "the host is asked where it lives";

    chart->cboSiniAccNo->setCurrentText(QStringLiteral("DEMO1"));
    chart->RefreshAll();
    EXPECT_EQ(chart->cboSiniAccNo->currentText(), QStringLiteral("DEMO1")) << "the current account stays";
    chart->cboSiniAccNo->setCurrentText(QString());
    chart->RefreshAll();
    EXPECT_EQ(chart->cboSiniAccNo->currentText(), QStringLiteral("CLIENT9"));
}

// The order menu takes the order under it when it opens: its captions name
// the order, its side hides the normal tab's other button until Esc, and its
// bulk items act on that order's product and side after the grid moved.
TEST_F(ChartPanel, TheOrderMenuActsOnTheOrderItOpenedOn)
{
    SaidRecording recording;
    std::vector<std::string>& said = recording.said;
    auto* chart = OpenPanelWindow();
    ASSERT_TRUE(chart);
    TSiniAccountTabs& tabs = *chart->accountTabs;
    QuickTabOnHsiz6(chart, "0", "5");
    chart->btnSiniJoinBuy->click(); // a working buy under the best bid
    chart->SiniPageControl1->setCurrentWidget(chart->tabSiniNormal);

    // Header row: no order, every order item hidden.
    tabs.tblSiniOrder->SetRow(0);
    tabs.OrderPopup();
    for (QAction* item : {tabs.mnuSiniChangeOrder, tabs.mnuSiniDeleteOrder, tabs.mnuSiniBulkDeleteAll,
                          tabs.mnuSiniBulkInactivateSide})
        EXPECT_FALSE(item->isVisible());
    EXPECT_EQ(chart->SelSide(), 0);

    TAccOrder buy{};
    const auto findBuy = [&] {
        for (int row = 1; row < tabs.tblSiniOrder->RowCount() && buy.OrderNo == 0; ++row) {
            tabs.tblSiniOrder->SetRow(row);
            TAccOrder order{};
            if (tabs.Orders().GetSelectedOrder(order) == 0 && order.BuySell == 'B' &&
                std::strncmp(order.ProdCode, "HSIZ6", sizeof order.ProdCode) == 0 && order.Status != 2)
                buy = order;
        }
        return buy.OrderNo != 0;
    };
    (void)PollProgram(findBuy);
    ASSERT_NE(buy.OrderNo, 0) << "DEMO1's working HSIZ6 buy " << GridDump(tabs.tblSiniOrder);
    tabs.OrderPopup();
    EXPECT_EQ(tabs.mnuSiniChangeOrder->text().toStdString(), "&Change Order #" + std::to_string(buy.OrderNo));
    EXPECT_EQ(tabs.mnuSiniBulkDeleteAll->text().toStdString(), "Delete All [HSIZ6] Buy+Sell");
    EXPECT_EQ(tabs.mnuSiniBulkInactivateSide->text().toStdString(), "Inactivate All [HSIZ6] Buy");
    EXPECT_TRUE(chart->btnSiniSell->isHidden()) << "a buy order locks the side";
    EXPECT_FALSE(chart->btnSiniBuy->isHidden());
    chart->UnlockSide();
    EXPECT_FALSE(chart->btnSiniSell->isHidden());

    tabs.tblSiniOrder->SetRow(0);
    tabs.mnuSiniBulkInactivateSide->trigger();
    const auto status = [&](char side) {
        std::vector<uint8_t> found;
        for (int32_t i = 0; SentOrderList && i < SentOrderList->Count(); ++i) {
            const TAccOrder& order = SentOrderList->At(i)->Order;
            if (order.BuySell == side && std::strncmp(order.ProdCode, "HSIZ6", sizeof order.ProdCode) == 0)
                found.push_back(order.Status);
        }
        return found;
    };
    EXPECT_TRUE(PollProgram([&] {
        const std::vector<uint8_t> buys = status('B');
        return std::all_of(buys.begin(), buys.end(), [](uint8_t s) { return s == 2; });
    })) << "the captured product's buys inactivated; said "
        << ::testing::PrintToString(said);
    const std::vector<uint8_t> sells = status('S');
    EXPECT_TRUE(std::any_of(sells.begin(), sells.end(), [](uint8_t s) { return s != 2; }))
        << "the sells stay working";
}

} // namespace

// The order line's inputs go under the window's section and come back into
// a fresh window; an absent section gives the quick tab and empty inputs.
TEST_F(ChartPanel, TheOrderLineSettingsComeBackIntoAFreshWindow)
{
    MachineOptions.EnableTestSinicism = true;
    auto* saved = qobject_cast<TfrmNewVQChart3*>(qm::wm::OpenWindow("TfrmNewVQChart3"));
    ASSERT_TRUE(saved);
    saved->SiniPageControl1->setCurrentWidget(saved->tabSiniNormal);
    saved->txtSinicismProdCode1->setText(QStringLiteral("HSIZ6"));
    QTest::keyClick(saved->txtSinicismProdCode1, Qt::Key_Return);
    saved->txtSiniQty->setText(QStringLiteral("3"));
    saved->txtSiniPrice->setText(QStringLiteral("20001"));
    saved->txtSiniQtySD->setText(QStringLiteral("2"));
    saved->txtSiniHitTicks->setText(QStringLiteral("4"));
    saved->txtSiniJoinTicks->setText(QStringLiteral("-1"));
    saved->accountTabs->mnuSiniShowProdCode->trigger();
    saved->chkSiniToTalpl->setChecked(true);
    const char* const kSection = "SinicismSettingsTest";
    {
        TRegIniFile file("TradingPanelTest");
        file.EraseSection(kSection);
        saved->SaveSettings(file, kSection);
    }
    auto* loaded = qobject_cast<TfrmNewVQChart3*>(qm::wm::OpenWindow("TfrmNewVQChart3"));
    ASSERT_TRUE(loaded);
    ASSERT_NE(loaded, saved);
    {
        TRegIniFile file("TradingPanelTest");
        loaded->LoadSettings(file, kSection);
        file.EraseSection(kSection);
    }
    EXPECT_EQ(loaded->ProdCode(), "HSIZ6");
    EXPECT_EQ(loaded->SiniPageControl1->currentWidget(), loaded->tabSiniNormal);
    EXPECT_EQ(loaded->txtSiniQty->text(), QStringLiteral("3"));
    EXPECT_EQ(loaded->txtSiniPrice->text(), QStringLiteral("20001"));
    EXPECT_EQ(loaded->txtSiniQtySD->text(), QStringLiteral("2"));
    EXPECT_EQ(loaded->txtSiniHitTicks->text(), QStringLiteral("4"));
    EXPECT_EQ(loaded->txtSiniJoinTicks->text(), QStringLiteral("-1"));
    EXPECT_TRUE(loaded->accountTabs->mnuSiniShowProdCode->isChecked());
    EXPECT_TRUE(loaded->chkSiniToTalpl->isChecked());

    TRegIniFile empty("TradingPanelTest");
    loaded->LoadSettings(empty, "SinicismNoSuchSection");
    EXPECT_EQ(loaded->SiniPageControl1->currentWidget(), loaded->tabSiniSpeed);
    EXPECT_EQ(loaded->ProdCode(), "");
    EXPECT_TRUE(loaded->txtSiniQtySD->text().isEmpty());
    EXPECT_FALSE(loaded->accountTabs->mnuSiniShowProdCode->isChecked());
    EXPECT_FALSE(loaded->chkSiniToTalpl->isChecked());
}
