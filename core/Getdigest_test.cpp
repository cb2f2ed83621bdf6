/*
 * Checks the digest helpers against the known MD5 of "abc", both directly and through the mask.
 * The mask is program-wide state, so the test that changes it runs in a fixture that puts the
 * default constants back.
 */
#include "core/Getdigest.h"

#include <string>

#include <gtest/gtest.h>

#include "core/Proofconst.h"

namespace {

constexpr char kMd5OfAbc[] = "900150983CD24FB0D6963F7D28E17F72";

TEST(Digest, Md5HexIsCutAtWholeBytes)
{
    char hex[33];
    ASSERT_EQ(Md5Hex("abc", 3, hex, sizeof hex), 0);
    EXPECT_STREQ(hex, kMd5OfAbc);
    // Ten bytes leave nine for text beside the terminator, so four whole pairs fit and the ninth
    // stays unused.
    char shortHex[10];
    ASSERT_EQ(Md5Hex("abc", 3, shortHex, sizeof shortHex), 0);
    EXPECT_STREQ(shortHex, "90015098");
    char odd[4];
    BytesToHex("\xAB\x01", 2, odd, sizeof odd);
    EXPECT_STREQ(odd, "AB");
}

TEST(Digest, ByName)
{
    unsigned length = 0;
    ASSERT_NE(DigestByName("sha256", "abc", 3, &length), nullptr);
    EXPECT_EQ(length, 32u);
    EXPECT_EQ(DigestByName("nosuch", "abc", 3, &length), nullptr);
    char hex[65];
    EXPECT_EQ(MaskedDigestHex("nosuch", "abc", 3, hex, sizeof hex), -1);
}

class MaskedDigest : public ::testing::Test {
  protected:
    void TearDown() override { qm::SetProofConstants(qm::DefaultProofConstants()); }
};

TEST_F(MaskedDigest, MasksEveryByteWithTheSharedMask)
{
    qm::ProofConstants constants = qm::DefaultProofConstants();
    constants.digest_mask = 0x20; // flips the case of letters
    qm::SetProofConstants(constants);
    char hex[33];
    // 'A' is 0x41, and XORed with 0x20 it is 0x61, 'a', so "ABC" is digested as "abc".
    ASSERT_EQ(MaskedDigestHex("md5", "ABC", 3, hex, sizeof hex), 0);
    EXPECT_STREQ(hex, kMd5OfAbc);
}

TEST_F(MaskedDigest, RefusesMoreThan1000Bytes)
{
    const std::string data(1001, 'x');
    char hex[33];
    EXPECT_EQ(MaskedDigestHex("md5", data.data(), 1000, hex, sizeof hex), 0);
    EXPECT_EQ(MaskedDigestHex("md5", data.data(), 1001, hex, sizeof hex), -1);
}

} // namespace
