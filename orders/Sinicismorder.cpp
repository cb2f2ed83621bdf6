/*
 * Works out which controls of an order line are usable, prices its hit and join buttons, and
 * checks and converts what the line holds for a send. SiniOrderControlsFor and SiniEntryValues
 * depend only on the struct passed in, while the checks and the prices also look at products,
 * accounts and limits kept elsewhere. CheckSiniOrderInputs belongs before SiniEntryValues, whose
 * result the order builder reads. The checks stop at the first refusal or No, so their order
 * decides which box the user sees.
 */
#include "orders/Sinicismorder.h"

#include "core/Langtext.h"
#include "core/Rights.h"
#include "links/Clientacc.h"
#include "links/Pricedata.h"
#include "links/Pricetext.h"
#include "links/Valuetext.h"
#include "orders/Newordermarket.h"
#include "orders/Orderchecks.h"
#include "orders/Proddevdata.h"

#include <charconv>
#include <cstring>

namespace {

std::string SiniText(TextId id)
{
    return GetLangText(id);
}

// The price against the market: both default prices must exist; a typed
// price is checked below the buy and over the sell deviation.
bool CheckSiniPrice(const TCheckPrompt& prompt, const TFieldText& price, const TProduct& product)
{
    int32_t sell = 0;
    int32_t buy = 0;
    if (GetBidAsk(product.ProductCode, &sell, &buy) != 0)
        return prompt.Refuse(SiniText(txt::MarketPriceNotAvailable));
    // A shut price box passes only after the market price lookup, so an auction or market order is
    // still refused when that lookup fails.
    if (!price.enabled)
        return true;
    if (!IsPriceText(price.text, product.Decimals))
        return prompt.Refuse(SiniText(txt::InvalidPrice));
    double rate = 0;
    double amount = 0;
    int32_t maxLots = 0;
    GetProductDeviation(product, &rate, &amount, &maxLots);
    // With no deviation set, or for a spread, nothing is compared with the market and the last
    // question below is not reached.
    if ((rate == 0 && amount == 0) || IsSpreadType(product.ProductType))
        return true;
    const int32_t p = PriceTextToInt(price.text, product.Decimals);
    const std::string label = SiniText(txt::Price);
    const int32_t tick = GetProductTick(product);
    // A No to the first question ends the check, so the second is not asked.
    if (!ConfirmBelowDeviation(prompt, label, p, buy, rate, amount, product.Decimals, tick) ||
        !ConfirmOverDeviation(prompt, label, p, sell, rate, amount, product.Decimals, tick))
        return false;
    return sell != 0 || buy != 0 || prompt.Ask(SiniText(txt::NoMarketPriceContinue));
}

} // namespace

TSiniOrderControls SiniOrderControlsFor(const TSiniOrderState& s)
{
    TSiniOrderControls c;
    const bool p = s.product;
    const int32_t v = s.validity;
    // Validity 1 or 2 drops the stop before anything else is worked out. The lines below must read
    // c.stop, not s.stop, or a dropped stop would still shut the validity list.
    c.stop = s.stop && v != 1 && v != 2;
    const bool stopMarket = s.stopMarketRight && c.stop && s.stopIndex == 3;
    c.lockId = p;
    c.productReadOnly = s.productLocked;
    c.qtyAndSides = p;
    c.validity = p && (s.stopMarketRight || !c.stop) && !s.auction && !s.market;
    c.specDate = c.validity && v == 4;
    c.specDateShown = v == 4;
    // c.stop can be true while the tick itself is shut, which is why the stop list further down
    // needs both.
    const bool stopValidity = s.stopMarketRight ? v == 0 || v == 3 || v == 4 : v == 0;
    c.stopTick = p && !s.auction && !s.market && stopValidity;
    // The auction's own tick is not tested here, so the user can still untick it; the market line
    // below works alike.
    c.auction = p && !c.stop && !s.market && v == 0;
    c.auctionShown = p;
    c.market = p && !s.auction && !c.stop && v == 0;
    c.marketShown = p && (s.marketOrderRight || s.stopMarketRight);
    c.price = p && !s.auction && !s.market && !stopMarket;
    c.stopList = c.stopTick && c.stop;
    if (c.auction && s.auction)
        c.priceText = txt::Auction;
    else if ((c.market && s.market) || stopMarket)
        c.priceText = txt::MarketOrder;
    c.accountPanel = s.accountPanelRight;
    c.tPlus1Shown = s.tPlus1Right;
    c.reverseShown = s.futuresMode;
    c.inactiveShown = s.normalTab;
    // 'B' leaves Buy and the esc sell button, 'S' leaves Sell and the esc buy button, and 0 leaves
    // all four.
    c.buyShown = s.selSide != 'S';
    c.sellShown = s.selSide != 'B';
    c.escBuyShown = c.sellShown;
    c.escSellShown = c.buyShown;
    return c;
}

bool SiniHitJoinPrice(const TProduct& product, char side, int32_t kind, const std::string& ticksText,
                      int32_t* price)
{
    int32_t ticks = 0;
    const char* end = ticksText.data() + ticksText.size();
    // from_chars takes a minus but no blank or plus, and reports a number too large for 32 bits.
    // Comparing `at` with the end rejects "1x", which would otherwise read as 1.
    const auto [at, error] = std::from_chars(ticksText.data(), end, ticks);
    if (ticksText.empty() || error != std::errc() || at != end)
        return false;
    return MarketOrderPrice(product, side, kind, ticks, price) == 0;
}

bool CheckSiniOrderInputs(const TCheckPrompt& prompt, const TSiniOrderInput& in)
{
    if (!CheckCurrentAccount(prompt, in.accNo))
        return false;
    if (in.accNo.empty())
        return prompt.Refuse(SiniText(txt::InvalidAccount));
    const TProduct* product = FindProduct(in.prodCode.c_str());
    if (product == nullptr)
        return prompt.Refuse(SiniText(txt::InvalidProduct));
    if (in.validityEnabled && (in.validity < 0 || in.validity > 4))
        return prompt.Refuse(SiniText(txt::InvalidValidity));
    if (!CheckSiniPrice(prompt, in.price, *product))
        return false;
    int64_t qty = 0;
    if (!CheckOrderQtyLimit(prompt, in.qty, *product, false, &qty))
        return false;
    // The value needs a price, so a shut box skips this limit. The text converts cleanly because
    // CheckSiniPrice has already accepted it.
    return !in.price.enabled ||
           ConfirmOrderValueLimit(prompt, qty, PriceTextToInt(in.price.text, product->Decimals),
                                  product->Decimals, product->ContractSize);
}

TOrderEntryValues SiniEntryValues(const TSiniOrderInput& in)
{
    TOrderEntryValues v;
    TOrderFieldValues& f = v.fields;
    f.accNo = in.accNo;
    f.condition = ocNormal;
    f.prodCode = in.prodCode;
    f.validity = {in.validityEnabled, in.validity};
    f.specDate = in.specDate;
    f.stopOrderChecked = in.stop;
    f.stopOrderIndex = in.stopIndex;
    f.stopPrice = in.stopPrice;
    f.price = in.price;
    f.qty = in.qty;
    v.auction = in.auction;
    v.market = in.market;
    v.tPlus1 = in.tPlus1;
    v.inactive = in.inactive;
    return v;
}
