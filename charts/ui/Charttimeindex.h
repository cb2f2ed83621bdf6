// The time-index strip of a chart window: a panel right of the chart with
// its own picture and scroll bar, and the splitter beside it that widens or
// narrows it. Both start hidden; only the hidden title button "T" shows
// them, and nothing draws into the picture yet.
#pragma once

#include <QtWidgets/QWidget>

class QLabel;
class QScrollBar;

class TChartTimeIndexStrip : public QWidget {
    Q_OBJECT

  public:
    explicit TChartTimeIndexStrip(QWidget* parent);

    // The splitter to lay out left of the strip.
    QWidget* Splitter() const { return splitter_; }
    // Shows or hides the strip with its splitter; a strip shown takes
    // `width` pixels.
    void ShowStrip(bool shown, int width);

    QLabel* imgTimeIndex;
    QScrollBar* sbrTimeIndexChart;

  private:
    QWidget* splitter_;
};
