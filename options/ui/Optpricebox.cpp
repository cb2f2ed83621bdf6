/*
 * Shows the prices of one option series at a time in a grid, with tools to choose the series,
 * switch columns, ask for quotes and enter an underlying price. A choice in the market, instrument
 * and month boxes does not change the table by itself: ShowBoxSeries reads the boxes back and
 * hands the series to the table, and the caption follows the table. The lists come from the
 * market-data store or, in web mode, from a downloaded menu. Work that has to wait (web answers, a
 * restored series, delayed reloads, column fitting) is picked up by PollDataChg, so the window
 * depends on that event arriving regularly.
 */
#include "options/ui/Optpricebox.h"

#include "options/ui/Optgridcells.h"
#include "options/ui/Optpricesel.h"

#include "options/data/Optstorelists.h"

#include "base/registry/Reginifile.h"
#include "core/Codemask.h"
#include "core/Commonio.h"
#include "core/Langtext.h"
#include "core/Options.h"
#include "core/Rights.h"
#include "core/Textids.h"
#include "links/Loginstate.h"
#include "links/Multireq.h"
#include "links/Optioncache.h"
#include "links/Pricedata.h"
#include "links/Pricetick.h"
#include "links/Valuetext.h"
#include "platform/gui/Formplace.h"
#include "platform/gui/Grid.h"
#include "services/Profile.h"
#include "services/Shareddlgs.h"
#include "services/Webopeners.h"
#include "session/Cloudstate.h"
#include "session/Curlrequest.h"
#include "session/Loginreq.h"
#include "shell/ui/Fanout.h"
#include "shell/ui/Fanoutevents.h"
#include "shell/ui/Shareddlghost.h"
#include "shell/ui/Singleview.h"
#include "shell/ui/Webbox.h"
#include "shell/ui/Windowfactory.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <set>
#include <strings.h>

namespace {

// Interval of autoSizeTimer_, which PollDataChg checks; the columns are thus fitted again
// periodically as prices grow or shrink, besides the direct calls of AutoSize.
constexpr double kOptAutoSizeSeconds = 10;
constexpr int kOptColumnPadding = 8;
constexpr int kOptRequestTimeoutSeconds = 10;
// Milliseconds for which both quote buttons stay disabled after a request; Timer1 ends the rest.
constexpr int kOptQuoteRestMs = 2000;
// Quiet time in seconds after the last account event before the table reloads, see AccountLoaded.
constexpr double kOptAccountReloadSeconds = 0.2;
constexpr int kOptBoxContentsLength = 8;

// Turns a yyyymmdd number into the text that the month box holds. A day part of zero means a
// monthly series: 20240600 gives "2024/06" and 20240628 gives "2024/06/28". ShowBoxSeries and
// SaveSettings cut the year, month and day out of this text by position, so the zero padding and
// the field widths must stay as they are.
std::string OptMonthText(int32_t month)
{
    char text[16];
    if (month % 100 != 0)
        std::snprintf(text, sizeof text, "%04d/%02d/%02d", month / 10000, month / 100 % 100, month % 100);
    else
        std::snprintf(text, sizeof text, "%04d/%02d", month / 10000, month / 100 % 100);
    return text;
}

} // namespace

// The window's grid, whose strike column gives the selected strikes.
class TfrmOptPrice::GridCells : public TOptGridCells {
  public:
    using TOptGridCells::TOptGridCells;

    // Rows count as selected strikes only while the selection is exactly one column wide and that
    // column is the strike column. A wider block or another column gives an empty list, so an
    // ordinary cell selection does not pass for a choice of strikes.
    std::vector<int> SelectedStrikeRows() const override
    {
        if (grid_.SelectedColumnSpan() != 1 || grid_.Col() != strikeColumn)
            return {};
        return grid_.SelectedRows();
    }

    // Position of the strike column in the current column mode, -1 until the table exists. It is a
    // copy, so SetColumnMode has to fetch it again whenever the columns change place.
    int strikeColumn = -1;
};

// Ties the application's events to this window class. Most answers simply forward to a method; the
// differences lie in the arguments, which decide how far a list refresh goes and whether the lock
// counts.
void TfrmOptPrice::Register()
{
    using namespace qm::wm;
    RegisterWindowClass<TfrmOptPrice>();
    Answer<PollDataChgEvent, TfrmOptPrice>([](TfrmOptPrice& w, PollDataChgEvent&) { w.PollDataChg(); });
    Answer<PriceReadyEvent, TfrmOptPrice>([](TfrmOptPrice& w, PriceReadyEvent&) { w.PriceReadyUpdate(); });
    Answer<LanguageEvent, TfrmOptPrice>([](TfrmOptPrice& w, LanguageEvent&) { w.UpdateLanguage(); });
    Answer<UserLoginEvent, TfrmOptPrice>([](TfrmOptPrice& w, UserLoginEvent&) { w.ApplyRights(); });
    Answer<DisplaySettingsEvent, TfrmOptPrice>(
        [](TfrmOptPrice& w, DisplaySettingsEvent&) { w.ApplyColours(); });
    Answer<AccountLoadedEvent, TfrmOptPrice>([](TfrmOptPrice& w, AccountLoadedEvent&) { w.AccountLoaded(); });
    // Level 0 refreshes the lists from the markets down, because new instrument data can change
    // which markets and instruments are offered.
    Answer<InstrumentInfoEvent, TfrmOptPrice>(
        [](TfrmOptPrice& w, InstrumentInfoEvent&) { w.OnAccountLoaded(0); });
    Answer<TradeClassLoadedEvent, TfrmOptPrice>([](TfrmOptPrice& w, TradeClassLoadedEvent& e) {
        if (e.tradeClass != nullptr)
            w.TradeClassLoaded(qm::CodeText(e.tradeClass->InstrumentCode));
    });
    // An explicit opening passes the lock and takes futures as well as options, whereas the
    // linked-window event below accepts options only and is ignored while the window is locked.
    Answer<OpenForProductEvent, TfrmOptPrice>(
        [](TfrmOptPrice& w, OpenForProductEvent& e) { w.OpenOptPrice(e.product.Text()); });
    Answer<ShowProductEvent, TfrmOptPrice>(
        [](TfrmOptPrice& w, ShowProductEvent& e) { w.SelectProduct(e.product.Text(), true, false); });
    Answer<SaveDesktopEvent, TfrmOptPrice>(
        [](TfrmOptPrice& w, SaveDesktopEvent& e) { w.SaveSettings(*e.file, e.section); });
    Answer<LoadDesktopEvent, TfrmOptPrice>(
        [](TfrmOptPrice& w, LoadDesktopEvent& e) { w.LoadSettings(*e.file, e.section); });
}

// Builds the widgets first, then the grid adapter and the table, then the signals, and sets the
// starting state last. That order matters: the setters called at the end use the table, the menu
// actions and the buttons, all of which must exist by then.
TfrmOptPrice::TfrmOptPrice(QWidget* owner)
    : Form({.style = qm::gui::FormStyle::MdiChild,
            .border = qm::gui::BorderStyle::Sizeable,
            .widensToLayout = true},
           owner)
{
    setObjectName(QStringLiteral("frmOptPrice"));
    // Read before anything else because the branches below, and nearly every list method, depend
    // on it. request_ exists only when this is set.
    webMode_ = CloudState.optionWebMode;
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* tools = new QHBoxLayout;
    const auto combo = [this](const char* name, int width) {
        auto* box = new QComboBox(this);
        box->setObjectName(QString::fromLatin1(name));
        box->setMinimumWidth(width);
        // The boxes keep their widths when their lists arrive (or show
        // "<LOADING...>"), so that the tool row keeps room for its texts.
        box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        box->setMinimumContentsLength(kOptBoxContentsLength);
        return box;
    };
    cboMarketCode = combo("cboMarketCode", 100);
    cboInstrument = combo("cboInstrument", 100);
    cboMonth = combo("cboMonth", 93);
    btnConfirm = new QPushButton(this);
    btnConfirm->setObjectName(QStringLiteral("btnConfirm"));
    btnSelectSeries = new QPushButton(this);
    btnSelectSeries->setObjectName(QStringLiteral("btnSelectSeries"));
    txtOptSeries = new QLabel(this);
    txtOptSeries->setObjectName(QStringLiteral("txtOptSeries"));
    pnlLoading = new QLabel(this);
    pnlLoading->setObjectName(QStringLiteral("pnlLoading"));
    // "Loading..." covers Reload while a request runs: the two share one
    // place, so the tool row keeps its width either way.
    confirmPlace_ = new QStackedWidget(this);
    confirmPlace_->addWidget(btnConfirm);
    confirmPlace_->addWidget(pnlLoading);
    confirmPlace_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    btnPriceMode = new QPushButton(QStringLiteral("1"), this);
    btnOptParmMode = new QPushButton(QStringLiteral("2"), this);
    btnPosParmMode = new QPushButton(QStringLiteral("3"), this);
    btnEasyMode = new QPushButton(QStringLiteral("0"), this);
    for (QPushButton* button : {btnPriceMode, btnOptParmMode, btnPosParmMode, btnEasyMode}) {
        button->setCheckable(true);
        button->setMaximumWidth(28);
    }
    chkATM = new QCheckBox(this);
    chkATM->setChecked(true);
    chkEnterOrder = new QCheckBox(this);
    chkEnterOrder->setObjectName(QStringLiteral("chkEnterOrder"));
    btnLock = new QPushButton(this);
    btnLock->setObjectName(QStringLiteral("btnLock"));
    btnLock->setCheckable(true);
    btnQuoteReq = new QPushButton(this);
    btnQuoteReq->setObjectName(QStringLiteral("btnQuoteReq"));
    btnQuoteQuest = new QPushButton(QStringLiteral("Q"), this);
    btnQuoteQuest->setObjectName(QStringLiteral("btnQuoteQuest"));
    txtInputUL = new QLineEdit(this);
    txtInputUL->setObjectName(QStringLiteral("txtInputUL"));
    txtInputUL->setMaximumWidth(90);
    btnInputUL = new QPushButton(this);
    btnHelp = new QPushButton(QStringLiteral("?"), this);
    btnHelp->setObjectName(QStringLiteral("btnHelp"));
    btnHelp->setMaximumWidth(24);
    lblOptProdCode = new QLabel(this);
    lblOptProdCode->setObjectName(QStringLiteral("lblOptProdCode"));
    btnAddProdCode = new QPushButton(QStringLiteral("+"), this);
    btnAddProdCode->setObjectName(QStringLiteral("btnAddProdCode"));
    btnAddProdCode->setMaximumWidth(24);
    lblDetail = new QLabel(this);
    lblDetail->setObjectName(QStringLiteral("lblDetail"));
    for (QWidget* w : std::initializer_list<QWidget*>{
             btnSelectSeries, txtOptSeries, cboMarketCode, cboInstrument, cboMonth, confirmPlace_, chkATM,
             btnQuoteReq, btnQuoteQuest, btnPriceMode, btnOptParmMode, btnPosParmMode, btnEasyMode,
             chkEnterOrder, btnLock, txtInputUL, btnInputUL, btnHelp})
        tools->addWidget(w);
    tools->addStretch();
    layout->addLayout(tools);
    auto* info = new QHBoxLayout;
    info->addWidget(lblOptProdCode);
    info->addWidget(btnAddProdCode);
    info->addWidget(lblDetail, 1);
    layout->addLayout(info);
    tblOptPrice = new qm::gui::Grid(this);
    tblOptPrice->setObjectName(QStringLiteral("tblOptPrice"));
    tblOptPrice->SetFixedRows(kOptFixedRows);
    tblOptPrice->SetRangeSelect(true);
    layout->addWidget(tblOptPrice);
    // The timer repeats by default, so its timeout handler stops it; each quote request then
    // starts one rest period anew.
    Timer1 = new QTimer(this);
    Timer1->setInterval(kOptQuoteRestMs);

    // The table works through the cell adapter and the adapter through the grid, so they are
    // created in this order. The strike column can be asked for only once the table has its
    // columns.
    cells_ = std::make_unique<GridCells>(*tblOptPrice);
    table_ = std::make_unique<TOptPriceTbl>(*cells_, kOptModePrice);
    table_->SetRates(0, 0);
    cells_->strikeColumn = table_->ColumnOf(ocStrike);
    if (webMode_) {
        table_->SetWebMenu(&menu_);
        request_ = std::make_unique<qm::CurlRequest>();
        request_->timeout = kOptRequestTimeoutSeconds;
        request_->maxBody = kOptMenuFileLimit;
        menu_.showError = [](const std::string& text) { (void)AppMessageBox(text.c_str(), "", 0); };
        // No request goes out here, since the service address may not be known yet; PollDataChg
        // loads the menu once ServiceAddress gives a text.
        menuNeeded_ = true;
    }
    table_->fillOrderEntries = [](const char* product, int32_t price, int32_t qty, char side) {
        FillOrderEntries(product, price, qty, side, false);
    };
    // Linked windows are told of the product while handingOver_ is set. SelectProduct returns at
    // once during that time, so this window, when unlocked, does not switch its own series in
    // answer to its own message.
    table_->showInLinkedWindows = [this](const char* product) {
        handingOver_ = true;
        ShowProductInLinkedWindows(product);
        handingOver_ = false;
    };
    table_->showMarketOrderEntry = [](int32_t mode, const char* product, char side, int32_t price,
                                      int32_t qty) {
        qm::wm::ShowMarketOrderEntry(mode, product, side, price, qty, 0, 0);
    };
    // Selecting a cell fills the code and detail labels, and both are emptied when the cell has no
    // product (GetCellInfo gives something other than 0). AddProductToPriceLists later takes its
    // code from that label. The cell's action runs here for ClickMethod 1 and on a double click
    // for ClickMethod 2, so one setting never triggers it in both places.
    tblOptPrice->OnClickCell = [this](int col, int row) {
        std::string code, detail;
        const bool found = table_->GetCellInfo(col, row, code, detail) == 0;
        lblOptProdCode->setText(found ? QString::fromStdString(code) : QString());
        lblDetail->setText(found ? QString::fromStdString(detail) : QString());
        if (WindowOptions.ClickMethod == 1)
            table_->CellAction(col, row);
    };
    // Both colours are optional: kOptColourNone leaves the style that the grid prepared, so the
    // bands of SetBlackStyle show through where the table has no colour of its own.
    tblOptPrice->OnGetCellColor = [this](int col, int row, qm::gui::CellStyle& style) {
        const TOptCellColours colours = table_->CellColours(col, row);
        if (colours.font != kOptColourNone)
            style.fontColor = static_cast<qm::gui::TColor>(colours.font);
        if (colours.background != kOptColourNone)
            style.background = static_cast<qm::gui::TColor>(colours.background);
    };
    tblOptPrice->OnDblClickCell = [this](int col, int row) {
        if (WindowOptions.ClickMethod == 2)
            table_->CellAction(col, row);
    };

    popTbl = new QMenu(this);
    mnuLock = popTbl->addAction(QString());
    mnuLock->setCheckable(true);
    mnuSetBackColor = popTbl->addAction(QString());
    mnuSetBackColor->setCheckable(true);
    // The windows of other folders open by class id, with the product and
    // the chart's data set handed over as the openers' events.
    const auto openOnProduct = [this](const char* windowClass, int32_t dailyChartDataSet) {
        // The returned handler reads menuProduct_ when the item is chosen, not when the menu is
        // built, so it acts on the cell that PrepareTableMenu looked up last. With no product it
        // opens no window at all.
        return [this, windowClass, dailyChartDataSet] {
            qm::gui::Form* window = menuProduct_.empty() ? nullptr : qm::wm::OpenWindow(windowClass);
            if (window == nullptr)
                return;
            // The data set goes first, so that the chart already knows which kind of data to show
            // when the product arrives. A negative value means that the window takes no data set.
            if (dailyChartDataSet >= 0) {
                qm::wm::DailyChartDataSetEvent kind{dailyChartDataSet};
                qm::wm::Deliver(*window, kind);
            }
            qm::wm::OpenForProductEvent open{qm::wm::ProductCode(menuProduct_.c_str())};
            qm::wm::Deliver(*window, open);
        };
    };
    constexpr int32_t kNoDataSet = -1, kIntradayDataSet = 0, kTickerDataSet = 2;
    mnuPriceDepth = popTbl->addAction(QString(), this, openOnProduct("TfrmPriceDepth", kNoDataSet));
    mnuPriceChart = popTbl->addAction(QString(), this, openOnProduct("TfrmDailyChart", kIntradayDataSet));
    mnuTickerChart = popTbl->addAction(QString(), this, openOnProduct("TfrmDailyChart", kTickerDataSet));
    mnuPriceChartPro = popTbl->addAction(QString(), this, openOnProduct("TfrmNewVQChart", kNoDataSet));
    mnuWebChart = popTbl->addAction(QString(), this, [this] {
        if (menuProduct_.empty())
            return;
        if (auto* box = qobject_cast<TfrmWebBox*>(qm::wm::OpenWindow("TfrmWebBox")))
            box->OpenOnProduct(menuProduct_.c_str());
    });
    mnuInsertPrice = popTbl->addAction(QString());
    mnuUpdateOptParam = popTbl->addAction(QString());
    mnuProductDesc = popTbl->addAction(QString());
    mnuWindowMode = popTbl->addMenu(QString());
    // The item does not set the mode itself: it flips the check box, whose toggled handler changes
    // the table and then sets this item's mark. Box, mark and table therefore stay in step
    // whichever of the two is used.
    mnuEButton = mnuWindowMode->addAction(QString(), this, [this] { chkEnterOrder->toggle(); });
    mnuEButton->setCheckable(true);
    mnu0Button = mnuWindowMode->addAction(QString(), this, [this] { SetColumnMode(kOptModeSimple); });
    mnu1Button = mnuWindowMode->addAction(QString(), this, [this] { SetColumnMode(kOptModePrice); });
    mnu2Button = mnuWindowMode->addAction(QString(), this, [this] { SetColumnMode(kOptModeOptParm); });
    mnu3Button = mnuWindowMode->addAction(QString(), this, [this] { SetColumnMode(kOptModePosParm); });
    for (QAction* mode : {mnu0Button, mnu1Button, mnu2Button, mnu3Button})
        mode->setCheckable(true);
    mnuAutoSizeCol = popTbl->addAction(QString());
    mnuAutoSizeCol->setCheckable(true);
    mnuAutoSizeCol->setChecked(true);
    // The mark is the switch; switched on, the columns fit at once.
    connect(mnuAutoSizeCol, &QAction::triggered, this, [this] { AutoSize(); });
    tblOptPrice->setContextMenuPolicy(Qt::CustomContextMenu);
    // The position is in viewport coordinates for a scrolling view, which is why indexAt takes it
    // as it is and the viewport does the mapping to the screen. A click beside the cells is passed
    // on as -1, -1.
    QObject::connect(tblOptPrice, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        const QModelIndex cell = tblOptPrice->indexAt(at);
        PrepareTableMenu(cell.isValid() ? cell.column() : -1, cell.isValid() ? cell.row() : -1);
        popTbl->popup(tblOptPrice->viewport()->mapToGlobal(at));
    });
    QObject::connect(mnuInsertPrice, &QAction::triggered, this,
                     [this] { InsertProductIntoPriceLists(menuProduct_.c_str(), ""); });
    QObject::connect(mnuUpdateOptParam, &QAction::triggered, this, [this] { table_->RefreshAll(true); });
    QObject::connect(mnuProductDesc, &QAction::triggered, this, [this] {
        if (const TProduct* p = FindProduct(menuProduct_.c_str()))
            OpenProductInfoPage(qm::CodeText(p->MarketCode).c_str(), qm::CodeText(p->InstrumentCode).c_str(),
                                menuProduct_.c_str());
    });
    QObject::connect(btnAddProdCode, &QPushButton::clicked, this, [this] { AddProductToPriceLists(); });
    // Uses triggered, as the lock button uses clicked, because neither is emitted by setChecked.
    // SetLocked can therefore set both marks without calling itself again through these
    // connections.
    QObject::connect(mnuLock, &QAction::triggered, this, [this] { SetLocked(!locked_); });
    QObject::connect(mnuSetBackColor, &QAction::triggered, this, [this] { SetBlackStyle(!blackStyle_); });

    // `activated` comes from the user alone; the program's own changes call
    // the handlers with user = false.
    QObject::connect(cboMarketCode, &QComboBox::activated, this, [this] { MarketChanged(true); });
    QObject::connect(cboInstrument, &QComboBox::activated, this, [this] { InstrumentChanged(true); });
    QObject::connect(cboMonth, &QComboBox::activated, this, [this] { MonthChanged(true); });
    QObject::connect(btnConfirm, &QPushButton::clicked, this, [this] { ShowBoxSeries(); });
    QObject::connect(btnSelectSeries, &QPushButton::clicked, this, [this] { SelectSeriesFromDialog(); });
    QObject::connect(btnPriceMode, &QPushButton::clicked, this, [this] { SetColumnMode(kOptModePrice); });
    QObject::connect(btnOptParmMode, &QPushButton::clicked, this, [this] { SetColumnMode(kOptModeOptParm); });
    QObject::connect(btnPosParmMode, &QPushButton::clicked, this, [this] { SetColumnMode(kOptModePosParm); });
    QObject::connect(btnEasyMode, &QPushButton::clicked, this, [this] { SetColumnMode(kOptModeSimple); });
    QObject::connect(chkATM, &QCheckBox::toggled, this,
                     [this](bool on) { table_->SetAtTheMoneyMode(on, true); });
    QObject::connect(chkEnterOrder, &QCheckBox::toggled, this, [this](bool on) {
        table_->SetEnterOrderMode(on);
        mnuEButton->setChecked(on);
    });
    QObject::connect(btnLock, &QPushButton::clicked, this, [this] { SetLocked(!locked_); });
    QObject::connect(btnQuoteReq, &QPushButton::clicked, this, [this] { QuoteRequest(false); });
    QObject::connect(btnQuoteQuest, &QPushButton::clicked, this, [this] { QuoteRequest(true); });
    QObject::connect(Timer1, &QTimer::timeout, this, [this] {
        Timer1->stop();
        btnQuoteReq->setEnabled(true);
        btnQuoteQuest->setEnabled(true);
    });
    QObject::connect(btnInputUL, &QPushButton::clicked, this, [this] { InputUnderlying(); });
    QObject::connect(btnHelp, &QPushButton::clicked, this, [] { OpenWebHelp("help=02060000"); });
    QObject::connect(txtInputUL, &QLineEdit::returnPressed, this, [this] {
        InputUnderlying();
        txtInputUL->selectAll();
    });
    // Started before the first poll can ask for it; AutoSize runs directly several times below, so
    // the first periodic fit comes a full interval later.
    autoSizeTimer_.Start(kOptAutoSizeSeconds);
    SetColumnMode(kOptModePrice);
    SetLocked(true);
    SetBlackStyle(false);
    ApplyRights();
    UpdateLanguage();
    resize(900, 480);
    // In web mode the boxes stay blank until the menu arrives by polling. In store mode the lists
    // are filled now; OnAccountLoaded does not fill the months, so MonthStep is called for
    // whatever instrument the box shows, and does nothing when it is blank.
    if (webMode_) {
        SetBoxText(cboMarketCode, {});
    } else {
        OnAccountLoaded(0);
        MonthStep(cboInstrument->currentText().toStdString());
    }
}

TfrmOptPrice::~TfrmOptPrice()
{
    // The callbacks of a running request capture this window, so the request is cancelled before
    // the members they use are destroyed. Outside web mode there is no request.
    if (request_)
        (void)request_->Cancel();
    table_.reset(); // releases its subscriptions before the grid goes
}

void TfrmOptPrice::ApplyColours()
{
    ApplyRights();
    table_->RefreshAll(false);
    tblOptPrice->viewport()->update();
}

void TfrmOptPrice::AccountLoaded()
{
    // A burst of account events reloads the table once, after it settles.
    if (!accountReloadWaiting_ || !accountReloadTimer_.IsDue()) {
        accountReloadWaiting_ = true;
        accountReloadTimer_.Start(kOptAccountReloadSeconds);
    }
}

// Looks up the product under the mouse and stores it in menuProduct_, which the menu's handlers
// read later. A negative position or a failed lookup leaves it empty, and the items that need a
// product are then disabled.
void TfrmOptPrice::PrepareTableMenu(int col, int row)
{
    menuProduct_.clear();
    if (col >= 0 && row >= 0 && table_->GetCellProduct(col, row, menuProduct_) != 0)
        menuProduct_.clear();
    for (QAction* item : {mnuPriceDepth, mnuPriceChart, mnuTickerChart, mnuPriceChartPro, mnuWebChart,
                          mnuInsertPrice, mnuProductDesc})
        item->setEnabled(!menuProduct_.empty());
}

// Shows or hides menu items and tools by the user's rights. It can be called repeatedly, on login
// and on changed display settings, because each call sets the visibility anew from the current
// state and keeps nothing from the one before.
void TfrmOptPrice::ApplyRights()
{
    // The single window's layout has no room for these windows.
    const bool windows = !SingleWindowModeOn();
    mnuPriceDepth->setVisible(windows);
    mnuInsertPrice->setVisible(windows);
    mnuPriceChart->setVisible(windows &&
                              (HasRight(Right::PriceCharts) || HasRight(Right::PriceChartsSecond)));
    mnuTickerChart->setVisible(mnuPriceChart->isVisible());
    mnuPriceChartPro->setVisible(windows && HasRight(Right::ProChart));
    mnuWebChart->setVisible(windows && HasRight(Right::WebChart));
    // The mode items of the context menu are not hidden with these buttons, so SetColumnMode tests
    // the same right itself.
    for (QPushButton* button : {btnPriceMode, btnOptParmMode, btnPosParmMode, btnEasyMode})
        button->setVisible(HasRight(Right::OptionTrading));
    btnQuoteReq->setVisible(HasRight(Right::QuoteRequest));
    btnQuoteQuest->setVisible(HasRight(Right::DirectQuoteRequest));
    txtInputUL->setVisible(HasRight(Right::InputUnderlying));
    btnInputUL->setVisible(HasRight(Right::InputUnderlying));
}

// Composes the caption from the name, a lock mark (" * " locked, " - " open), the series and the
// underlying's name and contract size. It has to be called after each change of one of these,
// since nothing updates the caption by itself.
void TfrmOptPrice::SetCaptionText()
{
    std::string caption = GetLangText(txt::DetailDezivaDevevo);
    caption += locked_ ? " * " : " - ";
    // The shown series, not the boxes: a user's new choice waits for Reload.
    caption += table_->Instrument();
    if (const std::string month = table_->MonthText(); !month.empty())
        caption += " " + month;
    const TProduct* ul = table_->Underlying().empty() ? nullptr : FindProduct(table_->Underlying().c_str());
    // The underlying's part follows on a later poll once it is in the store.
    captionPending_ = !table_->Underlying().empty() && ul == nullptr;
    if (ul != nullptr) {
        char text[200];
        // The precisions bound the two texts so that the line fits the buffer. %.15g writes whole
        // sizes without a decimal part, so 50 appears as "50" and 1000000 is not turned into
        // exponent form.
        std::snprintf(text, sizeof text, "(%.40s) - %.100s %.15g ", ul->ProductName,
                      GetLangText(txt::Contract), static_cast<double>(ul->ContractSize));
        caption += text;
    }
    SetCaption(QString::fromStdString(caption));
}

// Locking keeps products sent by linked windows from replacing the series, through the test in
// SelectProduct; the boxes, the dialog and an explicit opening still work. The caption is rebuilt
// because it carries the lock mark.
void TfrmOptPrice::SetLocked(bool locked)
{
    locked_ = locked;
    mnuLock->setChecked(locked);
    btnLock->setChecked(!locked); // down while unlocked
    btnLock->setStyleSheet(locked ? QStringLiteral("color: rgb(0,153,227); font-weight: bold;") : QString());
    SetCaptionText();
}

// The style has to reach both the table, which supplies the colours of single cells, and the grid,
// which draws the background, lines and bands. Changing one alone would leave, for example, dark
// text on a black ground.
void TfrmOptPrice::SetBlackStyle(bool on)
{
    blackStyle_ = on;
    mnuSetBackColor->setChecked(on);
    table_->SetBlackStyle(on);
    tblOptPrice->SetColor(on ? qm::gui::clBlack : qm::gui::clWindow);
    tblOptPrice->SetGridLineColor(
        static_cast<qm::gui::TColor>(on ? OptRgb(26, 30, 26) : OptRgb(192, 192, 192)));
    tblOptPrice->SetBands(true, on ? qm::gui::clBlack : qm::gui::clWindow,
                          on ? static_cast<qm::gui::TColor>(OptRgb(20, 20, 20)) : qm::gui::clInfoBk);
    tblOptPrice->viewport()->update();
}

void TfrmOptPrice::AddProductToPriceLists()
{
    const std::string code = lblOptProdCode->text().toStdString();
    if (code.empty())
        return;
    // The underlying goes along as the second product, unless the chosen cell is the underlying
    // itself; then the second code is empty, so that the same product is not inserted twice.
    const std::string second = table_->Underlying() != code ? table_->Underlying() : std::string();
    const std::string text = code + ":" + GetLangText(txt::AddedToCustomOrMarketPrice);
    QueuePopupMsg(text.c_str(), GetLangText(txt::DetailDezivaDevevo));
    InsertProductIntoPriceLists(code.c_str(), second.c_str());
}

// Asks for a quote on the selected cell's product, either sent straight away or through the order
// form. A cell without a product does nothing, and neither does a form that could not be opened:
// the buttons stay usable. After a direct request the buttons rest even when sending failed, which
// is only logged.
void TfrmOptPrice::QuoteRequest(bool direct)
{
    const int col = tblOptPrice->Col(), row = tblOptPrice->Row();
    std::string code;
    if (table_->GetCellProduct(col, row, code) != 0)
        return;
    if (direct) {
        if (SendQuoteReq(code.c_str(), 1, 0) != 0)
            WriteLog("OPT quote request of %s not sent", code.c_str());
    } else if (OrderForms->OpenQuoteRequest(code.c_str()) != 0) {
        return;
    }
    btnQuoteReq->setEnabled(false);
    btnQuoteQuest->setEnabled(false);
    Timer1->start();
}

// --- Lists of the market-data store -------------------------------------------

void TfrmOptPrice::FillStoreMarkets()
{
    // The text is saved because clear drops the selection. SetBoxText puts it back, as an extra
    // item if the store does not list it, so PreselectMarket acts only when the box was blank
    // before.
    const QString kept = cboMarketCode->currentText();
    filling_ = true;
    cboMarketCode->clear();
    for (const std::string& market : OptStoreMarkets())
        cboMarketCode->addItem(QString::fromStdString(market));
    filling_ = false;
    DebugPrint("OPT: Load Market TradeClassList: %d", cboMarketCode->count());
    SetBoxText(cboMarketCode, kept);
    PreselectMarket();
}

void TfrmOptPrice::FillStoreInstruments()
{
    // Keeps the chosen instrument across the refill even when the new list lacks it. Callers that
    // want a blank box, such as MarketChanged, must therefore empty it before calling.
    const QString kept = cboInstrument->currentText();
    filling_ = true;
    cboInstrument->clear();
    const std::string market = cboMarketCode->currentText().toStdString();
    if (!market.empty())
        for (const std::string& code : OptStoreInstruments(market))
            cboInstrument->addItem(QString::fromStdString(code));
    filling_ = false;
    DebugPrint("Non Web OPT : InstList Count[i]: %d", cboInstrument->count());
    SetBoxText(cboInstrument, kept);
}

// Fills the month box for an instrument from the store, or in web mode merely asks for its
// products, as the months then come from the menu. With NewPriceTree the products may still be on
// their way: the box then shows the loading mark, and TradeClassLoaded or PriceReadyUpdate calls
// this method again to fill it.
void TfrmOptPrice::MonthStep(const std::string& instrument)
{
    const std::string code = instrument.substr(0, kCodeSize);
    if (code.empty())
        return;
    if (webMode_) {
        // The options must reach the store for the price table.
        if (MachineOptions.NewPriceTree)
            (void)RequestTradeClassProducts(code.c_str());
        return;
    }
    const QString kept = cboMonth->currentText();
    if (MachineOptions.NewPriceTree && !RequestTradeClassProducts(code.c_str())) {
        filling_ = true;
        cboMonth->clear();
        filling_ = false;
        SetBoxText(cboMonth, QString::fromStdString(GetLangText(txt::LoadingMark)));
        return;
    }
    filling_ = true;
    cboMonth->clear();
    for (const std::string& month : OptStoreMonths(code, BusinessDateInt(), true))
        cboMonth->addItem(QString::fromStdString(month));
    filling_ = false;
    // Here, unlike in the instrument box, a text that is not in the new list is dropped. This
    // removes the loading mark left by an earlier call, and a month that the store no longer
    // offers.
    SetBoxText(cboMonth, cboMonth->findText(kept) >= 0 ? kept : QString());
}

// Puts a series into the boxes from left to right, because each list depends on the box before it:
// FillStoreInstruments reads the market, and MonthStep rebuilds the months. The month is set last,
// since MonthStep would drop one that is not listed yet. If the store knows no market for the
// instrument, the market box stays as it was.
void TfrmOptPrice::PutStoreSeries(const std::string& instrument, const std::string& month)
{
    const std::string market = OptStoreMarketOf(instrument);
    if (!market.empty())
        SetBoxText(cboMarketCode, QString::fromStdString(market));
    FillStoreInstruments();
    SetBoxText(cboInstrument, QString::fromStdString(instrument));
    MonthStep(instrument);
    SetBoxText(cboMonth, QString::fromStdString(month));
}

// Takes the series from the boxes and shows it in the table; the dialog, linked windows and
// restored settings all end here after writing the boxes. A blank instrument leaves the shown
// series alone.
void TfrmOptPrice::ShowBoxSeries()
{
    const std::string code = TOptMenu::CodeOfItem(cboInstrument->currentText().toStdString()).substr(0, 16);
    const std::string month = cboMonth->currentText().toStdString();
    int year = 0, mon = 0, day = 0;
    // The fields are cut by position: "2024/06/28" gives 2024, 6 and 28, while "2024/06" has 7
    // characters and leaves the day at 0. A blank box gives zeros throughout, and a text without
    // digits in these places does too, because atoi returns 0 for it.
    if (month.size() >= 7) {
        year = std::atoi(month.substr(0, 4).c_str());
        mon = std::atoi(month.substr(5, 2).c_str());
        if (month.size() > 9)
            day = std::atoi(month.substr(8, 2).c_str());
    }
    if (code.empty())
        return;
    table_->SetRates(0, 0);
    table_->SetSeries(code.c_str(), year, mon, day);
    AutoSize();
    SetCaptionText();
}

void TfrmOptPrice::SelectSeriesFromDialog()
{
    TfrmOptPriceSel* dialog = TfrmOptPriceSel::Instance();
    // The dialog starts from the series in the table, not from the boxes, which may hold a choice
    // that was never shown. A result other than 0 leaves everything unchanged.
    std::string instrument = table_->Instrument(), month = table_->MonthText();
    if (dialog == nullptr || dialog->SelectSeries(instrument, month) != 0)
        return;
    ShowChosenSeries(instrument, month);
}

// Writes the series into the boxes first, because ShowBoxSeries reads it back from there. Only
// store mode needs PutStoreSeries, whose dependent lists must be refilled on the way.
void TfrmOptPrice::ShowChosenSeries(const std::string& instrument, const std::string& month)
{
    char text[160];
    std::snprintf(text, sizeof text, "%.*s %.100s", 16, instrument.c_str(), month.c_str());
    txtOptSeries->setText(QString::fromStdString(text));
    if (webMode_) {
        SetBoxText(cboInstrument, QString::fromStdString(instrument));
        SetBoxText(cboMonth, QString::fromStdString(month));
    } else {
        PutStoreSeries(instrument, month);
    }
    ShowBoxSeries();
}

// Empties the table and both labels after a box has changed, so that prices of the former series
// do not stand beside a new choice. With the code label empty, AddProductToPriceLists has nothing
// to add.
void TfrmOptPrice::ClearSeries()
{
    table_->SetSeries("", 0, 0, 0);
    lblDetail->clear();
    lblOptProdCode->clear();
    SetCaptionText();
}

void TfrmOptPrice::OpenOptPrice(const std::string& product)
{
    SelectProduct(product, false, true);
}

// Switches the window to the series of a product given by another window or an opener. It ignores
// the call during its own hand-over, even with force, and while locked without force. Products
// that are unknown, have no expiry month or belong to no market of the store are ignored too, as
// are non-options when optionsOnly is set.
void TfrmOptPrice::SelectProduct(const std::string& product, bool optionsOnly, bool force)
{
    if (handingOver_ || (locked_ && !force))
        return;
    const TProduct* p = FindProduct(product.c_str());
    if (p == nullptr || (optionsOnly && !IsOptionType(p->ProductType)) || p->ExpiryMonth <= 0)
        return;
    const std::string instrument = qm::CodeText(p->InstrumentCode);
    const std::string market = OptStoreMarketOf(instrument);
    if (market.empty())
        return; // not a trade class of the store
    const std::string month = OptMonthText(p->ExpiryMonth);
    const bool sameInstrument =
        TOptMenu::CodeOfItem(cboInstrument->currentText().toStdString()) == instrument;
    // The comparison is with the boxes rather than the table, so a series already chosen there is
    // not loaded a second time.
    if (sameInstrument && cboMonth->currentText() == QString::fromStdString(month))
        return;
    if (webMode_) {
        // The series list of another instrument or month is asked again.
        const auto listed = std::find_if(menu_.markets.begin(), menu_.markets.end(),
                                         [&](const TOptMarketListData& m) { return m.marketCode == market; });
        if (listed != menu_.markets.end())
            SetBoxText(cboMarketCode, QString::fromStdString(ItemText(listed->marketCode, listed->names)));
        // The instrument list can stay when only the month differs. Months and series are dropped
        // in either case, and their loaded marks with them, because CascadeStep asks for a list
        // only while it is both empty and unmarked.
        if (!sameInstrument) {
            menu_.instruments.clear();
            menu_.instrumentsLoaded = false;
        }
        menu_.months.clear();
        menu_.series.clear();
        menu_.monthsLoaded = menu_.seriesLoaded = false;
        table_->SetWebUnderlying("");
        // Lets OnAccountLoaded at the end start the cascade. The instrument and month set here
        // remain in their boxes, as single items if need be, so the cascade finds both filled and
        // goes straight to requesting the series.
        autoAdvance_ = true;
        SetBoxText(cboInstrument, QString::fromStdString(instrument));
        SetBoxText(cboMonth, QString::fromStdString(month));
    } else {
        PutStoreSeries(instrument, month);
    }
    ShowBoxSeries();
    OnAccountLoaded(0);
}

// Changes the set of columns and brings the buttons, menu marks, strike column and widths into
// line with it. Modes other than the price mode need the trading right; without it the call leaves
// the current mode in place.
void TfrmOptPrice::SetColumnMode(int mode)
{
    if (mode != kOptModePrice && !HasRight(Right::OptionTrading))
        return;
    table_->SetColumnMode(mode);
    const std::pair<QPushButton*, int> buttons[] = {{btnPriceMode, kOptModePrice},
                                                    {btnOptParmMode, kOptModeOptParm},
                                                    {btnPosParmMode, kOptModePosParm},
                                                    {btnEasyMode, kOptModeSimple}};
    // The buttons are independent check buttons, so each one is set here: the chosen one down, the
    // others up. This also corrects the state that the click itself has already flipped.
    for (const auto& [button, itsMode] : buttons) {
        button->setChecked(itsMode == mode);
        button->setStyleSheet(itsMode == mode ? QStringLiteral("color: rgb(0,153,227); font-weight: bold;")
                                              : QString());
    }
    const std::pair<QAction*, int> items[] = {{mnu1Button, kOptModePrice},
                                              {mnu2Button, kOptModeOptParm},
                                              {mnu3Button, kOptModePosParm},
                                              {mnu0Button, kOptModeSimple}};
    for (const auto& [item, itsMode] : items)
        item->setChecked(itsMode == mode);
    cells_->strikeColumn = table_->ColumnOf(ocStrike);
    AutoSize();
}

// Enters the user's price for the underlying directly into its product record, with the decimals
// of that product, and then recalculates and redraws the options. An empty field enters 0, while a
// text that does not parse changes nothing. There must be a shown series whose underlying is in
// the store.
void TfrmOptPrice::InputUnderlying()
{
    TProduct* ul = FindProduct(table_->Underlying().c_str());
    if (ul == nullptr)
        return;
    const std::string text = txtInputUL->text().trimmed().toStdString();
    bool valid = true;
    const int32_t price = text.empty() ? 0 : ParsePriceText(text, ul->Decimals, &valid);
    if (!valid)
        return;
    ul->RefPrice = price;
    UpdateOptionUnderlyingPrices(true);
    table_->RefreshAll(true);
}

// Merges the heading cells left and right of the strike column and the underlying's summary cells.
// Earlier merges are undone first from merged_, because a new column mode moves the places where
// they began.
void TfrmOptPrice::MergeHeaders()
{
    for (const auto& [col, row] : merged_)
        tblOptPrice->SplitCells(col, row);
    merged_.clear();
    const auto merge = [this](int col, int row, int cols) {
        // A column missing in the current mode is -1, which makes either the start negative or the
        // count too small, so such a merge is skipped without a test at each call.
        if (col < 0 || cols < 2)
            return;
        tblOptPrice->MergeCells(col, row, cols, 1);
        merged_.emplace_back(col, row);
    };
    const int strike = table_->ColumnOf(ocStrike);
    // With the strike in column 5 of 11, the first merge covers columns 0 to 4 and the second 11 -
    // 5 - 1 = 5 columns, 6 to 10.
    merge(0, 0, strike);
    merge(strike + 1, 0, tblOptPrice->ColCount() - strike - 1);
    const int summary = table_->ColumnOf(ocPutBidQty);
    const int summaryEnd =
        table_->ColumnOf(table_->GetColumnMode() == kOptModeSimple ? ocPutAskQty : ocPutLast);
    merge(summary, kOptUnderlyingRow, summaryEnd - summary + 1);
}

// The merging runs even when automatic widths are switched off, because it depends on the columns
// and not on their widths. Callers therefore use this method after every change of columns.
void TfrmOptPrice::AutoSize()
{
    MergeHeaders();
    if (!mnuAutoSizeCol->isChecked())
        return;
    tblOptPrice->AutoSizeColumns(true, kOptColumnPadding);
    // The summary spans several columns: its first one is sized by the rest
    // of its cells alone.
    const int col = table_->ColumnOf(ocPutBidQty);
    // Measures the column from row 1 on without the underlying's row; the last argument marks
    // heading rows, which are measured as such. The padding counts on both sides: a text 40 wide
    // gives a column of 40 + 2 * 8 = 56.
    int width = 0;
    for (int row = 1; row < tblOptPrice->RowCount(); ++row)
        if (row != kOptUnderlyingRow)
            width = std::max(width, tblOptPrice->TextWidth(tblOptPrice->Cell(col, row), row < kOptFixedRows));
    tblOptPrice->SetColWidth(col, width + 2 * kOptColumnPadding);
}

// Uses the table's instrument rather than the box's, since it is the shown series that waits for
// its products, and refreshes the month list before the table reloads.
void TfrmOptPrice::PriceReadyUpdate()
{
    MonthStep(table_->Instrument());
    table_->Reload();
    DebugPrint("Opt PriceReadyUpdate, Reload");
}

// Replaces the loading mark once the products of the chosen trade class have arrived. Other
// classes are ignored, because the month list belongs to the instrument in the box alone; web mode
// takes its months from the menu.
void TfrmOptPrice::TradeClassLoaded(const std::string& tradeClass)
{
    const std::string instrument = cboInstrument->currentText().toStdString().substr(0, kCodeSize);
    if (!webMode_ && !tradeClass.empty() && instrument == tradeClass)
        MonthStep(instrument);
}

// The window's regular pulse. In web mode it first collects request results and starts at most one
// waiting load, then the table takes in positions and prices, then due timers are served, and
// finally freshly loaded menu lists go into the boxes. A poll that started a load leaves the lists
// to the next one.
void TfrmOptPrice::PollDataChg()
{
    bool webStep = false;
    if (webMode_) {
        (void)request_->Deliver();
        const bool settled = !ServiceAddress().empty();
        // A restored series comes before the menu, so that the saved prices appear first. If its
        // request is still running on the next poll, LoadOptionsMenu waits instead of cancelling
        // it, and menuNeeded_ stays set until the menu gets its turn.
        if (seriesPending_ && settled) {
            seriesPending_ = false;
            RequestOptionsProduct(pendingInstrument_, pendingMonth_);
            webStep = true;
        } else if (menuNeeded_ && settled) {
            LoadOptionsMenu();
            webStep = true;
        }
        // The button follows confirmEnabled_ on every poll, so code that enables or disables
        // Reload has to set the field; a change to the button alone would last only until the next
        // poll.
        btnConfirm->setEnabled(confirmEnabled_);
    }
    table_->PollPositions();
    table_->MarkPriceChanges();
    table_->PollPriceChanges();
    table_->PollAtTheMoney();
    if (autoSizeTimer_.CheckDue())
        AutoSize();
    if (captionPending_)
        SetCaptionText();
    if (accountReloadWaiting_ && accountReloadTimer_.IsDue()) {
        accountReloadWaiting_ = false;
        table_->Reload();
    }
    if (!webMode_ || webStep)
        return;
    const QString loading = QString::fromStdString(GetLangText(txt::LoadingMark));
    // Removes the loading mark before a refill. The instrument and month refills carry the current
    // text over even when it is not in the list, and would otherwise add the mark back as a
    // choice.
    const auto blankLoading = [&](QComboBox* box) {
        if (box->currentText() == loading)
            SetBoxText(box, {});
    };
    // Each flag is lowered before its handler runs. The handler may load the next list and raise a
    // flag again, and lowering it afterwards would lose that signal.
    if (menu_.marketsLoaded) {
        menu_.marketsLoaded = false;
        blankLoading(cboMarketCode);
        if (!menu_.markets.empty())
            OnAccountLoaded(1);
    }
    if (menu_.instrumentsReload) {
        menu_.instrumentsReload = false;
        blankLoading(cboInstrument);
        OnAccountLoaded(2);
    }
    if (menu_.monthsReload) {
        menu_.monthsReload = false;
        blankLoading(cboMonth);
        OnAccountLoaded(3);
    }
}

// Sets the texts of the controls in the current language. The column headings belong to the table,
// so the columns are rebuilt and redrawn, and only then fitted, because the new texts have other
// widths.
void TfrmOptPrice::UpdateLanguage()
{
    btnConfirm->setText(QString::fromStdString(GetLangText(txt::OptReload)));
    btnSelectSeries->setText(QString::fromStdString(GetLangText(txt::OptSelect)));
    pnlLoading->setText(QString::fromStdString(GetLangText(txt::Loading)));
    chkATM->setText(QString::fromStdString(GetLangText(txt::OptAtTheMoney)));
    chkEnterOrder->setText(QString::fromStdString(GetLangText(txt::PriceEnterOrder)));
    btnQuoteReq->setText(QString::fromStdString(GetLangText(txt::QuoteRequest)));
    btnInputUL->setText(QString::fromStdString(GetLangText(txt::InputUnderlying)));
    btnLock->setText(QString::fromStdString(GetLangText(txt::LockId)));
    mnuLock->setText(QString::fromStdString(GetLangText(txt::LockId)));
    mnuSetBackColor->setText(QString::fromStdString(GetLangText(txt::BlackStyle)));
    mnuAutoSizeCol->setText(QString::fromStdString(GetLangText(txt::AutoSizeColumn)));
    mnuInsertPrice->setText(QString::fromStdString(GetLangText(txt::AddToMarketPrice)));
    mnuUpdateOptParam->setText(QString::fromStdString(GetLangText(txt::UpdateOptionParameters)));
    mnuProductDesc->setText(QString::fromStdString(GetLangText(txt::ProductInformation)));
    const std::pair<QAction*, TextId> items[] = {
        {mnuPriceDepth, txt::OptPriceDepth},   {mnuPriceChart, txt::OptIntradayChart},
        {mnuTickerChart, txt::OptTickerChart}, {mnuPriceChartPro, txt::OptChartAnalysisPro},
        {mnuWebChart, txt::OptWebChart},       {mnuWindowMode->menuAction(), txt::WindowMode},
        {mnuEButton, txt::OptOrderMode},       {mnu0Button, txt::SimpleMode},
        {mnu1Button, txt::OptBasicMode},       {mnu2Button, txt::AdvanceMode},
        {mnu3Button, txt::MasterMode}};
    for (const auto& [item, id] : items)
        item->setText(QString::fromStdString(GetLangText(id)));
    table_->BuildColumns();
    table_->RefreshAll(false);
    AutoSize();
    SetCaptionText();
}

// --- Web mode ---------------------------------------------------------------------

std::string TfrmOptPrice::ServiceAddress()
{
    // A menu address in the profile takes precedence as soon as it is marked present. An empty
    // result makes PollDataChg hold back the menu and the restored series until an address is
    // there.
    return ProfileLinks.optionMenuPresent ? ProfileLinks.optionMenu : CloudState.webApiBase;
}

std::string TfrmOptPrice::CachePath() const
{
    return TOptMenu::CacheFileName(GetDataFolder(), LoginSystemId);
}

// Selects a text in a box without waking the user's handlers: setCurrentIndex does not emit
// activated, to which those handlers are connected. An empty text clears the selection but leaves
// the items in place.
void TfrmOptPrice::SetBoxText(QComboBox* box, const QString& text)
{
    filling_ = true;
    const int index = text.isEmpty() ? -1 : box->findText(text);
    if (index >= 0 || text.isEmpty()) {
        box->setCurrentIndex(index);
    } else {
        // A text that is no item yet (a restored series, "<LOADING...>"):
        // kept as a lone item until the list arrives.
        box->addItem(text);
        box->setCurrentIndex(box->count() - 1);
    }
    filling_ = false;
}

// Builds the text of a market or instrument entry, the bare code or, in languages 1 and 2, the
// code followed by the name in brackets. TOptMenu::CodeOfItem takes the code out again, so code
// that compares a box with an instrument must go through it.
std::string TfrmOptPrice::ItemText(const std::string& code, const std::string (&names)[3]) const
{
    const int language = CurrentLanguage();
    char text[1200];
    if (language == 1 || language == 2)
        std::snprintf(text, sizeof text, "%.100s (%.1000s)", code.c_str(), names[language].c_str());
    else
        std::snprintf(text, sizeof text, "%.100s", code.c_str());
    return text;
}

// Gets the menu from the cache file if that is fresh and holds at least one market, and otherwise
// requests it. While another request is running it returns with menuNeeded_ still set, so a later
// poll tries again; once the request starts, the flag is lowered and a failure is handled by
// OnCurlError.
void TfrmOptPrice::LoadOptionsMenu()
{
    const std::string path = CachePath();
    if (TOptMenu::CacheFresh(path, std::time(nullptr)) && menu_.LoadMarkets(path) > 0) {
        menuNeeded_ = false;
        DebugPrint("Load Local Options Menu");
        WriteLog("Load Local Options Menu");
        return;
    }
    if (request_->Busy())
        return;
    menuNeeded_ = false;
    const std::string url =
        TOptMenu::MenuUrl(ServiceAddress(), LoginSession.userId, LoginSystemId, kAppId, kTerminalRelease);
    // The mark appears only in an empty box, so a market restored from the settings stays visible
    // while the menu loads.
    if (cboMarketCode->count() == 0)
        SetBoxText(cboMarketCode, QString::fromStdString(GetLangText(txt::LoadingMark)));
    DebugPrint("Load OPT Menu:%s", url.c_str());
    WriteLog("Load OPT Menu. REQ!");
    StartOptionsRequest(url);
}

// Gets the strikes of one series, from the series cache if they were loaded before and otherwise
// from the service. On a cache hit AfterSeriesParsed runs before this method returns, so callers
// must have set their state beforehand.
void TfrmOptPrice::RequestOptionsProduct(const std::string& instrument, const std::string& month)
{
    if (instrument.empty() || month.empty())
        return;
    const std::string cached = TOptMenu::CachedSeries(instrument, month);
    if (!cached.empty()) {
        if (menu_.ParseSeries(cached))
            AfterSeriesParsed();
        return;
    }
    StartOptionsRequest(TOptMenu::SeriesUrl(ServiceAddress(), instrument, month, CurrentLanguage(),
                                            LoginSession.userId, LoginSystemId, kAppId, kTerminalRelease));
}

// One request object serves both menu and series, so a running request is cancelled in favour of
// the new one. The address stays in request_->url, where OnCurlDone and OnCurlError look to tell
// the two kinds of answer apart.
void TfrmOptPrice::StartOptionsRequest(const std::string& url)
{
    DebugPrint("Opt URL:%s", url.c_str());
    confirmPlace_->setCurrentWidget(pnlLoading);
    if (request_->Busy())
        (void)request_->Cancel();
    request_->url = url;
    const int result =
        request_->Start({.done = [this](const char* body, size_t length) { OnCurlDone(body, length); },
                         .error = [this](int code, long responseCode) { OnCurlError(code, responseCode); }});
    if (result != 0)
        WriteLog("Opt Markets: Query Connection Error");
}

void TfrmOptPrice::OnCurlDone(const char* body, size_t length)
{
    confirmPlace_->setCurrentWidget(btnConfirm);
    if (length == 0)
        return;
    // The body comes with its length, so the copy takes exactly that many characters and does not
    // rely on a closing zero.
    const std::string text(body, length);
    if (request_->url.find("optionsMenu") != std::string::npos) {
        // The menu is written to the cache file and then read back from there, so fresh and cached
        // menus pass through the same loader. If writing fails, that is logged and the loader gets
        // whatever the path still holds. The cached series belonged to the former menu and are
        // discarded.
        const std::string path = CachePath();
        const std::string name = TOptMenu::SafeComponent(LoginSystemId) + "_options_json";
        if (path.empty() || SaveTextFile(name.c_str(), text.c_str(), 1) != 0)
            WriteLog("Opt Markets: menu cache not written");
        TOptMenu::EraseSeriesCache();
        (void)menu_.LoadMarkets(path);
    } else if (request_->url.find("optionsProduct") != std::string::npos) {
        if (menu_.ParseSeries(text))
            AfterSeriesParsed();
    }
}

// Restores the Reload button and, for a failed menu, falls back to the cached file whatever its
// age, where LoadOptionsMenu insists on a fresh one. A cancelled request ends early, as it was
// given up on purpose. A failed series is only logged.
void TfrmOptPrice::OnCurlError(int code, long responseCode)
{
    WriteLog("Opt Markets: curl Opt Error (errCode=%d, responseCode=%ld) !", code, responseCode);
    confirmPlace_->setCurrentWidget(btnConfirm);
    // An untrusted service is never asked again without verification: the
    // menu falls back to the cache like any other failure.
    if (code == qm::kCurlAborted)
        return;
    if (request_->url.find("optionsMenu") != std::string::npos) {
        DebugPrint("Options Menu Loading Error : %d", code);
        (void)menu_.LoadMarkets(CachePath());
    }
}

// Puts a newly parsed series into the table. The underlying is set before the reload, which works
// with it, and confirmEnabled_ is set together with the button so that the next poll does not
// disable it again.
void TfrmOptPrice::AfterSeriesParsed()
{
    table_->SetWebUnderlying(menu_.underlying);
    confirmEnabled_ = true;
    btnConfirm->setEnabled(true);
    table_->Reload();
    AutoSize();
    SetCaptionText();
}

// Offers the menu's markets in which InstList has at least one instrument; the inner loop stops at
// the first match, and without InstList the box stays empty. A former choice returns only if it is
// still listed, which also removes a loading mark, and otherwise PreselectMarket picks one.
void TfrmOptPrice::FillWebMarkets()
{
    const QString kept = cboMarketCode->currentText();
    filling_ = true;
    cboMarketCode->clear();
    for (const TOptMarketListData& market : menu_.markets) {
        bool traded = false;
        for (int32_t i = 0; InstList != nullptr && i < InstList->Count() && !traded; ++i)
            traded = qm::CodeText(InstList->At(i)->MarketCode) == market.marketCode;
        if (traded)
            cboMarketCode->addItem(QString::fromStdString(ItemText(market.marketCode, market.names)));
    }
    filling_ = false;
    DebugPrint("OPT: Load Market: %d", cboMarketCode->count());
    SetBoxText(cboMarketCode, cboMarketCode->findText(kept) >= 0 ? kept : QString());
    PreselectMarket();
}

// Chooses a starting market when the box has entries but no selection. The first entry in list
// order that contains one of the three codes wins; contains is used because web entries carry a
// name after the code. With no match the box stays blank and no instruments are loaded.
void TfrmOptPrice::PreselectMarket()
{
    if (cboMarketCode->currentIndex() >= 0 || cboMarketCode->count() == 0)
        return;
    for (int i = 0; i < cboMarketCode->count(); ++i) {
        const QString item = cboMarketCode->itemText(i);
        if (item.contains(QLatin1String("HKIF")) || item.contains(QLatin1String("HKSF")) ||
            item.contains(QLatin1String("HKSO"))) {
            SetBoxText(cboMarketCode, item);
            break;
        }
    }
    if (cboMarketCode->currentIndex() >= 0)
        MarketChanged(false);
}

// Offers the menu's instruments that InstList holds as well, and none while no market is chosen.
// The former text is put back even if it is not listed, so a restored instrument survives until
// its list has loaded.
void TfrmOptPrice::FillWebInstruments()
{
    const QString kept = cboInstrument->currentText();
    filling_ = true;
    cboInstrument->clear();
    if (!cboMarketCode->currentText().isEmpty()) {
        for (const TOptInstListData& inst : menu_.instruments) {
            char key[kCodeSize];
            qm::CopyCode(key, inst.instmntCode.c_str());
            if (InstList != nullptr && InstList->FindRecord(key) != nullptr)
                cboInstrument->addItem(QString::fromStdString(ItemText(inst.instmntCode, inst.names)));
        }
    }
    filling_ = false;
    DebugPrint("Web OPT : InstList Count[%d]: %d", cboMarketCode->currentIndex(), cboInstrument->count());
    SetBoxText(cboInstrument, kept);
}

void TfrmOptPrice::FillWebMonths()
{
    const QString kept = cboMonth->currentText();
    filling_ = true;
    cboMonth->clear();
    for (std::string month : menu_.months) {
        // The menu writes months with dashes, the rest of the window with slashes: "2024-06"
        // becomes "2024/06". Without this the kept month would not be found and would be added a
        // second time in the other form.
        std::replace(month.begin(), month.end(), '-', '/');
        cboMonth->addItem(QString::fromStdString(month));
    }
    filling_ = false;
    SetBoxText(cboMonth, kept);
}

// Loads the instruments of the chosen market. In store mode the series is cleared whoever made the
// change. In web mode a change by the program, made while restoring or cascading, keeps the
// instrument and the shown series; a change by the user clears both and disables Reload until a
// new series has arrived.
void TfrmOptPrice::MarketChanged(bool user)
{
    if (!webMode_) {
        SetBoxText(cboInstrument, {});
        FillStoreInstruments();
        ClearSeries();
        DebugPrint("Opt :NonWebOpt");
        return;
    }
    if (user) {
        SetBoxText(cboInstrument, {});
        confirmEnabled_ = false;
    }
    menu_.LoadInstruments(CachePath(), cboMarketCode->currentText().toStdString());
    FillWebInstruments();
    if (user)
        ClearSeries();
    DebugPrint("OPT : WebOption");
}

// Loads the months of the chosen instrument, from the store or from the menu's product dates. The
// user flag has the same meaning as in MarketChanged. In web mode MonthStep merely requests the
// products, so FillWebMonths is needed to fill the box.
void TfrmOptPrice::InstrumentChanged(bool user)
{
    if (!webMode_) {
        const std::string code = cboInstrument->currentText().toStdString().substr(0, kCodeSize);
        SetBoxText(cboMonth, {});
        ClearTradeClassLoaded(code.c_str());
        MonthStep(code);
        ClearSeries();
        return;
    }
    if (user) {
        confirmEnabled_ = false;
        SetBoxText(cboMonth, {});
    }
    const std::string code = TOptMenu::CodeOfItem(cboInstrument->currentText().toStdString());
    ClearTradeClassLoaded(code.c_str());
    menu_.LoadProductDates(code, BusinessDateInt());
    MonthStep(code);
    FillWebMonths();
    if (user)
        ClearSeries();
}

// In store mode a new month just clears the table, and the user shows the series with Reload. In
// web mode its strikes are requested at once, and Reload becomes available when they are there.
void TfrmOptPrice::MonthChanged(bool user)
{
    if (!webMode_) {
        ClearSeries();
        return;
    }
    // Lowered before the request, not after it: with a cached series AfterSeriesParsed runs inside
    // the call and raises the flag, which a later line would undo.
    confirmEnabled_ = false;
    RequestOptionsProduct(cboInstrument->currentText().toStdString(), cboMonth->currentText().toStdString());
    if (user)
        ClearSeries();
}

// Refills the lists from a given level down: 0 and 1 start at the markets, 2 at the instruments,
// and 3 does the months alone. Store mode ignores the level and leaves the months to MonthStep. In
// web mode the refill ends with a cascade step while autoAdvance_ is set.
void TfrmOptPrice::OnAccountLoaded(int level)
{
    if (!webMode_) {
        FillStoreMarkets();
        FillStoreInstruments();
        return;
    }
    if (level <= 1)
        FillWebMarkets();
    if (level <= 2)
        FillWebInstruments();
    FillWebMonths();
    if (autoAdvance_)
        CascadeStep();
}

// Takes one step towards a complete series: it loads the first list that is empty and not yet
// marked as loaded. The result comes back through the flags read in PollDataChg, which leads here
// again for the next step. The loaded marks keep a list that is truly empty from being requested
// without end. Once there are strikes and a month, the cascade switches itself off.
void TfrmOptPrice::CascadeStep()
{
    if (cboMarketCode->count() > 0 && cboInstrument->count() == 0 && !menu_.instrumentsLoaded)
        MarketChanged(false);
    else if (cboInstrument->count() > 0 && cboMonth->count() == 0 && !menu_.monthsLoaded)
        InstrumentChanged(false);
    else if (cboMonth->count() > 0 && menu_.series.empty() && !menu_.seriesLoaded)
        MonthChanged(false);
    else if (!menu_.series.empty() && cboMonth->count() > 0)
        autoAdvance_ = false;
}

// --- Settings -------------------------------------------------------------------

void TfrmOptPrice::SaveSettings(TRegIniFile& file, std::string_view section)
{
    SaveFormBounds(*this, file, section);
    file.WriteInteger(section, "OptBackColor", blackStyle_ ? 1 : 0);
    if (!webMode_) {
        // The boxes name the series' market, so that a restore finds it.
        const std::string market = OptStoreMarketOf(table_->Instrument());
        if (!market.empty())
            SetBoxText(cboMarketCode, QString::fromStdString(market));
    }
    file.WriteString(section, "OptULCode", table_->WebUnderlying());
    file.WriteString(section, "MarketCode", cboMarketCode->currentText().toStdString());
    file.WriteString(section, "InstCode", cboInstrument->currentText().toStdString());
    const std::string month = cboMonth->currentText().toStdString();
    // Splits the month text as ShowBoxSeries does: "2024/06/28" is stored as 2024, 6 and 28,
    // "2024/06" with day 0, and a blank box as three zeros, which LoadSettings takes as no month.
    file.WriteInteger(section, "Year", month.size() >= 7 ? std::atoi(month.substr(0, 4).c_str()) : 0);
    file.WriteInteger(section, "Month", month.size() >= 7 ? std::atoi(month.substr(5, 2).c_str()) : 0);
    file.WriteInteger(section, "Day", month.size() > 9 ? std::atoi(month.substr(8, 2).c_str()) : 0);
    file.WriteInteger(section, "ColumnMode", table_->GetColumnMode());
    file.WriteBool(section, "EnterOrderMode", chkEnterOrder->isChecked());
    file.WriteBool(section, "ShowAtTheMoney", chkATM->isChecked());
    const std::string widths = std::string(section) + "\\OptionMasterTable";
    file.WriteInteger(widths, "Count", tblOptPrice->ColCount());
    for (int col = 0; col < tblOptPrice->ColCount(); ++col)
        file.WriteInteger(widths, "ColWidth" + std::to_string(col), tblOptPrice->ColWidth(col));
    file.WriteBool(section, "AutoSizeColumn", mnuAutoSizeCol->isChecked());
    file.WriteBool(section, "OptIsLock", locked_);
}

void TfrmOptPrice::LoadSettings(TRegIniFile& file, std::string_view section)
{
    // Restored first, because showing the series below already calls AutoSize, which reads this
    // mark.
    mnuAutoSizeCol->setChecked(file.ReadBool(section, "AutoSizeColumn", true));
    const std::string market = file.ReadString(section, "MarketCode", "");
    const std::string instrument = file.ReadString(section, "InstCode", "");
    const int year = file.ReadInteger(section, "Year", 0);
    const int month = file.ReadInteger(section, "Month", 0);
    const int day = file.ReadInteger(section, "Day", 0);
    // The toggled handler would pass true as the second argument of SetAtTheMoneyMode. The signal
    // is held back so that the restore can make the call itself with false, before the series is
    // set.
    chkATM->blockSignals(true);
    chkATM->setChecked(file.ReadBool(section, "ShowAtTheMoney", true));
    chkATM->blockSignals(false);
    table_->SetAtTheMoneyMode(chkATM->isChecked(), false);
    table_->SetWebUnderlying(file.ReadString(section, "OptULCode", ""));
    // Rebuilds the yyyymmdd number for OptMonthText: 2024, 6 and 28 give 20240000 + 600 + 28 =
    // 20240628. A day of 0 leads to the monthly form, and a year of 0 to a blank month box.
    const int32_t monthValue = year * 10000 + month * 100 + day;
    if (webMode_) {
        SetBoxText(cboMarketCode, QString::fromStdString(market));
        SetBoxText(cboInstrument, QString::fromStdString(instrument));
        SetBoxText(cboMonth, year != 0 ? QString::fromStdString(OptMonthText(monthValue)) : QString());
        // The series is remembered and not requested here, since the service address may still be
        // missing; PollDataChg sends the request later. It needs both an instrument and a month.
        // autoAdvance_ lets the cascade supply what is missing once the menu has loaded.
        pendingInstrument_ = instrument;
        pendingMonth_ = cboMonth->currentText().toStdString();
        seriesPending_ = !instrument.empty() && !pendingMonth_.empty();
        autoAdvance_ = true;
        ShowBoxSeries();
    } else {
        SetBoxText(cboMarketCode, QString::fromStdString(market));
        PutStoreSeries(instrument.substr(0, kCodeSize), year != 0 ? OptMonthText(monthValue) : std::string());
        ShowBoxSeries();
    }
    // Without the trading right the price mode is asked for explicitly, because SetColumnMode
    // refuses the others and would leave the window in whatever mode it had.
    SetColumnMode(HasRight(Right::OptionTrading) ? file.ReadInteger(section, "ColumnMode", kOptModePrice)
                                                 : kOptModePrice);
    // Signals are not blocked here: the toggled handler carries a changed value on to the table
    // and the menu mark.
    chkEnterOrder->setChecked(file.ReadBool(section, "EnterOrderMode", false));
    LoadFormBounds(*this, file, section);
    SetBlackStyle(file.ReadInteger(section, "OptBackColor", 0) != 0);
    // A desktop without this entry keeps the present lock state instead of falling back to a fixed
    // one.
    SetLocked(file.ReadBool(section, "OptIsLock", locked_));
}
