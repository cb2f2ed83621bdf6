// The futures front against clients that speak its frames directly: one
// that floods and stops reading while another trades, requests the front
// cannot take (a price it must not rest, a field of the wrong JSON kind, a
// kind it does not know), and the heartbeats both ways.
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "base/ctpapi/Ctpframe.h"
#include "sim/Simctpfront.h"
#include "tests/integration/Ctpfronttestkit.h"

namespace {

using qm::ctpapi::Json;
using FrontClock = std::chrono::steady_clock;

// A client of the front on a blocking socket.
class RawFrontClient {
  public:
    // `receiveBuffer` (bytes, 0: the system's) keeps a client that stops
    // reading from hiding much in its own socket.
    explicit RawFrontClient(uint16_t port, int receiveBuffer = 0)
    {
        sock_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (receiveBuffer > 0)
            setsockopt(sock_, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        connected_ = connect(sock_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    }
    ~RawFrontClient() { close(sock_); }
    RawFrontClient(const RawFrontClient&) = delete;
    RawFrontClient& operator=(const RawFrontClient&) = delete;

    bool Connected() const { return connected_; }
    // False once the front has closed the connection.
    bool Send(const std::string& frame)
    {
        for (size_t sent = 0; sent < frame.size();) {
            const ssize_t n = send(sock_, frame.data() + sent, frame.size() - sent, MSG_NOSIGNAL);
            if (n <= 0)
                return false;
            sent += static_cast<size_t>(n);
        }
        return true;
    }
    bool Request(const char* type, int id, const char* record)
    {
        Json message = qm::ctpapi::NewMessage(type, id);
        if (record)
            cJSON_AddItemToObject(message.get(), "rec", cJSON_Parse(record));
        return Send(qm::ctpapi::EncodeFrame(message.get()));
    }
    // The next message that `wanted` takes, or null once `timeout` passed or the front closed.
    Json WaitFor(const std::function<bool(const cJSON*)>& wanted,
                 std::chrono::milliseconds timeout = std::chrono::seconds(30))
    {
        const auto deadline = FrontClock::now() + timeout;
        for (;;) {
            Json message;
            std::string error;
            while (reader_.Next(message, error) == qm::ctpapi::FrameReader::Result::Message) {
                if (wanted(message.get()))
                    return message;
            }
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - FrontClock::now());
            pollfd fd{sock_, POLLIN, 0};
            if (left.count() <= 0 || poll(&fd, 1, static_cast<int>(left.count())) <= 0)
                return nullptr;
            char bytes[65536];
            const ssize_t n = recv(sock_, bytes, sizeof bytes, 0);
            if (n <= 0)
                return nullptr;
            reader_.Append(bytes, static_cast<size_t>(n));
        }
    }
    Json Answer(const char* type, int id)
    {
        return WaitFor([&](const cJSON* m) {
            return qm::ctpapi::MessageType(m) == type && qm::ctpapi::MessageRequestId(m) == id;
        });
    }

  private:
    int sock_ = -1;
    bool connected_ = false;
    qm::ctpapi::FrameReader reader_;
};

int ErrorId(const cJSON* message)
{
    const cJSON* id =
        cJSON_GetObjectItemCaseSensitive(cJSON_GetObjectItemCaseSensitive(message, "info"), "ErrorID");
    return cJSON_IsNumber(id) ? id->valueint : 0;
}

std::string ErrorText(const cJSON* message)
{
    const cJSON* text =
        cJSON_GetObjectItemCaseSensitive(cJSON_GetObjectItemCaseSensitive(message, "info"), "ErrorMsg");
    return cJSON_IsString(text) ? text->valuestring : "";
}

double Available(RawFrontClient& client, int id)
{
    EXPECT_TRUE(client.Request("ReqQryTradingAccount", id, "{}"));
    const Json answer = client.Answer("RspQryTradingAccount", id);
    const cJSON* available =
        cJSON_GetObjectItemCaseSensitive(cJSON_GetObjectItemCaseSensitive(answer.get(), "rec"), "Available");
    return cJSON_IsNumber(available) ? available->valuedouble : -1;
}

std::string Login(const char* user, const char* password)
{
    return std::string(R"({"BrokerID":"7777","UserID":")") + user + R"(","Password":")" + password + R"("})";
}

// A limit buy of one IF2601 to open, with the price as given (JSON text).
std::string LimitBuy(const std::string& price, const std::string& volume = "1", const char* ref = "1")
{
    return std::string(R"({"BrokerID":"7777","InvestorID":"TRADER1","InstrumentID":"IF2601","OrderRef":")") +
           ref +
           R"(","UserID":"TRADER1","OrderPriceType":"2","Direction":"0","CombOffsetFlag":"0",)"
           R"("CombHedgeFlag":"1","LimitPrice":)" +
           price + R"(,"VolumeTotalOriginal":)" + volume + R"(,"TimeCondition":"3","VolumeCondition":"1"})";
}

class CtpFrontTest : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_EQ(front_.Start({}), ""); }
    void TearDown() override { front_.Stop(); }

    // A trade client logged in as TRADER1 with the statement confirmed.
    void LogIn(RawFrontClient& client, const char* user = "TRADER1", const char* password = "pass1")
    {
        ASSERT_TRUE(client.Connected());
        ASSERT_TRUE(client.Request("ReqUserLogin", 1, Login(user, password).c_str()));
        const Json login = client.Answer("RspUserLogin", 1);
        ASSERT_NE(login, nullptr);
        ASSERT_EQ(ErrorId(login.get()), 0);
        ASSERT_TRUE(client.Request("ReqSettlementInfoConfirm", 2, "{}"));
        ASSERT_NE(client.Answer("RspSettlementInfoConfirm", 2), nullptr);
    }

    qm::sim::SimCtpFront front_{qm::testsupport::CtpTestData()};
};

// A client that floods and stops reading is dropped once its queue is full;
// meanwhile the other client's answers come as fast as ever. A front that
// waited on the flooder's socket held every answer for seconds.
TEST_F(CtpFrontTest, AClientThatStopsReadingIsDroppedAndCostsTheOthersNothing)
{
    RawFrontClient trader(front_.TradePort());
    LogIn(trader);
    RawFrontClient flooder(front_.TradePort(), 4096);
    LogIn(flooder, "EMPTY1", "pass2");

    std::atomic<bool> dropped{false};
    std::atomic<bool> flooding{true};
    std::thread flood([&] {
        // Each statement query draws the whole statement; the flood is bounded in count and time.
        const auto until = FrontClock::now() + std::chrono::seconds(60);
        for (int id = 10; id < 2000000 && FrontClock::now() < until; ++id) {
            if (!flooder.Request("ReqQrySettlementInfo", id, "{}")) {
                dropped = true;
                break;
            }
        }
        flooding = false;
    });

    std::vector<double> waits;
    int id = 100;
    int orders = 0; // at most 20, well within the account's money
    const auto until = FrontClock::now() + std::chrono::seconds(60);
    while ((flooding || waits.size() < 20) && FrontClock::now() < until) {
        ++id;
        const auto asked = FrontClock::now();
        const bool trade = id % 10 == 0 && orders < 20;
        orders += trade ? 1 : 0;
        const std::string ref = std::to_string(id);
        if (trade) {
            ASSERT_TRUE(trader.Request("ReqOrderInsert", id, LimitBuy("3000.0", "1", ref.c_str()).c_str()));
            const Json order = trader.WaitFor([&](const cJSON* m) {
                const cJSON* rec = cJSON_GetObjectItemCaseSensitive(m, "rec");
                const cJSON* orderRef = cJSON_GetObjectItemCaseSensitive(rec, "OrderRef");
                return qm::ctpapi::MessageType(m) == "RtnOrder" && cJSON_IsString(orderRef) &&
                       ref == orderRef->valuestring;
            });
            ASSERT_NE(order, nullptr) << "order " << ref;
        } else {
            ASSERT_TRUE(trader.Request("ReqQryTradingAccount", id, "{}"));
            ASSERT_NE(trader.Answer("RspQryTradingAccount", id), nullptr) << "query " << id;
        }
        waits.push_back(std::chrono::duration<double, std::milli>(FrontClock::now() - asked).count());
    }
    flood.join();

    EXPECT_TRUE(dropped) << "the front kept a client that does not read";
    ASSERT_GE(waits.size(), 20u);
    std::sort(waits.begin(), waits.end());
    RecordProperty("answers", static_cast<int>(waits.size()));
    RecordProperty("median_ms", std::to_string(waits[waits.size() / 2]));
    RecordProperty("max_ms", std::to_string(waits.back()));
    // A stall on the flooder lasts seconds; a busy machine's answers take
    // milliseconds, rarely more: the typical answer within 100 ms, every
    // one well within a second.
    EXPECT_LT(waits[waits.size() / 2], 100.0);
    EXPECT_LT(waits.back(), 1000.0);
}

TEST_F(CtpFrontTest, RequestsTheFrontCannotTakeAreRefusedWithAReason)
{
    RawFrontClient trader(front_.TradePort());
    LogIn(trader);
    const double available = Available(trader, 3);
    const struct {
        const char* name;
        std::string order;
        std::string named; // in the error text
    } refused[] = {
        {"a negative price", LimitBuy("-20"), ""},
        {"a price of 0", LimitBuy("0"), ""},
        {"a price off the tick", LimitBuy("3500.1"), ""},
        {"a price sent as JSON text", LimitBuy("\"3500\""), "InputOrder.LimitPrice"},
        {"a volume sent as JSON text", LimitBuy("3500", "\"1\""), "InputOrder.VolumeTotalOriginal"},
    };
    int id = 10;
    for (const auto& c : refused) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(trader.Request("ReqOrderInsert", ++id, c.order.c_str()));
        const Json answer = trader.Answer("RspOrderInsert", id);
        ASSERT_NE(answer, nullptr);
        EXPECT_EQ(ErrorId(answer.get()), 15);
        EXPECT_NE(ErrorText(answer.get()).find(c.named), std::string::npos) << ErrorText(answer.get());
    }
    EXPECT_EQ(Available(trader, ++id), available); // nothing rests, nothing is frozen

    // An unknown kind is answered on either side, so no client waits on its id.
    ASSERT_TRUE(trader.Request("ReqSomethingNew", ++id, "{}"));
    const Json unknown = trader.Answer("RspError", id);
    ASSERT_NE(unknown, nullptr);
    EXPECT_NE(ErrorId(unknown.get()), 0);
    EXPECT_NE(ErrorText(unknown.get()).find("ReqSomethingNew"), std::string::npos);
    RawFrontClient md(front_.MdPort());
    ASSERT_TRUE(md.Request("ReqSomethingNew", 7, "{}"));
    const Json mdUnknown = md.Answer("RspError", 7);
    ASSERT_NE(mdUnknown, nullptr);
    EXPECT_NE(ErrorId(mdUnknown.get()), 0);
}

// The front names its heartbeat interval first and speaks at least that
// often; a client's heartbeat is neither answered nor logged as a request.
TEST_F(CtpFrontTest, TheFrontNamesItsHeartbeatSpeaksWhenQuietAndTakesTheClientsSilently)
{
    qm::sim::SimCtpFront front(qm::testsupport::CtpTestData());
    ASSERT_EQ(front.Start({.heartbeatMs = 200}), "");
    RawFrontClient client(front.TradePort());
    ASSERT_TRUE(client.Connected());
    const auto any = [](const cJSON*) { return true; };
    const Json hello = client.WaitFor(any);
    ASSERT_NE(hello, nullptr);
    EXPECT_EQ(qm::ctpapi::MessageType(hello.get()), "Heartbeat");
    const cJSON* interval = cJSON_GetObjectItemCaseSensitive(hello.get(), "interval");
    ASSERT_TRUE(cJSON_IsNumber(interval));
    EXPECT_EQ(interval->valueint, 200);
    for (int quiet = 0; quiet < 2; ++quiet) {
        const Json next = client.WaitFor(any);
        ASSERT_NE(next, nullptr);
        EXPECT_EQ(qm::ctpapi::MessageType(next.get()), "Heartbeat");
    }

    ASSERT_TRUE(client.Send(qm::ctpapi::EncodeFrame(qm::ctpapi::NewMessage("Heartbeat").get())));
    ASSERT_TRUE(client.Request("ReqQryInvestor", 5, "{}"));
    const Json answer =
        client.WaitFor([](const cJSON* m) { return qm::ctpapi::MessageType(m) != "Heartbeat"; });
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(qm::ctpapi::MessageType(answer.get()), "RspError");
    EXPECT_EQ(qm::ctpapi::MessageRequestId(answer.get()), 5) << "the heartbeat went unanswered";
    EXPECT_EQ(front.Requests(), (std::vector<std::string>{"ReqQryInvestor 5"}));
}

TEST_F(CtpFrontTest, TheRequestLogKeepsTheLatestTenThousand)
{
    RawFrontClient trader(front_.TradePort());
    LogIn(trader);
    int id = 10;
    for (int batch = 0; batch < 101; ++batch) {
        for (int i = 0; i < 100; ++i)
            ASSERT_TRUE(trader.Request("ReqQryInvestor", ++id, "{}"));
        ASSERT_NE(trader.Answer("RspQryInvestor", id), nullptr); // read as they come: a client that reads
    }
    const std::vector<std::string> log = front_.Requests();
    ASSERT_EQ(log.size(), 10000u);
    EXPECT_EQ(log.back(), "ReqQryInvestor " + std::to_string(id));
    EXPECT_EQ(log.front(), "ReqQryInvestor " + std::to_string(id - 9999));
}

} // namespace
