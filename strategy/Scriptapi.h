// The functions that scripts call: market data, positions and account
// figures, orders, the strategy's trading wishes, chart bars and
// indicators, user-defined signal values, dates and times, the value
// tables and the futures gateway's functions.
//
// A stand-alone script window registers the functions of both modes; a
// strategy's window also those of its strategy, between "GetCtpAccInfo" and
// "ShowDataByNo". Every numeric function answers kScriptNoValue (or its
// double) when it cannot: the functions never raise script errors of their
// own. A strategy window whose strategy number is negative gets nothing
// (Empty) from the strategy functions and from the date and time functions.
//
// While the strategy's back-test or signal replay runs, the functions that
// would reach the market (orders, deletes, the gateway's orders) do nothing
// and answer the no-value, and "StopRunning" ends the replay instead of
// stopping the strategy: a replay of a thousand bars must not send a single
// order.
#pragma once

#include "base/basic/Basic.h"
#include "strategy/Vqmessagedata.h"

#include <cstdint>
#include <string>
#include <vector>

class TStrategyChart;
class TCtpScriptApi;

// What the functions reach outside the strategy engine, given by the window
// that runs the script. Every default answers as if the thing were missing.
class TScriptWindowLink {
  public:
    virtual ~TScriptWindowLink() = default;
    // "StopRunning": a stand-alone window stops its script, a strategy's
    // window its strategy.
    virtual void StopRunning() {}
    // The window's own value table (the functions' global argument 0).
    virtual TMessageList* OwnValues() { return nullptr; }
    // The shared value table of the "Strategy Message" window: only while
    // one is open and a user is logged in; 0 and "" otherwise.
    virtual void ShowSharedValue(int32_t /*no*/, const std::string& /*label*/, const std::string& /*data*/) {}
    virtual double GetSharedValue(int32_t /*no*/) { return 0; }
    virtual std::string GetSharedLabel(int32_t /*no*/) { return {}; }
    // The classic chart bound to the strategy, or null.
    virtual TStrategyChart* FindStrategyChart(int32_t /*no*/) { return nullptr; }
    // The futures gateway's functions, or null while it has none.
    virtual TCtpScriptApi* CtpApi() { return nullptr; }
};

struct TScriptApiMode {
    bool strategy = false;   // a strategy's window, not a stand-alone one
    int32_t strategyNo = -1; // its strategy
};

struct TScriptFunctionInfo {
    const char* name;
    int argCount;
    qm::basic::ResultKind kind;
};
// The functions of the mode in the order they are registered.
std::vector<TScriptFunctionInfo> ScriptApiFunctions(bool strategy);

// Defines the functions of the mode on the engine. The link must outlive
// the engine's use of them.
void RegisterScriptApi(qm::basic::Engine& engine, TScriptWindowLink& link, TScriptApiMode mode);

// The functions of a user-defined signal on the chart bound to the strategy
// number: the chart functions, the signal lines, and the value-table
// functions accepted without effect. A negative number reads no chart.
void RegisterSignalScriptApi(qm::basic::Engine& engine, TScriptWindowLink& link, int32_t strategyNo);
