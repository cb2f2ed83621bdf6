/*
 * Turns the alert lists into the captions and cell texts of a grid, tells which rows need a
 * redraw, and carries out start, stop and delete. The mode picks the active or the triggered list
 * in List, and the other methods reach their alerts through it. Rows are addressed by list index,
 * while the commands take the alert's number, which stays valid when rows move. Changes to an
 * alert are made on a copy and written back to the list. Deleting goes through the shared removal
 * calls, because they also release the product's price subscription.
 */
#include "prices/Pricealerttbl.h"

#include "core/Kvttimer.h"
#include "core/Langtext.h"
#include "core/Textids.h"
#include "links/Pricedata.h"
#include "links/Pricetext.h"
#include "links/Pricewatch.h"

#include <climits>
#include <cstdlib>

namespace {

// How an alert's prices are written: with the product as the market knows
// it now, else as the alert was defined.
struct TAlertFormat {
    int32_t decimals;
    int32_t tick;
};

// The fallback keeps a row readable when the product is not known. Levels are scaled integers, so
// 1050 reads as 10.5 only with the right decimals.
TAlertFormat FormatOf(const TPriceAlertData& alert, const TProduct* product)
{
    if (product)
        return {product->Decimals, GetProductTick(*product)};
    return {alert.DecInPrice, alert.TickSize};
}

std::string AlertPriceText(int32_t price, TAlertFormat format)
{
    return FormatPrice(price, format.decimals, format.tick);
}

// The price at the hit, or the figure of the alert's kind now.
std::string MarketText(const TPriceAlertData& alert, const TProduct* product, TAlertFormat format)
{
    // Stays 0 when the alert has not triggered and the product is unknown.
    int32_t figure = 0;
    // A triggered alert keeps showing the price of its hit, however the market moves afterwards.
    if (alert.AlertStatus == 1)
        figure = alert.AlertPrice;
    else if (product)
        (void)AlertFigure(*product, alert.AlertSide, figure);
    // INT32_MAX is a marker and no price, so it must be caught before formatting.
    if (figure == INT32_MAX)
        return GetLangText(txt::Auction);
    return AlertPriceText(figure, format);
}

std::string LastQtyText(const TProduct* product)
{
    // A quantity of 0 means no trade yet and leaves the cell empty.
    if (!product || product->TradeQty[0] == 0)
        return {};
    return FormatTurnover(product->TradeQty[0], GetTradeClassMultiplier(*product));
}

std::string OrdersText(const TPriceAlertData& alert)
{
    if (alert.AlertAction != kAlertActionActivate && alert.AlertAction != kAlertActionPopupAndActivate)
        return {};
    // The first place is written unchecked, which relies on an activating alert having an order
    // there. The places 123, 125, -1, -1, -1 give "123,125".
    std::string text = std::to_string(alert.LinkOrder[0]);
    for (int32_t i = 1; i < kAlertLinkedOrders; ++i)
        if (alert.LinkOrder[i] > 0)
            text += "," + std::to_string(alert.LinkOrder[i]);
    return text;
}

std::string AlertedText(const TPriceAlertData& alert)
{
    // AlertTime has a meaning only after a hit.
    if (alert.AlertStatus != 1)
        return {};
    char text[kDateTimeTextSize];
    return FormatDateTime(alert.AlertTime, text, sizeof text);
}

} // namespace

std::string AlertSideText(int8_t side)
{
    switch (side) {
    case kAlertSideLast:
        return GetLangText(txt::ReplyLast);
    case kAlertSideBid:
        return GetLangText(txt::ReplyBid);
    case kAlertSideAsk:
        return GetLangText(txt::ReplyAsk);
    case kAlertSideLastQty:
        return GetLangText(txt::LQty);
    // Kinds read from the user's settings can be outside the known ones; they show an empty cell.
    default:
        return {};
    }
}

std::string AlertActionText(int8_t action)
{
    switch (action) {
    case kAlertActionPopup:
        return GetLangText(txt::AlertPopupMessage);
    case kAlertActionActivate:
        return GetLangText(txt::AlertActivateOrder);
    case kAlertActionPopupAndActivate:
        return GetLangText(txt::AlertPopupAndActivate);
    default:
        return {};
    }
}

TPriceAlertList* TPriceAlertTable::List() const
{
    // Looked up on each call and not kept, since the lists are null before PriceAlertInit and
    // after PriceAlertFree.
    return mode_ == TAlertTableMode::Active ? PriceAlertList() : PriceAlertedList();
}

std::vector<std::string> TPriceAlertTable::Captions() const
{
    // Order and number of the captions must match RowCells: ten columns for the active list, nine
    // for the triggered one.
    std::vector<std::string> captions = {
        GetLangText(txt::ValueNo), GetLangText(txt::AlertColumnId), GetLangText(txt::AlertColumnAbove),
        GetLangText(txt::AlertColumnBelow), GetLangText(txt::AlertColumnSide)};
    if (mode_ == TAlertTableMode::Active) {
        for (const TextId id : {txt::AlertColumnMarket, txt::LQty, txt::AlertColumnAction,
                                txt::AlertColumnOrders, txt::AlertColumnStatus})
            captions.emplace_back(GetLangText(id));
    } else {
        for (const TextId id : {txt::AlertColumnTriggerPrice, txt::AlertColumnAction, txt::AlertColumnOrders,
                                txt::AlertColumnAlerted})
            captions.emplace_back(GetLangText(id));
    }
    return captions;
}

int32_t TPriceAlertTable::RowCount() const
{
    const TPriceAlertList* list = List();
    return list ? list->Count() : 0;
}

std::vector<std::string> TPriceAlertTable::RowCells(int32_t index) const
{
    TPriceAlertList* list = List();
    // An index can be out of date when the list has shrunk since the grid was drawn; it gives an
    // empty row.
    if (!list || index < 0 || index >= list->Count())
        return {};
    const TPriceAlertData& alert = *list->At(index);
    // ProdCode has no terminator when all 16 characters are used, so it must not be passed on as a
    // C string.
    const std::string code = qm::CodeText(alert.ProdCode);
    const TProduct* product = FindProduct(code.c_str());
    const TAlertFormat format = FormatOf(alert, product);
    std::vector<std::string> cells = {std::to_string(alert.No),
                                      code,
                                      AlertPriceText(alert.UpLevel, format),
                                      AlertPriceText(alert.DownLevel, format),
                                      AlertSideText(alert.AlertSide),
                                      MarketText(alert, product, format)};
    if (mode_ == TAlertTableMode::Active) {
        cells.push_back(LastQtyText(product));
        cells.push_back(AlertActionText(alert.AlertAction));
        cells.push_back(OrdersText(alert));
        cells.emplace_back(GetLangText(alert.Running ? txt::AlertRunning : txt::AlertStop));
    } else {
        cells.push_back(AlertActionText(alert.AlertAction));
        cells.push_back(OrdersText(alert));
        cells.push_back(AlertedText(alert));
    }
    return cells;
}

int32_t TPriceAlertTable::NumberOfCell(const std::string& cell)
{
    if (cell.empty())
        return -1;
    char* end = nullptr;
    const long no = std::strtol(cell.c_str(), &end, 10);
    // The whole cell has to be a positive number: "17" gives 17, while "17x", "0" and "-3" give
    // -1.
    return *end == 0 && no > 0 && no <= INT32_MAX ? static_cast<int32_t>(no) : -1;
}

TPriceAlertTable::TRefresh TPriceAlertTable::Changes(std::vector<int32_t>& rows) const
{
    rows.clear();
    TPriceAlertList* list = List();
    if (!list || !PriceList || (!list->IsChanged() && !PriceList->IsChanged()))
        return TRefresh::None;
    // With another count the rows no longer line up with the alerts, so single rows cannot be
    // redrawn.
    if (list->Count() != shownRows_)
        return TRefresh::All;
    // List index and grid row are the same. If HSIZ6 is updated and stands in rows 0 and 2, just
    // these two are returned.
    for (int32_t i = 0; i < list->Count(); ++i)
        if (ProductUpdated(qm::CodeText(list->At(i)->ProdCode)))
            rows.push_back(i);
    return rows.empty() ? TRefresh::None : TRefresh::Rows;
}

int TPriceAlertTable::GetAlert(int32_t no, TPriceAlertData& alert) const
{
    TPriceAlertList* list = List();
    // The caller gets a copy; changing it has no effect until it is written back.
    return list && list->GetByKey(&no, alert) == 0 ? 0 : -1;
}

bool TPriceAlertTable::IsTriggered(int32_t no) const
{
    TPriceAlertData alert{};
    return GetAlert(no, alert) == 0 && alert.AlertStatus == 1;
}

int TPriceAlertTable::SetRunning(int32_t no, uint8_t running)
{
    TPriceAlertData alert{};
    if (GetAlert(no, alert) != 0)
        return -1;
    // A triggered alert cannot be started again: whatever is asked for, 0 is stored.
    alert.Running = alert.AlertStatus == 1 ? 0 : running;
    return List()->ReplaceByKey(&no, alert) == 0 ? 0 : -1;
}

void TPriceAlertTable::SetAllRunning(uint8_t running)
{
    TPriceAlertList* list = List();
    for (int32_t i = 0; list && i < list->Count(); ++i) {
        TPriceAlertData alert = *list->At(i);
        alert.Running = alert.AlertStatus == 1 ? 0 : running;
        (void)list->Replace(i, alert);
    }
}

int TPriceAlertTable::Delete(int32_t no)
{
    TPriceAlertList* list = List();
    // Stopping the alert first also finds out whether the number exists, so an unknown one ends
    // here with -1.
    if (!list || SetRunning(no, 0) != 0)
        return -1;
    return RemovePriceAlert(*list, no);
}

void TPriceAlertTable::DeleteAll()
{
    if (TPriceAlertList* list = List())
        RemoveAllPriceAlerts(*list);
}
