/*
 * Puts order trading into a chart window and turns clicks there into order requests. The
 * constructor adds the chart menu's items, moves the order grid into a new panel and builds the
 * order menu. Later code finds the actions again by object name, so the names in the tables and in
 * the builders must agree. Each menu is prepared as it opens: the chart menu from the cross-hair
 * price, the order menu from the selected order, which is captured for its commands. Order updates
 * and the poll step share the frame's last order line and a changed flag, which decide when the
 * line is drawn again.
 */
#include "charts/ui/Charttrading.h"

#include "base/registry/Reginifile.h"
#include "charts/Newvqchart.h"
#include "charts/ui/Chartcommandset.h"
#include "charts/ui/Chartframe.h"
#include "charts/ui/Chartlogged.h"
#include "charts/ui/Chartwidget.h"
#include "core/Commonio.h"
#include "core/Langtext.h"
#include "core/Rights.h"
#include "links/Clientacc.h"
#include "links/Clientlog.h"
#include "links/Multireq.h"
#include "links/Pricedata.h"
#include "links/Replymsg.h"
#include "orders/Charttrading.h"
#include "orders/Orderacts.h"
#include "orders/Orderchecks.h"
#include "orders/Orderconfirm.h"
#include "orders/ui/Ordertbl.h"
#include "platform/gui/Grid.h"
#include "services/Shareddlgs.h"
#include "shell/ui/Shareddlghost.h"

#include <QtGui/QAction>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPushButton>

#include <cstdio>
#include <cstring>
#include <exception>

namespace {

// Request types for BulkOrderAction. The single-order items pass the same 8 and 9 to
// ActivateOrInactivateOrderNo as plain numbers, so a change here must be made there too.
constexpr uint8_t kBulkDelete = 3;
constexpr uint8_t kBulkActivate = 8;
constexpr uint8_t kBulkInactivate = 9;

// The chart menu's trading items, in the order they stand.
constexpr const char* kOrderItems[] = {"mnuBuyLimit", "mnuSellLimit", "mnuBuyStop",     "mnuSellStop",
                                       "mnuBuyOCO",   "mnuSellOCO",   "mnuBuyBullBear", "mnuSellBullBear"};
// PrepareOrderMenu pairs this list by index with its table of texts; both must keep the same order
// and length.
constexpr const char* kSingleOrderItems[] = {"mnuChangeOrder",     "mnuDeleteOrder", "mnuActivateOrder",
                                             "mnuInactivateOrder", "mnuOrderLog",    "mnuOrderReport"};
// The first name is the separator above the bulk items, listed here so that it is hidden and shown
// together with them.
constexpr const char* kBulkItems[] = {"mnuSplitBulkAction",   "mnuBulkDeleteAll",    "mnuBulkDeleteSide",
                                      "mnuBulkActivateAll",   "mnuBulkActivateSide", "mnuBulkInactivateAll",
                                      "mnuBulkInactivateSide"};

QString Utf8(const char* text)
{
    return QString::fromUtf8(text);
}

} // namespace

TChartTrading::TChartTrading(TChartFrame& frame, TOrderTbl& orders, qm::gui::Grid* grid)
    : QObject(&frame), frame_(frame), orders_(orders)
{
    // The builders run before SetLanguage and SetChartTrading: the latter looks up mnuTrading and
    // uses pnlBottom_, which would still be missing if it came earlier.
    orders_.SetupGrid();
    BuildChartItems();
    BuildPanel(grid);
    BuildOrderMenu();
    frame_.Commands().SetLanguage();
    SetChartTrading(false);
}

// Searches the whole object tree under the frame, so it finds items of both menus, and separators
// too, since these are actions. An unknown name gives null, and the callers here use the result at
// once, so pass only names that were set on an action.
QAction* TChartTrading::Item(std::string_view name) const
{
    return frame_.findChild<QAction*>(QString::fromUtf8(name.data(), static_cast<int>(name.size())));
}

void TChartTrading::BuildChartItems()
{
    QMenu* menu = frame_.Commands().ChartMenu();
    // The action that was on top before is the fixed point: each new item goes in just before it,
    // so the items end up in the order of the add calls. With an empty menu the null makes
    // insertAction append, which gives the same order.
    QAction* first = menu->actions().isEmpty() ? nullptr : menu->actions().first();
    // The order items stand at the menu's top, where the right click is.
    auto add = [&](const char* name, std::function<void()> run) {
        auto* item = new QAction(menu);
        item->setObjectName(Utf8(name));
        menu->insertAction(first, item);
        // Queued: the command may open a modal box, which must not run
        // inside the menu's own mouse event.
        connect(
            item, &QAction::triggered, this, [name, run = std::move(run)] { Logged(name, run); },
            Qt::QueuedConnection);
        return item;
    };
    add("mnuBuyLimit", [this] { SendChartOrder('B', TChartOrderKind::Limit); });
    add("mnuSellLimit", [this] { SendChartOrder('S', TChartOrderKind::Limit); });
    add("mnuBuyStop", [this] { SendChartOrder('B', TChartOrderKind::Stop); });
    add("mnuSellStop", [this] { SendChartOrder('S', TChartOrderKind::Stop); });
    add("mnuBuyOCO", [this] { SendChartSpecialOrder('B', false); });
    add("mnuSellOCO", [this] { SendChartSpecialOrder('S', false); });
    add("mnuBuyBullBear", [this] { SendChartSpecialOrder('B', true); });
    add("mnuSellBullBear", [this] { SendChartSpecialOrder('S', true); });
    add("mnuTradingSetting", [this] { ShowTradingSetting(); });
    // Inserted before the same old first action, the separator lands between the trading items and
    // the rest of the menu.
    QAction* separator = menu->insertSeparator(first);
    separator->setObjectName(QStringLiteral("N0"));
    // The command is queued, so it reads chartTrading_ after the direct handler below has put the
    // mark back. Turning trading on: the click sets the mark, the handler clears it, then
    // SetChartTrading(true) sets it for good.
    QAction* trading = add("mnuTrading", [this] { SetChartTrading(!chartTrading_); });
    trading->setCheckable(true);
    // add() put the switch among the top items; it is moved to the menu's end. Removing an action
    // does not delete it, as the menu stays its parent.
    menu->removeAction(trading);
    menu->addAction(trading);
    // This connection is not queued: visibility and captions must be settled before the menu is
    // laid out and shown.
    connect(menu, &QMenu::aboutToShow, this,
            [this] { Logged("Chart pmChartStylePopup ", [this] { PrepareChartMenu(); }); });
    // A checkable item flips itself; the commands set the marks.
    connect(trading, &QAction::triggered, this, [this, trading] { trading->setChecked(chartTrading_); });
}

// Puts a new panel in the grid's place and moves the grid into it, below a row of buttons. The
// grid must already stand in a box layout of its parent, as the cast below gives null for another
// kind of layout.
void TChartTrading::BuildPanel(qm::gui::Grid* grid)
{
    QWidget* chartPanel = grid->parentWidget();
    auto* chartLayout = qobject_cast<QBoxLayout*>(chartPanel->layout());
    pnlBottom_ = new QWidget(chartPanel);
    pnlBottom_->setObjectName(QStringLiteral("pnlBottom"));
    pnlBottom_->setFixedHeight(kPanelHeight);
    auto* body = new QVBoxLayout(pnlBottom_);
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    auto* buttons = new QHBoxLayout;
    body->addLayout(buttons);
    auto button = [&](const char* name, std::function<void()> run) {
        auto* b = new QPushButton(pnlBottom_);
        b->setObjectName(Utf8(name));
        buttons->addWidget(b);
        connect(b, &QPushButton::clicked, this, [name, run = std::move(run)] { Logged(name, run); });
    };
    // The first three buttons work on the rows selected in the table, the next three on the
    // product in the product box, whatever is selected.
    button("btnDeleteOrder", [this] { orders_.DeleteSelectedOrders(); });
    button("btnActivateOrder", [this] { orders_.ActivateSelectedOrders(); });
    button("btnInactivateOrder", [this] { orders_.InactivateSelectedOrders(); });
    button("btnDeleteAll", [this] { BulkOnProductBox(kBulkDelete); });
    button("btnActivateAll", [this] { BulkOnProductBox(kBulkActivate); });
    button("btnInactivateAll", [this] { BulkOnProductBox(kBulkInactivate); });
    chkOrderAutoFollow_ = new QCheckBox(pnlBottom_);
    chkOrderAutoFollow_->setObjectName(QStringLiteral("chkOrderAutoFollow"));
    chkOrderAutoFollow_->setChecked(ChartTrading.ChartOrderAutoFollow);
    // Connected to clicked, which a setChecked from code does not raise, so LoadDesktop can
    // refresh the box without writing the setting back.
    connect(chkOrderAutoFollow_, &QCheckBox::clicked, this,
            [](bool on) { ChartTrading.ChartOrderAutoFollow = on; });
    buttons->addWidget(chkOrderAutoFollow_);
    buttons->addStretch(1);
    // The index is read while the grid is still in the layout. With the grid at 2, the panel goes
    // in at 2, the grid moves to 3 and is then removed, so the panel has taken its place.
    const int at = chartLayout->indexOf(grid);
    chartLayout->insertWidget(at, pnlBottom_);
    chartLayout->removeWidget(grid);
    grid->setParent(pnlBottom_);
    body->addWidget(grid, 1);
    // setParent hides a widget, even one that was visible, so the grid has to be shown again.
    grid->show();
}

void TChartTrading::BuildOrderMenu()
{
    popOrder_ = new QMenu(&frame_);
    popOrder_->setObjectName(QStringLiteral("popOrder"));
    QMenu* m = popOrder_;
    auto act = [&](const char* name, std::function<void()> run) {
        auto* item = new QAction(m);
        item->setObjectName(Utf8(name));
        m->addAction(item);
        connect(
            item, &QAction::triggered, this, [name, run = std::move(run)] { Logged(name, run); },
            Qt::QueuedConnection);
    };
    // The first four commands use the order number captured when the menu opened; being queued,
    // they run after the menu's own event, when the table may have changed. The log, report, copy
    // and market commands leave the choice of order to the table.
    act("mnuChangeOrder", [this] { orders_.ChangeSelectedOrder(capturedNo_); });
    act("mnuDeleteOrder", [this] { orders_.DeleteOrderNo(capturedNo_); });
    act("mnuActivateOrder", [this] { ActivateOrInactivateOrderNo(8, capturedNo_); });
    act("mnuInactivateOrder", [this] { ActivateOrInactivateOrderNo(9, capturedNo_); });
    act("MenuItem13", [this] { ShowCapturedOrderChart(); });
    act("mnuOrderLog", [this] { orders_.ShowSelectedOrderLog(); });
    act("mnuOrderReport", [this] { orders_.ShowOrderReport(); });
    act("mnuCopyOrder", [this] { orders_.CopyAll(); });
    act("mnuQuotePrice", [this] { QuoteSelectedProduct(); });
    act("mnuChangeMarket", [this] { orders_.ChangeSelectedToMarket(); });
    // The separator gets a name so that PrepareOrderMenu can hide it when there is no order to act
    // on.
    m->addSeparator()->setObjectName(QStringLiteral("mnuSplitBulkAction"));
    act("mnuBulkDeleteAll", [this] { BulkOnCaptured(kBulkDelete, true); });
    act("mnuBulkDeleteSide", [this] { BulkOnCaptured(kBulkDelete, false); });
    act("mnuBulkActivateAll", [this] { BulkOnCaptured(kBulkActivate, true); });
    act("mnuBulkActivateSide", [this] { BulkOnCaptured(kBulkActivate, false); });
    act("mnuBulkInactivateAll", [this] { BulkOnCaptured(kBulkInactivate, true); });
    act("mnuBulkInactivateSide", [this] { BulkOnCaptured(kBulkInactivate, false); });
    orders_.SetPopupMenus(nullptr, popOrder_);
    connect(popOrder_, &QMenu::aboutToShow, this,
            [this] { Logged("Chart popOrderPopup ", [this] { PrepareOrderMenu(); }); });
}

std::string TChartTrading::ChartCode() const
{
    TNewVQChart* chart = frame_.Chart();
    return chart ? chart->ProdCode : std::string();
}

void TChartTrading::SetChartItemsVisible(const TChartTradingItems& items)
{
    // Must follow the order of kOrderItems, as the loop pairs the two by index.
    const bool shown[] = {items.buyLimit, items.sellLimit, items.buyStop,     items.sellStop,
                          items.buyOco,   items.sellOco,   items.buyBullBear, items.sellBullBear};
    for (size_t i = 0; i < std::size(kOrderItems); ++i)
        Item(kOrderItems[i])->setVisible(shown[i]);
    Item("mnuTradingSetting")->setVisible(items.setting);
    Item("N0")->setVisible(items.setting);
}

void TChartTrading::CaptionChartItems(const std::string& priceText)
{
    const char* buy = GetLangText(txt::Buy);
    const char* sell = GetLangText(txt::Sell);
    const char* limit = GetLangText(txt::Limit);
    const char* stop = GetLangText(txt::StopOrder);
    const char* oco = GetLangText(txt::BlotterOco);
    const char* bull = GetLangText(txt::Bull);
    const char* bear = GetLangText(txt::Bear);
    // One buffer serves each caption in turn, since setText gets a string of its own. Text beyond
    // 599 bytes is cut off by snprintf.
    char text[600];
    auto caption = [&](const char* item, auto... args) {
        std::snprintf(text, sizeof text, args...);
        // A menu shows "&&" as one "&".
        Item(item)->setText(Utf8(text));
    };
    // Limit and stop captions carry the price text; the OCO and Bull & Bear ones do not, as those
    // orders are completed in a form.
    const char* p = priceText.c_str();
    caption("mnuSellLimit", " %s %s %s ", sell, p, limit);
    caption("mnuBuyStop", " %s %s %s ", buy, p, stop);
    caption("mnuBuyLimit", " %s %s %s ", buy, p, limit);
    caption("mnuSellStop", " %s %s %s ", sell, p, stop);
    caption("mnuBuyOCO", " %s %s ", buy, oco);
    caption("mnuSellOCO", " %s %s ", sell, oco);
    caption("mnuBuyBullBear", " %s %s&&%s  ", buy, bull, bear);
    caption("mnuSellBullBear", " %s %s&&%s ", sell, bull, bear);
}

void TChartTrading::PrepareChartMenu()
{
    TNewVQChart* chart = frame_.Chart();
    if (!chart)
        return;
    // An account number that starts with a zero byte means that no account is chosen.
    TChartTradingPoint point{.hasAccount = ClientAcc.AccNo[0] != 0,
                             .hasRight = HasRight(Right::ChartTrading),
                             .crossHairOn = chart->Graph->CrossHair()};
    // Both getters return 0 on success, so the flags tell ChartTradingItemsFor whether cross and
    // lastClose hold real prices.
    point.hasCross = chart->Graph->GetCrossHairPrice(&point.cross) == 0;
    point.hasLastClose = chart->Graph->GetLastClose(&point.lastClose) == 0;
    const TChartTradingItems items = ChartTradingItemsFor(point);
    SetChartItemsVisible(items);
    // The switch depends on the right alone, so it can be reached without a cross-hair price or an
    // account.
    Item("mnuTrading")->setVisible(HasRight(Right::ChartTrading));
    if (items.setting)
        CaptionChartItems(
            ChartOrderPriceText(chart->ProdCode, ChartTrading.Qty, chart->Decimals, point.cross));
}

// Builds the order and takes it through the checks in a fixed order; the first one that objects
// ends the method, and nothing is queued until the last line. The user is asked to confirm only
// after the cross-trade and condition checks, and the short-sell check comes after the
// confirmation.
void TChartTrading::SendChartOrder(char side, TChartOrderKind kind)
{
    TNewVQChart* chart = frame_.Chart();
    double cross = 0;
    if (!chart || chart->Graph->GetCrossHairPrice(&cross) != 0)
        return;
    // Zeroed first, so the copy ends in a zero byte as long as the account field is no longer than
    // 16 bytes.
    char account[17] = {};
    std::memcpy(account, ClientAcc.AccNo, sizeof ClientAcc.AccNo);
    const std::string code = chart->ProdCode;
    TAccOrder order{};
    const TextId refusal =
        BuildChartOrder(side, kind, code, chart->Decimals, cross, FindProduct(code.c_str()), order);
    if (refusal != txt::NoText) {
        AppMessageBox(GetLangText(refusal), GetLangText(txt::ChartOrder), kMbOk);
        return;
    }
    const uint8_t requestType = ChartOrderRequestType(kind);
    // Mind the opposite senses: CheckCrossTrade and CheckShortSell return true to stop,
    // CheckCondOrder and ConfirmRequest return true to go on.
    if (HasRight(Right::CrossCheck) && CheckCrossTrade(order))
        return;
    bool mayTrigger = false;
    if (!CheckCondOrder(order, &mayTrigger))
        return;
    if (!ConfirmRequest(requestType, account, order))
        return;
    if (CheckShortSell(order))
        return;
    AddReq(requestType, account, order, 0, 0, nullptr, 0);
}

void TChartTrading::SendChartSpecialOrder(char side, bool bullBear)
{
    TNewVQChart* chart = frame_.Chart();
    double cross = 0;
    if (!chart || chart->Graph->GetCrossHairPrice(&cross) != 0)
        return;
    // No checks or queueing here: the prepared order only opens the form, where the user completes
    // and sends it.
    qm::wm::ShowChartTradingOrder(ChartSpecialOrder(side, bullBear, chart->ProdCode, chart->Decimals, cross));
}

void TChartTrading::ShowTradingSetting()
{
    ChartTradingForms->ShowSetting();
}

// The menu, the desktop and the constructor all switch through here, which keeps flag, menu mark
// and panel in step. They are set even when the frame has no chart yet.
void TChartTrading::SetChartTrading(bool on)
{
    chartTrading_ = on;
    Item("mnuTrading")->setChecked(on);
    pnlBottom_->setVisible(on);
    TNewVQChart* chart = frame_.Chart();
    if (!chart)
        return;
    // Switching on draws nothing by itself. Because the last order line was put back to 0 when
    // switching off, the next PollOrderInfo sees a followed order such as 1234 as new and draws
    // it.
    if (!on) {
        chart->RemoveAllOrderDetails();
        frame_.SetLastOrderLine(0);
        frame_.ChartWidget()->Redraw();
    }
}

void TChartTrading::SaveDesktop(TRegIniFile& file, const std::string& section) const
{
    if (!frame_.Chart())
        return;
    file.WriteBool(section, "ShowTradeLog", Item("pmnTradeLog")->isChecked());
    file.WriteBool(section, "ChartTrading", chartTrading_);
    // These settings belong to the whole program, not to this section, so each chart window that
    // is saved writes them again.
    SaveChartTradingSettings();
}

void TChartTrading::LoadDesktop(const TRegIniFile& file, const std::string& section)
{
    if (!frame_.Chart())
        return;
    Item("pmnTradeLog")->setChecked(file.ReadBool(section, "ShowTradeLog", false));
    SetChartTrading(file.ReadBool(section, "ChartTrading", false) && HasRight(Right::ChartTrading));
    chkOrderAutoFollow_->setChecked(ChartTrading.ChartOrderAutoFollow);
}

void TChartTrading::PrepareOrderMenu()
{
    TAccOrder order{};
    const bool selected = orders_.GetSelectedOrder(order) == 0;
    // Kept for the commands that run once the menu is gone, so that they act on the order named in
    // the captions even if the selection moves meanwhile. Without a selected order the number is
    // 0, which BulkOnCaptured takes as nothing to do.
    capturedNo_ = selected ? order.OrderNo : 0;
    // The product code is a fixed-size field that may be full without a closing zero, hence
    // strnlen with the field's size.
    capturedCode_ =
        selected ? std::string(order.ProdCode, strnlen(order.ProdCode, sizeof order.ProdCode)) : "";
    capturedSide_ = selected ? order.BuySell : 0;
    const TextId singleTexts[] = {txt::AccountInfoChangeOrder,   txt::AccountInfoDeleteOrder,
                                  txt::AccountInfoActivateOrder, txt::AccountInfoInactivateOrder,
                                  txt::AccountInfoOrderLog,      txt::OrderReport};
    char text[400];
    for (size_t i = 0; i < std::size(kSingleOrderItems); ++i) {
        QAction* item = Item(kSingleOrderItems[i]);
        const bool logItem = std::strcmp(kSingleOrderItems[i], "mnuOrderLog") == 0;
        // The log item needs both rights besides a selected order; the other items need only the
        // order.
        item->setVisible(selected &&
                         (!logItem || (HasRight(Right::Administrator) && HasRight(Right::OrderLog))));
        std::snprintf(text, sizeof text, "%.100s #%d", GetLangText(singleTexts[i]), capturedNo_);
        item->setText(selected ? Utf8(text) : QString());
    }
    const char* code = capturedCode_.c_str();
    const int width = static_cast<int>(capturedCode_.size());
    // Writes the two captions of one bulk action. For a buy order in ABC, with English texts, they
    // end in "[ABC] Buy+Sell" and "[ABC] Buy". The code is printed with its length, and each
    // language text is cut at 100 bytes.
    auto bulk = [&](const char* all, const char* side, TextId id) {
        std::snprintf(text, sizeof text, "%.100s [%.*s] %.100s+%.100s", GetLangText(id), width, code,
                      GetLangText(txt::Buy), GetLangText(txt::Sell));
        Item(all)->setText(selected ? Utf8(text) : QString());
        std::snprintf(text, sizeof text, "%.100s [%.*s] %.100s", GetLangText(id), width, code,
                      SideText(capturedSide_));
        Item(side)->setText(selected ? Utf8(text) : QString());
    };
    bulk("mnuBulkDeleteAll", "mnuBulkDeleteSide", txt::BulkDelete);
    bulk("mnuBulkActivateAll", "mnuBulkActivateSide", txt::BulkActivate);
    bulk("mnuBulkInactivateAll", "mnuBulkInactivateSide", txt::BulkInactivate);
    for (const char* name : kBulkItems)
        Item(name)->setVisible(selected);
}

void TChartTrading::BulkOnCaptured(uint8_t requestType, bool bothSides)
{
    if (capturedNo_ == 0)
        return;
    BulkOrderAction(requestType, capturedCode_.c_str(), capturedSide_, bothSides);
}

// Side 0 goes with bothSides set: there is no captured order here to take a side from.
void TChartTrading::BulkOnProductBox(uint8_t requestType)
{
    const std::string code = frame_.ProductBox()->text().trimmed().toStdString();
    BulkOrderAction(requestType, code.c_str(), 0, true);
}

// Works on the table's selected order at the time it runs, not on capturedNo_.
void TChartTrading::ShowCapturedOrderChart()
{
    orders_.ShowSelectedOrderChart();
}

void TChartTrading::QuoteSelectedProduct()
{
    TAccOrder order{};
    if (orders_.GetSelectedOrder(order) != 0)
        return;
    const std::string code(order.ProdCode, strnlen(order.ProdCode, sizeof order.ProdCode));
    (void)OrderForms->OpenQuoteRequest(code.c_str());
}

void TChartTrading::PollOrderInfo()
{
    // Runs even when trading is off or no chart is there, so the table stays current; it also
    // comes before FollowedOrderNo is read, so that the line follows the refreshed table.
    orders_.RefreshChanged();
    TNewVQChart* chart = frame_.Chart();
    // A chart that is loading cannot draw the line: the poll after the
    // load draws it.
    if (!chartTrading_ || !chart || !chart->Graph->BaseChartAdded)
        return;
    const int32_t followed = orders_.FollowedOrderNo();
    // With order 1234 followed and drawn, each poll ends here until OnOrderUpdate reports a change
    // of 1234 or the table follows another order.
    if (followed == frame_.LastOrderLine() && !lineChanged_)
        return;
    // The old line is removed before the new one is added, so a moved order does not leave its
    // former line behind. Followed number 0 means no order: the line goes and none replaces it.
    chart->RemoveAllOrderDetails();
    frame_.SetLastOrderLine(followed);
    lineChanged_ = false;
    if (followed != 0)
        chart->AddOrderLine(followed);
    frame_.ChartWidget()->Redraw();
}

void TChartTrading::OnOrderUpdate(uint8_t change, const TAccOrder& order)
{
    TNewVQChart* chart = frame_.Chart();
    if (!chart ||
        chart->ProdCode != std::string(order.ProdCode, strnlen(order.ProdCode, sizeof order.ProdCode)))
        return;
    // Only a flag is set and the drawing is left to the poll, so several updates between two polls
    // cost one redraw.
    if (order.OrderNo == frame_.LastOrderLine())
        lineChanged_ = true;
    // Done whether or not trading is switched on, since the chart is told of every change to an
    // order in its product.
    chart->UpdateChartOrder(change, order.OrderNo,
                            std::string(order.Ref, strnlen(order.Ref, sizeof order.Ref)), order.Status,
                            order.Qty);
}

void TChartTrading::ResetMarkers()
{
    if (TNewVQChart* chart = frame_.Chart()) {
        chart->ResetMarkers(true);
        chart->RemoveAllOrderDetails();
        frame_.ChartWidget()->Redraw();
    }
    // Forgetting the line lets the next poll draw the followed order again, though its number may
    // be unchanged.
    frame_.SetLastOrderLine(0);
}
