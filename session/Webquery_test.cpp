/*
 * Checks the query, the web key and the market page address against digests worked out outside the
 * program. For that the inputs are pinned: the salts, the clock at 1700000000, and a session host
 * that varies only in the stored password and the administrator flag. The salts, the host and the
 * session password are program-wide, so SetUp puts them in place and TearDown undoes it. Query
 * wraps BuildWebQuery for the query cases.
 */
#include "session/Webquery.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/Cipherkeys.h"
#include "core/Clock.h"
#include "session/Loginreq.h"
#include "session/Pswcipher.h"

// Expected digests were computed with the openssl command line:
//   printf USER01SALTKPASS1234 | openssl dgst -md5          -> FA7D2909...
//   printf FA7D2909705330E79CCA9DADD74F8F741700000000 | openssl dgst -md5
//   printf SALTHSYS1AE010 | openssl dgst -md5
namespace {

constexpr char kWebQueryKey[] = "297833BB2774920A453230B3956A5A84";
constexpr char kUserHash[] = "04333FA2AECC3FDDF81798A0CD08AACC";
// By the same rule as the user hash, but without the AE id and with 1 at the end, the input is
// SALTHSYS11.
constexpr char kAdminHash[] = "023B9940547700D64D504AE78B05600B";

// A logged-in session of system SYS1.
class SessionValues : public qm::TWebQueryHost {
  public:
    int Language() override { return 1; }
    double Version() override { return 8.0; }
    double Release() override { return 8.8; }
    double BuildNumber() override { return 6.0; }
    std::string SystemId() override { return "SYS1"; }
    int32_t SsoTime() override { return 1699990000; }
    time_t BusinessDate() override { return 1705276800; } // 2024-01-15 08:00 HKT
    int ApplicationId() override { return 3; }
    bool IsAdministrator() override { return admin; }
    std::string AeId() override { return "AE01"; }
    std::string UserId() override { return "USER01"; }
    std::string StoredPassword() override { return storedPassword; }

    std::string storedPassword;
    bool admin = false;
};

class WebQueryTest : public ::testing::Test {
  protected:
    qm::SeamToken webQueryToken_;
    void SetUp() override
    {
        qm::CipherKeys keys = qm::DefaultCipherKeys();
        keys.web_key_salt = "SALTK";
        keys.web_hash_salt = "SALTH";
        qm::SetCipherKeys(keys);
        char stored[100];
        // Stored in lower case, so the expected key, made from PASS1234, only comes out when
        // MakeWebKey upper-cases the password.
        ASSERT_GT(EncryptPassword("pass1234", stored, sizeof stored), 0);
        session_.storedPassword = stored;
        webQueryToken_ = qm::WebQueryHost.Install(session_);
        LoginSession.sessionPassword = "NJsyV0DkM1yBmKn27970yH==";
    }
    void TearDown() override
    {
        webQueryToken_.Release();
        LoginSession.sessionPassword.clear();
        qm::SetCipherKeys(qm::DefaultCipherKeys());
    }
    // `bare` is passed on as without_separator. The query is returned as a copy, since its buffer
    // lives only for this call; `full` stays null when a case does not look at the whole address.
    std::string Query(const char* url, const char* user, bool ae, bool key, bool hash, bool bare,
                      std::string* full = nullptr)
    {
        char full_url[kWebQuerySize];
        char query[kWebQuerySize];
        BuildWebQuery(url, full_url, query, user, ae, key, hash, bare);
        if (full)
            *full = full_url;
        return query;
    }

    // scoped_ is built from clock_ and so must be declared after it; both exist before SetUp runs.
    qm::FakeClock clock_{1700000000};
    qm::ScopedClock scoped_{clock_};
    SessionValues session_;
};

TEST_F(WebQueryTest, WebKeyMatchesVector)
{
    int32_t time = 0;
    char key[100];
    ASSERT_EQ(MakeWebKey(&time, key, sizeof key), 0);
    EXPECT_EQ(time, 1700000000);
    EXPECT_STREQ(key, kWebQueryKey);
}

TEST_F(WebQueryTest, FullQueryInOrder)
{
    std::string full;
    std::string query = Query("https://web.example/page", "USER01", true, true, true, false, &full);
    // 8.0 and 6.0 print as 8 and 6 because of %g, and the business date turns into the number
    // 20240115.
    const std::string expected =
        std::string("?lang=1&ver=8&rel=8.8&system_id=SYS1&sso_token=abc123&sso_time=1699990000"
                    "&build_no=6&bus_date=20240115&app_id=3&hash=") +
        kUserHash + "&admin_id=0&time=1700000000&key=" + kWebQueryKey + "&ae_id=AE01&user_id=USER01";
    EXPECT_EQ(query, expected);
    EXPECT_EQ(full, "https://web.example/page" + expected);
}

TEST_F(WebQueryTest, SeparatorAndOptionalParts)
{
    EXPECT_EQ(Query("https://w/p?a=1", "", false, false, false, false).substr(0, 6), "&lang=");
    std::string full;
    // The URL ends inside a parameter, so the query must follow with nothing in front: a= runs
    // straight into lang=.
    std::string bare = Query("https://w/p?a=", "", false, false, false, true, &full);
    EXPECT_EQ(bare.substr(0, 5), "lang=");
    EXPECT_EQ(full, "https://w/p?a=" + bare);
    EXPECT_EQ(bare.find("&hash="), std::string::npos);
    EXPECT_EQ(bare.find("&user_id="), std::string::npos);
    session_.admin = true;
    // The AE id is asked for, yet an administrator gets none, neither as a parameter nor in the
    // hash.
    std::string admin = Query("https://w/p", "USER01", true, false, true, false);
    EXPECT_NE(admin.find(std::string("&hash=") + kAdminHash + "&admin_id=1"), std::string::npos);
    EXPECT_EQ(admin.find("&ae_id="), std::string::npos);
}

TEST_F(WebQueryTest, ValuesCannotChangeTheQuery)
{
    LoginSession.sessionPassword = "at29tGAH/xkvnicdcshiHQ==";
    // The user id has 12 characters, so the cut at 16 leaves it whole; & and = become %26 and %3D
    // and stay inside the value.
    std::string query = Query("https://w/p", "a&admin_id=1", false, false, false, false);
    EXPECT_NE(query.find("&user_id=a%26admin_id%3D1"), std::string::npos) << query;
    EXPECT_NE(query.find("&sso_token=password1234&"), std::string::npos) << query;
    EXPECT_EQ(UrlEncode("a b+/=#"), "a%20b%2B%2F%3D%23");
    EXPECT_TRUE(HasQueryMark("x?y"));
    EXPECT_FALSE(HasQueryMark("xy"));
    EXPECT_FALSE(HasQueryMark(nullptr));
}

TEST_F(WebQueryTest, MarketPageAddressSignsTheUserOrTheAdministrator)
{
    std::string shown;
    const std::string head =
        "https://m/p?x=1&action=vqproduct&lang=1&ver=8&rel=8.8&system_id=SYS1&sso_token=";
    const std::string middle = "&sso_time=1699990000&user_id=USER01&time=1700000000";
    EXPECT_EQ(BuildMarketPageAddress("https://m/p?x=1", shown), head + "abc123" + middle +
                                                                    "&ae_id=AE01&hash=" + kUserHash +
                                                                    "&key=" + kWebQueryKey + "&admin_id=0");
    // The debug window sees neither the token nor the proofs.
    EXPECT_EQ(shown, head + "***" + middle + "&ae_id=AE01&hash=***&key=***&admin_id=0");
    // With the flag set, &ae_id=AE01 falls away, the hash changes and admin_id turns to 1, while
    // the key stays the same because the flag is no part of it.
    session_.admin = true;
    EXPECT_EQ(BuildMarketPageAddress("https://m/p?x=1", shown),
              head + "abc123" + middle + "&hash=" + kAdminHash + "&key=" + kWebQueryKey + "&admin_id=1");
}

TEST_F(WebQueryTest, LongUrlIsCut)
{
    // 10 + 2100 characters exceed the 1999 that fit, so full holds URL text only; query is built
    // apart and keeps its start.
    std::string url = "https://w/" + std::string(2100, 'p');
    std::string full;
    std::string query = Query(url.c_str(), "", false, false, false, false, &full);
    EXPECT_EQ(full.size(), size_t(kWebQuerySize - 1));
    EXPECT_EQ(query.substr(0, 6), "?lang=");
}

} // namespace
