/*
 * Checks the logging, small file helpers and question shortcuts by calling them in a temporary
 * data folder and reading the resulting files back. A fake clock starts on Monday 2026/01/05 at
 * 09:30 Hong Kong time, so time stamps and weekday file names are known in advance. The log's
 * chain, user tag and fatal flag are shared by the whole program, so the fixture resets them
 * before each of its tests. Lines are examined by fixed columns, and the chain is judged by
 * running the log checker over the file.
 */
#include "core/Commonio.h"

#include "core/Clock.h"
#include "core/Debuglines.h"
#include "core/Logcheck.h"

#include "base/registry/Regtestdir.h"
#include "tests/support/Programstate.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <optional>
#include <regex>
#include <sstream>
#include <sys/stat.h>
#include <thread>
#include <utime.h>

namespace {

constexpr int64_t kMonday0930 = 1767576600; // 2026/01/05 09:30:00 in Hong Kong

// A file that does not exist gives an empty list, just as an empty file does. Only the newline is
// removed from a line, so a carriage return left in the log would show up in the comparison.
std::vector<std::string> ReadLines(const std::string& path)
{
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// Replaces whatever the file held, so one path can take several altered copies of a log in turn.
void WriteLines(const std::string& path, const std::vector<std::string>& lines)
{
    std::ofstream out(path, std::ios::trunc);
    for (const std::string& line : lines)
        out << line << '\n';
}

qm::LogCheckResult Check(const std::string& path)
{
    std::ifstream in(path);
    return qm::CheckLog(in);
}

// Another time zone in force until the end of the scope.
class ScopedZone {
  public:
    // TZ belongs to the whole process, so no other thread should be working with local time while
    // this object lives. The old value is copied because setenv may invalidate the pointer that
    // getenv returned.
    explicit ScopedZone(const char* zone)
    {
        if (const char* current = getenv("TZ"))
            saved_ = current;
        setenv("TZ", zone, 1);
        tzset();
    }
    // An empty saved_ means TZ was not set at all, which differs from TZ set to an empty text, so
    // that case removes the variable. Without tzset the C library could go on using the zone of
    // the scope.
    ~ScopedZone()
    {
        if (saved_)
            setenv("TZ", saved_->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
    ScopedZone(const ScopedZone&) = delete;
    ScopedZone& operator=(const ScopedZone&) = delete;

  private:
    std::optional<std::string> saved_;
};

// Member order matters here: dir_ is read from temp_, and scoped_ takes clock_, so each must
// follow the member it uses. Destruction runs the other way, and TearDown comes before it, while
// the folder and the clock still exist.
class CommonioTest : public qm::testsupport::ProgramStateTest {
  protected:
    qm::SeamToken commonioToken_;
    void SetUp() override
    {
        SetDataFolder(dir_);
        commonioToken_.Release();
        // Returns the tag to NotLoggedIn, which the tests that read the text from column 53 rely
        // on.
        qm::testing::ResetCommonio();
        DebugLines().ShowDebug();
    }
    void TearDown() override
    {
        DebugLines().HideDebug();
        commonioToken_.Release();
        SetDataFolder("");
    }
    // The fake clock's first day is a Monday, so most tests read file 1. File 3 serves as scratch
    // space for altered copies, as no test moves the clock to a Wednesday.
    std::string LogPath(int weekday) const { return dir_ + "/quelmont_" + std::to_string(weekday) + ".log"; }
    void LogIn(std::string account, std::string server) { qm::SetLogUserTag(account, server); }

    qm::testing::TempSettingsDir temp_;
    const std::string dir_ = temp_.Path();
    qm::FakeClock clock_{kMonday0930};
    qm::ScopedClock scoped_{clock_};
};

TEST_F(CommonioTest, LineHasTimePairTagAndText)
{
    WriteLog("Shutdown!");
    std::vector<std::string> lines = ReadLines(LogPath(1));
    ASSERT_EQ(lines.size(), 1u);
    // The pair is two values of eight hex digits each. Counting from 0, the time fills columns 0
    // to 18, the pair 21 to 36, the tag starts at 39, and with NotLoggedIn the text starts at 53.
    EXPECT_TRUE(std::regex_match(
        lines[0], std::regex(R"(2026/01/05 09:30:00 \[[0-9A-F]{16}\] \[NotLoggedIn\] Shutdown!)")))
        << lines[0];
    struct stat st;
    ASSERT_EQ(stat(LogPath(1).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// Lines of one second share a time text; every other second, a clock set
// back, and a changed time zone stamp their own.
TEST_F(CommonioTest, EachLineCarriesItsOwnLocalTime)
{
    WriteLog("a");
    WriteLog("b");
    clock_.AdvanceSeconds(1);
    WriteLog("c");
    // One minute before the start gives 09:29:00, so a time text kept from the line before must
    // not be reused just because the clock did not move forward.
    clock_.SetSeconds(kMonday0930 - 60);
    WriteLog("d");
    {
        // The clock stands still here, so only the zone tells this line from the one before: 09:29
        // less eight hours is 01:29. That is still Monday, so the line stays in the same file.
        const ScopedZone utc("UTC");
        WriteLog("e");
    }
    WriteLog("f");
    std::vector<std::string> lines = ReadLines(LogPath(1));
    const std::vector<std::string> stamps = {"2026/01/05 09:30:00", "2026/01/05 09:30:00",
                                             "2026/01/05 09:30:01", "2026/01/05 09:29:00",
                                             "2026/01/05 01:29:00", "2026/01/05 09:29:00"};
    ASSERT_EQ(lines.size(), stamps.size());
    for (size_t i = 0; i < lines.size(); ++i)
        EXPECT_EQ(lines[i].substr(0, 19), stamps[i]) << lines[i];
}

TEST_F(CommonioTest, UserTagNeedsAccountAndServerName)
{
    struct Case {
        std::string account, server, tag;
    } cases[] = {
        {"", "", "[NotLoggedIn]"},
        {"A001", "", "[NotLoggedIn]"}, // a trade link without TLS
        {"", "srv.test", "[NotLoggedIn]"},
        {"A001", "srv.test", "[A001@srv.test]"},
        {"ACCOUNT-NUMBER-0123456789", std::string(60, 'n'),
         "[ACCOUNT-NUMBER-0@" + std::string(50, 'n') + "]"},
        {"A]1", "evil\n2026/01/01 00:00:00 [x", "[A_1@evil_2026/01/01 00:00:00 _x]"},
    };
    // Each round replaces the tag of the round before. The long account is cut to its first 16
    // characters, ACCOUNT-NUMBER-0, and the 60-letter server name to 50. Brackets and newlines
    // become underscores, so a name can neither close the tag early nor start a forged line.
    for (const Case& c : cases) {
        LogIn(c.account, c.server);
        WriteLog("x");
    }
    std::vector<std::string> lines = ReadLines(LogPath(1));
    ASSERT_EQ(lines.size(), std::size(cases));
    for (size_t i = 0; i < lines.size(); ++i)
        EXPECT_EQ(lines[i].substr(38), " " + cases[i].tag + " x");
    EXPECT_TRUE(Check(LogPath(1)).Ok());
}

TEST_F(CommonioTest, SameTextInOneSecondChainsDifferently)
{
    WriteLog("same");
    WriteLog("same");
    std::vector<std::string> lines = ReadLines(LogPath(1));
    ASSERT_EQ(lines.size(), 2u);
    // The first eight digits come out equal for the same time, tag and text. The last eight carry
    // the chain, so they differ even between identical lines.
    EXPECT_EQ(lines[0].substr(21, 8), lines[1].substr(21, 8));
    EXPECT_NE(lines[0].substr(29, 8), lines[1].substr(29, 8));
}

TEST_F(CommonioTest, LastWeeksFileOfTheWeekdayIsReplaced)
{
    WriteLines(LogPath(1), {"old line of last Monday"});
    // Seven days is 604800 seconds, which gives the file the same weekday but an older date. The
    // stamp must be set after the file is written, since writing updates it.
    struct utimbuf lastMonday {
        kMonday0930 - 7 * 86400, kMonday0930 - 7 * 86400
    };
    ASSERT_EQ(utime(LogPath(1).c_str(), &lastMonday), 0);
    WriteLog("first");
    clock_.AdvanceSeconds(60);
    // The second line of the day must be appended; replacing the file again would leave one line
    // instead of two.
    WriteLog("second");
    std::vector<std::string> lines = ReadLines(LogPath(1));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("first"), std::string::npos);
    clock_.AdvanceSeconds(86400); // Tuesday writes its own file
    WriteLog("third");
    EXPECT_EQ(ReadLines(LogPath(2)).size(), 1u);
}

TEST_F(CommonioTest, WeeklyRingLogReplacesLastWeeksFileOnly)
{
    const std::string monday = dir_ + "/StrategyProgram_1.log";
    WriteLines(monday, {"last Monday"});
    struct utimbuf lastMonday {
        kMonday0930 - 7 * 86400, kMonday0930 - 7 * 86400
    };
    ASSERT_EQ(utime(monday.c_str(), &lastMonday), 0);
    EXPECT_EQ(AppendWeeklyLogLine("StrategyProgram", "09:30:00: first\nsplit"), 0);
    EXPECT_EQ(AppendWeeklyLogLine("StrategyProgram", "09:30:00: second"), 0);
    // The newline inside the text became a space, so one call makes one line. This log adds no
    // time, pair or tag of its own; the times seen here were part of the given text.
    EXPECT_EQ(ReadLines(monday), (std::vector<std::string>{"09:30:00: first split", "09:30:00: second"}));
    clock_.AdvanceSeconds(86400);
    EXPECT_EQ(AppendWeeklyLogLine("StrategyProgram", "Tuesday"), 0);
    EXPECT_EQ(ReadLines(dir_ + "/StrategyProgram_2.log").size(), 1u);
    EXPECT_EQ(ReadLines(monday).size(), 2u);
    SetDataFolder("");
    EXPECT_EQ(AppendWeeklyLogLine("StrategyProgram", "nowhere"), -1);
}

TEST_F(CommonioTest, TodaysFileStampedJustBeforeMidnightIsKept)
{
    // File times come from the kernel's tick clock, which may lag the
    // program's clock by a few milliseconds: a line written just after
    // midnight can leave its new file stamped with the day before.
    const time_t monday = kMonday0930 - 34200;
    // 34200 seconds are nine and a half hours, so the clock stands at Monday 00:00:00 exactly.
    clock_.SetSeconds(monday);
    WriteLog("first of Monday");
    struct utimbuf lagging {
        monday - 1, monday - 1
    };
    // The stamp now reads Sunday 23:59:59. Comparing dates alone would take the file for an old
    // one and lose the first line.
    ASSERT_EQ(utime(LogPath(1).c_str(), &lagging), 0);
    clock_.AdvanceSeconds(1);
    WriteLog("second of Monday");
    EXPECT_EQ(ReadLines(LogPath(1)).size(), 2u);
}

// The day's file stays open from line to line: a file removed meanwhile is
// made again, and another data folder takes the lines from then on.
TEST_F(CommonioTest, LinesFollowARemovedFileAndAMovedFolder)
{
    WriteLog("first");
    // On a POSIX system an open descriptor still accepts writes after its file is unlinked, but
    // they go to a file without a name. The log has to notice this, or the second line would
    // vanish without an error.
    ASSERT_EQ(unlink(LogPath(1).c_str()), 0);
    WriteLog("second");
    std::vector<std::string> lines = ReadLines(LogPath(1));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("second"), std::string::npos);

    qm::testing::TempSettingsDir other;
    SetDataFolder(other.Path());
    WriteLog("third");
    EXPECT_EQ(ReadLines(LogPath(1)).size(), 1u);
    EXPECT_EQ(ReadLines(other.Path() + "/quelmont_1.log").size(), 1u);
}

// The day's file is the weekday of the time zone in force: early on a Monday
// in Hong Kong is still Sunday in UTC, and the lines follow the zone.
TEST_F(CommonioTest, LinesFollowTheWeekdayOfTheZoneInForce)
{
    clock_.SetSeconds(kMonday0930 - 8 * 3600); // Monday 01:30, Sunday 17:30 UTC
    WriteLog("Monday here");
    {
        const ScopedZone utc("UTC");
        WriteLog("Sunday in UTC");
    }
    // Going back to the Monday file must append to it, although a line for another weekday was
    // written in between.
    WriteLog("Monday again");
    EXPECT_EQ(ReadLines(LogPath(0)).size(), 1u);
    EXPECT_EQ(ReadLines(LogPath(1)).size(), 2u);
}

// A burst's lines wait for its outermost end and then all reach the file, in
// the order of their chain; a flush or another thread's line writes the
// waiting ones first, so the order holds.
TEST_F(CommonioTest, BurstLinesReachTheFileAtItsEndInChainOrder)
{
    {
        LogBurst outer;
        WriteLog("one");
        {
            LogBurst inner;
            // The end of the inner burst writes nothing, because the outer one still lives; the
            // empty file below shows it.
            WriteLog("two");
        }
        EXPECT_TRUE(ReadLines(LogPath(1)).empty());
        // This thread has no burst of its own, so its line is written at once, after the two that
        // wait. The join makes sure the file is complete before it is counted.
        std::thread([] { WriteLog("three"); }).join();
        EXPECT_EQ(ReadLines(LogPath(1)).size(), 3u);
        WriteLog("four");
        FlushLogLines();
        EXPECT_EQ(ReadLines(LogPath(1)).size(), 4u);
        // A flush empties the waiting lines but does not end the burst, so this line waits again
        // and the count stays at four until the scope closes.
        WriteLog("five");
        EXPECT_EQ(ReadLines(LogPath(1)).size(), 4u);
    }
    std::vector<std::string> lines = ReadLines(LogPath(1));
    ASSERT_EQ(lines.size(), 5u);
    const char* texts[] = {"one", "two", "three", "four", "five"};
    for (size_t i = 0; i < lines.size(); ++i)
        EXPECT_EQ(lines[i].substr(53), texts[i]);
    EXPECT_TRUE(Check(LogPath(1)).Ok());
}

// Lines of a burst that spans midnight go to the file of their own day.
TEST_F(CommonioTest, BurstAcrossMidnightKeepsEachDaysLines)
{
    clock_.SetSeconds(kMonday0930 + 14 * 3600 + 29 * 60 + 59); // 23:59:59
    {
        LogBurst burst;
        WriteLog("late");
        clock_.AdvanceSeconds(1);
        // Both lines are written after midnight, when the burst ends, so the file must be chosen
        // by each line's own time and not by the time of writing.
        WriteLog("early");
    }
    std::vector<std::string> monday = ReadLines(LogPath(1));
    std::vector<std::string> tuesday = ReadLines(LogPath(2));
    ASSERT_EQ(monday.size(), 1u);
    ASSERT_EQ(tuesday.size(), 1u);
    EXPECT_NE(monday[0].find("late"), std::string::npos);
    EXPECT_NE(tuesday[0].find("early"), std::string::npos);
}

// A crash inside a burst still leaves its lines in the file, once.
TEST_F(CommonioTest, CrashWriterLeavesTheWaitingLinesOnce)
{
    // Gets the day's log file opened first, because the crash writer only writes to a file that is
    // already open.
    WriteLog("before");
    {
        LogBurst burst;
        WriteLog("inside");
        WriteWaitingLogLinesOnCrash();
        EXPECT_EQ(ReadLines(LogPath(1)).size(), 2u);
    }
    // The burst has ended by now. Had the crash writer left its line waiting, it would be here
    // twice and the count would be three.
    EXPECT_EQ(ReadLines(LogPath(1)).size(), 2u);
    EXPECT_TRUE(Check(LogPath(1)).Ok());
}

TEST_F(CommonioTest, TextsStayOneBoundedLineWithoutSecrets)
{
    WriteLog("%s", std::string(60000, 'a').c_str());
    WriteLog("reply:\nline two\r\n");
    WriteLog("GET /x?user=U1&password=hunter2&sso_token=abc123 done");
    std::vector<std::string> lines = ReadLines(LogPath(1));
    ASSERT_EQ(lines.size(), 3u);
    // 38 characters of time and pair, 15 of tag with its surrounding spaces, then the text cut
    // from 60000 to 40000, make 40053.
    EXPECT_EQ(lines[0].size(), 38 + 15 + qm::kLogTextMax);
    // Each control character becomes one space, so the final carriage return and newline leave
    // two.
    EXPECT_EQ(lines[1].substr(53), "reply: line two  ");
    EXPECT_EQ(lines[2].substr(53), "GET /x?user=U1&password=***&sso_token=*** done");
    EXPECT_TRUE(Check(LogPath(1)).Ok());
}

TEST(MaskSecretsTest, OnlySecretNamedValuesAreMasked)
{
    struct Case {
        const char* text;
        const char* masked;
    } cases[] = {
        {"Password=abc", "Password=***"},
        {"newPwd=x1, oldPwd=x2", "newPwd=***, oldPwd=***"},
        {"token=", "token="},
        {"key=1&qty=5", "key=1&qty=5"},
        {"a==b", "a==b"},
        {"login_token=\"t\"", "login_token=\"t\""},
    };
    // Names match in any of the spellings used here and also as part of a longer name, as in
    // newPwd. A value ends at a comma or an ampersand, and an empty value gets no mask.
    for (const Case& c : cases)
        EXPECT_EQ(qm::MaskSecrets(c.text), c.masked) << c.text;
}

TEST_F(CommonioTest, ProgramLogsVerifyAndAlteredLinesFail)
{
    LogIn("A001", "srv.test");
    for (int i = 0; i < 5; ++i) {
        WriteLog("line %d", i);
        clock_.AdvanceSeconds(1);
    }
    qm::testing::ResetCommonio(); // the program starts again
    for (int i = 5; i < 8; ++i)
        WriteLog("line %d", i);
    qm::LogCheckResult good = Check(LogPath(1));
    EXPECT_TRUE(good.Ok());
    EXPECT_EQ(good.lines, 8);
    // The file's first line counts as a restart too: one for the first start and one after the
    // reset make two.
    EXPECT_EQ(good.restarts, 2);

    std::vector<std::string> lines = ReadLines(LogPath(1));
    // Writes the altered copy to the scratch file, so Monday's log stays intact, and returns the
    // faulty line numbers, counted from 1.
    auto faultsOf = [&](std::vector<std::string> altered) {
        WriteLines(LogPath(3), altered);
        std::vector<int> faulty;
        for (const auto& fault : Check(LogPath(3)).faults)
            faulty.push_back(fault.line);
        return faulty;
    };
    std::vector<std::string> edited = lines;
    edited[2].back() = '9';
    EXPECT_EQ(faultsOf(edited), std::vector<int>{3});
    std::vector<std::string> retimed = lines;
    // Column 18 is the last digit of the seconds, so 09:30:03 becomes 09:30:00; the time is
    // covered by the pair as well as the text.
    retimed[3][18] = '0';
    EXPECT_EQ(faultsOf(retimed), std::vector<int>{4});
    std::vector<std::string> removed = lines;
    removed.erase(removed.begin() + 1);
    EXPECT_EQ(faultsOf(removed), std::vector<int>{2});
    std::vector<std::string> garbage = lines;
    // The checker reports the foreign line and carries on from the last good one, so the real line
    // after it is not a fault.
    garbage.insert(garbage.begin() + 4, "hello");
    EXPECT_EQ(faultsOf(garbage), std::vector<int>{5});
}

TEST_F(CommonioTest, ADayFileOfAProgramRunningPastMidnightVerifies)
{
    // The first line of Monday's file continues the chain of Sunday's last line.
    clock_.SetSeconds(kMonday0930 - 34200 - 2); // Sunday 23:59:58
    WriteLog("night session");
    // Four seconds from 23:59:58 lead to Monday 00:00:02.
    clock_.AdvanceSeconds(4);
    WriteLog("after midnight");
    WriteLog("next");
    ASSERT_EQ(ReadLines(LogPath(0)).size(), 1u);
    qm::LogCheckResult monday = Check(LogPath(1));
    EXPECT_EQ(monday.lines, 2);
    // The reason is read only when the check fails, so indexing the list of faults does no harm
    // when it is empty.
    EXPECT_TRUE(monday.Ok()) << monday.faults[0].reason;

    // Beyond the first line a line that links to nothing is still a fault.
    std::vector<std::string> lines = ReadLines(LogPath(1));
    // Puts a copy of the first line in second place, with the first eight digits of its pair set
    // to zero and the chain half kept.
    lines.insert(lines.begin() + 1, lines[0].substr(0, 21) + "00000000" + lines[0].substr(29));
    WriteLines(LogPath(3), lines);
    EXPECT_FALSE(Check(LogPath(3)).Ok());
}

TEST_F(CommonioTest, LinesThatCannotBeWrittenGoToTheDebugWindow)
{
    // The folder is never made, so opening the file fails with errno 2. The log does not create
    // missing folders.
    SetDataFolder(dir_ + "/missing");
    WriteLog("lost");
    std::vector<std::string> debug = DebugLines().Lines();
    ASSERT_EQ(debug.size(), 1u);
    // The window gets the reason for the failure and not the text of the lost line.
    EXPECT_EQ(debug[0], "Unable to open file correctly : errno = 2, reason = No such file or directory");
}

TEST_F(CommonioTest, FatalErrorLogsAndRaisesTheFlag)
{
    EXPECT_FALSE(IsFatalErrorSet());
    FatalError("Decrypt Error(%s)", "broker");
    EXPECT_TRUE(IsFatalErrorSet());
    std::vector<std::string> lines = ReadLines(LogPath(1));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].substr(53), "Decrypt Error(broker)");
}

TEST_F(CommonioTest, ExceptAndWebOrderLogs)
{
    EXPECT_EQ(WriteExceptLog("boom %d", 1), 0);
    EXPECT_EQ(WriteWebOrderLog("order %s", "O1"), 0);
    EXPECT_EQ(WriteWebOrderLog("order %s", "O2"), 0);
    // These logs hold only the time and the text, without pair or tag, so the log checker does not
    // apply to them.
    EXPECT_EQ(ReadLines(dir_ + "/except.log"), std::vector<std::string>{"2026/01/05 09:30:00 boom 1"});
    EXPECT_EQ(ReadLines(dir_ + "/weborderdata_1.log"),
              (std::vector<std::string>{"2026/01/05 09:30:00 order O1", "2026/01/05 09:30:00 order O2"}));
    SetDataFolder(dir_ + "/missing");
    EXPECT_EQ(WriteExceptLog("boom"), -1);
    EXPECT_EQ(WriteWebOrderLog("order"), -1);
}

TEST_F(CommonioTest, FileHelpers)
{
    EXPECT_EQ(SaveTextFile("report", "body", 1), 0);
    EXPECT_EQ(SaveTextFile("page", "<p>", 2), 0);
    EXPECT_EQ(ReadLines(dir_ + "/report.txt"), std::vector<std::string>{"body"});
    EXPECT_EQ(ReadLines(dir_ + "/page.html"), std::vector<std::string>{"<p>"});
    // The name becomes part of a path, so separators, the parent folder and an empty name are
    // refused before a file is made.
    for (const char* bad : {"../escape", "a/b", "..", ""})
        EXPECT_EQ(SaveTextFile(bad, "x", 1), -1) << bad;

    std::string far = dir_ + "/far.txt";
    ASSERT_EQ(AppendTextLine(far.c_str(), "x"), 0);
    // This lies beyond 2147483647, the largest signed 32-bit value, so a time squeezed into 32
    // bits anywhere on the way would fail the test.
    constexpr time_t kJune23In2050Utc = 2539555200;
    struct utimbuf in2050 {
        kJune23In2050Utc + 15 * 3600, kJune23In2050Utc + 15 * 3600
    }; // 23:00 in Hong Kong
    ASSERT_EQ(utime(far.c_str(), &in2050), 0);
    // Hong Kong's midnight is 16:00 UTC of the day before. Rounding down to whole UTC days would
    // give a result eight hours too late.
    EXPECT_EQ(GetFileDate(far.c_str()), kJune23In2050Utc - 8 * 3600); // that day's midnight in Hong Kong
    EXPECT_EQ(DeleteFileName(far.c_str()), 0);
    EXPECT_EQ(GetFileDate(far.c_str()), 0);
}

TEST(SubstrToIntTest, ReadsBoundedDigits)
{
    struct Case {
        const char* text;
        int offset, length;
        int32_t value;
    } cases[] = {{"20260105", 0, 4, 2026}, {"20260105", 4, 2, 1}, {"20260105", 6, 10, 5},
                 {"20260105", 8, 2, 0},    {"abc", 0, 3, 0},      {"12", -1, 2, 0},
                 {"12", 0, 100, 0}};
    // Reading stops at the end of the text, so ten characters from offset 6 of "20260105" give 5.
    // An offset at the end, a negative offset, text without digits and a length of 100 all give 0.
    for (const Case& c : cases)
        EXPECT_EQ(SubstrToInt(c.text, c.offset, c.length), c.value) << c.text;
}

TEST_F(CommonioTest, QuestionsWithoutAWindowAnswerNo)
{
    // No host is installed yet, so the default one answers: 0 for the box and kIdNo for the
    // pop-up. Neither counts as Yes.
    EXPECT_FALSE(AskYesNo("Sure?", "Q"));
    EXPECT_FALSE(AskYesNoPopup("Sure?", "Q"));
    // The box answers Yes to a question; the pop-up was closed.
    class ClosedPopupHost final : public qm::TCommonioHost {
      public:
        int MessageBox(const std::string&, const std::string&, int flags) override
        {
            // Answers Yes only when the flags are exactly kMbYesNo, so the test also proves that
            // AskYesNo asks for a Yes/No box.
            return flags == kMbYesNo ? kIdYes : 0;
        }
        // 2 is neither kIdYes nor kIdNo. Code that only ruled out kIdNo would take a closed pop-up
        // for consent.
        int AskYesNoPopup(const std::string&, const std::string&) override { return 2; }
    } host;
    // Declared after the host, so the token goes out of scope while the host object still exists.
    qm::SeamToken commonioToken = qm::CommonioHost.Install(host);
    EXPECT_TRUE(AskYesNo("Sure?", "Q"));
    EXPECT_FALSE(AskYesNoPopup("Sure?", "Q"));
}

} // namespace
