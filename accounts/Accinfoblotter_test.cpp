/*
 * Runs the account and status filters against a small blotter store and checks which entries pass,
 * then checks the status list and the counter text. The fixture creates the store before each test
 * and frees it afterwards.
 */
#include "accounts/Accinfoblotter.h"

#include "accounts/Tradeblotter.h"
#include "core/Langtext.h"
#include "links/Clientacc.h"
#include "tests/support/Programstate.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// A store holding entries of two accounts, two of them of one status code
// with and without the waiting-approval flag.
class AccountBlotterTab : public qm::testsupport::ProgramStateTest {
  protected:
    // The language is set first because the tests expect English texts such as "ALL" and "Record".
    // Entries 3 and 4 share status 2 without flags but belong to different accounts.
    void SetUp() override
    {
        SetLanguage(LANG_ENGLISH);
        ASSERT_EQ(TradeBlotterCreate(), 0);
        Add(1, "ACC1", 9, 0);
        Add(2, "ACC1", 2, kOrderFlagWaitingApproval);
        Add(3, "ACC2", 2, 0);
        Add(4, "ACC1", 2, 0);
    }
    void TearDown() override { TradeBlotterFree(); }
    static void Add(int32_t id, const char* account, uint8_t status, uint32_t flags)
    {
        // Zeroing the order first leaves the fields not set below at zero.
        TAccOrder order{};
        std::strncpy(order.ProdCode, "00005", sizeof order.ProdCode);
        order.OrderNo = 100 + id;
        order.Status = status;
        order.Flags = flags;
        TradeBlotterAddOrUpdate(id, 1, 1700000000, account, "AE01", order, false);
    }
    // The blotter ids the filters let through.
    static std::vector<int32_t> Passing(const std::vector<TBlotterFilter>& filters)
    {
        TBlotterRows rows;
        rows.filters = filters;
        // Filters take effect only through this call, so it must come before the rows are counted.
        rows.ApplyFilter();
        std::vector<int32_t> ids;
        for (int32_t key = 0; key < rows.RowCount(); ++key)
            ids.push_back(rows.RecordOfKey(key)->BlotterId);
        return ids;
    }
};

// Four entries give three statuses, since entries 3 and 4 have the same pair. A new, empty store
// must give an empty list.
TEST_F(AccountBlotterTab, StatusesAreListedByCodeThenFlagsOnceEach)
{
    const std::vector<TAccBlotterStatus> expected = {{2, 0}, {2, kOrderFlagWaitingApproval}, {9, 0}};
    EXPECT_EQ(AccBlotterStatusList(), expected);
    TradeBlotterFree();
    ASSERT_EQ(TradeBlotterCreate(), 0);
    EXPECT_TRUE(AccBlotterStatusList().empty());
}

// Item 1 is {2, 0}, which entries 3 and 4 both have; the account filter then leaves only 4.
TEST_F(AccountBlotterTab, TheStatusBoxNarrowsTheAccountsEntries)
{
    const std::vector<TAccBlotterStatus> statuses = AccBlotterStatusList();
    const TBlotterFilter account = AccBlotterAccountFilter("ACC1");
    const std::string working = OrderStatusText(2, 0);
    struct Case {
        const char* what;
        int item;
        std::string text;
        std::vector<int32_t> shown;
    } cases[] = {
        {"ALL chosen", 0, "ALL", {1, 2, 4}},
        {"an empty typed text", -1, "", {1, 2, 4}},
        {"a chosen status without the flag", 1, working, {4}},
        {"the same code waiting for approval", 2, OrderStatusText(2, kOrderFlagWaitingApproval), {2}},
        {"a typed status text", -1, working, {4}},
        {"a typed text no entry has", -1, "Nothing", {}},
    };
    for (const Case& c : cases) {
        std::vector<TBlotterFilter> filters = {account};
        if (const auto status = AccBlotterStatusFilter(c.item, c.text, statuses))
            filters.push_back(*status);
        EXPECT_EQ(Passing(filters), c.shown) << c.what;
    }
}

TEST_F(AccountBlotterTab, TheCounterNamesTheRowAmongTheRows)
{
    EXPECT_EQ(AccBlotterCounterText(3, 12), "Record 3/12");
    // With no rows, the current row is ignored.
    EXPECT_EQ(AccBlotterCounterText(1, 0), "Record 0");
}

} // namespace
