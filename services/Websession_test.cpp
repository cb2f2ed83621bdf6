/*
 * Checks the masking of addresses, and that values placed in the login globals come out in the
 * text of the signed query. The second test changes process-wide state and restores it by hand at
 * its end.
 */
#include "services/Websession.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "core/Commondata.h"
#include "links/Clientacc.h"
#include "links/Loginstate.h"
#include "services/Businessdate.h"
#include "session/Loginreq.h"
#include "session/Webquery.h"

namespace {

TEST(WebSession, DebugAddressesHideEverySecretValue)
{
    struct Case {
        const char* address;
        const char* masked;
    };
    // The cases put a secret in the middle, at the end, and with an empty value; "monkey=" shows
    // that a name's tail is not enough.
    const Case cases[] = {
        {"https://h/p?lang=0&sso_token=T0K&sso_time=5&hash=AB&admin_id=0&time=1&key=K3Y&user_id=U",
         "https://h/p?lang=0&sso_token=***&sso_time=5&hash=***&admin_id=0&time=1&key=***&user_id=U"},
        {"https://h/m.php?param=c2VjcmV0", "https://h/m.php?param=***"},
        {"https://h/p?monkey=1&key=", "https://h/p?monkey=1&key=***"},
        {"https://h/plain", "https://h/plain"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MaskWebSecrets(c.address), c.masked) << c.address;
}

// The broker's pages read the session from the signed query: an unset value
// shows as empty or 0 there, so every one must come from the session.
TEST(WebSession, SignedQueryCarriesTheSessionValues)
{
    std::snprintf(LoginSystemId, sizeof LoginSystemId, "SYS1");
    std::snprintf(LoginSession.userId, sizeof LoginSession.userId, "CLIENT01");
    LoginSession.serverLoginTime = 1765700000;
    BusinessDate = 20261214;
    ASSERT_EQ(ClientAcc.CreateLists(1, 1, 1), 0);
    // No terminator is copied; the reader stops at the first zero byte or at the end of the field.
    std::memcpy(ClientAcc.Info()->AEId, "AE07", 4);
    qm::Installation installed;
    InstallWebQuerySession(installed);

    char full[kWebQuerySize];
    char query[kWebQuerySize];
    BuildWebQuery("https://h/p", full, query, "CLIENT01", true, false, false, false);
    const std::string text = query;
    // A closing "&" pins the whole value, so "&ver=1&" would not accept "ver=1.5"; the parts
    // without one check only how the value begins.
    for (const char* part : {"&ver=1&", "&system_id=SYS1&", "&sso_time=1765700000&", "&bus_date=20261214&",
                             "&app_id=3", "&ae_id=AE07", "&user_id=CLIENT01"})
        EXPECT_NE(text.find(part), std::string::npos) << part << " in " << text;
    EXPECT_EQ(CurrentAccountAeId(), "AE07");

    // With the lists gone there is no account record, and the AE id must fall back to "".
    ClientAcc.FreeLists();
    EXPECT_EQ(CurrentAccountAeId(), "");
    BusinessDate = 0;
    LoginSystemId[0] = '\0';
    LoginSession = {};
}

} // namespace
