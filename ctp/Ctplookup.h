// Small lookups over the futures data store and the own price store that the
// futures windows, the spread engine and the click-trade window share, the
// display form of the front's texts, and the number and time texts they show.
// GUI thread, except CtpInstrumentCode, which any thread may call.
#pragma once

#include <cstdint>
#include <string>

#include "base/ctpapi/Ctprecords.h"

struct TCtpProduct;

// The futures instruments' no-value answer.
constexpr int32_t kCtpNoValue = -999999999;

// The terminal's code of an instrument (the key of the instrument list),
// upper-cased. A combination (class '3') is named by its legs: the text
// after the id's first blank ("SP a2401&a2405" -> "a2401&a2405"), the whole
// id when it has none, with its first '&' turned into '/'. Cutting the id at
// its first blank would name every such combination of an exchange "SP",
// and all but one of them would be lost to the unique key.
std::string CtpInstrumentCode(const char* instrumentId, char productClass);
// A typed code as orders compare codes: its first 16 characters, ASCII
// upper-cased.
std::string CtpCodeKey(const std::string& code);
// -1 when the mapping list does not exist; else 0 with the code mapped to the
// id (the id itself when it is not mapped) in `code`, cut to 30 characters.
int32_t CtpMappedCodeOf(const char* instrumentId, char (&code)[31]);
// The InstrumentID of the code's instrument; the code when there is none.
std::string CtpInstrumentIdOf(const char* code);
// -1 without the instrument list, the list's error when the code is not
// there, else 0 with the instrument.
int32_t CtpInstrumentFieldOf(const char* code, CThostFtdcInstrumentField& instrument);
int32_t CtpPriceDecimals(const char* code);
double CtpTickSizeOf(const char* code);
// The own product's tick size as a price; 0 when the product is unknown.
double OwnTickSizeOf(const char* code);
// Source 0 resolved by the session's price source, 1 own, 2 futures; 0 for
// any other source or an unknown code.
double TickSizeOf(const char* code, int32_t source);
double MinLegTickSize(const char* xCode, const char* yCode);
// The code's live price record, or null.
const TCtpProduct* CtpPriceRecordOf(const char* code);
// The best prices of the code's live record; 0 when there is none or the
// front sent its empty price.
double CtpBidPriceOf(const char* code);
double CtpAskPriceOf(const char* code);

// "#0", "#0.0" .. "#0.000000" for 0 to 6 decimals, rounded; "0" otherwise.
std::string FormatByDecimals(double value, int32_t decimals);
// A text of the front (GB) as UTF-8 in the current language's script.
std::string CtpTextToDisplay(const char* gbText);
// The text of a futures error number (1 to 64), "Not Found Error Numbers"
// for any other.
std::string CtpErrorText(int32_t errorId);
// The status message of the first order sent with the request id `number`;
// "0" when none.
std::string CtpOrderTextOf(int32_t number);
// Hands a message to the paged message window when it exists.
void ShowCtpMultiMsg(int32_t number, const std::string& text, const std::string& title, char kind);
// "" for 0, else the clock time of `t` as a time text.
std::string TimeOfDayText(int64_t t);
struct TCtpTradingPeriod {
    int64_t open;
    int64_t close;
};
// "(i)open~close " for each of the four periods that has both times.
std::string FormatTradingTimes(const TCtpTradingPeriod (&periods)[4]);
