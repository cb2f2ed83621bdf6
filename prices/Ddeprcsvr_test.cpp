/*
 * Drives TDdePrcSvr directly against a DDE service of its own, a fake price window and a price
 * store holding one product, HSIZ6. Values are read back from the service by topic and item name,
 * as published. The three listed codes differ on purpose: HSIZ6 is stored and readable, 0005.HK
 * has a row that cannot be read, and HSIF7 has a readable row but no stored product.
 */
#include "prices/Ddeprcsvr.h"

#include "core/Debuglines.h"
#include "links/Clientacc.h"
#include "links/Pricetestkit.h"

#include <gtest/gtest.h>

#include <map>

namespace {

using qm::test::Key;
using qm::test::MakeProduct;

// A price window listing codes in rows 1, 2, ...; a row without text cannot be read.
class FakeWindow : public TDdeRowSource {
  public:
    std::map<std::string, int32_t> rows;
    std::map<int32_t, std::string> texts;
    // Checks contains first, since rows[code] would insert an unknown code.
    int32_t FindProductRow(const std::string& code) override { return rows.contains(code) ? rows[code] : 0; }
    int32_t DdeRowText(int32_t row, std::string& text) override
    {
        if (!texts.contains(row))
            return -1;
        text = texts[row];
        return 0;
    }
};

class DdePriceServer : public qm::test::PriceStoreTest {
  protected:
    void SetUp() override
    {
        PriceStoreTest::SetUp();
        TProduct future = MakeProduct("HSIZ6", 0, 1);
        future.TradePrice[0] = 20000;
        future.TradeQty[0] = 3;
        future.BidPrice[0] = 19999;
        // Above the 32-bit range, so a volume cut to 32 bits would show.
        future.Volume = 5000000000LL;
        Add(future);
        window_.rows = {{"HSIZ6", 1}, {"0005.HK", 2}, {"HSIF7", 3}};
        window_.texts = {{1, "HSIZ6\t20000"}, {3, "HSIF7\t "}};
    }
    std::string Value(const char* topic, const char* item) const { return service_.ItemValue(topic, item); }

    FakeWindow window_;
    qm::dde::Server service_;
    // Declared after the service it refers to, so it is built later and destroyed earlier.
    TDdePrcSvr server_{service_};
};

// The cases cover both separators, a third token that is ignored, empty tokens that do not count,
// and an empty code that gets no prefix.
TEST(DdeItemName, FollowsTheCodeRule)
{
    const std::pair<const char*, const char*> cases[] = {
        {"0005.HK", "vq0005HK"}, {"HSIZ4/HSIF5", "vqHSIZ4HSIF5"},
        {"HSIZ6", "vqHSIZ6"},    {"A.B.C", "vqAB"},
        {"..X..Y", "vqXY"},      {"", ""},
    };
    for (const auto& [code, name] : cases)
        EXPECT_EQ(DdeItemName(code), name) << code;
}

TEST_F(DdePriceServer, PublishesTheLinkedListsProducts)
{
    server_.LinkPriceList(&window_, {"HSIZ6", "", "0005.HK", "HSIF7"});
    EXPECT_EQ(server_.Codes().size(), 3u) << "empty codes are skipped";
    server_.RefreshAll();
    EXPECT_EQ(Value("last", "vqHSIZ6"), "20000");
    EXPECT_EQ(Value("lastsize", "vqHSIZ6"), "3");
    EXPECT_EQ(Value("bid", "vqHSIZ6"), "19999");
    EXPECT_EQ(Value("ask", "vqHSIZ6"), "") << "no price is an empty value";
    EXPECT_EQ(Value("volume", "vqHSIZ6"), "5000000000");
    const std::string price = Value("price", "vqHSIZ6");
    // The first 8 characters are the clock, HH:MM:SS, which differs from run to run.
    EXPECT_EQ(price.substr(8), "\t0\t0\tHSIZ6\t20000") << "no position: 0 and 0";
    EXPECT_EQ(Value("price", "vq0005HK"), "") << "a row that cannot be read empties the whole value";
    EXPECT_EQ(Value("last", "vqHSIF7"), "") << "a product the store does not hold";
    EXPECT_EQ(service_.ItemCount("close"), 3);
}

TEST_F(DdePriceServer, EachPublishedValueIsADebugLineWhileTheDebugWindowShows)
{
    server_.LinkPriceList(&window_, {"HSIZ6"});
    DebugLines().ShowDebug();
    server_.RefreshAll();
    DebugLines().HideDebug();
    const std::vector<std::string> lines = DebugLines().Lines();
    // An assertion that stops the test, because the next check indexes into the lines.
    ASSERT_EQ(lines.size(), static_cast<size_t>(kDdeTopicCount)) << "one line a topic";
    EXPECT_EQ(lines[1], "DDE_1[1]: code:HSIZ6, name:vqHSIZ6, buf:" + Value(kDdeTopics[1], "vqHSIZ6") + ", ");
}

TEST_F(DdePriceServer, PollPublishesOnlyChangedProducts)
{
    server_.LinkPriceList(&window_, {"HSIZ6"});
    PriceList->ClearAllFlags();
    // Changes the stored price without marking the product, which shows that Poll goes by the
    // update flag and does not compare values.
    PriceList->FindRecord(Key("HSIZ6"))->TradePrice[0] = 20005;
    server_.Poll();
    EXPECT_EQ(Value("last", "vqHSIZ6"), "") << "unchanged: not published";
    PriceList->MarkUpdatedByKey(Key("HSIZ6"));
    server_.Poll();
    EXPECT_EQ(Value("last", "vqHSIZ6"), "20005");
}

TEST_F(DdePriceServer, ProductsComeAndGoButItemsStay)
{
    server_.LinkPriceList(&window_, {"HSIZ6"});
    server_.RefreshAll();
    server_.RemoveProduct("HSIZ6");
    EXPECT_TRUE(server_.Codes().empty());
    EXPECT_EQ(server_.ActiveItemCount(), 0);
    EXPECT_EQ(Value("last", "vqHSIZ6"), "20000") << "the item keeps its last value";

    server_.AddProduct("HSIF7");
    server_.AddProduct("HSIZ6");
    server_.AddProduct("hsiz6"); // listed already
    EXPECT_EQ(server_.Codes().size(), 2u);
    EXPECT_EQ(server_.ActiveItemCount(), 2) << "a re-added product is published again";
    // HSIZ6 reuses the item it left behind and HSIF7 adds one, hence 2 and not 3.
    EXPECT_EQ(service_.ItemCount("last"), 2);

    // Two codes are listed already, so P0 to P297 fill the list to 300 and the last seven are
    // refused.
    for (int i = 0; i < kDdeMaxProducts + 5; ++i)
        server_.AddProduct("P" + std::to_string(i));
    EXPECT_EQ(static_cast<int32_t>(server_.Codes().size()), kDdeMaxProducts);

    server_.LinkPriceList(nullptr, {});
    EXPECT_TRUE(server_.Codes().empty());
    EXPECT_EQ(server_.ActiveItemCount(), 0);
}

} // namespace
