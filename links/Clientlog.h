// What the trade server reports as done: the trades of the current account,
// the trades of the AE's accounts, the company trades that join both for the
// trade tickers, the new trades waiting for confirmation, and the ticker tape
// of the information link with its reference-counted subscriptions and its
// optional day file. A watchdog raises an alarm when an order shows traded
// quantity but its trades do not arrive. GUI thread only.
#pragma once

#include "base/seam/Seam.h"
#include "core/Keylist.h"
#include "links/Pricedata.h"
#include "links/Tccdata.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// One tick of the ticker tape.
struct TTickerData {
    int32_t Time;       // 46
    int32_t Price;      // 19
    int32_t Qty;        // 18
    char ProdCode[16];  // 16
    uint8_t OwnTrade;   // a company trade matches it
    uint8_t DecInPrice; // 40
    int16_t Value94;    // 94
    uint8_t TickerType; // 639
    char Code640[16];
    char Code641[16];
    char Reserved[7];
};
static_assert(sizeof(TTickerData) == 72);

// An order whose trades are awaited.
struct TCheckTradeComeBack {
    char AccNo[16];
    uint8_t Active;
    uint8_t Reserved[3];
    uint32_t LastCheckMs;
    int32_t Checks;
    uint8_t Reserved2[4];
    TAccOrder Order;
};
static_assert(sizeof(TCheckTradeComeBack) == 272);

using TTradeLogList = __TSingleKeyList<TTradeLogData, 360, int32_t, 4, 0, kKeyCompareBytes, 1>;
using TCompanyTradeList =
    __TSingleKeyList<TCompanyTradeData, 296, TCompanyTradeData, 296, 0, kKeyCompareBytes, 1>;
using TConfTradeList = __TSingleKeyList<TTradeRepLogData, 264, int32_t, 4, 0, kKeyCompareBytes, 1>;
using TTickerReqList = __TSingleKeyList<TPriceReq, 24, char, 16, 0, kKeyCompareTextNoCase | kKeyUnique, 1>;

// Null before InitClientLogData and after FreeClientLogData.
extern std::unique_ptr<TTradeLogList> TradeLogList;
extern std::unique_ptr<TCompanyTradeList> CompanyTradeList;
extern std::unique_ptr<TTradeLogList> AeTradeList;
extern std::unique_ptr<TConfTradeList> ConfTradeList;
extern std::unique_ptr<TBaseUpdatedList> TickerList; // TTickerData, oldest first
extern std::unique_ptr<TTickerReqList> TickerReqList;
extern std::unique_ptr<TBaseUpdatedList> CheckTradeList; // TCheckTradeComeBack

constexpr int32_t kTradeListCapacity = 20000;
constexpr int32_t kTickerCapacity = 1000;
constexpr int32_t kTickerRequestCapacity = 50;
constexpr int32_t kCheckTradeCapacity = 100;

// Server time of the last account access, local time of the last trade
// reset, 0 after logout: company trades before it belong to the load.
extern int32_t AccountLoadTime;
// Set while the whole trade list is loaded over HTTP: no trade pop-ups.
extern bool SuppressTradePopups;

// The information link as the ticker subscriptions need it, installed by the
// links' installation. None installed: no ticker is subscribed.
class TTickerLinkPort {
  public:
    virtual ~TTickerLinkPort() = default;
    virtual bool IsConnected() const { return false; }
    // 0 when sent.
    virtual int SendTickerSubscribe(const char* /*code*/) { return -1; }
    virtual int SendTickerRelease(const char* /*code*/) { return -1; }
};
inline qm::Seam<TTickerLinkPort> TickerLink{"TickerLink"};

// What the trade and ticker logs ask of the modules above. By default
// nobody is told, nobody is logged in and the clock is the steady clock.
class TClientLogHost {
  public:
    virtual ~TClientLogHost() = default;

    // The Trader API sees every own trade.
    virtual void TraderApiDoneTrade(const TTradeLogData& /*trade*/) {}
    // And every AE trade push, a repeated one too.
    virtual void TraderApiAeDoneTrade(const TTradeLogData& /*trade*/) {}
    // An AMS trade for the reallocation dialog.
    virtual void ShowReallocTrade(const char* /*account*/, const TAccOrder& /*order*/, int64_t /*tradeNo*/) {}
    virtual void NotifyNewTicker(const TTickerData& /*tick*/) {}
    // The trade server reset the day's trades (3176) and the lists were
    // emptied: the windows that show them reload.
    virtual void NotifyTradeTablesChanged() {}
    // The server time of the user login; 0 when not logged in.
    virtual int32_t UserLoginTime() { return 0; }
    // The AE's answer to a missing trade: access the account again and forget it.
    virtual void ReloadCurrentAccount() {}
    // Milliseconds of a monotonic clock.
    virtual uint32_t NowMs();
};
inline qm::Seam<TClientLogHost> ClientLogHost{"ClientLogHost"};

int InitClientLogData();
void FreeClientLogData();
// Start-up after the market-data store: today's ticks from the day file.
void LoadClientLogData();
void PollClientLogData();
// The trade lists and the watchdog of the current account (its clearing).
void ClearAccountTradeData();

void AddClearTrade(const TTradeLogData& trade);
// 0 when replaced; -1 when not found.
int UpdateClearTrade(const TTradeLogData& trade);
void UpdateTradeRepLog(const TTradeLogData& trade, const char* secondAccount);
void UpdateTrade(const TTradeLogData& trade, const char* secondAccount);
void AddTradeRepLog(const TTradeLogData& trade);
void ClearTradeLists();
void AddCompanyTrade(const TCompanyTradeData& trade);
// The product names of the done trades and of the company trades, for the
// product `code` (every trade when `all` or no code): a product whose static
// data came after its trades names them now. -1 for each trade left unnamed.
int FillTradeLogNames(bool all, const char* code);
int FillCompanyTradeNames(bool all, const char* code);
// The part of `qty` not yet matched by records with the same order id and
// price; the matched part is counted in place.
int32_t MatchCompanyTradeQty(int64_t orderId, int32_t price, int32_t qty, bool ownTrades);
void AddConfNewTrade(const TTradeRepLogData& trade);
// -1 when not found.
int UpdateTradeLogStatus(int32_t sequence, int64_t tradeNo, char side, const char* code548, uint8_t status);
// Empties a done-trade report list (which marks it changed) and takes the
// records of a download; a record that repeats a listed trade (recNo,
// gateway code, side) only changes its status.
void ReplaceTradeReports(TConfTradeList& list, const std::vector<TTradeRepLogData>& records);
int SendTradeConfMark(const TTradeLogData& trade, int8_t mark);
int RequestTradeReload();
// 0 when the product and its trade class are known; -1 with the code queued.
int CheckTradeProduct(const char* code);

void AddTicker(const TTickerData& tick);
void SubscribeTicker(const char* code);
void ReleaseTicker(const char* code);
void ResetTickerRequests();
void SendTickerRequests();
void DumpTickerRequestList();
std::string TickerTypeText(uint8_t type);

// The ticker day file "vqticker.dat" in the data folder: 76-byte records of a
// flag byte (0), the XOR of the 72 tick bytes, two zero bytes and the tick
// written field by field, little-endian.
constexpr int32_t kTickerFileRecordSize = 76;
std::string TickerFilePath();
int AppendTickerFile(const TTickerData& tick);
void LoadTickerFile();
void EncodeTickerRecord(const TTickerData& tick, uint8_t (&record)[kTickerFileRecordSize]);
// False for a damaged record (flag byte or checksum).
bool DecodeTickerRecord(const uint8_t (&record)[kTickerFileRecordSize], TTickerData& tick);

void AddCheckTradeComeBack(const char* account, const TAccOrder& order);
void CheckTradesComeBack();

// Hands the trade link's done-trade pushes to this module, once per link:
// the listener goes with the link.
void AttachClientLogData(TTccDataHooks& data);
// A tick of the information link as the tape keeps it.
struct TQpcTick;
TTickerData TickerFromFeed(const TQpcTick& tick);
