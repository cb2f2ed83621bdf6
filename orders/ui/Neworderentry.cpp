/*
 * Builds the order ticket and runs it: six order pages lie in one place below a row of product
 * tabs, whose contents are kept in items_. Make files the controls by name in controls_, where
 * handlers look them up. The constructor makes and connects them; InitWindow must follow to fill
 * accounts, texts and tabs. curProdCode_ holds the shown tab's product, while a code still being
 * typed counts after ApplyTypedProduct. A send handler reads the edits into an input record,
 * passes it to a free function and, once the order is sent, moves the focus and resets the ticket.
 */
#include "orders/ui/Neworderentry.h"

#include "core/Codemask.h"
#include "core/Commonio.h"
#include "core/Desktopprop.h"
#include "core/Kvttimer.h"
#include "core/Langtext.h"
#include "core/Options.h"
#include "core/Rights.h"
#include "core/Textids.h"
#include "links/Clientacc.h"
#include "links/Pricedata.h"
#include "links/Pricereq.h"
#include "links/Pricetext.h"
#include "links/Pricetick.h"
#include "links/Valuetext.h"
#include "orders/Maxqty.h"
#include "orders/Newordercontrols.h"
#include "orders/Orderchecks.h"
#include "orders/Orderfields.h"
#include "orders/ui/Accountlist.h"
#include "orders/ui/Formlayout.h"
#include "orders/ui/Neworderentryforhotkey.h"
#include "orders/ui/Ticketfields.h"
#include "platform/gui/Captionbtns.h"
#include "platform/gui/Controls.h"
#include "platform/gui/Convert.h"
#include "platform/gui/Guard.h"
#include "services/Shareddlgs.h"
#include "services/Webopeners.h"
#include "session/Multiswitch.h"
#include "shell/ui/Desktopanswers.h"
#include "shell/ui/Fanout.h"
#include "shell/ui/Fanoutevents.h"
#include "shell/ui/Windowfactory.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTimeEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <cstring>

using namespace qm::gui;

namespace {

// Room kept for an account or product name, so that the ticket does not
// change its width with every name; a longer name widens it.
constexpr int kNameWidth = 160;
constexpr int kTicketLogoHeight = 84;
// The least widths of price and quantity edits, and of tick edits.
constexpr int kEditWidth = 90;
constexpr int kTicksWidth = 50;

// Quantities of the ticket's order hot keys, in the order they are given to
// the actions.
uint16_t OrderKey(uint16_t TOrderKeyOptions::*member)
{
    // Taking the member as a pointer lets ApplyOrderHotKeys keep actions and keys in one table,
    // while the value is read from OrderKeys at the moment of the call.
    return OrderKeys.*member;
}

} // namespace

// --- The radio group ------------------------------------------------------------

TRadioGroup::TRadioGroup(QWidget* parent) : QWidget(parent)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
}

// Replaces the buttons and keeps the choice by its index, cut to the last button. With index 2
// chosen and two new captions, min(2, 1) chooses index 1; with nothing chosen, -1 stays -1; an
// empty list gives -1 as well. The old buttons are deleted at once, so this must not be called
// from a click of one of them.
void TRadioGroup::SetItems(const std::vector<QString>& captions)
{
    const int32_t kept = ItemIndex();
    for (QRadioButton* button : buttons_)
        delete button;
    buttons_.clear();
    for (const QString& caption : captions) {
        auto* button = new QRadioButton(caption, this);
        // Qt's own exclusiveness would refuse to uncheck the last checked button, and
        // SetItemIndex(-1) could then not clear the group. The click handler below keeps one
        // button checked instead.
        button->setAutoExclusive(false);
        const int32_t index = static_cast<int32_t>(buttons_.size());
        connect(button, &QRadioButton::clicked, this, [this, button, index] {
            // The clicked button is set again along with the others: without auto-exclusiveness a
            // click on a checked button unchecks it, and the group would be left with no choice.
            for (QRadioButton* other : buttons_)
                other->setChecked(other == button);
            emit clicked(index);
        });
        layout()->addWidget(button);
        buttons_.push_back(button);
    }
    SetItemIndex(std::min<int32_t>(kept, static_cast<int32_t>(buttons_.size()) - 1));
}

// Gives the position of the first checked button, or -1 when none is checked or the group is still
// empty. Callers that compare with 1 for the sell side therefore take an open choice as not a
// sell.
int32_t TRadioGroup::ItemIndex() const
{
    for (size_t i = 0; i < buttons_.size(); ++i)
        if (buttons_[i]->isChecked())
            return static_cast<int32_t>(i);
    return -1;
}

// An index that matches no button, such as -1, clears the whole group. setChecked does not emit
// clicked, so the group's own clicked signal stays silent and the caller has to refresh what
// depends on the choice.
void TRadioGroup::SetItemIndex(int32_t index)
{
    for (size_t i = 0; i < buttons_.size(); ++i)
        buttons_[i]->setChecked(static_cast<int32_t>(i) == index);
}

// --- Registration ---------------------------------------------------------------

namespace {

// Runs as the set-up step that Register hands over with the window class. The cast holds because
// this function is registered for TfrmNewOrderEntry alone.
void SetUpTicket(qm::gui::Form& form)
{
    auto& ticket = static_cast<TfrmNewOrderEntry&>(form);
    ticket.InitWindow();
    ticket.ApplyColours();
}

} // namespace

void TfrmNewOrderEntry::Register()
{
    using namespace qm::wm;
    // The class is tied to the AdvanceOrder right, and SetUpTicket comes with it because the
    // constructor leaves accounts, texts and tabs unfilled until InitWindow has run.
    RegisterWindowClass<TfrmNewOrderEntry>({.required = {Right::AdvanceOrder}, .setUp = SetUpTicket});
    AnswerAsAdvanceOrderTicket<TfrmNewOrderEntry>();
    // The single window takes no client-account list nor a chart's price,
    // and keeps its ticket apart from the desktop.
    Answer<FillFromChartEvent, TfrmNewOrderEntry>([](TfrmNewOrderEntry& w, FillFromChartEvent& e) {
        w.SetProductPrice(e.product.Text(), e.price, 0, 0);
    });
    Answer<ClientAccountListEvent, TfrmNewOrderEntry>(
        [](TfrmNewOrderEntry& w, ClientAccountListEvent&) { w.FillClientAccounts(); });
    AnswerDesktop<TfrmNewOrderEntry>();
}

// --- Construction ---------------------------------------------------------------

TfrmNewOrderEntry::TfrmNewOrderEntry(QWidget* owner) : TfrmNewOrderEntry(owner, FormStyle::MdiChild) {}

// The order of these steps matters. BuildActions keeps the button pointers that BuildLayout sets,
// and ConnectHandlers finds its controls by the names given there, so both need the finished
// layout. RemoveCaption comes last because it activates that layout and fits the frame to it.
TfrmNewOrderEntry::TfrmNewOrderEntry(QWidget* owner, FormStyle style)
    : Form({.style = style,
            .border = BorderStyle::Single,
            .position = FormPosition::MainFormCenter,
            .systemMenuOnly = true},
           owner)
{
    items_ = CreateTicketItems();
    BuildLayout();
    BuildActions();
    ConnectHandlers();
    BuildFuncKeyMenus();
    FillItemLists();
    if (SingleWindowMode())
        RemoveCaption();
}

TfrmNewOrderEntry::~TfrmNewOrderEntry()
{
    // The controls outlive this part of the window; a focused edit's last
    // focus-out must not reach its handlers.
    for (const auto& [name, control] : controls_)
        control->disconnect(this);
}

// Makes a control, names it and files it under that name, which is how Control finds it later. A
// name must be used once in the ticket: a second control of the same name takes over the entry,
// and the first can no longer be looked up nor is it disconnected by the destructor. The parent
// widget owns the control.
template <class W> W* TfrmNewOrderEntry::Make(const char* name, QWidget* parent)
{
    auto* widget = new W(parent);
    widget->setObjectName(QString::fromLatin1(name));
    controls_[name] = widget;
    return widget;
}

// Two arrows fill a field of 16 by 22, the upper at 0 and the lower at 11. Both call the same step
// with their own direction, under RunGuarded. With an empty step the arrows are drawn but not
// connected, which avoids calling an empty std::function.
QWidget* TfrmNewOrderEntry::MakeSpin(const char* name, QWidget* parent, std::function<void(int32_t)> step)
{
    auto* spin = Make<QWidget>(name, parent);
    spin->setFixedSize(16, 22);
    for (const auto& [arrow, direction, y] :
         {std::tuple{Qt::UpArrow, kStepUp, 0}, std::tuple{Qt::DownArrow, kStepDown, 11}}) {
        QToolButton* button = Arrow(spin, arrow, 0, y);
        if (step)
            connect(button, &QToolButton::clicked, this,
                    [step, direction = direction] { RunGuarded([&] { step(direction); }); });
    }
    return spin;
}

QLineEdit* TfrmNewOrderEntry::MakeEdit(const char* name, QWidget* parent, int width)
{
    auto* edit = Make<QLineEdit>(name, parent);
    edit->setMinimumWidth(width);
    return edit;
}

// Puts an edit and its arrows side by side without a gap and returns the box around them, not the
// edit. Callers place the box in their layout and fetch the edit by its name.
QWidget* TfrmNewOrderEntry::MakeSpinEdit(const char* edit, const char* spin, QWidget* parent, int width,
                                         std::function<void(int32_t)> step)
{
    auto* box = new QWidget(parent);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(MakeEdit(edit, box, width));
    row->addWidget(MakeSpin(spin, box, std::move(step)));
    return box;
}

// Makes the step for a price edit. The product is read from curProdCode_ when the arrow is
// pressed, so one stepper serves whatever tab is shown. The edit's name is kept as a bare pointer
// and must outlive the ticket, as a string literal does.
std::function<void(int32_t)> TfrmNewOrderEntry::PriceStepper(const char* edit)
{
    return [this, edit](int32_t d) {
        StepEdit(edit, [&](std::string& text) { SpinPriceEdit(text, d, curProdCode_.c_str(), 0); });
    };
}

// Like PriceStepper, for quantities on the pages other than the normal one. The normal page's
// quantity goes through StepQty, which also heeds the quantity lock and brings the order value up
// to date.
std::function<void(int32_t)> TfrmNewOrderEntry::QtyStepper(const char* edit)
{
    return [this, edit](int32_t d) {
        StepEdit(edit, [&](std::string& text) { SpinQtyEdit(text, d, curProdCode_.c_str(), false); });
    };
}

QWidget* TfrmNewOrderEntry::MakePage(const char* name)
{
    auto* page = Make<QWidget>(name, this);
    // Every page keeps its room while hidden, so that the ticket keeps its
    // size when the page changes.
    QSizePolicy policy = page->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    page->setSizePolicy(policy);
    // The pages share cell 0, 0, so the one seen is a matter of visibility. BuildLayout has to
    // make pages_ before the first page is built.
    pages_->addWidget(page, 0, 0);
    return page;
}

TfrmNewOrderEntry::TGridPage TfrmNewOrderEntry::MakeGridPage(const char* name)
{
    QWidget* page = MakePage(name);
    auto* grid = new QGridLayout(page);
    grid->setContentsMargins(0, 0, 0, 0);
    return {page, grid};
}

QPushButton* TfrmNewOrderEntry::MakeConfirmButton(const char* name, QWidget* page)
{
    auto* button = Make<QPushButton>(name, page);
    button->setMinimumSize(116, 36);
    return button;
}

// Lays the tip and the T+1 box over one another on the left and the confirm button on the right;
// the column's stretch takes the spare width. The row has no parent until the caller adds it to
// the page's grid.
QHBoxLayout* TfrmNewOrderEntry::ConfirmRow(QWidget* page, const char* tips, const char* tPlus1,
                                           const char* button)
{
    auto* row = new QHBoxLayout;
    auto* column = new QVBoxLayout;
    column->addWidget(Make<QLabel>(tips, page));
    column->addWidget(Make<QCheckBox>(tPlus1, page));
    row->addLayout(column, 1);
    row->addWidget(MakeConfirmButton(button, page));
    return row;
}

// Closes a grid page with its function keys. For example EndPage(grid, 10, 4, 10, 15) puts keys 10
// to 15 in row 10 across four columns; the empty row 11 then takes spare height, so the fields
// stay at the top, and column 3 takes spare width.
void TfrmNewOrderEntry::EndPage(QGridLayout* grid, int row, int columns, int32_t first, int32_t last)
{
    grid->addLayout(FuncKeyRow(grid->parentWidget(), first, last), row, 0, 1, columns);
    grid->setRowStretch(row + 1, 1);
    grid->setColumnStretch(columns - 1, 1);
}

void TfrmNewOrderEntry::KeepPageRoom()
{
    // The page place only grows: once a page was shown, switching to a
    // smaller one keeps the ticket where it was.
    // A page never shown keeps the sizes its layouts had when it was made;
    // they are measured afresh.
    for (int32_t page = 0; page < kTicketPageCount; ++page) {
        QWidget* panel = Control(kTicketPagePanels[page]);
        for (QLayout* layout : panel->findChildren<QLayout*>())
            layout->invalidate();
        // expandedTo takes the greater width and the greater height separately: 300 by 200 joined
        // with 280 by 240 gives 300 by 240. The room can therefore be larger than any single page.
        pageRoom_ = pageRoom_.expandedTo(panel->sizeHint());
    }
    pages_->setColumnMinimumWidth(0, pageRoom_.width());
    pages_->setRowMinimumHeight(0, pageRoom_.height());
}

void TfrmNewOrderEntry::BuildLayout()
{
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(4, 4, 4, 4);
    root->setSpacing(4);
    // The window is as large as its texts need, and follows them when the
    // language or the hot-key captions change.
    root->setSizeConstraint(QLayout::SetFixedSize);
    pnlLogo = Make<QWidget>("pnlLogo", this);
    pnlLogo->setFixedHeight(kTicketLogoHeight);
    (new QHBoxLayout(pnlLogo))->setContentsMargins(0, 0, 0, 0);
    pnlLogo->hide();
    root->addWidget(pnlLogo);
    BuildHeader(root);
    // Made and added to the root before the pages, because MakePage puts its page into this grid.
    // Its place in the root also sets the pages between the header and the footer.
    pages_ = new QGridLayout;
    pages_->setContentsMargins(0, 0, 0, 0);
    root->addLayout(pages_);
    BuildNormalPage();
    BuildMarketPage();
    BuildStopPage();
    BuildOcoPage();
    BuildClosePage();
    BuildOpenClosePage();
    BuildFooter(root);
    BuildFuncKeys(root);
}

void TfrmNewOrderEntry::BuildHeader(QVBoxLayout* root)
{
    auto* account = new QHBoxLayout;
    auto* pnlAccNo = Make<QWidget>("pnlAccNo", this);
    auto* accNo = new QHBoxLayout(pnlAccNo);
    accNo->setContentsMargins(0, 0, 0, 0);
    accNo->addWidget(Make<QLabel>("lblAccNo", pnlAccNo));
    cboAccNo = Make<QComboBox>("cboAccNo", pnlAccNo);
    cboAccNo->setEditable(true);
    // A typed account stays text in the box: without this, pressing Enter would add whatever was
    // typed to the list of accounts.
    cboAccNo->setInsertPolicy(QComboBox::NoInsert);
    cboAccNo->setMinimumWidth(110);
    accNo->addWidget(cboAccNo);
    auto* info = Make<QToolButton>("btnAccInfo", pnlAccNo);
    info->setText(QStringLiteral("*"));
    accNo->addWidget(info);
    account->addWidget(pnlAccNo);
    chkLockAccNo = Make<QCheckBox>("chkLockAccNo", this);
    account->addWidget(chkLockAccNo);
    lblAccName = Make<QLabel>("lblAccName", this);
    lblAccName->setMinimumWidth(kNameWidth);
    account->addWidget(lblAccName, 1);
    BuildCaptionButtons(account);
    root->addLayout(account);

    auto* product = new QHBoxLayout;
    product->addWidget(Make<QLabel>("lblProdCode", this));
    txtProdCode = MakeEdit("txtProdCode", this, 110);
    // Codes are copied into keys of kCodeSize characters for lookups, so no longer text is taken
    // here.
    txtProdCode->setMaxLength(kCodeSize);
    product->addWidget(txtProdCode);
    chkLockId = Make<QCheckBox>("chkLockId", this);
    product->addWidget(chkLockId);
    lblProdName = Make<QLabel>("lblProdName", this);
    lblProdName->setMinimumWidth(kNameWidth);
    product->addWidget(lblProdName, 1);
    root->addLayout(product);

    auto* selectors = new QHBoxLayout;
    selectors->setSpacing(2);
    for (int32_t page = 0; page < kTicketPageCount; ++page) {
        auto* button = Make<QPushButton>(kTicketPageButtons[page], this);
        // Without focus of its own, a page button leaves the cursor in the edit being typed in,
        // and the click does not set off that edit's editingFinished.
        button->setFocusPolicy(Qt::NoFocus);
        button->setAutoFillBackground(true);
        connect(button, &QPushButton::clicked, this, [this, page] {
            RunGuarded([&] {
                if (orderPage_ != page)
                    SwitchPage(page);
            });
        });
        selectors->addWidget(button);
    }
    selectors->addStretch();
    root->addLayout(selectors);

    auto* tabs = new QHBoxLayout;
    tabProduct = Make<QTabBar>("tabProduct", this);
    tabProduct->setExpanding(false);
    tabProduct->setUsesScrollButtons(false);
    tabs->addWidget(tabProduct, 1);
    for (const auto& [name, text] : {std::pair{"btnAddTab", "+"}, std::pair{"btnDelProd", "-"}}) {
        auto* button = Make<QPushButton>(name, this);
        button->setText(QString::fromLatin1(text));
        button->setFixedWidth(20);
        tabs->addWidget(button);
    }
    root->addLayout(tabs);
}

void TfrmNewOrderEntry::BuildCaptionButtons(QHBoxLayout* row)
{
    // The callback tells the buttons apart by index, which follows the order of the Add calls;
    // kEntryHelpButton and kQuickModeButton have to stay in step with it. The help index opens the
    // web help, any other the quick-mode box.
    captionButtons = new CaptionButtons(this);
    captionButtons->Add(QStringLiteral("?"), QString());
    captionButtons->Add(QStringLiteral("Q"), QString());
    captionButtons->SetVisible(kQuickModeButton, false);
    captionButtons->OnClick = [this](int index, bool) {
        RunGuarded([&] {
            if (index == kEntryHelpButton)
                OpenWebHelp("help=0009105");
            else
                ShowQuickModeBox(*this);
        });
    };
    row->addWidget(captionButtons, 0, Qt::AlignTop);
}

// The wish is kept in layoutMode_ and not just applied, so that the ApplyLayout in FormShow brings
// out the same state again.
void TfrmNewOrderEntry::ShowLogoPanel(bool shown)
{
    layoutMode_ = shown ? 1 : 0;
    ApplyLayout();
}

// Logo and caption buttons take turns: with the logo shown the whole button strip is hidden,
// without it the help button comes back. The quick-mode button stays off in both cases.
void TfrmNewOrderEntry::ApplyLayout()
{
    logoShown_ = layoutMode_ == 1;
    pnlLogo->setVisible(logoShown_);
    captionButtons->SetVisible(kEntryHelpButton, !logoShown_);
    captionButtons->SetVisible(kQuickModeButton, false);
    captionButtons->setVisible(!logoShown_);
}

void TfrmNewOrderEntry::BuildFooter(QVBoxLayout* root)
{
    auto* netPos = new QHBoxLayout;
    netPos->addWidget(Make<QLabel>("lblNetPosT", this), 1);
    netPos->addWidget(Make<QLabel>("lblNetPosPL", this), 1);
    netPos->addWidget(Make<QCheckBox>("chkToTalpl", this));
    root->addLayout(netPos);

    auto* deletes = new QHBoxLayout;
    btnXBuy = Make<QPushButton>("btnXBuy", this);
    btnXSell = Make<QPushButton>("btnXSell", this);
    btnXBuySell = Make<QPushButton>("btnXBuySell", this);
    btnXLast = Make<QPushButton>("btnXLast", this);
    for (QPushButton* button : {btnXBuy, btnXSell, btnXBuySell, btnXLast})
        deletes->addWidget(button);
    root->addLayout(deletes);

    auto* bottom = new QHBoxLayout;
    chkHotKey = Make<QCheckBox>("chkHotKey", this);
    bottom->addWidget(chkHotKey);
    bottom->addWidget(Make<QPushButton>("btnSetHotKey", this));
    chkKeepSettings = Make<QCheckBox>("chkKeepSettings", this);
    bottom->addWidget(chkKeepSettings);
    bottom->addStretch();
    bottom->addWidget(Make<QPushButton>("btnQuickClosePos", this));
    bottom->addWidget(Make<QPushButton>("btnReverse", this));
    root->addLayout(bottom);
}

void TfrmNewOrderEntry::BuildNormalPage()
{
    const auto [p, grid] = MakeGridPage("pnlGeneral");
    pnlGeneral = p;
    grid->addWidget(Make<QLabel>("lblPrice", p), 0, 0);
    // Price and quantity of this page have steps of their own instead of PriceStepper and
    // QtyStepper, because a step here must also recompute the order value, and the quantity must
    // stand still under its lock.
    grid->addWidget(MakeSpinEdit("txtPrice", "udPrice", p, kEditWidth, [this](int32_t d) { StepPrice(d); }),
                    0, 1);
    // MakeSpinEdit returned the box around the edit, so the edit itself is fetched by the name it
    // was filed under.
    txtPrice = Named<QLineEdit>("txtPrice");
    grid->addWidget(Make<QLabel>("lblQty", p), 1, 0);
    grid->addWidget(MakeSpinEdit("txtQty", "udQty", p, kEditWidth, [this](int32_t d) { StepQty(d); }), 1, 1);
    txtQty = Named<QLineEdit>("txtQty");
    auto* qtyExtras = new QHBoxLayout;
    chkLockQty = Make<QCheckBox>("chkLockQty", p);
    qtyExtras->addWidget(chkLockQty);
    btnMaxQty = Make<QPushButton>("btnMaxQty", p);
    btnMaxQty->setFocusPolicy(Qt::NoFocus);
    qtyExtras->addWidget(btnMaxQty);
    txtOrderValue = MakeEdit("txtOrderValue", p, kEditWidth);
    txtOrderValue->setReadOnly(true);
    qtyExtras->addWidget(txtOrderValue, 1);
    grid->addLayout(qtyExtras, 1, 2);
    grid->addWidget(Make<QLabel>("lblReference", p), 2, 0);
    txtReference = MakeEdit("txtReference", p, kEditWidth);
    grid->addWidget(txtReference, 2, 1);
    chkLockType = Make<QCheckBox>("chkLockType", p);
    grid->addWidget(chkLockType, 2, 2);

    auto* gbpValidType = Make<QGroupBox>("gbpValidType", p);
    auto* validity = new QHBoxLayout(gbpValidType);
    validity->setContentsMargins(2, 2, 2, 2);
    validity->addWidget(Make<QLabel>("lblValidType", gbpValidType));
    cboValidType = Make<QComboBox>("cboValidType", gbpValidType);
    validity->addWidget(cboValidType);
    dtpSpecTime = Make<QDateEdit>("dtpSpecTime", gbpValidType);
    dtpSpecTime->setCalendarPopup(true);
    validity->addWidget(dtpSpecTime);
    validity->addStretch();
    grid->addWidget(gbpValidType, 3, 0, 1, 3);

    auto* trigger = new QHBoxLayout;
    chkStopOrder = Make<QCheckBox>("chkStopOrder", p);
    trigger->addWidget(chkStopOrder);
    cboStopOrder = Make<QComboBox>("cboStopOrder", p);
    trigger->addWidget(cboStopOrder);
    trigger->addWidget(Make<QLabel>("lblStopPrice", p));
    trigger->addWidget(
        MakeSpinEdit("txtStopPrice", "udStopPrice", p, kEditWidth, [this](int32_t d) { StepStopPrice(d); }));
    txtStopPrice = Named<QLineEdit>("txtStopPrice");
    trigger->addStretch();
    grid->addLayout(trigger, 4, 0, 1, 3);

    auto* kinds = new QHBoxLayout;
    chkAuctionOrder = Make<QCheckBox>("chkAuctionOrder", p);
    chkMarket = Make<QCheckBox>("chkMarket", p);
    chkInactive = Make<QCheckBox>("chkInactive", p);
    chkGenTPlus1 = Make<QCheckBox>("chkGenTPlus1", p);
    kinds->addWidget(chkAuctionOrder);
    kinds->addWidget(chkMarket);
    kinds->addWidget(chkInactive);
    kinds->addWidget(Make<QLabel>("lblInactive", p));
    kinds->addWidget(chkGenTPlus1);
    kinds->addStretch();
    grid->addLayout(kinds, 5, 0, 1, 3);
    grid->addWidget(Make<QLabel>("lblBuyLabel", p), 6, 0, 1, 3);
    grid->addWidget(Make<QLabel>("lblSellLabel", p), 7, 0, 1, 3);

    // A side lock hides the other side's button and shows in its place how
    // to unlock it.
    auto* sides = new QGridLayout;
    btnBuy = Make<QPushButton>("btnBuy", p);
    btnSell = Make<QPushButton>("btnSell", p);
    for (QPushButton* button : {btnBuy, btnSell})
        button->setMinimumHeight(40);
    // Each side shares a cell with the other side's unlock text: btnBuy with lblEscSell in column
    // 0, btnSell with lblEscBuy in column 1. ApplySideLock shows one of the two, so the sides do
    // not shift when a lock comes or goes.
    sides->addWidget(btnBuy, 0, 0);
    sides->addWidget(Make<QLabel>("lblEscSell", p), 0, 0);
    sides->addWidget(btnSell, 0, 1);
    sides->addWidget(Make<QLabel>("lblEscBuy", p), 0, 1);
    grid->addLayout(sides, 8, 0, 1, 3);
    grid->setRowStretch(9, 1);
    grid->setColumnStretch(2, 1);
}

void TfrmNewOrderEntry::BuildMarketPage()
{
    const auto [p, grid] = MakeGridPage("pnlMarket");
    auto* qty = new QHBoxLayout;
    qty->addWidget(Make<QLabel>("lblQty1", p));
    qty->addWidget(MakeSpinEdit("txtQty1", "udQty1", p, kEditWidth, QtyStepper("txtQty1")));
    qty->addWidget(Make<QPushButton>("btnMaxQty1", p));
    qty->addWidget(MakeEdit("txtOrderValue1", p, kEditWidth), 1);
    Named<QLineEdit>("txtOrderValue1")->setReadOnly(true);
    grid->addLayout(qty, 0, 0, 1, 2);
    auto* ticks = new QHBoxLayout;
    ticks->addWidget(Make<QLabel>("lblHitTicks", p));
    ticks->addWidget(MakeSpinEdit("txtHitTicks", "udHitTicks", p, kTicksWidth,
                                  [this](int32_t d) { StepTicks("txtHitTicks", d); }));
    ticks->addWidget(Make<QLabel>("lblJoinTicks", p));
    ticks->addWidget(MakeSpinEdit("txtJoinTicks", "udJoinTicks", p, kTicksWidth,
                                  [this](int32_t d) { StepTicks("txtJoinTicks", d); }));
    ticks->addStretch();
    grid->addLayout(ticks, 1, 0, 1, 2);
    const char* buttons[4] = {"btnHitBuy", "btnHitSell", "btnJoinBuy", "btnJoinSell"};
    const char* labels[4] = {"lblHitBuy", "lblHitSell", "lblJoinBuy", "lblJoinSell"};
    // Button i goes to row 2 + (i / 2) * 2 and column i % 2, its label one row lower. The hit
    // buttons land in row 2 with labels in row 3, the join buttons in row 4 with labels in row 5,
    // which leaves row 6 to the validity.
    for (int i = 0; i < 4; ++i) {
        auto* button = Make<QPushButton>(buttons[i], p);
        button->setMinimumHeight(44);
        grid->addWidget(button, 2 + (i / 2) * 2, i % 2);
        grid->addWidget(Make<QLabel>(labels[i], p), 3 + (i / 2) * 2, i % 2);
    }
    auto* validity = new QHBoxLayout;
    validity->addWidget(Make<QLabel>("lblValidTypeMarket", p));
    validity->addWidget(Make<QComboBox>("cboValidTypeMarket", p));
    validity->addWidget(Make<QCheckBox>("chkMktTPlus1", p));
    validity->addStretch();
    grid->addLayout(validity, 6, 0, 1, 2);
    grid->addLayout(FuncKeyRow(p, 7, 9), 7, 0, 1, 2);
    grid->setRowStretch(8, 1);
}

void TfrmNewOrderEntry::BuildStopPage()
{
    const auto [p, grid] = MakeGridPage("pnlStopOrder");
    grid->addWidget(Make<TRadioGroup>("rgpSelectPoint", p), 0, 0, 1, 4);
    grid->addWidget(Make<TRadioGroup>("rgpBuySell", p), 1, 0, 1, 4);
    const char* rows[3][3] = {{"lblStopLevel", "txtStopLevel", "udStopLevel"},
                              {"lblStopTol", "txtStopTol", "udStopTol"},
                              {"lblQty2", "txtQty2", "udQty2"}};
    // Goes with rows by index: steps[i] serves the edit of rows[i], so a new row needs an entry at
    // the same place in both. The tolerance is stepped as a distance from the stop level, below it
    // when index 1, the sell side, is chosen, and may go down to 0.
    const std::function<void(int32_t)> steps[3] = {
        [this](int32_t d) { StepStopLevel(d); },
        [this](int32_t d) {
            StepFromLevel("txtStopTol", Named<TRadioGroup>("rgpBuySell")->ItemIndex() == 1, 0, d);
        },
        QtyStepper("txtQty2")};
    for (int i = 0; i < 3; ++i) {
        grid->addWidget(Make<QLabel>(rows[i][0], p), 2 + i, 0);
        grid->addWidget(MakeSpinEdit(rows[i][1], rows[i][2], p, kEditWidth, steps[i]), 2 + i, 1);
    }
    grid->addWidget(Make<QCheckBox>("chkTrailStop", p), 5, 0);
    auto* trail = new QHBoxLayout;
    trail->addWidget(Make<QLabel>("lblTrailStep", p));
    // The trailing step is measured above the stop level and is given a minimum of 1, where the
    // tolerance may be 0.
    trail->addWidget(MakeSpinEdit("txtTrailStep", "udTrailStep", p, kTicksWidth,
                                  [this](int32_t d) { StepFromLevel("txtTrailStep", false, 1, d); }));
    trail->addStretch();
    grid->addLayout(trail, 5, 1, 1, 3);
    grid->addWidget(Make<QComboBox>("cboStopMarket", p), 6, 0, 1, 2, Qt::AlignLeft);
    auto* group = Make<QGroupBox>("grpStopValidType", p);
    auto* validity = new QHBoxLayout(group);
    validity->setContentsMargins(2, 2, 2, 2);
    validity->addWidget(Make<QLabel>("lblValidType2", group));
    validity->addWidget(Make<QComboBox>("cboValidType2", group));
    validity->addWidget(Make<QDateEdit>("dtpSpecTime1", group));
    validity->addStretch();
    grid->addWidget(group, 7, 0, 1, 4);
    grid->addWidget(Make<QLabel>("lblStopValue", p), 8, 0, 1, 4);
    grid->addLayout(ConfirmRow(p, "lblTips1", "chkStopTPlus1", "btnStopConfirm"), 9, 0, 1, 4);
    EndPage(grid, 10, 4, 10, 15);
}

void TfrmNewOrderEntry::BuildOcoPage()
{
    const auto [p, grid] = MakeGridPage("pnlOCO");
    grid->addWidget(Make<QLabel>("lblOCOCaption", p), 0, 0, 1, 3);
    grid->addWidget(Make<TRadioGroup>("rgpSelectPoint1", p), 1, 0, 1, 3);
    grid->addWidget(Make<TRadioGroup>("rgpBuySell1", p), 2, 0, 1, 3);
    const char* rows[4][3] = {{"lblProfit", "txtProfit", "udProfit"},
                              {"lblLoss", "txtLoss", "udLoss"},
                              {"lblLossTol", "txtLossTol", "udLossTol"},
                              {"lblQty3", "txtQty3", "udQty3"}};
    // In step with rows, entry by entry. Profit and loss share StepOcoLevel, which gets the edit's
    // name; the tolerance reads the loss level and the side at each press, so a change of either
    // counts from the next step.
    const std::function<void(int32_t)> steps[4] = {
        [this](int32_t d) { StepOcoLevel("txtProfit", d); },
        [this](int32_t d) { StepOcoLevel("txtLoss", d); },
        [this](int32_t d) {
            // A distance from the loss level, on the short side for a sell.
            const std::string base = Named<QLineEdit>("txtLoss")->text().toStdString();
            const bool sell = Named<TRadioGroup>("rgpBuySell1")->ItemIndex() == 1;
            StepEdit("txtLossTol", [&](std::string& text) {
                // Without a product there are no decimals to read the loss level by, and the text
                // is left as it is.
                const TProduct* product = FindProduct(curProdCode_.c_str());
                if (product != nullptr)
                    StepPriceEditFrom(text, TicketPriceOf(base, product->Decimals), sell, d,
                                      curProdCode_.c_str(), 0, INT32_MAX);
            });
        },
        QtyStepper("txtQty3")};
    for (int i = 0; i < 4; ++i) {
        grid->addWidget(Make<QLabel>(rows[i][0], p), 3 + i, 0);
        grid->addWidget(MakeSpinEdit(rows[i][1], rows[i][2], p, kEditWidth, steps[i]), 3 + i, 1);
    }
    grid->addWidget(Make<QLabel>("lblOcoValue", p), 7, 0, 1, 3);
    grid->addLayout(ConfirmRow(p, "lblTips2", "chkOcoTPlus1", "btnOcoConfirm"), 8, 0, 1, 3);
    EndPage(grid, 9, 3, 16, 21);
}

void TfrmNewOrderEntry::BuildClosePage()
{
    const auto [p, grid] = MakeGridPage("pnlClosePos");
    grid->addWidget(Make<QLabel>("lblPrice1", p), 0, 0);
    grid->addWidget(MakeSpinEdit("txtPrice1", "udPrice1", p, kEditWidth, PriceStepper("txtPrice1")), 0, 1);
    grid->addWidget(Make<QLabel>("lblQty4", p), 1, 0);
    grid->addWidget(MakeSpinEdit("txtQty4", "udQty4", p, kEditWidth, QtyStepper("txtQty4")), 1, 1);
    grid->addWidget(Make<QLabel>("lblValidType1", p), 2, 0);
    grid->addWidget(Make<QComboBox>("cboValidType1", p), 2, 1);
    grid->addWidget(Make<QCheckBox>("chkTrailPrice", p), 3, 0);
    grid->addWidget(MakeSpinEdit("txtTrailPrice", "udTrailPrice", p, kTicksWidth,
                                 [this](int32_t d) { StepFromAverage("txtTrailPrice", d); }),
                    3, 1);
    // Grid rows go by number, not by the order of the calls: this label stands in row 5, below the
    // T+1 box and the confirm button of row 4.
    grid->addWidget(Make<QLabel>("lblClosePosValue", p), 5, 0, 1, 3);
    grid->addWidget(Make<QCheckBox>("chkCloseTPlus1", p), 4, 0);
    grid->addWidget(MakeConfirmButton("btnCloseConfirm", p), 4, 2, Qt::AlignRight);
    EndPage(grid, 6, 3, 22, 27);
}

void TfrmNewOrderEntry::BuildOpenClosePage()
{
    QWidget* p = MakePage("pnlOpenClose1");
    auto* column = new QVBoxLayout(p);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(Make<QComboBox>("cboOpenCloseType", p), 0, Qt::AlignLeft);

    auto* open = Make<QGroupBox>("GroupBox7", p);
    auto* openGrid = new QGridLayout(open);
    openGrid->addWidget(Make<QLabel>("lblOpenPrice", open), 0, 0);
    openGrid->addWidget(
        MakeSpinEdit("txtOpenPrice", "udOpenPrice", open, kEditWidth, PriceStepper("txtOpenPrice")), 0, 1);
    auto* market = new QHBoxLayout;
    market->addWidget(Make<QCheckBox>("chkMarketTrailPrice", open));
    market->addWidget(Make<QLabel>("lblMarketTrailPrice", open));
    market->addWidget(
        MakeSpinEdit("txtMarketTrailPrice", "udMarketTrailPrice", open, kTicksWidth, [this](int32_t d) {
            // The leading whole number plus or minus one, unbounded.
            StepEdit("txtMarketTrailPrice", [&](std::string& text) {
                // strtoll reads the leading digits and gives 0 when there are none, so from an
                // empty edit one step up shows 1 and one step down shows -1.
                text = std::to_string(std::strtoll(text.c_str(), nullptr, 10) + (d == kStepUp ? 1 : -1));
            });
            UpdateOpenTrailLabels();
        }));
    market->addStretch();
    openGrid->addLayout(market, 0, 2);
    openGrid->addWidget(Make<QLabel>("lblQty5", open), 1, 0);
    openGrid->addWidget(MakeSpinEdit("txtQty5", "udQty5", open, kEditWidth, QtyStepper("txtQty5")), 1, 1);
    auto* value = new QHBoxLayout;
    value->addWidget(Make<QPushButton>("btnMaxQty2", open));
    value->addWidget(MakeEdit("txtOrderValue2", open, kEditWidth), 1);
    Named<QLineEdit>("txtOrderValue2")->setReadOnly(true);
    openGrid->addLayout(value, 1, 2);
    // The side of a price-type exit, or the hit prices of "Mkt": each pair
    // keeps its room while the other shows.
    auto* exitSide = new QHBoxLayout;
    for (const char* name : {"rbtBuy", "rbtSell"}) {
        auto* side = Make<QRadioButton>(name, open);
        // Both sides may be unchosen at once, which an auto-exclusive pair would not allow. The
        // click handlers in ConnectHandlers clear the partner when one is checked.
        side->setAutoExclusive(false);
        exitSide->addWidget(side);
    }
    for (const char* name : {"lblBuy1", "lblSell1"})
        exitSide->addWidget(Make<QLabel>(name, open));
    for (const char* name : {"rbtBuy", "rbtSell", "lblBuy1", "lblSell1"}) {
        QSizePolicy policy = Control(name)->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        Control(name)->setSizePolicy(policy);
    }
    exitSide->addStretch();
    openGrid->addLayout(exitSide, 2, 0, 1, 3);
    openGrid->setColumnStretch(2, 1);
    column->addWidget(open);

    auto* close = Make<QGroupBox>("GroupBox6", p);
    auto* closeGrid = new QGridLayout(close);
    // The profit and loss levels and the trailing levels take turns in one place.
    const char* levels[2][3][3] = {{{"lblProfit1", "txtProfit1", "udProfit1"},
                                    {"lblLoss1", "txtLoss1", "udLoss1"},
                                    {"lblLossTol1", "txtLossTol1", "udLossTol1"}},
                                   {{"lblStopLoss", "txtStopLoss", "udStopLoss"},
                                    {"lblStopLossTol", "txtStopLossTol", "udStopLossTol"},
                                    {"lblTrailStop", "txtTrailStop", "udTrailStop"}}};
    const char* panels[2] = {"pnlProfitLoss", "pnlTrailLevel"};
    // In prices a level steps one tick of itself; in points one tick at the
    // open price plus the distance.
    const auto level = [this](const char* edit, int32_t priceType, int32_t pointsType) {
        return [this, edit, priceType, pointsType](int32_t d) {
            const int32_t type = Named<QComboBox>("cboOpenCloseType")->currentIndex();
            // The profit edit also serves the two types that have a profit level and no loss; the
            // other edits go by the type pair they were given. The name is compared as
            // std::string, by its characters and not by its address. Under a type that matches
            // neither branch the arrows do nothing.
            if (type == priceType || (edit == std::string("txtProfit1") && type == ccProfitPrice))
                PriceStepper(edit)(d);
            else if (type == pointsType || (edit == std::string("txtProfit1") && type == ccProfitPoints))
                StepFromOpen(edit, 1, d);
        };
    };
    // Indexed like levels: panel first, then place in the panel. Both tables are read with the
    // same k and i below, so entries have to be moved in both together.
    const std::function<void(int32_t)> exitSteps[2][3] = {
        {level("txtProfit1", ccOcoPrice, ccOcoPoints), level("txtLoss1", ccOcoPrice, ccOcoPoints),
         [this](int32_t d) { StepFromOpen("txtLossTol1", 0, d); }},
        {level("txtStopLoss", ccStopPrice, ccStopPoints),
         [this](int32_t d) { StepFromOpen("txtStopLossTol", 1, d); },
         [this](int32_t d) { StepFromOpen("txtTrailStop", 1, d); }}};
    for (int k = 0; k < 2; ++k) {
        auto* panel = Make<QWidget>(panels[k], close);
        QSizePolicy policy = panel->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        panel->setSizePolicy(policy);
        auto* grid = new QGridLayout(panel);
        grid->setContentsMargins(0, 0, 0, 0);
        for (int i = 0; i < 3; ++i) {
            auto* label = new QHBoxLayout;
            if (k == 1 && i == 2)
                label->addWidget(Make<QCheckBox>("chkTrailStopTol", panel));
            label->addWidget(Make<QLabel>(levels[k][i][0], panel));
            label->addStretch();
            // Places run left to right, two to a row: i = 0 gives row 0, column 0; i = 1 gives row
            // 0, column 2; i = 2 gives row 1, column 0. The edit follows one column to the right
            // of its label.
            grid->addLayout(label, i / 2, (i % 2) * 2);
            grid->addWidget(
                MakeSpinEdit(levels[k][i][1], levels[k][i][2], panel, kTicksWidth, exitSteps[k][i]), i / 2,
                (i % 2) * 2 + 1);
        }
        // Both panels go into the same cell and keep their room while hidden, so changing the
        // open/close type does not change the size of the group.
        closeGrid->addWidget(panel, 0, 0, 1, 2);
    }
    auto* stop = new QHBoxLayout;
    stop->addWidget(Make<QCheckBox>("chkStopOrder1", close));
    stop->addWidget(Make<QComboBox>("cboStopOrder1", close));
    stop->addWidget(Make<QLabel>("lblStopPrice1", close));
    stop->addWidget(MakeSpinEdit("txtStopPrice1", "udStopPrice1", close, kTicksWidth, [this](int32_t d) {
        // An empty trigger starts from the open price.
        const std::string open = Named<QLineEdit>("txtOpenPrice")->text().toStdString();
        StepEdit("txtStopPrice1", [&](std::string& text) {
            const TProduct* product = FindProduct(curProdCode_.c_str());
            // An unknown product gives a base of 0, since the open price cannot be read without
            // its decimals.
            const int32_t base = product ? TicketPriceOf(open, product->Decimals) : 0;
            SpinPriceEdit(text, d, curProdCode_.c_str(), base);
        });
    }));
    stop->addStretch();
    closeGrid->addLayout(stop, 1, 0, 1, 2);
    auto* time = new QHBoxLayout;
    time->addWidget(Make<QCheckBox>("chkTimeToPos", close));
    time->addWidget(Make<QDateEdit>("dtDate", close));
    auto* clock = Make<QTimeEdit>("dtTime", close);
    clock->setDisplayFormat(QStringLiteral("HH:mm"));
    time->addWidget(clock);
    time->addStretch();
    closeGrid->addLayout(time, 2, 0, 1, 2);
    column->addWidget(close);

    auto* flags = new QHBoxLayout;
    flags->addWidget(Make<QCheckBox>("chkInactive1", p));
    flags->addWidget(Make<QCheckBox>("chkOpClTPlus1", p));
    flags->addStretch();
    column->addLayout(flags);
    auto* sides = new QHBoxLayout;
    for (const char* name : {"btnBuy1", "btnSell1"}) {
        auto* button = Make<QPushButton>(name, p);
        button->setMinimumHeight(28);
        sides->addWidget(button);
    }
    column->addLayout(sides);
    column->addStretch();
}

QHBoxLayout* TfrmNewOrderEntry::FuncKeyRow(QWidget* page, int32_t first, int32_t last)
{
    // The keys share the page's width; their captions are short names.
    auto* row = new QHBoxLayout;
    row->setSpacing(2);
    // Both ends count: first 7 and last 9 make btnFunc7, btnFunc8 and btnFunc9. The numbers must
    // not overlap between pages, as the names are keys in controls_.
    for (int32_t k = first; k <= last; ++k) {
        auto* button = Make<QPushButton>(("btnFunc" + std::to_string(k)).c_str(), page);
        button->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        button->setMinimumWidth(40);
        row->addWidget(button);
    }
    return row;
}

void TfrmNewOrderEntry::BuildFuncKeys(QVBoxLayout* root)
{
    auto* panel = Make<QWidget>("pnlFuncKeys", this);
    auto* row = new QHBoxLayout(panel);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    for (int32_t i = 0; i < 10; ++i) {
        // The ten keys are named btnFuncA to btnFuncJ, which keeps them apart from the numbered
        // keys of the pages.
        const std::string name = std::string("btnFunc") + static_cast<char>('A' + i);
        // The keys share the ticket's width, so that showing them keeps it.
        auto* button = Make<QPushButton>(name.c_str(), panel);
        button->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        button->setMinimumWidth(30);
        row->addWidget(button);
    }
    root->addWidget(panel);
    // The keys are shown from the ticket's context menu, which comes with its
    // settings; until then the panel stays hidden.
    panel->hide();
}

// Gives null for a name that was not filed by Make. Most callers here use the result unchecked,
// which holds as long as the literal names match those given in the Build methods.
QWidget* TfrmNewOrderEntry::Control(const std::string& name) const
{
    const auto it = controls_.find(name);
    return it == controls_.end() ? nullptr : it->second;
}

// --- Actions and keys ------------------------------------------------------------

void TfrmNewOrderEntry::BuildActions()
{
    ActionList& actions = Actions();
    // A key acts like a click on its button and runs the same handler. It counts just while the
    // hot-key mode is on and the button could be clicked with the mouse, so rights and control
    // rules that hide or disable a button stop its key too. The pointer is copied here, so the
    // button must exist already.
    const auto press = [this](QPushButton* button) {
        return [this, button] {
            if (chkHotKey->isChecked() && button->isEnabled() && button->isVisible())
                button->click();
        };
    };
    // A price is followed on the normal page, while the hot keys are on.
    const auto follow = [this](char level, char lock) {
        // The page and mode are tested when the key comes, not when the action is made. On the
        // market and open/close pages the same keys are taken up by FormKeyUp instead.
        return [this, level, lock] {
            if (orderPage_ == kPageNormal && chkHotKey->isChecked())
                FollowPrice(level, lock);
        };
    };
    actions.Add("delBuy", press(btnXBuy));
    actions.Add("delSell", press(btnXSell));
    actions.Add("delAll", press(btnXBuySell));
    actions.Add("actQuickClosePos", press(Named<QPushButton>("btnQuickClosePos")));
    // The first letter chooses the price, 'B' the bid and 'A' the ask; the second is the side the
    // ticket is locked to. So bid and ask keys join their own side of the market, a buy at the bid
    // or a sell at the ask being 'B','B' and 'A','S', while 'A','B' buys at the ask and 'B','S'
    // sells at the bid.
    actions.Add("actFollowBid", follow('B', 'B'));
    actions.Add("actFollowBuy", follow('A', 'B'));
    actions.Add("actFollowSell", follow('A', 'S'));
    actions.Add("actFollowAsk", follow('B', 'S'));
    actions.Add("delLast", press(btnXLast));
    // The reverse button is hidden from users without its right; the key
    // works only where the button could be pressed.
    actions.Add("actRev", press(Named<QPushButton>("btnReverse")));
    // Escape is fixed here and is not among the keys that ApplyOrderHotKeys sets, so changed order
    // keys do not move it.
    actions.Add("actUnselect", [this] { Unselect(); }).SetShortCut(vk::Escape);
    // The actions of the ticket's pages and keys, which the control rules
    // switch off with the others.
    for (const char* name : {"actNormal", "actMarket", "actStop", "actOco", "actClosePos"}) {
        // The last branch takes actClosePos, the one name left over. A name added to the list
        // needs a branch of its own, or it would open the close-position page.
        const int32_t page = name == std::string("actNormal")   ? kPageNormal
                             : name == std::string("actMarket") ? kPageMarket
                             : name == std::string("actStop")   ? kPageStop
                             : name == std::string("actOco")    ? kPageOco
                                                                : kPageClosePos;
        // Goes through the page button rather than SwitchPage, so that a page whose button is
        // disabled cannot be reached by key and an open page is not switched to again.
        actions.Add(name, [this, page] {
            if (QWidget* button = Control(kTicketPageButtons[page]); button && button->isEnabled())
                static_cast<QPushButton*>(button)->click();
        });
    }
    actions.Add("actBuy", [this] { PressBuy(); });
    actions.Add("actSell", [this] { PressSell(); });
    for (const char* name : {"actFunc1", "actFunc2", "actFunc3", "actFunc4", "actFunc5", "actFunc6",
                             "actConfirm", "actChangeText", "actChangeTab", "actDigitUp", "actDigitDown"})
        actions.Add(name, {});
    ApplyOrderHotKeys();
}

// Copies the present order keys to the actions' shortcuts. The actions must have been added first,
// as the result of Find is used unchecked. LoadDesktop calls this again, so that the ticket
// follows keys changed since it was built.
void TfrmNewOrderEntry::ApplyOrderHotKeys()
{
    const struct {
        const char* action;
        uint16_t TOrderKeyOptions::*key;
    } keys[] = {
        {"delBuy", &TOrderKeyOptions::OrderHKDelBuy},
        {"delSell", &TOrderKeyOptions::OrderHKDelSell},
        {"delAll", &TOrderKeyOptions::OrderHKDelAll},
        {"actFollowBid", &TOrderKeyOptions::OrderHKFollowBid},
        {"actFollowSell", &TOrderKeyOptions::OrderHKFollowSell},
        {"actFollowBuy", &TOrderKeyOptions::OrderHKFollowBuy},
        {"actFollowAsk", &TOrderKeyOptions::OrderHKFollowAsk},
        {"actQuickClosePos", &TOrderKeyOptions::OrderHKQClosePos},
        {"delLast", &TOrderKeyOptions::OrderHKDelLast},
        {"actRev", &TOrderKeyOptions::OrderHKReverse},
    };
    for (const auto& k : keys)
        Actions().Find(k.action)->SetShortCut(OrderKey(k.key));
}

bool TfrmNewOrderEntry::TypingAllowed() const
{
    // Typing can clash with the order keys just while the mode is on and on the three pages where
    // those keys act; elsewhere it is free.
    if (!chkHotKey->isChecked() ||
        (orderPage_ != kPageNormal && orderPage_ != kPageMarket && orderPage_ != kPageOpenClose))
        return true;
    // One key outside F1 to F12 is enough to forbid typing, for it could be a character that
    // belongs in an edit. With F1 to F10 on the ten actions typing is allowed; change one of them
    // to a letter and it is not. A key of 0 lies outside the range as well.
    for (uint16_t code : {OrderKeys.OrderHKDelBuy, OrderKeys.OrderHKDelSell, OrderKeys.OrderHKDelAll,
                          OrderKeys.OrderHKDelLast, OrderKeys.OrderHKFollowBid, OrderKeys.OrderHKFollowBuy,
                          OrderKeys.OrderHKFollowSell, OrderKeys.OrderHKFollowAsk, OrderKeys.OrderHKQClosePos,
                          OrderKeys.OrderHKReverse})
        if (code < vk::F1 || code > vk::F12)
            return false;
    return true;
}

void TfrmNewOrderEntry::UpdateHotKeyCaptions()
{
    const bool on = chkHotKey->isChecked();
    // Delete last and reverse are bound to the mode too, so that their keys
    // reach the hot-key table while it is off.
    for (const char* name : {"actFollowBid", "actFollowBuy", "actFollowSell", "actFollowAsk", "delBuy",
                             "delSell", "delAll", "actQuickClosePos", "delLast", "actRev"})
        Actions().Find(name)->SetEnabled(on);
    auto* buy1 = Named<QPushButton>("btnBuy1");
    auto* sell1 = Named<QPushButton>("btnSell1");
    auto* reverse = Named<QPushButton>("btnReverse");
    // With the mode off the buttons carry their plain texts; with it on they show their keys too.
    // The method has to run after every change of chkHotKey made by code, since the box's handler
    // answers clicks alone.
    if (!on) {
        btnXBuy->setText(LangText(txt::XBuy));
        btnXSell->setText(LangText(txt::XSell));
        btnXBuySell->setText(LangText(txt::XAll));
        btnXLast->setText(LangText(txt::XLast));
        buy1->setText(LangText(txt::BuyButton));
        sell1->setText(LangText(txt::SellButton));
        reverse->setText(LangText(txt::Rev));
    } else {
        // Joins a text and its key as "text(key)". The length is passed to HotKeyCaption: the
        // narrow delete buttons ask with 3, the wider ones with 5, and the tool tips with 100 to
        // give the key in full.
        const auto withKey = [](TextId text, uint16_t key, int32_t length) {
            return FromUtf8(std::string(GetLangText(text)) + "(" + HotKeyCaption(key, length) + ")");
        };
        // English uses the short forms "X B" and "X S" on the buttons, which leaves room for the
        // key; the tool tips below keep the language's usual text.
        const bool english = CurrentLanguage() == 0;
        btnXBuy->setText(english ? FromUtf8("X B(" + HotKeyCaption(OrderKeys.OrderHKDelBuy, 3) + ")")
                                 : withKey(txt::XBuy, OrderKeys.OrderHKDelBuy, 3));
        btnXSell->setText(english ? FromUtf8("X S(" + HotKeyCaption(OrderKeys.OrderHKDelSell, 3) + ")")
                                  : withKey(txt::XSell, OrderKeys.OrderHKDelSell, 3));
        btnXBuySell->setText(withKey(txt::XAll, OrderKeys.OrderHKDelAll, 3));
        btnXLast->setText(withKey(txt::XLast, OrderKeys.OrderHKDelLast, 3));
        btnXBuy->setToolTip(withKey(txt::XBuy, OrderKeys.OrderHKDelBuy, 100));
        btnXSell->setToolTip(withKey(txt::XSell, OrderKeys.OrderHKDelSell, 100));
        btnXBuySell->setToolTip(withKey(txt::XAll, OrderKeys.OrderHKDelAll, 100));
        btnXLast->setToolTip(withKey(txt::XLast, OrderKeys.OrderHKDelLast, 100));
        buy1->setText(withKey(txt::BuyButton, OrderKeys.OrderHKFollowBuy, 5));
        sell1->setText(withKey(txt::SellButton, OrderKeys.OrderHKFollowAsk, 5));
        // The key stands on a line of its own above the text, so the button grows in height rather
        // than in width.
        reverse->setText(
            FromUtf8("(" + HotKeyCaption(OrderKeys.OrderHKReverse, 5) + ")\n" + GetLangText(txt::Rev)));
    }
    RefreshInfo();
    UpdateMarketLabels();
}

void TfrmNewOrderEntry::FormKeyDown(KeyCode& key)
{
    if (key.code == vk::Up)
        SpinFocused(kStepUp);
    else if (key.code == vk::Down)
        SpinFocused(kStepDown);
    // The hot-key table has its own bits for Shift, Alt and Ctrl, so the form's shift state is
    // translated before KeyText turns key and state into the text that the slots are searched by.
    uint8_t shift = 0;
    if (key.shift & ssShift)
        shift |= kHkShift;
    if (key.shift & ssAlt)
        shift |= kHkAlt;
    if (key.shift & ssCtrl)
        shift |= kHkCtrl;
    // A key without a text has no place in the table. The arrow keys have been dealt with above by
    // then, and the key travels on unchanged.
    const std::string text = hotKeys_.KeyText(key.code, shift);
    if (text.empty())
        return;
    // A key that pressed a button is spent: it must not travel on to the
    // controls around, which would press it again once the order's
    // confirmation closes.
    const int32_t slot = hotKeys_.IndexOf(text);
    if ((slot == THotKeyCtrl::kSlotBuy && PressBuy()) || (slot == THotKeyCtrl::kSlotSell && PressSell()))
        key.code = 0;
}

void TfrmNewOrderEntry::SpinFocused(int32_t direction)
{
    if (orderPage_ != kPageNormal)
        return;
    // The arrow keys step an edit under the same condition as its arrows: it must be enabled and
    // hold the focus, and its spin must be enabled as well. At most one of the two edits can have
    // the focus, so a key makes one step at most.
    if (txtPrice->isEnabled() && txtPrice->hasFocus() && Control("udPrice")->isEnabled())
        StepPrice(direction);
    if (txtQty->isEnabled() && txtQty->hasFocus() && Control("udQty")->isEnabled())
        StepQty(direction);
}

bool TfrmNewOrderEntry::PressBuy()
{
    // Returns whether the button was pressed, which FormKeyDown needs to know whether the key is
    // spent. A lock on the sell side hides btnBuy, so its key is refused as well and goes on to
    // the other controls.
    if (orderPage_ != kPageNormal || !btnBuy->isEnabled() || !btnBuy->isVisible())
        return false;
    btnBuy->click();
    return true;
}

bool TfrmNewOrderEntry::PressSell()
{
    // As in PressBuy, with the sides exchanged: a lock on the buy side hides btnSell and makes
    // this return false.
    if (orderPage_ != kPageNormal || !btnSell->isEnabled() || !btnSell->isVisible())
        return false;
    btnSell->click();
    return true;
}

void TfrmNewOrderEntry::FollowPrice(char level, char lock)
{
    std::string text;
    if (const TProduct* product = FindProduct(curProdCode_.c_str())) {
        const int32_t price = level == 'B' ? product->BidPrice[0] : product->AskPrice[0];
        // Both ends of the int32_t range stand for no price. The order is then marked as an
        // auction order and the price is left empty; with a real price the mark is taken off.
        // setChecked does not set off the box's clicked handler, which would clear the price.
        const bool noValue = price == INT32_MAX || price == INT32_MIN;
        if (orderPage_ == kPageNormal)
            chkAuctionOrder->setChecked(noValue);
        if (!noValue)
            text = FormatPrice(price, product->Decimals, 1);
    }
    // Also runs with an empty text: for an unknown product or a missing price the old price must
    // not stay beside the new lock.
    txtPrice->setText(FromUtf8(text));
    if (txtPrice->isEnabled())
        txtPrice->setFocus();
    else if (txtQty->isEnabled())
        txtQty->setFocus();
    // The lock is set last, after price and focus. It stays until an order is sent or Escape is
    // pressed, both of which go through ClearSideLock.
    sideLock_ = lock;
    ApplySideLock();
}

void TfrmNewOrderEntry::ApplySideLock()
{
    btnBuy->setVisible(sideLock_ != 'S');
    btnSell->setVisible(sideLock_ != 'B');
    // Each unlock text shows exactly when the other side's button is hidden. isVisibleTo asks
    // whether the button would show if the page did, so the answer is right even while the page or
    // the window is not on the screen; isVisible would give false there.
    Control("lblEscBuy")->setVisible(!btnSell->isVisibleTo(pnlGeneral));
    Control("lblEscSell")->setVisible(!btnBuy->isVisibleTo(pnlGeneral));
    const TColor colour = sideLock_ == 'B'   ? DesktopColors.buyBackground
                          : sideLock_ == 'S' ? DesktopColors.sellBackground
                                             : clWindow;
    Paint(txtPrice, QPalette::Base, ToQColor(colour));
    // Locked, the mode stays on; unlocked, the control rules' state stands.
    if (sideLock_ != 0)
        chkHotKey->setEnabled(false);
}

void TfrmNewOrderEntry::ClearSideLock()
{
    sideLock_ = 0;
    // The control rules give the hot-key box back its state, then the
    // unlocked side shows.
    UpdateControls();
}

void TfrmNewOrderEntry::Unselect()
{
    if (orderPage_ != kPageNormal)
        return;
    // The lock is cleared first because UpdateControls runs with it and may change whether the
    // price can be edited, which is what the next test asks.
    ClearSideLock();
    if (txtPrice->isEnabled()) {
        if (!txtPrice->hasFocus())
            txtPrice->setFocus();
        txtPrice->clear();
    }
}

// --- Handlers ----------------------------------------------------------------------

void TfrmNewOrderEntry::ConnectHandlers()
{
    // Wraps a handler so that it runs inside RunGuarded. The handlers that take a signal's
    // argument call RunGuarded themselves, since this wrapper passes none on.
    const auto guarded = [](std::function<void()> f) { return [f = std::move(f)] { RunGuarded(f); }; };
    // currentChanged is also emitted when code changes the tab, unlike the clicked and textEdited
    // signals used below. Code that moves tabs therefore sets tabSwitching_, or this handler would
    // store and load pages in the middle of its work.
    connect(tabProduct, &QTabBar::currentChanged, this, [this](int index) {
        if (tabSwitching_)
            return;
        RunGuarded([&] {
            // The page typed on the tab being left is stored before the switch.
            const int32_t left = tabProduct->property("shownTab").toInt();
            // The bar already stands on the new tab when the signal comes. Going from tab 0 to tab
            // 2, it is put back to 0, so that SavePage stores the fields under the item they were
            // typed for, and then to 2. Without the way back, tab 2 would be overwritten with the
            // entries of tab 0. SelectTab then loads the new tab.
            tabSwitching_ = true;
            tabProduct->setCurrentIndex(left);
            SavePage(0);
            tabProduct->setCurrentIndex(index);
            tabSwitching_ = false;
            SelectTab(index);
            UpdateControls();
            ShowProductInLinkedWindows(curProdCode_.c_str());
        });
    });
    // editingFinished comes on Enter and on leaving the edit. Linked windows are told even when
    // the code is unchanged; ShowProduct returns early in that case.
    connect(txtProdCode, &QLineEdit::editingFinished, this, guarded([this] {
                if (txtProdCode->isReadOnly())
                    return;
                ApplyTypedProduct();
                UpdateControls();
                ShowProductInLinkedWindows(curProdCode_.c_str());
            }));
    // A typed account is normalized before it is switched to, while one picked from the list,
    // handled below, is switched to as it stands.
    connect(cboAccNo->lineEdit(), &QLineEdit::editingFinished, this, guarded([this] {
                NormalizeAccountText();
                SwitchToTypedAccount();
                RefreshInfo();
            }));
    connect(cboAccNo, QOverload<int>::of(&QComboBox::activated), this, guarded([this] {
                SwitchToTypedAccount();
                RefreshInfo();
            }));
    // textEdited answers the user's typing alone. Code that sets price or quantity, such as
    // StepPrice and FillMaxQty, has to call UpdateOrderValue itself.
    connect(txtPrice, &QLineEdit::textEdited, this, guarded([this] { UpdateOrderValue(true); }));
    connect(txtQty, &QLineEdit::textEdited, this, guarded([this] { UpdateOrderValue(true); }));
    connect(txtQty, &QLineEdit::editingFinished, this, guarded([this] {
                std::string qty = txtQty->text().toStdString();
                if (NormalizeQtyText(txtProdCode->text().toStdString(), qty))
                    txtQty->setText(FromUtf8(qty));
            }));
    connect(btnMaxQty, &QPushButton::clicked, this, guarded([this] {
                if (!chkLockQty->isChecked())
                    FillMaxQty();
            }));
    // The price is cleared whenever the box is clicked, on or off, before the control rules decide
    // which edits are open.
    connect(chkAuctionOrder, &QCheckBox::clicked, this, guarded([this] {
                txtPrice->clear();
                UpdateControls();
            }));
    for (QCheckBox* box : {chkStopOrder, chkInactive, chkMarket, chkLockAccNo, chkLockId, chkLockQty,
                           Named<QCheckBox>("chkTrailStop"), Named<QCheckBox>("chkTrailPrice"),
                           Named<QCheckBox>("chkInactive1"), Named<QCheckBox>("chkStopOrder1"),
                           Named<QCheckBox>("chkMarketTrailPrice"), Named<QCheckBox>("chkTimeToPos"),
                           Named<QCheckBox>("chkTrailStopTol")})
        connect(box, &QCheckBox::clicked, this, guarded([this] { UpdateControls(); }));
    // A second handler on this box, run after the first in the order of connecting. The caption
    // shows the lock as " * " in place of " - ".
    connect(chkLockId, &QCheckBox::clicked, this, guarded([this] { UpdateCaption(); }));
    for (const char* name :
         {"cboValidType", "cboValidTypeMarket", "cboValidType2", "cboStopMarket", "cboOpenCloseType"})
        connect(Named<QComboBox>(name), QOverload<int>::of(&QComboBox::activated), this,
                guarded([this] { UpdateControls(); }));
    // Choosing a trigger kind offers the order price as trigger, but just in an empty edit, so a
    // trigger already typed is kept. A price read as 0 counts as none and fills nothing.
    connect(cboStopOrder, QOverload<int>::of(&QComboBox::activated), this, guarded([this] {
                const TProduct* product = FindProduct(curProdCode_.c_str());
                if (product == nullptr || !txtStopPrice->text().isEmpty())
                    return;
                const int32_t price = PriceTextToInt(txtPrice->text().toStdString(), product->Decimals);
                if (price != 0)
                    txtStopPrice->setText(FromUtf8(FormatPrice(price, product->Decimals, 1)));
            }));
    connect(btnBuy, &QPushButton::clicked, this, guarded([this] { SendNormalOrder('B'); }));
    connect(btnSell, &QPushButton::clicked, this, guarded([this] { SendNormalOrder('S'); }));
    connect(btnXBuy, &QPushButton::clicked, this, guarded([this] { DeleteProductOrders('B'); }));
    connect(btnXSell, &QPushButton::clicked, this, guarded([this] { DeleteProductOrders('S'); }));
    connect(btnXBuySell, &QPushButton::clicked, this, guarded([this] { DeleteProductOrders('A'); }));
    connect(btnXLast, &QPushButton::clicked, this, guarded([this] { DeleteProductOrders('L'); }));
    connect(chkHotKey, &QCheckBox::clicked, this, guarded([this] {
                UpdateHotKeyCaptions();
                Control("btnSetHotKey")->setEnabled(chkHotKey->isChecked());
                UpdateControls();
            }));
    auto* quickClose = Named<QPushButton>("btnQuickClosePos");
    connect(quickClose, &QPushButton::clicked, this, guarded([this, quickClose] {
                // Disabled at once, so that a second click cannot close twice.
                quickClose->setEnabled(false);
                QuickClosePosition();
            }));
    connect(Named<QPushButton>("btnReverse"), &QPushButton::clicked, this,
            guarded([this] { ReversePosition(); }));
    connect(Named<QCheckBox>("chkToTalpl"), &QCheckBox::clicked, this,
            guarded([this] { UpdatePositionLabels(); }));
    connect(Named<QPushButton>("btnSetHotKey"), &QPushButton::clicked, this,
            guarded([this] { SetOrderHotKeys(); }));
    const struct {
        const char* button;
        char side;
        int32_t kind;
    } marketButtons[] = {{"btnHitBuy", 'B', kMarketHit},
                         {"btnHitSell", 'S', kMarketHit},
                         {"btnJoinBuy", 'B', kMarketJoin},
                         {"btnJoinSell", 'S', kMarketJoin}};
    // Side and kind are copied into each handler, because the table is gone when this method
    // returns.
    for (const auto& button : marketButtons)
        connect(Named<QPushButton>(button.button), &QPushButton::clicked, this,
                guarded([this, side = button.side, kind = button.kind] { SendMarketOrder(side, kind); }));
    connect(Named<QPushButton>("btnStopConfirm"), &QPushButton::clicked, this,
            guarded([this] { SendStopOrder(); }));
    // textChanged is used here and not textEdited, so that the label also follows the arrows:
    // StepStopLevel and StepFromLevel set the text and leave the refresh to this signal.
    for (const char* edit : {"txtStopLevel", "txtStopTol"})
        connect(Named<QLineEdit>(edit), &QLineEdit::textChanged, this,
                guarded([this] { UpdateStopLabel(); }));
    connect(Named<TRadioGroup>("rgpBuySell"), &TRadioGroup::clicked, this,
            guarded([this] { UpdateStopLabel(); }));
    // The level means a price, ticks or a value by the chosen mode, so a number typed under the
    // old mode is dropped and not read in the new unit. The tip is shown by a second handler
    // further down.
    connect(Named<TRadioGroup>("rgpSelectPoint"), &TRadioGroup::clicked, this, guarded([this] {
                Named<QLineEdit>("txtStopLevel")->clear();
                UpdateStopLabel();
            }));
    connect(Named<QCheckBox>("chkTrailStop"), &QCheckBox::clicked, this,
            guarded([this] { Named<QLineEdit>("txtTrailStep")->clear(); }));
    connect(Named<TRadioGroup>("rgpSelectPoint"), &TRadioGroup::clicked, this,
            guarded([this] { ShowStopTip(); }));
    // The OCO page.
    connect(Named<QPushButton>("btnOcoConfirm"), &QPushButton::clicked, this,
            guarded([this] { SendOcoOrder(); }));
    for (const char* edit : {"txtProfit", "txtLoss", "txtLossTol"})
        connect(Named<QLineEdit>(edit), &QLineEdit::textChanged, this, guarded([this] { UpdateOcoLabel(); }));
    connect(Named<TRadioGroup>("rgpBuySell1"), &TRadioGroup::clicked, this,
            guarded([this] { UpdateOcoLabel(); }));
    // Profit and loss change their unit with the mode, as the stop level does, and are cleared
    // before tip and label are worked out anew.
    connect(Named<TRadioGroup>("rgpSelectPoint1"), &TRadioGroup::clicked, this, guarded([this] {
                Named<QLineEdit>("txtProfit")->clear();
                Named<QLineEdit>("txtLoss")->clear();
                ShowOcoTip();
                UpdateOcoLabel();
            }));
    // The close-position page.
    connect(Named<QPushButton>("btnCloseConfirm"), &QPushButton::clicked, this,
            guarded([this] { SendClosePosOrder(); }));
    for (const char* edit : {"txtPrice1", "txtTrailPrice"})
        connect(Named<QLineEdit>(edit), &QLineEdit::textChanged, this,
                guarded([this] { UpdateClosePosLabel(); }));
    // The open/close page.
    connect(Named<QPushButton>("btnBuy1"), &QPushButton::clicked, this,
            guarded([this] { SendOpenCloseOrder('B'); }));
    connect(Named<QPushButton>("btnSell1"), &QPushButton::clicked, this,
            guarded([this] { SendOpenCloseOrder('S'); }));
    // The two buttons are not auto-exclusive, so a second click on the chosen side unchecks it and
    // leaves no side. Checking one clears the other; ApplyOpenCloseSide then runs for whichever
    // result.
    for (const auto& [mine, other] : {std::pair{"rbtBuy", "rbtSell"}, std::pair{"rbtSell", "rbtBuy"}})
        connect(Named<QRadioButton>(mine), &QRadioButton::clicked, this,
                guarded([this, mine = mine, other = other] {
                    if (Named<QRadioButton>(mine)->isChecked())
                        Named<QRadioButton>(other)->setChecked(false);
                    ApplyOpenCloseSide();
                }));
    // The same edits hold prices under one type and points under another, so levels do not survive
    // a change of type. Boxes and edits are emptied before UpdateControls looks at them.
    connect(Named<QComboBox>("cboOpenCloseType"), QOverload<int>::of(&QComboBox::activated), this,
            guarded([this] {
                Named<QCheckBox>("chkTimeToPos")->setChecked(false);
                Named<QCheckBox>("chkTrailStopTol")->setChecked(false);
                for (const char* edit : {"txtProfit1", "txtLoss1", "txtLossTol1", "txtStopLoss",
                                         "txtStopLossTol", "txtTrailStop"})
                    Named<QLineEdit>(edit)->clear();
                UpdateControls();
            }));
    // The open price is dropped on each click, since it comes either from typing or from the
    // market. The labels come last, once the controls are in their new state.
    connect(Named<QCheckBox>("chkMarketTrailPrice"), &QCheckBox::clicked, this, guarded([this] {
                Named<QLineEdit>("txtOpenPrice")->clear();
                UpdateControls();
                UpdateOpenTrailLabels();
            }));
    connect(Named<QCheckBox>("chkTrailStopTol"), &QCheckBox::clicked, this, guarded([this] {
                Named<QLineEdit>("txtTrailStop")->clear();
                UpdateControls();
            }));
    connect(Named<QLineEdit>("txtMarketTrailPrice"), &QLineEdit::editingFinished, this,
            guarded([this] { UpdateOpenTrailLabels(); }));
    connect(
        Named<QComboBox>("cboStopOrder1"), QOverload<int>::of(&QComboBox::activated), this, guarded([this] {
            const TProduct* product = FindProduct(curProdCode_.c_str());
            auto* trigger = Named<QLineEdit>("txtStopPrice1");
            if (product == nullptr || !trigger->text().isEmpty())
                return;
            const int32_t open =
                TicketPriceOf(Named<QLineEdit>("txtOpenPrice")->text().toStdString(), product->Decimals);
            if (open != 0)
                trigger->setText(FromUtf8(FormatPrice(open, product->Decimals, GetProductTick(*product))));
        }));
    for (const char* ticks : {"txtHitTicks", "txtJoinTicks"})
        connect(Named<QLineEdit>(ticks), &QLineEdit::editingFinished, this,
                guarded([this] { UpdateMarketLabels(); }));
    // These edits show their key presses to eventFilter before acting on them: the quantities for
    // the '.' and 'k' keys and the lock, the tick edits to remember their last good number.
    for (QLineEdit* edit :
         {txtQty, Named<QLineEdit>("txtQty1"), Named<QLineEdit>("txtQty2"), Named<QLineEdit>("txtQty3"),
          Named<QLineEdit>("txtQty4"), Named<QLineEdit>("txtQty5"), Named<QLineEdit>("txtHitTicks"),
          Named<QLineEdit>("txtJoinTicks")})
        edit->installEventFilter(this);
}

bool TfrmNewOrderEntry::eventFilter(QObject* watched, QEvent* event)
{
    auto* edit = qobject_cast<QLineEdit*>(watched);
    // Everything but a key press in a line edit goes to the base form, which has filters of its
    // own to serve.
    if (edit == nullptr || event->type() != QEvent::KeyPress)
        return Form::eventFilter(watched, event);
    // The text is looked at before the key changes it, so ticksText_ holds the number from before
    // the key. Typing "x" after 12 remembers 12, and ReadTicks passes it on when the text is read.
    // One memory serves both tick edits.
    if (edit->objectName() == QLatin1String("txtHitTicks") ||
        edit->objectName() == QLatin1String("txtJoinTicks")) {
        // The last whole number typed stays remembered, so that a bad entry
        // of several keys goes back to it.
        if (IsIntegerText(edit->text().toStdString()))
            ticksText_ = edit->text().toStdString();
        return Form::eventFilter(watched, event);
    }
    const QString text = static_cast<QKeyEvent*>(event)->text();
    // Returning true swallows the key. Keys without a character, such as the arrows or Home, pass
    // on to the edit; under the quantity lock they are swallowed along with the rest.
    if (text.isEmpty())
        return edit == txtQty && chkLockQty->isChecked();
    bool taken = false;
    RunGuarded([&] { taken = QtyKey(edit, text.at(0).unicode()); });
    return taken;
}

bool TfrmNewOrderEntry::QtyKey(QLineEdit* edit, char16_t key)
{
    // '.' multiplies by 1,000 up to three times, the fourth press brings the
    // typed quantity back; 'k' appends a thousand.
    if (edit == txtQty && chkLockQty->isChecked())
        return true;
    // Appends to what stands in the edit: 25 and 'k' give "25,000". The '.' count starts afresh,
    // so the next '.' remembers this new text.
    if (key == u'k' || key == u'K') {
        edit->setText(edit->text() + QStringLiteral(",000"));
        thousandsKeyCount_ = 0;
    } else if (key == u'.') {
        if (thousandsKeyCount_ == 0)
            rememberedQtyText_ = edit->text();
        // With 5 typed, three presses give "5,000", "5,000,000" and "5,000,000,000"; the fourth
        // puts "5" back and sets the count to 0. The text is remembered at the first press of a
        // round, so the count must be 0 whenever a round is broken off.
        if (++thousandsKeyCount_ > 3) {
            edit->setText(rememberedQtyText_);
            thousandsKeyCount_ = 0;
        } else {
            edit->setText(edit->text() + QStringLiteral(",000"));
        }
    } else {
        // Any other character ends the round and returns false, so that the edit takes the key
        // itself.
        thousandsKeyCount_ = 0;
        return false;
    }
    edit->end(false);
    // The text was set by code, which does not emit textEdited, so the order value is refreshed
    // here.
    UpdateOrderValue(true);
    return true;
}

// --- Entry points ------------------------------------------------------------------

void TfrmNewOrderEntry::InitWindow()
{
    // Brings the ticket to its starting state and can be run again: SetUpTicket calls it for a new
    // window and LoadDesktop once more after the saved items are in. What the controls held before
    // is not kept.
    ReloadAccountList();
    hotKeys_.Load();
    FillValidityLists();
    UpdateLanguage();
    ResetControls();
    // Comes after the lists and the reset, because selecting the first tab loads its item into the
    // controls; a reset after it would wipe that out. UpdateControls then works on the loaded
    // values.
    RebuildTabs();
    UpdateControls();
    // Sized before the first show, so that the window opens around it.
    layout()->activate();
}

void TfrmNewOrderEntry::FormResize()
{
    // The ticket takes the size its texts need; in single-window mode its
    // right edge stays where the layout puts it.
    FitFrameToForm();
    if (SingleWindowMode())
        PlaceInSingleWindow();
}

void TfrmNewOrderEntry::FormShow()
{
    ApplyLayout();
    Control("lblEscBuy")->setVisible(false);
    Control("lblEscSell")->setVisible(false);
    FillClientAccounts();
    // The first show's placement takes no account of the layout.
    if (SingleWindowMode())
        PlaceInSingleWindow();
}

// Closing destroys the window, so the prices taken for the tabs are given back here while items_
// still knows their products.
void TfrmNewOrderEntry::FormClose(CloseAction& action)
{
    ReleaseAllItems();
    action = CloseAction::Free;
}

void TfrmNewOrderEntry::ReleaseAllItems()
{
    // The counterpart of SubscribePrice in ShowItemTab and ReplaceTabProduct, with the same test:
    // a placeholder tab took no price and gives none back.
    for (int32_t i = 0; i < items_->Count(); ++i)
        if (IsRealProduct(items_->At(i)->ProdCode))
            ReleasePrice(qm::CodeText(items_->At(i)->ProdCode).c_str(), kPriceKindFull);
}

void TfrmNewOrderEntry::ReloadAccountList()
{
    LoadSavedAccounts(cboAccNo);
}

void TfrmNewOrderEntry::FillClientAccounts()
{
    FillClientAccountItems(cboAccNo);
}

void TfrmNewOrderEntry::ApplyDisplaySettings()
{
    ApplyColours();
}

void TfrmNewOrderEntry::PriceReadyUpdate()
{
    // The caption is made again first, because product names may be found now that were unknown
    // when the ticket opened.
    UpdateCaption();
    UpdateControls();
}

void TfrmNewOrderEntry::PollDataChg()
{
    // Looks for one reason to refresh at a time: first a new price of the shown product, then a
    // change of its position, then a position still missing. changed keeps one poll from doing the
    // same refresh twice. Changes of other products are passed over by key.
    bool changed = false;
    if (PriceList && PriceList->IsChanged()) {
        char key[kCodeSize];
        qm::CopyCode(key, curProdCode_.c_str());
        if (PriceList->IsUpdatedByKey(key)) {
            // UpdateCaption sets this mark when it finds no product. The first price that arrives
            // lets it try again, and once the name is found the caption is left alone.
            if (productUnknown_)
                UpdateCaption();
            RefreshInfo();
            if (orderPage_ == kPageMarket && Control("pnlMarket")->isEnabled())
                UpdateMarketLabels();
            if (orderPage_ == kPageOpenClose)
                UpdateOpenTrailLabels();
            changed = true;
        }
    }
    if (!changed && ClientAcc.AccPosList && ClientAcc.AccPosList->IsChanged()) {
        char key[kCodeSize];
        qm::CopyCode(key, curProdCode_.c_str());
        if (ClientAcc.AccPosList->IsUpdatedByKey(key)) {
            RefreshInfo();
            RefreshPageLabels();
            changed = true;
        }
    }
    // While no position has been found the information is refreshed at every poll, changed lists
    // or not.
    if (!changed && noPosition_)
        RefreshInfo();
}

void TfrmNewOrderEntry::RefreshAccount()
{
    // A locked account box keeps its text when the current account changes elsewhere; an unlocked
    // one follows. Caption and page labels are refreshed in both cases, as positions belong to the
    // current account.
    if (!chkLockAccNo->isChecked())
        cboAccNo->setCurrentText(FromUtf8(qm::CodeText(ClientAcc.AccNo)));
    UpdateCaption();
    UpdateControls();
    RefreshInfo();
    RefreshPageLabels();
}

void TfrmNewOrderEntry::UpdateCaption()
{
    std::string caption = GetLangText(txt::AdvanceOrder);
    caption += chkLockId->isChecked() ? " * " : " - ";
    // A result other than 0 means that the product was not found; PollDataChg reads this mark to
    // try again later.
    productUnknown_ = AppendProductNameAndCode(caption, curProdCode_.c_str()) != 0;
    SetCaption(FromUtf8(caption));
    // Without a price list the label is left as it is; with a list but no such product the bare
    // code stands in for the name.
    if (PriceList) {
        const TProduct* product = FindProduct(curProdCode_.c_str());
        lblProdName->setText(FromUtf8(
            product ? qm::CodeText(product->ProductName, sizeof product->ProductName) : curProdCode_));
    }
    const std::string current = qm::CodeText(ClientAcc.AccNo);
    const TAccInfo* info = ClientAcc.Info();
    // The name belongs to the current account and is shown just while the box holds that account.
    // Text for another account, still being typed, leaves the label untouched until the switch,
    // and an empty box clears it. The text is cut to kCodeSize, the length an account code can
    // have.
    if (!current.empty() && cboAccNo->currentText().toStdString().substr(0, kCodeSize) == current)
        lblAccName->setText(info ? FromUtf8(qm::CodeText(info->Name, sizeof info->Name)) : QString());
    else if (cboAccNo->currentText().isEmpty())
        lblAccName->clear();
}

// --- Tabs -------------------------------------------------------------------------

int32_t TfrmNewOrderEntry::TabIndex() const
{
    return tabProduct->currentIndex();
}

TNewOrderItem* TfrmNewOrderEntry::CurrentItem()
{
    const int32_t index = TabIndex();
    // Null when no tab is chosen or when the tab has no item behind it, so callers have to test
    // the result.
    return index >= 0 && index < items_->Count() ? items_->At(index) : nullptr;
}

void TfrmNewOrderEntry::RebuildTabs()
{
    // Removing and adding tabs changes the current one several times; the mark keeps the
    // currentChanged handler from storing fields under tabs that are being taken away.
    tabSwitching_ = true;
    while (tabProduct->count() > 0)
        tabProduct->removeTab(0);
    for (int32_t i = 0; i < kTicketTabCount; ++i)
        tabProduct->addTab(QString::number(i + 1));
    tabSwitching_ = false;
    // Each ShowItemTab replaces a tab's number with its code and makes it current, so the last
    // item would be left showing; SelectTab(0) goes back to the first and loads it.
    for (int32_t i = 0; i < items_->Count(); ++i)
        ShowItemTab(qm::CodeText(items_->At(i)->ProdCode));
    SelectTab(0);
}

void TfrmNewOrderEntry::ShowItemTab(const std::string& code)
{
    char key[kCodeSize];
    qm::CopyCode(key, code.c_str());
    // The tab's place is that of the item with this code. Without such an item, or beyond the
    // fifth place, nothing is shown and no price is taken.
    const int index = items_->Find(key);
    if (index < 0 || index > 4)
        return;
    // Placeholders are no products and take no price. What is taken here is given back by
    // ReleaseAllItems, ReplaceTabProduct or LoadSettings.
    if (IsRealProduct(key))
        SubscribePrice(code.c_str(), kPriceKindFull);
    tabSwitching_ = true;
    tabProduct->setTabText(index, FromUtf8(code));
    tabProduct->setCurrentIndex(index);
    tabProduct->setProperty("shownTab", index);
    tabSwitching_ = false;
    curProdCode_ = code;
    txtProdCode->setText(FromUtf8(code));
    ClearPage(0);
}

// The current account's net position in the product (0 without one).
static int64_t TicketNetPosition(const std::string& code)
{
    if (!ClientAcc.AccPosList)
        return 0;
    char key[kCodeSize];
    qm::CopyCode(key, code.c_str());
    const TAccPos* pos = ClientAcc.AccPosList->FindRecord(key);
    if (pos == nullptr)
        return 0;
    char side = 0;
    int64_t qty = 0;
    int64_t amount = 0;
    GetNetPosition(*pos, &side, &qty, &amount);
    // The sign carries the side: 300 net sold gives -300, 300 net bought gives 300. No list, no
    // record and a flat position all give 0.
    return side == 'S' ? -qty : qty;
}

// Shows a tab and loads its item, but does not store the one being left; the currentChanged
// handler does that before it calls here. An index outside the items is ignored, so a saved tab
// number that no longer fits leaves the present tab standing.
void TfrmNewOrderEntry::SelectTab(int32_t index)
{
    if (index < 0 || index >= items_->Count() || tabProduct->count() == 0)
        return;
    tabSwitching_ = true;
    tabProduct->setCurrentIndex(index);
    // Remembers which tab the fields belong to. The currentChanged handler reads it to find the
    // tab being left, since the bar has moved on by then.
    tabProduct->setProperty("shownTab", index);
    tabSwitching_ = false;
    curProdCode_ = qm::CodeText(items_->At(index)->ProdCode);
    txtProdCode->setText(FromUtf8(curProdCode_));
    FinishTabSelect();
}

void TfrmNewOrderEntry::FinishTabSelect()
{
    const TProduct* product = FindProduct(curProdCode_.c_str());
    // The stop, OCO and close-position pages close a holding, so a security without a position is
    // taken to the normal page. The method ends there and the steps below are not run for it.
    if (product && IsSecuritiesType(product->ProductType) && TicketNetPosition(curProdCode_) == 0 &&
        (orderPage_ == kPageStop || orderPage_ == kPageOco || orderPage_ == kPageClosePos)) {
        SwitchPage(kPageNormal);
        return;
    }
    LoadPage(0);
    UpdateCaption();
    RefreshInfo();
    UpdateOrderValue(true);
    RefreshPageLabels();
}

void TfrmNewOrderEntry::ShowProduct(const std::string& code)
{
    // Showing the product already shown changes nothing, so a linked window that sends the code
    // back does not start a circle nor wipe the entries.
    if (code == curProdCode_)
        return;
    SelectOrReplaceTab(code);
    UpdateCaption();
    RefreshInfo();
    UpdateOrderValue(true);
    RefreshPageLabels();
}

void TfrmNewOrderEntry::SelectOrReplaceTab(const std::string& code)
{
    for (int32_t i = 0; i < items_->Count(); ++i) {
        // Items hold codes of at most kCodeSize characters, so the new code is cut to that length
        // before it is compared; a longer one would otherwise match no tab and replace the current
        // one.
        if (qm::CodeText(items_->At(i)->ProdCode) == code.substr(0, kCodeSize)) {
            if (i != TabIndex() || curProdCode_ != code)
                SelectTab(i);
            return;
        }
    }
    // No tab has the product, so the current tab takes it over; tabs are not added here.
    if (items_->Count() > 0)
        ReplaceTabProduct(TabIndex(), code);
}

void TfrmNewOrderEntry::ReplaceTabProduct(int32_t index, const std::string& code)
{
    if (index < 0 || index >= items_->Count())
        return;
    // A copy, because Replace writes over the item and MakeReplacedItem builds the new one from
    // the old. The old price is released while its code is still at hand, and the new one is taken
    // once the item is in place.
    const TNewOrderItem old = *items_->At(index);
    if (IsRealProduct(old.ProdCode))
        ReleasePrice(qm::CodeText(old.ProdCode).c_str(), kPriceKindFull);
    items_->Replace(index, MakeReplacedItem(old, code.c_str()));
    if (IsRealProduct(items_->At(index)->ProdCode))
        SubscribePrice(code.c_str(), kPriceKindFull);
    tabProduct->setTabText(index, FromUtf8(code));
    curProdCode_ = code;
    txtProdCode->setText(FromUtf8(code));
    FinishTabSelect();
}

// Tells whether the shown tab's item still holds the product that the ticket works with, both cut
// to kCodeSize. The send methods ask this first and apply the typed product when it gives false.
// Without a valid tab it is false too.
bool TfrmNewOrderEntry::IsTabProductCurrent() const
{
    const int32_t index = TabIndex();
    if (index < 0 || index >= items_->Count())
        return false;
    return qm::CodeText(items_->At(index)->ProdCode) == curProdCode_.substr(0, kCodeSize);
}

// --- Entry ------------------------------------------------------------------------

void TfrmNewOrderEntry::NormalizeAccountText()
{
    cboAccNo->setCurrentText(FromUtf8(NormalizedAccountText(cboAccNo)));
}

void TfrmNewOrderEntry::SwitchToTypedAccount()
{
    // While the user is still in the box its text is selected, so that the next account typed
    // replaces it.
    if (cboAccNo->hasFocus())
        cboAccNo->lineEdit()->selectAll();
    SwitchToBoxAccount(cboAccNo);
}

void TfrmNewOrderEntry::ApplyTypedProduct()
{
    // A tab's placeholder left as it stands is no stock number typed.
    if (!IsRealProduct(curProdCode_.c_str()) && txtProdCode->text().toStdString() == curProdCode_)
        return;
    // An empty result means nothing to show, and the tab keeps its product.
    const std::string typed = NormalizeTypedCode(txtProdCode);
    if (!typed.empty())
        ShowProduct(typed);
}

void TfrmNewOrderEntry::UpdateOrderValue(bool allowMax)
{
    // Goes by the code standing in the edit, not by curProdCode_, so the value fits what the user
    // sees before the code is applied.
    const std::string code = txtProdCode->text().toStdString();
    const TProduct* product = FindProduct(code.c_str());
    double value = 0;
    // The format groups thousands and shows up to three decimals where needed: 1234567.5 becomes
    // "1,234,567.5". When no value can be worked out the field is emptied, so that an old amount
    // does not stand beside a new price.
    if (OrderValue(code, FieldOf(txtPrice), txtQty->text().toStdString(), &value))
        txtOrderValue->setText(FromUtf8(FormatFloat("#,##0.###", value)));
    else
        txtOrderValue->clear();
    // The maximum button is for securities; an unknown product hides it too.
    btnMaxQty->setVisible(allowMax && product && IsSecuritiesType(product->ProductType));
}

void TfrmNewOrderEntry::FillMaxQty()
{
    // Without a result the quantity typed stays as it is; it is not set to 0.
    if (const std::optional<int64_t> qty =
            AccountMaxQty(txtProdCode->text().toStdString(), txtPrice->text().toStdString()))
        txtQty->setText(QString::number(*qty));
    UpdateOrderValue(true);
}

void TfrmNewOrderEntry::StepPrice(int32_t direction)
{
    std::string text = txtPrice->text().toStdString();
    // The text is stepped in place and then set, which emits no textEdited, hence the refresh of
    // the order value below.
    SpinPriceEdit(text, direction, curProdCode_.c_str(), 0);
    txtPrice->setText(FromUtf8(text));
    UpdateOrderValue(true);
}

void TfrmNewOrderEntry::StepQty(int32_t direction)
{
    // The lock holds against the arrows and the arrow keys here, and against typing in
    // eventFilter.
    if (chkLockQty->isChecked())
        return;
    std::string text = txtQty->text().toStdString();
    SpinQtyEdit(text, direction, curProdCode_.c_str(), false);
    txtQty->setText(FromUtf8(text));
    UpdateOrderValue(true);
}

void TfrmNewOrderEntry::StepStopPrice(int32_t direction)
{
    const TProduct* product = FindProduct(curProdCode_.c_str());
    // The order price serves as base, so that an empty trigger starts from it; without a product
    // the base is 0.
    const int32_t base = product ? PriceTextToInt(txtPrice->text().toStdString(), product->Decimals) : 0;
    std::string text = txtStopPrice->text().toStdString();
    SpinPriceEdit(text, direction, curProdCode_.c_str(), base);
    txtStopPrice->setText(FromUtf8(text));
}

// --- Sending ----------------------------------------------------------------------

TNormalOrderInput TfrmNewOrderEntry::NormalInput() const
{
    // Takes a copy of the page for the checks and the sending, which then need no controls.
    // Whether price and validity are enabled goes along, since a disabled edit may still hold
    // text.
    TNormalOrderInput in;
    in.accNo = cboAccNo->currentText().toStdString();
    in.typedCode = txtProdCode->text().toStdString();
    in.curProdCode = curProdCode_;
    in.page = orderPage_;
    in.price = txtPrice->text().toStdString();
    in.priceEnabled = txtPrice->isEnabled();
    in.qty = txtQty->text().toStdString();
    in.validEnabled = cboValidType->isEnabled();
    in.validIndex = cboValidType->currentIndex();
    in.specDate = LocalMidnight(dtpSpecTime->date());
    in.stopOrder = chkStopOrder->isChecked();
    in.stopIndex = cboStopOrder->currentIndex();
    in.stopPrice = txtStopPrice->text().toStdString();
    in.auction = chkAuctionOrder->isChecked();
    // A box that the control rules have hidden for this product may still be checked; its mark
    // must not reach the order. isVisibleTo asks about the box within the ticket and not about the
    // ticket itself.
    in.market = chkMarket->isVisibleTo(this) && chkMarket->isChecked();
    in.inactive = chkInactive->isChecked();
    in.tPlus1 = chkGenTPlus1->isVisibleTo(this) && chkGenTPlus1->isChecked();
    in.reference = txtReference->text().toStdString();
    return in;
}

void TfrmNewOrderEntry::SendNormalOrder(char side)
{
    if (orderPage_ < 0) {
        TicketPrompt().Refuse("Send order not allowed!");
        return;
    }
    // A product still typed in its edit is applied first, so that the order
    // goes to the product the user sees.
    if (!IsTabProductCurrent() || txtProdCode->text().toStdString() != curProdCode_)
        ApplyTypedProduct();
    // The leading colons call the free function, which the member of the same name would otherwise
    // hide. Unless it reports Sent, the method stops, and entries, lock and focus stay for the
    // user to correct and try again.
    if (::SendNormalOrder(TicketPrompt(), NormalInput(), side) != TTicketSend::Sent)
        return;
    MoveFocusAfterSend(txtPrice->isEnabled() ? txtPrice : txtQty);
    ClearSideLock();
    ResetAfterSend();
}

// Moves to the first field the user is likely to change for the next order: the account unless
// locked, then the product unless locked, then the field the caller names. With both locked a
// series of orders can be typed from the quantity or price alone. A disabled last field leaves the
// focus where it was.
void TfrmNewOrderEntry::MoveFocusAfterSend(QLineEdit* last)
{
    if (Control("pnlAccNo")->isEnabled() && !chkLockAccNo->isChecked())
        cboAccNo->setFocus();
    else if (txtProdCode->isEnabled() && !chkLockId->isChecked())
        txtProdCode->setFocus();
    else if (last->isEnabled())
        last->setFocus();
}

bool TfrmNewOrderEntry::ReadTicks(int32_t kind, int32_t* ticks)
{
    auto* edit = Named<QLineEdit>(kind == kMarketJoin ? "txtJoinTicks" : "txtHitTicks");
    std::string text = edit->text().toStdString();
    // ReadTickText may put the remembered number back into text when the entry cannot be read. The
    // edit is written just when the text differs, since setText would move the cursor at every
    // reading, and the cursor then goes to the end.
    const bool read = ReadTickText(text, ticksText_, ticks);
    if (FromUtf8(text) != edit->text()) {
        edit->setText(FromUtf8(text));
        edit->setCursorPosition(static_cast<int>(edit->text().size()));
    }
    return read;
}

int TfrmNewOrderEntry::GetMarketOrderPrice(const TProduct& product, char side, int32_t* price, int32_t kind)
{
    int32_t ticks = 0;
    // Gives -1 when the ticks cannot be read and leaves the price unset; otherwise the result of
    // MarketOrderPrice is passed on.
    return ReadTicks(kind, &ticks) ? MarketOrderPrice(product, side, kind, ticks, price) : -1;
}

void TfrmNewOrderEntry::SendMarketOrder(char side, int32_t kind)
{
    if (!IsTabProductCurrent())
        ApplyTypedProduct();
    TMarketOrderInput in;
    in.accNo = cboAccNo->currentText().toStdString();
    in.curProdCode = curProdCode_;
    in.qty = Named<QLineEdit>("txtQty1")->text().toStdString();
    // Unreadable ticks do not stop the method here; the mark goes into the input, and the send
    // function decides what becomes of the order.
    in.ticksValid = ReadTicks(kind, &in.ticks);
    auto* validity = Named<QComboBox>("cboValidTypeMarket");
    in.validEnabled = validity->isEnabled();
    in.validIndex = validity->currentIndex();
    auto* tPlus1 = Named<QCheckBox>("chkMktTPlus1");
    in.tPlus1 = tPlus1->isVisibleTo(this) && tPlus1->isChecked();
    if (::SendMarketOrder(PagePrompts(), in, side, kind) != TTicketSend::Sent)
        return;
    MoveFocusAfterSend(Named<QLineEdit>("txtQty1"));
    ResetAfterSend();
}

// Sends market and open/close orders from the order keys while the mode is on. The normal page is
// left out: there the same keys follow a price through the actions made in BuildActions.
void TfrmNewOrderEntry::FormKeyUp(const KeyCode& key)
{
    if (!chkHotKey->isChecked())
        return;
    if (orderPage_ == kPageMarket) {
        const struct {
            uint16_t code;
            char side;
            int32_t kind;
        } keys[] = {{OrderKeys.OrderHKFollowBuy, 'B', kMarketHit},
                    {OrderKeys.OrderHKFollowAsk, 'S', kMarketHit},
                    {OrderKeys.OrderHKFollowBid, 'B', kMarketJoin},
                    {OrderKeys.OrderHKFollowSell, 'S', kMarketJoin}};
        // The first entry that matches sends and ends the method, so two actions set to the same
        // key still send one order.
        for (const auto& k : keys)
            if (k.code == key.Shortcut()) {
                SendMarketOrder(k.side, k.kind);
                return;
            }
    }
    if (orderPage_ == kPageOpenClose) {
        if (key.Shortcut() == OrderKeys.OrderHKFollowBuy)
            SendOpenCloseOrder('B');
        else if (key.Shortcut() == OrderKeys.OrderHKFollowAsk)
            SendOpenCloseOrder('S');
    }
}

void TfrmNewOrderEntry::StepTicks(const char* name, int32_t direction)
{
    auto* edit = Named<QLineEdit>(name);
    std::string text = edit->text().toStdString();
    // The direction is brought down to one tick up or down. The text set by code emits no
    // editingFinished, so the market labels are refreshed here.
    SpinIntEdit(text, direction > 0 ? 1 : -1);
    edit->setText(FromUtf8(text));
    UpdateMarketLabels();
}

// Gathers the stop page for both the label and the sending. UpdateStopLabel and SendStopOrder read
// the fields through this one method, so the label describes the same order that the confirm
// button sends.
TStopOrderInput TfrmNewOrderEntry::StopInput() const
{
    TStopOrderInput in;
    ReadClosingInput({"rgpSelectPoint", "txtStopTol", "rgpBuySell", "txtQty2", "chkStopTPlus1"}, in);
    in.level = EditText("txtStopLevel", &in.levelEnabled);
    // A step counts when its box is checked and its edit is open; a checked box over a disabled
    // edit asks for no trailing.
    in.trailEnabled =
        Named<QCheckBox>("chkTrailStop")->isChecked() && Named<QLineEdit>("txtTrailStep")->isEnabled();
    in.trailStep = EditText("txtTrailStep", nullptr);
    in.stopMarket = Named<QComboBox>("cboStopMarket")->currentIndex() == 1;
    in.validIndex = Named<QComboBox>("cboValidType2")->currentIndex();
    in.specDate = LocalMidnight(Named<QDateEdit>("dtpSpecTime1")->date());
    return in;
}

void TfrmNewOrderEntry::UpdateStopLabel()
{
    const TStopOrderInput in = StopInput();
    const TStopLabel label = StopLabel(in);
    Named<QLabel>("lblStopValue")->setText(FromUtf8(label.text));
    ShowClosingSide("rgpBuySell", "txtQty2", label.side, label.positionQty);
    PaintConfirmButton(Named<QPushButton>("btnStopConfirm"), label.side);
}

// Side 'B' or 'S' gives the button that side's colour and adds the side to its text in brackets.
// Any other value, when the side is not yet known, gives a neutral colour and the plain text.
void TfrmNewOrderEntry::PaintConfirmButton(QPushButton* button, char side)
{
    const TColor colour = side == 'B'   ? DesktopColors.buyBackground
                          : side == 'S' ? DesktopColors.sellBackground
                                        : static_cast<TColor>(0xA0C8FF);
    std::string caption = GetLangText(txt::ConfirmPage);
    if (side == 'B' || side == 'S')
        caption += "(" + std::string(GetLangText(side == 'B' ? txt::BuyButton : txt::SellButton)) + ")";
    button->setText(FromUtf8(caption));
    // The button's palette colour is painted as its background just with this switched on.
    button->setAutoFillBackground(true);
    Paint(button, QPalette::Button, ToQColor(colour));
}

void TfrmNewOrderEntry::SendStopOrder()
{
    // Applies a product that the tab does not hold yet, before StopInput reads the fields, so that
    // the order is made for the product shown.
    if (!IsTabProductCurrent())
        ApplyTypedProduct();
    if (::SendStopOrder(PagePrompts(), StopInput()) != TTicketSend::Sent)
        return;
    MoveFocusAfterSend(Named<QLineEdit>("txtQty2"));
    ResetAfterSend();
}

void TfrmNewOrderEntry::StepStopLevel(int32_t direction)
{
    auto* edit = Named<QLineEdit>("txtStopLevel");
    std::string text = edit->text().toStdString();
    // The level is stepped in the unit of the chosen mode: a distance from the average price, a
    // whole number, or else a price of its own. The default branch also covers a group with no
    // choice.
    switch (Named<TRadioGroup>("rgpSelectPoint")->ItemIndex()) {
    case kStopModeTicks: {
        // A distance from the average price, by the ticks on the losing side.
        char key[kCodeSize];
        qm::CopyCode(key, curProdCode_.c_str());
        const TTicketPosition position = TicketPosition(key);
        // Without a position or an average price there is nothing to measure from, and the text is
        // left as it is.
        if (position.netQty == 0 || position.avgPrice == kNoAveragePrice)
            return;
        StepPriceEditFrom(text, PriceToIntForProduct(position.avgPrice, curProdCode_.c_str()),
                          position.netQty < 0, direction, curProdCode_.c_str(), 0, INT32_MAX);
        break;
    }
    case kStopModeValue: {
        // Text that is no whole number counts as 0, so one step up from it gives "1". From "250" a
        // step down gives "249"; the value may go below 0.
        const int64_t value = IsIntegerText(text) ? std::strtoll(text.c_str(), nullptr, 10) : 0;
        text = std::to_string(value + (direction == kStepUp ? 1 : -1));
        break;
    }
    default:
        SpinPriceEdit(text, direction, curProdCode_.c_str(), 0);
        break;
    }
    edit->setText(FromUtf8(text));
}

void TfrmNewOrderEntry::StepFromLevel(const char* name, bool below, int32_t minimum, int32_t direction)
{
    const TProduct* product = FindProduct(curProdCode_.c_str());
    if (product == nullptr)
        return;
    const std::string level = Named<QLineEdit>("txtStopLevel")->text().toStdString();
    // An unreadable level counts as 0, and the distance is then stepped from there. below tells on
    // which side of the level the distance lies, and minimum is the least distance that the edit
    // may reach.
    const int32_t base = IsPriceText(level, product->Decimals) ? PriceTextToInt(level, product->Decimals) : 0;
    auto* edit = Named<QLineEdit>(name);
    std::string text = edit->text().toStdString();
    StepPriceEditFrom(text, base, below, direction, curProdCode_.c_str(), minimum, INT32_MAX);
    edit->setText(FromUtf8(text));
}

void TfrmNewOrderEntry::ResetAfterSend()
{
    // With the keep box checked the entries stay for the next order; otherwise the page is
    // cleared. The control rules and the open/close labels are run in both cases, since a sent
    // order can change what they show.
    if (!chkKeepSettings->isChecked())
        ClearPage(0);
    UpdateControls();
    UpdateOpenCloseLabels();
}

void TfrmNewOrderEntry::DeleteProductOrders(char kind)
{
    // Without a current account or a list of its orders there is nothing to delete, and the method
    // ends without asking.
    if (ClientAcc.AccNo[0] == 0 || !ClientAcc.AccOrderList)
        return;
    // The typed product is taken up first, so that the deletion meets the orders of the product on
    // the screen. kind is passed on unchanged: 'B', 'S', 'A' or 'L', from the buy, sell, all and
    // last buttons.
    if (!IsTabProductCurrent())
        ApplyTypedProduct();
    TCheckPrompt prompt = TicketPrompt();
    ::DeleteProductOrders(prompt, curProdCode_.c_str(), kind);
}
