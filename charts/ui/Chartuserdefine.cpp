/*
 * Runs one reusable modal dialog around a stored library path. ShowModalFor notes the chart
 * window, rebuilds the grid and the texts from it, blocks until the dialog ends and then empties
 * the grid. While it is open, the file button changes only the stored path, and the grid handlers
 * keep their values in the cells themselves, as text or as item data. OK hands the path to the
 * chart and redraws it. The window is held by a QPointer, so a chart destroyed meanwhile reads as
 * null.
 */
#include "charts/ui/Chartuserdefine.h"

#include "charts/Chartsettinggrid.h"
#include "charts/ui/Chartboxkit.h"
#include "charts/ui/Chartline.h"
#include "charts/ui/Chartwidget.h"
#include "charts/ui/Linepictures.h"
#include "core/Textids.h"
#include "platform/gui/Controls.h"
#include "platform/gui/Convert.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/Guard.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <filesystem>

namespace {

// The header labels in UpdateLanguage are listed in this order, so a column moved here must be
// moved there too.
enum : int { kFunctionCol = 0, kColorCol = 1, kWidthCol = 2, kTypeCol = 3, kColumns = 4 };
// Bounds the grid's rows, the numbers offered by the function editor and the colour table. Raised
// without new colours, it would leave the added entries of kRowColors at 0.
constexpr int kMaxRows = 5;
// The default line colour of rows 1 to 5.
constexpr int32_t kRowColors[kMaxRows] = {0x000080, 0xBA55D3, 0x008080, 0x800080, 0x808000};
// Where a line picture's number is kept in its cell.
constexpr int kPictureRole = Qt::UserRole;

// The function column is chosen from "1" to "5".
class FunctionDelegate final : public QStyledItemDelegate {
  public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        auto* box = new QComboBox(parent);
        for (int n = 1; n <= kMaxRows; ++n)
            box->addItem(QString::number(n));
        return box;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        auto* box = static_cast<QComboBox*>(editor);
        // findText gives -1 for a text that is not in the list; the max turns that into 0, so the
        // editor opens on "1" and not on an empty choice.
        box->setCurrentIndex(std::max(0, box->findText(index.data().toString())));
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        model->setData(index, static_cast<QComboBox*>(editor)->currentText());
    }
};

// Replaces the default flags, which include editing, so that a double click on a colour or picture
// cell opens its dialog and no text editor. The caller must pass the item to setItem, which gives
// the table ownership.
QTableWidgetItem* NewCell(bool editable)
{
    auto* item = new QTableWidgetItem;
    item->setTextAlignment(Qt::AlignCenter);
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (editable)
        flags |= Qt::ItemIsEditable;
    item->setFlags(flags);
    return item;
}

} // namespace

TNewVQChartUserDefine::TNewVQChartUserDefine(QWidget* owner) : Form(kChartBoxOptions, owner)
{
    setObjectName(QStringLiteral("NewVQChartUserDefine"));
    auto* layout = new QVBoxLayout(this);
    auto* pnlTop = new QWidget(this);
    auto* top = new QVBoxLayout(pnlTop);
    top->setContentsMargins(0, 0, 0, 0);
    auto* subwinRow = new QHBoxLayout;
    lblSubwin = new QLabel(pnlTop);
    cbxSetSubwinPos = new QComboBox(pnlTop);
    subwinRow->addWidget(lblSubwin);
    subwinRow->addWidget(cbxSetSubwinPos, 1);
    top->addLayout(subwinRow);
    auto* dllRow = new QHBoxLayout;
    lblDll = new QLabel(pnlTop);
    txtDllName = new QLineEdit(pnlTop);
    // The library comes only from the open dialog.
    txtDllName->setReadOnly(true);
    btnChooseDll = new QPushButton(pnlTop);
    dllRow->addWidget(lblDll);
    dllRow->addWidget(txtDllName, 1);
    dllRow->addWidget(btnChooseDll);
    top->addLayout(dllRow);
    auto* rowButtons = new QHBoxLayout;
    btnAddNewChart = new QPushButton(pnlTop);
    btnRemoveRow = new QPushButton(pnlTop);
    cbTrader = new QCheckBox(pnlTop);
    OnlyTrade = new QCheckBox(pnlTop);
    rowButtons->addWidget(btnAddNewChart);
    rowButtons->addWidget(btnRemoveRow);
    rowButtons->addWidget(cbTrader);
    rowButtons->addWidget(OnlyTrade);
    rowButtons->addStretch(1);
    top->addLayout(rowButtons);
    layout->addWidget(pnlTop);

    CustomGrid = new QTableWidget(0, kColumns, this);
    CustomGrid->verticalHeader()->hide();
    CustomGrid->setIconSize(QSize(60, 12));
    // A view does not own its delegate; the grid as parent is what deletes it.
    CustomGrid->setItemDelegateForColumn(kFunctionCol, new FunctionDelegate(CustomGrid));
    CustomGrid->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    layout->addWidget(CustomGrid, 1);
    AddOkCancelRow(this, layout, btnOK, btnCancel);
    resize(420, 300);

    // Turns a handler without arguments into a slot run through RunGuarded. The double click below
    // carries a row and a column, so it needs its own lambda.
    auto guarded = [this](void (TNewVQChartUserDefine::*handler)()) {
        return [this, handler] { qm::gui::RunGuarded([this, handler] { (this->*handler)(); }); };
    };
    connect(btnOK, &QPushButton::clicked, this, guarded(&TNewVQChartUserDefine::btnOKClick));
    connect(btnChooseDll, &QPushButton::clicked, this, guarded(&TNewVQChartUserDefine::btnChooseDllClick));
    connect(btnAddNewChart, &QPushButton::clicked, this,
            guarded(&TNewVQChartUserDefine::btnAddNewChartClick));
    connect(btnRemoveRow, &QPushButton::clicked, this, guarded(&TNewVQChartUserDefine::btnRemoveRowClick));
    connect(CustomGrid, &QTableWidget::cellDoubleClicked, this, [this](int row, int column) {
        qm::gui::RunGuarded([&] { CustomGridDblClickCell(row, column); });
    });
}

TNewVQChartUserDefine::~TNewVQChartUserDefine() = default;

// Sets window_ first because UpdateLanguage counts the sub-windows through it. A null window is
// accepted: the position list then holds the main window alone, and OK closes without running a
// library.
int TNewVQChartUserDefine::ShowModalFor(TChartWidget* window)
{
    window_ = window;
    FillGrid();
    UpdateLanguage();
    // Only -1 counts as no added chart; an index of 0 already disables and unticks the box.
    const bool noneAdded = !window || window->Chart().GetLastAddedChart() == -1;
    cbTrader->setEnabled(noneAdded);
    cbTrader->setChecked(noneAdded);
    const int result = ShowModal();
    // Closing empties the grid, whatever ended the dialog.
    CustomGrid->setRowCount(0);
    return result;
}

void TNewVQChartUserDefine::UpdateLanguage()
{
    SetCaption(qm::gui::LangText(txt::UserDefineFunctionBox));
    lblSubwin->setText(qm::gui::LangText(txt::SubWindowSettings));
    lblDll->setText(qm::gui::LangText(txt::FilePath));
    btnChooseDll->setText(qm::gui::LangText(txt::Choose));
    btnAddNewChart->setText(qm::gui::LangText(txt::AddNew));
    btnRemoveRow->setText(qm::gui::LangText(txt::RemoveLast));
    btnOK->setText(qm::gui::LangText(txt::Ok));
    btnCancel->setText(qm::gui::LangText(txt::Cancel));
    CustomGrid->setHorizontalHeaderLabels({qm::gui::LangText(txt::Function), qm::gui::LangText(txt::Color),
                                           qm::gui::LangText(txt::LineWidth),
                                           qm::gui::LangText(txt::LineType)});
    // Index 0 is the main window and index n is sub-window n, so the count is also the index of
    // the last entry. With 3 sub-windows there are 4 entries and index 3 is selected; with none,
    // the main window is. The list is cleared first because the dialog is reused.
    const int32_t subwins = window_ ? window_->Chart().GetSubwinCount() : 0;
    cbxSetSubwinPos->clear();
    cbxSetSubwinPos->addItem(qm::gui::LangText(txt::AddIndicatorMainWindow));
    // Cut before the number is added, so a long translation cannot push the number off the end.
    const QString sub = qm::gui::LangText(txt::AddIndicatorSubWindow).left(50);
    for (int32_t n = 1; n <= subwins; ++n)
        cbxSetSubwinPos->addItem(QStringLiteral("%1 %2").arg(sub).arg(n));
    cbxSetSubwinPos->setCurrentIndex(subwins);
    qm::gui::FitTexts(this);
}

// Leaves exactly one row with its defaults, made by the same handler as the add button.
void TNewVQChartUserDefine::FillGrid()
{
    CustomGrid->setRowCount(0);
    btnAddNewChartClick();
}

// The cell's text is the stored value, which a double click reads back as a decimal number: row
// 1's 0x000080 is kept as "128". setItem deletes the cell's former item, so a pointer to it must
// not be used afterwards.
void TNewVQChartUserDefine::ShowColor(int row, int32_t color)
{
    QTableWidgetItem* item = NewCell(false);
    item->setText(QString::number(color));
    // A swatch: the number in the colour of its background.
    const QColor shown = qm::gui::ToQColor(static_cast<TColor>(color));
    item->setBackground(shown);
    item->setForeground(shown);
    CustomGrid->setItem(row, kColorCol, item);
}

// The number under kPictureRole is the cell's value; the icon only displays it. Both must be set
// together, as here.
void TNewVQChartUserDefine::ShowPicture(int row, int column, int32_t picture)
{
    QTableWidgetItem* item = NewCell(false);
    item->setData(kPictureRole, picture);
    item->setIcon(LinePictureIcon(picture));
    CustomGrid->setItem(row, column, item);
}

// Only remembers the choice; nothing is loaded before OK. Cancelling, or an empty name, keeps the
// earlier path.
void TNewVQChartUserDefine::btnChooseDllClick()
{
    qm::gui::FileRequest request;
    request.filter = QStringLiteral("Shared Library Files (*.so)|*.so");
    request.fileName = QString::fromStdString(dllPath_);
    if (!qm::gui::FileDialog(request) || request.fileName.isEmpty())
        return;
    dllPath_ = request.fileName.toStdString();
    // The field shows the bare file name, for example "a.so" for "/opt/x/a.so", so the full path
    // must be taken from dllPath_ and not from the field.
    txtDllName->setText(QString::fromStdString(std::filesystem::path(dllPath_).filename().string()));
}

void TNewVQChartUserDefine::btnOKClick()
{
    // The chart reports nothing of a library it cannot run: the dialog
    // closes with OK all the same. A library it refused to load for its
    // owner or rights is told, and the chart goes on without it.
    if (window_ && !dllPath_.empty()) {
        // UserDllRefusal is read after the call, for the result -2 alone. The redraw below follows
        // whatever the result was.
        if (window_->Chart().RunUserDll(dllPath_) == -2)
            qm::gui::MessageBox(qm::gui::LangText(txt::ChartPluginRefused) +
                                    QString::fromStdString(window_->Chart().UserDllRefusal),
                                QStringLiteral("Quelmont"));
        window_->Redraw();
    }
    SetModalResult(qm::gui::mrOk);
}

// The row count before the insertion is the new row's index: with two rows present, row is 2, the
// cell shows "3" and the colour is 0x008080. The limit also keeps the index inside kRowColors.
void TNewVQChartUserDefine::btnAddNewChartClick()
{
    const int row = CustomGrid->rowCount();
    if (row >= kMaxRows)
        return;
    CustomGrid->insertRow(row);
    QTableWidgetItem* function = NewCell(true);
    function->setText(QString::number(row + 1));
    CustomGrid->setItem(row, kFunctionCol, function);
    ShowColor(row, kRowColors[row]);
    ShowPicture(row, kWidthCol, 0);
    ShowPicture(row, kTypeCol, 0);
}

// Takes the bottom row whatever is selected, and keeps the first one so the grid is not left empty
// while open.
void TNewVQChartUserDefine::btnRemoveRowClick()
{
    if (CustomGrid->rowCount() > 1)
        CustomGrid->removeRow(CustomGrid->rowCount() - 1);
}

// Handles the colour, width and type columns. The function column falls to the default branch, as
// its editable cell opens the delegate's list by itself.
void TNewVQChartUserDefine::CustomGridDblClickCell(int row, int column)
{
    if (row < 0 || row >= CustomGrid->rowCount())
        return;
    // A missing item, or one without a stored number, counts as picture 0.
    auto picture = [&](int col) {
        const QTableWidgetItem* item = CustomGrid->item(row, col);
        return item ? item->data(kPictureRole).toInt() : 0;
    };
    switch (column) {
    case kColorCol: {
        const QTableWidgetItem* item = CustomGrid->item(row, kColorCol);
        // The value is copied out before ShowColor replaces the item it came from.
        TColor color = item ? static_cast<TColor>(item->text().toInt()) : 0;
        if (qm::gui::ColorDialog(color))
            ShowColor(row, static_cast<int32_t>(color));
        break;
    }
    case kWidthCol: {
        TfrmVQChartLine& dialog = ChartLineDialog();
        if (dialog.ShowModalFor(0, picture(kWidthCol)) == qm::gui::mrOk)
            ShowPicture(row, kWidthCol, dialog.LineWidthIndex);
        break;
    }
    case kTypeCol: {
        // A styled line is only ever one pixel wide.
        if (picture(kWidthCol) != 0)
            return;
        TfrmVQChartLine& dialog = ChartLineDialog();
        // The line dialog works with pen styles and the cell with picture numbers, so the value is
        // converted on the way in and back on the way out. The width column passes its number
        // unchanged.
        if (dialog.ShowModalFor(1, PenStyleOfPicture(picture(kTypeCol))) == qm::gui::mrOk)
            ShowPicture(row, kTypeCol, PenStylePicture(dialog.LinePatternIndex));
        break;
    }
    default:
        break;
    }
}
