/*
 * Feeds pairs of title and page address to the insert check against one fixed help address and
 * compares the text it hands back. The rows vary one thing at a time: the command word, the text,
 * then the scheme, host, port and user part of the page.
 */
#include "strategy/Scripterhelp.h"

#include <gtest/gtest.h>

namespace {

TEST(ScripterHelpPage, InsertsOnlyFromThePagesOfTheHelpOrigin)
{
    const std::string help = "https://help.broker.test/scripter.php?lang=0";
    struct Case {
        const char* title;
        const char* page;
        std::optional<std::string> inserted;
    };
    // 150 characters exceed the limit of 99, so the last row shows the cut.
    const std::string longText(150, 'x');
    // A named string, since the table keeps only its c_str() pointer.
    const std::string longTitle = "SCRIPTERPAGE:" + longText;
    const Case cases[] = {
        {"SCRIPTERPAGE:OpenLong 0, 1", "https://help.broker.test/fn.php?id=3", "OpenLong 0, 1"},
        {"SCRIPTERPAGE:a:b", "https://HELP.broker.test:443/x", "a:b"},
        {"SCRIPTERPAGE:", "https://help.broker.test/fn.php", std::nullopt},
        {"Functions", "https://help.broker.test/fn.php", std::nullopt},
        {"scripterpage:x", "https://help.broker.test/fn.php", std::nullopt},
        {"SCRIPTERPAGE:x", "https://evil.test/help.broker.test/", std::nullopt},
        {"SCRIPTERPAGE:x", "http://help.broker.test/fn.php", std::nullopt},
        {"SCRIPTERPAGE:x", "https://help.broker.test:8443/fn.php", std::nullopt},
        {"SCRIPTERPAGE:x", "https://help.broker.test@evil.test/", std::nullopt},
        {"SCRIPTERPAGE:x", "about:blank", std::nullopt},
        {longTitle.c_str(), "https://help.broker.test/", longText.substr(0, 99)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ScripterPageInsert(c.title, c.page, help), c.inserted) << c.title << " from " << c.page;
    EXPECT_EQ(ScripterPageInsert("SCRIPTERPAGE:x", "https://help.broker.test/", ""), std::nullopt)
        << "no help address, no insert";
}

} // namespace
