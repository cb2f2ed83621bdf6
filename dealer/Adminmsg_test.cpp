/*
 * Checks the administrator's message from the first checks to the result line. The check tests
 * need no link. The others put a recording trade link and a recording message box in place of the
 * real ones, send a message, and read back the fields of the one request kept by the link.
 * Languages are set per case, because the server language decides the bytes sent and the display
 * language the wording shown.
 */
#include "dealer/Adminmsg.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Msgdata.h"
#include "core/Textids.h"
#include "core/Wiretags.h"
#include "links/Clicall.h"
#include "links/Tcctestkit.h"
#include "tests/support/Programstate.h"
#include "tests/support/Recordingio.h"

namespace {

// The trade link keeps what it sends; messages are recorded.
class AdminMsgTest : public qm::testsupport::ProgramStateTest {
  protected:
    void SetUp() override
    {
        previousLink_ = TccLink;
        TccLink = &link_;
        messagesToken_ = qm::CommonioHost.Install(io_);
    }
    void TearDown() override
    {
        // Both globals are given back while the members they refer to still exist.
        messagesToken_.Release();
        TccLink = previousLink_;
    }
    // The user id and text fields of the one message sent.
    std::pair<std::string, std::string> SentFields()
    {
        EXPECT_EQ(link_.sent.size(), 1u);
        // EXPECT doesn't stop the test, so this return prevents reading an element that isn't
        // there.
        if (link_.sent.size() != 1)
            return {};
        EXPECT_EQ(link_.sent[0].id, 3140);
        const TMsgData body(link_.sent[0].body.data(), static_cast<uint32_t>(link_.sent[0].body.size()));
        // Exactly the 16 bytes of the field, without a terminator; the string below is built with
        // the length so that the zero bytes are compared too.
        char userId[16] = {};
        EXPECT_EQ(body.GetBinaryExact(tag::UserId, userId, sizeof userId), 0);
        // Starts at a value other than the expected 0, so that a type that was not read would be
        // noticed.
        uint8_t type = 9;
        EXPECT_EQ(body.GetUInt8(tag::Type, &type), 0);
        EXPECT_EQ(type, 0);
        uint32_t length = 0;
        const uint8_t* text = body.FindField(tag::MessageText, &length);
        return {std::string(userId, sizeof userId),
                text ? std::string(reinterpret_cast<const char*>(text), length) : std::string()};
    }

    qm::test::RecordingTccLink link_;
    TTccLink* previousLink_ = nullptr;
    std::vector<std::string> shown_;
    // Holds on to shown_, which must therefore be declared before it.
    qm::test::RecordingIo io_{shown_, qm::test::RecordingIo::kBoxes, qm::test::RecordingIo::Caption::Kept};
    qm::SeamToken messagesToken_;
};

TEST(AdminMsgChecks, TooLongThenNoUserRefuseTheMessage)
{
    struct Case {
        std::string text;
        bool allUsers;
        std::string userId;
        TextId error;
    };
    // 999 characters but 2997 bytes: a limit counted in bytes would refuse this text.
    const std::string chinese999 = [] {
        std::string text;
        for (int i = 0; i < 999; ++i)
            text += "買";
        return text;
    }();
    // The case with 1000 letters and no user fixes the order of the checks: the length is reported
    // first.
    const std::vector<Case> cases = {
        {std::string(999, 'a'), false, "DEMO1", txt::NoText},
        {chinese999, false, "DEMO1", txt::NoText}, // characters, not bytes
        {std::string(1000, 'a'), false, "DEMO1", txt::MessageTooLong},
        {std::string(1000, 'a'), false, "", txt::MessageTooLong},
        {std::string(998, 'a') + "\r\n", true, "", txt::MessageTooLong}, // CR LF counts twice
        {"hello", false, "", txt::InvalidUser},
        {"hello", true, "", txt::NoText},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AdminMsgError({c.text, c.allUsers, c.userId}), c.error) << c.text.size() << " " << c.userId;
    EXPECT_STREQ(GetLangText(txt::MessageTooLong), "Message Too Long (Exceed 1000 Letters)!");
    EXPECT_STREQ(GetLangText(txt::InvalidUser), "Invalid User");
}

TEST_F(AdminMsgTest, AllUsersSendsZeroBytesWhateverTheUserIdHolds)
{
    ASSERT_TRUE(SendAdminMessage({"Market closes early", true, "DEMO1"}, "Admin Message"));
    EXPECT_EQ(SentFields(), std::make_pair(std::string(16, '\0'), std::string("Market closes early")));
    // SentFields expects exactly one message, so the first has to go before the second is sent.
    link_.sent.clear();
    ASSERT_TRUE(SendAdminMessage({std::string(999, 'x'), false, "DEMO1"}, "Admin Message"));
    EXPECT_EQ(SentFields(), std::make_pair("DEMO1" + std::string(11, '\0'), std::string(999, 'x')));
}

// The typed text goes out in the server language's character set and script.
TEST_F(AdminMsgTest, TheTextIsConvertedToTheServersCharacterSet)
{
    struct Case {
        int32_t display;
        int32_t server;
        const char* typed;
        std::string sent;
    };
    // The same word in the two scripts and their character sets. A simplified text for a
    // traditional server must change its characters as well as its encoding.
    const std::string big5 = "\xBD\xD0\xBD\x54\xBB\x7B"; // 請確認
    const std::string gb = "\xC7\xEB\xC8\xB7\xC8\xCF";   // 请确认
    const std::vector<Case> cases = {
        {LANG_SIMPLIFIED, LANG_TRADITIONAL, "请确认", big5},
        {LANG_TRADITIONAL, LANG_SIMPLIFIED, "請確認", gb},
        {LANG_TRADITIONAL, LANG_TRADITIONAL, "請確認", big5},
        {LANG_ENGLISH, LANG_ENGLISH, "Closing at 12:00", "Closing at 12:00"},
    };
    for (const Case& c : cases) {
        SetLanguage(c.display);
        SetServerLanguage(c.server);
        link_.sent.clear();
        ASSERT_TRUE(SendAdminMessage({c.typed, false, "DEMO1"}, "Admin Message"));
        EXPECT_EQ(SentFields().second, c.sent) << c.typed;
    }
}

TEST_F(AdminMsgTest, ARefusedSendSaysSoOnce)
{
    // A negative result from the link stands for a refused send. The empty user id does no harm
    // here, as the message goes to all users.
    link_.result = -1;
    EXPECT_FALSE(SendAdminMessage({"hello", true, ""}, "Admin Message"));
    EXPECT_EQ(shown_, std::vector<std::string>{"Admin Message: not sent: trade link not connected"});
}

TEST_F(AdminMsgTest, TheResultLineShowsOkOrTheCodeAndTheServersText)
{
    SetLanguage(LANG_ENGLISH);
    SetServerLanguage(LANG_ENGLISH);
    EXPECT_EQ(AdminMsgResultText(0, "Message sent"), "OK!");
    EXPECT_EQ(AdminMsgResultText(5, "User not found"), "Error:5 - User not found!");
    // 300 letters from the server are cut to 100; the code, the dash and the closing mark don't
    // count towards that.
    EXPECT_EQ(AdminMsgResultText(-3, std::string(300, 'e').c_str()),
              "Error:-3 - " + std::string(100, 'e') + "!");
    // Now the server's bytes are read as Big5, and the word for "Error" comes from the display
    // language.
    SetServerLanguage(LANG_TRADITIONAL);
    SetLanguage(LANG_TRADITIONAL);
    EXPECT_EQ(AdminMsgResultText(5, "\xBD\xD0\xBD\x54\xBB\x7B"), "錯誤:5 - 請確認!");
}

} // namespace
