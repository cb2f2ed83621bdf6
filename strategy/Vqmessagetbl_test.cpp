/*
 * Checks the value list and its grid model without a window. The first test covers storing:
 * cutting, number reading and entry numbers outside the list. The others drive the table as a
 * window would, through cells, polls, edits and button presses, with values written to its list
 * directly by the store function.
 */
#include "strategy/Vqmessagetbl.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(MessageValues, StoreCutTextsAndReadNumbersOnly)
{
    TMessageCtrl ctrl;
    TMessageList* list = &ctrl.List();
    ShowMessageDataByNo(list, 3, std::string(150, 'L'), "12.5");
    EXPECT_EQ(GetMessageLabelByNo(list, 3), std::string(99, 'L'));
    EXPECT_EQ(GetMessageDataByNo(list, 3), 12.5);

    struct Case {
        const char* data;
        double read;
    };
    // Whole texts count, not their leading digits: "12abc" reads 0 although strtod alone would
    // give 12. The last two cases sit on either side of the digit limit, 16 refused and 15 read.
    const Case cases[] = {{"-7", -7},
                          {"1,000", 0},
                          {"12abc", 0},
                          {"", 0},
                          {"1234567890123456", 0},
                          {"123456789012345", 123456789012345.0}};
    for (const Case& c : cases) {
        ShowMessageDataByNo(list, 4, "x", c.data);
        EXPECT_EQ(GetMessageDataByNo(list, 4), c.read) << c.data;
    }

    // A character is never cut in half: 33 three-byte characters fill 99 bytes.
    std::string chinese;
    for (int i = 0; i < 40; ++i)
        chinese += "\xE7\x9B\x88";
    // The label is 40 x 3 = 120 bytes. The cut at 99 falls just before the 34th character, so no
    // further byte is given up; the 40 nines are cut to 29.
    ShowMessageDataByNo(list, 5, chinese, std::string(40, '9'));
    EXPECT_EQ(GetMessageLabelByNo(list, 5), chinese.substr(0, 99));
    const int32_t five = 5;
    EXPECT_EQ(list->FindRecord(&five)->Data, std::string(29, '9'));

    // 21 and 0 lie just outside the keys 1 to 20. Neither may create an entry, which the count at
    // the end confirms.
    ShowMessageDataByNo(list, 21, "dropped", "1");
    ShowMessageDataByNo(list, 0, "dropped", "1");
    ShowMessageDataByNo(nullptr, 1, "dropped", "1");
    EXPECT_EQ(GetMessageDataByNo(list, 21), 0);
    EXPECT_EQ(GetMessageLabelByNo(nullptr, 3), "");
    EXPECT_EQ(list->Count(), kMessageEntries);
}

TEST(MessageTable, FormsDifferInColumnsAndWidths)
{
    TMessageTbl shared(TMessageTbl::kMessageWindow);
    TMessageTbl own(TMessageTbl::kScriptWindow);
    ASSERT_EQ(shared.ColCount(), 3);
    ASSERT_EQ(own.ColCount(), 4);
    EXPECT_EQ((std::vector<int32_t>{shared.ColWidth(0), shared.ColWidth(1), shared.ColWidth(2)}),
              (std::vector<int32_t>{50, 100, 100}));
    EXPECT_EQ((std::vector<int32_t>{own.ColWidth(0), own.ColWidth(1), own.ColWidth(2), own.ColWidth(3)}),
              (std::vector<int32_t>{50, 60, 60, 80}));
    EXPECT_EQ(own.Cell(0, 0), "No.");
    EXPECT_EQ(own.Cell(3, 0), "Function Key");
    // Column 3 does not exist in form 1, so even its header is empty.
    EXPECT_EQ(shared.Cell(3, 0), "");
    EXPECT_EQ(shared.Cell(0, 20), "20");

    ShowMessageDataByNo(&own.List(), 2, "Buy", "1");
    EXPECT_EQ(own.ButtonCaption(2), "Buy");
    EXPECT_EQ(own.ButtonCaption(3), "Func3");
    std::vector<std::string> pressed;
    own.OnButton = [&](const std::string& label) { pressed.push_back(label); };
    own.PressButton(2);
    // Row 0 is the header and has no entry, so the handler stays uncalled and the list below holds
    // one label.
    own.PressButton(0);
    EXPECT_EQ(pressed, std::vector<std::string>{"Buy"});
}

TEST(MessageTable, APollRedrawsEachChangedRowOnce)
{
    TMessageTbl table(TMessageTbl::kMessageWindow);
    // Takes whatever flags the filling of the list left, so that the polls below see the test's
    // own writes alone.
    table.Poll(); // the entries' first drawing
    EXPECT_TRUE(table.Poll().empty());
    ShowMessageDataByNo(&table.List(), 7, "a", "1");
    ShowMessageDataByNo(&table.List(), 2, "b", "2");
    ShowMessageDataByNo(&table.List(), 7, "c", "3");
    // Rows come in list order, not in the order written, and row 7 appears once although it was
    // stored twice; its cells hold the second values.
    EXPECT_EQ(table.Poll(), (std::vector<int32_t>{2, 7}));
    EXPECT_EQ(table.Cell(1, 7), "c");
    EXPECT_EQ(table.Cell(2, 7), "3");
    EXPECT_TRUE(table.Poll().empty());
}

TEST(MessageTable, DoubleClicksEditLabelsAndDataThroughTheInputBox)
{
    TMessageTbl table(TMessageTbl::kMessageWindow);
    ShowMessageDataByNo(&table.List(), 4, "Old", "5");
    const auto label = table.EditFor(1, 4);
    ASSERT_TRUE(label);
    EXPECT_EQ(label->caption, "Input");
    EXPECT_EQ(label->prompt, "Please input the label:");
    EXPECT_EQ(label->text, "Old");
    const auto data = table.EditFor(2, 4);
    ASSERT_TRUE(data);
    EXPECT_EQ(data->prompt, "Please input the data(digital only):");
    EXPECT_EQ(data->text, "5");
    // The entry number in column 0 cannot be edited, and rows 0 and 21 have no entry.
    EXPECT_FALSE(table.EditFor(0, 4));
    EXPECT_FALSE(table.EditFor(1, 0));
    EXPECT_FALSE(table.EditFor(1, 21));

    // The data is edited before the label, so the checks also show that a label edit keeps the
    // data.
    table.ApplyEdit(2, 4, "not digits");
    table.ApplyEdit(1, 4, std::string(120, 'n'));
    EXPECT_EQ(table.Cell(2, 4), "not digits");
    EXPECT_EQ(table.Cell(1, 4), std::string(99, 'n'));
}

} // namespace
