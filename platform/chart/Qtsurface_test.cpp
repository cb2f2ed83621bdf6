// The QImage surface's pixel conventions, and golden pictures of the graph
// painters: every chart style and every marker kind, rendered offscreen at
// 96 dpi with the project's font and compared with a small tolerance.
// QM_UPDATE_GOLDEN=1 rewrites the pictures under testdata/.
#include "platform/chart/Qtsurface.h"
#include "ta/Fmgraph.h"
#include "ta/Graphfixture.h"

#include <QtCore/QDir>
#include <QtGui/QGuiApplication>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>

using qm::QtImageSurface;
using qm::testing::kJan2nd2024;
using qm::testing::TestArray;
using qm::testing::TestBars;
using qm::testing::TestGraph;

namespace {

// Makes the one QGuiApplication the painting tests need, since Qt's font handling depends on it.
// googletest runs SetUp before the first test and TearDown after the last, so the application
// outlives each surface and picture made by a test.
class QtApp : public ::testing::Environment {
  public:
    void SetUp() override
    {
        // QGuiApplication takes argc by reference and keeps using argc and argv while it lives, so
        // these are static and outlast SetUp.
        static int argc = 1;
        static char name[] = "chart_test";
        static char* argv[] = {name, nullptr};
        // Must come before the application is constructed, which is when Qt picks its platform
        // plugin. The last argument 0 keeps a value already set in the environment.
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        // The window tests' shared main() may have made the application already.
        if (!QCoreApplication::instance())
            app_ = std::make_unique<QGuiApplication>(argc, argv);
    }
    // Does nothing where SetUp found an application already running, because app_ is then still
    // null and the other owner keeps its object.
    void TearDown() override { app_.reset(); }

  private:
    std::unique_ptr<QGuiApplication> app_;
};
::testing::Environment* const kQtApp = ::testing::AddGlobalTestEnvironment(new QtApp);

// A white picture whose pixel density is fixed, so that sizes derived from the dpi do not depend
// on the machine's screen: 3780 dots per metre times 0.0254 is 96.01, which QImage reports as 96.
QImage Blank(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.setDotsPerMeterX(3780); // 96 dpi
    image.setDotsPerMeterY(3780);
    image.fill(Qt::white);
    return image;
}

bool Black(const QImage& image, int x, int y)
{
    // Reads of a Format_RGB32 image carry full alpha, as qRgb does, so comparing the whole value
    // is exact. A blended grey pixel would not count as black.
    return image.pixel(x, y) == qRgb(0, 0, 0);
}

TEST(QtSurface, LinesLeaveOutTheirEndPixel)
{
    QImage image = Blank(20, 20);
    {
        // The inner block destroys the surface, and with it the active painter, before the image
        // is read. The other tests use the same pattern.
        QtImageSurface dc(image);
        dc.SetPen({qm::kPenSolid, 1, 0});
        // Covers x 2 to 9 on row 5. The checks below take the first pixel, the last one painted
        // and the first one left alone.
        dc.Line(2, 5, 10, 5);
        dc.Line(2, 8, 2, 15);
    }
    EXPECT_TRUE(Black(image, 2, 5));
    EXPECT_TRUE(Black(image, 9, 5));
    EXPECT_FALSE(Black(image, 10, 5));
    EXPECT_TRUE(Black(image, 2, 14));
    EXPECT_FALSE(Black(image, 2, 15));
}

TEST(QtSurface, RectanglesCoverUpToTheirRightAndBottomEdgeLessOne)
{
    QImage image = Blank(20, 20);
    {
        QtImageSurface dc(image);
        dc.SetPen({qm::kPenSolid, 1, 0});
        // Surface colours are 0x00BBGGRR while qRgb takes red first, so 0x0000FF here is the
        // qRgb(255, 0, 0) expected below.
        dc.SetBrush({qm::SurfBrush::kSolid, 0x0000FF});
        // With a pen the shape spans 2 to 7 both ways: (7, 7) is the outline's corner and column 8
        // stays white.
        dc.Rectangle(2, 2, 8, 8);
        dc.SetPen({qm::kPenNull, 0, 0});
        // Without a pen the span from 10 to 16 fills 10 to 14 only, which is why (14, 14) is red
        // and (15, 15) is still white.
        dc.Rectangle(10, 10, 16, 16);
        // FillRect takes no pen into account and fills up to its edges less one: columns 0 to 3,
        // rows 17 and 18.
        dc.FillRect(0, 17, 4, 19, 0x00FF00);
    }
    EXPECT_TRUE(Black(image, 2, 2));
    EXPECT_TRUE(Black(image, 7, 7));
    EXPECT_FALSE(Black(image, 8, 7));
    EXPECT_EQ(image.pixel(5, 5), qRgb(255, 0, 0));
    // Without a pen the fill is one pixel smaller each way.
    EXPECT_EQ(image.pixel(14, 14), qRgb(255, 0, 0));
    EXPECT_EQ(image.pixel(15, 15), qRgb(255, 255, 255));
    EXPECT_EQ(image.pixel(3, 18), qRgb(0, 255, 0));
    EXPECT_EQ(image.pixel(4, 18), qRgb(255, 255, 255));
}

TEST(QtSurface, ExclusiveOrTwiceRestoresAndPatternsFollowTheirBits)
{
    QImage image = Blank(16, 16);
    // A colour with three different channels shows that each one is inverted by itself: 10, 20, 30
    // exclusive-or 255 gives 245, 235, 225. The point lies inside the rectangle's outline, so only
    // the brush touches it.
    image.setPixel(3, 3, qRgb(10, 20, 30));
    {
        QtImageSurface dc(image);
        dc.SetXor(true);
        dc.SetPen({qm::kPenSolid, 1, 0xFFFFFF});
        dc.SetBrush({qm::SurfBrush::kSolid, 0xFFFFFF});
        dc.Rectangle(1, 1, 6, 6);
    }
    EXPECT_EQ(image.pixel(3, 3), qRgb(245, 235, 225));
    {
        // A second surface on the same image repeats the rectangle exactly. Pen, brush and edges
        // must match the first pass, or some pixels would stay inverted.
        QtImageSurface dc(image);
        dc.SetXor(true);
        dc.SetPen({qm::kPenSolid, 1, 0xFFFFFF});
        dc.SetBrush({qm::SurfBrush::kSolid, 0xFFFFFF});
        dc.Rectangle(1, 1, 6, 6);
        // The pattern is checked for its plain colours, so the exclusive-or mode has to be off
        // before it is drawn.
        dc.SetXor(false);
        dc.SetPen({qm::kPenNull, 0, 0});
        // Rows 8, 4, 2, 1: one set bit walking right, in colour 2.
        dc.SetBrush({qm::SurfBrush::kPattern, 0x00FF00, 0x0000FF, 0x8421});
        // Without a pen this fills 8 to 11 both ways, one whole 4 by 4 cell of the pattern. (8, 8)
        // and (9, 9) lie on the diagonal of set bits and are red, (9, 8) lies beside it and is
        // green.
        dc.Rectangle(8, 8, 13, 13);
    }
    EXPECT_EQ(image.pixel(3, 3), qRgb(10, 20, 30));
    EXPECT_EQ(image.pixel(8, 8), qRgb(255, 0, 0));
    EXPECT_EQ(image.pixel(9, 8), qRgb(0, 255, 0));
    EXPECT_EQ(image.pixel(9, 9), qRgb(255, 0, 0));
}

TEST(QtSurface, TextCellsStartAtTheirTopLeft)
{
    QImage image = Blank(60, 30);
    {
        QtImageSurface dc(image);
        dc.SetFont({"Arial", 13});
        // 0x00FFFF is yellow in blue-green-red order. The cell's top left pixel must show it, and
        // the pixel just left of the cell must stay white.
        dc.SetBkColor(0x00FFFF);
        dc.TextOut(5, 5, "Hg");
        EXPECT_EQ(dc.Metrics().height, dc.Metrics().ascent + dc.Metrics().descent);
        EXPECT_GT(dc.TextWidth("Hg"), dc.TextWidth("H"));
    }
    EXPECT_EQ(image.pixel(5, 5), qRgb(255, 255, 0));
    EXPECT_EQ(image.pixel(4, 5), qRgb(255, 255, 255));
}

// Data every picture draws from: 120 daily bars, an oscillator and arrows.
struct Scene {
    // Everything is computed from the bar index, so each picture starts from identical data. The
    // sine swings between -40 and 40 about every 25 bars, which gives the value styles both signs
    // to draw.
    Scene() : bars(120), values(120), arrows(120)
    {
        bars.FillWave(kJan2nd2024, 1);
        for (int32_t i = 0; i < 120; ++i) {
            values.array.data[i] = 40.0 * std::sin(i / 4.0);
            // The first condition wins where both hold. Bar 3 gets 3, bar 10 gets 1, bar 5 gets
            // 12, and bar 38, which meets both conditions, gets 1.
            arrows.array.data[i] = i % 7 == 3 ? 1 + (i % 2) * 2 : i % 11 == 5 ? 12 : 0;
        }
        for (int32_t i = 0; i < 120; i += 20)
            bars.bars.extra.data[i] = 1;
        qm::testing::SetEnglishWords(graph.graph);
    }
    // A picture of one sub-window without frame, axes or dates.
    void Plain(int32_t spacing)
    {
        // Sets the layout fields to zero so that a style's picture is not disturbed by changes to
        // axes, grid or dates. Only the bar spacing differs between pictures.
        fmGraph& g = graph.graph;
        g.border = 0;
        g.axisFlags = 0;
        g.dateLabels = 0;
        g.vGridWidth = 0;
        g.barSpacing = spacing;
    }
    void AddBars(int32_t style)
    {
        fmGraphChartAdd(&graph.graph, 0, -1, 0, 1, 1, 0, 0, 0, &bars.bars.date, &bars.bars, style, 0x00A000,
                        0x0000D0, 0x000000, 1, 0, 0);
    }
    void AddValues(int32_t style, int32_t penStyle, int32_t width = 1)
    {
        fmGraphChartAdd(&graph.graph, 0, -1, 0, 1, 1, 0, 0, 0, &values.array, &bars.bars, style, 0xC06000,
                        0x2020E0, 0x404040, width, penStyle, 0);
    }

    // The Add calls pass addresses of these members, so they live in the same object as the graph.
    // The graph is declared last and therefore destroyed first.
    TestBars bars;
    TestArray values;
    TestArray arrows;
    TestGraph graph;
};

// One picture: build fills a fresh Scene, and name serves both as the file name and as the test's
// suffix. It must therefore be unique and hold only letters, digits and underscores, as googletest
// asks of parameter names.
struct Golden {
    const char* name;
    int32_t width;
    int32_t height;
    std::function<void(Scene&)> build;
};

const Golden kGoldens[] = {
    {"style_hlc", 240, 160, [](Scene& s) { s.Plain(8), s.AddBars(fmStyleHLC); }},
    {"style_ohlc", 240, 160, [](Scene& s) { s.Plain(8), s.AddBars(fmStyleOHLC); }},
    {"style_candle", 240, 160, [](Scene& s) { s.Plain(8), s.AddBars(fmStyleCandle); }},
    {"style_candle_hollow", 240, 160,
     [](Scene& s) { s.Plain(8), s.graph.graph.candleMode = -1, s.AddBars(fmStyleCandle); }},
    {"style_signal", 240, 160,
     [](Scene& s) {
         s.Plain(12);
         s.AddBars(fmStyleCandle);
         fmGraphChartAdd(&s.graph.graph, 0, -1, 0, 0, 0, 0, 0, 0, &s.arrows.array, &s.bars.bars,
                         fmStyleSignal, 0xFF0000, 0x0000FF, 0x008000, 1, 0, 0);
     }},
    {"style_line", 240, 160,
     [](Scene& s) { s.Plain(6), s.AddValues(fmStyleLine, 0), s.AddValues(fmStyleLine, qm::kPenDash); }},
    {"style_dots", 240, 160, [](Scene& s) { s.Plain(6), s.AddValues(fmStyleDots, 0, 3); }},
    {"style_histogram", 240, 160,
     [](Scene& s) {
         s.Plain(8);
         fmGraphChartAdd(&s.graph.graph, 0, -1, 0, 0, 1, 0, 0, 0, &s.bars.bars.volume, &s.bars.bars,
                         fmStyleHistogram, 0x00A000, 0x0000D0, 0, 1, 0xFFFF, 0);
     }},
    {"style_histogram_pattern", 240, 160,
     [](Scene& s) {
         s.Plain(8);
         fmBars none{};
         fmGraphChartAdd(&s.graph.graph, 0, -1, 0, 1, 1, 0, 0, 0, &s.values.array, &none, fmStyleHistogram,
                         0xC06000, 0x2020E0, 0, 1, 0x5A5A, 0);
     }},
    {"style_area", 240, 160, [](Scene& s) { s.Plain(6), s.AddValues(fmStyleArea, 0xA5A5); }},
    {"marks_lines_shapes", 240, 160,
     [](Scene& s) {
         s.Plain(8);
         s.AddBars(fmStyleCandle);
         fmGraph& g = s.graph.graph;
         fmGraphLineAdd(&g, 0, -1, 0, 100, 0x800000, 1, qm::kPenDashDot, 1, 1);
         fmGraphShapeAdd(&g, 0, -1, 0, 1, 95, 92, 110, 108, 0x008000, 2, 0, 0, 0, 0);
         fmGraphShapeAdd(&g, 0, -1, 0, 2, 98, 95, 104, 104, 0x800080, 1, 0, 1, 0, 0);
         fmGraphShapeAdd(&g, 0, -1, 0, 3, 106, 96, 116, 103, 0x0080FF, 1, qm::kPenDot, 0, 0, 0);
     }},
    {"marks_order_lines", 320, 200,
     [](Scene& s) {
         s.Plain(8);
         s.AddBars(fmStyleCandle);
         fmGraph& g = s.graph.graph;
         fmGraphChartSetPrecision(&g, 0, 0, 2, 1);
         fmGraphOrderLineAdd(&g, 0, -1, 0, 106.5, 0xFF0000, 1, 0, 0, 12, 'B', 1, 1);
         // Kind and quantity are written straight into the stored items, so each Add has to come
         // before its assignments, and the indexes 0 and 1 follow the order of the Add calls.
         g.subwins[0].orderLines.items[0].kind = 1;
         g.subwins[0].orderLines.items[0].qty = 5;
         fmGraphOrderLineAdd(&g, 0, -1, 0, 93.25, 0x0000FF, 1, 0, 0, 0, 'S', 2, 2);
         g.subwins[0].orderLines.items[1].kind = 4;
         g.subwins[0].orderLines.items[1].qty = 3;
     }},
    {"marks_order_details", 320, 200,
     [](Scene& s) {
         s.Plain(8);
         s.AddBars(fmStyleCandle);
         fmGraphOrderAdd(&s.graph.graph, 0, -1, 0, 100, 0, 1, qm::kPenSolid, 0, 5, 'S', 1, 7, 0, 0, 0, 104,
                         105, 0, 95, 0, 0);
     }},
    {"marks_trades_texts_candles", 240, 160,
     [](Scene& s) {
         s.Plain(16);
         s.AddBars(fmStyleCandle);
         fmGraph& g = s.graph.graph;
         fmGraphTradeMarkAdd(&g, 0, -1, 0, 0, 110, 0, 1, 2);
         fmGraphTradeMarkAdd(&g, 0, -1, 0, 0, 113, 0, 2, 1);
         fmGraphTradeMarkAdd(&g, 0, -1, 0, 0, 116, 0, 1, 1);
         fmGraphTradeMarkAdd(&g, 0, -1, 0, 0, 116, 0, 2, 1);
         fmGraphTextAdd(&g, 0, -1, 0, 0, 106, 108, "note on the chart", 0);
         fmGraphTextAdd(&g, 0, -1, 0, 0, 108, 92, "selected", 1);
         fmGraphMarkAdd(&g, 0, -1, 0, 0, 111, 0);
         fmGraphMarkAdd(&g, 0, -1, 0, 0, 117, 0);
     }},
    {"layout_axes_dates_buttons", 640, 400,
     [](Scene& s) {
         // This picture does not call Plain, so the border, date labels and grid keep the
         // fixture's settings, and a second sub-window is drawn along with the first.
         fmGraph& g = s.graph.graph;
         g.axisFlags = 3;
         g.dayDividers = 1;
         g.tradeButtons = 1;
         g.buttonQty = 10;
         s.AddBars(fmStyleCandle);
         s.graph.Sub(0).showTitle = 1;
         std::strcpy(s.graph.Sub(0).title, "00700 daily");
         fmGraphChartAdd(&g, 1, -1, 0, 0, 1, 0, 0, 0, &s.bars.bars.volume, &s.bars.bars, fmStyleHistogram,
                         0x00A000, 0x0000D0, 0, 1, 0xFFFF, 0);
         s.graph.Sub(1).heightWeight = 40;
     }},
};

class GoldenPictures : public ::testing::TestWithParam<Golden> {};

QString GoldenPath(const char* name)
{
    // QM_CHART_TESTDATA is a string macro that must be defined when compiling. The path is used
    // for both writing and loading.
    return QString(QM_CHART_TESTDATA) + "/" + name + ".png";
}

// Pixels whose colour differs by more than a text edge's worth.
int64_t DifferentPixels(const QImage& a, const QImage& b)
{
    // Walks the size of a and reads b at the same places, so the caller must have checked that the
    // sizes agree. A channel 48 apart still passes and one 49 apart counts, and a pixel counts
    // once however many channels differ.
    int64_t n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            n += std::abs(qRed(p) - qRed(q)) > 48 || std::abs(qGreen(p) - qGreen(q)) > 48 ||
                 std::abs(qBlue(p) - qBlue(q)) > 48;
        }
    return n;
}

TEST_P(GoldenPictures, MatchTheStoredPicture)
{
    const Golden& golden = GetParam();
    Scene scene;
    golden.build(scene);
    QImage image = Blank(golden.width, golden.height);
    {
        QtImageSurface dc(image);
        fmGraphPaint(&scene.graph.graph, &dc);
    }
    const QString path = GoldenPath(golden.name);
    // Only the variable's presence is tested, so even a value of 0 turns updating on. The test
    // then stores the picture and returns without comparing anything.
    if (std::getenv("QM_UPDATE_GOLDEN")) {
        ASSERT_TRUE(image.save(path, "PNG"));
        return;
    }
    QImage stored;
    ASSERT_TRUE(stored.load(path)) << path.toStdString();
    stored = stored.convertToFormat(QImage::Format_RGB32);
    // Has to stop the test on a mismatch, because the comparison below would read outside the
    // smaller picture.
    ASSERT_EQ(stored.size(), image.size());
    // One pixel in 300 may differ, with a floor of 24: 128 pixels at 240 by 160, 213 at 320 by 200
    // and 853 at 640 by 400.
    const int64_t allowed = std::max<int64_t>(24, image.width() * image.height() / 300);
    const int64_t different = DifferentPixels(stored, image);
    // An EXPECT and not an ASSERT, so that the test goes on after a failure and saves the picture
    // it drew to the temporary directory.
    EXPECT_LE(different, allowed) << golden.name;
    if (different > allowed)
        image.save(QString("%1/%2.actual.png").arg(QDir::tempPath(), golden.name), "PNG");
}

INSTANTIATE_TEST_SUITE_P(Chart, GoldenPictures, ::testing::ValuesIn(kGoldens),
                         [](const ::testing::TestParamInfo<Golden>& info) {
                             // Names each case after its picture instead of its index, so a single
                             // one can be picked with a test filter.
                             return std::string(info.param.name);
                         });

} // namespace
