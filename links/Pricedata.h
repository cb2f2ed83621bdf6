// The market-data store: markets, instruments, one quote record per product,
// option analytics records, linked codes, trade classes, tick-size tables,
// price subscriptions and the catalogue lists. The price links fill it; every
// price, order, chart and option window reads it. GUI thread only.
//
// Prices are int32 scaled by 10^Decimals of their product; INT32_MAX and
// INT32_MIN in a price field are an at-auction price, 0 is no price. Codes
// are 16-character fields, zero padded, not terminated when full, compared
// without regard to case.
//
// A pointer a lookup returns points into its list and is valid until the
// next insert or delete on that list.
#pragma once

#include "core/Keylist.h"
#include "core/Signal.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

constexpr int32_t kDepthLevels = 20;
constexpr int32_t kBrokerQueueSize = 40;
constexpr int32_t kCodeSize = 16;

// Product types (tag 144).
enum : uint8_t {
    kProdUnderlying = 0,
    kProdFuture = 1,
    kProdOption = 2,
    kProdSpread = 3,
    kProdStock = 4,
    kProdOption5 = 5,
    kProdWarrant = 6,
    kProdBullBearWarrant = 7,
    kProdBond = 8,
    kProdTrust = 9,
    kProdSpot = 10,
    kProdOptCombo = 11,
    kProdTmc = 13,
};

// Mode614 values.
constexpr uint8_t kModeWholeName = 3;
constexpr uint8_t kModeRemaining = 4;
constexpr uint8_t kModeAbsent = 255;

// The quote record of one product, with its static data, depth, recent
// trades and statistics. Comments name the tag that fills a field.
struct TProduct {
    int32_t BidPrice[kDepthLevels];
    int32_t BidQty[kDepthLevels];
    int32_t BidOrders[kDepthLevels];
    int32_t AskPrice[kDepthLevels];
    int32_t AskQty[kDepthLevels];
    int32_t AskOrders[kDepthLevels];
    int32_t TradePrice[kDepthLevels]; // newest first; [0] is the last price
    int32_t TradeQty[kDepthLevels];
    int32_t TradeTime[kDepthLevels]; // time of day on today's date
    int32_t EqPrice;                 // 140
    int32_t OpenPrice;               // 131
    int32_t HighPrice;               // 132
    int32_t LowPrice;                // 133
    int32_t PrevClose;               // 134
    int32_t Stat135;
    int64_t Volume;         // 137
    int64_t Turnover;       // 138
    int32_t OpenInterest;   // 136
    int32_t TickSize;       // 192; 0 reads as 1
    int32_t UpperBandPrice; // 193
    int32_t UpperBandTick;  // 194
    int32_t LowerBandPrice; // 195
    int32_t LowerBandTick;  // 196
    int32_t UnitTickUpFrom; // 186
    int32_t UnitTickDownTo; // 187
    int32_t SessionCode;    // 188
    int32_t LotSize;        // 191; 0 is stored as 1
    float ContractSize;     // 197, else 142
    int32_t ExpiryTime;     // 141
    int32_t ExpiryDate;     // 634, yyyymmdd
    int32_t ExpiryMonth;    // 635, yyyymm00
    int32_t StrikePrice;    // 151
    int32_t RefPrice;       // preferred by the option upkeep when not 0
    char TickTableId[2];    // 735
    int16_t Value627;
    uint8_t KeyAlign[4]; // keeps the product code at its fixed offset
    char ProductCode[kCodeSize];
    char ProductName[40]; // 143
    char ShortName[40];   // derived from ProductName
    char InstrumentCode[kCodeSize];
    char UnderlyingCode[kCodeSize];
    char Currency[4];
    char MarketCode[kCodeSize];
    char Code150[kCodeSize];
    uint8_t ProductType;
    char CallPut; // 'C' or 'P'
    uint8_t Decimals;
    uint8_t Flag147;
    float Coupon;    // 230, bonds
    float FaceValue; // 231, bonds
    float Nav;       // 236, trusts
    float StockFigure221;
    float StockFigure222;
    int32_t NavDate; // 237
    int32_t StockNumber223;
    float StockPrice224;
    float WarrantGearing;    // 226
    float ImpliedVol;        // 227
    float AccruedInterest;   // 232
    float Yield;             // 233
    float YieldToMaturity;   // 234
    int32_t WarrantPremium;  // 225
    int32_t UnderlyingIndex; // 228
    int32_t UnderlyingValue; // 229
    // A positive entry is a broker number; -n marks where the orders n
    // spreads away from the best price begin; 0 is an empty slot.
    int16_t BidBrokerQueue[kBrokerQueueSize];
    int16_t AskBrokerQueue[kBrokerQueueSize];
    uint8_t Flag235;
    float Ratio; // 238; 0 is stored as 1.0
    int32_t NominalPrice;
    int32_t DayClose;
    int32_t EqVolume;
    int16_t LinkedFirst; // first entry in LinkedCodeList
    int16_t LinkedCount; // 0 or less: not loaded yet
    char OptionStyle;    // 'E' or 'A'
    uint8_t GatewayType;
    uint8_t Flag244;
    int16_t BidLevels; // default 5, at most 20
    int16_t AskLevels;
    uint8_t StaticLoaded;
    uint8_t FractionTick;
    int32_t SubscribeResult; // return code of the last subscribe reply
    uint8_t ShowNote;
    char NoteText[100];
    uint8_t Mode614;
    int32_t UpdateSeq; // 67 of the last applied update
    char StatusText[100];
    int32_t Figure672;
    int32_t Figure673;
    int32_t Figure674;
    int32_t Figure679;
    int32_t Figure680;
    int32_t Figure675;
    uint8_t Flag676;
    int32_t StaticTime;
    int32_t Incomplete;
    uint8_t Reserved[4];
};
static_assert(sizeof(TProduct) == 1512);
static_assert(offsetof(TProduct, ProductCode) == 832);
static_assert(offsetof(TProduct, Reserved) + sizeof(TProduct::Reserved) == sizeof(TProduct));

struct TMarket {
    char MarketCode[kCodeSize];
    char Suffix[kCodeSize]; // 536; ".HK" for "SEHK" when empty
};
static_assert(sizeof(TMarket) == 32);

// One trade class as static data first names it.
struct TInstrument {
    float ContractSize;
    char MarketCode[kCodeSize];
    char InstrumentCode[kCodeSize];
    char Code150[kCodeSize];
    char Currency[4];
    uint8_t Decimals;
    uint8_t Flag147;
};
static_assert(sizeof(TInstrument) == 60 && offsetof(TInstrument, InstrumentCode) == 20);

// Change flags of an option record, in their order.
enum TOptionChange : int {
    kOptOwnBid,
    kOptOwnAsk,
    kOptOwnLast,
    kOptUlBid,
    kOptUlAsk,
    kOptUlPrice,
    kOptVolDirty,
    kOptBidVolDirty,
    kOptAskVolDirty,
    kOptBreakEvenDirty,
    kOptGearingDirty,
    kOptDeltaDirty,
    kOptGammaDirty,
    kOptThetaDirty,
    kOptVegaDirty,
    kOptTheoDirty,
    kOptChangeCount
};

// Analytics of one option or warrant; 99999999.99 in a result is no value.
struct TOptionData {
    char ProductCode[kCodeSize];
    char UnderlyingCode[kCodeSize];
    int32_t UlBid; // rescaled to the option's decimals
    int32_t UlAsk;
    int32_t UlPrice;
    int32_t BidVolUl;
    int32_t AskVolUl;
    int32_t OwnBid;
    int32_t OwnAsk;
    int32_t OwnLast;
    double BreakEven;
    double Gearing;
    double Delta;
    double Gamma;
    double Theta;
    double Vega;
    double TheoPrice;
    double BidVol;
    double AskVol;
    double Figure163[5]; // tags 163 to 167
    int32_t BidVolTime;
    int32_t AskVolTime;
    int32_t Number173[5]; // tags 173 to 177
    int32_t Expiry;
    int32_t Strike;
    float Ratio;
    char Style;
    char CallPut;
    uint8_t Decimals;
    uint8_t ProductType;
    uint8_t Changed[kOptChangeCount];
    uint8_t HoldsUnderlying; // holds a subscription of its underlying
    uint8_t Reserved[3];
};
static_assert(sizeof(TOptionData) == 240);

struct TLinkedCodeData {
    char ProductCode[kCodeSize];
    char LinkedCode[kCodeSize];
};
static_assert(sizeof(TLinkedCodeData) == 32);

constexpr uint8_t kClassNoStaticOptions = 1;
constexpr uint8_t kClassMultiplierValid = 8;

struct TTradeClassData {
    char InstrumentCode[kCodeSize];
    double Multiplier; // valid with kClassMultiplierValid
    uint8_t Flags;
    uint8_t Requested; // its product list was asked for
    uint8_t Loaded;    // its product list arrived
    uint8_t Reserved[5];
};
static_assert(sizeof(TTradeClassData) == 32);

constexpr int32_t kTickBands = 52;
struct TTickSizeTable {
    char TableId[2];
    uint8_t Decimals;
    uint8_t Reserved;
    int32_t Count;
    int32_t Limit[kTickBands]; // band upper limits
    int32_t Tick[kTickBands];
};
static_assert(sizeof(TTickSizeTable) == 424);

struct TPriceReq {
    char ProductCode[kCodeSize];
    int32_t ReplyCode;
    int16_t RefCount;
    uint8_t Subscribed;
    uint8_t Replied;
};
static_assert(sizeof(TPriceReq) == 24);

// Catalogue records: the cloud profile client and the chart catalogue fill them.
struct TCataGroupData {
    int32_t Seq;
    char Kind[100];
    char Cid[100];
    char Title[40];
    char Title0[40];
    char Title1[40];
    char Title2[40];
};
static_assert(sizeof(TCataGroupData) == 364 && offsetof(TCataGroupData, Cid) == 104);

struct TCataLogData {
    int32_t Index;
    int32_t ChildCount;
    char Type[100];
    char Cid[100];
    char ParentCid[20];
    char Title[40];
    char Title0[40];
    char Title1[40];
    char Title2[40];
    uint8_t LastNode;
    uint8_t Reserved[3];
};
static_assert(sizeof(TCataLogData) == 392);

struct TCatagoryData {
    char Cid[100];
    char Kind[100];
    int32_t ChildCount;
    char ParentCid[100];
    char Title[40];
    char Title0[40];
    char Title1[40];
    char Title2[40];
    uint8_t LastNode;
    uint8_t Reserved[3];
};
static_assert(sizeof(TCatagoryData) == 468);

// Case-insensitive text keys are unique; sorted ones are found by binary search.
constexpr uint8_t kKeyCodeLinear = kKeyCompareTextNoCase | kKeyUnique;
constexpr uint8_t kKeyCodeSorted = kKeyCompareTextNoCase | kKeyUnique | kKeySorted;
// A static-data burst inserts thousands of products: their index slots are
// found by binary search as well.
constexpr uint8_t kKeyCodeIndexed = kKeyCodeSorted | kKeyBinaryInsert;

using TMarketList = __TSingleKeyList<TMarket, 32, char, 16, 0, kKeyCodeLinear, 1>;
using TInstList = __TSingleKeyList<TInstrument, 60, char, 16, 20, kKeyCodeLinear, 1>;
using TPriceList = __TBaseIndexedKeyList<TProduct, 1512, char, 16, 832, kKeyCodeIndexed, 1>;
using TOptionList = __TBaseIndexedKeyList<TOptionData, 240, char, 16, 0, kKeyCodeIndexed, 1>;
using TLinkedCodeList = __TSingleKeyList<TLinkedCodeData, 32, TLinkedCodeData, 32, 0, kKeyCompareBytes, 0>;
using TPriceReqList = __TSingleKeyList<TPriceReq, 24, char, 16, 0, kKeyCodeLinear, 1>;
using TTradeClassList = __TSingleKeyList<TTradeClassData, 32, char, 16, 0, kKeyCodeLinear, 0>;
using TTickSizeTableList = __TSingleKeyList<TTickSizeTable, 424, char, 2, 0, kKeyCompareText | kKeyUnique, 0>;
using TCataGroupDataList = __TSingleKeyList<TCataGroupData, 364, char, 100, 104, kKeyCodeSorted, 0>;
using TCataLogDataList = __TSingleKeyList<TCataLogData, 392, int32_t, 4, 0, kKeyCompareBytes | kKeyUnique, 0>;
using TCatagoryDataList = __TSingleKeyList<TCatagoryData, 468, char, 100, 0, kKeyCodeLinear, 0>;

// The lists; null before InitPriceData and after FreePriceData.
extern std::unique_ptr<TMarketList> MarketList;
extern std::unique_ptr<TInstList> InstList;
extern std::unique_ptr<TPriceList> PriceList;
extern std::unique_ptr<TOptionList> OptionList;
extern std::unique_ptr<TLinkedCodeList> LinkedCodeList;
extern std::unique_ptr<TPriceReqList> PriceReqList;
extern std::unique_ptr<TTradeClassList> TradeClassList;
extern std::unique_ptr<TTickSizeTableList> TickSizeTableList;
extern std::unique_ptr<TCataGroupDataList> CataGroupDataList;
extern std::unique_ptr<TCataLogDataList> CataLogDataList;
extern std::unique_ptr<TCatagoryDataList> CatagoryDataList;

extern uint8_t MarketsLoaded;
extern uint8_t InstrumentsLoaded;
extern uint8_t ProductDataComplete;
// Tag 644 of the last update of a product of mode 4 ("Remaining").
extern int32_t RemainingValue;
// The product of the last subscribe reply (16 characters).
extern char LastReplyProduct[kCodeSize];

// What the store needs of the windows, the done trades and
// the settings; an empty member does nothing (or answers 0 / its default).
// What the store tells the windows that show its products: a product (or
// an AE trade's product) it loaded after it was asked for, a trade class
// whose products arrived.
struct TPriceDataHooks {
    qm::Signal<void(const std::string& code)> broadcastProductLoaded;
    qm::Signal<void(const std::string& code)> broadcastAETradeProductLoaded;
    qm::Signal<void(const std::string& instrument)> broadcastTradeClassLoaded;
};
TPriceDataHooks& PriceDataHooks();

int InitPriceData();
void FreePriceData();
void PollPriceData();
void PollPriceDataRefresh();
void RecomputeAllOptionUnderlyings();

// Lookups by a 16-character code; the stated default when the store or the
// product is missing.
TProduct* FindProduct(const char* code);
uint8_t GetProductType(const char* code);        // 0
uint8_t GetProductDecimals(const char* code);    // 0
int32_t GetLotSize(const char* code);            // 1; also for a lot size of 0
int32_t GetProductTickByCode(const char* code);  // 0
int32_t GetProductTick(const TProduct& product); // TickSize, 1 for 0
// Copies the 40-character short name; the text is not terminated when full.
void GetProductShortName(char* name40, const TProduct& product);
// Sets ShortName: the text after the first '/' of the name, or the whole
// name for modes 3 and 255 and names without one.
void DeriveShortName(TProduct& product);
double GetTradeClassMultiplier(const TProduct& product);
double GetTradeClassMultiplierByCode(const char* code);
bool IsProductEnabled(const char* code);
bool IsTradeClassEnabled(const char* instrument, uint8_t productType);

bool IsOptionType(uint8_t type);
bool IsSpreadType(uint8_t type);
bool IsDerivativeType(uint8_t type);
bool IsSecuritiesType(uint8_t type);
bool IsAuctionSession(int32_t sessionCode);

// Zeroes the product's prices, depth, trades and statistics and its session
// code, and the prices and flags of its option record: 0, or the list error.
int ClearProductPrices(const char* code);
// 0; -1 for an unknown product (or an empty name for the first).
int AppendProductCodeAndName(std::string& text, const char* code);
int AppendProductNameAndCode(std::string& text, const char* code);

int FillOrderProductNames(bool all, const char* code);
int FillTradeProductNames(bool all, const char* code);
int FillCompanyTradeProductNames(bool all, const char* code);
int FillAllProductNames(bool all, const char* code);

// Deferred product queues: codes named by orders (1) and by done trades (2)
// before their product arrived. A code is queued once.
void DeferProduct(const char* code);
void DeferTradeProduct(const char* code);
std::vector<std::string> DeferredProducts();
std::vector<std::string> DeferredProducts2();
void LoadDeferredProducts();
void LoadDeferredProducts2();

// Trade-class product lists of newer price servers.
void RequestAllTradeClassProducts();
bool RequestTradeClassProducts(const char* instrument);
void ClearTradeClassLoaded(const char* instrument);
void FlushDeferredTradeClasses();

namespace qm {
// A 16-character code field from a text: cut at 16, zero padded.
void CopyCode(char (&field)[kCodeSize], const char* code);
// The text of a code field without its padding.
std::string CodeText(const char* field, size_t size = kCodeSize);
} // namespace qm
