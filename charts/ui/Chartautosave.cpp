/*
 * Runs a modal box with one check box and hands the answer back through AutoSave. Execute fills
 * the box and returns the modal result. Within this code only the confirm handler writes AutoSave,
 * so a cancelled box leaves the earlier value there.
 */
#include "charts/ui/Chartautosave.h"

#include "charts/ui/Chartboxkit.h"
#include "core/Textids.h"
#include "platform/gui/Controls.h"
#include "platform/gui/Guard.h"

#include <QCheckBox>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

TfrmNewVQChartSetting::TfrmNewVQChartSetting(QWidget* owner) : Form(kChartBoxOptions, owner)
{
    setObjectName(QStringLiteral("frmNewVQChartSetting"));
    auto* layout = new QVBoxLayout(this);
    chkAutoSave = new QCheckBox(this);
    layout->addWidget(chkAutoSave);
    AddOkCancelRow(this, layout, btnConfirm, btnCancel);
    connect(btnConfirm, &QPushButton::clicked, this,
            [this] { qm::gui::RunGuarded([this] { btnConfirmClick(); }); });
}

TfrmNewVQChartSetting::~TfrmNewVQChartSetting() = default;

int TfrmNewVQChartSetting::Execute(int32_t mode, bool current)
{
    if (mode == 0) {
        SetCaption(qm::gui::LangText(txt::AutoSaveChartData));
        chkAutoSave->setText(qm::gui::LangText(txt::AutoSaveChartData));
        // The constructor gives the buttons no text, so the first call needs mode 0.
        btnConfirm->setText(qm::gui::LangText(txt::Ok));
        btnCancel->setText(qm::gui::LangText(txt::Cancel));
        chkAutoSave->setChecked(current);
        // Comes after the texts, whose lengths change with the language.
        qm::gui::FitTexts(this);
    }
    return ShowModal();
}

void TfrmNewVQChartSetting::btnConfirmClick()
{
    AutoSave = chkAutoSave->isChecked();
    SetModalResult(qm::gui::mrOk);
}
