/*
 * Lets the user combine up to three drawing figures and sets the chart's draw mode to match.
 * ShowModalFor stores the chart, renews the texts in the current language and waits; btnOKClick is
 * the one place that touches the chart.
 */
#include "charts/ui/Chartcombination.h"

#include "charts/ui/Chartboxkit.h"
#include "charts/ui/Chartwidget.h"
#include "core/Textids.h"
#include "platform/gui/Controls.h"
#include "platform/gui/Guard.h"

#include <QCheckBox>
#include <QPushButton>
#include <QVBoxLayout>

TfrmCombinationShape::TfrmCombinationShape(QWidget* owner) : Form(kChartBoxOptions, owner)
{
    setObjectName(QStringLiteral("frmCombinationShape"));
    auto* layout = new QVBoxLayout(this);
    ChkBoxFibo = new QCheckBox(this);
    ChkBoxFiboTime = new QCheckBox(this);
    ChkBoxGannfan = new QCheckBox(this);
    layout->addWidget(ChkBoxFibo);
    layout->addWidget(ChkBoxFiboTime);
    layout->addWidget(ChkBoxGannfan);
    AddOkCancelRow(this, layout, btnOK, btnCancel);
    connect(btnOK, &QPushButton::clicked, this, [this] { qm::gui::RunGuarded([this] { btnOKClick(); }); });
}

TfrmCombinationShape::~TfrmCombinationShape() = default;

int TfrmCombinationShape::ShowModalFor(TChartWidget* window)
{
    window_ = window;
    ApplyTexts();
    return ShowModal();
}

void TfrmCombinationShape::ApplyTexts()
{
    SetCaption(qm::gui::LangText(txt::Tool));
    ChkBoxFibo->setText(qm::gui::LangText(txt::FibonacciRetracement));
    ChkBoxFiboTime->setText(qm::gui::LangText(txt::FibonacciTimeZone));
    ChkBoxGannfan->setText(qm::gui::LangText(txt::GannFan));
    btnOK->setText(qm::gui::LangText(txt::Ok));
    btnCancel->setText(qm::gui::LangText(txt::Cancel));
    qm::gui::FitTexts(this);
}

void TfrmCombinationShape::btnOKClick()
{
    // Each box owns one bit, so the combinations run from 0 to 7: the retracement with the Gann
    // fan gives 1 + 4 = 5, no box gives 0.
    const int32_t bits = (ChkBoxFibo->isChecked() ? 1 : 0) | (ChkBoxFiboTime->isChecked() ? 2 : 0) |
                         (ChkBoxGannfan->isChecked() ? 4 : 0);
    // The pointer turns null if the chart is destroyed while the dialog is up; the dialog still
    // closes with mrOk.
    if (window_)
        window_->Chart().SetDrawMode(CombinationToolMode(bits));
    SetModalResult(qm::gui::mrOk);
}
