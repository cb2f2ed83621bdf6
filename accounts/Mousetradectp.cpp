// The ladder of a futures instrument: the futures price record and order
// list in place of the product store and the account's orders.
#include "accounts/Mousetradetbl.h"

#include "core/Commonio.h"
#include "core/Langtext.h"
#include "core/Textids.h"
#include "ctp/Ctpcodetext.h"
#include "ctp/Ctplookup.h"
#include "ctp/Ctpscriptfuncs.h"
#include "ctp/Ctpsession.h"
#include "ctp/Ctpstore.h"
#include "links/Pricetext.h"
#include "links/Pricetick.h"
#include "links/Valuetext.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr double kCtpLadderJumpHoldSeconds = 3.0;

// Gives the order record's direction character, '0' for buy and '1' for sell. Any other column
// gives the zero character, not '0', and callers test for that to refuse the action.
char CtpDirectionOfColumn(int32_t col, int32_t buyCol, int32_t sellCol)
{
    return col == buyCol ? '0' : col == sellCol ? '1' : 0;
}

// In the CTP order status codes '1' is partly traded and still queueing, '3' is untraded and
// queueing. Every other status counts as not working.
bool IsCtpWorking(char status)
{
    return status == '1' || status == '3';
}

// Working and other remaining volumes by direction.
struct TCtpLadderSums {
    // Kept in 64 bits because the 32-bit volumes of many orders are added up.
    int64_t buy = 0, otherBuy = 0, sell = 0, otherSell = 0;

    void Add(const CThostFtdcOrderField& order)
    {
        const bool working = IsCtpWorking(order.OrderStatus);
        if (order.Direction == '0')
            (working ? buy : otherBuy) += order.VolumeTotal;
        else if (order.Direction == '1')
            (working ? sell : otherSell) += order.VolumeTotal;
    }
};

std::string CtpLadderVolume(int64_t volume)
{
    return FormatVolume64(volume);
}

// Working 5 and other 2 give "5(2)"; other 2 alone gives "(2)"; two zeros give an empty cell.
std::string CtpLadderOrderText(int64_t working, int64_t other)
{
    char text[256] = {};
    std::string result;
    if (working != 0) {
        std::snprintf(text, sizeof text, "%.100s", CtpLadderVolume(working).c_str());
        result = text;
    }
    if (other != 0) {
        std::snprintf(text, sizeof text, "(%.100s)", CtpLadderVolume(other).c_str());
        result += text;
    }
    return result;
}

// The working volume is printed with the title, so 0 is passed on below to keep it from appearing
// twice. A title "Buy" with 5 and 2 gives "Buy 5(2)", with 0 and 2 "Buy (2)".
std::string CtpLadderHeaderText(TextId titleId, int64_t working, int64_t other)
{
    char text[256];
    if (working != 0)
        std::snprintf(text, sizeof text, "%.50s %.50s", GetLangText(titleId),
                      CtpLadderVolume(working).c_str());
    else
        std::snprintf(text, sizeof text, "%.100s ", GetLangText(titleId));
    return text + CtpLadderOrderText(0, other);
}

// The length limit lets an id fill its whole field without a terminator.
bool SameInstrument(const char* a, const char* b)
{
    return std::strncmp(a, b, sizeof(CThostFtdcOrderField::InstrumentID)) == 0;
}

} // namespace

int32_t TMouseTradeTbl::CtpDecimals() const
{
    return CtpDecimalsOf(CtpTickSizeOf(code_));
}

// The tick in the same integer units as the ladder prices: 0.2 at one decimal is 2. It is held at
// 1 or more because it is a divisor when prices are rounded and the step between rows.
int32_t TMouseTradeTbl::CtpTick() const
{
    return std::max(1, PriceToInt(CtpTickSizeOf(code_), CtpDecimals()));
}

// Once per operation: a row compares some fifteen prices, and each lookup
// would copy the instrument's record.
void TMouseTradeTbl::LoadCtpInstrument()
{
    // CtpInt and the row loops read these two members, so an operation that converts prices must
    // load them first, or it would work with the decimals of the previous instrument.
    ctpDecimals_ = CtpDecimals();
    ctpTick_ = CtpTick();
}

// The front's empty price (the largest double) reads as no price.
int32_t TMouseTradeTbl::CtpInt(double price) const
{
    // Tested before the conversion, since the largest double has no integer form. The result 0
    // stands for "no price" throughout the ladder.
    if (price >= DBL_MAX || price <= -DBL_MAX || price == 0)
        return 0;
    return PriceToInt(price, ctpDecimals_);
}

bool TMouseTradeTbl::CtpRecord(TCtpProduct& record) const
{
    // Reset first, so that a failed lookup leaves zero prices. PlaceCentreCtp, RefreshCtp and
    // JumpToCtp ignore the result and rely on this to see "no price".
    record = TCtpProduct{};
    TCtpDataLink* data = CtpData();
    if (!data || !data->PriceList || code_[0] == '\0')
        return false;
    char key[kCtpCodeSize] = {};
    qm::ctpapi::SetText(key, code_);
    const TCtpProduct* found = data->PriceList->FindRecord(key);
    if (!found)
        return false;
    record = *found;
    return true;
}

void TMouseTradeTbl::PlaceCentreCtp()
{
    TCtpProduct record;
    CtpRecord(record);
    const int32_t tick = ctpTick_;
    const int32_t bid = CtpInt(record.Depth.BidPrice1), ask = CtpInt(record.Depth.AskPrice1);
    int32_t centre = 0;
    if (bid != 0 && ask != 0) {
        // Halving before adding keeps the sum within 32 bits. Bid 100 and ask 106 give 50 + 53 =
        // 103, and with a tick of 2 the centre is rounded down to 102.
        const int32_t mid = bid / 2 + ask / 2;
        centre = mid - mid % tick;
    } else {
        centre = bid != 0 ? bid : ask != 0 ? ask : CtpInt(record.Depth.LastPrice);
    }
    // Half the data rows lie above the centre: with 21 rows, centre 102 and tick 2 the top is 102
    // + 10 * 2 = 122. A top of 0 means not placed yet, and the next RefreshCtp tries again.
    topPrice_ = centre != 0 ? centre + dataRows_ / 2 * tick : 0;
}

void TMouseTradeTbl::RefreshCtp()
{
    LoadCtpInstrument();
    TCtpDataLink* data = CtpData();
    if (!data || !data->PriceList)
        return;
    // Centres only an unplaced ladder; otherwise the rows keep their prices while the market
    // moves.
    if (topPrice_ == 0)
        PlaceCentreCtp();
    // Blanked before the early return so that no old rows remain when there is no price.
    // WriteRowCtp also needs the marks empty, as it tests for that.
    BlankDataRows();
    bestOutOfView_ = false;
    if (topPrice_ == 0)
        return;
    // Read once and handed to each row, so the whole ladder shows one state of the quote.
    TCtpProduct record;
    CtpRecord(record);
    const int32_t tick = ctpTick_;
    int32_t price = topPrice_;
    for (int32_t row = kLadderFixedRows; row < RowCount(); ++row, price -= tick) {
        // A row at or below zero carries no price, so a click there sends nothing.
        if (price > 0)
            WriteRowCtp(row, price, record);
    }
}

// Fills one row whose price is in integer units. The price text collects every match, while the
// mark keeps only the last one set, in the order last, high or low or open, close, best bid or
// ask. RowPriceCtp later reads the mark to pick the price field, so a new mark needs a branch
// there too.
void TMouseTradeTbl::WriteRowCtp(int32_t row, int32_t price, const TCtpProduct& record)
{
    const CThostFtdcDepthMarketDataField& d = record.Depth;
    std::string text = FormatPrice(price, ctpDecimals_, 1);
    std::string& mark = At(lcMark, row);
    if (price == CtpInt(d.LastPrice)) {
        // Shows the volume traded since PrevVolume: 120 after 115 gives "x5".
        text += " x" + CtpLadderVolume(int64_t{d.Volume} - record.PrevVolume);
        mark = "x";
    }
    const struct {
        double value;
        const char* letter;
    } stats[] = {{d.HighestPrice, "H"}, {d.LowestPrice, "L"}, {d.OpenPrice, "O"}};
    for (const auto& stat : stats) {
        if (price == CtpInt(stat.value)) {
            text += std::string(" ") + stat.letter;
            mark = stat.letter;
        }
    }
    const int32_t close = CtpInt(d.ClosePrice);
    if (price == close) {
        text += " C";
        mark = "C";
    } else if (mark.empty()) {
        mark = price > close ? ">" : "<";
    }
    At(lcPrice, row) = text;
    const double bids[] = {d.BidPrice1, d.BidPrice2, d.BidPrice3, d.BidPrice4, d.BidPrice5};
    const double asks[] = {d.AskPrice1, d.AskPrice2, d.AskPrice3, d.AskPrice4, d.AskPrice5};
    const int32_t bidVolumes[] = {d.BidVolume1, d.BidVolume2, d.BidVolume3, d.BidVolume4, d.BidVolume5};
    const int32_t askVolumes[] = {d.AskVolume1, d.AskVolume2, d.AskVolume3, d.AskVolume4, d.AskVolume5};
    // Row prices are above zero, so an empty level, which reads as 0, matches no row. Only the
    // first level sets the mark; deeper ones just show their volume.
    for (int level = 0; level < 5; ++level) {
        if (CtpInt(bids[level]) == price) {
            At(lcBid, row) = CtpLadderVolume(bidVolumes[level]);
            if (level == 0)
                mark = "B";
            break;
        }
        if (CtpInt(asks[level]) == price) {
            At(lcAsk, row) = CtpLadderVolume(askVolumes[level]);
            if (level == 0)
                mark = "S";
            break;
        }
    }
    TCtpDataLink* data = CtpData();
    if (!data || !data->AccOrderList)
        return;
    TCtpLadderSums sums;
    for (int32_t i = 0; i < data->AccOrderList->Count(); ++i) {
        const CThostFtdcOrderField& order = data->AccOrderList->At(i)->Order;
        // Prices are compared as integers at the instrument's decimals, so tiny differences
        // between doubles do not hide an order.
        if (SameInstrument(order.InstrumentID, d.InstrumentID) && CtpInt(order.LimitPrice) == price)
            sums.Add(order);
    }
    At(lcBuy, row) = CtpLadderOrderText(sums.buy, sums.otherBuy);
    At(lcSell, row) = CtpLadderOrderText(sums.sell, sums.otherSell);
}

// Sums the instrument's orders at all prices, including those outside the visible rows. Without
// data the sums stay 0 and the bare titles are still written.
void TMouseTradeTbl::RefreshHeaderCtp()
{
    TCtpLadderSums sums;
    TCtpDataLink* data = CtpData();
    if (data && data->AccOrderList && code_[0] != '\0') {
        const std::string instrument = CtpInstrumentIdOf(code_);
        for (int32_t i = 0; i < data->AccOrderList->Count(); ++i) {
            const CThostFtdcOrderField& order = data->AccOrderList->At(i)->Order;
            if (SameInstrument(order.InstrumentID, instrument.c_str()))
                sums.Add(order);
        }
    }
    At(0, 0) = CtpLadderHeaderText(txt::Buy, sums.buy, sums.otherBuy);
    At(5, 0) = CtpLadderHeaderText(txt::Sell, sums.sell, sums.otherSell);
}

bool TMouseTradeTbl::PollCtp()
{
    TCtpDataLink* data = CtpData();
    if (!data || !data->PriceList || code_[0] == '\0')
        return false;
    char key[kCtpCodeSize] = {};
    qm::ctpapi::SetText(key, code_);
    // The quote flag belongs to this instrument but the order flag to the whole list, so an order
    // change in another instrument redraws the ladder too. Neither flag is cleared here.
    const bool quoteChanged = data->PriceList->IsUpdatedByKey(key) > 0;
    const bool ordersChanged = data->AccOrderList && data->AccOrderList->IsChanged() > 0;
    if (!quoteChanged && !ordersChanged)
        return false;
    RefreshCtp();
    RefreshHeaderCtp();
    return true;
}

void TMouseTradeTbl::ScrollCtp(int32_t direction)
{
    LoadCtpInstrument();
    const int32_t tick = ctpTick_;
    // Moving down stops while the top is still above zero: at top 2 with tick 2 it stays. An
    // unplaced ladder is not moved; RefreshCtp centres it instead.
    if (topPrice_ != 0 && direction > 0)
        topPrice_ += tick;
    else if (topPrice_ != 0 && direction < 0 && tick < topPrice_)
        topPrice_ -= tick;
    RefreshCtp();
}

void TMouseTradeTbl::JumpToCtp(char letter)
{
    LoadCtpInstrument();
    TCtpProduct record;
    CtpRecord(record);
    const CThostFtdcDepthMarketDataField& d = record.Depth;
    const int32_t tick = ctpTick_;
    // An unknown letter gives 0 and so falls back to the last price, as does a field without a
    // price.
    int32_t price = CtpInt(letter == 'O'   ? d.OpenPrice
                           : letter == 'H' ? d.HighestPrice
                           : letter == 'L' ? d.LowestPrice
                           : letter == 'C' ? d.ClosePrice
                                           : 0.0);
    // Rounded down to a whole tick so the rows fall on tradable steps: 103 with tick 2 becomes
    // 102.
    if (price != 0)
        price -= price % tick;
    else
        price = CtpInt(d.LastPrice);
    topPrice_ = price != 0 ? price + dataRows_ / 2 * tick : 0;
    autoCentreTimer_.Start(kCtpLadderJumpHoldSeconds);
    RefreshCtp();
}

// Returns the price as the record holds it rather than reading it back from the text. The mark set
// when the row was drawn picks the field, the value comes from the record as it is now, and 0
// means no price.
double TMouseTradeTbl::RowPriceCtp(int32_t row) const
{
    TCtpProduct record;
    if (!IsDataRow(row) || !CtpRecord(record))
        return 0;
    const CThostFtdcDepthMarketDataField& d = record.Depth;
    const std::string& mark = Cell(lcMark, row);
    if (mark == "x")
        return d.LastPrice;
    if (mark == "H")
        return d.HighestPrice;
    if (mark == "L")
        return d.LowestPrice;
    if (mark == "O")
        return d.OpenPrice;
    if (mark == "C")
        return d.ClosePrice;
    if (mark == "B")
        return d.BidPrice1;
    if (mark == "S")
        return d.AskPrice1;
    // What remains are rows marked "<" or ">", whose text is the bare price, and blank rows, which
    // give 0.
    const std::string& text = Cell(lcPrice, row);
    return text.empty() ? 0 : std::strtod(text.c_str(), nullptr);
}

void TMouseTradeTbl::AddOrderCtp(int32_t row, int32_t col)
{
    const char direction = CtpDirectionOfColumn(col, lcAddBuy, lcAddSell);
    if (!CtpSessionReady() || direction == 0 || !IsDataRow(row))
        return;
    // Only a malformed quantity is reported to the user; the other refusals return silently.
    if (!IsQtyText(quantityText)) {
        QueuePopupMsg(GetLangText(txt::OrderInvalidQuantity), GetLangText(txt::ClickToTrade));
        return;
    }
    const double price = RowPriceCtp(row);
    const int64_t volume = QtyTextToInt64(quantityText);
    // The field behind a mark may hold the empty price by now, hence the upper bound. The volume
    // must fit the 32-bit field of the order.
    if (price <= 0 || price >= DBL_MAX || volume <= 0 || volume > INT32_MAX)
        return;
    CThostFtdcInputOrderField order{};
    qm::ctpapi::SetText(order.InstrumentID, CtpInstrumentIdOf(code_).c_str());
    order.Direction = direction;
    order.LimitPrice = price;
    order.VolumeTotalOriginal = static_cast<int32_t>(volume);
    (void)CtpSendOrderInsert(order, ctpOpenClose_);
}

// Picks the instrument's cancellable orders on one side, at one integer price or, with `anyPrice`,
// at all of them. It returns copies, so the callers hold no pointers into the order list while
// they send.
std::vector<CThostFtdcOrderField> TMouseTradeTbl::CtpOrdersToAct(char direction, int32_t price,
                                                                 bool anyPrice) const
{
    std::vector<CThostFtdcOrderField> chosen;
    TCtpDataLink* data = CtpData();
    if (!data || !data->AccOrderList)
        return chosen;
    const std::string instrument = CtpInstrumentIdOf(code_);
    for (int32_t i = 0; i < data->AccOrderList->Count(); ++i) {
        const CThostFtdcOrderField& order = data->AccOrderList->At(i)->Order;
        if (IsCtpOrderCancellable(order.OrderStatus) && order.Direction == direction &&
            SameInstrument(order.InstrumentID, instrument.c_str()) &&
            (anyPrice || CtpInt(order.LimitPrice) == price))
            chosen.push_back(order);
    }
    return chosen;
}

void TMouseTradeTbl::DeleteAtCtp(int32_t row, int32_t col)
{
    LoadCtpInstrument();
    // A click in a delete column and one in the order volume column of the same side mean the same
    // here.
    char direction = CtpDirectionOfColumn(col, lcDelBuy, lcDelSell);
    if (direction == 0)
        direction = CtpDirectionOfColumn(col, lcBuy, lcSell);
    TCtpDataLink* data = CtpData();
    if (!CtpSessionReady() || !data || !data->AccOrderList || direction == 0 || !IsDataRow(row))
        return;
    const double price = RowPriceCtp(row);
    // Going on with 0 would match the orders that carry no limit price, because CtpInt reads those
    // as 0 too.
    if (price == 0)
        return;
    for (const CThostFtdcOrderField& order : CtpOrdersToAct(direction, CtpInt(price), false))
        (void)CtpSendOrderAction(CtpDeleteActionOf(order));
}

// Moves orders by cancelling them: a copy with the new price waits in ChangeOrderList and only the
// cancel is sent from here. Orders at the source row's price on the column's side are moved, each
// with its own entry.
void TMouseTradeTbl::MoveOrdersCtp(int32_t fromRow, int32_t toRow, int32_t col)
{
    LoadCtpInstrument();
    const char direction = CtpDirectionOfColumn(col, lcBuy, lcSell);
    TCtpProduct record;
    TCtpDataLink* data = CtpData();
    if (!CtpSessionReady() || !data || !data->ChangeOrderList || !CtpRecord(record) || direction == 0 ||
        !IsDataRow(fromRow) || !IsDataRow(toRow) || fromRow == toRow)
        return;
    const int32_t oldPrice = CtpInt(RowPriceCtp(fromRow)), newPrice = CtpInt(RowPriceCtp(toRow));
    if (oldPrice == 0 || newPrice <= 0 || oldPrice == newPrice)
        return;
    for (const CThostFtdcOrderField& order : CtpOrdersToAct(direction, oldPrice, false)) {
        // The copy waits first, so the cancel's confirmation always finds it.
        TCtpAccOrder pending{};
        pending.BrokerOrderSeq = order.BrokerOrderSeq;
        qm::ctpapi::SetText(pending.Code, code_);
        pending.Order = order;
        pending.Order.LimitPrice = IntToPrice(newPrice, ctpDecimals_, false);
        // An order moved again while its copy still waits has that copy replaced, so there is one
        // entry per order with the latest price. If a new copy cannot be added, the cancel is
        // skipped and the order stays where it is.
        const int index = data->ChangeOrderList->IndexOf(&pending.BrokerOrderSeq);
        if (index >= 0)
            (void)data->ChangeOrderList->Replace(index, pending);
        else if (data->ChangeOrderList->AddRecord(pending) < 0)
            continue;
        (void)CtpSendOrderAction(CtpDeleteActionOf(order));
    }
}

// Cancels every cancellable order of the instrument on one side, 'B' or 'S', whether or not its
// price is in view; any other letter does nothing.
void TMouseTradeTbl::PullOutCtp(char side)
{
    LoadCtpInstrument();
    const char direction = side == 'B' ? '0' : side == 'S' ? '1' : 0;
    TCtpDataLink* data = CtpData();
    if (!CtpSessionReady() || !data || !data->AccOrderList || direction == 0)
        return;
    // The price 0 is ignored because `anyPrice` is set.
    for (const CThostFtdcOrderField& order : CtpOrdersToAct(direction, 0, true))
        (void)CtpSendOrderAction(CtpDeleteActionOf(order));
}
