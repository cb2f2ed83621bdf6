// The fixed texts the classic chart exchanges: a time as the slash date text
// from which a bar's library date is read, today's date as eight digits, and
// a real number cut (never rounded) a few characters after its point.
#pragma once

#include <ctime>
#include <string>

// The local time as "%04d/%02d/%02d/%02d/%02d/%02d". A time the conversion
// rejects shows "Get date and time error" and leaves `text` as it was;
// false then.
bool FormatBarTime(time_t time, std::string& text);
// Today's local date as "%04d%02d%02d"; the number of characters (8).
int FormatTodayYmd(std::string& text);
// The value as "%.18g", cut `keep` characters after its point when it has
// one and the text is longer than that: keep 0 drops the point, 3 keeps the
// point and two digits. At most 50 characters.
std::string FormatTrimmedReal(double value, int keep);
