/*
 * Works out the hit price, button caption, order and net position lines for one futures
 * instrument. The price record found by code supplies the level 1 quote, and the hit-ticks text is
 * parsed into a count that moves the price across the spread by whole ticks. The caption and the
 * order both go through the same price check, so an input that leaves the caption as a bare title
 * also stops the order. Nothing is cached here: each call looks up the record again.
 */
#include "accounts/Clicktradectp.h"

#include "core/Commonio.h"
#include "core/Langtext.h"
#include "core/Textids.h"
#include "ctp/Ctpcodetext.h"
#include "ctp/Ctplookup.h"
#include "ctp/Ctppositions.h"
#include "ctp/Ctpscriptfuncs.h"
#include "ctp/Ctpsession.h"
#include "ctp/Ctpstore.h"
#include "links/Pricetext.h"
#include "links/Pricetick.h"
#include "links/Valuetext.h"

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

// Gives null for a missing data link, price list or code, so callers need only the one null test.
const TCtpProduct* HitRecordOf(const char* code)
{
    TCtpDataLink* data = CtpData();
    if (!data || !data->PriceList || !code || code[0] == '\0')
        return nullptr;
    char key[kCtpCodeSize] = {};
    qm::ctpapi::SetText(key, code);
    return data->PriceList->FindRecord(key);
}

// The tick size comes from the mapped code when the mapping call returns 0, otherwise from the
// code as given.
double HitTickSize(const char* code)
{
    char mapped[31];
    const std::string id = CtpInstrumentIdOf(code);
    if (CtpMappedCodeOf(id.c_str(), mapped) != 0)
        return CtpTickSizeOf(code);
    return CtpTickSizeOf(mapped);
}

// DBL_MAX in either sign marks a price field with no value in CTP; it becomes 0 so that it never
// enters the price arithmetic.
double HitUsable(double price)
{
    return price >= DBL_MAX || price <= -DBL_MAX ? 0 : price;
}

} // namespace

bool CtpHitTicks(const std::string& text, int32_t* ticks)
{
    if (text.empty())
        return false;
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    // Trailing characters, as in "2x", fail the end test. The half-range bounds also reject
    // overflowing text, because strtol then returns the limit of long.
    if (*end != '\0' || value > INT32_MAX / 2 || value < INT32_MIN / 2)
        return false;
    *ticks = static_cast<int32_t>(value);
    return true;
}

bool CtpHitBestPrice(const char* code, char side, double* price)
{
    const TCtpProduct* record = HitRecordOf(code);
    if (!record)
        return false;
    const double best = HitUsable(side == 'B' ? record->Depth.AskPrice1 : record->Depth.BidPrice1);
    const int32_t volume = side == 'B' ? record->Depth.AskVolume1 : record->Depth.BidVolume1;
    *price = best;
    // A price of 0 with volume behind it still counts as a quote, so the price alone can't decide.
    // The output is written even when the result is false.
    return best != 0 || volume != 0;
}

bool CtpHitPrice(const char* code, char side, const std::string& ticksText, int32_t* price)
{
    int32_t ticks = 0;
    double best = 0;
    if (!CtpHitTicks(ticksText, &ticks) || !CtpHitBestPrice(code, side, &best))
        return false;
    const double tickSize = HitTickSize(code);
    const int32_t decimals = CtpDecimalsOf(tickSize);
    // Works in integers of the tick's decimals: with tick 0.2 and best 3500.2, the tick is 2 and
    // the start 35002, so 2 ticks give 35006 for a buy. The floor of 1 keeps a tick that converts
    // to 0 from making every count hit the same price.
    const int32_t tick = std::max(1, PriceToInt(tickSize, decimals));
    const int32_t start = PriceToInt(best, decimals);
    *price = side == 'B' ? start + ticks * tick : start - ticks * tick;
    return true;
}

std::string CtpHitCaption(const char* code, char side, const std::string& ticksText)
{
    const char* title = GetLangText(side == 'B' ? txt::HitBuy : txt::HitSell);
    double best = 0;
    int32_t hit = 0;
    // Without a quote or a valid tick count the button shows its title alone.
    if (!CtpHitBestPrice(code, side, &best) || !CtpHitPrice(code, side, ticksText, &hit))
        return title;
    const int32_t decimals = CtpDecimalsOf(HitTickSize(code));
    char first[256], second[256], caption[520];
    std::snprintf(first, sizeof first, "%.100s %.*f", title, static_cast<int>(decimals), best);
    std::snprintf(second, sizeof second, "(%.100s%.100s)", GetLangText(txt::HitTo),
                  FormatPrice(hit, decimals, 1).c_str());
    std::snprintf(caption, sizeof caption, "%.100s\n%.100s", first, second);
    return caption;
}

// The checks run in order, and the first to fail queues one message under the window's caption and
// returns before any order is built.
bool SendCtpHitOrder(const TCtpHitOrder& hit)
{
    const char* caption = hit.caption.c_str();
    if (!CtpSessionReady()) {
        QueuePopupMsg(GetLangText(txt::AccountNotLoggedIn), caption);
        return false;
    }
    const TCtpProduct* record = HitRecordOf(hit.code.c_str());
    if (!record) {
        QueuePopupMsg(GetLangText(txt::InvalidProduct), caption);
        return false;
    }
    int32_t hitPrice = 0;
    int32_t ticks = 0;
    // The integer price serves only as a check here; the order's own price is worked out below in
    // doubles from the tick count.
    if (!CtpHitPrice(hit.code.c_str(), hit.side, hit.ticksText, &hitPrice) ||
        !CtpHitTicks(hit.ticksText, &ticks)) {
        QueuePopupMsg(GetLangText(txt::InvalidPrice), caption);
        return false;
    }
    const double tickSize = HitTickSize(hit.code.c_str());
    const double best = HitUsable(hit.side == 'B' ? record->Depth.AskPrice1 : record->Depth.BidPrice1);
    const double raw = hit.side == 'B' ? ticks * tickSize + best : best - ticks * tickSize;
    // n x 0.2 + 3500.2 is not 3500.6 in binary: the price goes out on the tick's decimals.
    const double scale = std::pow(10.0, CtpDecimalsOf(tickSize));
    CThostFtdcInputOrderField order{};
    qm::ctpapi::SetText(order.InstrumentID, record->Depth.InstrumentID);
    order.Direction = hit.side == 'B' ? '0' : '1';
    // With one decimal the scale is 10, so a raw price just off 3500.6 rounds to 35006 and divides
    // back to 3500.6.
    order.LimitPrice = std::round(raw * scale) / scale;
    const int64_t volume = QtyTextToInt64(hit.qtyText);
    // A quantity outside 1 to INT32_MAX becomes 0, so the narrowing cast never wraps.
    order.VolumeTotalOriginal = volume > 0 && volume <= INT32_MAX ? static_cast<int32_t>(volume) : 0;
    (void)CtpSendOrderInsert(order, hit.openClose);
    return true;
}

TCtpNetPosition CtpNetPositionOf(const char* code)
{
    TCtpNetPosition result;
    char text[300];
    // Without a price record the lines read 0, and known stays false while profit keeps its
    // default of true.
    if (!HitRecordOf(code)) {
        std::snprintf(text, sizeof text, "%.100s: 0", GetLangText(txt::CtpNetPos));
        result.position = text;
        std::snprintf(text, sizeof text, "%.100s: 0", GetLangText(txt::FloatingPl));
        result.floating = text;
        std::snprintf(text, sizeof text, "%.100s: 0", GetLangText(txt::RealizedPL));
        result.realized = text;
        return result;
    }
    int32_t longQty = 0, shortQty = 0, net = 0, ydNet = 0;
    // A failed quantity query shows a net of 0 instead of whatever the outputs hold.
    if (GetCtpPosQty(code, longQty, shortQty, net, ydNet) != 0)
        net = 0;
    const double average = GetCtpPosInfo(code, '0', "AVG");
    const double open = CalcCtpPosPL(code, '0', '1');
    const double closed = CalcCtpPosPL(code, '0', '2');
    result.known = true;
    result.profit = open >= 0;
    // An average equal to kCtpNoValue prints as 0.00, so the marker itself doesn't reach the line.
    std::snprintf(text, sizeof text, "%.100s: %d@%.2f", GetLangText(txt::CtpNetPos), net,
                  average == kCtpNoValue ? 0.0 : average);
    result.position = text;
    std::snprintf(text, sizeof text, "%.100s: %.2f", GetLangText(txt::FloatingPl), open);
    result.floating = text;
    std::snprintf(text, sizeof text, "%.100s: %.2f", GetLangText(txt::RealizedPL), closed);
    result.realized = text;
    return result;
}
