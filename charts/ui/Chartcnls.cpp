#include "charts/ui/Chartcnls.h"

#include "charts/Chartcnls.h"
#include "charts/ui/Chartwidget.h"
#include "core/Textids.h"
#include "platform/gui/Controls.h"
#include "platform/gui/Grid.h"
#include "platform/gui/Guard.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr TColor kHeaderColor = 0x00D0FFD0; // light green
constexpr int kFontSize = 10;

QPointer<TfrmChartCnls> chartcnlsDialog;

} // namespace

TfrmChartCnls::TfrmChartCnls(QWidget* owner)
    : Form({.style = qm::gui::FormStyle::StayOnTop, .border = qm::gui::BorderStyle::Single}, owner)
{
    setObjectName(QStringLiteral("frmChartCnls"));
    auto* layout = new QVBoxLayout(this);
    Panel1 = new QWidget(this);
    auto* row = new QHBoxLayout(Panel1);
    PatternLabel = new QLabel(Panel1);
    CnlsPatternBox = new QComboBox(Panel1);
    CnlsPatternBox->setEditable(false);
    btSearch = new QPushButton(Panel1);
    btMarkAll = new QPushButton(Panel1);
    btRemoveMark = new QPushButton(Panel1);
    row->addWidget(PatternLabel);
    row->addWidget(CnlsPatternBox, 1);
    row->addWidget(btSearch);
    row->addWidget(btMarkAll);
    row->addWidget(btRemoveMark);
    layout->addWidget(Panel1);
    ReportTbl = new qm::gui::Grid(this);
    layout->addWidget(ReportTbl, 1);
    resize(560, 420);

    connect(CnlsPatternBox, &QComboBox::currentIndexChanged, this, [this] { btSearch->setEnabled(true); });
    connect(btSearch, &QPushButton::clicked, this,
            [this] { qm::gui::RunGuarded([this] { btSearchClick(); }); });
    connect(btMarkAll, &QPushButton::clicked, this,
            [this] { qm::gui::RunGuarded([this] { btMarkAllClick(); }); });
    connect(btRemoveMark, &QPushButton::clicked, this,
            [this] { qm::gui::RunGuarded([this] { btRemoveMarkClick(); }); });
    ReportTbl->OnClickCell = [this](int, int row) { ReportTblClickCell(row); };
}

TfrmChartCnls::~TfrmChartCnls() = default;

TfrmChartCnls& ChartCnlsDialog()
{
    if (!chartcnlsDialog)
        chartcnlsDialog = new TfrmChartCnls(qm::gui::MainForm());
    return *chartcnlsDialog;
}

void TfrmChartCnls::ShowFor(TChartWidget* window)
{
    window_ = window;
    InitControls();
    ClearReport();
    UpdateLanguage();
    Show();
    BringToFront();
}

void TfrmChartCnls::InitControls()
{
    ReportTbl->SetFixedCols(0);
    ReportTbl->SetColCount(2);
    ReportTbl->SetRowCount(2);
    ReportTbl->SetFixedRows(1);
    ReportTbl->SetColWidth(0, 64);
    ReportTbl->SetColWidth(1, 150);
    ReportTbl->SetFixedColor(kHeaderColor);
    ReportTbl->SetRowHeight(0, 30);
    ReportTbl->SetDefaultRowHeight(22);
    qm::gui::VclFont font;
    font.size = kFontSize;
    ReportTbl->SetGridFont(font);
    ReportTbl->SetFixedFont(font);
    QFont boxFont = CnlsPatternBox->font();
    boxFont.setPointSize(kFontSize);
    CnlsPatternBox->setFont(boxFont);
    FillPatternBox();
    {
        const QSignalBlocker quiet(CnlsPatternBox);
        CnlsPatternBox->setCurrentIndex(0);
    }
    btSearch->setEnabled(false);
}

void TfrmChartCnls::FillPatternBox()
{
    const QSignalBlocker quiet(CnlsPatternBox);
    const int selected = std::max(0, CnlsPatternBox->currentIndex());
    CnlsPatternBox->clear();
    for (int32_t item = 0; item <= kCnlsPatternCount; ++item)
        CnlsPatternBox->addItem(qm::gui::LangText(CnlsPatternTextId(item)));
    CnlsPatternBox->setCurrentIndex(selected);
}

void TfrmChartCnls::UpdateLanguage()
{
    SetCaption(qm::gui::LangText(txt::CandlestickDetection));
    ReportTbl->SetCell(0, 0, qm::gui::LangText(txt::BarNo));
    ReportTbl->SetCell(1, 0, qm::gui::LangText(txt::ChartTime));
    PatternLabel->setText(qm::gui::LangText(txt::Pattern));
    btSearch->setText(qm::gui::LangText(txt::Search));
    btMarkAll->setText(qm::gui::LangText(txt::MarkAll));
    btRemoveMark->setText(qm::gui::LangText(txt::RemoveMark));
    FillPatternBox();
}

void TfrmChartCnls::ClearReport()
{
    ReportTbl->ClearRows(0, ReportTbl->RowCount());
    ReportTbl->SetRowCount(2);
    ReportTbl->SetCell(0, 0, qm::gui::LangText(txt::BarNo));
    ReportTbl->SetCell(1, 0, qm::gui::LangText(txt::ChartTime));
}

void TfrmChartCnls::btSearchClick()
{
    ClearReport();
    const int item = CnlsPatternBox->currentIndex();
    if (item <= 0)
        return;
    btSearch->setEnabled(false);
    if (!window_)
        return;
    const fmBars& bars = window_->Chart().Graph->Bars;
    FillReport(bars, FindCandlePattern(bars, CnlsPatternName(item)));
}

void TfrmChartCnls::FillReport(const fmBars& bars, const std::vector<int32_t>& found)
{
    int row = 1;
    for (const int32_t bar : found) {
        if (row >= ReportTbl->RowCount())
            ReportTbl->SetRowCount(row + 1);
        ReportTbl->SetCell(0, row, QString::number(bar));
        ReportTbl->SetCell(1, row, QString::fromStdString(CnlsBarTime(bars.date.data[bar])));
        ++row;
    }
}

int32_t TfrmChartCnls::RowBarNumber(int row) const
{
    if (row <= 0)
        return -1;
    bool ok = false;
    const int32_t bar = ReportTbl->Cell(0, row).toInt(&ok);
    return ok ? bar : -1;
}

void TfrmChartCnls::ReportTblClickCell(int row)
{
    const int32_t bar = RowBarNumber(row);
    if (bar < 0 || !window_)
        return;
    window_->Chart().SignCandle(bar);
}

void TfrmChartCnls::btMarkAllClick()
{
    btRemoveMarkClick();
    if (!window_ || RowBarNumber(1) < 0)
        return;
    for (int row = 1; row < ReportTbl->RowCount(); ++row) {
        const int32_t bar = RowBarNumber(row);
        if (bar >= 0)
            window_->Chart().AddCandleMark(bar);
    }
    window_->Redraw();
}

void TfrmChartCnls::btRemoveMarkClick()
{
    if (!window_)
        return;
    window_->Chart().RemoveAllCandleMarks();
    window_->Redraw();
}

void TfrmChartCnls::FormClose(qm::gui::CloseAction& action)
{
    btRemoveMarkClick();
    action = qm::gui::CloseAction::Hide;
}
