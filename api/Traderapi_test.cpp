/*
 * Checks the API ports over real loopback TCP, with the test acting as both the client and the
 * main loop on one thread. The module does its socket work when a test polls it, so the waits
 * alternate a poll of the module with a read of the client until a condition holds. Clients
 * collect what they receive in a string, and log lines collect in a memo vector, so the checks are
 * mostly text searches. A second fixture adds a module with a fake price store and also runs the
 * data-change step after each poll. The last test checks the parsing of port text and needs no
 * socket.
 */
#include "api/Traderapi.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "api/Apitestkit.h"
#include "core/Clock.h"
#include "core/Commonio.h"
#include "tests/support/Pollwait.h"
#include "tests/support/Programstate.h"

namespace {

using namespace qm::apitest;

// A plain TCP client of the order port, never blocking once connected.
class ApiTcpClient {
  public:
    explicit ApiTcpClient(uint16_t port) { Connect(port); }
    // Another try while the port takes no connection (one client at a time).
    bool Connect(uint16_t port)
    {
        // A socket prepared by SetReceiveBuffer is used for one attempt only. The next attempt
        // closes it and opens a new one with the default buffer, because a socket whose connect
        // failed is not reused.
        if (!keepSocket_) {
            Close();
            fd_ = socket(AF_INET, SOCK_STREAM, 0);
        }
        keepSocket_ = false;
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // The connect runs while the socket still blocks, so its result is final when it returns.
        // Only then is the socket made non-blocking, which Write and Read rely on to return to the
        // polling.
        connected_ = connect(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
        fcntl(fd_, F_SETFL, O_NONBLOCK);
        return connected_;
    }
    ~ApiTcpClient() { Close(); }
    // Before the connection: a fresh socket with that receive buffer.
    void SetReceiveBuffer(int bytes)
    {
        Close();
        fd_ = socket(AF_INET, SOCK_STREAM, 0);
        setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &bytes, sizeof bytes);
        keepSocket_ = true;
    }
    // What the socket takes now; the rest is dropped.
    void WriteSome(const std::string& bytes) { (void)send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL); }
    ApiTcpClient(const ApiTcpClient&) = delete;
    ApiTcpClient& operator=(const ApiTcpClient&) = delete;

    bool Connected() const { return connected_; }
    // Writes every byte, reading meanwhile so that neither side's buffer fills for good.
    void Write(const std::string& bytes, const std::function<void()>& poll)
    {
        size_t sent = 0;
        while (sent < bytes.size()) {
            // A full buffer gives EAGAIN, and the loop then polls so that the module can drain it.
            // Another error, such as a connection the module has closed, ends the write quietly,
            // and the test notices by the missing reply. MSG_NOSIGNAL keeps such a write from
            // killing the test process with SIGPIPE.
            const ssize_t n = send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (n > 0)
                sent += static_cast<size_t>(n);
            else if (n < 0 && errno != EAGAIN)
                return;
            poll();
            Read();
        }
    }
    void Read()
    {
        char chunk[4096];
        ssize_t n = 0;
        while ((n = recv(fd_, chunk, sizeof chunk, 0)) > 0)
            received_.append(chunk, static_cast<size_t>(n));
        // Zero from recv is the peer's orderly close, while -1 here usually means that nothing has
        // arrived yet, so only zero sets the flag.
        if (n == 0)
            closedByPeer_ = true;
    }
    void Close()
    {
        if (fd_ >= 0)
            close(fd_);
        // With -1 a second Close does nothing, so the destructor may follow an explicit Close
        // without closing a descriptor that was reused meanwhile.
        fd_ = -1;
    }
    const std::string& Received() const { return received_; }
    bool ClosedByPeer() const { return closedByPeer_; }

  private:
    int fd_ = -1;
    bool connected_ = false;
    bool keepSocket_ = false;
    bool closedByPeer_ = false;
    std::string received_;
};

// A module on a fake core whose user may run the order port only. The members depend on their
// order: the folder's path, then the folder itself, then the core that the module refers to.
class TraderApiModuleTest : public qm::testsupport::ProgramStateTest {
  protected:
    TraderApiModuleTest()
    {
        SetDataFolder(folder_.string());
        core.rights = {kRightApiOrders};
        module.Settings().orderPort = 0; // the system chooses
        module.SetMemo([this](const std::string& line) { memo.push_back(line); });
    }
    ~TraderApiModuleTest() override { std::filesystem::remove_all(folder_); }

    // Both sides must move in each turn: the module's answer needs a poll to be produced and a
    // read to reach the client's string.
    bool PollUntil(const std::function<bool()>& done, ApiTcpClient& client)
    {
        return qm::testsupport::PollUntil(done, [&] {
            module.Poll();
            client.Read();
        });
    }
    bool Memo(const std::string& text) const
    {
        for (const std::string& line : memo)
            if (line.find(text) != std::string::npos)
                return true;
        return false;
    }
    // Connects once the port takes the next client.
    bool Reconnect(ApiTcpClient& client)
    {
        return qm::testsupport::PollUntil([&] { return client.Connect(module.OrderListenPort()); },
                                          [this] { module.Poll(); });
    }
    bool LogIn(ApiTcpClient& client)
    {
        // The reply repeats the message id, then 3 for a reply and 0 for success. It is searched
        // for, not compared whole, since other lines may stand around it.
        client.Write("3101,0,DEMO1,demo1,\r\n", [this] { module.Poll(); });
        return PollUntil([&] { return client.Received().find("3101,3,0,OK!") != std::string::npos; }, client);
    }

    // The process id in the name keeps test processes running at the same time out of each other's
    // log files.
    std::filesystem::path folder_ =
        std::filesystem::temp_directory_path() / ("qm-traderapi-" + std::to_string(getpid()));
    bool made_ = std::filesystem::create_directories(folder_);
    FakeApiCore core;
    TTraderApiModule module{core};
    std::vector<std::string> memo;
};

TEST_F(TraderApiModuleTest, AClientLogsInAndPlacesAnOrderOverTcp)
{
    ASSERT_EQ(module.Start(), 0);
    ApiTcpClient client(module.OrderListenPort());
    ASSERT_TRUE(client.Connected());
    ASSERT_TRUE(LogIn(client)) << client.Received();
    client.Write("3103,0,1,ACC00001,0,00700,B,350.2,100,,0,0,0,REF001,0\r\n", [this] { module.Poll(); });
    ASSERT_TRUE(PollUntil([&] { return !core.added.empty(); }, client));
    // Prices are kept as whole numbers scaled by the product's decimals: the typed 350.2 arrives
    // as 3502.
    EXPECT_EQ(core.added.front().order.Price, 3502);
    EXPECT_TRUE(Memo("(DEMO1, Client, Normal) Order Link Connected from 127.0.0.1!"));
    EXPECT_TRUE(Memo("User DEMO1 login OK!"));
}

// Each case sends bad bytes, closes, waits until the port has no client, and then shows that a
// fresh client can log in. That client leaves too before the next case, since the port holds one
// at a time.
TEST_F(TraderApiModuleTest, HostileClientsLeaveAPortThatServesTheNextOne)
{
    ASSERT_EQ(module.Start(), 0);
    struct Case {
        const char* name;
        std::string bytes;
    };
    std::string tenThousand;
    for (int i = 0; i < 10000; ++i)
        tenThousand += "9000,0\r\n";
    // The explicit length keeps the NUL bytes in the string; built from the literal alone, it
    // would end after four bytes.
    const Case cases[] = {
        {"garbage and NUL bytes", std::string("\x01\xff,,\0\0,zz\r\n\0\0\0\n", 14)},
        {"numbers beyond 32 bits", "99999999999999999999,-99999999999999999999,1\r\n"},
        {"a close mid-line", "3103,0,1,ACC00001,0,007"},
        {"an unterminated line longer than the receive buffer", std::string(70000, 'x')},
    };
    for (const Case& c : cases) {
        // No connection comes about on port 0, so the client starts unconnected and Reconnect
        // makes the real attempts, polling between them.
        ApiTcpClient client(0);
        ASSERT_TRUE(Reconnect(client)) << c.name;
        client.Write(c.bytes, [this] { module.Poll(); });
        client.Close();
        ASSERT_TRUE(qm::testsupport::PollUntil([&] { return module.OrderPort().State().connectedClient < 0; },
                                               [this] { module.Poll(); }))
            << c.name;
        ASSERT_TRUE(Reconnect(client)) << c.name;
        EXPECT_TRUE(LogIn(client)) << c.name;
        client.Close();
        ASSERT_TRUE(qm::testsupport::PollUntil([&] { return module.OrderPort().State().connectedClient < 0; },
                                               [this] { module.Poll(); }));
    }
    EXPECT_TRUE(Memo("Order Link Disconnected!"));
    // The login stands behind 10000 lines of 8 bytes, 80000 bytes in all. Its reply therefore
    // shows that the lines before it were consumed and none blocked the rest.
    ApiTcpClient flood(0);
    ASSERT_TRUE(Reconnect(flood));
    flood.Write(tenThousand + "3101,0,DEMO1,demo1,\r\n", [this] { module.Poll(); });
    EXPECT_TRUE(PollUntil([&] { return flood.Received().find("3101,3,0,OK!") != std::string::npos; }, flood))
        << "ten thousand lines in one go are all worked through";
}

TEST_F(TraderApiModuleTest, AutoStartListensBeforeALoginAndALoginWithoutTheRightStopsIt)
{
    // With neither a right nor a login, only the Auto Start path can open the port here.
    core.rights.clear();
    core.userStatus = kApiUserLoggedOut;
    module.Settings().autoStart = true;
    module.AutoStart();
    ASSERT_TRUE(module.Started());
    ApiTcpClient client(module.OrderListenPort());
    ASSERT_TRUE(client.Connected());
    // Stands for the hook after a login. The user holds no right, so the port must stop, and the
    // client already connected must see its connection closed.
    module.CheckRights();
    EXPECT_FALSE(module.Started());
    EXPECT_TRUE(PollUntil([&] { return client.ClosedByPeer(); }, client));
    EXPECT_TRUE(Memo("Order port stopped"));
}

TEST_F(TraderApiModuleTest, TheLogFileOfAWeekdayIsBegunAfreshAWeekLater)
{
    const std::string path = TTraderApiModule::LogFilePath(TodayWeekday());
    {
        // The inner block closes the stream before the file time is set back; a flush after that
        // would make the file look new again.
        std::ofstream old(path);
        old << "last week\n";
    }
    std::filesystem::last_write_time(path,
                                     std::filesystem::last_write_time(path) - std::chrono::hours(24 * 7));
    module.WriteLine("first line");
    // The second line must be appended: only the first write finds a file a week old, and
    // beginning afresh again would lose "first line".
    module.WriteLine("second line");
    std::ifstream file(path);
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text.find("last week"), std::string::npos);
    EXPECT_NE(text.find("first line\n"), std::string::npos);
    EXPECT_NE(text.find("second line\n"), std::string::npos);
}

// The three ports on a fake price store; the user may run all of them.
class TraderApiPortsTest : public TraderApiModuleTest {
  protected:
    TraderApiPortsTest()
    {
        // The inherited module stays unstarted in these tests; the work is done by ports, which
        // shares its core and memo.
        core.rights = {kRightApiOrders, kRightApiPrices};
        for (int32_t i = 0; i < kProducts; ++i)
            store.Put(i, PortProduct(("P" + std::to_string(i)).c_str(), 100 + i));
        ports.Settings().orderPort = 0;
        ports.Settings().pricePort = 0;
        ports.Settings().tickerPort = 0;
        ports.SetMemo([this](const std::string& line) { memo.push_back(line); });
    }
    // One main-loop step with its data-change poll.
    void Step()
    {
        // The order matters: Poll takes in requests and acknowledgements, PushPrices marks the
        // changes and sends, and only then is the change list emptied. Emptied earlier, the
        // changes would never be marked.
        ports.Poll();
        ports.PushPrices();
        store.changed.clear();
    }
    bool StepUntil(const std::function<bool()>& done, std::initializer_list<ApiTcpClient*> clients)
    {
        return qm::testsupport::PollUntil(done, [&] {
            Step();
            for (ApiTcpClient* client : clients)
                client->Read();
        });
    }
    static size_t Count(const std::string& text, const std::string& part)
    {
        size_t n = 0;
        // The search goes on one character after each hit, so overlapping hits would count as
        // well; the parts searched for here cannot overlap themselves.
        for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
            ++n;
        return n;
    }

    static constexpr int32_t kProducts = 50;
    FakePriceStore store;
    TTraderApiModule ports{core, &store, {}};
};

TEST_F(TraderApiPortsTest, PriceAndTickerClientsAreServedWithoutAnOrderPortLogin)
{
    ASSERT_EQ(ports.Start(), 0);
    ApiTcpClient prices(ports.PriceListenPort());
    ApiTcpClient ticks(ports.TickerListenPort());
    ASSERT_TRUE(prices.Connected() && ticks.Connected());
    prices.Write("4107,0,P7,0\r\n", [this] { Step(); });
    ASSERT_TRUE(StepUntil([&] { return Count(prices.Received(), "4102,0,P7,") == 1; }, {&prices}))
        << prices.Received();
    // rfind from position 0 tests for a prefix. The reply is sent while the request is handled in
    // Poll, the first price only in the PushPrices after it, so the reply comes first.
    EXPECT_EQ(prices.Received().rfind("4107,3,0\r\n", 0), 0u) << prices.Received();
    ticks.Write("5107,0,P7,0\r\n", [this] { Step(); });
    ASSERT_TRUE(StepUntil([&] { return ticks.Received() == "5107,3,0,P7,0\r\n"; }, {&ticks}))
        << ticks.Received();
    TTickerData tick{};
    qm::CopyCode(tick.ProdCode, "P7");
    // With one decimal, the price 105 must appear as 10.5 in the ticker line.
    tick.Price = 105, tick.Qty = 3, tick.Time = 1718000000, tick.DecInPrice = 1, tick.Value94 = 1;
    // The same tick is pushed twice, first while logged out. That one must be dropped, not queued
    // for later, so just one line may arrive.
    core.userStatus = kApiUserLoggedOut;
    ports.PushTicker(tick);
    core.userStatus = kApiUserLoggedIn;
    ports.PushTicker(tick);
    ASSERT_TRUE(StepUntil([&] { return Count(ticks.Received(), "5102,3,") == 1; }, {&ticks}))
        << ticks.Received();
    EXPECT_NE(ticks.Received().find("5102,3,P7,10.5,3,1718000000\r\n"), std::string::npos)
        << ticks.Received();
    EXPECT_TRUE(Memo("Price Link Connected from 127.0.0.1!"));
    EXPECT_TRUE(Memo("Ticker Link Connected from 127.0.0.1!"));
    // Stopping lets the client's price references go at once.
    ports.Stop();
    EXPECT_EQ(store.references["P7"], 0);
}

TEST_F(TraderApiPortsTest, AClientThatStopsReadingStallsNeitherTheLoopNorTheOtherPorts)
{
    ASSERT_EQ(ports.Start(), 0);
    ApiTcpClient stalled(0);
    // A small receive buffer, so that the terminal's side fills soon.
    stalled.SetReceiveBuffer(4096);
    // This uses the prepared socket. The small buffer is set before the connection because TCP
    // settles its window scaling in the handshake.
    ASSERT_TRUE(stalled.Connect(ports.PriceListenPort()));
    std::string subscribe;
    std::string acknowledge;
    for (int32_t i = 0; i < kProducts; ++i) {
        subscribe += "4107,0,P" + std::to_string(i) + ",0\r\n";
        acknowledge += "4102,0,P" + std::to_string(i) + ",0\r\n";
    }
    // Write still reads while it sends; the client stops reading only with the rounds below.
    stalled.Write(subscribe, [this] { Step(); });
    // It acknowledges every product on every step and never reads.
    for (int round = 0; round < 400; ++round) {
        // All 50 products change in each of the 400 rounds, and the acknowledgements free them to
        // be sent again. Far more lines fall due than the small buffer takes, so the module must
        // hold prices back without waiting.
        for (int32_t i = 0; i < kProducts; ++i)
            store.Change(i, 200 + round);
        stalled.WriteSome(acknowledge);
        Step();
    }
    ApiTcpClient orders(ports.OrderListenPort());
    orders.Write("3101,0,DEMO1,demo1,\r\n", [this] { Step(); });
    EXPECT_TRUE(
        StepUntil([&] { return orders.Received().find("3101,3,0,OK!") != std::string::npos; }, {&orders}))
        << "the order port answers meanwhile";
    ApiTcpClient ticks(ports.TickerListenPort());
    ticks.Write("5107,0,P1,0\r\n", [this] { Step(); });
    EXPECT_TRUE(StepUntil([&] { return ticks.Received() == "5107,3,0,P1,0\r\n"; }, {&ticks}));
    // What the stalled client reads so far is whole lines (the last may be
    // on its way).
    stalled.Read();
    const std::string lines = stalled.Received().substr(0, stalled.Received().rfind("\r\n") + 2);
    ASSERT_FALSE(lines.empty());
    // A line is either a full price or one of the 50 subscribe replies, so 120 price lines would
    // make 170 line ends. A price line cut short or run into another would upset the sum.
    EXPECT_EQ(Count(lines, "\r\n"), Count(lines, "4102,0,") + kProducts) << "replies and price lines";
    EXPECT_GE(Count(lines, "4102,0,"), static_cast<size_t>(kProducts));
}

TEST(TraderApiPortText, OnlyPortsFromOneTo65535)
{
    // The edges matter most: 65535 passes and 65536 does not, a leading zero or plus sign is
    // allowed, and "0000000001" fails for its ten digits although its value is 1.
    const std::pair<const char*, int32_t> cases[] = {
        {"8092", 8092}, {"08092", 8092},    {"+8092", 8092}, {"65535", 65535}, {"1", 1},
        {"80a", -1},    {"", -1},           {"0", -1},       {"-1", -1},       {"70000", -1},
        {"65536", -1},  {"0000000001", -1}, {" 80", -1},
    };
    for (const auto& [text, port] : cases)
        EXPECT_EQ(ParseApiPortText(text), port) << text;
}

} // namespace
