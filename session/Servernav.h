// Price-server navigation: after the trade login of a user with right bit
// 114 the terminal picks its price, long-price and information hosts either
// automatically through the broker's navigation page or from a named server
// group the user chose. The groups are downloaded from the manual navigation
// page (retried every 30 s, at most 10 times), kept in the settings under
// "VQManualServer" and in the chosen login profile, and their hosts are
// copied into the login's host lists.
//
// The page downloads themselves run in session/Navpage; this unit only
// decides when to ask and moves its two state machines.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "base/seam/Seam.h"
#include "core/Vcltimer.h"
#include "links/Serverhost.h"

class TIniFile;
class TRegIniFile;

// The host kinds of a group, in record order.
enum TNavHostKind : int {
    kNavTrade = 0,
    kNavPrice = 1,
    kNavLongPrice = 2,
    kNavInformation = 3,
    kNavHostKindCount = 4,
};

constexpr int32_t kNavGroupHostMax = 10;
constexpr int32_t kNavGroupMax = 10;

struct TServerHostKindSet {
    TServerHost hosts[kNavGroupHostMax];
    int32_t count; // 0..10
};
static_assert(sizeof(TServerHostKindSet) == 2584);

struct TServerHostGroup {
    int32_t groupNo;
    char name[3][100]; // English, Traditional Chinese, Simplified Chinese
    TServerHostKindSet kinds[kNavHostKindCount];
};
static_assert(sizeof(TServerHostGroup) == 10640);

// The group kind of a link code (80 trade, 83, 87, 88); -1 for another code.
int NavKindOfCode(int32_t code);
// Appends a host to a kind of the group; false when the kind is full.
bool AddGroupHost(TServerHostGroup& group, int kind, const char* host, uint16_t port);

// Up to 10 groups with unique numbers, in the order they were added.
class TServerHostGroupList {
  public:
    // False when the list is full or the number is taken.
    bool Add(const TServerHostGroup& group);
    TServerHostGroup* Find(int32_t groupNo);
    // The group at a position from 0; null outside the list.
    const TServerHostGroup* At(int32_t position) const;
    int32_t Count() const { return static_cast<int32_t>(groups_.size()); }
    void Clear() { groups_.clear(); }
    std::vector<TServerHostGroup>::iterator begin() { return groups_.begin(); }
    std::vector<TServerHostGroup>::iterator end() { return groups_.end(); }

  private:
    std::vector<TServerHostGroup> groups_;
};

// States of the automatic navigation.
enum class NavAutoState : int32_t {
    Idle = -1,      // waiting for the three address replies
    Requested1 = 0, // the first page asked
    Requested2 = 1, // the second page asked
    Applied = 2,    // an answer filled the host lists
    Fallback = 3,   // no answer: the trade server's addresses are used
    Done = 4,
    AskFirst = 5,
    AskSecond = 6,
};

// States of the manual group-list download.
enum class NavListState : int32_t {
    Idle = 0,
    Wanted = 1,
    Requested = 2,
    Parsing = 3,
    Parsed = 4,
    Failed = 5,
    RetryWait = 6,
    Done = 7,
};

constexpr int32_t kNavListRetryLimit = 10;
constexpr double kNavListRetrySeconds = 30.0;

struct TServerNavigation {
    bool showManualNavBox = false;
    bool useManualServer = false;
    int32_t manualServerIndex = -1;
    TServerHostGroupList groups;

    bool active = false;
    bool linkKnown[2] = {}; // navigation pages 20 and 21
    bool addressReceived[3] = {};
    bool addressRequested[3] = {};
    NavAutoState autoState = NavAutoState::Idle;
    NavListState listState = NavListState::Idle;
    int32_t listRetries = 0;
    TVclIntervalTimer retryTimer;
    std::string tradeHosts[3];
};
extern TServerNavigation ServerNav;

// What navigation asks of other modules; unset hooks do nothing (a page
// request then counts as not started).
// The requests the navigation starts, installed with the page loader; none
// installed: nothing starts.
class TServerNavRequests {
  public:
    virtual ~TServerNavRequests() = default;
    // Starts the automatic page request through page 20 (second = false) or
    // 21; false when the page is unknown or the request could not start.
    virtual bool RequestPriceNavigation(bool /*second*/) { return false; }
    // Starts the manual group-list request through page 20, else 21.
    virtual void RequestManualNavList() {}
    // Asks the trade server for a link's addresses (83, 87, 88).
    virtual void RequestLinkAddress(int16_t /*code*/) {}
};
inline qm::Seam<TServerNavRequests> ServerNavRequests{"ServerNavRequests"};
// The connection status window, refreshed once the manual groups are in.
class TServerNavStatus {
  public:
    virtual ~TServerNavStatus() = default;
    virtual void RefreshConnectionStatus() {}
};
inline qm::Seam<TServerNavStatus> ServerNavStatus{"ServerNavStatus"};
// The login dialog, which writes the groups into the chosen login profile.
class TServerNavProfile {
  public:
    virtual ~TServerNavProfile() = default;
    virtual void WriteManualServers() {}
};
inline qm::Seam<TServerNavProfile> ServerNavProfile{"ServerNavProfile"};

void InitServerNavigation();
void FreeServerNavigation();
void ResetServerNavigation();
void StartServerNavigation();
void StartManualNavList();
// The trade server's address reply for 83, 87 or 88 arrived.
void NavAddressReceived(int16_t code);
void NavWebLinkCategory(int32_t category);
void NavWebLinksComplete(bool complete);
void PollServerNavigation();
void SetNavigationTradeHosts(const char* host1, const char* host2, const char* host3);

// The page download's results.
void OnPriceNavigationAnswer();
void OnPriceNavigationFailed();
void OnManualNavListParsing();
void OnManualNavListDone();
void OnManualNavListFailed();

// The "VQManualServer" layout of the settings (`section` is its name).
void LoadServerGroups(const TRegIniFile& ini, const std::string& section);
void SaveServerGroups(TRegIniFile& ini, const std::string& section);
// The flat keys of a login profile's section; Write returns false when the
// file refused a value.
void ReadProfileServerGroups(const TIniFile& ini, const std::string& section);
bool WriteProfileServerGroups(TIniFile& ini, const std::string& section);

// The selected group's hosts of a price-side link (83, 87, 88) become the
// link's host list, each with its port (80 for all with DefPort80). 0 when all
// were copied; -1 without a selected group or at an empty host text (the
// hosts before it stay).
int32_t LoadNavigationGroupHosts(int16_t code);
// The user chose the group at `position`: the three price-side links move to
// its hosts from the first one.
void ReconnectPriceLinks(int32_t position);

// The group's name in the current language.
const char* NavGroupName(const TServerHostGroup& group);
