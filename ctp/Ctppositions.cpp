/*
 * Keeps the account's positions by code and direction, and works out profit, margin, commission
 * and the account's money from them. CtpRebuildPositions books one detail at a time: it turns the
 * detail into a record of its own, then merges that into the stored one or adds it. Closes of
 * today's units also consume the stored details through CtpCloseCost. CtpRefreshAccountFigures
 * recalculates the account when a list has changed, and the query functions at the end just read
 * the lists. Open and close amounts in a position record are price times quantity, without the
 * volume multiple.
 */
#include "ctp/Ctppositions.h"

#include <algorithm>
#include <cfloat>
#include <cstring>
#include <functional>
#include <string>
#include <strings.h>
#include <vector>

#include "ctp/Ctplookup.h"
#include "ctp/Ctpsession.h"
#include "ctp/Ctpstore.h"
#include "ctp/Ctpsubscribe.h"

namespace {

using qm::ctpapi::SetText;

// Ignores case, so the query functions accept a code typed either way; FindPosition, which decides
// where a detail is booked, compares exactly.
bool SameCode(const char* a, const char* b)
{
    return strncasecmp(a, b, kCtpCodeSize) == 0;
}

const TCtpInstCodeData* InstrumentOfCode(TCtpDataLink& data, const char* code)
{
    if (!data.InstrumentList)
        return nullptr;
    char key[kCtpCodeSize] = {};
    SetText(key, code);
    return data.InstrumentList->FindRecord(key);
}

const TCtpProduct* LiveRecordOf(TCtpDataLink& data, const char* code)
{
    if (!data.PriceList)
        return nullptr;
    char key[kCtpCodeSize] = {};
    SetText(key, code);
    return data.PriceList->FindRecord(key);
}

// A detail is today's when its open date equals its trading day. Any other counts as carried and
// takes the last settlement price as its cost instead of its open price.
bool IsTodayDetail(const CThostFtdcInvestorPositionDetailField& detail)
{
    return std::strncmp(detail.OpenDate, detail.TradingDay, sizeof detail.OpenDate) == 0;
}

// An empty flag counts as opening, so a detail with no trade filled in is booked as a holding and
// not as a close.
bool IsOpeningDetail(const TCTPAccPosDetail& detail)
{
    return detail.Trade.OffsetFlag == '0' || detail.Trade.OffsetFlag == '\0';
}

// The front's empty price (the largest double) and a missing one read as 0.
double UsablePrice(double price)
{
    return price > 0 && price < DBL_MAX && price != kCtpNoValue ? price : 0;
}

// The pre-settlement price of the code's live record; 0 without one.
double PreSettleOf(TCtpDataLink& data, const char* code)
{
    const TCtpProduct* live = LiveRecordOf(data, code);
    return live ? UsablePrice(live->Depth.PreSettlementPrice) : 0;
}

// A position's floating result before its closed profit, in money:
// quantity valued at `last`, carried quantity at the pre-settlement price.
double GrossOf(const TCTPAccPos& p, double last, double preSettle)
{
    // The result still contains the closed profit, which callers subtract when they want the
    // floating part alone. Long example with multiple 10: 2 units carried at 100, one sold at 105,
    // last 110. That gives 1 * 110 + 105 - 2 * 100 = 15, the 10 still open plus the 5 realised,
    // and 150 in money. The short side is the same sum with its sign turned.
    const double qty = p.YdPosition + p.TodayPosition;
    const double longSide =
        qty * last + p.CloseAmount + p.CloseTodayAmount - p.OpenAmount - p.YdStartVolume * preSettle;
    const double shortSide =
        p.YdStartVolume * preSettle + p.OpenAmount - qty * last - p.CloseAmount - p.CloseTodayAmount;
    return (p.PosDirection == '2' ? longSide : shortSide) * p.VolumeMultiple;
}

// The price a position is valued at. Without a traded price, and without
// any live record at all, the position is valued at its pre-settlement
// price: it then shows no floating profit instead of the whole position's
// value as a loss. Without a live record the pre-settlement price is the
// one the details carry.
struct TValuation {
    double last;
    double preSettle;
};
TValuation ValuationOf(TCtpDataLink& data, const char* code)
{
    double preSettle = PreSettleOf(data, code);
    if (preSettle == 0 && data.AccPosDetailList) {
        for (int32_t i = 0; i < data.AccPosDetailList->Count(); ++i) {
            const TCTPAccPosDetail* detail = data.AccPosDetailList->At(i);
            char mapped[31];
            if (CtpMappedCodeOf(detail->Detail.InstrumentID, mapped) != 0)
                SetText(mapped, detail->Detail.InstrumentID);
            if (SameCode(mapped, code) && detail->Detail.LastSettlementPrice > 0) {
                preSettle = detail->Detail.LastSettlementPrice;
                break;
            }
        }
    }
    const TCtpProduct* live = LiveRecordOf(data, code);
    const double last = live ? UsablePrice(live->Depth.LastPrice) : 0;
    // A last price of 0 is replaced by the pre-settlement price: with 0 and 3500 both fields
    // become 3500, and carried units then show no gain or loss.
    return {last > 0 ? last : preSettle, preSettle};
}

// The new record a detail makes (step 2 of the rebuild).
TCTPAccPos NewPositionOf(const TCTPAccPosDetail& detail, const char* code, int32_t vm)
{
    const CThostFtdcInvestorPositionDetailField& d = detail.Detail;
    TCTPAccPos n{};
    SetText(n.Code, code);
    n.VolumeMultiple = vm;
    const bool buy = d.Direction == '0';
    const double settle = d.LastSettlementPrice;
    // The detail's CloseAmount already includes the volume multiple, so the cost is multiplied as
    // well. Two units of cost 100 closed for 2100 with multiple 10 give 2100 - 2000 = 100 for a
    // bought detail and -100 for a sold one.
    const auto closeProfit = [&](double cost) {
        if (d.CloseVolume == 0)
            return 0.0;
        const double basis = d.CloseVolume * cost * vm;
        return buy ? d.CloseAmount - basis : basis - d.CloseAmount;
    };
    if (!IsTodayDetail(d)) {
        n.PosDirection = buy ? '2' : '3';
        n.YdPosition = d.Volume;
        n.AvgPrice = d.Volume > 0 ? settle : 0;
        // The multiple is taken out again, since position records hold this amount as price times
        // quantity. It is 0 for an unknown instrument, which the test keeps out of the division.
        if (vm > 0)
            n.CloseAmount = d.CloseAmount / vm;
        n.YdStartVolume = d.Volume + d.CloseVolume;
        n.YdCloseVolume = d.CloseVolume;
        n.Margin = d.Volume * settle * vm * d.MarginRateByMoney;
        n.CloseProfit = closeProfit(settle);
    } else if (IsOpeningDetail(detail)) {
        n.PosDirection = buy ? '2' : '3';
        n.TodayPosition = d.Volume;
        n.AvgPrice = d.Volume > 0 ? d.OpenPrice : 0;
        // Covers closed units too, while TodayOpenAmount covers just those left: 3 left and 2
        // closed at 100 give 500 here and 300 there.
        n.OpenAmount = (d.Volume + d.CloseVolume) * d.OpenPrice;
        n.TodayOpenAmount = d.Volume * d.OpenPrice;
        if (vm > 0)
            n.CloseTodayAmount = d.CloseAmount / vm;
        n.TodayOpenVolume = d.Volume + d.CloseVolume;
        n.TodayCloseVolume = d.CloseVolume;
        n.Margin = d.Volume * d.OpenPrice * vm * d.MarginRateByMoney;
        n.CloseProfit = closeProfit(d.OpenPrice);
    } else {
        // A live close books against the other side.
        n.PosDirection = buy ? '3' : '2';
        if (vm > 0) {
            if (detail.Trade.OffsetFlag == '3')
                n.CloseTodayAmount = d.CloseAmount / vm;
            else
                n.CloseAmount = d.CloseAmount / vm;
        }
    }
    return n;
}

// Today's part of a close: the quantity leaves today's position at the cost
// of today's details.
double CloseToday(TCTPAccPos& p, TCTPAccPos& n, const TCTPAccPosDetail& detail, const char* code, int32_t qty)
{
    // `p` is the stored record and `n` the detail's own. MergeInto does not add close volumes, so
    // `p` has to get them here.
    p.TodayPosition -= qty;
    p.TodayCloseVolume += qty;
    n.TodayCloseVolume += qty;
    // This call also takes the quantity out of the stored details, so it may run just once for a
    // trade.
    const double cost =
        CtpCloseCost(code, detail.Detail.Direction, '3', qty, detail.Trade.Price, n.VolumeMultiple);
    // Negative so that MergeInto lowers the open amount: closing 2 units that cost 100 adds -200,
    // and 500 becomes 300.
    n.TodayOpenAmount = -cost;
    return cost;
}

// A live close applied to the matching record (step 3, closing trade).
void ApplyClose(TCTPAccPos& p, TCTPAccPos& n, const TCTPAccPosDetail& detail, const char* code,
                bool historyRule)
{
    const int32_t qty = detail.Trade.Volume;
    const double price = detail.Trade.Price;
    const char offset = detail.Trade.OffsetFlag;
    const double settle = detail.Detail.LastSettlementPrice;
    double cost = 0;
    if (historyRule) {
        // Under the history rule the flag decides: '1' and '4' close carried units, '3' closes
        // today's.
        if (offset == '1' || offset == '4') {
            p.YdCloseVolume += qty;
            n.YdCloseVolume += qty;
            cost += CtpCloseCost(code, detail.Detail.Direction, offset, qty, price, n.VolumeMultiple);
            p.YdPosition -= qty;
        } else if (offset == '3') {
            cost += CloseToday(p, n, detail, code, qty);
        }
    } else {
        // Carried units close first, at the last settlement price.
        const int32_t carried = p.YdPosition;
        // The flag is not looked at here. Closing 5 with 3 carried takes 3 at the settlement price
        // and leaves 2 for CloseToday, whose cost is added.
        const int32_t fromCarried = std::min(qty, carried);
        p.YdCloseVolume += fromCarried;
        n.YdCloseVolume += fromCarried;
        cost = fromCarried * settle;
        p.YdPosition = carried - fromCarried;
        if (qty > carried)
            cost += CloseToday(p, n, detail, code, qty - carried);
    }
    const double basis = n.VolumeMultiple * cost;
    n.CloseProfit =
        p.PosDirection == '2' ? detail.Detail.CloseAmount - basis : basis - detail.Detail.CloseAmount;
}

// Runs after the caller has changed the quantities and close volumes of `p`, because the average,
// the margin and the commission are worked out from them.
void MergeInto(TCTPAccPos& p, TCTPAccPos& n, const TCTPAccPosDetail& detail, double preSettle)
{
    p.CloseAmount += n.CloseAmount;
    p.CloseTodayAmount += n.CloseTodayAmount;
    p.OpenAmount += n.OpenAmount;
    p.YdStartVolume += n.YdStartVolume;
    p.TodayOpenVolume += n.TodayOpenVolume;
    p.TodayOpenAmount += n.TodayOpenAmount;
    const double lastSettle = detail.Detail.LastSettlementPrice;
    const double settle = lastSettle > 0 ? lastSettle : preSettle;
    const int32_t qty = p.YdPosition + p.TodayPosition;
    // Carried units count at the settlement price, today's at what they cost: 2 carried at 100 and
    // 3 opened for 330 in all average (200 + 330) / 5 = 106. A flat position gets 0 and no
    // division.
    p.AvgPrice = qty > 0 ? (p.YdPosition * settle + p.TodayOpenAmount) / qty : 0;
    p.CloseProfit += n.CloseProfit;
    p.Margin = std::max(0.0, (p.YdPosition * lastSettle + p.TodayOpenAmount) *
                                 detail.Detail.MarginRateByMoney * p.VolumeMultiple);
    CtpPositionCommission(p);
}

TCTPAccPos* FindPosition(TCtpDataLink& data, const char* code, char direction)
{
    for (int32_t i = 0; i < data.AccPosList->Count(); ++i) {
        const TCTPAccPos* p = data.AccPosList->At(i);
        if (p->PosDirection == direction && std::strncmp(p->Code, code, kCtpCodeSize) == 0)
            return data.AccPosList->AtForUpdate(i);
    }
    return nullptr;
}

bool PositionListsReady(const TCtpDataLink* data)
{
    return data && data->ListsMade && data->AccPosList && data->AccPosDetailList && data->InstrumentList;
}

} // namespace

// Each call adds the detail's figures to what is stored, so the same detail passed twice counts
// twice. To build the positions anew, the lists have to be emptied first, as CtpForgetPositions
// does.
void CtpRebuildPositions(const TCTPAccPosDetail& detail)
{
    TCtpDataLink* data = CtpData();
    if (!PositionListsReady(data))
        return;
    char code[31];
    if (CtpMappedCodeOf(detail.Detail.InstrumentID, code) != 0)
        SetText(code, detail.Detail.InstrumentID);
    int32_t vm = 0;
    bool historyRule = false;
    if (const TCtpInstCodeData* instrument = InstrumentOfCode(*data, code)) {
        vm = instrument->Instrument.VolumeMultiple;
        historyRule = instrument->Instrument.PositionDateType == '1';
    } else {
        // Without an instrument the exchange id itself becomes the key and the multiple stays 0,
        // so the margin comes out as 0.
        SetText(code, detail.Detail.InstrumentID);
    }
    TCTPAccPos n = NewPositionOf(detail, code, vm);
    if (TCTPAccPos* p = FindPosition(*data, code, n.PosDirection)) {
        const bool closing = IsTodayDetail(detail.Detail) && !IsOpeningDetail(detail);
        if (closing) {
            ApplyClose(*p, n, detail, code, historyRule);
        } else {
            p->YdPosition += n.YdPosition;
            p->TodayPosition += n.TodayPosition;
            p->YdCloseVolume += n.YdCloseVolume;
            p->TodayCloseVolume += n.TodayCloseVolume;
        }
        MergeInto(*p, n, detail, PreSettleOf(*data, code));
        return;
    }
    n.RowNo = data->AccPosList->Count() + 1;
    CtpPositionCommission(n);
    // One subscription goes with each record added here, and CtpForgetPositions releases one for
    // each record, so the two match. A record the list refuses gets none and is counted in
    // ListDrops.
    if (data->AccPosList->AddRecord(n) >= 0)
        SubscribeArbLegPrice(code, kPriceSourceCtp);
    else
        ++data->ListDrops;
}

void CtpForgetPositions()
{
    TCtpDataLink* data = CtpData();
    if (!PositionListsReady(data))
        return;
    // The codes to release are read from the records, so this comes before the lists are emptied.
    for (int32_t i = 0; i < data->AccPosList->Count(); ++i)
        ReleaseArbLegPrice(data->AccPosList->At(i)->Code, kPriceSourceCtp);
    data->AccPosList->ClearList();
    data->AccPosDetailList->ClearList();
}

// Returns the cost as price times quantity, without the multiple, and takes the closed units out
// of the stored details. With details of 3 at 100 and 4 at 102, closing 5 of today's units takes 3
// and then 2, costs 300 + 204 = 504 and leaves 2 in the second. If the details hold fewer units
// than asked, the cost covers just those found.
double CtpCloseCost(const char* code, char tradeDirection, char offsetFlag, int32_t quantity, double price,
                    int32_t volumeMultiple)
{
    TCtpDataLink* data = CtpData();
    if (!PositionListsReady(data) || quantity <= 0)
        return 0;
    const bool today = offsetFlag == '3';
    if (!today && offsetFlag != '1' && offsetFlag != '4')
        return 0;
    const char detailDirection = tradeDirection == '0' ? '1' : '0';
    // Oldest trade id first, by their text.
    std::vector<std::pair<std::string, int32_t>> candidates;
    TCTPAccPosDetailList& details = *data->AccPosDetailList;
    for (int32_t i = 0; i < details.Count(); ++i) {
        const TCTPAccPosDetail* detail = details.At(i);
        char mapped[31];
        if (CtpMappedCodeOf(detail->Detail.InstrumentID, mapped) != 0)
            SetText(mapped, detail->Detail.InstrumentID);
        if (detail->Detail.Direction != detailDirection || detail->Detail.Volume <= 0 ||
            std::strncmp(mapped, code, kCtpCodeSize) != 0 || IsTodayDetail(detail->Detail) != today)
            continue;
        // The index leads back to the record after sorting and puts equal trade ids in list order.
        // It stays valid because the loop below neither adds nor removes details.
        candidates.emplace_back(detail->TradeID, i);
    }
    std::sort(candidates.begin(), candidates.end());
    double cost = 0;
    int32_t remaining = quantity;
    for (const auto& [tradeId, index] : candidates) {
        if (remaining <= 0)
            break;
        CThostFtdcInvestorPositionDetailField& d = details.AtForUpdate(index)->Detail;
        const double unitCost = today ? d.OpenPrice : d.LastSettlementPrice;
        const int32_t taken = std::min(remaining, d.Volume);
        d.CloseVolume += taken;
        d.CloseAmount += volumeMultiple * price * taken;
        cost += taken * unitCost;
        d.Volume -= taken;
        if (d.Volume == 0)
            d.OpenPrice = 0;
        remaining -= taken;
    }
    return cost;
}

// Writes the result into `p` as well as returning it: -1 when the instrument is unknown, 0 when
// its commission rates have not arrived.
double CtpPositionCommission(TCTPAccPos& p)
{
    TCtpDataLink* data = CtpData();
    const TCtpInstCodeData* i = data ? InstrumentOfCode(*data, p.Code) : nullptr;
    if (!i)
        return p.Commission = -1;
    double sum = 0;
    if (i->CommissionReceived) {
        const double vm = p.VolumeMultiple;
        // A rate per unit wins over the rate by money when it is not 0. Five units opened for 500
        // in all, with multiple 10, cost 10 at 2 per unit, or 0.5 at a money rate of 0.0001.
        sum += i->OpenRatioByVolume != 0 ? i->OpenRatioByVolume * p.TodayOpenVolume
                                         : p.OpenAmount * i->OpenRatioByMoney * vm;
        sum += i->CloseRatioByVolume != 0 ? i->CloseRatioByVolume * p.YdCloseVolume
                                          : p.CloseAmount * i->CloseRatioByMoney * vm;
        sum += i->CloseTodayRatioByVolume != 0 ? i->CloseTodayRatioByVolume * p.TodayCloseVolume
                                               : p.CloseTodayAmount * i->CloseTodayRatioByMoney * vm;
    }
    p.Commission = sum;
    return sum;
}

double CtpFrozenAmount()
{
    TCtpDataLink* data = CtpData();
    if (!data || !data->AccOrderList || !data->InstrumentList)
        return 0;
    double frozen = 0;
    for (int32_t k = 0; k < data->AccOrderList->Count(); ++k) {
        const TCtpAccOrder* record = data->AccOrderList->At(k);
        const CThostFtdcOrderField& o = record->Order;
        // In the CTP order status '1' is part traded and '3' untraded, both still queueing; other
        // orders freeze nothing here.
        if (o.OrderStatus != '1' && o.OrderStatus != '3')
            continue;
        const TCtpInstCodeData* i = InstrumentOfCode(*data, record->Code);
        if (!i || !i->MarginReceived || !i->CommissionReceived)
            continue;
        const double v = o.VolumeTotal;
        const double l = o.LimitPrice;
        const double vm = i->Instrument.VolumeMultiple;
        // The long margin ratio serves both sides.
        if (std::strcmp(o.CombOffsetFlag, "0") == 0) {
            // Opening freezes margin and commission. For 2 units at 100 with multiple 10 and
            // margin ratio 0.1, a rate of 3 per unit gives 200 + 6 = 206, a money rate of 0.0001
            // gives 2000 * 0.1001 = 200.2.
            frozen += i->OpenRatioByVolume != 0
                          ? v * l * i->LongMarginRatioByMoney * vm + v * i->OpenRatioByVolume
                          : v * l * vm * (i->LongMarginRatioByMoney + i->OpenRatioByMoney);
        } else {
            frozen += i->OpenRatioByVolume != 0 ? v * i->OpenRatioByVolume : v * l * vm * i->OpenRatioByMoney;
        }
    }
    return frozen;
}

void CtpRecalcAccount(CThostFtdcTradingAccountField& a)
{
    TCtpDataLink* data = CtpData();
    if (!data || !data->AccPosList)
        return;
    double floating = 0;
    double closeProfit = 0;
    double margin = 0;
    double commission = 0;
    for (int32_t k = 0; k < data->AccPosList->Count(); ++k) {
        const TCTPAccPos& p = *data->AccPosList->At(k);
        const TValuation price = ValuationOf(*data, p.Code);
        // GrossOf includes the closed profit, so it comes off here and is summed apart.
        floating += GrossOf(p, price.last, price.preSettle) - p.CloseProfit;
        closeProfit += p.CloseProfit;
        margin += p.Margin;
        commission += p.Commission;
    }
    a.PositionProfit = floating;
    a.CloseProfit = closeProfit;
    a.CurrMargin = margin;
    const double frozen = CtpFrozenAmount();
    // When the orders give no frozen amount, the account's own two frozen figures are used.
    a.FrozenCash = frozen != 0 ? frozen : a.FrozenMargin + a.FrozenCommission;
    if (commission != 0)
        a.Commission = commission;
    // Uses the fields set above, so it has to come after them. A floating loss lowers the
    // available money but a gain does not raise it: from 1000, with margin 200, commission 5, 50
    // frozen and 20 closed profit, a floating -30 leaves 735 and +30 leaves 765. The balance
    // counts both, 985 and 1045.
    a.Available = a.PreBalance - a.CurrMargin - a.Commission - a.FrozenCash + a.CloseProfit +
                  std::min(a.PositionProfit, 0.0);
    a.Balance = a.PreBalance + a.PositionProfit + a.CloseProfit - a.Commission;
}

void CtpRefreshAccountFigures()
{
    TCtpDataLink* data = CtpData();
    if (!PositionListsReady(data) || !data->AccMktRec || !data->PriceList || !data->AccOrderList ||
        data->AccMktRec->Count() == 0 || !CtpSessionReady())
        return;
    if (!data->AccPosList->IsChanged() && !data->PriceList->IsChanged() &&
        !data->InstrumentList->IsChanged() && !data->AccOrderList->IsChanged())
        return;
    // In place and marked here, not queued as a copy into the account ring:
    // an answer of the front may have come into the ring since this pass
    // emptied it, and a copy behind it would put back the record from
    // before the answer (its broker, account and balance lost).
    CtpRecalcAccount(*data->AccMktRec->AtForUpdate(0));
}

namespace {

// Calls `visit` with each position record of `code`; kCtpNoValue before the
// session is ready, -1 without a position list, else 0.
int32_t VisitCtpPositions(const char* code, const std::function<void(const TCTPAccPos&)>& visit)
{
    if (!CtpSessionReady())
        return kCtpNoValue;
    TCtpDataLink* data = CtpData();
    if (!data || !data->AccPosList)
        return -1;
    for (int32_t k = 0; k < data->AccPosList->Count(); ++k) {
        const TCTPAccPos& p = *data->AccPosList->At(k);
        if (SameCode(p.Code, code))
            visit(p);
    }
    return 0;
}

} // namespace

// The outputs are zeroed first, so they hold 0 on an error result too. ydNet counts start-of-day
// volumes, which today's closes do not change: long 5 with 3 at the start and short 2 with 2 at
// the start give net 3 and ydNet 1.
int32_t GetCtpPosQty(const char* code, int32_t& longQty, int32_t& shortQty, int32_t& net, int32_t& ydNet)
{
    longQty = shortQty = net = ydNet = 0;
    const int32_t result = VisitCtpPositions(code, [&](const TCTPAccPos& p) {
        const int32_t qty = p.YdPosition + p.TodayPosition;
        if (p.PosDirection == '2') {
            longQty += qty;
            ydNet += p.YdStartVolume;
        } else if (p.PosDirection == '3') {
            shortQty += qty;
            ydNet -= p.YdStartVolume;
        }
    });
    net = longQty - shortQty;
    return result;
}

// Closing a long position is a sale and closing a short one a purchase. A long record with 4
// opened and 1 closed and a short one with 2 opened and 3 closed give 7 bought and 3 sold.
int32_t GetCtpTodayVolumes(const char* code, int32_t& buyVolume, int32_t& sellVolume)
{
    buyVolume = sellVolume = 0;
    return VisitCtpPositions(code, [&](const TCTPAccPos& p) {
        const int32_t closed = p.YdCloseVolume + p.TodayCloseVolume;
        if (p.PosDirection == '2') {
            buyVolume += p.TodayOpenVolume;
            sellVolume += closed;
        } else if (p.PosDirection == '3') {
            buyVolume += closed;
            sellVolume += p.TodayOpenVolume;
        }
    });
}

// Sides here are '1' long, '2' short and '0' net, unlike the '2' and '3' of PosDirection.
double CtpPosAvgPrice(const char* code, char side)
{
    TCtpDataLink* data = CtpData();
    if (!data || !data->AccPosList)
        return 0;
    const double preSettle = PreSettleOf(*data, code);
    double avg[2] = {0, 0};
    int32_t qty[2] = {0, 0};
    for (int32_t k = 0; k < data->AccPosList->Count(); ++k) {
        const TCTPAccPos& p = *data->AccPosList->At(k);
        if (!SameCode(p.Code, code) || (p.PosDirection != '2' && p.PosDirection != '3'))
            continue;
        const int s = p.PosDirection == '2' ? 0 : 1;
        qty[s] = p.YdPosition + p.TodayPosition;
        // Without a pre-settlement price the record's own average stands.
        avg[s] = qty[s] == 0     ? 0
                 : preSettle > 0 ? (preSettle * p.YdPosition + p.TodayOpenAmount) / qty[s]
                                 : p.AvgPrice;
    }
    if (side == '1')
        return avg[0];
    if (side == '2')
        return avg[1];
    // Equal sides have no net position, and the test keeps a zero divisor out of the division
    // below. Long 5 at 100 against short 2 at 110 gives (500 - 220) / 3, about 93.33.
    if (side != '0' || qty[0] == qty[1])
        return 0;
    // The net position's average: the short side's cost comes off the long's.
    return (avg[0] * qty[0] - avg[1] * qty[1]) / (qty[0] - qty[1]);
}

// Kind '0' is the whole result, '1' the floating part and '2' the closed profit. A code without a
// live record gives 0 for each of them.
double CalcCtpPosPL(const char* code, char side, char kind)
{
    TCtpDataLink* data = CtpData();
    if (!data || !data->AccPosList || !LiveRecordOf(*data, code))
        return 0;
    const TValuation price = ValuationOf(*data, code);
    double sum = 0;
    for (int32_t k = 0; k < data->AccPosList->Count(); ++k) {
        const TCTPAccPos& p = *data->AccPosList->At(k);
        if (!SameCode(p.Code, code))
            continue;
        if ((side == '1' && p.PosDirection != '2') || (side == '2' && p.PosDirection != '3'))
            continue;
        // When one side is asked for, a flat record counts for its closed profit alone; with side
        // '0' flat records stay in the sum.
        if (side != '0' && kind != '2' && p.YdPosition + p.TodayPosition == 0)
            continue;
        const double gross = GrossOf(p, price.last, price.preSettle);
        if (kind == '0')
            sum += gross;
        else if (kind == '1')
            sum += gross - p.CloseProfit;
        else if (kind == '2')
            sum += p.CloseProfit;
    }
    return sum;
}
