#include "session/Sessionreset.h"

#include <algorithm>
#include <cstring>

#include "core/Commondata.h"
#include "core/Commonio.h"
#include "core/Options.h"
#include "links/Clicall.h"
#include "links/Clientacc.h"
#include "links/Loginstate.h"
#include "session/Loginhooks.h"
#include "session/Loginreply.h"
#include "session/Loginreq.h"
#include "session/Loginsettings.h"

namespace qm::testing {

void ResetSession()
{
    ResetOptions();
    UserRights.Clear();
    UserLoginStatus = kUserIdle;
    AccLoginStatus = kAccReleased;
    AccessedAsAE = false;
    std::fill(std::begin(LinkLoginStatus), std::end(LinkLoginStatus), kLinkIdle);
    LoginRequest = kLoginRequestNone;
    SwitchSystemState = 0;
    LoginSystemId[0] = '\0';
    LoginSettings = TLoginSettings();
    LoginSession = TLoginSession();
    LoginLinkHooks = {};
    LoginMainHooks = {};
    LoginAccountHooks = {};
    LoginModuleHooks = {};
    LinkSetHooks = TLinkSetHooks();
    LoginStatusSink = nullptr;
    AccountLoaded = false;
    ClientAcc.FreeLists();
    std::memset(ClientAcc.AccNo, 0, sizeof ClientAcc.AccNo);
    SetLogUserTag("", "");
}

} // namespace qm::testing
