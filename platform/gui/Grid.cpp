/*
 * Shows a table of text cells whose fixed rows and columns stay put while the data scrolls. Grid
 * holds the settings and handlers, GridModel stores the cells and answers Qt's role queries from
 * both, and GridDelegate paints the result. The fixed cells are drawn by three overlay views
 * sharing the grid's model, delegate and selection; the grid's own headers and scroll bars lead,
 * and the overlays copy them. A changed cell is reported through dataChanged, which makes the
 * views paint it again. Spans and hidden columns belong to each view, so they are set on all four.
 */
#include "platform/gui/Grid.h"

#include "platform/gui/Controls.h"
#include "platform/gui/Guard.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QCache>
#include <QClipboard>
#include <QDrag>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStaticText>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTextOption>
#include <QtMath>

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace qm::gui {

namespace {

// Shares one field with the states 0 and 1, so check tells both whether there is a box and whether
// it is ticked. Compare with this value before using check as a yes or no, because -1 counts as
// true.
constexpr int8_t kNoCheckBox = -1;

struct CellData {
    QString text;
    // What the cell showed at its last paint (written while painting, so
    // it is mutable like a cache).
    mutable QString painted;
    // clNone means the cell asks for no colour of its own, and StyleOf then keeps the fixed, band
    // or grid colour.
    TColor fontColor = clNone;
    TColor background = clNone;
    uint8_t fontStyle = 0;
    int8_t check = kNoCheckBox; // -1 none, 0 clear, 1 checked
};

// The laid-out texts of the cells a grid has shown, for the most recently
// shown ones: a price that comes back is drawn from its placed glyphs
// instead of being shaped, measured and elided again at every paint.
class ShownTexts {
  public:
    // `text` as a cell `width` pixels wide shows it: elided, placed on its
    // line by the horizontal `alignment`.
    const QStaticText& Get(const QString& text, const QFont& font, int width, Qt::TextElideMode elide,
                           Qt::Alignment alignment)
    {
        // The key holds the whole text, not the elided one, so a hit skips the measuring as well.
        // The returned reference belongs to the cache and may die when a later call stores another
        // entry, so it must be drawn before the next call.
        Key key{text, font, width, elide, alignment};
        if (const QStaticText* shown = texts_.object(key))
            return *shown;
        auto* laid = new QStaticText(QFontMetrics(font).elidedText(text, elide, width));
        laid->setTextFormat(Qt::PlainText);
        QTextOption option(alignment);
        // With manual wrap a line ends only at a line break in the text, so the elided text stays
        // on one line. The text width set below gives the horizontal alignment something to align
        // within.
        option.setWrapMode(QTextOption::ManualWrap);
        laid->setTextOption(option);
        laid->setTextWidth(width);
        // Lays the glyphs out now, for an untransformed painter and this font. PaintLine sets the
        // same font on the painter; with another one the text would have to be laid out again
        // while drawing.
        laid->prepare(QTransform(), font);
        // The cache owns the text from here on. An entry costs 1 against a limit of 256, so the
        // insert cannot reject the text it is given, and the pointer is still good for the return.
        texts_.insert(std::move(key), laid);
        return *laid;
    }

  private:
    // Whatever the layout depends on must be in the key. Without the width, for example, a text
    // elided for a 50-pixel column would be drawn just as short in an 80-pixel one.
    struct Key {
        QString text;
        QFont font;
        int width;
        Qt::TextElideMode elide;
        Qt::Alignment alignment;
        bool operator==(const Key&) const = default;
        friend size_t qHash(const Key& key, size_t seed)
        {
            return qHashMulti(seed, key.text, key.font, key.width, int(key.elide), int(key.alignment));
        }
    };
    // Every cell of a quote window and the prices that come back to them;
    // the least recently shown go first.
    static constexpr int kKept = 256;
    QCache<Key, QStaticText> texts_{kKept};
};

// What a cell of one line of plain text and nothing else paints (the cells
// of the quote and price windows).
struct LineLook {
    QString text;
    // Already resolved against the view's font, so the painter can use it as it stands.
    QFont font;
    QColor textColour;
    QColor background;
    Qt::Alignment alignment;
};

// Paints the cells as the style's item view item, selected cells as
// unselected while the grid hides its selection. An unselected cell of one
// line of text is painted the same way without the style's text layout and
// without the item option's generic look-ups: its background by the style,
// its text from the shown texts.
class GridDelegate : public QStyledItemDelegate {
  public:
    GridDelegate(QObject* parent, const GridModel& model, const bool& selectionVisible)
        : QStyledItemDelegate(parent), model_(model), selectionVisible_(selectionVisible)
    {
    }
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

    // True while a cell paints: the model then keeps the text it gives.
    static bool Painting() { return painting_; }

  private:
    void PaintLine(QPainter* painter, QStyleOptionViewItem& opt, const LineLook& look) const;

    const GridModel& model_;
    // Refers to the grid's own flag, so SetSelectionVisible only has to change that flag and
    // repaint. The flag must live as long as the delegate paints.
    const bool& selectionVisible_;
    mutable ShownTexts shown_;
    static inline bool painting_ = false; // the GUI thread's only
};

} // namespace

// Stores the cells row by row; every role is answered from the grid's
// settings, so the model itself holds no policy.
class GridModel : public QAbstractTableModel {
  public:
    explicit GridModel(Grid* grid) : QAbstractTableModel(grid), grid_(grid) {}

    // The table is flat: a valid parent is itself a cell, and cells have no rows or columns below
    // them.
    int rowCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : static_cast<int>(rows_.size());
    }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : cols_; }

    QVariant data(const QModelIndex& index, int role) const override;
    // The delegate asks for every role of a cell at once: the cell's style
    // is worked out once for its colours and font.
    void multiData(const QModelIndex& index, QModelRoleDataSpan roleDataSpan) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // Also turns away indexes of another model, whose row and column would otherwise pick an
    // unrelated cell here.
    bool IsCell(const QModelIndex& index) const
    {
        return index.isValid() && index.model() == this && Contains(index.column(), index.row());
    }
    bool Contains(int col, int row) const { return row >= 0 && row < rowCount() && col >= 0 && col < cols_; }
    // Gives null outside the grid, which callers use as their bounds check. The pointer leads into
    // rows_ and must not be kept across a change of the row or column count.
    CellData* At(int col, int row) { return Contains(col, row) ? &rows_[size_t(row)][size_t(col)] : nullptr; }
    const CellData* At(int col, int row) const
    {
        return Contains(col, row) ? &rows_[size_t(row)][size_t(col)] : nullptr;
    }
    QString TextAt(int col, int row) const;
    // The look of a cell being painted that shows one line of plain text and
    // nothing else, in a view whose font is `viewFont`; none for any other
    // cell. Keeps the text as the cell's painted one.
    std::optional<LineLook> LineLookOf(const QModelIndex& index, const QFont& viewFont) const;

    void SetRowCount(int rows);
    void SetColCount(int cols);
    void RemoveRows(int row, int count);
    // The grid's methods take column then row, while Qt's index takes row then column; the swap
    // happens here.
    void CellChanged(int col, int row) { emit dataChanged(index(row, col), index(row, col)); }
    void RowsChanged(int first, int last)
    {
        // A grid without rows asks for the range 0 to -1, and one without columns has no corner
        // index to name, so neither emits a signal.
        if (cols_ > 0 && first <= last)
            emit dataChanged(index(first, 0), index(last, cols_ - 1));
    }

  private:
    Grid* grid_;
    // Each inner vector holds exactly cols_ cells. At relies on this, since Contains checks the
    // column against cols_ and not against the row's own length.
    std::vector<std::vector<CellData>> rows_;
    // Kept apart from rows_ so that a grid with no rows yet still has its columns, and new rows
    // are created at the right length.
    int cols_ = 0;
};

QString GridModel::TextAt(int col, int row) const
{
    // A model answers the cells it draws; the others (its header texts, say)
    // keep the text stored in the grid.
    if (grid_->OnGetCellText) {
        // The handler is asked before the stored cell and before any bounds check, so Cell passes
        // on whatever indexes its caller gave. An empty optional means the handler has no answer,
        // while an empty string is an answer and hides the stored text.
        std::optional<QString> text;
        RunGuarded([&] { text = grid_->OnGetCellText(col, row); });
        if (text)
            return *std::move(text);
    }
    const CellData* cell = At(col, row);
    return cell ? cell->text : QString();
}

// Answers one role at a time. The delegate's paint comes through multiData, which works out the
// style roles and the text itself and sends the remaining roles here.
QVariant GridModel::data(const QModelIndex& index, int role) const
{
    if (!IsCell(index))
        return {};
    const int col = index.column();
    const int row = index.row();
    switch (role) {
    case Qt::DisplayRole:
        return TextAt(col, row);
    case Qt::BackgroundRole:
        return QBrush(ToQColor(grid_->StyleOf(col, row).background));
    case Qt::ForegroundRole:
        return QBrush(ToQColor(grid_->StyleOf(col, row).fontColor));
    case Qt::FontRole:
        return grid_->FontOf(col, row);
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(grid_->AlignmentOf(col, row));
    case Qt::CheckStateRole: {
        const CellData* cell = At(col, row);
        // An invalid value means no box at all, whereas Qt::Unchecked would make the style draw an
        // empty one.
        if (!cell || cell->check == kNoCheckBox)
            return {};
        return cell->check ? Qt::Checked : Qt::Unchecked;
    }
    case Qt::ToolTipRole: {
        QString hint;
        // The handler's hint wins. Only when it gives none, and long text hints are on, is the
        // cell's own text offered, and then only if it does not fit: a text needing 96 pixels in
        // an 80-pixel column gets a hint, one needing 80 does not.
        if (grid_->OnGridHint)
            RunGuarded([&] { hint = grid_->OnGridHint(col, row); });
        if (hint.isEmpty() && grid_->longTextHints_) {
            const QString text = TextAt(col, row);
            if (grid_->TextWidth(text, grid_->IsFixed(col, row)) > grid_->columnWidth(col))
                hint = text;
        }
        return hint.isEmpty() ? QVariant() : QVariant(PlainToolTip(hint));
    }
    default:
        return {};
    }
}

void GridModel::multiData(const QModelIndex& index, QModelRoleDataSpan roleDataSpan) const
{
    // Filled on the first role that needs it and reused by the others, so OnGetCellColor runs at
    // most once per call, and not at all when neither the colours nor the font are asked for.
    std::optional<CellStyle> style;
    const auto styleOnce = [&]() -> const CellStyle& {
        if (!style)
            style = grid_->StyleOf(index.column(), index.row());
        return *style;
    };
    for (QModelRoleData& roleData : roleDataSpan) {
        if (!IsCell(index)) {
            // The caller may hand in a span that still carries old values, so a role without an
            // answer has to be cleared, not skipped.
            roleData.clearData();
            continue;
        }
        switch (roleData.role()) {
        case Qt::BackgroundRole:
            roleData.setData(QBrush(ToQColor(styleOnce().background)));
            break;
        case Qt::ForegroundRole:
            roleData.setData(QBrush(ToQColor(styleOnce().fontColor)));
            break;
        case Qt::FontRole:
            roleData.setData(grid_->FontOf(index.column(), index.row(), styleOnce()));
            break;
        case Qt::DisplayRole: {
            QString text = TextAt(index.column(), index.row());
            // Other callers may ask for the text without drawing it. Only a paint may update the
            // painted text, or RepaintCellIfTextChanged would take a change for shown when it is
            // not on the screen yet.
            if (GridDelegate::Painting())
                At(index.column(), index.row())->painted = text;
            roleData.setData(std::move(text));
            break;
        }
        default:
            roleData.setData(data(index, roleData.role()));
            break;
        }
    }
}

// Gathers in one call what PaintLine needs, without going through role values. It has to agree
// with multiData on text, font, colours and alignment, because the same cell is painted by the
// other path once it is selected.
std::optional<LineLook> GridModel::LineLookOf(const QModelIndex& index, const QFont& viewFont) const
{
    const int col = index.column();
    const int row = index.row();
    const CellData* cell = IsCell(index) ? At(col, row) : nullptr;
    // A box needs the style's own layout for its place beside the text, so such cells go the long
    // way.
    if (!cell || cell->check != kNoCheckBox)
        return std::nullopt;
    LineLook look;
    look.text = TextAt(col, row);
    // Noted before the line break test: a cell turned away below is painted by the style in the
    // same pass with this text.
    cell->painted = look.text;
    if (look.text.contains(QLatin1Char('\n')) || look.text.contains(QChar::LineSeparator))
        return std::nullopt;
    const CellStyle style = grid_->StyleOf(col, row);
    // Attributes the cell's font leaves unset come from the view's font, as they do when the style
    // option is initialised.
    look.font = grid_->FontOf(col, row, style).resolve(viewFont);
    look.textColour = ToQColor(style.fontColor);
    look.background = ToQColor(style.background);
    look.alignment = grid_->AlignmentOf(col, row);
    return look;
}

bool GridModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    // The check state is the only thing a user can change through the model, and only where a box
    // exists. Texts and colours are set through the grid's methods.
    CellData* cell = IsCell(index) ? At(index.column(), index.row()) : nullptr;
    if (role != Qt::CheckStateRole || !cell || cell->check == kNoCheckBox)
        return false;
    const bool checked = value.toInt() == Qt::Checked;
    // Stored and signalled before the handler runs, so that GetCheckBoxState gives the new state
    // inside OnCheckBoxClick. The cell pointer is not used after the handler, which may change the
    // number of rows.
    cell->check = checked ? 1 : 0;
    CellChanged(index.column(), index.row());
    if (grid_->OnCheckBoxClick)
        RunGuarded([&] { grid_->OnCheckBoxClick(index.column(), index.row(), checked); });
    return true;
}

Qt::ItemFlags GridModel::flags(const QModelIndex& index) const
{
    if (!IsCell(index))
        return Qt::NoItemFlags;
    // Fixed cells stay enabled, so they draw normally and report clicks, but they cannot be
    // selected. This is also why a selected row leaves its fixed cells in their own colours.
    Qt::ItemFlags result = Qt::ItemIsEnabled | Qt::ItemNeverHasChildren;
    if (!grid_->IsFixed(index.column(), index.row()))
        result |= Qt::ItemIsSelectable;
    const CellData* cell = At(index.column(), index.row());
    if (cell && cell->check != kNoCheckBox)
        result |= Qt::ItemIsUserCheckable;
    return result;
}

void GridModel::SetRowCount(int rows)
{
    rows = std::max(rows, 0);
    const int current = rowCount();
    // The change lies between the begin and end calls because attached views keep their own
    // section counts. Growing from 3 rows to 5 announces rows 3 to 4; shrinking from 5 to 3
    // announces the same two as removed.
    if (rows > current) {
        beginInsertRows({}, current, rows - 1);
        rows_.resize(size_t(rows), std::vector<CellData>(size_t(cols_)));
        endInsertRows();
    } else if (rows < current) {
        beginRemoveRows({}, rows, current - 1);
        rows_.resize(size_t(rows));
        endRemoveRows();
    }
}

void GridModel::SetColCount(int cols)
{
    cols = std::max(cols, 0);
    if (cols > cols_) {
        beginInsertColumns({}, cols_, cols - 1);
        // The count and every row's length change together inside the announced step, so no view
        // can see a column that some row lacks.
        cols_ = cols;
        for (auto& row : rows_)
            row.resize(size_t(cols));
        endInsertColumns();
    } else if (cols < cols_) {
        beginRemoveColumns({}, cols, cols_ - 1);
        cols_ = cols;
        for (auto& row : rows_)
            row.resize(size_t(cols));
        endRemoveColumns();
    }
}

void GridModel::RemoveRows(int row, int count)
{
    row = std::max(row, 0);
    // Cuts the range to the rows that exist: with 10 rows, removing 5 from row 8 removes rows 8
    // and 9. A row past the end gives a count of zero or less and nothing is announced.
    count = std::min(count, rowCount() - row);
    if (count <= 0)
        return;
    beginRemoveRows({}, row, row + count - 1);
    rows_.erase(rows_.begin() + row, rows_.begin() + row + count);
    endRemoveRows();
}

namespace {

void GridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                         const QModelIndex& index) const
{
    QStyleOptionViewItem opt(option);
    // The grid shows its current cell by the selection alone, so the style is kept from drawing a
    // focus frame.
    opt.state &= ~QStyle::State_HasFocus;
    if (!selectionVisible_)
        opt.state &= ~QStyle::State_Selected;
    // The short path reads this model directly and places text from left to right. Cells of
    // another model, selected or edited cells and right-to-left views are left to the style.
    const bool plain = index.model() == &model_ &&
                       !(opt.state & (QStyle::State_Selected | QStyle::State_Editing)) &&
                       opt.direction == Qt::LeftToRight;
    if (plain) {
        const std::optional<LineLook> look = model_.LineLookOf(index, opt.font);
        // Lines under, over or through the text are left to the style.
        const auto lined = [](const QFont& font) {
            return font.underline() || font.overline() || font.strikeOut();
        };
        // PaintLine centres its text vertically and knows no other placement, so a handler that
        // answers top or bottom alignment sends the cell to the style.
        if (look && !lined(look->font) && (look->alignment & Qt::AlignVCenter)) {
            PaintLine(painter, opt, *look);
            return;
        }
    }
    // Raised only while the option is filled, since that is when multiData is asked for the text
    // about to be drawn. Lowered again at once, so later queries leave the painted text alone.
    painting_ = true;
    initStyleOption(&opt, index);
    painting_ = false;
    const QStyle* style = opt.widget ? opt.widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);
}

// What the style's item paints for an unselected line of text, in the same
// order and places.
void GridDelegate::PaintLine(QPainter* painter, QStyleOptionViewItem& opt, const LineLook& look) const
{
    const QStyle* style = opt.widget ? opt.widget->style() : QApplication::style();
    painter->save();
    painter->setClipRect(opt.rect);
    // The panel primitive fills the cell with this brush, which lets a style sheet or platform
    // style still have its part in the background.
    opt.backgroundBrush = look.background;
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &opt, painter, opt.widget);
    if (!look.text.isEmpty()) {
        // The same inset that TextWidth and PaintedTextWidth add on both sides. With a style
        // margin of 2 it is 3, so an 80-pixel cell leaves 74 for the text. If the two sides
        // differed, columns sized to their text would elide it.
        const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, opt.widget) + 1;
        const QRect line = opt.rect.adjusted(margin, 0, -margin, 0);
        const QStaticText& text = shown_.Get(look.text, look.font, line.width(), opt.textElideMode,
                                             look.alignment & Qt::AlignHorizontal_Mask);
        painter->setPen(look.textColour);
        painter->setFont(look.font);
        // The style centres the line on whole pixels.
        const int height = qCeil(text.size().height());
        // A text 12.4 pixels high counts as 13, so in a 20-pixel cell it starts 3 pixels down, the
        // half pixel being dropped.
        painter->drawStaticText(QPointF(line.left(), line.top() + (line.height() - height) / 2), text);
    }
    painter->restore();
}

} // namespace

// A view of the fixed cells. Its scroll range is laid out later than the
// data's when rows or columns come and go: a position copied before that
// would be cut to the old range and leave the fixed cells a row away from
// their data, so the position is copied again once the range is known.
class GridOverlay : public QTableView {
  public:
    explicit GridOverlay(Grid* grid) : QTableView(grid), grid_(grid) {}

  protected:
    void updateGeometries() override
    {
        QTableView::updateGeometries();
        grid_->FollowData();
    }

  private:
    Grid* grid_;
};

Grid::Grid(QWidget* parent) : QTableView(parent), model_(new GridModel(this))
{
    // Model and delegate come before the overlays, because MakeOverlay hands the grid's model,
    // delegate and selection model on to each of them.
    setModel(model_);
    setItemDelegate(new GridDelegate(this, *model_, selectionVisible_));
    horizontalHeader()->hide();
    verticalHeader()->hide();
    verticalHeader()->setMinimumSectionSize(1);
    horizontalHeader()->setMinimumSectionSize(0);
    // Pixel scrolling keeps the fixed overlays aligned with the data.
    setHorizontalScrollMode(ScrollPerPixel);
    setVerticalScrollMode(ScrollPerPixel);
    setEditTriggers(NoEditTriggers);
    setSelectionBehavior(SelectItems);
    setSelectionMode(SingleSelection);
    setWordWrap(false);
    // Until SetFixedFont is called, the fixed cells use the font the grid was created with.
    fixedFont_ = font();

    fixedRowsView_ = MakeOverlay();
    fixedColsView_ = MakeOverlay();
    // The corner is made last, so a set cornerView_ means that all three overlays exist.
    // UpdateOverlays and FollowData test it because layout can call them during construction.
    cornerView_ = MakeOverlay();
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, &Grid::FollowData);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &Grid::FollowData);
    // Sizes flow one way, from the grid's headers to the overlays. The overlays have no such
    // connection back, so copying a width cannot start a loop. The overlays are then placed anew,
    // as a fixed column's width is part of their size.
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int col, int, int width) {
        for (QTableView* view : {fixedRowsView_, fixedColsView_, cornerView_})
            view->setColumnWidth(col, width);
        UpdateOverlays();
    });
    connect(verticalHeader(), &QHeaderView::sectionResized, this, [this](int row, int, int height) {
        for (QTableView* view : {fixedRowsView_, fixedColsView_, cornerView_})
            view->setRowHeight(row, height);
        UpdateOverlays();
    });
    ApplyPalette();
    // The handler is looked up when the click arrives, not when the connection is made, so
    // handlers assigned after construction are called too.
    const auto report = [this](const std::function<void(int, int)>& handler, const QModelIndex& index) {
        if (handler)
            RunGuarded([&] { handler(index.column(), index.row()); });
    };
    ForEachView([&](QTableView* view) {
        connect(view, &QTableView::clicked, this,
                [this, report](const QModelIndex& i) { report(OnClickCell, i); });
        connect(view, &QTableView::doubleClicked, this,
                [this, report](const QModelIndex& i) { report(OnDblClickCell, i); });
    });
}

QTableView* Grid::MakeOverlay()
{
    auto* view = new GridOverlay(this);
    view->setModel(model_);
    view->setItemDelegate(itemDelegate());
    // One selection model for the four views keeps the current cell and the selection the same
    // wherever a click lands.
    view->setSelectionModel(selectionModel());
    view->horizontalHeader()->hide();
    view->verticalHeader()->hide();
    view->verticalHeader()->setMinimumSectionSize(1);
    view->horizontalHeader()->setMinimumSectionSize(0);
    view->setHorizontalScrollMode(ScrollPerPixel);
    view->setVerticalScrollMode(ScrollPerPixel);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setFrameShape(QFrame::NoFrame);
    view->setFocusPolicy(Qt::NoFocus);
    view->setEditTriggers(NoEditTriggers);
    // The overlay shows the same cells at a fixed place; following the current
    // cell, as a view does, would scroll a data cell into the fixed corner.
    view->setAutoScroll(false);
    view->setWordWrap(false);
    // Wheel, right clicks and column sizing over the fixed cells are handled in the grid's
    // eventFilter. Mouse tracking makes moves arrive without a pressed button, which the sizing
    // cursor needs.
    view->viewport()->installEventFilter(this);
    view->viewport()->setMouseTracking(true);
    // Stays hidden until UpdateOverlays finds fixed cells for it to show. Keeping the grid's
    // viewport under it lets it cover the data there.
    view->hide();
    viewport()->stackUnder(view);
    return view;
}

// For settings that each view keeps for itself, such as spans, hidden columns and default row
// height. Setting one on the grid alone would leave the fixed cells out of line with the data.
template <class F> void Grid::ForEachView(F&& apply)
{
    apply(static_cast<QTableView*>(this));
    for (QTableView* view : {fixedRowsView_, fixedColsView_, cornerView_})
        apply(view);
}

int Grid::FixedHeight() const
{
    int height = 0;
    // The fixed count may be larger than the number of rows, for instance when it is set before
    // the rows are, so only existing rows are added up.
    for (int row = 0; row < std::min(fixedRows_, RowCount()); ++row)
        height += rowHeight(row);
    return height;
}

int Grid::FixedWidth() const
{
    int width = 0;
    for (int col = 0; col < std::min(fixedCols_, ColCount()); ++col)
        width += columnWidth(col);
    return width;
}

void Grid::UpdateOverlays()
{
    if (!cornerView_)
        return; // still constructing
    const QRect area = viewport()->geometry();
    // Cut to the viewport, so that a small window does not get overlays reaching over the scroll
    // bars.
    const int height = std::min(FixedHeight(), area.height());
    const int width = std::min(FixedWidth(), area.width());
    // Shown before they are sized, so that their scroll ranges follow at once.
    fixedRowsView_->setVisible(height > 0);
    fixedColsView_->setVisible(width > 0);
    cornerView_->setVisible(height > 0 && width > 0);
    // In a 300 by 200 area with 40 pixels of fixed rows and 60 of fixed columns, the strips are
    // 300 by 40 and 60 by 200, and the corner 60 by 40.
    fixedRowsView_->setGeometry(area.x(), area.y(), area.width(), height);
    fixedColsView_->setGeometry(area.x(), area.y(), width, area.height());
    cornerView_->setGeometry(area.x(), area.y(), width, height);
    // The corner is raised last and so lies on top. Where the strips cross, each of them may show
    // cells that have scrolled along.
    for (QTableView* view : {fixedRowsView_, fixedColsView_, cornerView_})
        view->raise();
    FollowData();
}

void Grid::FollowData()
{
    if (!cornerView_)
        return; // still constructing
    // The range first: an overlay not yet laid out would cut the position.
    const auto follow = [](QScrollBar* overlay, const QScrollBar* data) {
        overlay->setRange(data->minimum(), data->maximum());
        overlay->setValue(data->value());
    };
    // The fixed rows follow the data sideways only and the fixed columns up and down only. The
    // corner follows neither and stays at the first cells.
    follow(fixedRowsView_->horizontalScrollBar(), horizontalScrollBar());
    follow(fixedColsView_->verticalScrollBar(), verticalScrollBar());
}

void Grid::resizeEvent(QResizeEvent* event)
{
    QTableView::resizeEvent(event);
    UpdateOverlays();
}

void Grid::updateGeometries()
{
    QTableView::updateGeometries();
    UpdateOverlays();
}

// A data cell brought into view must not end up under the fixed cells.
void Grid::scrollTo(const QModelIndex& index, ScrollHint hint)
{
    QTableView::scrollTo(index, hint);
    if (!index.isValid())
        return;
    const QRect cell = visualRect(index);
    // The base class scrolls the cell into the viewport, but the overlays cover its edge. With 40
    // pixels of fixed rows and a cell at 25, the position goes back by 15 and the cell lands right
    // below them. This counts in pixels and depends on the pixel scroll mode.
    if (index.row() >= fixedRows_ && cell.top() < FixedHeight())
        verticalScrollBar()->setValue(verticalScrollBar()->value() - (FixedHeight() - cell.top()));
    if (index.column() >= fixedCols_ && cell.left() < FixedWidth())
        horizontalScrollBar()->setValue(horizontalScrollBar()->value() - (FixedWidth() - cell.left()));
}

bool Grid::eventFilter(QObject* watched, QEvent* event)
{
    // Watched objects are the viewports, so the parent is the overlay the event belongs to; it is
    // null for anything that is not inside a table view.
    auto* view = qobject_cast<QTableView*>(watched->parent());
    const QEvent::Type type = event->type();
    // The wheel over the fixed cells scrolls the data, which the fixed
    // cells follow; scrolled on their own they would part from it.
    if (type == QEvent::Wheel && view && view != this) {
        // Handing the event to the grid's viewport and returning true keeps the overlay from
        // scrolling as well.
        QCoreApplication::sendEvent(viewport(), event);
        return true;
    }
    if (!view ||
        (type != QEvent::MouseButtonPress && type != QEvent::MouseMove && type != QEvent::MouseButtonRelease))
        return QTableView::eventFilter(watched, event);
    auto* mouse = static_cast<QMouseEvent*>(event);
    const QPoint pos = mouse->position().toPoint();
    // Presses on the overlays do not reach the grid's mousePressEvent, so they are reported from
    // here.
    if (type == QEvent::MouseButtonPress && mouse->button() == Qt::RightButton)
        RightClick(view, pos, mouse->globalPosition().toPoint());
    // Columns are sized by dragging their right edge in the fixed rows.
    const bool inFixedRows = view == fixedRowsView_ || view == cornerView_;
    if (!inFixedRows || !columnSizing_)
        return QTableView::eventFilter(watched, event);
    if (sizingCol_ >= 0) {
        // Measured from where the drag began and not from the last move, so rounding or a clamp on
        // the way does not add up. A press at 100 on an 80-pixel column and a move to 130 give
        // 110; going far left stops at 0.
        SetColWidth(sizingCol_, sizingStartWidth_ + pos.x() - sizingStartX_);
        if (type == QEvent::MouseButtonRelease) {
            // The drag is ended before the handler runs, so mouse events that arrive while it
            // works, as under a dialog, do not go on sizing the column.
            const int col = std::exchange(sizingCol_, -1);
            if (OnColumnResized)
                RunGuarded([&] { OnColumnResized(col, ColWidth(col)); });
        }
        return true;
    }
    const int edgeCol = ColumnEdgeAt(view, pos.x());
    if (type == QEvent::MouseMove)
        view->viewport()->setCursor(edgeCol >= 0 ? Qt::SplitHCursor : Qt::ArrowCursor);
    // The press is used up here, so that taking hold of an edge does not also click the header
    // cell.
    if (type == QEvent::MouseButtonPress && mouse->button() == Qt::LeftButton && edgeCol >= 0) {
        sizingCol_ = edgeCol;
        sizingStartX_ = pos.x();
        sizingStartWidth_ = ColWidth(edgeCol);
        return true;
    }
    return QTableView::eventFilter(watched, event);
}

int Grid::ColumnEdgeAt(QTableView* view, int x) const
{
    // The grip reaches this many pixels to either side of the edge: a column starting at 50 and 80
    // wide is caught from 127 to 133. Where edges lie close together, the leftmost column within
    // reach is taken.
    constexpr int kGrip = 3;
    for (int col = 0; col < ColCount(); ++col) {
        if (isColumnHidden(col))
            continue;
        // The position comes from the overlay, which knows how far it has scrolled; the width can
        // come from the grid, whose widths the overlays copy.
        const int edge = view->columnViewportPosition(col) + columnWidth(col);
        if (std::abs(x - edge) <= kGrip)
            return col;
    }
    return -1;
}

Grid::~Grid() = default;

QAbstractItemModel* Grid::Model() const
{
    return model_;
}

int Grid::RowCount() const
{
    return model_->rowCount();
}
void Grid::SetRowCount(int rows)
{
    model_->SetRowCount(rows);
}
int Grid::ColCount() const
{
    return model_->columnCount();
}
void Grid::SetColCount(int cols)
{
    model_->SetColCount(cols);
}

void Grid::SetFixedRows(int rows)
{
    fixedRows_ = std::max(rows, 0);
    // Which cells are fixed decides their colours, font and band as well as the overlays' size, so
    // everything is repainted after the overlays are placed.
    UpdateOverlays();
    RepaintAll();
}

void Grid::SetFixedCols(int cols)
{
    fixedCols_ = std::max(cols, 0);
    UpdateOverlays();
    RepaintAll();
}

void Grid::RemoveRows(int row, int count)
{
    model_->RemoveRows(row, count);
}

QString Grid::Cell(int col, int row) const
{
    return model_->TextAt(col, row);
}

void Grid::SetCell(int col, int row, const QString& text)
{
    CellData* cell = model_->At(col, row);
    // Compared with the stored text, not with what OnGetCellText answers. An unchanged text costs
    // no repaint, which matters to callers that write whole tables at each update.
    if (!cell || cell->text == text)
        return;
    cell->text = text;
    RepaintCell(col, row);
}

void Grid::ClearRows(int row, int count)
{
    // Clearing 3 rows from row 2 covers rows 2 to 4, cut to the last row. The rows stay in place,
    // but their cells lose text, colours, font style and check box alike.
    const int last = std::min(row + count, RowCount()) - 1;
    for (int r = std::max(row, 0); r <= last; ++r)
        for (int c = 0; c < ColCount(); ++c)
            *model_->At(c, r) = CellData{};
    model_->RowsChanged(std::max(row, 0), last);
}

void Grid::RepaintCell(int col, int row)
{
    if (!model_->Contains(col, row))
        return;
    // A negative padding turns column growth off. Growth goes first, so that the repaint finds the
    // column at its final width.
    if (growPadding_ >= 0)
        WidenColumnToText(col, row, growPadding_);
    model_->CellChanged(col, row);
}

void Grid::RepaintCellIfTextChanged(int col, int row)
{
    // Meant for cells whose text comes from a handler, where no setter can notice a change. Only
    // the text is compared, so a change of colour alone needs RepaintCell.
    const CellData* cell = model_->At(col, row);
    if (cell && model_->TextAt(col, row) != cell->painted)
        RepaintCell(col, row);
}

void Grid::RepaintRow(int row)
{
    if (row < 0 || row >= RowCount())
        return;
    WidenColumnsToRows(row, row);
    model_->RowsChanged(row, row);
}

void Grid::RepaintAll()
{
    // Measures each cell when column growth is on, asking the handlers for text and style, so a
    // single cell or row is better repainted by its own method.
    WidenColumnsToRows(0, RowCount() - 1);
    model_->RowsChanged(0, RowCount() - 1);
}

void Grid::WidenColumnsToRows(int first, int last)
{
    if (growPadding_ < 0)
        return;
    for (int row = first; row <= last; ++row)
        for (int col = 0; col < ColCount(); ++col)
            WidenColumnToText(col, row, growPadding_);
}

void Grid::SetColWidth(int col, int width)
{
    // Sizing the grid's column is enough: its header signals the change, and the connection made
    // in the constructor passes it to the overlays.
    setColumnWidth(col, std::max(width, 0));
}
void Grid::SetRowHeight(int row, int height)
{
    setRowHeight(row, std::max(height, 1));
}
void Grid::SetDefaultRowHeight(int height)
{
    // The header repaints its view on every call, even with the size it
    // already has, and auto-sizing grids call this at each refresh.
    const int size = std::max(height, 1);
    ForEachView([size](QTableView* view) {
        if (view->verticalHeader()->defaultSectionSize() != size)
            view->verticalHeader()->setDefaultSectionSize(size);
    });
}

// The width a cell needs to show `text` whole: the delegate draws the text
// inside the style's focus-frame margin on either side.
int Grid::TextWidth(const QString& text, bool fixedCell) const
{
    if (text.isEmpty())
        return 0;
    const int margin = style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1;
    // Uses the plain grid or fixed font and leaves out the cell's own style; PaintedTextWidth is
    // the one to use where bold or a special size counts.
    return QFontMetrics(fixedCell ? fixedFont_ : font()).horizontalAdvance(text) + 2 * margin;
}

// Measured in the font the cell paints with (a bold header is wider).
int Grid::PaintedTextWidth(int col, int row) const
{
    const QString text = Cell(col, row);
    // Zero stands for no text. Counting the margins here would make WidenColumnToText take an
    // empty merged cell for a title.
    if (text.isEmpty())
        return 0;
    const int margin = style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1;
    return QFontMetrics(FontOf(col, row)).horizontalAdvance(text) + 2 * margin;
}

void Grid::WidenColumnToText(int col, int row, int padding)
{
    if (col < 0 || col >= ColCount() || isColumnHidden(col))
        return;
    const int text = PaintedTextWidth(col, row);
    const int needed = text + padding;
    const int span = columnSpan(row, col);
    if (span <= 1) {
        // Columns only grow here and never shrink, so that prices changing length do not make the
        // grid jitter.
        if (needed > columnWidth(col))
            SetColWidth(col, needed);
        return;
    }
    // A title merged across columns: the last shown of them takes what the
    // title lacks, so that the others keep the widths their own texts asked.
    if (text == 0)
        return;
    int spanned = 0;
    int last = col;
    // The span may reach past the last column or over hidden ones, which give no room. With shown
    // widths of 50, 60 and 40 and a title needing 180, the missing 30 go to the last column, which
    // becomes 70.
    for (int merged = col; merged < std::min(col + span, ColCount()); ++merged)
        if (!isColumnHidden(merged)) {
            spanned += columnWidth(merged);
            last = merged;
        }
    if (needed > spanned)
        SetColWidth(last, columnWidth(last) + needed - spanned);
}

void Grid::AutoSizeColumns(bool withFixed, int padding)
{
    // Unlike the growth on repaint, this sets the width outright and may narrow a column. A column
    // without any text is left with just the padding.
    const int firstRow = withFixed ? 0 : fixedRows_;
    for (int col = 0; col < ColCount(); ++col) {
        int widest = 0;
        for (int row = firstRow; row < RowCount(); ++row)
            widest = std::max(widest, PaintedTextWidth(col, row));
        SetColWidth(col, widest + padding);
    }
}

int Grid::WidthForAllColumns() const
{
    // Room for the vertical scroll bar is always counted, shown or not. With a frame of 1, a bar
    // of 17 and columns of 100 and 80, the result is 199.
    int width = 2 * frameWidth() + style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    for (int col = 0; col < ColCount(); ++col)
        width += columnWidth(col); // none for a hidden one
    return width;
}

void Grid::AutoSizeRows(int padding)
{
    const int dataHeight = QFontMetrics(font()).height() + padding;
    // Rows added later, as a ticker's trades are, take the same height. The
    // default goes first: setting it resizes every row, the fixed ones too.
    SetDefaultRowHeight(dataHeight);
    for (int row = 0; row < RowCount(); ++row)
        SetRowHeight(row, row < fixedRows_ ? QFontMetrics(fixedFont_).height() + padding : dataHeight);
}

void Grid::ApplyPalette()
{
    QPalette pal = palette();
    // The base colour fills the area beyond the last cell; the cells themselves are filled with
    // the background StyleOf gives.
    pal.setColor(QPalette::Base, ToQColor(color_));
    pal.setColor(QPalette::Text, ToQColor(fontColor_));
    // Set for the inactive group as well, so that the selection keeps its colours when the window
    // loses the focus.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        pal.setColor(group, QPalette::Highlight, ToQColor(selectionColor_));
        pal.setColor(group, QPalette::HighlightedText, ToQColor(selectionTextColor_));
    }
    setPalette(pal);
    RepaintAll();
}

void Grid::SetColor(TColor color)
{
    color_ = color;
    ApplyPalette();
}

void Grid::SetFontColor(TColor color)
{
    fontColor_ = color;
    ApplyPalette();
}

void Grid::SetFixedColor(TColor color)
{
    fixedColor_ = color;
    RepaintAll();
}

void Grid::SetFixedFontColor(TColor color)
{
    fixedFontColor_ = color;
    RepaintAll();
}

void Grid::SetSelectionColors(TColor background, TColor text)
{
    selectionColor_ = background;
    selectionTextColor_ = text;
    ApplyPalette();
}

void Grid::SetSelectionVisible(bool visible)
{
    selectionVisible_ = visible;
    // The delegate reads the flag while painting. Fixed cells cannot be selected, so redrawing the
    // data viewport is enough.
    viewport()->update();
}

void Grid::SetBands(bool on, TColor primary, TColor secondary)
{
    bands_ = on;
    bandPrimary_ = primary;
    bandSecondary_ = secondary;
    RepaintAll();
}

void Grid::SetGridFont(const VclFont& font)
{
    setFont(ToQFont(font));
    // A VclFont carries its colour too, so setting the font replaces any colour given earlier
    // through SetFontColor.
    fontColor_ = font.color;
    ApplyPalette();
}

void Grid::SetFixedFont(const VclFont& font)
{
    fixedFont_ = ToQFont(font);
    fixedFontColor_ = font.color;
    RepaintAll();
}

void Grid::SetGridLineWidth(int width)
{
    // The width only switches the lines on or off: 1 and 3 look the same.
    ForEachView([&](QTableView* view) { view->setShowGrid(width > 0); });
}

void Grid::SetGridLineColor(TColor color)
{
    // The sheet set on the grid also applies to the overlays, as they are its children and table
    // views too. Each call replaces the grid's whole style sheet.
    setStyleSheet(QStringLiteral("QTableView { gridline-color: %1; }").arg(ToQColor(color).name()));
}

void Grid::SetCellColors(int col, int row, TColor fontColor, TColor background)
{
    CellData* cell = model_->At(col, row);
    if (!cell || (cell->fontColor == fontColor && cell->background == background))
        return;
    cell->fontColor = fontColor;
    cell->background = background;
    // Colours do not change the room a text needs, so this signals the model directly and skips
    // the column growth of RepaintCell.
    model_->CellChanged(col, row);
}

void Grid::SetCellFontStyle(int col, int row, uint8_t fontStyle)
{
    CellData* cell = model_->At(col, row);
    if (!cell || cell->fontStyle == fontStyle)
        return;
    cell->fontStyle = fontStyle;
    model_->CellChanged(col, row);
}

// Builds the look in layers, each over the last: the fixed, band or grid colours, then the cell's
// own settings, then the handler's answer. It runs for each painted cell, so OnGetCellColor should
// be quick.
CellStyle Grid::StyleOf(int col, int row) const
{
    CellStyle style;
    if (IsFixed(col, row)) {
        style.background = fixedColor_;
        style.fontColor = fixedFontColor_;
    } else {
        // Bands are counted from the first data row. With one fixed row, row 1 takes the primary
        // colour and row 2 the secondary.
        const bool secondBand = bands_ && (row - fixedRows_) % 2 == 1;
        style.background = bands_ ? (secondBand ? bandSecondary_ : bandPrimary_) : color_;
        style.fontColor = fontColor_;
    }
    if (const CellData* cell = model_->At(col, row)) {
        if (cell->fontColor != clNone)
            style.fontColor = cell->fontColor;
        if (cell->background != clNone)
            style.background = cell->background;
        style.fontStyle = cell->fontStyle;
    }
    if (OnGetCellColor) {
        // The handler starts from the style found so far and changes what it wants. Setting a
        // colour to clNone keeps the earlier one, while font style and size are taken exactly as
        // it leaves them.
        CellStyle asked = style;
        RunGuarded([&] { OnGetCellColor(col, row, asked); });
        if (asked.fontColor != clNone)
            style.fontColor = asked.fontColor;
        if (asked.background != clNone)
            style.background = asked.background;
        style.fontStyle = asked.fontStyle;
        style.fontSize = asked.fontSize;
    }
    return style;
}

QFont Grid::FontOf(int col, int row) const
{
    return FontOf(col, row, StyleOf(col, row));
}

// Callers that already hold the cell's style pass it in, which saves a second call of the colour
// handler.
QFont Grid::FontOf(int col, int row, const CellStyle& style) const
{
    QFont result = IsFixed(col, row) ? fixedFont_ : font();
    // Style flags only add to the base font: a cell without fsBold still paints bold when the
    // grid's font is bold. A size of 0 keeps the base size.
    if (style.fontStyle & fsBold)
        result.setBold(true);
    if (style.fontStyle & fsItalic)
        result.setItalic(true);
    if (style.fontStyle & fsUnderline)
        result.setUnderline(true);
    if (style.fontStyle & fsStrikeOut)
        result.setStrikeOut(true);
    if (style.fontSize > 0)
        result.setPointSize(style.fontSize);
    return result;
}

Qt::Alignment Grid::AlignmentOf(int col, int row) const
{
    // Stays in force when there is no handler. An answer replaces it whole, so it should name the
    // vertical part as well as the horizontal one.
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    if (OnGetAlignment)
        RunGuarded([&] { alignment = OnGetAlignment(col, row); });
    return alignment;
}

void Grid::MergeCells(int col, int row, int cols, int rows)
{
    if (!model_->Contains(col, row) || cols < 1 || rows < 1)
        return;
    // Cut at the grid's edge: merging 4 columns from column 3 of a 5-column grid merges 2.
    rows = std::min(rows, RowCount() - row);
    cols = std::min(cols, ColCount() - col);
    ForEachView([&](QTableView* view) { view->setSpan(row, col, rows, cols); });
}

void Grid::SplitCells(int col, int row)
{
    // A span of one by one is how a table view drops a merge.
    if (model_->Contains(col, row))
        ForEachView([&](QTableView* view) { view->setSpan(row, col, 1, 1); });
}

void Grid::HideColumn(int col)
{
    ForEachView([&](QTableView* view) { view->setColumnHidden(col, true); });
}

void Grid::UnHideColumn(int col)
{
    ForEachView([&](QTableView* view) { view->setColumnHidden(col, false); });
}
bool Grid::IsHiddenColumn(int col) const
{
    return isColumnHidden(col);
}

int Grid::RealColIndex(int displayCol) const
{
    // Counts shown columns only. With column 1 of three hidden, display column 1 is real column 2,
    // and DisplColIndex turns 2 back into 1.
    for (int col = 0, shown = 0; col < ColCount(); ++col) {
        if (isColumnHidden(col))
            continue;
        if (shown++ == displayCol)
            return col;
    }
    return -1;
}

int Grid::DisplColIndex(int realCol) const
{
    if (realCol < 0 || realCol >= ColCount() || isColumnHidden(realCol))
        return -1;
    int shown = 0;
    for (int col = 0; col < realCol; ++col)
        shown += isColumnHidden(col) ? 0 : 1;
    return shown;
}

void Grid::AddCheckBox(int col, int row, bool checked)
{
    if (CellData* cell = model_->At(col, row)) {
        // On a cell that already has a box this just sets its state. OnCheckBoxClick is not
        // called, here or in SetCheckBoxState; it reports changes made through setData only.
        cell->check = checked ? 1 : 0;
        model_->CellChanged(col, row);
    }
}

void Grid::RemoveCheckBox(int col, int row)
{
    if (CellData* cell = model_->At(col, row); cell && cell->check != kNoCheckBox) {
        cell->check = kNoCheckBox;
        model_->CellChanged(col, row);
    }
}

bool Grid::HasCheckBox(int col, int row) const
{
    const CellData* cell = model_->At(col, row);
    return cell && cell->check != kNoCheckBox;
}

bool Grid::GetCheckBoxState(int col, int row) const
{
    const CellData* cell = model_->At(col, row);
    return cell && cell->check == 1;
}

void Grid::SetCheckBoxState(int col, int row, bool checked)
{
    CellData* cell = model_->At(col, row);
    if (!cell || cell->check == kNoCheckBox || (cell->check == 1) == checked)
        return;
    cell->check = checked ? 1 : 0;
    model_->CellChanged(col, row);
}

int Grid::Row() const
{
    return currentIndex().isValid() ? currentIndex().row() : -1;
}
int Grid::Col() const
{
    return currentIndex().isValid() ? currentIndex().column() : -1;
}

void Grid::SetRow(int row)
{
    if (row < 0 || row >= RowCount())
        return;
    // Keeps the current column, but not one left of the data: with one fixed column and no current
    // cell, column 1 is taken. If all columns are fixed, the last one serves.
    const int col = std::max(Col(), std::min(fixedCols_, ColCount() - 1));
    setCurrentIndex(model_->index(row, std::max(col, 0)));
}

void Grid::SetCol(int col)
{
    if (col < 0 || col >= ColCount())
        return;
    setCurrentIndex(model_->index(std::max(Row(), std::min(fixedRows_, RowCount() - 1)), col));
}

void Grid::SetRowSelect(bool on)
{
    setSelectionBehavior(on ? QAbstractItemView::SelectRows : QAbstractItemView::SelectItems);
}

void Grid::SetRangeSelect(bool on)
{
    setSelectionMode(on ? ExtendedSelection : SingleSelection);
}

void Grid::SelectRows(int fromRow, int toRow)
{
    // Fixed rows are left out: with one fixed row and 10 rows in all, a call for 0 to 20 selects 1
    // to 9. The former selection is replaced, while the current cell stays where it was.
    fromRow = std::max(fromRow, fixedRows_);
    toRow = std::min(toRow, RowCount() - 1);
    if (fromRow > toRow || ColCount() == 0)
        return;
    const QItemSelection range(model_->index(fromRow, 0), model_->index(toRow, ColCount() - 1));
    selectionModel()->select(range, QItemSelectionModel::ClearAndSelect);
}

std::vector<int> Grid::SelectedRows() const
{
    std::vector<int> rows;
    for (const QModelIndex& index : selectionModel()->selectedIndexes())
        rows.push_back(index.row());
    // The selection lists single cells, so a row comes up once for each of its selected cells, and
    // in no set order. Sorting first puts the repeats side by side for unique to drop.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

int Grid::SelectedColumnSpan() const
{
    const QItemSelection selection = selectionModel()->selection();
    // Without a selection the current cell counts as one column. Otherwise the span runs from the
    // leftmost to the rightmost selected column, gaps included: columns 2 to 3 and 6 give 5.
    if (selection.isEmpty())
        return Col() >= 0 ? 1 : 0;
    int left = selection.first().left();
    int right = selection.first().right();
    for (const QItemSelectionRange& range : selection) {
        left = std::min(left, range.left());
        right = std::max(right, range.right());
    }
    return right - left + 1;
}

QString Grid::ExportText() const
{
    QString text;
    for (int row = 0; row < RowCount(); ++row) {
        // Fixed rows and hidden columns are exported too, and texts come from the handler where it
        // has them. Each cell is followed by a tab, the last one included, so readers see one
        // empty field at the end of a line.
        for (int col = 0; col < ColCount(); ++col)
            text += Cell(col, row) + QLatin1Char('\t');
        text += QLatin1String("\r\n");
    }
    return text;
}

void Grid::DragRow(const char* mime, int row)
{
    auto* drag = new QDrag(this);
    auto* data = new QMimeData;
    // The receiver gets the row number as decimal text under this type. The grid moves nothing
    // itself; that is up to whoever takes the drop.
    data->setData(mime, QByteArray::number(row));
    drag->setMimeData(data);
    // Does not return until the drag has ended.
    drag->exec(Qt::MoveAction);
}

void Grid::CopyToClipboard() const
{
    QApplication::clipboard()->setText(ExportText());
}

void Grid::keyPressEvent(QKeyEvent* event)
{
    // Handlers use up a key by setting it to zero, which stops everything after them. If OnKeyDown
    // sets another code, the copy shortcut below sees the new one, while the base class still gets
    // the original event.
    KeyCode key = KeyFromEvent(*event);
    if (OnKeyDown && key.code != 0) {
        RunGuarded([&] { OnKeyDown(key); });
        if (key.code == 0)
            return;
    }
    if (!event->text().isEmpty() && OnKeyPress) {
        // Only the first UTF-16 unit of the text is offered to the handler.
        char16_t ch = event->text().at(0).unicode();
        RunGuarded([&] { OnKeyPress(ch); });
        if (ch == 0)
            return;
    }
    // Ctrl must be the only modifier, so Ctrl+Shift+C goes on to the base class.
    if (clipboardKeys_ && key.code == 'C' && key.shift == ssCtrl) {
        CopyToClipboard();
        return;
    }
    QTableView::keyPressEvent(event);
}

void Grid::mousePressEvent(QMouseEvent* event)
{
    // The base class goes first, so the current cell is already the clicked one when
    // OnRightClickCell runs.
    QTableView::mousePressEvent(event);
    if (event->button() == Qt::RightButton)
        RightClick(this, event->position().toPoint(), event->globalPosition().toPoint());
}

void Grid::RightClick(QTableView* view, const QPoint& pos, const QPoint& globalPos)
{
    const QModelIndex index = view->indexAt(pos);
    // The handler runs before the menu opens and can fit the menu to the cell. Beyond the cells
    // there is nothing to report, but the menu still opens.
    if (index.isValid() && OnRightClickCell)
        RunGuarded([&] { OnRightClickCell(index.column(), index.row()); });
    if (popupMenu_)
        popupMenu_->popup(globalPos);
}

} // namespace qm::gui
