/*
 * Turns the text of the spread window's boxes into pairs and orders, steps box values and stores
 * the boxes as desktop keys. Placing an order runs in a fixed sequence: validate the boxes, settle
 * the price difference, build the order on a copy of the pair, check that its legs have prices,
 * then add it to the list. The builders parse leniently and refuse nothing, so validation has to
 * come before them. Account numbers are read at build time from the loaded own account and the
 * futures login.
 */
#include "ctp/Ctparbentry.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/ctpapi/Ctprecords.h"
#include "base/registry/Reginifile.h"
#include "core/Clock.h"
#include "core/Commonio.h"
#include "core/Textids.h"
#include "ctp/Ctparbpairs.h"
#include "ctp/Ctplookup.h"
#include "ctp/Ctpstore.h"
#include "ctp/Ctpsubscribe.h"
#include "links/Clientacc.h"
#include "links/Pricedata.h"
#include "links/Valuetext.h"

namespace {

// Codes are cut to this length before the lookup, so two codes that differ only after the
// sixteenth character find the same product.
constexpr size_t kEntryCodeCompare = 16;
// The futures session's state once its statement was confirmed (then 17,
// running): its login record holds the user.
constexpr uint8_t kCtpSessionConfirmed = 16;

// The own product of a box code, looked up on its first 16 characters.
const TProduct* EntryOwnProduct(const std::string& code)
{
    return FindProduct(code.substr(0, kEntryCodeCompare).c_str());
}

// An empty first character stands for no loaded account. ValidateOrderInput relies on this before
// an order copies the number.
bool OwnAccountLoaded()
{
    return ClientAcc.AccNo[0] != '\0';
}

void CopyAccount(char (&field)[16])
{
    // Copies the whole field rather than stopping at the terminator, so the source must hold at
    // least 16 bytes.
    std::memcpy(field, ClientAcc.AccNo, sizeof field);
}

// A futures leg goes out on the futures login's user; empty before the login.
void CopyFuturesAccount(char (&field)[16])
{
    const TCtpDataLink* data = CtpData();
    // Returning early leaves the field as the caller made it. BuildEntryOrder starts from a zeroed
    // order, so the account is then empty.
    if (!data || data->SessionState < kCtpSessionConfirmed)
        return;
    const CThostFtdcRspUserLoginField login = data->LoginRecord();
    // strnlen bounds the read and min bounds the write. No terminator is written here: a shorter
    // id ends at the zeros already in the order.
    std::memcpy(field, login.UserID, std::min(sizeof field, strnlen(login.UserID, sizeof login.UserID)));
}

// 1 sends Y first and 2 sends X first; Y wins when both are ticked. With neither ticked the
// fallback applies: 0 for a new pair, the pair's own choice for an order.
uint8_t OrderFirstOf(const TArbEntryBoxes& boxes, uint8_t otherwise)
{
    if (boxes.yFirst)
        return 1;
    if (boxes.xFirst)
        return 2;
    return otherwise;
}

} // namespace

int32_t ArbBoxWhole(const std::string& text)
{
    // strtol saturates on overlong digits and the clamp keeps the result in 32 bits where long is
    // wider: "3000000000" gives 2147483647.
    const long value = std::strtol(text.c_str(), nullptr, 10);
    return static_cast<int32_t>(std::clamp<long>(value, INT32_MIN, INT32_MAX));
}

int32_t ArbBreakOf(const std::string& text)
{
    return std::max(ArbBoxWhole(text), kArbMinTimeBreak);
}

TextId ValidatePairInput(const TArbEntryBoxes& boxes, const int32_t (&periods)[4][2])
{
    // X goes before Y and M before the exchange rate. Each couple shares one type, so a swap would
    // still compile.
    return ValidateArbPairInput(boxes.xCode, boxes.yCode, ArbRealOf(boxes.mValue),
                                ArbRealOf(boxes.exchangeRate), periods);
}

TCTPArbPrice BuildEntryPair(const TArbEntryBoxes& boxes, const int32_t (&periods)[4][2])
{
    // Fields not filled below stay zero, among them YCodeType, which BuildEntryOrder later reads
    // to choose the Y leg's account.
    TCTPArbPrice pair{};
    qm::ctpapi::SetText(pair.XProdCode, boxes.xCode.c_str());
    qm::ctpapi::SetText(pair.YProdCode, boxes.yCode.c_str());
    pair.MValue = ArbRealOf(boxes.mValue);
    pair.ExchangeRate = ArbRealOf(boxes.exchangeRate);
    pair.Stamp = qm::NowSeconds();
    std::memcpy(pair.TimeZone, periods, sizeof pair.TimeZone);
    pair.XQty = ArbBoxWhole(boxes.xQty);
    pair.YQty = ArbBoxWhole(boxes.yQty);
    pair.OrderFirst = OrderFirstOf(boxes, 0);
    pair.XOffset = ArbRealOf(boxes.xOffset);
    pair.YOffset = ArbRealOf(boxes.yOffset);
    pair.YTimeBreak = ArbBreakOf(boxes.yBreak);
    pair.XTimeBreak = ArbBreakOf(boxes.xBreak);
    return pair;
}

std::string PairConfirmText(bool add, const TCTPArbPrice& pair)
{
    // Y is leg 1 and X leg 2 wherever the user reads them, the question too.
    const std::string er = ArbRealText(pair.ExchangeRate);
    const std::string m = ArbRealText(pair.MValue);
    const std::string periods = ArbPeriodsText(pair.TimeZone);
    // The longer text takes at most ten pieces of 100 and four of 50 characters, 1200 in all, plus
    // some thirty fixed ones, so it fits.
    char text[1400];
    if (add) {
        std::snprintf(text, sizeof text,
                      "%.100s:\n%.100s: %.100s\n%.100s: %.100s\n%.100s: %.100s\n%.100s: %.100s\n"
                      "%.100s: PD = Y - %.50s*%.50s*X\n%.50s: %.50s",
                      GetLangText(txt::AddSpreaderProduct), GetLangText(txt::Leg1), pair.YProdCode,
                      GetLangText(txt::Leg2), pair.XProdCode, GetLangText(txt::ArbExchangeRate), er.c_str(),
                      GetLangText(txt::ArbValue), m.c_str(), GetLangText(txt::ArbFormula), er.c_str(),
                      m.c_str(), GetLangText(txt::TradePeriod), periods.c_str());
    } else {
        // The arguments follow the same order as in the add text, only under another title; a line
        // added to one question needs its twin in the other.
        std::snprintf(text, sizeof text,
                      "%.50s:\n%.50s: %.50s\n%.50s: %.50s\n%.50s: %.50s\n%.50s: %.50s\n"
                      "%.50s: PD = Y - %.50s*%.50s*X\n%.50s: %.50s",
                      GetLangText(txt::ChangeAlertButton), GetLangText(txt::Leg1), pair.YProdCode,
                      GetLangText(txt::Leg2), pair.XProdCode, GetLangText(txt::ArbExchangeRate), er.c_str(),
                      GetLangText(txt::ArbValue), m.c_str(), GetLangText(txt::ArbFormula), er.c_str(),
                      m.c_str(), GetLangText(txt::TradePeriod), periods.c_str());
    }
    return text;
}

TextId ValidateOrderInput(const TArbEntryBoxes& boxes, char side)
{
    // Checks run from account to codes, price and quantities, and the first failure decides the
    // message.
    if (!OwnAccountLoaded())
        return txt::VqAccNotLoggedIn;
    // Compares the code keys, not the typed text, so two spellings with one key count as the same
    // product.
    if (CtpCodeKey(boxes.xCode) == CtpCodeKey(boxes.yCode))
        return txt::InvalidProduct;
    const TProduct* x = EntryOwnProduct(boxes.xCode);
    if (!x)
        return txt::InvalidProduct;
    // The finer leg sets the accepted precision: X with 2 decimals and Y with 0 allow a difference
    // with 2. X must be an own product, while Y may also be a futures code.
    int32_t decimals = x->Decimals;
    if (CtpPriceSourceOf(boxes.yCode.c_str()) == kPriceSourceCtp) {
        decimals = std::max(decimals, CtpPriceDecimals(boxes.yCode.c_str()));
    } else {
        const TProduct* y = EntryOwnProduct(boxes.yCode);
        if (!y)
            return txt::InvalidProduct;
        decimals = std::max<int32_t>(decimals, y->Decimals);
    }
    // Side '0' reads the buy box and any other side the sell box. Under follow the boxes are
    // locked, so their text is not checked.
    if (!boxes.follow && !IsPriceText(side == '0' ? boxes.buyPD : boxes.sellPD, decimals))
        return txt::InvalidPrice;
    // The form of the text is tested before its value, so the conversion below sees only
    // well-formed quantities.
    if (!IsQtyText(boxes.xQty) || !IsQtyText(boxes.yQty))
        return txt::OrderInvalidQuantity;
    if (QtyTextToInt64(boxes.xQty) <= 0 || QtyTextToInt64(boxes.yQty) <= 0)
        return txt::OrderInvalidQuantity;
    return txt::NoText;
}

bool HitJoinPrice(const TCTPArbPrice& pair, TArbEntryKind kind, const TArbEntryBoxes& boxes, double* pd)
{
    *pd = 0;
    // Picks the side whose price is required below. Every refusal, Typed included, leaves *pd at
    // 0.
    const bool buy = kind == TArbEntryKind::HitBuy || kind == TArbEntryKind::JoinBuy;
    if (!ArbEntryHasPair(pair))
        return false;
    const TArbPriceDiff diff = ArbPriceDiff(pair);
    if (!diff.ok || !ArbSidePriced(pair, buy ? '0' : '1'))
        return false;
    // The boxes hold amounts of price difference, not multiples of a tick size: a buy difference
    // of 10.5 with hit 2 gives 12.5, and with join 2 gives 8.5. The result is rounded to the finer
    // leg's decimals, which removes binary residue as in 0.1 + 0.2.
    const double hit = ArbRealOf(boxes.hitTicks);
    const double join = ArbRealOf(boxes.joinTicks);
    switch (kind) {
    case TArbEntryKind::HitBuy:
        *pd = diff.buy + hit;
        break;
    case TArbEntryKind::JoinBuy:
        *pd = diff.buy - join;
        break;
    case TArbEntryKind::HitSell:
        *pd = diff.sell - hit;
        break;
    case TArbEntryKind::JoinSell:
        *pd = diff.sell + join;
        break;
    case TArbEntryKind::Typed:
        return false;
    }
    *pd = RoundArbDecimals(*pd, std::max(diff.decX, diff.decY));
    return true;
}

TCTPArbOrder BuildEntryOrder(const TCTPArbPrice& pair, const TArbEntryBoxes& boxes, char side, double pd,
                             int32_t orderNo)
{
    TCTPArbOrder order{};
    // The copy must come first: the lines below overwrite its quantities, offsets, breaks and
    // order-first choice, while M, rate and periods stay the pair's.
    order.Pair = pair;
    order.OrderNo = orderNo;
    order.State = kArbNew;
    order.Side = side;
    order.AddTime = qm::NowSeconds();
    order.Pair.XQty = ArbBoxWhole(boxes.xQty);
    order.Pair.YQty = ArbBoxWhole(boxes.yQty);
    order.OrderPD = pd;
    order.Pair.OrderFirst = OrderFirstOf(boxes, pair.OrderFirst);
    order.Pair.XOffset = ArbRealOf(boxes.xOffset);
    order.Pair.YOffset = ArbRealOf(boxes.yOffset);
    order.Pair.YTimeBreak = ArbBreakOf(boxes.yBreak);
    order.Pair.XTimeBreak = ArbBreakOf(boxes.xBreak);
    order.TPlus1 = boxes.tPlus1 ? 1 : 0;
    // The engine sends own legs for these accounts; the futures leg's is
    // the one it goes out on, shown with the order.
    CopyAccount(order.XAccNo);
    // For any other source the Y account stays empty.
    if (pair.YCodeType == kArbSourceOwn)
        CopyAccount(order.YAccNo);
    else if (pair.YCodeType == kArbSourceCtp)
        CopyFuturesAccount(order.YAccNo);
    return order;
}

TextId PlaceSpreadOrder(const TCTPArbPrice& pair, const TArbEntryBoxes& boxes, char side, TArbEntryKind kind,
                        const char* caption)
{
    // Queues the pop-up and hands the id back, so a refusal is a single return statement.
    const auto refuse = [caption](TextId id) {
        QueuePopupMsg(GetLangText(id), caption);
        return id;
    };
    const TCtpArbStore* store = CtpArbData();
    if (!store || !store->PriceList)
        return txt::InvalidPriceProduct;
    if (const TextId refusal = ValidateOrderInput(boxes, side); refusal != txt::NoText)
        return refuse(refusal);
    double pd = 0;
    if (kind == TArbEntryKind::Typed)
        pd = ArbRealOf(side == '0' ? boxes.buyPD : boxes.sellPD);
    else if (!HitJoinPrice(pair, kind, boxes, &pd))
        return refuse(txt::InvalidPriceProduct); // never a limit of 0 unrelated to the market
    // The order number is requested only once validation and pricing have passed.
    TCTPArbOrder order = BuildEntryOrder(pair, boxes, side, pd, NextArbOrderNo());
    if (!ArbLegsHavePrice(order))
        return refuse(txt::InvalidPriceProduct);
    if (CtpArbAddOrder(order) < 0)
        return refuse(txt::SpreadOrderNotAdded);
    return txt::NoText;
}

std::string StepArbQty(const std::string& text, bool up)
{
    // Widened to 64 bits so that a step up from 2147483647 cannot overflow. "1" stepped down would
    // be 0 and stays "1"; "abc" stepped up gives "1".
    const int64_t next = static_cast<int64_t>(ArbBoxWhole(text)) + (up ? 1 : -1);
    return next <= 0 ? text : std::to_string(next);
}

std::string StepArbValue(const std::string& text, double step, bool up)
{
    // Has no lower bound: 0.5 stepped down by 1 goes to -0.5.
    return ArbRealText(ArbRealOf(text) + (up ? step : -step));
}

std::string StepArbPriceDiff(const std::string& text, double live, double step, bool up)
{
    double value = ArbRealOf(text);
    // An empty box also reads 0. With a live difference of 3.5 and a step of 0.5, the first step
    // up gives 4.
    if (value == 0)
        value = live;
    return ArbRealText(value + (up ? step : -step));
}

bool ArbEntryHasPair(const TCTPArbPrice& pair)
{
    // A pair with only one code counts as no pair, both for pricing and for the desktop.
    return pair.XProdCode[0] != '\0' && pair.YProdCode[0] != '\0';
}

void WriteArbEntryDesk(TRegIniFile& ini, const std::string& section, const TArbEntryDesk& desk)
{
    ini.WriteBool(section, "FollowPrice", desk.follow);
    WriteArbPairDesktop(ini, section, desk.pair);
    if (!ArbEntryHasPair(desk.pair))
        return;
    const TArbEntryBoxes& boxes = desk.boxes;
    ini.WriteString(section, "YQty", boxes.yQty);
    ini.WriteString(section, "XQty", boxes.xQty);
    // The offsets are stored under the TickSize names and the breaks under the Time names.
    // ReadArbEntryDesk uses the same strings, so a rename on one side loses the saved value.
    ini.WriteString(section, "YTickSize", boxes.yOffset);
    ini.WriteString(section, "XTickSize", boxes.xOffset);
    ini.WriteBool(section, "YFirst", boxes.yFirst);
    ini.WriteBool(section, "XFirst", boxes.xFirst);
    ini.WriteString(section, "YTime", boxes.yBreak);
    ini.WriteString(section, "XTime", boxes.xBreak);
    ini.WriteString(section, "HitTicks", boxes.hitTicks);
    ini.WriteString(section, "JoinTicks", boxes.joinTicks);
}

bool ReadArbEntryDesk(const TRegIniFile& ini, const std::string& section, TArbEntryDesk& desk)
{
    // Set before the pair is read, so the follow mode is restored even when the result is false.
    desk.follow = ini.ReadBool(section, "FollowPrice", false);
    if (!ReadArbPairDesktop(ini, section, desk.pair))
        return false;
    TArbEntryBoxes& boxes = desk.boxes;
    boxes.yQty = ini.ReadString(section, "YQty", "");
    boxes.xQty = ini.ReadString(section, "XQty", "");
    boxes.yOffset = ini.ReadString(section, "YTickSize", "");
    boxes.xOffset = ini.ReadString(section, "XTickSize", "");
    boxes.yFirst = ini.ReadBool(section, "YFirst", false);
    boxes.xFirst = ini.ReadBool(section, "XFirst", false);
    // A missing break key reads as 1000 ms, whereas the other text boxes come back empty.
    boxes.yBreak = ini.ReadString(section, "YTime", "1000");
    boxes.xBreak = ini.ReadString(section, "XTime", "1000");
    boxes.hitTicks = ini.ReadString(section, "HitTicks", "");
    boxes.joinTicks = ini.ReadString(section, "JoinTicks", "");
    return true;
}
