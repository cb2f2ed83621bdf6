// The futures records' one-character codes and exchange ids as words of the
// current language, and the number and time helpers of the futures windows.
#pragma once

#include <cstdint>
#include <string>

std::string CtpDirectionText(char code);
std::string CtpOffsetFlagText(char code);
std::string CtpPosDirectionText(char code);
std::string CtpProductClassText(char code);
std::string CtpPositionTypeText(char code);
std::string CtpPositionDateTypeText(char code);
std::string CtpInstLifePhaseText(char code);
// Exact, case-sensitive exchange ids.
std::string CtpExchangeText(const char* exchangeId);
// The trading status stored for an exchange id; "" when none is stored.
std::string CtpInstStatusText(const char* exchangeId);

// Decimals of a tick size in its shortest decimal form: 0.2 -> 1, 5 -> 0.
int32_t CtpDecimalsOf(double tickSize);
// The value's shortest decimal form is a plain number with at most n decimals.
bool HasAtMostDecimals(double value, int32_t n);
// "%.*f" at the precision, less the trailing zeros of its decimals.
std::string FormatPriceTrim(double value, int32_t precision);
// Milliseconds since the start of the business date, by the program's clock;
// the steady tick count when that is not a positive int (no business date).
int32_t CtpElapsedMs();
