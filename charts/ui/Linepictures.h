// The drop-down lists of line widths (1 to 5) and pen styles (solid, dash,
// dot, dash-dot, dash-dot-dot) of the chart dialogs, each item a picture of
// its line.
#pragma once

class QComboBox;

constexpr int kLineWidthItems = 5;
constexpr int kPenStyleItems = 5;

void FillLineWidthBox(QComboBox* box);
void FillPenStyleBox(QComboBox* box);
