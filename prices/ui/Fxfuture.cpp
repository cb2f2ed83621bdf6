/*
 * Fills and colours two-column quote grids for currency futures and turns clicks on them into
 * order entries. TFXFutTbl does the work for all three windows: SetProduct moves its single price
 * subscription, and Refresh rebuilds every cell from FxQuoteOf. The windows mostly forward events
 * to it, with PollDataChg redrawing only on a price update or when the rate colour runs out. Setup
 * must give the grid its rows and columns before FitCells sizes them. The inverted flag kept by
 * the last Refresh decides which side of the market a column stands for in clicks and hints.
 */
#include "prices/ui/Fxfuture.h"

#include "base/registry/Reginifile.h"
#include "core/Kvttimer.h"
#include "core/Langtext.h"
#include "links/Pricereq.h"
#include "links/Pricetext.h"
#include "links/Pricewatch.h"
#include "platform/gui/Formplace.h"
#include "platform/gui/Grid.h"
#include "shell/ui/Desktopanswers.h"
#include "shell/ui/Fanout.h"
#include "shell/ui/Fanoutevents.h"
#include "shell/ui/Windowfactory.h"

#include <QGridLayout>
#include <QVBoxLayout>

#include <algorithm>

using namespace qm::wm;

namespace {

// TColor keeps blue in the high byte and red in the low one, so 0xFF0000 is blue.
constexpr TColor kBlue = 0xFF0000;
constexpr TColor kFxfutureWhite = 0xFFFFFF;
constexpr TColor kQuoteGreen = 0xC0DCC0;
constexpr int kRowHeight = 16;
constexpr int kPipsFontSize = 20;

// Returns a copy, or an empty product when the code is empty or unknown. Callers recognise the
// empty one by its zero first code character or its zero prices.
TProduct ProductOf(const std::string& code)
{
    const TProduct* found = code.empty() ? nullptr : FindProduct(code.c_str());
    return found ? *found : TProduct{};
}

} // namespace

// --- Grid model ------------------------------------------------------------------

TFXFutTbl::TFXFutTbl(qm::gui::Grid* grid) : grid_(grid) {}

// Gives back the subscription taken by the last SetProduct, so each subscribe is matched by one
// release.
TFXFutTbl::~TFXFutTbl()
{
    if (!product_.empty())
        ReleasePrice(product_.c_str(), kPriceKindFull);
}

// The handlers set here capture this model, so the grid must not paint or take clicks once the
// model is gone.
void TFXFutTbl::Setup()
{
    grid_->SetFixedRows(0);
    grid_->SetFixedCols(0);
    grid_->SetGridLineWidth(0);
    grid_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid_->SetSelectionVisible(false);
    grid_->SetHintsForLongTexts(true);
    grid_->SetRowCount(kFxRows);
    grid_->SetColCount(kFxCols);
    // The heading spans both columns as one cell.
    grid_->MergeCells(0, kFxHeadRow, kFxCols, 1);
    // The tests run in order and a later one overwrites an earlier one, so the rate colour wins
    // for the rows from spot to swap.
    grid_->OnGetCellColor = [this](int, int row, qm::gui::CellStyle& style) {
        if (row == kFxHeadRow || row == kFxLastRow) {
            style.fontColor = kFxfutureWhite;
            style.background = kBlue;
            if (row == kFxHeadRow)
                style.fontStyle = qm::gui::fsBold;
        }
        if (row == kFxQuoteRow || row == kFxRangeRow)
            style.background = kQuoteGreen;
        if (row == kFxSpotRow || row == kFxPipsRow)
            style.fontStyle = qm::gui::fsBold;
        if (row == kFxPipsRow)
            style.fontSize = kPipsFontSize;
        // Works as a range, so the rows to be coloured must stay between kFxSpotRow and kFxSwapRow
        // when rows are renumbered.
        if (row >= kFxSpotRow && row <= kFxSwapRow)
            style.background = rateColor_.Color();
    };
    grid_->OnGetAlignment = [](int, int row) -> Qt::Alignment {
        return Qt::AlignHCenter | (row == kFxPipsRow ? Qt::AlignVCenter : Qt::AlignBottom);
    };
    grid_->OnDblClickCell = [this](int col, int) { DoubleClick(col); };
    grid_->OnGridHint = [this](int col, int row) { return Hint(col, row); };
}

// Splits the width in two and gives the pips row the height the other rows leave. A viewport of
// 201 by 160 gives columns of 98 and 99, and with seven rows a pips row of 160 - 16 * 6 - 4 = 60.
// The lower bounds keep a tiny viewport from producing negative widths or a pips row below the
// normal height.
void TFXFutTbl::FitCells()
{
    const int width = grid_->viewport()->width();
    const int height = grid_->viewport()->height();
    const int left = std::max((width - 4) / 2, 0);
    grid_->SetColWidth(0, left);
    grid_->SetColWidth(1, std::max(width - left - 4, 0));
    grid_->SetDefaultRowHeight(kRowHeight);
    grid_->SetRowHeight(kFxPipsRow, std::max(height - kRowHeight * (kFxRows - 1) - 4, kRowHeight));
}

// Calling it with the same code releases and subscribes again, so the count stays at one. The code
// is cut to kCodeSize, and that cut form is what Product returns.
void TFXFutTbl::SetProduct(const std::string& code)
{
    if (!product_.empty())
        ReleasePrice(product_.c_str(), kPriceKindFull);
    product_ = code.substr(0, kCodeSize);
    inverted_ = false;
    if (!product_.empty())
        SubscribePrice(product_.c_str(), kPriceKindFull);
    // Refresh leaves the cells alone when the product cannot be found, so without this the former
    // product's quote would stay under the new one.
    ClearCells();
    Refresh();
}

void TFXFutTbl::ClearCells()
{
    grid_->ClearRows(0, kFxRows);
}

void TFXFutTbl::Refresh()
{
    // Before the price list or the product is there, the grid keeps what it shows; PriceReadyEvent
    // calls this again later.
    if (!PriceList || product_.empty() || !FindProduct(product_.c_str()))
        return;
    const TFxQuote quote = FxQuoteOf(ProductOf(product_), Today());
    inverted_ = quote.inverted;
    // The reference rate is noted with the time before painting, since the cell colour handler
    // reads rateColor_ during the repaint.
    rateColor_.Note(quote.reference, GetNow());
    for (int row = 0; row < kFxRows; ++row)
        for (int col = 0; col < kFxCols; ++col)
            grid_->SetCell(col, row, QString::fromUtf8(quote.cells[size_t(row)][size_t(col)].c_str()));
    grid_->RepaintAll();
}

void TFXFutTbl::PollDataChg()
{
    if (ProductUpdated(product_))
        Refresh();
    // A colour can run out with no new price, so this is tested apart from the update and needs
    // only a repaint, not new cells.
    if (rateColor_.Expire(GetNow()))
        grid_->RepaintAll();
}

void TFXFutTbl::DoubleClick(int col)
{
    const TProduct product = ProductOf(product_);
    // An empty product, an underlying, or a click outside the two columns fills no order entry.
    if (product.ProductCode[0] == 0 || product.ProductType == kProdUnderlying || col < 0 || col >= kFxCols)
        return;
    const bool left = col == 0;
    const char side = left ? 'B' : 'S';
    // The left column takes the bid and the right one the ask; an inverted quote swaps them. For
    // example, left with inverted gives true != true, so the ask is used. The side letter depends
    // on the column alone.
    const int32_t price = left != inverted_ ? GetBestBid(product) : GetBestAsk(product);
    FillOrderEntries(product_.c_str(), price, 0, side, false);
}

// Shows the future's own first-level price behind the quote row, using the same column and
// inversion rule as DoubleClick. A zero price means there is none, and no hint appears.
QString TFXFutTbl::Hint(int col, int row) const
{
    if (row != kFxQuoteRow)
        return {};
    const TProduct product = ProductOf(product_);
    const int32_t price = (col == 0) != inverted_ ? product.BidPrice[0] : product.AskPrice[0];
    return price != 0 ? QString::fromUtf8(FormatPrice(price, product.Decimals, 1).c_str()) : QString();
}

// --- The nine-grid window ------------------------------------------------------------

void TfrmFXFut::Register()
{
    RegisterWindowClass<TfrmFXFut>();
    Answer<PollDataChgEvent, TfrmFXFut>([](TfrmFXFut& w, PollDataChgEvent&) { w.PollDataChg(); });
    Answer<LanguageEvent, TfrmFXFut>([](TfrmFXFut& w, LanguageEvent&) { w.Refresh(); });
    Answer<PriceReadyEvent, TfrmFXFut>([](TfrmFXFut& w, PriceReadyEvent&) { w.Refresh(); });
    AnswerDesktop<TfrmFXFut>();
}

TfrmFXFut::TfrmFXFut(QWidget* owner) : Form({.style = qm::gui::FormStyle::MdiChild}, owner)
{
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    // Three grids to a row: index 5 lands in row 1, column 2. The models get their layout and
    // products only in FormShow.
    for (size_t i = 0; i < tblFXFut.size(); ++i) {
        tblFXFut[i] = new qm::gui::Grid(this);
        layout->addWidget(tblFXFut[i], int(i / 3), int(i % 3));
        tables_[i] = std::make_unique<TFXFutTbl>(tblFXFut[i]);
    }
    resize(600, 480);
}

// The models go in reverse order of creation, while the grids they point at still exist; the base
// class deletes those child widgets afterwards.
TfrmFXFut::~TfrmFXFut()
{
    for (auto table = tables_.rbegin(); table != tables_.rend(); ++table)
        table->reset();
}

// Runs at show time because FitCells reads the viewport size. Showing again is balanced, as
// SetProduct releases before it subscribes.
void TfrmFXFut::FormShow()
{
    for (size_t i = 0; i < tables_.size(); ++i) {
        tables_[i]->Setup();
        tables_[i]->FitCells();
        tables_[i]->SetProduct(kFxFixedProducts[i]);
    }
}

void TfrmFXFut::FormClose(qm::gui::CloseAction& action)
{
    // Closing destroys the window, and with it the models and their subscriptions.
    action = qm::gui::CloseAction::Free;
}

void TfrmFXFut::PollDataChg()
{
    for (auto& table : tables_)
        table->PollDataChg();
}

void TfrmFXFut::Refresh()
{
    for (auto& table : tables_)
        table->Refresh();
}

// The products are fixed, so the bounds are all there is to keep.
void TfrmFXFut::SaveDesktop(TRegIniFile& file, const std::string& section)
{
    SaveFormBounds(*this, file, section);
}

void TfrmFXFut::LoadDesktop(TRegIniFile& file, const std::string& section)
{
    LoadFormBounds(*this, file, section);
}

// --- The one-product window -----------------------------------------------------------

void TfrmFXFutChild::Register()
{
    RegisterWindowClass<TfrmFXFutChild>();
    Answer<ShowProductEvent, TfrmFXFutChild>(
        [](TfrmFXFutChild& w, ShowProductEvent& e) { w.ShowProduct(e.product.Text()); });
    Answer<PollDataChgEvent, TfrmFXFutChild>([](TfrmFXFutChild& w, PollDataChgEvent&) { w.PollDataChg(); });
    Answer<LanguageEvent, TfrmFXFutChild>([](TfrmFXFutChild& w, LanguageEvent&) { w.Refresh(); });
    Answer<PriceReadyEvent, TfrmFXFutChild>([](TfrmFXFutChild& w, PriceReadyEvent&) { w.Refresh(); });
    AnswerDesktop<TfrmFXFutChild>();
}

TfrmFXFutChild::TfrmFXFutChild(QWidget* owner) : Form({.style = qm::gui::FormStyle::MdiChild}, owner)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    tblFXFut = new qm::gui::Grid(this);
    layout->addWidget(tblFXFut);
    table_ = std::make_unique<TFXFutTbl>(tblFXFut);
    resize(200, 160);
    // Set up in the constructor, not at show time, because a product can arrive from LoadDesktop
    // or an event before the window is shown.
    table_->Setup();
    table_->FitCells();
    table_->Refresh();
}

TfrmFXFutChild::~TfrmFXFutChild() = default;

void TfrmFXFutChild::FormClose(qm::gui::CloseAction& action)
{
    action = qm::gui::CloseAction::Free;
}

void TfrmFXFutChild::OpenOnProduct(const std::string& code)
{
    // A nonzero result means refused: the window keeps its product and is not shown.
    if (CheckFxProduct(code) != 0)
        return;
    table_->SetProduct(code);
    Show();
}

void TfrmFXFutChild::ShowProduct(const std::string& code)
{
    // The incoming code is cut before comparing because Product is stored cut; otherwise an
    // overlong code would look new on each event and resubscribe.
    if (locked_ || code.substr(0, kCodeSize) == table_->Product())
        return;
    table_->SetProduct(code);
}

void TfrmFXFutChild::PollDataChg()
{
    table_->PollDataChg();
}

void TfrmFXFutChild::Refresh()
{
    table_->Refresh();
}

void TfrmFXFutChild::SaveDesktop(TRegIniFile& file, const std::string& section)
{
    SaveFormBounds(*this, file, section);
    file.WriteString(section, "Product", table_->Product());
    file.WriteBool(section, "LockId", locked_);
}

void TfrmFXFutChild::LoadDesktop(TRegIniFile& file, const std::string& section)
{
    LoadFormBounds(*this, file, section);
    locked_ = file.ReadBool(section, "LockId", locked_);
    // Goes straight to the model, so a lock restored just above does not block the saved product.
    table_->SetProduct(file.ReadString(section, "Product", ""));
}

TfrmFXFutChild* OpenFXFutChildFor(const std::string& code)
{
    // Tested before OpenWindow so that a refused product leaves no empty window behind.
    if (CheckFxProduct(code) != 0)
        return nullptr;
    auto* window = OpenWindow<TfrmFXFutChild>();
    if (window) {
        // The lock stops only ShowProduct, so OpenOnProduct still sets the product, and later
        // picks in other windows no longer replace it.
        window->SetLocked(true);
        window->OpenOnProduct(code);
    }
    return window;
}

// --- The hint panel --------------------------------------------------------------------

void TfrmFXFutHint::Register()
{
    Answer<PollDataChgEvent, TfrmFXFutHint>([](TfrmFXFutHint& w, PollDataChgEvent&) { w.PollDataChg(); });
    Answer<LanguageEvent, TfrmFXFutHint>([](TfrmFXFutHint& w, LanguageEvent&) { w.Refresh(); });
    Answer<PriceReadyEvent, TfrmFXFutHint>([](TfrmFXFutHint& w, PriceReadyEvent&) { w.Refresh(); });
}

TfrmFXFutHint::TfrmFXFutHint(QWidget* owner)
    : Form({.style = qm::gui::FormStyle::StayOnTop, .border = qm::gui::BorderStyle::None}, owner)
{
    // It pops up while the pointer rests on a price grid, whose keyboard
    // focus it must leave alone.
    setAttribute(Qt::WA_ShowWithoutActivating);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    tblFXFut = new qm::gui::Grid(this);
    layout->addWidget(tblFXFut);
    table_ = std::make_unique<TFXFutTbl>(tblFXFut);
    resize(200, 160);
}

TfrmFXFutHint::~TfrmFXFutHint() = default;

// Moves the panel without changing its size and places it before FitCells, which reads the
// viewport. A refused product also hides a panel left up from an earlier cell.
void TfrmFXFutHint::ShowAt(const std::string& code, int x, int y)
{
    if (CheckFxProduct(code) != 0) {
        Hide();
        return;
    }
    SetBounds(x, y, Width(), Height());
    table_->Setup();
    table_->FitCells();
    table_->Refresh();
    table_->SetProduct(code);
    Show();
}

void TfrmFXFutHint::PollDataChg()
{
    table_->PollDataChg();
}

void TfrmFXFutHint::Refresh()
{
    table_->Refresh();
}

void CreateFXFutHint()
{
    // A second call must not build another panel, since the shared reference holds just one.
    if (!qm::wm::SharedWindow("FXFutHint"))
        qm::wm::SetSharedWindow("FXFutHint", new TfrmFXFutHint);
}

void ShowFXFutHintAt(const std::string& code, int x, int y)
{
    // qobject_cast gives null for a null pointer, so nothing happens before the panel is made.
    if (auto* panel = qobject_cast<TfrmFXFutHint*>(qm::wm::SharedWindow("FXFutHint")))
        panel->ShowAt(code, x, y);
}

void HideFXFutHint()
{
    if (qm::gui::Form* panel = qm::wm::SharedWindow("FXFutHint"); panel && panel->Visible())
        panel->Hide();
}
