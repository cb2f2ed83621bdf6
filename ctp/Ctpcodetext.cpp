/*
 * Turns one-character codes and exchange ids into words through constant tables, and adds helpers
 * for decimals, prices and elapsed time. The tables hold text ids, not words, so each call looks
 * the word up in the language then in use. A code without an entry gives "0", except for position
 * directions and instrument statuses, which give an empty text. The decimal helpers count digits
 * in the shortest text of a number instead of calculating with the inexact binary value.
 */
#include "ctp/Ctpcodetext.h"

#include <charconv>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstring>

#include "core/Clock.h"
#include "core/Commonio.h"
#include "core/Kvttimer.h"
#include "core/Langtext.h"
#include "core/Textids.h"
#include "ctp/Ctpstore.h"
#include "services/Businessdate.h"

namespace {

struct TCodeText {
    char code;
    TextId text;
};

// The table's length is deduced from the array, so an entry can be added without changing a count.
// The first match wins, and `other` is returned untranslated.
template <size_t N> std::string CodeText(const TCodeText (&table)[N], char code, const char* other)
{
    for (const TCodeText& entry : table)
        if (entry.code == code)
            return GetLangText(entry.text);
    return other;
}

constexpr TCodeText kDirections[] = {{'0', txt::CtpBuy}, {'1', txt::CtpSell}};
// Keys are characters: '3' finds CtpCloseToday, the number 3 finds nothing.
constexpr TCodeText kOffsetFlags[] = {{'0', txt::CtpOpen},
                                      {'1', txt::CtpClose},
                                      {'2', txt::CtpForceClose},
                                      {'3', txt::CtpCloseToday},
                                      {'4', txt::CtpCloseYesterday}};
constexpr TCodeText kPosDirections[] = {
    {'1', txt::CtpPosNet}, {'2', txt::CtpPosLong}, {'3', txt::CtpPosShort}};
constexpr TCodeText kProductClasses[] = {{'1', txt::CtpFutures},
                                         {'2', txt::CtpOptions},
                                         {'3', txt::CtpCombination},
                                         {'4', txt::CtpSpot},
                                         {'5', txt::CtpEfp}};
constexpr TCodeText kPositionTypes[] = {{'1', txt::CtpNetPos}, {'2', txt::CtpGrossPos}};
constexpr TCodeText kPositionDateTypes[] = {{'1', txt::CtpUseHistory}, {'2', txt::CtpNoUseHistory}};
constexpr TCodeText kLifePhases[] = {
    {'0', txt::CtpNotStarted}, {'1', txt::CtpStarted}, {'2', txt::CtpPaused}, {'3', txt::CtpExpired}};
constexpr TCodeText kInstStatuses[] = {{'0', txt::CtpBeforeTrading},  {'1', txt::CtpNoTrading},
                                       {'2', txt::CtpContinuous},     {'3', txt::CtpAuctionOrdering},
                                       {'4', txt::CtpAuctionBalance}, {'5', txt::CtpAuctionMatch},
                                       {'6', txt::CtpClosed}};

struct TExchangeText {
    const char* id;
    TextId text;
};
constexpr TExchangeText kExchanges[] = {{"SHFE", txt::CtpExchangeShfe},
                                        {"DCE", txt::CtpExchangeDce},
                                        {"CZCE", txt::CtpExchangeCzce},
                                        {"CFFEX", txt::CtpExchangeCffex}};

// The shortest decimal text that reads back as the value, without exponent.
std::string ShortestDecimal(double value)
{
    // Fixed notation can be long: the largest double has 309 digits and the smallest ones run to
    // well over 300 decimals, which still fits.
    char text[400];
    // Without a precision to_chars writes just enough digits to read back the same value, so 0.2
    // stays "0.2" without a tail of rounding digits.
    const auto [end, error] = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed);
    return error == std::errc() ? std::string(text, end) : std::string();
}

} // namespace

std::string CtpDirectionText(char code)
{
    return CodeText(kDirections, code, "0");
}

std::string CtpOffsetFlagText(char code)
{
    return CodeText(kOffsetFlags, code, "0");
}

std::string CtpPosDirectionText(char code)
{
    return CodeText(kPosDirections, code, "");
}

std::string CtpProductClassText(char code)
{
    return CodeText(kProductClasses, code, "0");
}

std::string CtpPositionTypeText(char code)
{
    return CodeText(kPositionTypes, code, "0");
}

std::string CtpPositionDateTypeText(char code)
{
    return CodeText(kPositionDateTypes, code, "0");
}

std::string CtpInstLifePhaseText(char code)
{
    return CodeText(kLifePhases, code, "0");
}

std::string CtpExchangeText(const char* exchangeId)
{
    // A null id matches no entry and ends in the "0" below.
    for (const TExchangeText& entry : kExchanges)
        if (exchangeId && std::strcmp(entry.id, exchangeId) == 0)
            return GetLangText(entry.text);
    return "0";
}

std::string CtpInstStatusText(const char* exchangeId)
{
    TCtpDataLink* data = CtpData();
    if (!data || !data->InstStatusList || !exchangeId)
        return {};
    char key[9] = {};
    // At most 8 characters are copied, so the last byte of the zero-filled key always ends the
    // text.
    std::strncpy(key, exchangeId, sizeof key - 1);
    const CThostFtdcInstrumentStatusField* status = data->InstStatusList->FindRecord(key);
    // A stored status without a table entry gives the same empty text as a missing record.
    return status ? CodeText(kInstStatuses, status->InstrumentStatus, "") : std::string();
}

int32_t CtpDecimalsOf(double tickSize)
{
    const std::string text = ShortestDecimal(tickSize);
    const size_t point = text.find('.');
    // For "0.25" the size is 4 and the point is at 1, giving 2 decimals. A whole number has no
    // point and gives 0.
    return point == std::string::npos ? 0 : static_cast<int32_t>(text.size() - point - 1);
}

bool HasAtMostDecimals(double value, int32_t n)
{
    const std::string text = ShortestDecimal(value);
    // "nan" and "inf" contain no point and would pass as numbers with 0 decimals, so they are
    // refused before counting.
    if (text.empty() || text == "nan" || text == "inf" || text == "-inf")
        return false;
    return CtpDecimalsOf(value) <= n;
}

std::string FormatPriceTrim(double value, int32_t precision)
{
    // printf treats a negative precision as if none were given and would print six decimals.
    if (precision < 0)
        precision = 0;
    char text[400];
    std::snprintf(text, sizeof text, "%.*f", precision, value);
    const size_t length = std::strlen(text);
    int32_t zeros = 0;
    // The precision bounds the loop, so it cannot run past the point: 100 at precision 2 is
    // "100.00", loses two zeros and keeps those of the whole part.
    while (zeros < precision && text[length - 1 - zeros] == '0')
        ++zeros;
    // Printed again rather than cut, so the point goes too when no decimals are left. 3800.4 at
    // precision 2 has one trailing zero and becomes "3800.4".
    std::snprintf(text, sizeof text, "%.*f", precision - zeros, value);
    return text;
}

int32_t CtpElapsedMs()
{
    const int64_t nowMs = qm::NowMilliseconds();
    const int64_t dateSeconds =
        BusinessDate > 0 ? static_cast<int64_t>(
                               MakeDate(BusinessDate / 10000, BusinessDate / 100 % 100, BusinessDate % 100))
                         : 0;
    const int64_t elapsed = nowMs - dateSeconds * 1000;
    DebugPrint("Time:%lld-%lld[%d]=%lld", static_cast<long long>(nowMs / 1000),
               static_cast<long long>(dateSeconds), static_cast<int>(nowMs % 1000),
               static_cast<long long>(elapsed));
    // An int32_t holds a little under 25 days of milliseconds. Without a business date the start
    // is 0, the difference far exceeds that, and the steady clock is used.
    if (elapsed > 0 && elapsed <= INT32_MAX)
        return static_cast<int32_t>(elapsed);
    const auto ticks = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now().time_since_epoch());
    // The remainder keeps a long uptime within int32_t; the count starts over at INT32_MAX.
    return static_cast<int32_t>(ticks.count() % INT32_MAX);
}
