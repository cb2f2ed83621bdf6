/*
 * Checks the text cipher, base64, SHA-512 and challenge digests, the device cipher and the hex
 * reader against fixed vectors, and pins down how each refuses bad input. The text cipher throws
 * AESException, while the device cipher and HexToBytes return -1. The proof constants and the
 * cipher keys are shared by the whole process, so a test that replaces them puts the defaults back
 * before the next one runs. The digest tests do this through a fixture, the salt test by hand.
 */
#include "session/Cryptoutils.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/Cipherkeys.h"
#include "core/Proofconst.h"

// Expected values were computed with the openssl command line, e.g.
//   printf abc123 | openssl enc -aes-256-cbc -K <hex of key text> -iv <hex of iv text> | base64
//   printf ... | openssl dgst -sha512
// and, for the device cipher, five chained `openssl dgst -sha512 -binary` runs
// over "TESTDEVICE" || salt followed by `openssl enc -aes-256-cbc -K -iv`.
namespace {

using namespace VQCryptoUtils;

// The characters themselves are the key bytes, not hex to be decoded: 32 characters give the 32
// bytes AES-256 needs, and the 16 characters of kIv give one block.
const std::string kKey = "3E07B1C64A9D5F28E6C0A74B19D3F582";
const std::string kIv = "D41A9C3E07B5F2A6";

// Swaps in fixed salts so that the expected digests don't depend on the default ones; TearDown
// restores the defaults even when a test has failed.
class ProofConstantsFixture : public ::testing::Test {
  protected:
    void SetUp() override
    {
        qm::ProofConstants test = qm::DefaultProofConstants();
        test.challenge_salt_a.clear();
        test.challenge_salt_b.clear();
        // Eight rounds of 16 characters make each salt 128 characters long.
        for (int i = 0; i < 8; ++i) {
            test.challenge_salt_a += "0123456789ABCDEF";
            test.challenge_salt_b += "FEDCBA9876543210";
        }
        qm::SetProofConstants(test);
    }
    void TearDown() override { qm::SetProofConstants(qm::DefaultProofConstants()); }
};

TEST(ProgramCipher, MatchesOpensslVectors)
{
    // "abc123" is 6 bytes and gets 10 bytes of padding, so it fills one block: 16 cipher bytes, 24
    // base64 characters. The empty text still yields one block, made of padding alone.
    struct Case {
        std::string plain;
        const char* base64;
    } cases[] = {
        {"abc123", "NJriP1FmQ1fUpVx77803qA=="},
        {"password1234", "at29tGAH/xkvnicdcshiHQ=="},
        // A whole block gains a full padding block: 32 cipher bytes, 44 characters.
        {"0123456789ABCDEF", "jmRFsA3q0Sb+FLtmAGHDbUfSvPdsj8HbUMjZdrsOcSs="},
        {"", "RBP+aWf45HAwZXz4RDhUAw=="},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(AesEncryptToBase64(c.plain, kKey, kIv), c.base64) << c.plain;
        EXPECT_EQ(AesDecryptFromBase64(c.base64, kKey, kIv), c.plain) << c.plain;
    }
}

TEST(ProgramCipher, DefaultKeysAreTheProgramValues)
{
    // The expected text is the first vector above, so the keys in force must act exactly as kKey
    // and kIv do. This holds only while no earlier test leaves other keys behind.
    const qm::CipherKeys& keys = qm::GetCipherKeys();
    EXPECT_EQ(AesEncryptToBase64("abc123", keys.program_key, keys.program_iv), "NJriP1FmQ1fUpVx77803qA==");
}

TEST(ProgramCipher, BinaryBytesRoundTrip)
{
    // The explicit length 5 is needed because the string holds a NUL; built from the literal
    // alone, it would end after "a".
    std::string plain("a\0b\xff\x01", 5);
    EXPECT_EQ(AesDecryptFromBase64(AesEncryptToBase64(plain, kKey, kIv), kKey, kIv), plain);
}

TEST(ProgramCipher, WrongPaddingThrowsWithOpensslText)
{
    // Same cipher text under another key: the padding check fails.
    std::string other_key = kKey;
    // One changed key byte scrambles the whole decrypted block. The inputs are fixed, so the
    // padding comes out wrong on every run and not just by chance.
    other_key[0] = '4';
    try {
        AesDecryptFromBase64("NJriP1FmQ1fUpVx77803qA==", other_key, kIv);
        FAIL() << "no exception";
    } catch (const AESException& e) {
        // Only OpenSSL's reason is searched for, which leaves the rest of the message free to
        // change.
        EXPECT_NE(std::string(e.what()).find("bad decrypt"), std::string::npos) << e.what();
    }
}

TEST(ProgramCipher, TruncatedCipherTextThrows)
{
    // 16 base64 characters decode to 12 bytes, which is not a whole 16-byte block.
    EXPECT_THROW(AesDecryptFromBase64("NJriP1FmQ1fUpVx7", kKey, kIv), AESException);
}

TEST(ProgramCipher, ShortKeyOrIvThrows)
{
    // Each call has a single fault: a key of 31 bytes, an IV of 15, then no IV at all with a
    // cipher text that decrypts under the right one.
    EXPECT_THROW(AesEncryptToBase64("x", kKey.substr(0, 31), kIv), AESException);
    EXPECT_THROW(AesEncryptToBase64("x", kKey, kIv.substr(0, 15)), AESException);
    EXPECT_THROW(AesDecryptFromBase64("RBP+aWf45HAwZXz4RDhUAw==", kKey, ""), AESException);
}

TEST(Base64, EncodesWithPadding)
{
    // The lengths 0, 1, 2, 3 and 6 cover each remainder of a three-byte group: one byte left over
    // gives "==", two give "=", none gives no padding.
    struct Case {
        const char* plain;
        const char* base64;
    } cases[] = {{"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foobar", "Zm9vYmFy"}};
    for (const Case& c : cases) {
        EXPECT_EQ(Base64EncodeString(c.plain, strlen(c.plain)), c.base64);
        EXPECT_EQ(Base64Decode(c.base64, strlen(c.base64)), c.plain);
    }
}

TEST(Base64, DecoderStopsAtBlankAndKeepsPartialGroups)
{
    // The blank at index 4 ends the decoding, so the valid group after it is dropped and not
    // joined on.
    const char text[] = "Zm9v YmFy";
    EXPECT_EQ(Base64Decode(text, strlen(text)), "foo");
    // Three characters without "=" carry 18 bits, enough for two whole bytes; two characters carry
    // 12 bits, enough for one.
    EXPECT_EQ(Base64Decode("Zm8", 3), "fo");
    EXPECT_EQ(Base64Decode("Zg", 2), "f");
    // The length bounds the read even without a terminator.
    EXPECT_EQ(Base64Decode("Zm9vYmFy", 4), "foo");
    // A null text gives an empty result even though the length claims 4 characters.
    EXPECT_EQ(Base64Decode(nullptr, 4), "");
}

TEST(Sha512Hex, MatchesKnownDigest)
{
    // The digest is expected as 128 upper-case hex digits; the comparison is case-sensitive.
    EXPECT_EQ(Sha512Hex("abc"), "DDAF35A193617ABACC417349AE20413112E6FA4E89A97EA20A9EEEE64B55D39A"
                                "2192992A274FC1A836BA3C23A3FEEBBD454D4423643CE80E2A9AC94FA54CA49F");
}

using ChallengeDigests = ProofConstantsFixture;

TEST_F(ChallengeDigests, RegistrationCodeConcatenatesCodeDeviceSaltTime)
{
    EXPECT_EQ(RegistrationCode("123456", "DEVID-1", 1700000000),
              "169FB219A757BB5CC5DCD47DC1A34DCAB4B47BD3C8D0C599CE1B1FEAD9CC3FCA"
              "B43BFC5F3DFAF16DD761633912320733D6F33E617CB70AACC973C25BAE94C1CD");
    // Time 0 is the single character "0".
    EXPECT_EQ(RegistrationCode("123456", "DEVID-1", 0),
              "24CD0F91AD4501CB9A139A9A156A51DAEFC9FAD994D1C10DA89B6BA7CC0C8524"
              "82DA2EF52C6F39F4447BEA7D9553422F0812D2301E32F89C067CA9B3F776C5D5");
}

TEST_F(ChallengeDigests, ChallengeResponseAppendsBothTimes)
{
    // The registration code is itself the first input of the response, so a change in
    // RegistrationCode breaks this test as well.
    std::string code = RegistrationCode("123456", "DEVID-1", 1700000000);
    EXPECT_EQ(ChallengeResponse(code, "DEVID-1", 1700000000, 1700000100),
              "37939B2DD8757BF6FAE5E3CACEA7DFA9AC54C8BC6240DB156385D2D7EEAA5C41"
              "F6493FD6783E5855A5E341E9C1555FE441BB820CDB0E3EB653144CF37F4C42FF");
}

TEST(DeviceCipher, MatchesOpensslVectors)
{
    struct Case {
        const char* plain;
        const char* hex;
    } cases[] = {{"1700000000", "A540918181EFA233851EEF0AF1077C98"},
                 {"ABCDEF", "EB105BFC8868D664529E117EC0B46095"}};
    for (const Case& c : cases) {
        char hex[100];
        int plain_length = static_cast<int>(strlen(c.plain));
        // An assertion, because the lines below read hex, which holds nothing defined if the call
        // failed. Both plain texts fit one block, hence 32 digits.
        ASSERT_EQ(DeviceEncryptHex("TESTDEVICE", hex, sizeof hex, c.plain, plain_length), 32);
        EXPECT_STREQ(hex, c.hex);
        char plain[40];
        // The filler shows whether the decryption clears the rest of the buffer: for "1700000000"
        // the comparison below wants 10 characters followed by 30 NUL bytes, and one leftover 'x'
        // fails it.
        memset(plain, 'x', sizeof plain);
        EXPECT_EQ(DeviceDecryptHex("TESTDEVICE", plain, sizeof plain, c.hex), plain_length);
        EXPECT_EQ(std::string(plain, sizeof plain),
                  std::string(c.plain) + std::string(sizeof plain - plain_length, '\0'));
    }
    // Lower-case hex reads the same.
    char plain[16];
    EXPECT_EQ(DeviceDecryptHex("TESTDEVICE", plain, sizeof plain, "eb2da954c6e2a68e7bb3789373acfef2"), 6);
}

TEST(DeviceCipher, EncryptLimits)
{
    std::string plain(985, 'p');
    static char hex[2100];
    // 985 + 16 exceeds the 1000-byte cipher buffer; 984 fits.
    EXPECT_EQ(DeviceEncryptHex("pw", hex, sizeof hex, plain.data(), 985), -1);
    // 984 bytes fill 61 and a half blocks, so padding brings them to 62 blocks or 992 bytes,
    // written as 1984 hex digits.
    EXPECT_EQ(DeviceEncryptHex("pw", hex, sizeof hex, plain.data(), 984), 2 * 992);
    // 6 bytes give one 16-byte block: 33 characters of output are needed.
    char small[33];
    // The size must count the terminator: 32 leaves no room for it and is refused, 33 just fits.
    EXPECT_EQ(DeviceEncryptHex("pw", small, 32, "ABCDEF", 6), -1);
    EXPECT_EQ(DeviceEncryptHex("pw", small, 33, "ABCDEF", 6), 32);
    EXPECT_EQ(DeviceEncryptHex(nullptr, small, 33, "ABCDEF", 6), -1);
}

TEST(DeviceCipher, DecryptRejectsBadInput)
{
    char plain[64];
    // The first and third entries vary the valid vector by one digit, dropped or changed. The
    // second has an even length, so the odd-length rule isn't what refuses it.
    struct Case {
        std::string hex;
        const char* why;
    } cases[] = {
        {"A5777089F261CC992B4F3A87980B144", "odd length"},
        {std::string(2002, 'A'), "over 2000 characters"},
        {"A5777089F261CC992B4F3A87980B1442", "bad padding"},
        {"A5777089F261CC99", "not a whole block"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DeviceDecryptHex("TESTDEVICE", plain, sizeof plain, c.hex.c_str()), -1) << c.why;
    EXPECT_EQ(DeviceDecryptHex("WRONGDEVICE", plain, sizeof plain, "A540918181EFA233851EEF0AF1077C98"), -1);
    // A plain text longer than the output is refused, not cut.
    EXPECT_EQ(DeviceDecryptHex("TESTDEVICE", plain, 9, "A540918181EFA233851EEF0AF1077C98"), -1);
}

TEST(DeviceCipher, SaltComesFromTheKeys)
{
    qm::CipherKeys keys = qm::DefaultCipherKeys();
    // Eight characters are accepted as a salt, and the five of "short" below make the encryption
    // return -1.
    keys.device_salt = "12345678";
    qm::SetCipherKeys(keys);
    char hex[100];
    EXPECT_EQ(DeviceEncryptHex("TESTDEVICE", hex, sizeof hex, "1700000000", 10), 32);
    // Device name and plain text are those of the vector above, so a different result can only
    // come from the new salt.
    EXPECT_STRNE(hex, "A540918181EFA233851EEF0AF1077C98");
    keys.device_salt = "short";
    qm::SetCipherKeys(keys);
    EXPECT_EQ(DeviceEncryptHex("TESTDEVICE", hex, sizeof hex, "1700000000", 10), -1);
    // The checks above are all EXPECT, which carry on after a failure, so this restore is reached
    // in any case; an ASSERT would skip it.
    qm::SetCipherKeys(qm::DefaultCipherKeys());
}

TEST(HexToBytes, Errors)
{
    unsigned char out[4];
    EXPECT_EQ(HexToBytes("ABC", out, 4), -1);
    // Ten digits are five bytes, one more than the output holds; the call refuses them instead of
    // filling four.
    EXPECT_EQ(HexToBytes("0102030405", out, 4), -1);
    // Six digits in mixed case give three bytes; the assertion keeps the checks below from reading
    // bytes that were not written.
    ASSERT_EQ(HexToBytes("0aFfzz", out, 4), 3);
    EXPECT_EQ(out[0], 0x0A);
    EXPECT_EQ(out[1], 0xFF);
    EXPECT_EQ(out[2], 0x00); // not hex digits: read as 0
}

} // namespace
