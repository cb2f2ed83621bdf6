/*
 * Checks that ParseSimData and LoadSimData turn the simulator's data text into a SimData, or name
 * what is wrong with it. Both calls return an empty string on success and the error text
 * otherwise, so each test compares that string first or alone. One test reads a sample and looks
 * at the parsed fields, the next runs a table of faulty inputs, and the last loads the demo file
 * and checks one user's rights.
 */
#include "sim/Simdata.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace qm::sim {
namespace {

// Ids are written in mixed case (demo1, a1 beside A1), so the checks on this text also cover
// upper-casing and lookups that ignore case. The user names account a1 before its section appears,
// which must be allowed.
constexpr const char* kSample = R"(
# a comment
[server]
system_id = SYS1
trade_port = 0        # ephemeral
business_date = 20260105
[weblinks]
1 = https://chart.test/page
[addresses]
83 = 127.0.0.1:9083, 127.0.0.2:9084
[user demo1]
password = pw1
rights = 0x18600000, 0, 4
accounts = a1
open_account = a1
system = SYS1, demo1, Main, Main TC, Main SC
system = SYS2, D2, Second
[user MOVED]
login = redirect 10.0.0.9:7000
[user NO]
login = refuse -11460008 Go away now
[user LATE]
login = time_skew -86401
[account A1]
name = Account One
currency = USD
orders = 7
order = HSIZ6 S 1 20100
trade = HSIZ6 B 2 20050 10:05
[product HSIZ6]
decimals = 2
)";

TEST(SimDataTest, ReadsEverySection)
{
    SimData data;
    ASSERT_EQ(ParseSimData(kSample, data), "");
    EXPECT_EQ(data.systemId, "SYS1");
    EXPECT_EQ(data.businessDate, 20260105);
    EXPECT_EQ(data.webLinks, (std::map<int32_t, std::string>{{1, "https://chart.test/page"}}));
    // operator[] would add an empty list for a missing code, so the size is asserted before
    // element 1 is read.
    ASSERT_EQ(data.addresses[83].size(), 2u);
    EXPECT_EQ(data.addresses[83][1].host, "127.0.0.2");
    EXPECT_EQ(data.addresses[83][1].port, 9084);

    const SimUser* user = data.FindUser("Demo1");
    ASSERT_NE(user, nullptr);
    EXPECT_EQ(user->password, "pw1");
    EXPECT_EQ(user->rights, (std::vector<uint32_t>{0x18600000, 0, 4}));
    EXPECT_EQ(user->openAccount, "A1");
    EXPECT_EQ(user->login, SimLoginPath::Accept);
    ASSERT_EQ(user->systems.size(), 2u);
    EXPECT_EQ(user->systems[0].userId, "DEMO1");
    EXPECT_EQ(user->systems[0].names[2], "Main SC");
    EXPECT_EQ(user->systems[1].systemId, "SYS2");
    EXPECT_EQ(user->systems[1].names[1], "Second") << "a missing name is the English one";

    EXPECT_EQ(data.FindUser("MOVED")->login, SimLoginPath::Redirect);
    EXPECT_EQ(data.FindUser("MOVED")->redirect.port, 7000);
    EXPECT_EQ(data.FindUser("NO")->refuseCode, -11460008);
    EXPECT_EQ(data.FindUser("NO")->refuseText, "Go away now");
    EXPECT_EQ(data.FindUser("LATE")->timeSkew, -86401);
    EXPECT_EQ(data.FindAccount("a1")->orderCapacity, 7);
    // The order and trade lines share this list in file order, while "orders = 7" only sets the
    // capacity.
    const std::vector<SimSeedOrder>& orders = data.FindAccount("a1")->orders;
    ASSERT_EQ(orders.size(), 2u);
    EXPECT_EQ(orders[0].doneAt, -1) << "working";
    EXPECT_EQ(orders[1].side, 'B');
    EXPECT_EQ(orders[1].qty, 2);
    EXPECT_EQ(orders[1].price, 20050);
    // A trade's time is kept as seconds since midnight: 10:05 gives 36300.
    EXPECT_EQ(orders[1].doneAt, 10 * 3600 + 5 * 60);
    EXPECT_EQ(data.products["HSIZ6"].decimals, 2);
}

TEST(SimDataTest, NamesTheLineOfTheFirstFault)
{
    struct Case {
        std::string text;
        const char* error;
    };
    // Lines count from 1. The unknown account has no line number because accounts may follow the
    // users that name them, so it can only be checked once the text is read. Several rows sit just
    // past a limit: port 70000 aside, nine rights words against 8, 256 link characters against
    // 255, 41 name bytes against 40, and 24:00.
    const Case cases[] = {
        {"name = x", "line 1: value outside a section"},
        {"[server]\ntrade_port = 70000", "line 2: trade_port must be 0-65535"},
        {"[user A]\nlogin = fly", "line 2: bad login path 'fly'"},
        {"[user A]\nlogin = refuse 0", "line 2: bad login path 'refuse 0'"},
        {"[user A]\nlogin = redirect host:0", "line 2: bad login path 'redirect host:0'"},
        {"[addresses]\n83 = 127.0.0.1", "line 2: bad address '127.0.0.1' (host:port, port 1-65535)"},
        {"[user A]\n[user a]", "line 2: user A given twice"},
        {"[user A]\nrights = 1,2,3,4,5,6,7,8,9", "line 2: at most 8 rights words"},
        {"[user A]\naccounts = X", "user A names unknown account X"},
        {"[server]\nbusiness_date = 260105", "line 2: business_date must be yyyymmdd"},
        {"[account A]\ntrade = P B 1 100", "line 2: a trade is PRODUCT B|S QTY PRICE HH:MM[:SS]"},
        {"[account A]\ntrade = P B 1 100 24:00", "line 2: a trade is PRODUCT B|S QTY PRICE HH:MM[:SS]"},
        {"[weblinks]\n1000 = x", "line 2: a web category of 0-999 is expected"},
        {"[weblinks]\n1 = " + std::string(256, 'x'), "line 2: a web link has at most 255 characters"},
        {"[wizard W]", "line 1: unknown section 'wizard'"},
        {"[user]", "line 1: a name of 1-16 characters is required"},
        {"[user A]\nsystem = S1, A", "line 2: system needs an id, a user id and one to three names"},
        {"[user A]\nsystem = S1, A, x;y", "line 2: a system item may not hold ';' or '\"'"},
        {"[user A]\nsystem = S1, A, " + std::string(41, 'n'), "line 2: a system name has at most 40 bytes"},
        {"[user A]\nsystem = S12345678901234567, A, N",
         "line 2: a system id and its user id have at most 16 characters"},
    };
    // Each row gets a fresh SimData, so a user or account left by one row can't cause a duplicate
    // in the next.
    for (const Case& c : cases) {
        SimData data;
        EXPECT_EQ(ParseSimData(c.text, data), c.error) << c.text;
    }
}

TEST(SimDataTest, DemoFileLoads)
{
    SimData data;
    EXPECT_EQ(LoadSimData(QM_SIM_DEMO_DATA, data), "");
    const SimUser* demo = data.FindUser("DEMO1");
    ASSERT_NE(demo, nullptr);
    // The demo shows its windows by the user's rights: DDE prices (bit 83),
    // Quick Enter Order (38), Click To Trade (72), the Advance Order ticket
    // (204) with its pages and boxes (1, 36, 118, 122, 130, 137).
    ASSERT_GE(demo->rights.size(), 7u);
    // Bit n is bit n % 32 of word n / 32. The highest here, 204, is bit 12 of word 6, which is why
    // at least seven words are asserted first.
    for (const int bit : {83, 38, 72, 204, 1, 36, 118, 122, 87, 44, 130, 137})
        EXPECT_NE(demo->rights[size_t(bit / 32)] & (1u << (bit % 32)), 0u) << bit;
}

} // namespace
} // namespace qm::sim
