/*
 * Works out a product's position and profit from two sources, the account's position record and
 * the day's trade log. The script position is the brought-forward quantity plus the running
 * position of the newest trade; the net position comes from the record alone. Profit figures are
 * given only while the two agree. The open profit is then built from the newest trades, with any
 * rest valued at the brought-forward average.
 */
#include "strategy/Strategypos.h"

#include "links/Accvalue.h"
#include "links/Clientacc.h"
#include "links/Clientlog.h"
#include "links/Pricedata.h"
#include "links/Pricetick.h"

#include <algorithm>
#include <cstring>
#include <strings.h>

namespace {

bool SameCode(const char* field, const char* code)
{
    // Ignores case and stops at the field size, so a code that fills its field without a
    // terminator still compares.
    return strncasecmp(field, code, kCodeSize) == 0;
}

TAccPos* FindPosition(const char* prodCode)
{
    char key[kCodeSize];
    qm::CopyCode(key, prodCode);
    return ClientAcc.AccPosList->FindRecord(key);
}

// The running position after the newest done trade of the product; 0 when
// the day has none.
int32_t DayRunningPosition(const char* prodCode)
{
    for (int32_t i = TradeLogList->Count() - 1; i >= 0; --i) {
        const TTradeLogData& trade = *TradeLogList->At(i);
        if (SameCode(trade.Order.ProdCode, prodCode))
            return trade.RunningPos;
    }
    return 0;
}

int64_t SignedNet(const TAccPos& position, char* side, int64_t* qty, int64_t* amount)
{
    GetNetPosition(position, side, qty, amount);
    // Sold is negative: side 'S' with quantity 3 gives -3. The size is *qty either way, so a net
    // of 0 means *qty is 0 too.
    return *side == 'S' ? -*qty : *qty;
}

// Price times quantity of the newest trades of the product on `side` that
// make up `qty`; `covered` tells how much of it they make up.
int64_t CostOfNewestTrades(const char* prodCode, char side, int64_t qty, int64_t* covered)
{
    int64_t remaining = qty;
    int64_t cost = 0;
    for (int32_t i = TradeLogList->Count() - 1; i >= 0 && remaining > 0; --i) {
        const TAccOrder& trade = TradeLogList->At(i)->Order;
        if (!SameCode(trade.ProdCode, prodCode) || trade.BuySell != side)
            continue;
        // The last trade needed may count only in part: for a qty of 5 and newest trades of 2 at
        // 100 and 4 at 90, the cost is 2 * 100 + 3 * 90 = 470 and all 5 are covered.
        const int64_t taken = std::min<int64_t>(remaining, trade.Qty);
        cost += taken * trade.Price;
        remaining -= taken;
    }
    *covered = qty - remaining;
    return cost;
}

} // namespace

int32_t GetScriptPosition(const char* prodCode)
{
    if (!ClientAcc.AccPosList || !TradeLogList)
        return kScriptNoValue;
    const TAccPos* position = FindPosition(prodCode);
    // A product without a record brings nothing forward. With 2 brought forward and a running
    // position of -3 the result is -1.
    const int32_t broughtForward = position != nullptr ? position->PrevQty : 0;
    return broughtForward + DayRunningPosition(prodCode);
}

bool IsPositionInSync(const char* prodCode)
{
    const int32_t scriptPosition = GetScriptPosition(prodCode);
    // The no-value mark is not a quantity, so it must not reach the comparison below.
    if (scriptPosition == kScriptNoValue)
        return false;
    int64_t net = 0;
    GetStrategyNetPosition(prodCode, &net);
    return scriptPosition == net;
}

char GetStrategyNetPosition(const char* prodCode, int64_t* net)
{
    *net = 0;
    if (!ClientAcc.AccPosList)
        return 0;
    const TAccPos* position = FindPosition(prodCode);
    if (position == nullptr)
        return 0;
    char side = 0;
    int64_t qty = 0, amount = 0;
    *net = SignedNet(*position, &side, &qty, &amount);
    return side;
}

void GetPosProfitInfo(const char* prodCode, double* grossPL, double* openPL, int32_t* netQty,
                      double* avgPrice)
{
    *grossPL = *openPL = *avgPrice = 0;
    *netQty = 0;
    if (!TradeLogList || !PriceList || !ClientAcc.AccPosList || prodCode == nullptr || *prodCode == 0 ||
        ClientAcc.Info() == nullptr)
        return;
    const TAccPos* position = FindPosition(prodCode);
    const TProduct* product = FindProduct(prodCode);
    if (position == nullptr || product == nullptr)
        return;

    char side = 0;
    int64_t qty = 0, amount = 0;
    const int64_t net = SignedNet(*position, &side, &qty, &amount);
    // The cost further down comes from the trade log and would not belong to the record's net if
    // the two differ, so all four outputs get the no-value marks.
    if (GetScriptPosition(prodCode) != net) {
        *grossPL = *openPL = *avgPrice = kScriptNoValueDouble;
        *netQty = kScriptNoValue;
        return;
    }

    // The cast makes this a floating-point division: a contract size of 50 and 2 decimals give
    // 0.5, so 300 in price units is 150 in money.
    const double toMoney = product->ContractSize / static_cast<double>(Pow10(position->DecInPrice));
    int32_t price = 0;
    int64_t dayPL = 0;
    GetPosRecordPL(*product, *position, side, qty, amount, &price, &dayPL);
    *grossPL = static_cast<double>(dayPL) * toMoney;
    *netQty = static_cast<int32_t>(net);
    // A flat product keeps its gross result; going on would divide by a quantity of 0 in the
    // average price.
    if (net == 0)
        return;

    int64_t covered = 0;
    const int64_t coveredCost = CostOfNewestTrades(prodCode, side, qty, &covered);
    double pl = 0;
    GetPosRecordPLDouble(*product, *position, side, covered, static_cast<double>(coveredCost), &price, &pl);
    // What the day's trades do not make up was brought forward: valued at the
    // brought-forward average price, on the brought-forward side.
    const int64_t remainder = qty - covered;
    // Example: of 5 held, the day's trades cover 2 at a cost of 200; with 270 brought forward for
    // 3, the other 3 cost 270, and the average is (200 + 270) / 5 = 94 for a product without
    // decimals. PrevQty is tested below because it is the divisor.
    double remainderCost = 0;
    if (remainder > 0 && position->PrevQty != 0) {
        remainderCost =
            static_cast<double>(position->PrevAmt) / position->PrevQty * static_cast<double>(remainder);
        double remainderPL = 0;
        GetPosRecordPLDouble(*product, *position, position->PrevQty > 0 ? 'B' : 'S', remainder, remainderCost,
                             &price, &remainderPL);
        pl += remainderPL;
    }
    *openPL = pl * toMoney;
    *avgPrice = (static_cast<double>(coveredCost) + remainderCost) /
                (static_cast<double>(Pow10(product->Decimals)) * static_cast<double>(qty));
}
