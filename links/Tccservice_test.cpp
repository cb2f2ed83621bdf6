// The service pushes and administrative replies, from bodies written byte by byte.
#include <gtest/gtest.h>

#include "links/Tcctestkit.h" // first: it names ::testing inside qm

#include <optional>
#include <string>
#include <vector>

#include "core/Commondata.h"
#include "core/Commonio.h"
#include "core/Options.h"
#include "core/Rights.h"
#include "core/Wiretags.h"
#include "links/Multireq.h"
#include "links/Replymsg.h"
#include "links/Tccservice.h"
#include "tests/support/Oddlotfixtures.h"
#include "tests/support/Servicefixtures.h"
#include "tests/support/Tradeactionfixtures.h"

namespace {

using qm::test::Wire;

// Feeds hand-written message bodies to the fixture's link and checks what comes out: hook calls,
// pop-ups, status texts, stored messages, globals and sent replies. The fixture stands in as the
// reply-message host and records pop-ups, a small I/O host records status texts, and hooks write
// one line per call into events_, so both content and order can be compared. Rights, options and
// the market state are shared by the whole process, so tests clear or reset what they changed.
// Tests that need further hooks install them on the same link in their own body.
struct Popup {
    std::string text;
    std::string caption;
    int32_t messageNo;
};

// Records the status-bar texts.
class TccServiceIoHost final : public qm::TCommonioHost {
  public:
    // Keeps only a reference, so the vector must outlive the host.
    explicit TccServiceIoHost(std::vector<std::string>& status) : status_(status) {}
    void StatusText(const std::string& text) override { status_.push_back(text); }

  private:
    std::vector<std::string>& status_;
};

// The fixture keeps the pop-ups.
class TccService : public qm::test::AccountTest, public TReplyMsgHost {
  protected:
    qm::SeamToken replyMsgToken_;
    qm::SeamToken commonioToken_;
    void SetUp() override
    {
        AccountTest::SetUp();
        // A fatal failure here makes gtest skip the test body, so no test runs against a message
        // list that was not created.
        ASSERT_EQ(InitGenMsg(), 0);
        // Only the hooks that several tests share are set here. The others stay unset, which lets
        // a test show what a push does when nobody listens.
        TTccDataHooks& data = tcc_.Data();
        data.businessDate = [this](int32_t date) { events_.push_back("date " + std::to_string(date)); };
        data.webCategory = [this](const char* text, int32_t category) {
            events_.push_back("link " + std::to_string(category) + " " + text);
        };
        data.webLinksChanged = [this] { events_.push_back("links done"); };
        data.closePositionMessage = [this](const char* account, const char* line) {
            events_.push_back(std::string("close-position ") + account + " " + line);
        };
        replyMsgToken_ = ReplyMsgHost.Install(*this);
        commonioToken_ = qm::CommonioHost.Install(io_);
    }
    void TearDown() override
    {
        // The hosts are released in the reverse order of their installation, and before the
        // fixture that implements them is destroyed.
        commonioToken_.Release();
        replyMsgToken_.Release();
        FreeGenMsg();
        // The state is a global that would otherwise carry over into the next test.
        MarketState = 0;
        AccountTest::TearDown();
    }
    // Copies the texts out of the global message list in list order, so a test can compare the
    // whole content at once and see an unexpected extra message.
    std::vector<std::string> StoredMessages() const
    {
        std::vector<std::string> texts;
        for (int i = 0; i < GenMsgList()->Count(); ++i)
            texts.emplace_back(GenMsgList()->At(i)->text);
        return texts;
    }

    // One received message and the single hook event it must give.
    struct HookCase {
        uint16_t id;
        uint8_t msgClass;
        std::string body;
        std::string event;
    };
    // Compares with a list of exactly one event, so a message that fires a second hook, or none,
    // fails. Clearing before each message keeps the cases independent of their order.
    void ExpectEachEvent(const std::vector<HookCase>& cases)
    {
        for (const HookCase& c : cases) {
            events_.clear();
            tcc_.Receive(c.id, c.msgClass, c.body);
            EXPECT_EQ(events_, std::vector<std::string>{c.event}) << c.event;
        }
    }

    // Records the pop-up and shows nothing. The two unnamed numbers are not recorded; messageNo
    // is, because it tells whether closing the pop-up has something to acknowledge.
    void QueueMessage(std::string_view text, std::string_view caption, int32_t, int32_t,
                      int32_t messageNo) override
    {
        popups_.push_back({std::string(text), std::string(caption), messageNo});
    }

    std::vector<std::string> events_;
    std::vector<Popup> popups_;
    std::vector<std::string> status_;
    // Declared after status_, so that the vector exists before the host binds to it and is
    // destroyed after it.
    TccServiceIoHost io_{status_};
};

// Covers the two simplest handlers over absent, wrong-width, zero and over-long fields. The date
// handler drops what it cannot use, while the link handler always calls its hook and fills the
// gaps with 0 or an empty text.
TEST_F(TccService, PushesReachTheirHooksWithMissingFieldsAsDefaults)
{
    struct Case {
        uint16_t id;
        std::string body;
        std::string event; // empty: the push is dropped
    };
    // A field is a two-byte tag, a two-byte length and the value, all low byte first. In the first
    // body 09 02 is tag 521, 04 00 is length 4, and 09 25 35 01 is 0x01352509, which is 20260105.
    // Such bodies pass their length to std::string because a zero byte would otherwise end them.
    // The two links of 255 and 256 characters sit on either side of what the handler's 256-byte
    // buffer can hold with its terminator.
    const Case cases[] = {
        {kMsgBusinessDate, std::string("\x09\x02\x04\x00\x09\x25\x35\x01", 8), "date 20260105"},
        // Without a usable date the push would count as a new business day.
        {kMsgBusinessDate, "", ""},
        {kMsgBusinessDate, Wire().U16(tag::BusinessDate, 7), ""}, // of another width
        {kMsgBusinessDate, Wire().I32(tag::BusinessDate, 0), ""},
        {kMsgWebCategory,
         std::string("\x0e\x02\x09\x00"
                     "https://x"
                     "\x10\x02\x04\x00\x17\x00\x00\x00",
                     21),
         "link 23 https://x"},
        {kMsgWebCategory, Wire().I32(tag::WebCategory, 4), "link 4 "},
        {kMsgWebCategory, Wire().Text(tag::WebLink, std::string(255, 'a')).I32(tag::WebCategory, 5),
         "link 5 " + std::string(255, 'a')},
        {kMsgWebCategory, Wire().Text(tag::WebLink, std::string(256, 'a')).I32(tag::WebCategory, 5),
         "link 5 "}, // too long
    };
    for (const Case& c : cases) {
        events_.clear();
        tcc_.Receive(c.id, kMsgClassRequest, c.body);
        if (c.event.empty()) {
            EXPECT_TRUE(events_.empty()) << testing::PrintToString(c.body);
            continue;
        }
        ASSERT_FALSE(events_.empty()) << c.event;
        // Only the first event is compared, so an end-of-links event after a date would not fail
        // here; the next test pins that order.
        EXPECT_EQ(events_.front(), c.event);
    }
}

TEST_F(TccService, TheDateAfterARunOfLinksEndsTheRun)
{
    tcc_.Receive(kMsgWebCategory, kMsgClassRequest,
                 Wire().Text(tag::WebLink, "https://a").I32(tag::WebCategory, 1));
    tcc_.Receive(kMsgWebCategory, kMsgClassRequest,
                 Wire().Text(tag::WebLink, "https://b").I32(tag::WebCategory, 2));
    // The date has to reach its own hook first and only then close the run, which is why the
    // expected list ends with the links-done event.
    tcc_.Receive(kMsgBusinessDate, kMsgClassRequest, Wire().I32(tag::BusinessDate, 20260105));
    EXPECT_EQ(events_, (std::vector<std::string>{"link 1 https://a", "link 2 https://b", "date 20260105",
                                                 "links done"}));
    // A reply with the same id is not the push.
    events_.clear();
    tcc_.Receive(kMsgBusinessDate, kMsgClassReply, Wire().I32(tag::BusinessDate, 20260106));
    EXPECT_TRUE(events_.empty());
}

// Walks the type and rights table of the general message. Number 7 must come back on the pop-up
// for types 1 and 8 but turn into 0 for type 0. A quiet right removes the pop-up and leaves the
// stored copy alone.
TEST_F(TccService, GeneralMessagesPopUpByTypeAndRights)
{
    struct Case {
        const char* name;
        // Empty means that the user holds neither of the two silencing rights.
        std::optional<Right> quietRight;
        uint8_t type;
        int32_t number;
        int32_t popupNumber; // -1: no pop-up
        bool stored;
    };
    const Case cases[] = {
        {"numbered message", std::nullopt, 1, 7, 7, true},
        {"type 8", std::nullopt, 8, 9, 9, true},
        {"quiet by bit 97", Right::TraderApiOrders, 1, 7, -1, true},
        {"quiet by bit 98", Right::TraderApiPrices, 1, 7, -1, true},
        {"type 0 is never acknowledged", std::nullopt, 0, 7, 0, false},
        {"type 0 for a quiet user", Right::TraderApiOrders, 0, 7, -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        popups_.clear();
        GenMsgList()->Clear();
        // Rights are cleared for each case, or the quiet right of an earlier row would silence the
        // rows after it.
        UserRights.Clear();
        if (c.quietRight)
            SetRight(*c.quietRight, true);
        tcc_.Receive(kMsgGeneralMessage, kMsgClassRequest,
                     Wire()
                         .I32(tag::RequestNo, c.number)
                         .I32(tag::Time, 1767585600)
                         .U8(tag::Type, c.type)
                         .Text(tag::MessageText, "Market opens late"));
        // The pop-up is checked apart from the stored list, because a quiet user must lose the
        // first and keep the second.
        if (c.popupNumber < 0) {
            EXPECT_TRUE(popups_.empty());
        } else {
            ASSERT_EQ(popups_.size(), 1u);
            EXPECT_EQ(popups_[0].text, "Market opens late");
            EXPECT_EQ(popups_[0].caption, "Message");
            EXPECT_EQ(popups_[0].messageNo, c.popupNumber);
        }
        EXPECT_EQ(StoredMessages(),
                  c.stored ? std::vector<std::string>{"Market opens late"} : std::vector<std::string>{});
        // The message window shows a stored value as a date: the number is
        // the pop-up's to acknowledge, not the message's date.
        for (int i = 0; i < GenMsgList()->Count(); ++i)
            EXPECT_EQ(GenMsgList()->At(i)->value, 0);
    }
    EXPECT_TRUE(tcc_.sent.empty()); // acknowledged only when the pop-up closes
}

TEST_F(TccService, AType9MessageGoesOnlyToTheClosePositionMonitor)
{
    // 12:00:00 in Hong Kong.
    tcc_.Receive(kMsgGeneralMessage, kMsgClassRequest,
                 Wire()
                     .I32(tag::RequestNo, 4)
                     .I32(tag::Time, 1767585600)
                     .U8(tag::Type, 9)
                     .Fixed(tag::Account, "ACC1", 16)
                     .Text(tag::MessageText, "closed"));
    // The time stands in front of the text, and the padding of the 16-byte account field is gone.
    // The request number 4 appears nowhere, since this type is not acknowledged.
    EXPECT_EQ(events_, std::vector<std::string>{"close-position ACC1 12:00:00 closed"});
    EXPECT_TRUE(popups_.empty());
    EXPECT_TRUE(StoredMessages().empty());
}

TEST_F(TccService, MarketStateAndBrokerQueueAreKept)
{
    // The body is tag 51, length 1 and the value 2.
    tcc_.Receive(kMsgMarketStatus, kMsgClassRequest, std::string("\x33\x00\x01\x00\x02", 5));
    EXPECT_EQ(MarketState, 2);
    // An empty body must bring the state back to 0, which proves that the handler writes its
    // default and does not leave the old 2 in place.
    tcc_.Receive(kMsgMarketStatus, kMsgClassRequest, "");
    EXPECT_EQ(MarketState, 0);

    // The broker number is written as two bytes because the handler reads it with the 16-bit
    // getter; a four-byte field would be refused and count as 0.
    tcc_.Receive(kMsgBrokerQueue, kMsgClassRequest,
                 Wire().Num<int16_t>(568, 1234).I32(tag::MaxLots, 500).U8(tag::GatewayType, 3));
    EXPECT_EQ(MachineOptions.SplitOrderMaxLots, 500);
    EXPECT_EQ(MachineOptions.SplitOrderGatewayType, 3);
    // MachineOptions outlives this test, so the two values are set again for the tests that
    // follow.
    MachineOptions.SplitOrderMaxLots = 3000;
    MachineOptions.SplitOrderGatewayType = 1;
    EXPECT_TRUE(events_.empty());
}

// The same push is sent twice, first without the account list and then with it. Only the second
// may set the globals and the first record, which shows that the handler's early return comes
// before all its writes.
TEST_F(TccService, AccountControlSetsTheLevelsOnlyWithAnAccount)
{
    // Freeing the lists leaves no AccInfoList, the condition on which the handler returns.
    ClientAcc.FreeLists();
    tcc_.Receive(3129, kMsgClassRequest,
                 Wire().Fixed(tag::Account, "ACC1", 16).U8(tag::Level, 2).U8(tag::CtrlLevel, 3));
    EXPECT_FALSE(AccessControlKnown);

    ASSERT_EQ(ClientAcc.CreateLists(10, 10, 50), 0);
    tcc_.Receive(3129, kMsgClassRequest,
                 Wire().Fixed(tag::Account, "ACC1", 16).U8(tag::Level, 2).U8(tag::CtrlLevel, 3));
    EXPECT_TRUE(AccessControlKnown);
    EXPECT_EQ(AccessControlLevel, 2);
    TAccInfo info{};
    // The control level is read back from the list, because the handler changes a copy and has to
    // put it back.
    ASSERT_EQ(ClientAcc.AccInfoList->Get(0, &info), 0);
    EXPECT_EQ(info.CtrlLevel, 3);
    // TearDown resets only the market state, so these two globals are cleared here.
    AccessControlKnown = false;
    AccessControlLevel = 0;
}

// Each reply carries its new value under a tag of its own. The bodies hold no account, so the
// [ACC1] in the pop-up has to come from the client's current account. The value 2500.5 must be
// shown with two decimals, as 2500.50.
TEST_F(TccService, LimitAndAccountControlRepliesShowTheirReplyMessage)
{
    struct Case {
        uint16_t id;
        uint16_t valueTag;
        const char* typeText;
    };
    const Case cases[] = {
        {3132, 5, "Change Credit Granted"},
        {3133, 6, "Change Max Margin"},
        {3136, 569, "Change Max Loan Limit"},
        {3148, 616, "Change Trading Limit"},
    };
    for (const Case& c : cases) {
        popups_.clear();
        tcc_.Receive(c.id, kMsgClassReply,
                     Wire().Dbl(c.valueTag, 2500.5).I32(tag::ReturnCode, 0).Text(tag::ResultText, ""));
        ASSERT_EQ(popups_.size(), 1u) << c.id;
        EXPECT_NE(popups_[0].text.find(c.typeText), std::string::npos) << popups_[0].text;
        EXPECT_NE(popups_[0].text.find("[ACC1]"), std::string::npos) << popups_[0].text;
        EXPECT_NE(popups_[0].text.find("2500.50"), std::string::npos) << popups_[0].text;
    }

    // Account-control replies are expected in the status bar and not as pop-ups. The first carries
    // code -5 and a text, and both must show; the second has code 0 and no text, and must still be
    // reported as OK.
    tcc_.Receive(
        kMsgAccControl, kMsgClassReply,
        Wire().Fixed(tag::Account, "ACC2", 16).I32(tag::ReturnCode, -5).Text(tag::ResultText, "Locked"));
    tcc_.Receive(kMsgAccControl, kMsgClassReply,
                 Wire().Fixed(tag::Account, "ACC2", 16).I32(tag::ReturnCode, 0));
    EXPECT_EQ(status_, (std::vector<std::string>{"Acc Control Error -5:Locked!", "Acc Control OK!"}));
}

// Three replies come in and two pop-ups are expected. The third is an allocation with action 24,
// and its refusal must stay silent although its return code is negative.
TEST_F(TccService, TradeActionAndReallocationRepliesShowTheTradeAndTheServersText)
{
    const auto bytes = [](const std::vector<uint8_t>& v) { return std::string(v.begin(), v.end()); };
    tcc_.Receive(kMsgTradeAction, kMsgClassReply, bytes(qm::testsupport::kChangeTradeReply));
    tcc_.Receive(kMsgReallocTrade, kMsgClassReply, bytes(qm::testsupport::kReallocRefusedReply));
    // The allocation a reallocation passed on is not shown.
    tcc_.Receive(
        kMsgTradeAction, kMsgClassReply,
        Wire().U8(tag::Action, 24).I32(tag::ReturnCode, -90009039).Text(tag::ResultText, "passed on"));
    ASSERT_EQ(popups_.size(), 2u);
    // rfind with position 0 matches only at the start of the text, so this checks that the pop-up
    // begins with the action's name.
    EXPECT_EQ(popups_[0].text.rfind("Change Trade", 0), 0u) << popups_[0].text;
    for (const char* part : {"[ACC1]", "HSIF6", "Trade#: 5000001"})
        EXPECT_NE(popups_[0].text.find(part), std::string::npos) << part << " in " << popups_[0].text;
    EXPECT_EQ(popups_[1].text, "Reallocate Trade Error -1005:Target account not found!");
}

} // namespace

namespace {

// The system list reaches the switching only for a user with the switch
// right; its lists pass as the server wrote them.
TEST_F(TccService, TheSystemListNeedsTheSwitchRight)
{
    // The body below needs its explicit length of 54, since the zero bytes in the tags and lengths
    // would end a plain literal. It adds up as 5 bytes for the count, 13 for the ids and four
    // times 9 for the user ids and the three name lists. One literal is split before "A;B b"
    // because A is a hexadecimal digit and would be read as part of the escape in front of it.
    std::vector<std::string> lists;
    tcc_.Data().systemList = [&](int32_t count, const char* ids, const char* users, const char* english,
                                 const char* traditional, const char* simplified) {
        lists.push_back(std::to_string(count) + "|" + ids + "|" + users + "|" + english + "|" + traditional +
                        "|" + simplified);
    };
    // Count 2 (tag 63), ids (523), user ids (30), names in English,
    // Traditional and Simplified Chinese (716, 717, 718); the loopback
    // broker's encoder is pinned to the same bytes.
    const std::string body("\x3f\x00\x01\x00\x02"
                           "\x0b\x02\x09\x00SYSA;SYSB"
                           "\x1e\x00\x05\x00UA;UB"
                           "\xcc\x02\x05\x00"
                           "A;B b"
                           "\xcd\x02\x05\x00TA;TB"
                           "\xce\x02\x05\x00SA;SB",
                           54);
    UserRights.Clear();
    // The hook is already set, so only the absent right can keep the list away.
    tcc_.Receive(kMsgSystemList, kMsgClassRequest, body);
    EXPECT_TRUE(lists.empty()) << "without right 162";
    SetRight(Right::SwitchSystem, true);
    tcc_.Receive(kMsgSystemList, kMsgClassRequest, body);
    // The separators inside each list come through untouched: the handler passes the text on and
    // does not split it.
    EXPECT_EQ(lists, (std::vector<std::string>{"2|SYSA;SYSB|UA;UB|A;B b|TA;TB|SA;SB"}));
    UserRights.Clear();
}

} // namespace

// Checks both halves of the odd-lot traffic, the answer to a query and the pushed order list,
// first with complete messages and then with ones that must be ignored or cut short.
TEST_F(TccService, OddLotAnswersReachTheOddLotWindowOnly)
{
    using qm::testsupport::kOddLotList;
    using qm::testsupport::kOddLotQueryReply;
    std::vector<std::string> odd;
    TTccDataHooks& data = tcc_.Data();
    data.oddLotQueryReply = [&](int32_t code, const char* text) {
        odd.push_back("reply " + std::to_string(code) + " " + text);
    };
    data.oddLotOrder = [&](int64_t orderNo, int32_t broker, int32_t price, int32_t qty, char side,
                           uint8_t decimals) {
        char line[96];
        // The cast is needed because int64_t is long on some platforms and long long on others,
        // while the format asks for long long.
        std::snprintf(line, sizeof line, "%c %d@%d/%d #%lld b%d", side, qty, price, decimals,
                      static_cast<long long>(orderNo), broker);
        odd.emplace_back(line);
    };
    data.oddLotListDone = [&] { odd.emplace_back("done"); };
    const auto bytes = [](const std::vector<uint8_t>& v) { return std::string(v.begin(), v.end()); };

    tcc_.Receive(kMsgTextQuery, kMsgClassReply, bytes(kOddLotQueryReply));
    tcc_.Receive(kMsgOddLotList, kMsgClassRequest, bytes(kOddLotList));
    // Prices arrive as whole numbers beside their decimals, so 1234 with 2 decimals is passed on
    // as it is and not scaled. The end of the list must come after both orders.
    EXPECT_EQ(odd, (std::vector<std::string>{"reply 0 OK", "B 300@1234/2 #900001 b123",
                                             "S 12000@1236/2 #900002 b4567", "done"}));

    odd.clear();
    // A news answer is not the odd-lot window's; a list with more to come
    // does not end it; a count beyond the entries reads only those present.
    tcc_.Receive(kMsgTextQuery, kMsgClassReply,
                 Wire().Text(tag::QueryText, "x").U8(tag::QueryKind, 'N').I32(tag::ReturnCode, 0));
    // The count claims 1000 entries and the body holds one. Entry 0 is delivered, then entry 1 has
    // no second quantity and the loop stops. With the more flag at 1 the done hook must stay
    // quiet.
    tcc_.Receive(kMsgOddLotList, kMsgClassRequest,
                 Wire()
                     .U8(tag::More, 1)
                     .U8(tag::Decimals, 3)
                     .I32(tag::Count, 1000)
                     .I32(tag::Qty, 5)
                     .I8(tag::BuySell, 'S')
                     .I32(tag::Price, 7)
                     .I64(tag::ExtOrderNo, 9)
                     .I32(tag::Broker, 1));
    tcc_.Receive(
        kMsgTextQuery, kMsgClassReply,
        Wire().U8(tag::QueryKind, 'O').I32(tag::ReturnCode, -7).Text(tag::ResultText, "No such product"));
    // Two events from three messages: the answer of kind N leaves no trace.
    EXPECT_EQ(odd, (std::vector<std::string>{"S 5@7/3 #9 b1", "reply -7 No such product"}));
}

// The password change, second-factor and device-list messages reach their
// hooks with the fields they carry; a list over 10000 bytes passes as empty.
TEST_F(TccService, SecurityMessagesReachTheirHooks)
{
    // The hooks are set on the link for this test only and write into events_, so that
    // ExpectEachEvent can compare each message with its single line.
    TTccDataHooks& data = tcc_.Data();
    data.pswChangeReply = [this](const char* user, int32_t code, const char* text) {
        events_.push_back("psw " + std::string(user) + " " + std::to_string(code) + " " + text);
    };
    data.challengeAnswerReply = [this] { events_.push_back("answer taken"); };
    data.challengeResult = [this](int32_t requestNo, int32_t code, const char* text) {
        events_.push_back("result " + std::to_string(requestNo) + " " + std::to_string(code) + " " + text);
    };
    data.userChallenge = [this](int32_t time, int32_t requestNo, uint8_t type, const char* question,
                                uint8_t mode, uint8_t flags) {
        events_.push_back("challenge " + std::to_string(time) + " " + std::to_string(requestNo) + " " +
                          std::to_string(type) + " " + question + " " + std::to_string(mode) + " " +
                          std::to_string(flags));
    };
    data.deviceList = [this](int32_t count, const char* ids, const char* infos) {
        events_.push_back("devices " + std::to_string(count) + " [" + ids + "] [" + infos + "]");
    };
    // The challenge that carries only a time shows the defaults: the double space in "challenge 5
    // 0 0  0 0" is the empty question between type 0 and mode 0. In the last row an id list of
    // 10001 characters is one over the limit and comes out empty, while the count and the second
    // list still pass.
    const std::vector<HookCase> cases = {
        {kMsgPasswordChange, kMsgClassReply,
         Wire().Text(tag::UserId, "USER01").I32(tag::ReturnCode, -5).Text(tag::ResultText, "Wrong"),
         "psw USER01 -5 Wrong"},
        {kMsgChallenge, kMsgClassReply, Wire().I32(tag::Time, 77).I32(tag::ReturnCode, 0), "answer taken"},
        {kMsgChallengeResult, kMsgClassReply,
         Wire().I32(tag::RequestNo, 9).I32(tag::ReturnCode, -3).Text(tag::ResultText, "Bad code"),
         "result 9 -3 Bad code"},
        {kMsgChallengeState, kMsgClassRequest,
         Wire()
             .I32(tag::Time, 1700)
             .I32(tag::RequestNo, 4)
             .U8(tag::Mode614, 2)
             .Text(tag::Question, "Code?")
             .U8(tag::ChallengeMode, 1)
             .U8(tag::ChallengeFlags, 1),
         "challenge 1700 4 2 Code? 1 1"},
        {kMsgChallengeState, kMsgClassRequest, Wire().I32(tag::Time, 5), "challenge 5 0 0  0 0"},
        {kMsgDeviceList, kMsgClassRequest,
         Wire().U8(tag::Count, 2).Text(tag::DeviceId, "D1;D2").Text(tag::TerminalDescription, "A;B"),
         "devices 2 [D1;D2] [A;B]"},
        {kMsgDeviceList, kMsgClassRequest,
         Wire()
             .U8(tag::Count, 1)
             .Text(tag::DeviceId, std::string(10001, 'x'))
             .Text(tag::TerminalDescription, "A"),
         "devices 1 [] [A]"},
    };
    ExpectEachEvent(cases);
    events_.clear();
    tcc_.Receive(kMsgChallenge, kMsgClassRequest, Wire().I32(tag::Time, 5)); // the bare push changes nothing
    EXPECT_TRUE(events_.empty());
}

namespace {

// Copies by range, so zero bytes inside a fixture message survive the change to std::string.
std::string Bytes(const std::vector<uint8_t>& bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

// Cash and position changes were made on the current account: the reply
// names it, and an accepted one has the account's info redrawn.
TEST_F(TccService, CashAndPositionRepliesShowTheCurrentAccountAndMarkItsInfo)
{
    using namespace qm::testsupport;
    struct Case {
        uint16_t id;
        std::string body;
        std::vector<std::string> parts; // of the pop-up text
        // Whether the first account record must be flagged as updated after the reply.
        bool marked;
    };
    // Side S gives "Cash Out" and the amount 20.0 shows as 20.00 under the label that goes with
    // cash kind 4. The refused replies, with codes -4 and -2, must show the server's text and
    // leave the account record unmarked.
    const Case cases[] = {
        {kMsgCashChange, Bytes(kCashInReply), {"Cash In/Out", "[ACC1]", "Cash In", "HKD", "10000.00"}, true},
        {kMsgCashChange,
         Wire()
             .U8(tag::BuySell, 'S')
             .Text(tag::Currency, "USD")
             .Dbl(tag::WithdrawalReq, 20.0)
             .U8(tag::CashKind, 4)
             .I32(tag::ReturnCode, 0),
         {"Cash Out", "USD", "Client Withdrawal: 20.00"},
         true},
        {kMsgCashChange,
         Wire().U8(tag::BuySell, 'B').I32(tag::ReturnCode, -4).Text(tag::ResultText, "No funds"),
         {"Error -4:No funds!"},
         false},
        {kMsgPosChange, Bytes(kStockOutReply), {"Stock/Commodity In/Out", "[ACC1]", "Out"}, true},
        {kMsgPosChange,
         Wire().U8(tag::BuySell, 'B').I32(tag::ReturnCode, -2).Text(tag::ResultText, "Unknown product"),
         {"Error -2:Unknown product!"},
         false},
    };
    for (const Case& c : cases) {
        popups_.clear();
        // The flag is cleared first, or the mark left by an accepted reply would make a refused
        // one look accepted.
        ClientAcc.AccInfoList->ClearUpdated();
        tcc_.Receive(c.id, kMsgClassReply, c.body);
        ASSERT_EQ(popups_.size(), 1u) << c.parts.front();
        for (const std::string& part : c.parts)
            EXPECT_NE(popups_[0].text.find(part), std::string::npos) << part << " in " << popups_[0].text;
        // IsUpdated is turned into a bool before the comparison, so any non-zero answer counts as
        // marked.
        EXPECT_EQ(ClientAcc.AccInfoList->IsUpdated(0) != 0, c.marked) << popups_[0].text;
    }
}

// An approval action shows the order, or for a cash request the currency
// and side the order record carries.
TEST_F(TccService, ApprovalActionRepliesShowTheOrderOrTheCashRequest)
{
    struct Case {
        std::string body;
        std::vector<std::string> parts;
    };
    // The approval kind decides how the same order fields are read. With kind C the product code
    // USD is the currency and side S makes it a cash out; with kind U the pop-up speaks of an
    // unpresented cheque. The last body has no return code and must still give a pop-up.
    const Case cases[] = {
        {Bytes(qm::testsupport::kOrderApprovedReply), {"Approve Action", "[ACC1]", "HSIF6"}},
        {Bytes(qm::testsupport::kCashRejectRefusedReply), {"Reject Action Error -9:Not allowed!"}},
        {Wire()
             .U8(tag::Action, 16)
             .U8(tag::ApprovalKind, 'C')
             .Text(tag::Account, "ACC2")
             .U8(tag::BuySell, 'S')
             .Text(tag::ProdCode, "USD")
             .Dbl(tag::Amount, 250.0)
             .I32(tag::ReturnCode, 0),
         {"Approve Action", "[ACC2]", "Cash Out", "USD", "250.00"}},
        {Wire()
             .U8(tag::Action, 16)
             .U8(tag::ApprovalKind, 'U')
             .Text(tag::Account, "ACC2")
             .Text(tag::ProdCode, "HKD")
             .Dbl(tag::Amount, 1.5),
         {"Unpresented Cheque", "HKD", "1.50"}},
    };
    for (const Case& c : cases) {
        popups_.clear();
        tcc_.Receive(kMsgApprovalAction, kMsgClassReply, c.body);
        ASSERT_EQ(popups_.size(), 1u) << c.parts.front();
        for (const std::string& part : c.parts)
            EXPECT_NE(popups_[0].text.find(part), std::string::npos) << part << " in " << popups_[0].text;
    }
}

// The admin message result, the AE orders and the client accounts reach
// their hooks; missing fields pass as their defaults and over-long texts as
// empty.
TEST_F(TccService, AdminAEOrderAndClientAccountMessagesReachTheirHooks)
{
    TTccDataHooks& data = tcc_.Data();
    data.adminMsgReply = [this](int32_t code, const char* text) {
        events_.push_back("admin " + std::to_string(code) + " " + text);
    };
    data.updateAEOrder = [this](uint8_t action, const char* account, const TAccOrder& order) {
        // The product code is printed through strnlen with a limit of 16, so a code that fills the
        // field without a terminator is not read past its end.
        events_.push_back("ae " + std::to_string(action) + " " + account + " " +
                          std::to_string(order.OrderNo) + " " +
                          std::string(order.ProdCode, strnlen(order.ProdCode, 16)) + " " +
                          std::to_string(order.Qty) + "@" + std::to_string(order.Price));
        // Returning 0 tells the handler that the list took the order, so nothing is logged as a
        // failure.
        return 0;
    };
    data.clientAccounts = [this](int32_t count, const char* accounts) {
        events_.push_back("accounts " + std::to_string(count) + " [" + accounts + "]");
    };
    // The handler drops the client account list without this right, so the rows for it need the
    // right set first.
    SetRight(Right::AccountList, true);
    // The account of 17 characters does not fit in the handler's 17 bytes with a terminator, so it
    // comes out empty, as do the absent product, quantity and price: "ae 3  9  0@0". The account
    // lists of 2000 and 2001 characters mark the same edge for the larger buffer, and the second
    // keeps its count of 126.
    const std::vector<HookCase> cases = {
        {kMsgAdminMsg, kMsgClassReply, Bytes(qm::testsupport::kAdminMsgRefusedReply),
         "admin -3 User not found"},
        {kMsgAdminMsg, kMsgClassReply, "", "admin 0 "},
        {kMsgAEOrder, kMsgClassRequest, Bytes(qm::testsupport::kAEOrderInsert),
         "ae 1 ACC1 1001 HSIF6 2@20150"},
        {kMsgAEOrder, kMsgClassRequest,
         Wire().U8(tag::Action, 3).Text(tag::Account, std::string(17, 'A')).I32(tag::OrderNo, 9),
         "ae 3  9  0@0"},
        {kMsgClientAccList, kMsgClassRequest, Bytes(qm::testsupport::kClientAccList),
         "accounts 2 [CLI1;CLI2]"},
        {kMsgClientAccList, kMsgClassRequest,
         Wire().U8(tag::Count, 125).Text(tag::Account, std::string(2000, 'C')),
         "accounts 125 [" + std::string(2000, 'C') + "]"},
        {kMsgClientAccList, kMsgClassRequest,
         Wire().U8(tag::Count, 126).Text(tag::Account, std::string(2001, 'C')), "accounts 126 []"},
    };
    ExpectEachEvent(cases);
    UserRights.Clear();
}

// An AE order is acknowledged with its account and order number once the
// list took it (whatever the list answered); without the list it is
// neither applied nor acknowledged.
TEST_F(TccService, AnAEOrderIsAcknowledgedOnlyWhileTheListExists)
{
    const std::string push = Bytes(qm::testsupport::kAEOrderInsert);
    // No AE order hook is set yet, so the handler returns before it decodes anything and nothing
    // may be sent.
    tcc_.Receive(kMsgAEOrder, kMsgClassRequest, push);
    EXPECT_TRUE(tcc_.sent.empty());

    int32_t listResult = 0;
    tcc_.Data().updateAEOrder = [&](uint8_t, const char*, const TAccOrder&) { return listResult; };
    // Both an accepted and a refused result must give one acknowledgement, because it confirms the
    // arrival of the order and not the list's answer.
    for (int32_t result : {0, -4}) {
        listResult = result;
        tcc_.sent.clear();
        tcc_.Receive(kMsgAEOrder, kMsgClassRequest, push);
        ASSERT_EQ(tcc_.sent.size(), 1u) << result;
        EXPECT_EQ(tcc_.sent[0].id, kMsgAEOrder);
        EXPECT_EQ(tcc_.sent[0].msgClass, kMsgClassReply);
        // Compares the whole body, so the account has to be padded to 16 bytes and the order
        // number has to follow it with nothing else in the message.
        EXPECT_EQ(tcc_.sent[0].body, Wire().Fixed(tag::Account, "ACC1", 16).I32(tag::OrderNo, 1001).Bytes());
    }
}

// The client account list belongs to multi-account users only.
TEST_F(TccService, TheClientAccountListNeedsTheMultiAccountRight)
{
    // The hook is set and the right is not, so a call count of 0 can only come from the rights
    // test.
    int calls = 0;
    tcc_.Data().clientAccounts = [&](int32_t, const char*) { ++calls; };
    UserRights.Clear();
    tcc_.Receive(kMsgClientAccList, kMsgClassRequest, Bytes(qm::testsupport::kClientAccList));
    EXPECT_EQ(calls, 0);
}

} // namespace
