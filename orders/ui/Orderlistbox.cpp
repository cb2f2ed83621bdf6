#include "orders/ui/Orderlistbox.h"

#include "core/Langtext.h"
#include "orders/ui/Ordertbl.h"
#include "platform/gui/Controls.h"
#include "platform/gui/Grid.h"
#include "platform/gui/Menus.h"
#include "shell/ui/Fanoutevents.h"
#include "shell/ui/Windowfactory.h"

#include <QStatusBar>
#include <QVBoxLayout>

namespace {

enum : int32_t {
    kOrderlistboxTextOrders = 2308,
    kOrderlistboxTextChangeOrder = 917,
    kTextDeleteOrder = 918,
    kTextActivateOrder = 919,
    kTextInactivateOrder = 920,
    kTextDeleteAll = 914,
    kTextActivateAll = 915,
    kTextInactivateAll = 916,
    kOrderlistboxTextOrderReport = 1099,
    kTextEditColumns = 1595,
};

} // namespace

void TfrmOrderList::Register()
{
    using namespace qm::wm;
    RegisterWindowClass<TfrmOrderList>({.instances = Instances::Restore});
    Answer<PollDataChgEvent, TfrmOrderList>([](TfrmOrderList& w, PollDataChgEvent&) { w.PollDataChg(); });
    Answer<AccountLoadedEvent, TfrmOrderList>(
        [](TfrmOrderList& w, AccountLoadedEvent&) { w.AccountLoaded(); });
    Answer<ClearDataEvent, TfrmOrderList>([](TfrmOrderList& w, ClearDataEvent&) { w.AccountLoaded(); });
    Answer<LanguageEvent, TfrmOrderList>([](TfrmOrderList& w, LanguageEvent&) { w.UpdateLanguage(); });
    Answer<DisplaySettingsEvent, TfrmOrderList>(
        [](TfrmOrderList& w, DisplaySettingsEvent&) { w.DisplaySettingsChanged(); });
}

TfrmOrderList::TfrmOrderList(QWidget* owner) : Form({.style = qm::gui::FormStyle::MdiChild}, owner)
{
    SetClientSize(640, 240);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    grid = new qm::gui::Grid(this);
    statusBar = new QStatusBar(this);
    layout->addWidget(grid);
    layout->addWidget(statusBar);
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
    table_->RefreshChanged();
    table_->RefreshIfDue();
}

void TfrmOrderList::UpdateLanguage()
{
    SetCaption(qm::gui::LangText(kOrderlistboxTextOrders));
    mnuChange->setText(qm::gui::LangText(kOrderlistboxTextChangeOrder));
    mnuDelete->setText(qm::gui::LangText(kTextDeleteOrder));
    mnuActivate->setText(qm::gui::LangText(kTextActivateOrder));
    mnuInactivate->setText(qm::gui::LangText(kTextInactivateOrder));
    mnuDeleteAll->setText(qm::gui::LangText(kTextDeleteAll));
    mnuActivateAll->setText(qm::gui::LangText(kTextActivateAll));
    mnuInactivateAll->setText(qm::gui::LangText(kTextInactivateAll));
    mnuReport->setText(qm::gui::LangText(kOrderlistboxTextOrderReport));
    mnuColumns->setText(qm::gui::LangText(kTextEditColumns));
    table_->SetCaptions();
}

void TfrmOrderList::DisplaySettingsChanged()
{
    table_->ApplyColors();
    table_->RefreshAll();
}
