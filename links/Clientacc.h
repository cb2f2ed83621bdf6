// One client account: its number and four record lists (account information,
// cash balances by currency, positions by product, orders by order number);
// the global current account that the trade link fills and every account,
// order and chart window reads; and the texts of the order record's codes.
//
// Text functions return a static buffer of their own (or a text of the text
// table), valid until the next call of the same function; callers copy.
#pragma once

#include "base/seam/Seam.h"
#include "core/Keylist.h"
#include "core/Langtext.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

struct TAccInfo {
    double CreditGranted; // tag 5
    double MaxMargin;     // 6
    double MaxLoanLimit;  // 569
    double TradingLimit;  // 616
    char Name[40];        // 4
    char BaseCcy[4];      // 7, the valuation currency
    char MarginClass[16]; // 8
    char Code97[16];      // 97
    char AEId[16];        // 98
    uint8_t Byte96;       // 96
    uint8_t CtrlLevel;    // 95: 0 normal .. 4 client trade only
    uint8_t Byte57;       // 57
    uint8_t Reserved;
};
static_assert(sizeof(TAccInfo) == 128);

struct TAccBal {
    double CashBf;        // 518
    double TodayInOut;    // 519
    double Unsettled;     // 10
    double Unpresented;   // 572
    double WithdrawalReq; // 591
    char Ccy[4];          // 12, the key
    char Reserved[4];
};
static_assert(sizeof(TAccBal) == 48 && offsetof(TAccBal, Ccy) == 40);

// Quantities in trading units; amounts are quantity x price sums in scaled
// price units of `DecInPrice` decimals.
struct TAccPos {
    int32_t InOutQty;   // 18, on the side InOutSide
    int32_t PrevQty;    // 579: positive long, negative short
    int32_t DayLong;    // 59
    int32_t DayShort;   // 61
    int32_t CoveredQty; // 597
    int32_t Reserved1;
    int64_t InOutAmt;    // 13
    int64_t PrevAmt;     // 580, signed like PrevQty
    int64_t DayLongAmt;  // 60
    int64_t DayShortAmt; // 62
    float Value610;      // 610
    int32_t RefPrice;    // 630
    uint32_t PosFlags;   // 692: 1 counts in the margin P/L, 2 valued as an option
    char ProdCode[16];   // 16, the key
    char InOutSide;      // 14: 'B' or 'S'
    uint8_t DecInPrice;  // 40
    char Reserved2[2];
};
static_assert(sizeof(TAccPos) == 88 && offsetof(TAccPos, ProdCode) == 68);

// The order record of the whole system. Prices are scaled by 10^DecInPrice;
// the largest int32 in Price is an auction price ("AO").
struct TAccOrder {
    double TimeStamp;   // 21
    int64_t ExtOrderNo; // 15
    int32_t OrderNo;    // 77, the key
    int32_t Price;      // 19
    int32_t StopPrice;  // 20
    int32_t Qty;        // 18
    int32_t TradedQty;  // 22
    int32_t SpecTime;   // 24: valid-until date with validity 4
    int32_t UpLevel;    // 509 (conditions 8 and 9: its low byte is the follow-up kind)
    int32_t UpPrice;    // 510
    int32_t DownLevel;  // 511
    int32_t DownPrice;  // 512
    int32_t SchedTime;  // 514
    uint32_t Flags;     // 624: kOrderFlag*
    char ProdCode[16];  // 16
    char Initiator[16]; // 26
    char Ref[16];       // 27; "@SO..." marks a part of a split order
    char Ref2[16];      // 28
    char Code548[16];   // 548
    char BuySell;       // 17: 'B' or 'S'
    char CondType;      // 515
    char OrderType;     // 25
    char ValidType;     // 23
    char StopType;      // 78: 'U', 'D', 'L' or 'P'
    char OpenClose;     // 584: 'O', 'C' or 0
    uint8_t Status;     // 29
    uint8_t Byte80;     // 80
    uint8_t DecInPrice; // 40
    char ProdName[40];  // filled locally by FillOrderProductName
    char Reserved[47];  // keeps the record at its 240 bytes
};
static_assert(sizeof(TAccOrder) == 240);
static_assert(offsetof(TAccOrder, OrderNo) == 16);
static_assert(offsetof(TAccOrder, ProdName) + sizeof(TAccOrder::ProdName) == offsetof(TAccOrder, Reserved));

constexpr uint32_t kOrderFlagTPlus1 = 1;
constexpr uint32_t kOrderFlagNeedsApproval = 64;
constexpr uint32_t kOrderFlagWaitingApproval = 128;

constexpr char kOrderTypeLimit = 0;
constexpr char kOrderTypeAuction = 2;
constexpr char kOrderTypeOddLot = 5;
constexpr char kOrderTypeMarket = 6;

constexpr char kCondNone = 0;
constexpr char kCondStop = 1;
constexpr char kCondTime = 3;
constexpr char kCondOco = 4;
constexpr char kCondTrailingStop = 6;
constexpr char kCondOpenClose = 8;
constexpr char kCondTriggerFollowUp = 9;

using TAccBalList = __TSingleKeyList<TAccBal, 48, char, 4, 40, 7, 1>;
using TAccPosList = __TSingleKeyList<TAccPos, 88, char, 16, 68, 7, 1>;
using TAccOrderKeyList = __TSingleKeyList<TAccOrder, 240, int32_t, 4, 16, kKeyUnique, 1>;

// The account's orders in the order they arrived, unique by order number.
// Every keyed operation answers from a hash index of the numbers, so that
// an order reply costs the same with a hundred thousand orders in the book
// as with a thousand. The ways that would change the list behind the
// index's back (inserting at a place, appending an empty record, zeroing
// records) are not offered; records change their number only through
// Replace and ReplaceByKey.
class TAccOrderList : public TAccOrderKeyList {
  public:
    TAccOrderList(int32_t capacity, uint8_t growable) : TAccOrderKeyList(capacity, growable) {}

    int Find(const int32_t* orderNo);
    bool Exists(const int32_t* orderNo) { return Find(orderNo) >= 0; }
    bool NotExists(const int32_t* orderNo) { return !Exists(orderNo); }
    int CheckExists(const int32_t* orderNo);
    int CheckUnique(const int32_t* orderNo);
    TAccOrder* FindRecord(const int32_t* orderNo);
    int GetByKey(const int32_t* orderNo, TAccOrder& destination);
    void MarkUpdatedByKey(const int32_t* orderNo);
    int IsUpdatedByKeyFor(const int32_t* orderNo, int32_t viewer);
    int IsUpdatedByKey(const int32_t* orderNo) { return IsUpdatedByKeyFor(orderNo, 0); }

    // Appends the order; kListDuplicate when its number is in the list.
    int AddRecord(const TAccOrder& record);
    int Replace(int32_t index, const TAccOrder& record);
    int ReplaceByKey(const int32_t* orderNo, const TAccOrder& record);
    int Delete(int32_t index);
    int DeleteByKey(const int32_t* orderNo);
    int Clear();
    int ClearList();

    int InsertAt(int32_t, const TAccOrder&) = delete;
    TAccOrder* InsertKeyAt(int32_t, const int32_t*) = delete;
    TAccOrder* AddKey(const int32_t*) = delete;
    TAccOrder* AppendEmpty() = delete;
    int Insert(int32_t, const void*) = delete;
    void* InsertEmpty(int32_t) = delete;
    void ZeroAll() = delete;
    int FillAll() = delete;
    void ZeroAllMarked() = delete;
    int InitList(void*, int32_t, int32_t) = delete;
    void FreeList() = delete;

  private:
    // The index of the number's record, or -1.
    int32_t IndexOf(int32_t orderNo) const;
    // After the record at `index` left the list, the ones behind it moved up.
    void RenumberFrom(int32_t index);

    std::unordered_map<int32_t, int32_t> index_;
};

struct TAccSummary;

class TClientAcc {
  public:
    TClientAcc() = default;
    ~TClientAcc() { FreeLists(); }
    TClientAcc(const TClientAcc&) = delete;
    TClientAcc& operator=(const TClientAcc&) = delete;

    // Replaces the lists with empty ones of these capacities (the info list
    // holds one zeroed record). 0, or -1 with no lists and a zeroed holder.
    int CreateLists(int32_t balances, int32_t positions, int32_t orders);
    void FreeLists();
    // Empties the lists for a reload; they keep their capacities.
    void ClearLists();
    void MarkAllChanged();

    // The one TAccInfo record, or null when no account is loaded.
    TAccInfo* Info();

    // The valuation (links/Accvalue.h), in the account's base currency.
    int CalcAccSummary(TAccSummary& summary);
    int GetCashInBaseCcy(double* cash);
    // 0, or -1 with both set to the no-value mark when a derivative position
    // has no price or no rate.
    int GetDerivativesPL(double* derivativesPL, double* marginPL);
    int GetSecuritiesValue(double* securitiesValue, double* optionValue, double* premium,
                           uint8_t* valueMissing);
    // Today's traded securities amount in one currency (short minus long).
    int GetSecuritiesAmountInCcy(const char* ccy, double* amount);

    char AccNo[16] = {}; // zero-padded, not terminated when full
    // Null lists: no account is loaded. Readers check first.
    std::unique_ptr<TBaseUpdatedList> AccInfoList;
    std::unique_ptr<TAccBalList> AccBalList;
    std::unique_ptr<TAccPosList> AccPosList;
    std::unique_ptr<TAccOrderList> AccOrderList;
};

// The current account: the one the user has accessed on the trade server.
extern TClientAcc ClientAcc;

// Debug lines with the capacities of the current account's lists; a list that
// does not exist is left out.
void DumpSystemInfo();

char OppositeSide(char side);
const char* SideText(char side);
const char* SideTextUpper(char side);
std::string FormatOrderId(int64_t id);
std::string FormatOrderPrice(int32_t price, int32_t decimals);
std::string FormatOrderPriceTick(int32_t price, int32_t decimals, int32_t tick);
std::string FormatOrderPriceByType(int32_t price, int32_t decimals, char orderType);
std::string FormatOrderPriceByTypeTick(int32_t price, int32_t decimals, int32_t tick, char orderType);
std::string FormatOrderInt64Price(int64_t value, int32_t decimals);
// The name of a validity type 0..4 (Today, FaK, FoK, GTC, Date), as the
// order forms list them; txt::NoText for any other.
TextId ValidityTypeText(int32_t validity);
std::string ValidityText(char validity, int64_t validDate, uint32_t flags);
bool HasExtendedCondition(const TAccOrder& order);
char GetConditionType(const TAccOrder& order);
std::string ConditionText(const TAccOrder& order);
std::string OrderStatusText(uint8_t status, uint32_t flags);
std::string TradeStatusText(uint8_t status, uint32_t flags);
const char* RequestTypeText(uint8_t requestType);
// Net of the day's trades, the in/out movement and the previous position;
// a flat position is side 'B', quantity 0. Returns the amount.
int64_t GetNetPosition(const TAccPos& pos, char* side, int64_t* qty, int64_t* amount);
double GetBalanceValue(const TAccBal& bal);
// Copies the product's display name into the order: 0; -1 when the product
// is not known yet (it is then queued to be asked for) or there is no store.
int FillOrderProductName(TAccOrder& order);

namespace qm {

// What the account's texts need of the login settings; the shell answers
// it. By default the style is the full one.
class TClientAccHost {
  public:
    virtual ~TClientAccHost() = default;

    // The login dialog's simple-style choice.
    virtual bool SimpleStyle() { return false; }
};
inline qm::Seam<TClientAccHost> ClientAccHost{"ClientAccHost"};

} // namespace qm
