#include "charts/ui/Chartsettingbox.h"

#include "charts/Newvqchart.h"
#include "charts/ui/Chartboxkit.h"
#include "charts/ui/Chartline.h"
#include "charts/ui/Linepictures.h"
#include "platform/gui/Controls.h"
#include "platform/gui/Convert.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/Guard.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

#include <charconv>

namespace {

using Col = TSettingColumn;

QPointer<TfrmChartSettingBox> theDialog;

constexpr int kRowHeight = 21;

// The period column takes positive whole numbers only.
class PeriodDelegate final : public QStyledItemDelegate {
  public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override
    {
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        if (auto* line = qobject_cast<QLineEdit*>(editor))
            line->setValidator(new QIntValidator(1, 999999, line));
        return editor;
    }
};

// A cell's number; 0 for an empty or damaged cell.
int32_t Number(const std::string& text)
{
    int32_t value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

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

} // namespace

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

    auto* top = new QHBoxLayout;
    tblChartSetting = new QTableWidget(this);
    tblChartSetting->verticalHeader()->hide();
    tblChartSetting->verticalHeader()->setDefaultSectionSize(kRowHeight);
    tblChartSetting->setIconSize(QSize(60, 12));
    top->addWidget(tblChartSetting, 1);
    pnlSettingsPrice = new QWidget(this);
    pnlSettingsPrice->setFixedWidth(143);
    auto* price = new QVBoxLayout(pnlSettingsPrice);
    lblPrice = new QLabel(pnlSettingsPrice);
    pricecombox = new QComboBox(pnlSettingsPrice);
    for (const char* field : {"OPEN", "HIGH", "LOW", "CLOSE", "VOLUME"})
        pricecombox->addItem(QString::fromLatin1(field));
    pricecombox->setCurrentIndex(3);
    price->addWidget(lblPrice);
    price->addWidget(pricecombox);
    price->addStretch(1);
    top->addWidget(pnlSettingsPrice);
    layout->addLayout(top, 1);

    AddOkCancelRow(this, layout, btnConfirm, btnCancel);
    resize(616, 290);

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
    if (!theDialog)
        theDialog = new TfrmChartSettingBox(qm::gui::MainForm());
    return *theDialog;
}

int TfrmChartSettingBox::ExecuteIndicator(TNewVQChart* chart, int32_t id, bool isNew, int32_t priceField)
{
    if (!chart || !grid_.Open(*chart, id, isNew))
        return 0;
    chart_ = chart;
    const bool average = id == kIndSMA || id == kIndWMA || id == kIndEMA;
    pnlSettingsPrice->setVisible(average);
    if (average)
        pricecombox->setCurrentIndex(priceField);
    ShowGrid();
    ApplyTexts();
    const int result = ShowModal();
    // Closing empties the grid, whatever ended the dialog.
    tblChartSetting->clearContents();
    chart_ = nullptr;
    return result == qm::gui::mrOk ? qm::gui::mrOk : qm::gui::mrCancel;
}

void TfrmChartSettingBox::ShowGrid()
{
    showing_ = true;
    tblChartSetting->clear();
    const auto& columns = grid_.Columns();
    tblChartSetting->setColumnCount(static_cast<int>(columns.size()));
    tblChartSetting->setRowCount(grid_.RowCount());
    for (int32_t c = 0; c < static_cast<int32_t>(columns.size()); ++c) {
        tblChartSetting->setColumnHidden(c, columns[size_t(c)] == Col::Hidden);
        tblChartSetting->setColumnWidth(c, ColumnWidth(columns[size_t(c)]));
        tblChartSetting->setItemDelegateForColumn(c, nullptr);
    }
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

void TfrmChartSettingBox::ShowCell(int32_t row, int32_t column)
{
    const Col kind = grid_.Columns()[size_t(column)];
    const std::string text = grid_.Cell(row, kind);
    auto* item = new QTableWidgetItem;
    item->setTextAlignment(Qt::AlignCenter);
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (grid_.CanEdit(row, kind))
        flags |= Qt::ItemIsEditable;
    item->setFlags(flags);
    if (kind == Col::LineWeight || kind == Col::LinePattern) {
        item->setIcon(LinePictureIcon(Number(text)));
    } else {
        item->setText(QString::fromStdString(text));
        if (kind == Col::Color && !text.empty()) {
            // A swatch: the number in the colour of its background.
            const QColor color = qm::gui::ToQColor(static_cast<TColor>(Number(text)));
            item->setBackground(color);
            item->setForeground(color);
        }
    }
    const bool was = showing_;
    showing_ = true;
    tblChartSetting->setItem(row, column, item);
    showing_ = was;
}

void TfrmChartSettingBox::ApplyTexts()
{
    pnlSubwinSelect->setVisible(grid_.IsNew());
    if (grid_.IsNew() && chart_) {
        const int32_t subwins = chart_->Graph->SubwinCount();
        cbxSetPosition->clear();
        for (const std::string& item : grid_.PositionItems(subwins))
            cbxSetPosition->addItem(QString::fromStdString(item));
        cbxSetPosition->setCurrentIndex(grid_.DefaultPosition(subwins));
    }
    lblSetPosition->setText(qm::gui::LangText(1995));
    SetCaption(qm::gui::LangText(grid_.CaptionText()));
    QStringList titles;
    for (const Col column : grid_.Columns()) {
        const int32_t text = grid_.TitleText(column);
        titles << (text ? qm::gui::LangText(text) : QString());
    }
    tblChartSetting->setHorizontalHeaderLabels(titles);
    btnConfirm->setText(qm::gui::LangText(1));
    btnCancel->setText(qm::gui::LangText(2));
    lblPrice->setText(qm::gui::LangText(2003));
    qm::gui::FitTexts(this);
}

void TfrmChartSettingBox::CellChanged(QTableWidgetItem* item)
{
    if (showing_ || !item)
        return;
    const int column = item->column();
    if (column < 0 || column >= static_cast<int>(grid_.Columns().size()))
        return;
    grid_.SetCell(item->row(), grid_.Columns()[size_t(column)], item->text().toStdString());
}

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
        grid_.SetCell(row, kind, std::to_string(color));
        break;
    }
    case Col::LineWeight: {
        if (!grid_.CanPickWidth(row))
            return;
        TfrmVQChartLine& dialog = ChartLineDialog();
        if (dialog.ShowModalFor(0, Number(text)) != qm::gui::mrOk)
            return;
        grid_.SetCell(row, kind, std::to_string(WidthPicture(dialog.LineWidthIndex + 1)));
        break;
    }
    case Col::LinePattern: {
        TfrmVQChartLine& dialog = ChartLineDialog();
        const int32_t style = PenStyleOfPicture(Number(text));
        if (dialog.ShowModalFor(1, style) != qm::gui::mrOk)
            return;
        grid_.SetPenStylePicture(row, PenStylePicture(dialog.LinePatternIndex));
        ShowCell(row, grid_.ColumnOf(Col::LineWeight));
        break;
    }
    default:
        return;
    }
    ShowCell(row, column);
}

void TfrmChartSettingBox::btnConfirmClick()
{
    if (!chart_)
        return;
    if (!grid_.Apply(*chart_, cbxSetPosition->currentIndex(), pricecombox->currentIndex())) {
        qm::gui::MessageBox(qm::gui::LangText(2002), windowTitle());
        return;
    }
    SetModalResult(qm::gui::mrOk);
}
