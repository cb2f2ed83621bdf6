// The series chart: the ranges its axes take, the labels on them, the mapping
// between values and pixels, cursors snapping to a series, and a point dragged
// with the mouse.
#include "platform/chart/Serieschart.h"

#include <QPainter>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

namespace {

using namespace qm::chart;

// A 200 x 200 chart with no margins: a bottom axis over the whole width and
// a left axis over the top half, with three points on them.
class SeriesChartTest : public ::testing::Test {
  protected:
    // The axes come first because the series refers to them by the indices AddAxis returns. Both
    // axes keep automatic ranges here, so tests that need fixed pixels have to set a minimum and
    // maximum themselves.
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

    // Black wicks, green rises and red falls, bodies 60 % of a unit wide.
    int AddCandles()
    {
        // Returns the index of a series that has no points yet; the caller fills them in. The wick
        // colour differs from both body colours, so a sampled pixel tells which part was painted
        // there.
        return chart_.AddSeries({.kind = SeriesKind::Candles,
                                 .horizontalAxis = bottom_,
                                 .verticalAxis = left_,
                                 .colour = Qt::black,
                                 .barWidthPercent = 60,
                                 .upColour = Qt::green,
                                 .downColour = Qt::red});
    }

    // GoogleTest builds a new fixture for each test, so a test may hide series, clear points or
    // fix ranges without putting anything back.
    SeriesChart chart_;
    int bottom_ = 0;
    int left_ = 0;
    int points_ = 0;
};

TEST_F(SeriesChartTest, AxesSpanTheirSeriesOrTheirFixedRange)
{
    // The left axis takes the lowest and highest y, 10 and 30. The bottom axis takes x from 1 to 3
    // and widens it by 0.5 at both ends.
    EXPECT_EQ(chart_.Range(left_), (std::pair<double, double>{10, 30}));
    EXPECT_EQ(chart_.Range(bottom_), (std::pair<double, double>{0.5, 3.5})) << "half a unit each side";
    // The two ends are automatic independently of each other: with only the maximum fixed at 50,
    // the minimum still comes from the points and stays 10.
    chart_.AxisAt(left_).automaticMaximum = false;
    chart_.AxisAt(left_).maximum = 50;
    EXPECT_EQ(chart_.Range(left_), (std::pair<double, double>{10, 50}));
    chart_.SeriesAt(points_).visible = false;
    // The maximum has to be automatic again, or the fixed 50 would still show in the range; with
    // no visible series left, both ends fall back to 0.
    chart_.AxisAt(left_).automaticMaximum = true;
    EXPECT_EQ(chart_.Range(left_), (std::pair<double, double>{0, 0})) << "a hidden series counts for nothing";
}

TEST_F(SeriesChartTest, ValueLabelsStandOnWholeStepsOfTheRange)
{
    struct Case {
        const char* name;
        double lo, hi;
        std::vector<std::string> labels;
    };
    // Labels are the multiples of a round step that lie within the range. For 3509.2 to 3520.4 the
    // step is 2, so the first label is 3510 and the last 3520. The texts are compared as strings,
    // so a zero reached from -0.05 must read "0.0" and not "-0.0", and tenths keep one decimal.
    const Case cases[] = {
        {"prices half a unit out", 14999.5, 19000.5, {"15000", "16000", "17000", "18000", "19000"}},
        {"totals across zero", -1234567.8, 2345678.9, {"-1000000", "0", "1000000", "2000000"}},
        {"ends between the steps", 3509.2, 3520.4, {"3510", "3512", "3514", "3516", "3518", "3520"}},
        {"a step of five", 0, 20, {"0", "5", "10", "15", "20"}},
        {"a step of twenty", 1, 100, {"20", "40", "60", "80", "100"}},
        {"tenths", 0.1, 0.9, {"0.2", "0.4", "0.6", "0.8"}},
        {"a low end just under zero", -0.05, 0.35, {"0.0", "0.1", "0.2", "0.3"}},
        {"an empty range", 5, 5, {}},
    };
    for (const Case& c : cases) {
        Axis& axis = chart_.AxisAt(left_);
        // With both ends fixed the fixture's points have no say in the range, and each case sees
        // exactly its own lo and hi.
        axis.automaticMinimum = axis.automaticMaximum = false;
        axis.minimum = c.lo;
        axis.maximum = c.hi;
        std::vector<std::string> texts;
        for (const auto& [value, text] : chart_.ValueLabels(left_)) {
            texts.push_back(text);
            // The comparison allows a few units in the last place, because a multiple of a step
            // such as 0.2 need not equal the double parsed from its text. For the empty range the
            // loop body never runs and only the list comparison below counts.
            EXPECT_DOUBLE_EQ(value, std::stod(text)) << c.name << ": the label stands at its value";
        }
        EXPECT_EQ(texts, c.labels) << c.name;
    }
}

TEST(SeriesChartLabels, NoneRunsIntoTheTitleOfItsAxis)
{
    // The pay-out chart's right axis: a title at its top beside the highest label.
    SeriesChart chart;
    chart.resize(520, 300);
    chart.SetMargins(40, 10, 90, 30);
    // From -200000 to 400000 the steps of 200000 give four candidates. The highest, 400000, stands
    // at the very top of the axis, where the title is.
    const int right = chart.AddAxis({.side = AxisSide::Right,
                                     .automaticMinimum = false,
                                     .automaticMaximum = false,
                                     .minimum = -200000,
                                     .maximum = 400000,
                                     .title = "Pay Out"});
    std::vector<std::string> texts;
    for (const auto& [value, text] : chart.ValueLabels(right)) {
        texts.push_back(text);
        EXPECT_FALSE(chart.LabelRect(right, value, text).intersects(chart.TitleRect(right))) << text;
    }
    EXPECT_EQ(texts, (std::vector<std::string>{"-200000", "0", "200000"})) << "the top label gives way";
    // Clearing the title alone brings the fourth label back, which shows that the title and not a
    // lack of height had kept it out.
    chart.AxisAt(right).title.clear();
    EXPECT_EQ(chart.ValueLabels(right).size(), 4u) << "without a title it shows";
}

// The daily chart's layout: room for the axes at the right and the dates
// under the plot.
void SetDailyMargins(SeriesChart& chart)
{
    chart.SetMargins(8, 8, 90, 24);
}

// A horizontal axis's labels show whole inside the widget, the ones at its
// ends shifted in rather than cut, and never run into each other, whatever
// the width and the labels' spacing; the label at the first bar stays.
TEST(SeriesChartLabels, AcrossThePlotTheyShowWholeAndApart)
{
    struct Case {
        const char* name;
        int width;
        double lo, hi;
        // Custom labels "12/<value>" at these values; none: the steps.
        std::vector<double> at;
        std::vector<std::string> shown;
    };
    // At a width of 200 the side margins of 8 and 90 leave about 102 pixels, so 100 units get
    // roughly one pixel each. The label at 2 then collides with the one at 0, and 99 with 98; in
    // both pairs the earlier label stays.
    const Case cases[] = {
        {"dates at both ends", 640, -0.5, 999.5, {0, 500, 999}, {"12/0", "12/500", "12/999"}},
        {"a narrow window", 200, -0.5, 999.5, {0, 999}, {"12/0", "12/999"}},
        {"labels too close to show all", 200, -0.5, 99.5, {0, 2, 50, 98, 99}, {"12/0", "12/50", "12/98"}},
        {"whole steps", 150, 0.5, 3.5, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SeriesChart chart;
        chart.resize(c.width, 300);
        SetDailyMargins(chart);
        // A case without values leaves customLabels off, so the axis makes its own step labels
        // instead of showing an empty custom list.
        const int bottom = chart.AddAxis({.side = AxisSide::Bottom,
                                          .automaticMinimum = false,
                                          .automaticMaximum = false,
                                          .minimum = c.lo,
                                          .maximum = c.hi,
                                          .customLabels = !c.at.empty()});
        for (double value : c.at) {
            char text[32];
            std::snprintf(text, sizeof text, "12/%.0f", value);
            chart.AxisAt(bottom).labels.emplace_back(value, text);
        }
        std::vector<std::string> shown;
        std::vector<QRectF> rects;
        for (const auto& [value, text] : chart.ValueLabels(bottom)) {
            shown.push_back(text);
            // The rectangle is asked for with the same value and text that ValueLabels returned,
            // so any shift inwards at the ends of the axis is included in what is checked.
            const QRectF rect = chart.LabelRect(bottom, value, text);
            EXPECT_TRUE(rect.left() >= 0 && rect.right() <= c.width)
                << "'" << text << "' at " << rect.left() << "-" << rect.right() << " in " << c.width;
            // Comparing with every rectangle kept so far, not just the last, covers all pairs,
            // whatever order the labels come in.
            for (const QRectF& other : rects)
                EXPECT_FALSE(other.intersects(rect)) << "'" << text << "' runs into the label before";
            rects.push_back(rect);
        }
        // The step case names no labels, so it asks only for two or more; without that, an axis
        // showing nothing would pass the overlap checks.
        if (c.at.empty())
            EXPECT_GE(shown.size(), 2u) << "some steps stand";
        else
            EXPECT_EQ(shown, c.shown);
    }
}

// The last price's box on the price pane's right covers no other axis's label
// nor title: a covered label is left out, a covered title moves below the
// box, and the labels it does not cover stand.
TEST(SeriesChartLabels, NoneStandsUnderAnotherAxissLabelBox)
{
    struct Case {
        const char* name;
        double last; // on the price axis, 100 to 200
        std::vector<std::string> priceShown;
    };
    // The price axis ends at 70 % of the height, where the volume axis starts, so a box at 100
    // reaches over both panes. A box at 160 hides just that label, while one at 130 lies midway
    // between 120 and 140 and hides none.
    const Case cases[] = {
        {"at the price pane's foot, over the volume's top", 100, {"120", "140", "160", "180", "200"}},
        {"on a price label", 160, {"100", "120", "140", "180", "200"}},
        {"between the price labels", 130, {"100", "120", "140", "160", "180", "200"}},
        {"at the top", 200, {"100", "120", "140", "160", "180"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SeriesChart chart;
        chart.resize(640, 400);
        SetDailyMargins(chart);
        const Axis fixedPrices{.side = AxisSide::Right,
                               .endPercent = 70,
                               .automaticMinimum = false,
                               .automaticMaximum = false,
                               .minimum = 100,
                               .maximum = 200};
        const int price = chart.AddAxis(fixedPrices);
        // Copying the price axis gives the box the same pane and range, so a value has the same
        // height on both axes.
        Axis boxed = fixedPrices;
        boxed.customLabels = true;
        boxed.labelBoxes = true;
        // The box stands at c.last; its text is only what is written in it. For 160 the text is
        // "160.5(456)", longer than a plain label.
        boxed.labels = {{c.last, std::to_string(static_cast<int>(c.last)) + ".5(456)"}};
        const int last = chart.AddAxis(boxed);
        const int volume = chart.AddAxis({.side = AxisSide::Right,
                                          .startPercent = 70,
                                          .automaticMinimum = false,
                                          .automaticMaximum = false,
                                          .minimum = 0,
                                          .maximum = 8540,
                                          .title = "Volume"});
        const QRectF box = chart.LabelBoxRect(last, c.last, boxed.labels[0].second);
        // An empty rectangle intersects nothing, so the overlap checks below would all pass
        // without testing anything. The case stops here instead.
        ASSERT_FALSE(box.isEmpty());
        std::vector<std::string> priceShown;
        for (const auto& [value, text] : chart.ValueLabels(price)) {
            priceShown.push_back(text);
            EXPECT_FALSE(box.intersects(chart.LabelRect(price, value, text))) << text;
        }
        EXPECT_EQ(priceShown, c.priceShown);
        const auto volumeLabels = chart.ValueLabels(volume);
        EXPECT_GE(volumeLabels.size(), 3u) << "the volume's lower labels stand";
        for (const auto& [value, text] : volumeLabels) {
            // The volume's labels have to keep clear of two things at once: the box, and the
            // title, which may itself have moved down to make room for the box.
            EXPECT_FALSE(box.intersects(chart.LabelRect(volume, value, text))) << text;
            EXPECT_FALSE(chart.TitleRect(volume).intersects(chart.LabelRect(volume, value, text))) << text;
        }
        EXPECT_FALSE(box.intersects(chart.TitleRect(volume)));
        EXPECT_LE(chart.TitleRect(volume).bottom(), chart.AxisRect(volume).bottom())
            << "the title stays on its pane";
        // Hiding the axis that carries the box brings back all six steps from 100 to 200,
        // including the one this case had lost.
        chart.AxisAt(last).visible = false;
        EXPECT_EQ(chart.ValueLabels(price).size(), 6u) << "a hidden box covers nothing";
    }
}

TEST_F(SeriesChartTest, ValuesAndPixelsMapBothWays)
{
    const QRect plot = chart_.PlotRect();
    // The left axis covers the upper half only, so its maximum of 30 lies at the plot's top and
    // its minimum of 10 at half the plot's height, not at the bottom.
    EXPECT_DOUBLE_EQ(chart_.PixelOf(left_, 30), plot.top()) << "the top of the upper half";
    EXPECT_NEAR(chart_.PixelOf(left_, 10), plot.top() + plot.height() / 2.0, 1);
    // The tolerance of 1e-9 holds only if PixelOf returns fractions of a pixel; rounding to whole
    // pixels would lose far more on the way back. 17.5 checks a value between the ends.
    for (double v : {10.0, 17.5, 30.0})
        EXPECT_NEAR(chart_.ValueAt(left_, chart_.PixelOf(left_, v)), v, 1e-9);
    // One point makes the range 5 to 5, which leaves no span to divide by. The value is placed in
    // the middle of the axis instead, a quarter of the way down the plot.
    chart_.SeriesAt(points_).points = {{.x = 1, .y = 5}};
    EXPECT_NEAR(chart_.PixelOf(left_, 5), plot.top() + plot.height() / 4.0, 1)
        << "a flat range maps to the middle";
}

TEST_F(SeriesChartTest, CursorsSnapToTheirSeriesAndReportEachMove)
{
    std::vector<double> moves;
    const int cursor =
        chart_.AddCursor({.series = points_, .onChange = [&](double x) { moves.push_back(x); }});
    // 2.3 snaps to the point at x = 2, and so does 1.8, which therefore reports nothing; 2.9 snaps
    // to 3. The callback gets the snapped x and not the requested one, hence 2 and 3.
    chart_.MoveCursor(cursor, 2.3);
    chart_.MoveCursor(cursor, 1.8); // the same point
    chart_.MoveCursor(cursor, 2.9);
    EXPECT_EQ(moves, (std::vector<double>{2, 3}));
    // A position left of the first point still finds that point, index 0. Only a series with no
    // points gives -1, so callers must test for it before indexing.
    EXPECT_EQ(chart_.NearestPoint(points_, 0), 0);
    chart_.SeriesAt(points_).points.clear();
    EXPECT_EQ(chart_.NearestPoint(points_, 0), -1);
}

TEST_F(SeriesChartTest, APointIsDraggedOnlyWhenTheMouseMoves)
{
    // A fixed range keeps the scale still while the point moves. With automatic ends, lowering the
    // highest point would change the range, and the pixels worked out before the drag would stand
    // for other values.
    chart_.AxisAt(left_).automaticMinimum = chart_.AxisAt(left_).automaticMaximum = false;
    chart_.AxisAt(left_).minimum = 0;
    chart_.AxisAt(left_).maximum = 40;
    chart_.SetDraggableSeries(points_);
    std::vector<int> dragged;
    int releases = 0;
    chart_.OnDragPoint = [&](int index) { dragged.push_back(index); };
    chart_.OnMouseUp = [&] { ++releases; };
    const QPoint second(int(chart_.PixelOf(bottom_, 2)), int(chart_.PixelOf(left_, 30)));
    // A press and release on the same spot drags nothing, yet OnMouseUp still fires.
    QTest::mouseClick(&chart_, Qt::LeftButton, {}, second);
    EXPECT_TRUE(dragged.empty());
    EXPECT_EQ(releases, 1);

    // The same x with a lower y moves the point straight down from 30 to 20.
    const QPoint lower(second.x(), int(chart_.PixelOf(left_, 20)));
    QTest::mousePress(&chart_, Qt::LeftButton, {}, second);
    QTest::mouseMove(&chart_, lower);
    QTest::mouseRelease(&chart_, Qt::LeftButton, {}, lower);
    EXPECT_EQ(dragged, std::vector<int>{1});
    // Forty units over about 100 pixels make 0.4 a pixel, so cutting the mouse position to whole
    // pixels stays within 0.5.
    EXPECT_NEAR(chart_.SeriesAt(points_).points[1].y, 20, 0.5);
    EXPECT_EQ(chart_.SeriesAt(points_).points[0].y, 10);
}

// Candles drawn to an image: a rising candle's body in the up colour between
// its open and close, its wick from high to low, and a falling one in the
// down colour; bar style draws no body.
TEST_F(SeriesChartTest, CandlesDrawTheirBodiesAndWicksWhereTheirValuesAre)
{
    // Hidden, the fixture's points neither paint over the candles nor widen the bottom axis to x =
    // 3.
    chart_.SeriesAt(points_).visible = false;
    const int candles = AddCandles();
    // A candle's y is its close: the first rises from 20 to 30, the second falls from 35 to 15.
    // Judged by y alone the range would be 15 to 30; the highs and lows make it 10 to 40.
    chart_.SeriesAt(candles).points = {{.x = 1, .y = 30, .open = 20, .high = 40, .low = 10},
                                       {.x = 2, .y = 15, .open = 35, .high = 40, .low = 10}};
    EXPECT_EQ(chart_.Range(left_), (std::pair<double, double>{10, 40})) << "high and low count";
    QImage image(200, 200, QImage::Format_RGB32);
    chart_.render(&image);
    const auto at = [&](double x, double y) {
        // Three pixels right of the centre misses the wick but is still inside the body, which is
        // about 60 pixels wide here.
        return image.pixelColor(int(chart_.PixelOf(bottom_, x)) + 3, int(chart_.PixelOf(left_, y)));
    };
    EXPECT_EQ(at(1, 25), QColor(Qt::green));
    EXPECT_EQ(at(2, 25), QColor(Qt::red));
    EXPECT_NE(at(1, 35), QColor(Qt::green)) << "above the body only the wick";
    chart_.SeriesAt(candles).candleBars = true;
    chart_.render(&image);
    EXPECT_NE(at(1, 25), QColor(Qt::green));
}

// Bars, candle bodies and wicks are painted on whole pixels, and adjoining
// bars or wicks in one column as one; they must cover the very pixels the
// painter gives their fractional rectangles and lines, whether a candle is
// wider than a pixel or many share one, a bar points up or down, or a candle
// has no range at all. A body with no height is its outline's full width.
TEST_F(SeriesChartTest, BarsAndCandlesCoverThePixelsOfTheirFractionalShapes)
{
    chart_.SeriesAt(points_).visible = false;
    // Bars get the lower half to themselves, so they and the candles never cover each other and
    // each can be compared with its own shapes.
    const int lower = chart_.AddAxis({.side = AxisSide::Left, .startPercent = 50});
    const int candles = AddCandles();
    const int bars = chart_.AddSeries(
        {.kind = SeriesKind::Bars, .horizontalAxis = bottom_, .verticalAxis = lower, .colour = Qt::blue});
    // Across about 200 pixels a unit is some 67 pixels wide for 3 candles, just under 3 for 70,
    // and a fifth of a pixel for 1000, where about five candles share a column.
    for (const int count : {3, 70, 1000}) {
        SCOPED_TRACE(count);
        std::vector<Point>& sticks = chart_.SeriesAt(candles).points;
        std::vector<Point>& volumes = chart_.SeriesAt(bars).points;
        sticks.clear();
        volumes.clear();
        for (int i = 0; i < count; ++i) {
            // The remainders scatter the values but repeat on every run. For i = 1 the open is 100
            // + 15 = 115 and the close 115 - 15 = 100; even indices rise and odd ones fall.
            const double open = 100 + (i * 53) % 19;
            const double close = open + (i % 2 == 0 ? 1 : -1) * (1 + (i * 37) % 23);
            // Every seventh candle has open, high, low and close all equal, so it has neither wick
            // nor body height.
            const bool flat = i % 7 == 0;
            sticks.push_back({.x = double(i),
                              .y = flat ? open : close,
                              .open = open,
                              .high = flat ? open : std::max(open, close) + 3.3,
                              .low = flat ? open : std::min(open, close) - 2.7});
            // Every third bar floats clear of the others in its column.
            const double height = (i * 29) % 31 - 10.5;
            // Heights run from -10.5 to 19.5 and are never zero, so bars point both ways from base
            // 0. A floating bar has its base 2 above its y: for i = 3, y is 14.5 and the base
            // 16.5.
            volumes.push_back({.x = double(i), .y = height, .base = i % 3 == 0 ? height + 2 : 0});
        }
        QImage drawn(chart_.size(), QImage::Format_RGB32);
        chart_.render(&drawn);

        QImage expected(chart_.size(), QImage::Format_RGB32);
        expected.fill(Qt::white);
        QPainter painter(&expected);
        // Candle bodies take 60 % of a unit, bars their usual half.
        const double unit = chart_.PixelOf(bottom_, 1) - chart_.PixelOf(bottom_, 0);
        // Half of 60 % is 0.3 of a unit, and half of a bar's 50 % is 0.25. Neither goes below one
        // pixel: for 3 candles they are about 20 and 17 pixels, for 1000 both are 1.
        const double half = std::max(1.0, unit * 0.3);
        const double halfBar = std::max(1.0, unit * 0.25);
        std::vector<QLineF> wicks;
        std::vector<QRectF> up, down, blue;
        for (int i = 0; i < count; ++i) {
            const Point& c = sticks[size_t(i)];
            const double x = chart_.PixelOf(bottom_, c.x);
            const auto y = [&](double v) { return chart_.PixelOf(left_, v); };
            wicks.emplace_back(QPointF(x, y(c.high)), QPointF(x, y(c.low)));
            (c.y >= c.open ? up : down)
                .push_back(QRectF(QPointF(x - half, y(std::max(c.open, c.y))),
                                  QPointF(x + half, y(std::min(c.open, c.y)))));
            const double top = chart_.PixelOf(lower, volumes[size_t(i)].y);
            const double base = chart_.PixelOf(lower, volumes[size_t(i)].base);
            blue.push_back(
                QRectF(QPointF(x - halfBar, std::min(top, base)), QPointF(x + halfBar, std::max(top, base))));
        }
        // The order matters where candles share columns: wicks first, then rising bodies, then
        // falling ones over them. The black pen stays on for the bodies and gives them their
        // outline; the bars are drawn without one.
        painter.setPen(QPen(Qt::black, 1));
        painter.drawLines(wicks.data(), int(wicks.size()));
        painter.setBrush(Qt::green);
        painter.drawRects(up.data(), int(up.size()));
        painter.setBrush(Qt::red);
        painter.drawRects(down.data(), int(down.size()));
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::blue);
        painter.drawRects(blue.data(), int(blue.size()));
        painter.end();

        // Inside the plot's frame, away from the axes' ticks.
        const QRect inside = chart_.PlotRect().adjusted(1, 1, -1, -1);
        // The image comes in by value and is detached when painted on, so the caller's picture
        // stays as drawn for the pixel checks further down. Blacking out the flat bodies' rows in
        // both pictures leaves them out of the comparison.
        const auto withFlatBodiesCovered = [&](QImage image) {
            QPainter cover(&image);
            for (int i = 0; i < count; i += 7) {
                const double x = chart_.PixelOf(bottom_, i);
                const int y = int(chart_.PixelOf(left_, sticks[size_t(i)].open));
                cover.fillRect(QRect(QPoint(int(x - half), y), QPoint(int(x + half), y)), Qt::black);
            }
            cover.end();
            return image.copy(inside);
        };
        EXPECT_EQ(withFlatBodiesCovered(drawn), withFlatBodiesCovered(expected))
            << "all but the candles with no range";
        // Where the candles stand apart, nothing covers a flat body.
        for (int i = 0; i < count && 2 * half + 1 < unit; i += 7) {
            const double x = chart_.PixelOf(bottom_, i);
            const int y = int(chart_.PixelOf(left_, sticks[size_t(i)].open));
            for (int column = int(x - half); column <= int(x + half); ++column) {
                if (inside.contains(column, y)) {
                    EXPECT_EQ(drawn.pixelColor(column, y), QColor(Qt::black)) << i << " at " << column;
                }
            }
        }
    }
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
    // The red on the third point colours the stretch from 2 to 3, so 2.5 is red while 1.5 keeps
    // the series' blue. The fourth point has no y, and all the others are 20, so the line lies
    // level on one row.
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
    // The pixel depends on the range in force at the call, so both ends of the drag are worked out
    // before the zoom changes it.
    const auto pixelX = [&](double x) { return int(chart_.PixelOf(bottom_, x)); };
    const QPoint from(pixelX(1.5), 10);
    const QPoint to(pixelX(3.4), 90);
    QTest::mousePress(&chart_, Qt::LeftButton, {}, from);
    QTest::mouseMove(&chart_, to);
    QTest::mouseRelease(&chart_, Qt::LeftButton, {}, to);
    ASSERT_EQ(zooms, 1);
    // Three units over about 200 pixels make 0.015 a pixel, so whole mouse pixels stay well within
    // 0.05.
    EXPECT_NEAR(chart_.Range(bottom_).first, 1.5, 0.05);
    // The point at x = 1 with y = 10 is out of view, which leaves 30 and 20. The drag's own
    // height, from 10 to 90, has no effect on the left axis.
    EXPECT_EQ(chart_.Range(left_), (std::pair<double, double>{20, 30})) << "only the points in view";
    // Released left of where it was pressed, the drag undoes the zoom; the direction decides, and
    // no move event is needed in between.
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
    // A second titled series adds to the legend's height, although it has no points.
    chart_.AddSeries({.title = "Volume", .horizontalAxis = bottom_, .verticalAxis = left_});
    EXPECT_GT(chart_.LegendRect().height(), one.height());
    chart_.SetLegendVisible(false);
    EXPECT_TRUE(chart_.LegendRect().isEmpty());
}

} // namespace
