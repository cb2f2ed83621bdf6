/*
 * Checks a target position entry, builds its request and sends it, and describes the current net
 * position. SendTargetEntry runs the whole path: field checks, request, warning question, then
 * Send, which hands the request to TargetPosSender. The checks and texts read the account and
 * position list in ClientAcc, so their answers follow whatever it holds at that moment. Request
 * numbers come from the one shared TargetPosReq.
 */
#include "orders/Targetpos.h"

#include "core/Commonio.h"
#include "core/Langtext.h"
#include "core/Textids.h"
#include "links/Clientacc.h"
#include "links/Pricedata.h"
#include "links/Pricetick.h"
#include "links/Valuetext.h"
#include "orders/Orderchecks.h"
#include "orders/Ordertexts.h"

#include <cstdio>
#include <cstring>

using namespace qm::ordertext;

TTargetPosReq TargetPosReq;

namespace {

// Null both when there is no position list and when the list has no such product; callers treat
// the two alike.
const TAccPos* PositionOf(const char* key)
{
    return ClientAcc.AccPosList ? ClientAcc.AccPosList->FindRecord(key) : nullptr;
}

} // namespace

int TTargetPosReq::Send(const char* account, const char* product, char side, int32_t qty, double price,
                        uint8_t orderType)
{
    TTargetPosReqData request{};
    // The number is used up even if the send fails, so a retry goes out under a new one.
    request.ReqNo = NextReqNo++;
    qm::CopyCode(request.AccNo, account);
    qm::CopyCode(request.ProdCode, product);
    request.BuySell = side;
    request.Qty = qty;
    request.Price = price;
    request.OrderType = orderType;
    return TargetPosSender->SendTarget(request) == 0 ? 0 : -1;
}

int SendClosePosCommand(int8_t kind)
{
    return TargetPosSender->SendCloseCommand(kind) == 0 ? 0 : -1;
}

// --- Target position entry ------------------------------------------------------

TextId TargetCaptionId(int32_t mode)
{
    return mode == kTargetClose     ? txt::TargetPosEnter
           : mode == kTargetReverse ? txt::TargetReverseEnter
                                    : txt::TargetQty;
}

bool CheckTargetFields(const TCheckPrompt& prompt, const std::string& code, const TTargetEntryValues& v)
{
    if (ClientAcc.AccNo[0] == 0)
        return prompt.Refuse(Text(txt::AccountNotLoggedIn));
    char key[kCodeSize];
    qm::CopyCode(key, code.c_str());
    const TProduct* product = FindProduct(key);
    if (product == nullptr)
        return prompt.Refuse(Text(txt::InvalidProduct));
    if (v.priceEnabled && !CheckOrderPrice(prompt, v.price, *product, false))
        return false;
    if (!CheckOrderQty(prompt, v.qty, *product, true))
        return false;
    // The position is looked for last, so faults in the price or quantity are told first.
    return PositionOf(key) != nullptr || prompt.Refuse(Text(txt::NoPositionToCloseWarning));
}

// Leaves the account and the request number unset; Send fills both in its own copy. The fields
// should have passed CheckTargetFields, since the texts are converted here without a test.
TTargetPosReqData BuildTargetRequest(int32_t mode, const std::string& code, char side,
                                     const TTargetEntryValues& v)
{
    TTargetPosReqData request{};
    request.BuySell = side;
    qm::CopyCode(request.ProdCode, code.c_str());
    // Closing keeps the 0 from the initializer, whatever the quantity box holds.
    if (mode != kTargetClose)
        request.Qty = static_cast<int32_t>(
            ScaledQtyTextToInt64(v.qty, GetTradeClassMultiplierByCode(request.ProdCode)) & 0xFFFFFFFF);
    // A market request leaves early with price 0, and the price text is not read.
    if (!v.priceEnabled) {
        request.OrderType = kOrderTypeMarket;
        return request;
    }
    const TAccPos* pos = PositionOf(request.ProdCode);
    // The decimals of the position win; the product's are used only when there is no position.
    const int32_t decimals = pos ? pos->DecInPrice : GetProductDecimals(request.ProdCode);
    request.Price = IntToPriceForProduct(PriceTextToInt(v.price, decimals), request.ProdCode);
    request.OrderType = kOrderTypeLimit;
    return request;
}

TextId TargetWarningId(const std::string& code, char side, const std::string& qtyText)
{
    char key[kCodeSize];
    qm::CopyCode(key, code.c_str());
    const TAccPos* pos = PositionOf(key);
    if (pos == nullptr)
        return txt::NoText;
    char netSide = 'B';
    int64_t netQty = 0;
    int64_t amount = 0;
    GetNetPosition(*pos, &netSide, &netQty, &amount);
    const int64_t qty = ScaledQtyTextToInt64(qtyText, GetTradeClassMultiplierByCode(key));
    // With a net long of 5, a buy of 8 warns that it is over the net position and a buy of 5 does
    // not. A sell of 1 warns of a reversal, a sell of 0 does not.
    if (side == netSide)
        return qty > netQty ? txt::OverMaxNetPosition : txt::NoText;
    return qty != 0 ? txt::ReversePositionBehavior : txt::NoText;
}

TextId TargetWarningQuestion(TextId warning)
{
    // Anything but the over-position warning gets the reverse question, so callers must filter out
    // NoText first.
    return warning == txt::OverMaxNetPosition ? txt::OverMaxNetPositionContinue
                                              : txt::ReversePositionContinue;
}

namespace {

// The net quantity the server reports while it does not know it.
constexpr int64_t kUnknownNetQty = -999999999;

} // namespace

std::string TargetNetText(const std::string& code, bool* settled)
{
    // Set before the lookup, so a product without a position counts as settled and gives an empty
    // text.
    if (settled)
        *settled = true;
    char key[kCodeSize];
    qm::CopyCode(key, code.c_str());
    const TAccPos* pos = PositionOf(key);
    if (pos == nullptr)
        return {};
    char side = 'B';
    int64_t qty = 0;
    int64_t amount = 0;
    GetNetPosition(*pos, &side, &qty, &amount);
    const int64_t signedQty = side == 'B' ? qty : -qty;
    // Compared after the sign is applied, so a sell side of 999999999 counts as unknown as well.
    if (signedQty == kUnknownNetQty) {
        if (settled)
            *settled = false;
        return "-999999999";
    }
    // A flat position shows an average of 0 instead of dividing by 0.
    const double average =
        signedQty != 0 ? Int64ToPrice(amount, pos->DecInPrice) / static_cast<double>(qty) : 0;
    char text[64];
    std::snprintf(text, sizeof text, " %lld@%.*f", static_cast<long long>(signedQty), pos->DecInPrice + 2,
                  average);
    return text;
}

TSendResult SendTargetEntry(const TCheckPrompt& prompt, int32_t mode, const std::string& code, char side,
                            const TTargetEntryValues& values)
{
    if (!CheckTargetFields(prompt, code, values))
        return TSendResult::Refused;
    // Built before the question but not yet numbered, so a No uses up no request number.
    const TTargetPosReqData request = BuildTargetRequest(mode, code, side, values);
    const TextId warning = TargetWarningId(code, side, values.qty);
    if (warning != txt::NoText && !prompt.Ask(Text(TargetWarningQuestion(warning))))
        return TSendResult::Refused;
    // The account comes from the login, not from the entry.
    return TargetPosReq.Send(ClientAcc.AccNo, request.ProdCode, request.BuySell, request.Qty, request.Price,
                             request.OrderType) == 0
               ? TSendResult::Sent
               : TSendResult::SendFailed;
}
