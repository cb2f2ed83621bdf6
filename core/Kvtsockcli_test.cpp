/*
 * Drives one client connection over real loopback sockets and checks its wire bytes, its events
 * and their order, its return codes and its timers. A recorder turns the connection's closures
 * into short texts, and the tests pump client, peer and server by hand, because nothing moves
 * between polls. Timers run on a fake clock that the tests advance, so heartbeat, login, closing
 * and reconnect limits are met to the second without waiting. Plain links talk to a bare socket
 * peer that shows the exact bytes. TLS links talk to a real socket server with test certificates,
 * in one group through a relay that holds back the server's bytes.
 */
#include "core/Kvtsockcli.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/Clock.h"
#include "core/Kvtsocksvr.h"
#include "core/Kvtsslsock.h"
#include "core/Steppoll.h"
#include "tests/support/Loopbackpeer.h"
#include "tests/support/Pollwait.h"
#include "tests/support/Testpki.h"

using qm::testsupport::LoopbackPeer;

namespace {

constexpr uint32_t kLoopback = 0x7F000001;

// Builds the string from the iterator range, so zero bytes are kept; a plain character literal
// would end at its first zero, and nearly every frame has one as its second byte.
std::string Bytes(std::initializer_list<uint8_t> bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

// Id 0 and type 6 with no payload. Tags and lengths are two bytes each, low byte first: field 1
// holds the id in 2 bytes, field 3 the type in 1 byte, field 2 the payload.
const std::string kBinaryHeartbeatOnConnect =
    Bytes({0x01, 0x00, 0x02, 0x00, 0x00, 0x00, 0x03, 0x00, 0x01, 0x00, 0x06, 0x02, 0x00, 0x00, 0x00});
// Differs from the heartbeat on connect only in the id, which is 1 here.
const std::string kBinaryHeartbeatPeriodic =
    Bytes({0x01, 0x00, 0x02, 0x00, 0x01, 0x00, 0x03, 0x00, 0x01, 0x00, 0x06, 0x02, 0x00, 0x00, 0x00});
// The id 3101 is 0x0C1D, so it stands on the wire as 1D 0C. It is written out by hand so that one
// expected frame does not depend on `BinaryFrame`.
const std::string kBinaryEmpty3101 =
    Bytes({0x01, 0x00, 0x02, 0x00, 0x1D, 0x0C, 0x03, 0x00, 0x01, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00});

// The expected bytes are built here independently of the connection's own encoder. The payload
// length has two bytes, so 65535 is the most a frame can state; 300 bytes would give 2C 01.
std::string BinaryFrame(uint16_t id, uint8_t type, const std::string& payload)
{
    std::string frame =
        Bytes({0x01, 0x00, 0x02, 0x00, static_cast<uint8_t>(id & 0xFF), static_cast<uint8_t>(id >> 8), 0x03,
               0x00, 0x01, 0x00, type, 0x02, 0x00, static_cast<uint8_t>(payload.size() & 0xFF),
               static_cast<uint8_t>(payload.size() >> 8)});
    return frame + payload;
}

// Each field is `@tag;length;value`, with the length in decimal digits and counting only the
// value. Id 3101, type 0 and "hi" give `@1;4;3101@3;1;0@2;2;hi`. The order of the fields is 1, 3,
// 2, as in binary frames.
std::string TextFrame(uint16_t id, int type, const std::string& payload)
{
    std::string idText = std::to_string(id);
    std::string typeText = std::to_string(type);
    return "@1;" + std::to_string(idText.size()) + ";" + idText + "@3;" + std::to_string(typeText.size()) +
           ";" + typeText + "@2;" + std::to_string(payload.size()) + ";" + payload;
}

// Everything a connection reports, as short texts in the order it happened.
struct Recorder {
    std::vector<std::string> events;
    std::vector<std::string> messages; // "id/type:payload"
    // Kept apart from `events` so that a test can compare the whole list and thereby prove that no
    // second error was reported.
    std::vector<int32_t> errors;

    // The closures hold a pointer to this recorder, so it must stay in place while the connection
    // may still call them. A test that needs its own closure assigns it afterwards and replaces
    // the one set here.
    void Attach(KvtSockCliEvents& e)
    {
        e.OnConnected = [this](int) { events.push_back("connected"); };
        e.OnClosed = [this](int) { events.push_back("closed"); };
        e.OnError = [this](int, int32_t code) {
            errors.push_back(code);
            events.push_back("error " + std::to_string(code));
        };
        e.OnStateChange = [this](int, uint8_t state) { events.push_back("state " + std::to_string(state)); };
        e.OnRemoteDisconnect = [this](int) { events.push_back("remote disconnect"); };
        e.OnMsgReceived = [this](int, uint16_t id, uint8_t type, const uint8_t* payload, uint16_t length) {
            // The payload is copied with its length, because the pointer belongs to the connection
            // and the bytes need no terminating zero.
            messages.push_back(std::to_string(id) + "/" + std::to_string(type) + ":" +
                               std::string(reinterpret_cast<const char*>(payload), length));
        };
        e.OnLog = [this](int, int level, const char* text) {
            events.push_back("log" + std::to_string(level) + " " + text);
        };
    }
    // Compares the whole text, so a log entry must be given with its level and exact wording, as
    // in "log0 Login timeout disconnect!".
    bool Has(const std::string& event) const
    {
        for (const std::string& e : events)
            if (e == event)
                return true;
        return false;
    }
    // Index of the first event equal to `event`, or -1.
    int IndexOf(const std::string& event) const
    {
        for (size_t i = 0; i < events.size(); ++i)
            if (events[i] == event)
                return static_cast<int>(i);
        return -1;
    }
};

// Polls the parts of a test until `done` holds.
bool PumpUntil(const std::function<bool()>& done, KvtSockCli* client, LoopbackPeer* peer = nullptr,
               KvtSockSvr* server = nullptr, int seconds = 3)
{
    // Each round polls the client first, then the peer, then the server, and skips those passed as
    // null. Leaving a party out is deliberate in several tests: a server that is not polled, for
    // example, reads nothing.
    return qm::testsupport::PollUntil(
        done,
        [&] {
            if (client)
                client->Poll();
            if (peer)
                peer->Poll();
            if (server)
                server->Poll();
        },
        seconds);
}

class SockCliTest : public ::testing::Test {
  protected:
    // Attached before any connect, so the state changes of the connect itself are recorded too.
    void SetUp() override { recorder.Attach(client.Events()); }

    // Returns with both ends connected. The encoding has to be set first, because a framed link
    // sends its first heartbeat as soon as it is connected. A failed ASSERT in here ends only this
    // helper, not the test that called it.
    void ConnectToPeer(uint8_t encoding = kFrameBinary)
    {
        client.SetFrameEncoding(encoding);
        ASSERT_EQ(client.ConnectIp(kLoopback, peer.Port(), kSockFlagNoDelay), 0);
        // Waits for both sides, since the client can be connected before the peer has accepted.
        ASSERT_TRUE(PumpUntil([&] { return client.IsConnected() && peer.Connected(); }, &client, &peer));
    }
    // Waits until the peer has received `count` bytes.
    void PeerReceives(size_t count)
    {
        // Waits for at least `count` bytes, not exactly that many; the comparison of the content
        // afterwards is what catches surplus bytes.
        ASSERT_TRUE(PumpUntil([&] { return peer.Received().size() >= count; }, &client, &peer))
            << "peer has " << peer.Received().size() << " bytes";
    }

    qm::FakeClock clock;
    // Declared before the client, so the fake time is in force from the client's construction
    // until after its destruction.
    qm::ScopedClock scopedClock{clock};
    LoopbackPeer peer;
    KvtSockCli client;
    Recorder recorder;
};

// Holds complete expected byte strings for one encoding, so the same test body checks both
// encodings without building frames itself.
struct WireCase {
    const char* name;
    uint8_t encoding;
    std::string heartbeatOnConnect;
    std::string heartbeatPeriodic;
    std::string message3101; // id 3101, type 0, payload "twelve chars"
};

class SockCliWireTest : public SockCliTest, public ::testing::WithParamInterface<WireCase> {};

TEST_P(SockCliWireTest, HeartbeatsAndMessagesHaveTheLinkBytes)
{
    const WireCase& wire = GetParam();
    ConnectToPeer(wire.encoding);
    PeerReceives(wire.heartbeatOnConnect.size());
    EXPECT_EQ(peer.Received(), wire.heartbeatOnConnect);

    // The peer's bytes add up until they are cleared, so each comparison starts from an empty
    // buffer.
    peer.ClearReceived();
    ASSERT_EQ(client.SendMsg(3101, 0, "twelve chars", 12), 0);
    PeerReceives(wire.message3101.size());
    EXPECT_EQ(peer.Received(), wire.message3101);

    // 30 s without sending: a periodic heartbeat (id 1).
    peer.ClearReceived();
    // 30 is the default send interval and stays below the default receive time-out of 60, so the
    // link survives although the peer has sent nothing.
    clock.AdvanceSeconds(30);
    PeerReceives(wire.heartbeatPeriodic.size());
    EXPECT_EQ(peer.Received(), wire.heartbeatPeriodic);
}

// The text frames are spelled out literally, which pins the format itself. In
// `@1;4;3101@3;1;0@2;12;twelve chars` the 4, 1 and 12 are the lengths of the id, the type and the
// payload.
INSTANTIATE_TEST_SUITE_P(
    Encodings, SockCliWireTest,
    ::testing::Values(WireCase{"Binary", kFrameBinary, kBinaryHeartbeatOnConnect, kBinaryHeartbeatPeriodic,
                               BinaryFrame(3101, 0, "twelve chars")},
                      WireCase{"Text", kFrameText, "@1;1;0@3;1;6@2;0;", "@1;1;1@3;1;6@2;0;",
                               "@1;4;3101@3;1;0@2;12;twelve chars"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SockCliTest, EmptyBinaryMessageIsFifteenBytes)
{
    // Without this the heartbeat on connect would be the first 15 bytes at the peer and the
    // comparison would see that frame instead.
    client.SetHeartbeat(false, 30);
    ConnectToPeer();
    // A null payload is allowed when the length is 0; the frame then consists of its 15 header
    // bytes alone.
    ASSERT_EQ(client.SendMsg(3101, 0, nullptr, 0), 0);
    PeerReceives(15);
    EXPECT_EQ(peer.Received(), kBinaryEmpty3101);
}

TEST_F(SockCliTest, TextLinksRefusePayloadsTheyWouldCut)
{
    ConnectToPeer(kFrameText);
    // One byte above `kMaxTextPayload`, which is 5000. The same length is valid on a binary link.
    std::string tooLong(5001, 'x');
    EXPECT_EQ(client.SendMsg(3101, 0, tooLong.data(), 5001), -1);
    // The refusal comes before anything is queued: a partial frame on the wire would shift every
    // later frame.
    EXPECT_EQ(client.SendQueueLength(), 0);
}

TEST_F(SockCliTest, OnConnectedRunsFirstAndItsMessagesPrecedeTheHeartbeat)
{
    client.Events().OnConnected = [&](int) {
        recorder.events.push_back("connected");
        // Sending from inside the closure works only because the state is already connected when
        // it runs; in an earlier state `SendMsg` returns -1.
        EXPECT_EQ(client.SendMsg(3101, 0, nullptr, 0), 0);
    };
    ConnectToPeer();
    // Two frames of 15 bytes: the empty message from the closure, then the heartbeat.
    PeerReceives(30);
    EXPECT_EQ(peer.Received(), kBinaryEmpty3101 + kBinaryHeartbeatOnConnect);
    EXPECT_LT(recorder.IndexOf("state 6"), recorder.IndexOf("connected"));
}

TEST_F(SockCliTest, SendingBeforeConnectedQueuesNothing)
{
    ASSERT_EQ(client.ConnectIp(kLoopback, peer.Port(), 0), 0);
    // No poll has run since the connect was started, so the state is certain to be still
    // connecting, however fast the loopback is.
    ASSERT_EQ(client.State(), kSockStateConnecting);
    EXPECT_EQ(client.SendMsg(3101, 0, nullptr, 0), -1);
    EXPECT_EQ(client.SendQueueLength(), 0);
}

// Held messages stay queued, whatever the polls, until the last hold ends;
// then they leave whole and in order.
TEST_F(SockCliTest, HeldSendsLeaveTogetherWhenTheLastHoldEnds)
{
    ConnectToPeer();
    PeerReceives(kBinaryHeartbeatOnConnect.size());
    // The heartbeat on connect has arrived and is dropped here, so an empty buffer below means
    // that nothing held has leaked out.
    peer.ClearReceived();
    client.HoldSends();
    client.HoldSends();
    ASSERT_EQ(client.SendMsg(1, 0, "first", 5), 0);
    // Holds are counted. This release takes the count from 2 to 1, so nothing is sent and the next
    // message is held as well.
    client.ReleaseSends();
    ASSERT_EQ(client.SendMsg(2, 3, "second", 6), 0);
    for (int i = 0; i < 3; ++i) {
        client.Poll();
        peer.Poll();
    }
    EXPECT_EQ(peer.Received(), "");
    const std::string both = BinaryFrame(1, 0, "first") + BinaryFrame(2, 3, "second");
    // The queue holds 20 + 21 = 41 bytes: 15 header bytes for each frame plus 5 and 6 bytes of
    // payload.
    EXPECT_EQ(client.SendQueueLength(), int32_t(both.size()));

    client.ReleaseSends();
    // The queue is empty before any further poll, which shows that the last release writes by
    // itself.
    EXPECT_EQ(client.SendQueueLength(), 0);
    PeerReceives(both.size());
    EXPECT_EQ(peer.Received(), both);
}

// Pairs an encoding with the function that builds its frames. Both functions need exactly the
// signature of the pointer, hence the `uint8_t` type.
struct SplitCase {
    const char* name;
    uint8_t encoding;
    std::string (*frame)(uint16_t, uint8_t, const std::string&);
};

// Adapts `TextFrame`, whose type parameter is an `int`, to the function pointer in `SplitCase`; a
// function pointer does not convert between the two signatures.
std::string AnyTextFrame(uint16_t id, uint8_t type, const std::string& payload)
{
    return TextFrame(id, type, payload);
}

class SockCliSplitTest : public SockCliTest, public ::testing::WithParamInterface<SplitCase> {};

TEST_P(SockCliSplitTest, CoalescedAndSplitFramesArriveInOrder)
{
    const SplitCase& c = GetParam();
    ConnectToPeer(c.encoding);
    std::string third = c.frame(3, 9, "third message");
    // The cut falls before the payload length is complete. The binary frame has 28 bytes and is
    // cut after 14, one short of its header; the text frame has 31 bytes and is cut after 15,
    // right behind `@2;`. The reader must wait without knowing how much is to come.
    size_t half = third.size() / 2;
    peer.Write(c.frame(1, 0, "first") + c.frame(2, 3, "second") + third.substr(0, half));
    // Both conditions are needed: two messages delivered, and exactly the half frame left in the
    // buffer. The remainder must stay for the next read to complete it.
    ASSERT_TRUE(PumpUntil([&] { return recorder.messages.size() == 2 && client.RecvFill() == int32_t(half); },
                          &client, &peer));
    EXPECT_EQ(recorder.messages, (std::vector<std::string>{"1/0:first", "2/3:second"}));

    peer.Write(third.substr(half));
    ASSERT_TRUE(PumpUntil([&] { return recorder.messages.size() == 3; }, &client, &peer));
    EXPECT_EQ(recorder.messages[2], "3/9:third message");
    // Nothing may be left once the last frame is complete, or the next frame would be read from
    // the wrong place.
    EXPECT_EQ(client.RecvFill(), 0);
}

INSTANTIATE_TEST_SUITE_P(Encodings, SockCliSplitTest,
                         ::testing::Values(SplitCase{"Binary", kFrameBinary, BinaryFrame},
                                           SplitCase{"Text", kFrameText, AnyTextFrame}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SockCliTest, HeartbeatsFromThePeerReachNoClosure)
{
    ConnectToPeer();
    // Frames are delivered in order, so once "after" has arrived both heartbeats have been
    // processed. That is what makes their absence from the list meaningful.
    peer.Write(BinaryFrame(0, kHeartbeatMsgType, "") + BinaryFrame(1, kHeartbeatMsgType, "") +
               BinaryFrame(7, 1, "after"));
    ASSERT_TRUE(PumpUntil([&] { return recorder.messages.size() == 1; }, &client, &peer));
    EXPECT_EQ(recorder.messages[0], "7/1:after");
}

TEST_F(SockCliTest, LargestBinaryMessageArrivesWhole)
{
    ConnectToPeer();
    // With its 15 header bytes this frame has 65550 bytes, exactly `kMinFramedRecvBuffer`. It is
    // far larger than the 16384 bytes of the raw default, so a framed link must not run with that
    // size.
    std::string payload(65535, 'p');
    peer.Write(BinaryFrame(3180, 0, payload));
    ASSERT_TRUE(PumpUntil([&] { return recorder.messages.size() == 1; }, &client, &peer));
    EXPECT_EQ(recorder.messages[0].size(), std::string("3180/0:").size() + payload.size());
    EXPECT_TRUE(client.IsConnected());
}

// `bytes` follows a valid frame in the same write; `log` is the expected text without its level,
// which is 1 in every case.
struct BadFrameCase {
    const char* name;
    uint8_t encoding;
    std::string bytes;
    std::string log;
};

class SockCliBadFrameTest : public SockCliTest, public ::testing::WithParamInterface<BadFrameCase> {};

// Bytes that can never complete a frame close the link as soon as they are
// seen, far below a full receive buffer and long before the silence time-out.
TEST_P(SockCliBadFrameTest, IsRefusedAtOnce)
{
    const BadFrameCase& c = GetParam();
    ConnectToPeer(c.encoding);
    // A good frame goes in front to show that what came before the bad bytes is still delivered
    // and that only the rest is refused.
    std::string before = c.encoding == kFrameText ? TextFrame(1, 0, "before") : BinaryFrame(1, 0, "before");
    peer.Write(before + c.bytes);
    // Either state will do: the refusal starts an orderly close, which may already be finished
    // when the condition is looked at.
    ASSERT_TRUE(
        PumpUntil([&] { return client.IsClosed() || client.State() == kSockStateClosing; }, &client, &peer));
    EXPECT_EQ(recorder.messages, std::vector<std::string>{"1/0:before"});
    // Exactly one error for one refused frame, with the same code for malformed and for oversized
    // ones.
    EXPECT_EQ(recorder.errors, std::vector<int32_t>{-40});
    EXPECT_TRUE(recorder.Has("state 9"));
    EXPECT_TRUE(recorder.Has("log1 " + c.log)) << c.log;
}

const std::string kMalformed = "Malformed message refused!";

// The last case counts from the start of the id field: 6 + 61000 + 6 + 8 bytes up to the payload,
// plus the 5000 claimed, gives 66020, more than the 65550 of the buffer. Its 5000 is itself a
// legal text length. The 5001 case is the reverse: it would fit the buffer but breaks the text
// limit.
INSTANTIATE_TEST_SUITE_P(
    Frames, SockCliBadFrameTest,
    ::testing::Values(
        // Field tags 1, 2, 3 where the framing has 1, 3, 2.
        BadFrameCase{"BinaryFieldsOutOfOrder", kFrameBinary,
                     Bytes({0x01, 0x00, 0x02, 0x00, 0x1D, 0x0C, 0x02, 0x00, 0x04, 0x00}), kMalformed},
        BadFrameCase{"BinaryIdOfFourBytes", kFrameBinary, Bytes({0x01, 0x00, 0x04, 0x00, 0x1D, 0x0C}),
                     kMalformed},
        BadFrameCase{"TextLengthOverTheTextLimit", kFrameText, "@1;4;3101@3;1;0@2;5001;start of it",
                     kMalformed},
        BadFrameCase{"TextLengthOfManyDigits", kFrameText, "@1;4;3101@3;1;0@2;9999999;start", kMalformed},
        BadFrameCase{"TextTagNotANumber", kFrameText, "@x1;4;3101", kMalformed},
        // Bytes between fields are skipped by the reader, so the payload
        // header arrives too late for its data to fit the buffer.
        BadFrameCase{"TextClaimingMoreThanTheBuffer", kFrameText,
                     "@1;1;5" + std::string(61000, ' ') + "@3;1;0@2;5000;start",
                     "Message of 66020 bytes exceeds the receive buffer (65550 bytes)!"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SockCliTest, RefusedConnectClosesInOnePollAndReconnectsFiveSecondsLater)
{
    client.SetAutoReconnect(true);
    // A port without a listener, so the system refuses the connect.
    ASSERT_EQ(client.ConnectIp(kLoopback, qm::testsupport::UnusedLoopbackPort(), 0), 0);
    ASSERT_TRUE(PumpUntil([&] { return client.IsClosed(); }, &client));
    EXPECT_EQ(recorder.errors, std::vector<int32_t>{-61});
    // The closed event belongs to links that were connected. A connect that fails is reported by
    // the error and the state changes only.
    EXPECT_FALSE(recorder.Has("closed"));
    int error = recorder.IndexOf("error -61");
    // The order an owner can rely on: error state, then the error event, then closed.
    EXPECT_LT(recorder.IndexOf("state 9"), error);
    EXPECT_LT(error, recorder.IndexOf("state 0"));

    // Cleared because the first connect has already recorded a "state 3", which would hide whether
    // a second one was started.
    recorder.events.clear();
    clock.AdvanceSeconds(4);
    client.Poll();
    EXPECT_FALSE(recorder.Has("state 3"));
    // Reaches 4 + 1 = 5 seconds, and the reconnect starts at exactly `kReconnectSeconds`.
    // Connecting is state 3.
    clock.AdvanceSeconds(1);
    client.Poll();
    EXPECT_TRUE(recorder.Has("state 3"));
}

// The two ways a peer can end a link; `code` is the number that the log shows in brackets.
struct PeerEndCase {
    const char* name;
    bool reset;
    int32_t code;
};

class SockCliPeerEndTest : public SockCliTest, public ::testing::WithParamInterface<PeerEndCase> {};

TEST_P(SockCliPeerEndTest, PeerEndIsARemoteDisconnectThenAClose)
{
    ConnectToPeer();
    if (GetParam().reset)
        peer.CloseWithReset();
    else
        peer.CloseWithFin();
    std::string report = "log0 Remote disconnected (" + std::to_string(GetParam().code) + ")!";
    // The peer is left out of the pump from here on, as its socket is gone.
    ASSERT_TRUE(PumpUntil([&] { return recorder.Has("remote disconnect"); }, &client));
    EXPECT_TRUE(recorder.Has(report));
    EXPECT_LT(recorder.IndexOf("state 10"), recorder.IndexOf("remote disconnect"));
    // The poll that reports the peer's end does not also finish the close, so an owner sees the
    // two events in different polls.
    EXPECT_FALSE(recorder.Has("closed"));
    // The fake clock stands still here, so the close completes without the five-second limit that
    // applies while a peer stays silent.
    ASSERT_TRUE(PumpUntil([&] { return client.IsClosed(); }, &client));
    EXPECT_TRUE(recorder.Has("closed"));
}

INSTANTIATE_TEST_SUITE_P(Ends, SockCliPeerEndTest,
                         ::testing::Values(PeerEndCase{"Fin", false, kSockPeerClosed},
                                           PeerEndCase{"Reset", true, -54}),
                         [](const auto& info) { return std::string(info.param.name); });

struct ErrorWhileClosingCase {
    const char* name;
    bool withPeerEnd; // the error flag comes in the same poll as the peer's FIN
};

class SockCliErrorWhileClosingTest : public SockCliTest,
                                     public ::testing::WithParamInterface<ErrorWhileClosingCase> {};

// An error event (urgent data) on a link that is closing ends the close:
// the owner waits for the closed event, as after any other close.
TEST_P(SockCliErrorWhileClosingTest, EndsWithTheClosedEvent)
{
    ConnectToPeer();
    bool readable = false;
    bool writable = false;
    bool error = true;
    if (GetParam().withPeerEnd) {
        peer.CloseWithFin();
        ASSERT_TRUE(qm::testsupport::PollUntil(
            [&] {
                bool r = false, w = false, e = false;
                // `SelectOne` only looks at the socket. The end of the stream stays unread, so the
                // `PollEvents` call below is the first to meet it, together with the error flag.
                return KvtRawSock::SelectOne(client.Socket(), &r, &w, &e) > 0 && r;
            },
            [] {}, 3));
        readable = true;
    } else {
        // Puts the link into the closing state before the error arrives; in the other case the
        // closing begins inside the same `PollEvents` call.
        ASSERT_EQ(client.Disconnect(), 0);
    }
    // The order checked below must come from this one call, so earlier state changes are dropped.
    recorder.events.clear();
    // The flags are handed in as a server's select would deliver them, so the error needs no real
    // urgent data on the socket.
    client.PollEvents(&readable, &writable, &error);
    EXPECT_TRUE(client.IsClosed());
    ASSERT_TRUE(recorder.Has("closed")) << ::testing::PrintToString(recorder.events);
    EXPECT_LT(recorder.IndexOf("state 9"), recorder.IndexOf("state 0"));
    EXPECT_LT(recorder.IndexOf("state 0"), recorder.IndexOf("closed"));
}

INSTANTIATE_TEST_SUITE_P(Closes, SockCliErrorWhileClosingTest,
                         ::testing::Values(ErrorWhileClosingCase{"AfterDisconnect", false},
                                           ErrorWhileClosingCase{"WithThePeersEnd", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SockCliTest, DisconnectWaitsFiveSecondsForThePeerAndDoesNotReconnect)
{
    // Reconnect is switched on to show that a wanted disconnect overrides it.
    client.SetAutoReconnect(true);
    ConnectToPeer();
    ASSERT_EQ(client.Disconnect(), 0);
    EXPECT_EQ(client.State(), kSockStateClosing);
    // At exactly five seconds the link still waits; the forced close needs more than that, so it
    // comes at the sixth. The reconnect delay differs here and is due at exactly five.
    clock.AdvanceSeconds(5);
    client.Poll();
    EXPECT_EQ(client.State(), kSockStateClosing);
    clock.AdvanceSeconds(1);
    client.Poll();
    EXPECT_TRUE(client.IsClosed());
    EXPECT_TRUE(recorder.Has("closed"));

    // Four times the reconnect delay, so a reconnect still armed would have started by now.
    clock.AdvanceSeconds(20);
    client.Poll();
    EXPECT_TRUE(client.IsClosed());
}

TEST_F(SockCliTest, SilenceEndsTheLinkButAClockJumpOnlyRestartsTheTimer)
{
    ConnectToPeer();
    // 130 seconds at once is taken as a jump of the clock, not as silence, although it is over the
    // limit of 60. The timer starts again from the new time.
    clock.AdvanceSeconds(130);
    client.Poll();
    EXPECT_TRUE(client.IsConnected());

    // Counted from the restart: 61 is just over the 60-second limit, so this time the silence is
    // believed.
    clock.AdvanceSeconds(61);
    client.Poll();
    EXPECT_TRUE(recorder.Has("log0 Heartbeat timeout disconnect!"));
    EXPECT_EQ(client.State(), kSockStateClosing);
}

TEST_F(SockCliTest, LoginTimeoutDisconnectsOnlyUntilLoggedIn)
{
    client.SetLoginTimeout(true, 10);
    ConnectToPeer();
    // Exactly at the limit the link stays; the time-out needs more than 10 seconds.
    clock.AdvanceSeconds(10);
    client.Poll();
    EXPECT_TRUE(client.IsConnected());
    client.SetLoggedIn(true);
    clock.AdvanceSeconds(5);
    client.Poll();
    EXPECT_TRUE(client.IsConnected());
    // No time passes before the next poll. The link ends because 15 seconds have gone by since the
    // connect: being logged in only suspends the check and does not restart its count.
    client.SetLoggedIn(false);
    client.Poll();
    EXPECT_TRUE(recorder.Has("log0 Login timeout disconnect!"));
    EXPECT_EQ(client.State(), kSockStateClosing);
}

TEST_F(SockCliTest, LoginOfAnEarlierConnectionDoesNotCoverTheNext)
{
    // The peer takes the connection but never answers the TLS handshake.
    client.EnableSsl(true);
    // The limit also covers the TLS handshake: the link is ended in state 4, before it was ever
    // connected.
    client.SetLoginTimeout(true, 10);
    // Set before the connect on purpose. Starting a connection has to clear it, or the time-out
    // checked below would never fire.
    client.SetLoggedIn(true);
    ASSERT_EQ(client.ConnectIp(kLoopback, peer.Port(), 0), 0);
    ASSERT_TRUE(PumpUntil([&] { return client.State() == kSockStateTlsConnecting; }, &client, &peer));
    clock.AdvanceSeconds(11);
    client.Poll();
    EXPECT_TRUE(recorder.Has("log0 Login timeout disconnect!"));
    EXPECT_EQ(client.State(), kSockStateClosing);
}

TEST_F(SockCliTest, HostNamesAreLookedUpWithoutBlockingThePoll)
{
    // 0 means only that the lookup was started. `IsClosed` stays true until a later poll sees the
    // answer, so it does not tell an owner that no connect is under way.
    ASSERT_EQ(client.ConnectHost("localhost", peer.Port(), 0), 0);
    EXPECT_TRUE(client.IsClosed()); // the connect waits for the lookup
    ASSERT_TRUE(PumpUntil([&] { return client.IsConnected(); }, &client, &peer));
    EXPECT_EQ(client.RemoteAddress(), kLoopback);
    EXPECT_STREQ(client.HostName(), "localhost");
}

TEST_F(SockCliTest, CloseDuringTheHostLookupEndsTheConnect)
{
    ASSERT_EQ(client.ConnectHost("localhost", peer.Port(), 0), 0);
    // The state is closed already, yet the call matters: it withdraws the wish to connect on which
    // the pending lookup would act.
    client.Close();
    // Long enough for the lookup to answer: its answer must not connect.
    EXPECT_FALSE(
        PumpUntil([&] { return !client.IsClosed() || peer.Connected(); }, &client, &peer, nullptr, 1));
    EXPECT_TRUE(client.IsClosed());
}

TEST_F(SockCliTest, ConnectByNameReplacesAConnectionStillClosing)
{
    ConnectToPeer();
    ASSERT_EQ(client.Disconnect(), 0);
    LoopbackPeer next;
    // The old link is still in its closing state at this point. The new target takes over at once,
    // and the end of the old one must not reach the owner as the end of the new one.
    ASSERT_EQ(client.ConnectHost("localhost", next.Port(), 0), 0);
    // The old connection ends while the name is looked up: that end belongs
    // to no connection the owner still waits for, as with a connect by address.
    peer.CloseWithFin();
    ASSERT_TRUE(PumpUntil([&] { return client.IsConnected(); }, &client, &next));
    EXPECT_FALSE(recorder.Has("closed")) << ::testing::PrintToString(recorder.events);
}

TEST_F(SockCliTest, RawModePassesBytesAndKeepsWhatTheOwnerDidNotConsume)
{
    // 0 selects raw mode, where the bytes go to `OnRawReceived` as they come and the owner does
    // its own framing.
    client.SetFramed(0);
    std::string seen;
    client.Events().OnRawReceived = [&](int, const uint8_t* bytes, int32_t length) {
        std::string text(reinterpret_cast<const char*>(bytes), length);
        // Takes everything up to the last line end and returns that count. With no line end it
        // returns 0, and the whole text is presented again once more has arrived.
        size_t line = text.rfind('\n');
        if (line == std::string::npos)
            return 0;
        seen += text.substr(0, line + 1);
        return static_cast<int32_t>(line + 1);
    };
    ConnectToPeer();
    EXPECT_EQ(client.RecvBufferSize(), KvtSockCli::kDefaultRecvBufferSize);
    // Messages need the framing, so a raw link refuses them; `SendRaw` is the way to send here.
    EXPECT_EQ(client.SendMsg(1, 0, nullptr, 0), -1);
    ASSERT_EQ(client.SendRaw("hello\n", 6), 0);
    PeerReceives(6);
    EXPECT_EQ(peer.Received(), "hello\n"); // no heartbeat in raw mode
    peer.Write("one\ntw");
    // Of the 6 bytes the closure consumes the 4 of "one" and its line end; the 2 bytes "tw" stay
    // in the receive buffer.
    ASSERT_TRUE(PumpUntil([&] { return seen == "one\n" && client.RecvFill() == 2; }, &client, &peer));
}

// Looks without waiting and without reading. A hang-up or an error on the socket also counts,
// because `poll` reports those unasked.
bool SocketShowsData(int sock)
{
    pollfd fd{sock, POLLIN, 0};
    return poll(&fd, 1, 0) > 0;
}

// Waits until the client's socket holds `count` bytes.
bool SocketHolds(int sock, int count)
{
    return qm::testsupport::PollUntil(
        [&] {
            int held = 0;
            // `FIONREAD` gives the number of unread bytes without taking them, so the client's
            // next poll still finds all of them.
            return ioctl(sock, FIONREAD, &held) == 0 && held >= count;
        },
        [] {});
}

// Under the main step's one poll a link reads what that poll found without a
// poll of its own; what came after it waits for the next step, and nothing
// is lost on the way.
TEST_F(SockCliTest, UnderTheStepsPollALinkReadsWhatThePollFoundAndTheNextStepTheRest)
{
    ConnectToPeer();
    const int sock = client.Socket();
    const std::vector<int> sockets = {sock};
    // As the main step does: one poll, and the link is handed what it found.
    const auto handOutStepPoll = [&] {
        // The result is a snapshot. Whatever reaches the socket after this call is not in it, and
        // the test makes use of that below.
        const std::vector<short> found = qm::loop::PollOnce(sockets);
        ASSERT_EQ(found.size(), 1u);
        client.GiveStepPollEvents(found[0]);
    };
    ASSERT_TRUE(peer.Write(BinaryFrame(1, 0, "first")));
    // Both short frames have 15 + 5 = 20 bytes. Waiting for all of them rules out that the poll
    // finds only part of a frame.
    ASSERT_TRUE(SocketHolds(sock, 20));
    handOutStepPoll();
    client.Poll();
    EXPECT_EQ(recorder.messages, std::vector<std::string>{"1/0:first"});
    // Taken while the socket is empty, so the link is told that nothing is ready; the frame
    // written next arrives too late for it.
    handOutStepPoll();
    ASSERT_TRUE(peer.Write(BinaryFrame(2, 0, "later")));
    ASSERT_TRUE(SocketHolds(sock, 20));
    // The data is on the socket, but the link goes by what it was handed and does not look itself.
    client.Poll();
    EXPECT_EQ(recorder.messages.size(), 1u) << "read without the step's poll";
    handOutStepPoll();
    client.Poll();
    EXPECT_EQ(recorder.messages, (std::vector<std::string>{"1/0:first", "2/0:later"}));
    EXPECT_FALSE(SocketShowsData(sock));

    // More than the receive buffer takes at once: the step reads on after a
    // full read until the socket is empty.
    recorder.messages.clear();
    // 70 frames of 1015 bytes make 71050 bytes, more than the 65550 the receive buffer holds, so
    // one read cannot empty the socket.
    const std::string payload(1000, 'p');
    std::string burst;
    for (int i = 0; i < 70; ++i)
        burst += BinaryFrame(static_cast<uint16_t>(i), 0, payload);
    ASSERT_GT(burst.size(), size_t(KvtSockCli::kMinFramedRecvBuffer));
    ASSERT_TRUE(peer.Write(burst));
    ASSERT_TRUE(SocketHolds(sock, static_cast<int>(burst.size())));
    handOutStepPoll();
    client.Poll();
    // One poll delivers all 70, frames cut at the end of a full read included.
    EXPECT_EQ(recorder.messages.size(), 70u);
    EXPECT_FALSE(SocketShowsData(sock));
}

// How a link comes to a new socket within the step whose poll found nothing
// on its old one.
struct SocketChangeCase {
    const char* name;
    bool closedFirst; // else accepted over the live socket
};

class SockCliSocketChangeTest : public SockCliTest, public ::testing::WithParamInterface<SocketChangeCase> {};

// What the step's poll found on the old socket says nothing about the new
// one: data waiting on the new socket is read at the link's next poll.
TEST_P(SockCliSocketChangeTest, ANewSocketIsNotTakenForTheOldOnesStepPoll)
{
    ConnectToPeer();
    // This must be forgotten together with the old socket. If it survived, the link's next poll
    // would leave the new socket unread.
    client.GiveStepPollEvents(0); // nothing ready on the old socket
    const int old = client.Socket();
    if (GetParam().closedFirst) {
        ASSERT_EQ(client.Close(), 0);
    }
    int pair[2];
    // After a close the system may hand out the same descriptor number again, so the number alone
    // cannot tell the new socket from the old one. In the other case the old socket is still open
    // here, which guarantees a different number.
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0, pair), 0);
    // The accepted link starts in state 3 and becomes connected only when a poll finds the socket
    // writable, hence the `PollEvents` call below.
    client.StartAccepted(pair[0], kLoopback, 1);
    if (!GetParam().closedFirst) {
        // Accepting over a live socket leaves the old descriptor open, so the test has to close it
        // itself.
        ASSERT_EQ(close(old), 0);
    }
    // As the socket server does: its own poll finds the socket writable.
    bool readable = false, writable = true, error = false;
    client.PollEvents(&readable, &writable, &error);
    ASSERT_TRUE(client.IsConnected());
    const std::string frame = BinaryFrame(7, 0, "fresh");
    ASSERT_EQ(write(pair[1], frame.data(), frame.size()), static_cast<ssize_t>(frame.size()));
    ASSERT_TRUE(SocketHolds(pair[0], static_cast<int>(frame.size())));
    client.Poll();
    EXPECT_EQ(recorder.messages, std::vector<std::string>{"7/0:fresh"});
    client.Close();
    close(pair[1]);
}

INSTANTIATE_TEST_SUITE_P(Changes, SockCliSocketChangeTest,
                         ::testing::Values(SocketChangeCase{"ClosedThenAccepted", true},
                                           SocketChangeCase{"AcceptedOverTheLiveOne", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// TLS: the client against a TLS socket server with test certificates.
class SockCliTlsTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        // The certificate and key must be loaded before the server listens, and the test CA must
        // be named before the client connects, or its verification would have no issuer to build
        // on.
        leaf = pki.IssueLoopbackServer();
        ASSERT_EQ(server.EnableSsl(true), 0);
        ASSERT_EQ(server.UseCertificateFile(leaf.certFile.c_str()), 0);
        ASSERT_EQ(server.UsePrivateKeyFile(leaf.keyFile.c_str()), 0);
        // The reply carries the id plus 1, so a test can tell an echo from its own message: 10
        // comes back as 11.
        server.ClientEvents().OnMsgReceived = [&](int sock, uint16_t id, uint8_t type, const uint8_t* payload,
                                                  uint16_t length) {
            EXPECT_EQ(server.SendMsgTo(sock, static_cast<uint16_t>(id + 1), type, payload, length),
                      0); // echo
        };
        // Port 0 lets the system choose a free port, which the tests read back with `ListenPort`;
        // tests running side by side do not collide.
        ASSERT_EQ(server.Listen(kLoopback, 0, 5, kAcceptNonBlocking), 0);
        SetBrokerCaFile(pki.CaFile().c_str());
        recorder.Attach(client.Events());
    }
    // The CA setting belongs to no connection object and would outlast this fixture, so it is put
    // back for the tests that follow.
    void TearDown() override { SetBrokerCaFile(""); }

    // Only starts the connect; the handshake needs the polls of `Settles`.
    void Connect()
    {
        client.EnableSsl(true);
        ASSERT_EQ(client.ConnectIp(kLoopback, server.ListenPort(), 0), 0);
    }
    // A handshake on a busy machine (sanitizers, parallel tests) can take seconds.
    bool Settles()
    {
        return PumpUntil([&] { return client.IsConnected() || client.IsInError() || client.IsClosed(); },
                         &client, nullptr, &server, 10);
    }

    qm::FakeClock clock;
    qm::ScopedClock scopedClock{clock};
    qm::testsupport::TestPki pki;
    qm::testsupport::TestCert leaf;
    KvtSockSvr server{4};
    KvtSockCli client;
    Recorder recorder;
};

TEST_F(SockCliTlsTest, HandshakeVerifiesAndMessagesFlowBothWays)
{
    Connect();
    ASSERT_TRUE(Settles());
    ASSERT_TRUE(client.IsConnected()) << ::testing::PrintToString(recorder.events);
    // State 4 is the TLS handshake, which must come before the connected state 6.
    EXPECT_LT(recorder.IndexOf("state 4"), recorder.IndexOf("state 6"));

    char text[128];
    ASSERT_EQ(client.GetPeerCommonName(text, sizeof text), 0);
    EXPECT_STREQ(text, "tradesrv.test");
    ASSERT_EQ(client.GetPeerCountryName(text, sizeof text), 0);
    EXPECT_STREQ(text, "HK");
    ASSERT_EQ(client.GetPeerOrganizationalUnitName(text, sizeof text), 0);
    // The unit name comes back as one string, commas included; splitting it into its parts is left
    // to the caller.
    EXPECT_STREQ(text, "EN=Trading,TC=Trading,SC=Trading");
    ASSERT_EQ(client.GetPeerEmailAddress(text, sizeof text), 0);
    EXPECT_STREQ(text, "ops@tradesrv.test");
    ASSERT_EQ(client.GetSslVersion(text, sizeof text), 0);
    EXPECT_STREQ(text, "TLSv1.3");
    EXPECT_EQ(client.GetCipherName(text, sizeof text), 0);
    EXPECT_GE(client.GetCipherBits(), 128);

    // The largest payload makes a frame of 65550 bytes. A TLS record carries at most 16384, so the
    // frame needs at least five records and has to be put together from several reads.
    std::string big(65535, 'b');
    ASSERT_EQ(client.SendMsg(10, 0, "ping", 4), 0);
    ASSERT_EQ(client.SendMsg(20, 0, big.data(), 65535), 0);
    ASSERT_TRUE(PumpUntil([&] { return recorder.messages.size() == 2; }, &client, nullptr, &server));
    EXPECT_EQ(recorder.messages[0], "11/0:ping");
    EXPECT_EQ(recorder.messages[1], "21/0:" + big);
}

TEST_F(SockCliTlsTest, WritesThatMustBeRepeatedGetThroughWhole)
{
    Connect();
    ASSERT_TRUE(Settles());
    ASSERT_TRUE(client.IsConnected());
    // Far more than the socket buffers hold while the server is not polled:
    // TLS asks for a write to be repeated, and the sends after it repeat it.
    std::string payload(200, 'w');
    // 40000 frames of 215 bytes are 8.6 million bytes. The count also stays below 65536, so each
    // id is unique and the last echo, 39999 + 1, does not wrap.
    const int count = 40000;
    for (int i = 0; i < count; ++i)
        ASSERT_EQ(client.SendMsg(static_cast<uint16_t>(i), 0, payload.data(), 200), 0);
    // `SendMsg` keeps returning 0 while the socket takes nothing more: the bytes wait in the
    // queue, and this shows that the test really reached that point.
    EXPECT_GT(client.SendQueueLength(), 0);
    // Stops at the first error as well. OpenSSL demands that an unfinished write be repeated with
    // the same data; a repeat that differed would surface as an error here instead of running out
    // the 30 seconds.
    ASSERT_TRUE(PumpUntil([&] { return recorder.messages.size() == count || !recorder.errors.empty(); },
                          &client, nullptr, &server, 30));
    EXPECT_TRUE(recorder.errors.empty()) << ::testing::PrintToString(recorder.errors);
    ASSERT_EQ(recorder.messages.size(), size_t(count));
    EXPECT_EQ(recorder.messages.back(), std::to_string(count) + "/0:" + payload);
}

TEST_F(SockCliTlsTest, ServerCloseReadsAsPeerClosed)
{
    Connect();
    ASSERT_TRUE(Settles());
    // In TLS 1.3 the client finishes its handshake before the server does, so the test also waits
    // for the server's side before it asks the server to disconnect.
    ASSERT_TRUE(PumpUntil([&] { return server.ClientCount() == 1 && server.ClientAt(0)->IsConnected(); },
                          &client, nullptr, &server));
    server.DisconnectClientAt(0);
    ASSERT_TRUE(PumpUntil([&] { return recorder.Has("remote disconnect"); }, &client, nullptr, &server));
    // The TLS end of the session gives the same code as a plain end of the stream, not a TLS
    // error.
    EXPECT_EQ(recorder.errors, std::vector<int32_t>{kSockPeerClosed});
    EXPECT_TRUE(recorder.Has("log0 Remote disconnected (-9952)!"));
}

TEST_F(SockCliTlsTest, TheCommonNameIsTheServerOfTheCurrentSession)
{
    Connect();
    ASSERT_TRUE(Settles());
    char text[128];
    // This first call fills the connection's cached name, so the test covers the case in which an
    // old value could be returned later.
    ASSERT_EQ(client.GetPeerCommonName(text, sizeof text), 0);
    ASSERT_STREQ(text, "tradesrv.test");

    qm::testsupport::LeafSpec spec;
    spec.subject.commonName = "backupsrv.test";
    // No peer name is set, so the client checks the address it connects to. Without this entry the
    // second handshake would be refused.
    spec.ipAddresses = {"127.0.0.1"};
    const qm::testsupport::TestCert backupLeaf = pki.Issue("backup", spec);
    KvtSockSvr backup{4};
    ASSERT_EQ(backup.EnableSsl(true), 0);
    ASSERT_EQ(backup.UseCertificateFile(backupLeaf.certFile.c_str()), 0);
    ASSERT_EQ(backup.UsePrivateKeyFile(backupLeaf.keyFile.c_str()), 0);
    ASSERT_EQ(backup.Listen(kLoopback, 0, 5, kAcceptNonBlocking), 0);
    (void)client.Close();
    // The cached name ends with its session: with no session there is no name, not the last one.
    EXPECT_EQ(client.GetPeerCommonName(text, sizeof text), -1);

    ASSERT_EQ(client.ConnectIp(kLoopback, backup.ListenPort(), 0), 0);
    ASSERT_TRUE(
        PumpUntil([&] { return client.IsConnected() || client.IsInError(); }, &client, nullptr, &backup, 10));
    ASSERT_TRUE(client.IsConnected()) << ::testing::PrintToString(recorder.events);
    ASSERT_EQ(client.GetPeerCommonName(text, sizeof text), 0);
    EXPECT_STREQ(text, "backupsrv.test");
    // Five bytes hold four characters and the terminating zero. The name is cut to fit and the
    // call still succeeds, so 0 does not promise the full name.
    ASSERT_EQ(client.GetPeerCommonName(text, 5), 0);
    EXPECT_STREQ(text, "back");
}

// Between the client and the TLS server: the client's bytes go on at once,
// the server's only when the test lets them, in the pieces it chooses, so
// the test knows what the client's socket holds at each poll.
class HeldRelay {
  public:
    // The connect runs while the socket still blocks, so it is complete when it returns. Only then
    // is the socket made non-blocking, which the loops in `Pump` need in order to end.
    explicit HeldRelay(uint16_t serverPort)
    {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(serverPort);
        address.sin_addr.s_addr = htonl(kLoopback);
        // A loopback connect completes in the listener's backlog at once.
        server_ = socket(AF_INET, SOCK_STREAM, 0);
        EXPECT_EQ(connect(server_, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
        EXPECT_EQ(fcntl(server_, F_SETFL, O_NONBLOCK), 0);
    }
    ~HeldRelay() { close(server_); }
    HeldRelay(const HeldRelay&) = delete;
    HeldRelay& operator=(const HeldRelay&) = delete;

    uint16_t Port() const { return client_.Port(); }
    // Moves what each side sent: the client's bytes to the server, the
    // server's into the held bytes.
    void Pump()
    {
        client_.Poll();
        const std::string& fromClient = client_.Received();
        // `Received` is never cleared here, and `forwarded_` marks how much of it has gone out. If
        // the server's socket is full the loop stops, and the next `Pump` carries on at the same
        // byte.
        while (forwarded_ < fromClient.size()) {
            const ssize_t sent =
                send(server_, fromClient.data() + forwarded_, fromClient.size() - forwarded_, MSG_NOSIGNAL);
            if (sent <= 0)
                break;
            forwarded_ += static_cast<size_t>(sent);
        }
        char buffer[4096];
        // Ends when nothing more is waiting or the server has closed; both give a result of 0 or
        // less.
        for (ssize_t got; (got = recv(server_, buffer, sizeof buffer, 0)) > 0;)
            held_.append(buffer, static_cast<size_t>(got));
    }
    size_t Held() const { return held_.size(); }
    // Hands the first `count` held bytes to the client's socket.
    void Release(size_t count)
    {
        ASSERT_TRUE(client_.Write(std::string_view(held_).substr(0, count)));
        held_.erase(0, count);
        // Waits until the bytes have been delivered, so the client's next poll is sure to find all
        // of them on its socket.
        ASSERT_TRUE(qm::testsupport::PollUntil([&] { return client_.Delivered(); }, [] {}));
    }

  private:
    LoopbackPeer client_;
    int server_ = -1;
    size_t forwarded_ = 0;
    std::string held_;
};

struct HeldBytesCase {
    const char* name;
    // Of the server's three records, the bytes kept back from the client's
    // socket at the first poll (the end of the last record).
    size_t keptBack;
};

class SockCliTlsRecordTest : public SockCliTlsTest, public ::testing::WithParamInterface<HeldBytesCase> {
  protected:
    // Passes everything on at once during the handshake and returns when both ends are connected;
    // the holding back starts only in the test.
    void ConnectThroughRelay()
    {
        relayed.emplace(server.ListenPort());
        HeldRelay& relay = *relayed;
        client.EnableSsl(true);
        ASSERT_EQ(client.ConnectIp(kLoopback, relay.Port(), 0), 0);
        ASSERT_TRUE(qm::testsupport::PollUntil(
            [&] {
                return client.IsConnected() && server.ClientCount() == 1 && server.ClientAt(0)->IsConnected();
            },
            [&] {
                client.Poll();
                relay.Pump();
                relay.Release(relay.Held());
                server.Poll();
            },
            10))
            << ::testing::PrintToString(recorder.events);
    }

    // Built inside the test, because the relay needs the port of the listening server, which is
    // known only after `SetUp`.
    std::optional<HeldRelay> relayed; // once the server listens
};

// Records that came off the socket together wait in the TLS layer, where
// the socket no longer shows them: one poll must deliver every whole record,
// and the link may tell the loop it holds input only while a whole one waits.
TEST_P(SockCliTlsRecordTest, EveryWholeRecordIsDeliveredAtTheFirstPoll)
{
    ConnectThroughRelay();
    HeldRelay& relay = *relayed;
    // Whatever the server sends after the handshake (session tickets) is read.
    const int sock = server.ClientAt(0)->Socket();
    ASSERT_TRUE(qm::testsupport::PollUntil(
        [&] {
            // Read before the relay is pumped. In the other order, bytes delivered between the
            // pump and this check would count as delivered while the relay had not yet fetched
            // them, and they would later disturb the count of held bytes.
            const bool serverDelivered = qm::testsupport::AllDelivered(sock);
            relay.Pump();
            return serverDelivered && relay.Held() == 0 && !SocketShowsData(client.Socket()) &&
                   !client.HasBufferedInput();
        },
        [&] {
            server.Poll();
            relay.Pump();
            relay.Release(relay.Held());
            client.Poll();
        }));
    for (const char* text : {"one", "two", "three"})
        ASSERT_EQ(server.SendMsgTo(sock, 7, 0, text, static_cast<int32_t>(strlen(text))), 0);
    // A TLS 1.3 record: a 5-byte header, the frame, its content type and a 16-byte tag.
    const size_t records = 3 * (5 + 15 + 1 + 16) + strlen("onetwothree");
    ASSERT_TRUE(qm::testsupport::PollUntil([&] { return relay.Held() == records; },
                                           [&] {
                                               server.Poll();
                                               relay.Pump();
                                           }));
    const size_t keptBack = GetParam().keptBack;
    // Releases 122, 119 or 82 bytes. With 3 kept back the third record lacks the end of its tag;
    // with 40 kept back only 2 of its 5 header bytes arrive.
    relay.Release(relay.Held() - keptBack);
    ASSERT_TRUE(SocketShowsData(client.Socket()));

    // Exactly one poll. A link that read one record and then trusted the socket would leave the
    // others in the TLS layer, where nothing would wake a sleeping loop.
    client.Poll();
    const std::vector<std::string> all = {"7/0:one", "7/0:two", "7/0:three"};
    // Any byte kept back makes the third record incomplete. TLS cannot authenticate a partial
    // record, so none of its content may be delivered yet.
    const std::vector<std::string> whole(all.begin(), all.end() - (keptBack > 0 ? 1 : 0));
    EXPECT_EQ(recorder.messages, whole);
    EXPECT_FALSE(client.HasBufferedInput()); // part of a record waits for the socket, not the loop
    EXPECT_FALSE(SocketShowsData(client.Socket()));

    relay.Release(keptBack);
    ASSERT_TRUE(qm::testsupport::PollUntil([&] { return recorder.messages.size() == all.size(); },
                                           [&] { client.Poll(); }));
    EXPECT_EQ(recorder.messages, all);
    EXPECT_FALSE(client.HasBufferedInput());
    EXPECT_TRUE(recorder.errors.empty()) << ::testing::PrintToString(recorder.errors);
}

INSTANTIATE_TEST_SUITE_P(Arrivals, SockCliTlsRecordTest,
                         ::testing::Values(HeldBytesCase{"AllTogether", 0},
                                           HeldBytesCase{"LastRecordCutAtItsEnd", 3},
                                           HeldBytesCase{"LastRecordCutInItsHeader", 40}),
                         [](const auto& info) { return std::string(info.param.name); });

// `peerName` is what the client demands of the certificate; `accepted` tells whether the test
// certificate carries it.
struct PeerNameCase {
    const char* name;
    const char* peerName;
    bool accepted;
};

class SockCliPeerNameTest : public SockCliTlsTest, public ::testing::WithParamInterface<PeerNameCase> {};

TEST_P(SockCliPeerNameTest, TheCertificateMustNameThePeer)
{
    // Set before the connect, as the name takes part in the handshake itself.
    client.SetPeerName(GetParam().peerName);
    Connect();
    ASSERT_TRUE(Settles());
    if (GetParam().accepted) {
        EXPECT_TRUE(client.IsConnected()) << ::testing::PrintToString(recorder.events);
    } else {
        EXPECT_FALSE(client.IsConnected());
        // A certificate that is valid but names someone else fails with the same code as one from
        // an unknown CA.
        EXPECT_EQ(recorder.errors, std::vector<int32_t>{-5001});
    }
}

INSTANTIATE_TEST_SUITE_P(Names, SockCliPeerNameTest,
                         ::testing::Values(PeerNameCase{"AddressConnectedTo", "", true},
                                           PeerNameCase{"DnsName", "tradesrv.test", true},
                                           PeerNameCase{"Localhost", "localhost", true},
                                           PeerNameCase{"OtherName", "othersrv.test", false},
                                           PeerNameCase{"OtherAddress", "127.0.0.2", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SockCliTlsTest, UnknownCaIsRejected)
{
    // Changed before TLS is turned on in `Connect`, so the client's context is set up without the
    // test CA.
    SetBrokerCaFile("");
    Connect();
    ASSERT_TRUE(Settles());
    EXPECT_FALSE(client.IsConnected());
    EXPECT_EQ(recorder.errors, std::vector<int32_t>{-5001});
    bool explained = false;
    // The code alone does not say what went wrong, so some log text must mention the certificate.
    for (const std::string& e : recorder.events)
        explained = explained || e.find("certificate") != std::string::npos;
    EXPECT_TRUE(explained) << ::testing::PrintToString(recorder.events);
}

TEST_F(SockCliTlsTest, UnreadableBrokerCaFailsTheConnectUntilMended)
{
    SetBrokerCaFile("/nonexistent/broker-ca.pem");
    Connect();
    ASSERT_TRUE(Settles());
    // The setup failure shows up while connecting: `EnableSsl` reports nothing, and the connect
    // call itself still returned 0.
    EXPECT_TRUE(client.IsInError());
    EXPECT_TRUE(recorder.Has("log1 SSL setup failed (no TLS context)!"));

    SetBrokerCaFile(pki.CaFile().c_str());
    // `EnableSsl` is not called again. The connect has to try for a context anew, or one failed
    // setup would keep the link broken after the CA file is mended.
    ASSERT_EQ(client.ConnectIp(kLoopback, server.ListenPort(), 0), 0);
    ASSERT_TRUE(Settles());
    EXPECT_TRUE(client.IsConnected());
}

TEST_F(SockCliTlsTest, PinningHookCanRejectAVerifiedCertificate)
{
    std::string seenCn;
    // The hook runs only after the normal verification has passed, and its false ends the link.
    // The certificate is read within the call and the name copied out, so no pointer is kept.
    client.SetPeerCertCheck([&](X509* cert) {
        char cn[64] = {};
        X509_NAME_get_text_by_NID(X509_get_subject_name(cert), NID_commonName, cn, sizeof cn);
        seenCn = cn;
        return false;
    });
    Connect();
    ASSERT_TRUE(Settles());
    EXPECT_EQ(seenCn, "tradesrv.test");
    EXPECT_FALSE(client.IsConnected());
    // Reported like a failed verification, so an owner needs no separate handling for a rejected
    // pin.
    EXPECT_EQ(recorder.errors, std::vector<int32_t>{-5001});
}

TEST_F(SockCliTlsTest, TlsClientAgainstAPlainServerFails)
{
    KvtSockSvr plain(2);
    ASSERT_EQ(plain.Listen(kLoopback, 0, 5, kAcceptNonBlocking), 0);
    client.EnableSsl(true);
    ASSERT_EQ(client.ConnectIp(kLoopback, plain.ListenPort(), 0), 0);
    // Accepts the error state or the closing state, since the link may already have moved on when
    // the condition is looked at.
    ASSERT_TRUE(PumpUntil([&] { return client.IsInError() || client.State() == kSockStateClosing; }, &client,
                          nullptr, &plain));
    // The size is asserted first because the next line reads element 0; it also proves that the
    // failed handshake is reported once.
    ASSERT_EQ(recorder.errors.size(), 1u);
    EXPECT_EQ(recorder.errors[0], -5001);
}

} // namespace
