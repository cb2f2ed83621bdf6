/*
 * Puts the global login state back to its starting values so that one test cannot influence the
 * next: options, rights, user, account and link states, login settings and session, and the loaded
 * client account. It also empties the hook tables and the status sink, so callbacks set by an
 * earlier test are no longer called.
 */
#include "session/Sessionreset.h"

#include <algorithm>
#include <cstring>

#include "core/Commondata.h"
#include "core/Commonio.h"
#include "core/Options.h"
#include "links/Clicall.h"
#include "links/Clientacc.h"
#include "links/Loginstate.h"
#include "links/Tccdata.h"
#include "session/Loginhooks.h"
#include "session/Loginreply.h"
#include "session/Loginreq.h"
#include "session/Loginsettings.h"

namespace qm::testing {

void ResetSession()
{
    ResetOptions();
    UserRights.Clear();
    UserLoginStatus = UserStatus::Idle;
    AccLoginStatus = AccStatus::Released;
    AccessedAsAE = false;
    TradeConfirmationFlag = false;
    TradeConfirmationFlag2 = false;
    std::fill(std::begin(LinkLoginStatus), std::end(LinkLoginStatus), LinkStatus::Idle);
    LoginRequest = kLoginRequestNone;
    SwitchSystemState = SwitchState::None;
    // Ending the text at its first character is enough to make it read as empty; the bytes behind
    // it stay.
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
