// The chart widget that the chart windows embed: it owns one chart
// controller, polls its load from a timer, paints its model onto an image,
// and turns the pointer, the wheel and the keys into cross-hair, zoom and
// scrolling. A scroll bar under the picture follows the visible bars.
#pragma once

#include "charts/Newvqchart.h"

#include <QtCore/QPointer>
#include <QtGui/QImage>
#include <QtWidgets/QWidget>

#include <functional>
#include <memory>

class QLabel;
class QMenu;
class QProgressBar;
class QScrollBar;
class QTimer;

class TChartWidget : public QWidget {
    Q_OBJECT

  public:
    TChartWidget(std::unique_ptr<TChartPort> port, QWidget* parent = nullptr, int32_t capacity = 20000);
    ~TChartWidget() override;

    TNewVQChart& Chart() { return *chart_; }
    QScrollBar* ScrollBar() const { return scrollBar_; }
    QLabel* PriceLabel() const { return priceLabel_; }
    QLabel* StatusLabel() const { return statusLabel_; }
    // Runs while the chart's bars are being downloaded.
    QProgressBar* ProgressBar() const { return progressBar_; }
    // The window's menus for a right click on the chart and on a selected
    // object; either may be null.
    void SetPopupMenus(QMenu* style, QMenu* property);
    // The picture of the last paint.
    const QImage& Picture() const { return picture_; }
    // The chart painted afresh, as it is saved or printed.
    const QImage& RenderedPicture()
    {
        Render();
        return picture_;
    }
    // One step of the load, as the poll timer runs it: the load, then the
    // done-trade marks.
    void PollChart();
    void PollLoad();
    void PollTradeMarks();
    // A window that polls the chart from its own poll step stops the
    // widget's timer.
    void StopOwnPoll();
    // Told after each repaint request of the chart (full: a loaded chart
    // was applied).
    std::function<void(bool full)> OnRefreshed;
    // Paints again after marks were changed from outside the widget.
    void Redraw() { OnRefresh(false); }
    // The scroll bar re-ranged to the chart's visible bars.
    void UpdateChartScrollBar() { SyncScrollBar(); }
    // The cross-hair moved by key (0 right, 1 left, 2 up, 3 down); the mouse
    // pointer follows it. False when it could not move.
    bool MoveCrossHair(int32_t direction);
    // The direction an arrow key moves the cross-hair in; -1 for other keys.
    static int32_t CrossHairDirection(int key);
    // The data of the bar under the mouse as the picture's hint.
    void SetShowHint(bool shown);
    bool HintShown() const { return showHint_; }

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void OnRefresh(bool full);
    // A text the user types (a remark, an order line's quantity); false
    // when the user cancels.
    bool AskText(const QString& caption, const QString& prompt, std::string& text);
    void Render();
    // The picture painted afresh and written as PNG; false when it cannot be.
    bool SavePicture(const std::string& path);
    void SyncScrollBar();
    void ShowLabels();

    std::unique_ptr<TNewVQChart> chart_;
    QImage picture_;
    QScrollBar* scrollBar_ = nullptr;
    QLabel* priceLabel_ = nullptr;
    QLabel* statusLabel_ = nullptr;
    QProgressBar* progressBar_ = nullptr;
    QPointer<QMenu> stylePopup_;
    QPointer<QMenu> propertyPopup_;
    QTimer* pollTimer_ = nullptr;
    bool syncing_ = false;
    bool dirty_ = true;
    bool showHint_ = false;
};
