// The clear trades of an account as a download: the broker's data page
// answers the account's done trades, or those of one order, as a zipped
// text. All trades of the account refill the done-trade list before the
// trade link sends what came after them; the trades of one order feed the
// trade confirmation window.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/seam/Seam.h"
#include "links/Tccdata.h"

enum : int {
    kClearTradeLoadIdle = 0,
    kClearTradeLoadRunning = 2,
    kClearTradeLoadDone = 3,
    kClearTradeLoadFailed = 4,
};

// The order status travels in field 15 of the all-trades page and in field
// 24 of the one-order page.
enum class TClearTradePage { AllTrades, OneOrder };

// "<data address>/load_cleartrade.php?acc_no=<account>&httpzip=1", the
// signed query for `userId`, and "&acc_order_no=N" for an order above 0;
// empty when the web data address is not known yet.
std::string ClearTradeDownloadUrl(const std::string& dataAddress, const char* account, int32_t orderNo,
                                  const char* userId);

// Reads the unzipped page: the header of the blotter page, then one trade of
// 58 comma-separated fields per line. A trade with fewer fields ends the
// reading; what was read before it stays. False when the header is refused.
bool ParseClearTradeDownload(std::string_view text, TClearTradePage page, std::vector<TTradeLogData>& trades);

// What the downloads need of the trade link and the windows. By default
// nothing is sent and nobody is told.
class TClearTradeHost {
  public:
    virtual ~TClearTradeHost() = default;
    // 3181 on the trade link: the trades after `since`. 0 when sent.
    virtual int32_t SendLoadTrades(int32_t /*since*/) { return -1; }
    // The trades of the order asked for arrived.
    virtual void OrderTradesLoaded() {}
};
inline qm::Seam<TClearTradeHost> ClearTradeHost{"ClearTradeHost"};

// Starts the download of the account's trades (`orderNo` below 1) or of one
// order's, aborting the running one of the same kind. False when no request
// could be started; a data address not named yet fails on the next poll.
bool LoadClearTrades(const char* account, int32_t orderNo);
bool LoadAllClearTrades(const char* account);
bool IsLoadingAllTrades();
int ClearTradeLoadState();
// The trades of the order last asked for, and whether they arrived.
const std::vector<TTradeLogData>& OrderClearTrades();
bool OrderClearTradesLoaded();

// Drops both downloads and forgets the order's trades (logout).
void ResetClearTradeDownloads();
// Takes the answers on the calling thread.
void PollClearTradeDownloads();
