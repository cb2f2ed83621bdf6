/*
 * Runs the spread order entry window: a pair list, an input panel and grids of working and
 * completed orders. A pair chosen in the list goes through SelectPair into pair_, whose two codes
 * decide which prices are subscribed; a code is released before another replaces it. RefreshAll,
 * run on the data-change poll, updates tables, differences and profit from pair_. The box texts
 * travel together as one TArbEntryBoxes to the checks, the order call and the desktop file. The
 * constructor makes the widgets and tables, and Setup then fills them.
 */
#include "ctp/ui/Ctparborder.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>

#include "base/registry/Reginifile.h"
#include "core/Commonio.h"
#include "core/Desktopprop.h"
#include "core/Regini.h"
#include "core/Textids.h"
#include "ctp/Ctparbengine.h"
#include "ctp/Ctparblegs.h"
#include "ctp/Ctparbpairs.h"
#include "ctp/Ctparbtbl.h"
#include "ctp/Ctplookup.h"
#include "ctp/Ctpscriptfuncs.h"
#include "ctp/Ctpstore.h"
#include "ctp/Ctpsubscribe.h"
#include "ctp/Ctptratime.h"
#include "ctp/ui/Ctparborderbox.h"
#include "ctp/ui/Ctparbshared.h"
#include "ctp/ui/Ctpgridcontrol.h"
#include "ctp/ui/Ctpsteps.h"
#include "ctp/ui/Ctptratimebox.h"
#include "links/Clientacc.h"
#include "links/Pricedata.h"
#include "links/Pricewatch.h"
#include "links/Valuetext.h"
#include "platform/gui/Captionbtns.h"
#include "platform/gui/Controls.h"
#include "platform/gui/Convert.h"
#include "platform/gui/Formplace.h"
#include "platform/gui/Grid.h"
#include "platform/gui/Hintgate.h"
#include "platform/gui/Registry.h"
#include "shell/ui/Desktopanswers.h"
#include "shell/ui/Fanoutevents.h"
#include "shell/ui/Windowfactory.h"

using namespace qm::wm;
using qm::gui::FromUtf8;
using qm::gui::LangText;

namespace {

constexpr const char* kDefaultBreakText = "1000";

// The set-up hook gets a plain Form. The cast holds because Register passes this function for
// TfrmCtpArbOrderEntry alone.
void SetUpArbOrderEntry(qm::gui::Form& form)
{
    static_cast<TfrmCtpArbOrderEntry&>(form).Setup();
}

std::string BoxText(const QLineEdit* box)
{
    return box->text().toStdString();
}

std::string DiffText(double value, int32_t decimals)
{
    return FormatByDecimals(value, decimals);
}

// "<caption> (<value>)" of a market button.
QString MarketButtonText(TextId caption, double value, int32_t decimals)
{
    // At most 50 caption bytes, 30 figure bytes, three for the blank and brackets and the closing
    // zero make 84, within the 96.
    char text[96];
    std::snprintf(text, sizeof text, "%.50s (%.30s)", GetLangText(caption),
                  DiffText(value, decimals).c_str());
    return FromUtf8(text);
}

QString LabelledDiff(TextId label, double value, int32_t decimals)
{
    char text[96];
    std::snprintf(text, sizeof text, "%.50s %.30s", GetLangText(label), DiffText(value, decimals).c_str());
    return FromUtf8(text);
}

// Result of one difference calculation: both differences, the decimals to show them with and the
// tick of each leg. All start at 0, which is what a caller sees when there is no pair to
// calculate.
struct TLiveDiffs {
    double buy = 0;
    double sell = 0;
    int32_t decimals = 0;
    double tickX = 0;
    double tickY = 0;
};

// Works out the differences from the present prices. It gives false when ArbEntryHasPair refuses
// the pair, and then nothing is calculated, or when CalcArbPriceDiff returns anything but 0. The
// decimals are those of the finer leg: 0 and 2 give 2, so the figure is not cut to the coarser
// leg.
bool LiveDiffsOf(const TCTPArbPrice& pair, TLiveDiffs& live)
{
    int32_t decX = 0;
    int32_t decY = 0;
    if (!ArbEntryHasPair(pair) ||
        CalcArbPriceDiff(pair, &live.buy, &live.sell, &decX, &decY, &live.tickX, &live.tickY) != 0)
        return false;
    live.decimals = std::max(decX, decY);
    return true;
}

// A chosen pair keeps its Y source; a restored one (none stored) takes the
// source of the listed pair of its Y code, so that a futures leg restored
// before the futures login is not asked of the own price server.
int32_t YSourceOf(const TCTPArbPrice& pair)
{
    if (pair.YCodeType == kArbSourceOwn || pair.YCodeType == kArbSourceCtp)
        return pair.YCodeType;
    // strcmp compares the whole code, case included. A match that has no valid source itself is
    // passed over and the search goes on. When no listed pair helps, the source is derived from
    // the code alone.
    for (int32_t i = 0; i < ArbPairCount(); ++i) {
        const TCTPArbPrice listed = ArbPairAt(i);
        if (std::strcmp(listed.YProdCode, pair.YProdCode) == 0 &&
            (listed.YCodeType == kArbSourceOwn || listed.YCodeType == kArbSourceCtp))
            return listed.YCodeType;
    }
    return CtpPriceSourceOf(pair.YProdCode);
}

// Another window shows the spread orders or trades.
bool OtherSpreadWindowOpen(const QWidget* self)
{
    // The asking window and windows already closing do not count, so the last of several windows
    // that close together finds no other one.
    for (int i = 0; i < qm::gui::MdiChildCount(); ++i) {
        const qm::gui::Form* form = qm::gui::MdiChildAt(i);
        if (!form || form == self || form->Closing())
            continue;
        const std::string name = form->metaObject()->className();
        if (name == "TfrmCtpArbOrderBox" || name == "TfrmCtpArbOrderEntry2")
            return true;
    }
    return false;
}

} // namespace

void TfrmCtpArbOrderEntry::Register()
{
    // Setup runs as the window's set-up hook, and RefreshAll answers every data-change poll, so
    // work added there is repeated for as long as the window is open.
    RegisterWindowClass<TfrmCtpArbOrderEntry>({.instances = Instances::Restore, .setUp = SetUpArbOrderEntry});
    Answer<PollDataChgEvent, TfrmCtpArbOrderEntry>(
        [](TfrmCtpArbOrderEntry& w, PollDataChgEvent&) { w.RefreshAll(); });
    Answer<LanguageEvent, TfrmCtpArbOrderEntry>(
        [](TfrmCtpArbOrderEntry& w, LanguageEvent&) { w.UpdateLanguage(); });
    AnswerDesktop<TfrmCtpArbOrderEntry>();
}

TfrmCtpArbOrderEntry::TfrmCtpArbOrderEntry(QWidget* owner)
    : Form({.style = qm::gui::FormStyle::MdiChild, .widensToLayout = true}, owner)
{
    setObjectName("frmCtpArbOrderEntry");
    auto* layout = NewArbColumn(this, 2);
    btnHelp = NewArbHelpButton(this);
    layout->addWidget(btnHelp, 0, Qt::AlignRight);

    auto* split = new QSplitter(Qt::Vertical, this);
    layout->addWidget(split, 1);

    // The pair list with its buttons.
    auto* pairs = new QWidget(split);
    auto* pairsLayout = new QVBoxLayout(pairs);
    pairsLayout->setContentsMargins(0, 0, 0, 0);
    lblArbPrice = NewArbEntryLabel("lblArbPrice", pairs);
    tblArbitrage = NewArbNamed<qm::gui::Grid>("tblArbitrage", pairs);
    pairsLayout->addWidget(lblArbPrice);
    pairsLayout->addWidget(tblArbitrage, 1);

    BuildInputPanel();
    // BuildInputPanel makes the panel as a child of the window; here it moves into the splitter.
    // The order of adding gives pair list, input, orders from top to bottom, and the three sizes
    // set below follow that order.
    split->addWidget(pnlInput);

    // The working orders and the completed ones.
    pnlArbitrageOrders = NewArbNamed<QWidget>("pnlArbitrageOrders", split);
    pnlArbitrageOrders->setAutoFillBackground(true);
    auto* ordersLayout = new QVBoxLayout(pnlArbitrageOrders);
    ordersLayout->setContentsMargins(0, 0, 0, 0);
    auto* orderHead = new QHBoxLayout();
    lblArbOrderCaption = NewArbEntryLabel("lblArbOrderCaption", pnlArbitrageOrders);
    btnDeleteOrder = NewArbNamed<QPushButton>("btnDeleteOrder", pnlArbitrageOrders);
    btnDeleteAllOrder = NewArbNamed<QPushButton>("btnDeleteAllOrder", pnlArbitrageOrders);
    orderHead->addWidget(lblArbOrderCaption, 1);
    orderHead->addWidget(btnDeleteOrder);
    orderHead->addWidget(btnDeleteAllOrder);
    ordersLayout->addLayout(orderHead);
    tblArbOrder = NewArbNamed<qm::gui::Grid>("tblArbOrder", pnlArbitrageOrders);
    tblArbComTrade = NewArbNamed<qm::gui::Grid>("tblArbComTrade", pnlArbitrageOrders);
    ordersLayout->addWidget(tblArbOrder, 2);
    ordersLayout->addWidget(tblArbComTrade, 1);
    mnuArbOrder = NewArbNamed<QMenu>("mnuArbOrder", this);
    // Each menu entry is listed with the table method it runs, as a pointer to member, so that one
    // loop can connect them all.
    const std::pair<const char*, void (TCtpArbOrderTbl::*)()> orderActions[] = {
        {"mnuStart", &TCtpArbOrderTbl::RunSelected},   {"mnuStop", &TCtpArbOrderTbl::PauseSelected},
        {"mnuPauseAll", &TCtpArbOrderTbl::PauseAll},   {"mnuDelete", &TCtpArbOrderTbl::DeleteSelected},
        {"mnuDeleteAll", &TCtpArbOrderTbl::DeleteAll},
    };
    // The lambda keeps this and reads orderTbl_ when the entry is chosen. It must not capture the
    // table itself, which is created only further down.
    for (const auto& [name, act] : orderActions)
        mnuArbOrder->addAction(QString(), this, [this, act] { ((*orderTbl_).*act)(); })->setObjectName(name);
    connect(btnDeleteOrder, &QPushButton::clicked, this, [this] { orderTbl_->DeleteSelected(); });
    connect(btnDeleteAllOrder, &QPushButton::clicked, this, [this] { orderTbl_->DeleteAll(); });
    split->addWidget(pnlArbitrageOrders);
    split->setSizes({150, 260, 200});

    // The order is fixed: each view needs its grid, and each table is given a reference to its
    // view. The destructor takes the tables down before the views.
    pairView_ = std::make_unique<TCtpGridControl>(tblArbitrage);
    orderView_ = std::make_unique<TCtpGridControl>(tblArbOrder);
    tradeView_ = std::make_unique<TCtpGridControl>(tblArbComTrade);
    pairTbl_ = std::make_unique<TCtpArbPriceTbl>(*pairView_);
    orderTbl_ = std::make_unique<TCtpArbOrderTbl>(*orderView_, TArbOrderGridMode::Working);
    tradeTbl_ = std::make_unique<TCtpArbOrderTbl>(*tradeView_, TArbOrderGridMode::Completed);
    pairTbl_->OnPairChosen = [this](const TCTPArbPrice& pair) { SelectPair(pair); };
    ApplyColours();
    ShowErrorRowsRed(tblArbOrder, *orderTbl_);
    ShowErrorRowsRed(tblArbComTrade, *tradeTbl_);
    // Pairs with LetGoArbPairList in FormClose, which has to name the same store.
    HoldArbPairList(kArbOrderPriceStore);
    SetBounds(0, 0, 1040, 640);
}

TfrmCtpArbOrderEntry::~TfrmCtpArbOrderEntry()
{
    // The grids are child widgets, deleted by the base class after this body, so they outlive the
    // tables. Their callbacks, and the one of the pair table, are cleared first, or a late click
    // or repaint could call into a table already gone. The tables then go before the views they
    // refer to.
    pairTbl_->OnPairChosen = nullptr;
    for (qm::gui::Grid* grid : {tblArbitrage, tblArbOrder, tblArbComTrade}) {
        grid->OnDblClickCell = nullptr;
        grid->OnRightClickCell = nullptr;
        grid->OnGetCellColor = nullptr;
    }
    tradeTbl_.reset();
    orderTbl_.reset();
    pairTbl_.reset();
}

void TfrmCtpArbOrderEntry::SetUpGrids()
{
    for (TCtpGridControl* view : {pairView_.get(), orderView_.get(), tradeView_.get()})
        view->SetupList();
    pairView_->ApplyColors(DesktopColors.priceGrid);
    pairView_->GrowColumnsToTexts();
    orderView_->ApplyColors(DesktopColors.orderGrid);
    tradeView_->ApplyColors(DesktopColors.tradeGrid);
    tblArbitrage->OnDblClickCell = [this](int, int row) { pairTbl_->DoubleClickRow(row); };
    // A right click on row 1 or below selects that row first, so the entries that work on the
    // selected order mean the row under the pointer. A click on row 0 leaves the selection as it
    // was.
    tblArbOrder->OnRightClickCell = [this](int, int row) {
        if (row >= 1)
            tblArbOrder->SetRow(row);
        tblArbOrder->SetPopupMenu(mnuArbOrder);
    };
    pairTbl_->Setup();
    orderTbl_->Setup();
    tradeTbl_->Setup();
}

void TfrmCtpArbOrderEntry::BuildInputPanel()
{
    pnlInput = NewArbNamed<QWidget>("pnlInput", this);
    auto* grid = new QGridLayout(pnlInput);
    grid->setContentsMargins(2, 2, 2, 2);
    grid->setHorizontalSpacing(4);
    grid->setVerticalSpacing(2);

    lblTips = NewArbEntryLabel("lblTips", pnlInput);
    grid->addWidget(lblTips, 0, 0, 1, 8);

    // Row 1: the codes, with their click-trade buttons, M and ER.
    lblYId = NewArbEntryLabel("lblYId", pnlInput);
    txtYId = NewArbNamed<QLineEdit>("txtYId", pnlInput);
    btnYShowClick = NewArbNamed<QPushButton>("btnYShowClick", pnlInput, "Y");
    lblXId = NewArbEntryLabel("lblXId", pnlInput);
    txtXId = NewArbNamed<QLineEdit>("txtXId", pnlInput);
    btnXShowClick = NewArbNamed<QPushButton>("btnXShowClick", pnlInput, "X");
    lblAMath = NewArbEntryLabel("lblAMath", pnlInput);
    txtAMath = NewArbNamed<QLineEdit>("txtAMath", pnlInput);
    lblccy = NewArbEntryLabel("lblccy", pnlInput);
    txtCcy = NewArbNamed<QLineEdit>("txtCcy", pnlInput);
    for (QLineEdit* code : {txtYId, txtXId})
        code->setMaxLength(30);
    grid->addWidget(lblYId, 1, 0);
    grid->addWidget(txtYId, 1, 1);
    grid->addWidget(btnYShowClick, 1, 2);
    grid->addWidget(lblXId, 1, 3);
    grid->addWidget(txtXId, 1, 4);
    grid->addWidget(btnXShowClick, 1, 5);
    grid->addWidget(lblAMath, 1, 6);
    grid->addWidget(txtAMath, 1, 7);
    grid->addWidget(lblccy, 1, 8);
    grid->addWidget(txtCcy, 1, 9);

    // Row 2: the ratios and offsets.
    lblBQty = NewArbEntryLabel("lblBQty", pnlInput);
    txtYQty = NewArbNamed<QLineEdit>("txtYQty", pnlInput);
    lblAQty = NewArbEntryLabel("lblAQty", pnlInput);
    txtXQty = NewArbNamed<QLineEdit>("txtXQty", pnlInput);
    lblTickSize = NewArbEntryLabel("lblTickSize", pnlInput);
    txtTickSize = NewArbNamed<QLineEdit>("txtTickSize", pnlInput);
    lblTickSize1 = NewArbEntryLabel("lblTickSize1", pnlInput);
    txtTickSize1 = NewArbNamed<QLineEdit>("txtTickSize1", pnlInput);
    lblYTickSizeTip = NewArbEntryLabel("lblYTickSizeTip", pnlInput);
    lblXTickSizeTip = NewArbEntryLabel("lblXTickSizeTip", pnlInput);
    // Puts a plus and a minus button beside a box. The step action is copied into both
    // connections, so it stays valid after this method returns; true means up.
    const auto stepped = [this](QLineEdit* box, auto onStep) {
        QToolButton* up = NewCtpStepButton("+", pnlInput);
        QToolButton* down = NewCtpStepButton("-", pnlInput);
        connect(up, &QToolButton::clicked, this, [onStep] { onStep(true); });
        connect(down, &QToolButton::clicked, this, [onStep] { onStep(false); });
        return WithCtpSteps(box, up, down, pnlInput);
    };
    grid->addWidget(lblBQty, 2, 0);
    grid->addWidget(stepped(txtYQty, [this](bool up) { StepQty(txtYQty, up); }), 2, 1);
    grid->addWidget(lblAQty, 2, 3);
    grid->addWidget(stepped(txtXQty, [this](bool up) { StepQty(txtXQty, up); }), 2, 4);
    grid->addWidget(lblTickSize, 2, 6);
    grid->addWidget(stepped(txtTickSize, [this](bool up) { StepYOffset(up); }), 2, 7);
    grid->addWidget(lblYTickSizeTip, 2, 8);
    grid->addWidget(lblTickSize1, 3, 6);
    grid->addWidget(stepped(txtTickSize1, [this](bool up) { StepXOffset(up); }), 3, 7);
    grid->addWidget(lblXTickSizeTip, 3, 8);

    // Row 3: the change breaks and the order flags.
    lblAutoDelOrder = NewArbEntryLabel("lblAutoDelOrder", pnlInput);
    txtAutoDelOrdBreak = NewArbNamed<QLineEdit>("txtAutoDelOrdBreak", pnlInput);
    lblXTimeBreak = NewArbEntryLabel("lblXTimeBreak", pnlInput);
    txtXTimeBreak = NewArbNamed<QLineEdit>("txtXTimeBreak", pnlInput);
    // ClearInputBoxes leaves the two breaks alone, so this text stays until a chosen pair, a
    // loaded desktop or the user replaces it.
    txtAutoDelOrdBreak->setText(kDefaultBreakText);
    txtXTimeBreak->setText(kDefaultBreakText);
    chkYChangeOrder = NewArbNamed<QCheckBox>("chkYChangeOrder", pnlInput, "Y Auto Change Order");
    chkXChangeOrder = NewArbNamed<QCheckBox>("chkXChangeOrder", pnlInput, "X Auto Change Order");
    grid->addWidget(lblAutoDelOrder, 3, 0);
    grid->addWidget(txtAutoDelOrdBreak, 3, 1);
    grid->addWidget(lblXTimeBreak, 3, 3);
    grid->addWidget(txtXTimeBreak, 3, 4);
    grid->addWidget(chkYChangeOrder, 4, 0, 1, 2);
    grid->addWidget(chkXChangeOrder, 4, 3, 1, 2);
    chkYFirst = NewArbNamed<QCheckBox>("chkYFirst", pnlInput);
    chkXFirst = NewArbNamed<QCheckBox>("chkXFirst", pnlInput);
    chkTPlus1 = NewArbNamed<QCheckBox>("chkTPlus1", pnlInput, "T+1");
    chkFollow = NewArbNamed<QCheckBox>("chkFollow", pnlInput);
    grid->addWidget(chkYFirst, 4, 6);
    grid->addWidget(chkXFirst, 4, 7);
    grid->addWidget(chkTPlus1, 4, 8);
    grid->addWidget(chkFollow, 4, 9);

    // Rows 5-6: the typed differences with their high and low.
    lblBuyPrice = NewArbEntryLabel("lblBuyPrice", pnlInput);
    // The names mislead here: txtXPrice holds the buy difference and is stepped by the udX
    // buttons, while the udY buttons step txtSellPrice, the sell difference. Neither belongs to a
    // single leg.
    txtXPrice = NewArbNamed<QLineEdit>("txtXPrice", pnlInput);
    lblSellPrice = NewArbEntryLabel("lblSellPrice", pnlInput);
    txtSellPrice = NewArbNamed<QLineEdit>("txtSellPrice", pnlInput);
    udXPriceUp = NewCtpStepButton("+", pnlInput);
    udXPriceDown = NewCtpStepButton("-", pnlInput);
    udYPriceUp = NewCtpStepButton("+", pnlInput);
    udYPriceDown = NewCtpStepButton("-", pnlInput);
    connect(udXPriceUp, &QToolButton::clicked, this, [this] { StepPriceDiff(txtXPrice, true); });
    connect(udXPriceDown, &QToolButton::clicked, this, [this] { StepPriceDiff(txtXPrice, false); });
    connect(udYPriceUp, &QToolButton::clicked, this, [this] { StepPriceDiff(txtSellPrice, true); });
    connect(udYPriceDown, &QToolButton::clicked, this, [this] { StepPriceDiff(txtSellPrice, false); });
    btnBuy = NewArbNamed<QPushButton>("btnBuy", pnlInput);
    btnSell = NewArbNamed<QPushButton>("btnSell", pnlInput);
    lblBySx = NewArbEntryLabel("lblBySx", pnlInput);
    lblSyBx = NewArbEntryLabel("lblSyBx", pnlInput);
    lblHighBid = NewArbEntryLabel("lblHighBid", pnlInput);
    lblLowBid = NewArbEntryLabel("lblLowBid", pnlInput);
    lblHighAsk = NewArbEntryLabel("lblHighAsk", pnlInput);
    lblLowAsk = NewArbEntryLabel("lblLowAsk", pnlInput);
    txtHighBid = NewArbEntryLabel("txtHighBid", pnlInput);
    txtLowBid = NewArbEntryLabel("txtLowBid", pnlInput);
    txtHighAsk = NewArbEntryLabel("txtHighAsk", pnlInput);
    txtLowAsk = NewArbEntryLabel("txtLowAsk", pnlInput);
    grid->addWidget(lblBuyPrice, 5, 0);
    grid->addWidget(WithCtpSteps(txtXPrice, udXPriceUp, udXPriceDown, pnlInput), 5, 1);
    grid->addWidget(btnBuy, 5, 2, 1, 2);
    grid->addWidget(new qm::gui::HintGate(lblBySx), 5, 4, 1, 2);
    grid->addWidget(lblHighBid, 5, 6);
    grid->addWidget(new qm::gui::HintGate(txtHighBid), 5, 7);
    grid->addWidget(lblLowBid, 5, 8);
    grid->addWidget(new qm::gui::HintGate(txtLowBid), 5, 9);
    grid->addWidget(lblSellPrice, 6, 0);
    grid->addWidget(WithCtpSteps(txtSellPrice, udYPriceUp, udYPriceDown, pnlInput), 6, 1);
    grid->addWidget(btnSell, 6, 2, 1, 2);
    grid->addWidget(new qm::gui::HintGate(lblSyBx), 6, 4, 1, 2);
    grid->addWidget(lblHighAsk, 6, 6);
    grid->addWidget(new qm::gui::HintGate(txtHighAsk), 6, 7);
    grid->addWidget(lblLowAsk, 6, 8);
    grid->addWidget(new qm::gui::HintGate(txtLowAsk), 6, 9);

    BuildMarketPanel();
    grid->addWidget(pnlMarket, 7, 0, 1, 10);

    // Row 8: profit or loss; row 9: the pair buttons and the periods.
    lblYPL = NewArbEntryLabel("lblYPL", pnlInput);
    lblXPL = NewArbEntryLabel("lblXPL", pnlInput);
    lblTotalPL = NewArbEntryLabel("lblTotalPL", pnlInput);
    // The figures change with the prices. On the panel's plain background
    // they paint it themselves, so a new figure repaints the label alone,
    // not the panel, the splitter and the window behind it.
    for (QLabel* figure : {lblYPL, lblXPL, lblTotalPL})
        figure->setAutoFillBackground(true);
    grid->addWidget(new qm::gui::HintGate(lblYPL), 8, 0, 1, 3);
    grid->addWidget(new qm::gui::HintGate(lblXPL), 8, 3, 1, 3);
    grid->addWidget(new qm::gui::HintGate(lblTotalPL), 8, 6, 1, 4);
    btnAdd = NewArbNamed<QPushButton>("btnAdd", pnlInput);
    btnChange = NewArbNamed<QPushButton>("btnChange", pnlInput);
    btnDel = NewArbNamed<QPushButton>("btnDel", pnlInput);
    btnSetTime = NewArbNamed<QPushButton>("btnSetTime", pnlInput);
    txtTradeTime = NewArbEntryLabel("txtTradeTime", pnlInput);
    grid->addWidget(btnAdd, 9, 0, 1, 2);
    grid->addWidget(btnChange, 9, 2, 1, 2);
    grid->addWidget(btnDel, 9, 4, 1, 2);
    grid->addWidget(btnSetTime, 9, 6, 1, 2);
    grid->addWidget(txtTradeTime, 9, 8, 1, 2);

    // Qt emits editingFinished on Enter and on loss of focus, so one edit can run a handler twice;
    // the two code handlers return early when the code is unchanged. A setText from the program
    // does not emit it, so filling the boxes from a pair does not start these handlers.
    connect(txtYId, &QLineEdit::editingFinished, this, [this] { txtYIdExit(); });
    connect(txtXId, &QLineEdit::editingFinished, this, [this] { txtXIdExit(); });
    connect(txtAMath, &QLineEdit::editingFinished, this, [this] { txtAMathExit(); });
    connect(txtCcy, &QLineEdit::editingFinished, this, [this] { txtCcyExit(); });
    // Enter moves along the pair's boxes, and from a price to its button.
    const std::pair<QLineEdit*, QWidget*> enterMoves[] = {
        {txtYId, txtXId},     {txtXId, txtAMath},  {txtAMath, txtCcy},
        {txtCcy, btnSetTime}, {txtXPrice, btnBuy}, {txtSellPrice, btnSell},
    };
    for (const auto& [box, next] : enterMoves)
        connect(box, &QLineEdit::returnPressed, this, [next] {
            if (next->isEnabled() && next->isVisible())
                next->setFocus();
        });
    connect(txtXPrice, &QLineEdit::editingFinished, this, [this] { RefreshBuySellCaptions(); });
    connect(txtSellPrice, &QLineEdit::editingFinished, this, [this] { RefreshBuySellCaptions(); });
    // clicked comes from the user's click and not from setChecked, so Setup and LoadDesktop have
    // to call ApplyFollowMode themselves after setting the box.
    connect(chkFollow, &QCheckBox::clicked, this, [this] {
        ApplyFollowMode();
        RefreshMarketButtons();
    });
    ConnectArbLegFirstBoxes(this, chkYFirst, chkXFirst);
    // Side '0' goes with the buy buttons and '1' with the sell buttons, here and in
    // BuildMarketPanel.
    connect(btnBuy, &QPushButton::clicked, this, [this] { PlaceOrder('0', TArbEntryKind::Typed); });
    connect(btnSell, &QPushButton::clicked, this, [this] { PlaceOrder('1', TArbEntryKind::Typed); });
    connect(btnAdd, &QPushButton::clicked, this, [this] { AddOrChangePair(true); });
    connect(btnChange, &QPushButton::clicked, this, [this] { AddOrChangePair(false); });
    connect(btnDel, &QPushButton::clicked, this, [this] { pairTbl_->DeleteSelected(); });
    connect(btnSetTime, &QPushButton::clicked, this, [this] { SetTradeTime(); });
    connect(btnYShowClick, &QPushButton::clicked, this, [this] { ShowClickTrade(1); });
    connect(btnXShowClick, &QPushButton::clicked, this, [this] { ShowClickTrade(2); });
}

void TfrmCtpArbOrderEntry::BuildMarketPanel()
{
    // Needs pnlInput, which BuildInputPanel makes before it calls this method. The panel is shown
    // in follow mode only, where its four buttons take the place of the typed differences.
    pnlMarket = NewArbNamed<QWidget>("pnlMarket", pnlInput);
    // The buy side above the sell side, so the window keeps its width.
    auto* rows = new QGridLayout(pnlMarket);
    rows->setContentsMargins(0, 0, 0, 0);
    lblHitTicks = NewArbEntryLabel("lblHitTicks", pnlMarket);
    txtHitTicks = NewArbNamed<QLineEdit>("txtHitTicks", pnlMarket);
    lblJoinTicks = NewArbEntryLabel("lblJoinTicks", pnlMarket);
    txtJoinTicks = NewArbNamed<QLineEdit>("txtJoinTicks", pnlMarket);
    btnHitBuy = NewArbNamed<QPushButton>("btnHitBuy", pnlMarket);
    btnJoinBuy = NewArbNamed<QPushButton>("btnJoinBuy", pnlMarket);
    btnHitSell = NewArbNamed<QPushButton>("btnHitSell", pnlMarket);
    btnJoinSell = NewArbNamed<QPushButton>("btnJoinSell", pnlMarket);
    lblMarketBid = NewArbEntryLabel("lblMarketBid", pnlMarket);
    lblMarketAsk = NewArbEntryLabel("lblMarketAsk", pnlMarket);
    const auto distance = [this](QLineEdit* box) {
        QToolButton* up = NewCtpStepButton("+", pnlMarket);
        QToolButton* down = NewCtpStepButton("-", pnlMarket);
        connect(up, &QToolButton::clicked, this, [this, box] { StepHitJoin(box, true); });
        connect(down, &QToolButton::clicked, this, [this, box] { StepHitJoin(box, false); });
        return WithCtpSteps(box, up, down, pnlMarket);
    };
    rows->addWidget(lblHitTicks, 0, 0);
    rows->addWidget(distance(txtHitTicks), 0, 1);
    rows->addWidget(btnHitBuy, 0, 2);
    rows->addWidget(new qm::gui::HintGate(lblMarketBid), 0, 3);
    rows->addWidget(btnJoinBuy, 0, 4);
    rows->addWidget(lblJoinTicks, 1, 0);
    rows->addWidget(distance(txtJoinTicks), 1, 1);
    rows->addWidget(btnHitSell, 1, 2);
    rows->addWidget(new qm::gui::HintGate(lblMarketAsk), 1, 3);
    rows->addWidget(btnJoinSell, 1, 4);
    rows->setColumnStretch(3, 1);
    connect(btnHitBuy, &QPushButton::clicked, this, [this] { PlaceOrder('0', TArbEntryKind::HitBuy); });
    connect(btnJoinBuy, &QPushButton::clicked, this, [this] { PlaceOrder('0', TArbEntryKind::JoinBuy); });
    connect(btnHitSell, &QPushButton::clicked, this, [this] { PlaceOrder('1', TArbEntryKind::HitSell); });
    connect(btnJoinSell, &QPushButton::clicked, this, [this] { PlaceOrder('1', TArbEntryKind::JoinSell); });
}

void TfrmCtpArbOrderEntry::ApplyColours()
{
    // The Window colour is painted because the constructor turned on autoFillBackground for this
    // panel; without it the background behind would show through.
    QPalette palette = pnlArbitrageOrders->palette();
    palette.setColor(QPalette::Window, qm::gui::ToQColor(DesktopColors.orderEntryBackground));
    pnlArbitrageOrders->setPalette(palette);
    ColourArbBuySell(btnBuy, btnSell);
}

std::string TfrmCtpArbOrderEntry::CaptionText() const
{
    return GetLangText(txt::AutoSpreader);
}

void TfrmCtpArbOrderEntry::ApplyCaptions()
{
    SetCaption(LangText(txt::AutoSpreader));
    const auto joined = [](const char* head, TextId id) { return QString(head) + LangText(id); };
    lblTips->setText(LangText(txt::ArbFormulaTip));
    lblAMath->setText(LangText(txt::ArbValue));
    lblccy->setText(LangText(txt::ArbExchangeRate));
    lblYId->setText(LangText(txt::ReplyLeg1));
    lblXId->setText(LangText(txt::ReplyLeg2));
    lblBQty->setText(LangText(txt::Leg1Ratio));
    lblAQty->setText(LangText(txt::Leg2Ratio));
    lblBuyPrice->setText(LangText(txt::BuyPriceDiff));
    lblSellPrice->setText(LangText(txt::SellPriceDiff));
    lblTickSize->setText(joined("Y ", txt::ArbOffset));
    lblTickSize1->setText(joined("X ", txt::ArbOffset));
    lblBySx->setText(LangText(txt::BuyOneSellTwo));
    lblSyBx->setText(LangText(txt::SellOneBuyTwo));
    chkFollow->setText(LangText(txt::QuickOrder));
    chkYFirst->setText(joined("Y", txt::OrderFirst));
    chkXFirst->setText(joined("X", txt::OrderFirst));
    btnBuy->setText(LangText(txt::ArbBuy));
    btnSell->setText(LangText(txt::ArbSell));
    // The positions follow orderActions in the constructor: 0 run, 1 pause, 2 pause all, 3 delete,
    // 4 delete all. An entry added or moved there has to be matched here, or captions end up on
    // the wrong actions.
    const QList<QAction*> items = mnuArbOrder->actions();
    items[0]->setText("Run");
    items[1]->setText("Pause");
    items[2]->setText("Pause All");
    items[3]->setText(LangText(txt::SpreaderInfoDelete));
    items[4]->setText(LangText(txt::ArbDelAll));
    btnAdd->setText(LangText(txt::AddSpreaderProduct));
    btnDel->setText(LangText(txt::DelSpreaderProduct));
    btnChange->setText(LangText(txt::ChangeSpreaderProduct));
    btnSetTime->setText(LangText(txt::TradeTimeSetting));
    lblHitTicks->setText(LangText(txt::HitTicksLabel));
    lblJoinTicks->setText(LangText(txt::JoinTicksLabel));
    lblHighBid->setText(LangText(txt::High));
    lblHighAsk->setText(LangText(txt::High));
    lblLowBid->setText(LangText(txt::Low));
    lblLowAsk->setText(LangText(txt::Low));
    lblAutoDelOrder->setText(joined("Y", txt::ChgOrderBreak));
    lblXTimeBreak->setText(joined("X", txt::ChgOrderBreak));
    btnHitBuy->setText(LangText(txt::HitBuy));
    btnJoinBuy->setText(LangText(txt::JoinBuy));
    btnHitSell->setText(LangText(txt::HitSell));
    btnJoinSell->setText(LangText(txt::JoinSell));
    lblArbPrice->setText(LangText(txt::SpreaderProduct));
    lblArbOrderCaption->setText(LangText(txt::SpreaderInfo));
    btnDeleteOrder->setText(LangText(txt::SpreaderInfoDelete));
    btnDeleteAllOrder->setText(LangText(txt::SpreaderInfoDeleteAll));
    btnHelp->SetHint(0, LangText(txt::Help));
}

// Brings a new window to its empty state. The grids are set up before the tables get their first
// Refresh, and follow mode is applied by hand after the box is unchecked.
void TfrmCtpArbOrderEntry::Setup()
{
    ApplyCaptions();
    SetUpGrids();
    ClearInputBoxes();
    chkFollow->setChecked(false);
    ApplyFollowMode();
    pairTbl_->Refresh();
    orderTbl_->Refresh();
    tradeTbl_->Refresh();
    btnHelp->update();
}

void TfrmCtpArbOrderEntry::UpdateLanguage()
{
    ApplyCaptions();
    pairTbl_->UpdateLanguage();
    orderTbl_->UpdateLanguage();
    tradeTbl_->UpdateLanguage();
    pairTbl_->Refresh();
    orderTbl_->Refresh();
    tradeTbl_->Refresh();
    // ApplyCaptions has put bare captions on labels and buttons that also carry figures, so the
    // differences, the buy and sell captions and the profit lines are written again after it.
    RefreshPriceDiffs();
    RefreshBuySellCaptions();
    ShowLegPL();
}

// Clears the codes, ratios, offsets, differences, distances and order-first boxes. M, rate,
// breaks, T+1 and follow are left alone, so a caller that needs them fresh has to write them, as
// FillBoxesFromPair does for M, rate and breaks.
void TfrmCtpArbOrderEntry::ClearInputBoxes()
{
    for (QLineEdit* box : {txtXId, txtYId, txtXQty, txtYQty, txtXPrice, txtSellPrice, txtTickSize,
                           txtTickSize1, txtHitTicks, txtJoinTicks})
        box->clear();
    chkYFirst->setChecked(false);
    chkXFirst->setChecked(false);
}

// Takes the texts as typed, without parsing. Checks and conversion are left to the functions that
// receive the result, and SaveDesktop can keep even a half-typed value.
TArbEntryBoxes TfrmCtpArbOrderEntry::Boxes() const
{
    TArbEntryBoxes boxes;
    boxes.yCode = BoxText(txtYId);
    boxes.xCode = BoxText(txtXId);
    boxes.mValue = BoxText(txtAMath);
    boxes.exchangeRate = BoxText(txtCcy);
    boxes.yQty = BoxText(txtYQty);
    boxes.xQty = BoxText(txtXQty);
    boxes.yOffset = BoxText(txtTickSize);
    boxes.xOffset = BoxText(txtTickSize1);
    boxes.yBreak = BoxText(txtAutoDelOrdBreak);
    boxes.xBreak = BoxText(txtXTimeBreak);
    boxes.buyPD = BoxText(txtXPrice);
    boxes.sellPD = BoxText(txtSellPrice);
    boxes.hitTicks = BoxText(txtHitTicks);
    boxes.joinTicks = BoxText(txtJoinTicks);
    boxes.yFirst = chkYFirst->isChecked();
    boxes.xFirst = chkXFirst->isChecked();
    boxes.tPlus1 = chkTPlus1->isChecked();
    boxes.follow = chkFollow->isChecked();
    return boxes;
}

void TfrmCtpArbOrderEntry::ApplyFollowMode()
{
    const bool follow = chkFollow->isChecked();
    for (QLineEdit* box : {txtXPrice, txtSellPrice}) {
        box->setReadOnly(follow);
        QPalette palette = box->palette();
        // The grey is read from the Midlight role, while only the Base role is ever changed, so
        // the mode can be switched back and forth without the colours drifting.
        palette.setColor(QPalette::Base, follow ? palette.color(QPalette::Midlight) : QColor(Qt::white));
        box->setPalette(palette);
    }
    for (QToolButton* step : {udXPriceUp, udXPriceDown, udYPriceUp, udYPriceDown})
        step->setEnabled(!follow);
    pnlMarket->setVisible(follow);
}

// --- The current pair ------------------------------------------------------

void TfrmCtpArbOrderEntry::SelectPair(TCTPArbPrice pair)
{
    // Without a price list, or when ArbEntryHasPair refuses the pair, nothing happens: the current
    // pair, its boxes and its subscriptions stay.
    const TCtpArbStore* store = CtpArbData();
    if (!store || !store->PriceList || !ArbEntryHasPair(pair))
        return;
    SetClickTradeProducts(pair.XProdCode, pair.YProdCode);
    // Must come before pair_ is overwritten, since the release reads the old codes and the old Y
    // source from it.
    ReleaseCurrentPair();
    pair_ = pair;
    // Both sources are settled before subscribing. X is set to own whatever the given pair says,
    // and the Y source is kept in pair_ so that the later release names the same source as this
    // subscription.
    pair_.XCodeType = kArbSourceOwn;
    pair_.YCodeType = YSourceOf(pair_);
    SubscribeArbLegPrice(pair_.XProdCode, kArbSourceOwn);
    SubscribeArbLegPrice(pair_.YProdCode, pair_.YCodeType);
    // Filling from the pair does not write the typed differences or the hit and join distances, so
    // without this step those of the last pair would stay.
    ClearInputBoxes();
    FillBoxesFromPair();
    ShowTradeTime();
    RefreshPriceDiffs();
    ShowLegPL();
}

void TfrmCtpArbOrderEntry::FillBoxesFromPair()
{
    txtXId->setText(FromUtf8(pair_.XProdCode));
    txtYId->setText(FromUtf8(pair_.YProdCode));
    txtCcy->setText(FromUtf8(ArbRealText(pair_.ExchangeRate)));
    txtAMath->setText(FromUtf8(ArbRealText(pair_.MValue)));
    txtYQty->setText(QString::number(pair_.YQty));
    txtXQty->setText(QString::number(pair_.XQty));
    txtTickSize->setText(FromUtf8(ArbRealText(pair_.YOffset)));
    txtTickSize1->setText(FromUtf8(ArbRealText(pair_.XOffset)));
    txtAutoDelOrdBreak->setText(QString::number(pair_.YTimeBreak));
    txtXTimeBreak->setText(QString::number(pair_.XTimeBreak));
    // OrderFirst is 1 for Y first and 2 for X first; any other value leaves both boxes unchecked.
    chkYFirst->setChecked(pair_.OrderFirst == 1);
    chkXFirst->setChecked(pair_.OrderFirst == 2);
    ShowHighLow();
    // The pickers show the pair's periods; the window's kept periods stay.
    if (TfrmCtpTraTime* times = CtpTraTimeWindow())
        times->ShowTimes(pair_.TimeZone);
    // Not read by this window: unchecked, and the Y box only for an own Y.
    chkYChangeOrder->setChecked(false);
    chkXChangeOrder->setChecked(false);
    chkYChangeOrder->setEnabled(pair_.YCodeType != kArbSourceCtp);
}

void TfrmCtpArbOrderEntry::SetTradeTime()
{
    TfrmCtpTraTime* times = CtpTraTimeWindow();
    if (!times)
        return;
    (void)times->Execute();
    // Only the window's own copy of the pair takes the periods here. The listed pair changes when
    // the user adds or changes it, and AddOrChangePair then reads the periods from the same store.
    GetCtpTradingPeriods(pair_.TimeZone);
    ShowTradeTime();
}

void TfrmCtpArbOrderEntry::ShowTradeTime()
{
    char text[200];
    std::snprintf(text, sizeof text, "%.50s:\n%.50s", GetLangText(txt::TradePeriod),
                  ArbPeriodsText(pair_.TimeZone).c_str());
    txtTradeTime->setText(FromUtf8(text));
}

void TfrmCtpArbOrderEntry::ReplaceLegSubscription(bool yLeg, const std::string& code, int32_t source)
{
    // Moves one leg to another code. Both names are references into pair_, so the old price has to
    // be released before the code and source are overwritten. An empty new code releases the old
    // one and subscribes nothing, and an empty old code has nothing to release.
    char(&field)[kArbCodeSize] = yLeg ? pair_.YProdCode : pair_.XProdCode;
    int32_t& type = yLeg ? pair_.YCodeType : pair_.XCodeType;
    if (field[0] != '\0')
        ReleaseArbLegPrice(field, yLeg ? type : kArbSourceOwn);
    qm::ctpapi::SetText(field, code.c_str());
    type = source;
    if (field[0] != '\0')
        SubscribeArbLegPrice(field, source);
}

void TfrmCtpArbOrderEntry::ReleaseCurrentPair()
{
    // Gives back the price of each leg that has a code. It does not clear pair_, so the caller has
    // to replace or empty it straight afterwards, as SelectPair and FormClose do; otherwise the
    // same legs would be released twice.
    if (pair_.XProdCode[0] != '\0')
        ReleaseArbLegPrice(pair_.XProdCode, kArbSourceOwn);
    if (pair_.YProdCode[0] != '\0')
        ReleaseArbLegPrice(pair_.YProdCode, pair_.YCodeType);
}

void TfrmCtpArbOrderEntry::txtYIdExit()
{
    const std::string code = BoxText(txtYId);
    // An unchanged code stops here, so merely leaving the box does not release and subscribe the
    // same price again.
    if (code == pair_.YProdCode)
        return;
    ReplaceLegSubscription(true, code, CtpPriceSourceOf(code.c_str()));
    ShowLegPL();
}

void TfrmCtpArbOrderEntry::txtXIdExit()
{
    const std::string code = BoxText(txtXId);
    // Leg 2 takes own products only. A code with the futures source is refused before pair_ is
    // touched, so no such code is ever subscribed for X from this box.
    if (!code.empty() && CtpPriceSourceOf(code.c_str()) == kPriceSourceCtp) {
        QueuePopupMsg(GetLangText(txt::Leg2MustBeOwnProduct), CaptionText().c_str());
        txtXId->clear();
        ShowLegPL();
        return;
    }
    if (code == pair_.XProdCode)
        return;
    ReplaceLegSubscription(false, code, kArbSourceOwn);
    ShowLegPL();
}

void TfrmCtpArbOrderEntry::txtAMathExit()
{
    // Unlike the rate, M has no part in the profit total, so the profit lines need no refresh
    // here.
    pair_.MValue = ArbRealOf(BoxText(txtAMath));
}

void TfrmCtpArbOrderEntry::txtCcyExit()
{
    pair_.ExchangeRate = ArbRealOf(BoxText(txtCcy));
    ShowLegPL();
}

// --- Steps -------------------------------------------------------------------

void TfrmCtpArbOrderEntry::StepQty(QLineEdit* box, bool up)
{
    box->setText(FromUtf8(StepArbQty(BoxText(box), up)));
}

void TfrmCtpArbOrderEntry::StepYOffset(bool up)
{
    // The tick is that of the code held in pair_, the one whose price is subscribed, and not of
    // text still being typed.
    const double tick = TickSizeOf(pair_.YProdCode, kPriceSourceByCode);
    txtTickSize->setText(FromUtf8(StepArbValue(BoxText(txtTickSize), tick, up)));
    RefreshPriceDiffs();
}

void TfrmCtpArbOrderEntry::StepXOffset(bool up)
{
    const double tick = OwnTickSizeOf(pair_.XProdCode);
    txtTickSize1->setText(FromUtf8(StepArbValue(BoxText(txtTickSize1), tick, up)));
    RefreshPriceDiffs();
}

void TfrmCtpArbOrderEntry::StepHitJoin(QLineEdit* box, bool up)
{
    const double tick = MinLegTickSize(pair_.XProdCode, pair_.YProdCode);
    box->setText(FromUtf8(StepArbValue(BoxText(box), tick, up)));
    // The captions of the hit and join buttons are worked out from these distances, so they have
    // to follow each step.
    RefreshMarketButtons();
}

void TfrmCtpArbOrderEntry::StepPriceDiff(QLineEdit* box, bool up)
{
    // The live difference of the box's own side goes along with its text: buy for txtXPrice, sell
    // for the other box. A false result does not stop the step; with no pair chosen the live value
    // is simply 0.
    TLiveDiffs live;
    (void)LiveDiffsOf(pair_, live);
    const double current = box == txtXPrice ? live.buy : live.sell;
    const double tick = MinLegTickSize(pair_.XProdCode, pair_.YProdCode);
    box->setText(FromUtf8(StepArbPriceDiff(BoxText(box), current, tick, up)));
    RefreshBuySellCaptions();
}

// --- Live figures ----------------------------------------------------------

void TfrmCtpArbOrderEntry::RefreshPriceDiffs()
{
    const TCtpArbStore* store = CtpArbData();
    TLiveDiffs live;
    if (!store || !store->PriceList || !LiveDiffsOf(pair_, live))
        return;
    lblYTickSizeTip->setText(FromUtf8(ArbRealText(live.tickY)));
    lblXTickSizeTip->setText(FromUtf8(ArbRealText(live.tickX)));
    // In follow mode the figures belong on the market panel and the price boxes are left alone.
    // Otherwise the code below overwrites both price boxes with the live differences, so this
    // method suits a new pair or a changed offset; RefreshAll uses ShowDiffLabels instead, to keep
    // what the user typed.
    if (chkFollow->isChecked()) {
        RefreshMarketButtons();
        return;
    }
    ShowDiffLabels(live.buy, live.sell, live.decimals);
    txtXPrice->setText(FromUtf8(DiffText(live.buy, live.decimals)));
    txtSellPrice->setText(FromUtf8(DiffText(live.sell, live.decimals)));
    RefreshBuySellCaptions();
}

void TfrmCtpArbOrderEntry::ShowDiffLabels(double buyPD, double sellPD, int32_t decimals)
{
    lblBySx->setText(LabelledDiff(txt::BuyOneSellTwo, buyPD, decimals));
    lblSyBx->setText(LabelledDiff(txt::SellOneBuyTwo, sellPD, decimals));
    // Tells ShowNoLiveFigures that there is something to wipe once the prices go away.
    liveFigures_ = true;
}

void TfrmCtpArbOrderEntry::ShowNoLiveFigures()
{
    // While prices are missing this is called at each poll. The flag limits the work to the first
    // call after live figures were shown, so the labels are not rewritten every time.
    if (!liveFigures_)
        return;
    liveFigures_ = false;
    lblBySx->setText(LangText(txt::BuyOneSellTwo));
    lblSyBx->setText(LangText(txt::SellOneBuyTwo));
    btnHitBuy->setText(LangText(txt::HitBuy));
    btnJoinBuy->setText(LangText(txt::JoinBuy));
    btnHitSell->setText(LangText(txt::HitSell));
    btnJoinSell->setText(LangText(txt::JoinSell));
    lblMarketBid->clear();
    lblMarketAsk->clear();
    ShowLegPL();
}

void TfrmCtpArbOrderEntry::RefreshMarketButtons()
{
    TLiveDiffs live;
    if (!LiveDiffsOf(pair_, live))
        return;
    // Hitting moves a price towards the other side and joining moves it away. With a buy
    // difference of 10, a sell difference of 12, a hit distance of 2 and a join distance of 1, the
    // buttons show hit buy 12, join buy 9, hit sell 10 and join sell 13.
    const double hit = ArbRealOf(BoxText(txtHitTicks));
    const double join = ArbRealOf(BoxText(txtJoinTicks));
    btnHitBuy->setText(MarketButtonText(txt::HitBuy, live.buy + hit, live.decimals));
    lblMarketBid->setText(LabelledDiff(txt::BuyOneSellTwo, live.buy, live.decimals));
    btnJoinBuy->setText(MarketButtonText(txt::JoinBuy, live.buy - join, live.decimals));
    btnHitSell->setText(MarketButtonText(txt::HitSell, live.sell - hit, live.decimals));
    lblMarketAsk->setText(LabelledDiff(txt::SellOneBuyTwo, live.sell, live.decimals));
    btnJoinSell->setText(MarketButtonText(txt::JoinSell, live.sell + join, live.decimals));
    liveFigures_ = true;
}

void TfrmCtpArbOrderEntry::RefreshBuySellCaptions()
{
    // Text that reads as 0 gives the bare caption; other text is shown just as typed. Two parts of
    // at most 100 bytes, a blank and the closing zero need 202, within the 210.
    const auto caption = [](TextId id, const QLineEdit* box) {
        if (ArbRealOf(BoxText(box)) == 0)
            return LangText(id);
        char text[210];
        std::snprintf(text, sizeof text, "%.100s %.100s", GetLangText(id), BoxText(box).c_str());
        return FromUtf8(text);
    };
    btnBuy->setText(caption(txt::ArbBuy, txtXPrice));
    btnSell->setText(caption(txt::ArbSell, txtSellPrice));
}

bool TfrmCtpArbOrderEntry::LegPricesChanged() const
{
    // True when either leg has a new price. X is always asked of the own prices, and so is Y
    // unless its source is the futures link; a futures Y counts as unchanged while that link has
    // no price list.
    const TCtpDataLink* data = CtpData();
    if (ProductUpdated(pair_.XProdCode))
        return true;
    if (pair_.YCodeType != kArbSourceCtp)
        return ProductUpdated(pair_.YProdCode);
    if (!data || !data->PriceList)
        return false;
    // The key buffer starts zero-filled, so the bytes after the code are 0. A code too long for it
    // is cut but still terminated.
    char key[kCtpCodeSize] = {};
    std::snprintf(key, sizeof key, "%s", pair_.YProdCode);
    return data->PriceList->IsUpdatedByKey(key) != 0;
}

void TfrmCtpArbOrderEntry::TrackHighLow()
{
    TLiveDiffs live;
    // The tests run from cheap to costly: the differences are calculated only when a leg price has
    // changed. A pair whose M or rate is 0 is not tracked, which keeps differences worked out with
    // an unset factor from its high and low.
    if (pair_.MValue == 0 || pair_.ExchangeRate == 0 || !LegPricesChanged() || !LiveDiffsOf(pair_, live))
        return;
    TrackArbPairRange(pair_, live.buy, live.sell);
    ShowHighLow();
}

void TfrmCtpArbOrderEntry::ShowHighLow()
{
    txtHighBid->setText(FromUtf8(ArbRealText(pair_.HighBuyPD)));
    txtLowBid->setText(FromUtf8(ArbRealText(pair_.LowBuyPD)));
    txtHighAsk->setText(FromUtf8(ArbRealText(pair_.HighSellPD)));
    txtLowAsk->setText(FromUtf8(ArbRealText(pair_.LowSellPD)));
}

void TfrmCtpArbOrderEntry::ShowLegPL()
{
    char yCcy[4] = {};
    char xCcy[4] = {};
    // The position call also returns quantities, which this display does not use, so both legs
    // share the same two variables.
    int32_t longQty = 0;
    int32_t net = 0;
    const double yPL = ArbLegPosition(pair_.YProdCode, yCcy, &longQty, &net, pair_.YCodeType);
    const double xPL = ArbLegPosition(pair_.XProdCode, xCcy, &longQty, &net, kArbSourceOwn);
    const auto legText = [](const char* code, double value, const char* ccy) {
        char text[200];
        std::snprintf(text, sizeof text, "%.50s %.50s: %.50s", code, GetLangText(txt::PL),
                      AmountCcyStr(value, ccy).c_str());
        return FromUtf8(text);
    };
    lblYPL->setText(legText(pair_.YProdCode, yPL, yCcy));
    lblXPL->setText(legText(pair_.XProdCode, xPL, xCcy));
    // The X result is brought into the currency of the Y leg before adding. With 100 on X, a rate
    // of 7.8 and -200 on Y the total is 580. At a rate of 0 the total is shown as 0, not as the Y
    // result alone.
    const double total = pair_.ExchangeRate == 0 ? 0 : pair_.ExchangeRate * xPL + yPL;
    char text[120];
    std::snprintf(text, sizeof text, "%.50s: %.50s", GetLangText(txt::TotalPl),
                  AmountCcyStr(total, yCcy).c_str());
    lblTotalPL->setText(FromUtf8(text));
}

void TfrmCtpArbOrderEntry::RefreshAll()
{
    pairTbl_->RefreshChanged();
    pairTbl_->AutoSizeIfDue();
    const bool hasPair = ArbEntryHasPair(pair_);
    // Taken once and used twice below: for the difference labels and for the profit lines.
    const bool changed = hasPair && LegPricesChanged();
    if (hasPair) {
        TrackHighLow();
        // The typed price boxes stay as the user left them.
        TLiveDiffs live;
        // Three cases: no price, where old figures are wiped; follow mode, where the market
        // captions are rewritten at each poll; and typed mode, where the labels are rewritten only
        // after a price change.
        if (!LiveDiffsOf(pair_, live))
            ShowNoLiveFigures();
        else if (chkFollow->isChecked())
            RefreshMarketButtons();
        else if (changed)
            ShowDiffLabels(live.buy, live.sell, live.decimals);
    }
    orderTbl_->RefreshChanged();
    tradeTbl_->RefreshChanged();
    // Profit moves with a leg price and also with the account's positions, so either change is
    // enough. The position list can be null and is tested before use.
    if (hasPair && (changed || (ClientAcc.AccPosList && ClientAcc.AccPosList->IsChanged())))
        ShowLegPL();
}

void TfrmCtpArbOrderEntry::AddOrChangePair(bool add)
{
    // Works from the boxes and not from pair_, so edits not yet taken over count as well. The
    // periods are read once, so the checks and the built pair use the same ones. The list is
    // touched only after the user's Yes.
    TArbPeriods periods;
    GetCtpTradingPeriods(periods);
    const TArbEntryBoxes boxes = Boxes();
    if (const TextId refusal = ValidatePairInput(boxes, periods); refusal != txt::NoText) {
        QueuePopupMsg(GetLangText(refusal), CaptionText().c_str());
        return;
    }
    const TCTPArbPrice pair = BuildEntryPair(boxes, periods);
    if (!AskYesNoPopup(PairConfirmText(add, pair).c_str(), CaptionText().c_str()))
        return;
    if (add)
        pairTbl_->AddPair(pair);
    else
        pairTbl_->ChangePair(pair);
}

// --- Orders --------------------------------------------------------------------

void TfrmCtpArbOrderEntry::PlaceOrder(char side, TArbEntryKind kind)
{
    (void)PlaceSpreadOrder(pair_, Boxes(), side, kind, CaptionText().c_str());
}

void TfrmCtpArbOrderEntry::ShowClickTrade(int32_t kind)
{
    // Kind 1 stands for the Y leg and 2 for the X leg, and the code comes from the leg's box as it
    // now reads.
    OpenArbClickTradeBeside(*this, kind, BoxText(kind == 1 ? txtYId : txtXId).c_str());
}

// --- Desktop and close -------------------------------------------------------

void TfrmCtpArbOrderEntry::SaveDesktop(TRegIniFile& ini, const std::string& section)
{
    SaveFormBounds(*this, ini, section);
    TArbEntryDesk desk;
    // Both the pair and the box texts are stored, because the user may have changed ratios,
    // offsets or breaks after choosing the pair.
    desk.follow = chkFollow->isChecked();
    desk.pair = pair_;
    desk.boxes = Boxes();
    WriteArbEntryDesk(ini, section, desk);
}

void TfrmCtpArbOrderEntry::LoadDesktop(const TRegIniFile& ini, const std::string& section)
{
    // Each present value serves as the default, so an entry missing from the file leaves that side
    // of the window where it is.
    SetBounds(ini.ReadInteger(section, "Left", Left()), ini.ReadInteger(section, "Top", Top()),
              ini.ReadInteger(section, "Width", Width()), ini.ReadInteger(section, "Height", Height()));
    SetWindowState(ini.ReadInteger(section, "WindowState", WindowState()));
    TArbEntryDesk desk;
    const bool existed = ReadArbEntryDesk(ini, section, desk);
    // Set before the test below, so the follow mode is brought into force even when the section
    // holds no stored pair.
    chkFollow->setChecked(desk.follow);
    ApplyFollowMode();
    if (!existed)
        return;
    // Has to run before the texts are put back: it clears the boxes and fills them from the pair,
    // and would overwrite the stored ratios, offsets, breaks and distances if it came later.
    SelectPair(desk.pair);
    const TArbEntryBoxes& boxes = desk.boxes;
    txtYQty->setText(FromUtf8(boxes.yQty));
    txtXQty->setText(FromUtf8(boxes.xQty));
    txtTickSize->setText(FromUtf8(boxes.yOffset));
    txtTickSize1->setText(FromUtf8(boxes.xOffset));
    chkYFirst->setChecked(boxes.yFirst);
    chkXFirst->setChecked(boxes.xFirst);
    txtAutoDelOrdBreak->setText(FromUtf8(boxes.yBreak));
    txtXTimeBreak->setText(FromUtf8(boxes.xBreak));
    txtHitTicks->setText(FromUtf8(boxes.hitTicks));
    txtJoinTicks->setText(FromUtf8(boxes.joinTicks));
    // SelectPair drew the market captions while the distance boxes were empty, so they are drawn
    // again with the restored distances.
    RefreshMarketButtons();
}

bool TfrmCtpArbOrderEntry::FormCloseQuery()
{
    return CtpArbCanClose();
}

void TfrmCtpArbOrderEntry::FormClose(qm::gui::CloseAction& action)
{
    ReleaseCurrentPair();
    // The codes are emptied right after their release, so a handler that still runs before the
    // window is freed cannot release the same legs again.
    pair_ = {};
    // Stored; emptied by the last window that shows the pairs.
    LetGoArbPairList(kArbOrderPriceStore);
    // The spread orders (none, or the close was refused) and trades stay
    // while another window shows them.
    TCtpArbStore* store = CtpArbData();
    // A missing store is skipped, as is either list that was not created.
    if (store && !OtherSpreadWindowOpen(this)) {
        if (store->OrderList)
            (void)store->OrderList->Clear();
        if (store->TradeList)
            (void)store->TradeList->Clear();
    }
    action = qm::gui::CloseAction::Free;
}
