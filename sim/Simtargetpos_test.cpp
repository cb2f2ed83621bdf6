#include "sim/Simtargetpos.h"

#include "core/Msgdata.h"
#include "core/Wiretags.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qm::sim {
namespace {

// Copies by the string's size, so zero bytes inside it survive.
std::vector<uint8_t> TargetposBytes(const std::string& text)
{
    return {text.begin(), text.end()};
}

// A 3214 as the terminal sends it: 1 int32 7, 3 "ACC1" and 16 "HSIF6" each
// in 16 bytes, 14 'B', 18 int32 2, 711 double 0.0, 25 int8 6.
const std::string kRequest("\x01\x00\x04\x00\x07\x00\x00\x00"
                           "\x03\x00\x10\x00"
                           "ACC1\0\0\0\0\0\0\0\0\0\0\0\0"
                           "\x10\x00\x10\x00"
                           "HSIF6\0\0\0\0\0\0\0\0\0\0\0"
                           "\x0e\x00\x01\x00"
                           "B"
                           "\x12\x00\x04\x00\x02\x00\x00\x00"
                           "\xc7\x02\x08\x00\x00\x00\x00\x00\x00\x00\x00\x00"
                           "\x19\x00\x01\x00\x06",
                           78);

// A worker that reaches the target with one order push.
bool ReachedWithOnePush(const SimTargetPos&, std::vector<SimFrame>& pushes)
{
    // Only the id is looked at later, to prove that the push lands between the reply and the
    // update.
    pushes.push_back({3119, kSimPush, {}});
    return true;
}

TEST(SimTargetPosTest, ARequestIsAnsweredWorkedAndReportedDoneByteForByte)
{
    const TMsgData body(kRequest.data(), static_cast<uint32_t>(kRequest.size()));
    SimTargetPos request;
    std::string refusal;
    ASSERT_TRUE(ParseTargetPos(body, request, refusal)) << refusal;
    EXPECT_EQ(request.reqNo, 7);
    EXPECT_EQ(request.account, "ACC1");
    EXPECT_EQ(request.product, "HSIF6");
    EXPECT_EQ(request.side, 'B');
    EXPECT_EQ(request.qty, 2);
    EXPECT_EQ(request.orderType, 6);

    std::vector<SimFrame> out;
    OnTargetPos("ACC1", body, refusal, out, ReachedWithOnePush);
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[0].id, kSimTargetPos);
    EXPECT_EQ(out[0].msgClass, kSimReply);
    // The reply carries its texts at their own length, 4 and 5 bytes, and not padded to 16 as in
    // the request. The explicit 45 is 8 + 8 + 9 + 8 + 12 for the five fields; without it the
    // string would end at the first zero byte.
    EXPECT_EQ(out[0].body, TargetposBytes(std::string("\x01\x00\x04\x00\x07\x00\x00\x00"
                                                      "\x03\x00\x04\x00"
                                                      "ACC1"
                                                      "\x10\x00\x05\x00"
                                                      "HSIF6"
                                                      "\x20\x00\x04\x00\x00\x00\x00\x00"
                                                      "\x2a\x00\x08\x00"
                                                      "Accepted",
                                                      45)));
    EXPECT_EQ(out[1].id, 3119) << "the worked order between the reply and the update";
    EXPECT_EQ(out[2].id, kSimTargetPosUpdate);
    EXPECT_EQ(out[2].msgClass, kSimPush);
    // The update starts with the same three fields as the reply, 8 + 8 + 9 = 25 bytes, so the five
    // bytes of the state field begin at offset 25.
    EXPECT_EQ(std::string(out[2].body.begin() + 25, out[2].body.begin() + 30),
              std::string("\x79\x02\x01\x00\x01", 5))
        << "633 state 1 after the product";

    out.clear();
    OnTargetPos("ACC1", body, refusal, out,
                [](const SimTargetPos&, std::vector<SimFrame>&) { return false; });
    // The worker pushes nothing here, so only the reply and the update are left.
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(std::string(out[1].body.begin() + 25, out[1].body.begin() + 30),
              std::string("\x79\x02\x01\x00\x00", 5))
        << "633 state 0: the order still works";
}

TEST(SimTargetPosTest, AnotherAccountOrAMalformedRequestIsRefused)
{
    const TMsgData body(kRequest.data(), static_cast<uint32_t>(kRequest.size()));
    std::string refusal;
    std::vector<SimFrame> out;
    // The worker would add a push if it ran, so a single frame shows that the account check comes
    // before the work.
    OnTargetPos("ACC2", body, refusal, out, ReachedWithOnePush);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_FALSE(refusal.empty());
    const TMsgData reply(out[0].body.data(), static_cast<uint32_t>(out[0].body.size()));
    int32_t code = 0;
    ASSERT_EQ(reply.GetInt32(tag::ReturnCode, &code), 0);
    EXPECT_LT(code, 0);

    // Forty bytes end inside the product: its value starts at byte 32, so only 8 of the 16
    // announced bytes are there.
    const std::string cut = kRequest.substr(0, 40);
    out.clear();
    refusal.clear();
    OnTargetPos("ACC1", TMsgData(cut.data(), static_cast<uint32_t>(cut.size())), refusal, out,
                ReachedWithOnePush);
    ASSERT_EQ(out.size(), 1u) << "the refusal, nothing worked";
    EXPECT_EQ(out[0].id, kSimTargetPos);
    EXPECT_FALSE(refusal.empty());
}

TEST(SimTargetPosTest, ACloseCommandReportsAsTypeNineMessages)
{
    // Kind 2 is the rescan command; 0x34 is tag 52.
    const std::string command("\x34\x00\x01\x00\x02", 5); // 52 int8 2
    std::string refusal;
    std::vector<SimFrame> out;
    OnTargetPosCancel(TMsgData(command.data(), 5), 1767585600, refusal, out);
    ASSERT_EQ(out.size(), 2u) << refusal;
    for (const SimFrame& frame : out) {
        EXPECT_EQ(frame.id, 3162);
        const TMsgData message(frame.body.data(), static_cast<uint32_t>(frame.body.size()));
        uint8_t type = 0;
        ASSERT_EQ(message.GetUInt8(tag::Type, &type), 0);
        EXPECT_EQ(type, kSimClosePosMessageType);
    }
    // Kind 5 is well formed on the wire but outside the two known kinds, so no message may come
    // out.
    const std::string bad("\x34\x00\x01\x00\x05", 5);
    out.clear();
    OnTargetPosCancel(TMsgData(bad.data(), 5), 0, refusal, out);
    EXPECT_TRUE(out.empty());
}

} // namespace
} // namespace qm::sim
