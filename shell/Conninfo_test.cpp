#include "shell/Conninfo.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Commondata.h"
#include "core/Kvtsockcli.h"
#include "core/Langtext.h"
#include "core/Rights.h"

namespace {

class ConStatusRowsTest : public ::testing::Test {
  protected:
    void TearDown() override { UserRights.Clear(); }
};

TEST_F(ConStatusRowsTest, AdministratorsSeeTheMarginAndBlotterLinks)
{
    struct Case {
        const char* name;
        bool admin;
        bool blotter;
        std::vector<int32_t> names;
    };
    const std::vector<Case> cases = {
        {"client", false, false, {1317, 1318, 1319, 1320}},
        {"client with the blotter right", false, true, {1317, 1318, 1319, 1320}},
        {"administrator", true, false, {1317, 1318, 1319, 1320, 1321}},
        {"administrator with the blotter right", true, true, {1317, 1318, 1319, 1320, 1321, 1322}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UserRights.Clear();
        if (c.admin)
            SetRight(Right::Administrator, true);
        if (c.blotter)
            SetRight(Right::TradeBlotter, true);
        std::vector<int32_t> names;
        for (const TConLinkRow& row : ConStatusRows())
            names.push_back(row.nameText);
        EXPECT_EQ(names, c.names);
    }
}

TEST(ConInfoTest, AClosedTlsLinkShowsItsAddressAndThatTlsIsOn)
{
    KvtSockCli link(true);
    EXPECT_EQ(ConStatusText(link, 5), GetLangText(1326));
    const std::vector<std::string> lines = ConInfoLines("Price Link", link);
    const std::string down = GetLangText(1337);
    EXPECT_EQ(lines, (std::vector<std::string>{"Price Link: " + down, "IP Address: 0.0.0.0:0 (" + down + ")",
                                               "SSL: Enabled"}));
}

} // namespace
