// The position book's P/L chart: the book of one underlying over the next
// 21 days and 41 underlying prices, drawn as a heat map (one shaded cell a
// point, white at 0, red for losses, green for gains) with its axes and a
// colour legend. One dialog serves the whole program run, shown modally and
// on top; Transpose on its menu swaps the axes.
#pragma once

#include "accounts/Posbookpl.h"
#include "platform/gui/Form.h"

#include <QWidget>

#include <string>

class QAction;
class QMenu;

class TBookPLSurfaceView : public QWidget {
    Q_OBJECT

  public:
    explicit TBookPLSurfaceView(QWidget* parent = nullptr);
    void SetSurface(TBookPLSurface surface, const std::string& underlying);
    const TBookPLSurface& Surface() const { return surface_; }
    // Days run across and prices up; transposed, prices across and days up.
    void SetTransposed(bool on);
    bool Transposed() const { return transposed_; }
    // The cell painted for point (x, z): day x - 1 ahead, price offset z - 21 steps.
    QRect PointRect(int32_t x, int32_t z) const;
    // The scale's reach either side of 0: the largest magnitude on the surface.
    double Extent() const;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QRect PlotArea() const;
    void PaintAxes(class QPainter& painter, const QRect& plot) const;
    void PaintLegend(class QPainter& painter, const QRect& plot) const;

    TBookPLSurface surface_;
    std::string underlying_;
    bool transposed_ = false;
};

class TfrmBookPLChart : public qm::gui::Form {
    Q_OBJECT

  public:
    explicit TfrmBookPLChart(QWidget* owner = nullptr);
    // Values the surface for the underlying and shows the dialog modally.
    int ShowFor(const char* underlying);
    // Values the surface without running the dialog.
    void Prepare(const char* underlying);
    void mnuTransposeClick();

    TBookPLSurfaceView* chtOption = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QAction* mnuTranspose = nullptr;

  private:
    std::string underlying_;
};
