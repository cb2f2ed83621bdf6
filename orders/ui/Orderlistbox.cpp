/*
 * Puts a TOrderTbl on a grid inside an MDI child window and leaves the order work to it: each menu
 * entry calls one method of the table. The constructor builds and wires the parts, then lets
 * UpdateLanguage and DisplaySettingsChanged supply texts, colours and first rows. Later updates
 * come from outside, through AccountLoaded for a full redraw and PollDataChg for changed rows.
 */
#include "orders/ui/Orderlistbox.h"

#include "core/Langtext.h"
#include "core/Textids.h"
#include "orders/ui/Ordertbl.h"
#include "platform/gui/Controls.h"
#include "platform/gui/Grid.h"
#include "platform/gui/Menus.h"

#include <QStatusBar>
#include <QVBoxLayout>

TfrmOrderList::TfrmOrderList(QWidget* owner) : Form({.style = qm::gui::FormStyle::MdiChild}, owner)
{
    SetClientSize(640, 240);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    grid = new qm::gui::Grid(this);
    statusBar = new QStatusBar(this);
    layout->addWidget(grid);
    layout->addWidget(statusBar);
    // The table must exist before the menu entries, whose lambdas hold a reference to it. The two
    // null arguments are the quick-change buttons, so QuickChangePrice returns -1 here.
    table_ = std::make_unique<TOrderTbl>(grid, nullptr, nullptr, statusBar);
    rowMenu = new qm::gui::PopupMenu(this);
    TOrderTbl& t = *table_;
    mnuChange = qm::gui::AddMenuItem(rowMenu, {}, [&t] { t.ChangeCurrentOrder(); });
    mnuDelete = qm::gui::AddMenuItem(rowMenu, {}, [&t] { t.DeleteSelectedOrders(); });
    mnuActivate = qm::gui::AddMenuItem(rowMenu, {}, [&t] { t.ActivateSelectedOrders(); });
    mnuInactivate = qm::gui::AddMenuItem(rowMenu, {}, [&t] { t.InactivateSelectedOrders(); });
    rowMenu->addSeparator();
    mnuDeleteAll = qm::gui::AddMenuItem(rowMenu, {}, [&t] { t.DeleteAllOrders(); });
    mnuActivateAll = qm::gui::AddMenuItem(rowMenu, {}, [&t] { t.ActivateAllOrders(); });
    mnuInactivateAll = qm::gui::AddMenuItem(rowMenu, {}, [&t] { t.InactivateAllOrders(); });
    rowMenu->addSeparator();
    mnuReport = qm::gui::AddMenuItem(rowMenu, {}, [&t] { t.ShowOrderReport(); });
    mnuColumns = qm::gui::AddMenuItem(rowMenu, {}, [&t] { t.EditColumns(); });
    table_->SetupGrid();
    table_->SetPopupMenus(rowMenu, rowMenu);
    UpdateLanguage();
    DisplaySettingsChanged();
}

// Defined here because unique_ptr needs the full TOrderTbl to delete it. The member goes before
// the base class deletes the child widgets, so the table can still clear its handlers on the grid.
TfrmOrderList::~TfrmOrderList() = default;

void TfrmOrderList::FormShow()
{
    if (!setUp_) {
        setUp_ = true;
        table_->RefreshAll();
    }
}

void TfrmOrderList::FormClose(qm::gui::CloseAction& action)
{
    action = qm::gui::CloseAction::Free;
}

void TfrmOrderList::AccountLoaded()
{
    table_->RefreshAll();
}

void TfrmOrderList::PollDataChg()
{
    // A rebuild in the first call only schedules the column sizing; the second call does it on a
    // later poll, once the delay has passed.
    table_->RefreshChanged();
    table_->RefreshIfDue();
}

void TfrmOrderList::UpdateLanguage()
{
    SetCaption(qm::gui::LangText(txt::OrdersTab));
    mnuChange->setText(qm::gui::LangText(txt::AccountInfoChangeOrder));
    mnuDelete->setText(qm::gui::LangText(txt::AccountInfoDeleteOrder));
    mnuActivate->setText(qm::gui::LangText(txt::AccountInfoActivateOrder));
    mnuInactivate->setText(qm::gui::LangText(txt::AccountInfoInactivateOrder));
    mnuDeleteAll->setText(qm::gui::LangText(txt::DeleteAll));
    mnuActivateAll->setText(qm::gui::LangText(txt::ActivateAll));
    mnuInactivateAll->setText(qm::gui::LangText(txt::InactivateAll));
    mnuReport->setText(qm::gui::LangText(txt::OrderReportTitle));
    mnuColumns->setText(qm::gui::LangText(txt::EditColumns));
    table_->SetCaptions();
}

void TfrmOrderList::DisplaySettingsChanged()
{
    table_->ApplyColors();
    table_->RefreshAll();
}
