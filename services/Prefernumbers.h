// The number edits of the preference pages: the options' numbers shown as
// texts and the texts read back. Integers are decimal text, doubles have
// fifteen significant digits; both read back with the C-style conversions (a
// leading number, else 0), whatever the program's locale. Every folder that
// brings a page for its own options uses these.
#pragma once

#include <cstdint>
#include <string>

std::string PreferIntText(int32_t value);
std::string PreferDoubleText(double value);
int32_t PreferTextToInt(const std::string& text);
double PreferTextToDouble(const std::string& text);
// The checks of a number edit: a decimal (or integer) text of 0 or more.
bool IsNonNegativePreferNumber(const std::string& text);
bool IsNonNegativePreferInteger(const std::string& text);
// An integer text: one to nine digits with an optional sign.
bool IsPreferInteger(const std::string& text);
