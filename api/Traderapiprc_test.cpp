/*
 * Drives the price port from outside by feeding it request lines and comparing the lines it sends
 * back. One fixture runs it on a fake store and captures what one client receives; the other runs
 * it on the terminal's price store and watches reference counts. In the first, requests go in
 * through Request, store changes reach the client through Poll, and Take hands over and empties
 * what was sent, so a skipped Take leaves older replies mixed with later prices. The last test
 * writes a full price message directly, without a port.
 */
#include "api/Traderapiprc.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "api/Apiterminal.h"
#include "api/Apitestkit.h"
#include "links/Pricetestkit.h"

namespace {

using namespace qm::apitest;

// An arbitrary socket number; the port uses it just as a key, and kPriceSock + 1 stands for a
// socket that was never accepted.
constexpr int kPriceSock = 7;

// The port on a fake store with one connected client whose lines are kept;
// the socket's busy state and the send result are the test's.
class PricePortTest : public ::testing::Test {
  protected:
    // The peer is the loopback address, because the port starts with local-only on and would
    // refuse a peer on another machine.
    PricePortTest() { EXPECT_TRUE(port.OnAccepted(kPriceSock, 0x7F000001)); }

    // Adds the line end and checks that the port consumed every byte, which must hold for ignored
    // lines too. A failed ASSERT here ends this helper, not the test that called it.
    void Request(const std::string& line)
    {
        const std::string bytes = line + "\r\n";
        ASSERT_EQ(port.OnReceived(kPriceSock, bytes.data(), static_cast<int32_t>(bytes.size())),
                  static_cast<int32_t>(bytes.size()))
            << line;
    }
    // One data-change poll: the store's flags are cleared after it.
    void Poll()
    {
        // Marking comes first because it turns the store's changed flags into pending products,
        // and sending works from those. Clearing the flags before MarkStep would lose the change.
        port.MarkStep();
        port.SendStep();
        store.changed.clear();
    }
    std::vector<std::string> Take() { return std::exchange(sent, {}); }
    // The first two fields of each line taken, e.g. "4102,0" and its code.
    static std::vector<std::string> Heads(const std::vector<std::string>& lines)
    {
        std::vector<std::string> heads;
        for (const std::string& line : lines) {
            // Finds the third comma and cuts there: "4202,0,HSIZ6,20.1,10" becomes "4202,0,HSIZ6".
            // A line with just two commas, such as "4107,3,0", is kept whole, line end included.
            size_t third = line.find(',', line.find(',', line.find(',') + 1) + 1);
            heads.push_back(line.substr(0, third));
        }
        return heads;
    }

    FakePriceStore store;
    std::vector<std::string> sent;
    bool busy = false;
    int32_t sendResult = 0;
    // Declared last because it keeps a reference to the store and its callbacks read the members
    // above; they must exist before it and outlive it.
    TTraderAPIPrcSvr port{store,
                          [this](int, const char* bytes, int32_t length) {
                              // A negative result plays a failed send, so the line is not recorded
                              // as having reached the client.
                              if (sendResult >= 0)
                                  sent.emplace_back(bytes, static_cast<size_t>(length));
                              return sendResult;
                          },
                          [this](int) { return busy; }, nullptr};
};

TEST_F(PricePortTest, AProductIsSentOncePerAcknowledgementHoweverOftenItChanges)
{
    const int32_t hsi = store.Put(3, PortProduct("HSIZ6", 200));
    Request("4107,0,HSIZ6,0");
    EXPECT_EQ(Take(), std::vector<std::string>{"4107,3,0\r\n"});
    // No change is needed for this first message: subscribing alone makes the product due.
    Poll();
    EXPECT_EQ(Heads(Take()), std::vector<std::string>{"4102,0,HSIZ6"});
    // Nine changes, 201 to 209, fall while the first message is unacknowledged. They collapse into
    // one later message carrying the last value, shown as 20.9.
    for (int32_t price = 201; price < 210; ++price) {
        store.Change(hsi, price);
        Poll();
    }
    EXPECT_TRUE(Take().empty()) << "a client that never acknowledges gets nothing more";
    // The change that came meanwhile goes out after the acknowledgement.
    Request("4102,0,HSIZ6,0");
    EXPECT_TRUE(Take().empty()) << "an acknowledgement has no reply";
    Poll();
    const std::vector<std::string> lines = Take();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find(",20.9,20.9,"), std::string::npos) << lines[0];
    // Released, a change sends nothing after the next acknowledgement.
    Request("4108,0,HSIZ6");
    EXPECT_EQ(Take(), std::vector<std::string>{"4108,3,0\r\n"});
    // Without this acknowledgement the silence below would prove nothing, since an unacknowledged
    // product is held back anyway.
    Request("4102,0,HSIZ6,0");
    store.Change(hsi, 300);
    Poll();
    EXPECT_TRUE(Take().empty());
}

// The last field of a request or acknowledgement picks the form of the next message: 1 gives the
// short 4202, 0 the full 4102. Here the subscription asks for short, the first acknowledgement
// switches to full and the second switches back.
TEST_F(PricePortTest, TheFormFollowsTheLastFlagOfTheProduct)
{
    store.Put(0, PortProduct("00700", 3502));
    Request("4107,0,00700,1");
    Take();
    Poll();
    EXPECT_EQ(Take(), std::vector<std::string>{"4202,0,00700,350.2,10\r\n"});
    Request("4202,0,00700,0");
    store.Change(0, 3504);
    Poll();
    const std::vector<std::string> lines = Take();
    ASSERT_EQ(Heads(lines), std::vector<std::string>{"4102,0,00700"});
    // 55 fields in all, hence 54 separating commas.
    EXPECT_EQ(std::count(lines[0].begin(), lines[0].end(), ','), 54) << "id, kind and 53 fields";
    Request("4102,0,00700,1");
    store.Change(0, 3506);
    Poll();
    EXPECT_EQ(Take(), std::vector<std::string>{"4202,0,00700,350.6,10\r\n"});
}

TEST_F(PricePortTest, ASnapshotIsSentOnceAndAnUnknownOneIsRefusedAndSubscribedInTheStore)
{
    const int32_t hsi = store.Put(1, PortProduct("HSIZ6", 200));
    Request("4106,0,HSIZ6,0");
    Request("4106,0,NOSUCH,0");
    EXPECT_EQ(Take(), (std::vector<std::string>{"4106,3,0\r\n", "4106,3,-1\r\n"}));
    // The refusal still leaves a reference in the store for the unknown code.
    EXPECT_EQ(store.references["NOSUCH"], 1);
    Poll();
    EXPECT_EQ(Heads(Take()), std::vector<std::string>{"4102,0,HSIZ6"});
    // Acknowledged first, so that the missing message below can only mean that no subscription
    // exists.
    Request("4102,0,HSIZ6,0");
    store.Change(hsi, 201);
    Poll();
    EXPECT_TRUE(Take().empty()) << "a snapshot is no subscription";
}

// The request uses lower case and the store upper case, so this also covers matching without
// regard to case. The subscription waits in the requesting list until the product's first change,
// then behaves like a normal one.
TEST_F(PricePortTest, AProductTheStoreLearnsLaterIsSentFromItsFirstChange)
{
    Request("4107,0,hsiz6,1");
    EXPECT_EQ(Take(), std::vector<std::string>{"4107,3,0\r\n"});
    const int32_t hsi = store.Put(4, PortProduct("HSIZ6", 200));
    Poll();
    EXPECT_TRUE(Take().empty()) << "nothing before its first change";
    store.Change(hsi, 201);
    Poll();
    EXPECT_EQ(Take(), std::vector<std::string>{"4202,0,HSIZ6,20.1,10\r\n"}) << "the short form it asked for";
    Request("4202,0,HSIZ6,1");
    store.Change(hsi, 202);
    Poll();
    EXPECT_EQ(Take().size(), 1u) << "and it stays subscribed";
}

TEST_F(PricePortTest, RequestsOverTheLimitsAreRefused)
{
    for (int32_t i = 0; i < 205; ++i)
        store.Put(i, PortProduct(("P" + std::to_string(i)).c_str(), 10));
    // Valid positions run from 0 to 49,999, so this is the first one outside. The bit sets hold
    // 6250 * 8 = 50,000 bits and have no bit for it.
    store.Put(kApiPricePositions, PortProduct("FAR", 10));
    struct Case {
        const char* request;
        int32_t n;
        const char* lastReply;
    };
    // 200 are counted before the 201st: it is still taken.
    const Case cases[] = {
        {"4106", 201, "4106,3,0\r\n"},
        {"4106", 202, "4106,3,-1\r\n"},
        {"4107", 201, "4107,3,0\r\n"},
        {"4107", 202, "4107,3,-1\r\n"},
    };
    for (const Case& c : cases) {
        // A new port for each case, so that products counted for one case do not count towards the
        // next.
        TTraderAPIPrcSvr fresh(
            store,
            [this](int, const char* bytes, int32_t length) {
                sent.emplace_back(bytes, static_cast<size_t>(length));
                return 0;
            },
            [](int) { return true; }, nullptr); // nothing leaves: snapshots stay pending
        ASSERT_TRUE(fresh.OnAccepted(kPriceSock, 0x7F000001));
        for (int32_t i = 0; i < c.n; ++i) {
            const std::string line = std::string(c.request) + ",0,P" + std::to_string(i) + ",0\r\n";
            fresh.OnReceived(kPriceSock, line.data(), static_cast<int32_t>(line.size()));
        }
        EXPECT_EQ(sent.back(), c.lastReply) << c.request << " " << c.n;
        // The captured lines are shared with the fixture's port, so they are emptied before the
        // next case and before the Take below.
        sent.clear();
    }
    // A position from 50,000 on answers 0 and is never served.
    Request("4107,0,FAR,0");
    Request("4106,0,FAR,0");
    EXPECT_EQ(Take(), (std::vector<std::string>{"4107,3,0\r\n", "4106,3,0\r\n"}));
    store.Change(kApiPricePositions, 11);
    Poll();
    EXPECT_TRUE(Take().empty());
}

// Sends 10,001 unknown codes, N0 to N10000. The last one finds the list full: it is answered like
// the others but must leave neither an entry nor a reference.
TEST_F(PricePortTest, TheRequestingListTakesTenThousandProducts)
{
    for (int32_t i = 0; i < kApiRequestingCapacity + 1; ++i)
        Request("4107,0,N" + std::to_string(i) + ",0");
    EXPECT_EQ(sent.back(), "4107,3,0\r\n") << "accepted beyond the list, not remembered";
    EXPECT_EQ(port.FindUser(kPriceSock)->requesting->Count(), kApiRequestingCapacity);
    EXPECT_EQ(store.references.count("N10000"), 0u) << "and holds no reference nobody follows";
}

TEST_F(PricePortTest, ABusySocketEndsThePassAndTheNextPassResumesWhereItStopped)
{
    for (int32_t i = 0; i < 4; ++i)
        store.Put(i, PortProduct(("P" + std::to_string(i)).c_str(), 10));
    // Messages the socket still accepts. The send callback counts it down and the busy callback
    // reports zero as full, so the test controls where a pass stops; four covers the replies to
    // the four subscriptions.
    int room = 4;
    TTraderAPIPrcSvr limited(
        store,
        [this, &room](int, const char* bytes, int32_t length) {
            sent.emplace_back(bytes, static_cast<size_t>(length));
            --room;
            return 0;
        },
        [&room](int) { return room <= 0; }, nullptr);
    ASSERT_TRUE(limited.OnAccepted(kPriceSock, 0x7F000001));
    const std::string requests = "4107,0,P0,1\r\n4107,0,P1,1\r\n4107,0,P2,1\r\n4107,0,P3,1\r\n";
    limited.OnReceived(kPriceSock, requests.data(), static_cast<int32_t>(requests.size()));
    Take();
    // The socket fills after the first two messages.
    room = 2;
    limited.SendStep();
    EXPECT_EQ(Heads(Take()), (std::vector<std::string>{"4202,0,P0", "4202,0,P1"}));
    // P0 comes due again; the next pass begins at P2, where this one stopped.
    const std::string ack = "4202,0,P0,1\r\n";
    limited.OnReceived(kPriceSock, ack.data(), static_cast<int32_t>(ack.size()));
    store.Change(0, 11);
    limited.MarkStep();
    room = 10;
    limited.SendStep();
    // P1 is missing because it was sent in the first pass and is still unacknowledged; P0 comes
    // last because the pass wraps round to it.
    EXPECT_EQ(Heads(Take()), (std::vector<std::string>{"4202,0,P2", "4202,0,P3", "4202,0,P0"}));
}

// The store does not change between the two polls, so the second can send the price only if the
// failed send left the product pending.
TEST_F(PricePortTest, AFailedSendKeepsTheProductForTheNextPass)
{
    store.Put(0, PortProduct("00700", 3502));
    Request("4107,0,00700,1");
    Take();
    sendResult = -1;
    Poll();
    sendResult = 0;
    Poll();
    EXPECT_EQ(Take(), std::vector<std::string>{"4202,0,00700,350.2,10\r\n"});
}

// An empty code is accepted for a subscription but refused for a release. An unknown message id
// and a request without its fields get no answer at all, though their bytes are consumed.
TEST_F(PricePortTest, MalformedAndUnknownLinesAreAnsweredAsThePortRules)
{
    store.Put(0, PortProduct("00700", 3502));
    Request("4107,0,,0");
    Request("4108,0,");
    Request("4999,0,00700,0");
    Request("4107");
    EXPECT_EQ(Take(), (std::vector<std::string>{"4107,3,0\r\n", "4108,3,-1\r\n"}));
    // Without a record (another socket) every request is refused.
    const std::string line = "4107,0,00700,0\r\n";
    port.OnReceived(kPriceSock + 1, line.data(), static_cast<int32_t>(line.size()));
    EXPECT_EQ(Take(), std::vector<std::string>{"4107,3,-1\r\n"});
}

// The port on the terminal's own price store, beside a window that holds a
// reference of its own.
class PricePortReferences : public qm::test::PriceStoreTest {
  protected:
    void SetUp() override
    {
        PriceStoreTest::SetUp();
        Add(qm::test::MakeProduct("00700"));
        Add(qm::test::MakeProduct("00005"));
        SubscribePrice(qm::test::Key("00700"), kPriceKindFull); // another window's
    }
    // Covers a code the window holds, one in the store without a reference, and two that the store
    // was never given.
    static std::map<std::string, int32_t> Counts()
    {
        std::map<std::string, int32_t> counts;
        for (const char* code : {"00700", "00005", "NOSUCH", "LATER"})
            counts[code] = PriceRefCount(qm::test::Key(code));
        return counts;
    }

    TTerminalPriceStore store;
};

TEST_F(PricePortReferences, EverySequenceOfRequestsEndsWithTheCountsItFound)
{
    const std::map<std::string, int32_t> before = Counts();
    ASSERT_EQ(before.at("00700"), 1);
    const std::vector<std::string> requests = {
        "4107,0,00700,0", "4107,0,00005,1", "4107,0,LATER,0", "4106,0,NOSUCH,0", "4106,0,00700,0",
        "4108,0,00700",   "4108,0,00005",   "4108,0,LATER",   "4108,0,NEVER",
    };
    // The fixed seed makes each run draw the same requests, so a failing round can be repeated.
    std::mt19937 random(103);
    for (int round = 0; round < 50; ++round) {
        // The busy and log functions are left empty on purpose; the port has to work without them.
        // The send returns the length, so a positive result also counts as success.
        TTraderAPIPrcSvr port(
            store, [](int, const char*, int32_t length) { return length; }, nullptr, nullptr);
        ASSERT_TRUE(port.OnAccepted(kPriceSock, 0x7F000001));
        for (int n = 0; n < 12; ++n) {
            const std::string line = requests[random() % requests.size()] + "\r\n";
            port.OnReceived(kPriceSock, line.data(), static_cast<int32_t>(line.size()));
            EXPECT_GE(PriceRefCount(qm::test::Key("00700")), 1) << "the window's reference stays";
        }
        // Whatever mix of subscriptions, snapshots and releases was drawn, closing must bring the
        // counts back to those found at the start, before the next round begins.
        port.OnClosed(kPriceSock);
        EXPECT_EQ(Counts(), before) << "round " << round;
    }
}

// The two releases come before the client holds anything, so the window's count stays 1. The two
// subscriptions then add one reference together, making 2, and closing takes it back to 1.
TEST_F(PricePortReferences, ReleasingWhatTheClientNeverTookLeavesTheWindowsReference)
{
    TTraderAPIPrcSvr port(
        store, [](int, const char*, int32_t length) { return length; }, nullptr, nullptr);
    ASSERT_TRUE(port.OnAccepted(kPriceSock, 0x7F000001));
    const std::string lines = "4108,0,00700\r\n4108,0,00700\r\n4107,0,00700,0\r\n4107,0,00700,0\r\n";
    port.OnReceived(kPriceSock, lines.data(), static_cast<int32_t>(lines.size()));
    EXPECT_EQ(PriceRefCount(qm::test::Key("00700")), 2) << "one reference however often it subscribes";
    port.OnClosed(kPriceSock);
    EXPECT_EQ(PriceRefCount(qm::test::Key("00700")), 1);
}

TEST(PricePortMessages, TheFullFormCarriesTheProductsFieldsInOrder)
{
    TProduct p = PortProduct("00700", 3502);
    std::strcpy(p.ProductName, "TENCENT HOLDINGS");
    p.ProductType = 4;
    // The fraction is cut, not rounded: 100.9 is expected as 100.
    p.ContractSize = 100.9f;
    std::strcpy(p.InstrumentCode, "00700");
    p.CallPut = 0;
    for (int i = 0; i < 5; ++i) {
        // Prices carry one decimal, and a trailing zero is dropped: 3502 is written 350.2 and 3500
        // is written 350.
        p.BidPrice[i] = 3502 - 2 * i, p.BidQty[i] = 1000 * (i + 1);
        p.AskPrice[i] = 3504 + 2 * i, p.AskQty[i] = 500 * (i + 1);
        p.TradePrice[i] = 3502 + i, p.TradeQty[i] = 100;
    }
    p.BidPrice[5] = 1; // the sixth level is not sent
    p.OpenInterest = 7, p.Turnover = 4500000000, p.Volume = 12800000;
    p.EqPrice = 0, p.OpenPrice = 3480, p.HighPrice = 3520, p.LowPrice = 3476, p.PrevClose = 3486;
    // The flag byte is written as a signed number, so 0xFF is expected as -1.
    p.Stat135 = 3, p.Flag147 = 0xFF, p.SessionCode = 5;
    char buffer[TTextAPIMsg::kWriteBufferSize];
    TTextAPIMsg msg(buffer, sizeof buffer);
    WriteFullPrice(msg, p);
    EXPECT_STREQ(msg.Text(), "4102,0,00700,TENCENT HOLDINGS,4,100,0,00700,,0,,,"
                             "350.2,1000,350,2000,349.8,3000,349.6,4000,349.4,5000,"
                             "350.4,500,350.6,1000,350.8,1500,351,2000,351.2,2500,"
                             "350.2,100,350.3,100,350.4,100,350.5,100,350.6,100,"
                             "7,4500000000,12800000,350.2,350.2,0,348,352,347.6,348.6,3,-1,5\r\n");
}

} // namespace
