// Every request the terminal's senders have gets its answer from the
// loopback broker: one row per trade-link and price-link request id, with a
// body as the terminal writes it and with an empty body, and the frames that
// must come back (for a reply of the request's own id: code 0 for the good
// body, a refusal for the empty one). Acknowledgements and the reports the
// terminal's Parts give no answer (idle time, device removal, deal-order
// query) are rows whose answer is nothing.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/Clock.h"
#include "core/Msgdata.h"
#include "core/Wiretags.h"
#include "session/Loginkey.h"
#include "sim/Pricesim.h"
#include "sim/Simdata.h"
#include "sim/Simtrade.h"

namespace {

using qm::sim::Body;
using qm::sim::SimFrame;
using RequestBytes = std::vector<uint8_t>;
// An answer frame: its id and class.
using RequestAnswer = std::pair<uint16_t, uint8_t>;

// Class 0 runs in both directions: the rows send requests with it and also expect data frames such
// as 3116 or 3119 back with it. An answer is therefore matched by id and class together, since one
// id can occur with either class.
constexpr uint8_t kRequestClass = 0;
// Besides marking the broker's replies, this class is what the terminal sends for its
// acknowledgements and challenge answers, so some rows use it for the request itself.
constexpr uint8_t kReplyClass = 3;

// Every test here parses this text. The quote test appends a further [product] section to it, so
// the last line must keep its line break. The users, passwords, accounts and product codes are
// repeated in the body builders below and must be changed together with them.
constexpr char kRequestsDataFile[] = R"([server]
system_id = SIMSYS
[user DEALER1]
password = d1
rights = 0x404
accounts = ACC1, ACC2
open_account = ACC1
challenge = 123456
[user CLIENT1]
password = c1
accounts = ACC2
[account ACC1]
cash = 100000
order = HSIF6 B 1 19000
[account ACC2]
cash = 100000
[product HSIF6]
decimals = 0
last_price = 20150
[product 00005]
market = SEHK
instrument = SEHK
type = 4
lot = 400
decimals = 3
last_price = 62500
)";

// Writes a fixed-width text field: the text, then zero bytes up to the width. "HSIF6" with the
// default 16 gives 5 characters and 11 zeros, and an empty text gives 16 zeros, so the field is
// present but blank. Returning the body lets the caller chain further fields.
Body& RequestField(Body& body, uint16_t tag, const std::string& text, size_t width = 16)
{
    std::string field(width, '\0');
    // Takes out as many zeros as it puts characters in, so the length stays at the width. A text
    // longer than the width would be cut, because only the first width bytes are handed on, and
    // one that fills it has no closing zero.
    field.replace(0, text.size(), text);
    return body.Bytes(tag, field.data(), width);
}

// The order fields as the terminal's order sender writes them.
Body& RequestOrderFields(Body& body, int32_t orderNo, char side, int32_t qty, int32_t price)
{
    // A new order passes order number 0, while the approval action passes 77, the number of the
    // approval the fixture puts in.
    body.Int32(77, orderNo).Int64(15, 0);
    RequestField(body, 16, "HSIF6").Int32(19, price).Int32(18, qty).Int8(17, side);
    RequestField(body, 27, "");
    RequestField(body, 28, "");
    RequestField(body, 548, "").Int8(29, 0).Int8(80, 0).Int32(20, 0).Int8(78, 0).Int32(22, 0);
    body.Int8(25, 0).Int8(23, 0).Int32(24, 0).Int8(515, 0);
    // Four zero fields, tags 509, 510, 511 and 512; the upper bound is included.
    for (uint16_t tag = 509; tag <= 512; ++tag)
        body.Int32(tag, 0);
    body.Int32(514, 0);
    RequestField(body, 26, "DEALER1").Double(21, 0).Int8(584, 0).UInt32(624, 0).Int8(40, 0);
    return body;
}

// Buys 1 HSIF6 at 19500 for ACC1, with order number 0. The test without a login sends it too: the
// body is one the broker takes after a login, so the refusal there comes from the missing session
// and not from a field.
RequestBytes RequestOrder()
{
    Body body;
    RequestField(body, 3, "ACC1").Int8(2, 1);
    RequestOrderFields(body, 0, 'B', 1, 19500).Int64(43, 0).Int32(86, 0).Int32(87, 0).Int32(91, 7);
    RequestField(body, 31, "d1");
    return body.Text(48, "").Push(0).body;
}

// The whole request is one account field; the account control query and the account query use it.
RequestBytes RequestAccountOnly(const std::string& account)
{
    Body body;
    return RequestField(body, 3, account).Push(0).body;
}

// The whole request is one user field; the deal order query and the approval query use it.
RequestBytes RequestUserOnly(const std::string& user)
{
    Body body;
    return RequestField(body, 30, user).Push(0).body;
}

// One builder serves four requests that differ only in the tag carrying the amount: 5 for the
// credit limit, 6 for the maximum margin, 569 for the maximum loan and 616 for the trading limit.
// For each the test expects the reply and a 3116 frame.
RequestBytes RequestLimitChange(uint16_t valueTag)
{
    Body body;
    RequestField(body, 3, "ACC1");
    RequestField(body, 31, "d1");
    return body.Double(valueTag, 200000).Push(0).body;
}

RequestBytes RequestCashChange()
{
    Body body;
    RequestField(body, 3, "ACC1").Int8(17, 'B');
    // The currency field is 4 wide, not the default 16: three letters and one zero.
    RequestField(body, 12, "HKD", 4).Double(47, 500).Double(572, 0).Double(591, 0).Int8(592, 1);
    RequestField(body, 48, "", 40);
    return RequestField(body, 31, "d1").Push(0).body;
}

// Sets a position in 00005 rather than HSIF6; the quantity of 800 is two of that product's lots of
// 400.
RequestBytes RequestPosChange()
{
    Body body;
    RequestField(body, 3, "ACC1");
    RequestField(body, 16, "00005").Int8(17, 'B').Int32(18, 800).Int64(13, 50000000).Int8(40, 3);
    RequestField(body, 48, "", 40);
    return RequestField(body, 31, "d1").Push(0).body;
}

// This request has to be taken before the confirmation mark and the reallocation are sent, because
// both name the trade it books.
RequestBytes RequestTradeAction()
{
    Body body;
    RequestField(body, 3, "ACC1").Int8(2, 21).Int8(17, 'B');
    RequestField(body, 16, "HSIF6").Int32(18, 1).Int32(19, 20150).Int64(15, 0).Int8(25, 0);
    RequestField(body, 28, "").Int8(40, 0).Int64(43, 0);
    RequestField(body, 31, "d1");
    return RequestField(body, 600, "", 100).Push(0).body;
}

// Moves the trade from ACC1, in tag 3, to ACC2, in tag 581. Both accounts must be in the data
// file.
RequestBytes RequestRealloc()
{
    Body body;
    RequestField(body, 3, "ACC1");
    RequestField(body, 581, "ACC2").Int8(17, 'B');
    RequestField(body, 16, "HSIF6").Int32(18, 1).Int32(19, 20150).Int64(15, 0).Int32(77, 0);
    RequestField(body, 27, "");
    RequestField(body, 548, "").Int8(40, 0).Int64(43, 5000001); // the trade the trade action booked
    return RequestField(body, 31, "d1").Push(0).body;
}

// Approves the order the fixture left waiting: number 77, buy 1 HSIF6 at 20000. The values here
// repeat those of the fixture's approval, so change both together.
RequestBytes RequestApprovalAction()
{
    Body body;
    RequestField(body, 30, "DEALER1");
    RequestField(body, 31, "d1").Int8(2, 16).Int8(586, 'O');
    RequestField(body, 3, "ACC1");
    RequestOrderFields(body, 77, 'B', 1, 20000).Double(47, 20000);
    return body.Text(589, "ok").Push(0).body;
}

// Goes to CLIENT1, who must be logged in by then; the test logs that user in on connection 2
// before the rows start.
RequestBytes RequestAdminMsg()
{
    Body body;
    return RequestField(body, 30, "CLIENT1").Int8(89, 1).Text(88, "Call the desk").Push(0).body;
}

// Names trade 5000001, the one booked by the trade action, so its row must come after that one.
RequestBytes RequestTradeConfMark()
{
    Body body;
    body.Int64(43, 5000001);
    RequestField(body, 16, "HSIF6").Int8(17, 'B');
    return RequestField(body, 548, "").Int8(29, 20).Push(0).body;
}

// Changes d1 to d2 for DEALER1. The position change and reallocation rows come later, still send
// d1 in tag 31 and expect code 0, so they do not depend on the new password.
RequestBytes RequestPasswordChange()
{
    Body body;
    RequestField(body, 30, "DEALER1");
    RequestField(body, 31, "d1");
    return RequestField(body, 92, "d2").Int8(93, 0).Push(0).body;
}

RequestBytes RequestQuote()
{
    Body body;
    return RequestField(body, 16, "HSIF6").Int32(18, 5).Int8(17, 'B').Push(0).body;
}

RequestBytes RequestTextQuery()
{
    Body body;
    return RequestField(body, 548, "").Text(535, "00005").Int8(534, 'O').Push(0).body;
}

RequestBytes RequestLoadData()
{
    Body body;
    RequestField(body, 3, "ACC1");
    return RequestField(body, 98, "AE01").Int32(601, 7).Int32(67, 0).Int32(609, 0).Int8(586, 0).Push(0).body;
}

// Names order 1001 of ACC1, the same number the AE order acknowledgement row uses.
RequestBytes RequestLoadAEOrder()
{
    Body body;
    return RequestField(body, 3, "ACC1").Int32(77, 1001).Int8(29, 1).Push(0).body;
}

RequestBytes RequestTargetPos()
{
    Body body;
    body.Int32(1, 3);
    RequestField(body, 3, "ACC1");
    return RequestField(body, 16, "HSIF6").Int8(14, 'B').Int32(18, 2).Double(711, 0).Int8(25, 6).Push(0).body;
}

// Turns a body built in place into the bytes to send. They are returned by value, so a temporary
// Body may be passed. The rows without fields rely on an empty Body giving no bytes, as that is
// how the test knows to leave out its empty-body step.
RequestBytes RequestBody(const Body& body)
{
    return body.Push(0).body;
}

// One request with its expected outcome. The two answer lists are compared differently: answers
// must be among the frames that come back, in any order and with others allowed, while
// emptyAnswers must equal the kinds that come back, in order.
struct RequestTradeRow {
    const char* name;
    uint16_t id;
    uint8_t msgClass;
    RequestBytes body;
    std::vector<RequestAnswer> answers;      // to the body as the terminal writes it
    std::vector<RequestAnswer> emptyAnswers; // to an empty body (when the terminal's is not empty)
    // Last and false by default, so that a row names it only when it expects a refusal. It then
    // requires a logged refusal, and a code other than 0 where the row expects a reply of its own
    // id.
    bool refused = false;                    // the body is the terminal's, the broker's state refuses it
};

// googletest makes a new fixture for each test, so sessions, orders and trades do not carry over
// between tests. Within one test all the sends share logic_ and build on each other's effects.
class SimRequestsTest : public ::testing::Test {
  protected:
    SimRequestsTest()
    {
        // This goes out of scope when the constructor ends while logic_ lives on, so the logic has
        // to keep for itself whatever it needs from it.
        qm::sim::SimData data;
        // The parser returns an empty text on success and otherwise the error, which the failed
        // check then prints. It is EXPECT because googletest's ASSERT macros return from the
        // function and cannot be used in a constructor.
        EXPECT_EQ(qm::sim::ParseSimData(kRequestsDataFile, data), "");
        logic_ = std::make_unique<qm::sim::SimTradeLogic>(data);
        // The data file seeds an order but no approval, so one is added here for the approval
        // query and approval action rows to work on.
        qm::sim::SimApproval approval;
        approval.account = "ACC1";
        approval.order = {77, "HSIF6", 'B', 1, 20000};
        logic_->Approvals().push_back(approval);
    }
    // Returns just the frames meant for the sending connection. Frames for other connections land
    // in others and are dropped, so a test that must see them has to call OnMessage itself, as the
    // admin message test does. An empty body is passed with length 0, and its data pointer may
    // then be null.
    std::vector<SimFrame> Send(int connection, uint16_t id, uint8_t msgClass, const RequestBytes& bytes)
    {
        std::vector<SimFrame> out;
        qm::sim::SimTradeLogic::Outbox others;
        logic_->OnMessage(connection, id, msgClass, bytes.data(), static_cast<uint32_t>(bytes.size()), out,
                          &others);
        return out;
    }
    // Builds the login body for a user with a key computed on the spot. It suits both users of the
    // data file, as long as the password given is the one listed there.
    RequestBytes Login(const std::string& user, const std::string& password)
    {
        // Read once and used twice, for the key and for tag 529. Two separate readings could fall
        // in different seconds, and the key would then not belong to the time sent with it.
        const int32_t now = static_cast<int32_t>(qm::NowSeconds());
        char key[101] = {};
        // A failure is only recorded and the login goes on, as ASSERT cannot be used in a function
        // that returns a value.
        EXPECT_EQ(LoginKey(user.c_str(), now, key, sizeof key), 0);
        Body login;
        RequestField(login, 30, user).Int16(501, 1).Double(502, 1).Double(503, 1).Double(662, 0).Int8(504, 0);
        RequestField(login, 31, password).Int32(529, now).Text(628, key);
        return login.Push(0).body;
    }
    // The answer frames in order, without repeats of one kind.
    static std::vector<RequestAnswer> Kinds(const std::vector<SimFrame>& out)
    {
        // Each kind is kept where it first appears: 3109, 3176, 3109 becomes 3109, 3176. Expected
        // lists thus need not know how many orders or trades a load sends.
        std::vector<RequestAnswer> kinds;
        for (const SimFrame& frame : out)
            if (std::find(kinds.begin(), kinds.end(), RequestAnswer{frame.id, frame.msgClass}) == kinds.end())
                kinds.emplace_back(frame.id, frame.msgClass);
        return kinds;
    }
    // The return code of the reply to the request (class 3, the same id); 99 when none.
    static int32_t ReplyCode(const std::vector<SimFrame>& out, uint16_t id)
    {
        for (const SimFrame& frame : out) {
            // Both parts are needed, since a data frame can share the id with the request. The
            // first match decides, and later replies of the same id are not looked at.
            if (frame.id != id || frame.msgClass != kReplyClass)
                continue;
            const TMsgData body(static_cast<const void*>(frame.body.data()),
                                static_cast<uint32_t>(frame.body.size()));
            int32_t code = 99;
            body.GetInt32(tag::ReturnCode, &code);
            return code;
        }
        // 99 differs from 0 and so fails a check for success, but it passes a check for "not 0". A
        // test that expects a refusal must therefore also check that the reply frame exists.
        return 99;
    }
    // Ignores order and extra frames. An empty wanted list is contained in anything, so a row that
    // expects silence needs its own check.
    static bool Contains(const std::vector<RequestAnswer>& got, const std::vector<RequestAnswer>& wanted)
    {
        return std::all_of(wanted.begin(), wanted.end(), [&](const RequestAnswer& answer) {
            return std::find(got.begin(), got.end(), answer) != got.end();
        });
    }

    std::unique_ptr<qm::sim::SimTradeLogic> logic_;
};

TEST_F(SimRequestsTest, EveryTradeLinkRequestIsAnsweredAsItsPartSays)
{
    // CLIENT1 on connection 2: the market maker and admin-message target.
    ASSERT_EQ(ReplyCode(Send(2, 3101, kRequestClass, Login("CLIENT1", "c1")), 3101), 0);
    // The frames are kept because the login brings the account load with it, which is checked
    // next; for CLIENT1 the code alone matters.
    const std::vector<SimFrame> login = Send(1, 3101, kRequestClass, Login("DEALER1", "d1"));
    ASSERT_EQ(ReplyCode(login, 3101), 0);
    // The dealer's account load: the trade reset and the seeded order.
    EXPECT_TRUE(Contains(Kinds(login), {{3105, kRequestClass},
                                        {3108, kRequestClass},
                                        {3115, kRequestClass},
                                        {3176, kRequestClass},
                                        {3200, kRequestClass}}));

    // These bodies need names because RequestField takes a Body by non-const reference, which a
    // temporary cannot bind to. Rows whose fields all come from Body's own methods build theirs in
    // place.
    Body access;
    RequestField(access, 3, "ACC1").Int8(527, 0).Int32(593, 0);
    Body address;
    address.Int16(520, 83);
    Body empty;
    Body control;
    RequestField(control, 3, "ACC1").Int8(56, 0).Int8(95, 0);
    Body userCtrl;
    RequestField(userCtrl, 30, "CLIENT1").UInt8(90, 1);
    Body orderAck;
    RequestField(orderAck, 3, "ACC1").Int32(77, 1001);
    // The rows run from top to bottom on one session, and their order matters. The trade action
    // books the trade that the confirmation mark and the reallocation name, and logout stands last
    // because the rows before it need the session. Put a new row after whatever it depends on and
    // before the logout.
    const RequestTradeRow rows[] = {
        {"order",
         3103,
         kRequestClass,
         RequestOrder(),
         {{3119, kRequestClass}, {3103, kReplyClass}},
         {{3103, kReplyClass}}},
        {"account access",
         3121,
         kRequestClass,
         RequestBody(access),
         {{3121, kReplyClass}, {3105, kRequestClass}, {3176, kRequestClass}},
         {{3121, kReplyClass}}},
        {"cash change",
         3123,
         kRequestClass,
         RequestCashChange(),
         {{3123, kReplyClass}, {3117, kRequestClass}},
         {{3123, kReplyClass}}},
        {"market control", 3125, kRequestClass, RequestBody(Body().Int8(50, 1)), {{3131, kRequestClass}}, {}},
        {"account control query",
         3128,
         kRequestClass,
         RequestAccountOnly("ACC1"),
         {{3129, kRequestClass}},
         {}},
        {"account control",
         3130,
         kRequestClass,
         RequestBody(control),
         {{3130, kReplyClass}},
         {{3130, kReplyClass}}},
        {"credit limit",
         3132,
         kRequestClass,
         RequestLimitChange(5),
         {{3132, kReplyClass}, {3116, kRequestClass}},
         {{3132, kReplyClass}}},
        {"maximum margin",
         3133,
         kRequestClass,
         RequestLimitChange(6),
         {{3133, kReplyClass}, {3116, kRequestClass}},
         {{3133, kReplyClass}}},
        {"trade action",
         3135,
         kRequestClass,
         RequestTradeAction(),
         {{3119, kRequestClass}, {3109, kRequestClass}, {3135, kReplyClass}},
         {{3135, kReplyClass}}},
        {"maximum loan",
         3136,
         kRequestClass,
         RequestLimitChange(569),
         {{3136, kReplyClass}, {3116, kRequestClass}},
         {{3136, kReplyClass}}},
        {"deal order query", 3137, kRequestClass, RequestUserOnly("DEALER1"), {{3138, kRequestClass}}, {}},
        {"admin message",
         3140,
         kRequestClass,
         RequestAdminMsg(),
         {{3140, kReplyClass}},
         {{3140, kReplyClass}}},
        {"trade confirmation mark",
         3142,
         kRequestClass,
         RequestTradeConfMark(),
         {{3142, kReplyClass}},
         {{3142, kReplyClass}}},
        {"approval query", 3143, kRequestClass, RequestUserOnly("DEALER1"), {{3144, kRequestClass}}, {}},
        {"approval action",
         3145,
         kRequestClass,
         RequestApprovalAction(),
         {{3145, kReplyClass}, {3144, kRequestClass}},
         {{3145, kReplyClass}}},
        {"AE info query", 3146, kRequestClass, RequestBody(empty), {{3147, kRequestClass}}, {}},
        {"trading limit",
         3148,
         kRequestClass,
         RequestLimitChange(616),
         {{3148, kReplyClass}, {3116, kRequestClass}},
         {{3148, kReplyClass}}},
        {"password change",
         3161,
         kRequestClass,
         RequestPasswordChange(),
         {{3161, kReplyClass}},
         {{3161, kReplyClass}}},
        {"quote request", 3163, kRequestClass, RequestQuote(), {{3168, kRequestClass}}, {}},
        {"server address",
         3164,
         kRequestClass,
         RequestBody(address),
         {{3164, kReplyClass}},
         {{3164, kReplyClass}}},
        {"account query", 3167, kRequestClass, RequestAccountOnly("ACC1"), {{3116, kRequestClass}}, {}},
        {"text query",
         3177,
         kRequestClass,
         RequestTextQuery(),
         {{3177, kReplyClass}, {3178, kRequestClass}},
         {{3177, kReplyClass}}},
        {"position change",
         3179,
         kRequestClass,
         RequestPosChange(),
         {{3179, kReplyClass}, {3118, kRequestClass}},
         {{3179, kReplyClass}}},
        {"reallocation", 3180, kRequestClass, RequestRealloc(), {{3180, kReplyClass}}, {{3180, kReplyClass}}},
        {"load trades", 3181, kRequestClass, RequestBody(Body().Int32(44, 0)), {{3109, kRequestClass}}, {}},
        {"reload trades",
         3182,
         kRequestClass,
         RequestBody(Body().Int32(44, 0)),
         {{3176, kRequestClass}, {3109, kRequestClass}},
         {}},
        {"load data",
         3189,
         kRequestClass,
         RequestLoadData(),
         {{3189, kReplyClass}, {3190, kRequestClass}},
         {{3189, kReplyClass}}},
        {"load AE order",
         3193,
         kRequestClass,
         RequestLoadAEOrder(),
         {{3193, kReplyClass}},
         {{3193, kReplyClass}}},
        {"user control",
         3195,
         kRequestClass,
         RequestBody(userCtrl),
         {{3195, kReplyClass}},
         {{3195, kReplyClass}}},
        {"challenge answer",
         3196,
         kReplyClass,
         RequestBody(Body().Int32(46, 1).Text(628, "x")),
         {{3196, kReplyClass}},
         {{3196, kReplyClass}},
         true},
        {"change language",
         3197,
         kRequestClass,
         RequestBody(Body().Int8(636, 1)),
         {{3197, kReplyClass}},
         {{3197, kReplyClass}}},
        {"challenge state answer",
         3200,
         kReplyClass,
         RequestBody(Body().Int32(1, 1).Int8(614, 2).Text(678, "x").Int8(684, 1)),
         {{3201, kReplyClass}},
         {},
         true},
        {"challenge renew",
         3202,
         kRequestClass,
         RequestBody(Body().Int8(614, 2)),
         {{3200, kRequestClass}},
         {}},
        {"remove device", 3203, kRequestClass, RequestBody(Body().Int8(586, 2).Text(637, "none")), {}, {}},
        {"device list", 3204, kRequestClass, RequestBody(empty), {{3205, kRequestClass}}, {}},
        {"idle time", 3208, kRequestClass, RequestBody(Body().Int32(731, 30)), {}, {}},
        {"target position",
         3214,
         kRequestClass,
         RequestTargetPos(),
         {{3214, kReplyClass}, {3119, kRequestClass}, {3217, kRequestClass}},
         {{3214, kReplyClass}}},
        {"close position", 3216, kRequestClass, RequestBody(Body().Int8(52, 2)), {{3162, kRequestClass}}, {}},
        {"trade acknowledgement", 3109, kReplyClass, RequestBody(Body().Int32(45, 1)), {}, {}},
        {"rate acknowledgement", 3112, kReplyClass, RequestBody(Body().UInt16(39, 1)), {}, {}},
        {"company trade acknowledgement", 3113, kReplyClass, RequestBody(Body().Int32(45, 1)), {}, {}},
        {"AE order acknowledgement", 3147, kReplyClass, RequestBody(orderAck), {}, {}},
        {"message acknowledgement", 3162, kReplyClass, RequestBody(Body().Int32(1, 3)), {}, {}},
        {"AE trade acknowledgement", 3166, kReplyClass, RequestBody(Body().Int32(45, 1)), {}, {}},
        {"trade update acknowledgement", 3171, kReplyClass, RequestBody(Body().Int32(45, 1)), {}, {}},
        {"trade report acknowledgement", 3183, kReplyClass, RequestBody(Body().Int32(45, 1)), {}, {}},
        {"account release", 3122, kRequestClass, RequestBody(empty), {{3122, kReplyClass}}, {}},
        {"logout", 3102, kRequestClass, RequestBody(empty), {{3102, kReplyClass}}, {}},
    };
    // Each row sends its request up to twice, first empty and then filled. A refused empty body
    // must leave the state as it was, or the filled one would not get its expected answer.
    for (const RequestTradeRow& row : rows) {
        SCOPED_TRACE(row.name);
        if (!row.body.empty()) {
            // An empty body first, while the session still stands: refused,
            // with the Part's reply where it has one.
            const std::vector<SimFrame> refused = Send(1, row.id, row.msgClass, {});
            // The last entry of the log is the message just sent. Its refusal text is empty when
            // the request was taken, so this also covers rows whose refusal sends nothing back.
            EXPECT_NE(logic_->Received().back().refusal, "");
            EXPECT_EQ(Kinds(refused), row.emptyAnswers);
            // The line above has shown that the reply is really there, so a code other than 0 is
            // the broker's own and not the 99 for a missing reply.
            if (!row.emptyAnswers.empty() && row.emptyAnswers.front() == RequestAnswer{row.id, kReplyClass}) {
                EXPECT_NE(ReplyCode(refused, row.id), 0);
            }
        }
        const std::vector<SimFrame> answered = Send(1, row.id, row.msgClass, row.body);
        // An ordinary row must leave no refusal text and a refused row must leave one. On failure
        // the text itself is printed.
        EXPECT_EQ(logic_->Received().back().refusal.empty(), !row.refused)
            << logic_->Received().back().refusal;
        // Contains accepts extra frames and holds for an empty list, so silence is checked
        // separately here.
        if (row.answers.empty()) {
            EXPECT_TRUE(answered.empty()) << ::testing::PrintToString(Kinds(answered));
        }
        EXPECT_TRUE(Contains(Kinds(answered), row.answers)) << ::testing::PrintToString(Kinds(answered));
        // Some requests are answered by another id alone: 3125 gets 3131, and the challenge state
        // answer 3200 gets 3201. For these there is no code to read, and the frames and the log
        // have to do.
        const bool repliesToItself = std::find(row.answers.begin(), row.answers.end(),
                                               RequestAnswer{row.id, kReplyClass}) != row.answers.end();
        if (repliesToItself) {
            // Compares two truths: code 0 must go with a row that is not refused. For the
            // challenge answer 3196, refused is true, so the code must not be 0.
            EXPECT_EQ(ReplyCode(answered, row.id) == 0, !row.refused);
        }
    }
    // The order, the trade action and the target position put trades in the book.
    EXPECT_FALSE(logic_->Accounts().Book("ACC1")->trades.empty());
}

// An admin message reaches its user, or every user for an empty user id;
// a Chinese text of 999 characters (two bytes each) is taken whole.
TEST_F(SimRequestsTest, AnAdminMessageReachesItsUserOrEveryone)
{
    // The receiver sits on connection 2 and the sender on connection 1, so a delivery can be told
    // from the reply by its connection number.
    ASSERT_EQ(ReplyCode(Send(2, 3101, kRequestClass, Login("CLIENT1", "c1")), 3101), 0);
    ASSERT_EQ(ReplyCode(Send(1, 3101, kRequestClass, Login("DEALER1", "d1")), 3101), 0);
    struct Case {
        std::string user;
        std::string text;
        int32_t code;
        bool delivered;
    };
    // The empty user becomes a field of 16 zeros, which addresses everyone. The expected -1108 has
    // the same value as kSimBadOrderType in the order rules, so a code has to be read together
    // with the request it answers.
    const std::vector<Case> cases = {
        {"", std::string(1998, '\xA4'), 0, true},
        {"CLIENT1", "Call the desk", 0, true},
        {"NOBODY", "Call the desk", -1108, false}, // unknown user
    };
    for (const Case& c : cases) {
        Body body;
        const RequestBytes bytes = RequestField(body, 30, c.user).Int8(89, 0).Text(88, c.text).Push(0).body;
        std::vector<SimFrame> out;
        qm::sim::SimTradeLogic::Outbox others;
        // Called directly and not through Send, because the delivery to the other connection is
        // found only in others.
        logic_->OnMessage(1, 3140, kRequestClass, bytes.data(), static_cast<uint32_t>(bytes.size()), out,
                          &others);
        EXPECT_EQ(ReplyCode(out, 3140), c.code) << c.user;
        // Looks for a 3162 frame bound for connection 2. Arrival is all that is tested; the text
        // in the frame is not compared.
        const bool delivered = std::any_of(others.begin(), others.end(), [](const auto& sent) {
            return sent.first == 2 && sent.second.id == 3162;
        });
        EXPECT_EQ(delivered, c.delivered) << c.user;
    }
}

TEST_F(SimRequestsTest, BeforeTheLoginARequestIsRefusedAndAnUnknownOneOnlyLogged)
{
    // No login comes before this, and the body is a complete order, so the code must be the one
    // for a missing login.
    EXPECT_EQ(ReplyCode(Send(1, 3103, kRequestClass, RequestOrder()), 3103), qm::sim::kSimNotLoggedIn);
    EXPECT_TRUE(Send(1, 3999, kRequestClass, {}).empty());
    EXPECT_EQ(logic_->Received().back().refusal, "unknown message");
    // The id is a known one, so the class 6 alone causes the refusal. Like the unknown id, it is
    // logged but gets no frame back.
    EXPECT_TRUE(Send(1, 3103, 6, {}).empty());
    EXPECT_EQ(logic_->Received().back().refusal, "not a request");
}

// Unlike the trade rows, these have no empty-body case, and each answer list must match in full.
struct RequestPriceRow {
    const char* name;
    uint16_t id;
    RequestBytes body;
    std::vector<RequestAnswer> answers;
};

// A price request (516 product, 517 kind, 530 feed).
RequestBytes RequestPrice(const std::string& product, int8_t kind, int8_t feed)
{
    // Product codes go out here as plain Text fields, not padded to a fixed width as on the trade
    // link.
    return RequestBody(Body().Text(516, product).Int8(517, kind).Int8(530, feed));
}

TEST(SimPriceRequestsTest, EveryPriceLinkRequestIsAnsweredAsItsPartSays)
{
    qm::sim::SimData data;
    ASSERT_EQ(qm::sim::ParseSimData(kRequestsDataFile, data), "");
    qm::sim::SimMarket market;
    market.AddProducts(data);
    qm::sim::SimPriceOptions options;
    qm::sim::SimPriceLogic logic(data, options, market);
    // Sends everything as connection 1, so the login in the first row holds for the rows after it.
    auto send = [&logic](uint16_t id, uint8_t msgClass, const RequestBytes& body) {
        std::vector<SimFrame> out;
        logic.OnMessage(1, id, msgClass, body.data(), static_cast<uint32_t>(body.size()), out);
        return out;
    };
    Body login;
    login.Text(30, "DEALER1").Text(523, "SIMSYS").Int16(501, 1).Text(507, "KEY-DEALER1");
    // The order counts here too: the login opens the session, the release follows the subscription
    // it ends, and the logout comes last.
    const RequestPriceRow rows[] = {
        {"login", 4104, RequestBody(login), {{4104, kReplyClass}, {4101, kRequestClass}}},
        {"snapshot", 4106, RequestPrice("HSIF6", 5, 0), {{4106, kReplyClass}, {4102, kRequestClass}}},
        {"subscribe", 4107, RequestPrice("HSIF6", 5, 0), {{4107, kReplyClass}, {4102, kRequestClass}}},
        {"release", 4108, RequestPrice("HSIF6", 5, 0), {{4108, kReplyClass}}},
        {"product query",
         4122,
         RequestBody(Body().Text(88, "MARKET=\"SEHK\"").Int8(555, 0).Int8(504, 0)),
         {{4122, kReplyClass}}},
        {"class list",
         4123,
         RequestPrice("SEHK", 2, 0),
         {{4123, kReplyClass}, {4121, kRequestClass}, {4124, kRequestClass}}},
        {"feed switch", 4125, RequestBody(Body().UInt8(90, 1)), {}},
        {"second feed switch", 4126, RequestBody(Body().UInt8(90, 1)), {}},
        {"logout", 4105, RequestBody(Body()), {{4105, kReplyClass}}},
    };
    for (const RequestPriceRow& row : rows) {
        SCOPED_TRACE(row.name);
        const std::vector<SimFrame> out = send(row.id, kRequestClass, row.body);
        std::vector<RequestAnswer> kinds;
        for (const SimFrame& frame : out)
            if (std::find(kinds.begin(), kinds.end(), RequestAnswer{frame.id, frame.msgClass}) == kinds.end())
                kinds.emplace_back(frame.id, frame.msgClass);
        // A full comparison, including order: the reply must come before the data frames. For the
        // feed switches it demands that nothing comes back.
        EXPECT_EQ(kinds, row.answers);
        // The feed switches send no reply, so the empty refusal text is the only sign that they
        // were taken.
        EXPECT_EQ(logic.Received().back().refusal, "");
    }
    // A reply class is not a request, and an unknown request is refused; neither is answered.
    EXPECT_TRUE(send(4107, kReplyClass, RequestPrice("HSIF6", 5, 0)).empty());
    EXPECT_EQ(logic.Received().back().refusal, "not a request");
}

// The switch refuses the product's subscription alone: no image follows,
// while a snapshot of it is still answered.
TEST(SimPriceRequestsTest, TheRefusedProductsSubscriptionIsAnsweredWithTheRefusalAlone)
{
    qm::sim::SimData data;
    ASSERT_EQ(qm::sim::ParseSimData(kRequestsDataFile, data), "");
    qm::sim::SimMarket market;
    market.AddProducts(data);
    qm::sim::SimPriceOptions options;
    // Set before the logic is built, since the options are handed to its constructor.
    options.refusedProduct = "HSIF6";
    qm::sim::SimPriceLogic logic(data, options, market);
    // Keeps repeats, unlike the helper for the trade link, so an equal list also proves the number
    // of frames sent.
    auto kinds = [&logic](uint16_t id, const RequestBytes& body) {
        std::vector<SimFrame> out;
        logic.OnMessage(1, id, kRequestClass, body.data(), static_cast<uint32_t>(body.size()), out);
        std::vector<RequestAnswer> answers;
        for (const SimFrame& frame : out)
            answers.emplace_back(frame.id, frame.msgClass);
        return answers;
    };
    Body login;
    login.Text(30, "DEALER1").Text(523, "SIMSYS").Int16(501, 1).Text(507, "KEY-DEALER1");
    // Needed only for the session; its answers are not looked at.
    kinds(4104, RequestBody(login));
    EXPECT_EQ(kinds(4107, RequestPrice("HSIF6", 5, 0)), (std::vector<RequestAnswer>{{4107, kReplyClass}}));
    // The refused request must not be recorded as a subscription either, or later price changes
    // could still go out for it.
    EXPECT_FALSE(logic.HasSubscriptions());
    EXPECT_EQ(kinds(4106, RequestPrice("HSIF6", 5, 0)),
              (std::vector<RequestAnswer>{{4106, kReplyClass}, {4102, kRequestClass}}));
}

// Each snapshot of a product quoted on request uses one of its quotes: the
// image sent with it shows what remains, and none remain below zero.
TEST(SimPriceRequestsTest, ASnapshotOfAProductQuotedOnRequestLowersItsRemainingQuotes)
{
    qm::sim::SimData data;
    // The new section starts straight after the fixture text and relies on its final line break.
    // It gives the product two quotes, the count the checks below run down.
    ASSERT_EQ(qm::sim::ParseSimData(std::string(kRequestsDataFile) +
                                        "[product 12345.HK]\nmarket = SEHK\ninstrument = SEHK\ntype = 6\n"
                                        "decimals = 3\nlast_price = 350\nprice_mode = 4\nquote_count = 2\n",
                                    data),
              "");
    qm::sim::SimMarket market;
    market.AddProducts(data);
    qm::sim::SimPriceOptions options;
    qm::sim::SimPriceLogic logic(data, options, market);
    // Sends one request and returns the remaining count from the 4102 image, or the last one if
    // several come. The start value -1 stays when there is no image or the image has no count, so
    // it cannot be confused with a count of 0.
    const auto remaining = [&logic](uint16_t id, const std::string& code) {
        std::vector<SimFrame> out;
        const RequestBytes body = RequestPrice(code, 5, 0);
        logic.OnMessage(1, id, kRequestClass, body.data(), static_cast<uint32_t>(body.size()), out);
        int32_t value = -1;
        for (const SimFrame& frame : out)
            if (frame.id == 4102)
                TMsgData(static_cast<const void*>(frame.body.data()),
                         static_cast<uint32_t>(frame.body.size()))
                    .GetInt32(tag::RemainingValue, &value);
        return value;
    };
    Body login;
    login.Text(30, "DEALER1").Text(523, "SIMSYS").Int16(501, 1).Text(507, "KEY-DEALER1");
    std::vector<SimFrame> ignored;
    const RequestBytes loginBody = RequestBody(login);
    logic.OnMessage(1, 4104, kRequestClass, loginBody.data(), static_cast<uint32_t>(loginBody.size()),
                    ignored);
    // A subscription shows the count without using a quote.
    EXPECT_EQ(remaining(4107, "12345.HK"), 2);
    // The first snapshot uses one of the two quotes, the second uses the last, and the third finds
    // none: 1, 0, then 0 again instead of -1.
    EXPECT_EQ(remaining(4106, "12345.HK"), 1);
    EXPECT_EQ(remaining(4106, "12345.HK"), 0);
    EXPECT_EQ(remaining(4106, "12345.HK"), 0);
    // Other products have no count.
    EXPECT_EQ(remaining(4106, "HSIF6"), -1);
}

// A product listed while users are logged in goes out as its data followed by
// the product-data notice, to the logged-in sessions only.
TEST(SimPriceRequestsTest, AListedProductsDataEndsWithTheProductDataNotice)
{
    qm::sim::SimData data;
    ASSERT_EQ(qm::sim::ParseSimData(kRequestsDataFile, data), "");
    qm::sim::SimMarket market;
    market.AddProducts(data);
    qm::sim::SimPriceOptions options;
    qm::sim::SimPriceLogic logic(data, options, market);
    Body login;
    login.Text(30, "DEALER1").Text(523, "SIMSYS").Int16(501, 1).Text(507, "KEY-DEALER1");
    const RequestBytes loginBody = RequestBody(login);
    // Holds the login's answers apart from the pushes, because the login itself already sends a
    // 4101 frame that must not be counted below.
    std::vector<SimFrame> answers;
    logic.OnMessage(1, 4104, kRequestClass, loginBody.data(), static_cast<uint32_t>(loginBody.size()),
                    answers);

    std::vector<std::pair<int, SimFrame>> pushes;
    // HSIF6 is already in the data file; listing it sends its data out again without any request
    // from the terminal.
    logic.ListProduct("HSIF6", pushes);
    std::vector<std::pair<int, RequestAnswer>> sent;
    for (const auto& [connection, frame] : pushes)
        sent.emplace_back(connection, RequestAnswer{frame.id, frame.msgClass});
    // The order is part of the check: the product data 4101 first, then the notice 4124, each
    // exactly once and both to connection 1.
    EXPECT_EQ(sent, (std::vector<std::pair<int, RequestAnswer>>{{1, {4101, kRequestClass}},
                                                                {1, {4124, kRequestClass}}}));
}

} // namespace
