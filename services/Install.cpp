#include "services/Install.h"

#include <cstdint>
#include <string>

#include "core/Loopsteps.h"
#include "core/Rights.h"
#include "services/Businessdate.h"
#include "services/Shareddlgs.h"
#include "services/Weblinks.h"
#include "services/Websession.h"
#include "session/Cloudstate.h"
#include "session/Linkcheck.h"
#include "session/Navpage.h"
#include "session/Servernav.h"
#include "session/Speedtest.h"

namespace {

// The trade server's web categories and the cloud profile client: the
// profile's product information page holds category 4, the server's trade
// web page (category 3) is taken while the profile gave none, and the
// server's trade web and public-data (catalogue service, category 29) links
// stand in for missing profile links. Probe links start their probe.
void InstallCloudWebLinks()
{
    WebLinkHooks().linkLocked = [] { return !CloudState.prodInfoLink.empty(); };
    WebLinkHooks().profileLinks = [] { return CloudState.tradeWebLinksWanted; };
    WebLinkHooks().speedProbeLink = [](int32_t probe) {
        if (SpeedTest* client = CloudClient())
            client->ProbeLinkArrived(probe);
    };
    CloudHooks.tradeWebLink = [] { return SessionWebCategory3Text; };
    CloudHooks.tradeRestLink = [] { return std::string(WebCategory29Text); };
}

} // namespace

void InstallServices(qm::Installation& program)
{
    InstallWebQuerySession(program);
    CloudHooks.accountAeId = CurrentAccountAeId;
    NavPageSource.pageLink = [](int index) { return WebLink(kWebNavigationPage1 + index); };
    WebLinkHooks().navigationPageReceived = [] { return ServerNav.linkKnown[0] || ServerNav.linkKnown[1]; };
    WebLinkHooks().setNavigationState = [](int32_t) { NavWebLinksComplete(true); };
    InstallCloudWebLinks();
    qm::loop::AddInitStep(program, "SeedWebLinks",
                          {.follows = {"ReadGeneralSettings"}, .precedes = {"CliCallInit"}},
                          SeedWebLinksFromSettings);
    // The password-change prompt waits for the business date of a login
    // whose rights ask for it.
    LinkCheckHooks.businessDatePending = [] { return HasRight(Right::BusinessDate) && BusinessDate == 0; };
    // A restored desktop that held the futures login box opens it once a user is logged in.
    LinkCheckHooks.showCtpLoginBoxWhenDue = qm::wm::ShowCtpLoginFromDesktop;
}
