/*
 * Checks the navigation rules through a table of addresses, each judged against one sample policy,
 * then the empty policy and the form of an origin. The code under test works on text only, so no
 * browser, network or page file is needed.
 */
#include "platform/web/Navpolicy.h"

#include <gtest/gtest.h>

using namespace qm::web;

namespace {

TNavPolicy BrokerPolicy()
{
    TNavPolicy policy;
    // One entry without a port and one with: the first stands for 443 only, the second for 8443
    // only, which is why the table's 9443 row is refused.
    policy.httpsHosts = {"web.broker.test", "127.0.0.1:8443"};
    policy.httpHosts = {"plain.broker.test:8080"};
    policy.ownFiles = {"/opt/quelmont/web_enter_order.html"};
    // No closing slash, so the row with the sibling folder "QuelmontX" shows that the code adds
    // the separator itself.
    policy.reportFolder = "/home/u/.local/share/Quelmont";
    return policy;
}

// One row of the table: the address, whether the user clicked to get there, and the decision due.
struct NavCase {
    const char* url;
    bool followedLink;
    TNavDecision expected;
};

TEST(Navpolicy, DecidesEachAddress)
{
    const NavCase cases[] = {
        {"https://web.broker.test/report.php?user=A", false, TNavDecision::Allow},
        {"https://WEB.Broker.test:443/x", false, TNavDecision::Allow},
        {"https://127.0.0.1:8443/help", false, TNavDecision::Allow},
        {"https://127.0.0.1:9443/help", false, TNavDecision::Refuse},
        // A broker host over plain http is not the broker's verified page.
        {"http://web.broker.test/report.php", false, TNavDecision::Refuse},
        {"http://plain.broker.test:8080/page", false, TNavDecision::Allow},
        {"http://plain.broker.test/page", false, TNavDecision::Refuse},
        // Elsewhere: a followed link goes to the desktop's browser, a page
        // moving itself there goes nowhere.
        {"https://news.example.org/", true, TNavDecision::OpenExternal},
        {"https://news.example.org/", false, TNavDecision::Refuse},
        {"https://web.broker.test@evil.example/", true, TNavDecision::Refuse},
        {"file:///opt/quelmont/web_enter_order.html", false, TNavDecision::Allow},
        {"file://localhost/opt/quelmont/web_enter_order.html", false, TNavDecision::Allow},
        {"file:///opt/quelmont/web_enter_order.html?lang=1", false, TNavDecision::Allow},
        {"file:///opt/quelmont/other.html", false, TNavDecision::Refuse},
        {"file:///home/u/.local/share/Quelmont/reports/pos.html", false, TNavDecision::Allow},
        {"file:///home/u/.local/share/Quelmont/VQLogin.ini", false, TNavDecision::Refuse},
        {"file:///home/u/.local/share/Quelmont/../../.ssh/id.html", false, TNavDecision::Refuse},
        {"file:///home/u/.local/share/Quelmont/%2e%2e/x.html", false, TNavDecision::Refuse},
        {"file:///home/u/.local/share/QuelmontX/a.html", false, TNavDecision::Refuse},
        {"file://otherhost/opt/quelmont/web_enter_order.html", false, TNavDecision::Refuse},
        {"file:///etc/passwd", true, TNavDecision::Refuse},
        {"javascript:alert(1)", true, TNavDecision::Refuse},
        {"data:text/html,<b>x</b>", false, TNavDecision::Refuse},
        {"ftp://web.broker.test/x", true, TNavDecision::Refuse},
        {"about:blank", false, TNavDecision::Allow},
        {"", false, TNavDecision::Refuse},
    };
    const TNavPolicy policy = BrokerPolicy();
    // EXPECT with the address in its message lets the remaining rows run after a failure and names
    // the row that failed.
    for (const NavCase& c : cases)
        EXPECT_EQ(DecideNavigation(policy, c.url, c.followedLink), c.expected) << c.url;
}

TEST(Navpolicy, EmptyPolicyRefusesEveryPage)
{
    EXPECT_EQ(DecideNavigation({}, "https://web.broker.test/", false), TNavDecision::Refuse);
    // An unset report folder must not act as the root folder, under which this page would be
    // allowed.
    EXPECT_EQ(DecideNavigation({}, "file:///x.html", false), TNavDecision::Refuse);
}

TEST(Navpolicy, OriginHasItsPort)
{
    // The host is lower-cased, the https port 443 is added, and path and query are dropped.
    EXPECT_EQ(WebOrigin("https://Web.Broker.test/x?y"), "web.broker.test:443");
    EXPECT_EQ(WebOrigin("http://h:81"), "h:81");
    EXPECT_EQ(WebOrigin("file:///x"), "");
}

} // namespace
