// The chart window's own title bar, which the window's frame does without:
// the window's caption, its caption buttons, and the minimise, maximise and
// close buttons, in the highlight colours while the window is the active
// one. Dragged, it moves the window; a double click maximises or
// restores it. While the window is minimised the frame shows its own
// caption again, the only thing left to click.
#pragma once

#include <QtCore/QPoint>
#include <QtWidgets/QWidget>

class QHBoxLayout;
class QLabel;
class QToolButton;

namespace qm::gui {
class Form;
} // namespace qm::gui

class TChartTitleBar : public QWidget {
    Q_OBJECT

  public:
    TChartTitleBar(qm::gui::Form& form, QWidget* parent);

    // The caption buttons stand in the order added, before the window's.
    void AddCaptionButton(QWidget* button);
    QString Caption() const;
    QToolButton* MaximiseButton() const { return btnMax_; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

  private:
    void ToggleMaximised();
    void FollowWindowState();
    void ShowActive(bool active);

    qm::gui::Form& form_;
    // The frame whose events the bar follows, compared by address only: its
    // last events come while it is being destroyed.
    const QObject* frame_;
    QLabel* caption_;
    QHBoxLayout* captionButtons_;
    QToolButton* btnMin_;
    QToolButton* btnMax_;
    QToolButton* btnClose_;
    // Where the drag took the window, relative to the window's corner.
    QPoint grip_;
    bool dragging_ = false;
};
