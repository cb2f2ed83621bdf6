/*
 * Runs the cut of margin-call accounts as a state machine that moves a little on each poll step
 * and returns instead of blocking. CutMarginStep alternates between refilling process.accounts
 * from MgnCallAccList[0] and handing the entry at step.index to CutMarginProcessAcc until that
 * reports the account as done. The account is read through globals such as ClientAcc and
 * AccLoginStatus, so a step first makes sure that they belong to the entry and are loaded. Control
 * levels go directly to TccLink, while order requests go through the queue, which must be empty
 * before the client's level is given back.
 */
#include "dealer/Cutmargin.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <vector>

#include "core/Clock.h"
#include "core/Modalcheck.h"
#include "dealer/Accmgndata.h"
#include "links/Accvalue.h"
#include "links/Clicall.h"
#include "links/Clientacc.h"
#include "links/Loginstate.h"
#include "links/Multireq.h"
#include "links/Pricedata.h"
#include "links/Pricetext.h"
#include "links/Replymsg.h"
#include "links/Tccdata.h"
#include "links/Tcclink.h"
#include "links/Updateacc.h"
#include "orders/Orderconfirm.h"
#include "services/Shareddlgs.h"

namespace {

enum : int32_t { kModeAsked = 0, kModeAuto = 1, kModeTest = 2 };
enum : uint8_t { kRequestAdd = 1, kRequestDelete = 3 };
enum : uint8_t {
    kCtrlNormal = 0,
    kCtrlDisableTrade = 1,
    kCtrlClientSuspended = 2,
    kCtrlAccountFrozen = 3,
    kCtrlClientTradeOnly = 4,
};
constexpr char kValidFillAndKill = 1;
// Order statuses of orders that are done, besides kOrderStatusTraded.
enum : uint8_t {
    kStatusDeleted = 10,
    kStatusDeletedReported = 21,
    kStatusTradedReported = 27,
    kStatusPartTradedDeleted = 28,
    kStatusPartTradedDeletedReported = 29,
};

TCutMarginProcess process;

void CutLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
void CutLog(const char* format, ...)
{
    // A longer line is cut at 599 characters and still ends with a zero. Callers print codes with
    // a precision of 16, so a code that fills its field without a terminator is not read past its
    // end.
    char line[600];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    CutMarginLog->AddLine(line);
}

// The clock as one number in the form the rule periods use: 09:05 gives 905 and 23:45 gives 2345.
// It follows the time zone of the machine, so the periods are in that zone too.
int32_t LocalHhmm()
{
    const time_t now = static_cast<time_t>(qm::NowSeconds());
    struct tm local {};
    localtime_r(&now, &local);
    return local.tm_hour * 100 + local.tm_min;
}

bool SameCode16(const char* a, const char* b)
{
    // Stops at the first zero or after 16 bytes, so a code that fills the field and a shorter,
    // terminated one both compare correctly.
    return std::strncmp(a, b, 16) == 0;
}

bool IsCurrentCutAccount(const char* account)
{
    return SameCode16(ClientAcc.AccNo, account);
}

bool RuleApplies(const TCutMarginRule& rule, const char* marginClass, int32_t hhmm, double level)
{
    // The level must be strictly below CutLevel: with a CutLevel of 0.5, a level of 0.499 applies
    // and 0.5 does not. A no-value mark would count as a very low level here, so callers sort it
    // out beforehand.
    return SameCode16(rule.MarginClass, marginClass) && InTimeRange(hhmm, rule.PeriodFrom, rule.PeriodTo) &&
           rule.CutLevel > level;
}

// A margin level the server could not compute (the no-value mark, also
// when it came as a 32-bit float).
bool IsNoValueLevel(double level)
{
    // Compares with <= because narrowing the mark to a float can round it to a slightly lower
    // number, which a test for equality would miss. NaN fails every comparison and needs its own
    // test.
    return level <= kNoValue || std::isnan(level);
}

// Orders that are done keep their row in the account's order list: only
// the others are deleted and waited for.
bool IsOpenOrder(const TAccOrder& order)
{
    switch (order.Status) {
    case kOrderStatusTraded:
    case kStatusDeleted:
    case kStatusDeletedReported:
    case kStatusTradedReported:
    case kStatusPartTradedDeleted:
    case kStatusPartTradedDeletedReported:
        return false;
    // A status not listed above counts as open, so its order is deleted and the closing waits for
    // it. A further done status has to be added to the list, or the account would stay in
    // kCutWaitOrders.
    default:
        return true;
    }
}

bool HasOpenOrders()
{
    if (ClientAcc.AccOrderList)
        for (int32_t i = 0; i < ClientAcc.AccOrderList->Count(); ++i)
            if (IsOpenOrder(*ClientAcc.AccOrderList->At(i)))
                return true;
    return false;
}

bool AccountLoaded()
{
    // The info flag is left out because WaitingForLoad tests it first, on its own.
    return AccLoadFlags.balances && AccLoadFlags.positions && AccLoadFlags.orders && AccLoadFlags.margin;
}

// The control level that locks a client out, or -1 when the level already does.
int LockLevelFor(uint8_t level)
{
    // A frozen client goes from 3 to 2, and levels 0 and 4 go to 1. Levels 1 and 2 give -1, and so
    // does a level not known here: nothing is sent, yet Lock still marks the entry as locked.
    if (level == kCtrlAccountFrozen)
        return kCtrlClientSuspended;
    if (level == kCtrlNormal || level == kCtrlClientTradeOnly)
        return kCtrlDisableTrade;
    return -1;
}

int32_t SendControlLevel(const char* account, uint8_t level)
{
    if (!TccLink)
        return -1;
    const int32_t result = TccLink->SendAccControl(account, 1, static_cast<int8_t>(level));
    if (result != 0)
        CutLog("%.*s: Control Level %d not sent (%d)", 16, account, level, result);
    return result;
}

// Gives a locked, skipped account its own level back.
void RestoreSkipped(const TCutMarginAcc& entry)
{
    // SavedLevel holds the client's level only once Lock has run. Before that it is just the value
    // the entry was created with, and sending it could change a level the process has not touched.
    if (!entry.Locked)
        return;
    if (SendControlLevel(entry.AccNo, entry.SavedLevel) == 0)
        CutLog("%.*s: Control Level %d Restored", 16, entry.AccNo, entry.SavedLevel);
}

int Skip(TCutMarginAcc& entry, const char* reason)
{
    CutLog("%.*s: SKIP to Cut Position, Reason - %.100s", 16, entry.AccNo, reason);
    RestoreSkipped(entry);
    entry.State = kCutSkipped;
    // The 1 is the "done" result of CutMarginProcessAcc, so callers return it directly and the
    // process moves on to the next entry.
    return 1;
}

// Asks the dealer in Asked mode; the links stay alive under the question
// and no other poll step runs meanwhile.
bool Confirmed(uint8_t requestType, const char* account, const TAccOrder& order)
{
    qm::ModalInPollScope listed(qm::TModalInPoll::CutMarginConfirm);
    // DeleteOrders and ClosePositions change the entry's state only after their loops. A step that
    // ran under the question would find the old state and start the same loop again.
    qm::HeldPollsScope held;
    return ConfirmRequestDialog(requestType, account, order);
}

// Queues the request unless the mode only logs or the dealer refuses:
// false when refused (logged by the caller).
bool SendOrAsk(uint8_t requestType, const char* account, TAccOrder& order)
{
    // Test mode answers before the question, so it neither asks nor queues anything, and the
    // caller logs the request as if it had gone out.
    if (process.mode == kModeTest)
        return true;
    if (process.mode == kModeAsked && !Confirmed(requestType, account, order))
        return false;
    const int result = AddReqForAccountOrders(requestType, account, order, 0, 0, false);
    // A request that could not be queued still ends in true, because false is kept for the
    // dealer's refusal. The log then shows this line followed by the caller's usual one.
    if (result < 0)
        CutLog("  %.*s: Request not queued (%d)", 16, account, result);
    return true;
}

// Why the account's positions cannot be cut, or null.
const char* PositionsProblem()
{
    if (!ClientAcc.AccPosList)
        return nullptr;
    // One unsuitable position stops the whole account, even when it belongs to an instrument that
    // no rule names.
    for (int32_t i = 0; i < ClientAcc.AccPosList->Count(); ++i) {
        const TAccPos& pos = *ClientAcc.AccPosList->At(i);
        char side = 'B';
        int64_t qty = 0;
        int64_t amount = 0;
        GetNetPosition(pos, &side, &qty, &amount);
        // Flat positions are passed over before the product lookup, so a closed-out option or an
        // unknown product without a net quantity does not cause a skip.
        if (qty == 0)
            continue;
        const TProduct* product = FindProduct(pos.ProdCode);
        if (!product)
            return "Invalid Product";
        if (IsOptionType(product->ProductType))
            return "Mixed with Option";
    }
    return nullptr;
}

void DeleteOrders(TCutMarginAcc& entry)
{
    // Works on copies because the links stay alive under a question in Asked mode, and the
    // account's list may change before the loop gets to the next order.
    std::vector<TAccOrder> orders;
    if (ClientAcc.AccOrderList)
        for (int32_t i = 0; i < ClientAcc.AccOrderList->Count(); ++i)
            if (IsOpenOrder(*ClientAcc.AccOrderList->At(i)))
                orders.push_back(*ClientAcc.AccOrderList->At(i));
    const char* modeText = CutMarginModeText(process.mode);
    for (TAccOrder& order : orders) {
        if (!SendOrAsk(kRequestDelete, entry.AccNo, order)) {
            CutLog("  %.*s: Delete Order #%d %.*s Refused!", 16, entry.AccNo, order.OrderNo, 16,
                   order.ProdCode);
            // A refused order stays open but still counts when the next state is chosen below, so
            // closing waits until it is gone as well.
            continue;
        }
        CutLog("  %.*s: Delete Order #%d %.*s %.100s %d @%.100s %.100s", 16, entry.AccNo, order.OrderNo, 16,
               order.ProdCode, SideText(order.BuySell), order.Qty,
               FormatOrderPrice(order.Price, order.DecInPrice).c_str(), modeText);
    }
    // Test mode sends no delete: waiting for the orders to go would hold
    // the process on this account for good.
    entry.State = orders.empty() || process.mode == kModeTest ? kCutClosing : kCutWaitOrders;
}

// A position the process may close: a known non-option product of the
// instrument, not flat.
const TProduct* ClosableProduct(const TAccPos& pos, const char* instCode, char& side, int64_t& qty)
{
    const TProduct* product = FindProduct(pos.ProdCode);
    // side and qty are filled in only after these tests pass, so a caller may use them only when
    // the result is not null.
    if (!product || IsOptionType(product->ProductType) || !SameCode16(product->InstrumentCode, instCode))
        return nullptr;
    int64_t amount = 0;
    GetNetPosition(pos, &side, &qty, &amount);
    return qty == 0 ? nullptr : product;
}

void ExpiryKey(const TProduct& product, char (&key)[10])
{
    // Both fields carry the month above two further digits: 20260300 and 20260330 both give
    // 202603. Six digits with leading zeros make the byte order of the keys the same as the
    // calendar order.
    const int32_t month = product.ExpiryMonth != 0 ? product.ExpiryMonth / 100 : product.ExpiryDate / 100;
    char text[16];
    std::snprintf(text, sizeof text, "%06d", month);
    std::memset(key, 0, sizeof key);
    std::memcpy(key, text, std::min(sizeof key, std::strlen(text)));
}

// The net side and quantity of the rule's instrument; fills the cut products.
int64_t NetOfInstrument(const TCutMarginRule& rule, char& netSide)
{
    (void)process.products->ClearList();
    // Keeps net at zero or above and flips netSide when the other side outweighs it. Taken in the
    // order short 2, long 3, long 5, it goes to S 2, then B 1, then B 6. Equal sides end at 0, and
    // then nothing is closed.
    int64_t net = 0;
    netSide = 'B';
    for (int32_t i = 0; i < ClientAcc.AccPosList->Count(); ++i) {
        const TAccPos& pos = *ClientAcc.AccPosList->At(i);
        char side = 'B';
        int64_t qty = 0;
        const TProduct* product = ClosableProduct(pos, rule.InstCode, side, qty);
        if (!product)
            continue;
        if (side == netSide) {
            net += qty;
        } else if (net > qty) {
            net -= qty;
        } else {
            netSide = side;
            net = qty - net;
        }
        // Products on the losing side are listed too. CloseProduct leaves them out by its side
        // test, because netSide is not settled until the loop ends.
        TCutProduct cut{};
        std::memcpy(cut.ProdCode, pos.ProdCode, sizeof cut.ProdCode);
        ExpiryKey(*product, cut.Expiry);
        (void)process.products->AddRecord(cut); // a second product of the same month is refused
    }
    return net;
}

void CloseProduct(TCutMarginAcc& entry, const TCutProduct& cut, const char* instCode, char netSide,
                  int64_t& net, double marginValue, double& released)
{
    // The position is looked up again for each product, since it may have changed or gone while an
    // earlier question was open.
    const TAccPos* pos = ClientAcc.AccPosList->FindRecord(cut.ProdCode);
    char side = 'B';
    int64_t qty = 0;
    const TProduct* product = pos ? ClosableProduct(*pos, instCode, side, qty) : nullptr;
    if (!product || side != netSide)
        return;
    const int64_t closeQty = std::min(qty, net);
    // Taken off before the price and the question, so a product that has no price or is refused
    // uses up its share. With net 3 and 2 lots in such a product, the next one is asked for 1 lot,
    // not 3.
    net -= closeQty;
    TAccOrder order{};
    std::memcpy(order.ProdCode, cut.ProdCode, sizeof order.ProdCode);
    order.BuySell = OppositeSide(side);
    if (GetHitPrice(order.ProdCode, order.BuySell, &order.Price) != 0)
        return;
    order.Qty = static_cast<int32_t>(closeQty);
    order.OrderType = kOrderTypeLimit;
    order.CondType = kCondNone;
    order.ValidType = kValidFillAndKill;
    order.DecInPrice = product->Decimals;
    if (!SendOrAsk(kRequestAdd, entry.AccNo, order)) {
        CutLog("  %.*s: Close Position %.*s Refused!", 16, entry.AccNo, 16, cut.ProdCode);
    } else {
        CutLog("  %.*s: Close Position %.*s %.100s %d @%.100s %.100s", 16, entry.AccNo, 16, cut.ProdCode,
               SideText(order.BuySell), order.Qty, FormatOrderPrice(order.Price, order.DecInPrice).c_str(),
               CutMarginModeText(process.mode));
        // Happens on the product where net runs out: with 1 lot left and a position of 3, the
        // order is for 1 and the log says 1 out of 3.
        if (closeQty < qty)
            CutLog("    Warning: partially close requested: Qty %d out of %d", order.Qty,
                   static_cast<int>(qty));
    }
    // A refused close counts as released too, so a later rule does not ask for the same margin
    // again. A product without a price has returned above and adds nothing.
    released += static_cast<double>(closeQty) * marginValue;
}

// The rules that apply to the account now, in list order.
std::vector<TCutMarginRule> MatchingRules(const TCutMarginAcc& entry, const TAccInfo& info)
{
    // Returns copies, so a change to process.rules during a question cannot disturb the caller's
    // loop. The level tested is the one stored when the list was loaded, and the time is read once
    // for all rules. Without a match the account is not skipped: it closes nothing and goes on to
    // the end.
    std::vector<TCutMarginRule> rules;
    const int32_t hhmm = LocalHhmm();
    for (int32_t i = 0; i < process.rules->Count(); ++i)
        if (RuleApplies(*process.rules->At(i), info.MarginClass, hhmm, entry.Level))
            rules.push_back(*process.rules->At(i));
    return rules;
}

// Closes the positions of every matching rule: 1 when the account was
// skipped instead, because a lot cap needs margin figures it does not have.
int ClosePositions(TCutMarginAcc& entry, const TAccInfo& info)
{
    const std::vector<TCutMarginRule> rules = MatchingRules(entry, info);
    TAccSummary summary{};
    // A MarginValue of 0 means no lot cap, so the whole net quantity is closed. Margin figures are
    // worked out and required only when at least one matching rule has a cap.
    const bool capped =
        std::any_of(rules.begin(), rules.end(), [](const auto& r) { return r.MarginValue != 0; });
    if (capped && (ClientAcc.CalcAccSummary(summary) != 0 || IsNoValue(summary.ProjectedOvnMargin) ||
                   IsNoValue(summary.Equity)))
        return Skip(entry, "No Margin Figures");
    double released = 0;
    for (const TCutMarginRule& rule : rules) {
        char netSide = 'B';
        int64_t net = NetOfInstrument(rule, netSide);
        if (rule.MarginValue != 0) {
            // The margin to free. With a margin of 1000 and an equity of 400, the default is 1000
            // - 400 = 600, or 12 lots of 50. With toLevel 1 and a CutLevel of 0.5 it is 1000 - 400
            // / 0.5 = 200, or 4 lots. A CutLevel of 0 takes the default and so avoids the
            // division.
            const double target = process.toLevel == 1 && rule.CutLevel != 0
                                      ? summary.ProjectedOvnMargin - summary.Equity / rule.CutLevel
                                      : summary.ProjectedOvnMargin - summary.Equity;
            // Rules share one shortfall: after 5 lots of 50 under an earlier rule, a target of 600
            // leaves 350 for this one. Rules without a cap add nothing to released.
            net = CutLots(net, target - released, rule.MarginValue);
        }
        std::vector<TCutProduct> products;
        for (int32_t i = 0; i < process.products->Count(); ++i)
            products.push_back(*process.products->At(i));
        for (const TCutProduct& cut : products) {
            if (net <= 0)
                break;
            CloseProduct(entry, cut, rule.InstCode, netSide, net, rule.MarginValue, released);
        }
        (void)process.products->ClearList();
    }
    entry.State = kCutWaitQueue;
    return 0;
}

// Switches to the entry's account when another one (or none) is current: true
// while the process waits for the access.
bool SwitchIfNeeded(TCutMarginAcc& entry)
{
    const AccStatus status = AccLoginStatus;
    const bool other = !IsCurrentCutAccount(entry.AccNo);
    // A released account is accessed again even if it is the entry's own. An error on the entry's
    // own account is left for CutMarginProcessAcc to skip, and a request still under way falls
    // through so that the caller waits.
    if (status == AccStatus::Released ||
        ((status == AccStatus::Error || status == AccStatus::Accessed) && other)) {
        // A released account may still be named current: SwitchAccount would
        // then send nothing.
        const int32_t result =
            other ? qm::wm::SwitchAccount(entry.AccNo, 1) : qm::wm::AccessAccount(entry.AccNo, 1);
        // Arms the wait in WaitingForLoad, which starts counting at the first step that finds the
        // account accessed and its info there.
        process.step.justSwitched = true;
        process.step.waitUntil = 0;
        CutLog("%.*s: Switch Acc", 16, entry.AccNo);
        if (result != 0)
            CutLog("%.*s: Switch Acc not sent (%d)", 16, entry.AccNo, result);
        // An account already locked keeps the state it reached; deletes
        // lost with the link are sent again for the orders still open.
        if (!entry.Locked)
            entry.State = kCutSwitching;
        else if (entry.State == kCutWaitOrders)
            entry.State = kCutLocked;
        return true;
    }
    return false;
}

// Waits after a switch for a second and until the whole account is loaded.
bool WaitingForLoad(int64_t now)
{
    // CutMarginProcessAcc dereferences Info() right after this function lets it pass, so the null
    // test has to stay here.
    if (!AccLoadFlags.info || !ClientAcc.Info())
        return true;
    if (process.step.justSwitched) {
        process.step.waitUntil = now + 1;
        process.step.justSwitched = false;
        return true;
    }
    if (process.step.waitUntil > now)
        return true;
    process.step.waitUntil = 0;
    return !AccountLoaded();
}

// The first lock of the entry: the client's own level is kept for the end.
bool Lock(TCutMarginAcc& entry, const TAccInfo& info, int64_t now)
{
    const int lockLevel = LockLevelFor(info.CtrlLevel);
    // If the lock cannot be sent, the entry stays unchanged and the next step tries again. The
    // fields below are set only afterwards, because Locked tells RestoreSkipped that SavedLevel is
    // valid.
    if (lockLevel >= 0 && SendControlLevel(entry.AccNo, static_cast<uint8_t>(lockLevel)) != 0)
        return false;
    entry.SavedLevel = info.CtrlLevel;
    entry.Locked = 1;
    entry.StartTime = static_cast<int32_t>(now);
    entry.State = kCutLocked;
    return true;
}

} // namespace

bool InTimeRange(int32_t time, int32_t from, int32_t to)
{
    if (from < to)
        return from <= time && time < to;
    // For 2330 to 200, the time 2345 passes the first test, 159 passes the second and 200 passes
    // neither.
    if (from > to)
        return time >= from || time < to;
    return true;
}

int64_t CutLots(int64_t net, double shortfall, double marginValue)
{
    if (shortfall <= 0)
        return 0;
    // Adding almost one whole lot before floor rounds up, and the 0.01 forgives a tiny excess:
    // 100.005 at 50 a lot gives 2, 100.02 gives 3. marginValue must not be 0; ClosePositions calls
    // this only for rules that have one.
    const double lots = std::floor((shortfall + marginValue - 0.01) / marginValue);
    // Compared as double first, because converting a value beyond the range of int64_t is
    // undefined.
    return lots < static_cast<double>(net) ? static_cast<int64_t>(lots) : net;
}

const char* CutMarginModeText(int32_t mode)
{
    switch (mode) {
    case kModeAsked:
        return "(Asked)";
    case kModeAuto:
        return "(Auto)";
    case kModeTest:
        return "(Test)";
    default:
        return "";
    }
}

TCutMarginProcess& CutMargin()
{
    return process;
}

void ResetCutMarginProcess()
{
    // Only the step is reset; the rules, mode and started flag stay. The old accounts need no
    // clearing here, because state 0 makes the next step clear and refill the list.
    process.step = {};
}

void CutMarginCheck(const TAccMgnData& record)
{
    if (!process.rules || !process.started || record.MarginLevel == kNoValue)
        return;
    const int32_t hhmm = LocalHhmm();
    for (int32_t i = 0; i < process.rules->Count(); ++i) {
        const TCutMarginRule& rule = *process.rules->At(i);
        if (!RuleApplies(rule, record.MarginClass, hhmm, record.MarginLevel))
            continue;
        // MarginLevel is a ratio, so 0.499 is logged as 49.9%.
        CutLog("%.*s: Cut margin required - Level %.1f%%, Product %.*s", 16, record.AccNo,
               record.MarginLevel * 100, 16, rule.InstCode);
        return;
    }
}

void CutMarginStep()
{
    // Returning here leaves step as it is, so a process that was stopped or logged out carries on
    // later with the same entry.
    if (!process.started || UserLoginStatus != UserStatus::LoggedIn || !process.accounts ||
        !MgnCallAccList[0])
        return;
    if (process.step.state == 0) {
        (void)process.accounts->ClearList();
        TMgnCallAccList& calls = *MgnCallAccList[0];
        for (int32_t i = 0; i < calls.Count(); ++i) {
            TCutMarginAcc entry{};
            std::memcpy(entry.AccNo, calls.At(i)->AccNo, sizeof entry.AccNo);
            // The level is fixed for this cycle. Later changes to the call list count only after
            // the list has been loaded again.
            entry.Level = calls.At(i)->Figure2;
            (void)process.accounts->AddRecord(entry);
        }
        process.step.state = 1;
        process.step.index = 0;
        CutLog("Cut Margin List Loaded, Next Process #%d", 1);
        return;
    }
    // A result of -1 moves on just like 1. With an empty list, index 0 gives -1, the index becomes
    // 1 and the process goes back to loading.
    if (CutMarginProcessAcc(process.step.index) == 0)
        return;
    ++process.step.index;
    if (process.step.index >= process.accounts->Count()) {
        process.step.state = 0;
        process.step.index = 0;
    }
    CutLog("Cut Margin Next Process #%d", process.step.index + 1);
}

int CutMarginProcessAcc(int32_t index)
{
    if (!process.started || !process.accounts || index < 0 || index >= process.accounts->Count())
        return -1;
    TCutMarginAcc& entry = *process.accounts->At(index);
    const int64_t now = qm::NowSeconds();
    // Tested before the switch, so such an account is neither accessed nor locked and has no level
    // to give back.
    if (entry.State == kCutNew && IsNoValueLevel(entry.Level)) {
        // Nothing locked yet: a listed level the server could not compute
        // must not cut every position of the account.
        CutLog("%.*s: SKIP to Cut Position, Reason - %.100s", 16, entry.AccNo, "No Margin Level");
        entry.State = kCutSkipped;
        return 1;
    }
    if (SwitchIfNeeded(entry))
        return 0;
    if (AccLoginStatus == AccStatus::Error && IsCurrentCutAccount(entry.AccNo)) {
        CutLog("%.*s: SKIP to Switch Acc.", 16, entry.AccNo);
        RestoreSkipped(entry);
        entry.State = kCutSkipped;
        return 1;
    }
    if (AccLoginStatus != AccStatus::Accessed || !IsCurrentCutAccount(entry.AccNo))
        return 0;
    if (WaitingForLoad(now))
        return 0;
    // A copy, because the account's info may be replaced while a question is open in one of the
    // steps below.
    const TAccInfo info = *ClientAcc.Info();
    if ((entry.State == kCutNew || entry.State == kCutSwitching) && !entry.Locked && !Lock(entry, info, now))
        return 0;
    // The tests from here on are separate ifs on purpose: each may set the state that the next one
    // looks for. An account without open orders can go from locked to finished in a single call if
    // the queue is empty.
    if (entry.State == kCutLocked) {
        if (const char* reason = PositionsProblem())
            return Skip(entry, reason);
        DeleteOrders(entry);
    }
    if (entry.State == kCutWaitOrders) {
        // Reads the current list, so an order that appeared after the deletes were sent also holds
        // up the closing.
        if (HasOpenOrders())
            return 0;
        entry.State = kCutClosing;
    }
    if (entry.State == kCutClosing && ClosePositions(entry, info) != 0)
        return 1;
    if (entry.State == kCutWaitQueue) {
        // Giving the level back earlier would let the client trade while the closing orders still
        // wait in the queue.
        if (HasPendingRequests())
            return 0;
        entry.State = kCutFinished;
    }
    if (entry.State == kCutFinished) {
        SetAlertedRecheck(entry.AccNo, 5);
        (void)SendControlLevel(entry.AccNo, entry.SavedLevel); // a failure is logged
        return 1;
    }
    return 0;
}
