// Placement helpers shared by the order forms that keep fixed pixel layouts.
#pragma once

#include "orders/Orderfields.h"
#include "platform/gui/Vcltypes.h"

#include <QPalette>
#include <QToolButton>

#include <cstdint>
#include <ctime>
#include <functional>

class QDate;
class QTime;
class QLineEdit;
class QPushButton;

template <class W> W* Place(W* widget, int left, int top, int width, int height = 22)
{
    widget->setGeometry(left, top, width, height);
    return widget;
}

// A small up or down arrow beside a price or quantity field; it never takes
// the focus away from the field it steps.
inline QToolButton* Arrow(QWidget* parent, Qt::ArrowType arrow, int left, int top)
{
    auto* button = Place(new QToolButton(parent), left, top, 16, 11);
    button->setArrowType(arrow);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

// A line edit with an up and a down arrow at its right, for layouts; `step`
// gets kStepUp or kStepDown. The edit is made here and handed back in `edit`.
QWidget* NewEditWithArrows(QWidget* parent, QLineEdit*& edit, std::function<void(int32_t)> step);

// One colour of a control's palette.
void Paint(QWidget* widget, QPalette::ColorRole role, const QColor& colour);
// A send button's caption in bold, in its side's colour.
void BoldInColour(QPushButton* button, qm::gui::TColor colour);
// The price and quantity fields in the colour of the chosen side ('B' or
// 'S'), or in the window colour without one.
void PaintSideFields(QLineEdit* price, QLineEdit* qty, char side);

// An edit made by NewEditWithArrows, enabled or disabled with its arrows.
void EnableEditWithArrows(QLineEdit* edit, bool on);
// An edit's text and whether it takes input, for the order field checks.
TFieldText FieldOf(const QLineEdit* edit);
// The start of the date in local time, for the dates of validity.
time_t LocalMidnight(const QDate& date);
// The date and time in local time; scheduled times have minute precision.
time_t LocalMinute(const QDate& date, const QTime& time);
