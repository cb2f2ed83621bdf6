/*
 * Checks the limit kinds without a server. The table, the text of the current limit and the check
 * of a typed one are tested as plain calls; sending goes through a recording link put in place of
 * TccLink. The fixture swaps in that link and the message host for each test and puts things back
 * afterwards, so sent messages are read from link_ and message boxes from shown_.
 */
#include "dealer/Limitchange.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Msgdata.h"
#include "core/Textids.h"
#include "core/Wiretags.h"
#include "links/Clicall.h"
#include "links/Clientacc.h"
#include "links/Tcctestkit.h"
#include "tests/support/Programstate.h"
#include "tests/support/Recordingio.h"

namespace {

// The trade link keeps what it sends; messages are recorded.
class LimitChangeTest : public qm::testsupport::ProgramStateTest {
  protected:
    void SetUp() override
    {
        // Saved before the swap, so that TearDown can restore the pointer even after a test has
        // set TccLink to null.
        previousLink_ = TccLink;
        TccLink = &link_;
        messagesToken_ = qm::CommonioHost.Install(io_);
    }
    void TearDown() override
    {
        messagesToken_.Release();
        TccLink = previousLink_;
    }

    qm::test::RecordingTccLink link_;
    TTccLink* previousLink_ = nullptr;
    // Must stay above io_, which is built from it and records the boxes into it.
    std::vector<std::string> shown_;
    qm::test::RecordingIo io_{shown_, qm::test::RecordingIo::kBoxes, qm::test::RecordingIo::Caption::Kept};
    // Declared after io_, so it is destroyed before the host it installed.
    qm::SeamToken messagesToken_;
};

TEST(LimitKinds, EachLetterHasItsTitleAndUnlimitedBoxAndOtherLettersNone)
{
    struct Case {
        char letter;
        const char* title;
        bool unlimitedBox;
        const char* help;
    };
    for (const Case& c : std::vector<Case>{{'C', "Change Credit Granted", false, "help=07030000"},
                                           {'M', "Change Maximum Margin", true, "help=07040000"},
                                           {'L', "Change Max Loan Limit", true, "help=07050000"},
                                           {'G', "Change Trading Limit", false, "help=07030000"}}) {
        const TLimitKind* kind = LimitKindOf(c.letter);
        ASSERT_NE(kind, nullptr) << c.letter;
        EXPECT_STREQ(GetLangText(kind->title), c.title);
        EXPECT_EQ(kind->unlimitedBox, c.unlimitedBox) << c.letter;
        EXPECT_STREQ(kind->helpId, c.help);
    }
    // Letters match by case, and the NUL of a default TLimitKind finds no row.
    for (const char letter : {'c', 'X', '\0'})
        EXPECT_EQ(LimitKindOf(letter), nullptr) << letter;
}

// 0 means no limit only where the kind has the Unlimited box.
TEST(LimitKinds, TheExistingLimitShowsGroupedOrUnlimited)
{
    TAccInfo info{};
    info.CreditGranted = 0;
    info.MaxMargin = 0;
    info.MaxLoanLimit = 1234567.5;
    info.TradingLimit = -500;
    EXPECT_EQ(ExistingLimitText(*LimitKindOf('C'), info), "0");
    EXPECT_EQ(ExistingLimitText(*LimitKindOf('M'), info), "Unlimited");
    EXPECT_EQ(ExistingLimitText(*LimitKindOf('L'), info), "1,234,567.5");
    EXPECT_EQ(ExistingLimitText(*LimitKindOf('G'), info), "-500");
}

TEST(LimitKinds, TheNewLimitIsCheckedByKind)
{
    struct Case {
        char letter;
        std::string typed;
        bool unlimited;
        bool accepted;
        // Compared only for accepted input; the 0 in the refused rows is a filler.
        double value;
    };
    // The rows sit on either side of each rule: 0.5 and 0 are under the minimum of 1 for 'L' and
    // 'M', 1 just meets it, and 'G' takes the same 0.5 because it has no minimum. The row typed
    // "Unlimited" relies on the ticked box, which gives 0 without reading the text.
    const std::vector<Case> cases = {
        {'L', "0.5", false, false, 0},     {'M', "0", false, false, 0},
        {'M', "1", false, true, 1},        {'L', "1,234.5", false, true, 1234.5},
        {'M', "Unlimited", true, true, 0}, {'L', "", false, false, 0},
        {'C', "0", false, true, 0},        {'C', "-500", false, true, -500},
        {'C', "-", false, true, 0},        {'G', "0.5", false, true, 0.5},
        {'G', "", false, false, 0},        {'C', "inf", false, false, 0},
        {'C', "12", true, true, 12}, // no Unlimited box: the check is ignored
    };
    for (const Case& c : cases) {
        const TLimitKind& kind = *LimitKindOf(c.letter);
        const TextId error = LimitInputError(kind, c.typed, c.unlimited);
        EXPECT_EQ(error, c.accepted ? txt::NoText : txt::InvalidAmount) << c.letter << " " << c.typed;
        if (c.accepted) {
            EXPECT_EQ(LimitValueOf(kind, c.typed, c.unlimited), c.value) << c.letter << " " << c.typed;
        }
    }
    EXPECT_STREQ(GetLangText(txt::InvalidAmount), "Invalid Amount!");
}

TEST_F(LimitChangeTest, EachKindSendsItsMessageWithTheAccountSessionIdAndValue)
{
    struct Case {
        char letter;
        uint16_t id;
        uint16_t valueTag;
    };
    // Each kind has its own message id and value tag, so a mixed-up case in SendLimitChange's
    // switch shows as a mismatch here.
    for (const Case& c : std::vector<Case>{{'C', 3132, tag::CreditGranted},
                                           {'M', 3133, tag::MaxMargin},
                                           {'L', 3136, tag::MaxLoanLimit},
                                           {'G', 3148, tag::TradingLimit}}) {
        // Emptied for each kind, so that index 0 below is this kind's message.
        link_.sent.clear();
        // The account field is full: it is not terminated.
        ASSERT_TRUE(SendLimitChange(*LimitKindOf(c.letter), "ACCOUNT123456789", -500, "t"));
        ASSERT_EQ(link_.sent.size(), 1u);
        EXPECT_EQ(link_.sent[0].id, c.id);
        const TMsgData body(link_.sent[0].body.data(), static_cast<uint32_t>(link_.sent[0].body.size()));
        // Exactly 16 bytes with no room for a NUL, hence the explicit length when the string is
        // built below.
        char account[16] = {};
        EXPECT_EQ(body.GetBinaryExact(tag::Account, account, sizeof account), 0);
        EXPECT_EQ(std::string(account, 16), "ACCOUNT123456789");
        uint32_t length = 0;
        // The session id travels in the Password field; its presence and its length of 16 are
        // checked, not its content.
        EXPECT_NE(body.FindField(tag::Password, &length), nullptr);
        EXPECT_EQ(length, 16u);
        double value = 0;
        EXPECT_EQ(body.GetDouble(c.valueTag, &value), 0) << c.letter;
        EXPECT_EQ(value, -500);
    }
    // A send that goes through shows no message box, for any of the four kinds.
    EXPECT_TRUE(shown_.empty());
}

TEST_F(LimitChangeTest, ARefusedSendSaysSoOnce)
{
    // Two ways to fail follow: a link that returns a negative result, then no link at all. Each
    // shows one box, which makes the two equal lines expected at the end.
    link_.result = -1;
    EXPECT_FALSE(SendLimitChange(*LimitKindOf('C'), "ACC1", 10, "Change Credit Granted"));
    TccLink = nullptr;
    EXPECT_FALSE(SendLimitChange(*LimitKindOf('C'), "ACC1", 10, "Change Credit Granted"));
    EXPECT_EQ(shown_,
              std::vector<std::string>(2, "Change Credit Granted: not sent: trade link not connected"));
}

} // namespace
