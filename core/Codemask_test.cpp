/*
 * Checks the text helpers for product codes, accounts, dates and hex digits against small tables
 * and values worked out by hand. Results that land in a 16-character field are compared through
 * Field16, since a full field has no terminator. The account mask, the cipher keys and the
 * installed host are shared by the whole program, so a test that changes one puts it back by
 * TearDown, by setting the default keys again or by releasing its token.
 */
#include "core/Codemask.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "core/Cipherkeys.h"

namespace {

// strnlen stops at the first zero or after 16 characters, so a full field gives all 16 and nothing
// behind it is read.
std::string Field16(const char field[16])
{
    return std::string(field, strnlen(field, 16));
}

// Answers the business date and the account currency it is given.
class FakeCodemaskHost final : public qm::TCodemaskHost {
  public:
    time_t BusinessDate() override { return business; }
    int AccountCurrency(char currency_out[4]) override
    {
        // Exactly four bytes are copied: "HKD" and its terminator fill them.
        std::memcpy(currency_out, currency, 4);
        return 0;
    }
    time_t business = 0;
    const char* currency = "";
};

TEST(IsIntegerText, Cases)
{
    // Nine digits pass and ten do not. One leading sign is allowed but needs a digit after it, and
    // a blank is not skipped.
    struct Case {
        const char* text;
        bool expected;
    } cases[] = {{"5", true},           {"-12", true}, {"+7", true},   {"123456789", true}, {"", false},
                 {"1234567890", false}, {"-", false},  {"12a", false}, {"1.5", false},      {" 1", false}};
    for (const Case& c : cases)
        EXPECT_EQ(IsIntegerText(c.text), c.expected) << c.text;
}

TEST(NormalizeProdCode, StockCodesGainHk)
{
    // A numeric code loses surplus leading zeros and is then padded to four digits: "00700" is 700
    // and becomes "0700.HK", while "12345" keeps its five. Other codes pass through, cut to 16.
    struct Case {
        const char* code;
        const char* expected;
    } cases[] = {{"5", "0005.HK"},
                 {"00700", "0700.HK"},
                 {"12345", "12345.HK"},
                 {"HSIZ6", "HSIZ6"},
                 {"", ""},
                 {"ABCDEFGHIJKLMNOPQRS", "ABCDEFGHIJKLMNOP"}};
    for (const Case& c : cases) {
        char out[16];
        // The filler exposes a missing terminator: without one, Field16 would return "0005.HK"
        // with a tail of x.
        memset(out, 'x', sizeof out);
        NormalizeProdCode(out, c.code);
        EXPECT_EQ(Field16(out), c.expected) << c.code;
    }
}

// Product code fields of records hold 16 characters with no terminator when
// full; the normaliser must read no further than those 16.
TEST(NormalizeProdCode, FullFieldIsReadNoFurther)
{
    // The block on the heap is exactly 16 bytes, so a memory checker can catch a read of a
    // seventeenth.
    const std::unique_ptr<char[]> field(new char[16]);
    memcpy(field.get(), "ABCDEFGHIJKLMNOP", 16);
    char out[16];
    NormalizeProdCode(out, field.get());
    EXPECT_EQ(Field16(out), "ABCDEFGHIJKLMNOP");

    // Taken as a number this would be 700 and come out as "0700.HK"; it must stay unchanged.
    memcpy(field.get(), "0000000000000700", 16);
    NormalizeProdCode(out, field.get());
    EXPECT_EQ(Field16(out), "0000000000000700"); // 16 digits: not an integer text
}

class AccountMaskTest : public ::testing::Test {
  protected:
    // The mask outlives a test, so it is emptied here; an empty mask leaves accounts as they are.
    void TearDown() override { SetAccountMask({}); }
    static std::string Masked(const char* account)
    {
        char out[16];
        ApplyAccountMask(out, account);
        return Field16(out);
    }
};

TEST_F(AccountMaskTest, PrefixAndLength)
{
    // The number is padded to six digits before the prefix goes on: 123 becomes 000123, then
    // A000123.
    SetAccountMask({"A", "", 6});
    EXPECT_EQ(Masked("123"), "A000123");
    EXPECT_EQ(Masked("A000123"), "A000123");  // already prefixed, longer than 6
    EXPECT_EQ(Masked("XY"), "AXY");           // not an integer: cut to 6 only
    EXPECT_EQ(Masked("1234567"), "A1234567"); // longer than 6: left as it is
}

TEST_F(AccountMaskTest, SuffixAndSixteenCharacters)
{
    // Length 0 means no padding, so "8001" keeps its four digits.
    SetAccountMask({"", "-HK", 0});
    EXPECT_EQ(Masked("8001"), "8001-HK");
    EXPECT_EQ(Masked("8001-HK"), "8001-HK");
    SetAccountMask({"PRE", "SUF", 0});
    // Prefix and account take 3 + 13 = 16 characters, which leaves no room for any of "SUF".
    EXPECT_EQ(Masked("1234567890123"), "PRE1234567890123"); // cut to 16
    SetAccountMask({});
    EXPECT_EQ(Masked("plain"), "plain");
}

TEST(IsBusinessDateText, MonthOrDay)
{
    // tm_year counts from 1900 and tm_mon from 0, so this is 15 January 2024 at local midnight;
    // tm_isdst -1 lets mktime work out summer time.
    struct tm date = {};
    date.tm_year = 2024 - 1900;
    date.tm_mon = 0;
    date.tm_mday = 15;
    date.tm_isdst = -1;
    FakeCodemaskHost host;
    host.business = mktime(&date);
    qm::SeamToken codemaskToken = qm::CodemaskHost.Install(host);
    EXPECT_TRUE(IsBusinessDateText("2024-01"));
    EXPECT_TRUE(IsBusinessDateText("202401"));
    EXPECT_TRUE(IsBusinessDateText("2024-01-15"));
    EXPECT_FALSE(IsBusinessDateText("2024-02"));
    EXPECT_FALSE(IsBusinessDateText("2024-01-16"));
    EXPECT_FALSE(IsBusinessDateText("2024"));
    host.business = 0; // before login
    // Time zero read as a date falls in January 1970 at or east of UTC, so the refusal shows that
    // 0 counts as no date.
    EXPECT_FALSE(IsBusinessDateText("1970-01"));
    codemaskToken.Release();
    EXPECT_FALSE(IsBusinessDateText("2024-01"));
}

TEST(GetAccountCcy, ThroughTheHost)
{
    char ccy[4] = {};
    // No host is installed yet, which gives -1.
    EXPECT_EQ(GetAccountCcy(ccy), -1);
    FakeCodemaskHost host;
    host.currency = "HKD";
    qm::SeamToken codemaskToken = qm::CodemaskHost.Install(host);
    EXPECT_EQ(GetAccountCcy(ccy), 0);
    EXPECT_STREQ(ccy, "HKD");
    codemaskToken.Release();
}

TEST(HexDigits, Char)
{
    EXPECT_EQ(HexDigitChar(10), 'A');
    // Values outside 0 to 15 give '0', on either side.
    EXPECT_EQ(HexDigitChar(16), '0');
    EXPECT_EQ(HexDigitChar(-1), '0');
}

TEST(HexChainScramble, WorkedByHand)
{
    qm::CipherKeys keys = qm::DefaultCipherKeys();
    keys.scramble_start = 0x0F;
    qm::SetCipherKeys(keys);
    char out[16];
    // 12^0F=1D, 34^0F=3B, 56^0F=59.
    HexChainScramble(out, "123456", 6, false, true);
    EXPECT_STREQ(out, "1D3B59");
    // Chained: 12^0F=1D, 34^12=26, 56^34=62.
    HexChainScramble(out, "123456", 6, true, true);
    // The chain runs on the previous input byte, not on its scrambled form: with 1D the second
    // pair would be 34^1D=29.
    EXPECT_STREQ(out, "1D2662");
    // A trailing half pair is left out.
    HexChainScramble(out, "12345", 5, false, true);
    EXPECT_STREQ(out, "1D3B");
    // Raw bytes: 'A'(41)^0F=4E 'N'.
    HexChainScramble(out, "AA", 2, false, false);
    // Both letters come out alike because each meets the start value; chained, the second would be
    // 41^41=00.
    EXPECT_STREQ(out, "NN");
    qm::SetCipherKeys(qm::DefaultCipherKeys());
}

TEST(HexChainScramble, UnchainedUndoesItself)
{
    // Digits are written back in upper case, so lower-case letters here would not compare equal
    // after the round trip.
    const char code[] = "0123456789ABCDEF00FF";
    char scrambled[sizeof code];
    char back[sizeof code];
    HexChainScramble(scrambled, code, strlen(code), false, true);
    // This needs a default start value other than 0, as XOR with 0 changes nothing.
    EXPECT_STRNE(scrambled, code);
    HexChainScramble(back, scrambled, strlen(scrambled), false, true);
    EXPECT_STREQ(back, code);
}

} // namespace
