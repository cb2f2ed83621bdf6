// The outside chart program's feed, switched on for a product from the price
// windows' popup ("ZADoriz Uvoro" through the dialog host): the program is
// started and fed that product's prices. Answered by the chart windows.
#pragma once

#include "base/seam/Seam.h"

namespace qm::wm {

class TChartProgramHost {
  public:
    virtual ~TChartProgramHost() = default;
    virtual void Start(const char* /*product*/) {}
};
inline qm::Seam<TChartProgramHost> ChartProgramStarter{"ChartProgramStarter"};

} // namespace qm::wm
