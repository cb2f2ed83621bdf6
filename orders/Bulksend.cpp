/*
 * Turns one order entry into a run of requests. SendBulkOrder puts the fields through its checks,
 * builds a single TAccOrder and has PlanBulkAccounts parse the entries before the loop starts. The
 * loop then draws accounts from that list, rewrites quantity and reference in the shared order,
 * and asks ConfirmRequest before queueing. The random source and the account switch are passed in,
 * while the current account is read from the global ClientAcc.
 */
#include "orders/Bulksend.h"

#include "core/Commondata.h"
#include "core/Commonio.h"
#include "core/Langtext.h"
#include "core/Rights.h"
#include "core/Textids.h"
#include "links/Clientacc.h"
#include "links/Multireq.h"
#include "links/Replymsg.h"
#include "links/Updateacc.h"
#include "links/Valuetext.h"
#include "orders/Bulkordertbl.h"
#include "orders/Orderchecks.h"
#include "orders/Orderconfirm.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <random>
#include <string_view>

namespace {

// Below the int32_t limit of 2147483647, so a planned quantity fits order.Qty when it is narrowed.
constexpr int64_t kMaxBulkQty = 999999999;

std::string BulkText(TextId id)
{
    return GetLangText(id);
}

// Zero-padded, not terminated when full.
template <size_t N> void CopyBulkField(char (&field)[N], std::string_view text)
{
    std::memset(field, 0, N);
    std::memcpy(field, text.data(), std::min(text.size(), N));
}

} // namespace

// Copies of the returned function share one engine through the shared_ptr, so they continue one
// sequence instead of each repeating it.
TBulkRandom ClockSeededBulkRandom()
{
    auto engine = std::make_shared<std::minstd_rand>(
        static_cast<uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
    return [engine] { return static_cast<int32_t>((*engine)() % 32768); };
}

bool PlanBulkAccounts(const TCheckPrompt& prompt, const std::vector<std::string>& entries, int64_t baseQty,
                      std::vector<TBulkAccount>& accounts)
{
    accounts.clear();
    for (const std::string& entry : entries) {
        const TBulkRow row = TBulkOrderTbl::SplitEntry(entry);
        bool valid = false;
        const int64_t ratio = ParseQtyText(row.ratio, &valid);
        if (!valid)
            return prompt.Refuse(BulkText(txt::InvalidVolRatio) + ": " + row.account);
        // Dividing the limit avoids forming a product that is too large, and the test for a ratio
        // below 1 comes first so that the divisor is never 0. Ratio 500000000 with quantity 2
        // gives 999999999 / 500000000 = 1, and 2 > 1 refuses.
        if (ratio < 1 || ratio > kMaxBulkQty || baseQty > kMaxBulkQty / ratio)
            return prompt.Refuse(BulkText(txt::OrderInvalidQuantity) + " " + row.account);
        TBulkAccount account{};
        CopyBulkField(account.account, row.account);
        account.ratio = ratio;
        account.qty = ratio * baseQty;
        accounts.push_back(account);
    }
    return true;
}

void BulkReference(const std::string& group, int64_t ratio, char (&ref)[16])
{
    char text[160];
    std::snprintf(text, sizeof text, "@BULK-%.100s-%lld", group.c_str(), static_cast<long long>(ratio));
    CopyBulkField(ref, text);
}

TSendResult SendBulkOrder(const TCheckPrompt& prompt, const TConditionTable& table,
                          const TOrderEntryValues& values, char side, const std::vector<std::string>& entries,
                          const TBulkRandom& random, const std::function<void(const char*)>& switchAccount,
                          TBulkSend* outcome)
{
    TBulkSend done;
    if (table.count == 0) {
        prompt.Refuse("Send order not allowed!");
        return TSendResult::Refused;
    }
    const int32_t code = values.fields.condition;
    if (!ConditionAllowed(code)) {
        prompt.Refuse(BulkText(txt::FunctionNotAllowed));
        return TSendResult::Refused;
    }
    if (!CheckOrderFields(prompt, values.fields, false))
        return TSendResult::Refused;
    char unused[16];
    TAccOrder order{};
    bool inactive = false;
    if (BuildOrder(prompt, values, side, true, unused, order, &inactive) != 0)
        return TSendResult::Refused;
    // Bookings and manual trades are trades, not orders for the market.
    const uint8_t requestType = code == ocTradeBooking || code == ocManualTrade ? kReqAddTrade
                                : inactive                                      ? kReqAddInactive
                                                                                : kReqAddOrder;
    bool mayTrigger = false;
    if ((HasRight(Right::CrossCheck) && CheckCrossTrade(order)) ||
        !CheckConditionPrices(prompt, order, &mayTrigger) || CheckShortSell(order))
        return TSendResult::Refused;
    // PlanBulkAccounts accepts an empty list, and the loop would then report Sent with nothing
    // sent, so an empty group is refused here.
    if (entries.empty()) {
        prompt.Refuse(BulkText(txt::BulkInvalidAccount));
        return TSendResult::Refused;
    }
    // Every account is checked before the first one goes out, so that a
    // send is never left half done.
    std::vector<TBulkAccount> accounts;
    // order.Qty still holds the entered quantity here; the loop overwrites it for each account.
    if (!PlanBulkAccounts(prompt, entries, order.Qty, accounts))
        return TSendResult::Refused;
    const std::string manualText = code == ocManualTrade ? ManualTradeText(values.shortCode) : std::string();
    while (!accounts.empty()) {
        const size_t pick = static_cast<size_t>(random()) % accounts.size();
        // A copy, because the erase that follows removes the element. That erase is also what
        // makes each account come up once.
        const TBulkAccount account = accounts[pick];
        accounts.erase(accounts.begin() + static_cast<std::ptrdiff_t>(pick));
        // One byte longer than the account field, so a 16-character account still ends in a zero.
        char accountText[17] = {};
        std::memcpy(accountText, account.account, sizeof account.account);
        // Tested for each account, so the callback runs again unless it has set ClientAcc.AccNo.
        // It comes before the confirmation, so a declined account can become the current one.
        if (ClientAcc.AccNo[0] == 0 && switchAccount)
            switchAccount(accountText);
        order.Qty = static_cast<int32_t>(account.qty);
        BulkReference(values.fields.accNo, account.ratio, order.Ref);
        if (!ConfirmRequest(requestType, account.account, order)) {
            ++done.declined;
            continue;
        }
        const int result = code == ocManualTrade
                               ? SendTradeActionReq(requestType, accountText, order, 0, manualText.c_str())
                               : AddReq(requestType, accountText, order, 0, 0, nullptr, 0);
        if (result != 0) {
            WriteLog("Bulk order to %s not queued: %d", accountText, result);
            ++done.failed;
        } else {
            ++done.requested;
        }
    }
    if (outcome)
        *outcome = done;
    // A partial failure counts as Sent: one queued and two failed gives Sent, as does a send whose
    // accounts were all declined. One failed and none queued gives SendFailed. The counts in
    // outcome tell these apart.
    return done.failed > 0 && done.requested == 0 ? TSendResult::SendFailed : TSendResult::Sent;
}
