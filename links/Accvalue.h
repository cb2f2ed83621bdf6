// The money figures of an account: cash in the base currency, the P/L of its
// futures and options, the value of its securities and options, margins,
// buying power and the margin call; and the position P/L functions the
// position, book and chart windows use.
//
// Money figures are doubles in the account's base currency. A figure that
// cannot be computed holds the no-value mark, and every figure computed from
// a marked one is the mark too (`NoValueOr`).
#pragma once

#include "links/Clientacc.h"
#include "links/Tccdata.h"

#include <cstdint>
#include <initializer_list>

struct TProduct;

constexpr double kNoValue = -9999999999.0;

// True for the mark, its negation (a marked figure subtracted) and NaN;
// compared for equality, never as a range.
bool IsNoValue(double value);
// `result` unless one of the figures it was computed from is the mark.
double NoValueOr(std::initializer_list<double> inputs, double result);

struct TAccSummary {
    double Cash;
    double TransactionAmount;
    double LockupAmount;
    double MarginableValue;
    double DerivativesPL;
    double MarginPL;
    double CreditGranted;
    double MaxMargin;
    double ProjectedOvnMargin;
    double InitialMargin;
    double MaintenanceMargin;
    double TotalFee;
    double TotalCash;
    double EquityBeforePL;
    double Equity;
    double SecuritiesValue;
    double OptionValue;
    double Premium;
    double NAV;
    double BuyingPower;
    double MarginCall;
    int8_t MarginPeriod;
    uint8_t ValueMissing; // a price or rate was missing in the securities valuation: "(*)"
};
static_assert(sizeof(TAccSummary) == 21 * sizeof(double) + 8);

// The buying power the scripts and the Trader API report: the summary's, or
// with the option-value view (right 115.7) the cash less the option value,
// plus the credit, less the initial margin net of the premium.
double ReportedBuyingPower(const TAccSummary& summary);

// The margin figures of the current account, as the trade server last pushed
// them; zeroed when the current account is cleared.
extern TAccMarginData AccMargin;
void SetAccMargin(const TAccMarginData& margin);
void ClearAccMargin();

// The index of each figure in TAccMarginData::Values.
enum TMarginFigure : int {
    kMarginProjectedOvn, // 575
    kMarginInitial,      // 72
    kMarginMaintenance,  // 73
    kMarginTrans557,     // 557
    kMarginTrans622,     // 622
    kMarginLockup623,    // 623
    kMarginMarginable,   // 558
    kMarginBuyingLimit,  // 618
    kMarginTotalFee,     // 522
};

// Position P/L in price units of the position's decimals. `cost` is the
// position's amount; `price` 0 with a quantity means no price (P/L 0). A
// side other than 'B' or 'S' leaves the output as it was.
void CalcPL(int32_t productDecimals, int32_t positionDecimals, char side, int64_t qty, int64_t cost,
            int32_t price, int64_t* pl);
void CalcPLDouble(int32_t productDecimals, int32_t positionDecimals, char side, int64_t qty, double cost,
                  int32_t price, double* pl);
void CalcPLAtPrice(int32_t productDecimals, int32_t positionDecimals, char side, int64_t qty,
                   int64_t referencePrice, int32_t price, int64_t* pl);
// At the product's default price for the side (`givenPrice` first when not
// 0): 0; -1 with price and P/L 0 when there is none.
int GetProductPL(const TProduct& product, int32_t positionDecimals, int32_t givenPrice, char side,
                 int64_t qty, int64_t cost, int32_t* price, int64_t* pl);
int GetProductPLDouble(const TProduct& product, int32_t positionDecimals, int32_t givenPrice, char side,
                       int64_t qty, double cost, int32_t* price, double* pl);
int GetPositionPL(const TProduct& product, int32_t positionDecimals, char side, int64_t qty, int64_t cost,
                  int32_t* price, int64_t* pl);
int GetPosRecordPL(const TProduct& product, const TAccPos& position, char side, int64_t qty, int64_t cost,
                   int32_t* price, int64_t* pl);
int GetPosRecordPLDouble(const TProduct& product, const TAccPos& position, char side, int64_t qty,
                         double cost, int32_t* price, double* pl);
