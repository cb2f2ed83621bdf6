/*
 * Checks the store's list sizes, lookups, rights, price clearing, name texts, deferred queues and
 * trade-class requests. Tests on the PriceStore fixture find the lists already made; those written
 * with plain TEST use functions that need no list. Several tests run a case table, where one row
 * is one input with its expected answer. The DeferredQueues fixture remakes the store under a fake
 * clock, moves time by hand and records what the broadcasts say. The trade-class test reads the
 * requests that were sent from link_.
 */
#include "links/Pricedata.h"

#include "base/seam/Installation.h"
#include "core/Clock.h"
#include "core/Options.h"
#include "core/Rights.h"
#include "links/Clientacc.h"
#include "links/Pricetestkit.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace {

using qm::test::Key;
using qm::test::MakeProduct;
using qm::test::PriceStoreTest;

class PriceStore : public PriceStoreTest {};

TEST_F(PriceStore, ListsHaveTheirCapacitiesAndGrowth)
{
    struct Case {
        const char* name;
        const TBaseList* list;
        int32_t capacity;
        int32_t growStep; // 0: not growable
    };
    const Case cases[] = {
        {"markets", MarketList.get(), 100, 0},
        {"instruments", InstList.get(), 1000, 0},
        {"prices", PriceList.get(), 10000, 5000},
        {"options", OptionList.get(), 10000, 5000},
        {"linked codes", LinkedCodeList.get(), 10000, 0},
        {"price requests", PriceReqList.get(), 10000, 5000},
        {"trade classes", TradeClassList.get(), 1000, 0},
        {"tick tables", TickSizeTableList.get(), 10, 0},
        {"catalogue groups", CataGroupDataList.get(), 100, 0},
        {"catalogue", CataLogDataList.get(), 1000, 0},
        {"categories", CatagoryDataList.get(), 10000, 5000},
    };
    for (const Case& c : cases) {
        ASSERT_NE(c.list, nullptr) << c.name;
        EXPECT_EQ(c.list->Capacity(), c.capacity) << c.name;
        EXPECT_EQ(c.list->IsGrowable(), c.growStep != 0) << c.name;
        if (c.growStep != 0) {
            EXPECT_EQ(c.list->GrowStep(), c.growStep) << c.name;
        }
    }
    EXPECT_EQ(TickSizeTableList->Count(), 3); // the Hong Kong tables
}

TEST_F(PriceStore, AFullMarketListRefusesTheNextMarket)
{
    // The codes differ, M0 to M99, since a duplicate key would not fill a new place. The market
    // list has no growth step, so the 101st key is refused instead of making room.
    for (int i = 0; i < 100; ++i) {
        const std::string code = "M" + std::to_string(i);
        ASSERT_NE(MarketList->AddKey(Key(code.c_str())), nullptr);
    }
    EXPECT_EQ(MarketList->AddKey(Key("ONEMORE")), nullptr);
    EXPECT_EQ(MarketList->LastError(), kListFull);
}

TEST_F(PriceStore, ProductsKeepArrivalOrderAndAreFoundWithoutCase)
{
    Add(MakeProduct("0700.HK"));
    Add(MakeProduct("0005.HK"));
    // "0005.HK" sorts before "0700.HK" yet comes second: the key order lives in an index, and At
    // follows arrival.
    EXPECT_STREQ(PriceList->At(0)->ProductCode, "0700.HK");
    ASSERT_NE(FindProduct("0005.hk"), nullptr);
    EXPECT_STREQ(FindProduct("0005.hk")->ProductCode, "0005.HK");
    EXPECT_EQ(PriceList->AddRecord(MakeProduct("0700.hk")), kListDuplicate);
    // A full 16-character code has no terminator and is still found.
    Add(MakeProduct("ABCDEFGHIJKLMNOP"));
    EXPECT_NE(FindProduct("abcdefghijklmnopQRS"), nullptr);
}

TEST_F(PriceStore, ThePriceListGrowsPastItsFirstCapacity)
{
    // The bound is inclusive, so 10001 records go in; the last one passes the first capacity of
    // 10000 and adds one step of 5000. The first and last codes are then looked up to show that
    // the index survived the growth.
    for (int i = 0; i <= 10000; ++i) {
        char code[17];
        std::snprintf(code, sizeof code, "P%05d", i);
        ASSERT_EQ(PriceList->AddRecord(MakeProduct(code)), 0) << i;
    }
    EXPECT_EQ(PriceList->Capacity(), 15000);
    EXPECT_NE(FindProduct("P10000"), nullptr);
    EXPECT_NE(FindProduct("P00000"), nullptr);
}

TEST_F(PriceStore, LookupsAnswerTheirDefaults)
{
    TProduct p = MakeProduct("HSIZ6", 0, 0);
    p.LotSize = 0;
    p.ProductType = kProdFuture;
    Add(p);
    EXPECT_EQ(GetLotSize("HSIZ6"), 1);
    EXPECT_EQ(GetLotSize("NONE"), 1);
    // A known product with a tick of 0 answers 1, an unknown one 0.
    EXPECT_EQ(GetProductTickByCode("HSIZ6"), 1);
    EXPECT_EQ(GetProductTickByCode("NONE"), 0);
    EXPECT_EQ(GetProductType("hsiz6"), kProdFuture);
    EXPECT_EQ(GetProductDecimals("NONE"), 0);
    EXPECT_EQ(GetTradeClassMultiplierByCode("NONE"), 0.0);

    // From here the lists are null, so the lookups must answer without them; the product added
    // above is gone.
    FreePriceData();
    EXPECT_EQ(FindProduct("HSIZ6"), nullptr);
    EXPECT_EQ(GetLotSize("HSIZ6"), 1);
    EXPECT_EQ(GetProductType("HSIZ6"), 0);
    EXPECT_FALSE(IsProductEnabled("HSIZ6"));
    EXPECT_EQ(ClearProductPrices("HSIZ6"), kListNoBuffer);
}

TEST(ProductShortName, TakesTheTextAfterTheFirstSlashUnlessTheModeKeepsTheName)
{
    struct Case {
        const char* name;
        uint8_t mode;
        const char* shortName;
    };
    const Case cases[] = {
        {"HSI/HSI Dec 26", 0, "HSI Dec 26"},
        {"A/B/C", 1, "B/C"},
        {"HSI/HSI Dec 26", kModeWholeName, "HSI/HSI Dec 26"},
        {"HSI/HSI Dec 26", kModeAbsent, "HSI/HSI Dec 26"},
        {"TENCENT", 0, "TENCENT"},
        {"ENDS WITH/", 0, ""},
    };
    for (const Case& c : cases) {
        TProduct p = MakeProduct("X", 0, 1, c.name);
        p.Mode614 = c.mode;
        DeriveShortName(p);
        // One byte more than the 40 that are copied, so that the text is terminated even when the
        // short name fills its field.
        char name[41] = {};
        GetProductShortName(name, p);
        EXPECT_STREQ(name, c.shortName) << c.name << " mode " << int(c.mode);
    }
    // A full 40-character name has no terminator; the short name copies 40.
    TProduct p = MakeProduct("X");
    std::memset(p.ProductName, 'N', sizeof p.ProductName);
    DeriveShortName(p);
    // The length is given because ShortName has no terminator here; reading it as a C string would
    // run on into InstrumentCode.
    EXPECT_EQ(std::string(p.ShortName, 40), std::string(40, 'N'));
}

TEST_F(PriceStore, TradeClassSwitchFollowsTheRights)
{
    TTradeClassData* hkClass = TradeClassList->AddKey(Key("HKSTK"));
    ASSERT_NE(hkClass, nullptr);
    struct Case {
        const char* instrument;
        uint8_t type;
        std::optional<Right> right;
        bool enabled;
    };
    // Some rows give the wrong right on purpose: a warrant is not opened by the option right, nor
    // an option by the securities right. A future needs neither, and an unknown class stays shut
    // even for a future.
    const Case cases[] = {
        {"HKSTK", kProdStock, std::nullopt, false},
        {"HKSTK", kProdStock, Right::SecuritiesPrices, true},
        {"HKSTK", kProdWarrant, Right::OptionPrices, false},
        {"HKSTK", kProdOption, Right::SecuritiesPrices, false},
        {"HKSTK", kProdOption5, Right::OptionPrices, true},
        {"HKSTK", kProdFuture, std::nullopt, true},
        {"hkstk", kProdFuture, std::nullopt, true},
        {"OTHER", kProdFuture, Right::SecuritiesPrices, false},
    };
    for (const Case& c : cases) {
        UserRights.Clear();
        if (c.right)
            SetRight(*c.right, true);
        EXPECT_EQ(IsTradeClassEnabled(c.instrument, c.type), c.enabled)
            << c.instrument << " type " << int(c.type) << " right "
            << (c.right ? static_cast<int>(*c.right) : -1);
    }
}

TEST_F(PriceStore, TradeClassMultiplierNeedsItsValidBit)
{
    TTradeClassData* tradeClass = TradeClassList->AddKey(Key("HHI"));
    tradeClass->Multiplier = 50.0;
    TProduct p = MakeProduct("HHIZ6");
    qm::CopyCode(p.InstrumentCode, "HHI");
    Add(p);
    // The multiplier is already 50.0, but with the bit unset it must read as 0.0. The tradeClass
    // pointer stays good because the product went into another list.
    EXPECT_EQ(GetTradeClassMultiplierByCode("HHIZ6"), 0.0);
    tradeClass->Flags = kClassMultiplierValid;
    EXPECT_EQ(GetTradeClassMultiplierByCode("HHIZ6"), 50.0);
}

TEST(ProductTypes, Predicates)
{
    struct Case {
        uint8_t type;
        bool option, spread, derivative, securities;
    };
    // Type 0 and the number 12, which the enum leaves out, belong to no group. As 12 sits between
    // the spread types 11 and 13, its row would catch a spread test written as a range.
    const Case cases[] = {
        {kProdUnderlying, false, false, false, false}, {kProdFuture, false, false, true, false},
        {kProdOption, true, false, true, false},       {kProdSpread, false, true, true, false},
        {kProdStock, false, false, false, true},       {kProdOption5, true, false, true, false},
        {kProdWarrant, false, false, false, true},     {kProdSpot, false, false, false, true},
        {kProdOptCombo, false, true, true, false},     {12, false, false, false, false},
        {kProdTmc, false, true, true, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsOptionType(c.type), c.option) << int(c.type);
        EXPECT_EQ(IsSpreadType(c.type), c.spread) << int(c.type);
        EXPECT_EQ(IsDerivativeType(c.type), c.derivative) << int(c.type);
        EXPECT_EQ(IsSecuritiesType(c.type), c.securities) << int(c.type);
    }
    for (int session = 0; session <= 9; ++session)
        EXPECT_EQ(IsAuctionSession(session), session == 1 || session == 2 || session == 3 || session == 7);
}

TEST_F(PriceStore, ClearProductPricesKeepsTheStaticData)
{
    TProduct p = MakeProduct("0700.HK", 3, 200, "TENCENT");
    // Some fields are picked at the edges of the cleared range: BidPrice[0] is its start,
    // OpenInterest the last field before TickSize, and TickSize the first that must stay. In the
    // option record Number173[4] and Expiry mark the same border.
    p.BidPrice[0] = 400000, p.AskQty[19] = 5, p.TradePrice[0] = 400200, p.Volume = 99, p.Turnover = 7;
    p.OpenInterest = 3, p.SessionCode = 5, p.UpperBandPrice = 1, p.UpdateSeq = 42;
    Add(p);
    TOptionData* option = OptionList->AddKey(Key("0700.HK"));
    option->UlBid = 1, option->Number173[4] = 9, option->Expiry = 20261231, option->HoldsUnderlying = 1;
    option->Changed[kOptTheoDirty] = 1;
    // Adding the product may have marked it; with the marks cleared, the one IsUpdated finds below
    // can only come from ClearProductPrices.
    PriceList->ClearUpdated();

    EXPECT_EQ(ClearProductPrices("0700.hk"), 0);
    const TProduct* cleared = FindProduct("0700.HK");
    EXPECT_EQ(cleared->BidPrice[0], 0);
    EXPECT_EQ(cleared->AskQty[19], 0);
    EXPECT_EQ(cleared->TradePrice[0], 0);
    EXPECT_EQ(cleared->Volume, 0);
    EXPECT_EQ(cleared->OpenInterest, 0);
    EXPECT_EQ(cleared->SessionCode, 0);
    EXPECT_EQ(cleared->TickSize, 200);
    EXPECT_EQ(cleared->UpperBandPrice, 1);
    EXPECT_STREQ(cleared->ProductName, "TENCENT");
    EXPECT_TRUE(PriceList->IsUpdated(0));
    EXPECT_EQ(option->UlBid, 0);
    EXPECT_EQ(option->Number173[4], 0);
    EXPECT_EQ(option->Expiry, 20261231);
    EXPECT_EQ(option->Changed[kOptTheoDirty], 0);
    EXPECT_EQ(option->HoldsUnderlying, 0);
    EXPECT_LT(ClearProductPrices("NONE"), 0);
}

TEST_F(PriceStore, ProductCodeAndNameTexts)
{
    Add(MakeProduct("0700.HK", 3, 1, "TENCENT"));
    Add(MakeProduct("NONAME"));
    std::string text = "Buy ";
    EXPECT_EQ(AppendProductCodeAndName(text, "0700.HK"), 0);
    EXPECT_EQ(text, "Buy 0700.HK(TENCENT)");
    EXPECT_EQ(AppendProductCodeAndName(text, "NONAME"), -1);
    text.clear();
    EXPECT_EQ(AppendProductNameAndCode(text, "0700.HK"), 0);
    // The bare code is appended although the call reports -1, so it stands in the text compared
    // below.
    EXPECT_EQ(AppendProductNameAndCode(text, "9999.HK"), -1);
    EXPECT_EQ(text, "TENCENT(0700.HK)9999.HK");
}

// The first deferred queue is walked on a 0.3 s timer: a product leaves it
// once its name is known, after the order names are filled.
class DeferredQueues : public PriceStoreTest {
  protected:
    void SetUp() override
    {
        PriceStoreTest::SetUp();
        FreePriceData(); // remade under the fake clock, so the timers use it
        InitPriceData();
        ASSERT_EQ(ClientAcc.CreateLists(1, 1, 4), 0);
        listeners_.Connect(PriceDataHooks().broadcastProductLoaded,
                           [this](const std::string& code) { loaded_.push_back(code); });
        listeners_.Connect(PriceDataHooks().broadcastAETradeProductLoaded,
                           [this](const std::string& code) { aeLoaded_.push_back(code); });
    }
    void TearDown() override
    {
        ClientAcc.FreeLists();
        PriceStoreTest::TearDown();
    }
    // A step of 300 ms is one full queue interval, so a call makes the timers due once.
    void Tick()
    {
        clock_.AdvanceMilliseconds(300);
        PollPriceDataRefresh();
    }

    // The order matters: the clock is made before the scope that refers to it, and listeners_,
    // declared last, is destroyed before the vectors its callbacks write to.
    qm::FakeClock clock_;
    qm::ScopedClock scoped_{clock_};
    std::vector<std::string> loaded_;
    std::vector<std::string> aeLoaded_;
    qm::Installation listeners_;
};

TEST_F(DeferredQueues, AnOrdersProductLeavesTheQueueOnTheFirstTickAfterItsNameArrives)
{
    TAccOrder order{};
    order.OrderNo = 1;
    qm::CopyCode(order.ProdCode, "HSIZ6");
    ASSERT_EQ(ClientAcc.AccOrderList->AddRecord(order), 0);
    // The sum holds -1 for the one order whose product is unknown, and the miss puts its code in
    // the queue.
    EXPECT_EQ(FillOrderProductNames(true, ""), -1);
    EXPECT_EQ(DeferredProducts(), std::vector<std::string>{"HSIZ6"});

    TProduct& arrived = Add(MakeProduct("HSIZ6")); // static data without a name yet
    Tick();
    EXPECT_EQ(DeferredProducts().size(), 1u);
    // The reference from Add points into the list, so this names the stored product; no insert has
    // come between to make it stale.
    std::memcpy(arrived.ProductName, "HSI Dec 26", 10);
    DeriveShortName(arrived);
    // Only 100 ms have passed since the last walk, so the named product stays queued although it
    // could now be settled.
    clock_.AdvanceMilliseconds(100);
    PollPriceDataRefresh(); // the timer is not due yet
    EXPECT_EQ(DeferredProducts().size(), 1u);
    Tick();
    EXPECT_TRUE(DeferredProducts().empty());
    EXPECT_EQ(loaded_, std::vector<std::string>{"HSIZ6"});
    EXPECT_STREQ(ClientAcc.AccOrderList->At(0)->ProdName, "HSI Dec 26");
}

TEST_F(DeferredQueues, ATradesProductLeavesTheSecondQueueOnceItsClassIsKnown)
{
    TProduct p = MakeProduct("HHIZ6", 0, 1, "HHI Dec 26");
    qm::CopyCode(p.InstrumentCode, "HHI");
    Add(p);
    DeferTradeProduct("HHIZ6");
    DeferTradeProduct("HHIZ6");
    Tick();
    // The product has its name, but its class HHI is not in TradeClassList, which is what holds it
    // in this queue.
    EXPECT_EQ(DeferredProducts2(), std::vector<std::string>{"HHIZ6"});
    TradeClassList->AddKey(Key("HHI"));
    Tick();
    EXPECT_TRUE(DeferredProducts2().empty());
    EXPECT_EQ(aeLoaded_, std::vector<std::string>{"HHIZ6"});
}

TEST_F(PriceStore, TradeClassListIsRequestedOnceAndFlushedWhenPricesAreReady)
{
    TradeClassList->AddKey(Key("HSI"));
    std::vector<std::string> told;
    MachineOptions.NewPriceTree = false; // the fixture puts the machine's options back
    qm::Installation listeners;
    listeners.Connect(PriceDataHooks().broadcastTradeClassLoaded,
                      [&](const std::string& c) { told.push_back(c); });

    EXPECT_TRUE(RequestTradeClassProducts("UNKNOWN"));
    EXPECT_FALSE(RequestTradeClassProducts("HSI"));
    EXPECT_FALSE(RequestTradeClassProducts("HSI")); // requested: not sent again
    // Two calls for HSI and one for an unknown class sent a single request.
    EXPECT_EQ(link_.Take(), std::vector<std::string>{"4123 HSI"});

    RecomputeAllOptionUnderlyings(); // "NewPriceTree" off: no flush
    EXPECT_TRUE(told.empty());
    MachineOptions.NewPriceTree = true;
    RecomputeAllOptionUnderlyings();
    EXPECT_EQ(told, std::vector<std::string>{"HSI"});
    // The flush turned the class from requested to loaded, so the answer is true and nothing is
    // sent.
    EXPECT_TRUE(RequestTradeClassProducts("HSI"));
    EXPECT_TRUE(link_.Take().empty());

    ClearTradeClassLoaded("HSI");
    EXPECT_FALSE(RequestTradeClassProducts("HSI"));
    EXPECT_EQ(link_.Take(), std::vector<std::string>{"4123 HSI"});

    link_.listsClasses = false; // an older server lists no classes
    TradeClassList->AddKey(Key("MHI"));
    EXPECT_TRUE(RequestTradeClassProducts("MHI"));
    // This call ignores both the server's answer and the Requested mark that HSI still carries, so
    // both classes are sent, in list order. MHI appears once, which shows that
    // RequestTradeClassProducts sent nothing for it just before.
    RequestAllTradeClassProducts();
    EXPECT_EQ(link_.Take(), (std::vector<std::string>{"4123 HSI", "4123 MHI"}));
}

} // namespace
