#include "strategy/ui/Scriptlink.h"

#include "shell/ui/Fanout.h"
#include "strategy/Ctpscript.h"
#include "strategy/Strategybacktest.h"

void TProgramScriptLink::ShowSharedValue(int32_t no, const std::string& label, const std::string& data)
{
    ShowScriptValue(no, label.c_str(), data.c_str());
}

double TProgramScriptLink::GetSharedValue(int32_t no)
{
    return GetScriptValue(no);
}

std::string TProgramScriptLink::GetSharedLabel(int32_t no)
{
    std::string label;
    return GetScriptLabel(no, label) == 0 ? label : std::string();
}

TStrategyChart* TProgramScriptLink::FindStrategyChart(int32_t no)
{
    return ::FindStrategyChart(no);
}

TCtpScriptApi* TProgramScriptLink::CtpApi()
{
    return &*CtpScriptApi;
}
