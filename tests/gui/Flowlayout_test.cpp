#include "platform/gui/Flowlayout.h"

#include <QPushButton>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

using qm::gui::FlowLayout;

// Three buttons 100 wide in a row with 10 between them and no margins.
class FlowLayoutTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        layout_ = new FlowLayout(&panel_);
        layout_->setContentsMargins(0, 0, 0, 0);
        layout_->setSpacing(10);
        for (QPushButton*& button : buttons_) {
            button = new QPushButton(&panel_);
            button->setFixedSize(100, 20);
            layout_->addWidget(button);
        }
    }

    QWidget panel_;
    FlowLayout* layout_ = nullptr;
    QPushButton* buttons_[3] = {};
};

// Each control stays whole: one that does not fit goes on in the next row,
// and the height asked for grows with the rows.
TEST_F(FlowLayoutTest, ControlsThatDoNotFitGoOnInTheNextRow)
{
    struct Case {
        int width;
        int height;    // asked for
        int thirdLeft; // where the last button stands
        int thirdTop;
    };
    const Case cases[] = {
        {320, 20, 220, 0}, // all in one row
        {319, 50, 0, 30},  // the third goes down
        {209, 80, 0, 60},  // one a row
        {50, 80, 0, 60},   // narrower than a button: still one a row
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        EXPECT_EQ(layout_->heightForWidth(c.width), c.height);
        layout_->setGeometry(QRect(0, 0, c.width, c.height));
        EXPECT_EQ(buttons_[2]->geometry(), QRect(c.thirdLeft, c.thirdTop, 100, 20));
    }
    EXPECT_EQ(layout_->minimumSize(), QSize(100, 20));
    EXPECT_EQ(layout_->sizeHint(), QSize(320, 20));
}

TEST_F(FlowLayoutTest, AHiddenControlTakesNoRoom)
{
    buttons_[1]->setVisible(false);
    panel_.show();
    EXPECT_EQ(layout_->sizeHint(), QSize(210, 20));
    layout_->setGeometry(QRect(0, 0, 210, 20));
    EXPECT_EQ(buttons_[2]->geometry().topLeft(), QPoint(110, 0));
}

} // namespace
