/*
 * Checks the service encoders and handlers against bytes written out by hand, without sockets or a
 * server. Encoder tests build one frame and compare its id, class and whole body, so a changed
 * tag, width or field order fails. Handler tests pass an output list and look at the frames added
 * and, for the approval query, at the refusal text. In the expected bytes a field is a two-byte
 * tag, a two-byte length and the value, with the low byte first in numbers.
 */
#include "sim/Simservice.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Wiretags.h"
#include "tests/support/Servicefixtures.h"

namespace qm::sim {
namespace {

// Expected bytes come as a std::string built with an explicit length, because the literals contain
// zero bytes that would otherwise end the text early.
std::vector<uint8_t> Bytes(const std::string& text)
{
    return {text.begin(), text.end()};
}

TEST(SimServiceTest, PushesCarryTheirFieldsByteForByte)
{
    // 521 int32 20260105 (0x01352509).
    const SimFrame date = BusinessDatePush(20260105);
    EXPECT_EQ(date.id, 3165);
    EXPECT_EQ(date.msgClass, kSimPush);
    // Tag 521 is 0x0209, written 09 02; the length 4 is 04 00; the date follows from its lowest
    // byte up. That makes 2 + 2 + 4 = 8 bytes.
    EXPECT_EQ(date.body, Bytes(std::string("\x09\x02\x04\x00\x09\x25\x35\x01", 8)));

    // 526 text "https://x" without terminator, then 528 int32 23.
    const SimFrame link = WebCategoryPush(23, "https://x");
    EXPECT_EQ(link.id, 3170);
    EXPECT_EQ(link.msgClass, kSimPush);
    // Tag 526 is 0x020e and the link has 9 characters, so the first field takes 13 bytes and the
    // category 8, 21 together.
    EXPECT_EQ(link.body, Bytes(std::string("\x0e\x02\x09\x00"
                                           "https://x"
                                           "\x10\x02\x04\x00\x17\x00\x00\x00",
                                           21)));
}

TEST(SimServiceTest, MessagePushesCarryTheirFieldsByteForByte)
{
    // 51 uint8 2.
    const SimFrame state = MarketStatusPush(2);
    EXPECT_EQ(state.id, 3131);
    EXPECT_EQ(state.msgClass, kSimPush);
    // A one-byte value still has the full four bytes of tag and length before it, hence 5.
    EXPECT_EQ(state.body, Bytes(std::string("\x33\x00\x01\x00\x02", 5)));

    // 1 int32 7, 46 int32 1767585600 (0x695B3740), 89 uint8 1, 88 text "Hi".
    const SimFrame message = GeneralMessagePush(7, 1767585600, 1, "Hi");
    EXPECT_EQ(message.id, 3162);
    EXPECT_EQ(message.msgClass, kSimPush);
    // The fields take 8, 8, 5 and 6 bytes, 27 in all. The length given to std::string has to
    // follow when a field changes, or the comparison is cut short or reads past the literal.
    EXPECT_EQ(message.body, Bytes(std::string("\x01\x00\x04\x00\x07\x00\x00\x00"
                                              "\x2e\x00\x04\x00\x40\x37\x5b\x69"
                                              "\x59\x00\x01\x00\x01"
                                              "\x58\x00\x02\x00Hi",
                                              27)));
}

TEST(SimServiceTest, AnApprovalPushCarriesItsOrderByteForByte)
{
    // The end mark keeps its default of false while begin is true, so exchanging the two fields
    // would show in the bytes.
    SimApproval approval;
    approval.action = 2;
    approval.begin = true;
    approval.kind = 'C';
    approval.account = "A1";
    // Designated initializers must follow the order of declaration, so the order number comes
    // first here although it is last on the wire.
    approval.order = {.orderNo = 5, .product = "HS", .side = 'S', .qty = 3, .price = 100};
    approval.amount = 1.0;
    approval.reason = "r";
    const SimFrame push = ApprovalPush(approval);
    EXPECT_EQ(push.id, 3144);
    EXPECT_EQ(push.msgClass, kSimPush);
    // The literal is split before "A1" because A is a hex digit and would be read as part of the
    // \x00 escape. The amount 1.0 is an eight-byte IEEE double, 0x3FF0000000000000, with its low
    // byte first, so f0 3f ends the field.
    EXPECT_EQ(push.body, Bytes(std::string("\x02\x00\x01\x00\x02" // 2 action
                                           "\x4b\x00\x01\x00\x01" // 75 begin
                                           "\x4c\x00\x01\x00\x00" // 76 end
                                           "\x03\x00\x02\x00"     // 3 account
                                           "A1"
                                           "\x2f\x00\x08\x00\x00\x00\x00\x00\x00\x00\xf0\x3f" // 47 1.0
                                           "\x4a\x02\x01\x00\x43"                             // 586 'C'
                                           "\x4c\x02\x01\x00r"                                // 588
                                           "\x11\x00\x01\x00\x53"                             // 17 'S'
                                           "\x10\x00\x02\x00"                                 // 16
                                           "HS"
                                           "\x12\x00\x04\x00\x03\x00\x00\x00"  // 18 3
                                           "\x13\x00\x04\x00\x64\x00\x00\x00"  // 19 100
                                           "\x4d\x00\x04\x00\x05\x00\x00\x00", // 77 5
                                           78)));
}

TEST(SimServiceTest, LoginSendsTheLinksThenTheDateOfTheDataOrOfToday)
{
    SimData data;
    // Given with category 3 first but expected with 1 first: the links go out in the order of the
    // container, sorted by category, not in the order they were listed.
    data.webLinks = {{3, "https://pane"}, {1, "https://chart"}};
    std::vector<SimFrame> out;
    // 2026-01-05 12:00 in Hong Kong.
    const int64_t noon = 1767585600;
    // With no date in the data the date comes from noon, which is 04:00 UTC. That is 5 January in
    // local time zones from UTC-4 eastwards, which the expected 20260105 relies on.
    LoginServicePushes(data, noon, out);
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[0].body, WebCategoryPush(1, "https://chart").body);
    EXPECT_EQ(out[1].body, WebCategoryPush(3, "https://pane").body);
    EXPECT_EQ(out[2].body, BusinessDatePush(20260105).body);

    // A date in the data wins over the clock: noon is unchanged, yet the last frame now carries
    // 20251231.
    data.businessDate = 20251231;
    out.clear();
    LoginServicePushes(data, noon, out);
    EXPECT_EQ(out.back().body, BusinessDatePush(20251231).body);
}

// The system list as the terminal reads it: 63 count 2, 523 system ids,
// 30 user ids, 716/717/718 the names; items joined by ";", blanks kept.
const std::string kSystemListFixture("\x3f\x00\x01\x00\x02"
                                     "\x0b\x02\x09\x00SYSA;SYSB"
                                     "\x1e\x00\x05\x00UA;UB"
                                     "\xcc\x02\x05\x00"
                                     "A;B b"
                                     "\xcd\x02\x05\x00TA;TB"
                                     "\xce\x02\x05\x00SA;SB",
                                     54);

TEST(SimServiceTest, TheSystemListGoesOnlyToAUserWithTheSwitchRight)
{
    SimUser user;
    user.systems = {{"SYSA", "UA", {"A", "TA", "SA"}}, {"SYSB", "UB", {"B b", "TB", "SB"}}};
    // The encoder itself looks at no rights, so the bytes are compared before the user has been
    // given any.
    const SimFrame list = SystemListPush(user.systems);
    EXPECT_EQ(list.id, 3206);
    EXPECT_EQ(list.msgClass, kSimPush);
    EXPECT_EQ(list.body, Bytes(kSystemListFixture));

    // The gate is tried with no rights words, with a neighbouring bit and with the right itself.
    // The value 2 sets bit 1 of the sixth word, which is right 5 * 32 + 1 = 161, so it must not
    // list; 4 sets bit 2, right 162.
    struct Case {
        std::vector<uint32_t> rights;
        bool listed;
    };
    // Right 162 is bit 2 of the sixth word.
    const Case cases[] = {{{}, false}, {{0, 0, 0, 0, 0, 2}, false}, {{0, 0, 0, 0, 0, 4}, true}};
    for (const Case& c : cases) {
        user.rights = c.rights;
        std::vector<SimFrame> out;
        SystemListPushes(user, out);
        EXPECT_EQ(out.size(), c.listed ? 1u : 0u) << c.rights.size();
    }
    // The user still holds the right from the last case, so only the empty list can explain that
    // nothing is sent.
    user.systems.clear();
    std::vector<SimFrame> out;
    SystemListPushes(user, out);
    EXPECT_TRUE(out.empty()) << "nothing to list";
}

// The replies and pushes the terminal decodes, against the bytes written
// out by hand from the wire layout.
TEST(SimServiceTest, AdministrativeRepliesAndPushesMatchTheirFixtures)
{
    using namespace qm::testsupport;
    const SimOrderFields order{.orderNo = 1001, .product = "HSIF6", .side = 'B', .qty = 2, .price = 20150};
    // A cash request uses the order fields too, with its currency in place of the product and no
    // quantity or price.
    const SimOrderFields cashIn{.orderNo = 7, .product = "HKD", .side = 'B', .qty = 0, .price = 0};
    // The bytes member is a reference, so a fixture named in the table has to outlive it.
    struct Case {
        const char* name;
        SimFrame frame;
        uint16_t id;
        uint8_t msgClass;
        const std::vector<uint8_t>& bytes;
    };
    // Accepted and refused answers stand side by side, with codes 0, -9 and -3, to show that
    // negative codes are encoded and that a refused action still carries its order and amount. The
    // account list is the one push here; the others are replies.
    const Case cases[] = {
        {"cash change",
         CashChangeReply({.side = 'B', .currency = "HKD", .amount = 10000.0}, 0, "Cash change OK"), 3123,
         kSimReply, kCashInReply},
        {"stock out", PosChangeReply("0005", 'S', 12345678, 400, 3, 0, "OK"), 3179, kSimReply,
         kStockOutReply},
        {"order approved", ApprovalActionReply(16, 'O', "ACC1", order, 0.0, 0, "Approved"), 3145, kSimReply,
         kOrderApprovedReply},
        {"cash reject refused", ApprovalActionReply(19, 'C', "ACC2", cashIn, 5000.5, -9, "Not allowed"), 3145,
         kSimReply, kCashRejectRefusedReply},
        {"admin message", AdminMsgReply(-3, "User not found"), 3140, kSimReply, kAdminMsgRefusedReply},
        {"client accounts", ClientAccListPush({"CLI1", "CLI2"}), 3215, kSimPush, kClientAccList},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.frame.id, c.id) << c.name;
        EXPECT_EQ(c.frame.msgClass, c.msgClass) << c.name;
        EXPECT_EQ(c.frame.body, c.bytes) << c.name;
    }
}

// The approval list goes to the user who asks, each list between its own
// begin and end marks.
TEST(SimServiceTest, TheApprovalQueryListsTheBookWithMarksPerList)
{
    const auto approval = [](char kind, int32_t orderNo) {
        SimApproval a;
        // Stored as an update on purpose: the listing must send action 1, so the check below shows
        // that the stored action is replaced.
        a.action = 2;
        a.kind = kind;
        a.account = "ACC1";
        a.order.orderNo = orderNo;
        return a;
    };
    // The 'C' entry stands between two 'O' entries, so marks worked out from neighbours alone
    // would come out wrong.
    const std::vector<SimApproval> book = {approval('O', 1), approval('C', 2), approval('O', 3)};
    // The initializer fills the rest of the array with zeros, which gives the 16-byte field the
    // query demands.
    char user[16] = "DEALER1";
    uint8_t buffer[64];
    TMsgData query(buffer, sizeof buffer);
    ASSERT_EQ(query.PutBinary(tag::UserId, user, sizeof user), 0);
    // Reads back only the part of the buffer that was written; the remainder is uninitialised.
    const TMsgData body(static_cast<const void*>(buffer), query.WritePos());

    std::string refusal;
    std::vector<SimFrame> out;
    // The session user is in lower case and the query in upper case, so this passes only if case
    // is ignored.
    OnApprovalQuery(body, "dealer1", book, refusal, out);
    EXPECT_EQ(refusal, "");
    ASSERT_EQ(out.size(), 3u);
    struct Marks {
        int32_t orderNo;
        uint8_t begin;
        uint8_t end;
    };
    // Order 1 opens the 'O' list but order 3 follows it: 1, 0. Order 2 is alone in its list: 1, 1.
    // Order 3 closes the 'O' list: 0, 1.
    const Marks expected[] = {{1, 1, 0}, {2, 1, 1}, {3, 0, 1}};
    for (size_t i = 0; i < out.size(); ++i) {
        const TMsgData push(static_cast<const void*>(out[i].body.data()),
                            static_cast<uint32_t>(out[i].body.size()));
        // The marks start at 9, which is neither 0 nor 1, so a field missing from the push fails
        // the test instead of passing as an unset mark.
        uint8_t action = 0, begin = 9, end = 9;
        int32_t orderNo = 0;
        push.GetUInt8(tag::Action, &action);
        push.GetUInt8(tag::Begin, &begin);
        push.GetUInt8(tag::End, &end);
        push.GetInt32(tag::OrderNo, &orderNo);
        EXPECT_EQ(out[i].id, kSimApprovalUpdate);
        EXPECT_EQ(action, 1) << "listed as inserts";
        EXPECT_EQ(orderNo, expected[i].orderNo);
        EXPECT_EQ(begin, expected[i].begin) << orderNo;
        EXPECT_EQ(end, expected[i].end) << orderNo;
    }

    // Cleared once for both refusals below, so the last check proves that neither of them added a
    // frame.
    out.clear();
    OnApprovalQuery(body, "DEALER2", book, refusal, out);
    EXPECT_EQ(refusal, "approval query for another user");
    // A view of length 0 holds no user field. The session user would match, so the refusal can
    // only come from the check of the form.
    const TMsgData empty(static_cast<const void*>(buffer), 0);
    OnApprovalQuery(empty, "DEALER1", book, refusal, out);
    EXPECT_EQ(refusal, "malformed approval query");
    EXPECT_TRUE(out.empty());
}

} // namespace
} // namespace qm::sim
