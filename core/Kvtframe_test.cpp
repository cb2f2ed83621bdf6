/*
 * Plays the two halves of the link framing against each other: frames built by AppendFrame are cut
 * at each length and parsed, and must be Partial until the last byte arrives and Complete with it.
 * Hand-written byte strings that break the framing must be Malformed both alone and with a valid
 * frame behind them. Binary and text run through the same helpers, Framed to build and Status to
 * parse.
 */
#include "core/Kvtframe.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/Msgdata.h"

namespace {

using qm::FrameStatus;

FrameStatus Status(const std::string& bytes, uint8_t encoding)
{
    qm::Frame frame;
    uint32_t claimed = 0;
    return qm::ParseFrame(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), encoding, &frame,
                          &claimed);
}

std::string Framed(uint8_t encoding, uint16_t id, uint8_t type, const std::string& payload)
{
    std::vector<uint8_t> out;
    // EXPECT rather than ASSERT, because ASSERT returns without a value and would not compile in a
    // function that returns a string.
    EXPECT_EQ(qm::AppendFrame(&out, encoding, id, type, reinterpret_cast<const uint8_t*>(payload.data()),
                              static_cast<int32_t>(payload.size())),
              0);
    return std::string(out.begin(), out.end());
}

// A frame that has not fully arrived must be waited for, never refused.
TEST(KvtframeTest, EveryPartOfAFrameWaitsForTheRest)
{
    for (uint8_t encoding : {TMsgData::kBinary, TMsgData::kText}) {
        // The frames cover the edges: no payload, so its header alone ends the frame; the largest
        // id and type; and 300 bytes (0x012C), which fills both bytes of a binary length.
        for (const std::string& frame : {Framed(encoding, 0, 6, ""), Framed(encoding, 65535, 255, "payload"),
                                         Framed(encoding, 3101, 0, std::string(300, 'x'))}) {
            for (size_t length = 0; length < frame.size(); ++length)
                ASSERT_EQ(Status(frame.substr(0, length), encoding), FrameStatus::Partial)
                    << int(encoding) << " " << frame.substr(0, length);
            EXPECT_EQ(Status(frame, encoding), FrameStatus::Complete);
        }
    }
}

TEST(KvtframeTest, PartialFrameClaimsWhatItsHeadersSay)
{
    const std::string frame = Framed(TMsgData::kText, 3101, 0, std::string(300, 'x'));
    qm::Frame parsed;
    uint32_t claimed = 0;
    // One byte short, yet the payload's header is complete, so the claim must be the whole frame
    // and not the bytes present.
    ASSERT_EQ(qm::ParseFrame(reinterpret_cast<const uint8_t*>(frame.data()), frame.size() - 1,
                             TMsgData::kText, &parsed, &claimed),
              FrameStatus::Partial);
    EXPECT_EQ(claimed, frame.size());
}

struct MalformedCase {
    // Becomes part of the test's name, so it must be unique and hold only letters, digits and
    // underscores.
    const char* name;
    uint8_t encoding;
    std::string bytes;
};

class KvtframeMalformedTest : public ::testing::TestWithParam<MalformedCase> {};

// Refused as soon as the deciding byte is there, and whatever follows.
TEST_P(KvtframeMalformedTest, IsMalformedWhateverFollows)
{
    const MalformedCase& c = GetParam();
    EXPECT_EQ(Status(c.bytes, c.encoding), FrameStatus::Malformed);
    EXPECT_EQ(Status(c.bytes + Framed(c.encoding, 1, 0, "valid"), c.encoding), FrameStatus::Malformed);
}

// Built from a list because a string made from a plain literal would end at its first zero byte.
std::string Binary(std::initializer_list<uint8_t> bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

// Binary numbers put the low byte first: 01 00, 02 00, 1D 0C is tag 1, length 2, value 0x0C1D =
// 3101, the same id as "@1;4;3101" in text. The length 5001 has no ";" after it: the digits alone
// already pass the limit of 5000.
INSTANTIATE_TEST_SUITE_P(
    Frames, KvtframeMalformedTest,
    ::testing::Values(
        MalformedCase{"BinaryPayloadBeforeType", TMsgData::kBinary,
                      Binary({0x01, 0x00, 0x02, 0x00, 0x1D, 0x0C, 0x02, 0x00, 0x04, 0x00})},
        MalformedCase{"BinaryFirstFieldNotTheId", TMsgData::kBinary, Binary({0x03, 0x00, 0x01, 0x00})},
        MalformedCase{"BinaryIdOfOneByte", TMsgData::kBinary, Binary({0x01, 0x00, 0x01, 0x00})},
        MalformedCase{"BinaryTypeOfTwoBytes", TMsgData::kBinary,
                      Binary({0x01, 0x00, 0x02, 0x00, 0x1D, 0x0C, 0x03, 0x00, 0x02, 0x00})},
        MalformedCase{"TextPayloadBeforeType", TMsgData::kText, "@1;4;3101@2;"},
        MalformedCase{"TextFirstTagNotTheId", TMsgData::kText, "@12"},
        MalformedCase{"TextTagNotDecimal", TMsgData::kText, "@1x"},
        MalformedCase{"TextEmptyTag", TMsgData::kText, "@;"},
        MalformedCase{"TextEmptyLength", TMsgData::kText, "@1;;"},
        MalformedCase{"TextLengthOverTheTextLimit", TMsgData::kText, "@1;4;3101@3;1;0@2;5001"},
        MalformedCase{"TextLengthOfTenDigits", TMsgData::kText, "@1;4;3101@3;1;0@2;9999999999;"},
        MalformedCase{"TextIdOfOneHundredDigits", TMsgData::kText, "@1;100;"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
