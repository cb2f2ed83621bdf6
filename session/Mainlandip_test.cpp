/*
 * Checks the range lookup against small tables written to a temporary file, and the number
 * conversion by itself. The fixture's Load writes the given text and reads it back through
 * LoadCnIpTable, so line endings, quoting and column cutting are tested along with the lookup.
 */
#include "session/Mainlandip.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

class MainlandIpTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        folder_ = std::filesystem::temp_directory_path() / ("qm-cnip-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder_);
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }

    std::vector<qm::TIPListData> Load(const std::string& text)
    {
        const std::string path = (folder_ / qm::kCnIpFileName).string();
        // Binary mode keeps CR LF as given, and the unnamed stream closes at the end of the
        // statement, so the file is complete before it is read.
        std::ofstream(path, std::ios::binary) << text;
        return qm::LoadCnIpTable(path);
    }

    std::filesystem::path folder_;
};

TEST_F(MainlandIpTest, AddressesAreFoundOnlyInRangesOfTheirFirstOctet)
{
    // The lines differ on purpose: CR LF, a quoted start with a space as separator, trailing
    // blanks, and a range that runs into the next first octet.
    const std::vector<qm::TIPListData> table = Load("1.0.1.0,1.0.3.255,x,y\r\n"
                                                    "\"1.0.8.0\" 1.0.15.255  \t\n"
                                                    "1.250.0.0,2.0.0.255\n"
                                                    "223.0.0.0,223.255.255.255\n");
    ASSERT_EQ(table.size(), 4u);
    const struct {
        const char* address;
        bool mainland;
    } cases[] = {
        {"1.0.2.5", true},  {"1.0.4.0", false},   {"1.0.9.9", true},    {"1.251.0.0", true},
        {"2.0.0.5", false}, {"01.0.2.5", false},  {"223.5.5.5", true},  {"224.0.0.0", false},
        {"", false},        {"1.0.2.300", false}, {"127.0.0.1", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(qm::IsCnIp(table, c.address), c.mainland) << c.address;
}

TEST_F(MainlandIpTest, ReadingKeepsColumnsWithinTheirFieldsAndEndsAtAnEmptyLine)
{
    // The first start is cut from 30 to 19 digits. That is one part, too large for an octet, so
    // its value is 0 and the range runs from 0 to 1.0.0.9.
    const std::vector<qm::TIPListData> table = Load(std::string(30, '9') + ",1.0.0.9,third,fourth,fifth\n"
                                                                           "1.0.0.0,1.0.0.255\n"
                                                                           "\n"
                                                                           "5.0.0.0,5.0.0.255\n");
    ASSERT_EQ(table.size(), 2u);
    EXPECT_EQ(std::string(table[0].startIp), std::string(19, '9'));
    EXPECT_STREQ(table[0].column4, "fourth");
    EXPECT_STREQ(table[0].firstOctet, "") << "a start that is not four parts";
    EXPECT_STREQ(table[1].firstOctet, "1");
    EXPECT_STREQ(table[1].secondOctet, "0");
    // The range that would hold this address stands after the empty line and is not read.
    EXPECT_FALSE(qm::IsCnIp(table, "5.0.0.1"));
    // Without a first octet the range is tested for every address.
    EXPECT_TRUE(qm::IsCnIp(table, "0.0.0.0"));
}

TEST_F(MainlandIpTest, MissingFileGivesNoRanges)
{
    EXPECT_TRUE(qm::LoadCnIpTable((folder_ / "none.csv").string()).empty());
}

TEST(IpValueTest, DottedTextBecomesASignedValue)
{
    const struct {
        const char* text;
        int32_t value;
    } cases[] = {
        {"1.2.3.4", 0x01020304},
        {"255.255.255.255", -1},
        {"128.0.0.0", INT32_MIN},
        {"1.2.3.256", 0},
        {"1.2.3.-1", 0},
        {"1.2.3.4.5", 0x01020304},
        {"1.2", 0x01020000},
        {"", 0},
        {"1.2.3.99999999999999999999", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(qm::IpValue(c.text), c.value) << c.text;
}

} // namespace
