/*
 * Drives two web pages through their document titles. Both directions share one framing, a
 * sequence part, "VQ" and a command, which AfterVq strips before the command is read. TWebMsgFeed
 * keeps the state of the message page: OnTitle records readiness and the accepted count, and Poll
 * turns these and the list into titles, using Push to number them. ParseToolTitle and
 * ToolKitFunction hold no state: the first reads a tool page title, the second looks up what its
 * code opens.
 */
#include "shell/Webmsgfeed.h"

#include "core/Vqlib.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {

constexpr size_t kFeedTitleMax = 1999;
constexpr size_t kFeedTokenSize = 100;
constexpr int kPushedTextMax = 80;

// A zero time gives an empty text, so the title then has nothing between ";" and "|". Other values
// are shown in the local time zone of the process.
std::string FeedTime(int32_t seconds)
{
    if (seconds == 0)
        return "";
    const time_t when = seconds;
    tm local{};
    localtime_r(&when, &local);
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", local.tm_hour, local.tm_min, local.tm_sec);
    return text;
}

// The text after seq ":" "VQ" ":", or nullptr when the title is no command.
const char* AfterVq(const std::string& text)
{
    // The sequence part is read only to step over it, so "7:VQ:TITLE" leaves "TITLE". The result
    // points into the caller's string, which must outlive it.
    char token[kFeedTokenSize];
    const char* rest = NextToken(text.c_str(), ':', token, sizeof token);
    if (rest == nullptr)
        return nullptr;
    rest = NextToken(rest, ':', token, sizeof token);
    return rest != nullptr && std::strcmp(token, "VQ") == 0 ? rest : nullptr;
}

} // namespace

void TWebMsgFeed::Reset()
{
    ready_ = false;
    accepted_ = 0;
    lastPushed_ = 0;
}

void TWebMsgFeed::OnTitle(std::string_view title)
{
    // The view need not end in a zero, which the C string parsing needs, hence the copy.
    const std::string text(title.substr(0, kFeedTitleMax));
    const char* rest = AfterVq(text);
    if (rest == nullptr)
        return;
    char command[kFeedTokenSize];
    rest = NextToken(rest, ';', command, sizeof command);
    if (std::strcmp(command, "TITLE") == 0) {
        // What was pushed before the page was ready never reached it: the
        // next stored message goes again, or the feed would wait for an
        // accept that cannot come.
        ready_ = true;
        lastPushed_ = 0;
    } else if (std::strcmp(command, "ACCEPT") == 0) {
        char argument[kFeedTokenSize];
        NextToken(rest, ';', argument, sizeof argument);
        // A bare ACCEPT counts one more message, while "ACCEPT;2" sets the count to 2 whatever it
        // was. An argument that is no number sets it to 0.
        if (argument[0] == '\0')
            ++accepted_;
        else
            accepted_ = int32_t(std::strtol(argument, nullptr, 10));
    }
}

std::string TWebMsgFeed::Push(const TGenMsgData& message)
{
    const int32_t k = accepted_ + 1;
    lastPushed_ = k;
    // The length is bounded by the field, so a text that fills it without a terminator is not read
    // past its end. At most 80 characters go into the title.
    const int length = int(strnlen(message.text, sizeof message.text));
    char title[256];
    std::snprintf(title, sizeof title, "%d:MSG:ADD_MESSAGE;%s|1|%.*s", k, FeedTime(message.time).c_str(),
                  length < kPushedTextMax ? length : kPushedTextMax, message.text);
    return title;
}

std::vector<std::string> TWebMsgFeed::Poll(TGenMsgList& list, bool listChanged)
{
    std::vector<std::string> titles;
    const int32_t count = list.Count();
    // The updated marks are only read here. The caller clears them after the poll, or the same
    // messages would be pushed again. Each push in this loop carries the same number, since
    // accepted_ changes only in OnTitle.
    if (listChanged || !ready_) {
        for (int32_t i = 0; i < count; ++i)
            if (list.IsUpdated(i))
                titles.push_back(Push(*list.At(i)));
    } else if (accepted_ >= 0 && accepted_ < count && lastPushed_ != accepted_ + 1) {
        // The accepted count is also the index of the next message: with 1 accepted, At(1) goes
        // out as number 2. The lastPushed_ test keeps later polls from repeating it while the
        // accept is awaited.
        titles.push_back(Push(*list.At(accepted_)));
    }
    return titles;
}

TToolTitle ParseToolTitle(std::string_view title)
{
    const std::string text(title.substr(0, kFeedTitleMax));
    TToolTitle parsed;
    const char* rest = AfterVq(text);
    if (rest == nullptr)
        return parsed;
    char command[kFeedTokenSize];
    rest = NextToken(rest, ';', command, sizeof command);
    if (std::strcmp(command, "GOTO") == 0) {
        char code[kFeedTokenSize];
        NextToken(rest, ':', code, sizeof code);
        // A GOTO without a code stays None, so the caller has nothing to open.
        if (code[0] != '\0') {
            parsed.command = TToolTitleCommand::Goto;
            parsed.code = code;
        }
    } else if (std::strcmp(command, "SIZE") == 0) {
        char width[kFeedTokenSize];
        rest = NextToken(rest, ',', width, sizeof width);
        char height[kFeedTokenSize];
        NextToken(rest, ',', height, sizeof height);
        // SIZE is reported even when a number is missing: "300" alone gives width 300 and height
        // 0.
        parsed.command = TToolTitleCommand::Size;
        parsed.width = int32_t(std::strtol(width, nullptr, 10));
        parsed.height = int32_t(std::strtol(height, nullptr, 10));
    }
    return parsed;
}

// Codes are compared as whole strings, so leading zeros and length count. "02010004" gives the
// daily chart with argument 2, and an unlisted code gives the target None. The window class views
// point to string literals and stay valid after the call.
TToolFunction ToolKitFunction(std::string_view code)
{
    struct Row {
        std::string_view code;
        TToolFunction function;
    };
    using T = TToolTarget;
    static constexpr Row rows[] = {
        {"05010000", {T::Window, "TfrmAccBox", 0}},
        {"04010000", {T::Window, "TfrmPos", 0}},
        {"02010000", {T::Window, "TfrmTreePriceBox", 0}},
        {"13010000", {T::Window, "TfrmNewVQChart", 0}},
        {"02010003", {T::DailyChart, {}, 0}},
        {"02010004", {T::DailyChart, {}, 2}},
        {"02020000", {T::Window, "TfrmPriceDepth", 0}},
        {"02030000", {T::Window, "TfrmLongPrice", 0}},
        {"04020000", {T::Window, "TfrmTicker2", 0}},
        {"02040000", {T::MessageWindow, {}, 0}},
        {"02050000", {T::Window, "TfrmPriceDetail", 0}},
        {"02060000", {T::Window, "TfrmOptPrice", 0}},
        {"0009105", {T::Window, "TfrmNewOrderEntry", 0}},
        {"03020000", {T::Window, "TfrmOrderEntry3", 0}},
        {"14010000", {T::Window, "TfrmMouseTrade", 0}},
        {"03040000", {T::Window, "TfrmQuickOrderEntry", 0}},
        {"17010000", {T::Window, "TfrmEasyOrderBox", 0}},
        {"18010000", {T::Window, "TfrmBulkOrderBox", 0}},
        {"15010000", {T::Window, "TfrmCtpArbOrderEntry2", 0}},
        {"12010000", {T::Window, "TfrmPriceAlert", 0}},
        {"06040000", {T::Window, "TfrmClock", 0}},
        {"08010000", {T::Window, "TfrmConStatus", 0}},
        {"07010000", {T::Window, "TfrmAccMgn", 0}},
        {"09010000", {T::Preferences, {}, 0}},
        {"20110112", {T::Window, "TfrmOrderTradeLog", 0}},
        {"09030000", {T::ChangePassword, {}, 0}},
    };
    for (const Row& row : rows)
        if (row.code == code)
            return row.function;
    return {};
}
