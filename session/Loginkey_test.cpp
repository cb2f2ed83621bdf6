/*
 * Checks the login key and the reply proof against known digests, then the cutting of long ids,
 * the refusal of wrong proofs and the handling of small or invalid output. The tests run under the
 * fixture's own mask and texts, as the digests written here hold for those alone.
 */
#include "session/Loginkey.h"

#include <gtest/gtest.h>

#include <cstring>

#include "core/Proofconst.h"

// Expected digests were computed with the openssl command line over the
// masked text, e.g.
//   printf CLIENTTEXT12USER011700000000 | perl -pe 's/(.)/chr(ord($1)^0x5A)/gse' | openssl dgst -md5
namespace {

class LoginKeyTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        // Starts from the defaults and replaces just the three values that enter the digests.
        qm::ProofConstants test = qm::DefaultProofConstants();
        test.digest_mask = 0x5A;
        test.client_text = "CLIENTTEXT12";
        test.server_text = "SERVERTEXT34";
        qm::SetProofConstants(test);
    }
    // The constants outlive a test, so the defaults are put back; gtest runs this even after a
    // failed ASSERT.
    void TearDown() override { qm::SetProofConstants(qm::DefaultProofConstants()); }
};

TEST_F(LoginKeyTest, KeyMatchesVectors)
{
    // The negative time shows that the number is joined as signed decimal text, "-5".
    struct Case {
        int32_t time;
        const char* key;
    } cases[] = {{1700000000, "B92A061FB612E887783A6FC8F326B845"}, {-5, "4C5EF9F7E33FAFB4E98B13EAA770C358"}};
    for (const Case& c : cases) {
        char key[100];
        ASSERT_EQ(LoginKey("USER01", c.time, key, sizeof key), 0);
        EXPECT_STREQ(key, c.key) << c.time;
        // The same inputs give the same key every time.
        char again[100];
        ASSERT_EQ(LoginKey("USER01", c.time, again, sizeof again), 0);
        EXPECT_STREQ(again, key);
    }
}

TEST_F(LoginKeyTest, MaskTakesPart)
{
    // A copy of the fixture's constants in which just the mask differs; XOR with 0 leaves the
    // bytes as they are, so the result must differ from the first vector above.
    qm::ProofConstants plain = qm::GetProofConstants();
    plain.digest_mask = 0;
    qm::SetProofConstants(plain);
    char key[100];
    ASSERT_EQ(LoginKey("USER01", 1700000000, key, sizeof key), 0);
    EXPECT_STREQ(key, "AAC56D80CEFC6DFD76C7A8173C462376"); // plain MD5
}

TEST_F(LoginKeyTest, ProofCutsSystemIdAndUserIdTo16)
{
    char proof[100];
    // The id is cut after "SYSTEMIDLONGER_T", its first 16 characters, so the two calls hash the
    // same text.
    ASSERT_EQ(ReplyProof("SYSTEMIDLONGER_THAN16", "USER01", 1700000000, proof, sizeof proof), 0);
    EXPECT_STREQ(proof, "B507B5DE1D8D9CEF4723345C8A5D40B6");
    char cut[100];
    ASSERT_EQ(ReplyProof("SYSTEMIDLONGER_T", "USER01", 1700000000, cut, sizeof cut), 0);
    EXPECT_STREQ(cut, proof);
    char long_user[100];
    char short_user[100];
    // Nineteen letters are cut to the sixteen that end in P.
    ASSERT_EQ(LoginKey("ABCDEFGHIJKLMNOPQRS", 7, long_user, sizeof long_user), 0);
    ASSERT_EQ(LoginKey("ABCDEFGHIJKLMNOP", 7, short_user, sizeof short_user), 0);
    EXPECT_STREQ(long_user, short_user);
}

TEST_F(LoginKeyTest, CheckReplyProofAcceptsOnlyTheRightProof)
{
    EXPECT_TRUE(
        CheckReplyProof("SYSTEMIDLONGER_THAN16", "USER01", 1700000000, "B507B5DE1D8D9CEF4723345C8A5D40B6"));
    // Each row changes one thing in the accepted call above, so a failure points to the input that
    // was not checked. The row with the missing proof must be refused before anything is compared.
    struct Case {
        const char* system_id;
        const char* user_id;
        int32_t time;
        const char* proof;
        const char* why;
    } rejected[] = {
        {"SYSTEMIDLONGER_THAN16", "USER01", 1700000000, "B507B5DE1D8D9CEF4723345C8A5D40B7", "tampered digit"},
        {"SYSTEMIDLONGER_THAN16", "USER01", 1700000000, "b507b5de1d8d9cef4723345c8a5d40b6", "lower case"},
        {"SYSTEMIDLONGER_THAN16", "USER01", 1700000000, "B507B5DE1D8D9CEF4723345C8A5D40B", "cut short"},
        {"SYSTEMIDLONGER_THAN16", "USER01", 1700000001, "B507B5DE1D8D9CEF4723345C8A5D40B6", "other time"},
        {"SYSTEMIDLONGER_THAN16", "USER02", 1700000000, "B507B5DE1D8D9CEF4723345C8A5D40B6", "other user"},
        {"SYSTEMIDLONGER_THAN16", "USER01", 1700000000, "", "empty"},
        {"SYSTEMIDLONGER_THAN16", "USER01", 1700000000, nullptr, "missing"},
    };
    for (const Case& c : rejected)
        EXPECT_FALSE(CheckReplyProof(c.system_id, c.user_id, c.time, c.proof)) << c.why;
}

TEST_F(LoginKeyTest, ServerTextIsNotTheClientText)
{
    // A login key replayed as the reply proof must not pass.
    char key[100];
    // System id, user and time match the check below, leaving the fixed text as the one
    // difference.
    ASSERT_EQ(LoginKeyDigest("CLIENTTEXT12", "SYS", "USER01", 5, key, sizeof key), 0);
    EXPECT_FALSE(CheckReplyProof("SYS", "USER01", 5, key));
}

TEST_F(LoginKeyTest, SmallOutputCutsAtWholeBytesAndFailureLeavesOutput)
{
    char small[10];
    ASSERT_EQ(LoginKey("USER01", 1700000000, small, sizeof small), 0);
    // Ten characters have room for nine and a terminator; nine digits would end in half a byte, so
    // eight are written.
    EXPECT_STREQ(small, "B92A061F");
    char untouched[100] = "unchanged";
    // A null text and a zero size are both refused before the output is touched.
    EXPECT_EQ(LoginKeyDigest("X", nullptr, "USER01", 1, untouched, sizeof untouched), -1);
    EXPECT_EQ(LoginKey("USER01", 1, untouched, 0), -1);
    EXPECT_STREQ(untouched, "unchanged");
}

} // namespace
