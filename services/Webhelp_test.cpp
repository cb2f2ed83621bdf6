/*
 * Checks the addresses, captions and kinds that the web help page builders return. The tests fill
 * the link table through OnWebCategory and set ProfileLinks, rights and the login user by hand,
 * then call a builder and compare parts of its address. The clock is fixed at 1700000000 and the
 * web query host answers a fixed system id, so times and ids in the addresses are known in
 * advance. All of this state lives for the process, so the fixture empties it both before and
 * after each test.
 */
#include "services/Webhelp.h"

#include "core/Cipherkeys.h"
#include "core/Clock.h"
#include "core/Commondata.h"
#include "core/Rights.h"
#include "services/Profile.h"
#include "services/Weblinks.h"
#include "session/Cryptoutils.h"
#include "session/Loginreq.h"
#include "session/Webquery.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

class SystemSession : public qm::TWebQueryHost {
  public:
    // Every query built while this host is installed carries this value, which the tests look for
    // as system_id=SYS1.
    std::string SystemId() override { return "SYS1"; }
};

class WebHelpPages : public testing::Test {
  protected:
    // Declared before session_, so it would be destroyed after it; TearDown therefore releases the
    // token while session_ still exists.
    qm::SeamToken webQueryToken_;
    void SetUp() override
    {
        qm::testing::ResetWebLinks();
        webQueryToken_ = qm::WebQueryHost.Install(session_);
        UserRights.Clear();
        ProfileLinks = {};
        // Deliberately different from the USER1 that tests pass as an argument, so an address
        // shows whether the builder took its user from the login session or from its caller.
        std::strcpy(LoginSession.userId, "LOGIN1");
    }
    void TearDown() override
    {
        qm::testing::ResetWebLinks();
        webQueryToken_.Release();
        UserRights.Clear();
        ProfileLinks = {};
        LoginSession.userId[0] = '\0';
    }
    static void ReportLinks()
    {
        OnWebCategory("https://web.broker.test/rpt", kWebReportBase); // the "/" is added
        OnWebCategory("single.php", 5);
        OnWebCategory("pos.php", 7);
        OnWebCategory("mc.php", 11);
        OnWebCategory("whatif.php", 12);
        OnWebCategory("cut.php", 13);
        OnWebCategory("trade.php", 14);
        OnWebCategory("all.php", 15);
        OnWebCategory("cust.php", 16);
        OnWebCategory("appr.php", 17);
        // Written straight into the table because OnWebCategory stores only categories 0 to 99,
        // and this entry is number 100.
        WebCategoryLinks[kOpenTradeReportLink] = "open.php";
    }

    qm::FakeClock clock_{1700000000};
    // Must follow clock_, since members are built in declaration order and this one is built from
    // it.
    qm::ScopedClock scopedClock_{clock_};
    SystemSession session_;
};

// The pages are built while the case array is initialised, so ReportLinks has to run first. The
// order_rpt.php and reallocate_trade.php pages come out under the base although ReportLinks gives
// no such names.
TEST_F(WebHelpPages, ReportsAreTheReportBaseWithThePageNameTheUsersQueryAndTheirArguments)
{
    ReportLinks();
    struct Case {
        TWebHelpPage page;
        // Reaches at least to the "?". For the single order log it also holds the account and
        // order number, which stand before the user's query there; the other pages put their
        // arguments after it.
        const char* start;
        const char* contains; // after the query
        const char* caption;
        int32_t kind;
    };
    const Case cases[] = {
        {PosDistPage("USER1", "AE7"), "https://web.broker.test/rpt/pos.php?", "user_id=USER1",
         "Portfolio Distribution - AE7", kWebHelpPageNone},
        {PosDistPage("USER1", ""), "https://web.broker.test/rpt/pos.php?", "user_id=USER1",
         "Portfolio Distribution", kWebHelpPageNone},
        {TradeReportPage("USER1"), "https://web.broker.test/rpt/trade.php?", "user_id=USER1",
         "Done Trade Report", kWebHelpPageNone},
        {MarginCallPage("USER1"), "https://web.broker.test/rpt/mc.php?", "user_id=USER1",
         "Margin Call Report - USER1", kWebHelpPageNone},
        {WhatIfCallPage("USER1"), "https://web.broker.test/rpt/whatif.php?", "user_id=USER1",
         "What If Margin Call Report - USER1", kWebHelpPageNone},
        {SingleOrderLogPage("USER1", "ACC1", 42),
         "https://web.broker.test/rpt/single.php?acc_no=ACC1&acc_order_no=42&", "user_id=USER1",
         "Order Log - ACC1:42", kWebHelpPageNone},
        {AllOrderLogPage("USER1", "ACC1"), "https://web.broker.test/rpt/all.php?",
         "user_id=USER1&acc_no=ACC1", "Order Log", kWebHelpPageNone},
        {ApprovalLogPage("USER1", 'C'), "https://web.broker.test/rpt/appr.php?", "user_id=USER1&req_type=C",
         "Approval Log", kWebHelpPageNone},
        {AccInfoPage("USER1", "ACC1"), "https://web.broker.test/rpt/cust.php?", "user_id=USER1&acc_no=ACC1",
         "Account Information - USER1", kWebHelpPickAccount},
        {OrderDistPage("USER1"), "https://web.broker.test/rpt/order_rpt.php?", "user_id=USER1",
         "Order Distribution - USER1", kWebHelpSwitchAccount},
        {OpenTradeReportHelpPage("ACC1", "", "HKD"), "https://web.broker.test/rpt/open.php?",
         "user_id=LOGIN1&acc_no=ACC1&ccy=HKD", "Previous Position Report - ACC1 - HKD", kWebHelpPageNone},
        {TradeConfirmReportPage("USER1", "ACC1", 9876543210LL, 7),
         "https://web.broker.test/rpt/reallocate_trade.php?",
         "user_id=USER1&acc_no=ACC1&trade_no=9876543210&order_no=7", "Trade Reallocation", kWebHelpPageNone},
    };
    // The middle of each address is not compared as a whole; only its start, its arguments and the
    // system id are. The trade number 9876543210 does not fit 32 bits, so its case also shows that
    // the full 64-bit value reaches the address.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        EXPECT_TRUE(c.page.address.starts_with(c.start)) << c.page.address;
        EXPECT_NE(c.page.address.find(c.contains), std::string::npos) << c.page.address;
        EXPECT_NE(c.page.address.find("system_id=SYS1"), std::string::npos) << c.page.address;
        EXPECT_EQ(c.page.caption, c.caption);
        EXPECT_EQ(c.page.kind, c.kind);
    }
}

// An empty text or a zero number drops the whole name=value pair, not just the value. The caption
// likewise loses its " - " parts when account and currency are empty.
TEST_F(WebHelpPages, OptionalArgumentsAreLeftOutWhenEmptyOrZero)
{
    ReportLinks();
    EXPECT_EQ(AllOrderLogPage("USER1", "").address.find("acc_no="), std::string::npos);
    const std::string trade = TradeConfirmReportPage("USER1", "", 0, 0).address;
    for (const char* name : {"acc_no=", "trade_no=", "order_no="})
        EXPECT_EQ(trade.find(name), std::string::npos) << name;
    EXPECT_EQ(OpenTradeReportHelpPage("", "", "").caption, "Previous Position Report");
}

// The fixture starts with no rights, so the first checks see the refused state. Without the alert
// rights the margin cut page still opens but ends at the user id; the broker and cash pages are
// not returned at all.
TEST_F(WebHelpPages, RightsDecideTheMarginCutLevelsAndTheBrokerAndCashPages)
{
    ReportLinks();
    EXPECT_TRUE(MarginCutPage("USER1", 1.5, 2.25).address.ends_with("user_id=USER1"));
    SetRight(Right::MarginAlert, true);
    SetRight(Right::LoanAlert, true);
    EXPECT_TRUE(MarginCutPage("USER1", 1.5, 2.25).address.ends_with("&cut_level=1.5&loan_cut_level=2.25"));

    EXPECT_FALSE(BrokerPage("USER1"));
    EXPECT_FALSE(CashChangePage("USER1", "ACC1", "HKD", true, false));
    SetRight(Right::BrokerPage, true);
    SetRight(Right::WebCashChange, true);
    // An ASSERT, because the next line dereferences the optional.
    ASSERT_TRUE(BrokerPage("USER1"));
    EXPECT_TRUE(BrokerPage("USER1")->address.starts_with("https://web.broker.test/rpt/broker.php?"));
    const auto cash = CashChangePage("USER1", "ACC1", "HKD", true, true);
    ASSERT_TRUE(cash);
    EXPECT_TRUE(cash->address.starts_with("https://web.broker.test/rpt/settlement.php?"));
    // True flags are written as 1, after the account and before the currency.
    EXPECT_TRUE(cash->address.ends_with("&acc_no=ACC1&withdrawal=1&unpresented=1&ccy=HKD")) << cash->address;
}

// A builder whose link is missing returns a page with an empty address rather than a partial one.
TEST_F(WebHelpPages, HelpPageEndsWithItsHelpIdAndNoLinkGivesNoAddress)
{
    EXPECT_EQ(HelpPage("help=00000000", "USER1").address, "");
    EXPECT_EQ(TradeReportPage("USER1").address, "");
    // This link already has a query, so further arguments are joined with "&" and no second "?"
    // appears.
    OnWebCategory("https://help.broker.test/vq.php?site=1", kWebHelpLink);
    const TWebHelpPage help = HelpPage("help=06010000", "USER1");
    EXPECT_TRUE(help.address.starts_with("https://help.broker.test/vq.php?site=1&lang=")) << help.address;
    EXPECT_TRUE(help.address.ends_with("&action=vqhelp&help=06010000")) << help.address;
    EXPECT_EQ(help.caption, "Help");
}

TEST_F(WebHelpPages, ProfilePagesUseTheirProfileBases)
{
    ReportLinks();
    // The report links are set but the jump base is not, and the jumper page needs the latter.
    EXPECT_EQ(AdminJumperPage("USER1", "ACC1").address, "");
    ProfileLinks.jumpBase = "https://jump.broker.test/j.php";
    ProfileLinks.eLearningPage = "https://learn.broker.test/e.php";
    ProfileLinks.opinionPage = "https://opinion.broker.test/o.php?x=1";

    const TWebHelpPage jumper = AdminJumperPage("USER1", "ACC1");
    EXPECT_TRUE(jumper.address.starts_with(
        "https://jump.broker.test/j.php?acc_no=ACC1&time=1700000000&jumpAction=doneTrade&"))
        << jumper.address;
    EXPECT_TRUE(jumper.sizeToMain);
    // No user is passed here, so the address carries LOGIN1 from the login session.
    const TWebHelpPage jump = JumpActionPage("My Page", "orderBook");
    EXPECT_EQ(jump.caption, "My Page");
    EXPECT_TRUE(jump.address.starts_with("https://jump.broker.test/j.php?langid=0&appid=3&")) << jump.address;
    EXPECT_NE(jump.address.find("&user_id=LOGIN1&sso_token="), std::string::npos) << jump.address;
    EXPECT_TRUE(jump.address.ends_with("&jumpAction=orderBook")) << jump.address;
    EXPECT_TRUE(jump.debugLabel.empty());
    // With the jump base the account page goes there.
    const TWebHelpPage info = AccInfoPage("USER1", "ACC1");
    EXPECT_TRUE(info.address.starts_with("https://jump.broker.test/j.php?")) << info.address;
    EXPECT_TRUE(info.address.ends_with("&acc_no=ACC1&jumpAction=accountInformation")) << info.address;

    // The theme number passed in comes back as app_theme=1.
    EXPECT_TRUE(OnlineTeachingPage("USER1", 1)
                    .address.starts_with("https://learn.broker.test/e.php?app_theme=1&help=0&"));
    // The opinion link is returned unchanged, with no user query added.
    EXPECT_EQ(CustomerOpinionPage().address, "https://opinion.broker.test/o.php?x=1");
}

TEST_F(WebHelpPages, OnlineQueryCarriesTheTimeAndTheKeyOfTheLoggedInUser)
{
    // WebOnlineQueryPage takes only an account; the user comes from the login session and the time
    // from the clock. Both must equal the arguments given to MakeOnlineQueryKey for the two keys
    // to match.
    std::strcpy(LoginSession.userId, "USER1");
    EXPECT_EQ(MakeOnlineQueryKey("USER1", 1700000000), "459A05A3AB3E33877E9850B4BE581A97");
    OnWebCategory("https://query.broker.test/q.php", 19);
    const TWebHelpPage page = WebOnlineQueryPage("ACC1");
    EXPECT_TRUE(page.address.ends_with("&user_id=USER1&time=1700000000&key=459A05A3AB3E33877E9850B4BE581A97"
                                       "&acc_no=ACC1"))
        << page.address;
}

// Each byte is XORed with all key characters, which equals one XOR with their folded value. With
// 0x14, "012" (0x30 0x31 0x32) becomes 0x24 0x25 0x26, which is "JCUm" in Base64; with 0x0F it
// becomes 0x3F 0x3E 0x3D, or "Pz49".
TEST_F(WebHelpPages, MarginDistributionParameterIsTheScrambledQueryInBase64)
{
    struct Case {
        const char* key;
        // The cases with hex escapes split their literal before "ab", because a and b are hex
        // digits and would otherwise be read as part of the escape.
        std::string query;
        const char* param;
    };
    // The key folds to 0x14 and to 0x0F: a byte of that value scrambles to
    // zero and is encoded all the same.
    const Case cases[] = {
        {"qmmargindt2026", "0123456789", "JCUmJyAhIiMsLQ=="},
        {"qmmargindt2026", "user_id=U1&acc_no=ACC1&time=1700000000",
         "YWdxZkt9cClBJTJ1d3dLenspVVdXJTJgfXlxKSUjJCQkJCQkJCQ="},
        {"qmmargindt2026",
         "\x14\x14"
         "ab",
         "AAB1dg=="},
        {"abcdefghij1234", "0123456789", "Pz49PDs6OTg3Ng=="},
        {"abcdefghij1234",
         "\x0f\x0f"
         "ab",
         "AABubQ=="},
        {"abcdefghij1234", "", ""},
    };
    // The keys are shared by the process, so they are saved here and put back after the loop. Each
    // case starts from this copy and changes only the margin distribution key.
    const qm::CipherKeys saved = qm::GetCipherKeys();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        qm::CipherKeys keys = saved;
        keys.margin_dist_key = c.key;
        qm::SetCipherKeys(keys);
        EXPECT_EQ(ScrambleParam(c.query), c.param);
    }
    qm::SetCipherKeys(saved);
}

TEST_F(WebHelpPages, MarginDistributionCarriesTheUsersQueryTheAccountAndTheTime)
{
    // Unlike the trade report, this builder returns no page at all when the base is missing.
    EXPECT_FALSE(MarginDistPage("USER1", "ACC1")) << "no page without the report base";
    OnWebCategory("https://web.broker.test/rpt/", kWebReportBase);
    const auto page = MarginDistPage("USER1", "ACC1");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->caption, "Account Margin Distribution");
    EXPECT_TRUE(page->sizeToMain);
    const std::string head = "https://web.broker.test/rpt/acc_margin_dist.php?param=";
    ASSERT_TRUE(page->address.starts_with(head)) << page->address;
    // The query is readable only after undoing the scrambling, so the test takes everything behind
    // "param=" and decodes it.
    const std::string param = page->address.substr(head.size());
    std::string query = VQCryptoUtils::Base64Decode(param.data(), param.size());
    // XOR is its own inverse and its order does not matter, so applying every key character once
    // more restores the plain query.
    for (char& byte : query)
        for (const char key : qm::GetCipherKeys().margin_dist_key)
            byte = static_cast<char>(byte ^ key);
    EXPECT_TRUE(query.starts_with("lang=")) << query;
    EXPECT_NE(query.find("&system_id=SYS1&"), std::string::npos) << query;
    EXPECT_TRUE(query.ends_with("&user_id=USER1&acc_no=ACC1&time=1700000000")) << query;
}

TEST_F(WebHelpPages, LogoAndCustomerServiceAddressesNeedTheirLinks)
{
    EXPECT_EQ(AccountLogoAddress("USER1"), "");
    EXPECT_EQ(CustomerServiceAddress("", "USER1", "ACC1"), "");

    // Category 3 is still empty here, so the profile's logo page alone is enough to give an
    // address.
    ProfileLinks.logoPage = "https://logo.broker.test/l.php";
    const std::string logo = AccountLogoAddress("USER1");
    EXPECT_TRUE(logo.starts_with("https://logo.broker.test/l.php?lang=")) << logo;
    EXPECT_TRUE(logo.ends_with("&ae_id=&user_id=USER1&app_theme=0")) << logo;

    // The base is an argument here, not a table entry. The account "A&1" must be escaped to A%261,
    // or its "&" would end the acc_no value.
    const std::string service = CustomerServiceAddress("https://portal.broker.test/cs.php", "USER1", "A&1");
    EXPECT_TRUE(service.starts_with(
        "https://portal.broker.test/cs.php?time=1700000000&acc_no=A%261&langid=0&appid=3&lang="))
        << service;
    EXPECT_TRUE(service.ends_with("&user_id=USER1")) << service;
}

// With no instrument and a product that is not known there is nothing to show, so no page is
// returned. An instrument is enough even when the product is empty.
TEST_F(WebHelpPages, ProductInformationNeedsAnInstrumentOrAKnownProduct)
{
    OnWebCategory("https://info.broker.test/p.php", kWebProductInfoPage);
    EXPECT_FALSE(ProductInfoPage("", "", "UNKNOWN"));
    const auto instrument = ProductInfoPage("HKEX", "HSI", "");
    ASSERT_TRUE(instrument);
    EXPECT_EQ(instrument->caption, "Product Information - HSI");
    EXPECT_TRUE(instrument->address.ends_with("&market_code=HKEX&instmnt_code=HSI")) << instrument->address;
}

// Shows both exceptions: the faq.php page, and an address that carries is_login=0. The report page
// closes.
TEST_F(WebHelpPages, OnlyPagesThatNeedALoginCloseOnLogout)
{
    EXPECT_TRUE(WebHelpClosesOnLogout("https://h/report.php?x=1"));
    EXPECT_FALSE(WebHelpClosesOnLogout("https://h/faq.php"));
    EXPECT_FALSE(WebHelpClosesOnLogout("https://h/help.php?is_login=0"));
}

} // namespace
