#include "session/Install.h"

#include "core/Brokerlist.h"
#include "core/Loopslots.h"
#include "session/Clouddownload.h"
#include "session/Cloudstate.h"
#include "session/Dealerlogin.h"
#include "session/Linkcheck.h"
#include "session/Loginhooks.h"
#include "session/Loginreq.h"
#include "session/Navpage.h"
#include "session/Pricelogin.h"
#include "session/Servernav.h"

namespace {

void InstallServerNavigation()
{
    SetInitStep(isInitServerNavigation, [] {
        InitServerNavigation();
        NavPageSource.word = ReadNavigationWord();
        return 0;
    });
    SetFreeStep(fsFreeServerNavigation, [] {
        FreeServerNavigation();
        FreeNavPageLoader();
    });
    InstallNavPageLoader();
    ServerNavHooks.requestLinkAddress = RequestLinkAddress;
    LoginMainHooks.startServerNavigation = [] {
        StartServerNavigation();
        StartManualNavList();
    };
}

} // namespace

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
    InstallServerNavigation();
}
