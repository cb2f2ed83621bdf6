/*
 * Checks the single window's rules through their public functions, with no window involved. The
 * quote tests cover the stored mode and the two kinds of page address, the others the hand-over
 * text and the poll. Most of them run a table of cases through one loop, so a new rule usually
 * needs just a new row. The failure messages carry the case's input, which shows the row that
 * broke.
 */
#include "accounts/Singlewin.h"

#include <gtest/gtest.h>

namespace {

TEST(SingleWinQuote, AStoredModeNeedsItsRight)
{
    struct Case {
        int32_t stored;
        bool webPrice, detail;
        int32_t mode;
    };
    // The rows cover the panel with and without the detail right, streaming with and without the
    // web price right, and the web mode, which needs neither. In the refused rows the other right
    // is held, which shows that it does not help.
    const Case cases[] = {
        {2, true, true, 2},  {2, true, false, 0},  {1, true, false, 1},
        {1, false, true, 0}, {0, false, false, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SingleQuoteModeOnLoad(c.stored, c.webPrice, c.detail), c.mode)
            << c.stored << " web price " << c.webPrice << " detail " << c.detail;
}

// The system id and user id are in upper case so that the lower-casing of the query shows in the
// address.
TWebSessionValues StreamingSession()
{
    TWebSessionValues session;
    session.language = 1;
    session.version = 1;
    session.release = 8.8;
    session.systemId = "SYS";
    session.userId = "SINGLE1";
    session.ssoTime = 77;
    return session;
}

TEST(SingleWinQuote, TheStreamingPageIsLowerCasedAndKeyedByLanguageAndUser)
{
    const std::string address =
        SingleStreamingAddress("https://b.test/Stream.php?user=", StreamingSession(), "TOKEN");
    // MD5 of "1SINGLE1", lower-cased with the rest of the query.
    EXPECT_TRUE(address.starts_with("https://b.test/Stream.php?user=single1&lang_no=1&ver=1&rel=8.8&key="))
        << address;
    EXPECT_TRUE(address.ends_with("&system_id=sys&sso_token=token&sso_time=77")) << address;
    // The key is checked by its form: 32 characters, all of them lower-case hex digits. The 4
    // skips "key=" itself.
    const std::string key = address.substr(address.find("key=") + 4, 32);
    EXPECT_EQ(key.find_first_not_of("0123456789abcdef"), std::string::npos) << key;

    TWebSessionValues other = StreamingSession();
    other.language = 2;
    const std::string otherKey = SingleStreamingAddress("https://b.test/s?u=", other, "TOKEN");
    // otherKey holds a whole address, so the search looks for the first key anywhere in it. The
    // page differs too, but it does not enter the key; only the language does.
    EXPECT_EQ(otherKey.find(key), std::string::npos) << "the key follows the language";

    EXPECT_EQ(SingleStreamingAddress("", StreamingSession(), "TOKEN"), "");
    const std::string plain = SingleStreamingAddress("http://b.test/s?u=", StreamingSession(), "TOKEN");
    // The ampersand right after the equals sign matches only an empty token, since the next
    // parameter follows at once.
    EXPECT_NE(plain.find("&sso_token=&"), std::string::npos) << "no token over plain http: " << plain;
}

TEST(SingleWinQuote, TheProviderPageFollowsTheWebModeAndProduct)
{
    // The host has no trailing slash because the function adds the path with its own.
    const std::string host = "https://p.test";
    struct Case {
        std::string host;
        int32_t webMode;
        const char* product;
        int32_t language;
        std::string address;
    };
    // The first three rows pair each provider mode with its type name. The last three each break
    // one condition, the mode, the product or the host, and expect an empty address.
    const Case cases[] = {
        {host, 0, "0005.HK", 0, host + "/quelmont/quote.php?type=qq&symbol=0005.HK&lang=0"},
        {host, 1, "HSIZ6", 2, host + "/quelmont/quote.php?type=aa&symbol=HSIZ6&lang=2"},
        {host, 2, "HSIZ6", 1, host + "/quelmont/quote.php?type=google&symbol=HSIZ6&lang=1"},
        {host, 3, "HSIZ6", 1, ""}, // custom keeps the user's page
        {host, 0, "", 1, ""},
        {"", 0, "HSIZ6", 1, ""}, // no provider host set
    };
    for (const Case& c : cases)
        EXPECT_EQ(SingleProviderQuoteAddress(c.host, c.webMode, c.product, c.language), c.address)
            << c.webMode << " " << c.product;
}

TEST(SingleWinHandOver, OnlyTheTwoPrefixesHandAProductOver)
{
    struct Case {
        const char* text;
        bool handed;
        const char* code;
        double price;
    };
    // The accepted rows show that the middle field is dropped. "VQ:5" has no separator at all, so
    // the code takes the whole rest and the price text is empty. "VQX" shows that the prefix must
    // match in full, not just begin with "VQ".
    const Case cases[] = {
        {"VQ:5;B;12.5", true, "5", 12.5},
        {"AASTOCKS:00700;S;300", true, "00700", 300},
        {"vq:5;B;12.5", false, "", 0}, // the prefix is case-sensitive
        {"VQX:5;B;12.5", false, "", 0},
        {"http://b.test/page", false, "", 0}, // a link under the pointer
        {"VQ:5", true, "5", 0},               // missing fields are empty
        {"VQ:5;B;abc", true, "5", 0},         // an unparsable price is 0
        {"no colon at all", false, "", 0},
    };
    for (const Case& c : cases) {
        const auto handOver = ParseWebHandOver(c.text);
        // A wrong presence ends the test at that row, while the checks on code and price below let
        // the loop go on.
        ASSERT_EQ(handOver.has_value(), c.handed) << c.text;
        if (handOver) {
            EXPECT_EQ(handOver->code, c.code) << c.text;
            EXPECT_DOUBLE_EQ(handOver->price, c.price) << c.text;
        }
    }
}

TEST(SingleWinPoll, EachChangeRefreshesItsTables)
{
    using C = TSinglePollChanges;
    using S = TSinglePollSteps;
    struct Case {
        const char* what;
        C changed;
        S steps;
    };
    // Flags not named in a row stay false, and the steps are compared as a whole. A row therefore
    // fails on a refresh too many as well as on a missing one. Each change is set alone, so its
    // effect is not hidden by another.
    const Case cases[] = {
        {"nothing", {}, {}},
        {"a sent order", {.sentOrders = true}, {.orders = true}},
        {"an account order", {.accountOrders = true}, {.orders = true}},
        {"a position", {.positions = true}, {.positions = true, .summary = true}},
        {"a balance", {.balances = true}, {.balances = true, .summary = true}},
        {"a rate", {.rates = true}, {.balances = true, .summary = true}},
        {"the account info", {.accountInfo = true}, {.summary = true}},
        {"an account control", {.accountControl = true}, {.summary = true}},
        {"a done trade", {.doneTrades = true}, {.doneTrades = true}},
        {"a company trade", {.companyTrades = true}, {.companyTrades = true}},
        {"a price", {.products = true}, {.positions = true, .summaryPrices = true}},
    };
    // The text in `what` names the failing row, for example "a price", where positions and
    // summaryPrices are expected but summary is not.
    for (const Case& c : cases)
        EXPECT_EQ(SinglePollSteps(c.changed), c.steps) << c.what;
}

} // namespace
