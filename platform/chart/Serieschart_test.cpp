// The series chart: the ranges its axes take, the mapping between values and
// pixels, cursors snapping to a series, and a point dragged with the mouse.
#include "platform/chart/Serieschart.h"

#include <QTest>

#include <gtest/gtest.h>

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

} // namespace
