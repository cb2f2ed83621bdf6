// How a window of the terminal is written on the GUI layer: a short class
// derived from Form, its controls built in the constructor, the class
// library's events as overrides, a grid filled from data, a caption button,
// a pop-up menu and a question box. The test drives it the way later window
// tests do: offscreen, with the answers of boxes injected.
#include "platform/gui/Captionbtns.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/Form.h"
#include "platform/gui/Grid.h"
#include "platform/gui/Menus.h"
#include "platform/gui/Registry.h"

#include <QMdiArea>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

using namespace qm::gui;

struct SampleOrder {
    QString product;
    int qty;
};

// A list window: one row per order, a "?" caption button, a menu with
// "Delete", which asks before it deletes.
class TfrmSampleList : public Form {
    Q_OBJECT

  public:
    TfrmSampleList() : Form({.style = FormStyle::MdiChild})
    {
        SetCaption(QStringLiteral("Orders"));
        auto* layout = new QVBoxLayout(this);
        captionButtons_ = new CaptionButtons(this);
        helpButton_ = captionButtons_->Add(QStringLiteral("?"), QStringLiteral("Help"));
        captionButtons_->OnClick = [this](int index, bool) { helpClicks += index == helpButton_; };
        grid_ = new Grid(this);
        grid_->SetColCount(2);
        grid_->SetRowSelect(true);
        grid_->SetCell(0, 0, QStringLiteral("Product"));
        grid_->SetCell(1, 0, QStringLiteral("Qty"));
        grid_->OnGetAlignment = [](int col, int) {
            return col == 1 ? Qt::AlignRight | Qt::AlignVCenter : Qt::AlignLeft | Qt::AlignVCenter;
        };
        menu_ = new PopupMenu(this);
        deleteItem_ = AddMenuItem(menu_, QStringLiteral("&Delete"), [this] { DeleteCurrent(); });
        menu_->OnPopup = [this] { deleteItem_->setVisible(grid_->Row() >= grid_->FixedRows()); };
        grid_->SetPopupMenu(menu_);
        layout->addWidget(captionButtons_);
        layout->addWidget(grid_);
    }

    void SetOrders(std::vector<SampleOrder> orders)
    {
        orders_ = std::move(orders);
        Refresh();
    }
    Grid* grid() const { return grid_; }
    QMenu* menu() const { return menu_; }
    CaptionButtons* captionButtons() const { return captionButtons_; }
    int helpClicks = 0;

    void DeleteCurrent()
    {
        const size_t index = static_cast<size_t>(grid_->Row() - grid_->FixedRows());
        if (index >= orders_.size())
            return;
        if (MessageBox(QStringLiteral("Delete this order?"), Caption(), MB_YESNO | MB_ICONQUESTION) != mrYes)
            return;
        orders_.erase(orders_.begin() + static_cast<std::ptrdiff_t>(index));
        Refresh();
    }

  protected:
    void FormClose(CloseAction& action) override { action = CloseAction::Free; }

  private:
    void Refresh()
    {
        grid_->SetRowCount(grid_->FixedRows() + static_cast<int>(orders_.size()));
        for (size_t i = 0; i < orders_.size(); ++i) {
            const int row = grid_->FixedRows() + static_cast<int>(i);
            grid_->SetCell(0, row, orders_[i].product); // repaints only when the text changed
            grid_->SetCell(1, row, QString::number(orders_[i].qty));
        }
    }

    std::vector<SampleOrder> orders_;
    CaptionButtons* captionButtons_;
    int helpButton_;
    Grid* grid_;
    PopupMenu* menu_;
    QAction* deleteItem_;
};

TEST(ExampleWindowTest, DeleteAsksFirstAndRefillsTheGrid)
{
    QMdiArea area;
    SetMdiArea(&area);
    auto* window = new TfrmSampleList;
    window->SetOrders({{QStringLiteral("0005.HK"), 400}, {QStringLiteral("0700.HK"), 100}});
    window->Show();
    ASSERT_EQ(FindMdiChild<TfrmSampleList>(), window);

    int answer = mrNo;
    std::vector<QString> questions;
    DialogAnswers answers;
    answers.messageBox = [&](const MessageBoxRequest& request) {
        questions.push_back(request.text);
        return answer;
    };
    ScopedDialogAnswers scope(answers);

    window->grid()->SetRow(1);
    window->DeleteCurrent(); // answered No
    EXPECT_EQ(window->grid()->RowCount(), 3);
    answer = mrYes;
    window->DeleteCurrent();
    EXPECT_EQ(window->grid()->RowCount(), 2);
    EXPECT_EQ(window->grid()->Cell(0, 1), QStringLiteral("0700.HK"));
    EXPECT_EQ(questions.size(), 2u);

    window->captionButtons()->Click(0);
    EXPECT_EQ(window->helpClicks, 1);
    EXPECT_TRUE(window->Close());
    SetMdiArea(nullptr);
}

} // namespace

#include "Example_test.moc"
