/*
 * Tests the two pure functions of the password change, the input check and the choice of the state
 * line; sending and the reply are not exercised.
 */
#include "session/Pswchange.h"

#include "core/Textids.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(PswChange, TypedValuesAreCheckedInTheDialogsOrder)
{
    const std::string longest(16, 'a');
    const std::string tooLong(17, 'a');
    struct Case {
        std::string oldPassword;
        std::string newPassword;
        std::string confirmation;
        TextId textId;
    };
    // The lengths 16 and 17 sit on both sides of the limit. An old password that is too long gives
    // the same text as an empty one, while the new one has separate texts. The "neW" row shows
    // that the comparison is case-sensitive.
    const Case cases[] = {
        {"old", "new", "new", txt::NoText},
        {longest, longest, longest, txt::NoText},
        {"", "new", "new", txt::InvalidOldPassword},
        {tooLong, "new", "new", txt::InvalidOldPassword},
        {"old", "", "", txt::InvalidNewPassword},
        {"old", tooLong, tooLong, txt::NewPasswordTooLong},
        {"old", "new", "", txt::InvalidConfirmPassword},
        {"old", longest, tooLong, txt::ConfirmPasswordTooLong},
        {"old", "new", "neW", txt::ConfirmPasswordIncorrect},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CheckPswChangeInput(c.oldPassword, c.newPassword, c.confirmation), c.textId)
            << c.oldPassword << "/" << c.newPassword << "/" << c.confirmation;
}

TEST(PswChange, StateLineFollowsThePasswordFlags)
{
    EXPECT_EQ(PswStateTextId(0), txt::ChangePasswordPeriodically);
    EXPECT_EQ(PswStateTextId(2), txt::PasswordExpiresSoon);
    EXPECT_EQ(PswStateTextId(1), txt::NoTradingUntilPasswordRenewed);
    // Both bits set: the trading ban outranks the expiry warning.
    EXPECT_EQ(PswStateTextId(3), txt::NoTradingUntilPasswordRenewed);
}

} // namespace
