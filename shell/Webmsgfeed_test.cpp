/*
 * Runs the message feed against the real general message list and checks the parsing of tool page
 * titles. The fixture creates the list, and its Poll plays the data-change poll: it asks the feed
 * for titles and then clears the list's marks. The feed test is one sequence in which each step
 * depends on the count and marks left by the step before.
 */
#include "shell/Webmsgfeed.h"
#include "tests/support/Programstate.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

class WebMsgFeedTest : public qm::testsupport::ProgramStateTest {
  protected:
    void SetUp() override
    {
        // The feed formats local time, so the zone is fixed: 1700000000 is 22:13:20 UTC, eight
        // hours behind the expected text.
        setenv("TZ", "Asia/Hong_Kong", 1);
        ASSERT_EQ(InitGenMsg(), 0);
    }
    void TearDown() override { FreeGenMsg(); }
    // The data-change poll's view: flags cleared after each fan-out.
    std::vector<std::string> Poll()
    {
        TGenMsgList& list = *GenMsgList();
        std::vector<std::string> titles = feed_.Poll(list, list.IsChanged() != 0);
        // With the marks left set, a later poll would push the same messages again.
        list.ClearUpdated();
        list.ClearChanged();
        return titles;
    }
    TWebMsgFeed feed_;
};

TEST_F(WebMsgFeedTest, StoredMessagesGoOneAtATimeEachAfterTheLastWasAccepted)
{
    AddGenMsg(1700000000, 0, "first", 0, 0); // 06:13:20 in Hong Kong
    AddGenMsg(0, 0, "second", 0, 0);
    // Not ready: only what is new is pushed, all with the same number.
    EXPECT_EQ(Poll(), (std::vector<std::string>{"1:MSG:ADD_MESSAGE;06:13:20|1|first",
                                                "1:MSG:ADD_MESSAGE;|1|second"}));
    // Those pushes came before the page could take them: once it is ready the
    // first stored message goes again.
    feed_.OnTitle("7:VQ:TITLE");
    EXPECT_TRUE(feed_.Ready());
    // The marks are already cleared, so this message comes from the stored list, chosen by the
    // accepted count of 0.
    EXPECT_EQ(Poll(), std::vector<std::string>{"1:MSG:ADD_MESSAGE;06:13:20|1|first"});
    EXPECT_TRUE(Poll().empty()) << "waits for the accept";
    feed_.OnTitle("8:VQ:ACCEPT");
    EXPECT_EQ(Poll(), std::vector<std::string>{"2:MSG:ADD_MESSAGE;|1|second"});
    // The count becomes 2, equal to the number of stored messages, so nothing is due.
    feed_.OnTitle("9:VQ:ACCEPT;2");
    EXPECT_TRUE(Poll().empty());
    // A new message while ready goes at once.
    AddGenMsg(0, 0, "third", 0, 0);
    // The changed list sends it without another accept. Its number is 3, one above the accepted 2.
    EXPECT_EQ(Poll(), std::vector<std::string>{"3:MSG:ADD_MESSAGE;|1|third"});
    feed_.Reset();
    EXPECT_FALSE(feed_.Ready());
    EXPECT_EQ(feed_.Accepted(), 0);
}

TEST(WebToolPage, TitlesAskForAWindowOrASize)
{
    struct Case {
        const char* title;
        TToolTitleCommand command;
        const char* code;
        int32_t width;
        int32_t height;
    };
    // The last two rows show that "VQ" must match in case and must be the second part, after a
    // sequence part.
    const Case cases[] = {
        {"x:VQ:GOTO;02020000:", TToolTitleCommand::Goto, "02020000", 0, 0},
        {"x:VQ:GOTO;", TToolTitleCommand::None, "", 0, 0},
        {"x:VQ:SIZE;300,200", TToolTitleCommand::Size, "", 300, 200},
        {"x:VQ:SIZE;300", TToolTitleCommand::Size, "", 300, 0},
        {"x:vq:SIZE;300,200", TToolTitleCommand::None, "", 0, 0},
        {"VQ:GOTO;02020000", TToolTitleCommand::None, "", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        const TToolTitle parsed = ParseToolTitle(c.title);
        EXPECT_EQ(parsed.command, c.command);
        EXPECT_EQ(parsed.code, c.code);
        EXPECT_EQ(parsed.width, c.width);
        EXPECT_EQ(parsed.height, c.height);
    }
    EXPECT_EQ(ToolKitFunction("02020000").windowClass, "TfrmPriceDepth");
    EXPECT_EQ(ToolKitFunction("02010004").target, TToolTarget::DailyChart);
    EXPECT_EQ(ToolKitFunction("02010004").argument, 2);
    EXPECT_EQ(ToolKitFunction("99999999").target, TToolTarget::None);
}

} // namespace
