/*
 * Puts together the caption, address and debug label of the help page and the reports. A report's
 * address is the report base followed by a page name, itself held as a web link, while help has a
 * link of its own; WithQuery then adds the user's query. When the base or the help link is
 * missing, the page still has its caption and label but an empty address.
 */
#include "shell/Webhelp.h"

#include "core/Langtext.h"
#include "session/Webquery.h"
#include "shell/Weblinks.h"

#include <cstdio>
#include <cstring>

namespace {

// Page names of the report base, as the registry names them.
constexpr int32_t kPosDistPageLink = 7;
constexpr int32_t kMarginCallPageLink = 11;
constexpr int32_t kWhatIfCallPageLink = 12;
constexpr int32_t kTradeReportPageLink = 14;
constexpr size_t kUserSize = 16;

struct TQueryFlags {
    bool aeId = false;
    bool key = false;
    bool hash = false;
};

// Reads at most 16 characters, so a full field without a terminator is accepted, and null counts
// as empty.
std::string Field(const char* text)
{
    return text ? std::string(text, strnlen(text, kUserSize)) : std::string();
}

// The base followed by the user's signed query.
std::string WithQuery(const std::string& base, const char* user, TQueryFlags flags)
{
    char full[kWebQuerySize] = {};
    char query[kWebQuerySize] = {};
    const std::string id = Field(user);
    // An empty user id is passed on as null, so both mean that there is no user.
    BuildWebQuery(base.c_str(), full, query, id.empty() ? nullptr : id.c_str(), flags.aeId, flags.key,
                  flags.hash, false);
    return full;
}

std::string Caption(int32_t textId, const char* suffix)
{
    std::string caption = GetLangText(textId);
    // Without a suffix the caption stays bare, with no " - " at its end.
    if (const std::string extra = Field(suffix); !extra.empty())
        caption += " - " + extra;
    return caption;
}

// A report of the report base (web link 9) and its page name.
TWebHelpPage Report(int32_t pageLink, const char* user, TQueryFlags flags, std::string caption,
                    const char* debugLabel)
{
    const std::string& base = WebLink(kWebReportBase);
    if (base.empty())
        return {std::move(caption), "", debugLabel};
    return {std::move(caption), WithQuery(base + WebLink(pageLink), user, flags), debugLabel};
}

} // namespace

TWebHelpPage HelpPage(const char* helpId, const char* loggedInUser)
{
    const std::string& link = WebLink(kWebHelpLink);
    if (link.empty())
        return {GetLangText(292), "", "Help:"};
    // The fixed part takes 15 characters and the help id is cut to 1000, so the buffer holds both.
    char action[1100];
    std::snprintf(action, sizeof action, "&action=vqhelp&%.1000s", helpId ? helpId : "");
    // The action is added after the query has been built, so it is not among the values handed to
    // BuildWebQuery.
    return {GetLangText(292), WithQuery(link, loggedInUser, {true, true, true}) + action, "Help:"};
}

TWebHelpPage PosDistPage(const char* user, const char* aeId)
{
    // The caption carries the AE id, while the query is made for the user.
    return Report(kPosDistPageLink, user, {.aeId = true, .key = true}, Caption(298, aeId), "Pos Dist:");
}

TWebHelpPage TradeReportPage(const char* user)
{
    return Report(kTradeReportPageLink, user, {.key = true}, GetLangText(300), "Trade Report:");
}

TWebHelpPage MarginCallPage(const char* user)
{
    return Report(kMarginCallPageLink, user, {.key = true}, Caption(301, user), "Margin Call:");
}

TWebHelpPage WhatIfCallPage(const char* user)
{
    return Report(kWhatIfCallPageLink, user, {.key = true}, Caption(302, user), "WhatIfCall:");
}

bool WebHelpClosesOnLogout(const std::string& address)
{
    // Either mark keeps a page open, and both are matched with their case; an empty address has
    // neither and gives true.
    return address.find("faq") == std::string::npos && address.find("is_login=0") == std::string::npos;
}
