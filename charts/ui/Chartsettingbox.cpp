/*
 * Runs one modal dialog that edits an indicator's table of settings, the main chart's tabbed pages
 * or the style of the selected drawn object. ExecuteIndicator and ExecuteObject keep the chart
 * pointer, show the matching panel, load it, run the dialog and drop the pointer again. Meanwhile
 * edits collect in grid_, mainChart_, the colour members and the widgets, and the chart itself is
 * written when OK is pressed. btnConfirmClick then chooses what to apply by objectKind_ first and
 * by grid_.Id() second, so both must be right before the dialog is shown.
 */
#include "charts/ui/Chartsettingbox.h"

#include "charts/Newvqchart.h"
#include "charts/ui/Chartboxkit.h"
#include "charts/ui/Chartline.h"
#include "charts/ui/Linepictures.h"
#include "core/Commonio.h"
#include "core/Textids.h"
#include "platform/gui/Controls.h"
#include "platform/gui/Convert.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/Guard.h"
#include "platform/gui/Keptdialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <charconv>
#include <cstdio>

namespace {

using Col = TSettingColumn;

constexpr int kRowHeight = 21;

// The period column takes positive whole numbers only.
class PeriodDelegate final : public QStyledItemDelegate {
  public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override
    {
        // The base class creates the editor, and the validator is added if that is a line edit.
        // The line edit is the validator's parent, so both are destroyed together.
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        if (auto* line = qobject_cast<QLineEdit*>(editor))
            line->setValidator(new QIntValidator(1, 999999, line));
        return editor;
    }
};

// A cell's number; 0 for an empty or damaged cell.
int32_t Number(const std::string& text)
{
    // A failed parse leaves the 0 in place, also when the number does not fit in 32 bits. Parsing
    // stops at the first character that is no digit, so "12abc" gives 12.
    int32_t value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

// Widths in pixels; a column kind without its own case gets 60.
int ColumnWidth(Col column)
{
    switch (column) {
    case Col::Name:
    case Col::Parameter:
        return 100;
    case Col::Color:
        return 68;
    case Col::LineWeight:
    case Col::LinePattern:
        return 70;
    case Col::ExpMaPeriod1:
    case Col::StomPeriod:
    case Col::Materm:
        return 120;
    case Col::Term:
        return 110;
    default:
        return 60;
    }
}

// Columns of the main chart's page "Chart".
enum MainColumn { kMainStyle, kMainUp, kMainDown, kMainOutline, kMainWidth, kMainPattern, kMainColumns };
// Must keep the order of MainColumn: ApplyMainChartTexts hands these titles to the table as header
// labels from left to right.
constexpr TextId kMainTitles[kMainColumns] = {txt::ChartStyle, txt::UpBars,    txt::DownBars,
                                              txt::Outline,    txt::LineWidth, txt::LineType};
// An empty colour cell confirms as navy.
constexpr TColor kEmptyCellColor = 0x800000;
// The upper bound StepPeriod clamps to. The label "(1-60)" in BuildMainChartPages states the same
// limit as fixed text, so change both together.
constexpr int32_t kLongestPeriod = 60;

// Prints with a fixed number of decimals, a negative count being taken as 0: 12.3456 with 2
// decimals gives "12.35". snprintf writes the decimal mark of the C locale, and
// ApplyObjectSettings accepts a comma as well as a point when it reads the text back.
QString FormatValue(double value, int32_t decimals)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", std::max(0, decimals), value);
    return QString::fromLatin1(text);
}

QLineEdit* NewEdit(QWidget* parent)
{
    auto* edit = new QLineEdit(parent);
    edit->setMaximumWidth(90);
    return edit;
}

// Flat and filled, so that the button shows as a plain patch of its palette's Button colour, the
// role SetSwatch changes.
QPushButton* NewSwatch(QWidget* parent)
{
    auto* swatch = new QPushButton(parent);
    swatch->setFlat(true);
    swatch->setAutoFillBackground(true);
    swatch->setFixedSize(40, 20);
    return swatch;
}

} // namespace

// Builds the widgets of all three uses at once, stacked in one column; ShowPanels later decides
// which of them are seen. BuildMainChartPages creates PageControl1 and BuildObjectPage creates
// pnlShape, so each has to run before the addWidget call that follows it.
TfrmChartSettingBox::TfrmChartSettingBox(QWidget* owner) : Form(kChartBoxOptions, owner)
{
    setObjectName(QStringLiteral("frmChartSettingBox"));
    auto* layout = new QVBoxLayout(this);

    pnlSubwinSelect = new QWidget(this);
    auto* position = new QHBoxLayout(pnlSubwinSelect);
    lblSetPosition = new QLabel(pnlSubwinSelect);
    cbxSetPosition = new QComboBox(pnlSubwinSelect);
    position->addWidget(lblSetPosition);
    position->addWidget(cbxSetPosition, 1);
    layout->addWidget(pnlSubwinSelect);

    pnlTop = new QWidget(this);
    auto* top = new QHBoxLayout(pnlTop);
    top->setContentsMargins(0, 0, 0, 0);
    tblChartSetting = new QTableWidget(pnlTop);
    tblChartSetting->verticalHeader()->hide();
    tblChartSetting->verticalHeader()->setDefaultSectionSize(kRowHeight);
    tblChartSetting->setIconSize(QSize(60, 12));
    top->addWidget(tblChartSetting, 1);
    pnlSettingsPrice = new QWidget(pnlTop);
    pnlSettingsPrice->setFixedWidth(143);
    auto* price = new QVBoxLayout(pnlSettingsPrice);
    lblPrice = new QLabel(pnlSettingsPrice);
    pricecombox = new QComboBox(pnlSettingsPrice);
    // The position in this list is the price field's number: ExecuteIndicator selects by it and
    // btnConfirmClick passes it to grid_.Apply. OPEN is 0, CLOSE 3 and VOLUME 4, so reordering the
    // names would change what a stored number means.
    for (const char* field : {"OPEN", "HIGH", "LOW", "CLOSE", "VOLUME"})
        pricecombox->addItem(QString::fromLatin1(field));
    pricecombox->setCurrentIndex(3);
    price->addWidget(lblPrice);
    price->addWidget(pricecombox);
    price->addStretch(1);
    top->addWidget(pnlSettingsPrice);
    layout->addWidget(pnlTop, 1);
    BuildMainChartPages(this);
    layout->addWidget(PageControl1, 1);
    BuildObjectPage(this);
    layout->addWidget(pnlShape, 1);

    AddOkCancelRow(this, layout, btnConfirm, btnCancel);
    resize(616, 290);

    // The table also reports changes made by the program; CellChanged tells those from the user's
    // typing by showing_.
    connect(tblChartSetting, &QTableWidget::itemChanged, this, &TfrmChartSettingBox::CellChanged);
    connect(tblChartSetting, &QTableWidget::cellDoubleClicked, this, [this](int row, int column) {
        qm::gui::RunGuarded([&] { tblChartSettingDblClickCell(row, column); });
    });
    connect(btnConfirm, &QPushButton::clicked, this,
            [this] { qm::gui::RunGuarded([this] { btnConfirmClick(); }); });
}

TfrmChartSettingBox::~TfrmChartSettingBox() = default;

TfrmChartSettingBox& ChartSettingDialog()
{
    return qm::gui::KeptDialog<TfrmChartSettingBox>(qm::gui::MainForm());
}

// Price field matters for the moving averages alone. Returns 0 when there is no chart or grid_
// cannot open the indicator, in which case no dialog appears; otherwise mrOk or mrCancel, with
// every other way of closing counted as mrCancel. The id kIndPrice stands for the main chart and
// takes the branch with the tabbed pages.
int TfrmChartSettingBox::ExecuteIndicator(TNewVQChart* chart, int32_t id, bool isNew, int32_t priceField)
{
    if (chart && id == kIndPrice) {
        chart_ = chart;
        // btnConfirmClick knows the main chart by an Id of 0, so the grid of an indicator edited
        // earlier must not be left here.
        grid_ = TChartSettingGrid{};
        ShowPanels(false, true, false);
        LoadChartProperties();
        ApplyMainChartTexts();
        const int result = ShowModal();
        chart_ = nullptr;
        return result == qm::gui::mrOk ? qm::gui::mrOk : qm::gui::mrCancel;
    }
    // The null test comes first, since Open is given the chart by reference.
    if (!chart || !grid_.Open(*chart, id, isNew))
        return 0;
    chart_ = chart;
    // Has to follow Open: ShowPanels asks grid_.IsNew() whether to show the position row.
    ShowPanels(true, false, false);
    // The price choice is shown for the three moving averages and starts at the caller's field;
    // for other indicators the panel is hidden.
    const bool average = id == kIndSMA || id == kIndWMA || id == kIndEMA;
    pnlSettingsPrice->setVisible(average);
    if (average)
        pricecombox->setCurrentIndex(priceField);
    // ShowGrid goes before ApplyTexts, because its clear() wipes the header labels too and it sets
    // the number of columns the new labels are meant for.
    ShowGrid();
    ApplyTexts();
    const int result = ShowModal();
    // Closing empties the grid, whatever ended the dialog.
    tblChartSetting->clearContents();
    chart_ = nullptr;
    return result == qm::gui::mrOk ? qm::gui::mrOk : qm::gui::mrCancel;
}

// Rebuilds the whole table from grid_. The dialog may have shown another indicator before, with
// other columns, so widths, hidden columns and delegates are all set anew.
void TfrmChartSettingBox::ShowGrid()
{
    // While this is set CellChanged ignores the table's signals; without it, filling the cells
    // would write them back into grid_.
    showing_ = true;
    tblChartSetting->clear();
    const auto& columns = grid_.Columns();
    tblChartSetting->setColumnCount(static_cast<int>(columns.size()));
    tblChartSetting->setRowCount(grid_.RowCount());
    for (int32_t c = 0; c < static_cast<int32_t>(columns.size()); ++c) {
        // A hidden column keeps its place, so a table column number is also an index into
        // grid_.Columns(). CellChanged and the double click handler rely on that.
        tblChartSetting->setColumnHidden(c, columns[size_t(c)] == Col::Hidden);
        tblChartSetting->setColumnWidth(c, ColumnWidth(columns[size_t(c)]));
        // Takes away a PeriodDelegate from an earlier showing, when the period may have stood in
        // this column; otherwise its number check would apply to an unrelated column.
        tblChartSetting->setItemDelegateForColumn(c, nullptr);
    }
    // Negative when the indicator has no period column, and then no delegate is set.
    const int32_t period = grid_.ColumnOf(Col::Parameter);
    if (period >= 0) {
        auto* delegate = new PeriodDelegate(tblChartSetting);
        tblChartSetting->setItemDelegateForColumn(period, delegate);
    }
    for (int32_t row = 0; row < grid_.RowCount(); ++row)
        for (int32_t c = 0; c < static_cast<int32_t>(columns.size()); ++c)
            ShowCell(row, c);
    showing_ = false;
}

// Draws one cell from grid_ with a fresh item. setItem passes the item to the table, which deletes
// the one it replaces, so no pointer to a cell's old item may be kept across this call.
void TfrmChartSettingBox::ShowCell(int32_t row, int32_t column)
{
    const Col kind = grid_.Columns()[size_t(column)];
    const std::string text = grid_.Cell(row, kind);
    auto* item = new QTableWidgetItem;
    item->setTextAlignment(Qt::AlignCenter);
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // grid_ decides cell by cell what may be typed; the rest can still be selected and double
    // clicked.
    if (grid_.CanEdit(row, kind))
        flags |= Qt::ItemIsEditable;
    item->setFlags(flags);
    // These cells hold the number of a line picture, so the picture is shown and the number is
    // not.
    if (kind == Col::LineWeight || kind == Col::LinePattern) {
        item->setIcon(LinePictureIcon(Number(text)));
    } else {
        item->setText(QString::fromStdString(text));
        // An empty colour cell is left unpainted; Number would turn it into 0 and show it as
        // black.
        if (kind == Col::Color && !text.empty()) {
            // A swatch: the number in the colour of its background.
            const QColor color = qm::gui::ToQColor(static_cast<TColor>(Number(text)));
            item->setBackground(color);
            item->setForeground(color);
        }
    }
    // The earlier value is put back rather than false: ShowGrid calls this for each cell and needs
    // the flag to stay set until its loops end, while a call after a double click finds it off and
    // leaves it off.
    const bool was = showing_;
    showing_ = true;
    tblChartSetting->setItem(row, column, item);
    showing_ = was;
}

// Runs on each opening, as caption, titles and position items depend on the indicator in grid_.
// The position box is refilled for a new indicator only.
void TfrmChartSettingBox::ApplyTexts()
{
    pnlSubwinSelect->setVisible(grid_.IsNew());
    if (grid_.IsNew() && chart_) {
        const int32_t subwins = chart_->Graph->SubwinCount();
        cbxSetPosition->clear();
        for (const std::string& item : grid_.PositionItems(subwins))
            cbxSetPosition->addItem(QString::fromStdString(item));
        // Needs the items in place, since a combo box cannot select an index it does not have yet.
        cbxSetPosition->setCurrentIndex(grid_.DefaultPosition(subwins));
    }
    lblSetPosition->setText(qm::gui::LangText(txt::SubWindowSettings));
    SetCaption(qm::gui::LangText(grid_.CaptionText()));
    QStringList titles;
    // Hidden columns get a title as well; skipping them would move the later titles one column to
    // the left.
    for (const Col column : grid_.Columns()) {
        titles << qm::gui::LangText(grid_.TitleText(column));
    }
    tblChartSetting->setHorizontalHeaderLabels(titles);
    btnConfirm->setText(qm::gui::LangText(txt::Ok));
    btnCancel->setText(qm::gui::LangText(txt::Cancel));
    lblPrice->setText(qm::gui::LangText(txt::ChartSettingPrice));
    qm::gui::FitTexts(this);
}

// Passes typed text on to grid_ and nowhere else; the chart stays as it is until btnConfirmClick
// calls grid_.Apply. Changes made while showing_ is set come from the program and are dropped.
void TfrmChartSettingBox::CellChanged(QTableWidgetItem* item)
{
    if (showing_ || !item)
        return;
    const int column = item->column();
    if (column < 0 || column >= static_cast<int>(grid_.Columns().size()))
        return;
    grid_.SetCell(item->row(), grid_.Columns()[size_t(column)], item->text().toStdString());
}

// Opens the picker that belongs to the cell's column, starting from the value in grid_. A
// cancelled picker returns early with nothing changed; an accepted one stores the choice in grid_
// first and then redraws the cell from there.
void TfrmChartSettingBox::tblChartSettingDblClickCell(int row, int column)
{
    if (column < 0 || column >= static_cast<int>(grid_.Columns().size()))
        return;
    const Col kind = grid_.Columns()[size_t(column)];
    const std::string text = grid_.Cell(row, kind);
    switch (kind) {
    case Col::Color: {
        TColor color = static_cast<TColor>(Number(text));
        if (!qm::gui::ColorDialog(color))
            return;
        // Colours are kept as decimal text, the form Number reads: 0x008000 is stored as "32768".
        grid_.SetCell(row, kind, std::to_string(color));
        break;
    }
    case Col::LineWeight: {
        // grid_ can refuse a width for a row, and then the picker does not open.
        if (!grid_.CanPickWidth(row))
            return;
        TfrmVQChartLine& dialog = ChartLineDialog();
        if (dialog.ShowModalFor(0, Number(text)) != qm::gui::mrOk)
            return;
        // The picker counts from 0 and widths from 1, so index 2 is stored as the picture of width
        // 3.
        grid_.SetCell(row, kind, std::to_string(WidthPicture(dialog.LineWidthIndex + 1)));
        break;
    }
    case Col::LinePattern: {
        TfrmVQChartLine& dialog = ChartLineDialog();
        // The cell holds a picture number but the picker works with pen styles, so the value is
        // converted on the way in and back again on the way out.
        const int32_t style = PenStyleOfPicture(Number(text));
        if (dialog.ShowModalFor(1, style) != qm::gui::mrOk)
            return;
        grid_.SetPenStylePicture(row, PenStylePicture(dialog.LinePatternIndex));
        // The width cell is redrawn as well, so that it shows what grid_ holds for the row after
        // the pattern change; the pattern cell itself is redrawn at the end of the method.
        ShowCell(row, grid_.ColumnOf(Col::LineWeight));
        break;
    }
    // The other columns have no picker. What is typed into them reaches grid_ through CellChanged,
    // so there is nothing to store or redraw here.
    default:
        return;
    }
    ShowCell(row, column);
}

// Applies whichever use of the dialog is open. The object is tested first because ExecuteObject
// leaves grid_ alone, so its Id may still be that of the last indicator.
void TfrmChartSettingBox::btnConfirmClick()
{
    if (!chart_)
        return;
    if (objectKind_ > 0) {
        ApplyObjectSettings();
        return;
    }
    if (grid_.Id() == 0) {
        ApplyMainChartSettingsPage();
        return;
    }
    // On refusal no modal result is set, so the dialog stays open behind the message and the user
    // can correct the entries.
    if (!grid_.Apply(*chart_, cbxSetPosition->currentIndex(), pricecombox->currentIndex())) {
        qm::gui::MessageBox(qm::gui::LangText(txt::InputError), windowTitle());
        return;
    }
    SetModalResult(qm::gui::mrOk);
}

// Returns 0 without a chart, otherwise mrOk or mrCancel. The kind is stored before the panel is
// filled, since ShowObjectSettings and ApplyObjectTexts both choose fields and labels by it.
int TfrmChartSettingBox::ExecuteObject(TNewVQChart* chart, int32_t kind)
{
    if (!chart)
        return 0;
    chart_ = chart;
    objectKind_ = kind;
    ShowPanels(false, false, true);
    ShowObjectSettings();
    ApplyObjectTexts();
    const int result = ShowModal();
    chart_ = nullptr;
    // Back to 0, the value by which btnConfirmClick knows that no object is being edited.
    objectKind_ = 0;
    return result == qm::gui::mrOk ? qm::gui::mrOk : qm::gui::mrCancel;
}

// Callers set exactly one of the three flags. With `indicator` set, grid_ must already be open,
// because the position row depends on whether the indicator is new.
void TfrmChartSettingBox::ShowPanels(bool indicator, bool mainChart, bool object)
{
    if (!object)
        objectKind_ = 0;
    pnlTop->setVisible(indicator);
    pnlSubwinSelect->setVisible(indicator && grid_.IsNew());
    PageControl1->setVisible(mainChart);
    // The main chart starts on its first tab each time; the tab also matters on OK, which applies
    // the page then showing.
    PageControl1->setCurrentIndex(0);
    pnlShape->setVisible(object);
}

// Keeps the colour in the member given as `kept` and paints the button with it. The member is what
// gets applied later; the palette is for display and is not read back, so a colour must be changed
// through here to keep the two alike.
void TfrmChartSettingBox::SetSwatch(QPushButton* swatch, TColor& kept, TColor color)
{
    kept = color;
    QPalette palette = swatch->palette();
    palette.setColor(QPalette::Button, qm::gui::ToQColor(color));
    swatch->setPalette(palette);
}

// Creates the three tabs Chart, Period and Property in the order that ApplyMainChartTexts labels
// them and ApplyMainChartSettingsPage numbers them: 0, 1 and 2. Tab titles and most labels stay
// empty here until the texts are applied.
void TfrmChartSettingBox::BuildMainChartPages(QWidget* parent)
{
    PageControl1 = new QTabWidget(parent);

    TabSheet1 = new QWidget(PageControl1);
    auto* chartPage = new QVBoxLayout(TabSheet1);
    tblMainChart = new QTableWidget(1, kMainColumns, TabSheet1);
    tblMainChart->verticalHeader()->hide();
    tblMainChart->verticalHeader()->setDefaultSectionSize(kRowHeight);
    tblMainChart->setIconSize(QSize(60, 12));
    // The style is chosen in a combo box set into the single row; the cells beside it are items
    // that ShowMainChartCell makes.
    cbxMainStyle = new QComboBox(tblMainChart);
    tblMainChart->setCellWidget(0, kMainStyle, cbxMainStyle);
    tblMainChart->setColumnWidth(kMainStyle, 110);
    chartPage->addWidget(tblMainChart);
    PageControl1->addTab(TabSheet1, QString());

    TabSheet2 = new QWidget(PageControl1);
    auto* period = new QGridLayout(TabSheet2);
    lblPeriod = new QLabel(TabSheet2);
    txtPeriod = new QLineEdit(TabSheet2);
    btnPeriodUp = new QToolButton(TabSheet2);
    btnPeriodUp->setArrowType(Qt::UpArrow);
    btnPeriodDown = new QToolButton(TabSheet2);
    btnPeriodDown->setArrowType(Qt::DownArrow);
    // Radio buttons with the same parent exclude each other, so checking one clears the other and
    // reading tbSecond alone is enough.
    tbSecond = new QRadioButton(TabSheet2);
    tbMinute = new QRadioButton(TabSheet2);
    period->addWidget(lblPeriod, 0, 0);
    period->addWidget(txtPeriod, 0, 1);
    period->addWidget(btnPeriodUp, 0, 2);
    period->addWidget(btnPeriodDown, 0, 3);
    period->addWidget(new QLabel(QStringLiteral("(1-60)"), TabSheet2), 0, 4);
    period->addWidget(tbSecond, 1, 1);
    period->addWidget(tbMinute, 1, 2, 1, 3);
    period->setRowStretch(2, 1);
    PageControl1->addTab(TabSheet2, QString());

    TabSheet3 = new QWidget(PageControl1);
    auto* property = new QGridLayout(TabSheet3);
    Label37 = new QLabel(TabSheet3);
    bgcpanel = NewSwatch(TabSheet3);
    Label41 = new QLabel(TabSheet3);
    RadioButton1 = new QRadioButton(TabSheet3);
    RadioButton2 = new QRadioButton(QStringLiteral("3D"), TabSheet3);
    GroupBox4 = new QGroupBox(TabSheet3);
    auto* grid = new QGridLayout(GroupBox4);
    xgridcheck = new QCheckBox(GroupBox4);
    ygridcheck = new QCheckBox(GroupBox4);
    Label40 = new QLabel(GroupBox4);
    gridpanel = NewSwatch(GroupBox4);
    Label38 = new QLabel(GroupBox4);
    gridComboBoxEx1 = new QComboBox(GroupBox4);
    FillPenStyleBox(gridComboBoxEx1);
    Label39 = new QLabel(GroupBox4);
    gridComboBoxEx2 = new QComboBox(GroupBox4);
    FillLineWidthBox(gridComboBoxEx2);
    grid->addWidget(xgridcheck, 0, 0);
    grid->addWidget(ygridcheck, 0, 1);
    grid->addWidget(Label40, 1, 0);
    grid->addWidget(gridpanel, 1, 1);
    grid->addWidget(Label38, 2, 0);
    grid->addWidget(gridComboBoxEx1, 2, 1);
    grid->addWidget(Label39, 3, 0);
    grid->addWidget(gridComboBoxEx2, 3, 1);
    chkShowUniqueNo = new QCheckBox(TabSheet3);
    property->addWidget(Label37, 0, 0);
    property->addWidget(bgcpanel, 0, 1);
    property->addWidget(Label41, 1, 0);
    property->addWidget(RadioButton1, 1, 1);
    property->addWidget(RadioButton2, 1, 2);
    property->addWidget(GroupBox4, 2, 0, 1, 3);
    property->addWidget(chkShowUniqueNo, 3, 0, 1, 3);
    PageControl1->addTab(TabSheet3, QString());

    connect(tblMainChart, &QTableWidget::cellDoubleClicked, this,
            [this](int, int column) { qm::gui::RunGuarded([&] { tblMainChartDblClickCell(column); }); });
    connect(btnPeriodUp, &QToolButton::clicked, this, [this] { StepPeriod(1); });
    connect(btnPeriodDown, &QToolButton::clicked, this, [this] { StepPeriod(-1); });
    connect(bgcpanel, &QPushButton::clicked, this, [this] {
        qm::gui::RunGuarded([this] {
            // The colour dialog works on a copy, so backColor_ changes only when a colour was
            // accepted. The grid and object swatches do the same.
            TColor color = backColor_;
            if (qm::gui::ColorDialog(color))
                SetSwatch(bgcpanel, backColor_, color);
        });
    });
    connect(gridpanel, &QPushButton::clicked, this, [this] {
        qm::gui::RunGuarded([this] {
            TColor color = gridColor_;
            if (qm::gui::ColorDialog(color))
                SetSwatch(gridpanel, gridColor_, color);
        });
    });
    // A dashed grid is one pixel wide.
    connect(gridComboBoxEx1, &QComboBox::currentIndexChanged, this, [this](int style) {
        if (style != 0)
            gridComboBoxEx2->setCurrentIndex(0);
        // Going back to style 0 unlocks the width box but does not bring back the former width: a
        // grid of width 3 switched to a dashed style and back ends with width 1.
        gridComboBoxEx2->setEnabled(style == 0);
    });
}

// Puts the object's look (colour, pattern, width) on the left and its end points on the right in
// Panel3, which ShowObjectSettings hides in part or in full according to the kind of object.
void TfrmChartSettingBox::BuildObjectPage(QWidget* parent)
{
    pnlShape = new QWidget(parent);
    auto* layout = new QHBoxLayout(pnlShape);
    auto* Panel2 = new QWidget(pnlShape);
    auto* look = new QGridLayout(Panel2);
    lblColor = new QLabel(Panel2);
    pnlColor = NewSwatch(Panel2);
    lblPattern = new QLabel(Panel2);
    cbxPattern = new QComboBox(Panel2);
    FillPenStyleBox(cbxPattern);
    lblWidth = new QLabel(Panel2);
    cmbWidth = new QComboBox(Panel2);
    FillLineWidthBox(cmbWidth);
    look->addWidget(lblColor, 0, 0);
    look->addWidget(pnlColor, 0, 1);
    look->addWidget(lblPattern, 1, 0);
    look->addWidget(cbxPattern, 1, 1);
    look->addWidget(lblWidth, 2, 0);
    look->addWidget(cmbWidth, 2, 1);
    layout->addWidget(Panel2);

    Panel3 = new QWidget(pnlShape);
    auto* points = new QGridLayout(Panel3);
    lblMax = new QLabel(Panel3);
    maxVol = NewEdit(Panel3);
    // For information only: it shows the last bar's number as a guide for the two bar fields.
    maxVol->setReadOnly(true);
    lblStart = new QLabel(Panel3);
    txtLeft = NewEdit(Panel3);
    lblPos = new QLabel(Panel3);
    txtTop = NewEdit(Panel3);
    lblEnd = new QLabel(Panel3);
    txtRight = NewEdit(Panel3);
    lblPos1 = new QLabel(Panel3);
    txtBottom = NewEdit(Panel3);
    // Bar numbers are whole, so these two fields refuse other characters. The value fields have no
    // validator; ApplyObjectSettings checks their text when it reads them.
    txtLeft->setValidator(new QIntValidator(txtLeft));
    txtRight->setValidator(new QIntValidator(txtRight));
    points->addWidget(lblMax, 0, 0);
    points->addWidget(maxVol, 0, 1);
    points->addWidget(lblStart, 1, 0);
    points->addWidget(txtLeft, 1, 1);
    points->addWidget(lblPos, 1, 2);
    points->addWidget(txtTop, 1, 3);
    points->addWidget(lblEnd, 2, 0);
    points->addWidget(txtRight, 2, 1);
    points->addWidget(lblPos1, 2, 2);
    points->addWidget(txtBottom, 2, 3);
    layout->addWidget(Panel3, 1);

    connect(pnlColor, &QPushButton::clicked, this, [this] {
        qm::gui::RunGuarded([this] {
            TColor color = objectColor_;
            if (qm::gui::ColorDialog(color))
                SetSwatch(pnlColor, objectColor_, color);
        });
    });
    // A pattern index of -1 means that nothing is selected, and the width is then locked. Unlike
    // the grid's boxes, a pattern other than the first leaves the width open.
    connect(cbxPattern, &QComboBox::currentIndexChanged, this,
            [this](int style) { cmbWidth->setEnabled(style >= 0); });
}

// Takes the chart's settings into mainChart_ and shows them in the pages. Double clicks in the
// table change this copy, so cancelling leaves the chart as it was.
void TfrmChartSettingBox::LoadChartProperties()
{
    mainChart_ = ReadMainChartSettings(*chart_);
    (mainChart_.seconds ? tbSecond : tbMinute)->setChecked(true);
    txtPeriod->setText(QString::number(mainChart_.number));
    SetSwatch(bgcpanel, backColor_, mainChart_.background);
    SetSwatch(gridpanel, gridColor_, mainChart_.gridColor);
    xgridcheck->setChecked(mainChart_.xGrid);
    ygridcheck->setChecked(mainChart_.yGrid);
    // Style before width: selecting a dashed style runs the handler that puts the width box to its
    // first entry, and in the other order that would overwrite the width just loaded.
    gridComboBoxEx1->setCurrentIndex(mainChart_.gridPenStyle);
    // The list starts at width 1, so width 3 is index 2.
    gridComboBoxEx2->setCurrentIndex(mainChart_.gridWidth - 1);
    // Set here too, because the box sends no signal when the style is the same as at the last
    // opening.
    gridComboBoxEx2->setEnabled(mainChart_.gridPenStyle == 0);
    (mainChart_.flat ? RadioButton1 : RadioButton2)->setChecked(true);
    chkShowUniqueNo->setChecked(mainChart_.showUniqueNo);
    for (int column = 0; column < kMainColumns; ++column)
        ShowMainChartCell(column);
}

// Shows one column of the single row from mainChart_; call it after changing a field there, or the
// table keeps the old picture or colour.
void TfrmChartSettingBox::ShowMainChartCell(int column)
{
    if (column == kMainStyle) {
        int item = -1;
        for (int32_t i = 0; i < kMainChartStyleCount; ++i)
            if (MainChartStyleOfItem(i) == mainChart_.style)
                item = i;
        cbxMainStyle->setCurrentIndex(item);
        return;
    }
    auto* cell = new QTableWidgetItem;
    // Not editable, so a double click opens the picker without also starting a text editor.
    cell->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    if (column == kMainWidth || column == kMainPattern) {
        cell->setIcon(LinePictureIcon(column == kMainWidth ? WidthPicture(mainChart_.width)
                                                           : PenStylePicture(mainChart_.penStyle)));
    } else {
        // Columns other than up and down fall through to the outline colour, so a column added to
        // the enum needs its own case before this.
        const TColor color = column == kMainUp     ? mainChart_.up
                             : column == kMainDown ? mainChart_.down
                                                   : mainChart_.outline;
        cell->setBackground(qm::gui::ToQColor(color));
    }
    tblMainChart->setItem(0, column, cell);
}

// Changes mainChart_ by way of a picker and redraws the cell. The style column has its own combo
// box and is not handled here.
void TfrmChartSettingBox::tblMainChartDblClickCell(int column)
{
    switch (column) {
    case kMainUp:
    case kMainDown:
    case kMainOutline: {
        // A reference to the field in question, so one branch serves all three colours; it is
        // written only after the colour dialog was accepted.
        int32_t& color = column == kMainUp     ? mainChart_.up
                         : column == kMainDown ? mainChart_.down
                                               : mainChart_.outline;
        TColor chosen = color;
        if (!qm::gui::ColorDialog(chosen))
            return;
        color = chosen;
        break;
    }
    case kMainWidth: {
        // A dashed line is one pixel wide.
        if (mainChart_.penStyle != 0)
            return;
        TfrmVQChartLine& dialog = ChartLineDialog();
        // The picker's index is the width less one: width 3 opens at index 2, and choosing index 0
        // gives width 1.
        if (dialog.ShowModalFor(0, mainChart_.width - 1) != qm::gui::mrOk)
            return;
        mainChart_.width = dialog.LineWidthIndex + 1;
        break;
    }
    case kMainPattern: {
        TfrmVQChartLine& dialog = ChartLineDialog();
        if (dialog.ShowModalFor(1, mainChart_.penStyle) != qm::gui::mrOk)
            return;
        mainChart_.penStyle = dialog.LinePatternIndex;
        // Keeps the rule the width case depends on: any style but 0 goes with width 1. The width
        // cell is redrawn because its value may just have changed.
        if (mainChart_.penStyle != 0)
            mainChart_.width = 1;
        ShowMainChartCell(kMainWidth);
        break;
    }
    default:
        return;
    }
    ShowMainChartCell(column);
}

// Moves the period by 5 for seconds and by 1 for minutes, then clamps it. From 58, one step up
// gives 63 and so 60 in seconds, but 59 in minutes.
void TfrmChartSettingBox::StepPeriod(int direction)
{
    const int step = tbSecond->isChecked() ? 5 : 1;
    const int32_t number = LeadingNumber(txtPeriod->text().toStdString());
    txtPeriod->setText(QString::number(std::clamp(number + direction * step, 0, kLongestPeriod)));
}

// Texts are looked up on each opening rather than in the constructor, so a dialog that is shown
// again takes whatever LangText returns at that time.
void TfrmChartSettingBox::ApplyMainChartTexts()
{
    SetCaption(qm::gui::LangText(txt::MainChart));
    PageControl1->setTabText(0, qm::gui::LangText(txt::Chart));
    PageControl1->setTabText(1, qm::gui::LangText(txt::ChartSettingPeriod));
    PageControl1->setTabText(2, qm::gui::LangText(txt::Property));
    QStringList titles;
    for (const TextId text : kMainTitles)
        titles << qm::gui::LangText(text);
    tblMainChart->setHorizontalHeaderLabels(titles);
    const int item = cbxMainStyle->currentIndex();
    cbxMainStyle->clear();
    // Added in the order of MainChartStyleOfItem, the function that turns the box's index back
    // into a style on OK.
    for (int32_t i = 0; i < kMainChartStyleCount; ++i)
        cbxMainStyle->addItem(qm::gui::LangText(MainChartStyleText(MainChartStyleOfItem(i))));
    cbxMainStyle->setCurrentIndex(item);
    lblPeriod->setText(qm::gui::LangText(txt::ChartSettingPeriod));
    tbSecond->setText(qm::gui::LangText(txt::Seconds));
    tbMinute->setText(qm::gui::LangText(txt::Mins));
    Label37->setText(qm::gui::LangText(txt::BackgroundColor));
    Label41->setText(qm::gui::LangText(txt::Appearance));
    RadioButton1->setText(qm::gui::LangText(txt::Flat));
    GroupBox4->setTitle(qm::gui::LangText(txt::Grid));
    xgridcheck->setText(qm::gui::LangText(txt::XGrid));
    ygridcheck->setText(qm::gui::LangText(txt::YGrid));
    Label40->setText(qm::gui::LangText(txt::Color));
    Label38->setText(qm::gui::LangText(txt::LineType));
    Label39->setText(qm::gui::LangText(txt::LineWidth));
    chkShowUniqueNo->setText(qm::gui::LangText(txt::ShowUniqueNo));
    btnConfirm->setText(qm::gui::LangText(txt::Ok));
    btnCancel->setText(qm::gui::LangText(txt::Cancel));
    qm::gui::FitTexts(this);
}

// Only the page showing is applied, with the unique-number choice.
void TfrmChartSettingBox::ApplyMainChartSettingsPage()
{
    // A copy, so that a refused attempt leaves mainChart_ alone. The colours, width and pattern of
    // the first page are in it already from the double clicks; what the other widgets hold is laid
    // over it below.
    TMainChartSettings settings = mainChart_;
    const int page = PageControl1->currentIndex();
    settings.style = MainChartStyleOfItem(cbxMainStyle->currentIndex());
    settings.number = LeadingNumber(txtPeriod->text().toStdString());
    settings.seconds = tbSecond->isChecked();
    // From the member SetSwatch keeps, not from the button's palette.
    settings.background = backColor_;
    settings.gridColor = gridColor_;
    settings.gridPenStyle = gridComboBoxEx1->currentIndex();
    settings.gridWidth = gridComboBoxEx2->currentIndex() + 1;
    settings.xGrid = xgridcheck->isChecked();
    settings.yGrid = ygridcheck->isChecked();
    settings.flat = RadioButton1->isChecked();
    settings.showUniqueNo = chkShowUniqueNo->isChecked();
    // Tabs 1 and 2 are named and the rest counts as the Chart page, so a new or moved tab has to
    // be entered here.
    const TMainChartPage which = page == 1   ? TMainChartPage::Period
                                 : page == 2 ? TMainChartPage::Property
                                             : TMainChartPage::Chart;
    // When the settings are refused the message is queued and no modal result is set, so the
    // dialog stays open with the user's entries.
    if (!ApplyMainChartSettings(*chart_, which, settings)) {
        QueuePopupMsg("Input Time Error", "Quelmont");
        return;
    }
    SetModalResult(qm::gui::mrOk);
}

void TfrmChartSettingBox::ShowObjectSettings()
{
    // Cleared first, so that nothing of the object edited before can remain. object_ is also the
    // starting point for ApplyObjectSettings.
    object_ = TObjectStyle{};
    chart_->Graph->GetSelectedObjectStyle(object_);
    const int32_t decimals = chart_->Decimals;
    maxVol->setText(QString::number(object_.lastBar));
    txtLeft->setText(QString::number(object_.x1));
    txtTop->setText(FormatValue(object_.y1, decimals));
    txtRight->setText(QString::number(object_.x2));
    txtBottom->setText(FormatValue(object_.y2, decimals));
    // A horizontal line has a single value and no ends: of the point fields just lblPos and
    // txtTop, which holds y1, stay visible for it.
    const bool line = objectKind_ == kSelectHorLine;
    // For this kind the whole point panel is hidden, leaving colour, pattern and width.
    Panel3->setVisible(objectKind_ != kSelectBeeline);
    for (QWidget* w :
         {static_cast<QWidget*>(lblMax), static_cast<QWidget*>(maxVol), static_cast<QWidget*>(lblStart),
          static_cast<QWidget*>(txtLeft), static_cast<QWidget*>(lblEnd), static_cast<QWidget*>(txtRight),
          static_cast<QWidget*>(lblPos1), static_cast<QWidget*>(txtBottom)})
        w->setVisible(!line);
    SetSwatch(pnlColor, objectColor_, object_.color);
    cmbWidth->setCurrentIndex(object_.width - 1);
    cbxPattern->setCurrentIndex(object_.penStyle);
    // Set directly as well, since the pattern box sends no signal if its index did not change.
    cmbWidth->setEnabled(object_.penStyle >= 0);
}

void TfrmChartSettingBox::ApplyObjectTexts()
{
    lblColor->setText(qm::gui::LangText(txt::Color));
    lblPattern->setText(qm::gui::LangText(txt::LineType));
    lblWidth->setText(qm::gui::LangText(txt::LineWidth));
    lblMax->setText(qm::gui::LangText(txt::MaxBar));
    lblStart->setText(qm::gui::LangText(txt::StartP) + QStringLiteral("  ") + qm::gui::LangText(txt::Bar));
    // The same field is the line's value for a horizontal line and the start point's Y value for
    // other kinds.
    lblPos->setText(qm::gui::LangText(objectKind_ == kSelectHorLine ? txt::LineValue : txt::YValue));
    lblEnd->setText(qm::gui::LangText(txt::EndP) + QStringLiteral("  ") + qm::gui::LangText(txt::Bar));
    lblPos1->setText(qm::gui::LangText(txt::YValue));
    btnConfirm->setText(qm::gui::LangText(txt::Ok));
    btnCancel->setText(qm::gui::LangText(txt::Cancel));
    qm::gui::FitTexts(this);
}

// An emptied field keeps the object's value.
void TfrmChartSettingBox::ApplyObjectSettings()
{
    // Starts from the style that was loaded, so whatever is not overwritten below goes back to the
    // object unchanged.
    TObjectStyle style = object_;
    const auto readBar = [](const QLineEdit* edit, int32_t& bar) {
        if (!edit->text().isEmpty())
            bar = edit->text().toInt();
    };
    const auto readValue = [](const QLineEdit* edit, double& value) {
        bool ok = false;
        // A comma counts as a decimal point, so "12,5" is read as 12.5. Thousands separators are
        // not understood: "1,234.5" becomes "1.234.5", which fails to parse and leaves the old
        // value.
        const double typed = QString(edit->text()).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
        if (ok)
            value = typed;
    };
    readBar(txtLeft, style.x1);
    readBar(txtRight, style.x2);
    readValue(txtTop, style.y1);
    readValue(txtBottom, style.y2);
    style.penStyle = cbxPattern->currentIndex();
    style.width = cmbWidth->currentIndex() + 1;
    style.color = objectColor_;
    // The kind goes along with the style so that the graph knows which sort of object is meant.
    // Nothing here can refuse the entries, so the dialog closes with mrOk.
    chart_->Graph->SetSelectedObjectStyle(objectKind_, style);
    SetModalResult(qm::gui::mrOk);
}
