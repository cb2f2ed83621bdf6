// The drop-down lists of line widths (1 to 5) and pen styles (solid, dash,
// dot, dash-dot, dash-dot-dot) of the chart dialogs, each item a picture of
// its line.
#pragma once

class QComboBox;
class QIcon;

constexpr int kLineWidthItems = 5;
constexpr int kPenStyleItems = 5;

void FillLineWidthBox(QComboBox* box);
void FillPenStyleBox(QComboBox* box);
// Picture 0..4: a solid line 1..5 pixels wide; 5..8: the pen styles dash,
// dot, dash-dot and dash-dot-dot; any other number the thin solid line.
QIcon LinePictureIcon(int picture);
