// A strategy's trading, risk and back-test settings as the risk settings
// dialog edits them: the checks of its Confirm, in their order, and the
// storing into the strategy's record. No Qt.
#pragma once

#include <cstdint>
#include <string>

struct TScriptOrder;

struct TRiskSettings {
    std::string prodCode;
    int32_t posLimit = 1; // "Per Trade Default Size"
    int32_t maxSize = 0;
    int32_t minSize = 0;
    int32_t perTradeStopLoss = 0;
    int32_t perDayStopLoss = 0;
    int32_t perTradeStopProfit = 0;
    int32_t perDayStopProfit = 0;
    int32_t runType = -1;    // the run condition's index; -1 when none is selected
    int32_t runInterval = 0; // tenths of a second, for the timer
    bool posSync = true;
    bool backtesting = false; // the back-test tab is shown
    int32_t startBar = 0;
    std::string endBar = "-1";
    int32_t orderAction = 0; // index; -1 when none is selected
};

// The text of the first check that fails, or "" when all pass.
std::string CheckRiskSettings(const TRiskSettings& settings);

// The dialog's values from the strategy's record (when it has one).
void ReadRiskSettings(const TScriptOrder& record, bool syncPreference, TRiskSettings& settings);

// Stores checked settings into the strategy's record, creating it when
// there is none; the position-sync flag is set while the preference is on.
void StoreRiskSettings(const TRiskSettings& settings, int32_t strategyNo, bool syncPreference);
