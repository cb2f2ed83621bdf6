// Texts of prices, quantities, amounts and dates as the grids and forms show
// them (empty for a zero value where a form leaves the cell blank), and the
// reading of what a user types into a price or quantity field, with the
// acceptance rules every order form relies on.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>

std::string PriceStr(int32_t price, int32_t decimals);
std::string PriceStrEx(int32_t price, int32_t decimals, int32_t tick);
std::string PriceStrFrac(int32_t price, int32_t decimals, int32_t tick);
std::string ValueShortStr(uint32_t count);
std::string Int64ShortStr(int64_t count);
std::string ScaledValueStr(int32_t amount, double divisor);
std::string ScaledInt64Str(int64_t amount, double divisor);
std::string QtyStrDec3(double value);
std::string QtyStrComma3(double value);
std::string QtyStr(int64_t quantity);
// The quantity in the product's display unit; QtyStr when the scale is 0.
std::string ScaledQtyStr(int64_t quantity, double scale);
std::string AmountStr(double value);
std::string AmountStrComma(double value);
std::string AmountStr2(double value);
std::string AmountCcyStr(double value, const char* ccy4);
std::string PercentStr1(double ratio);
std::string PercentStr2(double ratio);
// Empty for the times 0 to 57600 (no date).
std::string DateStr(time_t t);
std::string IntDateStr(int32_t date);
double RoundTo(double value, int32_t decimals);

// The class library's picture formatting: "#" optional digit, "0" forced
// digit, "," thousands grouping, "." decimal point, "%" a trailing percent
// sign; rounded half away from zero on the decimal value.
std::string FormatFloat(const char* picture, double value);

// A price text must print back the same with the decimals, or be a binary
// fraction the decimals allow ("1 3/32", "-1/32"). Invalid texts give 0 and
// a cleared flag; so does a price outside the 32-bit range or on the
// at-auction marks.
int32_t ParsePriceText(const std::string& text, int32_t decimals, bool* valid);
bool IsPriceText(const std::string& text, int32_t decimals);
int32_t PriceTextToInt(const std::string& text, int32_t decimals);
// A quantity text must print back the same once a leading "+" and the
// commas are dropped.
int64_t ParseQtyText(const std::string& text, bool* valid);
bool IsQtyText(const std::string& text);
int64_t QtyTextToInt64(const std::string& text);
// A quantity typed in the display unit, scaled to the internal integer; a
// result outside the 32-bit range is invalid.
int64_t ParseScaledQtyText(const std::string& text, double scale, bool* valid);
bool IsScaledQtyText(const std::string& text, double scale);
int64_t ScaledQtyTextToInt64(const std::string& text, double scale);
// The value; `decimals` becomes the decimals typed so far (0 to 2, or -1),
// and stays as it was for an empty text.
double ParseDecimalText(const std::string& text, int32_t* decimals);
int32_t DecimalsOfText(const std::string& text);
bool IsIntegerText(const std::string& text);
bool IsNumberText(const std::string& text);
bool IsNumberTextDec(const std::string& text, int32_t decimals);
bool HasNoSpace(const std::string& text);
