/*
 * Shows one two-leg spread pair with its prices, P/L and accounts, and sends limit, hit and join
 * orders and leg closes for it. A row picked in the pair grid goes through OnPairChosen, which
 * makes it the current pair, while SelectPair copies a pair into pair_ and redraws the window from
 * it. Polling then keeps the ranges, captions and leg figures up to date. Two copies of the pair
 * are in play: pair_ is the one on show, whereas CurrentArbPair gives the program-wide one whose
 * price ranges keep moving. The window also holds the stored pair list from construction until it
 * closes, and that hold must be given back exactly once.
 */
#include "ctp/ui/Ctparborder2.h"

#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <cstdio>
#include <cstring>

#include "base/registry/Reginifile.h"
#include "core/Clock.h"
#include "core/Commonio.h"
#include "core/Desktopprop.h"
#include "core/Regini.h"
#include "core/Rights.h"
#include "core/Textids.h"
#include "ctp/Ctparbengine.h"
#include "ctp/Ctparbentry2.h"
#include "ctp/Ctparbpairs.h"
#include "ctp/Ctparbtbl.h"
#include "ctp/Ctplookup.h"
#include "ctp/Ctpscriptfuncs.h"
#include "ctp/Ctpstore.h"
#include "ctp/ui/Ctparbeditbox.h"
#include "ctp/ui/Ctparbevents.h"
#include "ctp/ui/Ctparborderbox.h"
#include "ctp/ui/Ctparbshared.h"
#include "ctp/ui/Ctpclosepos.h"
#include "ctp/ui/Ctpgridcontrol.h"
#include "ctp/ui/Ctpsteps.h"
#include "links/Clientacc.h"
#include "links/Pricedata.h"
#include "links/Pricewatch.h"
#include "links/Replymsg.h"
#include "orders/Orderconfirm.h"
#include "orders/ui/Accountlist.h"
#include "platform/gui/Captionbtns.h"
#include "platform/gui/Controls.h"
#include "platform/gui/Convert.h"
#include "platform/gui/Formplace.h"
#include "platform/gui/Grid.h"
#include "platform/gui/Guard.h"
#include "platform/gui/Registry.h"
#include "services/Shareddlgs.h"
#include "shell/ui/Desktopanswers.h"
#include "shell/ui/Fanoutevents.h"
#include "shell/ui/Mainwin.h"
#include "shell/ui/Windowfactory.h"

using namespace qm::wm;
using qm::gui::FromUtf8;
using qm::gui::LangText;

namespace {

// Both legs' account texts are cut to this length before use. The cut is made on a std::string, so
// it counts bytes, not displayed characters.
constexpr size_t kOrder2AccountChars = 16;
// The spread order's confirmation asks as for an order add.
constexpr uint8_t kOrder2ConfirmKind = 1;

std::string Order2BoxText(const QLineEdit* box)
{
    return box->text().toStdString();
}

// "%s %s" of a leg's label and its code.
QString Order2LegCaption(TextId leg, const char* code)
{
    // The precisions bound the result: 40 for the label, a space, 31 for the code and the
    // terminator make 73 bytes, so 80 always suffices. A longer label or code is cut, not
    // rejected.
    char text[80];
    std::snprintf(text, sizeof text, "%.40s %.31s", GetLangText(leg), code);
    return FromUtf8(text);
}

// Colours by sign: above zero dark green, below zero the desktop's ask colour. Zero takes the
// ordinary foreground, and so would a NaN, since both comparisons fail for it.
void SetOrder2TextColour(QLabel* label, double value)
{
    const QColor colour = value > 0   ? QColor(Qt::darkGreen)
                          : value < 0 ? qm::gui::ToQColor(DesktopColors.ask)
                                      : qm::gui::ToQColor(DesktopColors.foreground);
    // Starts from the label's own palette so that its other colour roles survive; only the text
    // role is replaced.
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
}

void SetOrder2Bold(QPushButton* button, bool bold)
{
    QFont font = button->font();
    font.setBold(bold);
    button->setFont(font);
}

// The pop-up or the message box of a close that opens no ticket.
template <class Close> void TellOrder2Close(const Close& close)
{
    // Works for both TArbCtpClose and TArbOwnClose, which share the kind, text and title fields.
    // Any kind other than Popup and MessageBox shows nothing, so callers must deal with their
    // ticket kind first.
    const char* title = GetLangText(close.title);
    if (close.kind == Close::Popup)
        QueuePopupMsg(close.text.c_str(), title);
    else if (close.kind == Close::MessageBox)
        (void)AppMessageBox(close.text.c_str(), title, 0);
}

} // namespace

// Ties the window class to its right, its set-up and the events it answers. Each answer forwards
// to one method, so a change in what an event does belongs in that method. Setup runs from here
// and not from the constructor, which leaves the texts and the first pair to it.
void TfrmCtpArbOrderEntry2::Register()
{
    RegisterWindowClass<TfrmCtpArbOrderEntry2>(
        {.forbiddenBy = {Right::NoSpreaderOrder},
         .instances = Instances::New,
         .setUp = [](qm::gui::Form& window) { static_cast<TfrmCtpArbOrderEntry2&>(window).Setup(); }});
    using W = TfrmCtpArbOrderEntry2;
    Answer<PollDataChgEvent, W>([](W& w, PollDataChgEvent&) { w.RefreshAll(); });
    Answer<LanguageEvent, W>([](W& w, LanguageEvent&) { w.UpdateLanguage(); });
    // Cleared data and a CTP logout take the same path: the leg accounts are worked out again
    // while the chosen pair stays on show.
    Answer<ClearDataEvent, W>([](W& w, ClearDataEvent&) { w.ReloadPair(); });
    Answer<CtpLogoutEvent, W>([](W& w, CtpLogoutEvent&) { w.ReloadPair(); });
    Answer<AccountLoadedEvent, W>([](W& w, AccountLoadedEvent&) { w.AccountChanged(); });
    Answer<CtpAccountEvent, W>([](W& w, CtpAccountEvent&) { w.AccountChanged(); });
    Answer<ReloadAccountListEvent, W>([](W& w, ReloadAccountListEvent&) { w.LoadAccMaskSettings(); });
    Answer<ClientAccountListEvent, W>([](W& w, ClientAccountListEvent&) { w.SyncAccount(); });
    AnswerDesktop<W>();
    // A broadcast pair is already chosen, so it goes straight to SelectPair for display. Sending
    // it through OnPairChosen would run ChooseArbPair once more for every window that answers.
    Answer<ArbPairBroadcastEvent, W>([](W& w, ArbPairBroadcastEvent& e) { w.SelectPair(e.pair); });
    AnswerArbPairToWindows<W>();
}

// Builds the controls from top to bottom, then the price table over the grid, and last takes the
// hold on the pair list. Many of the lambdas connected on the way use controls that are made
// later, which works because they run on user input and not during construction.
TfrmCtpArbOrderEntry2::TfrmCtpArbOrderEntry2(QWidget* owner)
    : Form({.style = qm::gui::FormStyle::MdiChild}, owner)
{
    setObjectName("frmCtpArbOrderEntry2");
    auto* layout = NewArbColumn(this, 2);
    auto* head = new QHBoxLayout();
    lblTotalPL = NewArbEntryLabel("lblTotalPL", this);
    btnHelp = NewArbHelpButton(this);
    head->addWidget(lblTotalPL, 1);
    head->addWidget(btnHelp);
    layout->addLayout(head);
    BuildLegGroups(this);
    auto* legs = new QHBoxLayout();
    legs->addWidget(grbNo1, 1);
    legs->addWidget(grbNo2, 1);
    layout->addLayout(legs);
    layout->addWidget(BuildOrderPanel(this));
    BuildQuickOrder(this);
    layout->addWidget(grbQuickOrder);
    auto* foot = new QHBoxLayout();
    txtTradeTime = NewArbEntryLabel("txtTradeTime", this);
    btnShowCTPOrderBox = NewArbNamed<QPushButton>("btnShowCTPOrderBox", this);
    foot->addWidget(txtTradeTime, 1);
    foot->addWidget(btnShowCTPOrderBox);
    connect(btnShowCTPOrderBox, &QPushButton::clicked, this, [] { OpenCtpArbOrderBox(); });
    layout->addLayout(foot);
    lblReminder = NewArbEntryLabel("lblReminder", this);
    lblReminder->setWordWrap(true);
    layout->addWidget(lblReminder);
    tblArbitrage = NewArbNamed<qm::gui::Grid>("tblArbitrage", this);
    tblArbitrage->setMinimumHeight(120);
    layout->addWidget(tblArbitrage, 1);
    // Needs tblArbitrage to exist, as the pair menus are attached to it. The menu actions reach
    // pairTbl_, which is created just below, but they look it up when clicked.
    BuildMenus();

    // The view wraps the grid and the price table works through the view, so the three must be
    // created in this order.
    pairView_ = std::make_unique<TCtpGridControl>(tblArbitrage);
    pairView_->ApplyColors(DesktopColors.priceGrid);
    pairView_->GrowColumnsToTexts();
    pairTbl_ = std::make_unique<TCtpArbPriceTbl>(*pairView_);
    pairTbl_->OnPairChosen = [this](const TCTPArbPrice& pair) { OnPairChosen(pair); };
    tblArbitrage->OnDblClickCell = [this](int, int row) { pairTbl_->DoubleClickRow(row); };
    ApplyColours();
    // The pairs are stored in the spread pair list window's store.
    HoldArbPairList(kArbProductStore);
    // Remembers that the hold is still owed back. FormClose and the destructor both test this
    // flag, so whichever comes first releases the list and the other leaves it alone.
    holdsList_ = true;
    // Without an MDI frame the cast gives null and no activation is watched, so FormActivate isn't
    // run from here.
    if (auto* frame = qobject_cast<QMdiSubWindow*>(Frame()))
        connect(frame, &QMdiSubWindow::windowStateChanged, this,
                [this](Qt::WindowStates before, Qt::WindowStates now) {
                    // Reacts to the change from inactive to active only. Maximizing a window that
                    // is already active reports the active flag both before and after, and so
                    // doesn't commit the account again.
                    if (now.testFlag(Qt::WindowActive) && !before.testFlag(Qt::WindowActive))
                        qm::gui::RunGuarded([this] { FormActivate(); });
                });
    SetBounds(0, 0, 560, 720);
}

// The grid is a child widget and is destroyed by the base class after this class's members, so it
// outlives pairTbl_. Its callbacks are cleared first because they capture this window and would
// otherwise reach into a table that is gone.
TfrmCtpArbOrderEntry2::~TfrmCtpArbOrderEntry2()
{
    pairTbl_->OnPairChosen = nullptr;
    tblArbitrage->OnDblClickCell = nullptr;
    tblArbitrage->OnRightClickCell = nullptr;
    // Covers a window destroyed without passing through FormClose, which clears the flag when it
    // has released the list itself.
    if (holdsList_)
        LetGoArbPairList(kArbProductStore);
}

// Builds the two leg boxes, Y on the left and X on the right. They differ in the account: leg Y's
// is a read-only text filled by ShowLegAccounts, while leg X's is an editable list with a lock
// beside it. Leg Y also has a second close button, shown or hidden by LayOutLeg1Buttons.
void TfrmCtpArbOrderEntry2::BuildLegGroups(QWidget* parent)
{
    grbNo1 = NewArbNamed<QGroupBox>("grbNo1", parent);
    auto* y = new QGridLayout(grbNo1);
    lblYAcc = NewArbEntryLabel("lblYAcc", grbNo1);
    txtYAcc = NewArbNamed<QLineEdit>("txtYAcc", grbNo1);
    txtYAcc->setReadOnly(true);
    lblYPLName = NewArbEntryLabel("lblYPLName", grbNo1);
    lblYPL = NewArbEntryLabel("lblYPL", grbNo1);
    btnNo1ShowClick = NewArbNamed<QPushButton>("btnNo1ShowClick", grbNo1);
    btnYClosePos = NewArbNamed<QPushButton>("btnYClosePos", grbNo1);
    btnYClosePos2 = NewArbNamed<QPushButton>("btnYClosePos2", grbNo1);
    y->addWidget(lblYAcc, 0, 0);
    y->addWidget(txtYAcc, 0, 1, 1, 2);
    y->addWidget(lblYPLName, 1, 0);
    y->addWidget(lblYPL, 1, 1, 1, 2);
    AddArbGridRow(y, 2, {btnNo1ShowClick, btnYClosePos, btnYClosePos2});

    grbNo2 = NewArbNamed<QGroupBox>("grbNo2", parent);
    auto* x = new QGridLayout(grbNo2);
    lblXAcc = NewArbEntryLabel("lblXAcc", grbNo2);
    pnlAccNo = NewArbNamed<QWidget>("pnlAccNo", grbNo2);
    auto* account = new QHBoxLayout(pnlAccNo);
    account->setContentsMargins(0, 0, 0, 0);
    cboAccNo = NewArbNamed<QComboBox>("cboAccNo", pnlAccNo);
    cboAccNo->setEditable(true);
    // An account typed and confirmed with Enter must not become a new item, because the list's
    // contents come from SyncAccount and LoadAccMaskSettings.
    cboAccNo->setInsertPolicy(QComboBox::NoInsert);
    chkLockAccNo = NewArbNamed<QCheckBox>("chkLockAccNo", pnlAccNo);
    account->addWidget(cboAccNo, 1);
    account->addWidget(chkLockAccNo);
    lblXPLName = NewArbEntryLabel("lblXPLName", grbNo2);
    lblXPL = NewArbEntryLabel("lblXPL", grbNo2);
    btnNo2ShowClick = NewArbNamed<QPushButton>("btnNo2ShowClick", grbNo2);
    btnXClosePos = NewArbNamed<QPushButton>("btnXClosePos", grbNo2);
    x->addWidget(lblXAcc, 0, 0);
    x->addWidget(pnlAccNo, 0, 1, 1, 2);
    x->addWidget(lblXPLName, 1, 0);
    x->addWidget(lblXPL, 1, 1, 1, 2);
    x->addWidget(btnNo2ShowClick, 2, 0);
    x->addWidget(btnXClosePos, 2, 1);

    connect(btnNo1ShowClick, &QPushButton::clicked, this, [this] { ShowClickTrade(1); });
    connect(btnNo2ShowClick, &QPushButton::clicked, this, [this] { ShowClickTrade(2); });
    connect(btnYClosePos, &QPushButton::clicked, this, [this] { btnYClosePosClick(); });
    connect(btnYClosePos2, &QPushButton::clicked, this, [this] { btnYClosePos2Click(); });
    connect(btnXClosePos, &QPushButton::clicked, this, [this] { btnXClosePosClick(); });
    // A pick from the list commits the account; typing commits on leaving.
    connect(cboAccNo, &QComboBox::activated, this, [this](int) {
        // The flag is up while the pick is being committed, so that a FocusOut arriving meanwhile
        // doesn't make eventFilter commit the same account a second time.
        accountChosen_ = true;
        CommitAccount();
        accountChosen_ = false;
    });
    // Account text is kept in upper case. Typing "ab1" sets "AB1", which raises this signal again;
    // the second pass finds nothing to change and updates the controls. The early return keeps the
    // first pass from updating them with the old text.
    connect(cboAccNo, &QComboBox::editTextChanged, this, [this](const QString& text) {
        const QString upper = text.toUpper();
        if (upper != text) {
            cboAccNo->setEditText(upper);
            return;
        }
        UpdateAccountControls();
    });
    // Enter moves the focus on to the price box and doesn't itself commit here. A disabled price
    // box leaves the focus where it is.
    connect(cboAccNo->lineEdit(), &QLineEdit::returnPressed, this, [this] {
        if (txtSellPrice->isEnabled())
            txtSellPrice->setFocus();
    });
    cboAccNo->lineEdit()->installEventFilter(this);
    // Uses clicked, which a setChecked call doesn't raise. Code that sets the lock itself, as
    // LoadDesktop does, therefore has to call UpdateAccountControls on its own.
    connect(chkLockAccNo, &QCheckBox::clicked, this, [this] {
        UpdateAccountControls();
        ShowLegAccounts();
    });
}

// Builds the middle panel with codes, ratio, lots, ranges and the limit order buttons. The panel
// belongs to the given parent, and the caller still has to place the returned widget in a layout.
QWidget* TfrmCtpArbOrderEntry2::BuildOrderPanel(QWidget* parent)
{
    auto* panel = NewArbNamed<QWidget>("pnlOrder", parent);
    auto* grid = new QGridLayout(panel);
    grid->setContentsMargins(2, 2, 2, 2);
    lblYProd = NewArbEntryLabel("lblYProd", panel);
    txtYProd = NewArbNamed<QLineEdit>("txtYProd", panel);
    lblXProd = NewArbEntryLabel("lblXProd", panel);
    txtXProd = NewArbNamed<QLineEdit>("txtXProd", panel);
    for (QLineEdit* code : {txtYProd, txtXProd})
        code->setReadOnly(true);
    lblProp = NewArbEntryLabel("lblProp", panel);
    txtProp = NewArbNamed<QLineEdit>("txtProp", panel);
    txtProp->setReadOnly(true);
    AddArbGridRow(grid, 0, {lblYProd, txtYProd, lblXProd, txtXProd, lblProp, txtProp});

    chkTPlus1 = NewArbNamed<QCheckBox>("chkTPlus1", panel, "T+1");
    chkYFirst = NewArbNamed<QCheckBox>("chkYFirst", panel);
    chkXFirst = NewArbNamed<QCheckBox>("chkXFirst", panel);
    // Kept out of sight: the window always works in quick-order mode.
    chkFollow = NewArbNamed<QCheckBox>("chkFollow", panel);
    chkFollow->hide();
    lblQty = NewArbEntryLabel("lblQty", panel);
    txtQty = NewArbNamed<QLineEdit>("txtQty", panel);
    // Puts plus and minus buttons beside a box and passes true for up and false for down. The step
    // action is captured by value because it must outlive this function.
    const auto stepped = [this, panel](QLineEdit* box, auto onStep) {
        QToolButton* up = NewCtpStepButton("+", panel);
        QToolButton* down = NewCtpStepButton("-", panel);
        connect(up, &QToolButton::clicked, this, [onStep] { onStep(true); });
        connect(down, &QToolButton::clicked, this, [onStep] { onStep(false); });
        return WithCtpSteps(box, up, down, panel);
    };
    AddArbGridRow(grid, 1, {chkTPlus1, chkYFirst, chkXFirst});
    grid->addWidget(lblQty, 1, 4);
    grid->addWidget(
        stepped(txtQty,
                [this](bool up) { txtQty->setText(FromUtf8(ArbStepLots(Order2BoxText(txtQty), up))); }),
        1, 5);
    ConnectArbLegFirstBoxes(this, chkYFirst, chkXFirst);

    // The ranges: the Bid column the sell difference, the Ask column the buy.
    lblNowBid = NewArbEntryLabel("lblNowBid", panel);
    lblNowAsk = NewArbEntryLabel("lblNowAsk", panel);
    lblHighBid = NewArbEntryLabel("lblHighBid", panel);
    lblLowBid = NewArbEntryLabel("lblLowBid", panel);
    lblHighAsk = NewArbEntryLabel("lblHighAsk", panel);
    lblLowAsk = NewArbEntryLabel("lblLowAsk", panel);
    txtHighBid = NewArbEntryLabel("txtHighBid", panel);
    txtLowBid = NewArbEntryLabel("txtLowBid", panel);
    txtHighAsk = NewArbEntryLabel("txtHighAsk", panel);
    txtLowAsk = NewArbEntryLabel("txtLowAsk", panel);
    AddArbGridRow(grid, 2, {lblNowBid, lblHighBid, txtHighBid, lblLowBid, txtLowBid});
    AddArbGridRow(grid, 3, {lblNowAsk, lblHighAsk, txtHighAsk, lblLowAsk, txtLowAsk});

    lblBuyPrice = NewArbEntryLabel("lblBuyPrice", panel);
    txtSellPrice = NewArbNamed<QLineEdit>("txtSellPrice", panel);
    btnBuy = NewArbNamed<QPushButton>("btnBuy", panel);
    btnSell = NewArbNamed<QPushButton>("btnSell", panel);
    grid->addWidget(lblBuyPrice, 4, 0);
    grid->addWidget(
        stepped(txtSellPrice,
                [this](bool up) {
                    // The tick is looked up at each press from the codes now in the boxes, so
                    // stepping follows a change of pair without any reconnecting.
                    const double tick =
                        MinLegTickSize(Order2BoxText(txtXProd).c_str(), Order2BoxText(txtYProd).c_str());
                    txtSellPrice->setText(FromUtf8(ArbStepPrice(Order2BoxText(txtSellPrice), tick, up)));
                }),
        4, 1, 1, 2);
    grid->addWidget(btnBuy, 4, 3);
    grid->addWidget(btnSell, 4, 4);
    // Side '0' goes with the buy buttons and '1' with the sell buttons, here and in the
    // quick-order group. The second argument tells SendArbOrder2 which way of pricing was pressed.
    connect(btnBuy, &QPushButton::clicked, this, [this] { SendSpreadOrder('0', kArbOrder2Limit); });
    connect(btnSell, &QPushButton::clicked, this, [this] { SendSpreadOrder('1', kArbOrder2Limit); });
    return panel;
}

// Builds the hit and join buttons with their tick boxes. The button captions depend on the ticks,
// so every way of changing a tick box by hand has to end in UpdateQuickButtons.
void TfrmCtpArbOrderEntry2::BuildQuickOrder(QWidget* parent)
{
    grbQuickOrder = NewArbNamed<QGroupBox>("grbQuickOrder", parent);
    auto* rows = new QGridLayout(grbQuickOrder);
    lblHitTicks = NewArbEntryLabel("lblHitTicks", grbQuickOrder);
    lblJoinTicks = NewArbEntryLabel("lblJoinTicks", grbQuickOrder);
    txtHitTicks = NewArbNamed<QLineEdit>("txtHitTicks", grbQuickOrder);
    txtJoinTicks = NewArbNamed<QLineEdit>("txtJoinTicks", grbQuickOrder);
    btnHitBuy = NewArbNamed<QPushButton>("btnHitBuy", grbQuickOrder);
    btnHitSell = NewArbNamed<QPushButton>("btnHitSell", grbQuickOrder);
    btnJoinBuy = NewArbNamed<QPushButton>("btnJoinBuy", grbQuickOrder);
    btnJoinSell = NewArbNamed<QPushButton>("btnJoinSell", grbQuickOrder);
    // Stepping sets the text from code, which doesn't raise textEdited, so the step calls
    // UpdateQuickButtons itself. Typing is covered by the textEdited connection below.
    const auto ticks = [this](QLineEdit* box) {
        QToolButton* up = NewCtpStepButton("+", grbQuickOrder);
        QToolButton* down = NewCtpStepButton("-", grbQuickOrder);
        const auto step = [this, box](bool isUp) {
            box->setText(FromUtf8(ArbStepTicks(Order2BoxText(box), isUp)));
            UpdateQuickButtons();
        };
        connect(up, &QToolButton::clicked, this, [step] { step(true); });
        connect(down, &QToolButton::clicked, this, [step] { step(false); });
        connect(box, &QLineEdit::textEdited, this, [this] { UpdateQuickButtons(); });
        return WithCtpSteps(box, up, down, grbQuickOrder);
    };
    rows->addWidget(lblHitTicks, 0, 0);
    rows->addWidget(ticks(txtHitTicks), 0, 1);
    rows->addWidget(lblJoinTicks, 0, 2);
    rows->addWidget(ticks(txtJoinTicks), 0, 3);
    rows->addWidget(btnHitBuy, 1, 0, 1, 2);
    rows->addWidget(btnJoinBuy, 1, 2, 1, 2);
    rows->addWidget(btnHitSell, 2, 0, 1, 2);
    rows->addWidget(btnJoinSell, 2, 2, 1, 2);
    for (QPushButton* button : {btnHitBuy, btnHitSell, btnJoinBuy, btnJoinSell})
        button->setMinimumHeight(40);
    connect(btnHitBuy, &QPushButton::clicked, this, [this] { SendSpreadOrder('0', kArbOrder2HitBuy); });
    connect(btnJoinBuy, &QPushButton::clicked, this, [this] { SendSpreadOrder('0', kArbOrder2JoinBuy); });
    connect(btnHitSell, &QPushButton::clicked, this, [this] { SendSpreadOrder('1', kArbOrder2HitSell); });
    connect(btnJoinSell, &QPushButton::clicked, this, [this] { SendSpreadOrder('1', kArbOrder2JoinSell); });
}

void TfrmCtpArbOrderEntry2::BuildMenus()
{
    // The remove, change and column actions work on pairTbl_ and its selected row, whereas adding
    // opens an empty edit box and needs no selection.
    pairMenus_ = BuildArbPairMenus(this, tblArbitrage,
                                   {.add = [this] { mnuAddClick(); },
                                    .remove = [this] { mnuDeleteClick(); },
                                    .change = [this] { mnuChangeClick(); },
                                    .editColumns = [this] { EditArbPriceColumns(*pairTbl_); }});
    popArbProduct = pairMenus_.rows;
    popArbEditColumn = pairMenus_.columns;
    // The action is created without a text, and ApplyTexts names it later as the first entry of
    // this menu. An action inserted before it would receive its caption instead.
    popForm = NewArbNamed<QMenu>("popForm", this);
    popForm->addAction(QString(), this, [this] { mnuShowSpreaderProductClick(); })
        ->setObjectName("mnuShowSpreaderProduct");
    setContextMenuPolicy(Qt::CustomContextMenu);
    // The signal gives a position inside the window, but a pop-up menu is placed in screen
    // coordinates, hence the mapping.
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { popForm->popup(mapToGlobal(at)); });
}

void TfrmCtpArbOrderEntry2::ApplyColours()
{
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, qm::gui::ToQColor(DesktopColors.orderEntryBackground));
    setPalette(palette);
    // A child widget doesn't paint its palette's window colour unless this is on, so the
    // background set above would not show without it.
    setAutoFillBackground(true);
    ColourArbBuySell(btnBuy, btnSell);
}

std::string TfrmCtpArbOrderEntry2::CaptionText() const
{
    return GetLangText(txt::SpreaderOrder);
}

// The leg X account exactly as it stands in the box, cut to 16 bytes. It may be half typed, since
// normalizing waits for cboAccNoExit.
std::string TfrmCtpArbOrderEntry2::BoxAccount() const
{
    return cboAccNo->currentText().toStdString().substr(0, kOrder2AccountChars);
}

// --- Set-up and texts ----------------------------------------------------------

void TfrmCtpArbOrderEntry2::Setup()
{
    // Runs after construction. Texts come first, then the account, then the table, and the pair
    // last, because showing a pair overwrites titles, figures and accounts set by the earlier
    // steps.
    ApplyTexts();
    ClearFigures();
    chkFollow->setChecked(true);
    grbQuickOrder->show();
    cboAccNo->setEditText(FromUtf8(qm::CodeText(ClientAcc.AccNo)));
    // Setting the edit text updates the controls only if the text really changes. With an empty
    // account and an empty box no signal comes, so the first update is made explicitly.
    UpdateAccountControls();
    pairView_->SetupList();
    pairTbl_->Setup();
    pairTbl_->Refresh();
    // A window opened after a pair was chosen shows it at once.
    const TCTPArbPrice current = CurrentArbPair();
    if (current.XProdCode[0] && current.YProdCode[0])
        SelectPair(current);
    else
        ShowLegFigures();
}

// Sets every fixed text in the current language and is run again on each language change. It also
// puts the plain caption back on the three close buttons, wiping the figures shown there, so a
// caller with a pair on show must redraw the legs afterwards.
void TfrmCtpArbOrderEntry2::ApplyTexts()
{
    SetCaption(LangText(txt::SpreaderOrder));
    lblBuyPrice->setText(LangText(txt::PriceDiff));
    btnBuy->setText(LangText(txt::ArbBuy));
    btnSell->setText(LangText(txt::ArbSell));
    grbQuickOrder->setTitle(LangText(txt::QuickOrder));
    lblHitTicks->setText(LangText(txt::HitTicks));
    lblJoinTicks->setText(LangText(txt::JoinTicks));
    btnHitBuy->setText(LangText(txt::HitBuy));
    btnHitSell->setText(LangText(txt::HitSell));
    btnJoinBuy->setText(LangText(txt::JoinBuy));
    btnJoinSell->setText(LangText(txt::JoinSell));
    lblHighBid->setText(LangText(txt::High));
    lblHighAsk->setText(LangText(txt::High));
    lblLowBid->setText(LangText(txt::Low));
    lblLowAsk->setText(LangText(txt::Low));
    lblNowBid->setText(LangText(txt::ArbColBid));
    lblNowAsk->setText(LangText(txt::ArbColAsk));
    lblYProd->setText(LangText(txt::ArbColLeg1));
    lblXProd->setText(LangText(txt::ArbColLeg2));
    // The leg titles carry the codes of the pair on show, so a language change has to rebuild them
    // from pair_ and can't use a fixed text.
    grbNo1->setTitle(Order2LegCaption(txt::ArbColLeg1, pair_.YProdCode));
    grbNo2->setTitle(Order2LegCaption(txt::ArbColLeg2, pair_.XProdCode));
    lblYPLName->setText(LangText(txt::PL));
    lblXPLName->setText(LangText(txt::PL));
    lblYAcc->setText(LangText(txt::Acc));
    lblXAcc->setText(LangText(txt::Acc));
    lblProp->setText(LangText(txt::ArbRatio));
    lblQty->setText(LangText(txt::Lots));
    chkYFirst->setText(LangText(txt::Leg1First));
    chkXFirst->setText(LangText(txt::Leg2First));
    btnNo1ShowClick->setText(LangText(txt::ClickTradeButton));
    btnNo2ShowClick->setText(LangText(txt::ClickTradeButton));
    for (QPushButton* close : {btnYClosePos, btnYClosePos2, btnXClosePos})
        close->setText(LangText(txt::LegClose));
    popForm->actions()[0]->setText(LangText(txt::SpreaderProductOnOff));
    NameArbPairMenus(pairMenus_);
    btnShowCTPOrderBox->setText(LangText(txt::SpreaderInfoButton));
    lblReminder->setText(LangText(txt::SpreaderReminder));
    // A wrapped text is offered the height it needs at its narrowest.
    lblReminder->setMinimumHeight(lblReminder->sizeHint().height());
}

void TfrmCtpArbOrderEntry2::UpdateLanguage()
{
    // The order matters: ApplyTexts resets the close buttons to their plain caption, and
    // ShowLegFigures then writes the leg figures back over it.
    ApplyTexts();
    ShowLegFigures();
    pairTbl_->UpdateLanguage();
    pairTbl_->Refresh();
}

// Empties what belongs to the previous pair, including the leg-first choices, so none of it
// carries over into an order for the next one. The total P/L isn't touched here; ShowLegFigures
// looks after it.
void TfrmCtpArbOrderEntry2::ClearFigures()
{
    txtSellPrice->clear();
    chkYFirst->setChecked(false);
    chkXFirst->setChecked(false);
    txtYAcc->clear();
    for (QLabel* label : {lblYPL, lblXPL, txtHighBid, txtLowBid, txtHighAsk, txtLowAsk})
        label->clear();
}

// --- The pair --------------------------------------------------------------------

void TfrmCtpArbOrderEntry2::OnPairChosen(const TCTPArbPrice& pair)
{
    // A pair needs both codes and a loaded price list. LoadDesktop relies on this test too, as it
    // passes on whatever the settings held.
    if (!CtpArbData() || !CtpArbData()->PriceList || pair.XProdCode[0] == '\0' || pair.YProdCode[0] == '\0')
        return;
    SetClickTradeProducts(pair.XProdCode, pair.YProdCode);
    // If the choice is refused, the window keeps its present pair. On success the pair is read
    // back from CurrentArbPair, so what is passed on is the stored state and not the caller's
    // argument.
    if (ChooseArbPair(pair))
        SelectSpreadPair(CurrentArbPair());
}

// Shows a pair without choosing it. pair_ is set before the steps that read it, and ClearFigures
// comes before the price and the leg Y account are filled, since it empties both boxes. The lots
// go back to 1, so an amount meant for the previous pair isn't reused.
void TfrmCtpArbOrderEntry2::SelectPair(TCTPArbPrice pair)
{
    txtQty->setText("1");
    pair_ = pair;
    LayOutLeg1Buttons();
    ClearFigures();
    ShowPairTexts();
    ShowTradeTime();
    ShowStartPrice();
    ShowLegFigures();
    ShowLegAccounts();
}

// The second close button is for a CTP leg, where the two buttons ask for different closes. An
// own-market leg has a single close. With any other source type the button stays as it was.
void TfrmCtpArbOrderEntry2::LayOutLeg1Buttons()
{
    if (pair_.YCodeType == kArbSourceOwn)
        btnYClosePos2->hide();
    else if (pair_.YCodeType == kArbSourceCtp)
        btnYClosePos2->show();
}

void TfrmCtpArbOrderEntry2::ShowPairTexts()
{
    // The ranges are taken from the current pair, because UpdatePriceRange writes them there. The
    // codes and the ratio don't move with prices and come from the copy in pair_.
    const TCTPArbPrice current = CurrentArbPair();
    ShowRanges(current);
    txtYProd->setText(FromUtf8(pair_.YProdCode));
    txtXProd->setText(FromUtf8(pair_.XProdCode));
    grbNo1->setTitle(Order2LegCaption(txt::ArbColLeg1, pair_.YProdCode));
    grbNo2->setTitle(Order2LegCaption(txt::ArbColLeg2, pair_.XProdCode));
    txtProp->setText(FromUtf8(ArbRatioText(pair_.YQty, pair_.XQty)));
}

// The Bid column shows the sell difference's range, the Ask column the buy's.
void TfrmCtpArbOrderEntry2::ShowRanges(const TCTPArbPrice& current)
{
    txtHighBid->setText(FromUtf8(ArbRealText(current.HighSellPD)));
    txtLowBid->setText(FromUtf8(ArbRealText(current.LowSellPD)));
    txtHighAsk->setText(FromUtf8(ArbRealText(current.HighBuyPD)));
    txtLowAsk->setText(FromUtf8(ArbRealText(current.LowBuyPD)));
}

void TfrmCtpArbOrderEntry2::ShowTradeTime()
{
    // At most 50 bytes of label, a colon, a line break, 100 bytes of periods and the terminator
    // are written, 153 in all, so the buffer can't overflow. Longer period texts are cut.
    char text[200];
    std::snprintf(text, sizeof text, "%.50s:\n%.100s", GetLangText(txt::TradePeriod),
                  ArbPeriodsText(pair_.TimeZone).c_str());
    txtTradeTime->setText(FromUtf8(text));
}

// Offers the live sell difference as a first price. If there is no pair, no live difference or the
// trading time check fails, the price box stays as ClearFigures left it, which is empty after
// SelectPair.
void TfrmCtpArbOrderEntry2::ShowStartPrice()
{
    const TCtpArbStore* store = CtpArbData();
    const TCTPArbPrice current = CurrentArbPair();
    if (!store || !store->PriceList || !current.XProdCode[0] || !current.YProdCode[0])
        return;
    double buyPD = 0;
    double sellPD = 0;
    if (!ArbLiveDifferences(current, &buyPD, &sellPD) || !ArbCheckTradingTime(current, false, true, true))
        return;
    UpdateQuickButtons();
    txtSellPrice->setText(FromUtf8(ArbRealText(sellPD)));
}

// Redraws both legs' P/L, the total and the close captions from ArbLegFiguresOf. There are three
// outcomes: figures to show, nothing to show with old figures wiped, and nothing to show with the
// old figures left standing.
void TfrmCtpArbOrderEntry2::ShowLegFigures()
{
    const TCTPArbPrice current = CurrentArbPair();
    const TArbLegFigures f =
        ArbLegFiguresOf(current, BoxAccount(), qm::CodeText(ClientAcc.AccNo), ArbAccountExecutive());
    if (!f.shown) {
        // Wiping also disables the close buttons, since their captions no longer stand for a
        // position. FormActivate is where this file enables them again.
        if (f.clear) {
            for (QLabel* label : {lblTotalPL, lblYPL, lblXPL})
                label->clear();
            for (QPushButton* close : {btnYClosePos, btnYClosePos2, btnXClosePos}) {
                close->setText(LangText(txt::LegClose));
                close->setEnabled(false);
            }
        }
        return;
    }
    // A leg without a currency keeps its previous P/L and close texts. The second close caption is
    // replaced only when there is one, so an empty result doesn't blank the button.
    if (f.yHasCurrency) {
        lblYPL->setText(FromUtf8(f.yPL));
        btnYClosePos->setText(FromUtf8(f.yClose));
        if (!f.yClose2.empty())
            btnYClosePos2->setText(FromUtf8(f.yClose2));
    }
    if (f.xHasCurrency) {
        lblXPL->setText(FromUtf8(f.xPL));
        btnXClosePos->setText(FromUtf8(f.xClose));
    }
    lblTotalPL->setText(FromUtf8(f.totalPL));
    SetOrder2TextColour(lblYPL, f.yValue);
    SetOrder2TextColour(lblXPL, f.xValue);
    SetOrder2TextColour(lblTotalPL, f.totalValue);
}

// Tells RefreshAll whether the leg figures need redrawing. Leg X always uses the own price list,
// and leg Y uses the CTP lists when its source is CTP. If a list that the pair needs isn't there
// yet, the answer is false.
bool TfrmCtpArbOrderEntry2::LegsChanged() const
{
    const TCTPArbPrice current = CurrentArbPair();
    const TCtpDataLink* data = CtpData();
    if (!PriceList || (current.YCodeType == kArbSourceCtp && (!data || !data->PriceList)))
        return false;
    const bool ownPositions = ClientAcc.AccPosList && ClientAcc.AccPosList->IsChanged();
    if (ProductUpdated(current.XProdCode) || ownPositions)
        return true;
    // Changed own positions have been answered above, so an own-market leg Y has only its price
    // left to check. A CTP leg also has a separate position list, tested at the end.
    if (current.YCodeType != kArbSourceCtp)
        return ProductUpdated(current.YProdCode);
    // The lookup gets its own zero-terminated copy of the code, cut to kCtpCodeSize if it should
    // be longer.
    char key[kCtpCodeSize] = {};
    std::snprintf(key, sizeof key, "%s", current.YProdCode);
    return data->PriceList->IsUpdatedByKey(key) != 0 || (data->AccPosList && data->AccPosList->IsChanged());
}

// Widens the current pair's high and low differences with the latest prices and shows them. It
// does nothing unless at least one leg was updated, so a poll that concerns other products leaves
// the range alone.
void TfrmCtpArbOrderEntry2::UpdatePriceRange()
{
    TCtpArbStore* arb = CtpArbData();
    if (!arb)
        return;
    // Deliberately a reference: the tracked range has to land in the stored pair, where
    // ShowPairTexts and other users of CurrentArbPair find it. A copy would lose each update.
    TCTPArbPrice& current = arb->CurrentPair;
    // A pair whose MValue or exchange rate is zero is left out before any difference is worked
    // out. LoadDesktop yields such a pair when the settings lack these values.
    if (!current.XProdCode[0] || !current.YProdCode[0] || current.MValue == 0 || current.ExchangeRate == 0)
        return;
    const TCtpDataLink* data = CtpData();
    const bool ctpLeg = current.YCodeType == kArbSourceCtp;
    if (!PriceList || (ctpLeg && (!data || !data->PriceList)))
        return;
    char key[kCtpCodeSize] = {};
    std::snprintf(key, sizeof key, "%s", current.YProdCode);
    const bool yUpdated =
        ctpLeg ? data->PriceList->IsUpdatedByKey(key) != 0 : ProductUpdated(current.YProdCode);
    if (!ProductUpdated(current.XProdCode) && !yUpdated)
        return;
    double buyPD = 0;
    double sellPD = 0;
    if (!ArbLiveDifferences(current, &buyPD, &sellPD))
        return;
    // The range is updated first and displayed from the same object, so the labels already include
    // this tick.
    TrackArbPairRange(current, buyPD, sellPD);
    ShowRanges(current);
}

// Runs on each poll for changed data. The range and the quick captions are tried every time, but
// the leg figures are redrawn only if LegsChanged says so. The pair grid is refreshed even when no
// pair is chosen, since it lists all pairs.
void TfrmCtpArbOrderEntry2::RefreshAll()
{
    const TCTPArbPrice current = CurrentArbPair();
    if (current.XProdCode[0] && current.YProdCode[0]) {
        UpdatePriceRange();
        UpdateQuickButtons();
        if (LegsChanged())
            ShowLegFigures();
    }
    pairTbl_->RefreshChanged();
    pairTbl_->AutoSizeIfDue();
}

void TfrmCtpArbOrderEntry2::UpdateQuickButtons()
{
    TArbQuickCaptions captions;
    // When captions can't be worked out, for lack of prices for instance, the buttons keep their
    // last texts and boldness.
    if (!ArbQuickCaptionsNow(pair_, Order2BoxText(txtHitTicks), Order2BoxText(txtJoinTicks), &captions))
        return;
    btnHitBuy->setText(FromUtf8(captions.hitBuy));
    btnJoinBuy->setText(FromUtf8(captions.joinBuy));
    btnHitSell->setText(FromUtf8(captions.hitSell));
    btnJoinSell->setText(FromUtf8(captions.joinSell));
    for (QPushButton* button : {btnHitBuy, btnJoinBuy, btnHitSell, btnJoinSell})
        SetOrder2Bold(button, captions.bold);
}

void TfrmCtpArbOrderEntry2::AddPair(const TCTPArbPrice& pair)
{
    pairTbl_->AddPair(pair);
}

void TfrmCtpArbOrderEntry2::ChangePair(const TCTPArbPrice& pair)
{
    pairTbl_->ChangePair(pair);
}

void TfrmCtpArbOrderEntry2::mnuAddClick()
{
    OpenArbEditBoxToAdd();
}

void TfrmCtpArbOrderEntry2::mnuChangeClick()
{
    OpenArbEditBoxToChange(pairTbl_->SelectedPair());
}

void TfrmCtpArbOrderEntry2::mnuDeleteClick()
{
    pairTbl_->DeleteSelected();
}

void TfrmCtpArbOrderEntry2::mnuShowSpreaderProductClick()
{
    showPairGrid_ = !showPairGrid_;
    ApplyPairGridShown();
}

// Shows or hides the pair grid and changes the window's height to match, so the order part keeps
// its size. For example, a window 720 high with a grid of 300 and a spacing of 6 becomes 414, and
// 720 again when the grid returns.
void TfrmCtpArbOrderEntry2::ApplyPairGridShown()
{
    // Measured before the grid is switched. A hidden widget keeps its last size, so the same
    // amount is added back later.
    const int gridHeight = tblArbitrage->height() + layout()->spacing();
    // Does nothing if the grid is already in the wanted state; otherwise a repeated call would
    // change the height again. isHidden is used because it reflects the grid's own setting, while
    // isVisible is also false as long as the window itself isn't on screen.
    if (tblArbitrage->isHidden() == !showPairGrid_)
        return;
    tblArbitrage->setVisible(showPairGrid_);
    SetHeight(showPairGrid_ ? Height() + gridHeight : Height() - gridHeight);
}

void TfrmCtpArbOrderEntry2::ShowClickTrade(int32_t kind)
{
    // Kind 1 stands for leg Y and any other value for leg X.
    OpenArbClickTradeBeside(*this, kind, kind == 1 ? pair_.YProdCode : pair_.XProdCode);
}

// --- Orders and closes -------------------------------------------------------------

void TfrmCtpArbOrderEntry2::SendSpreadOrder(char side, int32_t kind)
{
    // Collects the boxes as plain text and leaves checking and conversion to SendArbOrder2. Every
    // order button ends here, so a new field has to be read only once. The static terms of the
    // pair come from pair_, the one on show.
    TArbOrder2Fields fields;
    fields.currentAccount = qm::CodeText(ClientAcc.AccNo);
    fields.xCode = Order2BoxText(txtXProd);
    fields.yCode = Order2BoxText(txtYProd);
    fields.price = Order2BoxText(txtSellPrice);
    fields.lots = Order2BoxText(txtQty);
    fields.hitTicks = Order2BoxText(txtHitTicks);
    fields.joinTicks = Order2BoxText(txtJoinTicks);
    fields.xAccount = BoxAccount();
    fields.yAccount = Order2BoxText(txtYAcc).substr(0, kOrder2AccountChars);
    fields.yFirst = chkYFirst->isChecked();
    fields.xFirst = chkXFirst->isChecked();
    fields.tPlus1 = chkTPlus1->isChecked();
    // The lambda asks the user to confirm the order SendArbOrder2 has built, so the question shows
    // the converted values and not the raw box texts.
    const TArbOrder2Outcome outcome = SendArbOrder2(fields, side, kind, pair_, [](const TCTPArbOrder& order) {
        return ConfirmRequestCustom(kOrder2ConfirmKind, ArbSpreadOrderOf(order));
    });
    // No text means there is nothing to report, and the method ends silently. Otherwise the
    // outcome decides between a blocking message box and a queued pop-up.
    if (outcome.text == txt::NoText)
        return;
    const std::string caption = CaptionText();
    const char* text = GetLangText(outcome.text);
    if (outcome.messageBox)
        (void)AppMessageBox(text, caption.c_str(), 0);
    else
        QueuePopupMsg(text, caption.c_str());
}

// Closes leg Y through CTP. ArbCtpCloseFor decides whether a close ticket can be opened; if not,
// its message is shown instead. The direction is '2' from the first close button and '3' from the
// second.
void TfrmCtpArbOrderEntry2::ShowCtpClose(char direction)
{
    const TArbCtpClose close = ArbCtpCloseFor(pair_.YProdCode, direction);
    if (close.kind == TArbCtpClose::CloseBox) {
        // The window may fail to open and give null, in which case the click ends without a
        // message.
        if (auto* box = OpenWindow<TfrmCtpClosePositionBox>())
            box->ShowFor(pair_.YProdCode, close.side, close.lastPrice, close.ydPosition, close.todayPosition,
                         '3');
        return;
    }
    TellOrder2Close(close);
}

// Closes a leg held in the own market and serves either leg, which is why the code is passed in.
// The order entry opens with the side and quantity that ArbOwnCloseFor worked out, so the user can
// still look at them before sending.
void TfrmCtpArbOrderEntry2::ShowOwnClose(const char* code)
{
    const TArbOwnClose close = ArbOwnCloseFor(code);
    if (close.kind == TArbOwnClose::OrderEntry) {
        ShowMarketOrderEntry(0, code, close.side, 0, close.quantity, 'C', 0);
        return;
    }
    TellOrder2Close(close);
}

void TfrmCtpArbOrderEntry2::btnYClosePosClick()
{
    // Leg Y may come from either market, so its source picks the path. Anything that isn't CTP is
    // treated as an own-market leg.
    if (pair_.YCodeType == kArbSourceCtp)
        ShowCtpClose('2');
    else
        ShowOwnClose(pair_.YProdCode);
}

void TfrmCtpArbOrderEntry2::btnYClosePos2Click()
{
    // Goes to the CTP close without testing the source, as LayOutLeg1Buttons hides this button for
    // an own-market leg.
    ShowCtpClose('3');
}

void TfrmCtpArbOrderEntry2::btnXClosePosClick()
{
    ShowOwnClose(pair_.XProdCode);
}

// --- Accounts ----------------------------------------------------------------------

void TfrmCtpArbOrderEntry2::AccountChanged()
{
    // A locked box keeps its account when the program's account changes, but the lock counts only
    // while ArbAccountExecutive is true. In every other case the box follows the new account.
    if (!(chkLockAccNo->isChecked() && ArbAccountExecutive()))
        cboAccNo->setEditText(FromUtf8(qm::CodeText(ClientAcc.AccNo)));
    ShowLegAccounts();
}

void TfrmCtpArbOrderEntry2::ReloadPair()
{
    // Reloads the accounts and whatever figures depend on them; pair_, the codes and the order
    // boxes stay as they are.
    ShowLegAccounts();
}

// Applies what ArbLegAccountsOf works out from the current pair, the box and the lock. An empty
// text in the result means leave that control alone, not clear it; clearing the P/L has its own
// flag.
void TfrmCtpArbOrderEntry2::ShowLegAccounts()
{
    const TArbLegAccounts legs = ArbLegAccountsOf(CurrentArbPair(), BoxAccount(), chkLockAccNo->isChecked());
    if (!legs.yLabel.empty()) {
        txtYAcc->setText(FromUtf8(legs.yAccount));
        lblYAcc->setText(FromUtf8(legs.yLabel));
    }
    if (legs.clearYPL)
        lblYPL->clear();
    if (!legs.yClose.empty())
        btnYClosePos->setText(FromUtf8(legs.yClose));
    if (!legs.yClose2.empty())
        btnYClosePos2->setText(FromUtf8(legs.yClose2));
    if (legs.redrawFigures)
        ShowLegFigures();
    if (legs.setAccountBox)
        cboAccNo->setEditText(FromUtf8(legs.accountBox));
    // Called even though a changed edit text has already triggered it, because the box may not
    // have been set or may have received the text it had.
    UpdateAccountControls();
}

// Derives the enabling, visibility and colour of the account controls from just the box text and
// the lock. It keeps no state of its own, so it can be called after any change to either.
void TfrmCtpArbOrderEntry2::UpdateAccountControls()
{
    const TArbAccountControls c =
        ArbAccountControlsOf(cboAccNo->currentText().toStdString(), chkLockAccNo->isChecked());
    chkLockAccNo->setEnabled(c.lockEnabled);
    chkLockAccNo->setVisible(c.lockVisible);
    pnlAccNo->setEnabled(c.panelEnabled);
    cboAccNo->setEnabled(c.boxEnabled);
    QPalette palette = cboAccNo->palette();
    palette.setColor(QPalette::Base, c.boxSilver ? QColor(192, 192, 192) : QColor(Qt::white));
    // The account stays readable on silver.
    palette.setColor(QPalette::Disabled, QPalette::Text, QColor(Qt::black));
    cboAccNo->setPalette(palette);
    // Click trading depends on the account too, so both legs' buttons follow the same flag.
    btnNo1ShowClick->setEnabled(c.clickTradeEnabled);
    btnNo2ShowClick->setEnabled(c.clickTradeEnabled);
}

// Order matters: the text is normalized and cut to 16 bytes before it is committed, so the switch
// sees the final account. The selection is dropped last because CommitAccount may have selected
// the text.
void TfrmCtpArbOrderEntry2::cboAccNoExit()
{
    cboAccNo->setEditText(FromUtf8(NormalizedAccountText(cboAccNo).substr(0, kOrder2AccountChars)));
    CommitAccount();
    cboAccNo->lineEdit()->deselect();
}

void TfrmCtpArbOrderEntry2::CommitAccount()
{
    // Selects the text only while the user is still in the box, so that the next key replaces the
    // account.
    if (cboAccNo->hasFocus())
        cboAccNo->lineEdit()->selectAll();
    (void)SwitchToBoxAccount(cboAccNo);
}

bool TfrmCtpArbOrderEntry2::eventFilter(QObject* watched, QEvent* event)
{
    // Only the account's line edit is watched, and a list pick in progress is skipped because it
    // commits by itself. The event is then passed on, so the line edit still handles its loss of
    // focus.
    if (watched == cboAccNo->lineEdit() && event->type() == QEvent::FocusOut && !accountChosen_)
        qm::gui::RunGuarded([this] { cboAccNoExit(); });
    return Form::eventFilter(watched, event);
}

// Makes this window's account the active one whenever the window comes to the front, then
// refreshes the account list. With several windows open, the account thus follows the one being
// used.
void TfrmCtpArbOrderEntry2::FormActivate()
{
    // Activation can still arrive while this window or the whole program is closing, and switching
    // accounts then would act on data being taken down.
    if (closing_ || MainFormClosing)
        return;
    if (!cboAccNo->currentText().isEmpty()) {
        CommitAccount();
        // Turns the close buttons back on after ShowLegFigures may have disabled them while it had
        // no figures to show.
        if (ArbAccountExecutive())
            for (QPushButton* close : {btnYClosePos, btnYClosePos2, btnXClosePos})
                close->setEnabled(true);
    }
    LoadAccMaskSettings();
    SyncAccount();
}

void TfrmCtpArbOrderEntry2::SyncAccount()
{
    // The list is filled with the client's accounts only when ArbAccountExecutive is false;
    // otherwise it holds what LoadSavedAccounts supplies.
    if (!ArbAccountExecutive())
        FillClientAccountItems(cboAccNo);
}

void TfrmCtpArbOrderEntry2::LoadAccMaskSettings()
{
    LoadSavedAccounts(cboAccNo);
}

// --- Desktop and close -----------------------------------------------------------

void TfrmCtpArbOrderEntry2::SaveDesktop(TRegIniFile& ini, const std::string& section)
{
    // Writes the keys that LoadDesktop reads, so the two must be changed together. Place, grid and
    // account are saved in every case, but the order boxes only along with a pair.
    SaveFormBounds(*this, ini, section);
    ini.WriteBool(section, "ShowProduct", showPairGrid_);
    ini.WriteBool(section, "LockAccNo", chkLockAccNo->isChecked());
    ini.WriteString(section, "VQXAccNo", cboAccNo->currentText().toStdString());
    const TCTPArbPrice current = CurrentArbPair();
    const bool existed = current.XProdCode[0] && current.YProdCode[0];
    // Written even when false. Pair values from an earlier save may remain in the section, and
    // this flag keeps LoadDesktop from reading them.
    ini.WriteBool(section, "IsExisted", existed);
    if (!existed)
        return;
    ini.WriteString(section, "YProdCode", current.YProdCode);
    ini.WriteString(section, "XProdCode", current.XProdCode);
    ini.WriteInteger(section, "YCodeType", current.YCodeType);
    ini.WriteInteger(section, "XCodeType", current.XCodeType);
    // Real numbers are stored as text through ArbRealText and come back through ArbRealOf.
    ini.WriteString(section, "MValue", ArbRealText(current.MValue));
    ini.WriteString(section, "ExchangeRate", ArbRealText(current.ExchangeRate));
    ini.WriteInteger(section, "YQty", current.YQty);
    ini.WriteInteger(section, "XQty", current.XQty);
    ini.WriteString(section, "YOffset", ArbRealText(current.YOffset));
    ini.WriteString(section, "XOffset", ArbRealText(current.XOffset));
    ini.WriteString(section, "Prop", Order2BoxText(txtProp));
    ini.WriteString(section, "Qty", Order2BoxText(txtQty));
    ini.WriteString(section, "HitTick", Order2BoxText(txtHitTicks));
    ini.WriteString(section, "JoinTick", Order2BoxText(txtJoinTicks));
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 2; ++j)
            ini.WriteInteger(section, "TimeZone" + std::to_string(i) + std::to_string(j),
                             current.TimeZone[i][j]);
}

// Restores what SaveDesktop wrote. Each missing key falls back to a default, so settings without
// some of the keys still load.
void TfrmCtpArbOrderEntry2::LoadDesktop(const TRegIniFile& ini, const std::string& section)
{
    LoadArbWindowPlace(*this, ini, section);
    showPairGrid_ = ini.ReadBool(section, "ShowProduct", showPairGrid_);
    ApplyPairGridShown();
    if (ini.ReadBool(section, "IsExisted", false)) {
        // Starts from zeros, so fields that aren't saved, the price ranges among them, begin empty
        // instead of holding chance values.
        TCTPArbPrice pair{};
        qm::ctpapi::SetText(pair.YProdCode, ini.ReadString(section, "YProdCode", "").c_str());
        qm::ctpapi::SetText(pair.XProdCode, ini.ReadString(section, "XProdCode", "").c_str());
        pair.YCodeType = ini.ReadInteger(section, "YCodeType", 0);
        pair.XCodeType = ini.ReadInteger(section, "XCodeType", 0);
        pair.YQty = ini.ReadInteger(section, "YQty", 0);
        pair.XQty = ini.ReadInteger(section, "XQty", 0);
        pair.YOffset = ArbRealOf(ini.ReadString(section, "YOffset", "0"));
        pair.XOffset = ArbRealOf(ini.ReadString(section, "XOffset", "0"));
        pair.MValue = ArbRealOf(ini.ReadString(section, "MValue", "0"));
        pair.ExchangeRate = ArbRealOf(ini.ReadString(section, "ExchangeRate", "0"));
        // The time stamp is taken afresh and not saved, so the restored pair counts as new from
        // now.
        pair.Stamp = qm::NowSeconds();
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 2; ++j)
                pair.TimeZone[i][j] =
                    ini.ReadInteger(section, "TimeZone" + std::to_string(i) + std::to_string(j), 0);
        // Must come before the order boxes are filled: showing a pair sets the lots to 1 and
        // rewrites the ratio, which would overwrite the saved texts.
        OnPairChosen(pair);
        txtQty->clear();
        txtProp->setText(FromUtf8(ini.ReadString(section, "Prop", "")));
        txtQty->setText(FromUtf8(ini.ReadString(section, "Qty", "")));
        txtHitTicks->setText(FromUtf8(ini.ReadString(section, "HitTick", "")));
        txtJoinTicks->setText(FromUtf8(ini.ReadString(section, "JoinTick", "")));
    }
    chkLockAccNo->setChecked(ini.ReadBool(section, "LockAccNo", chkLockAccNo->isChecked()));
    // The saved account is put back only where the lock has effect. Otherwise the box keeps the
    // account it already shows.
    if (chkLockAccNo->isChecked() && ArbAccountExecutive())
        cboAccNo->setEditText(
            FromUtf8(ini.ReadString(section, "VQXAccNo", cboAccNo->currentText().toStdString())));
    // setChecked doesn't raise clicked, so the controls have to be brought in line with the
    // restored lock here.
    UpdateAccountControls();
}

void TfrmCtpArbOrderEntry2::FormClose(qm::gui::CloseAction& action)
{
    // The current pair's references stay with the pair: other windows
    // trade it, and the next choice or the logout gives them back.
    if (holdsList_) {
        // Gives the list back now and clears the flag, so the destructor, which runs later,
        // doesn't release it a second time.
        LetGoArbPairList(kArbProductStore);
        holdsList_ = false;
    }
    // From here on FormActivate returns at once, even if the frame becomes active again before the
    // window is freed.
    closing_ = true;
    action = qm::gui::CloseAction::Free;
}

// Opens the window through the factory, so the right, the instance rule and the set-up given in
// Register apply. A window that isn't opened is no error here, and the result is dropped.
void OpenCtpArbOrderEntry2()
{
    (void)OpenWindow<TfrmCtpArbOrderEntry2>();
}
