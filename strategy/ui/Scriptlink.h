// The link of a script window inside the program: the shared values go
// through the window manager's forwards to the first open "Strategy
// Message" window, only while a user is logged in; the futures gateway's
// functions are the ones it installed. The script windows build on it.
#pragma once

#include "strategy/Scriptapi.h"

class TProgramScriptLink : public TScriptWindowLink {
  public:
    void ShowSharedValue(int32_t no, const std::string& label, const std::string& data) override;
    double GetSharedValue(int32_t no) override;
    std::string GetSharedLabel(int32_t no) override;
    // The classic chart window bound to the strategy.
    TStrategyChart* FindStrategyChart(int32_t no) override;
    TCtpScriptApi* CtpApi() override;
};
