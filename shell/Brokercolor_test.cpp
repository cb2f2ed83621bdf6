/*
 * Checks the row mapping against the real broker store. The fixture creates the lists and sets a
 * known highlight colour before each test and undoes both afterwards, so that the test without a
 * list can expect no rows at all. The number parser needs no store and is tested by a table of
 * cases.
 */
#include "shell/Brokercolor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Brokerlist.h"
#include "core/Langtext.h"
#include "core/Textids.h"

namespace {

class BrokerColorRowsTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        InitBrokerLists();
        SetHighlightColor(0x00FFFF);
    }
    void TearDown() override
    {
        FreeBrokerLists();
        SetHighlightColor(0);
    }
    static std::vector<std::string> Texts()
    {
        std::vector<std::string> texts;
        for (const TBrokerColorRow& row : BrokerColorRows())
            texts.push_back(row.text);
        return texts;
    }
};

TEST_F(BrokerColorRowsTest, HeaderOwnBrokerThenTheListInItsColours)
{
    SetBrokerColor(123, 0x00FF00);
    // Adding 7 after 123 shows that the rows follow the order of insertion, not of number.
    SetBrokerColor(7, 0x0000FF);
    const std::vector<TBrokerColorRow> rows = BrokerColorRows();
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].text, GetLangText(txt::BrokerColorBroker));
    EXPECT_EQ(rows[0].colour, -1);
    EXPECT_EQ(rows[1].text, GetLangText(txt::Own));
    EXPECT_EQ(rows[1].colour, 0x00FFFF);
    EXPECT_EQ(rows[2].text, "0123 - ");
    EXPECT_EQ(rows[2].colour, 0x00FF00);
    EXPECT_EQ(rows[3].text, "0007 - ");
}

TEST_F(BrokerColorRowsTest, RowEditsReachTheStoreAndTheFixedRowsStay)
{
    SetBrokerColor(123, 0x00FF00);
    SetBrokerColor(456, 0x0000FF);
    SetBrokerRowColour(kBrokerColorOwnRow, 0x112233);
    EXPECT_EQ(GetHighlightColor(), 0x112233);
    // Row 3 is list entry 1, which is broker 456.
    SetBrokerRowColour(3, 0x445566);
    EXPECT_EQ(GetBrokerColor(456), 0x445566);
    int32_t colour = 0;
    EXPECT_FALSE(BrokerRowColour(0, colour)) << "the header has no colour to choose";
    EXPECT_FALSE(BrokerRowColour(4, colour));
    // Rows 0 and 1 are fixed and row 9 lies past the end, so all four rows must remain.
    for (int32_t row : {0, 1, 9})
        DeleteBrokerRow(row);
    EXPECT_EQ(Texts().size(), 4u);
    DeleteBrokerRow(2);
    // Broker 456 has moved up from row 3 to row 2.
    EXPECT_EQ(Texts(), (std::vector<std::string>{GetLangText(txt::BrokerColorBroker), GetLangText(txt::Own),
                                                 "0456 - "}));
    EXPECT_EQ(GetBrokerColor(123), -1);
}

TEST(BrokerNumberTest, OnlyIntegersWithANonZeroLow16BitsNameABroker)
{
    struct Case {
        const char* typed;
        int32_t number;
    };
    // The cases cover both sides of the 16-bit rule, a sign with and without digits, trailing
    // letters, and ten digits, one more than allowed.
    for (const Case& c : {Case{"123", 123}, Case{"+7", 7}, Case{"65536", 0}, Case{"65537", 65537},
                          Case{"12a", 0}, Case{"", 0}, Case{"0", 0}, Case{"1234567890", 0}, Case{"-", 0}}) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(ParseBrokerNumber(c.typed), c.number);
    }
}

TEST(BrokerColorRowsNoListTest, NothingWithoutTheColourList)
{
    // Uses no fixture, so InitBrokerLists is not called for this test.
    EXPECT_TRUE(BrokerColorRows().empty());
}

} // namespace
