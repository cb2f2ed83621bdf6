/*
 * Exercises the product query without a price link. The fixture fills the instrument and
 * trade-class stores and gives the query a sender that records each text with its option flags, or
 * returns -1 while ready_ is false. The tests play the server by passing reply texts to OnReply,
 * then check the list lines, the path, the sent queries and the collected codes. Order matters: a
 * reply is filtered with the flags of the query sent before it.
 */
#include "prices/Pricequery.h"

#include "links/Pricetestkit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Sent {
    std::string text;
    uint8_t excludeOptions;
};

// A store with the market FUTX holding the trade class HSI (its options
// left out), and a query whose sender records what goes out.
class PriceQueryTest : public qm::test::PriceStoreTest {
  protected:
    // The base fixture is set up first, before its stores are filled. The instrument links HSI to
    // FUTX, which the market filter needs to get from a trade class to its market.
    void SetUp() override
    {
        PriceStoreTest::SetUp();
        TInstrument instrument{};
        qm::CopyCode(instrument.InstrumentCode, "HSI");
        qm::CopyCode(instrument.MarketCode, "FUTX");
        ASSERT_EQ(InstList->AddRecord(instrument), 0);
        TTradeClassData tradeClass{};
        qm::CopyCode(tradeClass.InstrumentCode, "HSI");
        tradeClass.Flags = kClassNoStaticOptions;
        ASSERT_EQ(TradeClassList->AddRecord(tradeClass), 0);
    }
    // The lambda uses members declared after query_; that works because it runs only when a query
    // is sent, after the whole fixture is built.
    TPriceQuery query_{[this](const std::string& text, uint8_t exclude) {
        if (!ready_)
            return -1;
        sent_.push_back({text, exclude});
        return 0;
    }};
    bool ready_ = true;
    std::vector<Sent> sent_;
};

TEST_F(PriceQueryTest, RepliesAreReadUpToTheirFirstFaultAndFiltered)
{
    struct Case {
        const char* text;
        int32_t returnCode;
        std::vector<std::string> lines;
    };
    // SEHK and MHI go because no trade class leads to them, and HSI shows its code for want of a
    // name. The options stay, as no query has set the flags yet. HSIH7 is lost because its closing
    // semicolon is missing.
    const Case cases[] = {
        {R"(MARKET="FUTX","Futures";"SEHK","Stocks";)", 0, {"Futures"}},
        {R"(INST="HSI","";"MHI","Mini";)", 0, {"HSI"}},
        {R"(TYPE="1","Future";"2","Option";"5","Option 5";)", 0, {"Future", "Option", "Option 5"}},
        {R"(PRODUCT="HSIZ6","Dec";"HSIH7","Mar")", 0, {"HSIZ6 - Dec"}},
        {R"(PRODUCT="HSIZ6","Dec";)", 3, {}},
        {R"(no key here)", 0, {}},
    };
    for (const Case& c : cases) {
        query_.OnReply(c.text, c.returnCode);
        EXPECT_EQ(query_.ListLines(), c.lines) << c.text;
    }

    // OTHER is a key without a filter, so the 50 records left of 60 come from the reading limit
    // alone.
    std::string many = "OTHER=";
    for (int i = 0; i < 60; ++i)
        many += "\"C" + std::to_string(i) + "\",\"N\";";
    query_.OnReply(many, 0);
    EXPECT_EQ(query_.Replies().size(), kQueryRepliesMax);

    // Without trade classes everything passes.
    TradeClassList->ClearList();
    query_.OnReply(R"(MARKET="FUTX","Futures";"SEHK","Stocks";)", 0);
    EXPECT_EQ(query_.Replies().size(), 2u);
}

TEST_F(PriceQueryTest, DrillingDownBackAndHome)
{
    EXPECT_EQ(query_.Home(), 0);
    query_.OnReply(R"(MARKET="FUTX","Futures";)", 0);
    EXPECT_EQ(query_.Pick(0), 0);
    query_.OnReply(R"(INST="HSI","Hang Seng";)", 0);
    EXPECT_EQ(query_.Pick(0), 0);
    ASSERT_EQ(sent_.size(), 3u);
    EXPECT_EQ(sent_[0].text, "");
    EXPECT_EQ(sent_[1].text, R"(MARKET="FUTX")");
    EXPECT_EQ(sent_[2].text, R"(MARKET="FUTX"&INST="HSI")");
    EXPECT_EQ(sent_[2].excludeOptions, kClassNoStaticOptions) << "from the instrument's trade class";
    EXPECT_EQ(query_.PathText(), "Futures >> Hang Seng");

    // Filtered with the flags that the HSI query has just set, unlike the same kind of reply in
    // the table above.
    query_.OnReply(R"(TYPE="1","Future";"2","Option";)", 0);
    EXPECT_EQ(query_.ListLines(), (std::vector<std::string>{"Future"})) << "options left out";

    // Not ready: nothing goes out, the path and the list stay.
    ready_ = false;
    // Pick adds an entry and Home empties the path before sending, so a path of two entries
    // afterwards shows that both were undone.
    EXPECT_EQ(query_.Pick(0), -1);
    EXPECT_EQ(query_.Home(), -1);
    EXPECT_EQ(query_.Path().size(), 2u);
    EXPECT_EQ(query_.Replies().size(), 1u);
    ready_ = true;

    EXPECT_EQ(query_.Back(), 0);
    EXPECT_EQ(sent_.back().text, R"(MARKET="FUTX")");
    // With INST gone from the path, no trade class supplies flags any more.
    EXPECT_EQ(sent_.back().excludeOptions, 0);
    EXPECT_EQ(query_.Back(), 0);
    EXPECT_EQ(query_.Back(), 0) << "back at the first level asks for the top level again";
    EXPECT_EQ(sent_.back().text, "");
    EXPECT_TRUE(query_.AtRoot());
}

TEST_F(PriceQueryTest, CodesTypedAndPickedReachTheOwner)
{
    query_.OnReply(R"(PRODUCT="HSIZ6","Dec";"HSIH7","Mar";)", 0);
    EXPECT_TRUE(query_.ProductLevel());
    EXPECT_EQ(query_.Pick(1), 0) << "a pick at the product level adds";
    query_.AddTyped("00005");
    // An empty text must add no code: the list taken below holds two entries.
    query_.AddTyped("");
    EXPECT_EQ(query_.Result(), TQueryResult::CodesAdded);
    std::vector<std::string> taken;
    query_.TakeCodes(taken);
    EXPECT_EQ(taken, (std::vector<std::string>{"HSIH7", "00005"}));
    EXPECT_EQ(query_.Result(), TQueryResult::Nothing);

    query_.AddTyped("X");
    // Closing discards the code typed just before, so the owner has to take codes before Exit.
    query_.Exit();
    EXPECT_EQ(query_.Result(), TQueryResult::Closed);
    EXPECT_TRUE(query_.ResultCodes().empty());
}

} // namespace
