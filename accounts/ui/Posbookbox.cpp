/*
 * Shows the account's positions by underlying in one grid and those of a chosen underlying in
 * another. Two table objects hold the data, the grids fetch their cells through callbacks, and
 * ShowGrids carries the tables' sizes over to the grids after a change. Account, price-ready,
 * display and language events rebuild both tables, while polling rebuilds them only when the
 * position list has changed and otherwise updates what moved. Rebuilding and polling both do
 * nothing without the option trading right.
 */
#include "accounts/ui/Posbookbox.h"

#include "base/registry/Reginifile.h"
#include "core/Commondata.h"
#include "core/Desktopprop.h"
#include "core/Langtext.h"
#include "core/Options.h"
#include "core/Rights.h"
#include "core/Textids.h"
#include "links/Clientacc.h"
#include "platform/gui/Captionbtns.h"
#include "platform/gui/Formplace.h"
#include "services/Shareddlgs.h"
#include "shell/ui/Desktopanswers.h"
#include "shell/ui/Entrypoints.h"
#include "shell/ui/Fanoutevents.h"
#include "shell/ui/Webhelpbox.h"
#include "shell/ui/Windowfactory.h"

#include <QMenu>
#include <QSplitter>
#include <QVBoxLayout>

#include <cstdio>
#include <cstring>

void TfrmPosBookBox::Register()
{
    using namespace qm::wm;
    // ApplyDisplaySettings ends in Refresh, so a new window is coloured and filled at once instead
    // of waiting for the next event.
    RegisterWindowClass<TfrmPosBookBox>(
        {.setUp = [](qm::gui::Form& form) { static_cast<TfrmPosBookBox&>(form).ApplyDisplaySettings(); }});
    Answer<PollDataChgEvent, TfrmPosBookBox>([](TfrmPosBookBox& w, PollDataChgEvent&) { w.PollDataChg(); });
    Answer<AccountLoadedEvent, TfrmPosBookBox>(
        [](TfrmPosBookBox& w, AccountLoadedEvent&) { w.AccountLoaded(); });
    Answer<PriceReadyEvent, TfrmPosBookBox>(
        [](TfrmPosBookBox& w, PriceReadyEvent&) { w.PriceReadyUpdate(); });
    Answer<DisplaySettingsEvent, TfrmPosBookBox>(
        [](TfrmPosBookBox& w, DisplaySettingsEvent&) { w.ApplyDisplaySettings(); });
    Answer<LanguageEvent, TfrmPosBookBox>([](TfrmPosBookBox& w, LanguageEvent&) { w.UpdateLanguage(); });
    AnswerDesktop<TfrmPosBookBox>();
}

TfrmPosBookBox::TfrmPosBookBox(QWidget* owner) : Form({.style = qm::gui::FormStyle::MdiChild}, owner)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    captionButtons = new qm::gui::CaptionButtons(this);
    captionButtons->Add("?", QString());
    captionButtons->OnClick = [](int, bool) { OpenWebHelp("help=00000000"); };
    layout->addWidget(captionButtons, 0, Qt::AlignRight);
    splBook = new QSplitter(this);
    tblBookSummary = new qm::gui::Grid(splBook);
    tblBookDetail = new qm::gui::Grid(splBook);
    layout->addWidget(splBook);
    popSummary = new QMenu(this);
    mnuBookPLTable = popSummary->addAction("P/L Table");
    mnuBookPLChart = popSummary->addAction("P/L Chart");
    tblBookSummary->SetPopupMenu(popSummary);
    for (qm::gui::Grid* grid : {tblBookSummary, tblBookDetail}) {
        grid->SetFixedRows(1);
        grid->SetFixedCols(0);
        grid->SetGridLineWidth(0);
    }
    tblBookSummary->OnGetCellText = [this](int col, int row) -> std::optional<QString> {
        return QString::fromStdString(summary_.Cell(col, row));
    };
    tblBookDetail->OnGetCellText = [this](int col, int row) -> std::optional<QString> {
        return QString::fromStdString(detail_.Cell(col, row));
    };
    // Row 0 holds the titles, so a double click there chooses nothing. For other rows
    // OnUnderlyingChosen reads the grid's current row, not the row passed here.
    tblBookSummary->OnDblClickCell = [this](int, int row) {
        if (row >= 1)
            OnUnderlyingChosen();
    };
    tblBookSummary->OnKeyDown = [this](qm::gui::KeyCode& key) {
        if (key.code == qm::gui::vk::Return)
            OnUnderlyingChosen();
    };
    // The underlying is looked up when the menu item is used, so it follows the current row. A row
    // without an underlying opens no dialog. Both connections keep their own copy of this helper,
    // which therefore outlives the constructor.
    const auto openFor = [this](void (*open)(const char*)) {
        const std::string underlying = summary_.SelectedUnderlying(tblBookSummary->Row());
        if (!underlying.empty())
            open(underlying.c_str());
    };
    connect(mnuBookPLTable, &QAction::triggered, this, [openFor] { openFor(&qm::wm::ShowBookPLTable); });
    connect(mnuBookPLChart, &QAction::triggered, this, [openFor] { openFor(&qm::wm::ShowBookPLChart); });
    resize(760, 300);
    SetCaption();
}

TfrmPosBookBox::~TfrmPosBookBox() = default;

void TfrmPosBookBox::FormShow()
{
    // Only the first showing lays out the grids; later ones leave caption and grids as the events
    // have kept them.
    if (shown_)
        return;
    shown_ = true;
    SetCaption();
    ShowGrids();
}

void TfrmPosBookBox::FormClose(qm::gui::CloseAction& action)
{
    action = qm::gui::CloseAction::Free;
}

void TfrmPosBookBox::SetCaption()
{
    char caption[200];
    // An empty account number means no account is loaded. The number is printed with a length
    // bounded by its field, because it may fill the field without a terminator.
    if (ClientAcc.AccNo[0] != '\0')
        std::snprintf(caption, sizeof caption, "%.50s - [%.*s]", "Position Book",
                      static_cast<int>(strnlen(ClientAcc.AccNo, sizeof ClientAcc.AccNo)), ClientAcc.AccNo);
    else
        std::snprintf(caption, sizeof caption, "%.50s - %.50s", "Position Book",
                      GetLangText(txt::TradeStatisticsNotLoggedIn));
    // This class's SetCaption hides the base's function of the same name, so the base has to be
    // named to set the text.
    Form::SetCaption(QString::fromUtf8(caption));
}

void TfrmPosBookBox::ApplyColors(qm::gui::Grid* grid)
{
    grid->SetFontColor(DesktopColors.foreground);
    grid->SetColor(DesktopColors.background);
    grid->SetBands(true, DesktopColors.background, DesktopColors.background2);
    grid->SetFixedFontColor(0x008000);
    grid->SetFixedColor(0xC0C0C0);
    grid->SetSelectionColors(DesktopColors.background, DesktopColors.foreground);
}

void TfrmPosBookBox::ShowGrids()
{
    // The detail's count is its rows less the title row: 4 rows give 3 and turn the grid lines on,
    // a lone title row gives 0 and turns them off. The summary counts its underlyings directly.
    for (auto [grid, rows, cols, count] :
         {std::tuple{tblBookSummary, summary_.RowCount(), kBookSummaryColumns, summary_.UnderlyingCount()},
          std::tuple{tblBookDetail, detail_.RowCount(), kBookDetailColumns, detail_.RowCount() - 1}}) {
        grid->SetRowCount(rows);
        grid->SetColCount(cols);
        grid->SetGridLineWidth(count > 0 ? 1 : 0);
        grid->RepaintAll();
        // Sizing the columns comes last because it has to work on the new row and column counts.
        grid->AutoSizeColumns(true, WindowOptions.AutoColumnPadding);
    }
}

void TfrmPosBookBox::Refresh()
{
    if (!HasRight(Right::OptionTrading))
        return;
    summary_.Refresh();
    detail_.Refresh();
    ShowGrids();
}

void TfrmPosBookBox::PollDataChg()
{
    if (!HasRight(Right::OptionTrading))
        return;
    // The list pointer may be null, so it is tested first. A changed list calls for a full
    // rebuild, after which the finer update below is not needed.
    if (ClientAcc.AccPosList != nullptr && ClientAcc.AccPosList->IsChanged() > 0) {
        Refresh();
        return;
    }
    // Both updates run before their results are combined. Joined directly with ||, a change in the
    // summary would skip the detail's update.
    const bool summary = summary_.UpdateChanged();
    const bool detail = detail_.UpdateChanged();
    if (summary || detail)
        ShowGrids();
}

void TfrmPosBookBox::AccountLoaded()
{
    SetCaption();
    Refresh();
}

void TfrmPosBookBox::PriceReadyUpdate()
{
    Refresh();
}

void TfrmPosBookBox::ApplyDisplaySettings()
{
    // Colours are set even for users without the right, as only the Refresh below checks it.
    ApplyColors(tblBookSummary);
    ApplyColors(tblBookDetail);
    Refresh();
}

void TfrmPosBookBox::UpdateLanguage()
{
    SetCaption();
    ApplyDisplaySettings();
}

void TfrmPosBookBox::OnUnderlyingChosen()
{
    const std::string underlying = summary_.SelectedUnderlying(tblBookSummary->Row());
    // With no underlying on the current row, the detail keeps showing the one chosen before.
    if (underlying.empty())
        return;
    // The detail has to switch first, since ShowGrids takes the new row count from it.
    detail_.SelectUnderlying(underlying);
    ShowGrids();
}

void TfrmPosBookBox::SaveDesktop(TRegIniFile& file, const std::string& section)
{
    SaveFormBounds(*this, file, section);
    // The splitter's position is stored as the width of its left grid.
    file.WriteInteger(section, "HSplitPos", tblBookSummary->width());
}

void TfrmPosBookBox::LoadDesktop(TRegIniFile& file, const std::string& section)
{
    // The bounds come first, because the split below is worked out from the restored window width.
    LoadFormBounds(*this, file, section);
    const int split = file.ReadInteger(section, "HSplitPos", tblBookSummary->width());
    // The detail gets what the summary leaves, never less than 0: in a window 760 wide, a split of
    // 300 leaves 460 and a split of 900 leaves 0.
    splBook->setSizes({split, std::max(0, width() - split)});
}
