/*
 * Shows one product's live quote in five grids beside a code box, a news list and a price source
 * line. SetProduct moves the price subscription and fills the grids. RefreshGrid takes the
 * product's current record from ShownProduct, ShowDetailGrid turns it into texts, and
 * TDetailGridView::Show writes the cells that differ; PollDataChg repeats this when the product
 * has changed. The window's size follows the fonts: FitToGrids asks the views for their natural
 * sizes, fixes the grids to them and then spreads the columns. product_, lockId_, newPriceMode_
 * and the two hide flags steer all this and are kept in the desktop file. The constructor must
 * create views and menus before it applies captions or refreshes grids, as both steps reach into
 * them.
 */
#include "prices/ui/Pricedetail.h"

#include "base/registry/Reginifile.h"
#include "core/Codemask.h"
#include "core/Commondata.h"
#include "core/Commonio.h"
#include "core/Desktopprop.h"
#include "core/Kvttimer.h"
#include "core/Langconv.h"
#include "core/Langtext.h"
#include "core/Options.h"
#include "core/Textids.h"
#include "links/Pricereq.h"
#include "links/Pricewatch.h"
#include "platform/gui/Captionbtns.h"
#include "platform/gui/Controls.h"
#include "platform/gui/Convert.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/Formplace.h"
#include "platform/gui/Grid.h"
#include "prices/Quotegrids.h"
#include "services/Shareddlgs.h"
#include "shell/ui/Brokercolor.h"
#include "shell/ui/Desktopanswers.h"
#include "shell/ui/Fanout.h"
#include "shell/ui/Fanoutevents.h"
#include "shell/ui/Webhelpbox.h"
#include "shell/ui/Windowfactory.h"

#include <QAction>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cstring>

using namespace qm::wm;

namespace {

// Caption buttons, in their order on the strip.
enum : int {
    // The values double as the index OnClick receives and SetDown and SetHint take, so they must
    // stay in step with the order of the Add calls in the constructor.
    kPricedetailBtnHelp,
    kPricedetailBtnInputProduct,
    kBtnShowRight,
    kBtnShowBottom,
    kBtnNewPriceDepth,
    kBtnDefaultSet
};

constexpr TColor kHeaderGreen = 0x008000;
constexpr TColor kPricedetailWhite = 0xFFFFFF;
constexpr int32_t kNewsHeight = 82;
// Bounds both the read from the message's text and the converted text printed into the news line.
constexpr int32_t kNewsTextMax = 80;
// Messages of any other type are left out of the news list.
constexpr int16_t kNewsType = 1;
constexpr uint16_t kKeyPadPlus = 107;
// Room a detail cell leaves around its text (margins on both sides).
constexpr int kCaptionCellPadding = 8;
constexpr uint16_t kKeyPadMinus = 109;

} // namespace

// --- One grid -----------------------------------------------------------------------

TDetailGridView::TDetailGridView(qm::gui::Grid* g, TDetailGrid k) : grid(g), kind(k) {}

// Installs callbacks that work out alignment, colour and hint from the view's kind when the grid
// asks, so no style is stored per cell. They capture this, so the view has to stay at its address
// while the grid uses them; views_ holds it by pointer.
void TDetailGridView::Setup()
{
    grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // SpreadColumns makes a Related row one eleventh of the visible height when it sets rows, so a
    // longer list runs past the bottom and needs the bar.
    grid->setVerticalScrollBarPolicy(kind == TDetailGrid::Related ? Qt::ScrollBarAsNeeded
                                                                  : Qt::ScrollBarAlwaysOff);
    grid->SetFixedRows(0);
    grid->SetFixedCols(0);
    grid->SetGridLineWidth(0);
    grid->SetSelectionVisible(false);
    grid->SetHintsForLongTexts(true);
    grid->OnGetAlignment = [this](int col, int row) -> Qt::Alignment {
        if (kind == TDetailGrid::Detail)
            return (col == 0 ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter;
        // In the bid/ask header only columns 1 and 4 are centred; the other header cells line up
        // right like the figures below them.
        if (kind == TDetailGrid::BidAsk)
            return (row == 0 && (col == 1 || col == 4) ? Qt::AlignHCenter : Qt::AlignRight) |
                   Qt::AlignVCenter;
        if (kind == TDetailGrid::Last && row > 0)
            return Qt::AlignRight | Qt::AlignVCenter;
        return Qt::AlignCenter;
    };
    grid->OnGetCellColor = [this](int col, int row, qm::gui::CellStyle& style) {
        // The Detail grid has its captions down column 0 instead of across row 0, so it returns
        // before the header rule below can colour its first row.
        if (kind == TDetailGrid::Detail) {
            if (col == 0) {
                style.fontColor = kPricedetailWhite;
                style.background = kHeaderGreen;
            }
            if (row == kDetailHighlightRow)
                style.fontStyle = qm::gui::fsBold;
            return;
        }
        const bool sided = kind == TDetailGrid::BidAsk || kind == TDetailGrid::OrderQ;
        // First column of the ask side. In BidAsk, columns 0 to 2 are bid and 3 onwards ask; in
        // OrderQ, 0 to 3 are bid and 4 onwards ask, which matches the two merged heads of four
        // columns in MergeDetailGridHeads. The other kinds never use the value, because sided is
        // tested first.
        const int askFrom = kind == TDetailGrid::BidAsk ? 3 : 4;
        if (row == 0) {
            style.fontColor = kPricedetailWhite;
            style.fontStyle = qm::gui::fsBold;
            style.background = !sided ? kHeaderGreen : col < askFrom ? DesktopColors.bid : DesktopColors.ask;
            return;
        }
        if (kind == TDetailGrid::OrderQ) {
            // The style is looked up from the cell's text on each request, so changed broker
            // colours need a repaint and no refill. A negative background means the grid's own
            // colour stays.
            const TQueueCellStyle queue = BrokerQueueCellStyle(col, grid->Cell(col, row).toStdString());
            if (queue.background >= 0)
                style.background = queue.background;
            if (queue.bold)
                style.fontStyle = qm::gui::fsBold;
        }
        if (sided)
            style.fontColor = col < askFrom ? DesktopColors.bid : DesktopColors.ask;
    };
    if (kind == TDetailGrid::OrderQ)
        grid->OnGridHint = [this](int col, int row) {
            return row > 0 ? QString::fromStdString(BrokerQueueHint(grid->Cell(col, row).toStdString()))
                           : QString();
        };
    ApplyColors();
}

// The selection and the grid lines take the normal cell colours, so neither stands out from the
// cells.
void TDetailGridView::ApplyColors()
{
    grid->SetColor(DesktopColors.background);
    grid->SetFontColor(DesktopColors.foreground);
    grid->SetGridLineColor(DesktopColors.background);
    grid->SetSelectionColors(DesktopColors.background, DesktopColors.foreground);
    // Setup relies on this call for the grid's first font and row height; later calls put the
    // current size back.
    SetFontSize(fontSize_);
}

// Gives the grid the shape of the texts first, so that each cell written below exists, then
// touches only cells whose text differs. A poll that changes one price therefore sets one cell.
void TDetailGridView::Show(const TCellTexts& texts)
{
    if (grid->ColCount() != texts.Cols())
        grid->SetColCount(texts.Cols());
    if (grid->RowCount() != texts.Rows())
        grid->SetRowCount(texts.Rows());
    for (int32_t row = 0; row < texts.Rows(); ++row)
        for (int32_t col = 0; col < texts.Cols(); ++col) {
            const QString text = QString::fromStdString(texts.At(col, row));
            if (grid->Cell(col, row) != text)
                grid->SetCell(col, row, text);
        }
}

// The size kept is the one ClampGridFont returns, so FontSize() may differ from the size asked
// for. Row height follows the font: size 10 gives rows of 19. The grid's outer size and columns
// are left alone, so callers follow up with FitToGrids or SpreadColumns.
void TDetailGridView::SetFontSize(int32_t size)
{
    fontSize_ = ClampGridFont(size);
    qm::gui::VclFont font;
    font.name = "MS Sans Serif";
    font.size = fontSize_;
    grid->SetGridFont(font);
    grid->SetFixedFont(font);
    grid->SetDefaultRowHeight(fontSize_ + 9);
}

// For Detail the width is the inverse of the split in SpreadColumns. With a widest caption of 60
// and a frame of 1, the grid asks for at least 60 * 3 + 2 = 182; its inside is then 180, a third
// of that is 60, and CaptionsFit holds.
TGridNatural TDetailGridView::Natural() const
{
    TGridNatural natural = NaturalGridSize(kind, fontSize_, grid->ColCount(), grid->RowCount());
    // The caption column takes a third of the grid's inside: the grid grows,
    // its frame counted, until its widest caption ("Nominal" in bold,
    // "Prv Close") fits.
    if (kind == TDetailGrid::Detail)
        natural.width = std::max(natural.width, CaptionWidth() * 3 + 2 * grid->frameWidth());
    return natural;
}

// Measures the current captions against the column as it stands now. A grid without columns counts
// as fitting, so it does not set off a resize.
bool TDetailGridView::CaptionsFit() const
{
    return grid->ColCount() == 0 || grid->ColWidth(0) >= CaptionWidth();
}

// The widest text of the first column in its own font, with the room a cell
// leaves around its text.
int TDetailGridView::CaptionWidth() const
{
    int widest = 0;
    for (int row = 0; row < grid->RowCount(); ++row)
        widest = std::max(widest, QFontMetrics(grid->FontOf(0, row)).horizontalAdvance(grid->Cell(0, row)));
    return widest + kCaptionCellPadding;
}

// Divides the visible width among the columns, and with withRows the visible height among the
// rows. It reads the viewport, so the grid must have its new size before the call. Integer
// division can leave a few pixels over: 203 across 10 equal columns gives 20 each and 3 unused.
void TDetailGridView::SpreadColumns(bool withRows)
{
    const int cols = grid->ColCount();
    // Also keeps the divisions by cols below from dividing by zero.
    if (cols <= 0)
        return;
    const int width = grid->viewport()->width();
    if (kind == TDetailGrid::BidAsk) {
        const std::vector<int32_t> widths = BidAskColumnWidths(width);
        for (int col = 0; col < cols && col < int(widths.size()); ++col)
            grid->SetColWidth(col, widths[size_t(col)]);
    } else if (kind == TDetailGrid::Detail) {
        // The caption column gets a third and the rest share what remains: a width of 200 with two
        // columns gives 66 and 134.
        const int first = std::max(width / 3, 0);
        grid->SetColWidth(0, first);
        for (int col = 1; col < cols; ++col)
            grid->SetColWidth(col, std::max((width - first) / (cols - 1), 0));
    } else {
        for (int col = 0; col < cols; ++col)
            grid->SetColWidth(col, std::max(width / cols, 0));
    }
    if (withRows && grid->RowCount() > 0) {
        // Related rows are sized as if there were always 11, so their height does not depend on
        // how many codes are linked. A visible height of 220 gives rows of 20; a low grid stops
        // shrinking them at the font size plus 4.
        const int rows = kind == TDetailGrid::Related ? 11 : grid->RowCount();
        for (int row = 0; row < grid->RowCount(); ++row)
            grid->SetRowHeight(row, std::max(grid->viewport()->height() / rows, fontSize_ + 4));
    }
}

// --- Window -----------------------------------------------------------------------------

void TfrmPriceDetail::Register()
{
    RegisterWindowClass<TfrmPriceDetail>();
    // Products announced by other windows go through ShowProduct, which respects the lock, and not
    // straight to SetProduct.
    Answer<ShowProductEvent, TfrmPriceDetail>(
        [](TfrmPriceDetail& w, ShowProductEvent& e) { w.ShowProduct(e.product.Text()); });
    Answer<ShowProductFromCategoryEvent, TfrmPriceDetail>(
        [](TfrmPriceDetail& w, ShowProductFromCategoryEvent& e) { w.ShowProduct(e.product.Text()); });
    Answer<PollDataChgEvent, TfrmPriceDetail>([](TfrmPriceDetail& w, PollDataChgEvent&) { w.PollDataChg(); });
    Answer<PriceReadyEvent, TfrmPriceDetail>(
        [](TfrmPriceDetail& w, PriceReadyEvent&) { w.PriceReadyUpdate(); });
    Answer<LanguageEvent, TfrmPriceDetail>([](TfrmPriceDetail& w, LanguageEvent&) { w.UpdateLanguage(); });
    Answer<DisplaySettingsEvent, TfrmPriceDetail>(
        [](TfrmPriceDetail& w, DisplaySettingsEvent&) { w.ApplyDisplaySettings(); });
    // Broker colours affect only the style worked out while painting, so a repaint of the queue
    // grid is enough.
    Answer<BrokerColorsEvent, TfrmPriceDetail>(
        [](TfrmPriceDetail& w, BrokerColorsEvent&) { w.View(TDetailGrid::OrderQ).grid->RepaintAll(); });
    AnswerDesktop<TfrmPriceDetail>();
}

TfrmPriceDetail::TfrmPriceDetail(QWidget* owner) : Form({.style = qm::gui::FormStyle::MdiChild}, owner)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Ties the window to the layout's size hint: it cannot be dragged to another size, and it
    // grows or shrinks with the fixed sizes FitToGrids gives the grids.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    captionButtons = new qm::gui::CaptionButtons(this);
    captionButtons->Add(QStringLiteral("?"), QString());
    captionButtons->Add(QStringLiteral("*"), QString());
    captionButtons->Add(QStringLiteral("I"), QString(), true);
    captionButtons->Add(QStringLiteral("-"), QString(), true);
    captionButtons->Add(QStringLiteral("T"), QString(), true);
    captionButtons->Add(QStringLiteral("D"), QString());
    // Only the price mode button uses the down state it is given. The right and bottom buttons
    // flip their own flags, and ApplyVisibility then sets the buttons from those.
    captionButtons->OnClick = [this](int index, bool down) {
        switch (index) {
        case kPricedetailBtnHelp:
            OpenWebHelp("help=02050000");
            break;
        case kPricedetailBtnInputProduct: {
            // The code is zero-filled and the copy is capped at its size, so a shorter product
            // stays padded with zeros. The dialog works on local copies of code and lock; on a
            // non-zero result the window keeps its product and its lock.
            Code16 code{};
            std::memcpy(code, product_.data(), std::min(product_.size(), sizeof code));
            bool lock = lockId_;
            if (InputProductId(code, &lock) != 0)
                return;
            lockId_ = lock;
            SetProduct(qm::CodeText(code));
            // Needed although SetProduct updates the caption too: for an unchanged product
            // SetProduct returns early, and a change of the lock alone would not show.
            UpdateCaption();
            ShowProductInOrderEntries(product_.c_str());
            break;
        }
        case kBtnShowRight:
            ToggleRight();
            break;
        case kBtnShowBottom:
            ToggleBottom();
            break;
        case kBtnNewPriceDepth:
            SetNewPriceMode(down);
            FitToGrids();
            break;
        case kBtnDefaultSet:
            if (AskYesNo(GetLangText(txt::AllSetDefaultFontSize), "Quelmont"))
                ResetFontSizes(kDefaultGridFont);
            break;
        default:
            break;
        }
    };
    layout->addWidget(captionButtons, 0, Qt::AlignRight);

    auto* top = new QHBoxLayout;
    top->setSpacing(0);
    auto* left = new QVBoxLayout;
    left->setSpacing(0);
    tblDetail = new qm::gui::Grid(this);
    left->addWidget(tblDetail);
    auto* input = new QHBoxLayout;
    txtCode = new QLineEdit(this);
    txtCode->setMaxLength(kCodeSize);
    btnInsert = new QPushButton(QStringLiteral("+ "), this);
    btnQuote = new QPushButton(this);
    // Stays hidden until UpdateSourceLine finds that a snapshot is to be offered.
    btnQuote->setVisible(false);
    input->addWidget(txtCode, 1);
    input->addWidget(btnInsert);
    input->addWidget(btnQuote);
    left->addLayout(input);
    left->addStretch();
    top->addLayout(left);
    auto* right = new QGridLayout;
    right->setSpacing(0);
    tblBidAsk = new qm::gui::Grid(this);
    tblLast = new qm::gui::Grid(this);
    tblOrderQ = new qm::gui::Grid(this);
    tblRelatedLink = new qm::gui::Grid(this);
    right->addWidget(tblBidAsk, 0, 0);
    right->addWidget(tblLast, 0, 1);
    right->addWidget(tblOrderQ, 1, 0);
    right->addWidget(tblRelatedLink, 1, 1);
    top->addLayout(right);
    layout->addLayout(top);

    auto* status = new QHBoxLayout;
    btnDisclaimer = new QPushButton(this);
    btnDisclaimer->setFlat(true);
    btnDisclaimer->setStyleSheet(QStringLiteral("color: blue; text-decoration: underline;"));
    lblPrcSrcDese = new QLabel(this);
    lblUptime = new QLabel(this);
    status->addWidget(btnDisclaimer);
    status->addWidget(lblPrcSrcDese, 1);
    status->addWidget(lblUptime);
    layout->addLayout(status);

    pnlNews = new QWidget(this);
    auto* news = new QVBoxLayout(pnlNews);
    news->setContentsMargins(0, 0, 0, 0);
    lbNewsMsg = new QListWidget(pnlNews);
    lbNewsMsg->setStyleSheet(QStringLiteral("background: white;"));
    news->addWidget(lbNewsMsg);
    pnlNews->setFixedHeight(kNewsHeight);
    layout->addWidget(pnlNews);

    const std::pair<qm::gui::Grid*, TDetailGrid> grids[] = {
        {tblDetail, TDetailGrid::Detail},       {tblBidAsk, TDetailGrid::BidAsk},
        {tblLast, TDetailGrid::Last},           {tblOrderQ, TDetailGrid::OrderQ},
        {tblRelatedLink, TDetailGrid::Related},
    };
    // View and menu are stored under the kind's value, and ApplyCaptions goes through all of
    // menus_ without a null test, so each kind needs its entry here. BuildGridMenu keeps a
    // reference to the view, hence the view is created first.
    for (const auto& [grid, kind] : grids) {
        views_[size_t(kind)] = std::make_unique<TDetailGridView>(grid, kind);
        BuildGridMenu(*views_[size_t(kind)]);
        grid->setMouseTracking(true);
    }
    // The option is read at the time of the click, so a change applies at once. Method 1 acts on a
    // single click, 2 on a double click, and with any other value neither does.
    tblBidAsk->OnClickCell = [this](int col, int row) {
        if (WindowOptions.ClickMethod == 1)
            BidAskClick(col, row);
    };
    tblBidAsk->OnDblClickCell = [this](int col, int row) {
        if (WindowOptions.ClickMethod == 2)
            BidAskClick(col, row);
    };
    tblRelatedLink->OnDblClickCell = [this](int col, int row) { LinkedDoubleClick(col, row); };

    connect(txtCode, &QLineEdit::returnPressed, this, [this] { EnterCode(txtCode->text().toStdString()); });
    // textEdited fires for the user's typing but not for setText, so neither the correction below
    // nor ShowCodeInEdit calls this handler again.
    connect(txtCode, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (!text.endsWith(QLatin1Char('+')))
            return;
        // "+" inserts the shown product into the price lists; the key is not typed.
        txtCode->setText(text.chopped(1));
        InsertProductIntoPriceLists(product_.c_str(), nullptr);
    });
    connect(btnInsert, &QPushButton::clicked, this,
            [this] { InsertProductIntoPriceLists(product_.c_str(), nullptr); });
    connect(btnQuote, &QPushButton::clicked, this, [this] {
        if (!product_.empty())
            RequestPriceSnapshot(product_.c_str());
    });
    connect(btnDisclaimer, &QPushButton::clicked, this, [] { ShowDisclaimer(); });

    // Has to come before RefreshGrids: filling the Detail grid may call FitToGrids, which reads
    // the font and natural size of all the views.
    for (auto& view : views_)
        view->Setup();
    // Takes the whole list once; the polls then add only updated messages.
    LoadNews(false);
    ApplyVisibility();
    ApplyCaptions();
    RefreshGrids();
}

// Gives back the subscription SetProduct holds for a non-empty product_.
TfrmPriceDetail::~TfrmPriceDetail()
{
    if (!product_.empty())
        ReleasePrice(product_.c_str(), kPriceKindFull);
}

// The last three entries must stay font size, zoom in and zoom out, because ApplyCaptions finds
// them by counting from the end. Entries special to one grid therefore go in front. The actions
// start without text and get it from ApplyCaptions.
void TfrmPriceDetail::BuildGridMenu(TDetailGridView& view)
{
    QMenu* menu = new QMenu(this);
    if (view.kind == TDetailGrid::BidAsk) {
        mnuNewPriceMode = menu->addAction(QString(), this, [this] {
            SetNewPriceMode(!newPriceMode_);
            FitToGrids();
        });
        mnuNewPriceMode->setCheckable(true);
    }
    if (view.kind == TDetailGrid::OrderQ)
        mnuChangeBrokerColor = menu->addAction(QString(), this, [] { EditBrokerColors(); });
    menu->addAction(QString(), this, [this, &view] {
        QString value = QString::number(view.FontSize());
        // The text is cut at 100 bytes; with the 7 of the range and the terminator that makes at
        // most 108 of the 160.
        char prompt[160];
        std::snprintf(prompt, sizeof prompt, "%.100s (8-22)", GetLangText(txt::FontSize));
        if (!qm::gui::InputQuery(qm::gui::LangText(txt::FontSize), QString::fromUtf8(prompt), value))
            return;
        // Input that is not a whole number is dropped silently. A number outside the range is
        // passed on and left to ClampGridFont in SetFontSize.
        bool number = false;
        const int size = value.trimmed().toInt(&number);
        if (number)
            SetGridFontSize(view, size);
    });
    menu->addAction(QString(), this, [this, &view] { ZoomGrid(view, 1); });
    menu->addAction(QString(), this, [this, &view] { ZoomGrid(view, -1); });
    view.grid->SetPopupMenu(menu);
    // Zooms only the grid that has the keyboard, and only while Ctrl is held; other keys pass with
    // their code unchanged.
    view.grid->OnKeyDown = [this, &view](qm::gui::KeyCode& key) {
        if (!(key.shift & qm::gui::ssCtrl))
            return;
        if (key.code == kKeyPadPlus)
            ZoomGrid(view, 1);
        else if (key.code == kKeyPadMinus)
            ZoomGrid(view, -1);
    };
    menus_[size_t(view.kind)] = menu;
}

void TfrmPriceDetail::FormShow()
{
    // The defaults below apply to the first show only, so showing the window again keeps the mode
    // and fonts the user has chosen since.
    if (shown_)
        return;
    shown_ = true;
    ApplyCaptions();
    SetNewPriceMode(true);
    ResetFontSizes(kDefaultGridFont);
}

void TfrmPriceDetail::FormClose(qm::gui::CloseAction& action)
{
    action = qm::gui::CloseAction::Free;
}

// --- Product ------------------------------------------------------------------------------

void TfrmPriceDetail::SetProduct(const std::string& code)
{
    // Cut before comparing, so an overlong code that shortens to the present one counts as no
    // change.
    const std::string next = code.substr(0, kCodeSize);
    // The subscription stays as it is; only the code box is reset, which discards whatever was
    // typed there.
    if (next == product_) {
        ShowCodeInEdit();
        return;
    }
    // Keeps the rule that the window holds one full subscription for a non-empty product_ and none
    // for an empty one. The old code must be released before product_ is overwritten, since
    // nothing else remembers it.
    if (!product_.empty())
        ReleasePrice(product_.c_str(), kPriceKindFull);
    product_ = next;
    if (!product_.empty())
        SubscribePrice(product_.c_str(), kPriceKindFull);
    UpdateCaption();
    UpdateSourceLine();
    RefreshGrids();
    ShowCodeInEdit();
}

// Entry point for products chosen elsewhere, which a locked window ignores. The window's own code
// box, its product dialog and the desktop file call SetProduct directly and so work despite the
// lock.
void TfrmPriceDetail::ShowProduct(const std::string& code)
{
    if (!lockId_)
        SetProduct(code);
}

// Hands product_ to the order entries, not the typed text, so they receive the code as normalized
// and cut. Typing the present product in another form just puts the normalized code back in the
// box.
void TfrmPriceDetail::EnterCode(const std::string& typed)
{
    char code[kCodeSize + 1] = {};
    NormalizeProdCode(code, typed.c_str());
    SetProduct(qm::CodeText(code));
    ShowProductInOrderEntries(product_.c_str());
}

void TfrmPriceDetail::ShowCodeInEdit()
{
    txtCode->setText(QString::fromStdString(product_));
    // With everything selected, the next key typed replaces the code.
    txtCode->selectAll();
    // A product change that arrives while the user works in another window must not take the
    // keyboard from there.
    if (isActiveWindow())
        txtCode->setFocus();
}

void TfrmPriceDetail::RefreshGrid(TDetailGrid kind)
{
    TDetailGridView& view = View(kind);
    ShowDetailGrid(view, ShownProduct(product_), newPriceMode_);
    // Only the Detail grid's width depends on its captions. FitToGrids sizes the grids but does
    // not refresh them, so this cannot loop.
    if (kind == TDetailGrid::Detail &&
        !view.CaptionsFit()) // another product type's captions, or the first ones
        FitToGrids();
}

void TfrmPriceDetail::RefreshGrids()
{
    for (TDetailGrid kind : {TDetailGrid::Detail, TDetailGrid::BidAsk, TDetailGrid::Last,
                             TDetailGrid::Related, TDetailGrid::OrderQ})
        RefreshGrid(kind);
    // Comes after the fill, when Show has given the grids the columns that the merged heads span.
    MergeDetailGridHeads(tblLast, tblOrderQ, tblRelatedLink);
}

void TfrmPriceDetail::PollDataChg()
{
    // Asked once and kept, as both the grids and the caption below depend on the answer.
    const bool changed = ProductUpdated(product_);
    if (changed)
        RefreshGrids();
    if (PriceList && PriceList->IsChanged())
        UpdateSourceLine();
    // AppendProductCodeAndName may have lacked data when the caption was built, so it is tried
    // again with each change of the product until it succeeds.
    if (changed && captionIncomplete_)
        UpdateCaption();
    LoadNews(true);
}

void TfrmPriceDetail::PriceReadyUpdate()
{
    ApplyCaptions();
    RefreshGrids();
    ShowCodeInEdit();
}

void TfrmPriceDetail::UpdateLanguage()
{
    ApplyCaptions();
    RefreshGrids();
    for (auto& view : views_)
        view->SpreadColumns(true);
}

// Puts the fonts back to the default but does not call FitToGrids, so the grids keep their outer
// sizes. SpreadColumns(true) shares out the existing height among the rows instead.
void TfrmPriceDetail::ApplyDisplaySettings()
{
    for (auto& view : views_) {
        view->SetFontSize(kDefaultGridFont);
        view->ApplyColors();
        view->SpreadColumns(true);
    }
}

// --- Texts --------------------------------------------------------------------------------

void TfrmPriceDetail::UpdateCaption()
{
    std::string caption = GetLangText(txt::QuotePriceTitle);
    // The star marks a locked window.
    caption += lockId_ ? " * " : " - ";
    // A non-zero result means the caption is not complete yet. The code is then added only if it
    // is not already in the text; an empty product_ is found in any string, so nothing is added
    // for it.
    captionIncomplete_ = AppendProductCodeAndName(caption, product_.c_str()) != 0;
    if (captionIncomplete_ && caption.find(product_) == std::string::npos)
        caption += product_;
    SetCaption(QString::fromUtf8(caption.c_str()));
}

void TfrmPriceDetail::UpdateSourceLine()
{
    const TPriceSourceLine line = PriceSourceLine(ShownProduct(product_), RemainingValue);
    lblPrcSrcDese->setText(QString::fromUtf8(line.source.c_str()));
    lblUptime->setText(QString::fromUtf8(line.updated.c_str()));
    btnQuote->setVisible(line.snapshotShown);
    btnQuote->setEnabled(line.snapshotEnabled);
}

void TfrmPriceDetail::ApplyCaptions()
{
    UpdateCaption();
    btnQuote->setText(qm::gui::LangText(txt::SnapShot));
    btnDisclaimer->setText(qm::gui::LangText(txt::DisclaimerTitle));
    if (mnuNewPriceMode)
        mnuNewPriceMode->setText(qm::gui::LangText(txt::NewPriceDepthMode));
    if (mnuChangeBrokerColor)
        mnuChangeBrokerColor->setText(qm::gui::LangText(txt::ChangeBrokerColor));
    // Counts from the end because the menus differ in length: the bid/ask menu has 4 entries and
    // sets 1 to 3, the Detail menu has 3 and sets 0 to 2.
    for (QMenu* menu : menus_) {
        const QList<QAction*> items = menu->actions();
        const int n = int(items.size());
        items[n - 3]->setText(qm::gui::LangText(txt::FontSize));
        items[n - 2]->setText(qm::gui::LangText(txt::ZoomInCtrlPlus));
        items[n - 1]->setText(qm::gui::LangText(txt::ZoomOutCtrl));
    }
    captionButtons->SetHint(kBtnNewPriceDepth, qm::gui::LangText(txt::NewPriceDepthMode));
}

void TfrmPriceDetail::LoadNews(bool updatedOnly)
{
    AppendNewsLines(lbNewsMsg, updatedOnly);
}

// --- Layout and fonts ---------------------------------------------------------------------

void TfrmPriceDetail::ApplyVisibility()
{
    // Hiding the right side removes the Last and Related grids, while the bid/ask and broker queue
    // grids stay. The flags say hidden and the buttons say shown, hence the negations. Callers run
    // FitToGrids afterwards to bring the window to its new size.
    pnlNews->setVisible(!hideBottom_);
    tblLast->setVisible(!hideRight_);
    tblRelatedLink->setVisible(!hideRight_);
    captionButtons->SetDown(kBtnShowRight, !hideRight_);
    captionButtons->SetDown(kBtnShowBottom, !hideBottom_);
}

void TfrmPriceDetail::ToggleRight()
{
    hideRight_ = !hideRight_;
    ApplyVisibility();
    FitToGrids();
}

void TfrmPriceDetail::ToggleBottom()
{
    hideBottom_ = !hideBottom_;
    ApplyVisibility();
    FitToGrids();
}

// Button, menu, first show and desktop file all change the mode through here, which keeps the
// button and the menu's check mark in step with newPriceMode_. Only the two grids whose texts
// depend on the mode are refilled.
void TfrmPriceDetail::SetNewPriceMode(bool on)
{
    newPriceMode_ = on;
    RefreshGrid(TDetailGrid::BidAsk);
    RefreshGrid(TDetailGrid::Last);
    // Repeats the one merged head among the two refilled grids; the bid/ask grid has none.
    tblLast->MergeCells(0, 0, kLastTradeCols, 1);
    captionButtons->SetDown(kBtnNewPriceDepth, on);
    mnuNewPriceMode->setChecked(on);
}

void TfrmPriceDetail::SetGridFontSize(TDetailGridView& view, int32_t size)
{
    view.SetFontSize(size);
    FitToGrids();
}

void TfrmPriceDetail::ZoomGrid(TDetailGridView& view, int32_t step)
{
    const int32_t size = ZoomGridFont(view.FontSize(), step);
    // When the step leaves the size as it was, the window is not laid out again.
    if (size != view.FontSize())
        SetGridFontSize(view, size);
}

void TfrmPriceDetail::ResetFontSizes(int32_t size)
{
    for (auto& view : views_)
        view->SetFontSize(size);
    FitToGrids();
}

// Sizes every grid to what its font asks for; the two grids of a column
// share the width of the larger font, the top row the height of the larger
// font, and the window follows.
void TfrmPriceDetail::FitToGrids()
{
    // On equal fonts the first view named wins. With BidAsk at 12 and OrderQ at 10, both get the
    // natural width of BidAsk, so the column has straight edges.
    const auto larger = [this](TDetailGrid a, TDetailGrid b) -> TDetailGridView& {
        return View(a).FontSize() >= View(b).FontSize() ? View(a) : View(b);
    };
    const int firstWidth = larger(TDetailGrid::BidAsk, TDetailGrid::OrderQ).Natural().width;
    const int secondWidth = larger(TDetailGrid::Last, TDetailGrid::Related).Natural().width;
    const int topHeight = larger(TDetailGrid::BidAsk, TDetailGrid::Last).Natural().height;
    const TGridNatural detail = View(TDetailGrid::Detail).Natural();
    // The bottom row compares the natural heights themselves, not the fonts, so the grid that
    // needs more room sets the height even if its font is smaller.
    const int bottomHeight =
        std::max(View(TDetailGrid::OrderQ).Natural().height, View(TDetailGrid::Related).Natural().height);
    tblDetail->setFixedSize(detail.width, detail.height);
    tblBidAsk->setFixedSize(firstWidth, topHeight);
    tblOrderQ->setFixedSize(firstWidth, bottomHeight);
    tblLast->setFixedSize(secondWidth, topHeight);
    tblRelatedLink->setFixedSize(secondWidth, bottomHeight);
    // Follows setFixedSize because the columns are shares of the new visible width. Row heights
    // stay as they are, since false leaves them out.
    for (auto& view : views_)
        view->SpreadColumns(false);
    adjustSize();
    FitFrameToForm();
    update();
}

// --- Clicks -------------------------------------------------------------------------------

void TfrmPriceDetail::BidAskClick(int32_t col, int32_t row)
{
    const TShownProduct shown = ShownProduct(product_);
    // An unknown product or an underlying has nothing to hand to an order entry.
    if (!shown.known || shown.record.ProductType == kProdUnderlying)
        return;
    // Uses the same mode the grid was filled with, so that the row clicked is matched to the level
    // drawn there.
    const int32_t levels = QuoteGridLevels(newPriceMode_, shown.record.BidLevels);
    const auto pick = PickBidAskCell(col, row, levels);
    if (!pick)
        return;
    // Price and quantity come from the record as it is at the click, not from the cell's text, so
    // they can be newer than what is drawn.
    const TQuoteHandOver handOver = BidAskHandOver(shown.record, *pick);
    FillOrderEntries(product_.c_str(), handOver.price, handOver.quantity, pick->side, false);
}

// A double click on a code opens a detail window for it, and an empty cell does nothing. The head
// row stands for the whole list and, if the option is on, inserts all the linked codes into the
// price lists.
void TfrmPriceDetail::LinkedDoubleClick(int32_t col, int32_t row)
{
    if (col < 0 || row < 0)
        return;
    if (row > 0) {
        const std::string code = tblRelatedLink->Cell(col, row).toStdString().substr(0, kCodeSize);
        if (!code.empty())
            OpenPriceDetailFor(code);
        return;
    }
    if (!WindowOptions.AddLinkedCodeToPrice)
        return;
    for (const std::string& code : LinkedCodesOf(LinkedCodeTexts(ShownProduct(product_).record)))
        InsertProductIntoPriceLists(code.c_str(), nullptr);
}

// --- Desktop ------------------------------------------------------------------------------

void TfrmPriceDetail::SaveDesktop(TRegIniFile& file, const std::string& section)
{
    // The key names must match those in LoadDesktop, which falls back to a default for a key it
    // does not find.
    SaveFormPlace(*this, file, section);
    file.WriteString(section, "Product", product_);
    file.WriteBool(section, "LockId", lockId_);
    file.WriteBool(section, "HideRight", hideRight_);
    file.WriteBool(section, "HideBottom", hideBottom_);
    file.WriteBool(section, "PriceMode", newPriceMode_);
    file.WriteInteger(section, "OrderQTblFontSize", View(TDetailGrid::OrderQ).FontSize());
    file.WriteInteger(section, "RelatedTblFontSize", View(TDetailGrid::Related).FontSize());
    file.WriteInteger(section, "BidAskTblFontSize", View(TDetailGrid::BidAsk).FontSize());
    file.WriteInteger(section, "LastTblFontSize", View(TDetailGrid::Last).FontSize());
    file.WriteInteger(section, "DetailTblFontSize", View(TDetailGrid::Detail).FontSize());
}

void TfrmPriceDetail::LoadDesktop(TRegIniFile& file, const std::string& section)
{
    // The lock is read before the product so that the caption built by SetProduct already shows
    // it. Missing keys leave the lock and the hide flags as they are.
    lockId_ = file.ReadBool(section, "LockId", lockId_);
    hideRight_ = file.ReadBool(section, "HideRight", hideRight_);
    hideBottom_ = file.ReadBool(section, "HideBottom", hideBottom_);
    SetNewPriceMode(file.ReadBool(section, "PriceMode", true));
    const std::string product = file.ReadString(section, "Product", "");
    // An empty entry keeps the present product. SetProduct is used because ShowProduct would
    // refuse the product once the lock just read is on.
    if (!product.empty())
        SetProduct(product);
    LoadFormPlace(*this, file, section);
    const std::pair<TDetailGrid, const char*> sizes[] = {
        {TDetailGrid::OrderQ, "OrderQTblFontSize"}, {TDetailGrid::Related, "RelatedTblFontSize"},
        {TDetailGrid::BidAsk, "BidAskTblFontSize"}, {TDetailGrid::Last, "LastTblFontSize"},
        {TDetailGrid::Detail, "DetailTblFontSize"},
    };
    for (const auto& [kind, name] : sizes)
        View(kind).SetFontSize(file.ReadInteger(section, name, kDefaultGridFont));
    // SetProduct may have been skipped or have returned early, so the caption is rebuilt here to
    // show the loaded lock.
    UpdateCaption();
    ApplyVisibility();
    // Comes last because it needs the loaded fonts and visibility; the window's size thus follows
    // from them and not from the stored place.
    FitToGrids();
}

// Returns null when OpenWindow gives no window, so callers must test the result before using it.
TfrmPriceDetail* OpenPriceDetailFor(const std::string& code)
{
    auto* window = OpenWindow<TfrmPriceDetail>();
    if (window)
        window->SetProduct(code);
    return window;
}

// Picks the texts by the view's kind. The price mode matters only to the bid/ask and last trade
// grids, which is why SetNewPriceMode refills just those two.
void ShowDetailGrid(TDetailGridView& view, const TShownProduct& shown, bool newPriceMode)
{
    switch (view.kind) {
    case TDetailGrid::Detail: {
        const TCellTexts titles = DetailTitles(shown.record.ProductType);
        const TCellTexts values = DetailValues(shown, ProductDataComplete != 0, BusinessDateInt());
        // Titles and values come as separate one-column tables and are joined row by row into
        // columns 0 and 1.
        TCellTexts both(2, kDetailRows);
        for (int32_t row = 0; row < kDetailRows; ++row) {
            both.Set(0, row, titles.At(0, row));
            both.Set(1, row, values.At(0, row));
        }
        view.Show(both);
        break;
    }
    case TDetailGrid::BidAsk:
        view.Show(BidAskTexts(shown.record, newPriceMode));
        break;
    case TDetailGrid::Last:
        view.Show(LastTradeTexts(shown.record, newPriceMode));
        break;
    case TDetailGrid::OrderQ:
        view.Show(BrokerQueueTexts(shown.record));
        break;
    case TDetailGrid::Related:
        view.Show(LinkedCodeTexts(shown.record));
        break;
    }
}

// The queue grid gets two heads, columns 0 to 3 and 4 to 7, the same split between bid and ask
// that the cell colours use.
void MergeDetailGridHeads(qm::gui::Grid* last, qm::gui::Grid* orderQ, qm::gui::Grid* related)
{
    related->MergeCells(0, 0, kLinkedCols, 1);
    last->MergeCells(0, 0, kLastTradeCols, 1);
    orderQ->MergeCells(0, 0, 4, 1);
    orderQ->MergeCells(4, 0, 4, 1);
}

// Adds to the end of the list and removes nothing, so a second call with updatedOnly false would
// list the same messages again.
void AppendNewsLines(QListWidget* list, bool updatedOnly)
{
    TGenMsgList* messages = GenMsgList();
    if (!messages || (updatedOnly && !messages->IsChanged()))
        return;
    bool added = false;
    for (int32_t i = 0; i < messages->Count(); ++i) {
        const auto* message = static_cast<const TGenMsgData*>(messages->At(i));
        if (!message || message->type != kNewsType || (updatedOnly && messages->IsUpdated(i) == 0))
            continue;
        char time[32];
        FormatTime(message->time, time, sizeof time);
        // The text may fill its field without a terminator, so the read stops at kNewsTextMax.
        const std::string text(message->text, strnlen(message->text, kNewsTextMax));
        char line[256];
        // The limit is applied again because conversion can change the length. The line needs at
        // most 100 + 1 + 80 bytes and a terminator, 182 of the 256.
        std::snprintf(line, sizeof line, "%.100s %.*s", time, kNewsTextMax,
                      ConvertServerText(text.c_str()).c_str());
        list->addItem(QString::fromUtf8(line));
        added = true;
    }
    // Moves to the newest line only when one was added, so a poll without news leaves the user's
    // place in the list alone.
    if (added)
        list->setCurrentRow(list->count() - 1);
}
