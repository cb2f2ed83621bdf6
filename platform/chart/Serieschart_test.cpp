// The series chart: the ranges its axes take, the mapping between values and
// pixels, cursors snapping to a series, and a point dragged with the mouse.
#include "platform/chart/Serieschart.h"

#include <QTest>

#include <gtest/gtest.h>

#include <limits>

namespace {

using namespace qm::chart;

// A 200 x 200 chart with no margins: a bottom axis over the whole width and
// a left axis over the top half, with three points on them.
class SeriesChartTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        chart_.resize(200, 200);
        chart_.SetMargins(0, 0, 0, 0);
        bottom_ = chart_.AddAxis({.side = AxisSide::Bottom});
        left_ = chart_.AddAxis({.side = AxisSide::Left, .endPercent = 50});
        points_ =
            chart_.AddSeries({.kind = SeriesKind::Points, .horizontalAxis = bottom_, .verticalAxis = left_});
        chart_.SeriesAt(points_).points = {{.x = 1, .y = 10}, {.x = 2, .y = 30}, {.x = 3, .y = 20}};
    }

    SeriesChart chart_;
    int bottom_ = 0;
    int left_ = 0;
    int points_ = 0;
};

TEST_F(SeriesChartTest, AxesSpanTheirSeriesOrTheirFixedRange)
{
    EXPECT_EQ(chart_.Range(left_), (std::pair<double, double>{10, 30}));
    EXPECT_EQ(chart_.Range(bottom_), (std::pair<double, double>{0.5, 3.5})) << "half a unit each side";
    chart_.AxisAt(left_).automaticMaximum = false;
    chart_.AxisAt(left_).maximum = 50;
    EXPECT_EQ(chart_.Range(left_), (std::pair<double, double>{10, 50}));
    chart_.SeriesAt(points_).visible = false;
    chart_.AxisAt(left_).automaticMaximum = true;
    EXPECT_EQ(chart_.Range(left_), (std::pair<double, double>{0, 0})) << "a hidden series counts for nothing";
}

TEST_F(SeriesChartTest, ValuesAndPixelsMapBothWays)
{
    const QRect plot = chart_.PlotRect();
    EXPECT_DOUBLE_EQ(chart_.PixelOf(left_, 30), plot.top()) << "the top of the upper half";
    EXPECT_NEAR(chart_.PixelOf(left_, 10), plot.top() + plot.height() / 2.0, 1);
    for (double v : {10.0, 17.5, 30.0})
        EXPECT_NEAR(chart_.ValueAt(left_, chart_.PixelOf(left_, v)), v, 1e-9);
    chart_.SeriesAt(points_).points = {{.x = 1, .y = 5}};
    EXPECT_NEAR(chart_.PixelOf(left_, 5), plot.top() + plot.height() / 4.0, 1)
        << "a flat range maps to the middle";
}

TEST_F(SeriesChartTest, CursorsSnapToTheirSeriesAndReportEachMove)
{
    std::vector<double> moves;
    const int cursor =
        chart_.AddCursor({.series = points_, .onChange = [&](double x) { moves.push_back(x); }});
    chart_.MoveCursor(cursor, 2.3);
    chart_.MoveCursor(cursor, 1.8); // the same point
    chart_.MoveCursor(cursor, 2.9);
    EXPECT_EQ(moves, (std::vector<double>{2, 3}));
    EXPECT_EQ(chart_.NearestPoint(points_, 0), 0);
    chart_.SeriesAt(points_).points.clear();
    EXPECT_EQ(chart_.NearestPoint(points_, 0), -1);
}

TEST_F(SeriesChartTest, APointIsDraggedOnlyWhenTheMouseMoves)
{
    chart_.AxisAt(left_).automaticMinimum = chart_.AxisAt(left_).automaticMaximum = false;
    chart_.AxisAt(left_).minimum = 0;
    chart_.AxisAt(left_).maximum = 40;
    chart_.SetDraggableSeries(points_);
    std::vector<int> dragged;
    int releases = 0;
    chart_.OnDragPoint = [&](int index) { dragged.push_back(index); };
    chart_.OnMouseUp = [&] { ++releases; };
    const QPoint second(int(chart_.PixelOf(bottom_, 2)), int(chart_.PixelOf(left_, 30)));
    QTest::mouseClick(&chart_, Qt::LeftButton, {}, second);
    EXPECT_TRUE(dragged.empty());
    EXPECT_EQ(releases, 1);

    const QPoint lower(second.x(), int(chart_.PixelOf(left_, 20)));
    QTest::mousePress(&chart_, Qt::LeftButton, {}, second);
    QTest::mouseMove(&chart_, lower);
    QTest::mouseRelease(&chart_, Qt::LeftButton, {}, lower);
    EXPECT_EQ(dragged, std::vector<int>{1});
    EXPECT_NEAR(chart_.SeriesAt(points_).points[1].y, 20, 0.5);
    EXPECT_EQ(chart_.SeriesAt(points_).points[0].y, 10);
}

// Candles drawn to an image: a rising candle's body in the up colour between
// its open and close, its wick from high to low, and a falling one in the
// down colour; bar style draws no body.
TEST_F(SeriesChartTest, CandlesDrawTheirBodiesAndWicksWhereTheirValuesAre)
{
    chart_.SeriesAt(points_).visible = false;
    const int candles = chart_.AddSeries({.kind = SeriesKind::Candles,
                                          .horizontalAxis = bottom_,
                                          .verticalAxis = left_,
                                          .colour = Qt::black,
                                          .barWidthPercent = 60,
                                          .upColour = Qt::green,
                                          .downColour = Qt::red});
    chart_.SeriesAt(candles).points = {{.x = 1, .y = 30, .open = 20, .high = 40, .low = 10},
                                       {.x = 2, .y = 15, .open = 35, .high = 40, .low = 10}};
    EXPECT_EQ(chart_.Range(left_), (std::pair<double, double>{10, 40})) << "high and low count";
    QImage image(200, 200, QImage::Format_RGB32);
    chart_.render(&image);
    const auto at = [&](double x, double y) {
        return image.pixelColor(int(chart_.PixelOf(bottom_, x)) + 3, int(chart_.PixelOf(left_, y)));
    };
    EXPECT_EQ(at(1, 25), QColor(Qt::green));
    EXPECT_EQ(at(2, 25), QColor(Qt::red));
    EXPECT_NE(at(1, 35), QColor(Qt::green)) << "above the body only the wick";
    chart_.SeriesAt(candles).candleBars = true;
    chart_.render(&image);
    EXPECT_NE(at(1, 25), QColor(Qt::green));
}

// A line takes each point's own colour for the segment that ends there, and
// a point without a value breaks it.
TEST_F(SeriesChartTest, LineSegmentsTakeTheColourOfTheirEndPoint)
{
    chart_.SeriesAt(points_).visible = false;
    const int line = chart_.AddSeries({.kind = SeriesKind::Line,
                                       .horizontalAxis = bottom_,
                                       .verticalAxis = left_,
                                       .colour = Qt::blue,
                                       .lineWidth = 3});
    const double none = std::numeric_limits<double>::quiet_NaN();
    chart_.SeriesAt(line).points = {{.x = 1, .y = 20},
                                    {.x = 2, .y = 20},
                                    {.x = 3, .y = 20, .colour = Qt::red},
                                    {.x = 4, .y = none},
                                    {.x = 5, .y = 20}};
    QImage image(200, 200, QImage::Format_RGB32);
    chart_.render(&image);
    const int y = int(chart_.PixelOf(left_, 20));
    const auto at = [&](double x) { return image.pixelColor(int(chart_.PixelOf(bottom_, x)), y); };
    EXPECT_EQ(at(1.5), QColor(Qt::blue));
    EXPECT_EQ(at(2.5), QColor(Qt::red));
    EXPECT_EQ(at(4.5), QColor(Qt::white)) << "no segment to or from a point without a value";
}

TEST_F(SeriesChartTest, ADragZoomsOnXAndADragBackUndoesIt)
{
    chart_.SetZoomEnabled(true);
    int zooms = 0, undos = 0;
    chart_.OnZoom = [&] { ++zooms; };
    chart_.OnUndoZoom = [&] { ++undos; };
    const auto pixelX = [&](double x) { return int(chart_.PixelOf(bottom_, x)); };
    const QPoint from(pixelX(1.5), 10);
    const QPoint to(pixelX(3.4), 90);
    QTest::mousePress(&chart_, Qt::LeftButton, {}, from);
    QTest::mouseMove(&chart_, to);
    QTest::mouseRelease(&chart_, Qt::LeftButton, {}, to);
    ASSERT_EQ(zooms, 1);
    EXPECT_NEAR(chart_.Range(bottom_).first, 1.5, 0.05);
    EXPECT_EQ(chart_.Range(left_), (std::pair<double, double>{20, 30})) << "only the points in view";
    QTest::mousePress(&chart_, Qt::LeftButton, {}, to);
    QTest::mouseRelease(&chart_, Qt::LeftButton, {}, from);
    EXPECT_EQ(undos, 1);
    EXPECT_FALSE(chart_.Zoomed());
    EXPECT_EQ(chart_.Range(left_), (std::pair<double, double>{10, 30}));
}

TEST_F(SeriesChartTest, TheLegendListsTheVisibleSeriesWithTitles)
{
    chart_.SetLegendVisible(true);
    EXPECT_TRUE(chart_.LegendRect().isEmpty()) << "no titles";
    chart_.SeriesAt(points_).title = "Close";
    const QRect one = chart_.LegendRect();
    EXPECT_FALSE(one.isEmpty());
    EXPECT_TRUE(chart_.PlotRect().contains(one));
    chart_.AddSeries({.title = "Volume", .horizontalAxis = bottom_, .verticalAxis = left_});
    EXPECT_GT(chart_.LegendRect().height(), one.height());
    chart_.SetLegendVisible(false);
    EXPECT_TRUE(chart_.LegendRect().isEmpty());
}

} // namespace
