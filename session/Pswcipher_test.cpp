/*
 * Tests both stored forms of a password, the cutting of long texts, and the errors for damaged or
 * unopenable values. The fixture supplies a folder for the key file, the log text and the list of
 * message boxes shown. The secret store and the session's token are global, so they are reset
 * after each test.
 */
#include "session/Pswcipher.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "session/Loginreq.h"
#include "session/Secretstore.h"
#include "session/Sessiontestfixture.h"

namespace {

class PasswordCipherTest : public qm::testing::FolderAndBoxesTest {
  protected:
    void TearDown() override
    {
        // The store is a local variable of a test, so the global pointer must not survive it, even
        // when an assertion ends the test early.
        qm::SetPasswordSecretStore(nullptr);
        LoginSession.sessionPassword.clear();
        FolderAndBoxesTest::TearDown();
    }
};

TEST_F(PasswordCipherTest, ProgramCipherForm)
{
    char cipher[100];
    // Six characters are padded to one 16-byte AES block, which is 24 characters in Base64.
    EXPECT_EQ(EncryptPassword("abc123", cipher, sizeof cipher), 24);
    EXPECT_STREQ(cipher, "NJsyV0DkM1yBmKn27970yH==");
    char plain[16];
    EXPECT_EQ(DecryptPassword(plain, sizeof plain, cipher), 6);
    EXPECT_STREQ(plain, "abc123");
    // The length of a password never reaches the log.
    EXPECT_EQ(LogText().find("EncryptPassword:6"), std::string::npos);
}

TEST_F(PasswordCipherTest, EmptyInOut)
{
    char out[16] = "junk";
    EXPECT_EQ(EncryptPassword("", out, sizeof out), 0);
    EXPECT_STREQ(out, "");
    strcpy(out, "junk");
    EXPECT_EQ(DecryptPassword(out, sizeof out, ""), 0);
    EXPECT_STREQ(out, "");
}

TEST_F(PasswordCipherTest, LongPasswordIsCutAndLogged)
{
    char cipher[100];
    ASSERT_GT(EncryptPassword("ABCDEFGHIJKLMNOPQRST", cipher, sizeof cipher), 0);
    char plain[16];
    // The buffer holds 15 characters and the zero, yet the result is the full 20.
    EXPECT_EQ(DecryptPassword(plain, sizeof plain, cipher), 20);
    EXPECT_STREQ(plain, "ABCDEFGHIJKLMNO");
    EXPECT_NE(LogText().find("DecryptPassword: dec_len > dec_psw_size"), std::string::npos);
}

TEST_F(PasswordCipherTest, DamagedTextIsAnErrorShownOnce)
{
    char plain[16] = "junk";
    // Sixteen Base64 characters hold only 12 bytes, less than one AES block, so decryption must
    // fail.
    EXPECT_EQ(DecryptPassword(plain, sizeof plain, "NJbtC9MwH6nVlQt4"), -1);
    EXPECT_STREQ(plain, "");
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0], "Decrypt Error(password), Please Contact Broker(provide log)!");
    EXPECT_NE(LogText().find("DecryptPassword:16,"), std::string::npos);
}

TEST_F(PasswordCipherTest, SealedFormAtRest)
{
    char sealed[200];
    EXPECT_EQ(SealPassword("pass1234", sealed, sizeof sealed), -1); // no store yet
    qm::SecretStore store;
    ASSERT_TRUE(store.Open(folder_ + "secret.key", nullptr));
    qm::SetPasswordSecretStore(&store);
    ASSERT_GT(SealPassword("pass1234", sealed, sizeof sealed), 0);
    EXPECT_TRUE(qm::SecretStore::IsSealed(sealed));
    // Twenty bytes leave room for 19 characters, fewer than the sealed text needs.
    EXPECT_EQ(SealPassword("pass1234", sealed, 20), -1); // too small: nothing cut
    // Sealed again because the refused call emptied the buffer.
    ASSERT_GT(SealPassword("pass1234", sealed, sizeof sealed), 0);
    char plain[16];
    EXPECT_EQ(DecryptPassword(plain, sizeof plain, sealed), 8);
    EXPECT_STREQ(plain, "pass1234");
    // Values stored by older versions still open.
    EXPECT_EQ(DecryptPassword(plain, sizeof plain, "NJsyV0DkM1yBmKn27970yH=="), 6);
    // Without the store a sealed value does not open.
    qm::SetPasswordSecretStore(nullptr);
    EXPECT_EQ(DecryptPassword(plain, sizeof plain, sealed), -1);
}

TEST_F(PasswordCipherTest, SingleSignOnToken)
{
    // With no token stored the result is empty, but the call is still logged.
    EXPECT_EQ(DecryptPSW(), "");
    EXPECT_NE(LogText().find("DecryptPSW: DecryptSsoToken."), std::string::npos);
    // The token is stored in the program cipher's form, so no secret store is needed to read it.
    LoginSession.sessionPassword = "at29tGAH/xkvnicdcshiHQ==";
    EXPECT_EQ(DecryptPSW(), "password1234");
}

} // namespace
