// The chart widget in a plain test window, offscreen, loading from the
// sim's chart data service: the chart loads, live prices move the last bar
// and a new minute starts a bar, an indicator added and changed is
// recomputed, zoom and scrolling keep the view within the bars, and every
// drawing tool draws with the pointer, moves, and comes back with the
// chart's settings on a new chart; the picture and the bars saved to files.
#include "tests/gui/Chartwidgetsim.h"

#include "charts/Barfile.h"

#include <QtCore/QTemporaryDir>
#include <QtWidgets/QMenu>
#include <QtWidgets/QProgressBar>

namespace {

TEST_F(ChartWidgetTest, ALoadedChartShowsItsBarsWithTheScrollBarAtTheEnd)
{
    EXPECT_EQ(Chart().ProdCode, "HSIZ5");
    EXPECT_DOUBLE_EQ(LastClose(), 23456.0);
    // The scroll range runs past the last bar by the empty right margin, so its end is not the bar
    // count itself.
    EXPECT_EQ(widget_->ScrollBar()->maximum(), qm::sim::kSimChartBars + kRightMarginBars);
    EXPECT_EQ(widget_->ScrollBar()->value(), widget_->ScrollBar()->maximum());
    const QImage picture = Repaint();
    ASSERT_FALSE(picture.isNull());
    // Candles and captions put more than the background into the picture.
    int lit = 0;
    // Looks at every third pixel both ways, about a ninth of the picture, which is plenty for a
    // rough count.
    for (int y = 0; y < picture.height(); y += 3)
        for (int x = 0; x < picture.width(); x += 3)
            lit += picture.pixel(x, y) != qRgb(0, 0, 0);
    EXPECT_GT(lit, 500);
}

TEST_F(ChartWidgetTest, ALivePriceMovesTheLastBarAndANewMinuteStartsABar)
{
    const QImage before = Repaint();
    // Kept from before the prices, because LastBarTime moves on once a new bar starts.
    const time_t last = LastBarTime();
    // 20 seconds after the last bar's start is still its minute, so the count stays and only the
    // close changes.
    Chart().AddTicker(last + 20, "HSIZ5", 23500, 23500, 23500, 23500, 2, 1);
    EXPECT_EQ(Chart().Graph->BarCount(), qm::sim::kSimChartBars);
    EXPECT_DOUBLE_EQ(LastClose(), 23500.0);
    EXPECT_NE(Repaint(), before);

    // 65 seconds after that start belongs to the next minute. The new bar is stamped with the
    // start of its minute, last + 60, not with the time of the price.
    Chart().AddTicker(last + 65, "HSIZ5", 23400, 23400, 23400, 23400, 1, 1);
    EXPECT_EQ(Chart().Graph->BarCount(), qm::sim::kSimChartBars + 1);
    EXPECT_EQ(LastBarTime(), last + 60);
    EXPECT_DOUBLE_EQ(LastClose(), 23400.0);
}

TEST_F(ChartWidgetTest, AnIndicatorAddedAndChangedIsRecomputed)
{
    // The count before the addition is also the index of the sub-window that RSI gets, since it is
    // appended at the end.
    const int32_t subwins = Chart().Graph->SubwinCount();
    ASSERT_EQ(Chart().ReplaceIndicator(kIndRSI), 0);
    ASSERT_EQ(Chart().Graph->SubwinCount(), subwins + 1);
    const TVQChartData rsi = Chart().Graph->ChartData(subwins).front();
    EXPECT_EQ(rsi.ChartPeriod, 9);
    const fmArray& values = Chart().Graph->Graph.subwins[subwins].charts.items[rsi.ChartNo].series;
    const int32_t last = Chart().Graph->BarCount() - 1;
    // Copied as a plain number, so that it can still be compared after the series is computed
    // again.
    const double nine = values.data[last];
    EXPECT_GT(nine, 0.0);
    EXPECT_LT(nine, 100.0);

    // The period goes from 9 to 3; the caption "RSI(3)" and a different last value show that both
    // the text and the series followed.
    ASSERT_EQ(Chart().Graph->ChangeIndicator(subwins, rsi.ChartNo, {kIndRSI, 1, 3, 0, 0, 0, 0x008000}), 0);
    // Looked up again after the change instead of trusting the earlier reference.
    const fmArray& changed = Chart().Graph->Graph.subwins[subwins].charts.items[rsi.ChartNo].series;
    EXPECT_NE(changed.data[last], nine);
    EXPECT_STREQ(Chart().Graph->IndTexts(subwins).front().Caption, "RSI(3)");

    // A live price recomputes it in place.
    const double before = changed.data[last];
    // Five seconds into the last bar adds no bar, so index `last` still means the newest value,
    // and the same reference must show the new number.
    Chart().AddTicker(LastBarTime() + 5, "HSIZ5", 30000, 30000, 30000, 30000, 1, 1);
    EXPECT_NE(changed.data[last], before);
    Repaint();
}

TEST_F(ChartWidgetTest, ZoomAndScrollKeepTheViewWithinTheBars)
{
    Repaint();
    const int32_t bars = Chart().Graph->BarCount();
    // 80 notches are more than the whole range from 0 to 61, so both loops run into their limit.
    for (int i = 0; i < 80; ++i)
        Wheel(120);
    EXPECT_EQ(Chart().Graph->Graph.barSpacing, 61);
    for (int i = 0; i < 80; ++i)
        Wheel(-120);
    EXPECT_EQ(Chart().Graph->Graph.barSpacing, 0);
    for (int i = 0; i < 8; ++i)
        Wheel(120); // 8 pixels a bar: the bars no longer fit
    Repaint();
    // If the view already began at bar 0, the scrolling to the left below would prove nothing.
    ASSERT_GT(Chart().Graph->Graph.firstBar, 0);

    widget_->ScrollBar()->setValue(widget_->ScrollBar()->minimum());
    for (int i = 0; i < 500; ++i)
        Chart().Graph->ScrollBars(-1);
    Repaint();
    EXPECT_EQ(Chart().Graph->Graph.firstBar, 0);
    EXPECT_LT(Chart().Graph->Graph.lastBar, bars);

    // Qt holds a scroll bar's value within its range, so asking for 100 too many lands on the
    // maximum.
    widget_->ScrollBar()->setValue(widget_->ScrollBar()->maximum() + 100);
    Repaint();
    // lastBar counts into the empty right margin, so at the far end it is larger than the number
    // of bars.
    EXPECT_EQ(Chart().Graph->Graph.lastBar, bars + kRightMarginBars);
    for (int i = 0; i < 50; ++i)
        Chart().Graph->ScrollBars(1);
    EXPECT_EQ(Chart().Graph->Graph.lastBar, bars + kRightMarginBars);
}

TEST_F(ChartWidgetTest, EveryToolDrawsMovesAndComesBackWithTheSettings)
{
    const int32_t last = Chart().Graph->BarCount() - 1;
    // Values a twentieth of the price scale apart, around its middle.
    const fmChart& prices = Price().charts.items[0];
    // Offsets from the middle reach 7 steps at most, and the scale ends 10 steps away, so all
    // points lie inside it. On a scale from 23000 to 23400 a step is 20, the middle 23200 and the
    // highest point 23340.
    const double step = (prices.maxValue - prices.minValue) / 20;
    const double close = (prices.maxValue + prices.minValue) / 2;
    struct Tool {
        int32_t mode;
        double fromBar, fromValue, toBar, toValue;
    } tools[] = {
        {kDrawSegment, last - 60.0, close - 4 * step, last - 30.0, close + 4 * step},
        {kDrawRectangle, last - 80.0, close - 2 * step, last - 70.0, close + 2 * step},
        {kDrawEllipse, last - 50.0, close - 3 * step, last - 40.0, close - step},
        {kDrawHorLine, last - 10.0, close + 6 * step, last - 10.0, close + 7 * step},
        {kDrawBeeline, last - 90.0, close, last - 20.0, close + step},
        {kDrawGannFan, last - 100.0, close, last - 95.0, close + step},
        {kDrawFibonacci, last - 120.0, close + 5 * step, last - 110.0, close - 5 * step},
        {kDrawFibTime, last - 8.0, close, last - 8.0, close},
    };
    // Some tools add to the shapes and others to the lines, so the sum is compared. The lines
    // start from the count the loaded chart already has.
    int32_t shapes = 0, lines = Price().lines.count;
    for (const Tool& t : tools) {
        Chart().SetDrawMode(t.mode);
        Drag(At(t.fromBar, t.fromValue), At(t.toBar, t.toValue));
        // A tool is good for one drawing and then falls back to selecting, which the grabbing
        // further down depends on.
        EXPECT_EQ(Chart().Graph->DrawMode, kDrawSelect) << t.mode;
        EXPECT_GT(Price().shapes.count + Price().lines.count, shapes + lines) << t.mode;
        shapes = Price().shapes.count;
        lines = Price().lines.count;
    }
    EXPECT_EQ(Chart().Graph->GannFans(0).size(), 1u);
    EXPECT_EQ(Chart().Graph->Fibonaccis(0).size(), 1u);
    EXPECT_EQ(Chart().Graph->Beelines(0).size(), 1u);
    EXPECT_EQ(Chart().Graph->FibTimes(0).size(), 1u);

    // The trend line grabbed in its middle moves with the pointer.
    const fmShape trend = Price().shapes.items[0];
    Drag(At(last - 45.0, (trend.y1 + trend.y2) / 2), At(last - 40.0, (trend.y1 + trend.y2) / 2 + 2 * step));
    const fmShape moved = Price().shapes.items[0];
    EXPECT_NEAR(moved.x1 - trend.x1, 5, 1);
    EXPECT_NEAR(moved.y1 - trend.y1, 2 * step, 1.0) << "the grab offsets are whole value units";

    TRegIniFile ini("Software\\quelmont\\User\\U1");
    Chart().SaveSettings(ini, kChartSection);
    // A second widget reads the saved settings, so what it shows can only come from them and not
    // from the first chart's memory.
    TChartWidget* restored = OpenChart(&ini);
    ASSERT_TRUE(restored);
    const fmSubwin& again = restored->Chart().Graph->Graph.subwins[0];
    ASSERT_EQ(again.shapes.count, Price().shapes.count);
    const fmShape& back = again.shapes.items[0];
    // Bar positions come back without their fraction, so 40.6 returns as 40, while the values keep
    // theirs.
    EXPECT_EQ(back.x1, std::trunc(moved.x1));
    EXPECT_EQ(back.x2, std::trunc(moved.x2));
    EXPECT_NEAR(back.y1, moved.y1, 1e-6);
    EXPECT_NEAR(back.y2, moved.y2, 1e-6);
    EXPECT_EQ(back.color, moved.color);
    // Only the horizontal line of the price sub-window's lines is kept.
    int32_t horizontal = 0;
    for (const TVQChartLine& l : restored->Chart().Graph->Lines(0))
        horizontal += l.Kind == kDrawHorLine;
    EXPECT_EQ(horizontal, 1);
    EXPECT_EQ(restored->Chart().Graph->SubwinCount(), Chart().Graph->SubwinCount());

    // Erased with the Delete key once selected.
    widget_->setFocus();
    const fmShape now = Price().shapes.items[0];
    // Press and release at the same point select the shape without moving it.
    Mouse(QEvent::MouseButtonPress, At((now.x1 + now.x2) / 2, (now.y1 + now.y2) / 2));
    Mouse(QEvent::MouseButtonRelease, At((now.x1 + now.x2) / 2, (now.y1 + now.y2) / 2));
    // Delete acts on the selection, so without a selected shape the key press below would test
    // nothing.
    ASSERT_EQ(Chart().Graph->SelectedKind, kSelectShape);
    QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    QApplication::sendEvent(widget_, &del);
    // `again` belongs to the restored chart, which the key press does not touch, so it still holds
    // the count from before the deletion.
    EXPECT_EQ(Price().shapes.count, again.shapes.count - 1);
}

TEST_F(ChartWidgetTest, ThePictureAndTheBarsAreSavedWhereTheUserChose)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string folder = dir.path().toStdString();
    // The name asks for .bmp, but the picture is written beside it as chart.png.
    ASSERT_EQ(Chart().SaveBitmap(folder + "/chart.bmp"), 0);
    const QImage saved(QString::fromStdString(folder + "/chart.png"));
    ASSERT_FALSE(saved.isNull());
    EXPECT_EQ(saved.size(), widget_->Picture().size());
    // QImage takes pictures of different pixel formats as unequal, and a loaded file may come in
    // another one, hence the conversion.
    EXPECT_EQ(saved.convertToFormat(QImage::Format_RGB32), widget_->Picture());
    // A missing folder is not created; the save fails with -1.
    EXPECT_EQ(Chart().SaveBitmap(folder + "/missing/chart.png"), -1);

    // The bars written read back as the same bars, and shown again.
    std::string error;
    const std::string bars = folder + "/bars.txt";
    ASSERT_EQ(Chart().SaveBarData(bars, kBarFormatText, error), 0) << error;
    fmBars read{};
    // Frees the arrays in `read` on every way out, including a failed ASSERT, which returns from
    // the test at once.
    const std::unique_ptr<fmBars, decltype(&fmFreeBars)> owned(&read, &fmFreeBars);
    ASSERT_EQ(ReadBarFile(bars, read, error), 0) << error;
    // Must hold before the loop, which uses one index for both sets of bars.
    ASSERT_EQ(read.size, Chart().Graph->BarCount());
    for (int32_t i = 0; i < read.size; ++i) {
        ASSERT_DOUBLE_EQ(read.date.data[i], Chart().Graph->Bars.date.data[i]) << i;
        ASSERT_DOUBLE_EQ(read.close.data[i], Chart().Graph->Bars.close.data[i]) << i;
        ASSERT_DOUBLE_EQ(read.volume.data[i], Chart().Graph->Bars.volume.data[i]) << i;
    }
    // A bar file carries no session starts, so the chart is compared without
    // its day dividers (whether one is in view depends on the time of day).
    Chart().ToggleDayLine(true);
    const QImage before = Repaint();
    Chart().SetBars(read);
    EXPECT_EQ(Repaint(), before);
    // The path is the folder itself, which cannot be opened as a file to write.
    EXPECT_NE(Chart().SaveBarData(folder, kBarFormatCsv, error), 0);
}

TEST_F(ChartWidgetTest, TheProgressBarRunsWhileBarsLoadAndARightClickOpensTheChartsMenu)
{
    ASSERT_FALSE(widget_->ProgressBar()->isVisible());
    ASSERT_EQ(Chart().LoadProduct("HSIZ5", true, true), 0);
    // The sim server is left out of this poll, so the load is caught while it still waits for its
    // bars. The next poll runs both sides until the chart is idle.
    const bool downloading = qm::testsupport::PollUntil([&] { return Chart().IsDownloading(); },
                                                        [&] { widget_->PollChart(); }, 10);
    ASSERT_TRUE(downloading);
    EXPECT_TRUE(widget_->ProgressBar()->isVisible());
    const bool loaded = qm::testsupport::PollUntil([&] { return Chart().LoadState == ChartLoadState::Idle; },
                                                   [&] {
                                                       server_.Poll();
                                                       widget_->PollChart();
                                                   },
                                                   30);
    ASSERT_TRUE(loaded);
    EXPECT_FALSE(widget_->ProgressBar()->isVisible());

    QMenu style, property;
    style.addAction(QStringLiteral("style"));
    property.addAction(QStringLiteral("property"));
    widget_->SetPopupMenus(&style, &property);
    // Bar numbers start at 0, so this point lies four bars to the right of the last bar, in the
    // margin, where there is no bar to hit.
    const QPoint empty = At(Chart().Graph->BarCount() + 3, LastClose());
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(empty), QPointF(widget_->mapToGlobal(empty)),
                      Qt::RightButton, Qt::RightButton, Qt::NoModifier);
    QApplication::sendEvent(widget_, &press);
    // The menu is still open when sendEvent returns, so opening it does not block the widget. An
    // empty spot gets the first menu and not the second.
    EXPECT_TRUE(style.isVisible());
    EXPECT_FALSE(property.isVisible());
    style.hide();
}

} // namespace
