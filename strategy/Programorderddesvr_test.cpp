/*
 * Tests the DDE item pool against a qm::dde::Server held in the fixture, then the text of a row
 * and the flags of the menu. SetUp opens the pool and lists program orders 4, 9 and 12 without
 * showing a window, so a pool test chooses when SetWindow binds them. ShownRows builds its texts
 * from the list at the time of the call.
 */
#include "strategy/Programorderddesvr.h"

#include "base/dde/Ddeserver.h"
#include "strategy/Ddeordertbl.h"
#include "strategy/Programordertestkit.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using qm::test::ProgramOrderTest;

// The shown window: its program orders and their grid rows.
class ShownRows : public TProgramOrderRows {
  public:
    const TProgramOrderList& ProgramOrders() const override { return list; }
    int StatusText(int32_t no, std::string& text) const override
    {
        const int32_t index = list.IndexOf(no);
        if (index < 0)
            return -1;
        text = DdeOrderRowText(DdeOrderCells(*list.At(index)));
        return 0;
    }
    TProgramOrderList list;
};

class ProgramOrderTopic : public ProgramOrderTest {
  protected:
    void SetUp() override
    {
        ProgramOrderTest::SetUp();
        ASSERT_EQ(server_.Open(&service_), 0);
        for (const int32_t no : {4, 9, 12})
            ASSERT_EQ(rows_.list.Append(Program(no)), 0);
    }
    // Items are numbered from 1 and stored from 0: item 2 is Items()[1].
    std::string Name(int32_t itemNo) const { return server_.Items()[static_cast<size_t>(itemNo - 1)].name; }

    qm::dde::Server service_;
    TDdeOrderSvr server_;
    ShownRows rows_;
};

TEST_F(ProgramOrderTopic, TheShownWindowNamesOneItemPerProgramOrderAndClosingGivesThemBack)
{
    EXPECT_EQ(service_.ItemCount(kProgramOrderTopic), kProgramOrderItems);
    EXPECT_TRUE(service_.HasItem(kProgramOrderTopic, "vqDdeOrderItem50"));
    ASSERT_EQ(server_.SetWindow(&rows_), 0);
    EXPECT_EQ(Name(1), "programorder_4");
    EXPECT_EQ(Name(2), "programorder_9");
    EXPECT_EQ(Name(3), "programorder_12");
    EXPECT_EQ(Name(4), "vqDdeOrderItem4");
    server_.Publish();
    const std::string row = service_.ItemValue(kProgramOrderTopic, "programorder_9");
    EXPECT_EQ(row.substr(0, 8), "9\tHSIZ6\t");
    EXPECT_NE(row.find("\tStop\t \t \t0\t"), std::string::npos) << "blank status and last error: " << row;

    // Giving 9 back frees item 2 while items 1 and 3 stay bound, so 30 must land on item 2.
    rows_.list.RemoveAt(1);
    server_.UnbindOrder(9);
    EXPECT_EQ(Name(2), "vqDdeOrderItem2");
    // The list grows before BindOrder, which counts the window's program orders: 3 here, well
    // under 50.
    ASSERT_EQ(rows_.list.Append(Program(30)), 0);
    server_.BindOrder(30);
    EXPECT_EQ(Name(2), "programorder_30") << "the first free item";
    // No Publish has run since the rename, so the item still carries the row of 9.
    EXPECT_EQ(service_.ItemValue(kProgramOrderTopic, "programorder_30"), row)
        << "texts are set once, at show";

    server_.SetWindow(nullptr);
    for (int32_t item = 1; item <= 3; ++item)
        EXPECT_EQ(Name(item), "vqDdeOrderItem" + std::to_string(item));
    EXPECT_EQ(service_.ItemValue(kProgramOrderTopic, "vqDdeOrderItem1").substr(0, 2), "4\t")
        << "last text stays";

    server_.Close();
    EXPECT_FALSE(service_.HasTopic(kProgramOrderTopic));
}

TEST_F(ProgramOrderTopic, RowsAreTabJoinedAndCutTo999Characters)
{
    TProgramOrder po = Program(7);
    CopyField(po.PriceValue, "19900");
    CopyField(po.LastError, std::string(99, 'e'));
    const TDdeOrderCells cells = DdeOrderCells(po);
    EXPECT_EQ(cells[2], "R1C1(19900)");
    EXPECT_EQ(cells[3], "R1C2(0/)");
    EXPECT_EQ(cells[5], "Buy");
    EXPECT_EQ(cells[9], "0");
    TDdeOrderCells wide = cells;
    // 2000 characters in one cell push the joined row past the limit, so the cut must act on the
    // whole row.
    wide[8] = std::string(2000, 'x');
    EXPECT_EQ(DdeOrderRowText(wide).size(), 999u);
    TProgramOrder empty{};
    // An empty cell is written as one blank, which keeps the columns in place between the tabs.
    EXPECT_EQ(DdeOrderRowText(DdeOrderCells(empty)), " \t \t \t \t \t \t \t \t \t \t \t \t \t \t ");
}

TEST(ProgramOrderMenu, FollowsTheLinkAndTheProgramOrdersState)
{
    struct Case {
        bool linkOpen;
        int state; // -1: no program order at the row
        TDdeOrderMenu menu;
    };
    // With the link closed the flags are the same whether or not a program order is given; with it
    // open and none given, every flag is off.
    const Case cases[] = {
        {true, kPoStop, {true, true, false, false, false}},
        {true, kPoRunning, {false, false, true, false, false}},
        {true, kPoTesting, {false, false, true, false, false}},
        {true, kPoPaused, {true, true, true, false, false}},
        {true, -1, {}},
        {false, kPoRunning, {false, false, false, true, true}},
        {false, -1, {false, false, false, true, true}},
    };
    for (const Case& c : cases) {
        TProgramOrder po{};
        // State is unsigned and cannot hold -1; po then stays unused, as a null pointer is passed.
        po.State = static_cast<uint8_t>(c.state < 0 ? 0 : c.state);
        EXPECT_EQ(DdeOrderMenu(c.linkOpen, c.state < 0 ? nullptr : &po), c.menu)
            << "link " << c.linkOpen << " state " << c.state;
    }
}

} // namespace
