#include "services/Install.h"

#include <cstdint>

#include "services/Weblinks.h"
#include "services/Websession.h"
#include "session/Cloudstate.h"
#include "session/Navpage.h"
#include "session/Servernav.h"

void InstallServices(qm::Installation& program)
{
    InstallWebQuerySession(program);
    CloudHooks.accountAeId = CurrentAccountAeId;
    NavPageSource.pageLink = [](int index) { return WebLink(kWebNavigationPage1 + index); };
    WebLinkHooks().navigationPageReceived = [] { return ServerNav.linkKnown[0] || ServerNav.linkKnown[1]; };
    WebLinkHooks().setNavigationState = [](int32_t) { NavWebLinksComplete(true); };
}
