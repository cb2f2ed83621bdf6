// The wire's records and frames, and the front addresses: what a peer sends
// beyond a field's width, of the wrong kind or under an unknown name never
// reaches past the record.
#include <gtest/gtest.h>

#include <cfloat>
#include <string>
#include <vector>

#include "base/ctpapi/Ctpframe.h"
#include "base/ctpapi/Ctpfront.h"

namespace {

using qm::ctpapi::FrameReader;
using qm::ctpapi::Json;

TEST(CtpFrame, RecordRoundTripKeepsEveryKindOfField)
{
    // Braces zero the whole record first, so the fields not set below travel as empty texts and
    // zeros rather than as whatever the stack held.
    CThostFtdcDepthMarketDataField depth{};
    qm::ctpapi::SetText(depth.InstrumentID, "IF2601");
    // 3510.4 has no exact binary form, so the exact comparison below holds only if the number is
    // printed with enough digits.
    depth.LastPrice = 3510.4;
    depth.ClosePrice = DBL_MAX; // the empty price survives the text form
    depth.Volume = 42;
    CThostFtdcOrderField order{};
    order.OrderStatus = 'a';
    // Through the text the wire carries.
    Json made(qm::ctpapi::RecordToJson(depth));
    // cJSON allocates the printed text, so it goes back through cJSON_free and not through delete.
    std::unique_ptr<char, decltype(&cJSON_free)> text(cJSON_PrintUnformatted(made.get()), cJSON_free);
    Json json(cJSON_Parse(text.get()));
    // Left uninitialised on purpose: JsonToRecord zeroes the record before it fills it.
    CThostFtdcDepthMarketDataField back;
    std::vector<std::string> problems;
    ASSERT_TRUE(qm::ctpapi::JsonToRecord(json.get(), back, "DepthMarketData", &problems));
    EXPECT_STREQ(back.InstrumentID, "IF2601");
    EXPECT_EQ(back.LastPrice, 3510.4);
    EXPECT_EQ(back.ClosePrice, DBL_MAX);
    EXPECT_EQ(back.Volume, 42);
    // This record is decoded straight from the built tree without being printed, so its doubles
    // reach TakeField as raw items and not as parsed numbers.
    Json orderJson(qm::ctpapi::RecordToJson(order));
    CThostFtdcOrderField orderBack;
    ASSERT_TRUE(qm::ctpapi::JsonToRecord(orderJson.get(), orderBack, "Order", &problems));
    EXPECT_EQ(orderBack.OrderStatus, 'a');
    // Both decodes append to the same list, so this covers the two records together.
    EXPECT_TRUE(problems.empty());
}

TEST(CtpFrame, PeerTextIsCutAtItsFieldAndStrangeFieldsAreSkipped)
{
    // One field too long, one of the wrong kind, one unknown and one good, which comes last to
    // show that decoding goes on past the others.
    Json json(
        cJSON_Parse(R"({"BrokerID":"12345678901234567890","UserID":7,"Colour":"red","Password":"pw"})"));
    CThostFtdcReqUserLoginField login;
    std::vector<std::string> problems;
    ASSERT_TRUE(qm::ctpapi::JsonToRecord(json.get(), login, "ReqUserLogin", &problems));
    EXPECT_STREQ(login.BrokerID, "1234567890"); // ten characters and the terminator
    // A number is not taken for a text field, so UserID keeps the zeros it was given at the start.
    EXPECT_EQ(login.UserID[0], '\0');
    EXPECT_STREQ(login.Password, "pw");
    // Problems come in the order of the JSON members, UserID before Colour. Cutting BrokerID is
    // not reported, hence two and not three.
    ASSERT_EQ(problems.size(), 2u);
    EXPECT_NE(problems[0].find("UserID"), std::string::npos);
    EXPECT_NE(problems[1].find("Colour"), std::string::npos);
    Json notObject(cJSON_Parse("[1,2]"));
    EXPECT_FALSE(qm::ctpapi::JsonToRecord(notObject.get(), login, "ReqUserLogin"));
}

TEST(CtpFrame, ReaderCutsMessagesSkipsJunkAndStopsAtAnOversizedLength)
{
    Json message = qm::ctpapi::NewMessage("RspQryOrder", 9);
    const std::string frame = qm::ctpapi::EncodeFrame(message.get());
    // The explicit count of 7 is needed because the literal starts with zero bytes, at which a
    // plain C string would end. It makes a length of 3 and the body abc, which is no JSON.
    const std::string junk = std::string("\0\0\0\3abc", 7);
    const std::string stream = frame + junk + frame;
    FrameReader reader;
    // One byte at a time: a frame split anywhere still comes out whole.
    std::vector<FrameReader::Result> results;
    for (char byte : stream) {
        reader.Append(&byte, 1);
        Json out;
        std::string error;
        // Takes all that the reader can give after each byte. NeedMore is the normal way out, and
        // the results are recorded in stream order.
        for (FrameReader::Result r; (r = reader.Next(out, error)) != FrameReader::Result::NeedMore;) {
            results.push_back(r);
            if (r == FrameReader::Result::Message) {
                EXPECT_EQ(qm::ctpapi::MessageType(out.get()), "RspQryOrder");
                EXPECT_EQ(qm::ctpapi::MessageRequestId(out.get()), 9);
                EXPECT_TRUE(qm::ctpapi::MessageIsLast(out.get()));
            }
        }
    }
    // The message after the junk shows that a skipped body is consumed by its length, so the
    // reader stays aligned with the next frame.
    EXPECT_EQ(results,
              (std::vector<FrameReader::Result>{FrameReader::Result::Message, FrameReader::Result::Skipped,
                                                FrameReader::Result::Message}));
    FrameReader oversized;
    // The length 0x7fffffff is 2147483647, far above the 262144 of kMaxFrameBytes. No body
    // follows, so the length must be judged as soon as its four bytes are there.
    oversized.Append("\x7f\xff\xff\xff", 4);
    Json out;
    std::string error;
    EXPECT_EQ(oversized.Next(out, error), FrameReader::Result::Broken);
    EXPECT_FALSE(error.empty());
}

TEST(CtpFrontAddress, ParsesTheThreeFormsAndMasksTheProxyLogin)
{
    struct Case {
        const char* text;
        bool valid;
        qm::ctpapi::FrontAddress::Scheme scheme;
        const char* host;
        uint16_t port;
        const char* user;
        const char* password;
        const char* proxyHost;
        uint16_t proxyPort;
        const char* masked;
    };
    using S = qm::ctpapi::FrontAddress::Scheme;
    // The rows that fail cover both ends of the port range, an unknown scheme and a proxy without
    // a port. The login with two colons shows that the password begins after the first one.
    const Case cases[] = {
        {"tcp://127.0.0.1:41205", true, S::Tcp, "127.0.0.1", 41205, "", "", "", 0, "tcp://127.0.0.1:41205"},
        {"socks5://front.test:41205/bob:s3cr:et@127.0.0.1:1080", true, S::Socks5, "front.test", 41205, "bob",
         "s3cr:et", "127.0.0.1", 1080, "socks5://front.test:41205/***@127.0.0.1:1080"},
        {"socks4://10.0.0.1:7/bob:@proxy:1080", true, S::Socks4, "10.0.0.1", 7, "bob", "", "proxy", 1080,
         "socks4://10.0.0.1:7/***@proxy:1080"},
        {"tcp://127.0.0.1:0", false, S::Tcp, "", 0, "", "", "", 0, "tcp://127.0.0.1:0"},
        {"tcp://127.0.0.1:65536", false, S::Tcp, "", 0, "", "", "", 0, "tcp://127.0.0.1:65536"},
        {"http://127.0.0.1:80", false, S::Tcp, "", 0, "", "", "", 0, "http://127.0.0.1:80"},
        {"socks5://h:1/u:p@proxy", false, S::Tcp, "", 0, "", "", "", 0, "socks5://h:1/***@proxy"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        qm::ctpapi::FrontAddress front;
        EXPECT_EQ(qm::ctpapi::ParseFront(c.text, front), c.valid);
        // Masking is checked for the invalid rows too, since a text that does not parse may still
        // be logged with its login in it.
        EXPECT_EQ(qm::ctpapi::MaskFront(c.text), c.masked);
        // ParseFront can fail with some fields already filled, so the fields are compared for
        // valid rows only.
        if (!c.valid)
            continue;
        EXPECT_EQ(front.scheme, c.scheme);
        EXPECT_EQ(front.host, c.host);
        EXPECT_EQ(front.port, c.port);
        EXPECT_EQ(front.proxyUser, c.user);
        EXPECT_EQ(front.proxyPassword, c.password);
        EXPECT_EQ(front.proxyHost, c.proxyHost);
        EXPECT_EQ(front.proxyPort, c.proxyPort);
    }
}

} // namespace
