/*
 * Checks the title parser with a table of titles, and the page addresses by filling the real link
 * table, user rights and login session. These are shared globals, so the second test resets the
 * links and rights before and after its work.
 */
#include "shell/Webbox.h"

#include "core/Commondata.h"
#include "core/Rights.h"
#include "services/Weblinks.h"
#include "session/Loginreq.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(WebBox, PagesHandOverAProductWithTheirExactWords)
{
    struct Case {
        const char* title;
        bool handsOver;
        const char* product;
        double price;
    };
    // "0005" and "1" are all digits and become four digits with ".HK", while "HSIZ6" stays as it
    // is.
    const Case cases[] = {
        {"VQ:0005;B;12.34", true, "0005.HK", 12.34},
        {"AASTOCKS:1;;", true, "0001.HK", 0},
        {"VQ:HSIZ6;S;21000", true, "HSIZ6", 21000},
        {"aastocks:1;;", false, "", 0},
        {"Quote page", false, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        const auto handOver = ParseProductHandOver(c.title);
        // A mismatch ends the test here, before an empty result could be read.
        ASSERT_EQ(handOver.has_value(), c.handsOver);
        if (!handOver)
            continue;
        EXPECT_EQ(handOver->product, c.product);
        EXPECT_DOUBLE_EQ(handOver->price, c.price);
    }
}

TEST(WebBox, PagesNeedTheirLinkAndTheChartALoggedInUser)
{
    qm::testing::ResetWebLinks();
    UserRights.Clear();
    std::strcpy(LoginSession.userId, "USER1");
    EXPECT_EQ(WebLinkHome(kWebBoxPrice), "");
    OnWebCategory("https://price.broker.test/p.php?user=", kWebPricePage);
    // Both price links are in place before the right is granted, so the right alone decides which
    // one is used.
    OnWebCategory("https://price2.broker.test/p.php?user=", 18);
    OnWebCategory("https://chart.broker.test/c.php", kWebChartPage);
    EXPECT_TRUE(
        WebLinkHome(kWebBoxPrice).starts_with("https://price.broker.test/p.php?user=user1&lang_no=0&"))
        << WebLinkHome(kWebBoxPrice);
    SetRight(Right::SecondWebPricePage, true); // right byte 110 bit 2: the second web price page
    EXPECT_TRUE(WebLinkHome(kWebBoxPrice).starts_with("https://price2.broker.test/"));
    EXPECT_TRUE(WebChartHome("HSIZ6").starts_with("https://chart.broker.test/c.php?uname=user1&"));
    EXPECT_TRUE(WebChartHome("HSIZ6").ends_with("&product=hsiz6"));
    // An empty user id means nobody is logged in, and the chart address is empty although its link
    // is still set.
    LoginSession.userId[0] = '\0';
    EXPECT_EQ(WebChartHome(""), "");
    UserRights.Clear();
    qm::testing::ResetWebLinks();
}

} // namespace
