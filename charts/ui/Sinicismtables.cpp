/*
 * Keeps the grids of one account panel in step with the shared account, order, trade, price and
 * rate lists. The constructor builds the grids first, then the table models that feed them, then
 * the menus, and ends by setting texts, which also does the first fill. From then on the poll
 * methods ask the global lists whether they changed, update the models concerned and pass the new
 * row and column counts to the grids. Tables on a hidden tab may be skipped, and a change of tab
 * refreshes them. The order menu works on a snapshot of the order taken as the menu opens, so its
 * items act on what their captions name.
 */
#include "charts/ui/Sinicismtables.h"

#include "accounts/Accinfo.h"
#include "accounts/Poscell.h"
#include "accounts/Posclose.h"
#include "accounts/ui/Accbox.h"
#include "accounts/ui/Combtradetbl.h"
#include "accounts/ui/Tradelogtbl.h"
#include "core/Commonio.h"
#include "core/Langtext.h"
#include "core/Options.h"
#include "core/Rights.h"
#include "core/Textids.h"
#include "links/Ccyrate.h"
#include "links/Clientacc.h"
#include "links/Clientlog.h"
#include "links/Loginstate.h"
#include "links/Multireq.h"
#include "links/Pricedata.h"
#include "links/Tccdata.h"
#include "links/Updateacc.h"
#include "orders/Orderacts.h"
#include "orders/Orderchange.h"
#include "orders/ui/Ordertbl.h"
#include "platform/gui/Controls.h"
#include "platform/gui/Grid.h"
#include "platform/gui/Menus.h"
#include "services/Shareddlgs.h"
#include "shell/ui/Fanout.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QSplitter>
#include <QStyle>
#include <QTabWidget>
#include <QVBoxLayout>

#include <cstring>
#include <tuple>
#include <utility>

namespace {

// A list that does not exist yet counts as unchanged, so the poll methods can run before the lists
// are made.
bool SiniListChanged(const TBaseUpdatedList* list)
{
    return list != nullptr && list->IsChanged();
}

// The selected product of a position model as a terminated text.
template <class Table> std::string SiniSelectedProduct(const Table& table)
{
    // GetSelectedProduct returns 0 when it filled the buffer; any other result gives an empty
    // string. strnlen stops at 16, so a code that fills the whole array without a terminator is
    // still read within bounds.
    char code[16];
    return table.GetSelectedProduct(code) == 0 ? std::string(code, strnlen(code, sizeof code))
                                               : std::string();
}

// Without a selected product the click does nothing, so callers need not check the selection
// first.
template <class Table> void SiniShowPosChange(const Table& table)
{
    if (const std::string code = SiniSelectedProduct(table); !code.empty())
        qm::wm::ShowPosChange(code.c_str());
}

// A model's cells on its grid; a click makes the row current.
template <class Table> void SiniWireGrid(qm::gui::Grid* grid, Table& table)
{
    // The handlers hold a reference to the table, not a copy, so the table must stay where it is
    // for as long as the grid asks for cells.
    grid->OnGetCellText = [&table](int col, int row) -> std::optional<QString> {
        return QString::fromStdString(table.Cell(col, row));
    };
    // Row 0 holds the titles: a click there leaves the current row as it was.
    grid->OnClickCell = [&table](int, int row) {
        if (row > 0)
            table.currentRow = row;
    };
}

} // namespace

// The order of the steps matters. The tab control is the parent of the pages, the grids must exist
// before the tables take their pointers, the tables before the menus are attached to them, and the
// menu items before SetLanguage and UpdateMenuRights use them.
TSiniAccountTabs::TSiniAccountTabs(QWidget* parent) : QWidget(parent)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    pgcSiniAccInfo = new QTabWidget(this);
    pgcSiniAccInfo->setObjectName(QStringLiteral("pgcSiniAccInfo"));
    tabSiniOrder = BuildOrderTab();
    tabSiniPos = GridTab(tblSiniPos);
    btnSiniClosePosition = new QPushButton(tabSiniPos);
    tabSiniPos->layout()->addWidget(btnSiniClosePosition);
    tabSiniTrade = new QWidget(pgcSiniAccInfo);
    tradeTab = new TTradeLogTab(tabSiniTrade);
    auto* trades = new QVBoxLayout(tabSiniTrade);
    trades->setContentsMargins(0, 0, 0, 0);
    trades->addWidget(tradeTab);
    tabSiniBal = GridTab(tblSiniBal);
    tabSiniCcyRate = GridTab(tblSiniCcyRate);
    // The pages go in without titles; SetLanguage finds each by its widget and names it.
    for (QWidget* tab : {tabSiniOrder, tabSiniPos, tabSiniTrade, tabSiniBal, tabSiniCcyRate})
        pgcSiniAccInfo->addTab(tab, QString());
    // Stretch 3 against 1 gives the tabs about three quarters of the width: of 1200 pixels some
    // 900 go to the tabs and 300 to the net positions.
    row->addWidget(pgcSiniAccInfo, 3);
    tblSiniNetPos = NewAccountGrid(this);
    row->addWidget(tblSiniNetPos, 1);

    orderTbl_ = std::make_unique<TOrderTbl>(tblSiniOrder, false);
    comTradeTbl_ = std::make_unique<TComTradeTbl>(tblSiniComTrade, nullptr);
    SiniWireGrid(tblSiniPos, posTbl_);
    SiniWireGrid(tblSiniNetPos, netPosTbl_);
    tblSiniBal->OnGetCellText = [this](int col, int row) -> std::optional<QString> {
        return QString::fromStdString(balTbl_.Cell(col, row));
    };
    tblSiniCcyRate->OnGetCellText = [this](int col, int row) -> std::optional<QString> {
        return QString::fromStdString(rateTbl_.Cell(col, row));
    };
    connect(btnSiniClosePosition, &QPushButton::clicked, this, [this] { ClosePosition(posTbl_); });
    // Connected after the pages are added: the first addTab changes the current tab, and
    // RefreshTables would then run while the order and trade tables are still null.
    connect(pgcSiniAccInfo, &QTabWidget::currentChanged, this, [this] { RefreshTables(false); });
    BuildOrderMenu();
    BuildPositionMenus();

    orderTbl_->SetupGrid();
    orderTbl_->ApplyColors();
    comTradeTbl_->SetupGrid();
    comTradeTbl_->ApplyColors();
    posTbl_.SetupGrid();
    balTbl_.SetupGrid();
    netPosTbl_.SetupGrid();
    netPosTbl_.SetColumnMode(false);
    // Trades come before their products' names, which are filled in once
    // the products load: the trades' columns grow to the names.
    tblSiniComTrade->SetColumnsGrowToTexts(WindowOptions.AutoColumnPadding);
    // Ends in RefreshTables(false), so this call also fills the tables for the first time.
    SetLanguage();
    UpdateMenuRights();
}

TSiniAccountTabs::~TSiniAccountTabs()
{
    // The company and done trades go before the account models they read.
    comTradeTbl_.reset();
    // A deleted widget takes itself out of its parent's children, so Qt does not delete it again
    // with the trade page.
    delete tradeTab;
    orderTbl_.reset();
}

// Builds the button row and, below it, a splitter with two grids. It sets the button and grid
// members as it goes and returns the page for the caller to add; the page owns the widgets.
QWidget* TSiniAccountTabs::BuildOrderTab()
{
    auto* tab = new QWidget(pgcSiniAccInfo);
    auto* layout = new QVBoxLayout(tab);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* buttons = new QHBoxLayout;
    // The action gets the table when the button is clicked, not when it is built: orderTbl_ is
    // still null while this method runs.
    const auto button = [this, tab, buttons](const char* name, std::function<void(TOrderTbl&)> act) {
        auto* b = new QPushButton(tab);
        b->setObjectName(QString::fromUtf8(name));
        buttons->addWidget(b);
        connect(b, &QPushButton::clicked, this, [this, act = std::move(act)] { act(*orderTbl_); });
        return b;
    };
    btnSiniDeleteOrder = button("btnSiniDeleteOrder", [](TOrderTbl& t) { t.DeleteSelectedOrders(); });
    btnSiniActivateOrder = button("btnSiniActivateOrder", [](TOrderTbl& t) { t.ActivateSelectedOrders(); });
    btnSiniInactivateOrder =
        button("btnSiniInactivateOrder", [](TOrderTbl& t) { t.InactivateSelectedOrders(); });
    btnSiniDeleteAll = button("btnSiniDeleteAll", [](TOrderTbl& t) { t.DeleteAllOrders(); });
    btnSiniActivateAll = button("btnSiniActivateAll", [](TOrderTbl& t) { t.ActivateAllOrders(); });
    btnSiniInactivateAll = button("btnSiniInactivateAll", [](TOrderTbl& t) { t.InactivateAllOrders(); });
    buttons->addStretch(1);
    layout->addLayout(buttons);
    auto* split = new QSplitter(Qt::Vertical, tab);
    split->setObjectName(QStringLiteral("splSiniCom"));
    // A splitter places its children in the order they are created, so the orders come above the
    // trades.
    tblSiniOrder = NewAccountGrid(split);
    tblSiniComTrade = new qm::gui::Grid(split);
    // The trades' grid keeps room for its titles, a trade and the horizontal
    // scroll bar that wide trade columns bring: without it the bar covers the
    // only row and the grid looks empty after a fill.
    tblSiniComTrade->setMinimumHeight(2 * (tblSiniComTrade->fontMetrics().height() + 8) +
                                      tblSiniComTrade->style()->pixelMetric(QStyle::PM_ScrollBarExtent) +
                                      2 * tblSiniComTrade->frameWidth());
    // Keeps the user from dragging either grid down to nothing; the minimum height set above then
    // holds for the trades.
    split->setChildrenCollapsible(false);
    layout->addWidget(split, 1);
    return tab;
}

// Makes a page that holds a single grid. The grid goes back through the reference, straight into
// the caller's member, and the page is returned; the constructor wires the cells later.
QWidget* TSiniAccountTabs::GridTab(qm::gui::Grid*& grid)
{
    auto* tab = new QWidget(pgcSiniAccInfo);
    grid = NewAccountGrid(tab);
    auto* layout = new QVBoxLayout(tab);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(grid, 1);
    return tab;
}

// Creates the menus of the order grid and of the company trades grid. Many items start without
// text: those about the selected order are captioned by OrderPopup at each opening, the others by
// SetLanguage.
void TSiniAccountTabs::BuildOrderMenu()
{
    using qm::gui::AddMenuItem;
    popSiniOrder = new qm::gui::PopupMenu(this);
    const TOrderNoItems items = AddOrderNoItems(popSiniOrder, orderTbl_, selOrderNo_);
    mnuSiniChangeOrder = items.change;
    mnuSiniDeleteOrder = items.remove;
    mnuSiniActivateOrder = items.activate;
    mnuSiniInactivateOrder = items.inactivate;
    mnuSiniOrderLog = AddMenuItem(popSiniOrder, {}, [this] { orderTbl_->ShowSelectedOrderLog(); });
    mnuSiniOrderReport = AddMenuItem(popSiniOrder, {}, [this] { orderTbl_->ShowOrderReport(); });
    mnuSiniCopyOrder = AddMenuItem(popSiniOrder, {}, [this] { orderTbl_->CopyAll(); });
    mnuSiniChangeMarket = AddMenuItem(popSiniOrder, {}, [this] { orderTbl_->ChangeSelectedToMarket(); });
    mnuSiniSplitBulkAction = popSiniOrder->addSeparator();
    // Makes the handler of one bulk item. The request type and the `both` flag are fixed here,
    // while product and side are read from the members on the click, as OrderPopup left them.
    // Opened on a buy order, the "delete side" item passes that order's product, 'B' and false.
    const auto bulk = [this](uint8_t type, bool both) {
        return [this, type, both] { (void)BulkOrderAction(type, selOrderProd_, selSide_, both); };
    };
    mnuSiniBulkDeleteAll = AddMenuItem(popSiniOrder, {}, bulk(kReqDeleteOrder, true));
    mnuSiniBulkDeleteSide = AddMenuItem(popSiniOrder, {}, bulk(kReqDeleteOrder, false));
    mnuSiniBulkActivateAll = AddMenuItem(popSiniOrder, {}, bulk(kReqActivate, true));
    mnuSiniBulkActivateSide = AddMenuItem(popSiniOrder, {}, bulk(kReqActivate, false));
    mnuSiniBulkInactivateAll = AddMenuItem(popSiniOrder, {}, bulk(kReqInactivate, true));
    mnuSiniBulkInactivateSide = AddMenuItem(popSiniOrder, {}, bulk(kReqInactivate, false));
    // aboutToShow fires before the menu is drawn, so captions and visibility are right at first
    // sight and the stored order is the one the items act on.
    connect(popSiniOrder, &QMenu::aboutToShow, this, [this] { OrderPopup(); });

    popSiniEditColumn = new QMenu(this);
    popSiniEditColumn->addAction(qm::gui::LangText(txt::EditColumns), this,
                                 [this] { orderTbl_->EditColumns(); });
    orderTbl_->SetPopupMenus(popSiniEditColumn, popSiniOrder);

    popSiniComTrade = new QMenu(this);
    // While AccessedAsAE is set the click is ignored; the item itself stays visible.
    mnuSiniComTradeOrderLog = popSiniComTrade->addAction(QString(), this, [this] {
        if (!AccessedAsAE)
            comTradeTbl_->ShowOrderLog();
    });
    mnuSiniComTradeOrderReport =
        popSiniComTrade->addAction(QString(), this, [this] { comTradeTbl_->ShowOrderReport(); });
    mnuSiniCopyAllComTrade = popSiniComTrade->addAction(QString(), this, [this] {
        WriteLog("ComTradeTbl CopyAll");
        comTradeTbl_->CopyAll();
    });
    comTradeTbl_->SetPopupMenus(popSiniComTrade, nullptr);
}

// Creates the menus of the position grid and of the net position grid. The items read the tables'
// selection when clicked, so nothing needs to be stored as the order menu does.
void TSiniAccountTabs::BuildPositionMenus()
{
    using qm::gui::AddMenuItem;
    popSiniPos = new qm::gui::PopupMenu(this);
    mnuSinicismPosChange = AddMenuItem(popSiniPos, {}, [this] { SiniShowPosChange(posTbl_); });
    // The quote requests need a current account: with an empty account number the click sends
    // nothing.
    mnuSiniAllOptionsPosQuoteReq = AddMenuItem(popSiniPos, QStringLiteral("All Options Quote Request"), [] {
        if (ClientAcc.AccNo[0] != '\0')
            RequestOptionPositionQuotes();
    });
    mnuSiniSinglePosQuoteReq = AddMenuItem(popSiniPos, QStringLiteral("Single Quote Request"), [this] {
        const std::string code = SiniSelectedProduct(posTbl_);
        if (ClientAcc.AccNo[0] != '\0' && !code.empty())
            (void)SendQuoteReq(code.c_str(), 0, 0); // a repeat within 5 seconds is dropped on purpose
    });
    mnuSiniCopyAllPos = AddMenuItem(popSiniPos, {}, [this] { tblSiniPos->CopyToClipboard(); });
    tblSiniPos->SetPopupMenu(popSiniPos);

    popSiniNetPos = new qm::gui::PopupMenu(this);
    mnuSiniClosePosition = AddMenuItem(popSiniNetPos, {}, [this] { (void)netPosTbl_.CloseAtMarket(); });
    mnuSiniNetPosChange = AddMenuItem(popSiniNetPos, {}, [this] { SiniShowPosChange(netPosTbl_); });
    // The net-position-only switch is the account windows' one.
    mnuSiniNetPosOnly = AddMenuItem(popSiniNetPos, {}, [this] {
        // Qt flips a checkable action before it reports the click, so isChecked() is already the
        // new state here and in the two items below.
        WindowOptions.NetPosColMode = mnuSiniNetPosOnly->isChecked() ? 1 : 0;
        ShowNetPositions();
    });
    mnuSiniNetPosOnly->setCheckable(true);
    mnuSiniNotShowNoPos = AddMenuItem(popSiniNetPos, {}, [this] {
        netPosTbl_.hideFlatRows = mnuSiniNotShowNoPos->isChecked();
        ShowNetPositions();
    });
    mnuSiniNotShowNoPos->setCheckable(true);
    // The mode changes the columns as well as the cells, so ShowNetPositions passes the column
    // count to the grid again.
    mnuSiniShowProdCode = AddMenuItem(popSiniNetPos, {}, [this] {
        netPosTbl_.SetColumnMode(mnuSiniShowProdCode->isChecked());
        ShowNetPositions();
    });
    // Starts unticked, which agrees with the SetColumnMode(false) call in the constructor.
    mnuSiniShowProdCode->setCheckable(true);
    tblSiniNetPos->SetPopupMenu(popSiniNetPos);
    // Both values can be changed from outside this menu, one being a shared option and the other a
    // public field of the table, so the ticks are set afresh at each opening.
    connect(popSiniNetPos, &QMenu::aboutToShow, this, [this] {
        mnuSiniNetPosOnly->setChecked(WindowOptions.NetPosColMode == 1);
        mnuSiniNotShowNoPos->setChecked(netPosTbl_.hideFlatRows);
    });
}

// Runs at each opening of the order menu. It first stores the selected order's number, product and
// side, then captions and shows the items from that copy. Without a selected order the copy is
// zeroed and the items that need an order are hidden.
void TSiniAccountTabs::OrderPopup()
{
    TAccOrder order{};
    const bool found = orderTbl_->GetSelectedOrder(order) == 0;
    selOrderNo_ = found ? order.OrderNo : 0;
    // Cleared first, so that no product from an earlier opening is left when no order is found.
    std::memset(selOrderProd_, 0, sizeof selOrderProd_);
    selSide_ = found ? order.BuySell : 0;
    // Copies the full 16 bytes whatever the length of the code, so ProdCode must not be narrower
    // than selOrderProd_.
    if (found)
        std::memcpy(selOrderProd_, order.ProdCode, sizeof selOrderProd_);
    const std::pair<QAction*, TextId> items[] = {
        {mnuSiniChangeOrder, txt::SiniChangeOrder},     {mnuSiniDeleteOrder, txt::SiniDeleteOrder},
        {mnuSiniActivateOrder, txt::SiniActivateOrder}, {mnuSiniInactivateOrder, txt::SiniInactivateOrder},
        {mnuSiniOrderLog, txt::SiniOrderLog},           {mnuSiniOrderReport, txt::SiniOrderReport}};
    for (auto [action, text] : items) {
        action->setVisible(found);
        action->setText(found ? QString::fromStdString(OrderEntryCaption(GetLangText(text), selOrderNo_))
                              : QString());
    }
    // Must follow the loop, which shows the log item for any order found; this line narrows that
    // to users who hold both rights.
    mnuSiniOrderLog->setVisible(found && HasRight(Right::Administrator) && HasRight(Right::OrderLog));
    mnuSiniSplitBulkAction->setVisible(found);
    // The captions for both sides need the words for buy and sell; the one-side captions need just
    // the word of this order's side, which stays empty without an order.
    const std::string buy = SideText('B'), sell = SideText('S'), side = found ? SideText(selSide_) : "";
    const std::tuple<QAction*, QAction*, TextId> bulks[] = {
        {mnuSiniBulkDeleteAll, mnuSiniBulkDeleteSide, txt::SiniBulkDeleteAll},
        {mnuSiniBulkActivateAll, mnuSiniBulkActivateSide, txt::SiniBulkActivateAll},
        {mnuSiniBulkInactivateAll, mnuSiniBulkInactivateSide, txt::SiniBulkInactivateAll}};
    // Each pair shares one language text: the first item's caption is built with both side words,
    // the second's with the order's own side.
    for (auto [all, one, text] : bulks) {
        all->setVisible(found);
        one->setVisible(found);
        all->setText(found
                         ? QString::fromStdString(BulkAllCaption(GetLangText(text), selOrderProd_, buy, sell))
                         : QString());
        one->setText(found ? QString::fromStdString(BulkSideCaption(GetLangText(text), selOrderProd_, side))
                           : QString());
    }
    // The listener is optional, and calling an empty std::function would throw.
    if (sideChosen)
        sideChosen(selSide_);
}

// Sets the texts that do not depend on an order. The items that carry an order number or product
// are not listed, since OrderPopup writes them at its next run.
void TSiniAccountTabs::SetLanguage()
{
    using qm::gui::LangText;
    const std::pair<QWidget*, TextId> tabs[] = {{tabSiniOrder, txt::SiniOrderTab},
                                                {tabSiniPos, txt::Position},
                                                {tabSiniTrade, txt::SiniClearTrade},
                                                {tabSiniBal, txt::Cash},
                                                {tabSiniCcyRate, txt::BalanceRefFxRate}};
    // Looks the index up by page, so the order of the tabs is decided in the constructor alone.
    for (auto [tab, text] : tabs)
        pgcSiniAccInfo->setTabText(pgcSiniAccInfo->indexOf(tab), LangText(text));
    const std::pair<QPushButton*, TextId> buttons[] = {
        {btnSiniDeleteOrder, txt::SiniDelete},         {btnSiniActivateOrder, txt::SiniActivate},
        {btnSiniInactivateOrder, txt::SiniInactivate}, {btnSiniDeleteAll, txt::SiniDeleteAll},
        {btnSiniActivateAll, txt::SiniActivateAll},    {btnSiniInactivateAll, txt::SiniInactivateAll},
        {btnSiniClosePosition, txt::ClosePosition}};
    for (auto [button, text] : buttons)
        button->setText(LangText(text));
    const std::pair<QAction*, TextId> items[] = {{mnuSiniCopyOrder, txt::SiniCopyAllOrder},
                                                 {mnuSiniChangeMarket, txt::SiniChangeAtMarket},
                                                 {mnuSiniComTradeOrderLog, txt::SiniOrderLog},
                                                 {mnuSiniComTradeOrderReport, txt::SiniOrderReport},
                                                 {mnuSiniCopyAllComTrade, txt::CopyAllTrade},
                                                 {mnuSinicismPosChange, txt::StockCommodityInOutItem},
                                                 {mnuSiniNetPosChange, txt::StockCommodityInOutItem},
                                                 {mnuSiniCopyAllPos, txt::CopyAllPosition},
                                                 {mnuSiniClosePosition, txt::CloseAtSimulatedMarketPrice},
                                                 {mnuSiniNetPosOnly, txt::SiniNetPosOnly},
                                                 {mnuSiniNotShowNoPos, txt::NotDisplayPos0},
                                                 {mnuSiniShowProdCode, txt::SiniShowPosId}};
    for (auto [item, text] : items)
        item->setText(LangText(text));
    orderTbl_->SetCaptions();
    comTradeTbl_->UpdateLanguage();
    tradeTab->Table().UpdateLanguage();
    // Refreshes the models and grids too, so that texts held in cells can follow the new language.
    RefreshTables(false);
}

// Shows or hides the items that depend on rights. Nothing here watches the rights or the order
// option, so it has to be called again after either changes. Market orders need both the right and
// the option; the position change and quote items need the administrator right as well as their
// own, so an administrator without PositionChange sees neither change item.
void TSiniAccountTabs::UpdateMenuRights()
{
    const bool admin = HasRight(Right::Administrator);
    mnuSiniChangeMarket->setVisible(HasRight(Right::ClientMarketOrder) && OrderKeys.EnableClientMarketOrder);
    mnuSiniClosePosition->setVisible(HasRight(Right::ClientMarketOrder) && OrderKeys.EnableClientMarketOrder);
    mnuSinicismPosChange->setVisible(admin && HasRight(Right::PositionChange));
    mnuSiniNetPosChange->setVisible(admin && HasRight(Right::PositionChange));
    mnuSiniAllOptionsPosQuoteReq->setVisible(admin && HasRight(Right::OptionQuoteRequest));
    mnuSiniSinglePosQuoteReq->setVisible(admin && HasRight(Right::OptionQuoteRequest));
}

// Reads AccessedAsAE once per call, so it must run both when access to another account starts and
// when it ends, or the old header colour stays.
void TSiniAccountTabs::ApplyAccessColour()
{
    const TColor fixed = AccessedAsAE ? qm::gui::clSkyBlue : qm::gui::clBtnFace;
    for (qm::gui::Grid* grid : {tblSiniOrder, tblSiniPos, tblSiniBal, tblSiniNetPos, tblSiniCcyRate})
        grid->SetFixedColor(fixed);
}

// Passes the models' present sizes to the balance, rate and net position grids. The models must be
// up to date before the call, as nothing is recalculated here. The position grid is sized
// separately, through ShowPositionRows.
void TSiniAccountTabs::ShowModelGrids()
{
    ShowAccountRows(tblSiniBal, balTbl_.DataRowCount(), static_cast<int32_t>(balTbl_.Columns().size()));
    ShowAccountRows(tblSiniCcyRate, rateTbl_.DataRowCount(), 2);
    ShowAccountRows(tblSiniNetPos, netPosTbl_.DataRowCount(),
                    static_cast<int32_t>(netPosTbl_.Columns().size()));
}

// Used by the net position menu after an option changes: rebuilds that one model and then resizes
// its grid. The counts are read after Refresh, because hiding flat rows or changing the column
// mode alters them.
void TSiniAccountTabs::ShowNetPositions()
{
    netPosTbl_.Refresh();
    ShowAccountRows(tblSiniNetPos, netPosTbl_.DataRowCount(),
                    static_cast<int32_t>(netPosTbl_.Columns().size()));
}

// Updates only the tables whose source list reports a change, so a poll with nothing new costs a
// few checks.
void TSiniAccountTabs::PollAccChange()
{
    if (SiniListChanged(ClientAcc.AccOrderList.get()) || SiniListChanged(SentOrderList.get()))
        orderTbl_->RefreshChanged();
    // Collects whether a model changed, so that the grids are resized once at the end and not
    // after each list.
    bool grids = false;
    if (SiniListChanged(ClientAcc.AccPosList.get())) {
        posTbl_.UpdateChanged();
        netPosTbl_.UpdateChanged(false);
        ShowPositionRows(posTbl_, tblSiniPos, false);
        grids = true;
    }
    // The operator |= does not short-circuit: UpdateChanged still runs when `grids` is already
    // true from the positions.
    if (SiniListChanged(ClientAcc.AccBalList.get()))
        grids |= balTbl_.UpdateChanged();
    if (SiniListChanged(CcyRateList.get()))
        grids |= rateTbl_.UpdateChanged();
    if (grids)
        ShowModelGrids();
    // Skipped while the tab is hidden; opening the tab runs RefreshTables, which catches up on
    // what was missed.
    if (pgcSiniAccInfo->currentWidget() == tabSiniTrade && SiniListChanged(TradeLogList.get()))
        tradeTab->Table().UpdateChanged();
    // A trade given its product's name changes no count, so the table's check
    // misses it: the grid repaints, and its columns grow to the names.
    if (SiniListChanged(CompanyTradeList.get()))
        tblSiniComTrade->RepaintAll();
}

// Handles the end of product loading and then ordinary price changes.
void TSiniAccountTabs::PollPriceChange()
{
    // priceLoadedSeen_ makes the full refresh run once per load, and a return to 0 arms it again.
    // Readings of 0, 1, 1, 0, 1 refresh at the second and the fifth.
    if (ProductDataComplete != 0 && !priceLoadedSeen_) {
        priceLoadedSeen_ = true;
        RefreshTables(false);
    } else if (ProductDataComplete == 0) {
        priceLoadedSeen_ = false;
    }
    // Prices alter the figures of an account, so without one there is nothing to update. The net
    // positions get true here, and false when the account's positions changed.
    if (SiniListChanged(PriceList.get()) && ClientAcc.AccNo[0] != '\0') {
        posTbl_.UpdateChanged();
        orderTbl_->RefreshChanged();
        netPosTbl_.UpdateChanged(true);
        ShowPositionRows(posTbl_, tblSiniPos, false);
        ShowModelGrids();
    }
}

void TSiniAccountTabs::PollTable()
{
    // The company trades are polled only while their tab is current and their grid has some
    // height.
    if (pgcSiniAccInfo->currentWidget() == tabSiniOrder && tblSiniComTrade->height() > 0)
        comTradeTbl_->Poll();
    if (pgcSiniAccInfo->currentWidget() == tabSiniTrade)
        tradeTab->Table().Poll();
    // Orders and positions get their timed step whichever tab is current.
    orderTbl_->RefreshIfDue();
    PollDeferred(posTbl_);
}

// Refreshes the models first and sizes the grids last, so the grids get the new counts.
void TSiniAccountTabs::RefreshTables(bool force)
{
    orderTbl_->RefreshAll();
    posTbl_.Refresh();
    balTbl_.Refresh();
    // The two trade tables may be skipped when hidden. currentChanged fires after the switch, so
    // the tab just opened already counts as current here and is filled.
    if (force || pgcSiniAccInfo->currentWidget() == tabSiniOrder)
        comTradeTbl_->Refresh();
    if (force || pgcSiniAccInfo->currentWidget() == tabSiniTrade)
        tradeTab->Table().Refresh();
    netPosTbl_.Refresh();
    rateTbl_.Refresh();
    ShowPositionRows(posTbl_, tblSiniPos, true);
    ShowModelGrids();
}

void TSiniAccountTabs::RedrawTradeTables()
{
    // isVisible() is also false when the whole panel is hidden, while the tab check below looks
    // just at which page is current.
    if (tblSiniComTrade->isVisible())
        comTradeTbl_->Refresh();
    if (pgcSiniAccInfo->currentWidget() == tabSiniTrade)
        tradeTab->Table().Refresh();
}

// Brings the done trades in line with the shared FilterDeleted option. A changed value is handed
// over even when the tab is hidden; with an equal value the table is refreshed only if its tab is
// current.
void TSiniAccountTabs::RefreshFilterMenu()
{
    if (tradeTab->Table().FilterDeleted() != FilterDeleted)
        tradeTab->Table().SetFilterDeleted(FilterDeleted);
    else if (pgcSiniAccInfo->currentWidget() == tabSiniTrade)
        tradeTab->Table().Refresh();
}
