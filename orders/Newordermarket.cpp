/*
 * Prices a hit or join order from the product's depth, checks it and queues it. SendMarketOrder
 * runs CheckMarketOrder, then BuildMarketOrder, then hands the order to the queue. Both steps
 * price through MarketOrderPrice, which takes its starting level from BookPrice. The check answers
 * only yes or no, so the build looks the product up and prices it again.
 */
#include "orders/Newordermarket.h"

#include "core/Codemask.h"
#include "core/Langtext.h"
#include "core/Textids.h"
#include "links/Pricedata.h"
#include "links/Pricetext.h"
#include "links/Pricetick.h"
#include "links/Updateacc.h"
#include "links/Valuetext.h"

#include <algorithm>
#include <cstring>

int BookPrice(const TProduct& product, char book, int32_t* price)
{
    const bool bids = book == 'B';
    const int32_t* prices = bids ? product.BidPrice : product.AskPrice;
    const int32_t* quantities = bids ? product.BidQty : product.AskQty;
    const int level = IsAuctionPrice(prices[0]) ? 1 : 0;
    // A level is empty only when both fields are zero; a zero price with a quantity is still
    // returned as a price. On -1 the caller's price is left as it was.
    if (prices[level] == 0 && quantities[level] == 0)
        return -1;
    *price = prices[level];
    return 0;
}

int GetBestPrice(const TProduct& product, char side, int32_t* price, int32_t kind)
{
    if (kind != 0 && kind != 1)
        return -1;
    if (kind == 1)
        side = OppositeSide(side);
    if (side != 'B' && side != 'S')
        return 0;
    return BookPrice(product, side, price);
}

int MarketOrderPrice(const TProduct& product, char side, int32_t kind, int32_t ticks, int32_t* price)
{
    if (kind != kMarketJoin && kind != kMarketHit)
        return -1;
    const char book = kind == kMarketHit ? OppositeSide(side) : side;
    int32_t at = 0;
    if ((book != 'B' && book != 'S') || BookPrice(product, book, &at) != 0)
        return -1;
    // Away from the own side's best: down the bids, up the asks.
    const bool up = (book == 'S') == (ticks > 0);
    // The sign is already in the direction. A hit buy of 2 on 1000 / 1005 with tick 5 walks up to
    // 1015; a count of -1 turns round and gives 1000.
    const int32_t steps = ticks > 0 ? ticks : -ticks;
    const bool spread = IsSpreadType(product.ProductType);
    for (int32_t i = 0; i < steps; ++i) {
        if (up) {
            at += GetTickForPrice(product, at, 1);
            continue;
        }
        const int32_t tick = GetTickForPrice(product, at, -1);
        // A step that would reach 0 or less is skipped: from 1 with tick 1 the price stays 1
        // however many steps remain, while a spread goes on to 0 and -1.
        if (spread || tick < at)
            at -= tick;
    }
    *price = at;
    return 0;
}

bool ReadTickText(std::string& text, const std::string& remembered, int32_t* ticks)
{
    if (!IsIntegerText(text)) {
        if (!text.empty())
            text = remembered;
        // The count is not written here, so the caller must look at the result before using it.
        return false;
    }
    *ticks = ClampIntEdit(text);
    return true;
}

namespace {

const TProduct* MarketProduct(const std::string& code)
{
    char key[kCodeSize];
    qm::CopyCode(key, code.c_str());
    return FindProduct(key);
}

} // namespace

bool CheckMarketOrder(const TMarketPrompts& prompts, const TMarketOrderInput& in, char side, int32_t kind)
{
    if (qm::CodeText(ClientAcc.AccNo).empty())
        return prompts.box.Refuse(GetLangText(txt::AccountNotLoggedIn));
    if (!CheckCurrentAccount(prompts.popup, in.accNo))
        return false;
    if (in.accNo.empty())
        return prompts.popup.Refuse(GetLangText(txt::InvalidAccount));
    const TProduct* found = MarketProduct(in.curProdCode);
    if (found == nullptr)
        return prompts.box.Refuse(GetLangText(txt::InvalidProduct));
    // The price and quantity checks below all read this one copy.
    const TProduct product = *found;
    int32_t price = 0;
    // ticksValid is tested first, so the count of an unreadable edit is never priced.
    if (!in.ticksValid || MarketOrderPrice(product, side, kind, in.ticks, &price) != 0)
        return prompts.box.Refuse(GetLangText(txt::InvalidPrice));
    if (!CheckOrderPrice(prompts.box, std::to_string(price), product, true) ||
        !CheckOrderQty(prompts.box, in.qty, product, false))
        return false;
    if (in.validEnabled && (in.validIndex < 0 || in.validIndex > 3))
        return prompts.popup.Refuse(GetLangText(txt::InvalidValidity));
    return true;
}

int BuildMarketOrder(const TMarketOrderInput& in, char side, int32_t kind, char (&account)[16],
                     TAccOrder& order)
{
    // The account is written before the lookup, so it is filled even when -1 is returned; order is
    // then left alone.
    CopyTicketAccount(in.accNo, account);
    const TProduct* product = MarketProduct(in.curProdCode);
    int32_t price = 0;
    if (product == nullptr || MarketOrderPrice(*product, side, kind, in.ticks, &price) != 0)
        return -1;
    order = NewTicketOrder(*product, side, in.qty);
    order.ValidType = static_cast<char>(in.validIndex);
    order.Price = price;
    // Or-ed in, which keeps any flag NewTicketOrder has set.
    if (in.tPlus1)
        order.Flags |= kOrderFlagTPlus1;
    return 0;
}

TTicketSend SendMarketOrder(const TMarketPrompts& prompts, const TMarketOrderInput& in, char side,
                            int32_t kind)
{
    if (!CheckMarketOrder(prompts, in, side, kind))
        return TTicketSend::Refused;
    char account[16];
    TAccOrder order{};
    if (BuildMarketOrder(in, side, kind, account, order) != 0) {
        prompts.popup.Refuse(GetLangText(txt::InvalidProduct));
        return TTicketSend::Refused;
    }
    return QueueTicketOrder(prompts.popup, kReqAddOrder, account, order);
}
