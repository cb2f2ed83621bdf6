/*
 * Builds the texts and on/off decisions of an account window from plain values. The functions keep
 * no state of their own, but AccBoxControls and AccInfoWindowForbidden read the global user
 * rights, and NormalizeAccountText relies on the mapping and mask modules, so those must be set up
 * first. Typed text goes through NormalizeAccountText or AccountTextToApply before
 * AccountTextSwitches compares it with the current account. Codes held in 16-byte fields pass
 * through Field16, and the captions are put together by Formatted.
 */
#include "accounts/Accinfo.h"

#include "core/Acmapping.h"
#include "core/Codemask.h"
#include "core/Commondata.h"
#include "core/Options.h"
#include "core/Rights.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string_view>

namespace {

constexpr size_t kAccField = 16;

// A field that uses all 16 bytes has no terminator; strnlen stops at the field's end, so such a
// code is not read past it. A shorter code ends at its first NUL.
std::string Field16(const char* field)
{
    return std::string(field, strnlen(field, kAccField));
}

std::string Cut(const std::string& text, size_t max)
{
    return text.size() > max ? text.substr(0, max) : text;
}

// The result is cut at 1023 bytes. Callers bound their strings with a precision such as %.100s or
// with Cut, so captions stay well below that. Arguments go straight to snprintf: pass c_str(), not
// a std::string, and match each type to its format.
std::string Formatted(const char* format, auto... args)
{
    char buffer[1024];
    std::snprintf(buffer, sizeof buffer, format, args...);
    return buffer;
}

} // namespace

std::string AccCaptionName(const std::string& name)
{
    std::string cut = Cut(name, 100);
    // The length is tested after the cut: 39 bytes stay as they are, 40 bytes gain the mark, and
    // 150 bytes become 100 plus the mark.
    if (cut.size() >= 40)
        cut += " ....";
    return cut;
}

std::string AccInfoCaption(const TAccCaptionParts& parts)
{
    const char* title = parts.title.c_str();
    // The order of the tests sets the priority: a current account hides a pending switch, and a
    // pending switch hides the not-logged-in text.
    if (!parts.account.empty()) {
        const std::string account = Cut(parts.account, kAccField);
        if (parts.aeView)
            return Formatted("%.100s - [%s(AE)] %.100s", title, account.c_str(), parts.netWarning.c_str());
        return Formatted("%.100s - [%s<%s>] AE:%s", title, account.c_str(),
                         AccCaptionName(parts.name).c_str(), Cut(parts.ae, kAccField).c_str());
    }
    if (!parts.switchTarget.empty())
        return Formatted("%.100s - [%s<%s>] (switching ...)", title,
                         Cut(parts.switchTarget, kAccField).c_str(),
                         AccCaptionName(parts.switchName).c_str());
    return Formatted("%.100s - %.100s", title, parts.notLoggedIn.c_str());
}

std::string NormalizeAccountText(const std::string& typed, const std::vector<std::string>& list)
{
    // The comparison is exact, including case. A match returns at once, so neither the mapping nor
    // the mask can alter an account the list already holds.
    for (const std::string& entry : list)
        if (entry == typed)
            return Cut(entry, kAccField);
    char account[kAccField] = {};
    if (MapAccountNo(account, typed.c_str()) == 1)
        return Field16(account);
    // Clears whatever the mapping call may have left in the buffer, so that the mask starts from
    // an empty field.
    std::memset(account, 0, sizeof account);
    ApplyAccountMask(account, typed.c_str());
    return Field16(account);
}

std::string AccountTextToApply(const std::string& text)
{
    // Cutting comes before trimming, so a blank that the cut leaves at the end goes too: 15
    // characters, a blank and more text give just the 15 characters.
    std::string cut = Cut(text, kAccField);
    while (!cut.empty() &&
           (cut.back() == ' ' || cut.back() == '\t' || cut.back() == '\r' || cut.back() == '\n'))
        cut.pop_back();
    return cut;
}

bool AccountTextSwitches(const std::string& text, const char* current16)
{
    // The text itself is not cut here. One longer than 16 characters can never equal the field and
    // would count as a switch, so pass it through AccountTextToApply first.
    return !text.empty() && text != Field16(current16);
}

bool IsAcceptableAccountText(const std::string& text)
{
    if (text.empty() || text.size() > kAccField)
        return false;
    // Read as unsigned, bytes from 0x80 up compare as large numbers and are refused instead of
    // turning negative. The lower bound 0x21 also refuses the blank.
    for (unsigned char c : text)
        if (c < 0x21 || c > 0x7E)
            return false;
    return true;
}

std::string LogoNewWindowAddress(const std::string& statusText, const std::string& firstScript,
                                 const std::string& requestedUrl)
{
    if (!statusText.empty())
        return statusText;
    // The blank before the parenthesis is part of the match, so "window.open('" is not found.
    constexpr std::string_view kOpenCall = "window.open ('";
    const size_t call = firstScript.find(kOpenCall);
    if (call != std::string::npos) {
        const size_t from = call + kOpenCall.size();
        const size_t to = firstScript.find('\'', from);
        // A missing closing quote or an empty address falls through to the requested one. Only the
        // first call in the script is looked at; later ones are not tried.
        if (to != std::string::npos && to > from)
            return firstScript.substr(from, to - from);
    }
    return requestedUrl;
}

std::string OneTimePasswordCode(const std::string& token)
{
    // Spread over the token, so that no prefix it shares with other tokens
    // decides the code.
    static constexpr size_t kPositions[6] = {2, 5, 8, 11, 14, 17};
    // The last position is index 17, so a token needs at least 18 characters; this check keeps the
    // indexing below in range.
    if (token.size() <= kPositions[5])
        return "";
    std::string code;
    for (size_t position : kPositions)
        code += token[position];
    return code;
}

std::string OneTimePasswordText(const std::string& label, const std::string& code)
{
    char text[160];
    std::snprintf(text, sizeof text, "%.100s %s", label.c_str(), code.substr(0, 6).c_str());
    return text;
}

TAccBoxControls AccBoxControls(bool adminPageSet)
{
    const bool admin = HasRight(Right::Administrator);
    // Needs both the user's right and the option; closeAtMarket and quickClose build on it.
    const bool marketOrders = HasRight(Right::ClientMarketOrder) && OrderKeys.EnableClientMarketOrder;
    TAccBoxControls c;
    c.accountBoxEnabled = admin || HasRight(Right::AccountList);
    c.accInfoButton = admin;
    // A configured page stands in for the page right, but not for the administrator right.
    c.adminButtons = admin && (HasRight(Right::AccountAdminPage) || adminPageSet);
    c.stockChangeTrade = HasRight(Right::ManualTrade) && MachineOptions.EnableTestMenu;
    c.rejectTrade = HasRight(Right::TradeRealloc);
    c.manualTradeEntries = HasRight(Right::TradeBooking);
    c.orderLogEntries = admin && HasRight(Right::OrderLog);
    c.accOrderLogButton = HasRight(Right::OrderLog);
    c.onlineQueryButton = HasRight(Right::WebOnlineQuery);
    c.reloadAccount = admin;
    c.closeAtMarket = marketOrders;
    c.posChange = admin && HasRight(Right::PositionChange);
    c.optionQuoteRequest = admin && HasRight(Right::OptionQuoteRequest);
    // As marketOrders is included, this takes two rights and two options together.
    c.quickClose = HasRight(Right::QuickClose) && marketOrders && OrderKeys.EnableQuickClose;
    c.reportButtons = HasRight(Right::AccountReports);
    c.filterDeleted = admin;
    c.quotePrice = HasRight(Right::QuoteRequest);
    c.reverse = HasRight(Right::Derivatives);
    c.targetQty = HasRight(Right::TargetPosition);
    c.tradeBlotterTab = admin && HasRight(Right::TradeBlotter);
    return c;
}

bool AccInfoWindowForbidden()
{
    return HasRight(Right::NoAccountWindow);
}

std::string OrderEntryCaption(const std::string& text, int32_t orderNo)
{
    return Formatted("%.100s #%d", text.c_str(), orderNo);
}

std::string BulkAllCaption(const std::string& text, const char* product16, const std::string& buy,
                           const std::string& sell)
{
    return Formatted("%.100s [%s] %.100s+%.100s", text.c_str(), Field16(product16).c_str(), buy.c_str(),
                     sell.c_str());
}

std::string BulkSideCaption(const std::string& text, const char* product16, const std::string& side)
{
    return Formatted("%.100s [%s] %.100s", text.c_str(), Field16(product16).c_str(), side.c_str());
}

int32_t TickCountOf(const std::string& text)
{
    // strtol skips leading blanks and stops at the first character that is no digit, so "12abc"
    // gives 12 and "abc" gives 0.
    const long value = std::strtol(text.c_str(), nullptr, 10);
    return value > INT32_MAX || value < INT32_MIN ? 0 : static_cast<int32_t>(value);
}

std::string SteppedTickText(const std::string& text, int32_t delta)
{
    // The sum is made in 64 bits, so stepping up from 2147483647 gives 2147483648 rather than
    // overflowing.
    return std::to_string(static_cast<int64_t>(TickCountOf(text)) + delta);
}

std::string ProposedPositionFileName(const std::string& title, const std::string& account, int64_t now)
{
    const time_t seconds = static_cast<time_t>(now);
    struct tm local {};
    localtime_r(&seconds, &local);
    char stamp[32];
    // tm_year counts from 1900 and tm_mon from 0, so 126 and 11 are written as 2026 and 12. The
    // time is local, so the name depends on the time zone.
    std::snprintf(stamp, sizeof stamp, "%04d%02d%02d_%02d%02d%02d", local.tm_year + 1900, local.tm_mon + 1,
                  local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    return Formatted("%.100s_%.50s_%.50s", title.c_str(), account.c_str(), stamp);
}

std::string PositionSavePath(const std::string& chosen, bool textFilter)
{
    const size_t slash = chosen.find_last_of('/');
    // Searching from behind the last slash keeps a dot in a folder name from being taken for the
    // extension's.
    const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    const size_t dot = chosen.find('.', nameStart);
    // Without a dot, the position is npos and substr keeps the whole name, so the extension is
    // simply appended.
    return chosen.substr(0, dot) + (textFilter ? ".txt" : ".csv");
}
