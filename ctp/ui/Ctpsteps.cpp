/*
 * Builds the small step buttons and sets a pair beside an edit; connecting their clicks is left to
 * the caller.
 */
#include "ctp/ui/Ctpsteps.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

QToolButton* NewCtpStepButton(const char* sign, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setText(sign);
    // A held button repeats its clicked signal.
    button->setAutoRepeat(true);
    button->setFixedSize(18, 11);
    return button;
}

QWidget* WithCtpSteps(QLineEdit* edit, QToolButton* up, QToolButton* down, QWidget* parent)
{
    // The layout reparents the edit and both buttons to this holder, so callers place the holder.
    auto* holder = new QWidget(parent);
    auto* row = new QHBoxLayout(holder);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(1);
    row->addWidget(edit, 1);
    auto* steps = new QVBoxLayout();
    steps->setSpacing(0);
    steps->addWidget(up);
    steps->addWidget(down);
    row->addLayout(steps);
    return holder;
}
