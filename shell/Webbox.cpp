/*
 * Builds the addresses the web box opens and reads the product that a page hands back in its
 * title. An address is a web link followed by the session's login values, and comes out empty when
 * the link is missing. The chart and the other price page share BoxLoginValues, which adds the
 * token; the link pages get a shorter set without it. The pages also differ in whether the link or
 * the code supplies the start of the query.
 */
#include "shell/Webbox.h"

#include "core/Codemask.h"
#include "core/Commondata.h"
#include "core/Rights.h"
#include "core/Vqlib.h"
#include "services/Weblinks.h"
#include "services/Websession.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int32_t kSecondPricePageLink = 18;
constexpr size_t kBoxTitleMax = 999;
constexpr size_t kBoxTokenSize = 100;

// The character goes in as unsigned because tolower is undefined for negative values, which a
// plain char above 127 may be.
std::string BoxLower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// The login values of the pages, in lower case; the token (a secret the
// server compares as it gave it) and its time follow unchanged.
std::string BoxLoginValues(const char* format, const TWebSessionValues& session)
{
    // The format must take exactly these six values in this order: text, integer, two
    // floating-point numbers, text, text. A longer result is cut at 511 characters.
    char values[512];
    std::snprintf(values, sizeof values, format, session.userId.c_str(), session.language, session.version,
                  session.release, WebPageKey(session).c_str(), session.systemId.c_str());
    char time[64];
    std::snprintf(time, sizeof time, "&sso_time=%d", session.ssoTime);
    return BoxLower(values) + "&sso_token=" + EncodedSsoToken() + time;
}

} // namespace

std::string WebChartHome(const char* product)
{
    const TWebSessionValues session = WebSessionValues();
    const std::string& link = WebLink(kWebChartPage);
    if (session.userId.empty() || link.empty())
        return "";
    std::string home =
        link + BoxLoginValues("?uname=%s&lang_no=%d&ver=%g&rel=%g&key=%s&system_id=%s", session);
    // At most 16 characters are read, so the product may be a full field without a terminator.
    if (product != nullptr && product[0] != '\0')
        home += "&product=" + BoxLower(std::string(product, strnlen(product, 16)));
    return home;
}

std::string WebLinkHome(int32_t mode)
{
    // Only the web price mode is ever redirected, and only with the right; any other mode is used
    // as the link category as it is.
    const int32_t category =
        mode == kWebBoxPrice && HasRight(Right::SecondWebPricePage) ? kSecondPricePageLink : mode;
    const std::string& link = WebLink(category);
    if (link.empty())
        return "";
    const TWebSessionValues session = WebSessionValues();
    char values[512];
    // The values begin with the bare user id, so the link itself has to end with the parameter's
    // name, as in "p.php?user=".
    std::snprintf(values, sizeof values, "%s&lang_no=%d&ver=%g&rel=%g&key=%s", session.userId.c_str(),
                  session.language, session.version, session.release, WebPageKey(session).c_str());
    return link + BoxLower(values);
}

std::string WebOtherPriceHome()
{
    const std::string& link = WebLink(kWebOtherPricePage);
    if (link.empty())
        return "";
    // Unlike the chart's format this has no leading "?", so the link must bring it, and the
    // language is called "lang" here.
    return link + BoxLoginValues("uname=%s&lang=%d&ver=%g&rel=%g&key=%s&system_id=%s", WebSessionValues());
}

std::optional<TProductHandOver> ParseProductHandOver(std::string_view title)
{
    const std::string text(title.substr(0, kBoxTitleMax));
    char word[kBoxTokenSize];
    // The first word is compared with its case, so "aastocks:1;;" is refused.
    const char* rest = NextToken(text.c_str(), ':', word, sizeof word);
    if (rest == nullptr || (std::strcmp(word, "AASTOCKS") != 0 && std::strcmp(word, "VQ") != 0))
        return std::nullopt;
    char product[kBoxTokenSize];
    rest = NextToken(rest, ';', product, sizeof product);
    char side[kBoxTokenSize];
    // The side is read just to reach the price behind it.
    rest = NextToken(rest, ';', side, sizeof side);
    char price[kBoxTokenSize];
    NextToken(rest, ';', price, sizeof price);
    char code[16];
    NormalizeProdCode(code, product);
    // An empty price converts to 0: "AASTOCKS:1;;" gives "0001.HK" and 0.
    return TProductHandOver{std::string(code, strnlen(code, sizeof code)), std::strtod(price, nullptr)};
}
