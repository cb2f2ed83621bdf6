/*
 * Shows one product's deep order book in a grid with four view modes and passes clicked levels on
 * to the order entries. TLongPriceTbl holds the subscription and, on each Refresh, builds a new
 * view and turns it into rows_, which the colour and click handlers then read. TfrmLongPrice keeps
 * the product list, the menu and the strip buttons, and hands choices down to the model. At each
 * poll the product list is reloaded first if the set of books changed, then the model refreshes if
 * its own book did. Manual mode holds back only that polled refresh, not the ones asked for by
 * clicks, settings or link events.
 */
#include "prices/ui/Longprice.h"

#include "base/registry/Reginifile.h"
#include "core/Desktopprop.h"
#include "core/Langtext.h"
#include "core/Options.h"
#include "core/Textids.h"
#include "links/Linktable.h"
#include "links/Loginstate.h"
#include "links/Pricetext.h"
#include "links/Pricewatch.h"
#include "platform/gui/Captionbtns.h"
#include "platform/gui/Controls.h"
#include "platform/gui/Convert.h"
#include "platform/gui/Formplace.h"
#include "platform/gui/Grid.h"
#include "shell/ui/Desktopanswers.h"
#include "shell/ui/Fanout.h"
#include "shell/ui/Fanoutevents.h"
#include "shell/ui/Webhelpbox.h"
#include "shell/ui/Windowfactory.h"

#include <QAction>
#include <QMenu>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <cstring>

using namespace qm::wm;

namespace {

// The mode number is also the index into the menu and hint tables and the index of the strip
// button, so all of them must keep the same order.
constexpr int32_t kViewModes = 4;
// Each view mode's menu item and button hint.
constexpr TextId kViewModeMenus[kViewModes] = {txt::OrderDepthModeMenu, txt::BasicModeMenu,
                                               txt::DistributionModeMenu, txt::FullModeMenu};
constexpr TextId kViewModeHints[kViewModes] = {txt::OrderDepthMode, txt::BasicMode, txt::DistributionMode,
                                               txt::FullMode};
// The help button follows the view-mode buttons on the strip.
constexpr int kLongpriceBtnHelp = kViewModes;

void OpenLongPriceHelp()
{
    OpenWebHelp("help=02030000");
}

// False also while there is no order book store, which lets SetProduct run before the data
// arrives.
bool HasBook(const std::string& code)
{
    if (!OrderbookList || code.empty())
        return false;
    // The store looks records up by a fixed-size key, so the code is copied into one first.
    char key[kCodeSize];
    qm::CopyCode(key, code.c_str());
    return OrderbookList->FindRecord(key) != nullptr;
}

// A whole view is 24 KB: it lives on the heap.
std::unique_ptr<TOrderbookView> BuildView(const std::string& code, int32_t mode, int32_t limit1,
                                          int32_t limit2)
{
    auto view = std::make_unique<TOrderbookView>();
    std::memset(view.get(), 0, sizeof *view);
    // Mode 0 takes the book level by level and has no use for the group limits; the other modes
    // pass both. A nonzero result becomes a null view, which callers treat as nothing to show.
    const int result = mode == 0 ? BuildOrderbookLevels(code.c_str(), *view)
                                 : BuildOrderbook(code.c_str(), *view, limit1, limit2);
    return result == 0 ? std::move(view) : nullptr;
}

} // namespace

// --- Grid model ------------------------------------------------------------------

TLongPriceTbl::TLongPriceTbl(qm::gui::Grid* grid) : grid_(grid) {}

// Matches the subscription taken in SetProduct; an empty code means none was taken.
TLongPriceTbl::~TLongPriceTbl()
{
    if (!product_.empty())
        ReleaseLongPrice(product_.c_str());
}

void TLongPriceTbl::Setup()
{
    grid_->SetFixedCols(0);
    // Two rows leave one data row under the fixed heading row set below.
    grid_->SetRowCount(2);
    grid_->SetColCount(kLongPriceCols);
    grid_->SetFixedRows(1);
    grid_->SetGridLineWidth(0);
    grid_->SetColumnSizing(true);
    grid_->SetHintsForLongTexts(true);
    grid_->SetClipboardKeys(true);
    // Grid row 0 is the heading, so data row 0 of rows_ is grid row 1. Cells outside rows_ keep
    // the grid's own colours, which also protects the lookup when the grid has more rows than the
    // last build.
    grid_->OnGetCellColor = [this](int col, int row, qm::gui::CellStyle& style) {
        if (row < 1 || row > rows_.rows || col < 0 || col >= kLongPriceCols)
            return;
        const TLongPriceCell& cell = rows_.At(col, row - 1);
        style.fontColor = cell.side == 'B'   ? DesktopColors.bid
                          : cell.side == 'S' ? DesktopColors.ask
                                             : DesktopColors.foreground;
        // A negative rank means the cell belongs to no band; other ranks index the band colours
        // directly.
        style.background =
            cell.bandRank >= 0 ? kLongBandColors[size_t(cell.bandRank)] : DesktopColors.background;
        // Comes last so that a lost link hides the band colours too. The live login state is
        // tested besides the last one reported.
        if (!linkUp_ || !IsLinkLoggedIn(kLinkLongPrice))
            style.background = kLinkDownColor;
    };
    grid_->OnGetAlignment = [](int, int) -> Qt::Alignment { return Qt::AlignRight | Qt::AlignVCenter; };
    // Single and double click handlers are both installed, and each checks the option at the time
    // of the click, so a changed option works without another Setup. A click on the heading
    // refreshes, even in manual mode.
    grid_->OnClickCell = [this](int col, int row) {
        if (WindowOptions.ClickMethod != 1)
            return;
        row == 0 ? Refresh() : HandleClick(col, row);
    };
    grid_->OnDblClickCell = [this](int col, int row) {
        if (WindowOptions.ClickMethod != 2)
            return;
        row == 0 ? Refresh() : HandleClick(col, row);
    };
    grid_->OnKeyPress = [this](char16_t& ch) {
        // 13 is the Enter key, which acts on the current cell whatever the click option says.
        if (ch == 13)
            HandleClick(grid_->Col(), grid_->Row());
    };
    grid_->OnGridHint = [this](int col, int row) { return Hint(col, row); };
    WriteHeaders();
    AutoSize();
}

void TLongPriceTbl::ApplyColors()
{
    const TGridScheme& scheme = DesktopColors.priceGrid;
    grid_->SetFontColor(DesktopColors.foreground);
    grid_->SetFixedFontColor(scheme.colors[3]);
    grid_->SetFixedColor(scheme.colors[4]);
    grid_->SetSelectionColors(DesktopColors.background, DesktopColors.foreground);
    const qm::gui::VclFont font = qm::gui::ToVclFont(DesktopFonts.system);
    grid_->SetGridFont(font);
    grid_->SetFixedFont(font);
    // The columns were sized in the font before.
    AutoSize();
    // Reads the link state anew, because the grid colour depends on it and the background may just
    // have changed; this also repaints.
    SetLinkState(IsLinkLoggedIn(kLinkLongPrice));
}

// The grid colour set here and the cell colours chosen in OnGetCellColor both follow the state, so
// they must change together.
void TLongPriceTbl::SetLinkState(bool up)
{
    linkUp_ = up;
    grid_->SetColor(up ? DesktopColors.background : kLinkDownColor);
    grid_->RepaintAll();
}

void TLongPriceTbl::SetProduct(const std::string& code)
{
    // A code without a book is ignored and the current product stays, so Product can differ from
    // what the window asked for. The same code is ignored too, which avoids a needless release and
    // subscribe.
    if (!HasBook(code) || code.substr(0, kCodeSize) == product_)
        return;
    if (!product_.empty())
        ReleaseLongPrice(product_.c_str());
    product_ = code.substr(0, kCodeSize);
    SubscribeLongPrice(product_.c_str());
    Refresh();
}

// The limits appear in the headings as well as in the grouping, and Refresh renews both.
void TLongPriceTbl::SetLevelGroups(int32_t first, int32_t second)
{
    limit1_ = first;
    limit2_ = second;
    Refresh();
}

// Columns are applied even when the mode is unchanged, which the first FormShow relies on. The
// rows are rebuilt only for a new mode, since they were made for the old one.
void TLongPriceTbl::SetViewMode(int32_t mode)
{
    const bool changed = mode != viewMode_;
    viewMode_ = mode;
    ApplyColumns();
    if (changed)
        Refresh();
    AutoSize();
}

void TLongPriceTbl::ApplyColumns()
{
    const auto shown = LongPriceVisibleColumns(viewMode_);
    // A mode with no column set leaves the columns as they are.
    if (!shown)
        return;
    for (int32_t col = 0; col < kLongPriceCols; ++col) {
        if ((*shown)[size_t(col)])
            grid_->UnHideColumn(col);
        else
            grid_->HideColumn(col);
    }
}

void TLongPriceTbl::WriteHeaders()
{
    const auto headers = LongPriceHeaders(limit1_, limit2_);
    for (int32_t col = 0; col < kLongPriceCols; ++col)
        grid_->SetCell(col, 0, QString::fromUtf8(headers[size_t(col)].c_str()));
}

void TLongPriceTbl::Refresh()
{
    const auto view = BuildView(product_, viewMode_, limit1_, limit2_);
    if (!view)
        return; // no store or no book: the grid keeps what it shows
    // The headers, then the columns sized to them and to the rows shown so
    // far: without the automatic sizing a column still grows with its data.
    WriteHeaders();
    AutoSize();
    // Kept as a member because clicks and colours must match the rows on screen, not a newer book.
    rows_ = LongPriceRows(*view, viewMode_, LongPriceDepth.MaxDepth);
    // One more than the data rows, for the heading: 10 levels need 11 grid rows.
    grid_->SetRowCount(rows_.rows + 1);
    // With neither bids nor asks the grid lines vanish, so an empty book is drawn without a mesh.
    grid_->SetGridLineWidth(view->BidCount == 0 && view->AskCount == 0 ? 0 : 1);
    for (int32_t row = 0; row < rows_.rows; ++row)
        for (int32_t col = 0; col < kLongPriceCols; ++col)
            grid_->SetCell(col, row + 1, QString::fromUtf8(rows_.At(col, row).text.c_str()));
    // Sizes again, now to the new data, only when the user wants automatic sizing.
    if (MachineOptions.AutoSize)
        AutoSize();
    grid_->RepaintAll();
}

void TLongPriceTbl::PollDataChg()
{
    // Manual mode stops here, before the update test, so the shown book stays put until something
    // else calls Refresh.
    if (manual_ || !OrderbookList || product_.empty())
        return;
    char key[kCodeSize];
    qm::CopyCode(key, product_.c_str());
    if (OrderbookList->IsUpdatedByKey(key) > 0)
        Refresh();
}

void TLongPriceTbl::HandleClick(int32_t col, int32_t row)
{
    // The heading is row 0 on the grid, so Enter pressed there passes -1. Without a result the
    // order entries stay untouched.
    const auto click = LongPriceClick(rows_, col, row - 1);
    if (click)
        FillOrderEntries(product_.c_str(), click->price, click->quantity, click->side, false);
}

// In mode 1 it gives the average price from the best level through the hovered one, then the
// accumulated quantity in brackets. The view is built anew because rows_ holds only cell texts and
// click data, so the figures can be newer than the cells.
QString TLongPriceTbl::Hint(int32_t col, int32_t row) const
{
    if (viewMode_ != 1 || row < 1)
        return {};
    const auto view = BuildView(product_, viewMode_, limit1_, limit2_);
    if (!view)
        return {};
    // Columns up to the bid price column belong to the bid side, the rest to the ask side.
    const char side = col <= kLongBidPriceCol ? 'B' : 'S';
    const TLongAverage average = AverageThrough(*view, side, row - 1);
    char text[160];
    // The price is capped at 100 characters; with brackets, a 20-character number and the
    // terminator that makes 123 of the 160 bytes.
    std::snprintf(text, sizeof text, "%.100s(%lld)", FormatPrice(average.average, view->Decimals, 1).c_str(),
                  static_cast<long long>(average.accumulated));
    return QString::fromUtf8(text);
}

void TLongPriceTbl::AutoSize()
{
    grid_->AutoSizeColumns(true, WindowOptions.AutoColumnPadding);
    grid_->AutoSizeRows(WindowOptions.AutoRowPadding);
}

// --- Window ----------------------------------------------------------------------

void TfrmLongPrice::Register()
{
    // Runs for a window made through the window class: colours first, then the level limits, and
    // last the product list, whose selection subscribes and fills the grid.
    RegisterWindowClass<TfrmLongPrice>({.setUp = [](qm::gui::Form& form) {
        auto& window = static_cast<TfrmLongPrice&>(form);
        window.Setup();
        window.SetLevelGroups(LongPriceDepth.Level1, LongPriceDepth.Level2);
        window.LoadProductList();
    }});
    Answer<PollDataChgEvent, TfrmLongPrice>([](TfrmLongPrice& w, PollDataChgEvent&) { w.PollDataChg(); });
    Answer<LongPriceReadyEvent, TfrmLongPrice>(
        [](TfrmLongPrice& w, LongPriceReadyEvent&) { w.LongPriceReady(); });
    Answer<LongPriceLevelsEvent, TfrmLongPrice>([](TfrmLongPrice& w, LongPriceLevelsEvent&) {
        w.SetLevelGroups(LongPriceDepth.Level1, LongPriceDepth.Level2);
    });
    Answer<LanguageEvent, TfrmLongPrice>([](TfrmLongPrice& w, LanguageEvent&) { w.UpdateLanguage(); });
    Answer<DisplaySettingsEvent, TfrmLongPrice>(
        [](TfrmLongPrice& w, DisplaySettingsEvent&) { w.ApplyDisplaySettings(); });
    // Only the long price link is answered; other links have their own event types and do not
    // touch this window.
    Answer<LinkStateEvent<LinkKind::LongPrice>, TfrmLongPrice>(
        [](TfrmLongPrice& w, LinkStateEvent<LinkKind::LongPrice>& e) { w.LongPriceLinkState(e.up); });
    AnswerDesktop<TfrmLongPrice>();
}

TfrmLongPrice::TfrmLongPrice(QWidget* owner) : Form({.style = qm::gui::FormStyle::MdiChild}, owner)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    captionButtons = new qm::gui::CaptionButtons(this);
    // Buttons 0 to 3 are added in mode order and the help button after them, so it gets index 4.
    // The click handler depends on this and takes any other index as a mode.
    for (int mode = 0; mode < kViewModes; ++mode)
        captionButtons->Add(QString::number(mode), QString(), true);
    captionButtons->Add(QStringLiteral("?"), QString());
    captionButtons->OnClick = [this](int index, bool) {
        if (index == kLongpriceBtnHelp)
            OpenLongPriceHelp();
        else
            SetViewMode(index);
    };
    layout->addWidget(captionButtons, 0, Qt::AlignRight);
    tblLongPrice = new qm::gui::Grid(this);
    // Without tracking Qt reports mouse moves only while a button is held.
    tblLongPrice->setMouseTracking(true);
    layout->addWidget(tblLongPrice, 1);

    popLongPrice = new QMenu(this);
    // The product items are made once and stay hidden; LoadProductList later gives them text and
    // shows as many as there are products.
    for (int k = 0; k < kLongPriceProducts; ++k) {
        mnuProduct[size_t(k)] = popLongPrice->addAction(QString(), this, [this, k] { ChooseProduct(k); });
        mnuProduct[size_t(k)]->setVisible(false);
    }
    popLongPrice->addSeparator();
    for (int mode = 0; mode < kViewModes; ++mode)
        mnuViewMode[size_t(mode)] =
            popLongPrice->addAction(QString(), this, [this, mode] { SetViewMode(mode); });
    popLongPrice->addSeparator();
    mnuUpdateMode =
        popLongPrice->addAction(QString(), this, [this] { SetManualMode(!table_->ManualMode()); });
    mnuUpdateMode->setCheckable(true);
    mnuHelp = popLongPrice->addAction(QString(), this, OpenLongPriceHelp);
    tblLongPrice->SetPopupMenu(popLongPrice);

    table_ = std::make_unique<TLongPriceTbl>(tblLongPrice);
    table_->Setup();
    resize(520, 320);
    // Needs the menu, the strip and table_, since the caption reads the model's product.
    ApplyCaptions();
}

TfrmLongPrice::~TfrmLongPrice() = default;

void TfrmLongPrice::FormShow()
{
    // Only the first show applies the view mode; hiding and showing again leaves the columns
    // alone.
    if (shown_)
        return;
    shown_ = true;
    ApplyCaptions();
    UpdateViewButtons(table_->ViewMode());
    table_->SetViewMode(table_->ViewMode());
}

void TfrmLongPrice::FormClose(qm::gui::CloseAction& action)
{
    action = qm::gui::CloseAction::Free;
}

void TfrmLongPrice::Setup()
{
    table_->ApplyColors();
}

void TfrmLongPrice::SetLevelGroups(int32_t first, int32_t second)
{
    table_->SetLevelGroups(first, second);
}

void TfrmLongPrice::LoadProductList()
{
    // Both lists are needed to work out the products; until then the menu stays as it is.
    if (!OrderbookList || !TradeClassList)
        return;
    products_ = LongPriceProducts();
    // With 3 products, items 0 to 2 appear and the rest are hidden and emptied. Products beyond
    // the number of items are not in the menu.
    for (size_t k = 0; k < mnuProduct.size(); ++k) {
        const bool shown = k < products_.size();
        mnuProduct[k]->setVisible(shown);
        mnuProduct[k]->setText(shown ? QString::fromStdString(products_[k]) : QString());
    }
    // Asks again for the current product: the model ignores a code without a book, so one chosen
    // before its book arrived takes effect here.
    SelectProduct(product_);
}

// The choice may differ from the code asked for, so code and index are both taken from it and stay
// in step.
void TfrmLongPrice::SelectProduct(const std::string& code)
{
    const TLongPriceChoice choice = ChooseLongPriceProduct(code.substr(0, kCodeSize), products_);
    product_ = choice.code;
    productIndex_ = choice.index;
    table_->SetProduct(product_);
    UpdateCaption();
}

void TfrmLongPrice::ChooseProduct(int32_t index)
{
    // Guards against a menu item whose index no longer fits a shorter list.
    if (index < 0 || size_t(index) >= products_.size())
        return;
    product_ = products_[size_t(index)];
    table_->SetProduct(product_);
    productIndex_ = index;
    UpdateCaption();
}

// Shared by the buttons, the menu and LoadDesktop, so the pressed button matches the mode
// whichever way it was chosen.
void TfrmLongPrice::SetViewMode(int32_t mode)
{
    UpdateViewButtons(mode);
    table_->SetViewMode(mode);
}

void TfrmLongPrice::SetManualMode(bool on)
{
    mnuUpdateMode->setChecked(on);
    table_->SetManualMode(on);
}

void TfrmLongPrice::UpdateViewButtons(int32_t mode)
{
    for (int index = 0; index < kViewModes; ++index)
        captionButtons->SetDown(index, index == mode);
}

void TfrmLongPrice::PollDataChg()
{
    // Done before the model's poll, so a product whose book has just appeared is subscribed before
    // the update test.
    if (OrderbookList && OrderbookList->IsStructureChanged())
        LoadProductList();
    table_->PollDataChg();
}

void TfrmLongPrice::LongPriceReady()
{
    // Refreshes directly, past the manual mode test, so newly arrived data is shown in that mode
    // too.
    table_->Refresh();
}

void TfrmLongPrice::UpdateLanguage()
{
    ApplyCaptions();
    table_->Refresh();
    ApplyDisplaySettings();
}

void TfrmLongPrice::ApplyDisplaySettings()
{
    // Colours and fonts go first, because Refresh sizes the columns in the current font.
    Setup();
    table_->Refresh();
}

void TfrmLongPrice::LongPriceLinkState(bool up)
{
    table_->SetLinkState(up);
}

void TfrmLongPrice::UpdateCaption()
{
    char caption[256];
    // Names the product the model really shows, not the one asked for. Two texts of at most 100
    // characters, the dash with its spaces and the terminator need 204 of the 256 bytes.
    std::snprintf(caption, sizeof caption, "%.100s - %.100s", GetLangText(txt::LongPriceDepthTitle),
                  table_->Product().c_str());
    SetCaption(QString::fromUtf8(caption));
}

void TfrmLongPrice::ApplyCaptions()
{
    UpdateCaption();
    for (int mode = 0; mode < kViewModes; ++mode) {
        mnuViewMode[size_t(mode)]->setText(qm::gui::LangText(kViewModeMenus[mode]));
        captionButtons->SetHint(mode, qm::gui::LangText(kViewModeHints[mode]));
    }
    mnuUpdateMode->setText(qm::gui::LangText(txt::ManualUpdate));
    mnuHelp->setText(qm::gui::LangText(txt::Help));
    captionButtons->SetHint(kLongpriceBtnHelp, qm::gui::LangText(txt::Help));
}

void TfrmLongPrice::SaveDesktop(TRegIniFile& file, const std::string& section)
{
    SaveFormBounds(*this, file, section);
    file.WriteString(section, "Product", table_->Product());
    file.WriteInteger(section, "ProductIndex", productIndex_);
    file.WriteInteger(section, "ViewMode", table_->ViewMode());
    file.WriteBool(section, "ManualMode", table_->ManualMode());
}

void TfrmLongPrice::LoadDesktop(TRegIniFile& file, const std::string& section)
{
    LoadFormBounds(*this, file, section);
    productIndex_ = file.ReadInteger(section, "ProductIndex", productIndex_);
    const int32_t mode = file.ReadInteger(section, "ViewMode", table_->ViewMode());
    const std::string code = file.ReadString(section, "Product", "");
    const bool manual = file.ReadBool(section, "ManualMode", table_->ManualMode());
    // The window's own setters are used rather than the model's, so the caption, buttons and menu
    // mark follow the restored values.
    SelectProduct(code);
    SetViewMode(mode);
    SetManualMode(manual);
}
