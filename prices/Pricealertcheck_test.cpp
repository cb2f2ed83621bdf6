// The setting dialog's checks, in their order, and what an accepted entry
// hands to the store.
#include "prices/Pricealertcheck.h"

#include "core/Langtext.h"
#include "core/Textids.h"
#include "links/Tcctestkit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Sets up a market and an account with one order for each answer the link check can give. 123 and
// 126 are inactive orders on HSIZ6, 124 has another status, and 125 is inactive but on another
// product.
class AlertEntryCheck : public qm::test::AccountTest {
  protected:
    void SetUp() override
    {
        AccountTest::SetUp();
        ASSERT_EQ(PriceAlertInit(), 0);
        TProduct& hsi = Add(qm::test::MakeProduct("HSIZ6", 0));
        // Last, bid and ask differ by one, so a case can tell which of the three figures a level
        // was compared with.
        hsi.TradePrice[0] = 20000;
        hsi.BidPrice[0] = 19999;
        hsi.AskPrice[0] = 20001;
        Add(qm::test::MakeProduct("NOTRADE", 2));
        Order(123, 2, "HSIZ6");
        Order(124, 1, "HSIZ6");
        Order(125, 2, "00005");
        Order(126, 2, "HSIZ6");
    }
    void TearDown() override
    {
        // The alert lists go before the base fixture takes its own state down, the reverse of
        // SetUp.
        PriceAlertFree();
        AccountTest::TearDown();
    }
    static void Order(int32_t orderNo, uint8_t status, const char* code)
    {
        TAccOrder order = qm::test::MakeOrder(code, 'B', 1, 19000, orderNo);
        order.Status = status;
        ASSERT_EQ(ClientAcc.AccOrderList->AddRecord(order), 0);
    }
};

TEST_F(AlertEntryCheck, EachEntryMeetsTheFirstCheckItFails)
{
    struct Case {
        const char* name;
        TAlertEntry entry;
        std::string refusal;
    };
    const auto text = [](TextId id) { return std::string(GetLangText(id)); };
    // The accepted entry from which the other cases start. Each changes just the fields it is
    // about, so a refusal comes from that change and not from an earlier test in the chain.
    const TAlertEntry ok{"HSIZ6", kAlertSideLast, "20100", "", kAlertActionPopup};
    const auto with = [&](auto change) {
        TAlertEntry entry = ok;
        change(entry);
        return entry;
    };
    const Case cases[] = {
        {"accepted", ok, ""},
        {"unknown product", with([](TAlertEntry& e) { e.code = "NONE"; }), text(txt::InvalidAlertProductId)},
        {"no figure", with([](TAlertEntry& e) { e.side = -1; }), text(txt::InvalidPriceSelection)},
        {"upper level no price", with([](TAlertEntry& e) { e.upText = "20x"; }),
         text(txt::InvalidAboveLevel)},
        {"upper level at the market", with([](TAlertEntry& e) { e.upText = "20000"; }),
         text(txt::UpLevelTooLow)},
        {"upper level one tick above", with([](TAlertEntry& e) { e.upText = "20001"; }), ""},
        {"lower level no price", with([](TAlertEntry& e) { e.downText = "1.5"; }),
         text(txt::InvalidBelowLevel)},
        {"lower level at the bid", with([](TAlertEntry& e) {
             // The level 19999 lies below the last trade of 20000 and equals the bid. It is
             // refused only because the chosen side makes the bid the figure to compare with.
             e.side = kAlertSideBid;
             e.upText = "";
             e.downText = "19999";
         }),
         text(txt::DownLevelTooHigh)},
        {"lower level above a product without trades", with([](TAlertEntry& e) {
             e.code = "NOTRADE";
             e.upText = "";
             e.downText = "1.00";
         }),
         text(txt::DownLevelTooHigh)},
        {"no level at all", with([](TAlertEntry& e) { e.upText = ""; }), text(txt::InvalidAboveLevel)},
        {"no action", with([](TAlertEntry& e) { e.action = -1; }), text(txt::InvalidAlertAction)},
        {"the same order twice", with([](TAlertEntry& e) {
             // Order 123 would pass by itself, so the refusal can come only from its second place.
             e.action = kAlertActionActivate;
             e.linkOrders[0] = e.linkOrders[1] = 123;
         }),
         "The Same Order No. Error"},
        {"an order that is not there", with([](TAlertEntry& e) {
             // The first order is good and the second is missing, which shows that the check goes
             // on past place 0.
             e.action = kAlertActionActivate;
             e.linkOrders[0] = 123;
             e.linkOrders[1] = 999;
         }),
         text(txt::AlertOrderNotExist)},
        {"an order of another product", with([](TAlertEntry& e) {
             // Order 125 has the inactive status, so the product code alone causes this refusal.
             e.action = kAlertActionPopupAndActivate;
             e.linkOrders[0] = 125;
         }),
         text(txt::NotThisProductsOrder)},
        {"a working order", with([](TAlertEntry& e) {
             // Order 124 is on the right product, so its status alone causes this refusal.
             e.action = kAlertActionActivate;
             e.linkOrders[0] = 124;
         }),
         text(txt::MustBeInactiveOrder)},
        {"no order", with([](TAlertEntry& e) { e.action = kAlertActionActivate; }),
         text(txt::PleaseInputOrderNo)},
        {"two inactive orders of the product", with([](TAlertEntry& e) {
             e.action = kAlertActionActivate;
             e.linkOrders[0] = 123;
             e.linkOrders[1] = 126;
         }),
         ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CheckAlertEntry(c.entry), c.refusal) << c.name;

    // Freeing the lists has to come after the table, whose link cases need the orders. From here
    // even order 123, accepted above, is answered with the login text.
    ClientAcc.FreeLists();
    EXPECT_EQ(CheckAlertEntry(with([](TAlertEntry& e) {
                  e.action = kAlertActionActivate;
                  e.linkOrders[0] = 123;
              })),
              text(txt::AccountNotLoggedIn));
}

TEST_F(AlertEntryCheck, AnAcceptedEntryBecomesAnAlertAndARefusedOneNothing)
{
    // The lower level 19000 lies below the ask of 20001, and both linked orders are inactive
    // orders of the product, so every check passes.
    TAlertEntry entry{
        "HSIZ6", kAlertSideAsk, "", "19000", kAlertActionPopupAndActivate, {123, 126, -1, -1, -1}};
    ASSERT_EQ(SubmitAlertEntry(-1, entry, 1), 0);
    ASSERT_EQ(PriceAlertList()->Count(), 1);
    // The record is copied, so its number is still at hand for the second call whatever happens to
    // the list.
    const TPriceAlertData alert = *PriceAlertList()->At(0);
    EXPECT_EQ(alert.DownLevel, 19000);
    EXPECT_EQ(alert.UpLevel, 0);
    EXPECT_EQ(alert.LinkOrder[1], 126);
    EXPECT_EQ(alert.Running, 1);

    // This level equals the ask and is refused. The replacement must leave the stored alert with
    // its former level of 19000.
    entry.downText = "20001";
    EXPECT_EQ(SubmitAlertEntry(alert.No, entry, 0), -1);
    EXPECT_EQ(PriceAlertList()->At(0)->DownLevel, 19000);
    // Order 124 is left out for its status and 125 for its product.
    EXPECT_EQ(InactiveOrdersOf("HSIZ6"), (std::vector<int32_t>{123, 126}));
}

} // namespace
