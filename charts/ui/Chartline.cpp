/*
 * Holds two lists in one dialog and shows the one that the mode asks for. ShowModalFor sets which
 * list is visible, and btnOKClick goes by that visibility to decide which index to store. Closing
 * without OK leaves both stored indexes as they were, so a caller has to check the result first.
 */
#include "charts/ui/Chartline.h"

#include "charts/ui/Linepictures.h"
#include "core/Textids.h"
#include "platform/gui/Controls.h"
#include "platform/gui/Guard.h"
#include "platform/gui/Keptdialog.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QPushButton>

TfrmVQChartLine::TfrmVQChartLine(QWidget* owner)
    : Form({.style = qm::gui::FormStyle::Dialog,
            .border = qm::gui::BorderStyle::Single,
            .position = qm::gui::FormPosition::OwnerFormCenter},
           owner)
{
    setObjectName(QStringLiteral("frmVQChartLine"));
    auto* layout = new QHBoxLayout(this);
    LineWeightBox = new QComboBox(this);
    FillLineWidthBox(LineWeightBox);
    LinePatternBox = new QComboBox(this);
    FillPenStyleBox(LinePatternBox);
    btnOK = new QPushButton(this);
    layout->addWidget(LineWeightBox, 1);
    layout->addWidget(LinePatternBox, 1);
    layout->addWidget(btnOK);
    SetDefaultButton(btnOK);
    connect(btnOK, &QPushButton::clicked, this, [this] { qm::gui::RunGuarded([this] { btnOKClick(); }); });
}

TfrmVQChartLine::~TfrmVQChartLine() = default;

TfrmVQChartLine& ChartLineDialog()
{
    return qm::gui::KeptDialog<TfrmVQChartLine>(qm::gui::MainForm());
}

// Mode 0 means widths and any other value means pen styles. The index counts from 0, so index 2
// preselects width 3.
int TfrmVQChartLine::ShowModalFor(int32_t mode, int32_t index)
{
    DialogMode = mode;
    SetCaption(qm::gui::LangText(mode == 0 ? txt::LineWidth : txt::LineType));
    btnOK->setText(qm::gui::LangText(txt::Ok));
    LineWeightBox->setVisible(mode == 0);
    LinePatternBox->setVisible(mode != 0);
    (mode == 0 ? LineWeightBox : LinePatternBox)->setCurrentIndex(index);
    return ShowModal();
}

void TfrmVQChartLine::btnOKClick()
{
    // Must run before SetModalResult: isVisible() is true only while the dialog is still on
    // screen.
    if (LineWeightBox->isVisible())
        LineWidthIndex = LineWeightBox->currentIndex();
    if (LinePatternBox->isVisible())
        LinePatternIndex = LinePatternBox->currentIndex();
    SetModalResult(qm::gui::mrOk);
}
