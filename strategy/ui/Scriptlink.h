// The link of a script window inside the program: the shared values go
// through the window manager's forwards to the first open "Strategy
// Message" window, only while a user is logged in; the futures gateway's
// functions are the ones it installed. The script windows build on it.
#pragma once

#include "strategy/Ctpscript.h"
#include "strategy/Scriptapi.h"

// The futures gateway's functions as the scripts call them: each call goes
// through the gateway's seam, so the gateway may go while a script runs.
class TCtpScriptForward final : public TCtpScriptApi {
  public:
    double GetCtpPrice(const std::string& code, const std::string& field) override;
    double GetCtpPosInfo(const std::string& code, char side, const std::string& field) override;
    double GetCtpAccInfo(const std::string& field) override;
    int32_t AddCtpOrder(const std::string& code, double price, int32_t qty, char side, const std::string& ref,
                        int32_t openClose) override;
    int32_t DeleteCtpOrderByNo(int32_t orderNo) override;
    int32_t DeleteCtpOrderByRef(const std::string& ref) override;
    int32_t DeleteAllCtpOrder() override;
};

class TProgramScriptLink : public TScriptWindowLink {
  public:
    void ShowSharedValue(int32_t no, const std::string& label, const std::string& data) override;
    double GetSharedValue(int32_t no) override;
    std::string GetSharedLabel(int32_t no) override;
    // The classic chart window bound to the strategy.
    TStrategyChart* FindStrategyChart(int32_t no) override;
    TCtpScriptApi* CtpApi() override;

  private:
    TCtpScriptForward ctp_;
};
