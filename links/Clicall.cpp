/*
 * Owns the terminal's server links from creation to deletion and drives them. One CliPoll pass
 * polls the trade link, then the filled slots in table order, then the login step and the cloud
 * client through their hooks. The other entry points check ClientAtsMode and pass the call to a
 * hook or to the trade link. CliCallInit and CliCallFree mirror each other: the login module is
 * set up before the links exist and released after they are gone.
 */
#include "links/Clicall.h"

#include <openssl/crypto.h>

#include <cstdio>
#include <cstring>
#include <exception>

#include "core/Commonio.h"
#include "core/Modalcheck.h"
#include "core/Vqexception.h"
#include "links/Linklog.h"
#include "links/Loginstate.h"
#include "links/Longpricedata.h"
#include "links/Mcclink.h"
#include "links/Qpclink.h"
#include "links/Tbclink.h"
#include "links/Tcclink.h"

TTccLink* TccLink = nullptr;
TQpcLink* QpcLinks[kLinkInformation + 1] = {};
KvtSockCli* LinkSlots[kLinkKindCount] = {};
TMccLink* MccLink = nullptr;
TTbcLink* TbcLink = nullptr;
TLinkSetHooks LinkSetHooks;

namespace {

// Runs one poll of the pass. An exception of the program's type is logged
// and shown as "CliPoll Exception: <source> <poll> Exception!", and the pass
// goes on; only the trade link's is fatal. The text is made only when a poll
// failed: the pass runs at every main step.
template <typename Poll> void RunPollStep(const char* source, const char* poll, bool fatal, Poll run)
{
    try {
        run();
    } catch (const VQException& exception) {
        // Passing a null pointer to a %s format is undefined, so a null what() becomes an empty
        // text.
        const char* message = exception.what() ? exception.what() : "";
        char failText[96];
        std::snprintf(failText, sizeof failText, "CliPoll Exception: %s %s Exception!", source, poll);
        LinkLog("%s", failText);
        LinkLog("CliPoll Exception: %s", message);
        if (fatal)
            FatalError("CliPoll Exception: %s", message);
        qm::ModalInPollScope listed(qm::TModalInPoll::CliPollException);
        AppMessageBox(failText, "CliPollExc", kMbOk);
    }
}

// A depth and not a flag: if a box opened by a late step runs CliPoll again, the count goes 1, 2,
// 1, and the end of the inner pass does not hide that the outer one is still past its links.
int g_pastLinkPollsDepth = 0;

// The destructor lowers the depth also when an exception of another type leaves CliPoll.
class PastLinkPollsScope {
  public:
    PastLinkPollsScope() { ++g_pastLinkPollsDepth; }
    ~PastLinkPollsScope() { --g_pastLinkPollsDepth; }
    PastLinkPollsScope(const PastLinkPollsScope&) = delete;
    PastLinkPollsScope& operator=(const PastLinkPollsScope&) = delete;
};

} // namespace

bool IsCliCallEnabled()
{
    return ClientAtsMode == 0;
}

int CliCallInit()
{
    if (!IsCliCallEnabled())
        return 0;
    if (LinkSetHooks.initLoginReq)
        LinkSetHooks.initLoginReq();
    TccLink = new TTccLink();
    // The listeners attach before any poll can deliver a message on the new link.
    LinkSetHooks.attachTradeLink.Emit(*TccLink);
    // Relies on the price kinds being consecutive. Each link stands in both arrays, but only
    // QpcLinks is used to delete it.
    for (int kind = kLinkPrice; kind <= kLinkInformation; ++kind) {
        QpcLinks[kind] = new TQpcLink();
        LinkSlots[kind] = QpcLinks[kind];
    }
    SetPriceLink(QpcLinks[kLinkPrice]);
    SetLongPriceLink(QpcLinks[kLinkLongPrice]);
    MccLink = new TMccLink();
    LinkSlots[kLinkMarginCheck] = MccLink;
    TbcLink = new TTbcLink();
    LinkSlots[kLinkTradeBlotter] = TbcLink;
    return 0;
}

void CliCallFree()
{
    // Needs the same ClientAtsMode as CliCallInit saw; a switch to non-zero in between would leave
    // the links alive.
    if (!IsCliCallEnabled())
        return;
    LinkSlots[kLinkTradeBlotter] = nullptr;
    delete TbcLink;
    TbcLink = nullptr;
    LinkSlots[kLinkMarginCheck] = nullptr;
    delete MccLink;
    MccLink = nullptr;
    // The price modules let go of their links before the loop below deletes them.
    SetPriceLink(nullptr);
    SetLongPriceLink(nullptr);
    for (int kind = kLinkPrice; kind <= kLinkInformation; ++kind) {
        LinkSlots[kind] = nullptr;
        delete QpcLinks[kind];
        QpcLinks[kind] = nullptr;
    }
    delete TccLink;
    TccLink = nullptr;
    if (LinkSetHooks.freeLoginReq)
        LinkSetHooks.freeLoginReq();
}

bool IsCliPollPastLinks()
{
    return g_pastLinkPollsDepth > 0;
}

void CliPoll()
{
    if (!IsCliCallEnabled())
        return;
    if (TccLink)
        RunPollStep("Tcc", "Link Poll", true, [] { TccLink->Poll(); });
    for (const TLinkDescriptor& descriptor : kLinkTable) {
        KvtSockCli* link = LinkSlots[descriptor.kind];
        if (link)
            RunPollStep(descriptor.logName, "Link Poll", false, [link] { link->Poll(); });
    }
    // Data changed by the messages above is in place before the login step.
    // A box that the login step or the cloud client opens may keep the links
    // alive: they are not in the middle of a message any more.
    PastLinkPollsScope pastLinks;
    if (LinkSetHooks.loginReqPoll)
        RunPollStep("LoginReq", "Poll", false, LinkSetHooks.loginReqPoll);
    if (LinkSetHooks.pollCloudClient)
        RunPollStep("Speed Test", "Req", false, LinkSetHooks.pollCloudClient);
}

void CliLogin()
{
    if (IsCliCallEnabled() && LinkSetHooks.showLoginBox)
        LinkSetHooks.showLoginBox();
}

int32_t CliLogout()
{
    if (!IsCliCallEnabled() || !LinkSetHooks.userLogout)
        return 0;
    return LinkSetHooks.userLogout();
}

bool CliIsUserLoggedIn()
{
    return IsCliCallEnabled() && UserLoginStatus == UserStatus::LoggedIn;
}

bool CliIsAccLoggedIn()
{
    return IsCliCallEnabled() && AccLoginStatus == AccStatus::Accessed;
}

void ClearLinkAddresses()
{
    if (TccLink)
        TccLink->ForgetPeerAddress();
    for (KvtSockCli* link : LinkSlots)
        if (link)
            link->ForgetPeerAddress();
}

void GetConnectionInfo(char* text, int size)
{
    if (IsCliCallEnabled() && LinkSetHooks.getConnectionText)
        LinkSetHooks.getConnectionText(text, size);
}

int32_t CliChangePassword(const char* userId, const char* oldPassword, const char* newPassword, uint8_t flag)
{
    if (!IsCliCallEnabled())
        return 0;
    if (!TccLink)
        return -1;
    char oldField[16] = {};
    char newField[16] = {};
    // A null password is sent as an empty field. strncpy fills the rest of the 16 bytes with zeros
    // and cuts what is longer.
    std::strncpy(oldField, oldPassword ? oldPassword : "", sizeof oldField);
    std::strncpy(newField, newPassword ? newPassword : "", sizeof newField);
    const int32_t sent = TccLink->SendPasswordChange(userId, oldField, newField, static_cast<int8_t>(flag));
    // A plain memset on buffers that are about to go out of scope may be optimised away;
    // OPENSSL_cleanse is not. Both copies are wiped whatever the send returned.
    OPENSSL_cleanse(oldField, sizeof oldField);
    OPENSSL_cleanse(newField, sizeof newField);
    return sent;
}

int CliChangeLanguage(int32_t language)
{
    if (CliIsUserLoggedIn() && LinkSetHooks.changeLanguage)
        LinkSetHooks.changeLanguage(language);
    return 0;
}
