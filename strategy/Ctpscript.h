// The futures gateway's functions that the script functions pass through.
// Until the gateway plugs in its own, every function answers the scripts'
// no-value: the session does not run.
#pragma once

#include "base/seam/Seam.h"
#include "strategy/Strategypos.h"

#include <cstdint>
#include <string>

class TCtpScriptApi {
  public:
    virtual ~TCtpScriptApi() = default;
    // "B1".."B5", "A1".."A5", "L1", "PS", "Op", "Hi", "Lo", "Cl", "BQ1".."BQ5", "AQ1".."AQ5", "LQ1".
    virtual double GetCtpPrice(const std::string& /*code*/, const std::string& /*field*/)
    {
        return kScriptNoValueDouble;
    }
    // Side '0', '1' or '2'; "QTY", "AVG", "GPL", "OPL", "CPL".
    virtual double GetCtpPosInfo(const std::string& /*code*/, char /*side*/, const std::string& /*field*/)
    {
        return kScriptNoValueDouble;
    }
    // "PBL", "BAL", "AVL", "MGN", "CPL", "OPL", "CSN", "FCH".
    virtual double GetCtpAccInfo(const std::string& /*field*/) { return kScriptNoValueDouble; }
    // Side '0' buy, '1' sell.
    virtual int32_t AddCtpOrder(const std::string& /*code*/, double /*price*/, int32_t /*qty*/, char /*side*/,
                                const std::string& /*ref*/, int32_t /*openClose*/)
    {
        return kScriptNoValue;
    }
    virtual int32_t DeleteCtpOrderByNo(int32_t /*orderNo*/) { return kScriptNoValue; }
    virtual int32_t DeleteCtpOrderByRef(const std::string& /*ref*/) { return kScriptNoValue; }
    virtual int32_t DeleteAllCtpOrder() { return kScriptNoValue; }
};

// The gateway's functions, installed by the futures gateway.
inline qm::Seam<TCtpScriptApi> CtpScriptApi{"CtpScriptApi"};
