/*
 * Runs a small order ticket: the user enters account, product, price and quantity, then buys,
 * sells, deletes the product's orders or closes its position. The product acted on is product_,
 * not the text in the box; typed text reaches it through ApplyTypedProduct and SetProduct. Check
 * boxes and user rights decide which controls are open, and UpdateControls derives this afresh
 * whenever one of them changes. Buttons and hot keys share SendOrder and DeleteProductOrders, and
 * an order is built from the snapshot that Input takes.
 */
#include "orders/ui/Easyorderbox.h"

#include "base/registry/Reginifile.h"
#include "core/Codemask.h"
#include "core/Commondata.h"
#include "core/Desktopprop.h"
#include "core/Langtext.h"
#include "core/Options.h"
#include "core/Rights.h"
#include "core/Textids.h"
#include "links/Clientacc.h"
#include "links/Loginstate.h"
#include "links/Pricedata.h"
#include "links/Pricereq.h"
#include "links/Pricetext.h"
#include "links/Valuetext.h"
#include "orders/Orderfields.h"
#include "orders/ui/Accountlist.h"
#include "orders/ui/Formlayout.h"
#include "orders/ui/Orderwindowhover.h"
#include "orders/ui/Pricewheel.h"
#include "orders/ui/Ticketanswers.h"
#include "orders/ui/Ticketfields.h"
#include "platform/gui/Captionbtns.h"
#include "platform/gui/Controls.h"
#include "platform/gui/Convert.h"
#include "platform/gui/Guard.h"
#include "services/Shareddlgs.h"
#include "services/Webopeners.h"
#include "shell/ui/Desktopanswers.h"
#include "shell/ui/Entrypoints.h"
#include "shell/ui/Fanout.h"
#include "shell/ui/Fanoutevents.h"
#include "shell/ui/Mainwin.h"
#include "shell/ui/Windowfactory.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QToolButton>

#include <algorithm>
#include <climits>

using namespace qm::gui;

namespace {

// The client size in pixels that BuildControls lays out against: the full-width button starts at 4
// and is 154 wide, so it ends at 158 and leaves 4 on the right.
constexpr int kEasyWidth = 162;
constexpr int kEasyHeight = 312;

// The hot keys of the ticket beside its controls.
constexpr int32_t kEasyKeyBuy = qm::gui::vk::F1 + 3;    // F4
constexpr int32_t kEasyKeySell = qm::gui::vk::F1 + 7;   // F8
constexpr int32_t kEasyKeyDelAll = qm::gui::vk::F1 + 6; // F7
constexpr int32_t kEasyKeyDelBuy = qm::gui::vk::F1;     // F1
constexpr int32_t kEasyKeyDelSell = qm::gui::vk::F12;   // F12

// Language 0 is the one case told apart; any other language counts as Chinese when the hot-key
// captions are chosen.
bool EasyChineseLanguage()
{
    return CurrentLanguage() != 0;
}

} // namespace

// Connects the class to the window manager, so that picked products and program-wide events reach
// the handlers of open tickets. Users with the NoEasyOrder right are refused the window.
void TfrmEasyOrderBox::Register()
{
    using namespace qm::wm;
    RegisterWindowClass<TfrmEasyOrderBox>({.forbiddenBy = {Right::NoEasyOrder}, .setUp = [](Form& form) {
                                               // The cast holds because this set-up function is
                                               // registered for this very class.
                                               auto& box = static_cast<TfrmEasyOrderBox&>(form);
                                               box.UpdateControls();
                                               box.ApplyDisplaySettings();
                                           }});
    using W = TfrmEasyOrderBox;
    AnswerPickedProduct<W, &W::SetProductPrice>();
    // Loading and clearing an account share one handler, as AccountLoaded simply shows whatever
    // account is current at that moment.
    AnswerTicketEvents<W>({.accountLoaded = &W::AccountLoaded,
                           .clearData = &W::AccountLoaded,
                           .priceReady = &W::PriceReadyUpdate,
                           .pollDataChg = &W::PollDataChg,
                           .reloadAccountList = &W::ReloadAccountList,
                           .clientAccountList = &W::FillAccountList,
                           .language = &W::UpdateLanguage,
                           .displaySettings = &W::ApplyDisplaySettings});
    AnswerDesktop<TfrmEasyOrderBox>();
}

// The controls must exist before ConnectHandlers and the watchers run, because those use the
// member pointers at once.
TfrmEasyOrderBox::TfrmEasyOrderBox(QWidget* owner)
    : Form({.style = FormStyle::MdiChild,
            .border = BorderStyle::Single,
            .position = FormPosition::MainFormCenter,
            .systemMenuOnly = true},
           owner)
{
    SetClientSize(kEasyWidth, kEasyHeight);
    BuildControls();
    ConnectHandlers();
    WatchOrderWindowHover(*this, {this});
    // The wheel steps the price or the quantity only while that edit has the focus. Elsewhere, the
    // profit included, this handler does nothing.
    WatchPriceWheel(*this, [this](int32_t direction) {
        if (focusWidget() == txtPrice)
            StepEdit(txtPrice, direction);
        else if (focusWidget() == txtQty)
            StepEdit(txtQty, direction);
    });
    SwitchAccountOnActivation(*this, cboAccNo, [this] { SwitchToTypedAccount(); });
}

// Gives back the price of the product still held. An empty product_ means there is nothing to
// release.
TfrmEasyOrderBox::~TfrmEasyOrderBox()
{
    if (!product_.empty())
        ReleasePrice(product_.c_str(), kPriceKindFull);
}

// Places the controls at fixed pixel positions and leaves the captions to UpdateLanguage.
// btnClosePos lies over the row of btnBuy and btnSell, so it starts hidden, and UpdateControls
// shows either the pair or the single button.
void TfrmEasyOrderBox::BuildControls()
{
    captionButtons = Place(new CaptionButtons(this), kEasyWidth - 24, 0, 22, 18);
    captionButtons->Add(QStringLiteral("?"), QString());
    captionButtons->OnClick = [](int, bool) { OpenWebHelp("help=17010000"); };
    lblAccNo = NewPlainLabel({}, this, 4, 6);
    cboAccNo = Place(new QComboBox(this), 36, 2, 100);
    cboAccNo->setEditable(true);
    // Pressing Enter in an editable combo box would otherwise add the typed account to its list.
    cboAccNo->setInsertPolicy(QComboBox::NoInsert);
    chkLockAccNo = Place(new QCheckBox(this), 140, 4, 20);
    lblAccName = Place(new QLabel(this), 4, 26, 154, 16);
    lblProdCode = NewPlainLabel({}, this, 4, 46);
    txtProdCode = Place(new QLineEdit(this), 36, 42, 100);
    txtProdCode->setMaxLength(kCodeSize);
    chkLockId = Place(new QCheckBox(this), 140, 44, 20);
    lblProdName = Place(new QLabel(this), 4, 66, 154, 16);
    lblPrice = NewPlainLabel({}, this, 4, 88);
    txtPrice = Place(new QLineEdit(this), 36, 84, 104);
    btnPriceUp = Arrow(this, Qt::UpArrow, 140, 84);
    btnPriceDown = Arrow(this, Qt::DownArrow, 140, 95);
    chkClosePos = Place(new QCheckBox(this), 4, 108, 70);
    chkAuctionOrder = Place(new QCheckBox(this), 80, 108, 70);
    lblQty = NewPlainLabel({}, this, 4, 136);
    txtQty = Place(new QLineEdit(this), 36, 132, 104);
    btnQtyUp = Arrow(this, Qt::UpArrow, 140, 132);
    btnQtyDown = Arrow(this, Qt::DownArrow, 140, 143);
    chkTPlus1 = Place(new QCheckBox(this), 4, 156, 48);
    lblOrderValue = NewPlainLabel({}, this, 56, 160);
    txtOrderValue = Place(new QLabel(this), 92, 160, 66, 16);
    btnBuy = Place(new QPushButton(this), 4, 180, 76, 28);
    btnSell = Place(new QPushButton(this), 82, 180, 76, 28);
    btnClosePos = Place(new QPushButton(this), 4, 180, 154, 28);
    btnClosePos->hide();
    btnXBuy = Place(new QPushButton(this), 4, 210, 50, 24);
    btnXSell = Place(new QPushButton(this), 56, 210, 50, 24);
    btnXBuySell = Place(new QPushButton(this), 108, 210, 50, 24);
    chkProfit = Place(new QCheckBox(this), 4, 236, 60);
    lblProfit = NewPlainLabel({}, this, 66, 240);
    txtProfit = Place(new QLineEdit(this), 4, 260, 70);
    btnProfitUp = Arrow(this, Qt::UpArrow, 74, 260);
    btnProfitDown = Arrow(this, Qt::DownArrow, 74, 271);
    chkHotKey = Place(new QCheckBox(this), 92, 260, 68);
    chkKeepSettings = Place(new QCheckBox(this), 4, 284, 120);
    // A mouse click on these buttons leaves the focus in the field being edited; they take it only
    // through Tab.
    for (QWidget* button : std::initializer_list<QWidget*>{btnXBuy, btnXSell, btnXBuySell, btnBuy, btnSell})
        button->setFocusPolicy(Qt::TabFocus);
}

// Wires the controls to the handlers. The check boxes use clicked, which setChecked does not
// raise, so code that sets a box must call UpdateControls or the matching refresh itself, as
// FormShow and LoadDesktop do.
void TfrmEasyOrderBox::ConnectHandlers()
{
    connect(btnBuy, &QPushButton::clicked, this, [this] { RunGuarded([this] { SendOrder('B'); }); });
    connect(btnSell, &QPushButton::clicked, this, [this] { RunGuarded([this] { SendOrder('S'); }); });
    connect(btnClosePos, &QPushButton::clicked, this, [this] { RunGuarded([this] { ClosePosition(); }); });
    connect(btnXBuy, &QPushButton::clicked, this,
            [this] { RunGuarded([this] { DeleteProductOrders('B'); }); });
    connect(btnXSell, &QPushButton::clicked, this,
            [this] { RunGuarded([this] { DeleteProductOrders('S'); }); });
    connect(btnXBuySell, &QPushButton::clicked, this,
            [this] { RunGuarded([this] { DeleteProductOrders('A'); }); });
    connect(btnPriceUp, &QToolButton::clicked, this, [this] { StepEdit(txtPrice, kStepUp); });
    connect(btnPriceDown, &QToolButton::clicked, this, [this] { StepEdit(txtPrice, kStepDown); });
    connect(btnQtyUp, &QToolButton::clicked, this, [this] { StepEdit(txtQty, kStepUp); });
    connect(btnQtyDown, &QToolButton::clicked, this, [this] { StepEdit(txtQty, kStepDown); });
    connect(btnProfitUp, &QToolButton::clicked, this, [this] { StepEdit(txtProfit, kStepUp); });
    connect(btnProfitDown, &QToolButton::clicked, this, [this] { StepEdit(txtProfit, kStepDown); });
    // Auction order and close position exclude each other.
    connect(chkAuctionOrder, &QCheckBox::clicked, this, [this](bool on) {
        // Needed in both directions: switching on replaces a typed price, and switching off
        // removes the auction word that UpdateControls had put into the field.
        txtPrice->clear();
        if (on)
            chkClosePos->setChecked(false);
        UpdateControls();
    });
    connect(chkClosePos, &QCheckBox::clicked, this, [this](bool on) {
        // While closing, the quantity is filled in by RefreshClosePosition; clearing it here keeps
        // that figure from staying behind as if it had been typed.
        txtQty->clear();
        if (on)
            chkAuctionOrder->setChecked(false);
        UpdateControls();
    });
    for (QCheckBox* box : {chkLockAccNo, chkProfit})
        connect(box, &QCheckBox::clicked, this, [this] { UpdateControls(); });
    connect(chkLockId, &QCheckBox::clicked, this, [this] {
        UpdateControls();
        UpdateCaption();
    });
    connect(chkHotKey, &QCheckBox::clicked, this, [this] { ShowHotKeyCaptions(); });
    // Each keystroke only refreshes the controls. The product itself changes when the entry is
    // finished, so half-typed codes are not looked up.
    connect(txtProdCode, &QLineEdit::textChanged, this, [this] { UpdateControls(); });
    connect(txtProdCode, &QLineEdit::editingFinished, this, [this] { ApplyTypedProduct(); });
    // Return also raises editingFinished, so ApplyTypedProduct runs more than once for one entry.
    // What is special to Return is the clearing, the linked windows and the move to the next
    // field.
    connect(txtProdCode, &QLineEdit::returnPressed, this, [this] {
        ApplyTypedProduct();
        UpdateControls();
        for (QLineEdit* edit : {txtProfit, txtPrice, txtQty})
            edit->clear();
        // Must follow ApplyTypedProduct, since it passes on product_ and not the text of the box.
        ShowProductInLinkedWindows(product_.c_str());
        (txtPrice->isEnabled() ? txtPrice : txtQty)->setFocus();
    });
    for (QLineEdit* edit : {txtPrice, txtQty})
        connect(edit, &QLineEdit::textChanged, this, [this] { UpdateOrderValue(); });
    connect(txtPrice, &QLineEdit::returnPressed, this, [this] {
        UpdateOrderValue();
        txtQty->setFocus();
    });
    // Writes the text back only when NormalizeQtyText reports success; otherwise the user's entry
    // stays as typed. setText does not raise editingFinished, so this does not call itself.
    const auto normalizeQty = [this] {
        std::string qty = txtQty->text().toStdString();
        if (NormalizeQtyText(product_, qty))
            txtQty->setText(FromUtf8(qty));
        UpdateOrderValue();
    };
    connect(txtQty, &QLineEdit::editingFinished, this, normalizeQty);
    connect(txtQty, &QLineEdit::returnPressed, this, normalizeQty);
    connect(cboAccNo, &QComboBox::activated, this, [this] {
        SwitchToTypedAccount();
        UpdateControls();
    });
    // Typing in the account box refreshes the controls alone. Switching accounts waits until an
    // item is chosen or the entry is finished.
    connect(cboAccNo, &QComboBox::currentTextChanged, this, [this] { UpdateControls(); });
    connect(cboAccNo->lineEdit(), &QLineEdit::editingFinished, this, [this] {
        // The cleaned-up text has to be in the box first, because SwitchToTypedAccount takes the
        // account from there.
        cboAccNo->setCurrentText(FromUtf8(NormalizedAccountText(cboAccNo)));
        SwitchToTypedAccount();
    });
    ConnectAccountEnter(cboAccNo, chkLockId, txtProdCode, txtPrice, txtQty);
}

// Puts the ticket into its starting state for the current account. The locks are released before
// UpdateControls and FocusFirstField run, as both read them, and the focus comes after
// UpdateControls because it depends on what is enabled.
void TfrmEasyOrderBox::FormShow()
{
    UpdateLanguage();
    cboAccNo->setCurrentText(FromUtf8(qm::CodeText(ClientAcc.AccNo)));
    for (QCheckBox* box : {chkLockAccNo, chkLockId, chkKeepSettings, chkHotKey, chkAuctionOrder, chkClosePos})
        box->setChecked(false);
    txtProdCode->setText(FromUtf8(product_));
    for (QLineEdit* edit : {txtProfit, txtPrice, txtQty})
        edit->clear();
    UpdateControls();
    FocusFirstField();
    ReloadAccountList();
    FillAccountList();
}

// Free destroys the window on closing instead of hiding it, which in turn runs the destructor that
// releases the price.
void TfrmEasyOrderBox::FormClose(CloseAction& action)
{
    action = CloseAction::Free;
}

// Takes the first entry in reading order that the user may change. With account and product both
// locked that is the price, and for an auction order, where the price is disabled, the quantity.
void TfrmEasyOrderBox::FocusFirstField()
{
    FocusFirstOpen({{cboAccNo, MayTypeAccount() && !chkLockAccNo->isChecked()},
                    {txtProdCode, txtProdCode->isEnabled() && !chkLockId->isChecked()},
                    {txtPrice, txtPrice->isEnabled()},
                    {txtQty, txtQty->isEnabled()}});
}

// Derives the state of the whole ticket from the check boxes, the typed texts and the user's
// rights. Price and quantity are settled first, because the labels, arrows, buttons, profit and
// order value below follow from whether those two edits are enabled.
void TfrmEasyOrderBox::UpdateControls()
{
    const bool anyAccount = HasRight(Right::Administrator);
    const bool accountOpen = anyAccount || HasRight(Right::AccountList);
    chkLockAccNo->setEnabled(!cboAccNo->currentText().isEmpty() && anyAccount);
    const bool product = !txtProdCode->text().isEmpty();
    for (QWidget* control : std::initializer_list<QWidget*>{chkLockId, btnBuy, btnSell})
        control->setEnabled(product);
    // A locked product is read-only rather than disabled, so its code can still be selected and
    // copied; the silver background set below marks the lock.
    txtProdCode->setReadOnly(chkLockId->isChecked());
    const bool auction = chkAuctionOrder->isChecked();
    txtPrice->setEnabled(!auction);
    // The field shows the auction word in place of a price. Input therefore passes the auction
    // flag and the enabled state along with the text.
    if (auction)
        txtPrice->setText(LangText(txt::Auction));
    const bool closing = chkClosePos->isChecked();
    txtQty->setEnabled(!closing);
    if (closing)
        txtQty->clear();
    lblProdCode->setEnabled(txtProdCode->isEnabled());
    for (QWidget* control : std::initializer_list<QWidget*>{lblPrice, btnPriceUp, btnPriceDown})
        control->setEnabled(txtPrice->isEnabled());
    for (QWidget* control : std::initializer_list<QWidget*>{lblQty, btnQtyUp, btnQtyDown})
        control->setEnabled(txtQty->isEnabled());
    // A disabled quantity means the position is being closed, so the single close button takes the
    // place of Buy and Sell.
    btnBuy->setVisible(txtQty->isEnabled());
    btnSell->setVisible(txtQty->isEnabled());
    btnClosePos->setVisible(!txtQty->isEnabled());
    const bool profitRight = HasRight(Right::OpenClosePage);
    chkProfit->setEnabled(profitRight);
    // Without the right the box is also unticked, so a tick restored from a saved desktop does not
    // reach an order.
    if (!profitRight)
        chkProfit->setChecked(false);
    // The profit is a distance from the typed price, so it closes when the price field is off, as
    // in an auction order.
    const bool profitOn = txtPrice->isEnabled() && chkProfit->isChecked();
    for (QWidget* control : std::initializer_list<QWidget*>{lblProfit, txtProfit, btnProfitUp, btnProfitDown})
        control->setEnabled(profitOn);
    txtOrderValue->setEnabled(txtPrice->isEnabled() && txtQty->isEnabled());
    lblOrderValue->setEnabled(txtOrderValue->isEnabled());
    chkLockAccNo->setVisible(anyAccount && !AccessedAsAE);
    chkTPlus1->setVisible(HasRight(Right::TPlus1));
    cboAccNo->setEnabled(!chkLockAccNo->isChecked() && accountOpen);
    Paint(cboAccNo, QPalette::Base,
          ToQColor(chkLockAccNo->isChecked() || !accountOpen ? clSilver : clWindow));
    Paint(txtProdCode, QPalette::Base, ToQColor(chkLockId->isChecked() ? clSilver : clWindow));
    // Comes last because the quantity was cleared above and this fills it in again from the
    // position. It does not lead back here: changes to price and quantity trigger only
    // UpdateOrderValue.
    if (closing)
        RefreshClosePosition();
}

// The two button backgrounds are fixed colours, while the window background and the button texts
// follow the desktop settings.
void TfrmEasyOrderBox::ApplyDisplaySettings()
{
    SetColor(DesktopColors.orderEntryBackground);
    Paint(btnBuy, QPalette::Button, ToQColor(clPaleBlue));
    Paint(btnSell, QPalette::Button, ToQColor(clRose));
    BoldInColour(btnBuy, DesktopColors.bid);
    BoldInColour(btnSell, DesktopColors.ask);
}

void TfrmEasyOrderBox::UpdateLanguage()
{
    lblAccNo->setText(LangText(txt::Acc));
    lblProdCode->setText(LangText(txt::EntryId));
    lblPrice->setText(LangText(txt::Price));
    lblQty->setText(LangText(txt::EntryQty));
    chkClosePos->setText(LangText(txt::ClosePosShort));
    chkAuctionOrder->setText(LangText(txt::EntryAuction));
    chkTPlus1->setText(LangText(txt::EntryTPlus1));
    lblOrderValue->setText(LangText(txt::Value));
    // The neutral caption stands until the next RefreshClosePosition names the side again.
    btnClosePos->setText(LangText(txt::AllClosePos));
    chkProfit->setText(LangText(txt::ComboChangeCls));
    lblProfit->setText(LangText(txt::Profit) + LangText(txt::PtsUnit));
    chkHotKey->setText(LangText(txt::HotKeyButton));
    chkKeepSettings->setText(LangText(txt::KeepSetting));
    // A new language shows the plain captions, whatever the hot-key box says.
    btnXBuy->setText(LangText(txt::XBuy));
    btnXSell->setText(LangText(txt::XSell));
    btnXBuySell->setText(LangText(txt::XAll));
    btnBuy->setText(LangText(txt::BuyUpper));
    btnSell->setText(LangText(txt::SellUpper));
    // Runs after the captions are set, as it fits the controls to the texts they now hold.
    FitTexts(this);
    UpdateCaption();
}

// Switches the five order buttons between plain captions and captions with their key. In language
// 0 the two one-sided delete buttons use fixed texts, so the first reads "X B(F1)"; in other
// languages the key is added to the translated caption.
void TfrmEasyOrderBox::ShowHotKeyCaptions()
{
    const bool keys = chkHotKey->isChecked();
    const bool chinese = EasyChineseLanguage();
    const auto withKey = [](TextId id, const char* key) { return LangText(id) + QString::fromUtf8(key); };
    btnXBuy->setText(!keys     ? LangText(txt::XBuy)
                     : chinese ? withKey(txt::XBuy, "(F1)")
                               : QStringLiteral("X B(F1)"));
    btnXSell->setText(!keys     ? LangText(txt::XSell)
                      : chinese ? withKey(txt::XSell, "(F12)")
                                : QStringLiteral("X S(F12)"));
    btnXBuySell->setText(keys ? withKey(txt::XAll, "(F7)") : LangText(txt::XAll));
    btnBuy->setText(keys ? withKey(txt::BuyButton, "(F4)") : LangText(txt::BuyButton));
    btnSell->setText(keys ? withKey(txt::SellButton, "(F8)") : LangText(txt::SellButton));
}

// Shows the product's name, or the bare code when it cannot be found. The failure is kept in
// productMissing_, so PollDataChg tries again until the product is known; an empty product_ counts
// as missing too.
void TfrmEasyOrderBox::UpdateCaption()
{
    SetCaption(LangText(txt::EasyOrder));
    const TProduct* product =
        product_.empty() ? nullptr : FindProduct(qm::wm::ProductCode(product_.c_str()).code);
    productMissing_ = product == nullptr;
    lblProdName->setText(product ? FromUtf8(qm::CodeText(product->ProductName, sizeof product->ProductName))
                                 : FromUtf8(product_));
    ShowBoxAccountName(cboAccNo, lblAccName);
}

// Shows price times quantity only when OrderValue can work it out, and otherwise blanks the figure
// and hides its label. The format groups thousands and shows up to three decimals as needed:
// 1234567.5 becomes 1,234,567.5.
void TfrmEasyOrderBox::UpdateOrderValue()
{
    double value = 0;
    const bool shown = OrderValue(product_, {txtPrice->isEnabled(), txtPrice->text().toStdString()},
                                  txtQty->text().toStdString(), &value);
    txtOrderValue->setText(shown ? FromUtf8(FormatFloat("#,##0.###", value)) : QString());
    lblOrderValue->setVisible(shown);
}

// Keeps the closing figures in step with new data. They need a product and a loaded account, so
// without either the refresh is skipped.
void TfrmEasyOrderBox::PollDataChg()
{
    if (chkClosePos->isChecked() && !product_.empty() && ClientAcc.AccNo[0] != 0)
        RefreshClosePosition();
    if (productMissing_)
        UpdateCaption();
}

// A locked account box keeps its own account, and only an unlocked one follows the current
// account. The name and the rights-based controls are refreshed in both cases.
void TfrmEasyOrderBox::AccountLoaded()
{
    ShowCurrentAccountUnlessLocked(cboAccNo, chkLockAccNo);
    UpdateCaption();
    UpdateControls();
}

void TfrmEasyOrderBox::PriceReadyUpdate()
{
    UpdateCaption();
    UpdateControls();
}

void TfrmEasyOrderBox::ReloadAccountList()
{
    LoadSavedAccounts(cboAccNo);
}

void TfrmEasyOrderBox::FillAccountList()
{
    // An administrator's box is not filled with the client accounts; it keeps what
    // LoadSavedAccounts gave it.
    if (!HasRight(Right::Administrator))
        FillClientAccountItems(cboAccNo);
}

// The result of the request goes to refusalWatch_, so each switch from this window must pass
// through here and not call SwitchToBoxAccount directly.
void TfrmEasyOrderBox::SwitchToTypedAccount()
{
    refusalWatch_.Asked(SwitchToBoxAccount(cboAccNo));
}

void TfrmEasyOrderBox::ApplyTypedProduct()
{
    SetProduct(NormalizeTypedCode(txtProdCode));
}

// HoldProduct receives product_ itself and decides whether the code is taken. When it returns
// false, the name and the value on screen are left alone; otherwise both are rebuilt, because they
// depend on the product.
void TfrmEasyOrderBox::SetProduct(const std::string& code)
{
    if (!HoldProduct(product_, code, txtProdCode))
        return;
    UpdateCaption();
    UpdateOrderValue();
}

// Takes over a product, and possibly its price and quantity, picked in another window.
void TfrmEasyOrderBox::SetProductPrice(const std::string& code, int32_t price, int32_t quantity, char side)
{
    const TProduct* product = FindProduct(qm::wm::ProductCode(code.c_str()).code);
    // A locked ticket still accepts a pick of its own product and refuses a different one. Unknown
    // products and those of type 0 are ignored, before any field has been cleared.
    if ((chkLockId->isChecked() && code != product_) || product == nullptr || product->ProductType == 0)
        return;
    // Emptied before the product changes, so that a price typed for the old product is never
    // valued against the new one.
    for (QLineEdit* edit : {txtProfit, txtPrice, txtQty})
        edit->clear();
    SetProduct(code);
    FillPickedQtyPrice(*product, price, quantity, side, txtQty, txtPrice, chkAuctionOrder);
    // FillPickedQtyPrice is given the auction box as well, and setting that box from code runs no
    // handler, so the controls are brought into line here.
    UpdateControls();
}

void TfrmEasyOrderBox::StepEdit(QLineEdit* edit, int32_t direction)
{
    if (edit == txtPrice) {
        StepPriceField(edit, product_, direction);
    } else if (edit == txtQty) {
        StepQtyField(edit, product_, direction);
    } else {
        // The profit: a distance from the typed price.
        const TProduct* product = FindProduct(qm::wm::ProductCode(product_.c_str()).code);
        if (!edit->isEnabled() || product == nullptr)
            return;
        std::string text = edit->text().toStdString();
        const std::string price = txtPrice->text().toStdString();
        // A price field that is empty or holds the auction word is no valid price; the step then
        // starts from 0.
        const int32_t base =
            IsPriceText(price, product->Decimals) ? PriceTextToInt(price, product->Decimals) : 0;
        // The lower limit is 0, so stepping down does not turn the distance negative.
        StepPriceEditFrom(text, base, false, direction, product_.c_str(), 0, INT32_MAX);
        edit->setText(FromUtf8(text));
    }
}

// Gathers the entry as texts and flags without checking it. The product is product_, the one last
// accepted, and not the text in its box.
TEasyOrderInput TfrmEasyOrderBox::Input() const
{
    TEasyOrderInput in;
    in.accNo = cboAccNo->currentText().toStdString();
    in.prodCode = product_;
    in.priceEnabled = txtPrice->isEnabled();
    in.price = txtPrice->text().toStdString();
    in.auction = chkAuctionOrder->isChecked();
    in.qty = txtQty->text().toStdString();
    // A user without the right has the box hidden, and a hidden box counts as unticked. isHidden
    // asks about the box's own state; isVisible would also be false whenever the window itself is
    // not on screen.
    in.tPlus1 = !chkTPlus1->isHidden() && chkTPlus1->isChecked();
    in.lockProfit = chkProfit->isChecked();
    in.profitEnabled = txtProfit->isEnabled();
    in.profit = txtProfit->text().toStdString();
    return in;
}

// Sends the order for one side and tidies the ticket only after success. Buttons, hot keys and
// ClosePosition all come through here.
void TfrmEasyOrderBox::SendOrder(char side)
{
    // A refusal, a No or a request the queue refused keeps the entry as it is.
    if (SendEasyOrder(EasyPrompt(), Input(), side) != TTicketSend::Sent)
        return;
    FocusFirstField();
    if (chkKeepSettings->isChecked())
        return;
    // With ResetAfterSend off, price and quantity stay for a repeat order, while the check boxes
    // and the profit are reset either way. KeepSettings, tested above, skips all of it.
    if (OrderRequest.ResetAfterSend)
        for (QLineEdit* edit : {txtProfit, txtPrice, txtQty})
            edit->clear();
    for (QCheckBox* box : {chkAuctionOrder, chkClosePos, chkProfit})
        box->setChecked(false);
    txtProfit->clear();
    // The boxes were unticked from code, which raises no clicked signal, so the fields they had
    // disabled are reopened here.
    UpdateControls();
}

// Fills in the quantity that closes the position and makes the button say what it will do. Without
// figures the ticket is left as it is.
void TfrmEasyOrderBox::RefreshClosePosition()
{
    // The second argument says whether the price field is empty, so that a price is wanted only
    // then and one the user typed is not replaced.
    const auto figures = EasyCloseFigures(product_.c_str(), txtPrice->text().isEmpty());
    if (!figures)
        return;
    txtQty->setText(FromUtf8(figures->qty));
    // Closing works against the position: a net 5 on side 'B' shows the sell caption in sell
    // colours, a net 5 on the other side the buy caption. A net of 0 gets the neutral look.
    if (figures->netQty > 0 && figures->netSide == 'B') {
        btnClosePos->setText(LangText(txt::AllSell));
        Paint(btnClosePos, QPalette::Button, ToQColor(DesktopColors.sellBackground));
        BoldInColour(btnClosePos, DesktopColors.ask);
    } else if (figures->netQty > 0) {
        btnClosePos->setText(LangText(txt::AllBuy));
        Paint(btnClosePos, QPalette::Button, ToQColor(DesktopColors.buyBackground));
        BoldInColour(btnClosePos, DesktopColors.bid);
    } else {
        btnClosePos->setText(LangText(txt::AllClosePos));
        Paint(btnClosePos, QPalette::Button, ToQColor(DesktopColors.background));
        BoldInColour(btnClosePos, DesktopColors.selectionForeground);
    }
    if (figures->price)
        txtPrice->setText(FromUtf8(*figures->price));
}

// The figures are refreshed first, because SendOrder reads the quantity and price from the fields
// and they may have changed since the last poll. The two callbacks let CloseEasyPosition delete
// orders and send the closing order in the way this window does.
void TfrmEasyOrderBox::ClosePosition()
{
    RefreshClosePosition();
    CloseEasyPosition(
        product_.c_str(), [](const TAccOrder& order) { return qm::wm::DeleteOrder(order); },
        [this](char side) { SendOrder(side); });
}

// kind is 'B' for buy orders, 'S' for sell orders and 'A' for both. The leading :: is needed, as
// the member of the same name would otherwise hide the free function.
void TfrmEasyOrderBox::DeleteProductOrders(char kind)
{
    ::DeleteProductOrders(EasyPrompt(), product_.c_str(), kind, true);
}

// Hot keys work only with the box ticked and without Shift, Ctrl or Alt, so combinations such as
// Ctrl+F4 keep their usual meaning. Buy and sell act on the press, deletes on the release in
// FormKeyUp.
void TfrmEasyOrderBox::FormKeyDown(KeyCode& key)
{
    if (!chkHotKey->isChecked() || key.shift != 0)
        return;
    if (key.code == kEasyKeyBuy || key.code == kEasyKeySell) {
        const char side = key.code == kEasyKeyBuy ? 'B' : 'S';
        // Zeroing the code marks the key as used. It happens after the side was read from it and
        // before the order is sent.
        key.code = 0;
        SendOrder(side);
    } else if (key.code == kEasyKeyDelBuy || key.code == kEasyKeyDelSell || key.code == kEasyKeyDelAll) {
        // Deletes act when the key is let go; its press goes no further.
        key.code = 0;
    }
}

// The conditions are tested again on release, so unticking the box while a key is held down
// cancels the delete.
void TfrmEasyOrderBox::FormKeyUp(const KeyCode& key)
{
    if (!chkHotKey->isChecked() || key.shift != 0)
        return;
    if (key.code == kEasyKeyDelBuy)
        DeleteProductOrders('B');
    else if (key.code == kEasyKeyDelSell)
        DeleteProductOrders('S');
    else if (key.code == kEasyKeyDelAll)
        DeleteProductOrders('A');
}

// Turns a space, comma, point or k in the quantity field into thousands: "5" followed by k becomes
// "5,000", and a second k makes "5,000,000". The addition goes to the end of the text, wherever
// the cursor was.
void TfrmEasyOrderBox::FormKeyPress(char16_t& ch)
{
    if (focusWidget() != txtQty || !(ch == u' ' || ch == u',' || ch == u'.' || ch == u'k' || ch == u'K'))
        return;
    txtQty->setText(txtQty->text() + QStringLiteral(",000"));
    txtQty->setCursorPosition(static_cast<int>(txtQty->text().size()));
    // Swallows the character itself, which would otherwise be typed after the added text.
    ch = 0;
}

// Stores the position, the locks and the lasting choices under names that LoadDesktop reads back.
// Price, quantity, auction and close position belong to a single order and are not kept.
void TfrmEasyOrderBox::SaveDesktop(TRegIniFile& file, const std::string& section)
{
    file.WriteInteger(section, "Left", Left());
    file.WriteInteger(section, "Top", Top());
    file.WriteBool(section, "LockId", chkLockId->isChecked());
    file.WriteString(section, "Product", txtProdCode->text().toStdString());
    file.WriteBool(section, "LockAccNo", chkLockAccNo->isChecked());
    file.WriteString(section, "AccNo", cboAccNo->currentText().toStdString());
    file.WriteBool(section, "KeepAll", chkKeepSettings->isChecked());
    file.WriteBool(section, "HotKey", chkHotKey->isChecked());
    file.WriteBool(section, "LockProfit", chkProfit->isChecked());
    file.WriteString(section, "Profit", txtProfit->text().toStdString());
}

// Restores what SaveDesktop wrote. For a missing entry most settings keep their present value,
// while the hot keys fall back to off.
void TfrmEasyOrderBox::LoadDesktop(TRegIniFile& file, const std::string& section)
{
    SetLeft(file.ReadInteger(section, "Left", Left()));
    SetTop(file.ReadInteger(section, "Top", Top()));
    chkHotKey->setChecked(file.ReadBool(section, "HotKey", false));
    // setChecked raises no clicked signal, so the captions have to be brought into line with the
    // box by hand.
    ShowHotKeyCaptions();
    chkLockId->setChecked(file.ReadBool(section, "LockId", chkLockId->isChecked()));
    chkProfit->setChecked(file.ReadBool(section, "LockProfit", chkProfit->isChecked()));
    txtProdCode->setText(FromUtf8(file.ReadString(section, "Product", txtProdCode->text().toStdString())));
    chkLockAccNo->setChecked(file.ReadBool(section, "LockAccNo", chkLockAccNo->isChecked()));
    // The saved account returns only if it was locked and the user is an administrator; others
    // keep the account already shown.
    if (chkLockAccNo->isChecked() && HasRight(Right::Administrator))
        cboAccNo->setCurrentText(
            FromUtf8(file.ReadString(section, "AccNo", cboAccNo->currentText().toStdString())));
    chkKeepSettings->setChecked(file.ReadBool(section, "KeepAll", chkKeepSettings->isChecked()));
    txtProfit->setText(FromUtf8(file.ReadString(section, "Profit", txtProfit->text().toStdString())));
    // Setting the text does not finish an edit, so the restored code becomes product_ only through
    // this call. UpdateControls then applies the restored locks and the user's present rights.
    ApplyTypedProduct();
    UpdateControls();
}
