/*
 * Prices, checks, builds and sends an order from a small entry form whose mode may be a plain
 * entry, an option order, a close or a reversal. SendMarketEntry runs the path: CheckMarketEntry,
 * BuildMarketEntryOrder, the user's confirmation, the short-sell check and then the request queue.
 * MarketEntryPrice serves both the check and the build, which each read the product's prices
 * afresh. Account and positions come from the global ClientAcc.
 */
#include "orders/Marketentry.h"

#include "core/Commondata.h"
#include "core/Langtext.h"
#include "core/Rights.h"
#include "core/Textids.h"
#include "links/Multireq.h"
#include "links/Pricedata.h"
#include "links/Pricetext.h"
#include "links/Replymsg.h"
#include "links/Updateacc.h"
#include "links/Valuetext.h"
#include "orders/Newordersend.h"
#include "orders/Orderchecks.h"
#include "orders/Orderconfirm.h"
#include "orders/Ordertexts.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

using namespace qm::ordertext;

namespace {

bool ClosesOrReverses(int32_t mode)
{
    return mode == kMarketEntryClose || mode == kMarketEntryReverse;
}

// A level with a price on it: not empty and not an auction's mark.
bool IsBookPrice(int32_t price)
{
    return price != 0 && price != INT32_MAX && price != INT32_MIN;
}

} // namespace

// Either right is enough, but outside close and reverse neither helps.
bool MarketEntryAllowsMarket(int32_t mode)
{
    return ClosesOrReverses(mode) && (HasRight(Right::MarketOrder) || HasRight(Right::StopMarket));
}

TextId MarketEntryTitleId(int32_t mode)
{
    switch (mode) {
    case kMarketEntryClose:
        return txt::ClosePositionOrder;
    case kMarketEntryOption:
        return txt::OptionOrder;
    case kMarketEntryReverse:
        return txt::ReverseOrder;
    default:
        return txt::EnterOrderTitle;
    }
}

int32_t MarketEntryDefaultValidity(int32_t mode)
{
    if (!MarketEntryAllowsMarket(mode))
        return 0;
    // Only close and reverse get this far, since other modes have already returned 0.
    return mode == kMarketEntryReverse ? 2 : 1;
}

// Returns 0 when there is no usable price, which CheckMarketEntry takes as its signal to refuse.
int32_t MarketEntryPrice(const std::string& code, char side, int32_t toleranceTicks)
{
    const TProduct* product = TicketProduct(code);
    if (product == nullptr)
        return 0;
    const int64_t amount = int64_t{toleranceTicks} * GetProductTick(*product);
    if (side == 'B') {
        // Only the auction mark leads to the second level. An empty first level of 0 is kept and
        // ends in the return of 0 below.
        const int32_t ask = product->AskPrice[0] == INT32_MIN ? product->AskPrice[1] : product->AskPrice[0];
        if (!IsBookPrice(ask))
            return 0;
        return static_cast<int32_t>(std::clamp<int64_t>(ask + amount, INT32_MIN, INT32_MAX));
    }
    const int32_t bid = product->BidPrice[0] == INT32_MAX ? product->BidPrice[1] : product->BidPrice[0];
    if (!IsBookPrice(bid))
        return 0;
    const int64_t price = bid - amount;
    // With a bid of 3 and an amount of 5 the result would be -2, so the bid of 3 is returned. The
    // upper cap matters when a negative tolerance raises the price.
    return price > 0 ? static_cast<int32_t>(std::min<int64_t>(price, INT32_MAX)) : bid;
}

bool CheckMarketEntry(const TCheckPrompt& prompt, const TMarketEntry& entry, const TMarketEntryValues& v)
{
    if (ClientAcc.AccNo[0] == 0)
        return prompt.Refuse(Text(txt::AccountNotLoggedIn));
    const TProduct* product = TicketProduct(entry.code);
    if (product == nullptr)
        return prompt.Refuse(Text(txt::InvalidProduct));
    if (v.priceEnabled && !CheckOrderPrice(prompt, v.price, *product, false))
        return false;
    // Tested before std::atoi is used, since that turns unreadable text into 0, which would pass
    // for a tolerance of no ticks.
    if (v.market && !IsIntegerText(v.tolerance))
        return false;
    // Without a best price to move there is no market price: nothing is
    // sent rather than a limit at 0 or at the tolerance alone.
    if (v.market && MarketEntryPrice(entry.code, entry.side, std::atoi(v.tolerance.c_str())) == 0)
        return prompt.Refuse(Text(txt::MarketPriceNotAvailable));
    if (!CheckOrderQty(prompt, v.qty, *product, false))
        return false;
    // The remaining checks concern an existing position, which the other modes do not need.
    if (!ClosesOrReverses(entry.mode))
        return true;
    const TAccPos* pos =
        ClientAcc.AccPosList ? ClientAcc.AccPosList->FindRecord(product->ProductCode) : nullptr;
    if (pos == nullptr)
        return prompt.Refuse(Text(txt::NoPositionToCloseWarning));
    if (entry.mode == kMarketEntryClose) {
        char netSide = 'B';
        int64_t netQty = 0;
        int64_t amount = 0;
        GetNetPosition(*pos, &netSide, &netQty, &amount);
        const int64_t qty = ScaledQtyTextToInt64(v.qty, GetTradeClassMultiplier(*product));
        // Only an order against the net side is limited. With a net long of 5 and a multiplier of
        // 1, selling 5 passes and selling 6 is refused, while buying 6 is not stopped here.
        if (entry.side != netSide && qty > netQty)
            return prompt.Refuse(Text(txt::QtyCannotExceedPosition));
    }
    return true;
}

// Expects values that CheckMarketEntry has accepted, as it reports no errors itself. The product
// code is copied first because the decimals and the quantity multiplier are looked up through it.
TAccOrder BuildMarketEntryOrder(const TMarketEntry& entry, const TMarketEntryValues& v)
{
    TAccOrder order{};
    qm::CopyCode(order.ProdCode, entry.code.c_str());
    order.BuySell = entry.side;
    order.DecInPrice = GetProductDecimals(order.ProdCode);
    order.Qty = static_cast<int32_t>(std::clamp<int64_t>(
        ScaledQtyTextToInt64(v.qty, GetTradeClassMultiplierByCode(order.ProdCode)), 0, INT32_MAX));
    order.ValidType = static_cast<char>(v.validity);
    // A market entry is a limit order too; the market choice changes only where its price comes
    // from.
    order.OrderType = kOrderTypeLimit;
    order.Price = v.market ? MarketEntryPrice(entry.code, entry.side, std::atoi(v.tolerance.c_str()))
                           : PriceTextToInt(v.price, order.DecInPrice);
    if (entry.closeFlag == 'C') {
        order.OpenClose = 'C';
        qm::CopyCode(order.Ref, "@CLOSEPOS");
    }
    if (v.tPlus1)
        order.Flags |= kOrderFlagTPlus1;
    return order;
}

TSendResult SendMarketEntry(const TCheckPrompt& prompt, const TMarketEntry& entry,
                            const TMarketEntryValues& v)
{
    if (!CheckMarketEntry(prompt, entry, v))
        return TSendResult::Refused;
    TAccOrder order = BuildMarketEntryOrder(entry, v);
    char account[17] = {};
    std::memcpy(account, ClientAcc.AccNo, kCodeSize);
    // The user is asked first, so a declined order never reaches the short-sell check. A true
    // result from that check stops the order.
    if (!ConfirmRequest(kReqAddOrder, account, order) || CheckShortSell(order))
        return TSendResult::Refused;
    return AddReq(kReqAddOrder, account, order, 0, 0, nullptr, 0) == 0 ? TSendResult::Sent
                                                                       : TSendResult::SendFailed;
}
