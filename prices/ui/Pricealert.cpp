/*
 * Two grids show price alerts, active ones above triggered ones, and menu actions change the
 * underlying rows. Each TPriceAlertTbl copies its rows' texts into cells_, and the grid's text
 * callback reads only that copy, so a change becomes visible after RefreshAll or RefreshChanged.
 * Actions find their alert by the number in the first cell of a row, then refresh the grid. Alerts
 * are loaded in the window's constructor and closed in FormClose; outside callers reach the window
 * through PriceAlertWindow.
 */
#include "prices/ui/Pricealert.h"

#include "base/registry/Reginifile.h"
#include "core/Desktopprop.h"
#include "core/Langtext.h"
#include "core/Textids.h"
#include "platform/gui/Captionbtns.h"
#include "platform/gui/Controls.h"
#include "platform/gui/Formplace.h"
#include "platform/gui/Grid.h"
#include "platform/gui/Menus.h"
#include "platform/gui/Registry.h"
#include "prices/ui/Pricealertsetting.h"
#include "services/Webopeners.h"
#include "shell/ui/Desktopanswers.h"
#include "shell/ui/Fanoutevents.h"
#include "shell/ui/Mainwin.h"
#include "shell/ui/Windowfactory.h"

#include <QSplitter>
#include <QVBoxLayout>

#include <algorithm>
#include <optional>

namespace {

constexpr int kAlertGridPadding = 4;
constexpr int kAlertNumberWidth = 20;
constexpr TColor kAlertHeaderText = 0x800000;
constexpr TColor kAlertHeaderBack = 0xC0C0C0;

QString Utf8(const std::string& text)
{
    return QString::fromUtf8(text.c_str());
}

} // namespace

// --- Grid ------------------------------------------------------------------------

TPriceAlertTbl::TPriceAlertTbl(qm::gui::Grid* grid, TAlertTableMode mode) : grid_(grid), rows_(mode)
{
    // Both callbacks capture this, so the object must stay at its address for as long as the grid
    // may call them. The window keeps it as a direct member.
    captions_ = rows_.Captions();
    grid_->OnGetCellText = [this](int col, int row) -> std::optional<QString> {
        if (col < 0 || col >= rows_.ColumnCount())
            return std::nullopt;
        if (row == 0)
            return col < int(captions_.size()) ? Utf8(captions_[size_t(col)]) : QString();
        // Grid row 0 is the header, so data row 3 reads cells_[2]. A negative row wraps to a huge
        // index and gives empty text through the bounds check, as does the blank row of an empty
        // list.
        const size_t index = size_t(row - 1);
        if (index >= cells_.size() || size_t(col) >= cells_[index].size())
            return QString();
        return Utf8(cells_[index][size_t(col)]);
    };
    // A right click selects the row the menu then works on.
    grid_->OnRightClickCell = [this](int, int row) {
        // The header is left out, so a right click there keeps the current selection.
        if (row > 0)
            grid_->SetRow(row);
    };
}

// Needs to run before the first fill: it resets the grid to the single blank row. The column count
// is set before UpdateLanguage, which measures the columns.
void TPriceAlertTbl::SetupGrid()
{
    grid_->SetFixedCols(0);
    grid_->SetFixedRows(1);
    grid_->SetRangeSelect(false);
    grid_->SetRowSelect(true);
    grid_->SetHintsForLongTexts(true);
    grid_->SetColCount(rows_.ColumnCount());
    ShowRowCount(0);
    UpdateLanguage();
}

void TPriceAlertTbl::ApplyColors()
{
    grid_->SetFontColor(DesktopColors.foreground);
    grid_->SetColor(DesktopColors.background);
    grid_->SetFixedFontColor(kAlertHeaderText);
    grid_->SetFixedColor(kAlertHeaderBack);
    const TSelectionColors selection = ReadableSelectionColors(DesktopColors);
    grid_->SetSelectionColors(selection.background, selection.text);
    grid_->SetBands(true, DesktopColors.background, DesktopColors.background2);
    grid_->RepaintAll();
}

// Renews only the headings; the cell texts stay as they were until RefreshAll reads them again.
void TPriceAlertTbl::UpdateLanguage()
{
    captions_ = rows_.Captions();
    AutoSize();
}

void TPriceAlertTbl::AutoSize()
{
    grid_->AutoSizeColumns(true, kAlertGridPadding);
    grid_->AutoSizeRows(kAlertGridPadding);
    // Column 0 keeps a minimum width: a measured 12 becomes 20, while a measured 35 stays. It must
    // follow AutoSizeColumns, which would otherwise overwrite it.
    grid_->SetColWidth(0, std::max(kAlertNumberWidth, grid_->ColWidth(0)));
    grid_->RepaintAll();
}

void TPriceAlertTbl::ShowRowCount(int32_t count)
{
    // An empty list shows one blank row that does not look selected.
    grid_->SetRowCount(std::max(count, 1) + 1);
    // A count of 0 gives two grid rows, header and blank, without lines or visible selection; a
    // count of 3 gives four rows with both.
    grid_->SetGridLineWidth(count > 0 ? 1 : 0);
    grid_->SetSelectionVisible(count > 0);
}

void TPriceAlertTbl::FillRow(int32_t index)
{
    // An index outside cells_ is ignored, so rows reported by a poll cannot write past the last
    // full refresh.
    if (index >= 0 && size_t(index) < cells_.size())
        cells_[size_t(index)] = rows_.RowCells(index);
}

void TPriceAlertTbl::RefreshAll()
{
    const int32_t count = rows_.RowCount();
    rows_.Shown();
    // The copy gets its full size first, because FillRow skips any index beyond it.
    cells_.assign(size_t(count), {});
    for (int32_t i = 0; i < count; ++i)
        FillRow(i);
    ShowRowCount(count);
    grid_->RepaintAll();
}

void TPriceAlertTbl::RefreshChanged()
{
    std::vector<int32_t> rows;
    // Changed rows alone are refilled and repainted without measuring, so column widths hold still
    // while prices move. A change of the whole list takes the full path and sizes the columns
    // again.
    switch (rows_.Changes(rows)) {
    case TPriceAlertTable::TRefresh::None:
        return;
    case TPriceAlertTable::TRefresh::All:
        RefreshAll();
        AutoSize();
        return;
    case TPriceAlertTable::TRefresh::Rows:
        for (const int32_t index : rows) {
            FillRow(index);
            // Row indexes count from 0 without the header, so index 4 repaints grid row 5.
            grid_->RepaintRow(index + 1);
        }
        return;
    }
}

int32_t TPriceAlertTbl::NumberOfRow(int row) const
{
    // With an empty list the blank row 1 gives index 0 against a size of 0, hence -1. A row that
    // was sized but not filled has no first cell and also gives -1.
    if (row < 1 || size_t(row - 1) >= cells_.size() || row >= grid_->RowCount() ||
        cells_[size_t(row - 1)].empty())
        return -1;
    // The number is read back from the text of column 0, so that column must go on showing the
    // alert's number.
    return TPriceAlertTable::NumberOfCell(cells_[size_t(row - 1)][0]);
}

int32_t TPriceAlertTbl::SelectedNumber() const
{
    return NumberOfRow(grid_->Row());
}

// --- Window ------------------------------------------------------------------------

void TfrmPriceAlert::Register()
{
    using namespace qm::wm;
    RegisterWindowClass<TfrmPriceAlert>({.required = {Right::PriceAlert}, .instances = Instances::Restore});
    Answer<PollDataChgEvent, TfrmPriceAlert>([](TfrmPriceAlert& w, PollDataChgEvent&) { w.PollDataChg(); });
    Answer<LanguageEvent, TfrmPriceAlert>([](TfrmPriceAlert& w, LanguageEvent&) { w.UpdateLanguage(); });
    // New display settings need the grids reloaded as well as recoloured, since the reload
    // measures columns and rows again.
    Answer<DisplaySettingsEvent, TfrmPriceAlert>([](TfrmPriceAlert& w, DisplaySettingsEvent&) {
        w.ApplyColors();
        w.ReloadGrids();
    });
    AnswerDesktop<TfrmPriceAlert>();
}

// The grid pointers are declared before active_ and triggered_ in the class, so both grids exist
// when the tables attach their callbacks. Keep that order.
TfrmPriceAlert::TfrmPriceAlert(QWidget* owner)
    : Form({.style = qm::gui::FormStyle::MdiChild}, owner), tblPriceAlert(new qm::gui::Grid(this)),
      tblPriceAlerted(new qm::gui::Grid(this)), active_(tblPriceAlert, TAlertTableMode::Active),
      triggered_(tblPriceAlerted, TAlertTableMode::Triggered)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    btnHelp = new qm::gui::CaptionButtons(this);
    btnHelp->Add("?", QString());
    btnHelp->OnClick = [](int, bool) { OpenWebHelp("help=12010000"); };
    layout->addWidget(btnHelp, 0, Qt::AlignRight);
    auto* splitter = new QSplitter(Qt::Vertical, this);
    splitter->addWidget(tblPriceAlert);
    splitter->addWidget(tblPriceAlerted);
    layout->addWidget(splitter, 1);
    // Menu items start with empty texts; UpdateLanguage, first called from FormShow, fills them
    // in.
    BuildMenus();
    // The window owns the alerts while it exists: they come back stopped.
    LoadPriceAlerts();
    ApplyColors();
    resize(720, 420);
}

TfrmPriceAlert::~TfrmPriceAlert() = default;

void TfrmPriceAlert::BuildMenus()
{
    PriceAlertMenu = new qm::gui::PopupMenu(this);
    mnuAdd = qm::gui::AddMenuItem(PriceAlertMenu, QString(), [this] { mnuAddClick(); });
    mnuDelete = qm::gui::AddMenuItem(PriceAlertMenu, QString(), [this] { mnuDeleteClick(); });
    mnuChange = qm::gui::AddMenuItem(PriceAlertMenu, QString(), [this] { mnuChangeClick(); });
    qm::gui::AddMenuSeparator(PriceAlertMenu);
    mnuRun = qm::gui::AddMenuItem(PriceAlertMenu, QString(), [this] { SetSelectedRunning(1); });
    mnuStop = qm::gui::AddMenuItem(PriceAlertMenu, QString(), [this] { SetSelectedRunning(0); });
    mnuRunAll = qm::gui::AddMenuItem(PriceAlertMenu, QString(), [this] { SetAllRunning(1); });
    mnuStopAll = qm::gui::AddMenuItem(PriceAlertMenu, QString(), [this] { SetAllRunning(0); });
    PriceAlertMenu->OnPopup = [this] {
        // Checked at each opening of the menu, since the selection may have moved: Run is disabled
        // for an alert that has already triggered.
        mnuRun->setEnabled(!active_.Rows().IsTriggered(active_.SelectedNumber()));
    };
    tblPriceAlert->SetPopupMenu(PriceAlertMenu);
    tblPriceAlert->OnDblClickCell = [this](int, int row) { ChangeRow(row); };

    pumPriceAlerted = new qm::gui::PopupMenu(this);
    mnuDeleteAlerted = qm::gui::AddMenuItem(pumPriceAlerted, QString(), [this] { mnuDeleteAlertedClick(); });
    mnuDeleteAll = qm::gui::AddMenuItem(pumPriceAlerted, QString(), [this] { mnuDeleteAllClick(); });
    tblPriceAlerted->SetPopupMenu(pumPriceAlerted);
}

void TfrmPriceAlert::UpdateLanguage()
{
    SetCaption(qm::gui::LangText(txt::PriceAlertCaption));
    mnuAdd->setText(qm::gui::LangText(txt::AddAlert));
    mnuDelete->setText(qm::gui::LangText(txt::DeleteAlert));
    mnuChange->setText(qm::gui::LangText(txt::ChangeAlertMenu));
    mnuRun->setText(qm::gui::LangText(txt::AlertRun));
    mnuStop->setText(qm::gui::LangText(txt::AlertStop));
    mnuRunAll->setText(qm::gui::LangText(txt::AlertRunAll));
    mnuStopAll->setText(qm::gui::LangText(txt::AlertStopAll));
    mnuDeleteAlerted->setText(qm::gui::LangText(txt::DeleteAlert));
    mnuDeleteAll->setText(qm::gui::LangText(txt::BulkDelete));
    btnHelp->SetHint(0, qm::gui::LangText(txt::Help));
    // Headings come first, then ReloadGrids rebuilds the cells in the new language and sizes the
    // columns to both.
    active_.UpdateLanguage();
    triggered_.UpdateLanguage();
    ReloadGrids();
}

void TfrmPriceAlert::ApplyColors()
{
    active_.ApplyColors();
    triggered_.ApplyColors();
}

void TfrmPriceAlert::FormShow()
{
    // SetupGrid leaves each grid with one blank row; the alerts appear only through the
    // ReloadGrids at the end of UpdateLanguage, so the order matters.
    active_.SetupGrid();
    triggered_.SetupGrid();
    UpdateLanguage();
}

bool TfrmPriceAlert::FormCloseQuery()
{
    // The main window lets the program end with alerts running only on a stop
    // request (the desktop session ends): the close saves them, and nobody is
    // left to answer a box.
    return MainFormClosing != 0 || !WarnActiveAlerts();
}

void TfrmPriceAlert::FormClose(qm::gui::CloseAction& action)
{
    ClosePriceAlerts();
    action = qm::gui::CloseAction::Free;
}

// Only the active grid follows the poll; the triggered one changes through ReloadGrids or its own
// delete actions.
void TfrmPriceAlert::PollDataChg()
{
    active_.RefreshChanged();
}

void TfrmPriceAlert::ReloadGrids()
{
    active_.RefreshAll();
    triggered_.RefreshAll();
    active_.AutoSize();
    triggered_.AutoSize();
}

void TfrmPriceAlert::RefreshActive()
{
    active_.RefreshAll();
    active_.AutoSize();
}

void TfrmPriceAlert::mnuAddClick()
{
    (void)PriceAlertSettingDialog().NewAlert();
    // Runs whatever the dialog returned, so the grids match the alerts after a cancel too.
    ReloadGrids();
}

void TfrmPriceAlert::mnuChangeClick()
{
    ChangeRow(tblPriceAlert->Row());
}

void TfrmPriceAlert::ChangeRow(int row)
{
    // The number is taken before any refresh and used from then on, because RefreshActive may
    // rebuild the rows and the grid row could then show another alert. The header and the blank
    // row end here with -1.
    const int32_t no = active_.NumberOfRow(row);
    TPriceAlertData alert{};
    if (no < 0 || active_.Rows().GetAlert(no, alert) != 0)
        return;
    // An alert is never edited while it runs.
    if (alert.Running) {
        (void)active_.Rows().SetRunning(no, 0);
        // The copy was read before the stop, so its flag is cleared by hand for the dialog to
        // receive a stopped alert. Nothing here starts the alert again, even if the user cancels.
        alert.Running = 0;
        RefreshActive();
    }
    (void)PriceAlertSettingDialog().ChangeAlert(alert);
    ReloadGrids();
}

void TfrmPriceAlert::mnuDeleteClick()
{
    (void)active_.Rows().Delete(active_.SelectedNumber());
    RefreshActive();
}

// Serves both Run (1) and Stop (0) for the selected alert.
void TfrmPriceAlert::SetSelectedRunning(uint8_t running)
{
    (void)active_.Rows().SetRunning(active_.SelectedNumber(), running);
    RefreshActive();
}

void TfrmPriceAlert::SetAllRunning(uint8_t running)
{
    active_.Rows().SetAllRunning(running);
    RefreshActive();
}

void TfrmPriceAlert::mnuDeleteAlertedClick()
{
    (void)triggered_.Rows().Delete(triggered_.SelectedNumber());
    // Only the lower grid is rebuilt, as deleting a triggered alert leaves the active rows alone.
    triggered_.RefreshAll();
    triggered_.AutoSize();
}

void TfrmPriceAlert::mnuDeleteAllClick()
{
    triggered_.Rows().DeleteAll();
    triggered_.RefreshAll();
    triggered_.AutoSize();
}

void TfrmPriceAlert::SaveDesktop(TRegIniFile& file, const std::string& section)
{
    SaveFormBounds(*this, file, section);
    // The alerts are not written to the desktop file or section passed in; only the window bounds
    // are. LoadDesktop therefore restores bounds alone, the constructor having loaded the alerts.
    SavePriceAlerts();
}

void TfrmPriceAlert::LoadDesktop(TRegIniFile& file, const std::string& section)
{
    LoadFormBounds(*this, file, section);
}

TfrmPriceAlert* PriceAlertWindow()
{
    auto* window = qm::gui::FindMdiChild<TfrmPriceAlert>();
    // A window already closing counts as none, so callers do not refresh it during its shutdown.
    return window && !window->Closing() ? window : nullptr;
}

void OpenPriceAlertSettingFor(const std::string& code)
{
    TfrmPriceAlert* window = PriceAlertWindow();
    if (!IsUserLoggedIn() || !window)
        return;
    (void)PriceAlertSettingDialog().NewAlertFor(code);
    // The window is looked up again after the dialog, because the earlier pointer may no longer be
    // valid if it was closed meanwhile.
    if (TfrmPriceAlert* still = PriceAlertWindow())
        still->ReloadGrids();
}
