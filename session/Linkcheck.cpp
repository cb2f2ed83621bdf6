#include "session/Linkcheck.h"

#include <cstdio>
#include <cstring>

#include "core/Clock.h"
#include "core/Commondata.h"
#include "core/Commonio.h"
#include "core/Langtext.h"
#include "core/Modalcheck.h"
#include "core/Options.h"
#include "core/Rights.h"
#include "core/Textids.h"
#include "links/Clicall.h"
#include "links/Loginstate.h"
#include "links/Tcclink.h"
#include "session/Loginhooks.h"
#include "session/Loginreply.h"
#include "session/Loginreq.h"

TLinkCheckHooks LinkCheckHooks;
TCasSystemList CasSystems;

namespace {

// "<Link> Link Broken, Please Re-login!" by TLinkKind.
constexpr TextId kTextLinkBroken[kLinkKindCount] = {txt::PriceLinkBroken, txt::LongPriceLinkBroken,
                                                    txt::InfoLinkBroken, txt::MarginCheckLinkBroken,
                                                    txt::TradeBlotterLinkBroken};

constexpr int32_t kReloginDue = 3;
constexpr int32_t kReloginRunning = 4;
constexpr const char* kMismatch = "####";

bool HookTrue(const std::function<bool()>& hook)
{
    return hook && hook();
}

bool LoginDialogVisible()
{
    return HookTrue(LinkCheckHooks.isLoginDialogVisible);
}

// The pop-up and the status line say the same.
void TellUser(TextId textId, TextId captionId)
{
    QueuePopupMsg(GetLangText(textId), GetLangText(captionId));
    ShowStatusTextOf(textId);
}

int32_t HostCount(const TLinkHosts& hosts)
{
    return hosts.list ? static_cast<int32_t>(hosts.list->size()) : 0;
}

// The next host with wrap; true when it is not where the round began.
bool StepToNextHost(TLinkHosts& hosts)
{
    const int32_t count = HostCount(hosts);
    hosts.hostIndex = count > 0 && hosts.hostIndex + 1 < count ? hosts.hostIndex + 1 : 0;
    if (hosts.roundStart < 0) {
        // A round that began before the first host (a language change)
        // begins at the first host: the index could never come back to -1,
        // and hosts that all refuse would be tried on every poll forever.
        hosts.roundStart = hosts.hostIndex;
        return true;
    }
    return hosts.hostIndex != hosts.roundStart;
}

void RoundEnded(TLinkHosts& hosts)
{
    LoginSession.reloginMode = kReloginDue;
    hosts.reloginMark = kReloginRoundEnded;
}

void MoveTradeLink()
{
    TLinkHosts& hosts = TradeHosts;
    if (hosts.reloginMark != kReloginBroken || !TccLink || !TccLink->IsClosed())
        return;
    // The session is gone: the title and menus say so.
    CallHook(LoginMainHooks.refreshTitleAndEntries);
    if (StepToNextHost(hosts)) {
        if (!LoginDialogVisible())
            TellUser(txt::TradeLinkBrokenNextHost, txt::ReLogin);
        Connect2();
        hosts.reloginMark = kReloginIssued;
    } else if (MachineOptions.AutoRelogin) {
        RoundEnded(hosts);
    } else {
        TellUser(txt::TradeLinkBroken, txt::Disconnect);
        hosts.reloginMark = kReloginNone;
    }
}

// The relogin's poll step with what it keeps from one check to the next.
class TReloginCheck {
  public:
    void Check();

  private:
    void RetryEndedRound(int kind);
    void MoveOtherLink(int kind);
    void BringUpLinksOfTheLastSession();

    // When the round of each link other than the trade link ended (program
    // clock, ms).
    int64_t roundEndedMs_[kLinkKindCount] = {};
    // The user state at the last check, and the price-side links that were
    // still logging out of an earlier session when the user logged in again.
    UserStatus lastUserStatus_ = UserStatus::Idle;
    bool lateFromLastSession_[kLinkKindCount] = {};
};

// A link whose round ended while the user stays logged in: the relogin
// waits for a lost trade session, which may never come, so the link tries
// its hosts again once every relogin interval instead of staying down.
void TReloginCheck::RetryEndedRound(int kind)
{
    TLinkHosts& hosts = OtherHosts[kind];
    if (hosts.reloginMark != kReloginRoundEnded || UserLoginStatus != UserStatus::LoggedIn ||
        !LinkSlots[kind] || !LinkSlots[kind]->IsClosed())
        return;
    if (qm::NowMilliseconds() - roundEndedMs_[kind] < int64_t{WindowOptions.ReloginIntv} * 1000)
        return;
    RequestLinkAddress(kLinkTable[kind].linkCode);
    hosts.reloginMark = kReloginIssued;
}

void TReloginCheck::MoveOtherLink(int kind)
{
    TLinkHosts& hosts = OtherHosts[kind];
    RetryEndedRound(kind);
    if (hosts.reloginMark != kReloginBroken || !LinkSlots[kind] || !LinkSlots[kind]->IsClosed())
        return;
    if (StepToNextHost(hosts)) {
        RequestLinkAddress(kLinkTable[kind].linkCode);
        hosts.reloginMark = kReloginIssued;
    } else if (MachineOptions.AutoRelogin) {
        RoundEnded(hosts);
        roundEndedMs_[kind] = qm::NowMilliseconds();
    } else {
        TellUser(kTextLinkBroken[kind], txt::Disconnect);
        CallHook(LoginLinkHooks.notifyLinkState, kind, false);
        hosts.reloginMark = kReloginNone;
    }
}

// A login can complete before a link of the last session has closed (one
// logging out, or one closed without login as it connected between the
// sessions); the new session's address requests skip a link that is not
// closed, and its close marks nothing, so it would stay down. Such a link
// connects to its current host once it has closed. (A link the address
// requests took is at "address requested" by then.)
void TReloginCheck::BringUpLinksOfTheLastSession()
{
    const bool loggedIn = UserLoginStatus == UserStatus::LoggedIn;
    const bool justLoggedIn = loggedIn && lastUserStatus_ != UserStatus::LoggedIn;
    lastUserStatus_ = UserLoginStatus;
    for (int kind = 0; kind < kLinkKindCount; ++kind) {
        KvtSockCli* link = LinkSlots[kind];
        if (!loggedIn || !link) {
            lateFromLastSession_[kind] = false;
            continue;
        }
        const LinkStatus status = LinkLoginStatus[kind];
        // Idle here means its close came between the login and this check.
        if (justLoggedIn && (status == LinkStatus::Idle || status == LinkStatus::LoggingOut ||
                             status == LinkStatus::LoggedOut))
            lateFromLastSession_[kind] = true;
        if (lateFromLastSession_[kind] && link->IsClosed() && status == LinkStatus::Idle) {
            lateFromLastSession_[kind] = false;
            RequestLinkAddress(kLinkTable[kind].linkCode);
        }
    }
}

void OfferRelogin()
{
    if (!MachineOptions.AutoRelogin || LoginSession.reloginMode != kReloginDue ||
        UserLoginStatus != UserStatus::Idle || !LoginSession.reloginWanted || LoginDialogVisible())
        return;
    bool goOn = false;
    {
        qm::ModalInPollScope listed(qm::TModalInPoll::ReloginCountdown);
        qm::HeldPollsScope held;
        goOn = HookTrue(LinkCheckHooks.askRelogin);
    }
    if (goOn) {
        LoginSession.reloginMode = kReloginRunning;
        Connect2();
        if (UserLoginStatus == UserStatus::Idle)
            LoginSession.reloginWanted = false;
    } else {
        LoginSession.reloginMode = 0;
    }
}

void ShowPendingNotice()
{
    if (!LoginDialogVisible() || !LoginSession.noticePending)
        return;
    LoginSession.noticePending = false;
    if (LoginSession.lastNotice[0] && LoginStatusSink)
        LoginStatusSink->SetStatus(LoginSession.lastNotice, -1);
}

bool IsPriceCode(int16_t code)
{
    return code == kLinkCodePrice || code == kLinkCodeLongPrice || code == kLinkCodeInformation;
}

// Splits by the delimited-text rule: items end at ';' or a control
// character or blank, a quoted item keeps what it encloses ("" is a quote),
// and a ';' at the very end adds an empty item.
std::vector<std::string> SplitDelimited(const std::string& text)
{
    std::vector<std::string> items;
    const auto isBlank = [](char c) { return c != '\0' && static_cast<unsigned char>(c) <= ' '; };
    const char* p = text.c_str();
    while (isBlank(*p))
        ++p;
    while (*p) {
        std::string item;
        if (*p == '"') {
            ++p;
            while (*p && !(*p == '"' && p[1] != '"')) {
                if (*p == '"')
                    ++p; // the first of a doubled quote
                item += *p++;
            }
            if (*p == '"')
                ++p;
        } else {
            while (*p && !isBlank(*p) && *p != ';')
                item += *p++;
        }
        items.push_back(item);
        while (isBlank(*p))
            ++p;
        if (*p == ';') {
            if (p[1] == '\0')
                items.emplace_back();
            do
                ++p;
            while (isBlank(*p));
        }
    }
    return items;
}

void CopyText(char* target, size_t size, const std::string& text)
{
    std::snprintf(target, size, "%s", text.c_str());
}

} // namespace

void LogoutForRelogin()
{
    (void)UserLogout(); // the trade link is usually gone: nothing to send
    TradeHosts.roundStart = TradeHosts.hostIndex;
    TradeHosts.reloginMark = kReloginBroken;
    CallHook(LoginMainHooks.refreshTitleAndEntries);
}

void TReloginCheck::Check()
{
    MoveTradeLink();
    for (int kind = 0; kind < kLinkKindCount; ++kind)
        MoveOtherLink(kind);
    BringUpLinksOfTheLastSession();
    OfferRelogin();
    ShowPendingNotice();
}

void CheckIdleTime()
{
    if (!IdleTime.IsEnabled())
        return;
    IdleTime.Poll();
    if (!IdleTime.IsIdleLimitReached())
        return;
    (void)UserLogout(); // a send failure is in the log; the session ends anyway
    CallHook(LoginMainHooks.refreshTitleAndEntries);
    TellUser(txt::InactiveTimeoutRelogin, txt::InactiveTimeout);
}

void CheckUserStatus()
{
    // Asked at every step: the cheap test first, the windows' only when a
    // password change waits.
    if ((UserOptionBits & 3u) == 0)
        return;
    if (LoginDialogVisible() || HookTrue(LinkCheckHooks.isPasswordChangeVisible) ||
        HookTrue(LinkCheckHooks.businessDatePending))
        return;
    CallHook(LinkCheckHooks.showPasswordChange);
    UserOptionBits &= ~3u;
}

void CheckCtpAutoShowLoginBox()
{
    if (HasRight(Right::NoCtpLoginBox))
        return;
    if (HookTrue(LinkCheckHooks.loginDialogExists) && !LoginDialogVisible())
        CallHook(LinkCheckHooks.showCtpLoginBoxWhenDue);
}

void RequestClosedLinkAddresses()
{
    for (const TLinkDescriptor& link : kLinkTable)
        RequestLinkAddress(link.linkCode);
}

void RotatePriceServers()
{
    if (HostCount(OtherHosts[kLinkPrice]) < 2)
        return;
    OtherHosts[kLinkLongPrice].hostIndex = OtherHosts[kLinkInformation].hostIndex =
        OtherHosts[kLinkPrice].hostIndex;
    // Status "logged in" makes each close mark the link for the next host.
    for (int kind = kLinkPrice; kind <= kLinkInformation; ++kind) {
        LinkLoginStatus[kind] = LinkStatus::LoggedIn;
        if (LinkSlots[kind])
            LinkSlots[kind]->Disconnect();
    }
}

void RotatePriceServer(int16_t code)
{
    const TLinkDescriptor* link = LinkOfCode(code);
    if (!link || !IsPriceCode(code) || HostCount(OtherHosts[link->kind]) < 2)
        return;
    LinkLoginStatus[link->kind] = LinkStatus::LoggedIn;
    if (LinkSlots[link->kind])
        LinkSlots[link->kind]->Disconnect();
}

void ChangeLanguageOnLinks()
{
    if (HostCount(OtherHosts[kLinkPrice]) == 0)
        return;
    // The close marks the link with round start -1, so the next host is the
    // first one, where it logs in again with the new language.
    OtherHosts[kLinkPrice].hostIndex = -1;
    LinkLoginStatus[kLinkPrice] = LinkStatus::LoggedIn;
    if (LinkSlots[kLinkPrice])
        LinkSlots[kLinkPrice]->Disconnect();
}

void OnLoginNotice(int32_t number, const char* text)
{
    if (number <= 0)
        return;
    const bool hasText = text && text[0];
    if (hasText)
        ClosePopupMsg();
    if (UserLoginStatus == UserStatus::LoggedIn && TccLink && !TccLink->IsClosed()) {
        (void)UserLogout(); // the links are closed below in any case
        CallHook(LoginMainHooks.refreshTitleAndEntries);
    }
    if (TccLink)
        TccLink->Disconnect();
    for (KvtSockCli* link : LinkSlots) {
        if (link)
            link->Disconnect();
    }
    CallHook(LinkCheckHooks.restoreMainWindow);
    if (!LoginDialogVisible())
        CallHook(LinkCheckHooks.requestShowLogin);
    LoginSession.noticePending = true;
    CopyText(LoginSession.lastNotice, sizeof LoginSession.lastNotice, hasText ? text : "");
}

std::string GetDelimitedItem(const char* text, int32_t expected, int32_t index)
{
    std::string blanked = text ? text : "";
    for (char& c : blanked) {
        if (c == ' ')
            c = '#';
    }
    const std::vector<std::string> items = SplitDelimited(blanked);
    if (static_cast<int32_t>(items.size()) != expected || index < 0 || index >= expected)
        return kMismatch;
    std::string item = items[static_cast<size_t>(index)];
    for (char& c : item) {
        if (c == '#')
            c = ' ';
    }
    return item;
}

void OnSystemList(int32_t count, const char* systemIds, const char* userIds, const char* englishNames,
                  const char* traditionalNames, const char* simplifiedNames)
{
    CasSystems = TCasSystemList();
    const char* names[3] = {englishNames, traditionalNames, simplifiedNames};
    for (int32_t i = 0; i < count; ++i) {
        const std::string systemId = GetDelimitedItem(systemIds, count, i).substr(0, 100);
        const std::string userId = GetDelimitedItem(userIds, count, i).substr(0, 16);
        std::string name[3];
        bool mismatch = systemId == kMismatch || userId == kMismatch;
        for (int n = 0; n < 3; ++n) {
            if (names[n] && names[n][0])
                name[n] = GetDelimitedItem(names[n], count, i).substr(0, 40);
            mismatch = mismatch || name[n] == kMismatch;
        }
        if (mismatch) {
            QueuePopupMsg(GetLangText(txt::AllOneUserDataMismatch), GetLangText(txt::SwitchSystem));
            break;
        }
        TCasSystem system{};
        system.index = i;
        CopyText(system.userId, sizeof system.userId, userId);
        CopyText(system.systemId, sizeof system.systemId, systemId);
        for (int n = 0; n < 3; ++n)
            CopyText(system.name[n], sizeof system.name[n], name[n]);
        CasSystems.systems.push_back(system);
    }
    if (count > 0)
        CasSystems.received = true;
    CallHook(LinkCheckHooks.refreshSystemSwitching);
}

void InstallLinkCheck(qm::Installation& program)
{
    LoginLinkHooks.checkIdleTime = CheckIdleTime;
    TReloginCheck& relogin = program.Make<TReloginCheck>();
    program.Assign(LoginLinkHooks.checkRelogin, [&relogin] { relogin.Check(); });
    LoginLinkHooks.checkUserStatus = CheckUserStatus;
    LoginLinkHooks.checkCtpAutoShowLoginBox = CheckCtpAutoShowLoginBox;
    LoginLinkHooks.logoutForRelogin = LogoutForRelogin;
    LoginLinkHooks.clearLinkAddresses = ClearLinkAddresses;
    LinkSetHooks.changeLanguage = [](int32_t) { ChangeLanguageOnLinks(); };
}
