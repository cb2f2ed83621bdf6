/*
 * Runs the screen lock against a recording host instead of real windows. The fixture resets the
 * session, stores an encrypted password and installs the host, whose call list then shows the
 * order of the steps and the prompts shown. Password entries must be queued before LockDesktop
 * starts, because the prompt throws when the queue is empty.
 */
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
#include "tests/support/Programstate.h"

namespace {

// The lock's windows and dialogs as a list of what happened; the password
// prompt answers from a list of entries ("<cancel>" cancels it).
class RecordingLock : public TScreenLockHost {
  public:
    void SaveDesktopWithoutTickers() override { calls.push_back("save"); }
    void CloseWindowsKeepingTickers() override { calls.push_back("close"); }
    void ShowLockForm() override { calls.push_back("cover"); }
    bool AskPassword(const std::string& title, const std::string& prompt, char* password) override
    {
        calls.push_back(title + ": " + prompt);
        // LockDesktop asks again after a cancel or a wrong entry, so the throw stops a test that
        // would otherwise loop without end.
        if (entries.empty())
            throw std::runtime_error("asked once too often");
        const std::string entry = entries.front();
        entries.pop_front();
        if (entry == "<cancel>")
            return false;
        // strncpy adds no terminator to an entry of 16 characters or more; the last byte of the
        // zeroed 17-byte buffer from LockDesktop supplies it.
        std::strncpy(password, entry.c_str(), kLockPasswordLength);
        return true;
    }
    void ShowMessage(const std::string& text) override { calls.push_back("box " + text); }
    void CloseLockForm() override { calls.push_back("uncover"); }
    void ReopenDesktopKeepingTickers() override { calls.push_back("reopen"); }
    void Terminate() override { calls.push_back("exit"); }
    std::vector<std::string> calls;
    std::deque<std::string> entries;
};

class ScreenLockTest : public qm::testsupport::ProgramStateTest {
  protected:
    qm::SeamToken screenLockToken_;
    void SetUp() override
    {
        qm::testing::ResetSession();
        SetLanguage(0);
        StorePassword("Secret99");
        screenLockToken_ = ScreenLockHost.Install(lock_);
    }
    void TearDown() override
    {
        // Without this the token would outlive lock_, which is declared after it and therefore
        // destroyed first.
        screenLockToken_.Release();
        qm::testing::ResetSession();
    }
    static void StorePassword(const char* plain)
    {
        char cipher[512];
        // Stored encrypted because IsLoginPassword decrypts whatever the session holds.
        ASSERT_GE(EncryptPassword(plain, cipher, sizeof cipher), 0);
        LoginSession.password = cipher;
    }
    RecordingLock lock_;
};

TEST_F(ScreenLockTest, OnlyTheWholeLoginPasswordMatches)
{
    EXPECT_TRUE(IsLoginPassword("Secret99"));
    // In turn: empty, one character short, one too many, another case, and the same length with a
    // different last character.
    for (const char* wrong : {"", "Secret9", "Secret99x", "secret99", "Secret98"})
        EXPECT_FALSE(IsLoginPassword(wrong)) << wrong;
    LoginSession.password.clear(); // no login: nothing opens the lock
    EXPECT_FALSE(IsLoginPassword(""));
}

TEST_F(ScreenLockTest, WrongPasswordIsRefusedAndTheRightOneUnlocks)
{
    lock_.entries = {"wrong", "<cancel>", "Secret99"};
    LockDesktop();
    // The cancel leaves the count alone, so (1/5) appears twice, and no message box follows it.
    EXPECT_EQ(lock_.calls, (std::vector<std::string>{"save", "close", "cover", "Lock Desktop: Password",
                                                     "box Wrong Password!", "Lock Desktop: Password (1/5)",
                                                     "Lock Desktop: Password (1/5)", "uncover", "reopen"}));
}

TEST_F(ScreenLockTest, WithoutAHostNothingLocks)
{
    screenLockToken_.Release();
    LockDesktop(); // returns at once instead of asking for ever
    EXPECT_TRUE(lock_.calls.empty());
}

TEST_F(ScreenLockTest, TheSixthWrongPasswordEndsTheProgram)
{
    lock_.entries.assign(6, "wrong");
    LockDesktop();
    ASSERT_GE(lock_.calls.size(), 2u);
    EXPECT_EQ(lock_.calls[lock_.calls.size() - 2], "Lock Desktop: Password (5/5)");
    EXPECT_EQ(lock_.calls.back(), "exit");
    // Five boxes for six wrong entries, because the last one goes to Terminate without a message.
    EXPECT_EQ(std::count(lock_.calls.begin(), lock_.calls.end(), "box Wrong Password!"), 5);
}

} // namespace
