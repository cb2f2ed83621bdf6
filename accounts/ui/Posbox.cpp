/*
 * Shows the current account's positions in a grid. The model in table_ holds the cells, the
 * columns and the current row, and the grid fetches its text from there through a callback.
 * Account, price, display and language events arrive through the answers set up in Register; their
 * handlers update the model before ShowTable carries it to the grid. Clicks go the other way: they
 * set table_.currentRow, and cell actions then read the row from the table. The column layout is
 * kept in the desktop file.
 */
#include "accounts/ui/Posbox.h"

#include "accounts/Posclose.h"
#include "accounts/ui/Accbox.h"
#include "accounts/ui/Posclicks.h"
#include "base/registry/Reginifile.h"
#include "core/Desktopprop.h"
#include "core/Langtext.h"
#include "core/Options.h"
#include "core/Textids.h"
#include "core/ui/Basetbl.h"
#include "links/Clientacc.h"
#include "links/Loginstate.h"
#include "links/Pricedata.h"
#include "platform/gui/Captionbtns.h"
#include "platform/gui/Formplace.h"
#include "shell/ui/Desktopanswers.h"
#include "shell/ui/Entrypoints.h"
#include "shell/ui/Fanoutevents.h"
#include "shell/ui/Webhelpbox.h"
#include "shell/ui/Windowfactory.h"

#include <QMenu>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// Saving and loading both build their key here, so the two cannot drift apart.
std::string ColumnsSection(const std::string& section)
{
    return section + "\\Columns\\PosColumns";
}

} // namespace

void TfrmPos::Register()
{
    using namespace qm::wm;
    RegisterWindowClass<TfrmPos>({.setUp = [](qm::gui::Form& form) {
        auto& window = static_cast<TfrmPos&>(form);
        window.ApplyColors();
        window.Table().Refresh();
        window.ShowTable(true);
    }});
    Answer<PollDataChgEvent, TfrmPos>([](TfrmPos& w, PollDataChgEvent&) { w.PollDataChg(); });
    Answer<AccountLoadedEvent, TfrmPos>([](TfrmPos& w, AccountLoadedEvent&) { w.AccountLoaded(); });
    Answer<DisplaySettingsEvent, TfrmPos>(
        [](TfrmPos& w, DisplaySettingsEvent&) { w.ApplyDisplaySettings(); });
    Answer<LanguageEvent, TfrmPos>([](TfrmPos& w, LanguageEvent&) { w.UpdateLanguage(); });
    AnswerDesktop<TfrmPos>();
}

TfrmPos::TfrmPos(QWidget* owner) : Form({.style = qm::gui::FormStyle::MdiChild}, owner)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    captionButtons = new qm::gui::CaptionButtons(this);
    captionButtons->Add("?", QString());
    captionButtons->OnClick = [](int, bool) { OpenWebHelp("help=04010000"); };
    layout->addWidget(captionButtons, 0, Qt::AlignRight);
    tblPos = new qm::gui::Grid(this);
    layout->addWidget(tblPos, 1);
    popEditColumn = new QMenu(this);
    mnuEditColumn = popEditColumn->addAction(QString(), this, [this] { EditColumns(); });

    tblPos->SetFixedRows(1);
    tblPos->SetGridLineWidth(0);
    tblPos->OnGetCellText = [this](int col, int row) -> std::optional<QString> {
        return QString::fromStdString(table_.Cell(col, row));
    };
    WireCellClicks(
        tblPos, [this](int col, int row) { ClickCell(col, row); },
        [this](int col, int row) {
            // The action receives the column alone and finds the row in the table, so the row must
            // be set first. Enter comes here without passing through ClickCell, which would
            // otherwise have set it.
            table_.currentRow = row;
            RunPosCellAction(table_, col);
        });
    tblPos->OnRightClickCell = [this](int col, int row) { RightClickCell(col, row); };
    tblPos->OnGridHint = [this](int col, int row) {
        // The hint covers the data cells from the pcPrev column to the pcNet column as they are
        // now placed. With pcPrev at 3 and pcNet at 6, columns 3 to 6 get it; without a pcPrev
        // column the test on first turns it off.
        const int first = table_.PosOfColumn(poscol::pcPrev), last = table_.PosOfColumn(poscol::pcNet);
        return row > 0 && first >= 0 && col >= first && col <= last
                   ? QString::fromUtf8(GetLangText(txt::QuantityAveragePrice))
                   : QString();
    };
    resize(640, 200);
    SetTexts();
}

TfrmPos::~TfrmPos() = default;

void TfrmPos::FormShow()
{
    // Later shows must not run the grid setup again, so the first one sets shown_ and the rest
    // return here.
    if (shown_)
        return;
    shown_ = true;
    SetTexts();
    table_.SetupGrid();
    ShowTable(true);
}

void TfrmPos::FormClose(qm::gui::CloseAction& action)
{
    action = qm::gui::CloseAction::Free;
}

void TfrmPos::SetTexts()
{
    mnuEditColumn->setText(QString::fromUtf8(GetLangText(txt::EditColumns)));
    SetCaption();
}

void TfrmPos::SetCaption()
{
    char caption[200];
    // The account number may fill its array with no terminator, so strnlen bounds the length and
    // "%.*s" prints just that many characters.
    if (ClientAcc.AccNo[0] != '\0')
        std::snprintf(caption, sizeof caption, "%.50s - [%.*s]", GetLangText(txt::TradeStatisticsTitle),
                      static_cast<int>(strnlen(ClientAcc.AccNo, sizeof ClientAcc.AccNo)), ClientAcc.AccNo);
    else
        std::snprintf(caption, sizeof caption, "%.50s - %.50s", GetLangText(txt::TradeStatisticsTitle),
                      GetLangText(txt::TradeStatisticsNotLoggedIn));
    Form::SetCaption(QString::fromStdString(caption));
}

void TfrmPos::ApplyColors()
{
    tblPos->SetFontColor(DesktopColors.foreground);
    tblPos->SetColor(DesktopColors.background);
    tblPos->SetBands(true, DesktopColors.background, DesktopColors.background2);
    tblPos->SetFixedFontColor(0x008000);
    tblPos->SetSelectionColors(0x008000, 0xFFFFFF);
    ApplyAccessColor();
}

void TfrmPos::ApplyAccessColor()
{
    // An AE code's data is a net-basis snapshot: its headings turn sky blue.
    tblPos->SetFixedColor(AccessedAsAE ? qm::gui::clSkyBlue : qm::gui::clBtnFace);
}

void TfrmPos::ShowTable(bool all)
{
    ShowPositionRows(table_, tblPos, all);
    tblPos->SetSelectionVisible(table_.PositionCount() > 0);
    // Row 0 is the title, so with 5 data rows a currentRow of 1 to 5 is selected in the grid. With
    // 0 or 6 the grid keeps the row it has.
    if (table_.currentRow >= 1 && table_.currentRow < table_.DataRowCount() + 1)
        tblPos->SetRow(table_.currentRow);
}

void TfrmPos::PollDataChg()
{
    bool refresh = false;
    // The refresh is wanted once, when the product list becomes complete, not on each poll after
    // that. For ProductDataComplete values of 0, 1, 1 on successive polls it is asked for on the
    // second alone; a return to 0 arms it again.
    if (ProductDataComplete != 0 && !productListSeen_) {
        productListSeen_ = true;
        refresh = true;
    } else if (ProductDataComplete == 0) {
        productListSeen_ = false;
    }
    if (ClientAcc.AccPosList != nullptr && ClientAcc.AccPosList->IsChanged())
        refresh = true;
    if (refresh)
        table_.Refresh();
    // Runs on every poll, after any full refresh, so that it works on the current rows. ShowTable
    // then copies everything if there was a refresh, and otherwise the rewritten rows.
    table_.UpdateChanged();
    ShowTable(refresh);
    if (ClientAcc.AccInfoList != nullptr && ClientAcc.AccInfoList->IsUpdated(0) > 0)
        SetCaption();
    PollDeferred(table_);
}

void TfrmPos::AccountLoaded()
{
    // AccessedAsAE may differ for the newly loaded account, so the heading colour is chosen again
    // along with the rows.
    ApplyAccessColor();
    table_.Refresh();
    ShowTable(true);
    SetCaption();
}

void TfrmPos::ApplyDisplaySettings()
{
    ApplyColors();
    table_.Refresh();
    ShowTable(true);
}

void TfrmPos::UpdateLanguage()
{
    SetTexts();
    ApplyDisplaySettings();
}

void TfrmPos::ClickCell(int col, int row)
{
    if (row == 0) {
        if (!table_.CanSort(col))
            return;
        // A second click on the same title reverses the order, and another title starts ascending.
        // Clicking 4, 4, 2 sorts by 4 ascending, 4 descending, then 2 ascending.
        sortAscending_ = sortColumn_ == col ? !sortAscending_ : true;
        sortColumn_ = col;
        // The model takes over the grid's selected row before sorting; afterwards ShowTable
        // selects whatever row currentRow then names.
        table_.currentRow = tblPos->Row();
        table_.SortByColumn(col, sortAscending_);
        ShowTable(true);
        return;
    }
    table_.currentRow = row;
    if (table_.onChange)
        table_.onChange(col, row);
}

void TfrmPos::RightClickCell(int, int row)
{
    if (row == 0) {
        // The tag marks the menu as opened from the title row; EditColumns does nothing unless it
        // is 1.
        popEditColumn->setProperty("tag", 1);
        tblPos->SetPopupMenu(popEditColumn);
        return;
    }
    table_.currentRow = row;
    tblPos->SetPopupMenu(nullptr); // the window has no row menu
}

void TfrmPos::EditColumns()
{
    if (popEditColumn->property("tag").toInt() != 1)
        return;
    if (EditPositionColumns(table_))
        ShowTable(true);
}

void TfrmPos::SaveDesktop(TRegIniFile& file, const std::string& section)
{
    SaveFormBounds(*this, file, section);
    const std::string columns = ColumnsSection(section);
    const std::vector<int32_t>& ids = table_.Columns();
    file.WriteInteger(columns, "ColCount", static_cast<int32_t>(ids.size()));
    // The keys count from 1, so three columns are written as Col1, Col2 and Col3. LoadDesktop must
    // use the same numbering.
    for (size_t i = 0; i < ids.size(); ++i)
        file.WriteInteger(columns, "Col" + std::to_string(i + 1), ids[i]);
    file.WriteInteger(columns, "LockColumnCount", table_.lockCount);
}

void TfrmPos::LoadDesktop(TRegIniFile& file, const std::string& section)
{
    LoadFormBounds(*this, file, section);
    const std::string columns = ColumnsSection(section);
    // The count comes from a file and drives the loop below, so it is held between 0 and
    // kPosColumnCount: -3 becomes 0. A missing count also gives 0, and ApplyColumns then receives
    // an empty list.
    const int32_t count = std::clamp(file.ReadInteger(columns, "ColCount", 0), 0, kPosColumnCount);
    std::vector<int32_t> ids;
    for (int32_t i = 1; i <= count; ++i)
        ids.push_back(file.ReadInteger(columns, "Col" + std::to_string(i), 0));
    table_.ApplyColumns(ids);
    table_.lockCount = file.ReadInteger(columns, "LockColumnCount", 1);
    ShowTable(true);
}
