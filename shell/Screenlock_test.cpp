#include "shell/Screenlock.h"

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "core/Langtext.h"
#include "session/Loginreq.h"
#include "session/Pswcipher.h"
#include "session/Sessionreset.h"

namespace {

class ScreenLockTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        qm::testing::ResetSession();
        SetLanguage(0);
        StorePassword("Secret99");
        auto note = [this](const char* what) { return [this, what] { calls_.push_back(what); }; };
        ScreenLockHooks() = {
            .saveDesktopWithoutTickers = note("save"),
            .closeWindowsKeepingTickers = note("close"),
            .showLockForm = note("cover"),
            .askPassword =
                [this](const std::string& title, const std::string& prompt, char* password) {
                    calls_.push_back(title + ": " + prompt);
                    if (entries_.empty())
                        throw std::runtime_error("asked once too often");
                    const std::string entry = entries_.front();
                    entries_.pop_front();
                    if (entry == "<cancel>")
                        return false;
                    std::strncpy(password, entry.c_str(), kLockPasswordLength);
                    return true;
                },
            .showMessage = [this](const std::string& text) { calls_.push_back("box " + text); },
            .closeLockForm = note("uncover"),
            .reopenDesktopKeepingTickers = note("reopen"),
            .terminate = note("exit"),
        };
    }
    void TearDown() override
    {
        ScreenLockHooks() = {};
        qm::testing::ResetSession();
    }
    static void StorePassword(const char* plain)
    {
        char cipher[512];
        ASSERT_GE(EncryptPassword(plain, cipher, sizeof cipher), 0);
        LoginSession.password = cipher;
    }
    std::vector<std::string> calls_;
    std::deque<std::string> entries_;
};

TEST_F(ScreenLockTest, OnlyTheWholeLoginPasswordMatches)
{
    EXPECT_TRUE(IsLoginPassword("Secret99"));
    for (const char* wrong : {"", "Secret9", "Secret99x", "secret99", "Secret98"})
        EXPECT_FALSE(IsLoginPassword(wrong)) << wrong;
    LoginSession.password.clear(); // no login: nothing opens the lock
    EXPECT_FALSE(IsLoginPassword(""));
}

TEST_F(ScreenLockTest, WrongPasswordIsRefusedAndTheRightOneUnlocks)
{
    entries_ = {"wrong", "<cancel>", "Secret99"};
    LockDesktop();
    EXPECT_EQ(calls_, (std::vector<std::string>{"save", "close", "cover", "Lock Desktop: Password",
                                                "box Wrong Password!", "Lock Desktop: Password (1/5)",
                                                "Lock Desktop: Password (1/5)", "uncover", "reopen"}));
}

TEST_F(ScreenLockTest, TheSixthWrongPasswordEndsTheProgram)
{
    entries_.assign(6, "wrong");
    LockDesktop();
    ASSERT_GE(calls_.size(), 2u);
    EXPECT_EQ(calls_[calls_.size() - 2], "Lock Desktop: Password (5/5)");
    EXPECT_EQ(calls_.back(), "exit");
    EXPECT_EQ(std::count(calls_.begin(), calls_.end(), "box Wrong Password!"), 5);
}

} // namespace
