/*
 * Maps a trading-period code to its short label: the words go through GetLangText on each call,
 * while the dash for none is fixed.
 */
#include "links/Mccdata.h"

#include "core/Langtext.h"
#include "core/Textids.h"

std::string MgnPeriodText(int8_t period)
{
    switch (period) {
    case -2:
        return GetLangText(txt::Unknown3Marks);
    case -1:
        return GetLangText(txt::Mix);
    case 0:
        return "-";
    case 1:
        return GetLangText(txt::Ovn);
    case 2:
        return GetLangText(txt::Day);
    case 3:
        return GetLangText(txt::Brk);
    default:
        return {};
    }
}
