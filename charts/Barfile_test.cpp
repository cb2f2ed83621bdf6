// Bar files read back into a bar set: the export's text form, its damaged
// and foreign variants line by line, and whole files of every line end,
// empty, cut short, too long and missing; the export's lines and an
// exported file read back whole.
#include "charts/Barfile.h"

#include "ta/Fmdate.h"
#include "ta/testsupport/Fmtestdata.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <unistd.h>

namespace {

using qm::fmtest::OwnedBars;

// The date every "2024/01/05/09/30/00" in the texts below must parse to.
const double kBarTime = fmYMDtoDate(2024, 1, 5, 9, 30, 0);

TEST(BarFileLine, FieldsOfTheExportAndOfDamagedLines)
{
    struct Case {
        const char* line;
        bool complete;
        TBarLine bar;
    };
    const std::string longField(kBarFileLineChars, '1');
    // The fraction of 12000.7 is dropped because the volume is read as a whole number. Runs of ";"
    // count as one separator, and reading stops after six fields, so "extra" is never seen. A
    // heading line has six fields and is therefore complete, with zeros. A blank before the time
    // spoils the date, while blanks before numbers are skipped. NaN and infinities are parsed but
    // refused as not finite; 1e999 and the twenty-digit volume overflow and read 0. The comma form
    // is a single field.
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
        // ParseBarLine returns false before it writes to the bar, so there is nothing to compare.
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

// Gives each test a folder of its own; process id and test name keep tests running at the same
// time apart.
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
        // The temporary stream closes at the end of the statement, so the text is on disk before a
        // reader opens it. Binary mode keeps the line ends exactly as given, and a second call
        // replaces the file.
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
        // ReadBarFile sets the text only on some failures, so an old message would otherwise
        // survive.
        error_.clear();
        return ReadBarFile(path, bars_, error_);
    }
    double InfoDate(int slot) const
    {
        double date = 0;
        // One date spans two neighbouring entries of infoValues, 0-1 or 2-3, so its bytes are
        // copied out rather than read through a cast pointer.
        std::memcpy(&date, &bars_.infoValues[slot], sizeof date);
        return date;
    }

    std::filesystem::path dir_;
    OwnedBars bars_;
    std::string error_;
};

TEST_F(BarFileTest, EveryLineEndIsALineAndTheSetKnowsItsFirstAndLastDate)
{
    // The LF after a CR must not count as a further, empty line, which would end the bars after
    // the first. The last line has no end and still counts.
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
    // The first bad line ends the reading even when good lines follow: the comma line gives 0 bars
    // despite the valid second line, and the blank line or the three-field line in the middle
    // gives 1.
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
        // The next Read overwrites bars_ with an empty set without freeing it, so the arrays have
        // to go first.
        fmFreeBars(&bars_);
    }
}

TEST_F(BarFileTest, OnlyTheFirstCharactersOfALongLineAreRead)
{
    // The text before the padding is 29 characters, so the 2000 that are kept hold four fields and
    // a fifth of 1971 blanks. Read whole, the line would have six fields and give a bar.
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
    // The missing file fails at opening, the folder at the check before it. Only the path is
    // looked for, since the system's error text varies.
    for (const std::filesystem::path& path : {dir_ / "missing.csv", dir_}) {
        EXPECT_EQ(Read(path), fmErrFileOpen) << path;
        EXPECT_NE(error_.find(path.string()), std::string::npos) << error_;
        EXPECT_EQ(bars_.size, 0);
    }
}

TEST(BarFileLine, ExportLinesKeepThePriceDecimalsAndAWholeVolume)
{
    struct Case {
        int32_t decimals;
        int32_t format;
        const char* line;
    };
    // With no decimals 10.5 prints as 10, because an exact half goes to the even digit, while
    // 10.875 gives 11 and the volume 1234.6 gives 1235. Negative decimals count as 0. The close of
    // 1e20 shows that a long price is not cut.
    const TBarLine bar{fmYMDtoDate(2024, 1, 5, 10, 2, 0), 10.5, 10.875, 10.125, 1e20, 1234.6};
    const Case cases[] = {
        {3, kBarFormatText, "2024/01/05/10/02/00; 10.500; 10.875; 10.125; 100000000000000000000.000; 1235"},
        {0, kBarFormatCsv, "2024/01/05/10/02/00, 10, 11, 10, 100000000000000000000, 1235"},
        {-2, kBarFormatText, "2024/01/05/10/02/00; 10; 11; 10; 100000000000000000000; 1235"},
        {2, 3, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatBarLine(bar, c.decimals, c.format), c.line) << c.decimals << " " << c.format;
}

TEST_F(BarFileTest, AnExportedFileReadsBackBarForBar)
{
    OwnedBars written;
    ASSERT_EQ(fmAllocBars(&written, 480), 0);
    // The 480 minutes run from 09:00 to 16:59. Prices move in steps of 0.25, so the two decimals
    // written below lose nothing and the values can be compared after reading.
    for (int32_t i = 0; i < written.size; ++i) {
        // Every minute of a trading day, where dates carry rounding error.
        written.date.data[i] = fmYMDtoDate(2024, 1, 5, 9 + i / 60, i % 60, 0);
        written.open.data[i] = 100 + i * 0.25;
        written.high.data[i] = 101 + i * 0.25;
        written.low.data[i] = 99 + i * 0.25;
        written.close.data[i] = 100.5 + i * 0.25;
        written.volume.data[i] = 1000 + i;
    }
    const std::filesystem::path path = dir_ / "export.txt";
    ASSERT_EQ(WriteBarFile(path, written, 2, kBarFormatText, error_), 0) << error_;
    ASSERT_EQ(Read(path), 0);
    ASSERT_EQ(bars_.size, written.size);
    for (int32_t i = 0; i < written.size; ++i) {
        ASSERT_DOUBLE_EQ(bars_.date.data[i], written.date.data[i]) << i;
        ASSERT_DOUBLE_EQ(bars_.open.data[i], written.open.data[i]) << i;
        ASSERT_DOUBLE_EQ(bars_.close.data[i], written.close.data[i]) << i;
        ASSERT_DOUBLE_EQ(bars_.volume.data[i], written.volume.data[i]) << i;
    }
    std::ifstream in(path, std::ios::binary);
    std::string first;
    std::getline(in, first);
    // getline removes only the LF, so the CR left at the end shows that lines end with CR LF.
    EXPECT_EQ(first, "2024/01/05/09/00/00; 100.00; 101.00; 99.00; 100.50; 1000\r");
}

TEST_F(BarFileTest, AnExportReplacesTheFileAndReportsWhatItCannotWrite)
{
    const std::filesystem::path path = Write("old content that is longer\r\n");
    OwnedBars none;
    // A set without bars still truncates the file, so the old content must be gone.
    ASSERT_EQ(WriteBarFile(path, none, 2, kBarFormatCsv, error_), 0);
    EXPECT_EQ(std::filesystem::file_size(path), 0u);

    // The format is checked before the file is opened, so this call fails without touching the
    // path.
    EXPECT_EQ(WriteBarFile(path, none, 2, 0, error_), fmErrInvalidParm);
    EXPECT_EQ(WriteBarFile(dir_, none, 2, kBarFormatText, error_), fmErrFileOpen);
    EXPECT_NE(error_.find(dir_.string()), std::string::npos) << error_;
    // Opening a file for writing does not create its parent folder.
    EXPECT_EQ(WriteBarFile(dir_ / "no" / "such.txt", none, 2, kBarFormatText, error_), fmErrFileOpen);
}

} // namespace
