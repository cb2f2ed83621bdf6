/*
 * Tests the key file handling and the sealing of SecretStore on real files in a temporary folder
 * made per test. The cases cover a round trip, reading with a second store, refusal of altered or
 * foreign texts, and refusal of key files with the wrong mode or size. Where a test writes no key
 * file itself, Open creates it.
 */
#include "session/Secretstore.h"
#include "tests/support/Programstate.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

class SecretStoreTest : public qm::testsupport::ProgramStateTest {
  protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/qm_secret_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder_ = pattern;
        // These folders do not exist yet, so Open has to make them as well.
        key_path_ = folder_ + "/config/quelmont/secret.key";
    }
    void TearDown() override { fs::remove_all(folder_); }

    std::string folder_;
    std::string key_path_;
};

TEST_F(SecretStoreTest, CreatesAUserOnlyKeyAndRoundTrips)
{
    qm::SecretStore store;
    std::string error;
    ASSERT_TRUE(store.Open(key_path_, &error)) << error;
    struct stat info {};
    ASSERT_EQ(stat(key_path_.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(info.st_size, 32);

    // The explicit length 8 keeps the zero byte inside the third text.
    const std::string secrets[] = {"", "pass1234", std::string("bin\0ary\xff", 8), std::string(5000, 'x')};
    for (const std::string& secret : secrets) {
        std::string sealed = store.Seal(secret);
        ASSERT_TRUE(qm::SecretStore::IsSealed(sealed));
        if (!secret.empty()) {
            EXPECT_EQ(sealed.find(secret), std::string::npos);
        }
        // Starts non-empty so that the empty secret proves the old content is replaced.
        std::string plain = "old";
        ASSERT_TRUE(store.Unseal(sealed, &plain));
        EXPECT_EQ(plain, secret);
    }
}

TEST_F(SecretStoreTest, EachSealUsesAFreshNonce)
{
    qm::SecretStore store;
    ASSERT_TRUE(store.Open(key_path_, nullptr));
    EXPECT_NE(store.Seal("same"), store.Seal("same"));
}

TEST_F(SecretStoreTest, AnotherInstanceReadsWithTheSameKey)
{
    std::string sealed;
    {
        qm::SecretStore first;
        ASSERT_TRUE(first.Open(key_path_, nullptr));
        sealed = first.Seal("token-2037");
    }
    // Finds the key file the first store made and loads the same key.
    qm::SecretStore second;
    ASSERT_TRUE(second.Open(key_path_, nullptr));
    std::string plain;
    ASSERT_TRUE(second.Unseal(sealed, &plain));
    EXPECT_EQ(plain, "token-2037");
}

TEST_F(SecretStoreTest, RejectsChangedOrForeignTexts)
{
    qm::SecretStore store;
    ASSERT_TRUE(store.Open(key_path_, nullptr));
    qm::SecretStore other;
    ASSERT_TRUE(other.Open(folder_ + "/other.key", nullptr));
    std::string sealed = store.Seal("pass1234");
    std::string tampered = sealed;
    // Position 10 lies past the 4-character prefix, in the part that encodes the nonce, so the
    // prefix still matches and the tag check has to catch the change.
    tampered[10] = tampered[10] == 'A' ? 'B' : 'A';
    // Cutting 4 base64 characters drops 3 of the 36 bytes; 33 still pass the length check, so the
    // tag check has to refuse them. The bare prefix fails on length.
    const std::string rejected[] = {tampered, sealed.substr(0, sealed.size() - 4),
                                    "QS1:",   "NJsyV0DkM1yBmKn27970yH==",
                                    "",       other.Seal("pass1234")};
    for (const std::string& text : rejected) {
        std::string plain = "unchanged";
        EXPECT_FALSE(store.Unseal(text, &plain)) << text;
        EXPECT_EQ(plain, "unchanged");
    }
    EXPECT_FALSE(qm::SecretStore::IsSealed("NJsyV0DkM1yBmKn27970yH=="));
}

TEST_F(SecretStoreTest, RefusesKeyFilesOthersCanReadOrDamaged)
{
    fs::create_directories(folder_ + "/config/quelmont");
    {
        std::ofstream file(key_path_, std::ios::binary);
        file << std::string(32, 'k');
    }
    chmod(key_path_.c_str(), 0644);
    qm::SecretStore store;
    std::string error;
    EXPECT_FALSE(store.Open(key_path_, &error));
    EXPECT_NE(error.find("only the user"), std::string::npos) << error;
    EXPECT_TRUE(store.Seal("x").empty());

    chmod(key_path_.c_str(), 0600);
    EXPECT_TRUE(store.Open(key_path_, &error)) << error;

    {
        // Rewriting keeps mode 0600, so only the size of 31 can be the reason for the refusal,
        // which also closes a store that was open.
        std::ofstream file(key_path_, std::ios::binary | std::ios::trunc);
        file << std::string(31, 'k');
    }
    EXPECT_FALSE(store.Open(key_path_, &error));
    EXPECT_FALSE(store.IsOpen());
}

TEST_F(SecretStoreTest, DefaultPathLiesBesideTheSettings)
{
    setenv("XDG_CONFIG_HOME", folder_.c_str(), 1);
    EXPECT_EQ(qm::DefaultSecretKeyPath(), folder_ + "/quelmont/secret.key");
    unsetenv("XDG_CONFIG_HOME");
}

} // namespace
