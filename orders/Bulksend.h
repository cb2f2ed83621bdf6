// The send of the bulk order window: one order checked and built once from
// the window's fields, then sent once for every account of a group, in a
// random order, each account's quantity the entered quantity times its
// volume ratio and its reference naming the group and the ratio.
#pragma once

#include "orders/Orderbuild.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Values 0 to 32767; the order of the accounts of a send follows it.
using TBulkRandom = std::function<int32_t()>;
// Seeded from the clock once, when made.
TBulkRandom ClockSeededBulkRandom();

// One account of a send, parsed before anything goes out.
struct TBulkAccount {
    char account[16];
    int64_t ratio;
    int64_t qty;
};

// Every "account,ratio" entry of the group: false (the user told with
// "Invalid Vol Ratio" or "Invalid quantity!") when a ratio is no quantity,
// or a ratio or its quantity lies outside 1 to 999999999.
bool PlanBulkAccounts(const TCheckPrompt& prompt, const std::vector<std::string>& entries, int64_t baseQty,
                      std::vector<TBulkAccount>& accounts);
// "@BULK-<group>-<ratio>", cut to the 16 characters of an order reference
// (zero-padded, not terminated when full).
void BulkReference(const std::string& group, int64_t ratio, char (&ref)[16]);

struct TBulkSend {
    int32_t requested = 0; // requests handed to the queue or the trade link
    int32_t declined = 0;  // accounts whose confirmation the user declined
    int32_t failed = 0;    // requests the queue or the link refused (logged)
};

// The whole send of one side. `values.fields.accNo` is the group's name and
// `entries` its accounts as "account,ratio"; `switchAccount` makes the
// first account current when none is. Refused (the user told) when a check
// fails; nothing goes out then.
TSendResult SendBulkOrder(const TCheckPrompt& prompt, const TConditionTable& table,
                          const TOrderEntryValues& values, char side, const std::vector<std::string>& entries,
                          const TBulkRandom& random, const std::function<void(const char*)>& switchAccount,
                          TBulkSend* outcome = nullptr);
