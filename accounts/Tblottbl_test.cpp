/*
 * Checks the blotter's column texts, filter rules, sort order, status colours, matched row list
 * and caption with GoogleTest. Record turns a short Entry into a full TTradeBlotter; the text,
 * filter and compare tests pass that record straight to the functions. The BlotterStore fixture
 * instead sends it through TradeBlotterAddOrUpdate into the module's store, from which
 * TBlotterRows reads. The row tests change the store first and then call ApplyFilter, or OnRecord
 * with the store index, since the matched list changes only through those calls. The language is
 * shared program state, so a test that expects texts selects it beforehand.
 */
#include "accounts/Tblottbl.h"

#include "core/Langtext.h"
#include "core/Textids.h"
#include "links/Clientacc.h"
#include "tests/support/Programstate.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The defaults describe an entry that has an order, so a test names only the fields it is about.
// Designated initializers must follow the order of declaration here, which makes reordering the
// fields break the callers.
struct Entry {
    int32_t id;
    const char* account = "ACC1";
    const char* product = "00005";
    int32_t orderNo = 100;
    uint8_t status = 9;
    char side = 'B';
    int32_t qty = 0;
    int32_t traded = 0;
    int32_t price = 0;
    uint8_t decimals = 0;
    const char* initiator = "DEALER1";
    const char* ae = "AE01";
};

TTradeBlotter Record(const Entry& e)
{
    // Zeroing first gives every field that Entry lacks, such as Flags, OrderType and the price
    // levels, a neutral value. The strncpy calls below pad short texts with zeros but write no
    // terminator when a text fills its field.
    TTradeBlotter r{};
    r.BlotterId = e.id;
    r.Version = 1;
    std::strncpy(r.AccNo, e.account, sizeof r.AccNo);
    std::strncpy(r.AENo, e.ae, sizeof r.AENo);
    TAccOrder& o = r.Order;
    std::strncpy(o.ProdCode, e.product, sizeof o.ProdCode);
    std::strncpy(o.Initiator, e.initiator, sizeof o.Initiator);
    o.OrderNo = e.orderNo;
    o.Status = e.status;
    o.BuySell = e.side;
    o.Qty = e.qty;
    o.TradedQty = e.traded;
    o.Price = e.price;
    o.DecInPrice = e.decimals;
    return r;
}

// Leaves the template record zeroed; a non-empty value makes the filter work on text, so the
// template plays no part.
TBlotterFilter TextFilter(int32_t column, const char* value, char op = '=')
{
    TBlotterFilter f;
    f.column = column;
    f.op = op;
    f.value = value;
    return f;
}

// A store of blotter entries as the blotter link would fill it.
class BlotterStore : public qm::testsupport::ProgramStateTest {
  protected:
    void SetUp() override
    {
        // The variable must be set before tzset, which reads it to set up the local time
        // conversion.
        setenv("TZ", "Asia/Hong_Kong", 1);
        tzset();
        SetLanguage(LANG_ENGLISH);
        // Creating replaces any earlier store, so each test starts with no entries and with store
        // indices counting from 0.
        ASSERT_EQ(TradeBlotterCreate(), 0);
    }
    void TearDown() override
    {
        TradeBlotterFree();
        SetLanguage(LANG_ENGLISH);
    }
    void Add(const Entry& e)
    {
        const TTradeBlotter r = Record(e);
        // The version rises on every call because the store drops a report whose version is not
        // above the one it holds. Without that, Change would have no effect. Notification is off,
        // so the tests report changes to TBlotterRows themselves.
        TradeBlotterAddOrUpdate(r.BlotterId, ++version_, 1700000000, r.AccNo, r.AENo, r.Order, false);
    }
    // Changes an entry in place (a newer version of the same blotter number).
    void Change(Entry e) { Add(e); }
    // Lists the blotter numbers in row order. The record pointer is used unchecked, so every key
    // below RowCount must lead to a record.
    std::vector<int32_t> Shown(const TBlotterRows& rows)
    {
        std::vector<int32_t> ids;
        for (int32_t key = 0; key < rows.RowCount(); ++key)
            ids.push_back(rows.RecordOfKey(key)->BlotterId);
        return ids;
    }

    // One counter serves all entries of a test; versions therefore rise across blotter numbers
    // too, which the store accepts because it compares versions per number.
    int32_t version_ = 0;
};

} // namespace

class BlotterFieldTexts : public qm::testsupport::ProgramStateTest {};

TEST_F(BlotterFieldTexts, ColumnsOfARecord)
{
    SetLanguage(LANG_ENGLISH);
    // The quantity field holds what remains, so the original quantity is a sum: 1000 remaining
    // plus 2000 traded reads "3,000".
    TTradeBlotter r = Record({.id = 7, .orderNo = 55, .status = 9, .side = 'S', .qty = 1000, .traded = 2000});
    std::strncpy(r.Order.Ref, "REF", sizeof r.Order.Ref);
    std::strncpy(r.Order.Ref2, "TWO", sizeof r.Order.Ref2);
    r.Order.Flags = 0x100;
    struct Case {
        int32_t column;
        const char* text;
    } cases[] = {
        {bcBlotterId, "7"}, {bcId, "00005"},        {bcAcc, "ACC1"},          {bcRef, "REFTWO"},
        {bcOrderNo, "55"},  {bcSide, "Sell"},       {bcRemainQty, "1,000"},   {bcOriginalQty, "3,000"},
        {bcAE, "AE01"},     {bcReport, "Reported"}, {bcInitiator, "DEALER1"}, {bcGateway, ""},
        {bcExtOrder, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BlotterFieldText(c.column, r, false), c.text) << "column " << c.column;
    // Placeholders name empty values for the filters.
    EXPECT_EQ(BlotterFieldText(bcGateway, r, true), "Empty Gateway");
    EXPECT_EQ(BlotterFieldText(bcExtOrder, r, true), "Empty");
}

// Order number 0 is what marks an entry without an order. The stars take precedence even when
// placeholders are asked for, while the product code still shows.
TEST_F(BlotterFieldTexts, EntryWithoutAnOrderShowsStarsAndNew)
{
    SetLanguage(LANG_ENGLISH);
    const TTradeBlotter r = Record({.id = 1, .orderNo = 0});
    for (int32_t column : {bcValid, bcCond, bcTradedQty, bcRef, bcUpdateTime, bcExtOrder, bcInitiator,
                           bcRemainQty, bcOriginalQty})
        EXPECT_EQ(BlotterFieldText(column, r, true), "***") << "column " << column;
    EXPECT_EQ(BlotterFieldText(bcOrderNo, r, false), "New");
    EXPECT_EQ(BlotterFieldText(bcId, r, false), "00005");
}

TEST_F(BlotterFieldTexts, OrderPriceByOrderType)
{
    SetLanguage(LANG_ENGLISH);
    // The price is an integer scaled by its decimals: 12345 with 2 decimals reads 123.45. The
    // order types set below replace that text although the price stays in the record.
    TTradeBlotter r = Record({.id = 1, .price = 12345, .decimals = 2});
    EXPECT_EQ(BlotterFieldText(bcOrderPrice, r, false), "123.45");
    r.Order.OrderType = kOrderTypeMarket;
    EXPECT_EQ(BlotterFieldText(bcOrderPrice, r, false), "Market");
    r.Order.OrderType = kOrderTypeAuction;
    EXPECT_EQ(BlotterFieldText(bcOrderPrice, r, false), "AO");
}

class BlotterFilter : public qm::testsupport::ProgramStateTest {};

TEST_F(BlotterFilter, TextRulesOfTheColumns)
{
    SetLanguage(LANG_ENGLISH);
    // The values are picked for the numeric rules. Price 10050 with 2 decimals is 100.50, so
    // "100.6" scales to 10060 and lies above it, while "100.5" scales to exactly 10050.
    TTradeBlotter r = Record({.id = 1, .product = "00005", .traded = 1000, .price = 10050, .decimals = 2});
    r.UpdateTime = 1700000000; // 2023/11/15 06:13:20 in Hong Kong
    TTradeBlotter decimal = r;
    struct Case {
        TBlotterFilter filter;
        bool passes;
        const char* why;
    } cases[] = {
        {TextFilter(bcId, "00"), true, "the product code begins with the value"},
        {TextFilter(bcId, "05"), false, "no prefix"},
        {TextFilter(bcTradedQty, "1001", '<'), true, "1,000 reads as 1000"},
        {TextFilter(bcTradedQty, "1000", '<'), false, "not below itself"},
        {TextFilter(bcTradedQty, "1000"), true, "equal"},
        {TextFilter(bcTradedQty, "999", '>'), true, "above"},
        {TextFilter(bcOrderPrice, "100.6", '<'), true, "prices scaled with the order's decimals"},
        {TextFilter(bcOrderPrice, "100.5"), true, "equal price"},
        {TextFilter(bcUpdateTime, "2023/11/15"), true, "only the date part"},
        {TextFilter(bcUpdateTime, "2023/11/14"), false, "another day"},
        {TextFilter(bcAE, "A1,AE01"), true, "one of the listed AEs"},
        {TextFilter(bcAE, "A1,A2"), false, "none of the listed AEs"},
        {TextFilter(bcAE, "AE0"), false, "AE ids compare whole"},
        {TextFilter(bcGateway, "Empty Gateway"), true, "an empty field matches its placeholder"},
        {TextFilter(bcExtOrder, "Empty"), true, "other empty fields match Empty"},
        {TextFilter(bcValid, "All T+1"), false, "not a T+1 order"},
        {TextFilter(bcValid, "Non T+1"), true, "not a T+1 order"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BlotterFilterPasses(c.filter, r), c.passes) << c.why;
    // Only the T+1 flag differs from the record used above, so both answers must swap.
    decimal.Order.Flags = kOrderFlagTPlus1;
    EXPECT_TRUE(BlotterFilterPasses(TextFilter(bcValid, "All T+1"), decimal));
    EXPECT_FALSE(BlotterFilterPasses(TextFilter(bcValid, "Non T+1"), decimal));
}

TEST_F(BlotterFilter, ConditionFamiliesInEveryLanguage)
{
    TTradeBlotter bull = Record({.id = 1, .side = 'B', .price = 100});
    bull.Order.UpLevel = 110; // a bull order: profit level above, loss level below
    bull.Order.DownLevel = 90;
    bull.Order.DownPrice = 89;
    // The language is set before the filter value is fetched, so that the value and the record's
    // condition text come from the same language.
    for (int32_t language : {LANG_ENGLISH, LANG_TRADITIONAL, LANG_SIMPLIFIED}) {
        SetLanguage(language);
        EXPECT_TRUE(BlotterFilterPasses(TextFilter(bcCond, GetLangText(txt::Bull)), bull)) << language;
        EXPECT_FALSE(BlotterFilterPasses(TextFilter(bcCond, GetLangText(txt::Bear)), bull)) << language;
    }
    SetLanguage(LANG_ENGLISH);
    const TTradeBlotter plain = Record({.id = 2});
    EXPECT_TRUE(BlotterFilterPasses(TextFilter(bcCond, "UnCond."), plain));
    EXPECT_FALSE(BlotterFilterPasses(TextFilter(bcCond, "Bull"), plain));
}

TEST_F(BlotterFilter, TemplatesCompareRecordsAndNeverNames)
{
    SetLanguage(LANG_ENGLISH);
    const TTradeBlotter r = Record({.id = 1, .status = 9});
    TBlotterFilter status;
    status.column = bcStatus;
    // The template has another blotter number, 2 against 1, and still passes: only the field of
    // the filter's column is compared.
    status.templ = Record({.id = 2, .status = 9});
    EXPECT_TRUE(BlotterFilterPasses(status, r));
    status.templ.Order.Status = 10;
    EXPECT_FALSE(BlotterFilterPasses(status, r));
    TBlotterFilter name;
    name.column = bcName;
    // The template equals the record in every field, so the refusal can come only from the column.
    name.templ = r;
    EXPECT_FALSE(BlotterFilterPasses(name, r)) << "Name never compares";
}

class BlotterCompare : public qm::testsupport::ProgramStateTest {};

TEST_F(BlotterCompare, SortOrders)
{
    SetLanguage(LANG_ENGLISH);
    // The pairs are chosen so that text order would give the wrong answer: 995 with 1 decimal is
    // 99.5 and 10000 with 2 decimals is 100.00, while order numbers 9 and 10 and quantities 50 and
    // 100 also sort the other way as texts.
    const TTradeBlotter a = Record({.id = 2, .orderNo = 9, .traded = 50, .price = 995, .decimals = 1});
    const TTradeBlotter b = Record({.id = 10, .orderNo = 10, .traded = 100, .price = 10000, .decimals = 2});
    EXPECT_TRUE(BlotterCompareRecords(&a, &b, bcBlotterId, '<'));
    EXPECT_TRUE(BlotterCompareRecords(&a, &b, bcOrderPrice, '<'))
        << "99.5 before 100.00 by real price, not text";
    EXPECT_FALSE(BlotterCompareRecords(&b, &a, bcOrderPrice, '<'));
    EXPECT_TRUE(BlotterCompareRecords(&a, &b, bcTradedQty, '<'));
    EXPECT_TRUE(BlotterCompareRecords(&a, &b, bcOrderNo, '<')) << "numbers, not texts";
    // Without an order the traded quantity reads "***" whatever the field holds. The star's
    // character code lies below the digits, which puts this record first.
    const TTradeBlotter none = Record({.id = 3, .orderNo = 0, .traded = 1});
    EXPECT_TRUE(BlotterCompareRecords(&none, &b, bcTradedQty, '<')) << "\"***\" sorts before digits as text";
    EXPECT_FALSE(BlotterCompareRecords(&a, nullptr, bcBlotterId, '<'));
    // Report is column 19, just past the last one that can be compared, so the answer is false
    // whatever the records hold.
    EXPECT_FALSE(BlotterCompareRecords(&a, &b, bcReport, '<'));
}

TEST(BlotterStatus, ColoursAndFinishedOrders)
{
    uint32_t colour = 0;
    EXPECT_TRUE(BlotterStatusColor(10, colour));
    EXPECT_EQ(colour, 0x0000FFu);
    EXPECT_TRUE(BlotterStatusColor(9, colour));
    EXPECT_EQ(colour, 0x33FFBAu);
    EXPECT_FALSE(BlotterStatusColor(5, colour));
    // The cast in the failure message matters, as a uint8_t would be streamed as a character
    // instead of a number.
    for (uint8_t status : {6, 9, 10, 28, 29})
        EXPECT_TRUE(BlotterOrderFinished(status)) << int(status);
    for (uint8_t status : {1, 8, 18})
        EXPECT_FALSE(BlotterOrderFinished(status)) << int(status);
}

TEST_F(BlotterStore, WithoutFiltersEveryEntryIsARow)
{
    Add({.id = 1});
    Add({.id = 2});
    TBlotterRows rows;
    rows.ApplyFilter();
    EXPECT_EQ(rows.RowCount(), 2);
    // Both entries are on show, yet Matches says false: without filters the row key is simply the
    // store index and no matching takes place.
    EXPECT_FALSE(rows.Matches(0));
    const TBlotterRowChange change = rows.OnRecord(1);
    EXPECT_EQ(change.kind, TBlotterRowChange::Repaint);
    EXPECT_EQ(change.key, 1);
    EXPECT_EQ(rows.RecordOfKey(5), nullptr);
}

TEST_F(BlotterStore, ChangedEntriesLeaveAndJoinTheMatchedListInStoreOrder)
{
    Add({.id = 1, .status = 1});
    Add({.id = 2, .status = 9});
    Add({.id = 3, .status = 1});
    Add({.id = 4, .status = 1});
    TBlotterRows rows;
    TBlotterFilter working;
    working.column = bcStatus;
    // Only the status of the template needs a value, since the filter's column decides which field
    // counts and its operator defaults to equality.
    working.templ.Order.Status = 1;
    rows.AddFilter(working);
    rows.ApplyFilter();
    // The matched list now holds store indices 0, 2 and 3 under row keys 0, 1 and 2. OnRecord
    // takes the first kind of number and answers with the second.
    EXPECT_EQ(Shown(rows), (std::vector<int32_t>{1, 3, 4}));

    // The store keeps a changed entry at its index, here 2, which was row key 1. The list shrinks
    // to indices 0 and 3.
    Change({.id = 3, .status = 9}); // traded: it no longer passes
    TBlotterRowChange change = rows.OnRecord(2);
    EXPECT_EQ(change.kind, TBlotterRowChange::Remove);
    EXPECT_EQ(change.key, 1);
    EXPECT_EQ(Shown(rows), (std::vector<int32_t>{1, 4}));

    // Store index 1 belongs between 0 and 3, so it gets row key 1. Append thus also covers a row
    // that joins in the middle, not just at the end.
    Change({.id = 2, .status = 1}); // passes again: back at its store place
    change = rows.OnRecord(1);
    EXPECT_EQ(change.kind, TBlotterRowChange::Append);
    EXPECT_EQ(change.key, 1);
    EXPECT_EQ(Shown(rows), (std::vector<int32_t>{1, 2, 4}));

    // Index 4 follows 0, 1 and 3, which makes its row key 3.
    Add({.id = 5, .status = 1});
    change = rows.OnRecord(4);
    EXPECT_EQ(change.kind, TBlotterRowChange::Append);
    EXPECT_EQ(change.key, 3);

    Add({.id = 6, .status = 10});
    EXPECT_EQ(rows.OnRecord(5).kind, TBlotterRowChange::None) << "an entry not on show changes nothing";
    change = rows.OnRecord(0);
    EXPECT_EQ(change.kind, TBlotterRowChange::Repaint);
    EXPECT_EQ(change.key, 0);
}

TEST_F(BlotterStore, MatchAnyAndTheConfirmationViews)
{
    Add({.id = 1, .account = "ACC1", .status = 9});
    Add({.id = 2, .account = "ACC1", .status = 28});
    Add({.id = 3, .account = "ACC1", .status = 1});
    Add({.id = 4, .account = "CLIENT", .status = 9, .initiator = "CLIENT"}); // the client's own
    TBlotterRows rows;
    for (uint8_t status : {9, 28}) {
        TBlotterFilter f;
        f.column = bcStatus;
        f.templ.Order.Status = status;
        rows.AddFilter(f);
    }
    rows.matchAll = true;
    rows.ApplyFilter();
    EXPECT_EQ(rows.RowCount(), 0) << "no status is both";
    // Switching to match-any lets statuses 9 and 28 each pass on their own, which brings in
    // entries 1, 2 and 4. The new setting needs another ApplyFilter to reach the list.
    rows.matchAll = false;
    rows.ApplyFilter();
    EXPECT_EQ(Shown(rows), (std::vector<int32_t>{1, 2, 4}));
    // The view kind narrows the result on top of the filters. Entry 4 still matches status 9 but
    // drops out, its account and initiator being the same text.
    rows.confirmFilter = true;
    rows.viewKind = kBlotterViewTraded;
    rows.ApplyFilter();
    EXPECT_EQ(Shown(rows), (std::vector<int32_t>{1, 2})) << "own client trades are left out";
    rows.viewKind = kBlotterViewWorking;
    // Entries 1, 2 and 3 all match this account, so it is the working view that leaves just entry
    // 3 with status 1.
    rows.filters = {TextFilter(bcAcc, "ACC1")};
    rows.ApplyFilter();
    EXPECT_EQ(Shown(rows), (std::vector<int32_t>{3}));
}

class BlotterCaptions : public qm::testsupport::ProgramStateTest {};

TEST_F(BlotterCaptions, NamesTheFilters)
{
    SetLanguage(LANG_ENGLISH);
    EXPECT_EQ(BlotterCaption({}, false, false), "Trade Blotter");
    TBlotterFilter status;
    status.column = bcStatus;
    status.templ.Order.Status = 9;
    EXPECT_EQ(BlotterCaption({status}, false, false), "Trade Blotter (Status   =Traded)");
    // An equality is written with three spaces before its sign, whereas '<' follows the column
    // title directly; the expected texts depend on that spacing.
    EXPECT_EQ(
        BlotterCaption({TextFilter(bcId, "0005.HK"), TextFilter(bcTradedQty, "100", '<')}, false, false),
        "Trade Blotter (Id   =0005.HK, Traded Qty<100)");
    // The loading mark takes the place of the filter list, and the confirmation mode below drops
    // the list as well.
    EXPECT_EQ(BlotterCaption({status}, true, false), "Trade Blotter <Loading...>");
    EXPECT_EQ(BlotterCaption({status}, false, true), "Trade Blotter");
}
