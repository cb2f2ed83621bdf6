#include "strategy/Risksettings.h"

#include "strategy/Scriptercommonddata.h"

#include <cmath>
#include <cstdlib>

namespace {

// The end bar's text as a number; false for an empty text or "-" alone.
bool ParseEndBar(const std::string& text, int64_t* value)
{
    if (text.empty() || text == "-")
        return false;
    char* end = nullptr;
    *value = std::strtoll(text.c_str(), &end, 10);
    return end != text.c_str() && *end == 0;
}

int32_t Rounded(double value)
{
    return static_cast<int32_t>(std::lround(value));
}

} // namespace

std::string CheckRiskSettings(const TRiskSettings& s)
{
    if (s.prodCode.empty())
        return "Please input the product code!";
    if (s.posLimit <= 0)
        return "Please input the order quantity!";
    if (s.maxSize != 0 && s.minSize >= s.maxSize)
        return "The max per trade size should be larger than min per trade size!";
    if (s.runType < 0)
        return "Please select a strategy running mode!";
    if (s.runType == 1 && s.runInterval < 1)
        return "Please input the run time interval!";
    if (!s.backtesting)
        return {};
    int64_t endBar = 0;
    if (!ParseEndBar(s.endBar, &endBar))
        return "The EndBar value is wrong!";
    if (endBar >= 0 && endBar <= s.startBar)
        return "The StartBar must be less than the EndBar!";
    if (endBar < -1)
        return "The EndBar cannot be less than -1!";
    if (s.orderAction < 0)
        return "Please select the order action!";
    return {};
}

void ReadRiskSettings(const TScriptOrder& r, bool syncPreference, TRiskSettings& s)
{
    s.posLimit = r.PosLimit;
    s.maxSize = r.MaxSize;
    s.minSize = r.MinSize;
    s.perTradeStopLoss = Rounded(r.PerTradeStopLoss);
    s.perDayStopLoss = Rounded(r.PerDayStopLoss);
    s.perTradeStopProfit = Rounded(r.PerTradeStopProfit);
    s.perDayStopProfit = Rounded(r.PerDayStopProfit);
    if (!syncPreference)
        s.posSync = r.PosSync != 0;
    s.startBar = r.StartBar;
    s.endBar = std::to_string(r.EndBar);
    s.orderAction = r.DoAction <= 0 ? 0 : r.DoAction - 1;
}

namespace {

void CopyInto(const TRiskSettings& s, bool syncPreference, TScriptOrder& r)
{
    int64_t endBar = -1;
    if (!ParseEndBar(s.endBar, &endBar) || endBar < -1 || endBar > INT32_MAX)
        endBar = -1;
    r.PosLimit = s.posLimit;
    r.MaxSize = s.maxSize;
    r.MinSize = s.minSize;
    r.PerTradeStopLoss = s.perTradeStopLoss;
    r.PerTradeStopProfit = s.perTradeStopProfit;
    r.PerDayStopLoss = s.perDayStopLoss;
    r.PerDayStopProfit = s.perDayStopProfit;
    r.PosSync = (syncPreference || s.posSync) ? 1 : 0;
    r.StartBar = s.startBar;
    r.EndBar = static_cast<int32_t>(endBar);
    r.DoAction = static_cast<uint8_t>(s.orderAction + 1);
    r.Busy = 0;
    r.Action = 0;
    r.Running = 0;
    r.HasOrder = 0;
    r.TradeSize = 0;
    r.Backtesting = 0;
    r.Replaying = 0;
    r.BtPendingAction = 0;
}

} // namespace

void StoreRiskSettings(const TRiskSettings& s, int32_t strategyNo, bool syncPreference)
{
    if (!ScriptOrderList)
        return;
    if (TScriptOrder* existing = FindScriptOrder(strategyNo)) {
        CopyInto(s, syncPreference, *existing);
        ScriptOrderList->MarkUpdatedByKey(&strategyNo);
        return;
    }
    TScriptOrder record = MakeScriptOrder(strategyNo, s.prodCode.c_str());
    CopyInto(s, syncPreference, record);
    ScriptOrderList->AddRecord(record);
}
