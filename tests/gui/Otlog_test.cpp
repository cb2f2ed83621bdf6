// The Order Trade Message window's rows: each entry of the order/trade log
// one row, newest last, also when an entry's first cell is empty.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "accounts/ui/Install.h"
#include "accounts/ui/Otlogbox.h"
#include "core/Langtext.h"
#include "shell/ui/Windowfactory.h"
#include "tests/support/Programstate.h"

namespace {

// Builds a log entry whose order number is 100 plus its log number, so a row can be traced to its
// entry: entry 2 shows 102.
TOrdTradeLogData Entry(int32_t number, int16_t kind, const char* text)
{
    TOrdTradeLogData entry{};
    entry.LogNo = number;
    entry.Kind = kind;
    // Copies no terminator. The entry starts zeroed, so the text ends correctly as long as it is
    // shorter than the field.
    std::memcpy(entry.Text, text, std::strlen(text));
    std::memcpy(entry.AccNo, "ACC1", 4);
    std::memcpy(entry.Order.ProdCode, "00005", 5);
    entry.Order.OrderNo = 100 + number;
    entry.Order.BuySell = 'B';
    entry.Order.Qty = 400;
    return entry;
}

} // namespace

class OrderTradeMessageWindow : public qm::testsupport::ProgramStateTest {};

TEST_F(OrderTradeMessageWindow, EveryEntryKeepsItsRow)
{
    qm::Installation installed;
    InstallAccountsUi(installed);
    EXPECT_TRUE(qm::wm::IsWindowClassBuilt("TfrmOrderTradeLog"));
    SetLanguage(LANG_ENGLISH);
    TfrmOrderTradeLog window;
    // The grid is set up before the language call writes its headers.
    window.Table().SetupGrid();
    window.UpdateLanguage();
    EXPECT_EQ(window.Caption().toStdString(), "Order Trade Message");
    qm::gui::Grid* grid = window.tblOrderTradeLog;
    EXPECT_EQ(grid->RowCount(), 2) << "the header and one empty row";

    // No order time: the first cell stays empty, and the next entry must not take its row.
    window.AddEntry(Entry(0, kOrdTradeLogReply, "Add Order  has been sent"));
    window.AddEntry(Entry(1, kOrdTradeLogTrade, "Done Trade"));
    // The first entry took the empty row and the second added one: header plus two.
    ASSERT_EQ(grid->RowCount(), 3);
    EXPECT_EQ(grid->Cell(0, 1).toStdString(), "");
    EXPECT_EQ(grid->Cell(1, 1).toStdString(), "Order");
    EXPECT_EQ(grid->Cell(7, 1).toStdString(), "100");
    EXPECT_EQ(grid->Cell(1, 2).toStdString(), "Trade");
    EXPECT_EQ(grid->Cell(8, 2).toStdString(), "Done Trade");
    EXPECT_EQ(grid->Row(), 2) << "the newest entry is current";

    window.ClearData();
    // Clearing leaves the header and one empty row, as at the start.
    EXPECT_EQ(grid->RowCount(), 2);
    window.AddEntry(Entry(2, kOrdTradeLogTrade, "Done Trade"));
    EXPECT_EQ(grid->RowCount(), 2) << "the entry fills the empty row";
    // Shows that the row holds the new entry and nothing left from before the clearing.
    EXPECT_EQ(grid->Cell(7, 1).toStdString(), "102");

    SetLanguage(LANG_TRADITIONAL);
    window.UpdateLanguage();
    // Row 0 is the header, which must follow the language although entries are already shown.
    EXPECT_EQ(grid->Cell(8, 0).toStdString(), "訊息");
    SetLanguage(LANG_ENGLISH);
}
