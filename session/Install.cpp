#include "session/Install.h"

#include "core/Brokerlist.h"
#include "core/Loopslots.h"
#include "session/Clouddownload.h"
#include "session/Cloudstate.h"
#include "session/Dealerlogin.h"
#include "session/Linkcheck.h"
#include "session/Loginreq.h"
#include "session/Pricelogin.h"

void InstallSession()
{
    InstallLoginReq();
    SetBrokerListDecoder(DecodeCacheText);
    CloudHooks.tradeChartLink = [] {
        return LoginSession.chartLinkReceived ? std::string(LoginSession.chartHost) : std::string();
    };
    InstallPriceLogin();
    InstallDealerLogin();
    InstallLinkCheck();
    SetFreeStep(fsClearStoredPassword, WipeStoredPassword);
}
