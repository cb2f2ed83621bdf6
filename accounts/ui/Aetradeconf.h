// The AE trade confirmation window is reached through this hook: the trade
// blotter shows a trade in it, the trade log's Status column marks a trade as
// confirmed there. Unset, nothing opens.
#pragma once

#include <functional>

struct TTradeLogData;

// `mark` is set when the trade is to be marked as confirmed, not only shown.
using AETradeConfOpener = std::function<void(const TTradeLogData& trade, bool mark)>;

AETradeConfOpener& AETradeConfHook();
