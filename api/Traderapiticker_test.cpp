/*
 * Drives the ticker port as a client would: Request feeds text lines into OnReceived, while the
 * fixture's callbacks record the replies and ticks in sent and the subscription changes in feed.
 * The tests compare whole wire lines, so a change of field order or number format shows up here.
 * Take empties sent, which lets a test check one step at a time.
 */
#include "api/Traderapiticker.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "links/Pricedata.h"

namespace {

constexpr int kTickerSock = 9;

// The default price of 2345 with one decimal is what the expected lines show as 234.5.
TTickerData Tick(const char* code, int16_t type, int32_t price = 2345)
{
    TTickerData t{};
    qm::CopyCode(t.ProdCode, code);
    t.Price = price;
    t.Qty = 2;
    t.Time = 1718000000;
    t.DecInPrice = 1;
    t.Value94 = type;
    return t;
}

// The port with a connected client; the terminal's ticker subscriptions and
// the lines sent are recorded.
class TickerPortTest : public ::testing::Test {
  protected:
    TickerPortTest() { EXPECT_TRUE(port.OnAccepted(kTickerSock, 0x7F000001)); }

    void Request(const std::string& line)
    {
        const std::string bytes = line + "\r\n";
        port.OnReceived(kTickerSock, bytes.data(), static_cast<int32_t>(bytes.size()));
    }
    std::vector<std::string> Take() { return std::exchange(sent, {}); }

    // Both vectors stand before port, so they exist before its callbacks can run and are destroyed
    // after it.
    std::vector<std::string> feed;
    std::vector<std::string> sent;
    TTraderAPITickerSvr port{
        {.subscribe = [this](const char* code) { feed.push_back(std::string("+") + code); },
         .release = [this](const char* code) { feed.push_back(std::string("-") + code); }},
        [this](int, const char* bytes, int32_t length) {
            // Returning the length makes Push return the size of the line, which the type cases
            // compare.
            sent.emplace_back(bytes, static_cast<size_t>(length));
            return length;
        },
        nullptr};
};

TEST_F(TickerPortTest, SubscriptionsAreAnsweredAndHeldOncePerCode)
{
    Request("5107,0,HSIZ6,0");
    // The same product in lower case: the reply repeats the client's spelling, but feed gets no
    // second "+" entry.
    Request("5107,0,hsiz6,0");
    Request("5108,0,00700");
    Request("5108,0,HSIZ6");
    EXPECT_EQ(Take(), (std::vector<std::string>{"5107,3,0,HSIZ6,0\r\n", "5107,3,0,hsiz6,0\r\n",
                                                "5108,3,0,00700\r\n", "5108,3,0,HSIZ6\r\n"}));
    EXPECT_EQ(feed, (std::vector<std::string>{"+HSIZ6", "-HSIZ6"}));
    // The list is empty again here, so P0 to P19 fill its 20 places and P20 meets the limit.
    for (int i = 0; i < 21; ++i)
        Request("5107,0,P" + std::to_string(i) + ",0");
    EXPECT_EQ(Take().back(), "5107,3,-1,P20,0\r\n") << "the 21st is refused";
    EXPECT_EQ(port.Subscriptions().size(), 20u);
}

TEST_F(TickerPortTest, TheAllTypesFlagChoosesTheMessageAndTheTypesPassed)
{
    Request("5107,0,HSIZ6,0");
    Request("5107,0,00700,0");
    Take();
    struct Case {
        int16_t type;
        const char* plain; // with the flag off; null: not sent
    };
    const Case cases[] = {
        {1, "5102,3,HSIZ6,234.5,2,1718000000\r\n"},
        {20, "5102,3,HSIZ6,234.5,2,1718000000\r\n"},
        {5, nullptr},
        {0, nullptr},
    };
    for (const Case& c : cases) {
        const int32_t result = port.Push(Tick("HSIZ6", c.type), true);
        EXPECT_EQ(result, c.plain ? static_cast<int32_t>(std::string(c.plain).size()) : 1) << c.type;
        EXPECT_EQ(Take(), c.plain ? std::vector<std::string>{c.plain} : std::vector<std::string>{}) << c.type;
    }
    // One flag-on request turns every product of the port to all types.
    Request("5107,0,00700,1");
    // The flag came with 00700, yet the ticks checked below are those of HSIZ6, subscribed with
    // flag 0.
    EXPECT_EQ(Take(), std::vector<std::string>{"5107,3,0,00700,1\r\n"});
    for (const Case& c : cases) {
        port.Push(Tick("HSIZ6", c.type), true);
        EXPECT_EQ(Take(), std::vector<std::string>{"5103,3,HSIZ6,234.5,2,1718000000," +
                                                   std::to_string(c.type) + "\r\n"});
    }
    EXPECT_EQ(port.Push(Tick("00005", 1), true), 1) << "a product not subscribed";
    EXPECT_EQ(port.Push(Tick("HSIZ6", 1), false), 1) << "the terminal logged out";
    EXPECT_TRUE(Take().empty());
}

TEST_F(TickerPortTest, SubscriptionsOutliveTheClient)
{
    Request("5107,0,HSIZ6,0");
    port.OnClosed(kTickerSock);
    EXPECT_EQ(port.Push(Tick("HSIZ6", 1), true), -1) << "no client";
    ASSERT_TRUE(port.OnAccepted(kTickerSock + 1, 0x7F000001));
    // Drops the reply to the subscribe request, so that the count below is of ticks alone.
    Take();
    port.Push(Tick("HSIZ6", 1), true);
    EXPECT_EQ(Take().size(), 1u);
    // A single entry shows that neither the close nor the new client released or repeated the
    // subscription.
    EXPECT_EQ(feed, std::vector<std::string>{"+HSIZ6"});
    EXPECT_FALSE(port.OnAccepted(kTickerSock + 2, 0x0A000001)) << "Local Only refuses another machine";
}

} // namespace
