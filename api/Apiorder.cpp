/*
 * Turns a client's order line into a TApiOrderRequest, and turns orders and done trades back into
 * text lines. Parsing first collects the prices as text, because the scale to convert them with is
 * known only after the product code, and perhaps the price texts themselves, have been read. The
 * writers clear the message, add the fields in a fixed order and end the line. The reply and the
 * order push share two helpers, so a change in either helper alters both lines. Nothing is kept
 * between calls.
 */
#include "api/Apiorder.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>

#include "links/Pricetick.h"

namespace {

constexpr int32_t kPriceText = 100; // at most 99 characters of a price text

// Price texts of one request: price, stop price, former price, the four condition values.
struct TPriceTexts {
    char price[kPriceText] = {};
    char stop[kPriceText] = {};
    char former[kPriceText] = {};
    char cond[4][kPriceText] = {};
};

// The count includes trailing zeros: "12.50" gives 2, while "12." and "12" give 0.
int32_t DecimalsOfText(const char* text)
{
    const char* dot = std::strchr(text, '.');
    return dot ? static_cast<int32_t>(std::strlen(dot + 1)) : 0;
}

// For these two condition types the first condition value is a plain integer, not a price. Parser
// and writer both ask here, so the value goes out in the form it came in.
bool IsPlainIntCondition(char condType)
{
    return condType == kCondOpenClose || condType == kCondTriggerFollowUp;
}

// An empty text, which is what a missing field leaves, converts as 0.
int32_t PriceOf(const char* text, int32_t decimals)
{
    return PriceToInt(std::strtod(text, nullptr), decimals);
}

// The fields from the order text on. On a complete line a missing field
// reads empty; a read fails only when the bytes end inside the line, and the
// order then waits for the rest instead of going out without it.
int ReadOptionalFields(TTextAPIMsg& line, TAccOrder& o, TPriceTexts& texts)
{
    uint8_t condType = 0;
    // Each read moves the line on and || runs left to right, so the order of these calls is the
    // field order of the line.
    if (line.GetText(o.ProdName, sizeof o.ProdName) != 0 || line.GetInt(o.TradedQty) != 0 ||
        line.GetText(o.Ref2, sizeof o.Ref2) != 0 || line.GetByte(condType) != 0 ||
        line.GetChar(o.StopType) != 0 || line.ReadField(texts.stop, kPriceText) != 0 ||
        line.GetInt(o.SchedTime) != 0)
        return -1;
    o.CondType = static_cast<char>(condType);
    for (auto& cond : texts.cond)
        if (line.ReadField(cond, kPriceText) != 0)
            return -1;
    return 0;
}

} // namespace

// The comparison stops at a NUL, so bytes behind it do not count, and a field that fills all n
// bytes needs no terminator. Case matters.
bool SameField(const char* a, const char* b, int n)
{
    return std::strncmp(a, b, static_cast<size_t>(n)) == 0;
}

// Works in two stages: all fields are read first, then the prices are converted. After -1 the
// request may be partly filled and must not be used.
int ParseOrderRequest(TTextAPIMsg& line, int32_t (*decimalsOf)(const char* code, void* context),
                      void* context, TApiOrderRequest& request)
{
    // A reused request starts from zero, so no flag or price of an earlier line survives.
    request = TApiOrderRequest{};
    TAccOrder& o = request.order;
    TPriceTexts texts;
    int32_t value = 0;
    uint8_t byte = 0;
    if (line.SeekField(2) != 0 || line.GetByte(request.action) != 0 ||
        line.GetText(request.account, sizeof request.account) != 0 || line.GetInt(o.OrderNo) != 0 ||
        line.GetText(o.ProdCode, sizeof o.ProdCode) != 0 || line.GetChar(o.BuySell) != 0 ||
        line.ReadField(texts.price, kPriceText) != 0 || line.GetInt(o.Qty) != 0 ||
        line.GetChar(o.OpenClose) != 0)
        return -1;
    if (line.GetByte(byte) != 0)
        return -1;
    o.OrderType = static_cast<char>(byte);
    if (line.GetByte(byte) != 0)
        return -1;
    o.ValidType = static_cast<char>(byte);
    if (line.GetInt(o.SpecTime) != 0 || line.GetText(o.Ref, sizeof o.Ref) != 0)
        return -1;
    // The T+1 field is there for an add order only: every later field moves with it.
    if (request.action == 1) {
        if (line.GetInt(value) != 0)
            return -1;
        // Any value but 1 leaves the flag unset.
        if (value == 1)
            o.Flags = kOrderFlagTPlus1;
    }
    if (line.ReadField(texts.former, kPriceText) != 0 || line.GetInt(request.formerQty) != 0 ||
        ReadOptionalFields(line, o, texts) != 0)
        return -1;

    // Folded before the lookup, so decimalsOf gets "ABC" for a client's "abc". The unsigned char
    // step keeps toupper defined for bytes above 127.
    for (char& c : o.ProdCode)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // The extra zero byte terminates a code that fills its whole field.
    char code[17] = {};
    std::memcpy(code, o.ProdCode, sizeof o.ProdCode);
    int32_t decimals = decimalsOf(code, context);
    if (decimals < 0) {
        // With no store entry the longest fraction sets the scale for all: price "12.5" with stop
        // "12.25" gives 2, so neither loses a digit.
        decimals = std::max({DecimalsOfText(texts.price), DecimalsOfText(texts.stop),
                             DecimalsOfText(texts.former), DecimalsOfText(texts.cond[1]),
                             DecimalsOfText(texts.cond[2]), DecimalsOfText(texts.cond[3])});
        if (!IsPlainIntCondition(o.CondType))
            decimals = std::max(decimals, DecimalsOfText(texts.cond[0]));
    }
    // One scale serves all prices of the order; the writers need it to turn them back into text.
    o.DecInPrice = static_cast<uint8_t>(decimals);
    o.Price = PriceOf(texts.price, decimals);
    o.StopPrice = PriceOf(texts.stop, decimals);
    request.formerPrice = PriceOf(texts.former, decimals);
    o.UpLevel =
        IsPlainIntCondition(o.CondType) ? ParseApiInt(texts.cond[0]) : PriceOf(texts.cond[0], decimals);
    o.UpPrice = PriceOf(texts.cond[1], decimals);
    o.DownLevel = PriceOf(texts.cond[2], decimals);
    o.DownPrice = PriceOf(texts.cond[3], decimals);
    return 0;
}

namespace {

int8_t Decimals(const TAccOrder& o)
{
    return static_cast<int8_t>(o.DecInPrice);
}

// Must keep the sequence in which ReadOptionalFields reads: the four condition texts are up level,
// up price, down level and down price.
void AddConditionValues(TTextAPIMsg& msg, const TAccOrder& o)
{
    msg.AddChar(o.StopType);
    msg.AddPrice(o.StopPrice, Decimals(o));
    msg.AddInt(o.SchedTime);
    if (IsPlainIntCondition(o.CondType))
        msg.AddInt(o.UpLevel);
    else
        msg.AddPrice(o.UpLevel, Decimals(o));
    msg.AddPrice(o.UpPrice, Decimals(o));
    msg.AddPrice(o.DownLevel, Decimals(o));
    msg.AddPrice(o.DownPrice, Decimals(o));
}

// Account to reference: the fields that the reply and the push share.
void AddOrderHead(TTextAPIMsg& msg, const char* account, const TAccOrder& o)
{
    msg.AddText(account, 16);
    msg.AddInt(o.OrderNo);
    msg.AddText(o.ProdCode, sizeof o.ProdCode);
    msg.AddChar(o.BuySell);
    msg.AddPrice(o.Price, Decimals(o));
    msg.AddInt(o.Qty);
    msg.AddChar(o.OpenClose);
    // The step through uint8_t keeps a value above 127 from going out negative where char is
    // signed.
    msg.AddInt(static_cast<uint8_t>(o.OrderType));
    msg.AddInt(static_cast<uint8_t>(o.ValidType));
    msg.AddInt(o.SpecTime);
    msg.AddText(o.Ref, sizeof o.Ref);
    // Written for every action, whereas a request has this field for action 1 only.
    msg.AddInt((o.Flags & kOrderFlagTPlus1) != 0 ? 1 : 0);
    msg.AddText(o.Initiator, sizeof o.Initiator);
}

} // namespace

void WriteOrderReply(TTextAPIMsg& msg, int32_t result, const char* text, uint8_t action, const char* account,
                     const TAccOrder& o)
{
    msg.Clear();
    msg.AddInt(3103);
    msg.AddInt(3);
    msg.AddInt(result);
    msg.AddFreeText(text, 1000);
    msg.AddInt(o.Status);
    msg.AddInt(action);
    AddOrderHead(msg, account, o);
    msg.AddText(o.ProdName, sizeof o.ProdName);
    msg.AddInt(o.TradedQty);
    msg.AddText(o.Ref2, sizeof o.Ref2);
    msg.AddInt(static_cast<uint8_t>(o.CondType));
    AddConditionValues(msg, o);
    msg.EndLine();
}

void WriteOrderPush(TTextAPIMsg& msg, const char* account, const TAccOrder& o)
{
    msg.Clear();
    msg.AddInt(3119);
    msg.AddInt(0);
    msg.AddInt(o.Status);
    AddOrderHead(msg, account, o);
    msg.AddInt(o.TradedQty);
    msg.AddText(o.Ref2, sizeof o.Ref2);
    msg.AddInt(static_cast<uint8_t>(o.CondType));
    AddConditionValues(msg, o);
    msg.EndLine();
}

TApiDoneTrade DoneTradeOf(const TTradeLogData& t)
{
    TApiDoneTrade trade;
    trade.tradeSeq = t.Sequence;
    // Copies the whole field, terminated or not; the writer passes its size along.
    std::memcpy(trade.account, t.AccNo, sizeof trade.account);
    trade.order = t.Order;
    trade.tradeType = t.Value94;
    trade.tradeNo = t.TradeNo;
    trade.netPosition = t.RunningPos;
    trade.tradeTime = t.Time;
    // The third extra keeps its 0 and is still sent, so the line's field count stays the same.
    trade.extra[0] = t.Value551;
    trade.extra[1] = t.Value583;
    return trade;
}

void WriteDoneTradePush(TTextAPIMsg& msg, const TApiDoneTrade& t)
{
    const TAccOrder& o = t.order;
    msg.Clear();
    msg.AddInt(3109);
    msg.AddInt(0);
    msg.AddInt(t.tradeSeq);
    msg.AddText(t.account, sizeof t.account);
    msg.AddInt(o.OrderNo);
    msg.AddText(o.ProdCode, sizeof o.ProdCode);
    msg.AddChar(o.BuySell);
    msg.AddPrice(o.Price, Decimals(o));
    msg.AddInt(o.Qty);
    msg.AddChar(o.OpenClose);
    msg.AddText(o.Ref, sizeof o.Ref);
    msg.AddText(o.Ref2, sizeof o.Ref2);
    msg.AddInt(t.tradeType);
    msg.AddInt64(t.tradeNo);
    msg.AddInt(o.Status);
    msg.AddInt(t.netPosition);
    msg.AddInt(t.tradeTime);
    for (int32_t v : t.extra)
        msg.AddInt(v);
    msg.EndLine();
}
