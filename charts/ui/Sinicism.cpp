#include "charts/ui/Sinicism.h"

#include <QtWidgets/QWidget>

TfrmNewSinicism::TfrmNewSinicism(QWidget* owner)
    : Form({.style = qm::gui::FormStyle::MdiChild, .border = qm::gui::BorderStyle::Sizeable}, owner)
{
    pnlSinicismMain_ = new QWidget(this);
    pnlSinicismMain_->setObjectName(QStringLiteral("pnlSinicismMain"));
    pnlSinicismMain_->hide();
}
