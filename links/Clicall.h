// The link set: every long-lived server connection of the terminal, created
// at start, polled first in every main poll step and destroyed at shut-down,
// plus the few entry points through which the main window logs a user in and
// out and asks whether the user and the account are logged in.
//
// The login state machine and the cloud profile client sit above the links
// (session/); the set reaches them, and the links that are not built yet,
// through TLinkSetHooks, which the program installs before CliCallInit.
#pragma once

#include <cstdint>
#include <functional>

#include "core/Options.h"
#include "core/Signal.h"
#include "links/Linktable.h"

class KvtSockCli;
class TMccLink;
class TQpcLink;
class TTbcLink;
class TTccLink;

extern TTccLink* TccLink;
// The margin-check and trade-blotter links (links/Mcclink.h, links/Tbclink.h);
// also in LinkSlots.
extern TMccLink* MccLink;
extern TTbcLink* TbcLink;
// The three price slots (price, long price, information), by link kind; the
// same links as in LinkSlots.
extern TQpcLink* QpcLinks[kLinkInformation + 1];
// The links other than the trade link, by kind (links/Linktable.h). A slot
// stays empty (null) until its link is created; the poll skips empty slots.
extern KvtSockCli* LinkSlots[kLinkKindCount];

struct TLinkSetHooks {
    // Login module (session/): init before the links exist, free after them.
    std::function<int()> initLoginReq;
    std::function<void()> freeLoginReq;
    // One step of the login state machine, after every link was polled.
    std::function<void()> loginReqPoll;
    // The trade link was created: its listeners attach their handlers, by
    // rank. The order matters: the trade services set the data hooks that
    // the order/trade log then wraps, and a later listener may replace what
    // an earlier one set.
    enum TAttachTradeLinkRank : int {
        kRankLoginHandlers = 0,
        kRankTradeServices = 1,
        kRankOrderTradeLog = 2,
        kRankStrategyEngine = 3,
        kRankTraderApi = 4,
        kRankOrderRelay = 5,
        kRankSpreadEngine = 6,
    };
    qm::Signal<void(TTccLink& link)> attachTradeLink;
    std::function<void()> pollCloudClient; // unset: no cloud client
    std::function<void()> showLoginBox;
    std::function<int32_t()> userLogout;
    std::function<void(char* text, int size)> getConnectionText;
    std::function<void(int32_t language)> changeLanguage;
};
extern TLinkSetHooks LinkSetHooks;

// The option ClientAtsMode (core/Options.h), read at start: non-zero
// switches the client links off and every operation below does nothing.
bool IsCliCallEnabled();

int CliCallInit();
void CliCallFree();
void CliPoll();
// CliPoll's step in the main poll step; its exceptions are logged under this name.
inline constexpr const char* kCliPollStep = "CliCall";
// True while CliPoll runs its steps after the link polls (the login step and
// the cloud client): the links may then be polled again from a modal box.
bool IsCliPollPastLinks();
void CliLogin();
int32_t CliLogout();
bool CliIsUserLoggedIn();
bool CliIsAccLoggedIn();
void GetConnectionInfo(char* text, int size);
// Every link forgets the peer address and port it remembers (at logout).
void ClearLinkAddresses();
int32_t CliChangePassword(const char* userId, const char* oldPassword, const char* newPassword, uint8_t flag);
int CliChangeLanguage(int32_t language);
