/*
 * Checks an Easy Order ticket, turns it into an order and passes it on, and closes a position at
 * one press. SendEasyOrder runs CheckEasyOrder first and gives SendCheckedTicketOrder the result,
 * with BuildEasyOrder as the builder. The checks stop at the first refusal or No. The close reads
 * the current account's positions and open orders from shared stores and leaves deleting and
 * sending to the caller's callbacks.
 */
#include "orders/Easyorder.h"

#include "core/Commonio.h"
#include "core/Langtext.h"
#include "core/Rights.h"
#include "core/Textids.h"
#include "links/Multireq.h"
#include "links/Pricedata.h"
#include "links/Pricetext.h"
#include "links/Updateacc.h"
#include "links/Valuetext.h"
#include "orders/Ordertexts.h"
#include "orders/Proddevdata.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <vector>

using namespace qm::ordertext;

namespace {

constexpr char kEasyCondLockProfit = 8;
constexpr int32_t kEasyLockProfitKind = 4;

const TProduct* EasyProduct(const std::string& code)
{
    char key[kCodeSize];
    qm::CopyCode(key, code.c_str());
    return FindProduct(key);
}

// True means the checks may go on. The price text is tested ahead of the deviation shortcut, so a
// bad price is refused even where no deviation is set or the product is a spread.
bool EasyPriceDeviation(const TCheckPrompt& prompt, const TEasyOrderInput& in, const TProduct& product,
                        const TTicketDeviation& deviation)
{
    if (!in.priceEnabled)
        return true;
    if (!IsPriceText(in.price, product.Decimals))
        return prompt.Refuse(Text(txt::InvalidPrice));
    if ((deviation.rate == 0 && deviation.amount == 0) || IsSpreadType(product.ProductType))
        return true;
    return ConfirmTicketLevel(prompt, Text(txt::Price), PriceTextToInt(in.price, product.Decimals), deviation,
                              product);
}

} // namespace

TCheckPrompt EasyPrompt()
{
    return TCheckPrompt{.caption = Text(txt::EasyOrder), .refusalAsPopup = true};
}

bool CheckEasyOrder(const TCheckPrompt& prompt, const TEasyOrderInput& in)
{
    if (!CheckCurrentAccount(prompt, in.accNo))
        return false;
    const TProduct* found = EasyProduct(in.prodCode);
    if (found == nullptr)
        return prompt.Refuse(Text(txt::InvalidProduct));
    // Copied because the checks below may put questions to the user; they keep using one set of
    // product figures whatever happens to the store meanwhile.
    const TProduct product = *found;
    TTicketDeviation deviation;
    if (!TicketDeviationOf(product, &deviation))
        return prompt.Refuse(Text(txt::MarketPriceNotAvailable));
    if (!EasyPriceDeviation(prompt, in, product, deviation))
        return false;
    if (in.profitEnabled && in.lockProfit) {
        if (!IsPriceText(in.profit, product.Decimals))
            return prompt.Refuse(Text(txt::InvalidProfit));
        if (!ConfirmDeviationRange(prompt, Text(txt::Profit), PriceTextToInt(in.profit, product.Decimals),
                                   PriceTextToInt(in.price, product.Decimals), deviation.rate,
                                   deviation.amount, product.Decimals, GetProductTick(product)))
            return false;
    }
    const double scale = GetTradeClassMultiplier(product);
    if (!IsScaledQtyText(in.qty, scale))
        return prompt.Refuse(Text(txt::OrderInvalidQuantity));
    // Read in 64 bits and compared with the bounds here, so a quantity too large for an order is
    // refused rather than wrapped.
    const int64_t qty = ScaledQtyTextToInt64(in.qty, scale);
    if (qty < 1 || qty > kMaxOrderQty)
        return prompt.Refuse(Text(txt::OrderInvalidQuantity));
    return ConfirmTicketLotLimit(prompt, qty, product, deviation.maxLots, scale);
}

// Expects input that CheckEasyOrder has passed: apart from the product lookup nothing is tested
// again. The account is filled even when -1 comes back.
int BuildEasyOrder(const TEasyOrderInput& in, char side, char (&account)[16], TAccOrder& order)
{
    CopyTicketAccount(in.accNo, account);
    const TProduct* product = EasyProduct(in.prodCode);
    if (product == nullptr)
        return -1;
    order = NewTicketOrder(*product, side, in.qty);
    order.Price = in.auction ? INT32_MAX : PriceTextToInt(in.price, product->Decimals);
    order.OrderType = in.auction ? kOrderTypeAuction : kOrderTypeLimit;
    if (in.tPlus1)
        order.Flags |= kOrderFlagTPlus1;
    if (in.lockProfit) {
        order.CondType = kEasyCondLockProfit;
        order.UpLevel = kEasyLockProfitKind;
        // The offset is kept in price units, so "0.50" at 2 decimals becomes 50.
        order.UpPrice = PriceTextToInt(in.profit, product->Decimals);
    }
    return 0;
}

TTicketSend SendEasyOrder(const TCheckPrompt& prompt, const TEasyOrderInput& in, char side)
{
    // Being an argument, the check is finished before SendCheckedTicketOrder starts.
    return SendCheckedTicketOrder(prompt, CheckEasyOrder(prompt, in),
                                  [&in, side](char(&account)[16], TAccOrder& order) {
                                      return BuildEasyOrder(in, side, account, order);
                                  });
}

std::optional<TEasyCloseFigures> EasyCloseFigures(const char* code, bool priceEmpty)
{
    const TProduct* product = EasyProduct(code);
    if (!ClientAcc.AccPosList || product == nullptr)
        return std::nullopt;
    const TAccPos* position = ClientAcc.AccPosList->FindRecord(product->ProductCode);
    if (position == nullptr)
        return std::nullopt;
    TEasyCloseFigures figures;
    int64_t amount = 0;
    GetNetPosition(*position, &figures.netSide, &figures.netQty, &amount);
    figures.qty = figures.netQty > 0 ? ScaledQtyStr(figures.netQty, GetTradeClassMultiplier(*product)) : "0";
    if (priceEmpty) {
        int32_t price = 0;
        // A price of 0 counts as no price, except for spread products, where 0 can be a real
        // price.
        const bool found = GetDefaultOrderPrice(product->ProductCode, figures.netSide, &price, 0) == 0 &&
                           (price != 0 || IsSpreadType(product->ProductType));
        if (found)
            figures.price = FormatPrice(price, product->Decimals, GetProductTick(*product));
    }
    return figures;
}

void CloseEasyPosition(const char* code, const std::function<int32_t(const TAccOrder&)>& deleteOrder,
                       const std::function<void(char side)>& send)
{
    const TProduct* product = EasyProduct(code);
    if (!ClientAcc.AccPosList || product == nullptr)
        return;
    const std::string caption = Text(txt::PositionCloseClosePosition);
    if (product->ProductType == 0) {
        QueuePopupMsg(GetLangText(txt::ProductTradable), caption.c_str());
        return;
    }
    // No record ends the close without a word, while a record with nothing left in it gets a
    // message.
    const std::optional<TNetPosition> position = CurrentNetPosition(product->ProductCode);
    if (!position)
        return;
    const char netSide = position->side;
    if (position->qty < 1) {
        QueuePopupMsg(GetLangText(txt::NoPositionToCloseWarning), caption.c_str());
        return;
    }
    const char closingSide = netSide == 'B' ? 'S' : 'B';
    if (OpenOrderQty(product->ProductCode, netSide) >= 1) {
        // No ends the whole close: the opposite orders stay and nothing is sent. Sending beside
        // them could sell a long of 3000 and then sell more when those orders trade.
        if (!AskYesNo(GetLangText(txt::ReplaceTransactionInstructions), caption.c_str()))
            return;
        DeleteOrdersAgainstPosition(product->ProductCode, netSide, deleteOrder);
    }
    // The side is all that is handed over; the quantity is up to the callback.
    send(closingSide);
}
