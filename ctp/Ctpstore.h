// What the terminal knows of its futures account: one session object with the
// login and investor records, the fixed-capacity lists the windows read, the
// eight rings that bring the futures API's records from its threads, and the
// session's flags and values.
//
// The lists are filled on the GUI thread only, by the drains (ctp/Ctpdrains.h).
// The futures API's threads write only the rings, the single-byte flags and
// the two login records (ctp/Ctphandlers.h).
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "base/ctpapi/Ctprecords.h"
#include "core/Keylist.h"
#include "core/Langtext.h"
#include "core/Vcltimer.h"
#include "ctp/Ctpbridge.h"
#include "ctp/Cyclist.h"

constexpr int32_t kCtpCodeSize = 31;

struct TCtpAccOrder {
    int32_t BrokerOrderSeq; // key
    char Code[36];          // the terminal's code of the instrument, 31 characters used
    CThostFtdcOrderField Order;
};
static_assert(sizeof(TCtpAccOrder) == 40 + sizeof(CThostFtdcOrderField));

struct TCtpDoneTrade {
    char TradeID[100]; // key
    char Code[36];
    CThostFtdcTradeField Trade;
};
static_assert(sizeof(TCtpDoneTrade) == 136 + sizeof(CThostFtdcTradeField));

struct TCTPAccPosDetail {
    char TradeID[100]; // key: the opening trade's id (query) or the trade's own (live)
    CThostFtdcInvestorPositionDetailField Detail;
    CThostFtdcTradeField Trade; // the live trade that made it; zero for details from the query
};
static_assert(sizeof(TCTPAccPosDetail) ==
              104 + sizeof(CThostFtdcInvestorPositionDetailField) + sizeof(CThostFtdcTradeField));

struct TCTPAccPos {
    char Code[kCtpCodeSize]; // key
    char PosDirection;       // '2' long, '3' short
    int32_t YdPosition;
    int32_t TodayPosition;
    int32_t YdStartVolume;
    int32_t YdCloseVolume;
    int32_t TodayOpenVolume;
    int32_t TodayCloseVolume;
    int32_t VolumeMultiple;
    int32_t RowNo;
    double AvgPrice;
    double CloseProfit;
    double Margin;
    double Commission;
    double OpenAmount;
    double CloseAmount;
    double CloseTodayAmount;
    double TodayOpenAmount;
};
static_assert(sizeof(TCTPAccPos) == 128);

struct TCtpProduct {
    char Code[kCtpCodeSize]; // key
    char Reserved;
    int32_t PrevVolume; // the cumulative volume of the previous update
    CThostFtdcDepthMarketDataField Depth;
};
static_assert(sizeof(TCtpProduct) == 40 + sizeof(CThostFtdcDepthMarketDataField));

// Also the record of the instrument ring, where Kind tells what it carries.
enum TCtpInstKind : uint8_t { kCtpInstInstrument = 0, kCtpInstMargin = 1, kCtpInstCommission = 2 };
struct TCtpInstCodeData {
    char Code[kCtpCodeSize]; // key
    uint8_t MarginReceived;
    uint8_t CommissionReceived;
    uint8_t Kind;
    char Reserved[6];
    double LongMarginRatioByMoney;
    double ShortMarginRatioByMoney;
    double OpenRatioByMoney;
    double CloseRatioByMoney;
    double CloseTodayRatioByMoney;
    double LongMarginRatioByVolume;
    double ShortMarginRatioByVolume;
    double OpenRatioByVolume;
    double CloseRatioByVolume;
    double CloseTodayRatioByVolume;
    CThostFtdcInstrumentField Instrument;
};
static_assert(sizeof(TCtpInstCodeData) == 120 + sizeof(CThostFtdcInstrumentField));

struct TCtpInstCodeMap {
    char InstrumentID[kCtpCodeSize]; // key
    char Code[kCtpCodeSize];
};
static_assert(sizeof(TCtpInstCodeMap) == 62);

struct TCTPPriceReq {
    char InstrumentID[kCtpCodeSize]; // key
    char Reserved;
    int16_t RefCount;
    uint8_t Sent;
    char Reserved2;
};
static_assert(sizeof(TCTPPriceReq) == 36);

struct TCTPTraTime {
    int32_t No;
    char TraTimeProd[10]; // key
    char Reserved[2];
    int32_t OpenTime[4];
    int32_t CloseTime[4];
};
static_assert(sizeof(TCTPTraTime) == 48);

// The position-detail ring carries either a detail from the query or a live
// trade whose detail the drain builds (reading the instrument and detail
// lists is the GUI thread's alone), in the order they came. An answer of the
// detail query starts with an entry of its own, AnswerStart and no detail:
// the details held until then are replaced by that answer's.
struct TCtpPosDetailEntry {
    uint8_t LiveTrade;
    uint8_t AnswerStart;
    char Reserved[6];
    TCTPAccPosDetail Detail;
};
static_assert(sizeof(TCtpPosDetailEntry) == 8 + sizeof(TCTPAccPosDetail));

// clang-format off
constexpr uint8_t kCtpKeyText = kKeyCompareTextNoCase | kKeyUnique;
constexpr uint8_t kCtpKeyTextSorted = kKeyCompareTextNoCase | kKeyUnique | kKeySorted | kKeyBinaryInsert;
using TCTPAccMktRec = __TSingleKeyList<CThostFtdcTradingAccountField, sizeof(CThostFtdcTradingAccountField),
                                       CThostFtdcTradingAccountField, sizeof(CThostFtdcTradingAccountField), 0, 0, 1>;
// The order and trade lists keep arrival order for the windows; their side
// index finds a key among 20000 records without walking them.
using TCTPAccOrderList = __TBaseIndexedKeyList<TCtpAccOrder, sizeof(TCtpAccOrder), int32_t, 4, 0,
                                               kKeyCompareBytes | kKeyUnique | kKeySorted | kKeyBinaryInsert, 1>;
using TCTPAccPosList = __TSingleKeyList<TCTPAccPos, sizeof(TCTPAccPos), char, kCtpCodeSize, 0,
                                        kKeyCompareTextNoCase | kKeySorted, 1>;
using TCTPAccPosDetailList = __TBaseIndexedKeyList<TCTPAccPosDetail, sizeof(TCTPAccPosDetail), char, 100, 0,
                                                   kCtpKeyTextSorted, 1>;
using TCTPTradeLogList = __TBaseIndexedKeyList<TCtpDoneTrade, sizeof(TCtpDoneTrade), char, 100, 0,
                                               kCtpKeyTextSorted, 1>;
using TCTPPriceList = __TBaseIndexedKeyList<TCtpProduct, sizeof(TCtpProduct), char, kCtpCodeSize, 0,
                                            kCtpKeyTextSorted, 1>;
using TCTPInstrumentList = __TBaseIndexedKeyList<TCtpInstCodeData, sizeof(TCtpInstCodeData), char, kCtpCodeSize,
                                                 0, kCtpKeyTextSorted, 1>;
using TCTPInstCodeMappingList = __TBaseIndexedKeyList<TCtpInstCodeMap, sizeof(TCtpInstCodeMap), char,
                                                      kCtpCodeSize, 0, kCtpKeyTextSorted, 1>;
using TCTPAccSettlementInfoList = __TSingleKeyList<CThostFtdcSettlementInfoField, sizeof(CThostFtdcSettlementInfoField),
                                                   int32_t, 4, offsetof(CThostFtdcSettlementInfoField, SettlementID),
                                                   kKeyCompareBytes, 1>;
using TCTPPriceReqList = __TSingleKeyList<TCTPPriceReq, sizeof(TCTPPriceReq), char, kCtpCodeSize, 0, kCtpKeyText, 1>;
using TCTPTraTimeList = __TSingleKeyList<TCTPTraTime, sizeof(TCTPTraTime), char, 10,
                                         offsetof(TCTPTraTime, TraTimeProd), kCtpKeyText, 1>;
using TCTPInstStatusList = __TSingleKeyList<CThostFtdcInstrumentStatusField, sizeof(CThostFtdcInstrumentStatusField),
                                            char, 9, 0, kCtpKeyText, 1>;
// clang-format on

// The rings, in the order of their drop counters.
enum TCtpRing : int32_t {
    kCtpAccountRing,
    kCtpOrderRing,
    kCtpPosDetailRing,
    kCtpTradeRing,
    kCtpInstrumentRing,
    kCtpMarketDataRing,
    kCtpSettlementRing,
    kCtpInstStatusRing,
    kCtpRingCount
};
constexpr int32_t kCtpRingSlots = 250;

// The proxy the fronts are reached through, as the futures configuration
// holds it.
struct TCtpProxySettings {
    std::string UseType; // "socks4" or "socks5"
    std::string Ip;
    std::string Port;
    std::string Username;
    std::string Password;
};

// A status text a futures thread hands to the GUI thread: a text id, the
// text of a futures error number, or the front's own (GB) text.
struct TCtpStatusText {
    // ReturnError: the popup of a failed send, `text` its caption and
    // `errorId` the send's result.
    enum Target : uint8_t { LoginBox, MainWindow, ReturnError } target = LoginBox;
    enum Kind : uint8_t { ById, ByErrorNumber, ByFrontText } kind = ById;
    TextId textId = txt::NoText;
    int32_t errorId = 0;
    char text[81] = {}; // the front's text, cut and terminated
    bool enableLogin = false;
};

class TCtpDataLink {
  public:
    TCtpDataLink();
    TCtpDataLink(const TCtpDataLink&) = delete;
    TCtpDataLink& operator=(const TCtpDataLink&) = delete;

    // The records of the last trader login and of the investor query.
    void SetLoginRecord(const CThostFtdcRspUserLoginField& record);
    CThostFtdcRspUserLoginField LoginRecord() const;
    void SetInvestorRecord(const CThostFtdcInvestorField& record);
    CThostFtdcInvestorField InvestorRecord() const;

    // The lists; null before CtpDataInit and after CtpDataFree.
    std::unique_ptr<TCTPAccMktRec> AccMktRec;
    std::unique_ptr<TCTPAccOrderList> AccOrderList;
    std::unique_ptr<TCTPAccOrderList> ChangeOrderList;
    std::unique_ptr<TCTPAccPosList> AccPosList;
    std::unique_ptr<TCTPAccPosDetailList> AccPosDetailList;
    std::unique_ptr<TCTPTradeLogList> TradeLogList;
    std::unique_ptr<TCTPPriceList> PriceList;
    std::unique_ptr<TCTPInstrumentList> InstrumentList;
    std::unique_ptr<TCTPInstCodeMappingList> InstCodeMappingList;
    std::unique_ptr<TCTPAccSettlementInfoList> SettlementInfoList;
    std::unique_ptr<TCTPPriceReqList> PriceReqList;
    std::unique_ptr<TCTPTraTimeList> TraTimeList;
    std::unique_ptr<TCTPInstStatusList> InstStatusList;
    std::vector<std::string> TradeFronts;
    std::vector<std::string> PriceFronts;
    std::vector<std::string> MarginQueryQueue;
    std::vector<std::string> CommissionQueryQueue;
    bool ListsMade = false;

    TCyclicList Rings[kCtpRingCount];
    // The trader thread's account answers. Pushes are serialised, so the
    // ring takes more than one producer.
    int PushAccount(const CThostFtdcTradingAccountField& record);
    // Pushes and counts a drop when the ring is full.
    int PushTo(TCtpRing ring, const void* record);

    // Session values.
    char BrokerId[11] = {};
    char UserId[16] = {};
    char Password[41] = {};
    std::atomic<uint8_t> SessionState{0};
    std::atomic<uint8_t> TraderReady{0};
    std::atomic<uint8_t> MdCreated{0};
    std::atomic<uint8_t> MdStarted{0};
    std::atomic<uint8_t> FrontConnected{0};
    // The trader front was lost and the status line says so, until the
    // front answers a login again.
    std::atomic<uint8_t> FrontLost{0};
    std::atomic<uint8_t> NeedSettlementConfirm{0};
    std::atomic<uint8_t> InstrumentsLastSeen{0};
    std::atomic<uint8_t> InstrumentsLoaded{0};
    // The market-data front is connected; set again at every reconnection,
    // which also asks the next flush to subscribe every referenced
    // instrument again.
    std::atomic<uint8_t> MdConnected{0};
    std::atomic<uint8_t> MdResubscribe{0};
    // The running request counter: taken on the GUI thread and on the
    // futures threads, never reset.
    std::atomic<int32_t> RequestId{0};
    // The request id of the detail query whose answer is coming in (the
    // trader thread's alone).
    int32_t PosDetailAnswerId = 0;
    // The login box finished this session's login (GUI thread).
    bool LoginCompleted = false;
    bool UseProxy = false;
    TCtpProxySettings Proxy;
    int32_t QueryStepNo = 0;
    int32_t DrainLimit = 10;
    bool ShowOrderTradeMsg = true;
    TVclIntervalTimer QueryTimer;
    TVclIntervalTimer PriceSubTimer;
    // The wait before the statement query, waited out by the poll.
    TVclIntervalTimer StatementDelay;

    TCtpBridge Bridge;

    // Where order inserts and cancels go: the trader API's requests; a test
    // records them instead.
    std::function<int(const CThostFtdcInputOrderField&, char)> SendOrderInsert;
    std::function<int(const CThostFtdcInputOrderActionField&)> SendOrderAction;

    // Status texts from the futures threads, taken by the GUI thread's poll.
    void QueueStatusText(const TCtpStatusText& status);
    std::vector<TCtpStatusText> TakeStatusTexts();

    // Records dropped since the last report: per ring (any thread) and by
    // full lists (GUI thread).
    std::atomic<uint32_t> RingDrops[kCtpRingCount] = {};
    uint32_t ListDrops = 0;

  private:
    static constexpr size_t kMaxQueuedTexts = 16;

    mutable std::mutex recordLock_;
    CThostFtdcRspUserLoginField login_{};
    CThostFtdcInvestorField investor_{};
    std::mutex accountPushLock_;
    std::mutex statusLock_;
    std::vector<TCtpStatusText> statusTexts_;
    // The rings' storage, made once with the object.
    std::unique_ptr<CThostFtdcTradingAccountField[]> accountSlots_;
    std::unique_ptr<CThostFtdcOrderField[]> orderSlots_;
    std::unique_ptr<TCtpPosDetailEntry[]> posDetailSlots_;
    std::unique_ptr<CThostFtdcTradeField[]> tradeSlots_;
    std::unique_ptr<TCtpInstCodeData[]> instrumentSlots_;
    std::unique_ptr<CThostFtdcDepthMarketDataField[]> marketDataSlots_;
    std::unique_ptr<CThostFtdcSettlementInfoField[]> settlementSlots_;
    std::unique_ptr<CThostFtdcInstrumentStatusField[]> instStatusSlots_;

  public:
    // Sets up every ring over its storage (CtpDataInit).
    void InitRings();
};

// The session object the program installed (ctp/Ctphosts.h), or null.
TCtpDataLink* CtpData();

// Program start: the rings, the lists (in their order) and the queues; 0,
// or -1 after freeing what was made when a list cannot be made.
int CtpDataInit();
// Program end: every list and queue goes.
void CtpDataFree();
// At every futures login and logout: the session values reset and the
// session's lists emptied. The trading-time list (and the spread lists,
// which their own module owns) are kept.
void CtpClearData();
void CtpResetSession();
// Before each login: the query timer every 2 s, the subscription timer
// every 1 s, each due at once.
void CtpStartTimers();
// After every window refreshed: viewer 0's change flags of the lists the
// windows read.
void CtpClearUpdateFlags();
// Writes one log line with the records dropped since the last call, when
// there were any.
void CtpLogDrops();
