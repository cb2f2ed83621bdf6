// What the cloud profile client shares with the rest of the terminal: the
// service links of the current system, the cloud's host sets, the download
// flags the chart windows and the broker list read, and the hooks through
// which it reaches modules built above it (the main window's links and
// fan-outs, the done-trade list). Unset hooks mean "none".
#pragma once

#include <cstdint>
#include <ctime>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// One link kind's host set from the system profile (JSON texts).
struct TProfileHost {
    int32_t code; // 83 price, 87 long price, 88 information
    char hosts[2000];
    char ports[1000];
    char siteGroup[5000];
};
static_assert(sizeof(TProfileHost) == 8004);

// One trading system of the system profile.
struct TSysConInfo {
    int32_t pid;
    char systemId[16];
    char names[3][40];
    char hosts[3][200];
    char hostList[2000];
    uint8_t hostNotListed;
    char hostNameList[2000];
};

// One initial profile group of the init-profile answer.
struct TInitProGroup {
    char systemId[100];
    char links[14][500]; // 2006 2008 2015 2017 2023 2025 2028 2029 2030 2037 3001 3003 3005 3006
};
static_assert(sizeof(TInitProGroup) == 7100);

// A done trade of the AE report, as the done-trade report sends it.
struct TDoneTradeRecord {
    int32_t recNo;
    int32_t tradeTime;
    char accNo[17];
    int64_t accOrderNo;
    int64_t tradeNo;
    char tradeRef[41];
    char buySell;
    char prodCode[17];
    int64_t tradeQty;
    int64_t orderNo;
    char extOrderNo[21];
    char ref[17];
    int32_t tradeDate;
    char initiator[17];
    uint8_t status;
    char gatewayCode[17];
    uint8_t decInPrc;
    double timeStamp;
    uint8_t remarked;
    int64_t tradePrice;
};

// Progress of the product catalogue download that follows the profile.
enum class CatalogueState : int32_t {
    None = 0,
    Requested = 1,
    Downloaded = 2,
    FailedOrCached = 3,
};

struct TCloudState {
    // CLOUD1 to CLOUD5 of the chosen login profile.
    std::string cloudLinks[5];
    // Service links of the current system.
    std::string link2008, link2025, link2028, link2029, link2030, link3001, link3005, link3006;
    std::string webApiBase;
    bool hasWebApiLink = false;
    // The option windows take their market, instrument and month lists from
    // the web-API base's option menu; fixed at user login until the next.
    bool optionWebMode = false;
    std::string externalIp;
    // The upgrade offer of the new profile; taken only from a verified answer.
    std::string upgradeVersion, upgradeAction, upgradeLink;
    std::string chartLink, prodInfoLink, disclaimerLink, brokerPortalLink;
    // Flags shared with the chart windows, the broker list and the login engine.
    bool catalogueWanted = false;
    bool catalogueUnavailable = false;
    CatalogueState catalogueState = CatalogueState::None;
    bool tradeWebLinksWanted = false;
    bool profileLinksSettled = false;
    bool webApiMissing = false;
    bool tradeWebMissing = false;
    bool profileFailed = false;
    bool probeRerun = false;
    bool disclaimerPending = false;
    bool catalogueReload = false;
    bool brokerListDone = false;
    bool doneTradePending = false;
    // A failing service is asked again only after a pause (program seconds).
    int64_t doneTradeRetryAt = 0;
    int64_t newProfileRetryAt = 0;
    bool hostNotListed = false;
    // Price-side links that take their hosts from the cloud (price, long
    // price, information) and the server name chosen in the login dialog.
    bool cloudMarks[3] = {};
    std::string serverName;
    // Price-side reply count of a profile login; 4: wait for the fresh profile.
    int32_t profileReplyCount = 0;
    std::vector<TProfileHost> profileHosts;
    std::vector<TSysConInfo> sysConInfo;
    std::vector<TInitProGroup> initGroups;
};

extern TCloudState CloudState;

struct TCloudHooks {
    // Links the trade server sent, "" when none came.
    std::function<std::string()> tradeChartLink;
    std::function<std::string()> tradeWebApiLink;
    std::function<std::string()> tradeWebLink;
    std::function<std::string()> tradeRestLink;
    std::function<time_t()> businessDate;
    std::function<bool()> singleWindow;
    std::function<bool()> demoLogin;
    // Reads the saved new profile of the current system; false when none.
    std::function<bool()> readProfileSettings;
    // AE id of the current client account's first account record.
    std::function<std::string()> accountAeId;
    // The AE trade report window's record limit.
    std::function<int32_t()> doneTradeLimit;
    // Fan-outs of the main window.
    std::function<void()> broadcastTradeWebLink;
    std::function<void()> broadcastChartWebReady;
    std::function<void()> broadcastCatalogueReady;
    std::function<void()> broadcastBrokerPortalLink;
    std::function<void()> broadcastUserLogin;
    std::function<void()> refreshMainMenu;
    std::function<void()> refreshMenuAndSystems;
    // The done-trade report's records, handed to the done trades' list.
    std::function<void(const std::vector<TDoneTradeRecord>&)> doneTrades;
};

extern TCloudHooks CloudHooks;

namespace qm {

// A system id made safe to name a file or a settings key: letters, digits,
// "_" and "-" stay, everything else becomes "_"; at most 100 characters.
std::string SafeSystemId(std::string_view systemId);
// A text from a cloud answer with CR, LF and NUL (and what follows the first
// of them) removed, so that it cannot add lines to a settings or profile file.
std::string CleanProfileValue(std::string_view text);
// Every cloud request goes out on https: "http" (any case) becomes "https"
// and a trailing "/" is added when `slash` is set.
std::string CloudHttpsBase(std::string_view link, bool slash);
// A download of `lastDate` is still good for the business date.
bool DownloadIsCurrent(int32_t lastDate);
// The business date as the download stamps keep it (YYYYMMDD), 0 when unknown.
int32_t BusinessDateStamp();
// Copies `text` into a terminated field of `size` bytes, cut to fit.
void CopyText(char* target, size_t size, std::string_view text);
// Pause before a failing cloud request is asked again (seconds).
constexpr int64_t kCloudRetryPause = 30;
// Current language index: 0 English, 1 Traditional, 2 Simplified Chinese.
int32_t CloudLanguage();

namespace testing {
void ResetCloudState();
}

} // namespace qm
