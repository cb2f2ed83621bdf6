#include "links/Clientacc.h"

#include "core/Commonio.h"
#include "core/Kvttimer.h"
#include "core/Langtext.h"
#include "links/Pricedata.h"
#include "links/Pricetext.h"

#include <cinttypes>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>

// Texts are cut where the grids and the order forms expect them cut: status
// texts at 99 characters, close-order texts at 199, parts at 50 or 100.
#pragma GCC diagnostic ignored "-Wformat-truncation"

TClientAcc ClientAcc;

namespace {

qm::TClientAccHost* gAccHost = nullptr;

std::string PriceText(int32_t price, int32_t decimals, int32_t tick)
{
    return FormatPrice(price, decimals, tick);
}

int32_t ProductTick(const char* prodCode)
{
    return GetProductTickByCode(prodCode);
}

bool SimpleStyle()
{
    return qm::ClientAccHost().SimpleStyle();
}

// Copies into a function's own static buffer and hands it out.
template <size_t N> const char* Keep(char (&buffer)[N], const std::string& text)
{
    std::snprintf(buffer, N, "%s", text.c_str());
    return buffer;
}

// Appends a formatted part to a bounded, terminated text.
__attribute__((format(printf, 3, 4))) void AppendTo(char* buffer, size_t size, const char* format, ...)
{
    const size_t used = strnlen(buffer, size);
    if (used + 1 >= size)
        return;
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer + used, size - used, format, args);
    va_end(args);
}
template <size_t N, class... Args> void Append(char (&buffer)[N], const char* format, Args... args)
{
    AppendTo(buffer, N, format, args...);
}

struct AccStatusText {
    uint8_t status;
    int32_t textId;
};
constexpr AccStatusText kStatusTexts[] = {
    {0, 29},  {1, 35},  {2, 30},  {3, 31},  {4, 32},  {5, 33},  {6, 34},  {7, 36},
    {8, 37},  {9, 38},  {10, 39}, {11, 42}, {12, 43}, {13, 44}, {14, 45}, {15, 46},
    {16, 47}, {17, 48}, {18, 49}, {19, 50}, {20, 51}, {21, 52}, {22, 53}, {23, 54},
    {24, 55}, {25, 56}, {26, 57}, {27, 58}, {28, 60}, {29, 61}, {30, 62}, {99, 59},
};
constexpr uint8_t kStatusInactive = 2;
constexpr uint8_t kStatusWaitApproval = 18;
constexpr int32_t kTextInactiveSimple = 2532;

struct RequestText {
    uint8_t type;
    int32_t textId;
    int32_t simpleTextId; // 0: the same text in simple style
};
constexpr RequestText kRequestTexts[] = {
    {1, 104, 0},     {2, 106, 0},    {3, 107, 2536}, {4, 116, 0},     {5, 117, 0},     {6, 118, 0},
    {7, 115, 0},     {8, 108, 2534}, {9, 109, 2535}, {10, 105, 2533}, {11, 914, 2537}, {12, 915, 2538},
    {13, 916, 2539}, {15, 121, 0},   {16, 110, 0},   {17, 111, 0},    {18, 112, 0},    {19, 113, 0},
    {20, 114, 0},    {21, 124, 0},   {22, 125, 0},   {23, 127, 0},    {26, 128, 0},    {27, 119, 0},
    {28, 120, 0},    {31, 123, 0},   {53, 3216, 0},  {54, 3217, 0},   {55, 3218, 0},
};

// Text ids of the order texts.
enum : int32_t {
    kTextBuy = 11,
    kTextSell = 12,
    kTextBuyUpper = 13,
    kTextSellUpper = 14,
    kTextToday = 19,
    kTextDate = 23,
    kTextTraded = 40,
    kTextRejected = 41,
    kTextWaitApproval = 49,
    kAccTextAO = 77,
    kTextMarket = 78,
    kTextBull = 90,
    kTextBear = 91,
    kTextProfit = 92,
    kTextLoss = 93,
    kTextUp = 94,
    kTextDown = 95,
    kTextTakeProfit = 96,
    kTextStopLoss = 97,
    kTextOpen = 98,
    kTextClose = 99,
    kTextOco = 100,
    kTextTrail = 101,
    kTextStep = 102,
    kTextMkt = 103,
    kTextTr = 2692,
};

// P(x) of the condition text: an order price of the order's decimals and its
// product's base tick. Differences of two prices are formed in 64 bits and
// pinned to the 32-bit price range, so that extreme levels cannot overflow.
class ConditionPrices {
  public:
    explicit ConditionPrices(const TAccOrder& order)
        : decimals_(order.DecInPrice), tick_(ProductTick(order.ProdCode))
    {
    }
    std::string operator()(int64_t value) const
    {
        const int32_t price = static_cast<int32_t>(value > INT32_MAX   ? INT32_MAX
                                                   : value < INT32_MIN ? INT32_MIN
                                                                       : value);
        return FormatOrderPriceTick(price, decimals_, tick_);
    }

  private:
    int32_t decimals_;
    int32_t tick_;
};

std::string TriggerText(const TAccOrder& order, const ConditionPrices& p)
{
    const bool buy = order.BuySell == 'B';
    int32_t label = 0;
    const char* relation = "";
    switch (order.StopType) {
    case 'U':
        label = kTextUp, relation = ">=";
        break;
    case 'D':
        label = kTextDown, relation = "<=";
        break;
    case 'L':
        label = kTextStopLoss, relation = buy ? ">=" : "<=";
        break;
    case 'P':
        label = kTextTakeProfit, relation = buy ? "<=" : ">=";
        break;
    default:
        return "";
    }
    char text[256];
    std::snprintf(text, sizeof text, "%.100s%s%.100s", GetLangText(label), relation,
                  p(order.StopPrice).c_str());
    return text;
}

// The close order of an open-and-close condition, by its follow-up kind.
std::string CloseText(const TAccOrder& order, const ConditionPrices& p)
{
    const int kind = order.UpLevel & 0xFF;
    const char* at = (kind == 11 || kind == 16 || kind == 14) ? "@" : "";
    const char* sl = GetLangText(kTextStopLoss);
    char text[200] = "";
    switch (kind) {
    case 1:
    case 11:
        std::snprintf(text, sizeof text, "%.50s%.50s%.50s+%.50s", sl, at, p(order.DownLevel).c_str(),
                      p(order.DownPrice).c_str());
        break;
    case 6:
    case 16:
        std::snprintf(text, sizeof text, "%.50s%.50s%.50s+%.50s %.50s%.50s", sl, at,
                      p(order.DownLevel).c_str(), p(order.DownPrice).c_str(), GetLangText(kTextStep),
                      p(order.UpPrice).c_str());
        break;
    case 4:
    case 14:
        if (order.DownLevel == 0 && order.DownPrice == 0)
            std::snprintf(text, sizeof text, "%.50s%.50s%.50s", GetLangText(kTextProfit), at,
                          p(order.UpPrice).c_str());
        else
            std::snprintf(text, sizeof text, "%.50s%.50s%.50s %.50s%.50s%.50s+%.50s",
                          GetLangText(kTextProfit), at, p(order.UpPrice).c_str(), GetLangText(kTextLoss), at,
                          p(order.DownLevel).c_str(), p(order.DownPrice).c_str());
        break;
    case 3:
        std::snprintf(text, sizeof text, "%s", GetLangText(kTextMkt));
        break;
    default:
        break;
    }
    return text;
}

// The follow-up order of a trigger condition, by its kind.
std::string FollowUpText(const TAccOrder& order, const ConditionPrices& p)
{
    const bool buy = order.BuySell == 'B';
    char text[256] = "";
    switch (order.UpLevel & 0xFF) {
    case 6:
        if (buy)
            std::snprintf(text, sizeof text, "(%.50s<=%.50s %.50s%.50s,-%.50s)", GetLangText(kTextTrail),
                          p(order.DownPrice).c_str(), GetLangText(kTextStep), p(order.UpPrice).c_str(),
                          p(int64_t{order.DownLevel} - order.StopPrice).c_str());
        else
            std::snprintf(text, sizeof text, "(%.50s>=%.50s %.50s%.50s,+%.50s)", GetLangText(kTextTrail),
                          p(order.DownPrice).c_str(), GetLangText(kTextStep), p(order.UpPrice).c_str(),
                          p(int64_t{order.StopPrice} - order.DownLevel).c_str());
        break;
    case 4:
        std::snprintf(text, sizeof text, buy ? "%.50s>=%.50s+%.50s" : "%.50s<=%.50s-%.50s",
                      GetLangText(kTextOco), p(order.DownLevel).c_str(), p(order.DownPrice).c_str());
        break;
    case 3:
        std::snprintf(text, sizeof text, "%s", GetLangText(kTextMkt));
        break;
    default:
        break;
    }
    return text;
}

template <size_t N> void AppendScheduledTime(char (&buffer)[N], int32_t schedTime)
{
    if (schedTime == 0)
        return;
    uint16_t year, month, day, hour, minute, second;
    SplitDateTime(schedTime, &year, &month, &day, &hour, &minute, &second);
    Append(buffer, " %02d:%02d", hour, minute);
}

} // namespace

namespace qm {

void SetClientAccHost(TClientAccHost* host)
{
    gAccHost = host;
}

TClientAccHost& ClientAccHost()
{
    static TClientAccHost none;
    return gAccHost ? *gAccHost : none;
}

} // namespace qm

// ------------------------------------------------------------- TClientAcc

int TClientAcc::CreateLists(int32_t balances, int32_t positions, int32_t orders)
{
    FreeLists();
    try {
        AccInfoList =
            std::make_unique<TBaseUpdatedList>(nullptr, 1, static_cast<int32_t>(sizeof(TAccInfo)), 1);
        AccBalList = std::make_unique<TAccBalList>(balances, 0);
        AccPosList = std::make_unique<TAccPosList>(positions, 0);
        AccOrderList = std::make_unique<TAccOrderList>(orders, 0);
    } catch (const std::bad_alloc&) {
        FreeLists();
        return -1;
    }
    if (AccInfoList->LastError() != kListOk || AccInfoList->FillAll() != kListOk ||
        AccBalList->LastError() != kListOk || AccPosList->LastError() != kListOk ||
        AccOrderList->LastError() != kListOk) {
        FreeLists();
        return -1;
    }
    return 0;
}

void TClientAcc::FreeLists()
{
    AccInfoList.reset();
    AccBalList.reset();
    AccPosList.reset();
    AccOrderList.reset();
    std::memset(AccNo, 0, sizeof AccNo);
}

void TClientAcc::ClearLists()
{
    if (AccInfoList)
        AccInfoList->ZeroAllMarked();
    if (AccBalList)
        AccBalList->ClearList();
    if (AccPosList)
        AccPosList->ClearList();
    if (AccOrderList)
        AccOrderList->ClearList();
}

void TClientAcc::MarkAllChanged()
{
    if (AccInfoList)
        AccInfoList->MarkUpdated(0);
    if (AccBalList)
        AccBalList->MarkChanged();
    if (AccPosList)
        AccPosList->MarkChanged();
    if (AccOrderList)
        AccOrderList->MarkChanged();
}

TAccInfo* TClientAcc::Info()
{
    return AccInfoList ? static_cast<TAccInfo*>(AccInfoList->At(0)) : nullptr;
}

// ------------------------------------------------------------ code texts

char OppositeSide(char side)
{
    return side == 'B' ? 'S' : side == 'S' ? 'B' : side;
}

const char* SideText(char side)
{
    return side == 'B' ? GetLangText(kTextBuy) : side == 'S' ? GetLangText(kTextSell) : "";
}

const char* SideTextUpper(char side)
{
    return side == 'B' ? GetLangText(kTextBuyUpper) : side == 'S' ? GetLangText(kTextSellUpper) : "";
}

const char* FormatOrderId(int64_t id)
{
    static char text[32];
    const uint64_t value = static_cast<uint64_t>(id);
    if (value == 0)
        text[0] = 0;
    else if (value < (uint64_t{1} << 48))
        std::snprintf(text, sizeof text, "%" PRIu64, value);
    else
        std::snprintf(text, sizeof text, "%08X:%08X", static_cast<unsigned>(value >> 32),
                      static_cast<unsigned>(value & 0xFFFFFFFFu));
    return text;
}

const char* FormatOrderPrice(int32_t price, int32_t decimals)
{
    static char text[128];
    return price == INT32_MAX ? GetLangText(kAccTextAO) : Keep(text, PriceText(price, decimals, 1));
}

const char* FormatOrderPriceTick(int32_t price, int32_t decimals, int32_t tick)
{
    static char text[128];
    return price == INT32_MAX ? GetLangText(kAccTextAO) : Keep(text, PriceText(price, decimals, tick));
}

const char* FormatOrderPriceByType(int32_t price, int32_t decimals, char orderType)
{
    return FormatOrderPriceByTypeTick(price, decimals, 1, orderType);
}

const char* FormatOrderPriceByTypeTick(int32_t price, int32_t decimals, int32_t tick, char orderType)
{
    static char text[128];
    if (orderType == kOrderTypeMarket)
        return GetLangText(kTextMarket);
    if (orderType == kOrderTypeAuction || price == INT32_MAX)
        return GetLangText(kAccTextAO);
    return Keep(text, PriceText(price, decimals, tick));
}

const char* FormatOrderInt64Price(int64_t value, int32_t decimals)
{
    static char text[128];
    return Keep(text, FormatInt64Price(value, decimals));
}

const char* ValidityText(char validity, int64_t validDate, uint32_t flags)
{
    static char text[160];
    text[0] = 0;
    if (validity >= 0 && validity <= 3) {
        std::snprintf(text, sizeof text, "%.100s", GetLangText(kTextToday + validity));
    } else if (validity == 4) {
        if (validDate != 0)
            FormatDate(static_cast<time_t>(validDate), text, sizeof text);
        else
            std::snprintf(text, sizeof text, "%.100s", GetLangText(kTextDate));
    }
    if (flags & kOrderFlagTPlus1)
        Append(text, "%s", ",T+1");
    return text;
}

bool HasExtendedCondition(const TAccOrder& order)
{
    return order.CondType == kCondNone &&
           (order.UpLevel != 0 || order.UpPrice != 0 || order.DownLevel != 0 || order.DownPrice != 0);
}

char GetConditionType(const TAccOrder& order)
{
    if (order.CondType != kCondNone)
        return order.CondType;
    return order.StopPrice != 0 ? kCondStop : kCondNone;
}

const char* ConditionText(const TAccOrder& order)
{
    static char text[1024];
    text[0] = 0;
    const ConditionPrices p(order);
    const bool buy = order.BuySell == 'B';
    const char c = GetConditionType(order);

    if (c == kCondStop || c == kCondTrailingStop) {
        std::snprintf(text, sizeof text, "%s", TriggerText(order, p).c_str());
        if (c == kCondTrailingStop && order.StopType == 'L') {
            if (buy)
                Append(text, "(%.100s<=%.100s,-%.100s)", GetLangText(kTextTr),
                       p(int64_t{order.UpLevel} - order.DownLevel).c_str(),
                       p(int64_t{order.UpPrice} - order.StopPrice).c_str());
            else
                Append(text, "(%.100s>=%.100s,+%.100s)", GetLangText(kTextTr),
                       p(int64_t{order.DownLevel} + order.UpLevel).c_str(),
                       p(int64_t{order.StopPrice} - order.DownPrice).c_str());
        }
    }
    if (HasExtendedCondition(order)) {
        if (buy)
            std::snprintf(text, sizeof text, "%.100s=%.100s%.100s %.100s%.100s(+%.100s)",
                          GetLangText(kTextBull), GetLangText(kTextProfit),
                          p(int64_t{order.UpLevel} - order.Price).c_str(), GetLangText(kTextLoss),
                          p(int64_t{order.Price} - order.DownLevel).c_str(),
                          p(int64_t{order.DownLevel} - order.DownPrice).c_str());
        else
            std::snprintf(text, sizeof text, "%.100s=%.100s%.100s %.100s%.100s(+%.100s)",
                          GetLangText(kTextBear), GetLangText(kTextProfit),
                          p(int64_t{order.Price} - order.DownLevel).c_str(), GetLangText(kTextLoss),
                          p(int64_t{order.UpLevel} - order.Price).c_str(),
                          p(int64_t{order.UpPrice} - order.UpLevel).c_str());
    }
    if (c == kCondTime) {
        uint16_t year, month, day, hour, minute, second;
        SplitDateTime(order.SchedTime, &year, &month, &day, &hour, &minute, &second);
        std::snprintf(text, sizeof text, ">=%02d/%02d %02d:%02d", month, day, hour, minute);
    }
    if (c == kCondOco) {
        if (buy)
            std::snprintf(text, sizeof text, "%.100s %.100s:%.100s(>=%.100s)", GetLangText(kTextOco),
                          GetLangText(kTextStopLoss), p(order.UpPrice).c_str(), p(order.UpLevel).c_str());
        else
            std::snprintf(text, sizeof text, "%.100s %.100s:%.100s(<=%.100s)", GetLangText(kTextOco),
                          GetLangText(kTextStopLoss), p(order.DownPrice).c_str(), p(order.DownLevel).c_str());
    }
    if (c == kCondOpenClose) {
        std::snprintf(text, sizeof text, "%.100s:%.100s", GetLangText(kTextOpen),
                      TriggerText(order, p).c_str());
        Append(text, "(%.100s:%.100s)", GetLangText(kTextClose), CloseText(order, p).c_str());
        AppendScheduledTime(text, order.SchedTime);
    }
    if (c == kCondTriggerFollowUp) {
        std::snprintf(text, sizeof text, "%s", TriggerText(order, p).c_str());
        Append(text, "%s", FollowUpText(order, p).c_str());
        AppendScheduledTime(text, order.SchedTime);
    }
    return text;
}

const char* OrderStatusText(uint8_t status, uint32_t flags)
{
    static char number[16];
    static char withApproval[100];
    const char* statusText = nullptr;
    if (status == kStatusInactive && SimpleStyle()) {
        statusText = GetLangText(kTextInactiveSimple);
    } else {
        for (const AccStatusText& s : kStatusTexts)
            if (s.status == status)
                statusText = GetLangText(s.textId);
    }
    if (statusText == nullptr) {
        std::snprintf(number, sizeof number, "(%d)", status);
        statusText = number;
    }
    if ((flags & kOrderFlagWaitingApproval) && status != kStatusWaitApproval) {
        std::snprintf(withApproval, sizeof withApproval, "%.100s(%.100s)", statusText,
                      GetLangText(kTextWaitApproval));
        return withApproval;
    }
    return statusText;
}

const char* TradeStatusText(uint8_t status, uint32_t flags)
{
    if (status == 0 || status == 9)
        return GetLangText(kTextTraded);
    if (status == 10)
        return GetLangText(kTextRejected);
    return OrderStatusText(status, flags);
}

const char* RequestTypeText(uint8_t requestType)
{
    for (const RequestText& r : kRequestTexts)
        if (r.type == requestType)
            return GetLangText(r.simpleTextId != 0 && SimpleStyle() ? r.simpleTextId : r.textId);
    return "";
}

// ------------------------------------------------------- account figures

int64_t GetNetPosition(const TAccPos& pos, char* side, int64_t* qty, int64_t* amount)
{
    int64_t longQty = pos.DayLong, longAmt = pos.DayLongAmt;
    int64_t shortQty = pos.DayShort, shortAmt = pos.DayShortAmt;
    if (pos.InOutSide == 'B') {
        longQty += pos.InOutQty;
        longAmt += pos.InOutAmt;
    } else if (pos.InOutSide == 'S') {
        shortQty += pos.InOutQty;
        shortAmt += pos.InOutAmt;
    }
    if (pos.PrevQty >= 0) {
        longQty += pos.PrevQty;
        longAmt += pos.PrevAmt;
    } else {
        shortQty -= int64_t{pos.PrevQty};
        shortAmt -= pos.PrevAmt;
    }
    const bool isShort = longQty < shortQty;
    const int64_t netAmt = isShort ? shortAmt - longAmt : longAmt - shortAmt;
    if (side != nullptr)
        *side = isShort ? 'S' : 'B';
    if (qty != nullptr)
        *qty = isShort ? shortQty - longQty : longQty - shortQty;
    if (amount != nullptr)
        *amount = netAmt;
    return netAmt;
}

double GetBalanceValue(const TAccBal& bal)
{
    return bal.CashBf + bal.TodayInOut + bal.Unsettled + (bal.WithdrawalReq < 0 ? bal.WithdrawalReq : 0);
}

int FillOrderProductName(TAccOrder& order)
{
    if (!PriceList)
        return -1;
    const TProduct* product = FindProduct(order.ProdCode);
    if (product != nullptr && product->ProductName[0] != 0) {
        GetProductShortName(order.ProdName, *product);
        return 0;
    }
    DeferProduct(order.ProdCode);
    return -1;
}

void DumpSystemInfo()
{
    DebugPrint("System Info:");
    if (ClientAcc.AccBalList)
        DebugPrint("  Max. Bal: %d", ClientAcc.AccBalList->Capacity());
    if (ClientAcc.AccPosList)
        DebugPrint("  Max. Pos: %d", ClientAcc.AccPosList->Capacity());
    if (ClientAcc.AccOrderList)
        DebugPrint("  Max. Order: %d", ClientAcc.AccOrderList->Capacity());
}
