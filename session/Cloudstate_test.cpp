/*
 * Pins the exact output of the cloud text helpers, the user id and host list builders, and the
 * done-trade reader. The text tests are plain calls on literals. The host list test goes through a
 * profile file in the fixture's folder and the globals TradeHosts and LoginSettings, which it
 * clears afterwards. The done-trade test swaps in a hook that captures the records, so it sees
 * both whether the hook was called and with what.
 */
#include "session/Cloudstate.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/ini/Inifile.h"
#include "session/Clouddownload.h"
#include "session/Cloudprofile.h"
#include "session/Loginreq.h"
#include "session/Loginsettings.h"
#include "session/Sessiontestfixture.h"

namespace {

TEST(CloudStateTest, CloudBasesAreAlwaysHttps)
{
    struct Case {
        const char* link;
        bool slash;
        const char* base;
    };
    const Case cases[] = {
        {"http://profile1.test", true, "https://profile1.test/"},
        {"HTTP://profile1.test/", true, "https://profile1.test/"},
        {"https://profile1.test/", true, "https://profile1.test/"},
        {"profile1.test", false, "https://profile1.test"},
        {"https://p.test/http/x", false, "https://p.test/http/x"}, // only the scheme changes
    };
    for (const Case& c : cases)
        EXPECT_EQ(qm::CloudHttpsBase(c.link, c.slash), c.base) << c.link;
}

TEST(CloudStateTest, OutsideTextsCannotNameAPathOrAddALine)
{
    EXPECT_EQ(qm::SafeSystemId("SYS-1_a"), "SYS-1_a");
    // Each of the six leading dots and slashes becomes its own "_"; runs are not collapsed, so the
    // length stays the same.
    EXPECT_EQ(qm::SafeSystemId("../../etc/x"), "______etc_x");
    EXPECT_EQ(qm::SafeSystemId("A\\B C"), "A_B_C");
    EXPECT_EQ(qm::SafeSystemId(std::string(300, 'a')).size(), 100u);
    EXPECT_EQ(qm::CleanProfileValue("https://h/\r\nCLOUD1=https://evil"), "https://h/");
    // The explicit length 3 puts the NUL inside the string; without it the literal would end at
    // "a".
    EXPECT_EQ(qm::CleanProfileValue(std::string("a\0b", 3)), "a");
}

TEST(CloudStateTest, UserIdListKeepsTheTenLatestIds)
{
    EXPECT_EQ(AddToUserIdList("", "U1"), "U1");
    EXPECT_EQ(AddToUserIdList("U1;U2", "U2"), "U1;U2");
    EXPECT_EQ(AddToUserIdList("U1;U2", "U3"), "U1;U2;U3");
    // Ten ids are the limit, so adding UA pushes out U0 at the front.
    const std::string ten = "U0;U1;U2;U3;U4;U5;U6;U7;U8;U9";
    EXPECT_EQ(AddToUserIdList(ten, "UA"), "U1;U2;U3;U4;U5;U6;U7;U8;U9;UA");
}

TEST(CloudStateTest, EspHostListTakesTheHostQuotedOnce)
{
    EXPECT_EQ(AddToEspHostList("", "h1"), "[\"h1\" ]");
    EXPECT_EQ(AddToEspHostList("[\"h1\" ]", "h2"), "[\"h1\" ,\"h2\"]");
    EXPECT_EQ(AddToEspHostList("[\"h1\"]", "h1"), "[\"h1\"]");
}

class EspHostListTest : public qm::testing::FolderAndBoxesTest {
  protected:
    // The default port follows the login settings, which a test before may
    // have left with port 80 or a tunnel.
    void SetUp() override
    {
        FolderAndBoxesTest::SetUp();
        LoginSettings = TLoginSettings();
    }
    void TearDown() override
    {
        // TradeHosts.list points at a vector local to the test body, so the pointer must not
        // outlive it.
        TradeHosts = {};
        LoginSettings = TLoginSettings();
        FolderAndBoxesTest::TearDown();
    }
};

// The login went to `trade`; the section's extra hosts then name it as the
// next login must reach it, unless the section's own hosts have it.
TEST_F(EspHostListTest, TheTradeHostKeepsItsPortAndIsAddedOnlyWhenNotListed)
{
    // In the last row the address matches but the port differs, and that counts as another host.
    const struct {
        const char* trade;
        const char* hostList;
        const char* extra;
    } cases[] = {
        {"127.0.0.1:18100", "", "[\"127.0.0.1:18100\" ]"},
        {"127.0.0.1:8080", "", "[\"127.0.0.1\" ]"}, // the default port needs no mention
        {"127.0.0.1:18100", "[\"127.0.0.1:18100\"]", ""},
        {"127.0.0.1:18100", "[\"127.0.0.1:9\"]", "[\"127.0.0.1:18100\" ]"},
    };
    LoginSettings.loginProfileIni = folder_ + "VQLogin.ini";
    for (const auto& c : cases) {
        // The third row expects no extra host, so nothing from the round before may remain in the
        // section.
        Write("VQLogin.ini", std::string("[S]\nHostList=") + c.hostList + "\n");
        TServerHostList hosts(1);
        ParseLoginHost(c.trade, hosts[0]);
        TradeHosts.list = &hosts;
        ASSERT_EQ(UpdateEspeciallyHostList("S"), 0) << c.trade;
        EXPECT_EQ(TIniFile(LoginProfileFile()).ReadString("S", "EspHostList", ""), c.extra)
            << c.trade << " " << c.hostList;
    }
}

// The done-trade answer replaces the report's records only when it holds a
// list; records the list cannot key are left out, mistyped fields read as 0.
TEST(CloudStateTest, DoneTradeAnswersReplaceTheReportOnlyWithAList)
{
    // An empty optional means the hook was not called, an empty vector that it was called with no
    // records; this tells the -1 rows from the 0 row.
    std::optional<std::vector<TDoneTradeRecord>> taken;
    auto previous = std::exchange(
        CloudHooks.doneTrades, [&taken](const std::vector<TDoneTradeRecord>& records) { taken = records; });
    struct Case {
        const char* answer;
        int records; // -1: the report keeps what it has
    };
    // Of the four entries in the last answer only the one with recNo 7 counts: the others are a
    // bare number, an object without recNo and one whose recNo is no number.
    const Case cases[] = {
        {"{\"result_code\":0,\"data\":{\"recordData\":[", -1},
        {R"({"result_code":3,"result_msg":"busy","data":{"recordData":[]}})", -1},
        {R"({"data":{"recordData":[]}})", -1},
        {R"({"result_code":0})", -1},
        {R"({"result_code":0,"data":{"recordData":"none"}})", -1},
        {R"({"result_code":0,"data":{"recordData":[]}})", 0},
        {R"({"result_code":0,"data":{"recordData":[1,{"accNo":"A1"},{"recNo":"x"},)"
         R"({"recNo":7,"accNo":"A\"1","tradeQty":"12","status":"bad"}]}})",
         1},
    };
    for (const Case& c : cases) {
        taken.reset();
        AnalyzeDoneTrade(c.answer);
        EXPECT_EQ(taken ? static_cast<int>(taken->size()) : -1, c.records) << c.answer;
    }
    // Looks at what the last row left behind, so the row with one record must stay last.
    ASSERT_TRUE(taken && taken->size() == 1);
    const TDoneTradeRecord& r = taken->front();
    EXPECT_EQ(r.recNo, 7);
    EXPECT_STREQ(r.accNo, "A\"1");
    EXPECT_EQ(r.tradeQty, 12);
    EXPECT_EQ(r.status, 0);
    CloudHooks.doneTrades = std::move(previous);
}

} // namespace
