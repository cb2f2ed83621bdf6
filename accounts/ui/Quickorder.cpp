/*
 * Runs an order window for one product, in which four buttons or hot keys send a buy or sell order
 * at once. product_ holds the committed code, while txtProdCode may hold text still being typed;
 * ApplyProductText turns that text into the product through SetProduct. ShowProduct drops the old
 * price subscription and its callers take the new one, with subscribed_ recording whether one is
 * held. Price, name and language events then refresh the title, the button captions and the
 * quantity label. SendOrder commits the typed text once more before it gathers the order.
 */
#include "accounts/ui/Quickorder.h"
#include "accounts/ui/Spinarrows.h"
#include "orders/ui/Orderwindowhover.h"

#include "accounts/Fixstr.h"
#include "accounts/Quickorder.h"
#include "base/registry/Reginifile.h"
#include "core/Codemask.h"
#include "core/Commondata.h"
#include "core/Desktopprop.h"
#include "core/Langtext.h"
#include "core/Options.h"
#include "core/Rights.h"
#include "core/Textids.h"
#include "links/Pricereq.h"
#include "links/Valuetext.h"
#include "orders/Orderchecks.h"
#include "platform/gui/Captionbtns.h"
#include "platform/gui/Controls.h"
#include "platform/gui/Convert.h"
#include "platform/gui/Formplace.h"
#include "services/Shareddlgs.h"
#include "shell/ui/Desktopanswers.h"
#include "shell/ui/Entrypoints.h"
#include "shell/ui/Fanoutevents.h"
#include "shell/ui/Webhelpbox.h"
#include "shell/ui/Windowfactory.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cstring>

namespace {

// These indexes follow the order in which BuildControls adds the caption buttons. Moving a button
// there without changing them would send its click to another command.
constexpr int kButtonLock = 0;
constexpr int kButtonJoin = 1;
constexpr int kButtonHelp = 2;
// Blue sits in the high byte and red in the low one: 0xFFF0E0 is blue 255, green 240, red 224.
constexpr qm::gui::TColor kQuickBuyFace = 0xFFF0E0;  // pale blue
constexpr qm::gui::TColor kQuickSellFace = 0xE0E0FF; // rose

// Changes one role in a copy of the widget's palette, so the other roles keep their colours. Two
// calls on one button can therefore set its face and then its text.
void QuickColour(QWidget* widget, QPalette::ColorRole role, qm::gui::TColor colour)
{
    QPalette palette = widget->palette();
    palette.setColor(role, qm::gui::ToQColor(colour));
    widget->setPalette(palette);
}

} // namespace

// Ties the window class to the events it answers; the open window arrives as w, so the lambdas
// hold no state. Requests to show a product end in SetProductPrice or SetProductQty, and both
// respect the product lock.
void TfrmQuickOrderEntry::Register()
{
    using namespace qm::wm;
    RegisterWindowClass<TfrmQuickOrderEntry>();
    Answer<PollDataChgEvent, TfrmQuickOrderEntry>(
        [](TfrmQuickOrderEntry& w, PollDataChgEvent&) { w.PollDataChg(); });
    Answer<PriceReadyEvent, TfrmQuickOrderEntry>(
        [](TfrmQuickOrderEntry& w, PriceReadyEvent&) { w.PriceReadyUpdate(); });
    Answer<LanguageEvent, TfrmQuickOrderEntry>(
        [](TfrmQuickOrderEntry& w, LanguageEvent&) { w.UpdateLanguage(); });
    AnswerDesktop<TfrmQuickOrderEntry>();
    Answer<FillOrderEntryEvent, TfrmQuickOrderEntry>([](TfrmQuickOrderEntry& w, FillOrderEntryEvent& e) {
        // A quantity of 0 means that only the product is given: the lots then come from the
        // default for a new product. With 2000, SetProductQty works the lots out from the quantity
        // and the lot size.
        if (e.quantity != 0)
            w.SetProductQty(e.product.Text(), e.price, e.quantity, e.side);
        else
            w.SetProductPrice(e.product.Text());
    });
    Answer<ShowProductInOrderEntryEvent, TfrmQuickOrderEntry>(
        [](TfrmQuickOrderEntry& w, ShowProductInOrderEntryEvent& e) { w.SetProductPrice(e.product.Text()); });
    Answer<FillFromChartEvent, TfrmQuickOrderEntry>(
        [](TfrmQuickOrderEntry& w, FillFromChartEvent& e) { w.SetProductPrice(e.product.Text()); });
    Answer<FillFromCategoryEvent, TfrmQuickOrderEntry>(
        [](TfrmQuickOrderEntry& w, FillFromCategoryEvent& e) { w.SetProductPrice(e.product.Text()); });
}

// The controls must exist before the handlers are connected and before the J button is hidden,
// because the member pointers are null until BuildControls has run.
TfrmQuickOrderEntry::TfrmQuickOrderEntry(QWidget* owner)
    : Form({.style = qm::gui::FormStyle::MdiChild}, owner)
{
    BuildControls();
    ConnectHandlers();
    captionButtons->SetVisible(kButtonJoin, HasRight(Right::QuickOrderJoin));
}

// Gives back the one subscription the window may still hold. Without the flag, a window that never
// had a product would release a price it did not ask for.
TfrmQuickOrderEntry::~TfrmQuickOrderEntry()
{
    if (subscribed_)
        ReleasePrice(product_, kPriceKindFull);
}

// Creates the controls and lays them out. Most captions stay empty here, since UpdateLanguage
// fills them and runs again on a change of language.
void TfrmQuickOrderEntry::BuildControls()
{
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(2, 2, 2, 2);
    captionButtons = new qm::gui::CaptionButtons(this);
    captionButtons->Add("*", QString());
    captionButtons->Add("J", QString(), true);
    captionButtons->Add("?", QString());
    root->addWidget(captionButtons, 0, Qt::AlignRight);

    auto* top = new QGridLayout;
    lblProdCode = new QLabel(this);
    txtProdCode = new QLineEdit(this);
    lblProdName = new QLabel(this);
    chkLockId = new QCheckBox(this);
    lblLots = new QLabel(this);
    txtLots = new QLineEdit(this);
    udLotsUp = MakeSpinArrow(this, Qt::UpArrow);
    udLotsDown = MakeSpinArrow(this, Qt::DownArrow);
    chkLockQty = new QCheckBox(this);
    lblQty = new QLabel(this);
    chkHotKey = new QCheckBox(this);
    lblCond = new QLabel(this);
    cboValidType = new QComboBox(this);
    chkTPlus1 = new QCheckBox(this);
    top->addWidget(lblProdCode, 0, 0);
    top->addWidget(txtProdCode, 0, 1);
    top->addWidget(chkLockId, 0, 2);
    top->addWidget(lblProdName, 1, 0, 1, 3);
    top->addWidget(lblLots, 2, 0);
    top->addWidget(txtLots, 2, 1);
    top->addWidget(MakeSpinPair(this, udLotsUp, udLotsDown), 2, 2);
    top->addWidget(chkLockQty, 2, 3);
    top->addWidget(lblQty, 3, 0, 1, 2);
    top->addWidget(chkHotKey, 3, 2, 1, 2);
    top->addWidget(lblCond, 4, 0);
    top->addWidget(cboValidType, 4, 1);
    top->addWidget(chkTPlus1, 4, 2);
    root->addLayout(top);

    // Builds one buy and sell group. The parameters are references to the member pointers, so the
    // same code fills the Hit members on one call and the Join members on the next.
    const auto group = [this](QGroupBox*& box, QPushButton*& buy, QPushButton*& sell, QLabel*& ticksLabel,
                              QLineEdit*& ticks, QToolButton*& up, QToolButton*& down, QLabel*& buyKey,
                              QLabel*& sellKey) {
        box = new QGroupBox(this);
        auto* layout = new QGridLayout(box);
        buy = new QPushButton(box);
        sell = new QPushButton(box);
        for (QPushButton* button : {buy, sell}) {
            button->setMinimumHeight(40);
            QFont font = button->font();
            font.setBold(true);
            button->setFont(font);
        }
        ticksLabel = new QLabel(box);
        ticks = new QLineEdit(box);
        up = MakeSpinArrow(box, Qt::UpArrow);
        down = MakeSpinArrow(box, Qt::DownArrow);
        buyKey = new QLabel(box);
        sellKey = new QLabel(box);
        layout->addWidget(buy, 0, 0);
        layout->addWidget(sell, 0, 3);
        layout->addWidget(buyKey, 1, 0);
        layout->addWidget(ticksLabel, 1, 1);
        layout->addWidget(ticks, 1, 2);
        // The arrows and the sell key label share cell (1, 3), kept apart by left and right
        // alignment.
        layout->addWidget(MakeSpinPair(box, up, down), 1, 3, Qt::AlignLeft);
        layout->addWidget(sellKey, 1, 3, Qt::AlignRight);
    };
    group(grpHit, btnHitBuy, btnHitSell, lblHitTicks, txtHitTicks, udHitTicksUp, udHitTicksDown,
          lblHitBuyHotKey, lblHitSellHotKey);
    group(grpJoin, btnJoinBuy, btnJoinSell, lblJoinTicks, txtJoinTicks, udJoinTicksUp, udJoinTicksDown,
          lblJoinBuyHotKey, lblJoinSellHotKey);
    root->addWidget(grpHit);
    root->addWidget(grpJoin);
    // Comes last because it is handed both groups, which the calls above have just created.
    WatchOrderWindowHover(*this, {this, grpHit, grpJoin});
}

// Which signal is used decides whether a change made by code also runs the handler: clicked and
// textEdited come from the user only, toggled and textChanged come from setChecked and setText as
// well.
void TfrmQuickOrderEntry::ConnectHandlers()
{
    connect(txtProdCode, &QLineEdit::textChanged, this, [this] { UpdateControls(); });
    // Enter commits the code before the focus test, so a new product has already enabled the lots
    // box. Qt also emits editingFinished on Enter; the second commit finds the same product and
    // SetProduct returns at once.
    connect(txtProdCode, &QLineEdit::returnPressed, this, [this] {
        ApplyProductText();
        if (txtLots->isEnabled())
            txtLots->setFocus();
    });
    connect(txtProdCode, &QLineEdit::editingFinished, this, [this] { ApplyProductText(); });
    // setChecked does not emit clicked, so code that ticks this box itself, as ChooseProduct and
    // LoadDesktop do, has to set locked_ and refresh the window on its own.
    connect(chkLockId, &QCheckBox::clicked, this, [this](bool on) {
        locked_ = on;
        UpdateCaption();
        UpdateControls();
    });
    connect(chkHotKey, &QCheckBox::clicked, this, [this] { UpdateControls(); });
    // toggled also fires when LoadDesktop restores the tick, so the read-only state and the grey
    // background follow without a further call.
    connect(chkLockQty, &QCheckBox::toggled, this, [this](bool on) {
        txtLots->setReadOnly(on);
        QuickColour(txtLots, QPalette::Base,
                    on ? qm::gui::clSilver
                       : qm::gui::FromQColor(QApplication::palette().color(QPalette::Base)));
    });
    connect(txtLots, &QLineEdit::textChanged, this, [this] { UpdateQtyLabel(); });
    connect(udLotsUp, &QToolButton::clicked, this, [this] { StepLots(kStepUp); });
    connect(udLotsDown, &QToolButton::clicked, this, [this] { StepLots(kStepDown); });
    // Listens to typing only. UpdateButtonCaptions may put text back into these boxes with
    // setText, which would call it again if textChanged were used.
    connect(txtHitTicks, &QLineEdit::textEdited, this, [this] { UpdateButtonCaptions(); });
    connect(txtJoinTicks, &QLineEdit::textEdited, this, [this] { UpdateButtonCaptions(); });
    connect(udHitTicksUp, &QToolButton::clicked, this, [this] { StepTicks(txtHitTicks, kStepUp); });
    connect(udHitTicksDown, &QToolButton::clicked, this, [this] { StepTicks(txtHitTicks, kStepDown); });
    connect(udJoinTicksUp, &QToolButton::clicked, this, [this] { StepTicks(txtJoinTicks, kStepUp); });
    connect(udJoinTicksDown, &QToolButton::clicked, this, [this] { StepTicks(txtJoinTicks, kStepDown); });
    connect(btnHitBuy, &QPushButton::clicked, this, [this] { SendOrder('B', kQuickHit); });
    connect(btnHitSell, &QPushButton::clicked, this, [this] { SendOrder('S', kQuickHit); });
    connect(btnJoinBuy, &QPushButton::clicked, this, [this] { SendOrder('B', kQuickJoin); });
    connect(btnJoinSell, &QPushButton::clicked, this, [this] { SendOrder('S', kQuickJoin); });
    captionButtons->OnClick = [this](int index, bool down) {
        if (index == kButtonLock) {
            ChooseProduct();
        } else if (index == kButtonJoin) {
            showJoin_ = down;
            ApplyShowJoin();
        } else if (index == kButtonHelp) {
            OpenWebHelp("help=03040000");
        }
    };
}

// Sets the window up on its first show only; shown_ keeps later shows from repeating it. A product
// given before the first show is kept, and the boxes are cleared only when there is none.
void TfrmQuickOrderEntry::FormShow()
{
    if (shown_)
        return;
    shown_ = true;
    UpdateLanguage();
    if (product_[0] == '\0') {
        txtProdCode->clear();
        lblProdName->clear();
        txtLots->clear();
        lblQty->clear();
        txtHitTicks->clear();
        txtJoinTicks->clear();
        chkHotKey->setChecked(false);
        chkLockId->setChecked(false);
    }
    captionButtons->SetDown(kButtonJoin, showJoin_);
    UpdateControls();
    ApplyShowJoin();
}

// Closing frees the window instead of hiding it, and the destructor then gives up the price
// subscription.
void TfrmQuickOrderEntry::FormClose(qm::gui::CloseAction& action)
{
    action = qm::gui::CloseAction::Free;
}

// Sends an order when a hot key is released, provided Hot Key is ticked and no modifier is held.
// The function key codes are consecutive, so F1 + 3 is F4 and F1 + 8 is F9, matching the labels
// set in UpdateLanguage.
void TfrmQuickOrderEntry::FormKeyUp(const qm::gui::KeyCode& key)
{
    if (!chkHotKey->isChecked() || key.shift != 0)
        return;
    if (key.code == qm::gui::vk::F1)
        SendOrder('B', kQuickHit);
    else if (key.code == qm::gui::vk::F1 + 3)
        SendOrder('S', kQuickHit);
    else if (key.code == qm::gui::vk::F1 + 8)
        SendOrder('B', kQuickJoin);
    else if (key.code == qm::gui::vk::F12)
        SendOrder('S', kQuickJoin);
}

// Brings the enabled, visible and read-only states in line with the product text, the locks and
// the user's rights. It can be called at any time, since it works everything out afresh.
void TfrmQuickOrderEntry::UpdateControls()
{
    txtProdCode->setReadOnly(chkLockId->isChecked());
    QuickColour(txtProdCode, QPalette::Base,
                chkLockId->isChecked() ? qm::gui::clSilver
                                       : qm::gui::FromQColor(QApplication::palette().color(QPalette::Base)));
    // The text in the box counts here, not product_, so the first typed letter already enables the
    // controls. ShowProduct's setText arrives here through textChanged, which is why its callers
    // can test txtLots->isEnabled() straight afterwards.
    const bool hasProduct = !txtProdCode->text().isEmpty();
    for (QWidget* w : std::initializer_list<QWidget*>{
             txtLots, lblLots, udLotsUp, udLotsDown, txtHitTicks, lblHitTicks, udHitTicksUp, udHitTicksDown,
             txtJoinTicks, lblJoinTicks, udJoinTicksUp, udJoinTicksDown, btnHitBuy, btnHitSell, btnJoinBuy,
             btnJoinSell, chkHotKey, chkLockId, chkTPlus1})
        w->setEnabled(hasProduct);
    chkTPlus1->setVisible(HasRight(Right::TPlus1));
    for (QLabel* label : {lblHitBuyHotKey, lblHitSellHotKey, lblJoinBuyHotKey, lblJoinSellHotKey}) {
        label->setEnabled(chkHotKey->isChecked());
        label->setVisible(chkHotKey->isChecked());
    }
}

// Shows or hides the Join group as showJoin_ says, then resizes the window to what its layout now
// needs.
void TfrmQuickOrderEntry::ApplyShowJoin()
{
    grpJoin->setVisible(showJoin_);
    grpJoin->setEnabled(showJoin_);
    adjustSize();
}

// Refreshes texts and also colours, so new desktop colours are picked up here too. The title,
// button captions and quantity label come last, from their own methods, because they depend on the
// product as well as the language.
void TfrmQuickOrderEntry::UpdateLanguage()
{
    const struct {
        QWidget* control;
        TextId id;
    } texts[] = {{lblProdCode, txt::QuickOrderId}, {lblLots, txt::Lots},
                 {chkLockId, txt::Lock},           {chkHotKey, txt::HotKey},
                 {grpHit, txt::HitBuySell},        {grpJoin, txt::JoinBuySell},
                 {lblHitTicks, txt::HitTicks},     {lblJoinTicks, txt::JoinTicks},
                 {lblCond, txt::EntryType},        {chkTPlus1, txt::EntryTPlus1}};
    // Each control is tried as a label, then a button, then a group box, since each kind takes its
    // text differently. Check boxes are caught by the QAbstractButton case.
    for (const auto& t : texts) {
        if (auto* label = qobject_cast<QLabel*>(t.control))
            label->setText(qm::gui::LangText(t.id));
        else if (auto* button = qobject_cast<QAbstractButton*>(t.control))
            button->setText(qm::gui::LangText(t.id));
        else if (auto* box = qobject_cast<QGroupBox*>(t.control))
            box->setTitle(qm::gui::LangText(t.id));
    }
    captionButtons->SetHint(kButtonJoin, qm::gui::LangText(txt::ShowJoinBuySell));
    // clear() loses the selection, so the index is saved first. On the first call the list is
    // empty and the index is -1, which the clamp turns into 0, Today; a later choice of 2, FoK,
    // stays 2.
    const int index = cboValidType->currentIndex();
    cboValidType->clear();
    for (TextId id : {txt::Today, txt::FaK, txt::FoK})
        cboValidType->addItem(qm::gui::LangText(id));
    cboValidType->setCurrentIndex(std::clamp(index, 0, 2));
    lblHitBuyHotKey->setText("[F1]");
    lblHitSellHotKey->setText("[F4]");
    lblJoinBuyHotKey->setText("[F9]");
    lblJoinSellHotKey->setText("[F12]");
    QuickColour(this, QPalette::Window, DesktopColors.orderEntryBackground);
    setAutoFillBackground(true);
    for (QPushButton* button : {btnHitBuy, btnJoinBuy}) {
        QuickColour(button, QPalette::Button, kQuickBuyFace);
        QuickColour(button, QPalette::ButtonText, DesktopColors.bid);
    }
    for (QPushButton* button : {btnHitSell, btnJoinSell}) {
        QuickColour(button, QPalette::Button, kQuickSellFace);
        QuickColour(button, QPalette::ButtonText, DesktopColors.ask);
    }
    for (QLabel* label : {lblHitBuyHotKey, lblJoinBuyHotKey})
        QuickColour(label, QPalette::WindowText, DesktopColors.bid);
    for (QLabel* label : {lblHitSellHotKey, lblJoinSellHotKey})
        QuickColour(label, QPalette::WindowText, DesktopColors.ask);
    UpdateCaption();
    UpdateButtonCaptions();
    UpdateQtyLabel();
}

// Builds the title from the window's name, a mark (" * " when locked, " - " otherwise) and the
// product, and fills the name label below the code.
void TfrmQuickOrderEntry::UpdateCaption()
{
    std::string caption = std::string(GetLangText(txt::QuickEnterOrderTitle)) + (locked_ ? " * " : " - ");
    nameMissing_ = false;
    if (product_[0] != '\0') {
        // The length is kept so that anything appended by a failed lookup can be cut off again.
        // The bare code then stands in, and nameMissing_ makes PollDataChg try again when the
        // product's price changes.
        const size_t before = caption.size();
        if (AppendProductCodeAndName(caption, product_) != 0) {
            caption.resize(before);
            caption += FixStr16(product_);
            nameMissing_ = true;
        }
    }
    SetCaption(QString::fromUtf8(caption.c_str()));
    const TProduct* product = product_[0] != '\0' ? FindProduct(product_) : nullptr;
    lblProdName->setText(product ? QString::fromUtf8(FixStr40(product->ProductName)) : QString());
}

// Recomputes the four button captions from the product and the tick boxes. The typed texts are
// copied into hitTicks_ and joinTicks_ first, because QuickOrderCaption works on those and not on
// the edits.
void TfrmQuickOrderEntry::UpdateButtonCaptions()
{
    hitTicks_.text = txtHitTicks->text().toStdString();
    joinTicks_.text = txtJoinTicks->text().toStdString();
    const struct {
        QPushButton* button;
        char side;
        int32_t mode;
        THitTicksBox* box;
    } buttons[] = {{btnHitBuy, 'B', kQuickHit, &hitTicks_},
                   {btnHitSell, 'S', kQuickHit, &hitTicks_},
                   {btnJoinBuy, 'B', kQuickJoin, &joinTicks_},
                   {btnJoinSell, 'S', kQuickJoin, &joinTicks_}};
    for (const auto& b : buttons)
        b.button->setText(QString::fromUtf8(QuickOrderCaption(product_, b.side, b.mode, *b.box).c_str()));
    // An edit is rewritten only where its text differs from the box, so ordinary typing does not
    // throw the cursor to the end.
    for (auto [box, edit] : {std::pair{&hitTicks_, txtHitTicks}, std::pair{&joinTicks_, txtJoinTicks}}) {
        if (edit->text().toStdString() != box->text) {
            edit->setText(QString::fromUtf8(box->text.c_str()));
            edit->setCursorPosition(edit->text().size());
        }
    }
}

// Shows the quantity that belongs to the lots text. Text that gives no label is cleared, which
// calls this method again through textChanged; the text is then empty, so the second call clears
// nothing and the recursion ends.
void TfrmQuickOrderEntry::UpdateQtyLabel()
{
    std::string label;
    if (QuickOrderQtyLabel(txtLots->text().toStdString(), product_, &label))
        lblQty->setText(QString::fromUtf8(label.c_str()));
    else if (!txtLots->text().isEmpty())
        txtLots->clear();
}

// Moves the lots by one between 1 and OrderRequest.MaxQty. Empty or non-integer text counts as 0,
// so the up arrow gives 1 and the down arrow does nothing. The quantity label follows through
// textChanged.
void TfrmQuickOrderEntry::StepLots(int32_t direction)
{
    if (chkLockQty->isChecked())
        return;
    const std::string text = txtLots->text().toStdString();
    const int64_t lots = IsIntegerText(text) ? QtyTextToInt64(text) : 0;
    if (direction > 0 && lots < OrderRequest.MaxQty)
        txtLots->setText(QString::number(lots + 1));
    else if (direction < 0 && lots > 1)
        txtLots->setText(QString::number(lots - 1));
}

void TfrmQuickOrderEntry::StepTicks(QLineEdit* box, int32_t direction)
{
    std::string text = box->text().toStdString();
    SpinIntEdit(text, direction);
    box->setText(QString::fromUtf8(text.c_str()));
    if (box->hasFocus())
        box->setCursorPosition(box->text().size());
    // setText does not emit textEdited, so the captions have to be refreshed by hand.
    UpdateButtonCaptions();
}

// Replaces the product without subscribing, which is left to the caller. The release must come
// first, as it needs the old code still in product_.
void TfrmQuickOrderEntry::ShowProduct(const std::string& code)
{
    if (subscribed_)
        ReleasePrice(product_, kPriceKindFull);
    subscribed_ = false;
    // Clearing the whole buffer leaves the extra last byte zero, so product_ stays terminated even
    // when the code fills all kCodeSize bytes; longer codes are cut.
    std::memset(product_, 0, sizeof product_);
    std::memcpy(product_, code.data(), std::min<size_t>(code.size(), kCodeSize));
    txtProdCode->setText(QString::fromUtf8(FixStr16(product_)));
}

// Makes code the window's product. The same code again returns early, so repeated commits neither
// reset the lots the user typed nor renew the subscription. An empty code clears the product and
// leaves the window unsubscribed.
void TfrmQuickOrderEntry::SetProduct(const std::string& code)
{
    if (strncmp(code.c_str(), product_, kCodeSize) == 0 &&
        (code.size() >= kCodeSize || product_[code.size()] == '\0'))
        return;
    ShowProduct(code);
    if (txtLots->isEnabled() && !chkLockQty->isChecked())
        txtLots->setText(QString::number(QuickOrderDefaultLots()));
    if (product_[0] != '\0') {
        SubscribePrice(product_, kPriceKindFull);
        subscribed_ = true;
    }
    UpdateCaption();
    UpdateButtonCaptions();
    UpdateQtyLabel();
}

void TfrmQuickOrderEntry::SetProductPrice(const std::string& code)
{
    if (!locked_)
        SetProduct(code);
}

void TfrmQuickOrderEntry::SetProductLocked(const std::string& code)
{
    locked_ = true;
    SetProduct(code);
    UpdateControls();
}

// Takes over a product with a quantity. A locked window accepts it for its own product only, and a
// code FindProduct does not know is dropped before anything changes. The same product is not
// skipped as in SetProduct, because its quantity may be new; ShowProduct's release keeps the
// subscriptions at one.
void TfrmQuickOrderEntry::SetProductQty(const std::string& code, int32_t, int32_t quantity, char)
{
    if (chkLockId->isChecked() && strncmp(code.c_str(), product_, kCodeSize) != 0)
        return;
    if (FindProduct(code.c_str()) == nullptr)
        return;
    ShowProduct(code);
    if (txtLots->isEnabled() && !chkLockQty->isChecked())
        txtLots->setText(QString::number(QuickOrderLotsOfQty(quantity, GetLotSize(product_))));
    SubscribePrice(product_, kPriceKindFull);
    subscribed_ = true;
    UpdateCaption();
    UpdateButtonCaptions();
    UpdateQtyLabel();
}

void TfrmQuickOrderEntry::ApplyProductText()
{
    char code[kCodeSize] = {};
    NormalizeProdCode(code, txtProdCode->text().toStdString().c_str());
    // The buffer has no room for a terminator after a full-length code, so strnlen bounds the
    // copy.
    SetProduct(std::string(code, strnlen(code, kCodeSize)));
}

// Lets the user pick a product and its lock together. The dialog works on copies, and they are
// taken over only when it returns 0, so any other result leaves product and lock as they were.
void TfrmQuickOrderEntry::ChooseProduct()
{
    qm::wm::Code16 code{};
    std::memcpy(code, product_, kCodeSize);
    bool lock = locked_;
    if (qm::wm::InputProductId(code, &lock) == 0) {
        locked_ = lock;
        chkLockId->setChecked(lock);
        SetProduct(std::string(code, strnlen(code, kCodeSize)));
    }
    UpdateCaption();
    UpdateControls();
}

// Gathers the order from the controls and sends it. A hot key can arrive while the product box
// still has the focus and its text is not committed, so ApplyProductText runs before product_ is
// read.
void TfrmQuickOrderEntry::SendOrder(char side, int32_t mode)
{
    ApplyProductText();
    THitTicksBox& box = mode == kQuickHit ? hitTicks_ : joinTicks_;
    QLineEdit* edit = mode == kQuickHit ? txtHitTicks : txtJoinTicks;
    box.text = edit->text().toStdString();
    const TQuickOrder quick{.side = side,
                            .mode = mode,
                            .code = std::string(product_, strnlen(product_, kCodeSize)),
                            .lotsText = txtLots->text().toStdString(),
                            .ticks = &box,
                            .validity = cboValidType->currentIndex(),
                            .tPlus1 = chkTPlus1->isVisible() && chkTPlus1->isChecked(),
                            .caption = Caption().toStdString()};
    SendQuickOrder(quick);
    // When the box is marked restored, its text replaces what the edit shows, so the two agree
    // again.
    if (box.restored) {
        edit->setText(QString::fromUtf8(box.text.c_str()));
        edit->setCursorPosition(edit->text().size());
    }
    // Puts the cursor where the next order starts: at the product, or at the lots when the product
    // is locked.
    if (txtProdCode->isEnabled() && !chkLockId->isChecked())
        txtProdCode->setFocus();
    else if (txtLots->isEnabled())
        txtLots->setFocus();
}

// Recomputes the captions only when the price list has changed for this very product, so updates
// to other products cost no more than the test.
void TfrmQuickOrderEntry::PollDataChg()
{
    if (PriceList == nullptr || product_[0] == '\0' || !PriceList->IsChanged() ||
        PriceList->IsUpdatedByKey(product_) <= 0)
        return;
    UpdateButtonCaptions();
    if (nameMissing_)
        UpdateCaption();
}

void TfrmQuickOrderEntry::PriceReadyUpdate()
{
    UpdateCaption();
    UpdateButtonCaptions();
}

void TfrmQuickOrderEntry::SaveDesktop(TRegIniFile& file, const std::string& section)
{
    SaveFormPlace(*this, file, section);
    file.WriteBool(section, "LockId", locked_);
    file.WriteBool(section, "HotKey", chkHotKey->isChecked());
    file.WriteBool(section, "ShowJoin", showJoin_);
    file.WriteString(section, "Product", txtProdCode->text().toStdString());
    file.WriteString(section, "Lots", txtLots->text().toStdString());
    file.WriteString(section, "Ticks", txtHitTicks->text().toStdString());
    file.WriteString(section, "JoinTicks", txtJoinTicks->text().toStdString());
    file.WriteBool(section, "LockQty", chkLockQty->isChecked());
    file.WriteInteger(section, "ValidType", cboValidType->currentIndex());
}

// Each read gives the present value as the default, so a missing entry leaves that setting alone.
// Checks set here emit no clicked signal, hence the explicit UpdateControls at the end.
void TfrmQuickOrderEntry::LoadDesktop(TRegIniFile& file, const std::string& section)
{
    LoadFormPlace(*this, file, section);
    locked_ = file.ReadBool(section, "LockId", locked_);
    chkLockId->setChecked(locked_);
    chkHotKey->setChecked(file.ReadBool(section, "HotKey", chkHotKey->isChecked()));
    chkLockQty->setChecked(file.ReadBool(section, "LockQty", chkLockQty->isChecked()));
    showJoin_ = file.ReadBool(section, "ShowJoin", showJoin_);
    captionButtons->SetDown(kButtonJoin, showJoin_);
    txtProdCode->setText(
        QString::fromUtf8(file.ReadString(section, "Product", txtProdCode->text().toStdString()).c_str()));
    txtHitTicks->setText(
        QString::fromUtf8(file.ReadString(section, "Ticks", txtHitTicks->text().toStdString()).c_str()));
    txtJoinTicks->setText(
        QString::fromUtf8(file.ReadString(section, "JoinTicks", txtJoinTicks->text().toStdString()).c_str()));
    const int valid = file.ReadInteger(section, "ValidType", cboValidType->currentIndex());
    cboValidType->setCurrentIndex(std::clamp(valid, 0, cboValidType->count() - 1));
    ApplyShowJoin();
    // Runs after the product and tick boxes are filled: it commits the restored code, subscribes
    // to its price and computes captions that read those ticks. The lock does not stop it, as
    // SetProduct itself does not test locked_.
    ApplyProductText();
    UpdateControls();
}
