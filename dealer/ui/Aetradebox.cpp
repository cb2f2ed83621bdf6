/*
 * Puts an order table above a trade table in one window and routes the panel, the pop-up menus and
 * the program's broadcasts to them. The constructor builds the controls and tables, FormShow sets
 * up the grids and fills them, and PollDataChg then carries list changes and delayed sizing.
 * UpdateControlStates is the one place where check marks, visibility and enabling follow the
 * current settings, so code that changes hide-confirmed or AutoChangeAcc calls it afterwards. The
 * order actions are shown only to users who may act on AE orders.
 */
#include "dealer/ui/Aetradebox.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

#include <algorithm>

#include "base/registry/Reginifile.h"
#include "core/Langtext.h"
#include "core/Rights.h"
#include "core/Textids.h"
#include "dealer/Aeinfo.h"
#include "dealer/ui/Aetradeevents.h"
#include "links/Clientlog.h"
#include "links/Pricedata.h"
#include "platform/gui/Controls.h"
#include "platform/gui/Formplace.h"
#include "platform/gui/Grid.h"
#include "platform/gui/Menus.h"
#include "shell/ui/Desktopanswers.h"
#include "shell/ui/Entrypoints.h"
#include "shell/ui/Fanoutevents.h"
#include "shell/ui/Windowfactory.h"

void TfrmAETrade::Register()
{
    using namespace qm::wm;
    RegisterWindowClass<TfrmAETrade>({.required = {Right::Administrator, Right::AeTrade}});
    Answer<PollDataChgEvent, TfrmAETrade>([](TfrmAETrade& w, PollDataChgEvent&) { w.PollDataChg(); });
    Answer<DisplaySettingsEvent, TfrmAETrade>(
        [](TfrmAETrade& w, DisplaySettingsEvent&) { w.ApplyDisplaySettings(); });
    Answer<LanguageEvent, TfrmAETrade>([](TfrmAETrade& w, LanguageEvent&) { w.UpdateLanguage(); });
    Answer<PriceReadyEvent, TfrmAETrade>([](TfrmAETrade& w, PriceReadyEvent&) { w.PriceReadyUpdate(); });
    Answer<ProductLoadedInAETradeEvent, TfrmAETrade>(
        [](TfrmAETrade& w, ProductLoadedInAETradeEvent& e) { w.RefreshProduct(e.product.Text()); });
    AnswerDesktop<TfrmAETrade>();
}

TfrmAETrade::TfrmAETrade(QWidget* owner)
    : Form({.style = qm::gui::FormStyle::MdiChild, .widensToLayout = true}, owner)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    pnlTop = new QWidget(this);
    // orderTbl_ is still empty here. The lambda looks it up at the click, by which time the
    // constructor has created it.
    QHBoxLayout* panel = AddAEOrderButtons(
        pnlTop, OrderButtons(), [this](void (TAEOrderTbl::*action)()) { ((*orderTbl_).*action)(); });
    chkOwn = new QCheckBox(pnlTop);
    chkShowAE = new QCheckBox(pnlTop);
    btnChangeAcc = new QPushButton(pnlTop);
    chkAutoChgAcc = new QCheckBox(pnlTop);
    for (QWidget* w : std::initializer_list<QWidget*>{chkOwn, chkShowAE, btnChangeAcc, chkAutoChgAcc})
        panel->addWidget(w);
    panel->addStretch(1);
    // A box changed from code runs its handler as a click does, so the two
    // filters never stay checked together.
    connect(chkOwn, &QCheckBox::toggled, this, [this] { OwnClicked(); });
    connect(chkShowAE, &QCheckBox::toggled, this, [this] { ShowAEClicked(); });
    connect(btnChangeAcc, &QPushButton::clicked, this, [this] { ChangeAccClicked(); });
    // Uses clicked, not toggled, so that UpdateControlStates can set this box from AutoChangeAcc
    // without running the handler, which would call UpdateControlStates again.
    connect(chkAutoChgAcc, &QCheckBox::clicked, this, [this] { AutoChangeAccClicked(); });
    layout->addWidget(pnlTop);

    splAEOrder = new QSplitter(Qt::Vertical, this);
    splAEOrder->setChildrenCollapsible(false);
    tblOrder = new qm::gui::Grid(splAEOrder);
    tblTrade = new qm::gui::Grid(splAEOrder);
    splAEOrder->addWidget(tblOrder);
    splAEOrder->addWidget(tblTrade);
    // The trade grid takes the extra height when the window grows; the order grid keeps its size.
    splAEOrder->setStretchFactor(1, 1);
    layout->addWidget(splAEOrder, 1);
    orderTbl_ = std::make_unique<TAEOrderTbl>(tblOrder);
    tradeTbl_ = std::make_unique<TAETradeTbl>(tblTrade);

    popOrder = new qm::gui::PopupMenu(this);
    // The menu entries start without text; SetCaptions fills them in, at first showing and after a
    // language change.
    mnuChangeOrder = qm::gui::AddMenuItem(popOrder, {}, [this] { orderTbl_->ChangeCurrentOrder(); });
    mnuDeleteOrder = qm::gui::AddMenuItem(popOrder, {}, [this] { orderTbl_->DeleteCurrentOrder(); });
    mnuChangeAcc = qm::gui::AddMenuItem(popOrder, {}, [this] { orderTbl_->SwitchToRowAccount(); });
    popTrade = new qm::gui::PopupMenu(this);
    mnuHideConfirmedTrade = qm::gui::AddMenuItem(popTrade, {}, [this] { HideConfirmedClicked(true); });
    mnuShowConfirmedTrade = qm::gui::AddMenuItem(popTrade, {}, [this] { HideConfirmedClicked(false); });
    mnuGroupTrade = qm::gui::AddMenuItem(popTrade, {}, [this] { GroupTradeClicked(); });
    mnuTradeChgAcc = qm::gui::AddMenuItem(popTrade, {}, [this] { tradeTbl_->SwitchToRowAccount(); });
    // The two entries show one setting from both sides, so exactly one carries the check mark
    // after UpdateControlStates.
    mnuHideConfirmedTrade->setCheckable(true);
    mnuShowConfirmedTrade->setCheckable(true);
    tblOrder->SetPopupMenu(popOrder);
    tblTrade->SetPopupMenu(popTrade);
    // The colours have to be in place before FormShow, where SetupGrid already shows rows with
    // them.
    orderTbl_->ApplyColors();
    tradeTbl_->ApplyColors();
    resize(900, 520);
}

TfrmAETrade::~TfrmAETrade() = default;

// Puts a handler in front of the one the grid already has, so the last clicked grid is known
// before the table reacts. It must run after SetupGrid, which assigns the order grid's handlers
// outright and would discard this wrapper.
void TfrmAETrade::WatchClicks(qm::gui::Grid* grid, bool orderGrid)
{
    // Kept by value, because the next statement overwrites the grid's own copy.
    auto onClick = grid->OnClickCell;
    grid->OnClickCell = [this, orderGrid, onClick](int col, int row) {
        orderClickedLast_ = orderGrid;
        if (onClick)
            onClick(col, row);
    };
    auto onRightClick = grid->OnRightClickCell;
    grid->OnRightClickCell = [this, orderGrid, onRightClick](int col, int row) {
        orderClickedLast_ = orderGrid;
        if (onRightClick)
            onRightClick(col, row);
    };
}

void TfrmAETrade::FormShow()
{
    SetCaptions();
    // Until a grid is clicked, the account button acts on the order grid.
    orderClickedLast_ = true;
    tradeTbl_->SetupGrid();
    orderTbl_->SetupGrid();
    WatchClicks(tblOrder, true);
    WatchClicks(tblTrade, false);
    {
        // Without the block, unchecking the box would run OwnClicked and refresh both tables
        // before the refreshes below. The handler is silenced, so the two filter flags are cleared
        // by hand.
        const QSignalBlocker block(chkOwn);
        chkOwn->setChecked(false);
    }
    tradeTbl_->SetOwn(false);
    orderTbl_->SetOwn(false);
    tradeTbl_->Refresh();
    orderTbl_->Refresh();
    mnuGroupTrade->setVisible(true);
    UpdateControlStates();
}

void TfrmAETrade::FormClose(qm::gui::CloseAction& action)
{
    // Freeing the window also ends its tables, so filters and grouping do not outlive it; what
    // should last goes through SaveDesktop.
    action = qm::gui::CloseAction::Free;
}

void TfrmAETrade::SetCaptions()
{
    using qm::gui::LangText;
    SetCaption(LangText(txt::TradeConfirmation));
    SetAEOrderButtonCaptions(OrderButtons());
    chkOwn->setText(LangText(txt::BlotterOwn));
    chkShowAE->setText(LangText(txt::OnlyAE));
    btnChangeAcc->setText(LangText(txt::ChangeAcc));
    chkAutoChgAcc->setText(LangText(txt::AutoChangeAcc));
    mnuChangeOrder->setText(LangText(txt::AEChangeOrder));
    mnuDeleteOrder->setText(LangText(txt::AEDeleteOrder));
    mnuChangeAcc->setText(LangText(txt::ChangeAcc));
    mnuHideConfirmedTrade->setText(LangText(txt::HideConfirmedTrade));
    mnuShowConfirmedTrade->setText(LangText(txt::ShowConfirmedTrade));
    mnuGroupTrade->setText(LangText(txt::GroupTrades));
    mnuTradeChgAcc->setText(LangText(txt::ChangeAcc));
}

void TfrmAETrade::UpdateControlStates()
{
    qm::gui::SetMenuItemChecked(mnuHideConfirmedTrade, tradeTbl_->HideConfirmed());
    qm::gui::SetMenuItemChecked(mnuShowConfirmedTrade, !tradeTbl_->HideConfirmed());
    // The order actions belong to users with the AE order right on every
    // path: the buttons and the pop-up's change and delete alike.
    const bool mayAct = MayActOnAEOrders();
    for (QPushButton** b : OrderButtons())
        (*b)->setVisible(mayAct);
    mnuChangeOrder->setVisible(mayAct);
    mnuDeleteOrder->setVisible(mayAct);
    chkAutoChgAcc->setChecked(AutoChangeAcc);
    // With the automatic switch on, row actions change the account themselves, so the three manual
    // ways are greyed out together.
    btnChangeAcc->setEnabled(!AutoChangeAcc);
    mnuChangeAcc->setEnabled(!AutoChangeAcc);
    mnuTradeChgAcc->setEnabled(!AutoChangeAcc);
}

// Turns the own filter on or off for both tables and keeps it exclusive with the AE filter.
// Example: with chkShowAE checked, checking chkOwn unchecks it, which runs ShowAEClicked with
// false. That call skips its own branch and cannot come back here, so the two handlers do not
// loop.
void TfrmAETrade::OwnClicked()
{
    const bool own = chkOwn->isChecked();
    orderTbl_->SetOwn(own);
    tradeTbl_->SetOwn(own);
    if (own) {
        // Cleared before the box is changed, so no refresh runs with both filters on.
        orderTbl_->SetOnlyAE(false);
        chkShowAE->setChecked(false);
    }
    tradeTbl_->Refresh();
    orderTbl_->Refresh();
}

void TfrmAETrade::ShowAEClicked()
{
    const bool onlyAE = chkShowAE->isChecked();
    orderTbl_->SetOnlyAE(onlyAE);
    if (onlyAE) {
        orderTbl_->SetOwn(false);
        // Unchecking a checked chkOwn runs OwnClicked, which lifts the own filter from the trade
        // table and refreshes it; that is why this method does not touch the trade table itself.
        chkOwn->setChecked(false);
    }
    orderTbl_->Refresh();
}

void TfrmAETrade::ChangeAccClicked()
{
    if (orderClickedLast_)
        orderTbl_->SwitchToRowAccount();
    else
        tradeTbl_->SwitchToRowAccount();
}

void TfrmAETrade::AutoChangeAccClicked()
{
    AutoChangeAcc = chkAutoChgAcc->isChecked();
    UpdateControlStates();
}

void TfrmAETrade::HideConfirmedClicked(bool hide)
{
    tradeTbl_->SetHideConfirmed(hide);
    UpdateControlStates();
}

void TfrmAETrade::GroupTradeClicked()
{
    if (tradeTbl_->Grouped())
        tradeTbl_->GroupOff();
    else
        tradeTbl_->GroupOn();
}

void TfrmAETrade::PollDataChg()
{
    // Either list may not exist yet, and each table is updated only for its own list's change.
    if (AeTradeList && AeTradeList->IsChanged())
        tradeTbl_->UpdateChanged();
    if (AEOrderList && AEOrderList->IsChanged())
        orderTbl_->UpdateChanged();
    // Runs on every poll, changed or not: the delayed auto-size moves forward only through these
    // calls.
    tradeTbl_->Poll();
    orderTbl_->Poll();
}

void TfrmAETrade::ApplyDisplaySettings()
{
    tradeTbl_->ApplyColors();
    orderTbl_->ApplyColors();
    tradeTbl_->Refresh();
    orderTbl_->Refresh();
}

void TfrmAETrade::UpdateLanguage()
{
    SetCaptions();
    tradeTbl_->UpdateLanguage();
    orderTbl_->UpdateLanguage();
    // The rows are rebuilt as well, so cell texts that depend on the language are fetched anew.
    ApplyDisplaySettings();
}

void TfrmAETrade::PriceReadyUpdate()
{
    // Ignored until the product data is complete; then the tables are rebuilt once per event.
    if (ProductDataComplete != 0)
        ApplyDisplaySettings();
}

void TfrmAETrade::RefreshProduct(const std::string& code)
{
    // Both tables are told, because the product may stand in orders and trades alike.
    tradeTbl_->RefreshProduct(code);
    orderTbl_->RefreshProduct(code);
}

int TfrmAETrade::SplitPosition() const
{
    return tblOrder->height();
}

void TfrmAETrade::SetSplitPosition(int height)
{
    // Before the first layout the splitter may have no height, so the form's height stands in.
    // With a total of 500, a handle of 5 and `height` 200, the trade grid gets 295; a `height` of
    // 600 would give -105, which is raised to 1.
    const int total = splAEOrder->height() > 0 ? splAEOrder->height() : Height();
    splAEOrder->setSizes({height, std::max(total - height - splAEOrder->handleWidth(), 1)});
}

void TfrmAETrade::SaveDesktop(TRegIniFile& file, const std::string& section)
{
    SaveFormBounds(*this, file, section);
    file.WriteBool(section, "AutoChangeAcc", AutoChangeAcc);
    file.WriteInteger(section, "OrderVSplitPos", SplitPosition());
    file.WriteBool(section, "HideConfirmedTrade", tradeTbl_->HideConfirmed());
}

void TfrmAETrade::LoadDesktop(TRegIniFile& file, const std::string& section)
{
    // The bounds come first, because SetSplitPosition works from the height the window then has.
    LoadFormBounds(*this, file, section);
    // One switch for every AE trade window: the window loaded last decides.
    AutoChangeAcc = file.ReadBool(section, "AutoChangeAcc", true);
    SetSplitPosition(file.ReadInteger(section, "OrderVSplitPos", SplitPosition()));
    const bool hide = file.ReadBool(section, "HideConfirmedTrade", tradeTbl_->HideConfirmed());
    // An unchanged setting leaves the trade table alone.
    if (hide != tradeTbl_->HideConfirmed())
        tradeTbl_->SetHideConfirmed(hide);
    // Comes last, so the boxes and menus show both settings just read.
    UpdateControlStates();
}
