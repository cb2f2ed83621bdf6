/*
 * Shows the entries of the order/trade log as rows of text in a grid and ties the window to the
 * program's broadcasts. An event's loose fields are rebuilt into one record, the table turns that
 * record into finished cells, and the grid fetches them through a callback when it paints. Adding
 * and clearing both end in ShowRowCount, which keeps the grid's size in step with the stored rows.
 * The grid has to be set up before the feed starts, because the set-up clears the rows.
 */
#include "accounts/ui/Otlogbox.h"

#include "base/registry/Reginifile.h"
#include "core/Desktopprop.h"
#include "core/Langtext.h"
#include "core/Textids.h"
#include "platform/gui/Formplace.h"
#include "shell/ui/Desktopanswers.h"
#include "shell/ui/Entrypoints.h"
#include "shell/ui/Fanoutevents.h"
#include "shell/ui/Windowfactory.h"

#include <QVBoxLayout>

#include <algorithm>
#include <cstring>
#include <optional>

namespace {

constexpr int kOtlogTimeWidth = 130;
constexpr int kOtlogMessageWidth = 250;

} // namespace

// --- Table -------------------------------------------------------------------------

TOrderTradeLogTbl::TOrderTradeLogTbl(qm::gui::Grid* grid) : grid_(grid)
{
    titles_ = OrdTradeLogTitles();
    // The callback holds this table's address, so the table must stay where it is for as long as
    // the grid may ask for text.
    grid_->OnGetCellText = [this](int col, int row) -> std::optional<QString> {
        if (col < 0 || col >= kOrdTradeLogColumns)
            return std::nullopt;
        if (row == 0)
            return QString::fromUtf8(titles_[size_t(col)].c_str());
        // Row 0 holds the titles, so grid row 1 is rows_[0]. A row past the last entry yields an
        // empty text, which covers the blank row of an empty log.
        const size_t index = size_t(row - 1);
        return index < rows_.size() ? QString::fromUtf8(rows_[index][size_t(col)].c_str()) : QString();
    };
}

void TOrderTradeLogTbl::ApplyColors()
{
    grid_->SetFontColor(DesktopColors.foreground);
    grid_->SetColor(DesktopColors.background);
    grid_->SetBands(true, DesktopColors.background, DesktopColors.background2);
    grid_->SetFixedFontColor(0x800000);
    grid_->SetFixedColor(0xC0C0C0);
}

void TOrderTradeLogTbl::SetupGrid()
{
    grid_->SetFixedCols(0);
    grid_->SetFixedRows(1);
    grid_->SetColumnSizing(true);
    grid_->SetRangeSelect(true);
    grid_->SetHintsForLongTexts(true);
    grid_->SetClipboardKeys(true);
    grid_->SetColCount(kOrdTradeLogColumns);
    ClearData();
}

void TOrderTradeLogTbl::UpdateLanguage()
{
    // Only the titles are read again. Rows hold finished text, so entries already listed keep the
    // wording they arrived with.
    titles_ = OrdTradeLogTitles();
    grid_->RepaintAll();
}

void TOrderTradeLogTbl::ShowRowCount()
{
    const bool any = !rows_.empty();
    // An empty log still gets one blank row under the titles: 0 entries give 2 grid rows, 1 entry
    // also 2, and 5 entries 6. Grid lines and selection go off for the empty log, so that the
    // blank row doesn't look like an entry.
    grid_->SetRowCount(int(std::max<size_t>(rows_.size(), 1)) + 1);
    grid_->SetGridLineWidth(any ? 1 : 0);
    grid_->SetSelectionVisible(any);
    grid_->AutoSizeColumns(true, 4);
    // These two widths come after the automatic sizing, which would otherwise replace them; the
    // columns between keep their fitted width.
    grid_->SetColWidth(0, kOtlogTimeWidth);
    grid_->SetColWidth(kOrdTradeLogColumns - 1, kOtlogMessageWidth);
    grid_->RepaintAll();
}

void TOrderTradeLogTbl::AddEntry(const TOrdTradeLogData& entry)
{
    rows_.push_back(OrdTradeLogCells(entry));
    ShowRowCount();
    // With the titles in row 0, the newest entry's grid row equals the entry count: the third
    // entry is row 3.
    grid_->SetRow(int(rows_.size()));
}

void TOrderTradeLogTbl::ClearData()
{
    rows_.clear();
    ShowRowCount();
}

// --- Window --------------------------------------------------------------------------

void TfrmOrderTradeLog::Register()
{
    using namespace qm::wm;
    RegisterWindowClass<TfrmOrderTradeLog>(
        {.instances = Instances::Restore, .setUp = [](qm::gui::Form& form) {
             auto& window = static_cast<TfrmOrderTradeLog&>(form);
             window.Table().SetupGrid();
             window.UpdateLanguage();
             OrdTradeLogStartFeed();
         }});
    Answer<OrderTradeLogEvent, TfrmOrderTradeLog>([](TfrmOrderTradeLog& w, OrderTradeLogEvent& e) {
        TOrdTradeLogData entry{};
        entry.LogNo = e.a;
        entry.LogTime = e.b;
        entry.Kind = e.kind;
        // The text is cut to leave its last byte at the zero set above, so it stays terminated.
        // The account number may fill its whole field and then has no terminator, so readers must
        // bound it by the field's size.
        std::memcpy(entry.Text, e.text.data(), std::min(e.text.size(), sizeof entry.Text - 1));
        std::memcpy(entry.AccNo, e.account.data(), std::min(e.account.size(), sizeof entry.AccNo));
        if (e.order)
            entry.Order = *e.order;
        w.AddEntry(entry);
    });
    Answer<ClearOrderTradeLogEvent, TfrmOrderTradeLog>(
        [](TfrmOrderTradeLog& w, ClearOrderTradeLogEvent&) { w.ClearData(); });
    Answer<DisplaySettingsEvent, TfrmOrderTradeLog>(
        [](TfrmOrderTradeLog& w, DisplaySettingsEvent&) { w.Table().ApplyColors(); });
    Answer<LanguageEvent, TfrmOrderTradeLog>(
        [](TfrmOrderTradeLog& w, LanguageEvent&) { w.UpdateLanguage(); });
    AnswerDesktop<TfrmOrderTradeLog>();
}

TfrmOrderTradeLog::TfrmOrderTradeLog(QWidget* owner)
    : Form({.style = qm::gui::FormStyle::MdiChild}, owner), tblOrderTradeLog(new qm::gui::Grid(this)),
      table_(tblOrderTradeLog)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(tblOrderTradeLog);
    table_.ApplyColors();
    resize(760, 240);
}

TfrmOrderTradeLog::~TfrmOrderTradeLog() = default;

void TfrmOrderTradeLog::UpdateLanguage()
{
    SetCaption(QString::fromUtf8(GetLangText(txt::OrderTradeMessage)));
    table_.UpdateLanguage();
}

void TfrmOrderTradeLog::FormClose(qm::gui::CloseAction& action)
{
    action = qm::gui::CloseAction::Free;
}

void TfrmOrderTradeLog::SaveDesktop(TRegIniFile& file, const std::string& section)
{
    SaveFormBounds(*this, file, section);
}

void TfrmOrderTradeLog::LoadDesktop(TRegIniFile& file, const std::string& section)
{
    LoadFormBounds(*this, file, section);
}
