// The position and profit of one product in the current account, as the
// strategies trade on it: the position worked out from the brought-forward
// quantity and the day's done trades, whether it agrees with the account's
// position record, and the day's and the open position's P/L with the open
// position's average price. The account, trading and chart windows use the
// same figures.
#pragma once

#include <cstdint>

// The failure value of every script-facing number.
constexpr int32_t kScriptNoValue = -999999999;
constexpr double kScriptNoValueDouble = -999999999.0;

// The signed brought-forward quantity plus the running position of the
// newest done trade of the product; kScriptNoValue without the position or
// the done-trade list.
int32_t GetScriptPosition(const char* prodCode);
// The script position agrees with the account's signed net position.
bool IsPositionInSync(const char* prodCode);
// 'B', 'S', or 0 without a position record; `net` the signed net quantity.
char GetStrategyNetPosition(const char* prodCode, int64_t* net);

// The day's P/L of the product (money), the P/L of the open position against
// the trades that opened it, the signed net quantity and the open position's
// average price. All 0 when a list, the product, the account or the position
// record is missing; all the no-value value while the position is out of sync.
void GetPosProfitInfo(const char* prodCode, double* grossPL, double* openPL, int32_t* netQty,
                      double* avgPrice);
