/*
 * Moves the client to another trade system when a requested account is found there, and opens the
 * account once logged in. AskSwitch looks the account up or asks for its host; OfferSwitch puts
 * the question to the user, and StartSwitch logs out. OnLogoutDone and OnPollTick then bring the
 * state to ready, Connect starts the new login, OnLoggedIn opens the account and OnAccessResult
 * returns everything to idle. state_ decides which events count: one that does not fit the current
 * state is ignored. The outside work goes through MultiSwitchHooks.
 */
#include "session/Multiswitch.h"

#include <cstdio>
#include <cstring>

#include "core/Commonio.h"
#include "links/Loginstate.h"
#include "session/Loginhooks.h"
#include "session/Loginreq.h"
#include "session/Switchguard.h"

TMultiSwitchHooks MultiSwitchHooks;
TMultiTserverSwitching MultiTserverSwitching;
TMultiClientAcc MultiClientAcc;

namespace {

constexpr const char* kSwitchAskText =
    "Account exists in another system, do you want to switch to another system?";

// Also stops at an embedded zero character, so the result is the same as the C text cut to that
// length.
std::string CutSwitchText(const std::string& text, size_t length)
{
    return text.substr(0, std::min(length, std::strlen(text.c_str())));
}

// "host:port", or the host alone when the port is 0; the host at most 255
// characters, so the text always fits.
std::string SwitchHostText(const std::string& host, uint16_t port)
{
    std::string text = CutSwitchText(host, 255);
    if (port != 0)
        text += ":" + std::to_string(port);
    return text;
}

// Without the hook the answer is no, so no switch takes place.
bool AskSwitchQuestion(const std::string& text)
{
    return MultiSwitchHooks.askYesNo &&
           MultiSwitchHooks.askYesNo(text.c_str(), TMultiTserverSwitching::kCaption);
}

} // namespace

void TMultiTserverSwitching::Reset()
{
    targetHost_.clear();
    userId_.clear();
    account_.clear();
    accountName_.clear();
    targetSystemId_.clear();
    access_ = 0;
    state_ = kSwitchIdle;
}

int32_t TMultiTserverSwitching::OpenHere()
{
    // Set before the request goes out, because OnAccessResult drops a result that arrives in any
    // other state.
    state_ = kSwitchOpening;
    const int32_t result =
        MultiSwitchHooks.accessAccount ? MultiSwitchHooks.accessAccount(account_.c_str(), access_) : -1;
    // Nothing was sent, so no access reply will end the switch.
    if (result != 0)
        Reset();
    return result;
}

// False means there is no other system to go to or the user declined; both callers then open the
// account here. True means the user agreed, though StartSwitch can still hold back.
bool TMultiTserverSwitching::OfferSwitch(const TSwitchTarget& target, bool connectWhenFailed)
{
    if (target.systemId.empty() || target.systemId == LoginSystemId)
        return false;
    char question[256];
    // The precisions bound the text to 136 characters (100 + 2 + 16 + 1 + 16 + 1), well within the
    // buffer.
    std::snprintf(question, sizeof(question), "%.100s (%.16s:%.16s)", kSwitchAskText, target.systemId.c_str(),
                  account_.c_str());
    if (!AskSwitchQuestion(question))
        return false;
    // Copied before the logout begins, because Connect needs the id later for the new login.
    userId_ = CutSwitchText(LoginSession.userId, 16);
    targetHost_ = SwitchHostText(target.host, target.port);
    accountName_ = CutSwitchText(target.name, 40);
    targetSystemId_ = CutSwitchText(target.systemId, 16);
    char notice[256];
    std::snprintf(notice, sizeof(notice), "%.100s %.16s:%.16s[%.40s]", "Switching to",
                  targetSystemId_.c_str(), account_.c_str(), accountName_.c_str());
    QueuePopupMsg(notice, kCaption);
    // After a failed attempt the old session has already been left, so the logout is skipped and
    // the connection is tried directly.
    if (connectWhenFailed && state_ == kSwitchFailed)
        Connect();
    else
        StartSwitch();
    return true;
}

int32_t TMultiTserverSwitching::AskSwitch(const char* account, int32_t access)
{
    const bool hasList = MultiSwitchHooks.hasAccountList && MultiSwitchHooks.hasAccountList();
    // The comparison relies on the order of the state values: those above kSwitchIdle count as
    // busy and refuse a new request, those below it would still accept one.
    if (!hasList || state_ > kSwitchIdle)
        return -1;
    account_ = CutSwitchText(account ? account : "", 16);
    access_ = access;
    TSwitchTarget target;
    const bool found = MultiSwitchHooks.findAccount && MultiSwitchHooks.findAccount(account_.c_str(), target);
    if (found && OfferSwitch(target, true))
        return 0;
    // Only an account missing from the list is asked for; the result then comes through
    // OnHostReply. An account that was found but declined goes on to OpenHere.
    if (!found && hostRequestMode) {
        state_ = kSwitchHostAsked;
        if (MultiSwitchHooks.sendAccountQuery)
            MultiSwitchHooks.sendAccountQuery(account_.c_str());
        return 0;
    }
    return OpenHere();
}

void TMultiTserverSwitching::OnHostReply(const TSwitchTarget& reply, int32_t code)
{
    if (state_ != kSwitchHostAsked)
        return;
    const std::string replied = CutSwitchText(reply.account, 16);
    // Both names are cut to 16 characters, so a longer account still matches its own reply. A
    // mismatch or an error code ends the request without opening anything.
    if (replied != account_ || code != 0) {
        if (replied != account_)
            DebugPrint(
                "Multi-Tserver Switching - host request - account not match! request %.16s, reply %.16s",
                account_.c_str(), replied.c_str());
        Reset();
        CallHook(MultiSwitchHooks.closePopup);
        return;
    }
    if (!OfferSwitch(reply, false))
        OpenHere();
}

void TMultiTserverSwitching::StartSwitch()
{
    // Asked before anything changes, so a refusal leaves the session and, outside a host request,
    // the state as they were.
    if (!SessionEndGuard->SessionMayEnd()) {
        // A switch that cannot go ahead must not leave the handler busy.
        if (state_ == kSwitchHostAsked)
            Reset();
        return;
    }
    if (state_ != kSwitchIdle)
        DebugPrint("Switching to Logout Status (from %d)", state_);
    // Set before the logout hook runs, since OnLogoutDone moves on only from this state, even if
    // it is called from within the hook.
    state_ = kSwitchLoggingOut;
    CallHook(MultiSwitchHooks.userLogoutQuiet);
    DebugPrint("Multi-Tserver Switch System.");
    SwitchMenuRights->Reapply();
}

void TMultiTserverSwitching::Connect()
{
    state_ = kSwitchConnecting;
    if (MultiSwitchHooks.connectTo)
        MultiSwitchHooks.connectTo(targetHost_.c_str(), userId_.c_str());
}

void TMultiTserverSwitching::OnLogoutDone()
{
    // A refused login reaches kSwitchFailed only after its own logout is done; a failed connection
    // goes there at once in OnConnectFailed.
    if (state_ == kSwitchLoggingOut)
        state_ = kSwitchLoggedOut;
    else if (state_ == kSwitchLoginFailed)
        state_ = kSwitchFailed;
}

void TMultiTserverSwitching::OnPollTick()
{
    if (state_ == kSwitchLoggedOut)
        state_ = kSwitchReady;
}

void TMultiTserverSwitching::OnConnectFailed()
{
    if (state_ != kSwitchConnecting)
        return;
    state_ = kSwitchFailed;
    QueuePopupMsg("Connection failed!", kCaption);
}

void TMultiTserverSwitching::OnLoginFailed()
{
    if (state_ != kSwitchConnecting)
        return;
    state_ = kSwitchLoginFailed;
    QueuePopupMsg("User Login failed!", kCaption);
}

void TMultiTserverSwitching::OnLoggedIn()
{
    // A login that did not come from a switch finds another state and opens nothing.
    if (state_ == kSwitchConnecting)
        OpenHere();
}

void TMultiTserverSwitching::OnAccessResult(int32_t code)
{
    if (state_ != kSwitchOpening)
        return;
    // Success and failure both end the switch; only failure tells the user.
    if (code != 0)
        QueuePopupMsg("Account not exists in current system!", kCaption);
    Reset();
    CallHook(MultiSwitchHooks.closePopup);
}

bool TMultiTserverSwitching::GetSwitchInfo(TSwitchInfo& info) const
{
    // The texts are filled even when the result is false, and are empty after a Reset.
    std::memset(&info, 0, sizeof(info));
    std::snprintf(info.systemId, sizeof(info.systemId), "%s", targetSystemId_.c_str());
    std::snprintf(info.account, sizeof(info.account), "%s", account_.c_str());
    std::snprintf(info.accountName, sizeof(info.accountName), "%s", accountName_.c_str());
    return state_ != kSwitchIdle;
}

void TMultiClientAcc::SetAccounts(int32_t count, const char* text)
{
    accounts_.clear();
    const char* next = text ? text : "";
    // Stops at the count, the end of the text or the capacity, whichever comes first. With a count
    // of 3, "A;B" gives two accounts and "A;;B" gives three, the middle one empty.
    for (int32_t i = 0; i < count && *next != '\0' && accounts_.size() < kCapacity; ++i) {
        const char* end = std::strchr(next, ';');
        const size_t length = end ? static_cast<size_t>(end - next) : std::strlen(next);
        accounts_.push_back(std::string(next, std::min<size_t>(length, 99)).substr(0, 16));
        next = end ? end + 1 : next + length;
    }
}

void TMultiClientAcc::FillStrings(std::vector<std::string>& out) const
{
    // Replaces whatever the caller's list held; nothing is appended.
    out = accounts_;
}
