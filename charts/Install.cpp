#include "charts/Install.h"

#include <cstring>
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

} // namespace

void InstallCharts(qm::Installation& program)
{
    program.Install<TLoginChartLink>(ChartLinkHost);
}
