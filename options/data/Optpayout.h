// What the current account's positions in one family of options and futures
// would be worth at expiry over a range of underlying price levels. The
// family is the line of the pay-out list ("payout.csv") that names the
// chosen product's instrument as its first or second code.
//
// Levels and strikes are the products' scaled integer prices; average prices
// and costs are real prices. Each position's term is worked out in money
// (its level distance divided by 10^decimals), so a family priced with
// decimals sums as one priced in whole numbers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One position of the family.
struct TOptPosPayOutData {
    char code[16];       // product code
    char instrument[16]; // the product's instrument code
    int32_t strike;      // scaled as the product's prices
    uint8_t decimals;    // the product's price decimals
    uint8_t type;        // 1 futures, 2 or 5 option
    uint8_t callPut;     // 'C', 'P', anything else for a futures contract
    uint8_t reserved;
    int32_t netQty; // bought positive
    float contractSize;
    float cost;      // net quantity times the average price
    double avgPrice; // real price, kept only for futures
};
static_assert(sizeof(TOptPosPayOutData) == 64);

// One point of the line.
struct TPayOutPoint {
    int32_t level;    // scaled as the strikes
    uint8_t decimals; // the decimals of the last position of the family
    int32_t total;    // money, truncated toward zero
};

constexpr int kPayOutPositionCapacity = 100;
constexpr int kPayOutPointCapacity = 1000;

struct TPayOutFamily {
    std::vector<TOptPosPayOutData> positions;
    int32_t lowStrike = 0;  // 0: unset
    int32_t highStrike = 0; // 0: unset
    int32_t chosenStrike = 0;
};

// The current account's positions of the chosen product's family, from the
// market-data store, the account and the pay-out list. False (and an empty
// family) when the product is not in the store or outside every pay-out line.
bool BuildPayOutFamily(const char* product, TPayOutFamily& family);

enum class TPayOutCheck { Ok, StepNotAboveZero, RangeBelowZero, TooManyLevels };
// A step that is not above 0 would never end the level walk; a negative range
// or one giving more levels than the line holds is refused as well.
TPayOutCheck CheckPayOutRange(int32_t low, int32_t high, int32_t range, int32_t step);
// The message for a refused range; empty for Ok.
std::string PayOutCheckText(TPayOutCheck check);

struct TPayOutLine {
    std::vector<TPayOutPoint> points; // ascending levels
    int32_t lowestTotal = 0;
    int32_t highestTotal = 0;
};

// The level walk from low - range to high + range by step, each level's
// total summed over the family. Nothing when the family is empty or the
// check refuses the range.
TPayOutCheck PayOut(const TPayOutFamily& family, int32_t range, int32_t step, TPayOutLine& line);

// The x of a point: its level as a price, with the decimals kept.
double PayOutPointX(const TPayOutPoint& point);

// "Min PL Val= ..., Max PL Val= ..., Strike= ..., P/L= ..." in "#,##0.00".
std::string PayOutValuesText(double lowest, double highest, double x, double y);
