/*
 * Turns general messages into display lines and log records, and answers questions about message
 * kinds and about account numbers inside a line. Display and log read the same bounded stretch of
 * the message text, but the display line shows a clock time and the log keeps the raw seconds. A
 * log write that fails is reported only through the return value.
 */
#include "shell/Sysmsg.h"

#include "core/Commonio.h"
#include "core/Textids.h"

#include <cstdio>
#include <cstring>
#include <ctime>
#include <iterator>

namespace {

// Longest stretch of message.text that is read. The length found within it becomes the precision
// of %.*s, so a text filling all 80 characters needs no terminator.
constexpr int kMaxText = 80;
constexpr size_t kMaxAccount = 16;

std::string TimeText(int32_t seconds)
{
    // Seconds since the epoch, shown as local time of day.
    const time_t when = seconds;
    struct tm local {};
    localtime_r(&when, &local);
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", local.tm_hour, local.tm_min, local.tm_sec);
    return text;
}

} // namespace

TextId SysMsgCaptionTextId(int16_t kind)
{
    // Kinds 0 to 7 by kind; 0 is the general messages.
    static constexpr TextId kKinds[] = {txt::SystemMessageGeneral,
                                        txt::News,
                                        txt::TextPage,
                                        txt::MostActiveSecurities,
                                        txt::Index,
                                        txt::SystemMessageOddLot,
                                        txt::TradeMessageHistory,
                                        txt::SystemMessageAdmin};
    switch (kind) {
    case kSysMsgServerKind:
        return txt::SystemMessageServer;
    case kSysMsgOrderTradeKind:
        return txt::OrderTradeMessage;
    case kSysMsgMarginAlertKind:
        return txt::MarginAlertMessage;
    case kSysMsgAllKinds:
        return txt::AllMessages;
    default:
        // Reached only by kinds without a case above. The range check guards the table, so a
        // negative or too large kind gets the general caption.
        return kind >= 0 && kind < static_cast<int16_t>(std::size(kKinds)) ? kKinds[kind]
                                                                           : txt::SystemMessageGeneral;
    }
}

bool SysMsgKindShows(int16_t windowKind, int16_t messageKind)
{
    return windowKind == kSysMsgAllKinds || windowKind == messageKind;
}

bool SysMsgKindFedElsewhere(int16_t kind)
{
    return kind == kSysMsgOrderTradeKind || kind == kSysMsgMarginAlertKind;
}

std::string SysMsgLine(const TGenMsgData& message)
{
    const int length = int(strnlen(message.text, kMaxText));
    char line[300];
    // A nonzero value is a date packed as digits: 20240315 gives 20240315 / 10000 = 2024, then
    // 202403 % 100 = 3 and 20240315 % 100 = 15, shown as 2024/03/15. Zero leaves the date out.
    if (message.value != 0) {
        char date[32];
        std::snprintf(date, sizeof date, "%04d/%02d/%02d", message.value / 10000, message.value / 100 % 100,
                      message.value % 100);
        std::snprintf(line, sizeof line, "%.100s %.100s %.*s", date, TimeText(message.time).c_str(), length,
                      message.text);
    } else {
        std::snprintf(line, sizeof line, "%.100s %.*s", TimeText(message.time).c_str(), length, message.text);
    }
    return line;
}

bool AppendSysMsgLog(const std::string& systemId, const std::string& userId, int32_t businessDate,
                     const TGenMsgData& message)
{
    if (GetDataFolder().empty())
        return false;
    const std::string path = GetDataFolder() + "/server_message.txt";
    // Append mode creates the file when it is missing and keeps earlier records.
    FILE* file = std::fopen(path.c_str(), "a");
    if (file == nullptr)
        return false;
    // One record per line, its fields separated by the letter m, with the message text last.
    const int written =
        std::fprintf(file, "%sm%sm%dm%dm%hdm%.*s\n", systemId.c_str(), userId.c_str(), businessDate,
                     message.time, message.type, int(strnlen(message.text, kMaxText)), message.text);
    // fclose comes first so that the file is closed even after a failed write. Its result matters
    // because buffered text may reach the disk only then.
    return std::fclose(file) == 0 && written > 0;
}

std::string SysMsgBracketAccount(const std::string& line)
{
    const size_t open = line.find('[');
    if (open == std::string::npos)
        return "";
    // Only the first opening bracket and the first closing one after it count: "Order [12345]
    // done" gives 12345. More than 16 characters between them gives an empty result.
    const size_t close = line.find(']', open + 1);
    if (close == std::string::npos || close - open - 1 > kMaxAccount)
        return "";
    return line.substr(open + 1, close - open - 1);
}
