/*
 * Shows a product's bid and ask levels in a grid window and turns clicks on them into order
 * entries. TfrmPriceDepth keeps the window side, with caption, buttons, menu, product lock and
 * saved desktop, and passes product, layout and mode to TPriceDepthTbl, which holds the price
 * subscription and draws the grid. Events tied in Register reach the window's methods; the poll
 * leads to Refresh, which copies the product record, derives book and level count and rewrites the
 * cells. Layout changes keep a fixed order: SetupLayout empties the grid, WriteHeaders labels and
 * sizes it, Refresh fills in the values.
 */
#include "prices/ui/Pricedepth.h"

#include "base/registry/Reginifile.h"
#include "core/Commondata.h"
#include "core/Commonio.h"
#include "core/Desktopprop.h"
#include "core/Langtext.h"
#include "core/Options.h"
#include "core/Rights.h"
#include "core/Textids.h"
#include "links/Clientacc.h"
#include "links/Linktable.h"
#include "links/Loginstate.h"
#include "links/Multireq.h"
#include "links/Pricereq.h"
#include "links/Pricewatch.h"
#include "platform/gui/Captionbtns.h"
#include "platform/gui/Controls.h"
#include "platform/gui/Formplace.h"
#include "platform/gui/Grid.h"
#include "services/Shareddlgs.h"
#include "services/Webopeners.h"
#include "shell/ui/Desktopanswers.h"
#include "shell/ui/Fanout.h"
#include "shell/ui/Fanoutevents.h"
#include "shell/ui/Windowfactory.h"

#include <QAction>
#include <QMenu>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cstring>

using namespace qm::wm;

namespace {

// Caption buttons, in their order on the strip.
enum : int {
    kBtnEnterOrderMode,
    kBtnQuickQuoteRequest,
    kBtnVerticalView,
    kPricedepthBtnInputProduct,
    kPricedepthBtnHelp
};
// The quote button rests this long after a request, refused or not.
constexpr int kQuoteRequestDelayMs = 2000;

constexpr int32_t kMarketOrderEntryMode = 2;

// Holds the code in a character array of kCodeSize, the form in which ProductRecord hands it to
// the store's lookup.
struct TProductKey {
    explicit TProductKey(const std::string& code) { qm::CopyCode(text, code.c_str()); }
    char text[kCodeSize];
};

// A copy of the product's record; a zeroed one when the store or the product is missing.
TProduct ProductRecord(const std::string& code)
{
    TProduct product{};
    if (PriceList && !code.empty()) {
        if (const TProduct* found = PriceList->FindRecord(TProductKey(code).text))
            product = *found;
    }
    return product;
}

} // namespace

// --- Grid model ------------------------------------------------------------------

TPriceDepthTbl::TPriceDepthTbl(qm::gui::Grid* grid) : grid_(grid) {}

// Pairs with the subscription taken in SetProduct, so closing the window gives the product back.
TPriceDepthTbl::~TPriceDepthTbl()
{
    if (!product_.empty())
        ReleasePrice(product_.c_str(), kPriceKindFull);
}

// Can be run again, as UpdateLanguage does: the handlers are simply replaced. It leaves the value
// cells empty, so callers follow it with Refresh.
void TPriceDepthTbl::Setup()
{
    ApplyColors();
    grid_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid_->SetColumnSizing(true);
    grid_->SetHintsForLongTexts(true);
    grid_->SetClipboardKeys(true);
    grid_->OnGetCellColor = [this](int col, int row, qm::gui::CellStyle& style) {
        CellColor(col, row, style);
    };
    grid_->OnGetAlignment = [this](int col, int row) { return CellAlignment(col, row); };
    // Both click handlers are installed, and the option is read at the click itself; a changed
    // click method thus applies without another Setup.
    grid_->OnClickCell = [this](int col, int row) {
        if (WindowOptions.ClickMethod == 1)
            HandleClick(col, row);
    };
    grid_->OnDblClickCell = [this](int col, int row) {
        if (WindowOptions.ClickMethod == 2)
            HandleClick(col, row);
    };
    SetupLayout();
    WriteHeaders();
}

// Resets the font colour of each cell to the plain foreground. The bid and ask colours come back
// with the next Refresh, which callers therefore run afterwards.
void TPriceDepthTbl::ApplyColors()
{
    const TGridScheme& scheme = DesktopColors.depthGrid;
    grid_->SetFontColor(DesktopColors.foreground);
    grid_->SetFixedFontColor(scheme.colors[3]);
    grid_->SetFixedColor(scheme.colors[4]);
    grid_->SetSelectionColors(scheme.colors[6], scheme.colors[5]);
    const qm::gui::VclFont font = qm::gui::ToVclFont(DesktopFonts.system);
    grid_->SetGridFont(font);
    grid_->SetFixedFont(font);
    attr_.FillAll(DesktopColors.foreground, DesktopColors.background);
    SetLinkState(IsLinkLoggedIn(kLinkPrice));
}

// Keeps the reported state for CellColor and repaints at once, as the background of the value
// cells depends on it.
void TPriceDepthTbl::SetLinkState(bool up)
{
    linkUp_ = up;
    grid_->SetColor(up ? DesktopColors.background : kLinkDownColor);
    grid_->RepaintAll();
}

// Release and subscribe stay paired: a non-empty product_ holds one subscription, an empty one
// none. An empty code is allowed here and leaves the table without a product.
void TPriceDepthTbl::SetProduct(const std::string& code)
{
    if (!product_.empty())
        ReleasePrice(product_.c_str(), kPriceKindFull);
    product_ = code.substr(0, kCodeSize);
    if (!product_.empty())
        SubscribePrice(product_.c_str(), kPriceKindFull);
    Refresh();
}

void TPriceDepthTbl::SetVertical(bool vertical)
{
    if (vertical == layout_.vertical)
        return;
    // The new size is worked out from the present column width, row height and level count, so
    // this has to come before the layout is switched.
    const TGridSize size = SwitchedGridSize({grid_->width(), grid_->height()}, vertical, layout_.levels,
                                            grid_->ColWidth(1), grid_->RowHeight(1));
    grid_->resize(std::max(size.width, 0), std::max(size.height, 0));
    layout_.vertical = vertical;
    SetupLayout();
    WriteHeaders();
    Refresh();
}

// Sizes grid and attributes from the same layout_, so that each cell has its attribute, and wipes
// the old contents, whose positions no longer fit.
void TPriceDepthTbl::SetupLayout()
{
    grid_->SetRowCount(layout_.RowCount());
    grid_->SetColCount(layout_.ColCount());
    grid_->SetFixedRows(1);
    grid_->SetFixedCols(layout_.FixedCols());
    grid_->ClearRows(0, layout_.RowCount());
    attr_.Resize(layout_.ColCount(), layout_.RowCount());
    attr_.FillAll(DesktopColors.foreground, DesktopColors.background);
}

// Asks DepthCellAt what belongs in each cell: labels are translated, headers are taken as they
// are, and value cells are left to Refresh.
void TPriceDepthTbl::WriteHeaders()
{
    for (int32_t col = 0; col < layout_.ColCount(); ++col) {
        for (int32_t row = 0; row < layout_.RowCount(); ++row) {
            const TDepthCell cell = DepthCellAt(layout_, col, row);
            if (cell.kind == TDepthCell::Label)
                grid_->SetCell(col, row, qm::gui::LangText(cell.textId));
            else if (cell.kind == TDepthCell::Header)
                grid_->SetCell(col, row, QString::fromStdString(cell.header));
        }
    }
    FitCells();
}

// Works on one copy of the record, so the book and the derived values describe the same state. For
// an unknown product the copy is zeroed and the cells are still rewritten, which removes the
// figures of the previous product.
void TPriceDepthTbl::Refresh()
{
    if (!PriceList)
        return;
    const TProduct product = ProductRecord(product_);
    const TDepthBook book = DepthBookOf(product);
    // The level count offered by the product is capped at kDepthLevels; NextLevelCount weighs it
    // against the present count, the user's setting and the book.
    const int32_t levels = NextLevelCount(layout_.levels, std::min<int32_t>(product.BidLevels, kDepthLevels),
                                          levelSetting_, book);
    // Rebuilding comes before the values are written, because DepthCellAt places them by layout_.
    // With an unchanged count the labels and cell sizes stay as they are.
    if (levels != layout_.levels) {
        layout_.levels = levels;
        SetupLayout();
        WriteHeaders();
    }
    const TDepthValues values{book, IsTradeClassEnabled(product.InstrumentCode, product.ProductType),
                              product.Decimals, GetProductTick(product), GetTradeClassMultiplier(product)};
    // Starts past the fixed columns and row 0, so the labels there survive a refresh.
    for (int32_t col = layout_.FixedCols(); col < layout_.ColCount(); ++col) {
        for (int32_t row = 1; row < layout_.RowCount(); ++row) {
            const TDepthCell cell = DepthCellAt(layout_, col, row);
            // Side 0 marks a cell that belongs to neither side; it keeps the colour it has.
            if (cell.side != 0)
                attr_.SetFontColor(col, row, cell.side == 'B' ? DesktopColors.bid : DesktopColors.ask);
            grid_->SetCell(col, row, QString::fromStdString(DepthCellText(cell, values)));
        }
    }
    grid_->RepaintAll();
}

// Redraws on an update of the product itself, so polls for other products cost no repaint.
void TPriceDepthTbl::PollDataChg()
{
    if (ProductUpdated(product_))
        Refresh();
}

// Shares the grid's present size out among columns and rows, so it runs after each resize and each
// rewrite of the headers.
void TPriceDepthTbl::FitCells()
{
    const TDepthCellSizes sizes = FitDepthCells(layout_, grid_->width(), grid_->height());
    // Sizes below zero are raised to 0, as a very small window may leave no room for a column or
    // row.
    for (size_t col = 0; col < sizes.colWidths.size(); ++col)
        grid_->SetColWidth(static_cast<int>(col), std::max(sizes.colWidths[col], 0));
    for (size_t row = 0; row < sizes.rowHeights.size(); ++row)
        grid_->SetRowHeight(static_cast<int>(row), std::max(sizes.rowHeights[row], 0));
    // Without a usable height the present font stays. Otherwise the system font is taken with just
    // its height replaced, for value and fixed cells alike.
    if (sizes.fontHeight > 0) {
        qm::gui::VclFont font = qm::gui::ToVclFont(DesktopFonts.system);
        font.height = sizes.fontHeight;
        grid_->SetGridFont(font);
        grid_->SetFixedFont(font);
    }
}

// Header row and fixed columns keep the grid's own colours; the rest take the font colour that
// Refresh stored in attr_.
void TPriceDepthTbl::CellColor(int col, int row, qm::gui::CellStyle& style) const
{
    if (row < 1 || col < layout_.FixedCols())
        return;
    // The cast is there because Cell is called on a non-const object; the attribute is just read.
    if (const TGridCellAttr* cell = const_cast<TGridAttr&>(attr_).Cell(col, row))
        style.fontColor = cell->fontColor;
    // Both the last reported state and the link table must say the link is up; if either says
    // down, the cell gets the link-down background.
    if (!linkUp_ || !IsLinkLoggedIn(kLinkPrice))
        style.background = kLinkDownColor;
}

// Values sit on the right so that their digits line up. In the vertical view the headers do the
// same, in the horizontal view they are centred.
Qt::Alignment TPriceDepthTbl::CellAlignment(int col, int row) const
{
    (void)col;
    if (row > 0)
        return Qt::AlignRight | Qt::AlignVCenter;
    return (layout_.vertical ? Qt::AlignRight : Qt::AlignHCenter) | Qt::AlignVCenter;
}

// Has two outcomes for a click on a level: with enterOrderMode_ off it fills order entries and
// shows the product in linked windows, with it on it opens the market order entry.
void TPriceDepthTbl::HandleClick(int32_t col, int32_t row)
{
    // ProductRecord returns zeroes for an unknown product, so the test of type and code also
    // catches a product missing from the store.
    const TProduct product = ProductRecord(product_);
    if (product_.empty() || product.ProductType == 0 || product.ProductCode[0] == 0)
        return;
    // The book is derived anew from the current record, so the pick reflects the store at the time
    // of the click. Clicks that hit no level give nothing and end here.
    const auto pick = PickDepthLevel(layout_, DepthBookOf(product), col, row);
    if (!pick)
        return;
    if (!enterOrderMode_) {
        FillOrderEntries(product_.c_str(), pick->price, pick->quantity, pick->side, false);
        ShowProductInLinkedWindows(product_.c_str());
        return;
    }
    // A level without a price cannot open an order; the branch above passes such a price on
    // unchanged.
    if (pick->price == 0)
        return;
    const int32_t quantity =
        EnterOrderQuantity(pick->quantity, product.LotSize, OrderRequest.MaxSnapQty, OrderRequest.MaxQty);
    // The clicked level belongs to the other party, so the order takes the opposite side: a click
    // on a bid opens a sell. The plain fill above passes the level's own side.
    ShowMarketOrderEntry(kMarketOrderEntryMode, product_.c_str(), OppositeSide(pick->side), pick->price,
                         quantity, 0, 0);
}

// --- Window ----------------------------------------------------------------------

void TfrmPriceDepth::Register()
{
    // Ties each event to the window method that handles it; an event type left out here would not
    // reach this window.
    RegisterWindowClass<TfrmPriceDepth>();
    Answer<ShowProductEvent, TfrmPriceDepth>(
        [](TfrmPriceDepth& w, ShowProductEvent& e) { w.FollowProduct(e.product.Text()); });
    // Windows of other folders open the depth on a product by class id.
    Answer<OpenForProductEvent, TfrmPriceDepth>(
        [](TfrmPriceDepth& w, OpenForProductEvent& e) { w.OpenOnProduct(e.product.Text()); });
    Answer<PollDataChgEvent, TfrmPriceDepth>([](TfrmPriceDepth& w, PollDataChgEvent&) { w.PollDataChg(); });
    Answer<PriceReadyEvent, TfrmPriceDepth>(
        [](TfrmPriceDepth& w, PriceReadyEvent&) { w.PriceReadyUpdate(); });
    Answer<LanguageEvent, TfrmPriceDepth>([](TfrmPriceDepth& w, LanguageEvent&) { w.UpdateLanguage(); });
    Answer<DisplaySettingsEvent, TfrmPriceDepth>(
        [](TfrmPriceDepth& w, DisplaySettingsEvent&) { w.ApplyDisplaySettings(); });
    Answer<LinkStateEvent<LinkKind::Price>, TfrmPriceDepth>(
        [](TfrmPriceDepth& w, LinkStateEvent<LinkKind::Price>& e) { w.PriceLinkState(e.up); });
    AnswerDesktop<TfrmPriceDepth>();
}

TfrmPriceDepth::TfrmPriceDepth(QWidget* owner) : Form({.style = qm::gui::FormStyle::MdiChild}, owner)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    captionButtons = new qm::gui::CaptionButtons(this);
    // Buttons must be added in the order of the kBtn enum, since clicks, hints, visibility and
    // pressed state address them by index.
    captionButtons->Add(QStringLiteral("E"), QString(), true);
    captionButtons->Add(QStringLiteral("Q"), QString());
    captionButtons->Add(QStringLiteral("V"), QString(), true);
    captionButtons->Add(QStringLiteral("*"), QString());
    captionButtons->Add(QStringLiteral("?"), QString());
    captionButtons->OnClick = [this](int index, bool) {
        if (index == kBtnEnterOrderMode)
            ToggleEnterOrderMode();
        else if (index == kBtnQuickQuoteRequest)
            RequestQuote();
        else if (index == kBtnVerticalView)
            ToggleVerticalView();
        else if (index == kPricedepthBtnInputProduct)
            InputProduct();
        else if (index == kPricedepthBtnHelp)
            OpenWebHelp("help=02020000");
    };
    // Single shot: RequestQuote disables the button and starts the timer, and the timeout enables
    // the button again.
    tmrQuoteRequestDelay = new QTimer(this);
    tmrQuoteRequestDelay->setSingleShot(true);
    tmrQuoteRequestDelay->setInterval(kQuoteRequestDelayMs);
    connect(tmrQuoteRequestDelay, &QTimer::timeout, this,
            [this] { captionButtons->Button(kBtnQuickQuoteRequest)->setEnabled(true); });
    layout->addWidget(captionButtons, 0, Qt::AlignRight);
    tblDepth = new qm::gui::Grid(this);
    tblDepth->setMouseTracking(true);
    layout->addWidget(tblDepth, 1);

    popMenu = new QMenu(this);
    mnuInputProduct = popMenu->addAction(QString(), this, [this] { InputProduct(); });
    mnuVerticalView = popMenu->addAction(QString(), this, [this] { ToggleVerticalView(); });
    mnuVerticalView->setCheckable(true);
    mnuQuickQuoteRequest = popMenu->addAction(QString(), this, [this] { RequestQuote(); });
    mnuEnterOrderMode = popMenu->addAction(QString(), this, [this] { ToggleEnterOrderMode(); });
    mnuEnterOrderMode->setCheckable(true);
    mnuDepthLevel = popMenu->addMenu(QString());
    // The numbers passed are the level settings themselves, with 0 for automatic; UpdateButtons
    // ticks the entry by the same numbers.
    mnuAutoDepth = mnuDepthLevel->addAction(QString(), this, [this] { SetDepthLevel(0); });
    mnu5LevelDepth = mnuDepthLevel->addAction(QString(), this, [this] { SetDepthLevel(5); });
    mnu10LevelDepth = mnuDepthLevel->addAction(QString(), this, [this] { SetDepthLevel(10); });
    for (QAction* item : {mnuAutoDepth, mnu5LevelDepth, mnu10LevelDepth})
        item->setCheckable(true);
    mnuHelp = popMenu->addAction(QString(), this, [] { OpenWebHelp("help=02020000"); });
    tblDepth->SetPopupMenu(popMenu);

    // FormResize uses table_ without a check, so the table is made before the window gets its
    // size.
    table_ = std::make_unique<TPriceDepthTbl>(tblDepth);
    // The grid fits its font to its rows: three rows of about 20 pixels give a
    // 13-pixel font, and eleven columns of about 60 pixels hold a 5-digit price.
    resize(680, 84);
    ApplyCaptions();
}

// table_ goes as a member before the base class deletes the child grid, and its destructor
// releases the price subscription.
TfrmPriceDepth::~TfrmPriceDepth() = default;

// The set-up runs at the first show alone; showing the window again leaves grid and product as
// they are.
void TfrmPriceDepth::FormShow()
{
    if (shown_)
        return;
    shown_ = true;
    UpdateButtons();
    ApplyCaptions();
    const bool enterMode = table_->EnterOrderMode();
    table_->Setup();
    table_->SetEnterOrderMode(enterMode);
    table_->Refresh();
}

void TfrmPriceDepth::FormResize()
{
    table_->FitCells();
}

void TfrmPriceDepth::FormClose(qm::gui::CloseAction& action)
{
    action = qm::gui::CloseAction::Free;
}

// The lock is set before the product, because SetProduct builds the caption and the caption shows
// the lock. From then on FollowProduct leaves the window alone.
void TfrmPriceDepth::OpenOnProduct(const std::string& code)
{
    locked_ = true;
    SetProduct(code);
    UpdateButtons();
}

// A failed request is just logged. The rest starts on both paths, so the button cannot be pressed
// in quick succession after a failure either.
void TfrmPriceDepth::RequestQuote()
{
    if (product_.empty())
        return;
    // The sender refuses a repeat within its own interval; the button rests all the same.
    if (SendQuoteReq(product_.c_str(), 1, 0) != 0)
        WriteLog("Quote request not sent: %s", product_.c_str());
    captionButtons->Button(kBtnQuickQuoteRequest)->setEnabled(false);
    tmrQuoteRequestDelay->start();
}

void TfrmPriceDepth::FollowProduct(const std::string& code)
{
    if (!locked_)
        SetProduct(code);
}

// An empty code is ignored and the present product stays, unlike in the table's own SetProduct.
void TfrmPriceDepth::SetProduct(const std::string& code)
{
    if (code.empty())
        return;
    product_ = code.substr(0, kCodeSize);
    table_->SetProduct(product_);
    UpdateCaption();
}

// The name may arrive after the window was opened. While it is missing, an update of the product
// builds the caption again, and nameMissing_ ends this once the name is found.
void TfrmPriceDepth::PollDataChg()
{
    if (nameMissing_ && ProductUpdated(product_))
        UpdateCaption();
    table_->PollDataChg();
}

void TfrmPriceDepth::PriceReadyUpdate()
{
    ApplyCaptions();
}

// Setup writes the labels in the new language but empties the grid, so Refresh has to follow.
void TfrmPriceDepth::UpdateLanguage()
{
    ApplyCaptions();
    table_->Setup();
    table_->Refresh();
}

void TfrmPriceDepth::ApplyDisplaySettings()
{
    table_->ApplyColors();
    table_->Refresh();
}

void TfrmPriceDepth::PriceLinkState(bool up)
{
    table_->SetLinkState(up);
}

// A locked window shows a star between title and product, an unlocked one a dash. When the name
// cannot be added, the bare code is appended: an unlocked window then ends in " - " and the code.
void TfrmPriceDepth::UpdateCaption()
{
    std::string caption = GetLangText(txt::PriceDepthTitle);
    caption += locked_ ? " * " : " - ";
    nameMissing_ = AppendProductCodeAndName(caption, product_.c_str()) != 0;
    if (nameMissing_)
        caption += product_;
    SetCaption(QString::fromUtf8(caption.c_str()));
}

void TfrmPriceDepth::ApplyCaptions()
{
    UpdateCaption();
    captionButtons->SetHint(kBtnEnterOrderMode, qm::gui::LangText(txt::EnterOrderPopupMode));
    captionButtons->SetHint(kBtnVerticalView, qm::gui::LangText(txt::VerticalView));
    captionButtons->SetHint(kPricedepthBtnInputProduct, qm::gui::LangText(txt::InputProduct));
    captionButtons->SetHint(kBtnQuickQuoteRequest, qm::gui::LangText(txt::DepthQuoteRequest));
    captionButtons->SetHint(kPricedepthBtnHelp, qm::gui::LangText(txt::Help));
    mnuQuickQuoteRequest->setText(qm::gui::LangText(txt::DepthQuoteRequest));
    mnuHelp->setText(qm::gui::LangText(txt::Help));
    mnuInputProduct->setText(qm::gui::LangText(txt::InputProduct));
    mnuVerticalView->setText(qm::gui::LangText(txt::VerticalView));
    mnuEnterOrderMode->setText(qm::gui::LangText(txt::EnterOrderPopupMode));
    mnuDepthLevel->setTitle(qm::gui::LangText(txt::DepthLevel));
    mnuAutoDepth->setText(qm::gui::LangText(txt::Auto));
    mnu5LevelDepth->setText(qm::gui::LangText(txt::N5Levels));
    mnu10LevelDepth->setText(qm::gui::LangText(txt::N10Levels));
}

// Brings menu ticks and pressed buttons in line with the table, which holds the actual state;
// whatever changes vertical view, order mode or level setting calls this afterwards.
void TfrmPriceDepth::UpdateButtons()
{
    captionButtons->SetVisible(kBtnQuickQuoteRequest, HasRight(Right::DirectQuoteRequest));
    mnuVerticalView->setChecked(table_->Vertical());
    captionButtons->SetDown(kBtnVerticalView, table_->Vertical());
    mnuEnterOrderMode->setChecked(table_->EnterOrderMode());
    captionButtons->SetDown(kBtnEnterOrderMode, table_->EnterOrderMode());
    const int32_t setting = table_->LevelSetting();
    mnuAutoDepth->setChecked(setting == 0);
    mnu5LevelDepth->setChecked(setting == 5);
    mnu10LevelDepth->setChecked(setting == 10);
}

void TfrmPriceDepth::ToggleVerticalView()
{
    const QSize before = tblDepth->size();
    // The space around the grid is measured before the switch and added to the new grid size. A
    // window of 680 by 84 with a grid of 680 by 60 has a frame of 0 by 24; a grid of 120 by 660
    // then gives a window of 120 by 684.
    const QSize frame = size() - before;
    table_->SetVertical(!table_->Vertical());
    // The window takes the grid's new size; the layout keeps it aligned.
    resize(frame + tblDepth->size());
    table_->FitCells();
    UpdateButtons();
}

// The setting alone changes nothing on screen; Refresh turns it into a level count and rebuilds
// the grid if that differs.
void TfrmPriceDepth::SetDepthLevel(int32_t setting)
{
    table_->SetLevelSetting(setting);
    table_->Refresh();
    UpdateButtons();
}

void TfrmPriceDepth::ToggleEnterOrderMode()
{
    table_->SetEnterOrderMode(!table_->EnterOrderMode());
    UpdateButtons();
}

void TfrmPriceDepth::InputProduct()
{
    Code16 code{};
    // The buffer starts zeroed and takes no more than its own size, so a shorter code is followed
    // by zeroes.
    std::memcpy(code, product_.data(), std::min(product_.size(), sizeof code));
    // The dialog works on a copy of the lock, so a non-zero result leaves lock and product
    // untouched.
    bool lock = locked_;
    if (InputProductId(code, &lock) != 0)
        return;
    locked_ = lock;
    SetProduct(qm::CodeText(code));
    // SetProduct returns early on an empty code, without renewing the caption; this call shows a
    // changed lock in that case too.
    UpdateCaption();
}

// The key names must match those in LoadDesktop, or the setting falls back to its default when the
// desktop is loaded.
void TfrmPriceDepth::SaveDesktop(TRegIniFile& file, const std::string& section)
{
    SaveFormBounds(*this, file, section);
    file.WriteString(section, "Product", product_);
    file.WriteBool(section, "LockId", locked_);
    file.WriteBool(section, "ShowVertical", table_->Vertical());
    file.WriteBool(section, "EnterOrderMode", table_->EnterOrderMode());
    file.WriteInteger(section, "ViewDepthLevel", table_->LevelSetting());
}

// Missing keys keep the present lock and orientation, while order mode falls back to off and the
// level setting to automatic.
void TfrmPriceDepth::LoadDesktop(TRegIniFile& file, const std::string& section)
{
    locked_ = file.ReadBool(section, "LockId", locked_);
    const std::string product = file.ReadString(section, "Product", "");
    if (!product.empty())
        SetProduct(product);
    // Switching the orientation resizes the grid, so the saved window bounds are loaded after it
    // and have the last word.
    table_->SetVertical(file.ReadBool(section, "ShowVertical", table_->Vertical()));
    table_->SetEnterOrderMode(file.ReadBool(section, "EnterOrderMode", false));
    table_->SetLevelSetting(file.ReadInteger(section, "ViewDepthLevel", 0));
    LoadFormBounds(*this, file, section);
    UpdateButtons();
    UpdateCaption();
}

// Returns null when no window could be opened. Otherwise the window is locked on the code, so it
// does not follow products shown elsewhere.
TfrmPriceDepth* OpenPriceDepthFor(const std::string& code)
{
    auto* window = OpenWindow<TfrmPriceDepth>();
    if (window)
        window->OpenOnProduct(code);
    return window;
}
