/*
 * Checks the loading and lookup of the account mapping and the pay-out table against real files.
 * The fixture gives a test its own temporary folder and points the loaders there; the test then
 * writes a file, loads it and compares what the lookups answer. The lists and the folder setting
 * are process-wide, so TearDown resets them before the next test.
 */
#include "core/Acmapping.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

std::string AcmappingField16(const char field[16])
{
    // A full field has no terminator, hence the bound of 16.
    return std::string(field, strnlen(field, 16));
}

class ProgramFilesTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        // mkdtemp writes the chosen name into this array, so it must be writable.
        char pattern[] = "/tmp/qm_acmap_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder_ = std::string(pattern) + "/";
        qm::SetAcMappingFolderForTesting(folder_);
        InitAcMapping();
    }
    void TearDown() override
    {
        FreeAcMapping();
        FreePayout();
        qm::SetAcMappingFolderForTesting("");
        fs::remove_all(folder_);
    }
    void Write(const char* name, const std::string& text)
    {
        // The temporary stream closes at the end of the statement, so the text is written out
        // before a load opens the file.
        std::ofstream(folder_ + name, std::ios::binary) << text;
    }
    static std::pair<int, std::string> Map(const char* account)
    {
        char out[16];
        int found = MapAccountNo(out, account);
        return {found, AcmappingField16(out)};
    }

    std::string folder_;
};

TEST_F(ProgramFilesTest, MappingFile)
{
    Write("acmapping.csv",
          "account,mapped\n"
          "8001,CLIENT-A  \t\r\n"
          "abc123,Other\n"
          "ABC123,Repeated\n" // refused by the unique key
          "12345678901234567890,ABCDEFGHIJKLMNOPQRST\n");
    ASSERT_EQ(LoadAcMapping(), 0);
    EXPECT_EQ(Map("8001"), std::make_pair(1, std::string("CLIENT-A")));
    EXPECT_EQ(Map("ABC123"), std::make_pair(1, std::string("Other")));
    // The 20-character account and its mapped number were both cut to 16 characters on loading.
    EXPECT_EQ(Map("1234567890123456"), std::make_pair(1, std::string("ABCDEFGHIJKLMNOP")));
    EXPECT_EQ(Map("9999"), std::make_pair(0, std::string("9999")));
    EXPECT_EQ(Map("800"), std::make_pair(0, std::string("800")));         // no prefix match
    EXPECT_EQ(Map("account"), std::make_pair(0, std::string("account"))); // header skipped
}

TEST_F(ProgramFilesTest, MappingStopsAtALineWithoutComma)
{
    Write("acmapping.csv", "header\nno comma here\n8001,A\n");
    ASSERT_EQ(LoadAcMapping(), 0);
    EXPECT_EQ(Map("8001").first, 0);
}

TEST_F(ProgramFilesTest, MissingFilesEmptyTheLists)
{
    Write("acmapping.csv", "h\n8001,A\n");
    ASSERT_EQ(LoadAcMapping(), 0);
    fs::remove(folder_ + "acmapping.csv");
    // The load empties the list before it tries the file, so 8001 must be gone afterwards.
    EXPECT_EQ(LoadAcMapping(), -1);
    EXPECT_EQ(Map("8001").first, 0);
    EXPECT_EQ(InitPayout(), 0);
    EXPECT_EQ(LoadPayout(), -1);
    EXPECT_EQ(PayoutCount(), 0);
}

TEST_F(ProgramFilesTest, PayoutFile)
{
    Write("payout.csv", "code,code2,value\n"
                        "HSI24000C,HSI24000P,1.25\n"
                        "MHI,MCH,-3.5\n"
                        "only,two\n"
                        "LATE,X,9\n");
    ASSERT_EQ(InitPayout(), 0);
    // "only,two" has a single comma and ends the reading, so LATE is not loaded.
    EXPECT_EQ(PayoutCount(), 2);
    // Found through the second code; the first code then proves it is the same row.
    const TPayoutRec* record = FindPayout("HSI24000P");
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(AcmappingField16(record->code), "HSI24000C");
    EXPECT_DOUBLE_EQ(record->value, 1.25);
    ASSERT_NE(FindPayout("MHI"), nullptr);
    EXPECT_DOUBLE_EQ(FindPayout("MHI")->value, -3.5);
    EXPECT_EQ(FindPayout("LATE"), nullptr);
}

} // namespace
