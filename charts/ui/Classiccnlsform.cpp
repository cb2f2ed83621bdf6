/*
 * Searches a classic chart's bars for candlestick patterns, lists the bars found and marks them on
 * the chart. Both search buttons go through FindAll and fill the same report grid; row clicks,
 * hints and the mark-all button then read the bar numbers back from that grid. marksShown_
 * remembers whether the found bars are marked, and a new pattern search, a change of chart or
 * closing the window takes the marks away. chart_ is a QPointer that turns null when the chart
 * window is destroyed, so it is tested before each use.
 */
#include "charts/ui/Classiccnlsform.h"

#include "charts/Chartcnls.h"
#include "charts/Classiccnls.h"
#include "charts/ui/Classicchartform.h"
#include "charts/ui/Cnlsreport.h"
#include "core/Textids.h"
#include "platform/gui/Controls.h"
#include "platform/gui/Grid.h"
#include "platform/gui/Guard.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// TColor keeps red in the lowest byte, so red and green full give yellow.
constexpr TColor kCheckedCellColor = 0x0000FFFF; // yellow
constexpr int kDetectFontSize = 10;

} // namespace

// Tabs, labels and buttons are created without text, which ApplyLanguage supplies at the end.
TCnlsForm::TCnlsForm(QWidget* owner)
    : Form({.style = qm::gui::FormStyle::StayOnTop, .border = qm::gui::BorderStyle::Single}, owner)
{
    setObjectName(QStringLiteral("CnlsForm"));
    auto* layout = new QVBoxLayout(this);
    cdPageCtrl = new QTabWidget(this);
    cdPageCtrl->setObjectName(QStringLiteral("cdPageCtrl"));
    TabCnlsDetect = new QWidget(cdPageCtrl);
    TabCnlsDetect->setObjectName(QStringLiteral("TabCnlsDetect"));
    auto* detect = new QVBoxLayout(TabCnlsDetect);
    cdTable = new qm::gui::Grid(TabCnlsDetect);
    cdTable->setObjectName(QStringLiteral("cdTable"));
    detect->addWidget(cdTable, 1);
    auto* detectButtons = new QHBoxLayout;
    btConfirm = new QPushButton(TabCnlsDetect);
    btCancel = new QPushButton(TabCnlsDetect);
    btClear = new QPushButton(TabCnlsDetect);
    for (QPushButton* button : {btConfirm, btCancel, btClear})
        detectButtons->addWidget(button);
    detect->addLayout(detectButtons);
    TabReports = new QWidget(cdPageCtrl);
    TabReports->setObjectName(QStringLiteral("TabReports"));
    auto* reports = new QVBoxLayout(TabReports);
    auto* patternRow = new QHBoxLayout;
    PatternLabel = new QLabel(TabReports);
    CnlsPatternBox = new QComboBox(TabReports);
    CnlsPatternBox->setObjectName(QStringLiteral("CnlsPatternBox"));
    btSearch = new QPushButton(TabReports);
    btSearch->setObjectName(QStringLiteral("btSearch"));
    btMarkAll = new QPushButton(TabReports);
    btMarkAll->setObjectName(QStringLiteral("btMarkAll"));
    btRemoveMark = new QPushButton(TabReports);
    btRemoveMark->setObjectName(QStringLiteral("btRemoveMark"));
    patternRow->addWidget(PatternLabel);
    patternRow->addWidget(CnlsPatternBox, 1);
    patternRow->addWidget(btSearch);
    patternRow->addWidget(btMarkAll);
    patternRow->addWidget(btRemoveMark);
    reports->addLayout(patternRow);
    ReportTbl = new qm::gui::Grid(TabReports);
    ReportTbl->setObjectName(QStringLiteral("ReportTbl"));
    reports->addWidget(ReportTbl, 1);
    cdPageCtrl->addTab(TabCnlsDetect, QString());
    cdPageCtrl->addTab(TabReports, QString());
    layout->addWidget(cdPageCtrl);
    resize(560, 420);

    ConnectCnlsSearchRow(
        {CnlsPatternBox, btSearch, btMarkAll, btRemoveMark}, [this] { btSearchClick(); },
        [this] { btMarkAllClick(); }, [this] { btRemoveMarkClick(); });
    connect(btConfirm, &QPushButton::clicked, this,
            [this] { qm::gui::RunGuarded([this] { btConfirmClick(); }); });
    connect(btCancel, &QPushButton::clicked, this, [this] { Close(); });
    // Row 0 is the header and has no check box, so the pattern rows start at 1.
    connect(btClear, &QPushButton::clicked, this, [this] {
        for (int32_t row = 1; row <= kCnlsPatternCount; ++row)
            cdTable->SetCheckBoxState(0, row, false);
    });
    ReportTbl->OnClickCell = [this](int, int row) { ReportTblClickCell(row); };
    // CnlsReportBar gives a negative number for a row without a bar, and such a row gets an empty
    // hint.
    ReportTbl->OnGridHint = [this](int, int row) {
        const int32_t bar = CnlsReportBar(*ReportTbl, row);
        return chart_ && bar >= 0 ? QString::fromStdString(CandleBarHint(chart_->Chart().Data().bars, bar))
                                  : QString();
    };
    // Only cells with a check box are coloured here, so the header keeps its own look.
    cdTable->OnGetCellColor = [this](int col, int row, qm::gui::CellStyle& style) {
        if (cdTable->HasCheckBox(col, row))
            style.background = cdTable->GetCheckBoxState(col, row) ? kCheckedCellColor : qm::gui::clWindow;
    };
    // The grid rows and the pattern box must be set up before ApplyLanguage writes their texts.
    SetupGrids();
    ApplyLanguage();
}

// The detection grid has one header row and one row per pattern, so a row's index is also its
// pattern number. FindAll and CnlsPatternTextId rely on that.
void TCnlsForm::SetupGrids()
{
    cdTable->SetFixedCols(0);
    cdTable->SetColCount(1);
    cdTable->SetRowCount(kCnlsPatternCount + 1);
    cdTable->SetFixedRows(1);
    cdTable->SetColWidth(0, 300);
    cdTable->SetRowHeight(0, 30);
    cdTable->SetDefaultRowHeight(22);
    qm::gui::VclFont font;
    font.size = kDetectFontSize;
    cdTable->SetGridFont(font);
    cdTable->SetFixedFont(font);
    for (int32_t row = 1; row <= kCnlsPatternCount; ++row)
        cdTable->AddCheckBox(0, row, false);
    // Only the tab is hidden; the page and its handlers stay in working order.
    cdPageCtrl->setTabVisible(cdPageCtrl->indexOf(TabCnlsDetect), false);
    SetupCnlsReport(*ReportTbl);
    SetupCnlsPatternBox(*CnlsPatternBox);
    btSearch->setEnabled(false);
}

// Runs at construction and again at each ShowFor, so a language changed in between shows the next
// time the window is opened.
void TCnlsForm::ApplyLanguage()
{
    SetCaption(qm::gui::LangText(txt::CandlestickDetection));
    cdPageCtrl->setTabText(cdPageCtrl->indexOf(TabCnlsDetect), qm::gui::LangText(txt::CandlestickFormation));
    cdPageCtrl->setTabText(cdPageCtrl->indexOf(TabReports), qm::gui::LangText(txt::CandlestickDetection));
    btClear->setText(qm::gui::LangText(txt::ClearChecks));
    btConfirm->setText(qm::gui::LangText(txt::Ok));
    btCancel->setText(qm::gui::LangText(txt::Cancel));
    cdTable->SetCell(0, 0, qm::gui::LangText(txt::CandlestickFormation));
    for (int32_t row = 1; row <= kCnlsPatternCount; ++row)
        cdTable->SetCell(0, row, qm::gui::LangText(CnlsPatternTextId(row)));
    SetCnlsSearchTexts({CnlsPatternBox, btSearch, btMarkAll, btRemoveMark}, *PatternLabel, *ReportTbl);
}

// The marks are removed while chart_ still points to the old chart; once it is reassigned,
// btRemoveMarkClick would work on the new one.
void TCnlsForm::ShowFor(TChartForm* chart)
{
    if (chart_ && chart_ != chart)
        btRemoveMarkClick();
    chart_ = chart;
    ApplyLanguage();
    Show();
    BringToFront();
}

// Empties the report at each showing, as its rows may hold bar numbers of another chart or of
// older data.
void TCnlsForm::FormShow()
{
    cdPageCtrl->setCurrentWidget(TabReports);
    ClearCnlsReport(*ReportTbl);
}

void TCnlsForm::Repaint()
{
    if (chart_)
        chart_->Picture()->update();
}

// Starts with the bars of the first pattern and strikes out those that a further pattern lacks.
// With {3, 8, 12} for the first and {8, 12, 20} for the second, {8, 12} is left. An empty list of
// patterns gives no bars, not all of them.
std::vector<int32_t> TCnlsForm::FindAll(const std::vector<int32_t>& patterns) const
{
    if (!chart_ || patterns.empty())
        return {};
    const fmBars& bars = chart_->Chart().Data().bars;
    std::vector<int32_t> found = FindCandlePattern(bars, CnlsPatternName(patterns.front()));
    for (size_t i = 1; i < patterns.size(); ++i) {
        const std::vector<int32_t> more = FindCandlePattern(bars, CnlsPatternName(patterns[i]));
        // binary_search needs the bars from FindCandlePattern in ascending order.
        std::erase_if(found,
                      [&more](int32_t bar) { return !std::binary_search(more.begin(), more.end(), bar); });
    }
    return found;
}

// The old rows and marks go first, even if no pattern is chosen. Item 0 of the box is not a
// pattern, so the item index can be used as the pattern number.
void TCnlsForm::btSearchClick()
{
    ClearCnlsReport(*ReportTbl);
    btRemoveMarkClick();
    const int item = CnlsPatternBox->currentIndex();
    btSearch->setEnabled(false);
    if (item <= 0 || !chart_)
        return;
    FillCnlsReport(*ReportTbl, chart_->Chart().Data().bars, FindAll({item}));
}

// Takes the checked rows as pattern numbers. With nothing checked, FindAll returns an empty list
// and the report gets no bars.
void TCnlsForm::btConfirmClick()
{
    ClearCnlsReport(*ReportTbl);
    std::vector<int32_t> checked;
    for (int32_t row = 1; row <= kCnlsPatternCount; ++row)
        if (cdTable->GetCheckBoxState(0, row))
            checked.push_back(row);
    if (chart_)
        FillCnlsReport(*ReportTbl, chart_->Chart().Data().bars, FindAll(checked));
    cdPageCtrl->setCurrentWidget(TabReports);
}

// A header or blank row gives a negative bar and is ignored. Resize is passed the picture's
// present size and comes after PlaceSelMark has changed the chart data, so that the repaint shows
// the result.
void TCnlsForm::ReportTblClickCell(int row)
{
    const int32_t bar = CnlsReportBar(*ReportTbl, row);
    if (bar < 0 || !chart_)
        return;
    PlaceSelMark(chart_->Chart().Data(), bar);
    chart_->Chart().Resize(chart_->Picture()->width(), chart_->Picture()->height());
    Repaint();
}

// Does nothing while the marks are up, so a second click cannot draw them twice. marksShown_ takes
// the answer of MarkAllFound.
void TCnlsForm::btMarkAllClick()
{
    if (marksShown_ || !chart_)
        return;
    std::vector<int32_t> bars;
    for (int row = 1; row < ReportTbl->RowCount(); ++row)
        if (const int32_t bar = CnlsReportBar(*ReportTbl, row); bar >= 0)
            bars.push_back(bar);
    marksShown_ = MarkAllFound(chart_->Chart().Data(), bars);
    Repaint();
}

void TCnlsForm::btRemoveMarkClick()
{
    if (!chart_)
        return;
    // RemoveCandleMarks is told whether the found bars were marked, so the flag may be cleared
    // only after this call.
    RemoveCandleMarks(chart_->Chart().Data(), marksShown_);
    marksShown_ = false;
    Repaint();
}

// Hides the window instead of destroying it, so ShowFor can bring the same one back.
void TCnlsForm::FormClose(qm::gui::CloseAction& action)
{
    btRemoveMarkClick();
    action = qm::gui::CloseAction::Hide;
}
