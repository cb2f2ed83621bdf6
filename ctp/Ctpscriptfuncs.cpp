/*
 * Answers calls by field name from the session's stored price, position and account records, and
 * turns order calls into API records. Prices, quantities, positions and orders need a running
 * session (CtpSessionReady), while account figures need only their record. Every insert and cancel
 * leaves through CtpSendOrderInsert or CtpSendOrderAction, which call the senders held in the data
 * link. The callers here drop the senders' results, so their 0 means handed over, not accepted. A
 * re-priced order is finished by CtpReinsertAfterCancel, which joins the cancelled order with its
 * entry in ChangeOrderList.
 */
#include "ctp/Ctpscriptfuncs.h"

#include <cstring>

#include "core/Rights.h"
#include "ctp/Ctphosts.h"
#include "ctp/Ctplookup.h"
#include "ctp/Ctppositions.h"
#include "ctp/Ctpsession.h"
#include "ctp/Ctpstore.h"

namespace {

using qm::ctpapi::SetText;

// A field name's leading characters, compared case-sensitively; a longer
// name that begins with them matches.
bool Leads(const char* field, const char* prefix)
{
    return std::strncmp(field, prefix, std::strlen(prefix)) == 0;
}

// Level n (1..5) named by the digit after `letters`, or 0.
int LevelOf(const char* field, const char* letters)
{
    const size_t n = std::strlen(letters);
    if (std::strncmp(field, letters, n) != 0)
        return 0;
    // A field that ends right after the letters yields its terminator here, which fails the range
    // test, so nothing past the string is read. "BQ3" with "BQ" gives 3, "B6" with "B" gives 0.
    const char digit = field[n];
    return digit >= '1' && digit <= '5' ? digit - '0' : 0;
}

// The level must be 1..5, since it is not checked here: level 3 reads index 2. The pointer refers
// into the caller's record and lasts only as long as that record.
const double* BidPrices(const CThostFtdcDepthMarketDataField& d, int level)
{
    const double* prices[] = {&d.BidPrice1, &d.BidPrice2, &d.BidPrice3, &d.BidPrice4, &d.BidPrice5};
    return prices[level - 1];
}
const double* AskPrices(const CThostFtdcDepthMarketDataField& d, int level)
{
    const double* prices[] = {&d.AskPrice1, &d.AskPrice2, &d.AskPrice3, &d.AskPrice4, &d.AskPrice5};
    return prices[level - 1];
}
// Level 0 would index before the array, so callers test LevelOf's result before they call.
int32_t BidVolume(const CThostFtdcDepthMarketDataField& d, int level)
{
    const int32_t volumes[] = {d.BidVolume1, d.BidVolume2, d.BidVolume3, d.BidVolume4, d.BidVolume5};
    return volumes[level - 1];
}
int32_t AskVolume(const CThostFtdcDepthMarketDataField& d, int level)
{
    const int32_t volumes[] = {d.AskVolume1, d.AskVolume2, d.AskVolume3, d.AskVolume4, d.AskVolume5};
    return volumes[level - 1];
}

// Writes `value` and returns true on a match; on false `value` is untouched and the caller must
// not use it.
bool PriceField(const TCtpProduct& p, const char* field, double& value)
{
    const CThostFtdcDepthMarketDataField& d = p.Depth;
    // Two characters first: "B1" before "BQ1".
    if (std::strlen(field) >= 2 && field[1] >= '1' && field[1] <= '5') {
        // Only 'B' and 'A' are settled here. "L1" also has a digit in second place, but falls
        // through to the table below.
        if (field[0] == 'B')
            return value = *BidPrices(d, field[1] - '0'), true;
        if (field[0] == 'A')
            return value = *AskPrices(d, field[1] - '0'), true;
    }
    const struct {
        const char* name;
        double CThostFtdcDepthMarketDataField::*member;
    } named[] = {
        {"L1", &CThostFtdcDepthMarketDataField::LastPrice},
        {"PS", &CThostFtdcDepthMarketDataField::PreSettlementPrice},
        {"Op", &CThostFtdcDepthMarketDataField::OpenPrice},
        {"Hi", &CThostFtdcDepthMarketDataField::HighestPrice},
        {"Lo", &CThostFtdcDepthMarketDataField::LowestPrice},
        {"Cl", &CThostFtdcDepthMarketDataField::ClosePrice},
    };
    // The names differ within their first two characters, so the order of the entries does not
    // matter. "L1x" still reads the last price, while "l1" matches nothing.
    for (const auto& entry : named) {
        if (Leads(field, entry.name))
            return value = d.*entry.member, true;
    }
    if (const int level = LevelOf(field, "BQ"))
        return value = BidVolume(d, level), true;
    if (const int level = LevelOf(field, "AQ"))
        return value = AskVolume(d, level), true;
    // Volume is a running total, so the last quantity is its growth since the previous record: 104
    // after 100 gives 4.
    if (Leads(field, "LQ1"))
        return value = d.Volume - p.PrevVolume, true;
    return false;
}

// Walks the list in its stored order and sends a cancel for each order `pick` accepts, stopping
// after the first if `firstOnly`. It returns 0 even when nothing matched. Callers check
// OrderListReady first, because the list is used here without a test.
template <class Pick> int32_t CancelOrders(Pick&& pick, bool firstOnly)
{
    TCtpDataLink* data = CtpData();
    for (int32_t i = 0; i < data->AccOrderList->Count(); ++i) {
        const CThostFtdcOrderField& order = data->AccOrderList->At(i)->Order;
        if (!pick(order))
            continue;
        (void)CtpSendOrderAction(CtpDeleteActionOf(order));
        if (firstOnly)
            break;
    }
    return 0;
}

bool OrderListReady()
{
    const TCtpDataLink* data = CtpData();
    return data && data->AccOrderList;
}

} // namespace

// Gives -1 when there is no data link or no sender is installed, otherwise the sender's own
// result.
int CtpSendOrderInsert(const CThostFtdcInputOrderField& order, char openClose)
{
    TCtpDataLink* data = CtpData();
    return data && data->SendOrderInsert ? data->SendOrderInsert(order, openClose) : -1;
}

int CtpSendOrderAction(const CThostFtdcInputOrderActionField& action)
{
    TCtpDataLink* data = CtpData();
    return data && data->SendOrderAction ? data->SendOrderAction(action) : -1;
}

CThostFtdcInputOrderActionField CtpDeleteActionOf(const CThostFtdcOrderField& order)
{
    // Fields not set below stay zero; the order is named to the exchange by ExchangeID and
    // OrderSysID, not by its reference.
    CThostFtdcInputOrderActionField action{};
    SetText(action.BrokerID, order.BrokerID);
    SetText(action.InvestorID, order.InvestorID);
    SetText(action.InstrumentID, order.InstrumentID);
    SetText(action.ExchangeID, order.ExchangeID);
    SetText(action.OrderSysID, order.OrderSysID);
    action.ActionFlag = '0';
    return action;
}

bool IsCtpOrderCancellable(char status)
{
    // '0' (traded), '2' (partly traded, no longer queueing) and '5' (cancelled) are left out, as
    // nothing of them is still working.
    return status == '1' || status == '3' || status == '4' || status == 'a';
}

double GetCtpPrice(const char* code, const char* field)
{
    const TCtpProduct* product = CtpSessionReady() ? CtpPriceRecordOf(code) : nullptr;
    double value = 0;
    // PriceField must run before `value` is read; the && chain ensures that, and a missing record,
    // null field or unknown name ends in kCtpNoValue.
    return product && field && PriceField(*product, field, value) ? value : kCtpNoValue;
}

int32_t GetCtpQty(const char* code, const char* field)
{
    const TCtpProduct* product = CtpSessionReady() ? CtpPriceRecordOf(code) : nullptr;
    if (!product || !field)
        return kCtpNoValue;
    // The same names mean volumes here and prices in GetCtpPrice: "B2" is the second bid's volume,
    // there its price.
    if (const int level = LevelOf(field, "B"))
        return BidVolume(product->Depth, level);
    if (const int level = LevelOf(field, "A"))
        return AskVolume(product->Depth, level);
    if (Leads(field, "L1"))
        return product->Depth.Volume - product->PrevVolume;
    return kCtpNoValue;
}

// `openClose` is a number, not a digit character: 3 is passed on as the value 3, not '3'. The
// session and the side are checked before anything is built, so a refused call sends nothing.
int32_t AddCtpOrder(const char* code, double price, int32_t quantity, char side, const char* reference,
                    int32_t openClose)
{
    if (!CtpSessionReady() || (side != '0' && side != '1'))
        return kCtpNoValue;
    CThostFtdcInputOrderField order{};
    order.Direction = side;
    SetText(order.InstrumentID, CtpInstrumentIdOf(code ? code : "").c_str());
    order.LimitPrice = price;
    order.VolumeTotalOriginal = quantity;
    // The reference's first 13 characters, as far as the field holds them.
    char ref[14] = {};
    SetText(ref, reference);
    SetText(order.OrderRef, ref);
    (void)CtpSendOrderInsert(order, static_cast<char>(openClose));
    return 0;
}

// The order's status is not looked at, so a cancel goes out for any order found. An unknown number
// or a missing list gives -1, a session that is not running kCtpNoValue.
int32_t DeleteCtpOrderByNo(int32_t brokerOrderSeq)
{
    if (!CtpSessionReady())
        return kCtpNoValue;
    TCtpDataLink* data = CtpData();
    const TCtpAccOrder* record = OrderListReady() ? data->AccOrderList->FindRecord(&brokerOrderSeq) : nullptr;
    if (!record)
        return -1;
    (void)CtpSendOrderAction(CtpDeleteActionOf(record->Order));
    return 0;
}

int32_t DeleteAllCtpOrder()
{
    if (!CtpSessionReady() || !OrderListReady())
        return kCtpNoValue;
    return CancelOrders([](const CThostFtdcOrderField& o) { return IsCtpOrderCancellable(o.OrderStatus); },
                        false);
}

int32_t DeleteCtpOrderByRef(const char* reference)
{
    // An empty reference is refused because it would match an order stored without one.
    if (!CtpSessionReady() || !reference || reference[0] == '\0')
        return kCtpNoValue;
    if (!OrderListReady())
        return 0;
    return CancelOrders(
        [reference](const CThostFtdcOrderField& o) { return std::strncmp(o.OrderRef, reference, 13) == 0; },
        true);
}

double GetCtpPosInfo(const char* code, char side, const char* field)
{
    if (!CtpSessionReady() || !field || !code)
        return kCtpNoValue;
    if (Leads(field, "QTY")) {
        int32_t longQty = 0, shortQty = 0, net = 0, ydNet = 0;
        // A result of -1 is handed on as -1; any other failure becomes kCtpNoValue.
        const int32_t result = GetCtpPosQty(code, longQty, shortQty, net, ydNet);
        if (result != 0)
            return result == -1 ? -1 : kCtpNoValue;
        switch (side) {
        case '0':
            return net;
        case '1':
            return longQty;
        case '2':
            return shortQty;
        case '3':
            return ydNet;
        default:
            return kCtpNoValue;
        }
    }
    if (Leads(field, "AVG"))
        return CtpPosAvgPrice(code, side);
    // The last argument picks the figure CalcCtpPosPL returns: '0' for "GPL", '1' for "OPL", '2'
    // for "CPL". The side is passed on unchecked.
    if (Leads(field, "GPL"))
        return CalcCtpPosPL(code, side, '0');
    if (Leads(field, "OPL"))
        return CalcCtpPosPL(code, side, '1');
    if (Leads(field, "CPL"))
        return CalcCtpPosPL(code, side, '2');
    return kCtpNoValue;
}

double GetCtpAccInfo(const char* field)
{
    TCtpDataLink* data = CtpData();
    if (!data || !data->AccMktRec || data->AccMktRec->Count() == 0)
        return kCtpNoValue;
    // Only the first account record is read; the count was checked above, so index 0 exists.
    const CThostFtdcTradingAccountField& a = *data->AccMktRec->At(0);
    const struct {
        const char* name;
        double CThostFtdcTradingAccountField::*member;
    } fields[] = {
        {"PBL", &CThostFtdcTradingAccountField::PreBalance},
        {"BAL", &CThostFtdcTradingAccountField::Balance},
        {"AVL", &CThostFtdcTradingAccountField::Available},
        {"MGN", &CThostFtdcTradingAccountField::CurrMargin},
        {"CPL", &CThostFtdcTradingAccountField::CloseProfit},
        {"OPL", &CThostFtdcTradingAccountField::PositionProfit},
        {"CSN", &CThostFtdcTradingAccountField::Commission},
        {"FCH", &CThostFtdcTradingAccountField::FrozenCash},
    };
    for (const auto& entry : fields) {
        // A null field matches no entry and so ends in 0, like an unknown name.
        if (field && Leads(field, entry.name))
            return a.*entry.member;
    }
    return 0;
}

// Acts only on status '5' with an entry in ChangeOrderList under the same BrokerOrderSeq; any
// other order update passes without effect.
void CtpReinsertAfterCancel(const CThostFtdcOrderField& order)
{
    TCtpDataLink* data = CtpData();
    if (order.OrderStatus != '5' || !data || !data->ChangeOrderList)
        return;
    const TCtpAccOrder* pending = data->ChangeOrderList->FindRecord(&order.BrokerOrderSeq);
    if (!pending)
        return;
    CThostFtdcInputOrderField input{};
    SetText(input.InstrumentID, order.InstrumentID);
    input.Direction = order.Direction;
    // Only the price comes from the pending entry; the rest comes from the cancelled order.
    // VolumeTotal is what was still open, so an order for 5 with 3 traded is placed again for 2.
    input.LimitPrice = pending->Order.LimitPrice;
    input.VolumeTotalOriginal = order.VolumeTotal;
    const char offset = order.CombOffsetFlag[0];
    // The stored offset is a character, the sender's code a number: '1' becomes 1, '3' becomes 3
    // and '0' becomes 0.
    const char openClose = offset == '1' ? 1 : offset == '3' ? 3 : 0;
    (void)CtpSendOrderInsert(input, openClose);
    // Removing the entry keeps a repeated notice of the same cancel from placing a second order.
    // `pending` must not be used after the delete.
    const int index = data->ChangeOrderList->IndexOf(&order.BrokerOrderSeq);
    if (index >= 0)
        (void)data->ChangeOrderList->Delete(index);
}

void OnCtpInstrumentsLoaded()
{
    if (HasRight(Right::NoCtpLoginBox))
        return;
    CtpClickTradeHost->InstrumentsReady();
    CtpPriceWindowHost->InstrumentsLoaded();
}

void OnCtpNewPrice(const char* code)
{
    if (code && !HasRight(Right::NoCtpLoginBox))
        CtpClickTradeHost->PriceAdded(code);
}

bool OpenClickTradeFor(int32_t kind, const char* code)
{
    return code && CtpClickTradeHost->OpenFor(kind, code);
}

void SetClickTradeProductAll(const char* code)
{
    if (code)
        CtpClickTradeHost->SetProductAll(code);
}

// Both codes are needed; with either one null the windows keep their products.
void SetClickTradeProducts(const char* codeX, const char* codeY)
{
    if (codeX && codeY)
        CtpClickTradeHost->SetProducts(codeX, codeY);
}
