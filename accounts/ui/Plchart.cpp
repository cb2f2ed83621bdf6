/*
 * Values the book of one underlying and draws the result as a heat map with axes and a legend. The
 * dialog computes the surface for the current time and hands it to the view, which stores it and
 * repaints from the stored copy. PointRect turns day and price indexes into pixels for the cells
 * and the ticks alike, so swapping the axes takes only a flag and a repaint. Cells and legend
 * share the reach given by Extent, which keeps their colours comparable.
 */
#include "accounts/ui/Plchart.h"

#include "core/Clock.h"
#include "core/Langtext.h"
#include "core/Textids.h"
#include "links/Pricedata.h"
#include "links/Pricetick.h"
#include "platform/gui/Convert.h"

#include <QAction>
#include <QMenu>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

constexpr int kPlChartLeft = 70;
constexpr int kPlChartBottom = 44;
constexpr int kPlChartTop = 26;
constexpr int kPlChartRight = 110;
constexpr int kPlChartLegendWidth = 16;
// Price indexes count from 1, so 41 prices have their middle at (41 + 1) / 2 = 21, with twenty
// steps on either side.
constexpr int kPlChartCentre = (kBookChartPrices + 1) / 2;

QString PlChartDayLabel(int32_t x)
{
    return QString::number(x - 1);
}

QString PlChartPriceLabel(int32_t z, const std::string& underlying)
{
    char text[32];
    // The plus sign in the format turns zero into "+0", which is shown as a bare "0". The test
    // wants the text to end right after that digit, so "+0.5" keeps its sign.
    std::snprintf(text, sizeof text, "%+g",
                  IntToPriceForProduct((z - kPlChartCentre) * kBookChartPriceStep, underlying.c_str()));
    return QString::fromUtf8(text[1] == '0' && text[2] == '\0' ? "0" : text);
}

QString PlChartMoney(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.0f", value);
    return QString::fromUtf8(text);
}

} // namespace

TBookPLSurfaceView::TBookPLSurfaceView(QWidget* parent) : QWidget(parent)
{
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::white);
    setPalette(palette);
    // Leaves two pixels for each price in both directions, since transposing can put the prices on
    // either axis. With 41 prices that is 70 + 110 + 82 = 262 wide and 26 + 44 + 82 = 152 high.
    setMinimumSize(kPlChartLeft + kPlChartRight + 2 * kBookChartPrices,
                   kPlChartTop + kPlChartBottom + 2 * kBookChartPrices);
}

void TBookPLSurfaceView::SetSurface(TBookPLSurface surface, const std::string& underlying)
{
    surface_ = std::move(surface);
    underlying_ = underlying;
    update();
}

void TBookPLSurfaceView::SetTransposed(bool on)
{
    transposed_ = on;
    update();
}

double TBookPLSurfaceView::Extent() const
{
    // One reach serves both signs: a low of -300 and a high of 120 give 300, so the scale runs
    // from -300 to 300 with 0 in the middle.
    return std::max(std::fabs(surface_.low), std::fabs(surface_.high));
}

QRect TBookPLSurfaceView::PlotArea() const
{
    // A QRect made from two corners includes both, hence the -1. A view 640 wide gets a plot from
    // 70 to 529, which is 460 pixels.
    return QRect(QPoint(kPlChartLeft, kPlChartTop),
                 QPoint(width() - kPlChartRight - 1, height() - kPlChartBottom - 1));
}

QRect TBookPLSurfaceView::PointRect(int32_t x, int32_t z) const
{
    const QRect plot = PlotArea();
    const int across = transposed_ ? kBookChartPrices : kBookChartDays;
    const int up = transposed_ ? kBookChartDays : kBookChartPrices;
    const int col = (transposed_ ? z : x) - 1;
    const int row = (transposed_ ? x : z) - 1; // counted from the bottom
    // Edges computed from the index alone so that neighbours tile without gaps.
    const int left = plot.left() + col * plot.width() / across;
    // Multiplying before dividing makes each right edge the next column's left edge and spreads
    // the leftover pixels. In a plot 460 wide with 21 days, column 0 ends at offset 21 and column
    // 1 at 43, so they are 21 and 22 pixels wide.
    const int right = plot.left() + (col + 1) * plot.width() / across;
    // Screen y grows downwards, so rows are subtracted from the line just below the plot; row 0
    // then lies at the bottom.
    const int bottom = plot.bottom() + 1 - row * plot.height() / up;
    const int top = plot.bottom() + 1 - (row + 1) * plot.height() / up;
    return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}

void TBookPLSurfaceView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRect plot = PlotArea();
    // A view smaller than its margins has no plot area, and nothing at all is painted.
    if (plot.width() <= 0 || plot.height() <= 0)
        return;
    // Before a surface has been set the value list doesn't have this size. The check keeps At from
    // being asked for missing points, while the frame, axes and legend are still drawn.
    if (surface_.values.size() == size_t(kBookChartDays * kBookChartPrices)) {
        const double extent = Extent();
        for (int32_t x = 1; x <= kBookChartDays; ++x)
            for (int32_t z = 1; z <= kBookChartPrices; ++z)
                painter.fillRect(PointRect(x, z),
                                 qm::gui::ToQColor(TColor(BookHeatColor(surface_.At(x, z), extent))));
    }
    painter.setPen(Qt::black);
    // A one-pixel pen draws the right and bottom edges just beyond the rectangle, so moving only
    // the top left corner out puts the whole frame around the cells without covering them.
    painter.drawRect(plot.adjusted(-1, -1, 0, 0));
    painter.drawText(QRect(plot.left(), 0, plot.width(), kPlChartTop), Qt::AlignCenter,
                     QString::fromUtf8(underlying_.c_str()));
    PaintAxes(painter, plot);
    PaintLegend(painter, plot);
}

void TBookPLSurfaceView::PaintAxes(QPainter& painter, const QRect& plot) const
{
    const QFontMetrics metrics = painter.fontMetrics();
    const int lineHeight = metrics.height();
    // A tick and its label under the plot (across) or left of it.
    const auto tick = [&](bool across, const QRect& cell, const QString& label) {
        if (across) {
            const int centre = cell.center().x();
            painter.drawLine(centre, plot.bottom() + 1, centre, plot.bottom() + 4);
            painter.drawText(QRect(centre - 40, plot.bottom() + 5, 80, lineHeight), Qt::AlignHCenter, label);
        } else {
            const int centre = cell.center().y();
            painter.drawLine(plot.left() - 5, centre, plot.left() - 2, centre);
            painter.drawText(QRect(0, centre - lineHeight / 2, plot.left() - 7, lineHeight),
                             Qt::AlignRight | Qt::AlignVCenter, label);
        }
    };
    // Every fifth day and every tenth price step, 0 included.
    for (int32_t x = 1; x <= kBookChartDays; x += 5)
        tick(!transposed_, PointRect(x, 1), PlChartDayLabel(x));
    // With 41 prices the ticks fall on 1, 11, 21, 31 and 41, which are offsets of -20, -10, 0, 10
    // and 20 steps. The middle index is hit only because it lies a multiple of ten after the
    // first.
    for (int32_t z = 1; z <= kBookChartPrices; z += 10)
        tick(transposed_, PointRect(1, z), PlChartPriceLabel(z, underlying_));

    const QString days = QString::fromUtf8(GetLangText(txt::DaysAhead));
    const QString prices = QString::fromUtf8(GetLangText(txt::UnderlyingPriceChange));
    painter.drawText(QRect(plot.left(), plot.bottom() + 5 + lineHeight, plot.width(), lineHeight),
                     Qt::AlignHCenter, transposed_ ? prices : days);
    // The origin moves to the left margin at half the plot's height and turns, so the title reads
    // upwards and its rectangle takes the plot's height as its width. Without the restore, the
    // legend painted next would be rotated too.
    painter.save();
    painter.translate(lineHeight / 2 + 2, plot.center().y());
    painter.rotate(-90);
    painter.drawText(QRect(-plot.height() / 2, -lineHeight / 2, plot.height(), lineHeight), Qt::AlignCenter,
                     transposed_ ? days : prices);
    painter.restore();
}

void TBookPLSurfaceView::PaintLegend(QPainter& painter, const QRect& plot) const
{
    const double extent = Extent();
    const QRect bar(plot.right() + 16, plot.top(), kPlChartLegendWidth, plot.height());
    // Each pixel line takes the value at its own middle. For a bar of 100 lines and an extent of
    // 300, the first line stands for 297 and the last for -297.
    for (int y = 0; y < bar.height(); ++y) {
        // Top is +extent, bottom -extent.
        const double value = extent * (1.0 - 2.0 * (y + 0.5) / bar.height());
        painter.setPen(qm::gui::ToQColor(TColor(BookHeatColor(value, extent))));
        painter.drawLine(bar.left(), bar.top() + y, bar.right(), bar.top() + y);
    }
    painter.setPen(Qt::black);
    painter.drawRect(bar.adjusted(-1, -1, 0, 0));
    const int lineHeight = painter.fontMetrics().height();
    const int textLeft = bar.right() + 4;
    const int textWidth = width() - textLeft;
    painter.drawText(QRect(bar.left() - 8, 0, textWidth + 24, kPlChartTop), Qt::AlignCenter,
                     QString::fromUtf8(GetLangText(txt::PlChartPL)));
    for (auto [y, value] :
         {std::pair{bar.top(), extent}, std::pair{bar.center().y(), 0.0}, std::pair{bar.bottom(), -extent}})
        painter.drawText(QRect(textLeft, y - lineHeight / 2, textWidth, lineHeight),
                         Qt::AlignLeft | Qt::AlignVCenter, PlChartMoney(value));
}

TfrmBookPLChart::TfrmBookPLChart(QWidget* owner)
    : Form({.style = qm::gui::FormStyle::Dialog}, owner), chtOption(new TBookPLSurfaceView(this))
{
    setWindowFlag(Qt::WindowStaysOnTopHint);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(chtOption);
    PopupMenu1 = new QMenu(this);
    mnuTranspose = PopupMenu1->addAction("Transpose");
    connect(mnuTranspose, &QAction::triggered, this, [this] { mnuTransposeClick(); });
    chtOption->setContextMenuPolicy(Qt::CustomContextMenu);
    // The request reports a position within the view, while the menu opens at screen coordinates,
    // hence the mapping.
    connect(chtOption, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { PopupMenu1->popup(chtOption->mapToGlobal(at)); });
    SetCaption("Book Profit/Loss Chart");
    resize(640, 520);
}

void TfrmBookPLChart::Prepare(const char* underlying)
{
    // The code is read up to kCodeSize at most, so it may fill its field without a terminator. The
    // stored string is terminated and can be passed on through c_str.
    underlying_ = std::string(underlying, strnlen(underlying, kCodeSize));
    // The surface is a snapshot for this moment: nothing recomputes it while the dialog is open,
    // and the next Prepare values it again.
    chtOption->SetSurface(BookChartSurface(underlying_.c_str(), static_cast<time_t>(qm::NowSeconds())),
                          underlying_);
}

int TfrmBookPLChart::ShowFor(const char* underlying)
{
    Prepare(underlying);
    return ShowModal();
}

void TfrmBookPLChart::mnuTransposeClick()
{
    // SetSurface leaves the flag alone, so the chosen orientation also holds for the next
    // underlying shown in this view.
    chtOption->SetTransposed(!chtOption->Transposed());
}
