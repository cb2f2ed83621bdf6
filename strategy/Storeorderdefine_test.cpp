/*
 * Tests the store through real settings keys and real price reference counts, reading the keys
 * back directly instead of relying on the store's own load. The fixture logs in one user and loads
 * once, which makes the empty list that user's; without that load every save would be skipped. The
 * tests then cover the stored form of each field, the skipping of bad records, the tie between
 * list and user, the numbering up to the capacity, and the balance of subscriptions.
 */
#include "strategy/Storeorderdefine.h"

#include "base/registry/Regtestdir.h"
#include "core/Regini.h"
#include "links/Pricereq.h"
#include "orders/Ordertestkit.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using qm::test::MakeProduct;

// Fields not set here stay zero, which is enough for a record that loads again: it has a number
// and a product.
TStoreOrder StoredOrder(int32_t number, const char* code = "HSIZ6")
{
    TStoreOrder rec{};
    rec.StoredOrderNo = number;
    qm::CopyCode(rec.Order.ProdCode, code);
    rec.Order.BuySell = 'B';
    rec.Order.Qty = 1;
    return rec;
}

std::vector<int32_t> StoredNumbers(TStoreOrderStore& store)
{
    std::vector<int32_t> numbers;
    for (int32_t i = 0; i < store.StoreOrderList()->Count(); ++i)
        numbers.push_back(store.StoreOrderList()->At(i)->StoredOrderNo);
    return numbers;
}

// A user's own settings and an empty store; products HSIZ6 and HK1.
class StoreOrderStore : public qm::test::OrderCheckTest {
  protected:
    // The user must be set before the load, since the load takes the current user as the list's
    // owner.
    void SetUp() override
    {
        OrderCheckTest::SetUp();
        SetRegRoot("quelmont");
        SetRegUser("alice@tradesrv");
        Add(MakeProduct("HSIZ6", 0, 1));
        AddStock("HK1");
        store_.StoreOrderInit();
        store_.LoadStoreOrders(); // the list is alice's from here on
    }
    void TearDown() override
    {
        // Gives back the store's subscriptions before the base fixture is taken down.
        store_.StoreOrderFree();
        OrderCheckTest::TearDown();
    }

    // Writes straight to the settings, so a test can store records that AddStoreOrder would
    // refuse. Only the number and the code are written; the other values are missing and read as
    // zero or empty.
    static void WriteOrderKey(TRegIniFile& ini, int32_t index, int32_t number, const char* code)
    {
        const std::string key = "StoreOrder\\" + std::to_string(index);
        ini.WriteInteger(key, "StoredOrderNo", number);
        ini.WriteString(key, "ProdCode", code);
    }

    qm::testing::TempSettingsDir settings_;
    TStoreOrderStore store_;
};

TEST_F(StoreOrderStore, SavesEveryFieldAsItsValueAndLoadsTheSameBytesBack)
{
    // Nearly every number differs from the others, so two fields exchanged in the tables would
    // show.
    TStoreOrder rec = StoredOrder(3, "HK1");
    TAccOrder& o = rec.Order;
    o.Price = 1005;
    o.StopPrice = -7;
    o.SpecTime = 1767225600;
    o.UpLevel = 990;
    o.UpPrice = 995;
    o.DownLevel = 11;
    o.DownPrice = 12;
    o.SchedTime = 1767230000;
    o.CondType = kCondOco;
    o.DecInPrice = 2;
    o.ValidType = 4;
    o.StopType = 0;
    o.OrderType = kOrderTypeLimit;
    std::memcpy(o.Ref, "VQOrder_A1234567", 16); // a full field, not terminated
    rec.PriceOffset = -2;
    rec.StopPriceOffset = 3;
    rec.Active = 1;
    rec.ShortCut = 'A';
    rec.PriceFollow = kFollowBid;
    rec.TickSize = 5;
    ASSERT_EQ(store_.AddStoreOrder(rec), kListOk);
    ASSERT_TRUE(store_.SaveStoreOrders());

    TRegIniPtr ini = OpenUserIni();
    EXPECT_EQ(ini->ReadInteger("StoreOrder", "OrderCount", -1), 1);
    // Listed in the order WriteRecord writes them, integers of the table first. Byte fields appear
    // as raw characters, so a zero such as StopType is an empty text, while PriceFollow is a plain
    // number, 2 for kFollowBid.
    const std::vector<std::pair<std::string, std::string>> expected{
        {"StoredOrderNo", "3"},     {"Price", "1005"},
        {"PriceOffset", "-2"},      {"StopPrice", "-7"},
        {"StopPriceOffset", "3"},   {"Qty", "1"},
        {"SpecTime", "1767225600"}, {"UpLevel", "990"},
        {"UpPrice", "995"},         {"DownLevel", "11"},
        {"DownPrice", "12"},        {"SchedTime", "1767230000"},
        {"ProdCode", "HK1"},        {"Ref", "VQOrder_A1234567"},
        {"BuySell", "B"},           {"CondType", "\x04"},
        {"OrderType", ""},          {"ValidType", "\x04"},
        {"StopType", ""},           {"Active", "1"},
        {"DecInPrice", "\x02"},     {"ShortCut", "A"},
        {"PriceFollow", "2"},       {"TickSize", "5"},
    };
    EXPECT_EQ(ini->ReadSectionValues("StoreOrder\\0"), expected);
    ASSERT_TRUE(CloseIni(std::move(ini)));

    // Without clearing, number 3 would still be taken, the load would add nothing, and the
    // comparison below would pass on the old record.
    store_.ClearStoreOrders();
    store_.LoadStoreOrders();
    ASSERT_EQ(store_.StoreOrderList()->Count(), 1);
    // Compares the whole record, so bytes that are not stored must be zero on both sides.
    EXPECT_EQ(std::memcmp(store_.StoreOrderList()->At(0), &rec, sizeof rec), 0);
}

TEST_F(StoreOrderStore, LoadAppendsEverySoundRecordAndSkipsOnlyTheBadOnes)
{
    {
        TRegIniPtr ini = OpenUserIni();
        ini->WriteInteger("StoreOrder", "OrderCount", 9); // more than the keys present
        // The three bad records lie between two sound ones, which shows that a bad one does not
        // end the loading.
        WriteOrderKey(*ini, 0, 7, "HSIZ6");
        WriteOrderKey(*ini, 1, 7, "HK1"); // number taken
        WriteOrderKey(*ini, 2, 0, "HK1"); // no number
        WriteOrderKey(*ini, 3, 9, "");    // no product
        WriteOrderKey(*ini, 4, 8, "HK1");
        ini->WriteString("StoreOrder\\4", "CondType", "\xfe"); // an unknown code stays as it is
        ASSERT_TRUE(CloseIni(std::move(ini)));
    }
    store_.LoadStoreOrders();
    EXPECT_EQ(StoredNumbers(store_), (std::vector<int32_t>{7, 8}));
    EXPECT_EQ(store_.StoreOrderList()->At(1)->Order.CondType, '\xfe');
    EXPECT_EQ(store_.StoreOrderList()->At(1)->Order.Price, 0) << "a missing value reads as 0";

    store_.LoadStoreOrders();
    EXPECT_EQ(StoredNumbers(store_), (std::vector<int32_t>{7, 8}))
        << "a second load finds every number present";

    ASSERT_TRUE(store_.SaveStoreOrders());
    // The first save wrote the keys 0 and 1. Deleting the first record moves order 8 from key 1 to
    // key 0, and key 1 has to disappear.
    store_.StoreOrderList()->Delete(0);
    ASSERT_TRUE(store_.SaveStoreOrders());
    TRegIniPtr ini = OpenUserIni();
    EXPECT_EQ(ini->ReadInteger("StoreOrder", "OrderCount", -1), 1);
    EXPECT_EQ(ini->GetKeyNames("StoreOrder"), (std::vector<std::string>{"0"}))
        << "the keys of a longer list do not survive a save";
    EXPECT_EQ(ini->ReadInteger("StoreOrder\\0", "StoredOrderNo", 0), 8);
}

TEST_F(StoreOrderStore, AListIsWrittenOnlyUnderTheUserItWasLoadedFor)
{
    EXPECT_EQ(store_.StoreOrderList()->Count(), 0) << "no section, nothing loaded";
    // The load in SetUp found no section but still made alice the owner, so even an empty list is
    // written, with a count of 0.
    ASSERT_TRUE(store_.SaveStoreOrders());
    EXPECT_EQ(OpenUserIni()->ReadInteger("StoreOrder", "OrderCount", -1), 0);
    EXPECT_TRUE(OpenUserIni()->GetKeyNames("StoreOrder").empty());

    ASSERT_EQ(store_.AddStoreOrder(StoredOrder(1)), kListOk);
    // The user changes without a load, so the list is still alice's. The save answers true because
    // skipping is not a failure.
    SetRegUser("bob@tradesrv");
    EXPECT_TRUE(store_.SaveStoreOrders());
    EXPECT_FALSE(OpenUserIni()->SectionExists("StoreOrder")) << "alice's orders never reach bob's settings";
    SetRegUser("");
    EXPECT_TRUE(store_.SaveStoreOrders());

    SetRegUser("alice@tradesrv");
    // Works only because alice is current again; with bob still set the list would be emptied
    // without being saved.
    store_.EndStoreOrderSession(); // logout: saved for alice, then emptied
    EXPECT_EQ(store_.StoreOrderList()->Count(), 0);
    EXPECT_EQ(OpenUserIni()->ReadInteger("StoreOrder", "OrderCount", -1), 1);
    // The owner is now empty. Were this save carried out, the count of 1 would become 0.
    ASSERT_TRUE(store_.SaveStoreOrders());
    EXPECT_EQ(OpenUserIni()->ReadInteger("StoreOrder", "OrderCount", -1), 1)
        << "an emptied list belongs to nobody and erases nothing";

    SetRegUser("bob@tradesrv");
    // Bob has no section, yet the load makes him the owner. Alice's load after it therefore clears
    // the list first and then reads her order 1 back.
    store_.LoadStoreOrders();
    EXPECT_EQ(store_.StoreOrderList()->Count(), 0);
    SetRegUser("alice@tradesrv");
    store_.LoadStoreOrders();
    EXPECT_EQ(StoredNumbers(store_), std::vector<int32_t>{1});
}

TEST_F(StoreOrderStore, NumbersFollowTheHighestAndTheListHoldsFiveHundred)
{
    EXPECT_EQ(store_.NewStoredOrderNo(), 1);
    for (int32_t number : {1, 2, 5})
        ASSERT_EQ(store_.AddStoreOrder(StoredOrder(number)), kListOk);
    EXPECT_EQ(store_.NewStoredOrderNo(), 6);
    // DeleteByKey takes the address of the key, so the number needs a variable.
    int32_t five = 5;
    ASSERT_EQ(store_.StoreOrderList()->DeleteByKey(&five), kListOk);
    EXPECT_EQ(store_.NewStoredOrderNo(), 3);
    EXPECT_EQ(store_.AddStoreOrder(StoredOrder(2)), kListDuplicate);

    // The list holds 1 and 2 here and is filled with 3 to 500. The next number, 501, is new, so
    // the refusal after the loop comes from the full list and not from a duplicate.
    while (store_.StoreOrderList()->Count() < kStoreOrderCapacity)
        ASSERT_EQ(store_.AddStoreOrder(StoredOrder(store_.NewStoredOrderNo())), kListOk);
    EXPECT_NE(store_.AddStoreOrder(StoredOrder(store_.NewStoredOrderNo())), kListOk);
    EXPECT_EQ(store_.StoreOrderList()->Count(), kStoreOrderCapacity);
}

TEST_F(StoreOrderStore, ReleasesExactlyTheSubscriptionsItTook)
{
    // Two orders of the same product, so the count for HSIZ6 must reach 2: subscriptions are taken
    // per order, not per product.
    ASSERT_EQ(store_.AddStoreOrder(StoredOrder(1, "HSIZ6")), kListOk);
    ASSERT_EQ(store_.AddStoreOrder(StoredOrder(2, "HSIZ6")), kListOk);
    EXPECT_EQ(PriceRefCount("HSIZ6"), 0) << "nothing is subscribed before the window shows";
    store_.SubscribeStoreOrders();
    EXPECT_EQ(PriceRefCount("HSIZ6"), 2);
    SubscribePrice("HK1", kPriceKindFull); // another window's
    // Added while the store is following, so it subscribes at once: one from the other window and
    // one from the store make 2.
    ASSERT_EQ(store_.AddStoreOrder(StoredOrder(3, "HK1")), kListOk);
    EXPECT_EQ(PriceRefCount("HK1"), 2);
    // Releases the three subscriptions held and takes three again, so the counts stay as they
    // were.
    store_.SubscribeStoreOrders(); // shown again
    EXPECT_EQ(PriceRefCount("HSIZ6"), 2);

    store_.ReleaseStoreOrders();
    EXPECT_EQ(PriceRefCount("HSIZ6"), 0);
    EXPECT_EQ(PriceRefCount("HK1"), 1) << "the other window keeps its prices";
    // A repeated release must leave the other window's subscription to HK1 alone.
    store_.ReleaseStoreOrders();
    EXPECT_EQ(PriceRefCount("HK1"), 1);

    store_.SubscribeStoreOrders();
    // Clearing releases by itself, with no ReleaseStoreOrders before it.
    store_.ClearStoreOrders();
    EXPECT_EQ(store_.StoreOrderList()->Count(), 0);
    EXPECT_EQ(PriceRefCount("HSIZ6"), 0);
    EXPECT_EQ(PriceRefCount("HK1"), 1);
}

} // namespace
