/*
 * Builds and runs the inside of a chart window: title bar, tool bar, chart page with catalogue and
 * quote panel, record page and status bar. The constructor makes the widgets first, then the
 * helpers that work on them, then the list of poll steps. Poll runs that list, and HookChartEvents
 * connects the chart's own events. A product change goes through LoadProduct on the chart and then
 * brings the product box, order filter and queues into line. The callbacks in Parts link the poll
 * steps to the panels, which follow the catalogue's product while the catalogue is shown.
 */
#include "charts/ui/Chartframe.h"
#include "charts/ui/Chartrecordgrid.h"
#include "charts/ui/Charttitlebar.h"

#include "accounts/Combtrade.h"
#include "charts/Chartport.h"
#include "charts/Chartquotetables.h"
#include "charts/Chartwindowrules.h"
#include "charts/Newvqchart.h"
#include "charts/ui/Chartcategorypanel.h"
#include "charts/ui/Chartcategorytbl.h"
#include "charts/ui/Chartcommandset.h"
#include "charts/ui/Chartcustomlists.h"
#include "charts/ui/Chartenginedialogs.h"
#include "charts/ui/Chartorderport.h"
#include "charts/ui/Chartpositionstrip.h"
#include "charts/ui/Chartproductkeys.h"
#include "charts/ui/Chartquotepanel.h"
#include "charts/ui/Charttoolpictures.h"
#include "charts/ui/Charttrading.h"
#include "charts/ui/Chartwidget.h"
#include "core/Codemask.h"
#include "core/Commondata.h"
#include "core/Commonio.h"
#include "core/Langtext.h"
#include "core/Options.h"
#include "core/Rights.h"
#include "core/Textids.h"
#include "links/Clientacc.h"
#include "links/Clientlog.h"
#include "links/Pricedata.h"
#include "links/Pricereq.h"
#include "links/Pricetick.h"
#include "links/Tccdata.h"
#include "orders/ui/Ordertbl.h"
#include "platform/gui/Flowlayout.h"
#include "platform/gui/Form.h"
#include "platform/gui/Grid.h"
#include "platform/gui/Vcltypes.h"
#include "prices/Detailgrids.h"
#include "services/Shareddlgs.h"
#include "shell/ui/Fanout.h"
#include "shell/ui/Mainwin.h"

#include <QtGui/QAction>
#include <QtWidgets/QApplication>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QStatusBar>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QToolButton>

#include <cstring>
#include <exception>

namespace {

// Stretch factors for the status bar labels, not fixed widths: the first panel gets 100 shares
// where the second gets 220. The final 0 is only a filler, because BuildControls takes the last
// panel's factor from `lastPanelWidth` in the traits.
constexpr int kPanelWidths[TChartFrame::kPanels] = {100, 220, 200, 200, 300, 0};
constexpr int32_t kWhiteBackground = 0xFFFFFF;
// A single window narrower than this hides the quotes beside the catalogue.
constexpr int kCategoryInfoBoxMinWidth = 1120;

// Reads a fixed-size character field that may lack a terminator: the text ends at the first zero
// byte or at `size`, whichever comes first. Blanks are kept, and `size` need not be 16.
std::string Trimmed16(const char* field, size_t size)
{
    return std::string(field, strnlen(field, size));
}

QString Formatted(const char* format, const char* text, int32_t number)
{
    char out[160];
    std::snprintf(out, sizeof out, format, text, number);
    return QString::fromUtf8(out);
}

// Runs a handler that only logs its failure: the window stays open.
template <class F> void Guarded(const char* logText, F&& run)
{
    try {
        run();
    } catch (const std::exception& error) {
        WriteLog("%s%s", logText, error.what());
    } catch (...) {
        WriteLog("%s", logText);
    }
}

} // namespace

// The order counts: BuildControls makes the widgets that the command set, the catalogue and the
// order table are given here, and ConnectQuotePanel needs the quote panel. The poll steps may be
// listed before ConnectQuotePanel fills in Parts, because they look at the callbacks only when
// they run.
TChartFrame::TChartFrame(qm::gui::Form& form, const TChartFrameTraits& traits, bool userMode)
    : QWidget(&form), form_(form), traits_(traits), userMode_(userMode)
{
    BuildControls();
    commands_ = new TChartCommandSet(*this, traits_.kind);
    category_ = new TChartCategoryPanel(*this, pnlCategory_);
    Parts.categoryPoll = [this] { category_->Poll(); };
    Parts.barStep = [this] { category_->PollBars(); };
    if (traits_.hasOrderTable) {
        orderTable_ = std::make_unique<TOrderTbl>(tblChartOrder_, true);
        trading_ = new TChartTrading(*this, *orderTable_, tblChartOrder_);
        Parts.pollOrderInfo = [this] { trading_->PollOrderInfo(); };
    }
    imgChart_->StopOwnPoll();
    imgChart_->Chart().SetOrderPort(MakeChartOrderPort());
    imgChart_->ProgressBar()->hide();
    Chart()->ProdCode.clear();
    lockId_ = false;
    chkLockproduct_->setChecked(false);
    lastBarPeriod_ = 60;
    autoFollow_ = false;
    pollSteps_ = MakePollSteps();
    ConnectQuotePanel();
    constructed_ = true;
    CreateSecondPass();
}

TChartFrame::~TChartFrame()
{
    // The order table first, the chart after the tables, the queue last.
    orderTable_.reset();
    // The QWidget base frees the child widgets after this class's own members are gone, so a
    // refresh from the chart widget at that point would run RefreshChart on a half-destroyed
    // frame. Clearing the callback cuts that path.
    if (imgChart_)
        imgChart_->OnRefreshed = nullptr;
}

// Lays out four rows from top to bottom: title bar, tool bar, page control, status bar. AddBodyBar
// counts on the status bar being the last of them. Handlers are connected as the widgets are made
// and read the members only when they run, so they may use widgets created further down.
void TChartFrame::BuildControls()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    titleBar_ = new TChartTitleBar(form_, this);
    layout->addWidget(titleBar_);

    pnlTop_ = new QWidget(this);
    pnlTop_->setObjectName(QStringLiteral("pnlTop"));
    // Two rows: the product and its tools, then the chart's command buttons.
    auto* rows = new QVBoxLayout(pnlTop_);
    rows->setContentsMargins(2, 2, 2, 2);
    rows->setSpacing(1);
    auto* top = new QHBoxLayout;
    rows->addLayout(top);
    // The command buttons go on in a further row where the window is too
    // narrow for them all, so that each shows its sign whole.
    auto* commandBar = new QWidget(pnlTop_);
    commandBar->setObjectName(QStringLiteral("pnlCommands"));
    commandRow_ = new qm::gui::FlowLayout(commandBar);
    commandRow_->setContentsMargins(0, 0, 0, 0);
    commandRow_->setSpacing(0);
    rows->addWidget(commandBar);
    txtProdCode_ = new QLineEdit(pnlTop_);
    txtProdCode_->setObjectName(QStringLiteral("txtProdCode"));
    txtProdCode_->setMaxLength(16);
    txtProdCode_->setFixedWidth(110);
    connect(txtProdCode_, &QLineEdit::returnPressed, this, [this] { ProductBoxEnter(); });
    txtCursor_ = new QLineEdit(pnlTop_);
    txtCursor_->setObjectName(QStringLiteral("txtCursor"));
    txtCursor_->setFixedWidth(16);
    new TChartProductKeys(*txtProdCode_, *txtCursor_,
                          [this](const std::string& code) { FilterOrders(code); });
    chkLockproduct_ = new QCheckBox(pnlTop_);
    chkLockproduct_->setObjectName(QStringLiteral("chkLockproduct"));
    connect(chkLockproduct_, &QCheckBox::toggled, this, [this](bool on) { SetLockId(on); });
    btnInputProduct_ = new QToolButton(titleBar_);
    btnInputProduct_->setObjectName(QStringLiteral("btnInputProduct"));
    btnInputProduct_->setText(QStringLiteral("..."));
    btnInputProduct_->setToolTip(QStringLiteral("Input ProdCode"));
    btnInputProduct_->setAutoRaise(true);
    connect(btnInputProduct_, &QToolButton::clicked, this, [this] { btnInputProductButtonClick(); });
    titleBar_->AddCaptionButton(btnInputProduct_);
    // The quote buttons start disabled and hidden: the status bar's step
    // shows them for a product quoted on request.
    btnQuote_ = new QToolButton(pnlTop_);
    btnQuote_->setObjectName(QStringLiteral("btnQuote"));
    btnClickPrc_ = new QToolButton(pnlTop_);
    btnClickPrc_->setObjectName(QStringLiteral("btnClickPrc"));
    for (QToolButton* button : {btnQuote_, btnClickPrc_}) {
        button->setEnabled(false);
        button->hide();
        connect(button, &QToolButton::clicked, this, [this] { btnQuoteClick(); });
    }
    btnQuote_->setText(QString::fromUtf8(GetLangText(txt::SnapShot)));
    btnClickPrc_->setText(QStringLiteral("[%1]").arg(QString::fromUtf8(GetLangText(txt::SnapShot))));
    btnPrice_ = new QToolButton(pnlTop_);
    btnPrice_->setObjectName(QStringLiteral("btnPrice"));
    ShowChartToolPicture(*btnPrice_, TChartToolPicture::QuotePanel);
    connect(btnPrice_, &QToolButton::clicked, this, [this] { btnAnModePriceButtonClick(); });
    btnPos_ = new QToolButton(pnlTop_);
    btnPos_->setObjectName(QStringLiteral("btnPos"));
    ShowChartToolPicture(*btnPos_, TChartToolPicture::QuoteWithPosition);
    btnPos_->setCheckable(true);
    connect(btnPos_, &QToolButton::clicked, this, [this] { btnAnModeButtonClick(); });
    btnBW_ = new QToolButton(pnlTop_);
    btnBW_->setObjectName(QStringLiteral("btnBW"));
    ShowChartToolPicture(*btnBW_, TChartToolPicture::BlackWhite);
    connect(btnBW_, &QToolButton::clicked, this, [this] { btnDefaultColorButtonClick(); });
    top->addWidget(txtProdCode_);
    top->addWidget(txtCursor_);
    top->addWidget(chkLockproduct_);
    top->addWidget(btnQuote_);
    top->addWidget(btnClickPrc_);
    top->addWidget(btnPrice_);
    top->addWidget(btnPos_);
    top->addWidget(btnBW_);
    top->addStretch(1);
    // A period item the form keeps hidden.
    pmnCustom_ = new QAction(QStringLiteral("Custom"), this);
    pmnCustom_->setObjectName(QStringLiteral("pmnCustom"));
    pmnCustom_->setVisible(false);
    connect(pmnCustom_, &QAction::triggered, this, [this] { pmnCustomClick(); });
    addAction(pmnCustom_);
    layout->addWidget(pnlTop_);

    pageControl_ = new QTabWidget(this);
    pageControl_->setObjectName(QStringLiteral("PageControl"));
    auto* tsChart = new QWidget(pageControl_);
    tsChart->setObjectName(QStringLiteral("tsChart"));
    auto* chartPage = new QHBoxLayout(tsChart);
    chartPage->setContentsMargins(0, 0, 0, 0);
    chartPageRow_ = chartPage;
    pnlChart_ = new QWidget(tsChart);
    pnlChart_->setObjectName(QStringLiteral("pnlChart"));
    auto* chart = new QVBoxLayout(pnlChart_);
    chart->setContentsMargins(0, 0, 0, 0);
    chart->setSpacing(0);
    pnlTitle_ = new QLabel(pnlChart_);
    pnlTitle_->setObjectName(QStringLiteral("pnlTitle"));
    imgChart_ = new TChartWidget(MakeTerminalChartPort([](const std::string& code, int32_t price) {
                                     FillOrderEntriesFromChart(code.c_str(), price);
                                 }),
                                 pnlChart_);
    imgChart_->setObjectName(QStringLiteral("imgChart"));
    imgChart_->Chart().OnLastPriceLineSettings = [this] { return pmnPropertyClick(); };
    chart->addWidget(pnlTitle_);
    chart->addWidget(imgChart_, 1);
    positionStrip_ = new TChartPositionStrip(pnlChart_);
    positionStrip_->hide();
    chart->addWidget(positionStrip_);
    if (traits_.hasOrderTable) {
        // Chart trading is off: the order panel stays closed.
        tblChartOrder_ = new qm::gui::Grid(pnlChart_);
        tblChartOrder_->setObjectName(QStringLiteral("tblChartOrder"));
        tblChartOrder_->hide();
        chart->addWidget(tblChartOrder_);
    }
    pnlCategory_ = new QWidget(tsChart);
    pnlCategory_->setObjectName(QStringLiteral("pnlCategory"));
    pnlCategory_->hide(); // until the opener shows it, with the chart right
    chartPage->addWidget(pnlCategory_, 1);
    chartPage->addWidget(pnlChart_, 1);
    quotePanel_ = new TChartQuotePanel(tsChart);
    chartPage->addWidget(quotePanel_);
    pageControl_->addTab(tsChart, QStringLiteral("CHART"));

    auto* tsRecord = new QWidget(pageControl_);
    tsRecord->setObjectName(QStringLiteral("tsRecord"));
    auto* record = new QVBoxLayout(tsRecord);
    record->setContentsMargins(0, 0, 0, 0);
    chkAutoFollow_ = new QCheckBox(QStringLiteral("Auto Follow"), tsRecord);
    chkAutoFollow_->setObjectName(QStringLiteral("chkAutoFollow"));
    // Turning the box on jumps to the last row at once; after that RecordGridFormat and
    // AddRecordRows keep the grid there while autoFollow_ is set. With two rows or fewer the
    // current row is left alone.
    connect(chkAutoFollow_, &QCheckBox::toggled, this, [this](bool on) {
        autoFollow_ = on;
        if (on && recordGrid_->RowCount() > 2)
            recordGrid_->SetRow(recordGrid_->RowCount() - 1);
    });
    recordGrid_ = new qm::gui::Grid(tsRecord);
    recordGrid_->setObjectName(QStringLiteral("RecordGrid"));
    record->addWidget(chkAutoFollow_);
    // The test trade of window 1 exists only on a machine set up for tests:
    // it puts a made-up trade into the chart.
    if (traits_.kind == TChartWindowKind::Pro && MachineOptions.EnableTestMenu) {
        auto* time = new QLineEdit(tsRecord);
        time->setObjectName(QStringLiteral("txtAddTickerTime"));
        auto* add = new QToolButton(tsRecord);
        add->setObjectName(QStringLiteral("btnAddTicker"));
        add->setText(QStringLiteral("AddTicker"));
        connect(add, &QToolButton::clicked, this, [this, time] { AddTestTicker(time->text().toInt() + 1); });
        record->addWidget(time);
        record->addWidget(add);
    }
    record->addWidget(recordGrid_, 1);
    pageControl_->addTab(tsRecord, QStringLiteral("RECORD"));
    layout->addWidget(pageControl_, 1);
    connect(pageControl_, &QTabWidget::currentChanged, this, [this, tsRecord](int) {
        if (pageControl_->currentWidget() == tsRecord)
            AutoSizeRecordGrid();
    });

    statusBar_ = new QStatusBar(this);
    statusBar_->setObjectName(QStringLiteral("StatusBar1"));
    // The frame has no border of its own to drag: the status bar's grip
    // sizes the window.
    statusBar_->setSizeGripEnabled(true);
    // The panels share the bar in the proportions of their designed widths,
    // none narrower than its text, and leave the bar's end to the disclaimer.
    for (int i = 0; i < kPanels; ++i) {
        panels_[i] = new QLabel(statusBar_);
        statusBar_->addWidget(panels_[i], i == kPanels - 1 ? traits_.lastPanelWidth : kPanelWidths[i]);
    }
    // The disclaimer link keeps its place at the bar's right end, as wide as its text.
    btnDisclaimer_ = new QLabel(QStringLiteral("Disclaimer"), statusBar_);
    btnDisclaimer_->setObjectName(QStringLiteral("btnDisclaimer"));
    statusBar_->addPermanentWidget(btnDisclaimer_);
    layout->addWidget(statusBar_);
}

// The second pass of the form's creation: captions and the first layout.
void TChartFrame::CreateSecondPass()
{
    windowNumber_ = 100;
    form_.SetCaption(QString::fromStdString(FreshChartCaption()));
    pageControl_->setCurrentIndex(0);
    SetPanelText(1, QString::fromUtf8(GetLangText(txt::AllDataForReferenceOnly)));
    ShowCategoryPanel(true);
}

std::vector<TChartPollStep> TChartFrame::MakePollSteps()
{
    // Captures the callback in Parts by reference and makes no copy of it. A callback assigned
    // after this list is built is therefore still found, and an empty one makes the step do
    // nothing. The lambda must not outlive the frame's Parts.
    const auto part = [](const std::function<void()>& step) {
        return [&step] {
            if (step)
                step();
        };
    };
    std::vector<TChartPollStep> steps;
    steps.push_back({.logText = "Chart Poll Exception: ", .run = [this] { imgChart_->PollLoad(); }});
    steps.push_back({.logText = "Chart PollPriceInfo Exception: ", .run = part(Parts.pollPriceInfo)});
    steps.push_back({.logText = "Chart PollOrderInfo Exception: ", .run = part(Parts.pollOrderInfo)});
    if (traits_.pollsTradeLog)
        steps.push_back({.logText = "Chart PollTradeLogInfo Exception: ",
                         .when = [this] { return TradeMarksDue(); },
                         .run = [this] { imgChart_->PollTradeMarks(); }});
    steps.push_back(
        {.logText = "Chart RefreshPrcModeData Exception: ", .run = [this] { RefreshPrcModeData(); }});
    // The account figures and panel run only where the account panel shows.
    const auto accountPanelShown = [] {
        const auto& single = MainWindowHooks().isSingleWindow;
        return (single && single()) || MachineOptions.EnableTestSinicism;
    };
    if (traits_.pollsAccountInfo)
        steps.push_back(
            {.logText = "Chart RefreshAccInfoData Exception: ", .when = accountPanelShown, .run = [this] {
                 RefreshAccInfoData();
             }});
    if (traits_.pollsAccountPanel)
        steps.push_back({.logText = "Chart SinicismPoll Exception: ",
                         .when = accountPanelShown,
                         .run = part(Parts.accountPanelPoll)});
    steps.push_back({.logText = "Chart ChartCata Poll Exception: ",
                     .when = [this] { return CategoryShown(); },
                     .run = part(Parts.categoryPoll)});
    steps.push_back({.logText = "Chart OrderQ Poll Exception: ",
                     .fatalText = "Chart OrderQ Exception: ",
                     .run = part(Parts.orderQueuePoll)});
    steps.push_back(
        {.logText = "Chart Ticker Poll(up bar) Exception: ", .run = [this] { PollChartTicker(); }});
    steps.push_back({.logText = "Chart Ticker Poll Exception: ", .run = part(Parts.tickerTableRefresh)});
    if (traits_.barStepFatal)
        steps.push_back(
            {.logText = "SetToolBarVisible or SetCataUpdataFlag Exception: ", .run = part(Parts.barStep)});
    else
        steps.push_back(
            {.logText = "Chart Poll Set Exception: ", .fatal = false, .run = part(Parts.barStep)});
    return steps;
}

// Null once the chart widget is gone; fetch it anew in each method and test it, and do not keep
// the pointer across calls.
TNewVQChart* TChartFrame::Chart() const
{
    return imgChart_ ? &imgChart_->Chart() : nullptr;
}

// Connects the chart's events to the frame, after the shared price lists are read. Loading a
// product resets the tables, loading an interval refills the record grid, and a graph notice
// appends to that grid. Mouse presses reach the frame only if the trait asks for them.
void TChartFrame::HookChartEvents()
{
    TNewVQChart* chart = Chart();
    if (!chart)
        return;
    if (traits_.resetsTablesOnHook && Parts.resetAllTable)
        Parts.resetAllTable();
    category_->CustomLists().LoadDefaultPriceLists();
    quotePanel_->ShowPriceStyle(3);
    imgChart_->OnRefreshed = [this](bool full) { RefreshChart(full); };
    chart->OnProductLoaded = [this] {
        if (Parts.resetAllTable)
            Parts.resetAllTable();
    };
    chart->OnIntervalLoaded = [this](int32_t interval) { RecordGridFormat(interval); };
    chart->OnGraphNotify = [this](int32_t rows, int32_t bar) { AddRecordRows(rows, bar); };
    if (traits_.cursorTakesChartClicks)
        chart->OnMouseDownDone = [this] { OnChartMouseDown(); };
    // FormClose saves the price lists only with this flag set. A window closed before it got here
    // has not read the lists, and saving would put its initial ones over the user's.
    chartReady_ = true;
    lastOrderLine_ = 0;
}

void TChartFrame::Poll()
{
    if (Chart())
        RunChartPollSteps(pollSteps_);
}

// A partial refresh only updates the bar number in panel 0, which also replaces the loading text
// there. The title and the period buttons are redone on a full one.
void TChartFrame::RefreshChart(bool full)
{
    TNewVQChart* chart = Chart();
    if (!chart)
        return;
    Guarded("Chart RefreshChart Exception: ", [&] {
        const bool hasChart = chart->Graph->BaseChartAdded;
        SetPanelText(0, Formatted("%.100s: %d", GetLangText(txt::Bar),
                                  hasChart ? chart->Graph->GetCrossHairBar() : 0));
        if (full) {
            UpdateChartTitle(chart->Interval);
            commands_->SetChartPeriodStyle(chart->Interval);
        }
    });
}

void TChartFrame::SetLanguage()
{
    Guarded("Chart SetLanguage Exception: ", [this] {
        commands_->SetLanguage();
        if (const TNewVQChart* chart = Chart())
            UpdateChartTitle(chart->Interval);
    });
}

// Reloads the chart when the crosshair, or the last bar without a crosshair, moves past the
// furthest bar reloaded so far. With the mark at 120, bar 120 does nothing, and bar 121 sets the
// mark to 121 and reloads. An empty chart gives bar -1, which does not pass the starting mark of
// 0.
void TChartFrame::RefreshPastMark()
{
    TNewVQChart* chart = Chart();
    if (!chart || !chart->Graph->BaseChartAdded)
        return;
    const TNewVQChartGraph& graph = *chart->Graph;
    const int32_t bar = graph.CrossHair() ? graph.GetCrossHairBar() : graph.BarCount() - 1;
    // The mark counts for the chart it was set on: after a change of
    // product or period a shorter chart reloads too.
    if (chart->ProdCode != refreshMark_.product || chart->Interval != refreshMark_.interval)
        refreshMark_ = {chart->ProdCode, chart->Interval, 0};
    if (bar <= refreshMark_.bar)
        return;
    // The mark moves before the reload, so a reload refused with -1 is not tried again for the
    // same bar.
    refreshMark_.bar = bar;
    if (chart->Reload() != -1)
        ShowLoading();
}

// toolBarVisible_ remembers the choice beyond the moment: ShowCategoryPanel reads it to bring the
// tool bar back after the catalogue has hidden it.
void TChartFrame::SetToolBarVisible(bool visible)
{
    toolBarVisible_ = visible;
    pnlTop_->setVisible(visible);
}

void TChartFrame::SetBarsVisible(bool visible)
{
    SetToolBarVisible(visible);
    pageControl_->tabBar()->setVisible(visible);
    statusBar_->setVisible(visible);
}

void TChartFrame::AddTitleButton(QWidget* button)
{
    titleBar_->AddCaptionButton(button);
}

void TChartFrame::SetTitleBarVisible(bool shown)
{
    titleBar_->setVisible(shown);
}

bool TChartFrame::TitleBarVisible() const
{
    return titleBar_->isVisibleTo(this);
}

void TChartFrame::AddLeftBar(QWidget* bar)
{
    chartPageRow_->insertWidget(0, bar);
}

void TChartFrame::AddTimeIndexStrip(QWidget* splitter, QWidget* strip)
{
    // The chart's place is looked up because AddLeftBar may have shifted it. In the plain row the
    // chart is at 1, so the splitter goes to 2 and the strip to 3, pushing the quote panel to 4;
    // with one left bar all of these are one higher.
    const int chart = chartPageRow_->indexOf(pnlChart_);
    chartPageRow_->insertWidget(chart + 1, splitter);
    chartPageRow_->insertWidget(chart + 2, strip);
}

bool TChartFrame::TradeMarksDue() const
{
    const TNewVQChart* chart = Chart();
    // The :: is needed: inside the class the plain name finds this method and not the free
    // function that judges the interval and time sharing. The tests before it hold the step back
    // with no account logged in or the marks not wanted.
    return chart && ClientAcc.AccNo[0] != '\0' && commands_->TradeMarksWanted() &&
           ::TradeMarksDue(chart->Interval, chart->TimeSharing);
}

void TChartFrame::SetBuySellShown(bool shown)
{
    TNewVQChart* chart = Chart();
    if (!chart)
        return;
    // The chart is told only of a change, but the menu checks are set on each call, so they come
    // right even when the state was already as asked.
    if (shown != buySellShown_)
        chart->ShowBuySell(shown);
    buySellShown_ = shown;
    commands_->ShowBuySellChecks(shown);
}

void TChartFrame::AddToolBarControl(QWidget* control)
{
    commandRow_->addWidget(control);
}

void TChartFrame::AddBodyBar(QWidget* bar)
{
    // The cast holds because BuildControls gives the frame a QVBoxLayout. The status bar is last,
    // so inserting at count - 1 puts the bar just above it: with four rows that is index 3, and a
    // second bar lands below the first at 4.
    auto* body = static_cast<QBoxLayout*>(layout());
    body->insertWidget(body->count() - 1, bar);
}

void TChartFrame::ChartWebReadyUpdate()
{
    Guarded("Chart ChartWebReadyUpdate Exception: ", [this] { ReloadChart(false); });
}

// Moves the keyboard to the emptied cursor box, so that keys typed after a press on the chart go
// there. With the tool bar switched off the box is not on screen, and the focus stays where it is.
void TChartFrame::OnChartMouseDown()
{
    if (!toolBarVisible_)
        return;
    txtCursor_->setFocus();
    txtCursor_->clear();
}

void TChartFrame::ShowLoading()
{
    SetPanelText(0, QString::fromUtf8(GetLangText(txt::Loading)));
}

void TChartFrame::FilterOrders(const std::string& code)
{
    lastOrderLine_ = 0;
    if (orderTable_)
        orderTable_->SetAccountFilter(code.c_str());
}

namespace {

std::string NormalizedCode(const QString& text)
{
    // The buffer has 16 bytes; Trimmed16 copes even with a code that fills all of them and leaves
    // no room for a terminator.
    char code[16] = {};
    NormalizeProdCode(code, text.toStdString().c_str());
    return Trimmed16(code, sizeof code);
}

} // namespace

// Handles Enter in the product box. The normalized code goes back into the box and into the order
// filter even when the chart refuses the load with -1; the order queue, the catalogue's product
// and the panels follow only a load that was accepted. Returns true only in that case.
bool TChartFrame::ProductBoxEnter()
{
    TNewVQChart* chart = Chart();
    if (!chart || txtProdCode_->text().trimmed().isEmpty())
        return false;
    const std::string code = NormalizedCode(txtProdCode_->text());
    if (chart->FirstLoad && Parts.loadUserCanvas)
        Parts.loadUserCanvas();
    const int loaded = chart->LoadProduct(code, false, true);
    txtProdCode_->setText(QString::fromStdString(code));
    txtProdCode_->selectAll();
    FilterOrders(code);
    if (loaded == -1)
        return false;
    quotePanel_->SetOrderQueueProduct(code);
    categoryProduct_ = code;
    // Trades still waiting belong to the former product and must not be folded into the new chart.
    ClearTickerQueue();
    ShowLoading();
    SetBuySellShown(false);
    ShowCategoryPanel(false);
    return true;
}

// Loads a product without looking at the lock; ShowProduct makes that test for its callers. -1
// means no chart right, no chart or a refused load. An exception is logged and answered with 0, so
// 0 alone does not prove that the product was loaded.
int TChartFrame::ChangeProduct(const std::string& code)
{
    TNewVQChart* chart = Chart();
    if (!HasRight(Right::ProChart) || !chart)
        return -1;
    try {
        if (chart->FirstLoad && Parts.loadUserCanvas)
            Parts.loadUserCanvas();
        const int loaded = chart->LoadProduct(code, false, true);
        FilterOrders(code);
        txtProdCode_->setText(QString::fromStdString(code));
        txtProdCode_->selectAll();
        if (loaded == -1)
            return -1;
        quotePanel_->SetOrderQueueProduct(code);
        chart->FirstLoad = false;
        ShowLoading();
        SetBuySellShown(false);
        ClearTickerQueue();
        return 0;
    } catch (const std::exception& error) {
        WriteLog("Chart ChangeProduct Exception: %s", error.what());
        return 0;
    }
}

void TChartFrame::ShowProduct(const std::string& code, bool hideCategory)
{
    if (lockId_)
        return;
    (void)ChangeProduct(code);
    if (hideCategory)
        ShowCategoryPanel(false);
}

// Takes a product picked in the catalogue, so it does nothing while the chart is on screen or the
// product is locked. Mode 1 puts the code into the box and the order filter, mode 2 loads it and
// switches to the chart. With another mode, or without the chart right, the product is only
// remembered in categoryProduct_.
void TChartFrame::PasteCataProduct(const std::string& code, int mode)
{
    if (lockId_ || pnlChart_->isVisible())
        return;
    Guarded("Chart PasteCataProduct Exception: ", [&] {
        const std::string product = code.substr(0, 16);
        if (product != categoryProduct_ && Parts.resetAllTable)
            Parts.resetAllTable();
        categoryProduct_ = product;
        if (mode == 1 && HasRight(Right::ProChart)) {
            txtProdCode_->setText(QString::fromStdString(product));
            FilterOrders(product);
        } else if (mode == 2 && HasRight(Right::ProChart)) {
            ShowProduct(product, true);
        }
    });
}

void TChartFrame::SetProduct(const std::string& code)
{
    // The box is filled first because both calls below read it: ShowCategoryPanel to decide about
    // the tool bar, ReloadChart to know what to load.
    txtProdCode_->setText(QString::fromStdString(code.substr(0, 16)));
    ShowCategoryPanel(false);
    ReloadChart(false);
}

// Loads what the product box holds, which may differ from what the chart shows, and passes `force`
// on to the chart. A refused load leaves the order queue and the status text as they were.
void TChartFrame::ReloadChart(bool force)
{
    TNewVQChart* chart = Chart();
    if (!HasRight(Right::ProChart) || !chart)
        return;
    const std::string code = NormalizedCode(txtProdCode_->text());
    if (chart->LoadProduct(code, force, false) != -1) {
        quotePanel_->SetOrderQueueProduct(code);
        ShowLoading();
    }
}

void TChartFrame::UpdateChartTitle(int32_t interval)
{
    TNewVQChart* chart = Chart();
    if (!chart || !PriceList)
        return;
    TChartTitleParts parts{.interval = interval,
                           .timeSharing = chart->TimeSharing,
                           .locked = lockId_,
                           .nameWidth = traits_.titleNameWidth,
                           .showUniqueNo = traits_.titleShowsUniqueNo && chart->ShowUniqueNo,
                           .uniqueCode = chart->UniqueCode};
    // With no record for the code the title has the bare code and no name, and before the chart
    // has a product it takes the text in the box.
    if (const TProduct* product = FindProduct(chart->ProdCode.c_str()); product && !chart->ProdCode.empty()) {
        parts.code = Trimmed16(product->ProductCode, sizeof product->ProductCode);
        parts.name = Trimmed16(product->ProductName, sizeof product->ProductName);
    } else {
        parts.code = !chart->ProdCode.empty() ? chart->ProdCode : txtProdCode_->text().toStdString();
    }
    const QString title = QString::fromStdString(ChartTitle(parts));
    form_.SetCaption(title);
    pnlTitle_->setText(title);
}

std::string TChartFrame::ChartProduct() const
{
    const TNewVQChart* chart = Chart();
    if (!chart)
        return {};
    // While the chart's own code is empty the last requested one stands in, so the quote panel is
    // not left without a product.
    return chart->ProdCode.empty() ? chart->LastReqProdCode : chart->ProdCode;
}

void TChartFrame::AddTicker2InfoBox(const TTickerData& trade)
{
    TNewVQChart* chart = Chart();
    if (!chart)
        return;
    Guarded("Chart AddTicker2InfoBox Exception: ", [&] {
        // A trade can go two ways: to the queue, which PollChartTicker folds into bars for the
        // chart, and below to the ticker table if it belongs to the product shown. With the
        // catalogue open that product is the catalogue's, not the chart's.
        tickerQueue_.Accept(trade, chart->ProdCode);
        if (!Parts.tickerToTable)
            return;
        const std::string shown = CategoryShown() ? categoryProduct_ : ChartProduct();
        if (!shown.empty() && TickerProduct(trade) == shown.substr(0, 16))
            Parts.tickerToTable(trade);
    });
}

void TChartFrame::AddTestTicker(int32_t time)
{
    TTickerData trade{};
    trade.Time = time;
    qm::CopyCode(trade.ProdCode, "NQU4");
    trade.Price = 1916525;
    trade.Qty = 1;
    trade.DecInPrice = 2;
    trade.TickerType = 1;
    AddTicker2InfoBox(trade);
    WriteLog("Count: %zu : %d", tickerQueue_.Size(), time);
}

// Folds the waiting trades into one bar update when the queue says it is time. A false from Fold
// adds nothing to the chart. The callback only writes a log line for a trade that Fold reports
// with its index and time.
void TChartFrame::PollChartTicker()
{
    if (!tickerQueue_.FoldDue())
        return;
    Guarded("Chart PollChartTicker Exception: ", [this] {
        TFoldedTrades folded;
        const std::string code = ChartProduct();
        const auto log = [&code](size_t index, time_t time) {
            WriteLog("Poll Chart Ticker Del, char:%s, i=%zu, time=%lld, DealSrc != DS_NORMAL or DS_AUC.",
                     code.c_str(), index, static_cast<long long>(time));
        };
        if (tickerQueue_.Fold(lastBarPeriod_, traits_.foldRule, folded, log))
            AddTickerBarToChart(folded);
    });
    // Placed after the guarded part, so a failed fold is logged and the timer is still armed for
    // the next one.
    tickerQueue_.ArmTimer();
}

void TChartFrame::AddTickerBarToChart(const TFoldedTrades& folded)
{
    double open = 0, high = 0, low = 0, close = 0;
    // All four prices are converted before the chart is touched; if one fails, nothing is added.
    // The two try blocks are separate, so the log and the popup tell a bad price from a failure in
    // the chart.
    try {
        open = IntToPrice(folded.open, folded.decimals, false);
        high = IntToPrice(folded.high, folded.decimals, false);
        low = IntToPrice(folded.low, folded.decimals, false);
        close = IntToPrice(folded.close, folded.decimals, false);
    } catch (...) {
        WriteLog("Add Ticker Exception: Add Ticker 2 Chart Record Table Exception!");
        QueuePopupMsg("Voz Link Exception: Add Ticker 2 Chart Record Table Exception!", "AddTickerExc");
        return;
    }
    TNewVQChart* chart = Chart();
    if (!chart || !chart->Graph->BaseChartAdded)
        return;
    try {
        chart->AddTicker(folded.time, folded.code, open, high, low, close, folded.quantity, 1);
    } catch (...) {
        WriteLog("Add Ticker Exception: Add Ticker 2 Chart Exception!");
        QueuePopupMsg("Voz Link Exception: Add Ticker 2 Chart Exception!", "AddTickerExc");
    }
}

void TChartFrame::ClearTickerQueue()
{
    tickerQueue_.Clear();
}

void TChartFrame::SetLastBarPeriod(int32_t seconds)
{
    // Zero or a negative period is ignored and the former one stays, so Fold keeps a positive bar
    // length. The constructor starts it at 60.
    if (seconds > 0)
        lastBarPeriod_ = seconds;
}

void TChartFrame::RecordGridFormat(int32_t interval)
{
    TNewVQChart* chart = Chart();
    if (!chart)
        return;
    Guarded("Chart RecordGridFormat Exception: ", [&] {
        qm::gui::Grid& grid = *recordGrid_;
        FillRecordGrid(grid, chart->Graph->Bars, interval, chart->Decimals);
        AutoSizeRecordGrid();
        if (grid.RowCount() > 2 && autoFollow_)
            grid.SetRow(grid.RowCount() - 1);
    });
}

void TChartFrame::AutoSizeRecordGrid()
{
    recordGrid_->AutoSizeColumns(true, WindowOptions.AutoColumnPadding);
    recordGrid_->AutoSizeRows(WindowOptions.AutoRowPadding);
}

// Appends to the grid without sizing it; the sizing waits until the record page is opened or the
// grid is refilled. A failure here raises a popup besides the log line, which Guarded would not
// do.
void TChartFrame::AddRecordRows(int32_t rowsToAdd, int32_t bar)
{
    TNewVQChart* chart = Chart();
    if (!chart)
        return;
    try {
        qm::gui::Grid& grid = *recordGrid_;
        AppendRecordRow(grid, chart->Graph->Bars, rowsToAdd, bar, chart->Interval, chart->Decimals);
        if (grid.RowCount() > 2 && autoFollow_)
            grid.SetRow(grid.RowCount() - 1);
    } catch (...) {
        WriteLog("Add Ticker Exception: Add Ticker 2 Record Box (chart) Exception!");
        QueuePopupMsg("Voz Link Exception: Add Ticker 2 Record Box (chart) Exception!", "AddTickerExc");
    }
}

void TChartFrame::RefreshPrcModeData()
{
    if (!PriceList)
        return;
    const std::string code = CategoryShown() ? categoryProduct_ : ChartProduct();
    // Once the panels have been filled, they are redone only when the price list reports a change.
    // prcModeShown_ is set at the very end, so until a product has got that far each poll tries
    // again.
    if (prcModeShown_ && !PriceList->IsChanged())
        return;
    const TProduct* product = code.empty() ? nullptr : FindProduct(code.c_str());
    if (!product) {
        SetPanelText(4, {});
        SetPanelText(5, {});
        ShowQuoteButtons({});
        return;
    }
    const int type = product->ProductType;
    if (traits_.statusSkipsDerivatives &&
        (type == kProdFuture || type == kProdOption || type == kProdSpread || type == kProdOption5))
        return;
    const std::string notice = Trimmed16(product->StatusText, sizeof product->StatusText);
    SetPanelText(1, QString::fromStdString(
                        notice.empty() ? std::string(GetLangText(txt::AllDataForReferenceOnly)) : notice));
    const std::string note = Trimmed16(product->NoteText, sizeof product->NoteText);
    char text[256] = {};
    // Builds panel 4 from the note and the remaining count. With the note Halt, the label
    // Remaining and the value 12 the text is " Halt,  Remaining:12".
    if (product->ShowNote && !note.empty())
        std::snprintf(text, sizeof text, " %.100s,  ", note.c_str());
    if (product->Mode614 == kModeRemaining) {
        // Appends behind the note and counts only the space left, so the buffer cannot overflow: a
        // note takes at most 104 of the 256 bytes.
        const size_t used = std::strlen(text);
        std::snprintf(text + used, sizeof text - used, "%.100s:%d", GetLangText(txt::Remaining),
                      RemainingValue);
    }
    // Cuts the finished text to 99 bytes. The note costs its length plus 4, so a 60-byte note
    // leaves 35 bytes for the label and the count.
    text[99] = '\0';
    SetPanelText(4, QString::fromUtf8(text));
    // The time and the quote button as the price detail window shows them.
    const TPriceSourceLine line = PriceSourceLine({.record = *product, .known = true}, RemainingValue);
    SetPanelText(5, QString::fromStdString(line.updated));
    ShowQuoteButtons(line);
    prcModeShown_ = true;
}

// Quoted on request (click-to-quote): the product-caption button asks for
// a quote while quotes remain; the tool-bar button stays a sliver.
void TChartFrame::ShowQuoteButtons(const TPriceSourceLine& line)
{
    btnQuote_->setFixedWidth(1);
    btnClickPrc_->setVisible(line.snapshotShown);
    btnQuote_->setEnabled(line.snapshotEnabled);
    btnClickPrc_->setEnabled(line.snapshotEnabled);
}

void TChartFrame::btnQuoteClick()
{
    // Asks for the product on the chart, not for the text in the box or the catalogue's product;
    // with no product loaded the click does nothing.
    if (const TNewVQChart* chart = Chart(); chart && !chart->ProdCode.empty())
        (void)RequestPriceSnapshot(chart->ProdCode.c_str());
}

void TChartFrame::RefreshAccInfoData()
{
    if (ClientAcc.AccNo[0] == '\0')
        return;
    // The count is redone only when the order list changed. The trade text below is set on each
    // call and also depends on TradeConfirmationFlag.
    if (ClientAcc.AccOrderList && ClientAcc.AccOrderList->IsChanged())
        SetPanelText(
            2, Formatted("%s : %d", GetLangText(txt::ChartOrderCount), ClientAcc.AccOrderList->Count()));
    if (CompanyTradeList)
        SetPanelText(
            3, QString::fromStdString(ComTradeStatusText(CompanyTradeList->Count(), TradeConfirmationFlag)));
}

void TChartFrame::btnDefaultColorButtonClick()
{
    const TNewVQChart* chart = Chart();
    if (chart && chart->Graph->BaseChartAdded)
        ApplyColourStyle(chart->Graph->GetBackgroundColor() == 0);
}

void TChartFrame::ApplyColourStyle(bool white)
{
    TNewVQChart* chart = Chart();
    if (!chart)
        return;
    const int32_t background = white ? kWhiteBackground : 0;
    chart->Graph->SetBackgroundColor(background);
    if (Parts.sidePanelColours)
        Parts.sidePanelColours(background);
    category_->ApplyColours(white);
    // White passes 1 and clears hollowBarVisible_ and its menu check; black passes -1 and sets
    // both. The redraw comes last, when the colours and the bar style are all in place.
    chart->SetHollowBar(white ? 1 : -1);
    hollowBarVisible_ = !white;
    commands_->ShowHollowBarCheck(!white);
    imgChart_->Redraw();
}

void TChartFrame::ApplyFont()
{
    tableFont_ = QFont(QStringLiteral("MS Sans Serif"), 10);
    if (Parts.orderQueueFont)
        Parts.orderQueueFont(tableFont_);
    category_->ApplyFont(tableFont_);
    if (orderTable_)
        orderTable_->ApplyColors();
}

void TChartFrame::ApplyPreferences()
{
    ApplyFont();
    // Refilling the record grid also sizes it again, which is how changed paddings in
    // WindowOptions take effect.
    if (const TNewVQChart* chart = Chart())
        RecordGridFormat(chart->Interval);
}

void TChartFrame::pmnCustomClick()
{
    // The plain window's custom period opens nothing.
    if (traits_.kind == TChartWindowKind::Plain)
        return;
    if (ChartEngineDialogs->ShowOtherSetting(imgChart_, 1) == qm::gui::mrOk)
        imgChart_->Redraw();
}

// Opens the settings of the last-price line and returns the dialog's result to the chart, which
// calls this through OnLastPriceLineSettings. While the line is not shown the answer is mrNone and
// no dialog opens.
int TChartFrame::pmnPropertyClick()
{
    // The plain window's line property opens nothing either.
    if (!Chart()->Graph->ShowTickLine || traits_.kind == TChartWindowKind::Plain)
        return qm::gui::mrNone;
    const int result = ChartEngineDialogs->ShowOtherSetting(imgChart_, 0);
    if (result == qm::gui::mrOk)
        imgChart_->Redraw();
    return result;
}

// Switches between catalogue and chart, showing one at a time, and makes the tool bar, page tabs
// and quote box follow. The page tabs need both the chart and a window that is not the single one.
// Leaving the catalogue in an ordinary window keeps the quote box as it is.
void TChartFrame::ShowCategoryPanel(bool show)
{
    // Without the chart right the window offers neither its tools nor the
    // catalogue.
    if (!HasRight(Right::ProChart)) {
        pnlTop_->hide();
        return;
    }
    pnlCategory_->setVisible(show);
    pnlChart_->setVisible(!show);
    // Decides about the tabs and the quotes below: a single window 1000 wide shows the catalogue
    // without quotes, one of 1120 or more with them, unless the position panel already holds them
    // open.
    const bool single = CategorySingleWindow();
    SetPageTabsVisible(!show && !single);
    if (show) {
        // Hides the panel directly and not through SetToolBarVisible, which would overwrite the
        // remembered toolBarVisible_.
        pnlTop_->hide();
    } else {
        // An empty product box keeps the tool bar, the only way to a product.
        const bool toolBar = toolBarVisible_ || txtProdCode_->text().trimmed().isEmpty();
        SetToolBarVisible(toolBar);
        if (QAction* item = commands_ ? commands_->Item("pmnToolBar") : nullptr)
            item->setChecked(toolBar);
    }
    // The product's quotes stand beside the catalogue, unless a narrow single
    // window needs the room; the single window always shows them by the chart.
    if (show)
        ShowInfoPanel(!single || form_.Width() >= kCategoryInfoBoxMinWidth);
    else if (single)
        ShowInfoPanel(true);
}

void TChartFrame::SetPageTabsVisible(bool visible)
{
    pageControl_->tabBar()->setVisible(visible);
    // Goes back to the chart page on each call; with the tabs hidden the user could not click away
    // from the record page.
    pageControl_->setCurrentIndex(0);
    if (QAction* item = commands_ ? commands_->Item("pmnTabVisible") : nullptr)
        item->setChecked(visible);
}

// Brings back the chart with its own product. The box and the order filter may have followed the
// catalogue meanwhile, so they are set to ChartProduct again, together with the order queue.
// Without a product they stay as they are.
void TChartFrame::ShowChartPage()
{
    ShowCategoryPanel(false);
    TNewVQChart* chart = Chart();
    if (!chart)
        return;
    (void)chart->Reload();
    const std::string code = ChartProduct();
    if (code.empty())
        return;
    quotePanel_->SetOrderQueueProduct(code);
    txtProdCode_->setText(QString::fromStdString(code));
    FilterOrders(code);
}

bool TChartFrame::CategoryShown() const
{
    return pnlCategory_->isVisibleTo(const_cast<TChartFrame*>(this));
}

// The product input dialog changes the product even on a locked chart, and
// its lock choice becomes the chart's.
void TChartFrame::btnInputProductButtonClick()
{
    qm::wm::Code16 code{};
    qm::CopyCode(code, ChartProduct().c_str());
    bool lock = lockId_;
    if (qm::wm::InputProductId(code, &lock) != 0)
        return;
    // Setting the lock first does not block the change, because ChangeProduct does not test it.
    SetLockId(lock);
    ChangeProduct(qm::CodeText(code));
}

// While locked the product box is read-only and silver, and the title
// shows " * ".
void TChartFrame::SetLockId(bool locked)
{
    const TNewVQChart* chart = Chart();
    if (!chart)
        return;
    lockId_ = locked;
    // Changing the check box fires toggled, which runs this method again with the same value; by
    // then the box agrees, so it goes no deeper. lockId_ is set before, so both runs see the new
    // state.
    if (chkLockproduct_->isChecked() != locked)
        chkLockproduct_->setChecked(locked);
    txtProdCode_->setReadOnly(locked);
    QPalette palette = txtProdCode_->palette();
    palette.setColor(QPalette::Base,
                     locked ? QColor(0xC0, 0xC0, 0xC0) : QApplication::palette().color(QPalette::Base));
    txtProdCode_->setPalette(palette);
    commands_->ShowProductLock(locked);
    UpdateChartTitle(chart->Interval);
}

void TChartFrame::FormClose()
{
    if (chartReady_)
        category_->CustomLists().SaveDefaultPriceLists();
    if (TNewVQChart* chart = Chart())
        chart->Close();
}

QString TChartFrame::PanelText(int panel) const
{
    // A number outside 0 to kPanels - 1 gives an empty text; SetPanelText ignores it and
    // PanelWidth answers 0.
    return panel >= 0 && panel < kPanels ? panels_[panel]->text() : QString();
}

void TChartFrame::SetPanelText(int panel, const QString& text)
{
    if (panel >= 0 && panel < kPanels)
        panels_[panel]->setText(text);
}

int TChartFrame::PanelWidth(int panel) const
{
    return panel >= 0 && panel < kPanels ? panels_[panel]->width() : 0;
}

void TChartFrame::lblNominalDblClick()
{
    const TNewVQChart* chart = Chart();
    const std::string code = NominalClickProduct(
        CategoryShown(), categoryProduct_, chart ? chart->ProdCode : "", ProductBox()->text().toStdString());
    const TProduct* product = code.empty() || !PriceList ? nullptr : FindProduct(code.c_str());
    if (product == nullptr)
        return;
    FillOrderEntries(code.c_str(), ChartNominalPrice(*product, HasRight(Right::Securities)), 0, 'B', false);
}

// Ties the quote panel to the frame and fills the Parts callbacks that the poll steps and the
// colour and font changes use. The panel asks ProductOf which product to show, so it follows the
// catalogue or the chart without knowing either.
void TChartFrame::ConnectQuotePanel()
{
    TChartQuotePanel& panel = *quotePanel_;
    panel.ProductOf = [this] { return CategoryShown() ? categoryProduct_ : ChartProduct(); };
    panel.OnNominalDblClick = [this] { lblNominalDblClick(); };
    Parts.pollPriceInfo = [this] {
        Guarded("Chart PollPriceInfo Exception: ", [this] {
            // The strip is polled only while shown, and for the chart's product even with the
            // catalogue open.
            if (positionStrip_->isVisibleTo(this))
                positionStrip_->PollPositionInfo(ChartProduct());
            quotePanel_->PollPriceInfo();
            LayoutProductInfo();
        });
    };
    Parts.resetAllTable = [this] { ResetAllTable(); };
    Parts.tickerToTable = [this](const TTickerData& trade) { quotePanel_->AddTicker(trade); };
    Parts.tickerTableRefresh = [this] { quotePanel_->RefreshTicker(); };
    if (panel.HasOrderQueue())
        Parts.orderQueuePoll = [this] { quotePanel_->OrderQueuePoll(); };
    Parts.sidePanelColours = [this](int32_t background) {
        quotePanel_->SetBackground(background);
        positionStrip_->SetBackground(background);
    };
    Parts.orderQueueFont = [this](const QFont& font) { quotePanel_->ApplyOrderQueueFont(font); };
    panel.pnlInfoBox->setVisible(traits_.showsProductInfo);
    LayoutProductInfo();
}

void TChartFrame::ResetAllTable()
{
    // A period change keeps the trades; another product empties them.
    const std::string product = ChartProduct();
    // Taken before tablesProduct_ is overwritten. Going from one interval of a product to another
    // gives false and the trades stay; the first product in an empty window gives true.
    const bool changed = product != tablesProduct_;
    tablesProduct_ = product;
    quotePanel_->ResetAllTable(changed);
    positionStrip_->ResetTable(product);
    LayoutProductInfo();
}

// The area is as wide as its shown panels, and hidden with both hidden.
void TChartFrame::LayoutProductInfo()
{
    // Works out the visibility afresh and may be called at any time, since setVisible runs only on
    // a difference; the price poll calls it on each run. The order queue needs a panel that has
    // one, the wish to see it and the catalogue closed.
    TChartQuotePanel& panel = *quotePanel_;
    const bool queue = panel.HasOrderQueue() && panel.WantsOrderQueue() && !CategoryShown();
    if (panel.pnlOrderQ->isVisibleTo(&panel) != queue)
        panel.pnlOrderQ->setVisible(queue);
    // The box is asked relative to the panel and not with isVisible(), which is false for each
    // child of a hidden panel; with it, an area once hidden would not come back.
    const bool shown = traits_.showsProductInfo && (panel.pnlInfoBox->isVisibleTo(&panel) || queue);
    if (panel.isVisibleTo(this) != shown)
        panel.setVisible(shown);
}

void TChartFrame::OnAccountLoaded()
{
    if (orderTable_)
        orderTable_->RefreshAll();
    if (positionStrip_->isVisibleTo(this))
        positionStrip_->ShowPositionInfo(ChartProduct());
}

void TChartFrame::OnPriceReady()
{
    OnAccountLoaded();
    if (InfoPanelShown())
        quotePanel_->ShowPriceInfo({});
}

void TChartFrame::ShowInfoPanel(bool visible)
{
    // The position panel keeps the quote box open with it, so until it is closed neither the price
    // button nor ShowCategoryPanel can hide the box.
    if (positionPanelShown_)
        return;
    quotePanel_->pnlInfoBox->setVisible(visible);
    LayoutProductInfo();
    if (visible) {
        quotePanel_->SetSidePanelCaptions();
        quotePanel_->ShowPriceInfo({});
    }
}

// Opens and closes the quote box and the position strip together, so closing hides the quotes too,
// even if they were shown before. Opening fills both at once and does not wait for the next poll.
void TChartFrame::ShowPositionPanel(bool visible)
{
    positionPanelShown_ = visible;
    quotePanel_->pnlInfoBox->setVisible(visible);
    positionStrip_->setVisible(visible);
    btnPos_->setChecked(visible);
    LayoutProductInfo();
    if (visible) {
        quotePanel_->SetSidePanelCaptions();
        quotePanel_->ShowPriceInfo({});
        positionStrip_->SetPositionColumns();
        positionStrip_->ShowPositionInfo(ChartProduct());
    }
}

void TChartFrame::btnAnModePriceButtonClick()
{
    ShowInfoPanel(!quotePanel_->pnlInfoBox->isVisibleTo(quotePanel_));
}

void TChartFrame::btnAnModeButtonClick()
{
    ShowPositionPanel(!positionPanelShown_);
}

bool TChartFrame::InfoPanelShown() const
{
    // The panel may be up for the order queue alone with the box switched off, so both are asked.
    return quotePanel_->isVisibleTo(this) && quotePanel_->pnlInfoBox->isVisibleTo(quotePanel_);
}

bool TChartFrame::OrderQueueShown() const
{
    return quotePanel_->isVisibleTo(this) && quotePanel_->pnlOrderQ->isVisibleTo(quotePanel_);
}

TChartFrame* MakeChartFrame(qm::gui::Form& form, const TChartFrameTraits& traits, bool userMode)
{
    // The frame is a child of the form, which frees it, so the caller must not delete the returned
    // pointer. The layout makes it fill the form without a margin.
    auto* frame = new TChartFrame(form, traits, userMode);
    auto* layout = new QVBoxLayout(&form);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(frame);
    form.resize(900, 600);
    return frame;
}
