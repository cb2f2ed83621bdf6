/*
 * Tests for the order ticket's logic: the tab items, the hot-key texts, the checks and fields of a
 * normal order, position totals, product deletes and the rules that switch controls on and off.
 * The ticket fixtures start from one valid input in in_ and change a field or two, so a failure
 * points at the field that was changed. Prompts are not shown but recorded in prompts_.seen, and
 * prompts_.answers holds scripted replies, which lets a test check both the result and what the
 * user would have read. Sends and deletes end in a request queue that TakeQueue hands back.
 * Account, rights, options and rates are program-wide state, so the tests that open the queue or
 * the rate list also close them.
 */
#include "core/Kvttimer.h"
#include "core/Langtext.h"
#include "core/Regini.h"
#include "core/Rights.h"
#include "core/Textids.h"
#include "links/Ccyrate.h"
#include "links/Loginstate.h"
#include "links/Multireq.h"
#include "orders/Hotkeyctrl.h"
#include "orders/Maxqty.h"
#include "orders/Newordercontrols.h"
#include "orders/Neworderitem.h"
#include "orders/Newordersend.h"
#include "orders/Orderfields.h"
#include "orders/Ordertestkit.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Seen = std::vector<std::string>;

// A new list is full from the start: CreateTicketItems already holds kTicketTabCount items, so one
// more record is turned away with kListFull.
TEST(TicketItems, FreshTabsCarryTheQuantityPresetsAndPlaceholderKeys)
{
    const auto items = CreateTicketItems();
    ASSERT_EQ(items->Count(), kTicketTabCount);
    EXPECT_EQ(items->AddRecord(MakeDefaultItem("6")), kListFull) << "five tabs at most";
    const char* names[10] = {"1", "+5", "+10", "+50", "+100", "0", "-5", "-10", "-50", "-100"};
    const TNewOrderItem& first = *items->At(0);
    EXPECT_STREQ(first.ProdCode, "1");
    // Slots 1 to 10 carry the presets while the names array counts from 0, hence k - 1. Slot 0 has
    // no name, which the check after the loop covers.
    for (int32_t k = 1; k <= 10; ++k)
        EXPECT_STREQ(first.Normal[k].Name, names[k - 1]) << k;
    EXPECT_EQ(first.Normal[0].Name[0], 0);
    EXPECT_STREQ(items->At(4)->ProdCode, "5");

    // The codes "1" to "5" only mark a tab that has no product yet. "12" passes as a product, so
    // being made of digits is not enough to be taken for a placeholder.
    EXPECT_FALSE(IsRealProduct("3"));
    EXPECT_TRUE(IsRealProduct("HSIZ6"));
    EXPECT_TRUE(IsRealProduct("12"));

    // Works on a copy, so the list's own item stays as created. Three values from different parts
    // of the item are typed in, to show that changing the product clears them while the key names
    // survive.
    TNewOrderItem typed = first;
    typed.Normal[0].Price = 10050;
    typed.Market[0].MarketBid = 1;
    typed.DecInPrice = 2;
    const TNewOrderItem replaced = MakeReplacedItem(typed, "0005.HK");
    EXPECT_STREQ(replaced.ProdCode, "0005.HK");
    EXPECT_EQ(replaced.Normal[0].Price, 0) << "the typed values go with the old product";
    EXPECT_EQ(replaced.Market[0].MarketBid, 0);
    EXPECT_EQ(replaced.DecInPrice, 0);
    EXPECT_STREQ(replaced.Normal[7].Name, "-5") << "the quantity keys stay";
}

// One running number k covers the keys of several pages, and the result is the slot within the
// page, or -1 when the page has no such key. From the cases, market slots are k - 11 (12 gives 1,
// 14 gives 3), stop slots k - 15 (16 gives 1, 21 gives 6) and OCO slots k - 22 (23 gives 1, 28
// gives 6). The normal page keeps 0 to 10 as they are and also takes 12 as slot 1.
TEST(TicketItems, SlotNumbersMapToThePageSlots)
{
    const struct {
        int32_t k, page, slot;
    } cases[] = {
        {0, kPageNormal, 0},   {1, kPageNormal, 1},   {10, kPageNormal, 10},  {11, kPageNormal, -1},
        {12, kPageNormal, 1},  {15, kPageNormal, -1}, {29, kPageNormal, -1},  {30, kPageNormal, -1},
        {-1, kPageNormal, -1}, {12, kPageMarket, 1},  {14, kPageMarket, 3},   {4, kPageMarket, -1},
        {16, kPageStop, 1},    {21, kPageStop, 6},    {15, kPageStop, -1},    {23, kPageOco, 1},
        {28, kPageOco, 6},     {29, kPageOco, -1},    {9, kPageOpenClose, 0}, {0, kPageClosePos, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PageSlotIndex(c.k, c.page), c.slot) << c.k << " on page " << c.page;
}

// Gives the hot-key tests their own settings user and a clean key section, so that neither stored
// keys nor the order of the tests can change a result.
class HotKeys : public qm::testsupport::ProgramStateTest {
  protected:
    void SetUp() override
    {
        SetRegRoot("quelmont");
        SetRegUser("hotkeys@test");
        // Needed because the tests save layouts in this section. Without the erase, the check that
        // an unstored table starts with group mode off would depend on which test ran before.
        OpenUserIni()->EraseSection("FrmKeySetting\\1");
    }
    void TearDown() override { SetRegUser(""); }

    // Builds a table the way a saved preset would: the preset fills one text per slot, group mode
    // goes on, and Save takes the full array. Group mode is set before the save, and a later test
    // reads it back from the user's ini.
    static THotKeyCtrl WithLayout(const std::string& preset)
    {
        THotKeyCtrl table(1);
        std::array<std::string, THotKeyCtrl::kSlotCount> texts;
        THotKeyCtrl::ResetTo59Keys(preset, texts);
        table.SetGroupMode(true);
        table.Save(texts.data(), THotKeyCtrl::kSlotCount);
        return table;
    }
};

// Key texts come out only in group mode. The same table answers nothing for code 122 before the
// switch and gives names after it.
TEST_F(HotKeys, KeystrokeTexts)
{
    THotKeyCtrl table(1);
    table.Load();
    EXPECT_FALSE(table.GroupMode()) << "a table never stored starts off";
    EXPECT_EQ(table.KeyText(122, 0), "") << "off: nothing matches";
    table.SetGroupMode(true);
    // The modifiers read Ctrl, Shift, Alt in that order, but not for every key: PgUp drops its
    // Ctrl while Home keeps it, and Ctrl pressed alone reads "Ctrl" and not "Ctrl+Ctrl".
    // Number-pad 5 (101) and the digit 5 (53) stay apart, while both slash keys (111 and 191) give
    // the same text.
    const struct {
        uint16_t code;
        uint8_t shift;
        const char* text;
    } cases[] = {
        {33, kHkCtrl, "PgUp"}, {36, kHkCtrl, "Ctrl+Home"},
        {17, kHkCtrl, "Ctrl"}, {65, kHkAlt | kHkShift | kHkCtrl, "Ctrl+Shift+Alt+A"},
        {101, 0, "Num 5"},     {53, 0, "5"},
        {111, 0, "/"},         {191, 0, "/"},
        {144, 0, "Pause"},     {118, kHkAlt, "Alt+F7"},
        {13, 0, ""}, // no name in the settings
    };
    for (const auto& c : cases)
        EXPECT_EQ(table.KeyText(c.code, c.shift), c.text) << c.code;
}

TEST_F(HotKeys, LayoutsAreStoredWholeAndFoundByTheLowerSlot)
{
    THotKeyCtrl mws = WithLayout("btnMws");
    // When a text stands in more than one slot the search gives the lower one, so moving an action
    // to another slot number can change what a shared key does.
    EXPECT_EQ(mws.IndexOf("F1"), 1) << "Search, not Buy";
    EXPECT_EQ(mws.IndexOf("F11"), THotKeyCtrl::kSlotSell);
    EXPECT_EQ(mws.IndexOf("Alt+F5"), 32);
    EXPECT_EQ(mws.IndexOf("F2"), -1);
    TRegIniPtr ini = OpenUserIni();
    // The default "<missing>" would come back for a key that was not written. Getting something
    // else shows that Save writes a slot even when the layout has no key for it.
    EXPECT_EQ(ini->ReadString("FrmKeySetting\\1", "59", "<missing>"), "");
    EXPECT_TRUE(ini->ReadBool("FrmKeySetting\\1", "HKGroupMode", false));

    // Saved over the first layout. F11 was the sell key before and is unknown now, so nothing of
    // the old layout shines through.
    THotKeyCtrl keys59 = WithLayout("btn59Keys");
    EXPECT_EQ(keys59.IndexOf("Ctrl+F7"), 18);
    EXPECT_EQ(keys59.IndexOf("F11"), -1);

    std::array<std::string, THotKeyCtrl::kSlotCount> texts{};
    // A stored text may have a word in front of the key name. The lookup compares the part after
    // it, so "hkExt F11" is found as "F11".
    texts[5] = "hkExt F11";
    keys59.Save(texts.data(), THotKeyCtrl::kSlotCount);
    EXPECT_EQ(keys59.IndexOf("F11"), THotKeyCtrl::kSlotSell) << "the prefix is ignored";
}

// A shortcut code is the key code plus modifier bits: 0x2000 Shift, 0x4000 Ctrl, 0x8000 Alt.
// "Shift+Alt+B" is therefore 0xA000 with 66. A text without a known key gives 0, the same as
// "None", so a caller cannot tell a misspelt key from an empty one.
TEST(HotKeyTexts, CodesTextsAndCaptions)
{
    const struct {
        const char* text;
        uint16_t code;
    } toCode[] = {{"Home", 36},
                  {"Esc", 0},
                  {"None", 0},
                  {"F12", 123},
                  {"Num 7", 103},
                  {"/", 111},
                  {"A", 65},
                  {"7", 55},
                  {"Ctrl+F7", 0x4000 | 118},
                  {"Shift+Alt+B", 0xA000 | 66},
                  {"Enter", 13},
                  {"Bogus", 0}};
    for (const auto& c : toCode)
        EXPECT_EQ(HotKeyTextToCode(c.text), c.code) << c.text;
    // The display text has its own order of modifiers. It puts Shift before Ctrl, while the
    // table's KeyText puts Ctrl first, so the two kinds of text must not be compared with each
    // other.
    EXPECT_EQ(HotKeyCodeToText(0x6000 | 118), "Shift+Ctrl+F7") << "Shift first in the display text";
    EXPECT_EQ(HotKeyCodeToText(96), "Num 0");
    EXPECT_EQ(HotKeyCodeToText(125), "F14");
    // Captions are made for narrow keys. The second argument limits the length: F1 cut to one
    // character leaves "F", and Alt+F3 cut to three leaves "Alt". Number-pad 0 loses its "Num"
    // although "Num 0" would fit into five.
    EXPECT_EQ(HotKeyCaption(96, 5), "0");
    EXPECT_EQ(HotKeyCaption(0, 5), "None");
    EXPECT_EQ(HotKeyCaption(112, 1), "F");
    EXPECT_EQ(HotKeyCaption(0x8000 | 114, 3), "Alt");
}

// The normal page of the ticket on a stock of lot 100 at 10.00 / 10.10.
class TicketNormalPage : public qm::test::OrderCheckTest {
  protected:
    // Leaves in_ as an order that passes the checks: a known account and product, a price with two
    // decimals and one full lot of 100.
    void SetUp() override
    {
        // The base set-up comes first, since the stock is added to the program state it prepares.
        OrderCheckTest::SetUp();
        AddStock("HK1", 100);
        in_.accNo = "ACC1";
        in_.typedCode = "HK1";
        in_.curProdCode = "HK1";
        in_.price = "10.00";
        in_.qty = "100";
    }
    // Builds from in_ as it stands at the call and expects success. The account text is thrown
    // away, and the inactive flag is passed on only when the caller asks for it.
    TAccOrder Build(char side, bool* inactive = nullptr)
    {
        char account[16];
        TAccOrder order{};
        bool flag = false;
        EXPECT_EQ(BuildNormalOrder(in_, side, account, order, &flag), 0);
        if (inactive)
            *inactive = flag;
        return order;
    }
    TNormalOrderInput in_;
};

// Each row spoils one thing in a valid input and names the single popup that must follow. A second
// popup would fail the row too, because the whole list of prompts is compared. The over-long
// account has 17 characters, one more than the 16-byte account buffer.
TEST_F(TicketNormalPage, ChecksRefuseInTheirOrder)
{
    const time_t today = Today();
    const struct {
        const char* name;
        void (*edit)(TNormalOrderInput&, time_t);
        const char* message; // nullptr: accepted
    } cases[] = {
        {"valid", [](TNormalOrderInput&, time_t) {}, nullptr},
        {"over-long account", [](TNormalOrderInput& in, time_t) { in.accNo = "ACC1ACC1ACC1ACC1X"; },
         "Change account first!"},
        {"unknown product", [](TNormalOrderInput& in, time_t) { in.typedCode = "NOPE"; }, "Invalid product!"},
        {"validity out of range", [](TNormalOrderInput& in, time_t) { in.validIndex = 5; },
         "Invalid validity!"},
        {"date before yesterday",
         [](TNormalOrderInput& in, time_t t) {
             // Validity 4 is the one that reads specDate. The limit lies between two days back,
             // which is refused here, and one day back, which the next row accepts.
             in.validIndex = 4;
             in.specDate = t - 2 * 86400;
         },
         "Invalid date!"},
        {"yesterday passes",
         [](TNormalOrderInput& in, time_t t) {
             in.validIndex = 4;
             in.specDate = t - 86400;
         },
         nullptr},
        {"trigger without a kind",
         [](TNormalOrderInput& in, time_t) {
             // Index -1 stands for a list with nothing chosen, which has to be caught before it is
             // turned into a trigger kind.
             in.stopOrder = true;
             in.stopIndex = -1;
         },
         "Invalid conditional type!"},
        {"trigger not a price",
         [](TNormalOrderInput& in, time_t) {
             in.stopOrder = true;
             in.stopPrice = "x";
         },
         "Invalid trigger level!"},
        {"price not checked for AO",
         [](TNormalOrderInput& in, time_t) {
             // The text "AO" is no number. It passes because the price edit is off, and the check
             // skips a price that the user cannot type.
             in.price = "AO";
             in.priceEnabled = false;
         },
         nullptr},
        {"quantity too large", [](TNormalOrderInput& in, time_t) { in.qty = "1000000000"; },
         "Invalid quantity!"},
        {"quantity zero", [](TNormalOrderInput& in, time_t) { in.qty = "0"; }, "Invalid quantity!"},
        {"odd lot on the normal page", [](TNormalOrderInput& in, time_t) { in.qty = "150"; }, nullptr},
        {"odd lot on another page",
         [](TNormalOrderInput& in, time_t) {
             // The same 150 shares of a 100 lot pass on page 0 and are refused here, so the lot
             // rule depends on the page and not on the product alone.
             in.page = 1;
             in.qty = "150";
         },
         "Not in Board Lot!"},
        {"reference starting with _", [](TNormalOrderInput& in, time_t) { in.reference = "_x"; },
         "Reference cannot start with special charater!"},
        {"underscore further on", [](TNormalOrderInput& in, time_t) { in.reference = "a_x"; }, nullptr},
    };
    // Each round edits a fresh copy and empties the prompt list, so no row sees the changes or the
    // messages of the one before.
    for (const auto& c : cases) {
        TNormalOrderInput in = in_;
        c.edit(in, today);
        prompts_.seen.clear();
        EXPECT_EQ(CheckNormalOrder(TicketPrompt(), in, true), c.message == nullptr) << c.name;
        EXPECT_EQ(prompts_.seen, c.message ? Seen{std::string("popup: ") + c.message} : Seen{}) << c.name;
    }
    // Comes after the table because it wipes the logged-in account, and with that gone even the
    // valid input is refused.
    std::memset(ClientAcc.AccNo, 0, sizeof ClientAcc.AccNo);
    EXPECT_FALSE(CheckNormalOrder(TicketPrompt(), in_, true));
    EXPECT_EQ(prompts_.seen.back(), "popup: Account not logged in!");
}

TEST_F(TicketNormalPage, LotLimitAsksWithTheProductCountedIn64Bits)
{
    // The limit is counted in lots: 2 lots of 100 make 200 shares, so 300 is over and leads to a
    // question, not a refusal. The scripted No is what makes the check fail.
    ASSERT_EQ(ProdDevList->Append(MakeProdDev("HKSTK", 0, 0, 0, 0, 2)), 0);
    in_.qty = "300";
    prompts_.answers = {false};
    EXPECT_FALSE(CheckNormalOrder(TicketPrompt(), in_, true));
    EXPECT_EQ(prompts_.seen, Seen{"ask: Over your quantity limit of 200! Continue?"});

    // 100 x 50000000 lots does not fit in 32 bits: the limit is not passed.
    ProdDevList->Clear();
    // The limit is 5,000,000,000 shares. Cut to 32 bits it would read 705,032,704, less than the
    // 999,999,900 ordered, and a question would appear that must not.
    ASSERT_EQ(ProdDevList->Append(MakeProdDev("HKSTK", 0, 0, 0, 0, 50000000)), 0);
    prompts_.seen.clear();
    in_.qty = "999999900";
    EXPECT_TRUE(CheckNormalOrder(TicketPrompt(), in_, true));
    EXPECT_EQ(prompts_.seen, Seen{});
}

// Prices are whole numbers in the product's decimals, so "10.00" becomes 1000 and "9.50" becomes
// 950. Auction and market orders do not carry the typed price: auction puts INT_MAX there and
// market 0, and order types 2 and 6 tell them apart.
TEST_F(TicketNormalPage, BuildFields)
{
    struct Expect {
        int32_t price, stopPrice;
        char orderType, condType, stopType, validType;
        uint32_t flags;
        bool inactive;
    };
    const struct {
        const char* name;
        void (*edit)(TNormalOrderInput&);
        Expect e;
    } cases[] = {
        {"plain limit", [](TNormalOrderInput&) {}, {1000, 0, 0, 0, 0, 0, 0, false}},
        {"inactive", [](TNormalOrderInput& in) { in.inactive = true; }, {1000, 0, 0, 0, 0, 0, 0, true}},
        {"auction", [](TNormalOrderInput& in) { in.auction = true; }, {INT_MAX, 0, 2, 0, 0, 0, 0, false}},
        {"market wins over auction",
         [](TNormalOrderInput& in) { in.auction = in.market = true; },
         {0, 0, 6, 0, 0, 0, 0, false}},
        {"down trigger",
         [](TNormalOrderInput& in) {
             in.stopOrder = true;
             in.stopIndex = 1;
             in.stopPrice = "9.50";
         },
         {1000, 950, 0, 1, 'D', 0, 0, false}},
        {"T+1 and GTC",
         [](TNormalOrderInput& in) {
             in.tPlus1 = true;
             in.validIndex = 3;
         },
         {1000, 0, 0, 0, 0, 3, kOrderFlagTPlus1, false}},
        {"odd lot without auto odd lot right",
         [](TNormalOrderInput& in) { in.qty = "150"; },
         {1000, 0, 0, 0, 0, 0, 0, false}},
    };
    for (const auto& c : cases) {
        TNormalOrderInput in = in_;
        c.edit(in);
        // Build reads in_, so the edited copy trades places with it for the call. The second swap
        // brings the valid input back before the next row.
        std::swap(in, in_);
        bool inactive = false;
        const TAccOrder o = Build('B', &inactive);
        std::swap(in, in_);
        EXPECT_EQ(o.Price, c.e.price) << c.name;
        EXPECT_EQ(o.StopPrice, c.e.stopPrice) << c.name;
        EXPECT_EQ(o.OrderType, c.e.orderType) << c.name;
        EXPECT_EQ(o.CondType, c.e.condType) << c.name;
        EXPECT_EQ(o.StopType, c.e.stopType) << c.name;
        EXPECT_EQ(o.ValidType, c.e.validType) << c.name;
        EXPECT_EQ(o.Flags, c.e.flags) << c.name;
        EXPECT_EQ(inactive, c.e.inactive) << c.name;
        // The expected quantity hangs on the first letter of the row's name. Only the odd lot row
        // begins with "o", so a new row with that letter would be expected to carry 150.
        EXPECT_EQ(o.Qty, c.name[0] == 'o' ? 150 : 100) << c.name;
        EXPECT_STREQ(o.ProdCode, "HK1");
        EXPECT_EQ(o.DecInPrice, 2);
    }
}

// Order type 5 needs the option, an odd quantity, the right for the side in question, validity
// Today and no trigger. The test switches the conditions on one by one and then breaks the last
// two.
TEST_F(TicketNormalPage, AutoOddLotNeedsItsRightAndAPlainTodayOrder)
{
    MachineOptions.AutoOddLotOrder = true;
    in_.qty = "150";
    EXPECT_EQ(Build('B').OrderType, 0) << "without right 48";
    SetRight(Right::OddLotBuy, true);
    EXPECT_EQ(Build('B').OrderType, 5);
    EXPECT_EQ(Build('S').OrderType, 0) << "a sell needs right 49";
    in_.validIndex = 3;
    EXPECT_EQ(Build('B').OrderType, 0) << "GTC stays a limit order";
    // Validity goes back to Today first, so that the trigger alone is left to keep the order from
    // becoming an odd lot order.
    in_.validIndex = 0;
    in_.stopOrder = true;
    in_.stopPrice = "10.50";
    EXPECT_EQ(Build('B').OrderType, 0) << "a trigger order stays a limit order";
    in_.reference = "0123456789abcdefXYZ";
    // The reference is cut to 16 of its 19 characters. The length is given explicitly because a
    // text that fills those 16 bytes leaves no end mark among them to stop at.
    EXPECT_EQ(std::string(Build('B').Ref, 16), "0123456789abcdef");
}

// Shows the three results of a send. The confirm question is off, so a popup that appears here can
// come only from a refusal or from the queue.
TEST_F(TicketNormalPage, SendQueuesOrTellsWhyNot)
{
    ASSERT_EQ(InitMultiReq(), 0);
    WindowOptions.OrderConfirm = false;
    AccLoginStatus = AccStatus::Released;
    EXPECT_EQ(SendNormalOrder(TicketPrompt(), in_, 'B'), TTicketSend::NotQueued);
    EXPECT_EQ(prompts_.seen, Seen{std::string("popup: ") + GetLangText(txt::OrderNotQueued)})
        << "the queue's silent refusal is told once";

    // With the account accessed the same input is queued. It goes out as an inactive order to show
    // that the flag picks the request type.
    AccLoginStatus = AccStatus::Accessed;
    prompts_.seen.clear();
    in_.inactive = true;
    EXPECT_EQ(SendNormalOrder(TicketPrompt(), in_, 'B'), TTicketSend::Sent);
    EXPECT_EQ(prompts_.seen, Seen{});
    in_.qty = "";
    EXPECT_EQ(SendNormalOrder(TicketPrompt(), in_, 'S'), TTicketSend::Refused);
    // One entry is left for the two sends: the buy of 100 at 1000. The refused sell did not reach
    // the queue.
    EXPECT_EQ(qm::test::TakeQueue(), (std::vector<qm::test::Queued>{{kReqAddInactive, 0, 100, 1000, 0}}));
    AccLoginStatus = AccStatus::Released;
    FreeMultiReq();
}

// The whole position of HK1 (bid 10.00, ask 10.10) as its record holds it:
// the average of the net amount, the P/L at the closing side's price, and a
// flat stock position without an average.
TEST_F(TicketNormalPage, PositionTotalsComeFromTheRecord)
{
    struct Case {
        const char* name;
        int32_t prevQty;
        int64_t prevAmt;
        int32_t dayQty; // bought and sold today
        int64_t dayLongAmt, dayShortAmt;
        int64_t netQty;
        double avgPrice, totalPL;
    };
    // Amounts are quantity times the whole-number price, so 300 at 9.50 is 300 x 950 = 285000. The
    // long position closes at the bid: (1000 - 950) x 300 = 15000, or 150.00. The short one closes
    // at the ask: (1050 - 1010) x 200 = 8000, or 80.00. The day trade has no open quantity left
    // and keeps its realised 100000 - 95000 = 5000, or 50.00.
    const Case cases[] = {
        {"long 300 at 9.50", 300, 285000, 0, 0, 0, 300, 9.50, 150.0},
        {"short 200 at 10.50", -200, -210000, 0, 0, 0, -200, 10.50, 80.0},
        {"bought at 9.50 and sold at 10.00 today", 0, 0, 100, 95000, 100000, 0, 0.0, 50.0},
    };
    for (const Case& c : cases) {
        // The list must be empty first, so that the totals come from this row's record and not
        // from one left by the row before.
        ASSERT_EQ(ClientAcc.AccPosList->Clear(), 0);
        TAccPos pos{};
        qm::CopyCode(pos.ProdCode, "HK1");
        pos.DecInPrice = 2;
        pos.PrevQty = c.prevQty;
        pos.PrevAmt = c.prevAmt;
        // Bought and sold quantities are equal, so the day's trades add nothing to the net
        // quantity and differ only in their amounts.
        pos.DayLong = pos.DayShort = c.dayQty;
        pos.DayLongAmt = c.dayLongAmt;
        pos.DayShortAmt = c.dayShortAmt;
        ASSERT_EQ(ClientAcc.AccPosList->AddRecord(pos), 0);
        const TPositionTotals totals = CurrentPositionTotals(*FindProduct(qm::test::Key("HK1")));
        EXPECT_EQ(totals.netQty, c.netQty) << c.name;
        EXPECT_DOUBLE_EQ(totals.avgPrice, c.avgPrice) << c.name;
        EXPECT_DOUBLE_EQ(totals.totalPL, c.totalPL) << c.name;
    }
    ASSERT_EQ(ClientAcc.AccPosList->Clear(), 0);
    const TPositionTotals none = CurrentPositionTotals(*FindProduct(qm::test::Key("HK1")));
    EXPECT_EQ(none.netQty, 0);
    EXPECT_EQ(none.totalPL, 0) << "no record: nothing";
}

TEST_F(TicketNormalPage, ProductAmountsTurnIntoTheAccountsCurrency)
{
    // The rate list has to exist before records go in. Rates are amounts of a currency per HKD, so
    // USD is 1 / 7.8, and USD to HKD is 1 divided by that, 7.8.
    InitCcyRates();
    for (const auto& [ccy, rate] : {std::pair{"HKD", 1.0}, std::pair{"USD", 1 / 7.8}}) {
        TCcyRate r{};
        std::memcpy(r.Ccy, ccy, 3);
        r.Rate = r.Rate2 = rate;
        ASSERT_EQ(CcyRateList->AddRecord(r), 0);
    }
    std::memcpy(ClientAcc.Info()->BaseCcy, "HKD", 3);
    TProduct& usd = AddStock("US1", 1);
    std::memcpy(usd.Currency, "USD", 3);
    EXPECT_DOUBLE_EQ(ProductToAccountRate(usd), 7.8);
    double value = 0;
    // 100 at 10.00 is 1,000 in the product's currency. Times 7.8 that makes the 7,800 expected in
    // the account's.
    ASSERT_TRUE(OrderValue("US1", {true, "10.00"}, "100", &value));
    EXPECT_DOUBLE_EQ(value, 7800) << "1,000 USD in HKD";
    // No EUR record was added. The answer is 0 and not 1, so a caller can tell that there is no
    // rate from a rate of one to one.
    std::memcpy(ClientAcc.Info()->BaseCcy, "EUR", 3);
    EXPECT_EQ(ProductToAccountRate(usd), 0) << "a missing rate";
    FreeCcyRates();
}

// Adds a list of orders and an open queue to the ticket's set-up. Closing runs the other way
// round: status and queue first, then the base.
class TicketDeletes : public TicketNormalPage {
  protected:
    void SetUp() override
    {
        TicketNormalPage::SetUp();
        ASSERT_EQ(InitMultiReq(), 0);
        AccLoginStatus = AccStatus::Accessed;
        // The rows are mixed on purpose. Order 3 belongs to another product and must stay out, and
        // order 7 is the last in the list but has status 9, so picking simply the last row would
        // be wrong.
        const struct {
            int32_t no;
            const char* code;
            char side;
            uint8_t status;
        } orders[] = {{1, "HK1", 'B', 1}, {2, "HK1", 'S', 1}, {3, "HK2", 'B', 1}, {4, "HK1", 'B', 9},
                      {5, "HK1", 'B', 8}, {6, "HK1", 'S', 1}, {7, "HK1", 'B', 9}};
        for (const auto& o : orders) {
            TAccOrder order{};
            order.OrderNo = o.no;
            qm::CopyCode(order.ProdCode, o.code);
            order.BuySell = o.side;
            order.Status = o.status;
            order.Qty = 100;
            ASSERT_EQ(ClientAcc.AccOrderList->AddRecord(order), 0);
        }
    }
    void TearDown() override
    {
        AccLoginStatus = AccStatus::Released;
        FreeMultiReq();
        TicketNormalPage::TearDown();
    }
    // Keeps the order of the input, so the comparisons check the sequence of the deletes as well
    // as their choice.
    static std::vector<int32_t> Numbers(const std::vector<TAccOrder>& orders)
    {
        std::vector<int32_t> out;
        for (const TAccOrder& o : orders)
            out.push_back(o.OrderNo);
        return out;
    }
};

// 'B' and 'S' pick one side, 'A' takes both, and 'L' takes a single order. The side buttons do not
// look at the status, so 4, 5 and 7 are among the buys, whereas 'L' passes over 7 and ends at 6.
// An unknown product gives an empty list.
TEST_F(TicketDeletes, EachButtonPicksItsOrders)
{
    EXPECT_EQ(Numbers(ProductOrdersToDelete("HK1", 'B')), (std::vector<int32_t>{1, 4, 5, 7}));
    EXPECT_EQ(Numbers(ProductOrdersToDelete("HK1", 'S')), (std::vector<int32_t>{2, 6}));
    EXPECT_EQ(Numbers(ProductOrdersToDelete("HK1", 'A')), (std::vector<int32_t>{1, 2, 4, 5, 6, 7}));
    EXPECT_EQ(Numbers(ProductOrdersToDelete("HK1", 'L')), (std::vector<int32_t>{6}))
        << "the last working order, not the traded one after it";
    EXPECT_EQ(Numbers(ProductOrdersToDelete("HK9", 'L')), (std::vector<int32_t>{}));
}

TEST_F(TicketDeletes, OneQuestionCoversAllDeletes)
{
    WindowOptions.OrderConfirm = true;
    // The one scripted answer is a No and belongs to the first call, which queues nothing. The
    // second call asks again and queues the four buys after that single question.
    prompts_.answers = {false};
    EXPECT_EQ(DeleteProductOrders(TicketPrompt(), "HK1", 'B'), 0);
    EXPECT_EQ(GetMRListCount(), 0);
    EXPECT_EQ(DeleteProductOrders(TicketPrompt(), "HK1", 'B'), 4);
    EXPECT_EQ(prompts_.seen, (Seen{"ask popup: Delete Buy Orders", "ask popup: Delete Buy Orders"}));
    for (const qm::test::Queued& q : qm::test::TakeQueue())
        EXPECT_EQ(q.type, kReqDeleteOrder);
}

// Each row starts from a ticket with a product on the normal page, changes one thing and looks at
// one control. Rows that differ only by a right, such as 130 or 118, show that the right makes the
// difference.
TEST(TicketControls, RuleTable)
{
    struct Case {
        const char* name;
        void (*edit)(TTicketControlInput&);
        const char* control;
        bool enabled;
    };
    const Case cases[] = {
        {"no product: buy off", [](TTicketControlInput& in) { in.productEntered = false; }, "btnBuy", false},
        {"no product: price off", [](TTicketControlInput& in) { in.productEntered = false; }, "txtPrice",
         false},
        {"no product: product edit on", [](TTicketControlInput& in) { in.productEntered = false; },
         "txtProdCode", true},
        {"no product: function keys off", [](TTicketControlInput& in) { in.productEntered = false; },
         "btnFuncA", false},
        {"FaK: trigger off", [](TTicketControlInput& in) { in.itemIndex["cboValidType"] = 1; },
         "chkStopOrder", false},
        {"GTC without 130: trigger off", [](TTicketControlInput& in) { in.itemIndex["cboValidType"] = 3; },
         "chkStopOrder", false},
        {"GTC with 130: trigger on",
         [](TTicketControlInput& in) {
             // Validity 3 allows a trigger only together with right 130. The row above has the
             // same validity without the right.
             in.itemIndex["cboValidType"] = 3;
             in.rights.insert(130);
         },
         "chkStopOrder", true},
        {"auction: price off", [](TTicketControlInput& in) { in.checked.insert("chkAuctionOrder"); },
         "txtPrice", false},
        {"auction: validity off", [](TTicketControlInput& in) { in.checked.insert("chkAuctionOrder"); },
         "cboValidType", false},
        {"trigger: kind on", [](TTicketControlInput& in) { in.checked.insert("chkStopOrder"); },
         "cboStopOrder", true},
        {"trigger: auction off", [](TTicketControlInput& in) { in.checked.insert("chkStopOrder"); },
         "chkAuctionOrder", false},
        {"typing locked: qty off", [](TTicketControlInput& in) { in.typingAllowed = false; }, "txtQty",
         false},
        {"stop page follower", [](TTicketControlInput& in) { in.page = 2; }, "lblStopLevel", true},
        {"stop page off on the normal page", [](TTicketControlInput&) {}, "lblStopLevel", false},
        {"open/close without 118", [](TTicketControlInput&) {}, "btnOpenClosePos", false},
        {"open/close with 118", [](TTicketControlInput& in) { in.rights.insert(118); }, "btnOpenClosePos",
         true},
        {"only the page's panel", [](TTicketControlInput& in) { in.page = 1; }, "pnlGeneral", false},
    };
    for (const Case& c : cases) {
        TTicketControlInput in;
        in.productEntered = true;
        c.edit(in);
        EXPECT_EQ(ComputeTicketControls(in).Enabled(c.control), c.enabled) << c.name;
    }
}

// Checks what the rules hand back besides on and off: boxes they untick, edits they empty, fixed
// texts, colours and visibility.
TEST(TicketControls, UntickedBoxesSettleAndForcedTexts)
{
    TTicketControlInput in;
    in.productEntered = true;
    in.rights = {46};
    in.itemIndex["cboValidType"] = 2; // FoK
    in.checked = {"chkStopOrder"};
    TTicketControlState s = ComputeTicketControls(in);
    // Validity 2 does not go with a trigger, so the first pass unticks the box and a second one
    // runs. The box is still reported, although the last pass found nothing to untick.
    EXPECT_EQ(s.unchecked, std::set<std::string>{"chkStopOrder"});
    EXPECT_FALSE(s.Enabled("cboStopOrder")) << "the second pass reads the box unticked";
    EXPECT_TRUE(s.emptied.count("txtStopPrice"));

    // Validity must be back at 0, because the market and auction boxes are enabled only there and
    // the fixed price text needs an enabled box.
    in.itemIndex["cboValidType"] = 0;
    in.checked = {"chkMarket"};
    s = ComputeTicketControls(in);
    EXPECT_EQ(s.texts["txtPrice"], "Market");
    EXPECT_TRUE(s.VisibleFlag("chkMarket"));
    in.checked = {"chkAuctionOrder"};
    EXPECT_EQ(ComputeTicketControls(in).texts["txtPrice"], "AO");
    // These checks look at the market run held in s. The auction run just before used a state of
    // its own and left s alone.
    EXPECT_EQ(s.colors["btnNormalOrder"], kSelectedPageColor);
    EXPECT_EQ(s.colors["btnOCO"], kOtherPageColor);
    EXPECT_FALSE(s.VisibleFlag("btnAddTab"));
    EXPECT_FALSE(s.VisibleFlag("pnlMarket"));
}

} // namespace

// A capture turns a keystroke into the edit's text and, for an order key, reserves the shortcut.
// The slot index -1 means that the text is for the hot-key table, so nothing is reserved.
TEST(HotKeyCapture, KeystrokesGiveTheirTextsAndUsedShortcutsAreRefused)
{
    constexpr uint16_t kCtrl = 0x4000;
    THotKeyInUse inUse;
    const struct {
        uint16_t key, shortcut;
        const char* text;
    } cases[] = {
        {118, kCtrl | 118, "Ctrl+F7"},
        {17, kCtrl | 17, "Ctrl"},
        {13, 13, "None"},
        {99, 99, "Num 3"},
        {51, 51, "3"},
        {91, kCtrl | 91, "LWin"},
        {93, 93, "Apps"},
        {65, 0xE000 | 65, "Ctrl+Shift+Alt+A"},
    };
    for (const auto& c : cases) {
        // The old text makes it visible that a key without a name also writes the edit: code 13
        // counts as taken and leaves "None".
        std::string text = "before";
        EXPECT_EQ(CaptureHotKey(c.key, c.shortcut, -1, inUse, text), THotKeyCapture::Taken) << c.text;
        EXPECT_EQ(text, c.text);
    }
    for (int32_t i = 0; i < kOrderHotKeyCount; ++i)
        EXPECT_EQ(inUse.At(i), 0) << "a capture for the hot-key table writes no order key";

    // Slot 5 now owns F5. A capture for slot 0 must be refused without touching either the edit or
    // the slot.
    inUse.Set(5, 116); // F5, a follow key
    std::string text = "Ctrl";
    EXPECT_EQ(CaptureHotKey(116, 116, 0, inUse, text), THotKeyCapture::InUse);
    EXPECT_EQ(text, "Ctrl") << "a refused key leaves the edit";
    EXPECT_EQ(inUse.At(0), 0);
    // The whole shortcut is compared, modifier bits included, so the same key with Ctrl is free.
    EXPECT_EQ(CaptureHotKey(116, kCtrl | 116, 0, inUse, text), THotKeyCapture::Taken)
        << "Ctrl+F5 is another shortcut";
    EXPECT_EQ(text, "Ctrl+F5");
    EXPECT_EQ(inUse.At(0), kCtrl | 116);

    // The first capture reserves F3 for slot 7 by itself, without a Set, and that is enough to
    // refuse it to slot 9.
    EXPECT_EQ(CaptureHotKey(114, 114, 7, inUse, text), THotKeyCapture::Taken) << "quick close takes F3";
    EXPECT_EQ(CaptureHotKey(114, 114, 9, inUse, text), THotKeyCapture::InUse) << "reverse may not";
}
