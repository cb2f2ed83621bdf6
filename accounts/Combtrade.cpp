/*
 * Turns company trade records into display text for a table: captions, cells, a count line and a
 * tab-separated copy. A column id selects the text in one switch, and the copy takes its cells
 * from the same function as the display, so both agree. Only the copy reads the shared
 * CompanyTradeList; the cell functions work on the record they are given. Separately, a small
 * state machine compares record counts and tells its caller when to rebuild the table and when to
 * size its columns.
 */
#include "accounts/Combtrade.h"

#include "core/Kvttimer.h"
#include "core/Langtext.h"
#include "core/Textids.h"
#include "links/Clientacc.h"
#include "links/Clientlog.h"
#include "links/Pricedata.h"
#include "links/Pricetext.h"
#include "links/Valuetext.h"

#include <cstdio>
#include <cstring>

namespace {

// Text ids of the captions by column id: classic, then single-window layout.
constexpr TextId kComTradeCaptions[2][kComTradeColumnCount] = {
    {txt::ComboTradeTrades, txt::NameLabel, txt::ComboTradeBQty, txt::ComboTradeSQty, txt::ComboTradePrice,
     txt::ComboTradeTime, txt::ComboTradeOrderNo, txt::ComboTradeExtOrderNo, txt::Source, txt::TradeLogStatus,
     txt::OrderListRef},
    {txt::SingleOrderListId, txt::SingleOrderListName, txt::SingleTradeLogBQty, txt::SingleTradeLogSQty,
     txt::SingleTradeLogTradePrc, txt::SingleTradeLogTime, txt::SingleTradeLogOrderNo,
     txt::ComboTradeExtOrderNo, txt::Source, txt::SingleTradeLogStatus, txt::OrderListRef},
};
constexpr size_t kComTradeCellLimit = 99;
constexpr size_t kComTradeCopyCellLimit = 299;

// The length is bounded by the array size, since a field filled to its last byte has no terminator
// to stop at.
std::string ComTradeField(const char* field, size_t size)
{
    return std::string(field, strnlen(field, size));
}

std::string ComTradeQty(const TAccOrder& order)
{
    return ScaledQtyStr(order.Qty, GetTradeClassMultiplierByCode(order.ProdCode));
}

std::string ComTradePrice(const TAccOrder& order)
{
    char key[kCodeSize];
    qm::CopyCode(key, order.ProdCode);
    const TProduct* product = FindProduct(key);
    // A code with no product record is formatted with a tick size of 1, so the price still shows.
    return FormatPrice(order.Price, order.DecInPrice, product != nullptr ? product->TickSize : 1);
}

// The two reference fields are joined without a separator. An order number of 0 gives "***" here,
// whereas the order number column stays blank for it.
std::string ComTradeRef(const TAccOrder& order)
{
    if (order.OrderNo == 0)
        return "***";
    return ComTradeField(order.Ref, sizeof order.Ref) + ComTradeField(order.Ref2, sizeof order.Ref2);
}

std::string ComTradeText(const TCompanyTradeData& trade, int32_t id)
{
    const TAccOrder& order = trade.Order;
    switch (id) {
    case ctProduct:
        return ComTradeField(order.ProdCode, sizeof order.ProdCode);
    case ctName:
        return ComTradeField(order.ProdName, sizeof order.ProdName);
    case ctBuyQty:
        // Each side has its own quantity column: a buy of 5 fills this one and leaves the sell
        // column empty, and the reverse for a sell.
        return order.BuySell == 'B' ? ComTradeQty(order) : "";
    case ctSellQty:
        return order.BuySell == 'S' ? ComTradeQty(order) : "";
    case ctPrice:
        return ComTradePrice(order);
    case ctTime: {
        char text[32];
        return FormatDateTime(trade.Time, text, sizeof text);
    }
    case ctOrderNo:
        return order.OrderNo != 0 ? std::to_string(order.OrderNo) : "";
    case ctExtOrderNo:
        return FormatOrderId(order.ExtOrderNo);
    case ctSource:
        return trade.Source == 'O' ? "CO" : trade.Source == 'L' ? "CL" : "***";
    case ctStatus:
        return TradeStatusText(order.Status, order.Flags);
    case ctRef:
        return ComTradeRef(order);
    default:
        return "";
    }
}

} // namespace

std::vector<int32_t> ComTradeDefaultColumns()
{
    // The order here is the display order, not the id order. ctRef has a caption and a cell text
    // but is left out of the default set.
    return {ctProduct, ctName,    ctBuyQty, ctSellQty,    ctPrice,
            ctTime,    ctOrderNo, ctStatus, ctExtOrderNo, ctSource};
}

std::string ComTradeCaption(int32_t id, bool singleWindow)
{
    // The id indexes the caption table directly, so it must be range-checked first; an unknown id
    // gets an empty caption.
    if (id < 0 || id >= kComTradeColumnCount)
        return "";
    return GetLangText(kComTradeCaptions[singleWindow ? 1 : 0][id]);
}

std::string ComTradeCellText(const TCompanyTradeData& trade, int32_t id)
{
    std::string text = ComTradeText(trade, id);
    if (text.size() > kComTradeCellLimit)
        text.resize(kComTradeCellLimit);
    return text;
}

std::string ComTradeStatusText(int32_t count, bool lastTrades)
{
    char text[160];
    // The ceiling note appears only when the count equals kComTradeCeiling exactly.
    std::snprintf(text, sizeof text, "%s : %d%s",
                  GetLangText(lastTrades ? txt::TradeLast : txt::OrderTradeLogTrade), count,
                  count == kComTradeCeiling ? GetLangText(txt::DisplayCeiling) : "");
    return text;
}

std::string ComTradeCopyText(int32_t topRow, int32_t bottomRow, const std::vector<int32_t>& columnIds)
{
    std::string text;
    // Rows count from 1 while the list counts from 0, so rows 2 to 3 read items 1 and 2. A top row
    // outside the list yields empty text, as does a bottom row above the top one.
    if (CompanyTradeList == nullptr || topRow < 1 || topRow > CompanyTradeList->Count())
        return text;
    for (int32_t row = topRow; row <= bottomRow; ++row) {
        const TCompanyTradeData* trade = CompanyTradeList->At(row - 1);
        // A null record ends the copy but keeps the rows already gathered.
        if (trade == nullptr)
            break;
        for (size_t i = 0; i < columnIds.size(); ++i) {
            if (i > 0)
                text += '\t';
            std::string cell = ComTradeCellText(*trade, columnIds[i]);
            if (cell.size() > kComTradeCopyCellLimit)
                cell.resize(kComTradeCopyCellLimit);
            text += cell;
        }
        // Every row ends with a line break, the last one included.
        text += "\r\n";
    }
    return text;
}

// Sizing waits until the count has settled: a differing count asks for a rebuild, and the first
// call that finds it equal to shown_ asks once for the delayed sizing. Later equal calls return
// None. Step doesn't store the new count in shown_, so it goes on answering Rebuild until the two
// match.
TComTradeCheck::Action TComTradeCheck::Step(int32_t count)
{
    if (count != shown_) {
        // A shrinking list starts over from nothing shown: with 5 shown and a count of 3, shown_
        // drops to 0 before the rebuild. A growing list keeps shown_ as it is.
        if (count < shown_)
            shown_ = 0;
        listChanged_ = true;
        return Action::Rebuild;
    }
    if (!listChanged_)
        return Action::None;
    listChanged_ = false;
    return Action::DelayedAutoSize;
}
