/*
 * Moves the general preferences between the program-wide options and a plain struct of control
 * values. PreferRights first works out what the user may see and change; LoadPreferValues then
 * fills the values, ValidatePrefer checks the edited texts, and StorePreferValues converts them
 * and writes them back. The same rights should go to all three later steps, because they decide
 * together whether the maximum order value takes part. Storing also tells PreferHost about changes
 * that other windows must follow.
 */
#include "shell/Prefer.h"

#include "core/Commondata.h"
#include "core/Langtext.h"
#include "core/Rights.h"
#include "core/Textids.h"
#include "services/Prefernumbers.h"

namespace {

// Both limits are inclusive: a range of 500 and a depth of 125 pass, 501 and 126 are refused.
constexpr int32_t kPreferMaxValRange = 500;
constexpr int32_t kPreferMaxLongDepth = 125;

} // namespace

bool IsValidIdleTime(const std::string& text)
{
    // The number counts only if the text also passes IsPreferInteger, so letters are refused
    // whatever they convert to.
    const int32_t minutes = PreferTextToInt(text);
    return IsPreferInteger(text) && minutes >= 1 && minutes <= kMaxIdleTimeMin;
}

// Takes a snapshot of the rights, so it must be called again after they change. The Visible flags
// say whether a control is shown and the Enabled flags whether it can be changed; the two are
// worked out separately, so a control can be shown but locked.
TPreferRights PreferRights(bool singleWindow)
{
    TPreferRights r;
    r.admin = HasRight(Right::Administrator);
    r.singleWindow = singleWindow;
    const bool restricted = HasRight(Right::SingleWindow);
    r.webPriceNewWinVisible = HasRight(Right::WebPrice) && !singleWindow;
    r.newApprovalVisible = r.admin;
    r.tradeSaveMsgVisible = HasRight(Right::TradeMessage);
    r.hideStockAvgVisible = HasRight(Right::Securities) && !singleWindow;
    // This one is inverted: holding the Derivatives right hides the control.
    r.shortSellVisible = !HasRight(Right::Derivatives);
    r.crossOrderVisible = HasRight(Right::CrossCheck);
    // Administrators get the approval and account controls instead of this one.
    r.cursorActivateVisible = !r.admin;
    r.accNoClearVisible = r.admin;
    r.strategySyncVisible = HasRight(Right::Strategies);
    r.maxOrderValueVisible = HasRight(Right::OrderValueLimit);
    r.advanceOrderVisible = HasRight(Right::OneKeyClose);
    r.buySellHotKeyEnabled = !restricted && !singleWindow;
    r.webPriceNewWinEnabled = !restricted && !singleWindow;
    r.hideStockAvgEnabled = !restricted && !singleWindow;
    r.longDepthEnabled = !restricted && !singleWindow;
    r.advanceOrderEnabled = !singleWindow;
    r.orderGroupEnabled = !singleWindow;
    // Any one of the four price or strategy sources unlocks the alert, but the single-window
    // layout locks it whatever the rights. The sound below depends on the layout alone.
    r.reqErrorAlertEnabled =
        !singleWindow && (HasRight(Right::Strategies) || HasRight(Right::TraderApiPrices) ||
                          HasRight(Right::DdePrice) || MachineOptions.InternalDdePrice);
    r.reqErrorSoundEnabled = !singleWindow;
    return r;
}

TPreferValues LoadPreferValues(const TPreferRights& rights)
{
    TPreferValues v;
    // The option counts from 1 and the control from 0, so 2 becomes item 1. Any other option value
    // leaves the item at -1, and storing then leaves the option unchanged.
    if (WindowOptions.ClickMethod == 1 || WindowOptions.ClickMethod == 2)
        v.clickMethodItem = WindowOptions.ClickMethod - 1;
    v.checkIdle = WindowOptions.CheckIdle;
    v.idleTimeMin = PreferIntText(WindowOptions.IdleTimeMin);
    v.orderConfirm = WindowOptions.OrderConfirm;
    v.reqDoneAlert = Alerts.RequestDoneAlert;
    v.reqDoneSound = Alerts.AcceptedSound;
    // An alert the user may not switch off stays on.
    v.reqErrorAlert = Alerts.RequestErrorAlert || !rights.reqErrorAlertEnabled;
    v.reqErrorSound = Alerts.ErrorSound || !rights.reqErrorSoundEnabled;
    v.tradeAlert = Alerts.TradeAlert;
    v.tradeSound = Alerts.TradeSound;
    v.tradeSaveMsg = Alerts.TradeSaveMsg;
    v.orderConfirmSound = Alerts.ConfirmSound;
    v.newApprovalSound = Alerts.NewApprovalSound;
    v.alertSystemTime = WindowOptions.EnableAlertSystemTime;
    v.alertShortSell = WindowOptions.ShortSellAlert;
    v.alertCrossOrder = WindowOptions.CrossOrderAlert;
    v.buySellHotKey = WindowOptions.BuySellHotKey;
    v.priceWheel = WindowOptions.EnablePriceWheel;
    v.cursorActivate = WindowOptions.CursorActivateOrderBox;
    v.webPriceNewWin = WindowOptions.WebPriceNewWin;
    v.hideStockAvgPrc = WindowOptions.HideStockAveragePrice;
    v.closePosMarprc = WindowOptions.ClosePMarketPrice;
    v.chgOrdSAPrice = WindowOptions.ChangOrderSAllPrice;
    v.posPasNetQty = WindowOptions.PosPasteNetQty;
    v.showExpiryDate = WindowOptions.ShowProductExpDate;
    v.strategySync = WindowOptions.EnableCheckSync;
    v.reloginIntv = PreferIntText(WindowOptions.ReloginIntv);
    v.orderPriceDev = PreferDoubleText(OrderRequest.PriceDev);
    v.maxOrderQty = PreferIntText(OrderRequest.MaxQty);
    v.maxSnapQty = PreferIntText(OrderRequest.MaxSnapQty);
    // The control and the option have different names but are one setting; StorePreferValues
    // writes it back to the same field.
    v.orderJoinHisTicks = PreferIntText(OrderRequest.ManOrMinValRange);
    v.snapQtyByMax = OrderRequest.SnapQtyByMax;
    v.resetAfterSend = OrderRequest.ResetAfterSend;
    v.accNoClear = OrderRequest.ResetAccNoAfterSend;
    // Without the right the text stays empty. ValidatePrefer and StorePreferValues test the same
    // flag, so the empty text is neither refused nor stored as a limit.
    if (rights.maxOrderValueVisible)
        v.maxOrderValue = PreferDoubleText(OrderRequest.MaxOrderValue);
    v.lpLevel1 = PreferIntText(LongPriceDepth.Level1);
    v.lpLevel2 = PreferIntText(LongPriceDepth.Level2);
    v.maxLongDepth = PreferIntText(LongPriceDepth.MaxDepth);
    v.oneKeyClose = WindowOptions.NewOneKeyClose;
    v.oneKeyTicks = PreferIntText(WindowOptions.NewOneKeyTicks);
    return v;
}

// Checks run in a fixed order and stop at the first failure, so their order decides which message
// the user sees when several edits are bad. Nothing is changed here.
std::optional<std::string> ValidatePrefer(const TPreferValues& v, const TPreferRights& rights)
{
    // The text is looked up when a check fails, so it follows the language in use at that moment.
    const auto fail = [](TextId text) { return std::optional<std::string>(GetLangText(text)); };

    if (!IsValidIdleTime(v.idleTimeMin))
        return fail(txt::InvalidIdleTimeInterval);
    if (!IsNonNegativePreferNumber(v.orderPriceDev))
        return fail(txt::InvalidMaxPriceDeviation);
    if (!IsNonNegativePreferInteger(v.maxOrderQty))
        return fail(txt::InvalidMaxQuantity);
    if (!IsNonNegativePreferInteger(v.maxSnapQty))
        return fail(txt::InvalidDefaultQuantity);
    if (!IsPreferInteger(v.orderJoinHisTicks))
        return fail(txt::InvalidHitJoinRange);
    // The text passed the integer check above, so this message is about size only: 5x gets the
    // earlier message, 501 gets this one.
    if (const int32_t range = PreferTextToInt(v.orderJoinHisTicks); range < 0 || range > kPreferMaxValRange)
        return fail(txt::HitJoinRangeLimits);
    if (rights.maxOrderValueVisible && !IsNonNegativePreferNumber(v.maxOrderValue))
        return fail(txt::InvalidMaxOrderValue);
    if (!IsNonNegativePreferInteger(v.lpLevel1))
        return fail(txt::InvalidLevel1);
    if (!IsNonNegativePreferInteger(v.lpLevel2))
        return fail(txt::InvalidLevel2);
    if (!IsPreferInteger(v.maxLongDepth) || PreferTextToInt(v.maxLongDepth) <= 0)
        return fail(txt::InvalidMaxDepth);
    // Reached only for a whole number above 0, so this message means a depth over 125.
    if (PreferTextToInt(v.maxLongDepth) > kPreferMaxLongDepth)
        return fail(txt::MaxDepthMustExceed125);
    // Text such as "soon" is refused here because its number comes out below 1.
    if (PreferTextToInt(v.reloginIntv) < 1)
        return fail(txt::InvalidReloginInterval);
    return std::nullopt;
}

void StorePreferValues(const TPreferValues& v, const TPreferRights& rights)
{
    if (v.clickMethodItem == 0 || v.clickMethodItem == 1)
        WindowOptions.ClickMethod = v.clickMethodItem + 1;
    WindowOptions.CheckIdle = v.checkIdle;
    WindowOptions.IdleTimeMin = PreferTextToInt(v.idleTimeMin);
    // Called after both idle options are written, so a host that reads them here finds the new
    // time-out.
    PreferHost->NoteUserAction();
    WindowOptions.OrderConfirm = v.orderConfirm;
    Alerts.RequestDoneAlert = v.reqDoneAlert;
    Alerts.AcceptedSound = v.reqDoneSound;
    // Where the alert is locked, LoadPreferValues has already set it to true, so OK writes true
    // even if the option was false.
    Alerts.RequestErrorAlert = v.reqErrorAlert;
    Alerts.ErrorSound = v.reqErrorSound;
    // One control drives three options. Loading reads only the first, so storing brings the other
    // two into line with it.
    Alerts.TradeAlert = Alerts.AETradeAlert = Alerts.InitiatorTradeAlert = v.tradeAlert;
    Alerts.TradeSound = Alerts.AETradeSound = Alerts.InitiatorTradeSound = v.tradeSound;
    Alerts.TradeSaveMsg = Alerts.AETradeSaveMsg = Alerts.InitiatorTradeSaveMsg = v.tradeSaveMsg;
    Alerts.ConfirmSound = v.orderConfirmSound;
    Alerts.NewApprovalSound = v.newApprovalSound;
    WindowOptions.EnableAlertSystemTime = v.alertSystemTime;
    WindowOptions.ShortSellAlert = v.alertShortSell;
    WindowOptions.CrossOrderAlert = v.alertCrossOrder;
    WindowOptions.BuySellHotKey = v.buySellHotKey;
    WindowOptions.EnablePriceWheel = v.priceWheel;
    WindowOptions.CursorActivateOrderBox = v.cursorActivate;
    WindowOptions.WebPriceNewWin = v.webPriceNewWin;
    WindowOptions.HideStockAveragePrice = v.hideStockAvgPrc;
    WindowOptions.ClosePMarketPrice = v.closePosMarprc;
    WindowOptions.ChangOrderSAllPrice = v.chgOrdSAPrice;
    WindowOptions.PosPasteNetQty = v.posPasNetQty;
    WindowOptions.ShowProductExpDate = v.showExpiryDate;
    WindowOptions.EnableCheckSync = v.strategySync;
    WindowOptions.ReloginIntv = PreferTextToInt(v.reloginIntv);
    OrderRequest.PriceDev = PreferTextToDouble(v.orderPriceDev);
    OrderRequest.MaxQty = PreferTextToInt(v.maxOrderQty);
    OrderRequest.MaxSnapQty = PreferTextToInt(v.maxSnapQty);
    OrderRequest.ManOrMinValRange = PreferTextToInt(v.orderJoinHisTicks);
    OrderRequest.SnapQtyByMax = v.snapQtyByMax;
    OrderRequest.ResetAfterSend = v.resetAfterSend;
    OrderRequest.ResetAccNoAfterSend = v.accNoClear;
    if (rights.maxOrderValueVisible)
        OrderRequest.MaxOrderValue = PreferTextToDouble(v.maxOrderValue);
    const TLongPriceDepthOptions bands{PreferTextToInt(v.lpLevel1), PreferTextToInt(v.lpLevel2),
                                       PreferTextToInt(v.maxLongDepth)};
    // A change in any of the three replaces them together and causes a single call, since
    // re-banding every open window is needless when the numbers are the same.
    if (bands.Level1 != LongPriceDepth.Level1 || bands.Level2 != LongPriceDepth.Level2 ||
        bands.MaxDepth != LongPriceDepth.MaxDepth) {
        // Assigned before the call, so that the host re-bands with the new numbers.
        LongPriceDepth = bands;
        PreferHost->ApplyLongPriceLevels();
    }
    WindowOptions.NewOneKeyClose = v.oneKeyClose;
    WindowOptions.NewOneKeyTicks = PreferTextToInt(v.oneKeyTicks);
    // Called on every store, changed or not, and last, when all the options hold their new values.
    PreferHost->RefreshAccBoxTrades();
}
