/*
 * Gives a script window's runner access to program-wide functions: shared values and strategy
 * charts through free functions, trading calls through the global CtpScriptApi. Both classes pass
 * arguments and results on unchanged, except that a failed label lookup becomes an empty string.
 */
#include "strategy/ui/Scriptlink.h"

#include "shell/ui/Fanout.h"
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
    // Zero means the label was found; any other result gives an empty string.
    return GetScriptLabel(no, label) == 0 ? label : std::string();
}

TStrategyChart* TProgramScriptLink::FindStrategyChart(int32_t no)
{
    // The leading :: is essential: without it the name would resolve to this method, which would
    // call itself without end.
    return ::FindStrategyChart(no);
}

TCtpScriptApi* TProgramScriptLink::CtpApi()
{
    // Points to a member, so it is valid only as long as this link object.
    return &ctp_;
}

double TCtpScriptForward::GetCtpPrice(const std::string& code, const std::string& field)
{
    return CtpScriptApi->GetCtpPrice(code, field);
}

double TCtpScriptForward::GetCtpPosInfo(const std::string& code, char side, const std::string& field)
{
    return CtpScriptApi->GetCtpPosInfo(code, side, field);
}

double TCtpScriptForward::GetCtpAccInfo(const std::string& field)
{
    return CtpScriptApi->GetCtpAccInfo(field);
}

int32_t TCtpScriptForward::AddCtpOrder(const std::string& code, double price, int32_t qty, char side,
                                       const std::string& ref, int32_t openClose)
{
    return CtpScriptApi->AddCtpOrder(code, price, qty, side, ref, openClose);
}

int32_t TCtpScriptForward::DeleteCtpOrderByNo(int32_t orderNo)
{
    return CtpScriptApi->DeleteCtpOrderByNo(orderNo);
}

int32_t TCtpScriptForward::DeleteCtpOrderByRef(const std::string& ref)
{
    return CtpScriptApi->DeleteCtpOrderByRef(ref);
}

int32_t TCtpScriptForward::DeleteAllCtpOrder()
{
    return CtpScriptApi->DeleteAllCtpOrder();
}
