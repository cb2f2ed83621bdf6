#include "shell/Install.h"

#include <curl/curl.h>

#include "core/Httport.h"
#include "core/Loopsteps.h"
#include "core/Newestlistener.h"
#include "links/Clicall.h"
#include "links/Tcclink.h"
#include "orders/Ordercells.h"
#include "platform/tunnel/Httunnel.h"
#include "session/Loginhooks.h"
#include "session/Navpage.h"
#include "session/Servernav.h"
#include "shell/Datachg.h"
#include "shell/Mainloop.h"
#include "shell/Tradeservices.h"
#include "shell/Webdesktop.h"

namespace {

// The trade services' handlers on a newly attached trade link.
qm::Seam<qm::NewestListener<TTccLink&>> TradeServicesAttach{"TradeServicesAttach"};

} // namespace

void InstallShell(qm::Installation& program)
{
    // The login binds the library when a proxy tunnel is asked for.
    HttportProvide(qm::tunnel::Exports());
    using namespace qm::loop;
    AddInitStep(program, "HttpGlobalInit", {}, [] { (void)curl_global_init(CURL_GLOBAL_ALL); });
    AddFreeStep(program, "HttpGlobalCleanup", {.follows = {"ClearStoredPassword"}}, curl_global_cleanup);
    AddPollStep(program, kDataChgStep, {.follows = {"LogData"}}, PollDataChg);
    InstallDataChgSteps(program);
    AddDataChgModuleStep(program, "PollServerNavigation", {}, [] {
        PollNavPageLoader();
        PollServerNavigation();
        PollWebDesktop();
    });
    ConnectNewest(
        program, LinkSetHooks.attachTradeLink, TradeServicesAttach,
        [](TTccLink& link) { AttachTradeServices(link.Data()); }, TLinkSetHooks::kRankTradeServices);
    InstallOrderAccessFlag(program);
}

void InstallOrderAccessFlag(qm::Installation& program)
{
    program.Connect(
        LoginAccountHooks.loadAccount,
        [](const char*, uint16_t, uint16_t, uint16_t, uint8_t flag, int32_t) {
            // An own account (flag 0) lifts the refusals of an earlier net-basis access.
            OrderListState.accountAccessFlag = flag;
        },
        TLoginAccountHooks::kRankAccessFlag);
}
