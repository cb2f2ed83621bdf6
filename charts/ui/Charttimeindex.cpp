/*
 * Puts a picture label over a scroll bar, and makes a drag handle that sets the width of the two.
 * The handle is a child of the strip's parent, not of the strip, so hiding the strip alone would
 * leave it standing; ShowStrip switches both together. Each mouse move on the handle writes the
 * strip's fixed width directly.
 */
#include "charts/ui/Charttimeindex.h"

#include <QtGui/QMouseEvent>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

namespace {

// A dragged splitter widens the strip right of it by what it moved left;
// hidden with the strip, it resizes nothing then.
class TTimeIndexSplitter : public QWidget {
  public:
    TTimeIndexSplitter(QWidget* parent, QWidget& strip) : QWidget(parent), strip_(strip)
    {
        setObjectName(QStringLiteral("Splitter1"));
        setFixedWidth(4);
        setCursor(Qt::SplitHCursor);
    }

  protected:
    void mousePressEvent(QMouseEvent* event) override { grabX_ = event->globalPosition().toPoint().x(); }
    void mouseMoveEvent(QMouseEvent* event) override
    {
        if (!(event->buttons() & Qt::LeftButton) || !strip_.isVisible())
            return;
        // Global coordinates, because the handle itself may shift as the width changes. A strip
        // 100 wide, grabbed at 500 and dragged to 480, becomes 100 + 500 - 480 = 120 wide; the
        // width stops at 0.
        const int x = event->globalPosition().toPoint().x();
        strip_.setFixedWidth(std::max(0, strip_.width() + grabX_ - x));
        grabX_ = x;
    }

  private:
    QWidget& strip_;
    int grabX_ = 0;
};

} // namespace

TChartTimeIndexStrip::TChartTimeIndexStrip(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("pnlTimeIndex"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    imgTimeIndex = new QLabel(this);
    imgTimeIndex->setObjectName(QStringLiteral("imgTimeIndex"));
    sbrTimeIndexChart = new QScrollBar(Qt::Horizontal, this);
    sbrTimeIndexChart->setObjectName(QStringLiteral("sbrTimeIndexChart"));
    layout->addWidget(imgTimeIndex, 1);
    layout->addWidget(sbrTimeIndexChart);
    splitter_ = new TTimeIndexSplitter(parent, *this);
    hide();
    splitter_->hide();
}

void TChartTimeIndexStrip::ShowStrip(bool shown, int width)
{
    // Each showing starts from the given width; one dragged earlier is not kept.
    if (shown)
        setFixedWidth(width);
    setVisible(shown);
    splitter_->setVisible(shown);
}
