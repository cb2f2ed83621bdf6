/*
 * Holds the single window's decisions as plain functions: which quote mode to open, which page
 * address to load, what a web page's text hands over and which tables to refresh. The results
 * depend on the arguments alone and no state is kept between calls, so they can be tested without
 * a window. Input that cannot be used gives an empty string, an empty optional or the web mode.
 */
#include "accounts/Singlewin.h"

#include "core/Getdigest.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr size_t kHandOverTextMax = 1000;
constexpr size_t kHandOverFieldMax = 100;

std::string Lower(std::string text)
{
    // The lambda takes an unsigned char because std::tolower is undefined for negative values,
    // which a plain char may hold.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// The next field up to `separator`, at most 100 characters of it.
std::string_view NextField(std::string_view& rest, char separator)
{
    const size_t end = rest.find(separator);
    std::string_view field = rest.substr(0, end);
    // The rest moves past the whole field before the field is cut, so an overlong field does not
    // spill into the next one. Without a separator the rest becomes empty, and later calls return
    // empty fields.
    rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
    return field.substr(0, kHandOverFieldMax);
}

} // namespace

int32_t SingleQuoteModeOnLoad(int32_t stored, bool webPriceRight, bool priceDetailRight)
{
    // Each right guards only its own mode; any other stored value passes through unchanged.
    if ((stored == kQuoteModeStreaming && !webPriceRight) || (stored == kQuoteModePanel && !priceDetailRight))
        return kQuoteModeWeb;
    return stored;
}

std::string SingleStreamingAddress(const std::string& page, const TWebSessionValues& session,
                                   const std::string& ssoToken)
{
    if (page.empty())
        return {};
    const std::string user = session.userId.substr(0, 16);
    char keyText[64];
    // The user id keeps its case in the hashed text: language 1 and user SINGLE1 give "1SINGLE1".
    // Only the query is lowered later.
    std::snprintf(keyText, sizeof keyText, "%d%s", session.language, user.c_str());
    char key[100] = "";
    if (Md5Hex(keyText, std::char_traits<char>::length(keyText), key, sizeof key) != 0)
        key[0] = '\0';
    // The token only travels over https.
    const bool secure = Lower(page.substr(0, 8)) == "https://";
    const std::string token = secure ? ssoToken : std::string();
    // The token is printed without a length limit, so the buffer grows with it.
    std::string query(200 + token.size() + session.systemId.size(), '\0');
    const int length =
        std::snprintf(query.data(), query.size(),
                      "%s&lang_no=%d&ver=%g&rel=%g&key=%.100s&system_id=%.100s&sso_token=%s&sso_time=%d",
                      user.c_str(), session.language, session.version, session.release, key,
                      session.systemId.c_str(), token.c_str(), session.ssoTime);
    // snprintf returns the length it wanted to write, which may exceed the buffer, hence the
    // minimum. The last byte is the terminator and is left out; an error gives an empty query.
    query.resize(length > 0 ? std::min<size_t>(size_t(length), query.size() - 1) : 0);
    return page + Lower(query);
}

std::string SingleProviderQuoteAddress(const std::string& host, int32_t webMode, const std::string& product,
                                       int32_t language)
{
    static constexpr const char* kTypes[] = {"qq", "aa", "google"};
    // The range test must come before kTypes is indexed by webMode, and the array must keep the
    // order of the enum's values 0 to 2.
    if (host.empty() || product.empty() || webMode < kWebModeQQ || webMode > kWebModeGoogle)
        return {};
    char address[400];
    std::snprintf(address, sizeof address, "%.200s/quelmont/quote.php?type=%s&symbol=%.16s&lang=%d",
                  host.c_str(), kTypes[webMode], product.c_str(), language);
    return address;
}

std::optional<TWebHandOver> ParseWebHandOver(std::string_view text)
{
    text = text.substr(0, kHandOverTextMax);
    const size_t colon = text.find(':');
    if (colon == std::string_view::npos)
        return std::nullopt;
    const std::string_view prefix = text.substr(0, std::min(colon, kHandOverFieldMax));
    if (prefix != "VQ" && prefix != "AASTOCKS")
        return std::nullopt;
    std::string_view rest = text.substr(colon + 1);
    TWebHandOver handOver;
    // Fields are consumed in order: the code, one that is skipped, then the price.
    handOver.code = std::string(NextField(rest, ';'));
    (void)NextField(rest, ';');
    const std::string price(NextField(rest, ';'));
    char* end = nullptr;
    const double value = std::strtod(price.c_str(), &end);
    // When strtod reads no number it leaves end at the start of the text, which tells a missing
    // price apart from a parsed one. Trailing text after a number is ignored.
    handOver.price = end != price.c_str() ? value : 0;
    return handOver;
}

TSinglePollSteps SinglePollSteps(const TSinglePollChanges& c)
{
    TSinglePollSteps steps;
    steps.orders = c.sentOrders || c.accountOrders;
    steps.positions = c.positions || c.products;
    steps.balances = c.balances || c.rates;
    // A product change is absent here on purpose of cost to none of the other steps: it refreshes
    // the positions and the summary's prices, not the whole summary.
    steps.summary = c.positions || c.balances || c.rates || c.accountInfo || c.accountControl;
    steps.summaryPrices = c.products;
    steps.doneTrades = c.doneTrades;
    steps.companyTrades = c.companyTrades;
    return steps;
}
