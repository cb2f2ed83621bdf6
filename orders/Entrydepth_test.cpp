// The entry depth panel without a form: what it shows of a product, what a
// picked cell hands back (or the quote request sent instead), the price that
// follows the selection under auto price, and its single subscription.
#include "orders/Entrydepth.h"

#include "core/Options.h"
#include "links/Pricereq.h"
#include "links/Tcctestkit.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

namespace {

using qm::test::Key;
using qm::test::MakeProduct;

// The frame id expected among the sent frames when the model asks for a quote.
constexpr uint16_t kQuoteRequest = 3163;

// Gives each test a model whose picks are recorded as texts in picks_, while the base fixture
// collects the sent frames. Follow stores a product and fills its bids; the tests then change the
// returned record in place, which the model sees because it reads the store on each call. model_
// is a member, so its destructor, with the last release, runs after TearDown.
class EntryDepth : public qm::test::AccountTest {
  protected:
    void SetUp() override
    {
        AccountTest::SetUp();
        qm::testing::ResetOptions();
        // Display stays empty for a trade class that is not enabled, so the class of the followed
        // products is added here.
        TradeClassList->AddKey(Key("HHI"));
        // A pick becomes "code price quantity side", for example "HHIG7 9980 60 B", so one string
        // comparison checks all four arguments.
        model_.OnPickPrice = [this](const std::string& code, int32_t price, int32_t qty, char side) {
            picks_.push_back(code + " " + std::to_string(price) + " " + std::to_string(qty) + " " + side);
        };
    }
    void TearDown() override
    {
        qm::testing::ResetOptions();
        AccountTest::TearDown();
    }

    // The panel follows a future of 3 decimals, whose book then gets four
    // bids from 10.000 down by 0.010 with 10, 20, ... lots and no asks.
    TProduct& Follow(const char* code, uint8_t type = 1)
    {
        TProduct p = MakeProduct(code, 3);
        qm::CopyCode(p.InstrumentCode, "HHI");
        p.ProductType = type;
        TProduct& followed = Add(p);
        // Subscribing clears the book, so the bids are written afterwards; filled earlier, they
        // would be lost.
        model_.SetProduct(code);
        for (int i = 0; i < 4; ++i) {
            // Gives 10000, 9990, 9980 and 9970 with 10, 20, 30 and 40 lots. Level 5 stays empty
            // for the tests that need a gap below a priced side.
            followed.BidPrice[i] = 10000 - 10 * i;
            followed.BidQty[i] = 10 * (i + 1);
        }
        return followed;
    }
    // Empties the list as it reads it, so a later call reports only the frames sent since.
    std::vector<uint16_t> SentIds()
    {
        std::vector<uint16_t> ids;
        for (const auto& frame : tcc_.sent)
            ids.push_back(frame.id);
        tcc_.sent.clear();
        return ids;
    }

    TEntryDepthModel model_;
    std::vector<std::string> picks_;
};

TEST_F(EntryDepth, ShowsLevelsTradesAndDayFigures)
{
    TProduct& p = Follow("HHIF7");
    p.AskPrice[0] = 10010;
    p.AskQty[0] = 5;
    p.TradePrice[0] = 10500;
    p.TradeQty[0] = 3;
    p.TradePrice[1] = 10490;
    p.PrevClose = 10000;
    p.OpenPrice = 10100;
    p.Volume = 1234;
    const TEntryDepthDisplay shown = model_.Display();
    EXPECT_EQ(shown.cells[0], (std::array<std::string, 6>{"10", "10.000", "10.010", "5", "10.500", "3"}));
    // Level 4 has a bid but no ask or trade: zero prices and quantities show as empty texts, not
    // as "0".
    EXPECT_EQ(shown.cells[3], (std::array<std::string, 6>{"40", "9.970", "", "", "", ""}));
    EXPECT_EQ(shown.cells[4], (std::array<std::string, 6>{}));
    EXPECT_EQ(shown.figures[kFigOpen], "10.100");
    EXPECT_EQ(shown.figures[kFigClose], "10.000");
    EXPECT_EQ(shown.figures[kFigHigh], "");
    EXPECT_EQ(shown.figures[kFigVolume], "1234");
    // The difference of 500 shows as 0.500 at 3 decimals, and 10500 / 10000 - 1 is 5%.
    EXPECT_EQ(shown.figures[kFigChange], "0.500(5.00%)");

    p.TradePrice[0] = 0;
    EXPECT_EQ(model_.Display().figures[kFigChange], "") << "no trade yet";
}

// The bid is set to zero but keeps the 10 lots from Follow, and the ask is negative with 2 lots.
// Both must show, where an outright future would leave a zero price empty.
TEST_F(EntryDepth, SpreadPricesShowWheneverTheLevelHasAQuantity)
{
    TProduct& p = Follow("HHISP", kProdSpread);
    p.BidPrice[0] = 0;
    p.AskPrice[0] = -5;
    p.AskQty[0] = 2;
    const std::array<std::string, 6> row = model_.Display().cells[0];
    EXPECT_EQ(row[kDepthColBid], "0.000");
    EXPECT_EQ(row[kDepthColAsk], "-0.005");
}

TEST_F(EntryDepth, NothingShowsWithoutAnEnabledProduct)
{
    TProduct p = MakeProduct("XYZ1", 3);
    qm::CopyCode(p.InstrumentCode, "XYZ");
    p.ProductType = 1;
    TProduct& disabled = Add(p);
    // Three separate reasons for an empty panel: no code, a code not in the store, and a stored
    // product whose class is not enabled.
    for (const char* code : {"", "NONE", "XYZ1"}) {
        model_.SetProduct(code);
        // Written after SetProduct so that the disabled product has something to show; otherwise
        // the check would pass on an empty book.
        disabled.BidPrice[0] = 100; // a subscription clears the book
        const TEntryDepthDisplay shown = model_.Display();
        EXPECT_EQ(shown.cells[0], (std::array<std::string, 6>{})) << code;
        EXPECT_EQ(shown.figures, (std::array<std::string, kFigCount>{})) << code;
    }
}

TEST_F(EntryDepth, PickedCellHandsItsPriceAndTheQuantityDownToItsLevel)
{
    Follow("HHIG7");
    struct Case {
        int32_t col, row;
        bool snap;
        const char* pick; // "" for none
    };
    // Row 3 adds 10, 20 and 30 lots to 60, but only from the quantity column with snapping on.
    // Rows 0 and 6 lie outside the levels, and row 5 has no bid price.
    const Case cases[] = {
        {kDepthColBidQty, 3, true, "HHIG7 9980 60 B"},
        {kDepthColBidQty, 3, false, "HHIG7 9980 0 B"},
        {kDepthColBid, 2, true, "HHIG7 9990 0 B"},
        {kDepthColLast, 1, true, ""},
        {kDepthColLastQty, 1, true, ""},
        {kDepthColBid, 0, true, ""},
        {kDepthColBid, 6, true, ""},
        {kDepthColBid, 5, true, ""},
    };
    for (const Case& c : cases) {
        picks_.clear();
        OrderRequest.SnapQtyByMax = c.snap;
        model_.PickCell(c.col, c.row);
        EXPECT_EQ(picks_, c.pick[0] ? std::vector<std::string>{c.pick} : std::vector<std::string>{})
            << c.col << "," << c.row;
    }
    // Row 5 must not ask for a quote either, because the best bid is priced.
    EXPECT_TRUE(SentIds().empty());
}

TEST_F(EntryDepth, PickOnAnEmptySideAsksForAQuoteInstead)
{
    Follow("HHIH7");
    // No asks were filled in, so the best ask price is zero and the whole side counts as empty.
    model_.PickCell(kDepthColAskQty, 1);
    EXPECT_TRUE(picks_.empty());
    EXPECT_EQ(SentIds(), (std::vector<uint16_t>{kQuoteRequest}));

    // A spread asks for a quote when the picked level has no quantity, and
    // picks a zero price when it has one.
    TProduct& spread = Follow("HHISQ", kProdSpread);
    spread.BidPrice[0] = 0;
    // Level 5 has no quantity, which is enough for a request on a spread although the levels above
    // have lots.
    model_.PickCell(kDepthColBid, 5);
    EXPECT_EQ(SentIds(), (std::vector<uint16_t>{kQuoteRequest}));
    model_.PickCell(kDepthColBid, 1);
    EXPECT_EQ(picks_, std::vector<std::string>{"HHISQ 0 0 B"});
}

TEST_F(EntryDepth, AutoPriceHandsTheSelectedBidOrAskPrice)
{
    TProduct& p = Follow("HHIJ7");
    // INT32_MAX stands as the auction mark here: a non-zero price that must still not be handed
    // over.
    p.AskPrice[0] = INT32_MAX;
    model_.HandPrice(kDepthColBid, 2);
    EXPECT_TRUE(picks_.empty()) << "auto price off";
    model_.SetAutoPrice(true);
    for (int32_t col : {kDepthColBidQty, kDepthColAsk, kDepthColLast})
        model_.HandPrice(col, 1);
    model_.HandPrice(kDepthColBid, 5);
    EXPECT_TRUE(picks_.empty()) << "quantity and last cells, an auction mark and an empty level";
    model_.HandPrice(kDepthColBid, 2);
    EXPECT_EQ(picks_, std::vector<std::string>{"HHIJ7 9990 0 B"});
    // The selection shows on ask level 5 although it has no price; only column, row and auto price
    // count.
    EXPECT_TRUE(model_.ShowsSelection(kDepthColAsk, 5));
    EXPECT_FALSE(model_.ShowsSelection(kDepthColAskQty, 1));
}

TEST_F(EntryDepth, HoldsOneSubscriptionOfTheLastProduct)
{
    {
        // A model of its own in an inner scope, so that its destructor runs before the last count
        // is read.
        TEntryDepthModel model;
        model.SetProduct("HHIK7");
        model.SetProduct("HHIM7");
        EXPECT_EQ(PriceRefCount(Key("HHIK7")), 0);
        EXPECT_EQ(PriceRefCount(Key("HHIM7")), 1);
    }
    EXPECT_EQ(PriceRefCount(Key("HHIM7")), 0) << "released with the panel";
}

} // namespace
