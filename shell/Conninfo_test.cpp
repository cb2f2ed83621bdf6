/*
 * Checks the rows that each mix of rights gives and the texts of a link that was never opened. The
 * rights are global, so they are cleared before each case and after each test of the fixture.
 */
#include "shell/Conninfo.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Commondata.h"
#include "core/Kvtsockcli.h"
#include "core/Langtext.h"
#include "core/Rights.h"
#include "core/Textids.h"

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
        std::vector<TextId> names;
    };
    // The two rights in all four combinations; the second case shows that the blotter right does
    // nothing without the administrator right.
    const std::vector<Case> cases = {
        {"client",
         false,
         false,
         {txt::TransactionLink, txt::PriceLink, txt::LongDepthLink, txt::InformationLink}},
        {"client with the blotter right",
         false,
         true,
         {txt::TransactionLink, txt::PriceLink, txt::LongDepthLink, txt::InformationLink}},
        {"administrator",
         true,
         false,
         {txt::TransactionLink, txt::PriceLink, txt::LongDepthLink, txt::InformationLink,
          txt::MarginCheckLink}},
        {"administrator with the blotter right",
         true,
         true,
         {txt::TransactionLink, txt::PriceLink, txt::LongDepthLink, txt::InformationLink,
          txt::MarginCheckLink, txt::TradeBlotterLink}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UserRights.Clear();
        if (c.admin)
            SetRight(Right::Administrator, true);
        if (c.blotter)
            SetRight(Right::TradeBlotter, true);
        std::vector<TextId> names;
        for (const TConLinkRow& row : ConStatusRows())
            names.push_back(row.nameText);
        // Compares whole lists, so the order of the rows counts as well as their presence.
        EXPECT_EQ(names, c.names);
    }
}

TEST(ConInfoTest, AClosedTlsLinkShowsItsAddressAndThatTlsIsOn)
{
    KvtSockCli link(true);
    // Login state 5 is passed on purpose: a socket that is not connected must ignore it.
    EXPECT_EQ(ConStatusText(link, 5), GetLangText(txt::Disconnected));
    const std::vector<std::string> lines = ConInfoLines("Price Link", link);
    const std::string down = GetLangText(txt::ConnectionDisconnected);
    // Without a connection the address and port read as zeros. The SSL line still comes, since it
    // depends on the link's TLS setting, not on a handshake.
    EXPECT_EQ(lines, (std::vector<std::string>{"Price Link: " + down, "IP Address: 0.0.0.0:0 (" + down + ")",
                                               "SSL: Enabled"}));
}

} // namespace
