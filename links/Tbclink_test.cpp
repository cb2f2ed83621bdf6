/*
 * Runs TTbcLink without a socket and checks what it sends and which hooks it calls.
 * RecordingTbcLink feeds message bodies straight into OnMessage and replaces Transmit by a list of
 * sent frames. The fixture fills the shared hook set with lambdas that note records, notice flags
 * and events, so a test sends one or more messages and then compares these lists. Bodies come from
 * Wire, from Pack for compressed runs, or from one fixture written out by hand.
 */
#include "links/Tbclink.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/Msgdata.h"
#include "core/Wiretags.h"
#include "links/Tcclink.h"
#include "links/Tcctestkit.h"

namespace {

using qm::test::SentFrame;
using qm::test::Wire;

class RecordingTbcLink : public TTbcLink {
  public:
    std::vector<SentFrame> sent;

    // The length is narrowed to 16 bits as in OnMessage's own parameter, so a body must stay below
    // 65536 bytes; even the largest pack used here compresses far below that.
    void Receive(uint16_t id, uint8_t msgClass, const std::string& body)
    {
        OnMessage(id, msgClass, reinterpret_cast<const uint8_t*>(body.data()),
                  static_cast<uint16_t>(body.size()));
    }
    // Class 3 marks a reply, which tells an acknowledgement from a pushed record with the same id.
    // An acknowledgement without a number is listed as -1 instead of being left out.
    std::vector<int32_t> Acks() const
    {
        std::vector<int32_t> acks;
        for (const SentFrame& frame : sent) {
            if (frame.id != kMsgBlotterRecord || frame.msgClass != 3)
                continue;
            const TMsgData body(static_cast<const void*>(frame.body.data()),
                                static_cast<uint32_t>(frame.body.size()));
            int32_t id = -1;
            body.GetInt32(tag::BlotterId, &id);
            acks.push_back(id);
        }
        return acks;
    }
    int Sent(uint16_t id) const
    {
        int count = 0;
        for (const SentFrame& frame : sent)
            count += frame.id == id ? 1 : 0;
        return count;
    }

  protected:
    // Reports success each time, so the branches that log an unsent message are not reached in
    // these tests.
    int32_t Transmit(uint16_t id, uint8_t msgClass, const void* payload, int32_t length) override
    {
        sent.push_back({id, msgClass, std::string(static_cast<const char*>(payload), length)});
        return 0;
    }
};

// The record 3291 body as the server writes it, byte by byte.
constexpr char kRecordBytes[] = "\x27\x00\x04\x00\x2A\x00\x00\x00" // 39: blotter number 42
                                "\x03\x00\x04\x00"
                                "ACC1"                             // 3: account
                                "\x63\x02\x04\x00\x03\x00\x00\x00" // 611: version 3
                                "\x43\x00\x04\x00\x00\x5E\xD0\xB2" // 67: update time 3000000000 as int32
                                "\x62\x00\x04\x00"
                                "AE01"                             // 98: AE id
                                "\x4D\x00\x04\x00\xE9\x03\x00\x00" // 77: order number 1001
                                "\x10\x00\x05\x00"
                                "HSIZ6" // 16: product
                                "\x11\x00\x01\x00"
                                "B"                     // 17: side
                                "\x1D\x00\x01\x00\x02"; // 29: status 2
// The length is given because the bytes contain zeros; the 1 taken off is the literal's own NUL. A
// field is a two-byte tag, a two-byte length and the value, low byte first: 27 00 04 00 2A 00 00
// 00 is tag 39, length 4, value 42. ACC1, AE01 and B stand in literals of their own because a hex
// escape swallows every hex digit that follows it.
const std::string kRecordFixture(kRecordBytes, sizeof kRecordBytes - 1);

std::string Record(int32_t id, int32_t version = 1, const char* account = "ACC1")
{
    return Wire()
        .I32(tag::BlotterId, id)
        .Text(tag::Account, account)
        .I32(tag::RecordVersion, version)
        .I32(tag::UpdateSequence, 1700000000)
        .Text(tag::AeId, "AE01")
        .I32(tag::OrderNo, id + 1000);
}

// Writes the fields in the order 1, 3, 2 that DecodeBlotterHeader reads. The class is 0
// throughout, as the link picks packed records by id alone.
void AppendFrame(std::string& out, uint16_t id, const std::string& payload)
{
    out += Wire().U16(1, id).U8(3, 0).Raw(2, payload.data(), payload.size()).Bytes();
}

std::string Pack(const std::string& frames)
{
    // compressBound gives the worst case, so compress has room; it then sets length to the size
    // really used, and the string is cut to that.
    uLongf length = compressBound(static_cast<uLong>(frames.size()));
    std::string packed(length, '\0');
    EXPECT_EQ(compress(reinterpret_cast<Bytef*>(packed.data()), &length,
                       reinterpret_cast<const Bytef*>(frames.data()), static_cast<uLong>(frames.size())),
              Z_OK);
    packed.resize(length);
    return packed;
}

class TbcLinkTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        TTbcHooks& hooks = TbcHooks();
        // The hook set is shared by the whole process, so each test starts from an empty one.
        // TearDown empties it again because the lambdas hold a pointer to this fixture.
        hooks = {};
        hooks.addOrUpdate = [this](const TBlotterRecord& record, bool notify) {
            records.push_back(record);
            notified.push_back(notify);
        };
        hooks.resetStore = [this] { events.push_back("reset store"); };
        hooks.bulkLoadStarts = [this] { events.push_back("bulk"); };
        hooks.blotterComplete = [this] { events.push_back("complete"); };
        hooks.blotterReset = [this] { events.push_back("windows reset"); };
    }
    void TearDown() override { TbcHooks() = {}; }

    RecordingTbcLink link;
    std::vector<TBlotterRecord> records;
    std::vector<bool> notified;
    std::vector<std::string> events;
};

TEST_F(TbcLinkTest, SingleRecordFromFixtureIsStoredWithNoticeAndAcknowledged)
{
    link.Receive(kMsgBlotterRecord, 0, kRecordFixture);
    ASSERT_EQ(records.size(), 1u);
    const TBlotterRecord& r = records[0];
    EXPECT_EQ(r.blotterId, 42);
    EXPECT_EQ(std::string(r.accNo, 4), "ACC1");
    EXPECT_EQ(r.version, 3);
    // The field is an int32, where 3000000000 reads as -1294967296; the cast brings the sent value
    // back.
    EXPECT_EQ(static_cast<uint32_t>(r.updateTime), 3000000000u);
    EXPECT_EQ(std::string(r.aeNo, 4), "AE01");
    EXPECT_EQ(r.order.OrderNo, 1001);
    EXPECT_STREQ(r.order.ProdCode, "HSIZ6");
    EXPECT_EQ(r.order.BuySell, 'B');
    EXPECT_EQ(r.order.Status, 2);
    EXPECT_TRUE(notified[0]);
    EXPECT_EQ(link.Acks(), std::vector<int32_t>{42});
}

// The 250 records must give one acknowledgement, not 250, and none of them may ask for a notice.
// No "complete" event is expected, since that comes with the reply to the blotter request.
TEST_F(TbcLinkTest, PackedRunIsAppliedQuietlyAndAcknowledgedOnceWithTheLastNumber)
{
    std::string frames;
    for (int32_t id = 1; id <= 250; ++id)
        AppendFrame(frames, kMsgBlotterRecord, Record(id));
    link.Receive(kMsgBlotterPacked, 0, Pack(frames));
    ASSERT_EQ(records.size(), 250u);
    EXPECT_EQ(records.back().blotterId, 250);
    EXPECT_EQ(std::count(notified.begin(), notified.end(), true), 0);
    EXPECT_EQ(link.Acks(), std::vector<int32_t>{250});
    EXPECT_EQ(link.PackedCount, 250);
    EXPECT_EQ(events, std::vector<std::string>{"bulk"});
}

TEST_F(TbcLinkTest, PackWithoutRecordsAcknowledgesTheNumberRememberedFromBefore)
{
    std::string first;
    AppendFrame(first, kMsgBlotterRecord, Record(7));
    link.Receive(kMsgBlotterPacked, 0, Pack(first));
    // Id 3162 is not a blotter record, so the frame is skipped and LastPackedId stays 7 from the
    // first pack.
    std::string other;
    AppendFrame(other, 3162, Wire().I32(tag::RequestNo, 5));
    link.Receive(kMsgBlotterPacked, 0, Pack(other));
    EXPECT_EQ(records.size(), 1u);
    EXPECT_EQ(link.Acks(), (std::vector<int32_t>{7, 7}));
}

TEST_F(TbcLinkTest, BrokenFrameKeepsTheRecordsBeforeItAndStillAcknowledges)
{
    std::string frames;
    AppendFrame(frames, kMsgBlotterRecord, Record(1));
    AppendFrame(frames, kMsgBlotterRecord, Record(2));
    std::string broken;
    AppendFrame(broken, kMsgBlotterRecord, Record(3));
    // The frames are cut before packing, so the zlib stream itself is whole. The fault shows only
    // when the third frame announces more payload than is left.
    frames += broken.substr(0, broken.size() - 5); // cut inside its payload
    link.Receive(kMsgBlotterPacked, 0, Pack(frames));
    EXPECT_EQ(records.size(), 2u);
    EXPECT_EQ(link.Acks(), std::vector<int32_t>{2});
}

TEST_F(TbcLinkTest, PackThatDoesNotInflateIsRefusedWithoutAcknowledgement)
{
    // One byte over the limit, the smallest size that must be refused.
    std::string huge(TTbcLink::kMaxInflated + 1, 'x');
    const struct {
        const char* what;
        std::string body;
    } cases[] = {
        {"not a zlib stream", "not zlib at all"},
        {"truncated stream", Pack(std::string(1000, 'y')).substr(0, 10)},
        {"more than the inflate buffer", Pack(huge)},
        {"empty body", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        link.sent.clear();
        link.Receive(kMsgBlotterPacked, 0, c.body);
        // records is not cleared between the cases, so this also holds for the cases before; sent
        // is cleared for each.
        EXPECT_TRUE(records.empty());
        EXPECT_TRUE(link.Acks().empty());
    }
}

// Both replies go to the same link and Sent counts from the start, so the 0 after the refusal and
// the 1 after the acceptance show which reply caused the request.
TEST_F(TbcLinkTest, LoginReplyAcceptedAsksForTheBlotterRefusedDoesNot)
{
    link.Receive(kMsgBlotterLogin, 3,
                 Wire()
                     .Text(tag::UserId, "DEALER1")
                     .Dbl(tag::Version, 1.5)
                     .Dbl(tag::Release, 8.8)
                     .I32(tag::ReturnCode, -5));
    EXPECT_EQ(link.LinkEvent, kLinkEventLoginRefused);
    EXPECT_EQ(link.Sent(kMsgBlotterRequest), 0);

    link.Receive(kMsgBlotterLogin, 3,
                 Wire()
                     .Text(tag::UserId, "DEALER1")
                     .Dbl(tag::Version, 1.5)
                     .Dbl(tag::Release, 8.8)
                     .I32(tag::ReturnCode, 0));
    EXPECT_EQ(link.LinkEvent, kLinkEventLoginAccepted);
    EXPECT_EQ(link.Sent(kMsgBlotterRequest), 1);
    EXPECT_DOUBLE_EQ(link.ServerRelease, 8.8);
}

TEST_F(TbcLinkTest, ResetEmptiesTheStoreTellsTheWindowsAndAsksAgain)
{
    link.Receive(kMsgBlotterReset, 0, "");
    // Comparing the whole list checks the order too: the store first, then the windows.
    EXPECT_EQ(events, (std::vector<std::string>{"reset store", "windows reset"}));
    EXPECT_EQ(link.Sent(kMsgBlotterRequest), 1);
}

TEST_F(TbcLinkTest, CompleteReplyTellsTheWindowsOnlyOnSuccess)
{
    link.Receive(kMsgBlotterRequest, 3, Wire().I32(tag::ReturnCode, -1));
    EXPECT_TRUE(events.empty());
    link.Receive(kMsgBlotterRequest, 3, Wire().I32(tag::ReturnCode, 0));
    EXPECT_EQ(events, std::vector<std::string>{"complete"});
}

std::string LoginToken(RecordingTbcLink& link, bool stored)
{
    const uint32_t rights[8] = {4, 0, 0, 0, 0, 1u << 21, 0, 0};
    TBlotterLoginRequest request{"DEALER1", 7, 1.0, 2.0, 3.0, 1, rights, 8, "SIM", "DEMOSYS", 1234, nullptr};
    // The token is written even when the callback returns false. An empty result therefore proves
    // that the link wiped the buffer, not merely that nobody filled it.
    request.readSsoToken = [stored](char* token, int size) {
        std::snprintf(token, static_cast<size_t>(size), "SSO-DEALER1-1");
        return stored;
    };
    link.sent.clear();
    EXPECT_EQ(link.SendLogin(request), 0);
    const SentFrame& frame = link.sent.at(0);
    const TMsgData body(static_cast<const void*>(frame.body.data()),
                        static_cast<uint32_t>(frame.body.size()));
    uint32_t length = 99;
    const uint8_t* data = body.FindField(tag::SessionToken, &length);
    // The field must be present even when the token is withheld; only its length drops to 0.
    EXPECT_NE(data, nullptr);
    int32_t buffer = 0;
    EXPECT_EQ(body.GetInt32(tag::RecvBufferSize, &buffer), 0);
    EXPECT_EQ(buffer, link.RecvBufferSize());
    return data ? std::string(reinterpret_cast<const char*>(data), length) : "";
}

// The three steps are no stored token, a stored one on an unencrypted link, and the same with
// consent. Consent comes last because it stays set on the link.
TEST_F(TbcLinkTest, LoginCarriesTheSessionTokenOnlyWhereItMay)
{
    EXPECT_EQ(LoginToken(link, false), "");
    EXPECT_EQ(LoginToken(link, true), "") << "plain TCP without the user's consent";
    link.AllowUnencryptedSecrets(true);
    EXPECT_EQ(LoginToken(link, true), "SSO-DEALER1-1");
}

} // namespace
