/*
 * Checks MaskWebSecrets with whole addresses before and after masking.
 */
#include "shell/Websession.h"

#include <gtest/gtest.h>

namespace {

TEST(WebSession, DebugAddressesHideEverySecretValue)
{
    struct Case {
        const char* address;
        const char* masked;
    };
    // The rows cover values in the middle and at the end, an empty value, a longer name ending in
    // "key=", and an address without a query.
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

} // namespace
