/*
 * Builds the shared button row, right-aligned by its leading stretch; OK gets no modal result
 * here, so each box must connect its own handler.
 */
#include "charts/ui/Chartboxkit.h"

#include <QBoxLayout>
#include <QPushButton>

void AddOkCancelRow(qm::gui::Form* box, QBoxLayout* layout, QPushButton*& ok, QPushButton*& cancel)
{
    auto* buttons = new QHBoxLayout;
    ok = new QPushButton(box);
    cancel = new QPushButton(box);
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    box->SetButtonResult(cancel, qm::gui::mrCancel);
    box->SetDefaultButton(ok);
    box->SetCancelButton(cancel);
}
