/*
 * Shows watched quotes in a three-column grid and repaints it as the quote list's change flags
 * direct. Quotes are not copied: the grid's cell callback reads them at paint time from one list
 * shared by the windows. Watch and PollDataChg only mark what is stale and request a frame; Flush
 * then repaints and clears the marks. Until SetQuotes supplies a list, data rows have no text.
 */
#include "tests/watchwin/Watchwin.h"

#include "platform/gui/Grid.h"
#include "shell/ui/Entrypoints.h"
#include "shell/ui/Framepacer.h"
#include "shell/ui/Windowfactory.h"

#include <QVBoxLayout>

using namespace qm::wm;

namespace {

TWatchQuoteList*& Quotes()
{
    // Null until SetQuotes is called, so readers test it first.
    static TWatchQuoteList* quotes = nullptr;
    return quotes;
}

} // namespace

void TfrmWatchList::Register()
{
    RegisterWindowClass<TfrmWatchList>({.needsLogin = false});
    Answer<PollDataChgEvent, TfrmWatchList>(
        [](TfrmWatchList& window, PollDataChgEvent&) { window.PollDataChg(); });
    Answer<FillOrderEntryEvent, TfrmWatchList>([](TfrmWatchList& window, FillOrderEntryEvent& click) {
        window.SetProductPrice(click.product, click.price, click.quantity, click.side);
    });
    Answer<LanguageEvent, TfrmWatchList>(
        [](TfrmWatchList& window, LanguageEvent&) { window.UpdateLanguage(); });
}

void TfrmWatchList::SetQuotes(TWatchQuoteList* quotes)
{
    Quotes() = quotes;
}

TfrmWatchList::TfrmWatchList(QWidget* owner) : Form({.style = qm::gui::FormStyle::MdiChild}, owner)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    grid_ = new qm::gui::Grid(this);
    grid_->SetColCount(3);
    grid_->SetFixedRows(1);
    grid_->SetCell(0, 0, QStringLiteral("Product"));
    grid_->SetCell(1, 0, QStringLiteral("Last"));
    grid_->SetCell(2, 0, QStringLiteral("Volume"));
    grid_->OnGetCellText = [this](int col, int row) -> std::optional<QString> {
        // Row 3 shows records_[2]. Row 0, the headings, wraps to a huge index here, but the row <
        // 1 test rejects it.
        const size_t index = static_cast<size_t>(row - 1);
        if (row < 1 || index >= records_.size() || !Quotes())
            return std::nullopt;
        const TWatchQuote* quote = Quotes()->At(records_[index]);
        if (!quote)
            return std::nullopt;
        // Tied to column 0 so that painting a row's three cells reports it once, not three times.
        if (col == 0 && onRowPainted)
            onRowPainted(row, *quote);
        switch (col) {
        case 0:
            // A code may fill all 16 bytes without a terminator, so the length is capped.
            return QString::fromLatin1(quote->code, static_cast<qsizetype>(strnlen(quote->code, 16)));
        case 1:
            return QString::number(quote->last);
        default:
            return QString::number(quote->volume);
        }
    };
    layout->addWidget(grid_);
    SetBounds(0, 0, 300, 400);
}

void TfrmWatchList::Watch(std::vector<int32_t> records)
{
    records_ = std::move(records);
    grid_->SetRowCount(static_cast<int>(records_.size()) + 1);
    repaintAll_ = true;
    RequestFrame(this, [this] { Flush(); });
}

// Reads the change flags only: what changed since the last poll is marked
// for the next frame, and nothing else is touched.
void TfrmWatchList::PollDataChg()
{
    TWatchQuoteList* quotes = Quotes();
    if (!quotes)
        return;
    // Existing marks mean a frame is already requested; later polls add rows to it without
    // requesting another.
    const bool wasClean = dirtyRows_.empty() && !repaintAll_;
    if (quotes->IsStructureChanged()) {
        repaintAll_ = true;
    } else if (quotes->IsChanged()) {
        for (size_t index = 0; index < records_.size(); ++index)
            if (quotes->IsUpdated(records_[index]))
                dirtyRows_.insert(static_cast<int>(index) + 1);
    }
    if (wasClean && (repaintAll_ || !dirtyRows_.empty()))
        RequestFrame(this, [this] { Flush(); });
}

void TfrmWatchList::Flush()
{
    ++frames;
    // Must be copied before the clear below. It lists marked rows only, so it can be empty when
    // the whole grid is repainted, as after Watch.
    repaintedRows.assign(dirtyRows_.begin(), dirtyRows_.end());
    if (repaintAll_)
        grid_->RepaintAll();
    else
        for (int row : dirtyRows_)
            grid_->RepaintRow(row);
    dirtyRows_.clear();
    repaintAll_ = false;
}

void TfrmWatchList::SetProductPrice(const ProductCode& product, int32_t price, int32_t quantity, char side)
{
    lastClick = {product, price, quantity, side};
}

void TfrmWatchList::UpdateLanguage()
{
    ++languageUpdates;
}
