/*
 * Shows the profit and loss table of one underlying in a modal dialog, and makes this dialog and
 * the chart available to the rest of the program. Prepare values the table first, then fits the
 * grid to it, and ShowFor runs the dialog on the result. The grid holds no text of its own but
 * asks the table for each cell. The installer at the end puts both dialogs behind the TBookDialogs
 * interface, so callers need neither class.
 */
#include "accounts/ui/Posbookplbox.h"

#include "accounts/ui/Plchart.h"
#include "core/Clock.h"
#include "core/Desktopprop.h"
#include "core/Langtext.h"
#include "core/Options.h"
#include "core/Textids.h"
#include "links/Clientacc.h"
#include "platform/gui/Keptdialog.h"
#include "shell/ui/Shareddlghost.h"

#include <QVBoxLayout>

#include <cstdio>
#include <cstring>

TfrmBookPLBox::TfrmBookPLBox(QWidget* owner)
    : Form({.style = qm::gui::FormStyle::Dialog}, owner), tblBookPL(new qm::gui::Grid(this))
{
    setWindowFlag(Qt::WindowStaysOnTopHint);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(tblBookPL);
    tblBookPL->OnGetCellText = [this](int col, int row) -> std::optional<QString> {
        return QString::fromUtf8(table_.Cell(col, row).c_str());
    };
    resize(720, 480);
    // Sets only the options that don't depend on data; row and column counts wait for Prepare.
    SetupGrid();
}

void TfrmBookPLBox::SetupGrid()
{
    tblBookPL->SetFixedRows(1);
    tblBookPL->SetFixedCols(1);
    tblBookPL->SetGridLineWidth(0);
    tblBookPL->SetColumnSizing(true);
    tblBookPL->SetRangeSelect(true);
    tblBookPL->SetRowSelect(false);
    tblBookPL->SetHintsForLongTexts(true);
    tblBookPL->SetClipboardKeys(true);
}

void TfrmBookPLBox::ApplyColors()
{
    tblBookPL->SetFontColor(DesktopColors.foreground);
    tblBookPL->SetColor(DesktopColors.background);
    tblBookPL->SetBands(true, DesktopColors.background, DesktopColors.background2);
    tblBookPL->SetFixedFontColor(0x008000);
    tblBookPL->SetFixedColor(0xC0C0C0);
    tblBookPL->SetSelectionColors(DesktopColors.background, DesktopColors.foreground);
}

void TfrmBookPLBox::Prepare(const char* underlying)
{
    // The dialog answers no display event, so colours are taken afresh here and a changed setting
    // shows at the next opening.
    ApplyColors();
    // This has to precede the lines below, which read the row count, the column count and the
    // presence of prices from the newly valued table.
    table_.SetUnderlying(underlying, static_cast<time_t>(qm::NowSeconds()));
    tblBookPL->SetRowCount(table_.RowCount());
    tblBookPL->SetColCount(table_.ColCount());
    // Without prices the grid lines stay off, so an empty table shows no empty cells.
    tblBookPL->SetGridLineWidth(table_.HasPrices() ? 1 : 0);
    tblBookPL->RepaintAll();
    tblBookPL->AutoSizeColumns(true, WindowOptions.AutoColumnPadding);
    SetCaption();
}

int TfrmBookPLBox::ShowFor(const char* underlying)
{
    Prepare(underlying);
    return ShowModal();
}

void TfrmBookPLBox::FormShow()
{
    SetCaption();
}

void TfrmBookPLBox::SetCaption()
{
    char caption[200];
    // The account number may fill its field without a terminator, so its printed length is bounded
    // by the field's size.
    if (ClientAcc.AccNo[0] != '\0')
        std::snprintf(caption, sizeof caption, "%.50s - [%.*s]", "Position Book P/L",
                      static_cast<int>(strnlen(ClientAcc.AccNo, sizeof ClientAcc.AccNo)), ClientAcc.AccNo);
    else
        std::snprintf(caption, sizeof caption, "%.50s - %.50s", "Position Book P/L",
                      GetLangText(txt::TradeStatisticsNotLoggedIn));
    Form::SetCaption(QString::fromUtf8(caption));
}

namespace {

// One dialog per type is kept and used again, so its state carries over between showings; a chart
// left transposed opens transposed.
template <class Dialog> Dialog& BookPLDialog()
{
    return qm::gui::KeptDialog<Dialog>(nullptr);
}

// Both calls return only when their modal dialog has been closed, and the dialog's result is
// dropped because the interface has no use for it.
class TBookPLDialogs final : public TBookDialogs {
  public:
    void ShowPLTable(const char* underlying) override
    {
        (void)BookPLDialog<TfrmBookPLBox>().ShowFor(underlying);
    }
    void ShowPLChart(const char* underlying) override
    {
        (void)BookPLDialog<TfrmBookPLChart>().ShowFor(underlying);
    }
};

} // namespace

// Callers reach the two dialogs through BookDialogs, so replacing them means installing another
// TBookDialogs here.
void InstallBookPLDialogs(qm::Installation& program)
{
    program.Install<TBookPLDialogs>(BookDialogs);
}
