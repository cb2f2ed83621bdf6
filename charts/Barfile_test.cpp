// Bar files read back into a bar set: the export's text form, its damaged
// and foreign variants line by line, and whole files of every line end,
// empty, cut short, too long and missing.
#include "charts/Barfile.h"

#include "ta/Fmdate.h"
#include "ta/testsupport/Fmtestdata.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <unistd.h>

namespace {

using qm::fmtest::OwnedBars;

const double kBarTime = fmYMDtoDate(2024, 1, 5, 9, 30, 0);

TEST(BarFileLine, FieldsOfTheExportAndOfDamagedLines)
{
    struct Case {
        const char* line;
        bool complete;
        TBarLine bar;
    };
    const std::string longField(kBarFileLineChars, '1');
    const Case cases[] = {
        {"2024/01/05/09/30/00; 10.5; 10.8; 10.2; 10.6; 12000",
         true,
         {kBarTime, 10.5, 10.8, 10.2, 10.6, 12000}},
        {"2024/01/05/09/30/00;10.5;10.8;10.2;10.6;12000.7", true, {kBarTime, 10.5, 10.8, 10.2, 10.6, 12000}},
        {";;2024/01/05/09/30/00;;10.5;10.8;;;10.2;10.6;12000;extra",
         true,
         {kBarTime, 10.5, 10.8, 10.2, 10.6, 12000}},
        {"Date;Open;High;Low;Close;Volume", true, {0, 0, 0, 0, 0, 0}},
        {" 2024/01/05/09/30/00; 10.5; 10.8; 10.2; 10.6; 12000", true, {0, 10.5, 10.8, 10.2, 10.6, 12000}},
        {"2024/01/05/09/30/00; nan; inf; -inf; 1e999; 99999999999999999999", true, {kBarTime, 0, 0, 0, 0, 0}},
        {"2024/01/05/09/30/00, 10.5, 10.8, 10.2, 10.6, 12000", false, {}},
        {"2024/01/05/09/30/00; 10.5; 10.8; 10.2; 10.6", false, {}},
        {"", false, {}},
    };
    for (const Case& c : cases) {
        TBarLine bar;
        ASSERT_EQ(ParseBarLine(c.line, bar), c.complete) << c.line;
        if (!c.complete)
            continue;
        EXPECT_DOUBLE_EQ(bar.date, c.bar.date) << c.line;
        EXPECT_DOUBLE_EQ(bar.open, c.bar.open) << c.line;
        EXPECT_DOUBLE_EQ(bar.high, c.bar.high) << c.line;
        EXPECT_DOUBLE_EQ(bar.low, c.bar.low) << c.line;
        EXPECT_DOUBLE_EQ(bar.close, c.bar.close) << c.line;
        EXPECT_DOUBLE_EQ(bar.volume, c.bar.volume) << c.line;
    }
}

class BarFileTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        dir_ = std::filesystem::temp_directory_path() /
               ("qm_barfile_" + std::to_string(getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    std::filesystem::path Write(const std::string& text)
    {
        const std::filesystem::path path = dir_ / "bars.txt";
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    // Lines whose open is their line number.
    std::filesystem::path WriteNumbered(int32_t lines)
    {
        std::string text;
        for (int32_t i = 0; i < lines; ++i)
            text += "2024/01/05/09/30/00; " + std::to_string(i) + "; 2; 1; 1; 5\r\n";
        return Write(text);
    }
    int32_t Read(const std::filesystem::path& path)
    {
        error_.clear();
        return ReadBarFile(path, bars_, error_);
    }
    double InfoDate(int slot) const
    {
        double date = 0;
        std::memcpy(&date, &bars_.infoValues[slot], sizeof date);
        return date;
    }

    std::filesystem::path dir_;
    OwnedBars bars_;
    std::string error_;
};

TEST_F(BarFileTest, EveryLineEndIsALineAndTheSetKnowsItsFirstAndLastDate)
{
    ASSERT_EQ(Read(Write("2024/01/05/09/30/00; 1; 2; 1; 1; 5\r\n"
                         "2024/01/05/09/31/00; 2; 2; 1; 1; 5\n"
                         "2024/01/05/09/32/00; 3; 2; 1; 1; 5\r"
                         "2024/01/05/09/33/00; 4; 2; 1; 1; 5")),
              0);
    ASSERT_EQ(bars_.size, 4);
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_DOUBLE_EQ(bars_.open.data[i], i + 1);
    EXPECT_DOUBLE_EQ(InfoDate(0), kBarTime);
    EXPECT_DOUBLE_EQ(InfoDate(2), fmYMDtoDate(2024, 1, 5, 9, 33, 0));
}

TEST_F(BarFileTest, ALineOfFewerFieldsEndsTheBarsWithoutLeavingEmptyOnes)
{
    struct Case {
        const char* text;
        int32_t bars;
    };
    const Case cases[] = {
        {"", 0},
        {"\r\n", 0},
        {"2024/01/05/09/30/00, 1, 2, 1, 1, 5\r\n2024/01/05/09/31/00; 2; 2; 1; 1; 5\r\n", 0},
        {"2024/01/05/09/30/00; 1; 2; 1; 1; 5\r\n\r\n2024/01/05/09/31/00; 2; 2; 1; 1; 5\r\n", 1},
        {"2024/01/05/09/30/00; 1; 2; 1; 1; 5\r\n2024/01/05/09/31/00; 2; 2\r\n"
         "2024/01/05/09/32/00; 3; 2; 1; 1; 5\r\n",
         1},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(Read(Write(c.text)), 0) << c.text;
        EXPECT_EQ(bars_.size, c.bars) << c.text;
        if (c.bars == 0) {
            EXPECT_DOUBLE_EQ(InfoDate(0), 0);
        }
        fmFreeBars(&bars_);
    }
}

TEST_F(BarFileTest, OnlyTheFirstCharactersOfALongLineAreRead)
{
    const std::string padding(kBarFileLineChars, ' ');
    // The sixth field begins beyond them.
    ASSERT_EQ(Read(Write("2024/01/05/09/30/00; 1; 2; 1;" + padding + "1; 5\r\n")), 0);
    EXPECT_EQ(bars_.size, 0);
}

TEST_F(BarFileTest, AFileOfTheLineLimitOrMoreGivesItsLastLinesOnly)
{
    ASSERT_EQ(Read(WriteNumbered(250000)), 0);
    ASSERT_EQ(bars_.size, kBarFileTailLines);
    EXPECT_DOUBLE_EQ(bars_.open.data[0], 250000 - kBarFileTailLines);
    EXPECT_DOUBLE_EQ(bars_.open.data[kBarFileTailLines - 1], 249999);
    fmFreeBars(&bars_);

    ASSERT_EQ(Read(WriteNumbered(kBarFileMaxLines - 1)), 0);
    ASSERT_EQ(bars_.size, kBarFileMaxLines - 1);
    EXPECT_DOUBLE_EQ(bars_.open.data[0], 0);
}

TEST_F(BarFileTest, AMissingFileOrAFolderIsRefusedWithItsPath)
{
    for (const std::filesystem::path& path : {dir_ / "missing.csv", dir_}) {
        EXPECT_EQ(Read(path), fmErrFileOpen) << path;
        EXPECT_NE(error_.find(path.string()), std::string::npos) << error_;
        EXPECT_EQ(bars_.size, 0);
    }
}

} // namespace
