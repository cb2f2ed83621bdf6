// A chart widget in a plain test window, offscreen, with its product loaded
// from the sim's chart data service, and the pointer, wheel and paint
// helpers its tests use.
#pragma once

#include "charts/ui/Chartwidget.h"

#include "base/registry/Reginifile.h"
#include "base/registry/Regtestdir.h"
#include "charts/Chartportkit.h"
#include "core/Kvtsslsock.h"
#include "sim/Simchart.h"
#include "sim/Simweb.h"
#include "tests/support/Pollwait.h"
#include "tests/support/Programstate.h"
#include "tests/support/Testpki.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QWheelEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QScrollBar>
#include <gtest/gtest.h>

// SetUp trusts the test CA and starts the sim's web server with a certificate from it. It then
// points state_ at the chart path before OpenChart builds the widget, so a test begins with the
// bars already loaded. Tests turn a bar and value into a pixel with At and send events straight to
// the widget.
class ChartWidgetTest : public qm::testsupport::ProgramStateTest {
  protected:
    void SetUp() override
    {
        SetBrokerCaFile(pki_.CaFile().c_str());
        const auto cert = pki_.IssueLoopbackServer();
        qm::sim::SimWebOptions options;
        options.certFile = cert.certFile;
        options.keyFile = cert.keyFile;
        qm::sim::SimProduct product;
        product.code = "HSIZ5";
        product.decimals = 2;
        product.lastPrice = 2345600;
        product.tick = 5;
        options.products[product.code] = product;
        ASSERT_EQ(server_.Start(options), "");
        state_.base = server_.Base() + "/chart";
        window_.resize(900, 560);
        widget_ = OpenChart();
        ASSERT_TRUE(widget_);
    }
    // A chart widget in the window with the product loaded.
    TChartWidget* OpenChart(const TRegIniFile* settings = nullptr)
    {
        // The widget is a child of window_, which deletes it. Members go in reverse order, so
        // window_ and its charts are gone before state_ and server_.
        auto* widget = new TChartWidget(std::make_unique<qm::test::HttpChartPort>(state_), &window_);
        widget->setGeometry(0, 0, 900, 560);
        window_.show();
        widget->show();
        if (settings)
            widget->Chart().LoadSettings(*settings, kChartSection);
        // Zero is the accepted result. On any other, nullptr is returned and the widget stays a
        // child of window_.
        if (widget->Chart().LoadProduct("HSIZ5", false, true) != 0)
            return nullptr;
        // Each round polls the sim server and then the chart, so request and answer both move
        // forward in this loop.
        const bool loaded =
            qm::testsupport::PollUntil([&] { return widget->Chart().LoadState == ChartLoadState::Idle; },
                                       [&] {
                                           server_.Poll();
                                           widget->PollChart();
                                       },
                                       30);
        // An idle chart may still hold no data, so the bar count must match what the sim serves as
        // well.
        if (!loaded || widget->Chart().Graph->BarCount() != qm::sim::kSimChartBars)
            return nullptr;
        widget->grab();
        return widget;
    }
    void TearDown() override { SetBrokerCaFile(""); }

    static constexpr const char* kChartSection = "DesktopDEFNEWCHARTFORM\\Chart";

    TNewVQChart& Chart() { return widget_->Chart(); }
    // The widget pixel of a bar and value of the price sub-window.
    QPoint At(double bar, double value)
    {
        int32_t x = 0, y = 0;
        fmGraphGetXYpos(&Chart().Graph->Graph, 0, 0, bar, value, &x, &y);
        return {x, y};
    }
    void Mouse(QEvent::Type type, QPoint at)
    {
        // Qt's buttons value is the state after the event: the left button is still held for a
        // press or a move, but no longer for its own release.
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, QPointF(at), QPointF(widget_->mapToGlobal(at)), Qt::LeftButton, held,
                          Qt::NoModifier);
        QApplication::sendEvent(widget_, &event);
    }
    // Presses at a, drags through the middle to b and releases.
    void Drag(QPoint a, QPoint b)
    {
        Mouse(QEvent::MouseButtonPress, a);
        // A drag from (100, 100) to (300, 200) passes through (200, 150), so the widget sees a
        // move before the final one.
        Mouse(QEvent::MouseMove, (a + b) / 2);

        Mouse(QEvent::MouseMove, b);
        Mouse(QEvent::MouseButtonRelease, b);
        Repaint();
    }
    const fmSubwin& Price() { return Chart().Graph->Graph.subwins[0]; }
    QImage Repaint()
    {
        widget_->grab(); // paints, offscreen too
        // The copy has its own pixels, so a test can keep it and compare it with a later picture.
        return widget_->Picture().copy();
    }
    time_t LastBarTime()
    {
        // Needs at least one bar, as an empty graph would give index -1; OpenChart has already
        // checked the count.
        return ChartDateToTime(Chart().Graph->Bars.date.data[Chart().Graph->BarCount() - 1]);
    }
    double LastClose() { return Chart().Graph->Bars.close.data[Chart().Graph->BarCount() - 1]; }
    void Wheel(int delta)
    {
        // Only the vertical angle delta is filled and the pixel delta stays null, as with a plain
        // mouse wheel.
        QWheelEvent event(QPointF(100, 100), QPointF(100, 100), QPoint(), QPoint(0, delta), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(widget_, &event);
    }

    qm::testing::TempSettingsDir settingsDir_;
    qm::testsupport::TestPki pki_;
    qm::sim::SimWebServer server_;
    qm::test::ChartPortState state_;
    QWidget window_;
    TChartWidget* widget_ = nullptr;
};
