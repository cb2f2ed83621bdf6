// The margin records the margin-check link fills: one per watched client
// account and one per account executive (AE). The margin lists that keep
// them, with their checks, belong to the dealer modules; the link reaches
// them through TMccHooks.
#pragma once

#include <cstdint>
#include <string>

struct TAccMgnData {
    char AccNo[16];         // 3, the key
    char SystemId[16];      // 523
    char TradeHost[255];    // 505
    double ProjOvnMargin;   // 575 projected overnight margin
    double CurIM;           // 72 current initial margin
    double CurMM;           // 73 current maintenance margin
    double MarginLevel;     // 576
    double Fig577;          // 577
    double LoanRatio;       // 599
    double TotalCash;       // 9
    double CashBalance;     // 559
    double TransAmount;     // 557 transaction amount
    double Fig620;          // 620, the transaction amount when absent
    double MarginableValue; // 558
    double Fig621;          // 621, the marginable value when absent
    double NetAssetValue;   // 236
    double NetEquity;       // 64
    double TotalEquity;     // 65
    double ProfitLoss;      // 11
    double Fee;             // 522
    double MarketValue;     // 560
    double Fig642;          // 642
    double Fig100;          // 100
    double CurrentCall;     // 99
    double ProjOvnCall;     // computed from a full reply (5004)
    double Unpresented;     // 572
    int32_t Num36;
    int32_t Num37;
    int32_t Num38;
    int32_t UpdateTime;   // 67, time_t seconds; 0: no figures yet
    uint16_t TradePort;   // 506
    int8_t TradingPeriod; // 85: 1 overnight, 2 day, 3 break, -1 mixed, -2 unknown, 0 none
    double CreditGranted; // 5
    double MaxMargin;     // 6
    double MaxLoanLimit;  // 569
    double TradingLimit;  // 616
    char AccName[40];     // 4
    char BaseCcy[4];      // 7
    char MarginClass[16]; // 8
    char Text16[16];      // not filled by the link
    char Code97[16];      // 97
    char AENo[16];        // 98
    uint8_t Flag96;       // 96
    int8_t ControlLevel;  // 95: 0 normal .. 4 client only
};

struct TAEMgnData {
    char AENo[16];          // 98, the key
    char Ccy[4];            // 7
    double CurrentCall;     // 99
    double CreditGranted;   // 5
    double MaxMargin;       // 6
    double MaxLoanLimit;    // 569
    double TradingLimit;    // 616
    double NetAssetValue;   // 236
    double ProjOvnMargin;   // 575
    double CurIM;           // 72
    double CurMM;           // 73
    double TotalCash;       // 9
    double CashBalance;     // 559
    double TransAmount;     // 557
    double MarginableValue; // 558
    double NetEquity;       // 64
    double TotalEquity;     // 65
    double ProfitLoss;      // 11
    double Fee;             // 522
    double MarketValue;     // 560
    double Unpresented;     // 572
    int32_t Num36;
    int32_t Num37;
    int32_t Num38;
    int32_t UpdateTime; // 67
};

// A client record's TradingPeriod as the margin grids show it, in the
// program's language: "-" for none, empty for a value the link does not send.
std::string MgnPeriodText(int8_t period);
