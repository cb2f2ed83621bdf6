// What the chart's small modal boxes share: a fixed frame centred on the
// main form, and the OK and Cancel buttons at their bottom right.
#pragma once

#include "platform/gui/Form.h"

class QBoxLayout;
class QPushButton;

inline constexpr qm::gui::FormOptions kChartBoxOptions{.style = qm::gui::FormStyle::Dialog,
                                                       .border = qm::gui::BorderStyle::Single,
                                                       .position = qm::gui::FormPosition::MainFormCenter};

// Adds the two buttons in a row at the end of `layout`: Enter presses OK,
// Escape and Cancel end the box with mrCancel.
void AddOkCancelRow(qm::gui::Form* box, QBoxLayout* layout, QPushButton*& ok, QPushButton*& cancel);
