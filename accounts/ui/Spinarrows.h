// The small up-down arrow pairs beside the order windows' edits: the up and
// down buttons stacked, each acting on its own click (the pair keeps no
// position of its own).
#pragma once

#include <QToolButton>
#include <QVBoxLayout>
#include <QWidget>

inline QToolButton* MakeSpinArrow(QWidget* parent, Qt::ArrowType arrow)
{
    auto* button = new QToolButton(parent);
    button->setArrowType(arrow);
    button->setAutoRepeat(true);
    button->setFixedSize(18, 12);
    return button;
}

inline QWidget* MakeSpinPair(QWidget* parent, QToolButton* up, QToolButton* down)
{
    auto* pair = new QWidget(parent);
    auto* layout = new QVBoxLayout(pair);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(up);
    layout->addWidget(down);
    return pair;
}
