/*
 * Gives the chart engine its data address and user id from the login session, and a notice filter
 * that remembers failed products. The session is read at each call, so values from a later login
 * are used without registering again.
 */
#include "charts/Install.h"

#include <cstring>
#include <set>
#include <string>

#include "charts/Chartport.h"
#include "session/Loginreq.h"

namespace {

class TLoginChartLink final : public TChartLinkHost {
  public:
    std::string ChartDataUrl() override
    {
        if (!LoginSession.chartLinkReceived)
            return {};
        return std::string(LoginSession.chartHost,
                           strnlen(LoginSession.chartHost, sizeof LoginSession.chartHost));
    }
    std::string UserId() override
    {
        return std::string(LoginSession.userId, strnlen(LoginSession.userId, sizeof LoginSession.userId));
    }
};

// The products whose failed load was told since a chart last asked for them.
class TChartFailuresTold final : public TChartFailureNotices {
  public:
    void Asked(const std::string& code) override { told_.erase(code); }
    // Insert reports true only for a new code, so repeated failures stay quiet until Asked erases
    // it.
    bool Tell(const std::string& code) override { return told_.insert(code).second; }

  private:
    std::set<std::string> told_;
};

} // namespace

void InstallCharts(qm::Installation& program)
{
    program.Install<TLoginChartLink>(ChartLinkHost);
    program.Install<TChartFailuresTold>(ChartFailureNotices);
}
