/*
 * Turns the spread orders, the completed spread trades and the spread pairs into grid rows, and
 * carries out the commands given on the selected row. A grid is described by a list of column ids;
 * titles and cells are chosen by id, so the order on screen can change without touching them.
 * Order commands read the order number back from the grid and look the order up again, while pair
 * commands use the row number less one as the list index. Setup comes first; after it
 * RefreshChanged repaints from the change flags of the stores, so it has to run before those flags
 * are cleared.
 */
#include "ctp/Ctparbtbl.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>

#include "core/Clock.h"
#include "core/Commonio.h"
#include "core/Kvttimer.h"
#include "core/Langtext.h"
#include "core/Textids.h"
#include "ctp/Ctparbengine.h"
#include "ctp/Ctparbpairs.h"
#include "ctp/Ctpcodetext.h"
#include "ctp/Ctplookup.h"
#include "ctp/Ctppricetbl.h"
#include "ctp/Ctpstore.h"
#include "ctp/Ctpsubscribe.h"
#include "links/Clientacc.h"
#include "links/Pricedata.h"
#include "links/Pricetext.h"

namespace {

using qm::ctpapi::SetText;

constexpr const char* kArbNoValue = "--";
constexpr double kArbAutoSizeDelay = 1.0;

std::string Lang(TextId id)
{
    return GetLangText(id);
}

std::string ArbIntText(int64_t value)
{
    return std::to_string(value);
}

// Zero means no time was set and gives an empty cell rather than the clock time of second zero.
std::string ClockText(int64_t t)
{
    if (t == 0)
        return "";
    char text[16];
    return FormatTime(static_cast<time_t>(t), text, sizeof text);
}

// Zero is an order leg without a status. The cast keeps a status above 127 whole: a stored -1 is
// looked up as 255, not as a negative number.
std::string OwnStatusText(int8_t status)
{
    return status == 0 ? std::string() : std::string(OrderStatusText(static_cast<uint8_t>(status), 0));
}

std::string OrderFirstText(uint8_t first)
{
    if (first == 1)
        return Lang(txt::Leg1First);
    if (first == 2)
        return Lang(txt::Leg2First);
    return "";
}

TCtpArbStore* ArbStore()
{
    return CtpArbData();
}

// Both legs' prices as the own store and the futures store hold them.
const TProduct* OwnProduct(const char* code)
{
    if (!PriceList || !code || !*code)
        return nullptr;
    // The code is copied into a zero-filled buffer of the full key size, so a lookup that reads
    // the whole key finds zeros after the code and not whatever follows the caller's string.
    char key[kCodeSize] = {};
    std::strncpy(key, code, sizeof key);
    return PriceList->FindRecord(key);
}

// INT_MAX as bid and INT_MIN as ask are marks, not prices, and either one makes the product
// unusable for a difference. The marks are not the same on both sides, so the two tests cannot be
// swapped.
bool OwnHasBothSides(const TProduct* product)
{
    return product && product->BidPrice[0] != INT_MAX && product->AskPrice[0] != INT_MIN;
}

bool YIsCtp(const TCTPArbPrice& pair)
{
    return pair.YCodeType == kArbSourceCtp;
}

std::string OwnPriceText(const TProduct* product, bool bid)
{
    return FormatPriceOrAOTick(bid ? product->BidPrice[0] : product->AskPrice[0], product->Decimals,
                               product->TickSize);
}

std::string OwnQtyText(const TProduct* product, bool bid)
{
    // Clamped before the cast, as a quantity of -1 would otherwise show as 4294967295.
    return FormatVolume(static_cast<uint32_t>(std::max(0, bid ? product->BidQty[0] : product->AskQty[0])));
}

// The X leg is looked up in the own price store only. The product is tested as well as the flag,
// because both text helpers read through the pointer without a check.
std::string XCell(const TCTPArbPrice& pair, const TArbPairLegs& legs, bool bid, bool qty)
{
    const TProduct* x = OwnProduct(pair.XProdCode);
    if (!legs.xAvailable || !x)
        return kArbNoValue;
    return qty ? OwnQtyText(x, bid) : OwnPriceText(x, bid);
}

// The Y leg may come from either price store, and its source type picks the branch. Each branch
// looks the product up again and falls back to "--" when it is gone.
std::string YCell(const TCTPArbPrice& pair, const TArbPairLegs& legs, bool bid, bool qty)
{
    if (!legs.yAvailable)
        return kArbNoValue;
    if (YIsCtp(pair)) {
        const TCtpProduct* y = CtpPriceRecordOf(pair.YProdCode);
        if (!y)
            return kArbNoValue;
        if (qty)
            return FormatVolume(
                static_cast<uint32_t>(std::max(0, bid ? y->Depth.BidVolume1 : y->Depth.AskVolume1)));
        const double price = bid ? y->Depth.BidPrice1 : y->Depth.AskPrice1;
        // A futures leg counts as available as soon as its record exists, so the price itself is
        // checked here. With one decimal allowed, 12.3 is shown and 12.35 gives "--".
        return HasAtMostDecimals(price, CtpPriceDecimals(pair.YProdCode)) ? CtpRealText(price) : kArbNoValue;
    }
    const TProduct* y = OwnProduct(pair.YProdCode);
    if (!y)
        return kArbNoValue;
    return qty ? OwnQtyText(y, bid) : OwnPriceText(y, bid);
}

// An unknown product gives 0, which makes the smaller quantity of the spread 0 as well.
int32_t YQtyOf(const TCTPArbPrice& pair, bool bid)
{
    if (YIsCtp(pair)) {
        const TCtpProduct* y = CtpPriceRecordOf(pair.YProdCode);
        return y ? (bid ? y->Depth.BidVolume1 : y->Depth.AskVolume1) : 0;
    }
    const TProduct* y = OwnProduct(pair.YProdCode);
    return y ? (bid ? y->BidQty[0] : y->AskQty[0]) : 0;
}

// BQty: what the spread can be bought in (X ask against Y bid); AQty the other way.
std::string SmallerQtyCell(const TCTPArbPrice& pair, const TArbPairLegs& legs, bool buySide)
{
    const TProduct* x = OwnProduct(pair.XProdCode);
    if (!legs.xAvailable || !legs.yAvailable || !x)
        return kArbNoValue;
    const int32_t xQty = buySide ? x->AskQty[0] : x->BidQty[0];
    // The flag of the spread side serves as the bid flag of Y, since buying the spread takes the X
    // ask and the Y bid. With 5 on the X ask and 3 on the Y bid the cell shows 3; a negative
    // quantity on either leg shows 0.
    const int32_t yQty = YQtyOf(pair, buySide);
    return FormatVolume(static_cast<uint32_t>(std::max(0, std::min(xQty, yQty))));
}

// The pair's live differences with the decimals they show at.
struct TPairDifference {
    // The two differences may be used only when this is true.
    bool ok = false;
    double buyPD = 0;
    double sellPD = 0;
    int32_t decimals = 0;
};

TPairDifference PairDifference(const TCTPArbPrice& pair)
{
    const TArbPriceDiff diff = ArbPriceDiff(pair);
    TPairDifference d;
    d.ok = diff.ok;
    d.buyPD = diff.buy;
    d.sellPD = diff.sell;
    // The finer leg decides: with 0 decimals on X and 2 on Y the difference shows 2, so no part of
    // either price is cut off.
    d.decimals = std::max(diff.decX, diff.decY);
    return d;
}

std::string DifferenceCell(const TCTPArbPrice& pair, const TArbPairLegs& legs, bool buySide)
{
    if (!legs.xAvailable || !legs.yAvailable)
        return kArbNoValue;
    const TPairDifference d = PairDifference(pair);
    const double value = buySide ? d.buyPD : d.sellPD;
    // A difference of exactly 0 looks the same as one that could not be worked out: both show
    // "--".
    return !d.ok || value == 0 ? kArbNoValue : FormatPriceTrim(value, d.decimals);
}

std::string BreakCell(TextId mark, int32_t breakMs)
{
    return Lang(mark) + " " + std::to_string(breakMs) + " ms";
}

std::string StampText(int64_t stamp)
{
    char text[32];
    return FormatDateTime(static_cast<time_t>(stamp), text, sizeof text);
}

std::string PeriodsText(const int32_t (&periods)[4][2])
{
    return ArbPeriodsText(periods);
}

// Gives the store only when the order list and the trade list both exist, so callers test one
// pointer and then use either list. The pair grid does not go through here and checks its own
// list.
TCtpArbStore* OrderStore()
{
    TCtpArbStore* store = ArbStore();
    return store && store->OrderList && store->TradeList ? store : nullptr;
}

} // namespace

// --- Spread orders -------------------------------------------------------

std::string ArbStateText(int8_t state)
{
    // A new order has no case and shows an empty status, so an order set running again has a blank
    // cell until its state moves on.
    switch (state) {
    case kArbStopped:
        return Lang(txt::ArbStop);
    case kArbWorking:
        return Lang(txt::ArbStateWorking);
    case kArbTriggered:
        return Lang(txt::ArbStateTriggered);
    case kArbBothTraded:
        return Lang(txt::ArbStateBothTraded);
    case kArbError:
        return Lang(txt::ArbStateStoppedAsError);
    default:
        return "";
    }
}

// The ids are fixed numbers, not grid positions, and must agree with those of ArbOrderCell.
// Numbers without a case, such as 7 or 20, give an empty title. Throughout the titles X is leg 2
// and Y is leg 1, the reverse of what the letters suggest.
std::string ArbOrderColumnTitle(int32_t id, TArbOrderGridMode mode)
{
    switch (id) {
    case 0:
        return Lang(txt::CtpOrdersWord);
    case 1:
        return Lang(txt::ArbColStatus);
    case 2:
        return Lang(txt::ArbColDirection);
    case 3:
        return Lang(txt::Leg2);
    case 4:
        return Lang(txt::Leg1);
    case 5:
        return Lang(mode == TArbOrderGridMode::Working ? txt::PriceDiff : txt::ArbOrderPDiff);
    case 6:
        return Lang(txt::ArbTradedPDiff);
    case 8:
        return Lang(txt::ArbLeg2Traded);
    case 9:
        return Lang(txt::ArbRatio);
    case 10:
        return Lang(txt::ArbLeg1Traded);
    case 11:
        return Lang(txt::ArbTradeTime);
    case 12:
        return Lang(txt::ArbAddTime);
    case 16:
        return Lang(txt::ArbLeg2Stat);
    case 17:
        return Lang(txt::ArbLeg1Stat);
    case 18:
        return Lang(txt::ReplyLeg2) + Lang(txt::ArbOffset);
    case 19:
        return Lang(txt::ReplyLeg1) + Lang(txt::ArbOffset);
    case 21:
        return Lang(txt::OrderFirst);
    case 24:
        return Lang(txt::TradePeriod);
    case 25:
        return Lang(txt::CtpOrderColQty);
    case 26:
        return Lang(txt::ReplyLeg1) + Lang(txt::BlotterAcc);
    case 27:
        return Lang(txt::ReplyLeg2) + Lang(txt::BlotterAcc);
    default:
        return "";
    }
}

std::string ArbOrderCell(int32_t id, const TCTPArbOrder& o)
{
    switch (id) {
    case 0:
        return ArbIntText(o.OrderNo);
    case 1:
        return ArbStateText(o.State);
    case 2:
        return CtpDirectionText(o.Side);
    case 3:
        return o.Pair.XProdCode;
    case 4:
        return o.Pair.YProdCode;
    case 5:
        return CtpRealText(o.OrderPD);
    case 6:
        return CtpRealText(o.TradedPD);
    case 8:
        return ArbIntText(o.XTraded);
    case 9:
        // Leg 1 comes first, so 3 lots of Y against 2 lots of X read "3 : 2".
        return ArbIntText(o.Pair.YQty) + " : " + ArbIntText(o.Pair.XQty);
    case 10:
        return ArbIntText(o.YTraded);
    case 11:
    case 12:
        // Both time columns read the same field: the completed grid uses id 11 and the working
        // grid id 12.
        return ClockText(o.AddTime);
    case 16:
        return OwnStatusText(o.XStatus);
    case 17:
        // An own leg carries its status in the order record. A futures leg has its text looked up
        // by the order number instead, and a leg with neither source shows "0".
        if (o.Pair.YCodeType == kArbSourceOwn)
            return OwnStatusText(o.YStatus);
        if (o.Pair.YCodeType == kArbSourceCtp)
            return CtpTextToDisplay(CtpOrderTextOf(o.OrderNo).c_str());
        return "0";
    case 18:
        return CtpRealText(o.Pair.XOffset);
    case 19:
        return CtpRealText(o.Pair.YOffset);
    case 21:
        return OrderFirstText(o.Pair.OrderFirst);
    case 24:
        return PeriodsText(o.Pair.TimeZone);
    case 25:
        return ArbIntText(o.Lots);
    case 26:
        // The length is bounded by the array, as an account number that fills the field has no
        // terminating zero to stop at.
        return std::string(o.YAccNo, strnlen(o.YAccNo, sizeof o.YAccNo));
    case 27:
        return std::string(o.XAccNo, strnlen(o.XAccNo, sizeof o.XAccNo));
    default:
        return "";
    }
}

// The sequence is the order on screen, with leg 1 fields mostly ahead of leg 2 fields. Id 0 must
// stay in both lists: its column holds the order number by which the selected order is found.
const std::vector<int32_t>& ArbOrderColumns(TArbOrderGridMode mode)
{
    static const std::vector<int32_t> working = {0,  1,  2,  4, 3,  5,  17, 16, 25, 9,
                                                 19, 18, 10, 8, 26, 27, 21, 12, 24};
    static const std::vector<int32_t> completed = {0, 1, 2, 4, 3, 5, 6, 10, 8, 26, 27, 11};
    return mode == TArbOrderGridMode::Working ? working : completed;
}

TCtpArbOrderTbl::TCtpArbOrderTbl(TCtpGridView& grid, TArbOrderGridMode mode)
    : grid_(grid), mode_(mode), columns_(ArbOrderColumns(mode))
{
    // The position of the order number is looked up and not assumed to be first. Without such a
    // column the key is -1, and no row can then be selected.
    const auto key = std::find(columns_.begin(), columns_.end(), 0);
    keyColumn_ = key == columns_.end() ? -1 : static_cast<int32_t>(key - columns_.begin());
}

void TCtpArbOrderTbl::Setup()
{
    grid_.SetColCount(static_cast<int32_t>(columns_.size()));
    ShowRows(0);
    ShowTitles();
}

void TCtpArbOrderTbl::UpdateLanguage()
{
    ShowTitles();
    grid_.AutoSize();
}

void TCtpArbOrderTbl::ShowTitles()
{
    for (size_t col = 0; col < columns_.size(); ++col)
        grid_.SetCell(static_cast<int32_t>(col), 0, ArbOrderColumnTitle(columns_[col], mode_));
}

void TCtpArbOrderTbl::ShowRows(int32_t count)
{
    // The flags are indexed by grid row, with the title row as 0. Three orders need four flags,
    // and an empty list still gets two for its blank row. All flags are cleared here, so the
    // caller has to write every order row afterwards.
    errorRows_.assign(static_cast<size_t>(std::max(count, 1)) + 1, false);
    // An empty completed grid shows no row at all, an empty working grid one blank row.
    if (count == 0 && mode_ == TArbOrderGridMode::Completed) {
        // One row is the title row alone.
        grid_.SetRowCount(1);
        grid_.ShowEmptyLook(true);
        return;
    }
    ShowCtpBodyRows(grid_, count);
}

void TCtpArbOrderTbl::WriteOrderRow(int32_t row, const TCTPArbOrder& order)
{
    for (size_t col = 0; col < columns_.size(); ++col)
        grid_.SetCell(static_cast<int32_t>(col), row, ArbOrderCell(columns_[col], order));
    if (static_cast<size_t>(row) >= errorRows_.size())
        errorRows_.resize(static_cast<size_t>(row) + 1, false);
    // Kept for each row as it is written, so RowInError can answer without looking for the order
    // again.
    errorRows_[static_cast<size_t>(row)] = order.State == kArbError;
}

void TCtpArbOrderTbl::Refresh()
{
    TCtpArbStore* store = OrderStore();
    if (mode_ == TArbOrderGridMode::Completed) {
        // Starting from 0 makes AppendTrades write the whole list. With no trades it returns at
        // once and the empty look stays.
        tradesShown_ = 0;
        ShowRows(0);
        if (store)
            AppendTrades();
        grid_.AutoSize();
        return;
    }
    std::vector<const TCTPArbOrder*> shown;
    if (store)
        for (int32_t i = 0; i < store->OrderList->Count(); ++i)
            if (const TCTPArbOrder* order = store->OrderList->At(i); order->State != kArbBothTraded)
                shown.push_back(order);
    ShowRows(static_cast<int32_t>(shown.size()));
    for (size_t i = 0; i < shown.size(); ++i)
        WriteOrderRow(static_cast<int32_t>(i) + 1, *shown[i]);
    grid_.AutoSize();
}

void TCtpArbOrderTbl::RefreshChanged()
{
    TCtpArbStore* store = OrderStore();
    if (!store)
        return;
    if (mode_ == TArbOrderGridMode::Completed) {
        // Trades are followed by their number alone. With 5 shown, a count of 4 rebuilds the grid,
        // 7 goes to AppendTrades, and 5 leaves it as it is.
        if (store->TradeList->Count() < tradesShown_)
            Refresh();
        else if (store->TradeList->Count() > tradesShown_)
            AppendTrades();
        return;
    }
    if (store->OrderList->IsChanged())
        Refresh();
}

// Callers must have checked the store, as it is used here without a test.
void TCtpArbOrderTbl::AppendTrades()
{
    TCtpArbStore* store = OrderStore();
    const int32_t count = store->TradeList->Count();
    if (count == tradesShown_)
        return;
    ShowRows(count);
    // All rows are written again and not just the new ones, because ShowRows has just cleared the
    // error flags of the whole grid.
    for (int32_t i = 0; i < count; ++i)
        WriteOrderRow(i + 1, store->TradeList->At(i)->Order);
    tradesShown_ = count;
    // Trade i stands in row i + 1, so the row equal to the count is the newest trade.
    grid_.SetCurrentRow(count);
    grid_.AutoSize();
}

// Any row number may be asked about: a negative one or one past the flags gives false.
bool TCtpArbOrderTbl::RowInError(int32_t row) const
{
    return row >= 0 && static_cast<size_t>(row) < errorRows_.size() && errorRows_[static_cast<size_t>(row)];
}

int32_t TCtpArbOrderTbl::SelectedOrderNo() const
{
    if (keyColumn_ < 0)
        return 0;
    const int32_t row = grid_.CurrentRow();
    if (row < 1 || row >= grid_.RowCount())
        return 0;
    // The blank row of an empty grid has no number in its cell and reads as 0, the value callers
    // take as nothing selected.
    return std::atoi(grid_.Cell(keyColumn_, row).c_str());
}

// The pointer leads into the order list, so it must not be used once the order may have been
// deleted. Null covers a missing store, no selection and a number no longer listed.
TCTPArbOrder* TCtpArbOrderTbl::SelectedOrder()
{
    TCtpArbStore* store = OrderStore();
    int32_t orderNo = SelectedOrderNo();
    if (!store || orderNo == 0)
        return nullptr;
    const int32_t index = store->OrderList->Find(&orderNo);
    return index < 0 ? nullptr : store->OrderList->AtForUpdate(index);
}

void TCtpArbOrderTbl::RunSelected()
{
    TCTPArbOrder* order = SelectedOrder();
    if (!order)
        return;
    if (order->State == kArbError) {
        QueuePopupMsg(GetLangText(txt::ArbErrorCannotRun), GetLangText(txt::CtpMessageTitle));
        return;
    }
    // Only a stopped order goes back to new. One that is new, working, triggered or traded is left
    // alone without a message, and one in error has been refused above.
    if (order->State == kArbStopped) {
        order->State = kArbNew;
        MarkArbOrderUpdated(*order);
    }
}

// The add time is replaced by the moment of the pause, which is what the add time column shows
// from then on. State, time and leg progress are all set before the order is marked as updated, so
// a reader of the mark finds the finished change.
void TCtpArbOrderTbl::Pause(TCTPArbOrder& order)
{
    order.State = kArbStopped;
    order.AddTime = qm::NowSeconds();
    ResetArbLegProgress(order);
    MarkArbOrderUpdated(order);
}

void TCtpArbOrderTbl::PauseSelected()
{
    TCTPArbOrder* order = SelectedOrder();
    if (!order)
        return;
    // Past the trigger, or in error, an order can no longer be paused and the user is told so. An
    // order already stopped matches neither test and nothing happens.
    if (order->State == kArbTriggered || order->State == kArbBothTraded || order->State == kArbError) {
        QueuePopupMsg(GetLangText(txt::ArbCannotPause), GetLangText(txt::CtpMessageTitle));
        return;
    }
    if (order->State == kArbNew || order->State == kArbWorking)
        Pause(*order);
}

void TCtpArbOrderTbl::PauseAll()
{
    TCtpArbStore* store = OrderStore();
    // The store is tested first, so the question is not asked when there is no list to act on.
    if (!store || !AskYesNoPopup(GetLangText(txt::ArbPauseAllAsk), GetLangText(txt::Ctp)))
        return;
    for (int32_t i = store->OrderList->Count() - 1; i >= 0; --i) {
        // The state is read through At, and AtForUpdate is called just for the orders that do
        // change. Orders in other states are passed over without a message.
        const int8_t state = store->OrderList->At(i)->State;
        if (state == kArbNew || state == kArbWorking)
            Pause(*store->OrderList->AtForUpdate(i));
    }
}

// Looks the order up by number, so an order that has gone meanwhile is simply skipped. The caller
// must have checked the store.
void TCtpArbOrderTbl::Remove(int32_t orderNo)
{
    TCtpArbStore* store = OrderStore();
    const int32_t index = store->OrderList->Find(&orderNo);
    if (index < 0)
        return;
    // A copy of the record supplies the codes and source types, so both leg prices can be released
    // without relying on the list entry. Leaving out either release would keep that leg's
    // reference after the order is gone.
    const TCTPArbOrder order = *store->OrderList->At(index);
    ReleaseArbLegPrice(order.Pair.XProdCode, order.Pair.XCodeType);
    ReleaseArbLegPrice(order.Pair.YProdCode, order.Pair.YCodeType);
    (void)store->OrderList->Delete(index);
}

void TCtpArbOrderTbl::DeleteSelected()
{
    TCTPArbOrder* order = SelectedOrder();
    if (!order)
        return;
    // The number is taken before the question is shown, and the pointer is not used after it. If
    // the order disappears while the box is open, Remove finds nothing and returns.
    const int32_t orderNo = order->OrderNo;
    if (order->State == kArbTriggered &&
        !AskYesNoPopup(GetLangText(txt::ArbDeleteTriggeredAsk), GetLangText(txt::AutoSpreader)))
        return;
    Remove(orderNo);
}

void TCtpArbOrderTbl::DeleteAll()
{
    TCtpArbStore* store = OrderStore();
    if (!store || !AskYesNoPopup(GetLangText(txt::ArbDeleteAllAsk), GetLangText(txt::AutoSpreader)))
        return;
    // From the end to the start, since each removal shortens the list; counting upwards would step
    // over the order that moves into the freed place. The one question covers all orders, so
    // triggered ones go without a question of their own.
    for (int32_t i = store->OrderList->Count() - 1; i >= 0; --i)
        Remove(store->OrderList->At(i)->OrderNo);
}

// --- Spread pairs --------------------------------------------------------

std::string ArbPriceColumnTitle(int32_t id)
{
    // The place in the array is the column id, so entry 12 is the title of case 12 in
    // ArbPriceCell. An entry inserted in the middle would shift every later title away from its
    // cell; NoText keeps the place of an id without a title.
    static constexpr TextId titles[kArbPriceColumnCount] = {txt::ArbColLeg2,
                                                            txt::ArbColLeg1,
                                                            txt::ArbColAsk,
                                                            txt::ArbColBid,
                                                            txt::ArbColXBid,
                                                            txt::ArbColXBidQty,
                                                            txt::ArbColXAsk,
                                                            txt::ArbColXAskQty,
                                                            txt::ArbColYBid,
                                                            txt::ArbColYBidQty,
                                                            txt::ArbColYAsk,
                                                            txt::ArbColYAskQty,
                                                            txt::ArbColBQty,
                                                            txt::ArbColAQty,
                                                            txt::ArbColUpdateTime,
                                                            txt::ArbColMValue,
                                                            txt::ArbColExchangeRate,
                                                            txt::ArbColMath,
                                                            txt::NoText,
                                                            txt::TradePeriod,
                                                            txt::Leg1Ratio,
                                                            txt::Leg2Ratio,
                                                            txt::Leg1Offset,
                                                            txt::Leg2Offset,
                                                            txt::NoText,
                                                            txt::Leg1AutoChgOrderBreak,
                                                            txt::Leg2AutoChgOrderBreak};
    if (id < 0 || id >= kArbPriceColumnCount || titles[id] == txt::NoText)
        return "";
    return Lang(titles[id]);
}

// Reads from left to right as leg 1, leg 2, buy quantity, bid, ask and sell quantity. SetColumns
// falls back to this list as well.
const std::vector<int32_t>& ArbPriceDefaultColumns()
{
    static const std::vector<int32_t> columns = {1, 0, 12, 3, 2, 13};
    return columns;
}

// Tells for each leg whether its prices may be shown now: it must be priced and inside the trading
// time of the pair. X counts only with the own source, whatever prices its code may have
// elsewhere.
TArbPairLegs ArbPairLegsOf(const TCTPArbPrice& pair)
{
    TArbPairLegs legs;
    legs.xAvailable = pair.XCodeType == kArbSourceOwn && OwnHasBothSides(OwnProduct(pair.XProdCode)) &&
                      ArbCheckTradingTime(pair, false, false, true);
    // An own Y leg needs both sides, but a futures leg needs just its record; YCell then judges
    // each futures price for itself.
    const bool yPriced = YIsCtp(pair) ? CtpPriceRecordOf(pair.YProdCode) != nullptr
                                      : OwnHasBothSides(OwnProduct(pair.YProdCode));
    legs.yAvailable = yPriced && ArbCheckTradingTime(pair, false, true, false);
    return legs;
}

// The caller works out the leg flags and the time once for a row, so all cells of that row agree
// with each other.
std::string ArbPriceCell(int32_t id, const TCTPArbPrice& pair, const TArbPairLegs& legs, time_t now)
{
    switch (id) {
    case 0:
        return pair.XProdCode;
    case 1:
        return pair.YProdCode;
    case 2:
        // The ask of the spread is what a buyer pays, so this column shows the buy difference and
        // the bid column the sell difference.
        return DifferenceCell(pair, legs, true);
    case 3:
        return DifferenceCell(pair, legs, false);
    case 4: // X bid, bid quantity, ask, ask quantity
    case 5:
    case 6:
    case 7:
        // An id below 6 means the bid side and an odd id means a quantity: 5 is the bid quantity,
        // 6 the ask price. The four ids must stay in this sequence for the sums to hold.
        return XCell(pair, legs, id < 6, id % 2 == 1);
    case 8: // the same of Y
    case 9:
    case 10:
    case 11:
        // The same sum with 10 as the border: 8 is the bid price and 11 the ask quantity.
        return YCell(pair, legs, id < 10, id % 2 == 1);
    case 12:
        return SmallerQtyCell(pair, legs, true);
    case 13:
        return SmallerQtyCell(pair, legs, false);
    case 14:
        // This is the time the row was painted, not a time carried by the prices.
        return ClockText(now);
    case 15:
        return CtpRealText(pair.MValue);
    case 16:
        return CtpRealText(pair.ExchangeRate);
    case 18:
        return StampText(pair.Stamp);
    case 19:
        return PeriodsText(pair.TimeZone);
    case 20:
        return ArbIntText(pair.YQty);
    case 21:
        return ArbIntText(pair.XQty);
    case 22:
        return CtpRealText(pair.YOffset);
    case 23:
        return CtpRealText(pair.XOffset);
    case 25:
        return BreakCell(txt::ArbLegOneMark, pair.YTimeBreak);
    case 26:
        return BreakCell(txt::ArbLegTwoMark, pair.XTimeBreak);
    default:
        return "";
    }
}

// Zero stands for a bound not yet set, so the first difference becomes both high and low. Starting
// from zeros, a 5 gives 5 and 5, and a following 3 leaves the high at 5 and lowers the low to 3.
// The buy and sell ranges are kept apart.
void TrackArbPairRange(TCTPArbPrice& pair, double buyPD, double sellPD)
{
    const auto track = [](double& high, double& low, double value) {
        if (high == 0)
            high = value;
        if (low == 0)
            low = value;
        high = std::max(high, value);
        low = std::min(low, value);
    };
    track(pair.HighBuyPD, pair.LowBuyPD, buyPD);
    track(pair.HighSellPD, pair.LowSellPD, sellPD);
}

TCtpArbPriceTbl::TCtpArbPriceTbl(TCtpGridView& grid) : grid_(grid), columns_(ArbPriceDefaultColumns()) {}

void TCtpArbPriceTbl::Setup()
{
    grid_.SetColCount(static_cast<int32_t>(columns_.size()));
    Refresh();
    ShowTitles();
}

void TCtpArbPriceTbl::UpdateLanguage()
{
    ShowTitles();
    Refresh();
}

void TCtpArbPriceTbl::ShowTitles()
{
    for (size_t col = 0; col < columns_.size(); ++col)
        grid_.SetCell(static_cast<int32_t>(col), 0, ArbPriceColumnTitle(columns_[col]));
}

void TCtpArbPriceTbl::PaintRow(int32_t index, const TCTPArbPrice& pair)
{
    // Worked out once for the row, as each call looks up both products and checks the trading time
    // twice at most.
    const TArbPairLegs legs = ArbPairLegsOf(pair);
    const time_t now = static_cast<time_t>(qm::NowSeconds());
    for (size_t col = 0; col < columns_.size(); ++col)
        grid_.SetCell(static_cast<int32_t>(col), index + 1, ArbPriceCell(columns_[col], pair, legs, now));
}

// The columns are sized a second after the first repaint not yet sized
// for, so that prices that change faster still get their columns sized.
void TCtpArbPriceTbl::Repainted()
{
    if (repainted_)
        return;
    repainted_ = true;
    autoSizeTimer_.Start(kArbAutoSizeDelay);
}

// Paints all pairs from the list but does not touch their high and low; those move only in
// RefreshChanged.
void TCtpArbPriceTbl::Refresh()
{
    const int32_t count = ArbPairCount();
    ShowCtpBodyRows(grid_, count);
    for (int32_t i = 0; i < count; ++i)
        PaintRow(i, ArbPairAt(i));
    Repainted();
}

// Asks the price stores whether either leg moved since the flags were last cleared. X is asked in
// the own store, and Y in the store its source type names. A missing store counts as no change.
bool TCtpArbPriceTbl::LegChanged(const TCTPArbPrice& pair) const
{
    const auto ownUpdated = [](const char* code) {
        if (!PriceList)
            return false;
        char key[kCodeSize] = {};
        std::strncpy(key, code, sizeof key);
        return PriceList->IsUpdatedByKey(key) > 0;
    };
    if (ownUpdated(pair.XProdCode))
        return true;
    if (!YIsCtp(pair))
        return ownUpdated(pair.YProdCode);
    TCtpDataLink* data = CtpData();
    if (!data || !data->PriceList)
        return false;
    // The futures store has its own key size, so the own key buffer cannot be shared.
    char key[kCtpCodeSize] = {};
    SetText(key, pair.YProdCode);
    return data->PriceList->IsUpdatedByKey(key) > 0;
}

void TCtpArbPriceTbl::RefreshChanged()
{
    TCtpArbStore* store = ArbStore();
    if (!store || !store->PriceList)
        return;
    TCtpDataLink* data = CtpData();
    const bool ctpChanged = data && data->PriceList && data->PriceList->IsChanged();
    const bool ownChanged = PriceList && PriceList->IsChanged();
    // One row is the title, and an empty list still shows one blank row. With no pairs a grid of 2
    // rows matches, as 2 - 1 equals max(1, 0), so it is not rebuilt on each call. Pairs added or
    // removed change the structure or the count and need the full repaint.
    if (store->PriceList->IsStructureChanged() || grid_.RowCount() - 1 != std::max(1, ArbPairCount())) {
        Refresh();
        return;
    }
    if (!ctpChanged && !ownChanged && !store->PriceList->IsChanged())
        return;
    bool painted = false;
    for (int32_t i = 0; i < store->PriceList->Count(); ++i) {
        TCTPArbPrice pair = *store->PriceList->At(i);
        // A row is repainted when one of its prices moved or when the pair itself was edited.
        if (!LegChanged(pair) && !store->PriceList->IsUpdated(i))
            continue;
        // The range is widened in a copy and put back into the list, as At gives the record for
        // reading. Without a valid difference the tracking is left out, or its value would enter
        // the high and low, but the row is still painted so that its cells can turn to "--".
        if (const TPairDifference d = PairDifference(pair); d.ok) {
            TrackArbPairRange(pair, d.buyPD, d.sellPD);
            (void)store->PriceList->Replace(i, pair);
        }
        PaintRow(i, pair);
        painted = true;
    }
    if (painted)
        Repainted();
}

// Meant to be called again and again: it does nothing until a repaint has started the timer and
// the delay has run out.
void TCtpArbPriceTbl::AutoSizeIfDue()
{
    if (!repainted_ || !autoSizeTimer_.IsDue())
        return;
    grid_.AutoSize();
    // Lets the next repaint start the delay anew.
    repainted_ = false;
}

void TCtpArbPriceTbl::AddPair(const TCTPArbPrice& pair)
{
    (void)AddArbPair(pair);
    // Painted whether or not the pair was added, as the result is not looked at.
    Refresh();
}

void TCtpArbPriceTbl::ChangePair(const TCTPArbPrice& pair)
{
    TCTPArbPrice stored{};
    // Row 1 is pair 0. On the title row the index is -1, where no pair can be, so the change is
    // refused and nothing is repainted.
    if (!ChangeArbPair(grid_.CurrentRow() - 1, pair, &stored))
        return;
    Refresh();
    // The listener gets the pair as the list now holds it, with its codes in their listed case,
    // and not the pair as typed. The callback is optional.
    if (OnPairChosen)
        OnPairChosen(stored);
}

void TCtpArbPriceTbl::DeleteSelected()
{
    // The blank row of an empty list leads to index 0, where there is no pair, so nothing is
    // deleted or repainted.
    if (DeleteArbPair(grid_.CurrentRow() - 1))
        Refresh();
}

// The title row, the blank row of an empty list and a row past the end all give a zero pair, which
// callers can tell by its empty codes.
TCTPArbPrice TCtpArbPriceTbl::PairOfRow(int32_t row) const
{
    return row >= 1 && row <= ArbPairCount() ? ArbPairAt(row - 1) : TCTPArbPrice{};
}

TCTPArbPrice TCtpArbPriceTbl::SelectedPair() const
{
    return PairOfRow(grid_.CurrentRow());
}

void TCtpArbPriceTbl::DoubleClickRow(int32_t row)
{
    // Checked here and not left to PairOfRow, so that a double click outside the pairs does not
    // report a zero pair as chosen.
    if (row < 1 || row > ArbPairCount() || !OnPairChosen)
        return;
    OnPairChosen(ArbPairAt(row - 1));
}

void TCtpArbPriceTbl::SetColumns(const std::vector<int32_t>& ids)
{
    columns_.clear();
    // Ids without a place in the title table are dropped, and the list stops growing at the number
    // of known columns. Repeated ids are kept, each as a column of its own.
    for (int32_t id : ids)
        if (id >= 0 && id < kArbPriceColumnCount && columns_.size() < kArbPriceColumnCount)
            columns_.push_back(id);
    // A grid without columns is not allowed: ids such as -1 alone leave nothing over and bring the
    // default columns back.
    if (columns_.empty())
        columns_ = ArbPriceDefaultColumns();
    grid_.SetColCount(static_cast<int32_t>(columns_.size()));
    Refresh();
    ShowTitles();
}

// The place in the result is the column id, so ids without a title stay in as empty strings;
// leaving them out would shift the ids after them.
std::vector<std::string> TCtpArbPriceTbl::AllColumnTitles() const
{
    std::vector<std::string> titles;
    for (int32_t id = 0; id < kArbPriceColumnCount; ++id)
        titles.push_back(ArbPriceColumnTitle(id));
    return titles;
}
