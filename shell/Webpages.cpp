/*
 * Builds the addresses of the web windows from a base address, the signed user query and the login
 * values of WebSessionValues. A builder whose base or link is empty returns an empty address,
 * which callers take as no page to load. Values from outside are URL-encoded before they enter a
 * fixed buffer, while the SSO token is joined as a string of its own.
 */
#include "shell/Webpages.h"

#include "core/Clock.h"
#include "core/Commondata.h"
#include "core/Langtext.h"
#include "core/Regini.h"
#include "core/Rights.h"
#include "core/Textids.h"
#include "services/Profile.h"
#include "services/Weblinks.h"
#include "services/Websession.h"
#include "session/Webquery.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

namespace {

constexpr int32_t kSecondWebPricePage = 18;
constexpr size_t kPageFieldSize = 16;

// Reads at most 16 bytes, because a field filled to its end has no terminator; null gives an empty
// text.
std::string PageField(const char* text)
{
    return text ? std::string(text, strnlen(text, kPageFieldSize)) : std::string();
}

// The user's signed query without flags, to append.
std::string PageUserQuery(const std::string& base, const char* user)
{
    // BuildWebQuery fills both buffers, but only the query part is wanted here, since the callers
    // put the base in front themselves.
    char full[kWebQuerySize] = {};
    char query[kWebQuerySize] = {};
    const std::string id = PageField(user);
    BuildWebQuery(base.c_str(), full, query, id.empty() ? nullptr : id.c_str(), false, false, false, false);
    return query;
}

std::string PageLower(std::string text)
{
    // The character goes through unsigned char because tolower is undefined for negative values,
    // which bytes above 127 can be in a plain char.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

int32_t PageNow()
{
    return static_cast<int32_t>(qm::NowSeconds());
}

// A host named in the "General" section of the machine's settings.
std::string GeneralHostSetting(const char* name)
{
    // Missing settings and a missing name both end as an empty host, so callers test one case
    // only.
    TRegIniPtr root = OpenRootIni();
    return root ? root->ReadString("General", name, "") : std::string();
}

} // namespace

TWebGeneralPage WebGeneralAdminPage(const char* user, const char* account)
{
    std::string base = ProfileLinks.adminBase;
    if (base.empty() && !WebLink(kWebReportBase).empty())
        base = WebLink(kWebReportBase) + "index.html";
    // Caption and kind are set first, so the window can still be titled when the address stays
    // empty.
    TWebGeneralPage page{GetLangText(txt::AccountInfoAdmin), "", kWebGeneralAdmin};
    if (base.empty())
        return page;
    char tail[128];
    std::snprintf(tail, sizeof tail, "&time=%d", PageNow());
    // The account and time are joined with "&", so the base or the user's query must already have
    // opened the query part.
    page.address = base + PageUserQuery(base, user) + "&acc_no=" + UrlEncode(PageField(account)) + tail;
    return page;
}

TWebGeneralPage WebGeneralCustomerServicePage(const std::string& serviceAddress, const char* user,
                                              const char* account)
{
    TWebGeneralPage page{GetLangText(txt::CustomerService), "", kWebGeneralCustomerService};
    if (serviceAddress.empty())
        return page;
    const TWebSessionValues session = WebSessionValues();
    char head[256];
    std::snprintf(head, sizeof head, "?time=%d&acc_no=%s&langid=%d&appid=%d", PageNow(),
                  UrlEncode(PageField(account)).c_str(), session.language, session.applicationId);
    // The service address is cut to 255 characters before the values are added, so a long one
    // never costs the account or the time.
    page.address = serviceAddress.substr(0, 255) + head;
    // The query is built from the address with its values already in it, not from the bare service
    // address, so this step has to come last.
    page.address += PageUserQuery(page.address, user);
    return page;
}

std::string WebToolPageAddress(const char* page)
{
    const std::string& base = ProfileLinks.toolKitBase;
    if (base.empty())
        return "";
    const TWebSessionValues session = WebSessionValues();
    char head[512];
    std::snprintf(head, sizeof head, "?page=%s&lang=%d&ver=%g&rel=%g&system_id=%s&sso_token=", page,
                  session.language, session.version, session.release, session.systemId.c_str());
    char tail[128];
    std::snprintf(tail, sizeof tail, "&sso_time=%d&user_id=%s&time=%d", session.ssoTime,
                  UrlEncode(session.userId).c_str(), PageNow());
    // The head ends in "sso_token=", so the encoded token must follow it directly and the tail
    // must begin with "&".
    return base + head + EncodedSsoToken() + tail;
}

std::string SinglePriceWebPriceAddress()
{
    // The right alone chooses between the two pages; a user of the second page whose link is empty
    // gets no address, not the first page.
    const std::string& link =
        WebLink(HasRight(Right::SecondWebPricePage) ? kSecondWebPricePage : kWebPricePage);
    if (link.empty())
        return "";
    const TWebSessionValues session = WebSessionValues();
    char values[512];
    // Begins with the bare user id, without a name, because the link already ends in its
    // parameter.
    std::snprintf(values, sizeof values, "%s&lang_no=%d&ver=%g&rel=%g&key=%s&system_id=%s",
                  UrlEncode(session.userId).c_str(), session.language, session.version, session.release,
                  WebPageKey(session).c_str(), session.systemId.c_str());
    char time[64];
    std::snprintf(time, sizeof time, "&sso_time=%d", session.ssoTime);
    // The link ends where the user id belongs; the values go in lower case.
    return link + PageLower(values) + "&sso_token=" + EncodedSsoToken() + time;
}

std::string QuoteSiteHost()
{
    return GeneralHostSetting("QuoteSiteHost");
}

std::string ProviderQuoteHost()
{
    return GeneralHostSetting("ProviderQuoteHost");
}

std::string SinglePriceQuoteSiteAddress()
{
    const std::string host = QuoteSiteHost();
    return host.empty() ? std::string() : host + "/tc/ltp/rtquote.aspx?symbol=00001";
}

std::string SinglePriceDesktopType(int32_t singleKey)
{
    switch (singleKey) {
    case 4:
        return "SINGLEWEBPRICE";
    case 5:
        return "SINGLEAASTOCK";
    default:
        return "";
    }
}
