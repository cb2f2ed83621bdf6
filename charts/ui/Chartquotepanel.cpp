/*
 * Builds the quote panel beside the chart and the broker queue grid, and fills both from the price
 * list. The constructor creates the widgets first, because wiring the callbacks and setting the
 * colours both use them. A fill runs through ShowPriceInfo, which stores the product code, the
 * decimals and the text rows and writes the cells; the click handlers later read those stored
 * values to find the price to hand over. Trades take their own path: they are collected in the
 * ticker model, and the grid reads its cells from that model. The broker queue keeps a separate
 * product code.
 */
#include "charts/ui/Chartquotepanel.h"

#include "charts/ui/Chartlogged.h"
#include "core/Brokerlist.h"
#include "core/Codemask.h"
#include "core/Commondata.h"
#include "core/Commonio.h"
#include "core/Langtext.h"
#include "core/Options.h"
#include "core/Rights.h"
#include "core/Textids.h"
#include "links/Pricereq.h"
#include "platform/gui/Grid.h"
#include "shell/ui/Fanout.h"

#include <QtCore/QEvent>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QStyle>
#include <QtWidgets/QToolButton>

#include <exception>
#include <iterator>
#include <numeric>
#include <utility>

namespace {

constexpr int kInfoBoxWidth = 320;
constexpr int kOrderQWidth = 338;
constexpr int kNominalWidth = 150;
// Also enters the fixed label widths in BuildGrids, so a change here moves those sums as well.
constexpr int kInfoBoxSpacing = 1;
constexpr int kDownButtonSize = 16;
// Inside the scroll box, beside its scroll bar.
constexpr int kInfoBoxInnerWidth = 300;
constexpr int kTabHeight = 21;
// RefreshTicker counts 21 pixels a row, so this height holds 400 / 21 = 19 whole rows.
constexpr int kTickerHeightAlone = 400;

// Writes a cell only when its text changes, so an unchanged cell is not
// painted again.
void Put(qm::gui::Grid& grid, int col, int row, const std::string& text)
{
    const QString value = QString::fromStdString(text);
    if (grid.Cell(col, row) != value)
        grid.SetCell(col, row, value);
}

void PutLabel(QLabel& label, const std::string& text)
{
    const QString value = QString::fromStdString(text);
    if (label.text() == value)
        return;
    label.setText(value);
    // A text in another script may need a taller line than the label's own
    // font (its glyphs come from a fallback font): the fixed height grows to
    // it once and keeps that height for the texts after it.
    if (const int needed = label.sizeHint().height(); needed > label.minimumHeight())
        label.setFixedHeight(needed);
}

// Writes the table cell for cell from row 0. firstCol leaves the columns before it untouched,
// which ShowDepth uses to keep the names in column 0. The grid is not resized here, so callers
// that change the number of rows do it before this call.
void PutRows(qm::gui::Grid& grid, const TCellTexts& texts, int firstCol = 0)
{
    for (int32_t row = 0; row < texts.Rows(); ++row)
        for (int32_t col = firstCol; col < texts.Cols(); ++col)
            Put(grid, col, row, texts.At(col, row));
}

// The parent owns the grid. With no fixed rows or columns the captions are ordinary cells, written
// like any other text. Both scroll bars are off; the ticker turns its vertical one on again after
// this.
qm::gui::Grid* MakeGrid(QWidget* parent, const char* name, int cols, int rows)
{
    auto* grid = new qm::gui::Grid(parent);
    grid->setObjectName(QString::fromUtf8(name));
    grid->SetColCount(cols);
    grid->SetRowCount(rows);
    grid->SetFixedRows(0);
    grid->SetFixedCols(0);
    grid->SetSelectionVisible(false);
    grid->SetDefaultRowHeight(20);
    grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    return grid;
}

// Equal columns over the width the panel gives the grid, inside its frame,
// so that no column falls outside it.
void ShareWidth(qm::gui::Grid& grid, int width)
{
    // The division rounds down, so a few pixels can stay empty at the right: with a one pixel
    // frame, 300 leaves 298 inside, and four columns get 74 each with 2 pixels over. A grid
    // without columns never reaches the division.
    const int inside = width - 2 * grid.frameWidth();
    for (int col = 0; col < grid.ColCount(); ++col)
        grid.SetColWidth(col, inside / grid.ColCount());
}

// The ticker's columns in the proportions of their designed widths, inside
// the grid's frame and beside the scroll bar its trades bring.
void ShareTickerWidth(qm::gui::Grid& grid, int width)
{
    constexpr int kDesigned[kChartTickerCols] = {85, 80, 75, 60};
    const int designed = std::accumulate(std::begin(kDesigned), std::end(kDesigned), 0);
    const int inside =
        width - 2 * grid.frameWidth() - grid.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &grid);
    // Multiplying before dividing keeps the integer arithmetic from rounding to zero. The designed
    // widths add up to 300, so with 280 pixels inside the columns become 79, 74, 70 and 56, which
    // is 279 and still fits.
    for (int col = 0; col < kChartTickerCols; ++col)
        grid.SetColWidth(col, kDesigned[col] * inside / designed);
}

// A negative background means the cell keeps the one the grid gave it. The font style is only set
// for bold and otherwise left as it came in.
void SetTextColour(qm::gui::CellStyle& style, const TQuoteCellColour& colour)
{
    style.fontColor = colour.text;
    if (colour.bold)
        style.fontStyle = qm::gui::fsBold;
    if (colour.background >= 0)
        style.background = colour.background;
}

// Every count other than 5 takes the taller height, and a count of 0 hides the grid. A later call
// with rows shows it again, so this also undoes the hiding at the start of ShowPriceStyle.
void SetDepthRows(qm::gui::Grid& grid, int32_t rows)
{
    grid.SetRowCount(rows);
    grid.setFixedHeight(rows == 5 ? kChartDepthHeight5 : kChartDepthHeightMore);
    grid.setVisible(rows > 0);
}

} // namespace

TChartQuotePanel::TChartQuotePanel(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("pnlProductInfo"));
    BuildGrids();
    WireClicks();
    SetBackground(0);
}

// Places two panels of fixed width side by side. The order in which parts are added to a layout is
// their order on the screen, and the ticker comes last with the only stretch among the tables, so
// it takes the height the others leave.
void TChartQuotePanel::BuildGrids()
{
    auto* area = new QHBoxLayout(this);
    area->setContentsMargins(0, 0, 0, 0);
    area->setSpacing(0);

    pnlInfoBox = new QWidget(this);
    pnlInfoBox->setObjectName(QStringLiteral("pnlInfoBox"));
    pnlInfoBox->setFixedWidth(kInfoBoxWidth);
    pnlInfoBox->setAutoFillBackground(true);
    auto* box = new QVBoxLayout(pnlInfoBox);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(kInfoBoxSpacing); // the rows in it space their parts alike
    pnlProdNameCode = new QLabel(pnlInfoBox);
    pnlProdNameCode->setObjectName(QStringLiteral("pnlProdNameCode"));
    btnDown = new QToolButton(pnlInfoBox);
    btnDown->setObjectName(QStringLiteral("btnDown"));
    btnDown->setArrowType(Qt::DownArrow);
    btnDown->setAutoRaise(true);
    btnDown->setFixedSize(kDownButtonSize, kDownButtonSize);
    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(pnlProdNameCode, 1);
    nameRow->addWidget(btnDown);
    auto* nominalRow = new QHBoxLayout;
    lblNominal = new QLabel(pnlInfoBox);
    lblNominal->setObjectName(QStringLiteral("lblNominal"));
    QFont large = lblNominal->font();
    large.setPointSize(16);
    large.setBold(true);
    lblNominal->setFont(large);
    lblChg1 = new QLabel(pnlInfoBox);
    lblChg1->setObjectName(QStringLiteral("lblChg1"));
    nominalRow->addWidget(lblNominal);
    nominalRow->addWidget(lblChg1, 1);
    lblTsnMsg = new QLabel(pnlInfoBox);
    lblTsnMsg->setObjectName(QStringLiteral("lblTsnMsg"));
    // The labels change with every price. Only a label fixed in both width
    // and height takes a new text without asking the layouts above it again:
    // any other lays the window out and repaints its whole tab page for each
    // text. The widths are the ones the rows would give them.
    const std::pair<QLabel*, int> widths[] = {
        {pnlProdNameCode, kInfoBoxWidth - kDownButtonSize - kInfoBoxSpacing},
        {lblNominal, kNominalWidth},
        {lblChg1, kInfoBoxWidth - kNominalWidth - kInfoBoxSpacing},
        {lblTsnMsg, kInfoBoxWidth},
    };
    // The widths fill each row exactly: 320 - 16 - 1 = 303 for the name beside its button, and 320
    // - 150 - 1 = 169 for the change beside the nominal price. The height is measured here, so the
    // large font has to be set on the nominal label before this loop.
    for (const auto& [label, width] : widths)
        label->setFixedSize(width, label->sizeHint().height());
    tblTagInfoBox = MakeGrid(pnlInfoBox, "tblTagInfoBox", 4, 1);
    tblTagInfoBox->setFixedHeight(kTabHeight);
    box->addLayout(nameRow);
    box->addLayout(nominalRow);
    box->addWidget(lblTsnMsg);
    box->addWidget(tblTagInfoBox);
    // QLabel has no signal for a double click, so eventFilter picks it out of the events of these
    // two labels.
    lblNominal->installEventFilter(this);
    lblTsnMsg->installEventFilter(this);

    auto* scroll = new QScrollArea(pnlInfoBox);
    scroll->setObjectName(QStringLiteral("ScrollBox2"));
    // Lets the inner widget grow with the scroll area. Without it the widget would keep its own
    // size and the ticker's stretch would have no spare height to take.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* inner = new QWidget(scroll);
    auto* tables = new QVBoxLayout(inner);
    tables->setContentsMargins(0, 0, 0, 0);
    tables->setSpacing(1);
    tblAppoint = MakeGrid(inner, "tblAppoint", 4, 1);
    tblAppoint->setFixedHeight(kTabHeight);
    tblAskInfoBox = MakeGrid(inner, "tblAskInfoBox", kChartDepthCols, 5);
    tblBidInfoBox = MakeGrid(inner, "tblBidInfoBox", kChartDepthCols, 5);
    for (qm::gui::Grid* side : {tblAskInfoBox, tblBidInfoBox}) {
        // These add up to 300, the inner width of the scroll box, so the depth tables need no call
        // to ShareWidth.
        const int widths[kChartDepthCols] = {36, 85, 32, 50, 40, 57};
        for (int col = 0; col < kChartDepthCols; ++col)
            side->SetColWidth(col, widths[col]);
    }
    tblPriceBox = MakeGrid(inner, "tblPriceBox", kPriceBoxCols, 5);
    tblHPriceBox = MakeGrid(inner, "tblHPriceBox", kChartPriceCols, 6);
    tblTickerBox = MakeGrid(inner, "tblTickerBox", kChartTickerCols, 0);
    for (qm::gui::Grid* grid : {tblAppoint, tblPriceBox, tblHPriceBox})
        ShareWidth(*grid, kInfoBoxInnerWidth);
    // The tabs sit outside the scroll box, so they share the full 320 pixels and not the inner
    // 300.
    ShareWidth(*tblTagInfoBox, kInfoBoxWidth);
    ShareTickerWidth(*tblTickerBox, kInfoBoxInnerWidth);
    tblTickerBox->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    for (QWidget* part :
         std::initializer_list<QWidget*>{tblAppoint, tblAskInfoBox, tblBidInfoBox, tblPriceBox, tblHPriceBox})
        tables->addWidget(part);
    tables->addWidget(tblTickerBox, 1);
    scroll->setWidget(inner);
    box->addWidget(scroll, 1);
    area->addWidget(pnlInfoBox);

    pnlOrderQ = new QWidget(this);
    pnlOrderQ->setObjectName(QStringLiteral("pnlOrderQ"));
    pnlOrderQ->setFixedWidth(kOrderQWidth);
    // Nothing in this class shows the panel again; WantsOrderQueue tells the owner when it should
    // be visible.
    pnlOrderQ->hide();
    auto* queue = new QVBoxLayout(pnlOrderQ);
    queue->setContentsMargins(0, 0, 0, 0);
    // The broker queue is for users with the securities right.
    if (HasRight(Right::Securities)) {
        // Without the right the pointer stays null, so each later use in this class sits behind a
        // null test. The right is read once here, and a change to it afterwards does not add or
        // remove the grid.
        tblOrderQ = MakeGrid(pnlOrderQ, "tblOrderQ", kOrderQCols, OrderQGridRows(0));
        ShareWidth(*tblOrderQ, kOrderQWidth);
        // Each side's caption spans two columns, which is why SetSidePanelCaptions writes to
        // columns 0 and 2 of row 0.
        tblOrderQ->MergeCells(0, 0, 2, 1);
        tblOrderQ->MergeCells(2, 0, 2, 1);
        queue->addWidget(tblOrderQ);
    }
    area->addWidget(pnlOrderQ);
}

void TChartQuotePanel::btnDownClick()
{
    // The maximum height doubles as the folded state, since setFixedHeight sets the minimum and
    // the maximum together: 21 means open and goes to 1, and 1 means folded and goes back to 21.
    tblTagInfoBox->setFixedHeight(tblTagInfoBox->maximumHeight() > 1 ? 1 : kTabHeight);
}

void TChartQuotePanel::WireClicks()
{
    connect(btnDown, &QToolButton::clicked, this, [this] { btnDownClick(); });
    tblTagInfoBox->OnClickCell = [this](int col, int row) {
        // The column number of a tab is the style number, so the order of the tags in
        // SetSidePanelCaptions has to match the styles.
        if (row == 0 && col >= 0 && col <= 3)
            ShowPriceStyle(col);
    };
    tblTagInfoBox->OnGetCellColor = [this](int col, int, qm::gui::CellStyle& style) {
        const TQuoteScheme scheme = ChartQuoteScheme(Dark());
        style.fontColor = col == priceStyle_ ? scheme.highlight : scheme.neutral;
    };
    tblTagInfoBox->OnGetAlignment = [](int, int) { return Qt::AlignCenter; };
    tblAppoint->OnGetCellColor = [this](int col, int, qm::gui::CellStyle& style) {
        const TQuoteScheme scheme = ChartQuoteScheme(Dark());
        // Odd columns hold the figures and even ones their captions; the figures are highlighted
        // only while a product is found.
        style.fontColor = col % 2 == 1 && Product() ? scheme.highlight : scheme.neutral;
    };
    tblPriceBox->OnGetCellColor = [this](int col, int row, qm::gui::CellStyle& style) {
        const TQuoteScheme scheme = ChartQuoteScheme(Dark());
        const TProduct* product = Product();
        // A negative colour stands for no colour of its own, and the cell falls back to the
        // neutral one. The same happens while no product is shown.
        const int32_t colour = product ? PriceBoxCellColour(*product, col, row, scheme) : -1;
        style.fontColor = colour >= 0 ? colour : scheme.neutral;
    };
    tblPriceBox->OnGetAlignment = [](int col, int) {
        return col == 0   ? Qt::AlignLeft | Qt::AlignVCenter
               : col == 1 ? Qt::AlignCenter
                          : Qt::AlignRight | Qt::AlignVCenter;
    };
    tblHPriceBox->OnGetCellColor = [this](int col, int row, qm::gui::CellStyle& style) {
        SetTextColour(style, ChartPriceCellColour(col, row, Dark()));
    };
    tblHPriceBox->OnGetAlignment = [](int col, int) {
        return col == 0   ? Qt::AlignLeft | Qt::AlignVCenter
               : col == 3 ? Qt::AlignRight | Qt::AlignVCenter
                          : Qt::AlignCenter;
    };
    for (auto [grid, side] :
         {std::pair{tblAskInfoBox, TDepthSide::Ask}, std::pair{tblBidInfoBox, TDepthSide::Bid}}) {
        grid->OnGetCellColor = [this, side](int col, int, qm::gui::CellStyle& style) {
            SetTextColour(style, ChartDepthCellColour(side, col, Dark()));
        };
        grid->OnGetAlignment = [](int col, int) {
            return col % 2 == 1 ? Qt::AlignRight | Qt::AlignVCenter : Qt::AlignLeft | Qt::AlignVCenter;
        };
    }
    tblTickerBox->OnGetCellText = [this](int col, int row) -> std::optional<QString> {
        const TTickerData* trade = ticker_.At(row);
        // The texts are not stored in the grid. A row for which the model has no trade is given an
        // empty text.
        return trade ? QString::fromStdString(ChartTickerCell(*trade, col)) : QString();
    };
    tblTickerBox->OnGetCellColor = [this](int, int, qm::gui::CellStyle& style) {
        // The trade record carries no side: every trade in the font colour.
        style.fontColor = ChartTickerTextColour(' ', Dark());
    };

    // A click or a double click by the user's choice hands a price over.
    const auto clicked = [this](bool doubleClick, auto&& handOver) {
        // With ClickMethod 2 a double click passes and a single click is ignored; with any other
        // value it is the reverse. The option is read at each click, so a changed setting works
        // without wiring again, and the price is worked out only for a click that passes.
        if ((WindowOptions.ClickMethod == 2) == doubleClick)
            HandOver(handOver());
    };
    for (bool doubleClick : {false, true}) {
        auto& priceEvent = doubleClick ? tblHPriceBox->OnDblClickCell : tblHPriceBox->OnClickCell;
        // The helper is copied into each handler because it is a local that ends with WireClicks.
        // The inner lambda may capture by reference, as it runs before the handler returns. It
        // reads the rows and decimals of the latest fill.
        priceEvent = [this, clicked, doubleClick](int col, int row) {
            clicked(doubleClick, [&] { return ChartPriceClick(priceRows_, col, row, decimals_); });
        };
        auto& askEvent = doubleClick ? tblAskInfoBox->OnDblClickCell : tblAskInfoBox->OnClickCell;
        askEvent = [this, clicked, doubleClick](int col, int row) {
            clicked(doubleClick,
                    [&] { return ChartDepthClick(askRows_, TDepthSide::Ask, col, row, decimals_); });
        };
        auto& bidEvent = doubleClick ? tblBidInfoBox->OnDblClickCell : tblBidInfoBox->OnClickCell;
        bidEvent = [this, clicked, doubleClick](int col, int row) {
            clicked(doubleClick,
                    [&] { return ChartDepthClick(bidRows_, TDepthSide::Bid, col, row, decimals_); });
        };
    }
    if (tblOrderQ) {
        tblOrderQ->OnGetCellColor = [this](int col, int row, qm::gui::CellStyle& style) {
            SetTextColour(style, OrderQCellColour(col, row, tblOrderQ->Cell(col, row).toStdString(), Dark()));
        };
        tblOrderQ->OnGetAlignment = [](int, int) { return Qt::AlignCenter; };
        tblOrderQ->OnDblClickCell = [this](int col, int row) {
            // The queue can follow another product than the quote panel, so the decimals come from
            // the queue's own product and not from decimals_. An unknown product counts as 0
            // decimals. ClickMethod plays no part here: only a double click hands over.
            const TProduct* product = FindProduct(orderQueueCode_.c_str());
            const int32_t decimals = product ? ChartPriceDecimals(*product) : 0;
            const TQuoteHandOver handOver =
                OrderQDoubleClick(tblOrderQ->Cell(col, row).toStdString(), row, decimals);
            if (handOver.valid)
                FillOrderEntries(orderQueueCode_.c_str(), handOver.price, handOver.quantity, handOver.side,
                                 false);
        };
    }
}

bool TChartQuotePanel::eventFilter(QObject* watched, QEvent* event)
{
    // The event is consumed only when a callback is set; otherwise it goes on to the label as
    // usual.
    if (event->type() == QEvent::MouseButtonDblClick && (watched == lblNominal || watched == lblTsnMsg) &&
        OnNominalDblClick) {
        OnNominalDblClick();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void TChartQuotePanel::HandOver(const TQuoteHandOver& handOver) const
{
    // ClearAll empties code_ but leaves the stored rows in place, so the test on the code keeps a
    // click on a blanked table from filling an order entry.
    if (handOver.valid && !code_.empty())
        FillOrderEntries(code_.c_str(), handOver.price, handOver.quantity, handOver.side, false);
}

const TProduct* TChartQuotePanel::Product() const
{
    // Looked up anew at each call, so no pointer into the price list is kept between events.
    // Callers have to expect null.
    return code_.empty() || !PriceList ? nullptr : FindProduct(code_.c_str());
}

void TChartQuotePanel::SetBackground(int32_t colour)
{
    // Has to come before the scheme is chosen, because Dark() reads this field. The broker queue
    // grid is not among those coloured below; it gets its colours in ApplyOrderQueueFont.
    background_ = colour;
    const TQuoteScheme scheme = ChartQuoteScheme(Dark());
    for (qm::gui::Grid* grid :
         {tblTagInfoBox, tblAppoint, tblAskInfoBox, tblBidInfoBox, tblPriceBox, tblHPriceBox, tblTickerBox}) {
        grid->SetColor(colour);
        grid->SetFontColor(scheme.neutral);
        grid->SetGridLineColor(colour);
    }
    QPalette palette = pnlInfoBox->palette();
    palette.setColor(QPalette::Window, qm::gui::ToQColor(colour));
    palette.setColor(QPalette::WindowText, qm::gui::ToQColor(scheme.neutral));
    // The nominal and change labels take their text colour from the style sheet set in ShowLabels,
    // which wins over this palette.
    pnlInfoBox->setPalette(palette);
    tblTagInfoBox->RepaintAll();
}

// Hides all six tables and shows those of the style, then writes the captions and refills. The
// later steps read priceStyle_, so it has to be set before them.
void TChartQuotePanel::ShowPriceStyle(int32_t style)
{
    Logged("Chart ShowPriceStyle Exception: ", [&] {
        for (QWidget* part : std::initializer_list<QWidget*>{tblAppoint, tblAskInfoBox, tblBidInfoBox,
                                                             tblPriceBox, tblHPriceBox, tblTickerBox})
            part->hide();
        // Style 2 fixes the ticker's height, which sets both limits. They are released first, or
        // the ticker would stay 400 pixels high after a switch to another style.
        tblTickerBox->setMinimumHeight(0);
        tblTickerBox->setMaximumHeight(QWIDGETSIZE_MAX);
        // A style outside 0 to 3 shows no table at this point and leaves priceStyle_ as it was;
        // the fill below still runs with the old style.
        if (style >= 0 && style <= 3) {
            const bool depth = style == 0 || style == 1;
            tblAppoint->setVisible(style != 2);
            if (depth) {
                // A starting size only: ShowDepth changes the number of rows when the quote or the
                // chosen depth calls for another one.
                SetDepthRows(*tblAskInfoBox, style == 0 ? 5 : 10);
                SetDepthRows(*tblBidInfoBox, style == 0 ? 5 : 10);
            }
            tblHPriceBox->setVisible(style == 3);
            tblHPriceBox->setFixedHeight(kChartPriceHeightMore);
            tblPriceBox->setVisible(style == 1 || style == 3);
            tblTickerBox->show();
            if (style == 2)
                tblTickerBox->setFixedHeight(kTickerHeightAlone);
            priceStyle_ = style;
        }
        // The tab highlight is worked out from priceStyle_ when a cell is painted. The tab texts
        // stay the same, so writing them again would not repaint the row.
        tblTagInfoBox->RepaintAll();
        SetSidePanelCaptions();
        ShowPriceInfo({});
    });
}

// Can be called again at any time: each text goes through Put, so a call that changes no text
// repaints nothing. Only the captions of the appoint bar are written, in columns 0 and 2;
// ShowLabels fills 1 and 3.
void TChartQuotePanel::SetSidePanelCaptions()
{
    const TextId tags[] = {txt::TagStandard, txt::TagLevels, txt::TagTicker, txt::TagInfo};
    for (int col = 0; col < 4; ++col)
        Put(*tblTagInfoBox, col, 0, GetLangText(tags[col]));
    Put(*tblAppoint, 0, 0, GetLangText(txt::AppointRatio));
    Put(*tblAppoint, 2, 0, GetLangText(txt::AppointSurplus));
    const int32_t kind = priceStyle_ == 1 ? 1 : 0;
    PutRows(*tblAskInfoBox, ChartDepthNames(TDepthSide::Ask, kind));
    PutRows(*tblBidInfoBox, ChartDepthNames(TDepthSide::Bid, kind));
    const TextId headers[] = {txt::BQty, txt::Bid, txt::Ask, txt::AQty};
    for (int col = 0; col < kChartPriceCols; ++col)
        Put(*tblHPriceBox, col, 0, GetLangText(headers[col]));
    if (tblOrderQ) {
        Put(*tblOrderQ, 0, 0, GetLangText(txt::BidOrders));
        Put(*tblOrderQ, 2, 0, GetLangText(txt::AskOrders));
    }
}

void TChartQuotePanel::PollPriceInfo()
{
    // isVisibleTo asks whether the box is hidden within this panel, so it can be true while the
    // panel's window is itself hidden.
    if (!PriceList || !pnlInfoBox->isVisibleTo(this))
        return;
    const std::string code = ProductOf ? ProductOf() : std::string();
    if (code.empty())
        return;
    const TProduct* product = FindProduct(code.c_str());
    if (product && PriceList->IsUpdatedByKey(product->ProductCode))
        ShowPriceInfo(code);
}

// An empty code asks ProductOf for the product. When the quote has nothing to show, the method
// returns before touching code_ or the cells, so the previous product stays on the panel.
void TChartQuotePanel::ShowPriceInfo(const std::string& requested)
{
    if (!PriceList)
        return;
    const std::string code = requested.empty() && ProductOf ? ProductOf() : requested;
    const TShownProduct shown = ::ShownProduct(code);
    // Settled before the early return below, so the answer is up to date even when nothing is
    // filled. An unknown product leaves the earlier answer standing.
    if (shown.known)
        wantsOrderQueue_ =
            IsSecuritiesType(shown.record.ProductType) && shown.record.Mode614 == kModeWholeName;
    const TChartQuote quote = ChartQuoteOf(shown);
    if (!quote.show)
        return;
    // A security without a nominal price leaves the label alone: it must not
    // keep the figure of the product shown before.
    if (code != code_)
        lblNominal->clear();
    // The code and decimals are stored together with the rows, because a click combines all of
    // them into one order entry.
    code_ = code;
    decimals_ = ChartPriceDecimals(shown.record);
    if (priceStyle_ == 3) {
        priceRows_ = ChartPriceRows(quote);
        // At least one row is kept, so the row with the headers remains when the table comes back
        // empty.
        const int rows = std::max<int>(priceRows_.Rows(), 1);
        tblHPriceBox->SetRowCount(rows);
        tblHPriceBox->setFixedHeight(quote.levels == 5 ? kChartPriceHeight5 : kChartPriceHeightMore);
        PutRows(*tblHPriceBox, priceRows_);
    } else if (priceStyle_ == 0 || priceStyle_ == 1) {
        ShowDepth(quote);
    }
    ShowLabels(shown.record, quote);
    if (priceStyle_ == 1 || priceStyle_ == 3)
        ShowPriceBox(quote.record);
}

void TChartQuotePanel::ShowDepth(const TChartQuote& quote)
{
    const int32_t rows = ChartDepthRowsShown(quote, viewDepthLevel_, priceStyle_ == 1);
    // The ask grid speaks for both, since the two are sized together everywhere. For example,
    // style 1 starts with 10 rows; if the quote allows only 5, both grids shrink to 5 and get the
    // names for that count. With an unchanged count the names are left alone.
    if (tblAskInfoBox->RowCount() != rows) {
        SetDepthRows(*tblAskInfoBox, rows);
        SetDepthRows(*tblBidInfoBox, rows);
        PutRows(*tblAskInfoBox, ChartDepthNames(TDepthSide::Ask, rows));
        PutRows(*tblBidInfoBox, ChartDepthNames(TDepthSide::Bid, rows));
    }
    askRows_ = ChartDepthRows(quote, TDepthSide::Ask, rows);
    bidRows_ = ChartDepthRows(quote, TDepthSide::Bid, rows);
    // Starts at column 1 because column 0 holds the names.
    PutRows(*tblAskInfoBox, askRows_, 1);
    PutRows(*tblBidInfoBox, bidRows_, 1);
}

void TChartQuotePanel::ShowLabels(const TProduct& product, const TChartQuote& quote)
{
    const TProduct& p = quote.record;
    int32_t levels = quote.levels;
    // In style 0 the appoint figures follow the depth the user chose: with a quote of 10 levels
    // and a chosen depth of 5 they are worked out for 5. Any other chosen value keeps the quote's
    // own count.
    if (priceStyle_ == 0 && (viewDepthLevel_ == 5 || viewDepthLevel_ == 10))
        levels = viewDepthLevel_;
    const TAppointTexts appoint = ChartAppointTexts(p, levels);
    Put(*tblAppoint, 1, 0, appoint.ratio);
    Put(*tblAppoint, 3, 0, appoint.surplus);
    const TQuoteChange change = ChartQuoteChange(p);
    PutLabel(*lblChg1, change.text);
    std::string nominal;
    if (ChartNominalText(p, HasRight(Right::Securities), nominal))
        PutLabel(*lblNominal, nominal);
    // A refused subscription names the server's text in place of the state.
    std::string state;
    if (quote.known && product.SubscribeResult < 0) {
        state = PriceRefusalText();
        if (state.empty())
            state = "???";
    } else {
        state = ChartMarketState(p, BusinessDateInt());
    }
    PutLabel(*lblTsnMsg, " " + state + "      ");
    // The length is capped at the size of the field, so a name that fills its array without a
    // closing zero is not read past the end.
    const std::string name(product.ProductName, strnlen(product.ProductName, sizeof product.ProductName));
    const std::string code(product.ProductCode, strnlen(product.ProductCode, sizeof product.ProductCode));
    PutLabel(*pnlProdNameCode, " " + name + "  " + code);
    // A style sheet restyles the label: set only when the colour changes.
    const int32_t colour = ChangeColour(change.change, ChartQuoteScheme(Dark()));
    if (colour != changeColour_) {
        // ClearAll empties the labels' texts but not their style sheets, so this field keeps
        // matching what the labels carry.
        changeColour_ = colour;
        const QString sheet = QStringLiteral("color: %1").arg(qm::gui::ToQColor(colour).name());
        for (QLabel* label : {lblNominal, lblChg1})
            label->setStyleSheet(sheet);
    }
}

void TChartQuotePanel::ShowPriceBox(const TProduct& product)
{
    // A count of 0 or less leaves the box at its present size. The resize comes before the texts
    // so that the new rows exist when they are written.
    if (const int32_t rows = PriceBoxRows(product); rows > 0 && tblPriceBox->RowCount() != rows) {
        tblPriceBox->SetRowCount(rows);
        tblPriceBox->setFixedHeight(PriceBoxHeight(rows));
    }
    PutRows(*tblPriceBox, PriceBoxTexts(product, HasRight(Right::Securities)));
}

void TChartQuotePanel::ClearAll()
{
    // Row 0 is wiped too, which takes the headers of the combined table with it; ResetAllTable
    // therefore writes the captions after this.
    for (qm::gui::Grid* grid : {tblPriceBox, tblHPriceBox})
        grid->ClearRows(0, grid->RowCount());
    // Column 0 is skipped, so the names of the depth rows stay.
    for (qm::gui::Grid* grid : {tblAskInfoBox, tblBidInfoBox})
        for (int row = 0; row < grid->RowCount(); ++row)
            for (int col = 1; col < kChartDepthCols; ++col)
                Put(*grid, col, row, {});
    for (QLabel* label : {pnlProdNameCode, lblTsnMsg, lblNominal, lblChg1})
        label->clear();
    // From here Product() gives null and HandOver does nothing until ShowPriceInfo stores a code
    // again.
    code_.clear();
}

void TChartQuotePanel::ResetAllTable(bool productChanged)
{
    if (!pnlInfoBox->isVisibleTo(this))
        return;
    Logged("Chart ResetAllTable Exception: ", [&] {
        // A reload of the same product keeps the trades collected so far.
        if (productChanged) {
            ticker_.Clear();
            tblTickerBox->SetRowCount(0);
        }
        ClearAll();
        SetSidePanelCaptions();
        ShowPriceInfo({});
    });
}

void TChartQuotePanel::AddTicker(const TTickerData& trade)
{
    // Only stores the trade. The grid follows at the next RefreshTicker, so a burst of trades
    // costs one repaint.
    ticker_.Add(trade);
}

void TChartQuotePanel::RefreshTicker()
{
    if (!tblTickerBox->isVisibleTo(this))
        return;
    // Counts whole rows of 21 pixels: a height of 100 gives 4, and a height of 21 or less gives 0.
    const int visibleRows = tblTickerBox->height() > 21 ? tblTickerBox->height() / 21 : 0;
    const TChartTickerModel::TRefresh done = ticker_.Refresh(visibleRows);
    if (!done.changed)
        return;
    // The row count is set before the current row is moved, since that row may be one of the new
    // ones. The repaint is needed because the texts come from the model and no cell is written.
    tblTickerBox->SetRowCount(done.rows);
    tblTickerBox->RepaintAll();
    if (done.currentRow >= 0)
        tblTickerBox->SetRow(done.currentRow);
}

void TChartQuotePanel::SetOrderQueueProduct(const std::string& code)
{
    orderQueueCode_ = code;
    // Fills from row 0, so the texts land on the caption row as well; the call to
    // SetSidePanelCaptions afterwards puts the two captions back.
    if (tblOrderQ)
        PutRows(*tblOrderQ, OrderQRows(::ShownProduct(code), GetBrokerNameJSON), 0);
    if (tblOrderQ)
        SetSidePanelCaptions();
}

void TChartQuotePanel::OrderQueuePoll()
{
    // The test for a change anywhere in the list comes first, so a quiet poll ends before the
    // product is looked up.
    if (!tblOrderQ || !PriceList || orderQueueCode_.empty() || !PriceList->IsChanged())
        return;
    const TProduct* product = FindProduct(orderQueueCode_.c_str());
    if (!product || !PriceList->IsUpdatedByKey(product->ProductCode))
        return;
    const TCellTexts rows = OrderQRows(::ShownProduct(orderQueueCode_), GetBrokerNameJSON);
    // Starts at row 1 to leave the captions in row 0 alone.
    for (int32_t row = 1; row < rows.Rows(); ++row)
        for (int32_t col = 0; col < rows.Cols(); ++col)
            Put(*tblOrderQ, col, row, rows.At(col, row));
}

void TChartQuotePanel::ApplyOrderQueueFont(const QFont& font)
{
    if (!tblOrderQ)
        return;
    tblOrderQ->setFont(font);
    // The queue always has the background 0, whatever colour SetBackground gave the other grids.
    tblOrderQ->SetColor(0);
    tblOrderQ->SetFontColor(DesktopColors.foreground);
}
