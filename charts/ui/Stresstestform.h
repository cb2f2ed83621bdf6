// "Option Chart": what the current account's futures and option positions on
// one underlying gain or lose over a range of underlying prices, as a grid of
// one column per position and a total, and as a chart of the total. A new
// window on every menu call; it frees itself when closed and saves nothing.
#pragma once

#include <QImage>
#include <QWidget>

#include "charts/Stresschart.h"
#include "platform/gui/Form.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollBar;
class QTabWidget;

namespace qm::gui {
class Grid;
}

// The picture panel: the chart painted double-buffered, the mouse handed on.
class TStressPicture : public QWidget {
    Q_OBJECT

  public:
    TStressPicture(TStressChart& chart, QWidget* parent);
    const QImage& Picture() const { return picture_; }

    std::function<void()> onResized;
    std::function<void()> onCrosshairToggled;
    std::function<void(int delta)> onWheel;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

  private:
    TStressChart& chart_;
    QImage picture_;
};

class TfrmStressTest : public qm::gui::Form {
    Q_OBJECT

  public:
    explicit TfrmStressTest(QWidget* owner = nullptr);

    static void Register();

    void ResetInputs();
    void SetCaptions();
    void FillInstruments();
    void SelectInstrument();
    // False when a check failed (its warning was shown).
    bool CheckInputs();
    void btnRefreshClick();
    void btnConfirmClick();
    void ZoomIn();
    void ZoomOut();
    void UpdateScrollBar();

    TStressChart& Chart() { return chart_; }
    const TStressResult& Result() const { return result_; }

    QComboBox* cbxInstrument;
    QPushButton* btnRefresh;
    QLineEdit* txtStartPer;
    QLabel* lblStartPrc;
    QLineEdit* txtStartPrc;
    QLineEdit* txtEndPer;
    QPushButton* btnConfirm;
    QLabel* lblVol;
    QLineEdit* txtVol;
    QLineEdit* txtDays;
    QLabel* lblDays;
    QLabel* lblOffset;
    QLineEdit* txtHour;
    QLabel* lblHour;
    QLineEdit* txtMinute;
    QLabel* lblMinute;
    QTabWidget* PageControl;
    QWidget* tabChart;
    QWidget* tabTable;
    TStressPicture* imgStressTest;
    QScrollBar* ScrollBar;
    qm::gui::Grid* tblStressTest;

  protected:
    void FormShow() override;
    void FormClose(qm::gui::CloseAction& action) override;
    void FormKeyDown(qm::gui::KeyCode& key) override;

  private:
    void FillGrid();
    void Repaint();

    TStressChart chart_;
    TStressInputs inputs_;
    TStressResult result_;
    int32_t decimals_ = 0;
    bool shown_ = false;
};
