// The futures front's command lines and data sections: what a person types
// into the command file or the data file is taken or refused with the form
// it should have.
#include "sim/Simctpcommand.h"

#include <gtest/gtest.h>

#include "sim/Simcommand.h"
#include "sim/Simcontrol.h"
#include "sim/Simctpfront.h"
#include "sim/Simdata.h"

namespace qm::sim {
namespace {

// The book's best prices lie on the tick, without the remainder of a
// binary sum, so that a terminal's decimals check takes them.
TEST(SimCtpFrontTest, BestPricesLieOnTheTick)
{
    // Each case moves a price by one tick in the given direction: 2.05 with a tick of 0.05 and
    // direction -1 must give 2.0.
    const struct {
        double price;
        double tick;
        int direction;
        double expected;
    } cases[] = {
        {3514.6, 0.2, 1, 3514.8}, {3514.6, 0.2, -1, 3514.4}, {0.3, 0.1, 1, 0.4},
        {4100, 1, 1, 4101},       {2.05, 0.05, -1, 2.0},
    };
    // EXPECT_EQ compares doubles exactly, so a result that differs in its last bit fails. A
    // comparison with a tolerance would miss the very thing tested.
    for (const auto& c : cases)
        EXPECT_EQ(SimTickAway(c.price, c.tick, c.direction), c.expected) << c.price << " " << c.tick;
}

TEST(SimCtpCommandTest, LinesAreTakenOrRefusedWithTheirForm)
{
    // Several refused lines lie just past a limit: error id 65 after 64, status 7 after 6, volume
    // 0 below 1, condition 4 below 5. Others have a word too many, a missing one or a word outside
    // the fixed choices.
    const struct {
        const char* line;
        bool taken;
    } cases[] = {
        {"ctp down", true},
        {"ctp up now", false},
        {"ctp refuse_login 48", true},
        {"ctp refuse_login 65", false},
        {"ctp drop md", true},
        {"ctp drop price", false},
        {"ctp silent on", true},
        {"ctp reject_insert 31 资金不足 for the test", true},
        {"ctp reject_insert", false},
        {"ctp flow -3 5", true},
        {"ctp flow -1 5", false},
        {"ctp confirmed no", true},
        {"ctp status CFFEX 6", true},
        {"ctp status CFFEX 7", false},
        {"ctp depth IF2601 3510 5 3510.2 6 3510", true},
        {"ctp depth IF2601 3510 five 3510.2 6 3510", false},
        {"ctp fill 100001 2 3510.2", true},
        {"ctp fill 100001 0 3510.2", false},
        {"ctp cancel 100001", true},
        {"ctp conditional DEMOF1 IF2601 buy 3500 1 6 3520", true},
        {"ctp conditional DEMOF1 IF2601 buy 3500 1 4 3520", false},
        {"ctp conditional DEMOF1 IF2601 hold 3500 1 6 3520", false},
        {"ctp launch", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        // New for each case, so that an error left by one line cannot make the next one look
        // refused.
        SimControl control;
        std::string error;
        // ParseControlCommand returns true for the refused futures lines as well; the refusal
        // shows only in error, which is why taken is compared with error being empty.
        ASSERT_TRUE(ParseControlCommand(c.line, control, error));
        EXPECT_EQ(control.verb, "ctp");
        EXPECT_EQ(error.empty(), c.taken) << error;
    }
    // From here well-formed commands are applied, so each refusal comes from the state of the
    // controls and not from the form of the line.
    SimControls controls;
    SimControl fill;
    std::string error;
    ASSERT_TRUE(ParseControlCommand("ctp fill 100001 1 3510", fill, error));
    EXPECT_EQ(controls.Apply(fill), "no futures front");
    // Declared before the front built on its ctp part, and therefore destroyed after it.
    SimData data;
    ASSERT_EQ(ParseSimData("[ctp_instrument IF2601]\ntick = 0.2\n", data), "");
    SimCtpFront front(data.ctp);
    controls.AddCtpFront(front);
    // The same command now reaches the front, which has no order with that id.
    EXPECT_EQ(controls.Apply(fill), "no working order 100001");
    SimControl depth;
    ASSERT_TRUE(ParseControlCommand("ctp depth IF2601 3510 5 3510.2 6 3510", depth, error));
    EXPECT_EQ(controls.Apply(depth), "");
    SimControl conditional;
    // The data lists the instrument but has no [ctp_user] section, so the user is what is missing.
    ASSERT_TRUE(ParseControlCommand("ctp conditional F1 IF2601 buy 3500 1 6 3520", conditional, error));
    EXPECT_EQ(controls.Apply(conditional), "no futures user F1");
}

TEST(SimCtpDataTest, SectionsFillTheFrontsDataAndFaultsNameTheirLine)
{
    // The instrument's section is called SP1 because its real id contains a blank; the id line
    // then renames it. The statement is given twice to show that its lines add up instead of
    // replacing each other.
    SimData data;
    ASSERT_EQ(ParseSimData(R"([ctp]
broker_id = 8888
trading_day = 20260106
confirmed = yes
statement = 第一行
statement = second line
[ctp_user F1]
password = pw
refuse = 48
position = IF2601 sell 20260105 3 3500.4 3502
[ctp_instrument SP1]
id = SP IF2601&IF2602
class = 3
margin = 0.1, 0.2
commission = 0.1, 0.2, 0.3
prices = 1, 2, 3
)",
                           data),
              "");
    const SimCtpData& ctp = data.ctp;
    EXPECT_EQ(ctp.brokerId, "8888");
    EXPECT_TRUE(ctp.confirmed);
    EXPECT_EQ(ctp.statement.size(), 2u);
    const SimCtpUser& user = ctp.users.at("F1");
    EXPECT_EQ(user.refuseErrorId, 48);
    ASSERT_EQ(user.positions.size(), 1u);
    // The position line says sell, which is stored as '1'.
    EXPECT_EQ(user.positions[0].direction, '1');
    EXPECT_EQ(user.positions[0].lastSettlement, 3502);
    // Looked up by the id, since the id line moved the entry away from the name SP1.
    const SimCtpInstrument& combination = ctp.instruments.at("SP IF2601&IF2602");
    EXPECT_EQ(combination.productClass, '3');
    // The third number of the commission line is the one for closing today.
    EXPECT_EQ(combination.closeTodayCommission, 0.3);
    EXPECT_EQ(combination.prices.size(), 3u);
    const struct {
        const char* text;
        const char* error;
    } faults[] = {
        {"[ctp]\ntrading_day = 2026-01-06\n", "line 2: trading_day must be yyyymmdd"},
        {"[ctp extra]\n", "line 1: section [ctp] takes no name"},
        {"[ctp_user F1]\n[ctp_user F1]\n", "line 2: futures user F1 given twice"},
        {"[ctp_user F1]\nposition = IF2601 hold 20260105 3 1 1\n", "line 2: position side is buy or sell"},
        {"[ctp_instrument X]\nclass = 9\n", "line 2: class is 1-5"},
        {"[ctp_instrument X]\nmargin = 0.1\n",
         "line 2: unknown or malformed [ctp_instrument] value 'margin'"},
    };
    for (const auto& f : faults) {
        SCOPED_TRACE(f.text);
        // Fresh data for each text, so that user F1 of one case is not a duplicate in the next.
        SimData bad;
        EXPECT_EQ(ParseSimData(f.text, bad), f.error);
    }
}

TEST(SimCtpDataTest, GbTextKeepsCharactersWholeAndMarksWhatItCannotHold)
{
    // Each Chinese character becomes two bytes, while the blank and the ASCII letters stay as they
    // are.
    EXPECT_EQ(SimGbText("交易 ok"), "\xBD\xBB\xD2\xD7 ok");
    // The byte 0xff occurs nowhere in valid UTF-8, so the conversion stops at it and a question
    // mark takes its place.
    EXPECT_EQ(SimGbText("\xff"), "?");
}

} // namespace
} // namespace qm::sim
