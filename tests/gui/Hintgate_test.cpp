// A label held in a gate takes its new texts where it stands: the window
// lays out again only when the label's size hints changed, and then places
// everything exactly where a plain label's window does.
#include "platform/gui/Hintgate.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

using qm::gui::HintGate;

// Counts the layout requests that reach the window.
class LayoutRequests : public QObject {
  public:
    bool eventFilter(QObject*, QEvent* event) override
    {
        count += event->type() == QEvent::LayoutRequest;
        return false;
    }
    int count = 0;
};

// A window of a row of a figure and a box, and under them a box across both
// columns, as the spreader windows lay out their figures.
struct FigureWindow {
    explicit FigureWindow(bool gated)
    {
        auto* grid = new QGridLayout(&window);
        figure = new QLabel("Total P/L: 0.00", &window);
        figure->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
        beside = new QLineEdit(&window);
        grid->addWidget(gated ? new HintGate(figure) : static_cast<QWidget*>(figure), 0, 0);
        grid->addWidget(beside, 0, 1);
        grid->addWidget(new QLineEdit(&window), 1, 0, 1, 2);
        window.show();
        Settle();
        window.installEventFilter(&layouts);
    }
    // Runs the posted events until a pass posts none; each layout asks its
    // parent's in the next pass.
    void Settle()
    {
        for (int pass = 0; pass < 10; ++pass)
            QCoreApplication::processEvents();
    }
    QRect FigureInWindow() const { return QRect(figure->mapTo(&window, QPoint()), figure->size()); }

    QWidget window;
    QLabel* figure = nullptr;
    QLineEdit* beside = nullptr;
    LayoutRequests layouts;
};

TEST(HintGate, TheWindowLaysOutOnlyForAFigureThatNeedsOtherRoom)
{
    FigureWindow gated(true);
    FigureWindow plain(false);
    ASSERT_EQ(gated.FigureInWindow(), plain.FigureInWindow());

    const char* const texts[] = {
        "Total P/L: 10.00",
        "Total P/L: 20.00",
        "Total P/L: 20.00",
        "Total P/L: 1,234,567,890.00 HKD",
        "Total P/L: -9.00",
        "",
        "Total P/L: 1,234,567,890.00 HKD", // texts shown before
        "Total P/L: 10.00",
        "Total P/L: 3.00\nwhole day",
    };
    for (const char* text : texts) {
        const QSize hint = gated.figure->sizeHint();
        const QSize least = gated.figure->minimumSizeHint();
        gated.layouts.count = 0;
        gated.figure->setText(text);
        plain.figure->setText(text);
        const bool sameRoom = gated.figure->sizeHint() == hint && gated.figure->minimumSizeHint() == least;
        gated.Settle();
        plain.Settle();
        EXPECT_EQ(gated.layouts.count == 0, sameRoom) << text;
        EXPECT_EQ(gated.FigureInWindow(), plain.FigureInWindow()) << text;
        EXPECT_EQ(gated.beside->geometry(), plain.beside->geometry()) << text;
    }
}

TEST(HintGate, FollowsTheLimitsAndTheShowingOfItsControl)
{
    FigureWindow gated(true);
    FigureWindow plain(false);
    const auto both = [&](auto change) {
        change(*gated.figure);
        change(*plain.figure);
        gated.Settle();
        plain.Settle();
        EXPECT_EQ(gated.beside->geometry(), plain.beside->geometry());
        EXPECT_EQ(gated.figure->isVisible(), plain.figure->isVisible());
    };
    both([](QLabel& figure) { figure.setMinimumWidth(300); });
    EXPECT_EQ(gated.FigureInWindow(), plain.FigureInWindow());
    both([](QLabel& figure) { figure.hide(); });
    EXPECT_FALSE(gated.figure->parentWidget()->isVisible()) << "a hidden figure leaves its room to the box";
    both([](QLabel& figure) { figure.show(); });
    EXPECT_EQ(gated.FigureInWindow(), plain.FigureInWindow());
    both([](QLabel& figure) { figure.setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed); });
    EXPECT_EQ(gated.FigureInWindow(), plain.FigureInWindow());
}

// A text the figure showed before needs other room once the figure's look
// changed: its margins, indent, font or wrapping.
TEST(HintGate, ATextShownBeforeTakesTheRoomOfTheFiguresLookNow)
{
    FigureWindow gated(true);
    FigureWindow plain(false);
    QFont large = gated.figure->font();
    large.setPointSize(large.pointSize() * 2);
    const std::vector<std::function<void(QLabel&)>> steps = {
        [](QLabel& figure) { figure.setText("Total P/L: 10.00"); },
        [](QLabel& figure) { figure.setText("Total P/L: 20.00"); },
        [](QLabel& figure) { figure.setMargin(12); },
        [](QLabel& figure) { figure.setText("Total P/L: 10.00"); },
        [](QLabel& figure) { figure.setIndent(30); },
        [](QLabel& figure) { figure.setText("Total P/L: 20.00"); },
        [&large](QLabel& figure) { figure.setFont(large); },
        [](QLabel& figure) { figure.setText("Total P/L: 10.00"); },
        [](QLabel& figure) { figure.setText("Total P/L: 10.00 and a longer tail"); },
        [](QLabel& figure) { figure.setWordWrap(true); },
        [](QLabel& figure) { figure.setText("Total P/L: 10.00"); },
    };
    for (size_t step = 0; step < steps.size(); ++step) {
        steps[step](*gated.figure);
        steps[step](*plain.figure);
        gated.Settle();
        plain.Settle();
        EXPECT_EQ(gated.FigureInWindow(), plain.FigureInWindow()) << step;
        EXPECT_EQ(gated.beside->geometry(), plain.beside->geometry()) << step;
    }
}

} // namespace
