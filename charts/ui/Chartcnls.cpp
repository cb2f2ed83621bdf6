/*
 * Finds the bars that match a chosen candlestick pattern on one chart, lists them in a grid and
 * marks them on that chart. ShowFor ties the dialog to a chart and empties the report; a search
 * then fills the grid, and row clicks and bulk marking read the bar numbers back from it rather
 * than from a list of their own. The chart can be closed while the dialog stays open, so handlers
 * that use it check window_ first.
 */
#include "charts/ui/Chartcnls.h"

#include "charts/Chartcnls.h"
#include "charts/ui/Chartwidget.h"
#include "charts/ui/Cnlsreport.h"
#include "core/Textids.h"
#include "platform/gui/Controls.h"
#include "platform/gui/Grid.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>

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

    ConnectCnlsSearchRow(
        {CnlsPatternBox, btSearch, btMarkAll, btRemoveMark}, [this] { btSearchClick(); },
        [this] { btMarkAllClick(); }, [this] { btRemoveMarkClick(); });
    ReportTbl->OnClickCell = [this](int, int row) { ReportTblClickCell(row); };
}

TfrmChartCnls::~TfrmChartCnls() = default;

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
    SetupCnlsReport(*ReportTbl);
    SetupCnlsPatternBox(*CnlsPatternBox);
    {
        // Entry 0 is the one btSearchClick takes as no pattern. Signals are blocked so that this
        // reset is not reported as a choice by the user.
        const QSignalBlocker quiet(CnlsPatternBox);
        CnlsPatternBox->setCurrentIndex(0);
    }
    btSearch->setEnabled(false);
}

void TfrmChartCnls::UpdateLanguage()
{
    SetCaption(qm::gui::LangText(txt::CandlestickDetection));
    SetCnlsSearchTexts({CnlsPatternBox, btSearch, btMarkAll, btRemoveMark}, *PatternLabel, *ReportTbl);
}

void TfrmChartCnls::ClearReport()
{
    ClearCnlsReport(*ReportTbl);
}

void TfrmChartCnls::btSearchClick()
{
    ClearReport();
    const int item = CnlsPatternBox->currentIndex();
    // Entry 0 and an empty box (index -1) search for nothing; the report was already cleared, so
    // the grid stays empty.
    if (item <= 0)
        return;
    btSearch->setEnabled(false);
    if (!window_)
        return;
    const fmBars& bars = window_->Chart().Graph->Bars;
    FillCnlsReport(*ReportTbl, bars, FindCandlePattern(bars, CnlsPatternName(item)));
}

int32_t TfrmChartCnls::RowBarNumber(int row) const
{
    return CnlsReportBar(*ReportTbl, row);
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
    // Old marks go first, so those of an earlier search do not mix with the new ones. On an empty
    // report this is all that happens.
    btRemoveMarkClick();
    // Row 0 is the header, so row 1 tells whether the report holds any bar.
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
    // The marks come off while window_ still names their chart; hiding keeps the dialog for the
    // next ShowFor.
    btRemoveMarkClick();
    action = qm::gui::CloseAction::Hide;
}
