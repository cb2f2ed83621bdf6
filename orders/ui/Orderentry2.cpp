/*
 * Runs a compact order ticket as an MDI child window, with an account, product, price, quantity
 * and order conditions, and a quote panel that folds away below. Desktop events and mouse or key
 * input are turned into method calls; a change of product goes through SetProduct, which updates
 * the held code in product_, while UpdateControls works out from the fields, the rights and side_
 * what is enabled and shown. For sending, SendOrder first applies the typed product, then passes a
 * snapshot from Values to SendSmallOrder. The first FormShow clears the fields, so a saved desktop
 * has to be loaded after it to last.
 */
#include "orders/ui/Orderentry2.h"

#include "base/registry/Reginifile.h"
#include "core/Acmapping.h"
#include "core/Codemask.h"
#include "core/Commondata.h"
#include "core/Desktopprop.h"
#include "core/Kvttimer.h"
#include "core/Langtext.h"
#include "core/Options.h"
#include "core/Regini.h"
#include "core/Rights.h"
#include "core/Textids.h"
#include "links/Clientacc.h"
#include "links/Pricedata.h"
#include "links/Pricereq.h"
#include "links/Pricetext.h"
#include "links/Pricewatch.h"
#include "links/Valuetext.h"
#include "orders/Maxqty.h"
#include "orders/Ordercells.h"
#include "orders/Orderchecks.h"
#include "orders/Smallquote.h"
#include "orders/ui/Accountlist.h"
#include "orders/ui/Formlayout.h"
#include "orders/ui/Orderwindowhover.h"
#include "orders/ui/Ticketfields.h"
#include "platform/gui/Captionbtns.h"
#include "platform/gui/Controls.h"
#include "platform/gui/Convert.h"
#include "platform/gui/Formplace.h"
#include "platform/gui/Guard.h"
#include "services/Shareddlgs.h"
#include "session/Multiswitch.h"
#include "shell/ui/Desktopanswers.h"
#include "shell/ui/Entrypoints.h"
#include "shell/ui/Fanout.h"
#include "shell/ui/Fanoutevents.h"
#include "shell/ui/Webhelpbox.h"
#include "shell/ui/Windowfactory.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>

#include <climits>
#include <cstdlib>

using namespace qm::gui;

namespace {

// The menu title without its accelerator mark ("&O" or "(&O)").
QString TitleText()
{
    // The bracketed form has to go first: taking out the ampersand alone would turn "(&O)" into
    // "(O)" and leave that in the title. A title such as "Enter &Order" passes the first step
    // unchanged and becomes "Enter Order" in the second.
    QString title = LangText(txt::OldStyleEnterOrderMenu);
    title.remove(QStringLiteral("(&O)"));
    title.remove(QLatin1Char('&'));
    return title.trimmed();
}

// Runs an action on a double click in the watched widget, for the life of the widget.
class TDoubleClickWatch : public QObject {
  public:
    // The watched widget becomes the parent, so the watch is deleted along with it and the caller
    // keeps no pointer. The action is called without a test, so it must not be empty.
    TDoubleClickWatch(QWidget* watched, std::function<void()> action)
        : QObject(watched), action_(std::move(action))
    {
        watched->installEventFilter(this);
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonDblClick)
            action_();
        // The event goes on to the base class after the action has run, so the watched widget
        // still gets its double click, for example to select a word.
        return QObject::eventFilter(watched, event);
    }

  private:
    std::function<void()> action_;
};

} // namespace

// Ties the window class to its access right and to the desktop events it answers. Each handler
// gets the window it is to act on, so no pointer to an open ticket is kept here.
void TfrmOrderEntry2::Register()
{
    using namespace qm::wm;
    RegisterWindowClass<TfrmOrderEntry2>({.required = {Right::OldStyleOrderEntry}, .setUp = [](Form& form) {
                                              auto& window = static_cast<TfrmOrderEntry2&>(form);
                                              window.UpdateControls();
                                              window.ApplyColors();
                                          }});
    Answer<OpenForProductEvent, TfrmOrderEntry2>(
        [](TfrmOrderEntry2& w, OpenForProductEvent& e) { w.LockOnProduct(e.product.Text()); });
    Answer<FillOrderEntryEvent, TfrmOrderEntry2>([](TfrmOrderEntry2& w, FillOrderEntryEvent& e) {
        w.FillFromClick(e.product.Text(), e.price, e.quantity);
    });
    // A chart click carries no quantity, so 0 is passed; FillFromClick hands it to SmallClickQty
    // and leaves the box blank if that also gives 0.
    Answer<FillFromChartEvent, TfrmOrderEntry2>(
        [](TfrmOrderEntry2& w, FillFromChartEvent& e) { w.FillFromClick(e.product.Text(), e.price, 0); });
    Answer<FillFromCategoryEvent, TfrmOrderEntry2>([](TfrmOrderEntry2& w, FillFromCategoryEvent& e) {
        w.FillFromClick(e.product.Text(), e.price, e.quantity);
    });
    // Price 0 makes FillFromClick look up a default price, so just showing a product can still
    // fill in the price box.
    Answer<ShowProductInOrderEntryEvent, TfrmOrderEntry2>(
        [](TfrmOrderEntry2& w, ShowProductInOrderEntryEvent& e) { w.FillFromClick(e.product.Text(), 0, 0); });
    Answer<AccountLoadedEvent, TfrmOrderEntry2>([](TfrmOrderEntry2& w, AccountLoadedEvent&) {
        w.cboAccNo->setCurrentText(FromUtf8(qm::CodeText(ClientAcc.AccNo)));
        w.UpdateControls();
    });
    Answer<ReloadAccountListEvent, TfrmOrderEntry2>(
        [](TfrmOrderEntry2& w, ReloadAccountListEvent&) { w.ReloadAccountList(); });
    Answer<ClientAccountListEvent, TfrmOrderEntry2>(
        [](TfrmOrderEntry2& w, ClientAccountListEvent&) { w.FillAccountCombo(); });
    Answer<DisplaySettingsEvent, TfrmOrderEntry2>(
        [](TfrmOrderEntry2& w, DisplaySettingsEvent&) { w.ApplyColors(); });
    AnswerDesktop<TfrmOrderEntry2>();
    Answer<RefreshOrderEntryControlsEvent, TfrmOrderEntry2>(
        [](TfrmOrderEntry2& w, RefreshOrderEntryControlsEvent&) { w.UpdateControls(); });
    Answer<PollDataChgEvent, TfrmOrderEntry2>([](TfrmOrderEntry2& w, PollDataChgEvent&) { w.PollDataChg(); });
    Answer<LanguageEvent, TfrmOrderEntry2>([](TfrmOrderEntry2& w, LanguageEvent&) { w.UpdateLanguage(); });
}

// The order counts: the handlers connect to widgets that must already exist, and ShowPriceDepth
// needs the panel. The form starts with the depth panel folded away.
TfrmOrderEntry2::TfrmOrderEntry2(QWidget* owner)
    : Form({.style = FormStyle::MdiChild, .border = BorderStyle::Single, .systemMenuOnly = true}, owner)
{
    setObjectName(QStringLiteral("frmOrderEntry2"));
    BuildControls();
    BuildPricePanel();
    ConnectHandlers();
    ShowPriceDepth(false);
    WatchOrderWindowHover(*this, {this, pnlPrice, tblDepth->viewport()});
}

// Gives back the price subscription of the product still held. An empty product_ means there is
// none to give back.
TfrmOrderEntry2::~TfrmOrderEntry2()
{
    if (!product_.empty())
        ReleasePrice(product_.c_str(), kPriceKindFull);
}

// Creates the widgets at fixed positions. Qt's default tab order follows the order of creation, so
// moving a line here also changes where the Tab key goes.
void TfrmOrderEntry2::BuildControls()
{
    lblAccNo = NewPlainLabel({}, this, 8, 12);
    cboAccNo = Place(new QComboBox(this), 60, 8, 120);
    cboAccNo->setEditable(true);
    // Without this, pressing Enter in the editable box would add the typed text to the list as a
    // new entry.
    cboAccNo->setInsertPolicy(QComboBox::NoInsert);
    btnAccInfo = Place(new QPushButton(QStringLiteral("..."), this), 182, 8, 24);
    lblAccName = NewPlainLabel({}, this, 212, 12);
    captionButtons = Place(new CaptionButtons(this), 346, 0, 22, 18);
    captionButtons->Add(QStringLiteral("?"), QString());
    captionButtons->OnClick = [](int, bool) { OpenWebHelp("help=03010000"); };
    lblProdCode = NewPlainLabel({}, this, 8, 38);
    txtProdCode = Place(new QLineEdit(this), 60, 34, 120);
    txtProdCode->setMaxLength(kCodeSize);
    chkLockId = Place(new QCheckBox(this), 186, 34, 70);
    lblPrice = NewPlainLabel({}, this, 8, 64);
    txtPrice = Place(new QLineEdit(this), 60, 60, 104);
    btnPriceUp = Arrow(this, Qt::UpArrow, 164, 60);
    btnPriceDown = Arrow(this, Qt::DownArrow, 164, 71);
    lblQty = NewPlainLabel({}, this, 8, 90);
    txtQty = Place(new QLineEdit(this), 60, 86, 104);
    btnQtyUp = Arrow(this, Qt::UpArrow, 164, 86);
    btnQtyDown = Arrow(this, Qt::DownArrow, 164, 97);
    btnMaxQty = Place(new QPushButton(this), 186, 86, 50);
    lblRef = NewPlainLabel({}, this, 8, 116);
    txtRef = Place(new QLineEdit(this), 60, 112, 120);
    txtRef->setMaxLength(16);
    chkAuctionOrder = Place(new QCheckBox(this), 250, 34, 60);
    chkMarketOrder = Place(new QCheckBox(this), 250, 60, 80);
    chkInactive = Place(new QCheckBox(this), 250, 112, 100);
    lblValidity = NewPlainLabel({}, this, 8, 142);
    lblValidType = NewPlainLabel({}, this, 80, 142);
    cboValidType = Place(new QComboBox(this), 120, 138, 80);
    lblSpecTime = NewPlainLabel({}, this, 210, 142);
    dtpSpecTime = Place(new QDateEdit(this), 250, 138, 110);
    dtpSpecTime->setCalendarPopup(true);
    chkStopOrder = Place(new QCheckBox(this), 8, 166, 150);
    cboStopOrder = Place(new QComboBox(this), 160, 164, 110);
    txtStopPrice = Place(new QLineEdit(this), 276, 164, 84);
    lblOrderValue = NewPlainLabel({}, this, 8, 196);
    txtOrderValue = NewPlainLabel({}, this, 60, 196);
    btnBuy = Place(new QPushButton(this), 170, 192, 90, 28);
    btnSell = Place(new QPushButton(this), 270, 192, 90, 28);
    btnShowPrice = Place(new QPushButton(this), 8, 222, 130, 20);
}

void TfrmOrderEntry2::BuildPricePanel()
{
    pnlPrice = Place(new QWidget(this), 0, 246, 370, 150);
    lblQuote = Place(new QLabel(pnlPrice), 8, 0, 356, 18);
    tblDepth = Place(new QTableWidget(5, 6, pnlPrice), 8, 20, 356, 126);
    tblDepth->verticalHeader()->hide();
    tblDepth->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tblDepth->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    tblDepth->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    tblDepth->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    tblDepth->verticalHeader()->setDefaultSectionSize(16);
    // Each of the 30 cells gets an item now, because RefreshPrices writes through item(row,
    // column) without a null test and an unset cell would return null.
    for (int row = 0; row < 5; ++row)
        for (int column = 0; column < 6; ++column)
            tblDepth->setItem(row, column, new QTableWidgetItem);
}

// The choice of signals prevents loops. clicked, activated and textEdited fire for the user only,
// so UpdateControls can set boxes and texts without calling itself again; textChanged also fires
// for text set by code, which keeps the order value current after a fill.
void TfrmOrderEntry2::ConnectHandlers()
{
    connect(btnBuy, &QPushButton::clicked, this, [this] { RunGuarded([this] { SendOrder('B'); }); });
    connect(btnSell, &QPushButton::clicked, this, [this] { RunGuarded([this] { SendOrder('S'); }); });
    connect(btnMaxQty, &QPushButton::clicked, this, [this] { MaxQty(); });
    connect(btnAccInfo, &QPushButton::clicked, this, [this] { OpenAccInfoPage(); });
    connect(btnShowPrice, &QPushButton::clicked, this, [this] { ShowPriceDepth(!pnlPrice->isVisible()); });
    connect(btnPriceUp, &QToolButton::clicked, this, [this] { StepPrice(txtPrice, kStepUp); });
    connect(btnPriceDown, &QToolButton::clicked, this, [this] { StepPrice(txtPrice, kStepDown); });
    connect(btnQtyUp, &QToolButton::clicked, this, [this] { StepQty(kStepUp); });
    connect(btnQtyDown, &QToolButton::clicked, this, [this] { StepQty(kStepDown); });
    for (QCheckBox* box : {chkStopOrder, chkInactive})
        connect(box, &QCheckBox::clicked, this, [this] { UpdateControls(); });
    connect(chkLockId, &QCheckBox::clicked, this, [this] {
        UpdateControls();
        UpdateCaption();
    });
    // The price is cleared before UpdateControls because that method writes the auction or market
    // word into the box. When the tick is taken off, the clearing removes the old word; in the
    // reverse order a newly written word would be wiped.
    for (QCheckBox* box : {chkAuctionOrder, chkMarketOrder})
        connect(box, &QCheckBox::clicked, this, [this] {
            txtPrice->clear();
            UpdateControls();
        });
    for (QComboBox* list : {cboValidType, cboStopOrder})
        connect(list, &QComboBox::activated, this, [this] { UpdateControls(); });
    // While typing, only the text changes and product_ stays as it was. Emptying the box disables
    // the order fields at once, but a new code takes effect when editing finishes.
    connect(txtProdCode, &QLineEdit::textEdited, this, [this] {
        UpdateControls();
        RefreshPrices();
    });
    connect(txtProdCode, &QLineEdit::editingFinished, this, [this] { ApplyProductText(); });
    // Enter empties the price and quantity and moves on to the price box, or to the quantity when
    // the price box is disabled, as it is for an auction or market order.
    connect(txtProdCode, &QLineEdit::returnPressed, this, [this] {
        txtPrice->clear();
        txtQty->clear();
        ShowProductInLinkedWindows(product_.c_str());
        (txtPrice->isEnabled() ? txtPrice : txtQty)->setFocus();
    });
    for (QLineEdit* edit : {txtPrice, txtQty})
        connect(edit, &QLineEdit::textChanged, this, [this] {
            UpdateOrderValue();
            NoteUserAction();
        });
    connect(txtQty, &QLineEdit::editingFinished, this, [this] {
        std::string qty = txtQty->text().toStdString();
        if (NormalizeSmallQtyText(qty))
            txtQty->setText(FromUtf8(qty));
    });
    connect(cboAccNo, &QComboBox::activated, this, [this] { SwitchToTypedAccount(); });
    new TDoubleClickWatch(cboAccNo->lineEdit(), [] { qm::wm::ShowAccPreference(); });
    // A number typed by hand is normalized before the switch, whereas one chosen from the list is
    // used as it stands.
    connect(cboAccNo->lineEdit(), &QLineEdit::returnPressed, this, [this] {
        NormalizeAccNo();
        SwitchToTypedAccount();
    });
    // Both click signals stay connected and the option is read at each click, so a change of click
    // method works in open windows without reconnecting.
    connect(tblDepth, &QTableWidget::cellClicked, this, [this](int row, int column) {
        if (WindowOptions.ClickMethod == 1)
            PickFromDepth(row, column);
    });
    connect(tblDepth, &QTableWidget::cellDoubleClicked, this, [this](int row, int column) {
        if (WindowOptions.ClickMethod == 2)
            PickFromDepth(row, column);
    });
}

// Sets the form up on its first show; later shows leave the user's entries alone. UpdateLanguage
// has to precede ClearFields, since it fills the validity list from which ClearFields selects
// entry 0.
void TfrmOrderEntry2::FormShow()
{
    if (shown_)
        return;
    shown_ = true;
    UpdateLanguage();
    ClearFields();
    UpdateControls();
    RefreshPrices();
    // Both calls are needed: FillAccountCombo returns at once for users without the administrator
    // right, and for them this call is what fills the list.
    ReloadAccountList();
    FillAccountCombo();
    if (cboAccNo->isEnabled() && cboAccNo->currentText().isEmpty())
        cboAccNo->setFocus();
    else if (txtProdCode->isEnabled())
        txtProdCode->setFocus();
}

// Closing destroys the form instead of hiding it, and the destructor then releases the price
// subscription.
void TfrmOrderEntry2::FormClose(CloseAction& action)
{
    action = CloseAction::Free;
}

// Setting boxes and lists from code does not fire clicked or activated, so the caller has to run
// UpdateControls afterwards to bring the enabled states in line.
void TfrmOrderEntry2::ClearFields()
{
    cboAccNo->setCurrentText(FromUtf8(qm::CodeText(ClientAcc.AccNo)));
    lblAccName->clear();
    for (QLineEdit* edit : {txtProdCode, txtQty, txtPrice, txtStopPrice, txtRef})
        edit->clear();
    for (QCheckBox* box : {chkLockId, chkStopOrder, chkAuctionOrder, chkMarketOrder, chkInactive})
        box->setChecked(false);
    cboStopOrder->setCurrentIndex(-1);
    cboValidType->setCurrentIndex(0);
    const QDate today = QDate::currentDate();
    // The earliest date the box accepts is yesterday, but UpdateControls moves a past date up to
    // today whenever the date is in use.
    dtpSpecTime->setMinimumDate(today.addDays(-1));
    dtpSpecTime->setDate(today);
    side_ = 0;
}

// Rewrites the texts in the current language and keeps the user's choices. The lists are rebuilt
// in a fixed order because UpdateControls tests validity positions 0 and 4, and Values passes on
// both positions as numbers.
void TfrmOrderEntry2::UpdateLanguage()
{
    const int valid = cboValidType->currentIndex();
    cboValidType->clear();
    for (int32_t i = 0; i < 5; ++i)
        cboValidType->addItem(LangText(ValidityTypeText(i)));
    // Putting the position back matters even when nothing was chosen. Clearing gives -1, the first
    // item added then selects position 0, and so a stop list that stood at -1 would otherwise end
    // up showing its first entry.
    cboValidType->setCurrentIndex(valid);
    const int stop = cboStopOrder->currentIndex();
    cboStopOrder->clear();
    for (TextId id : {txt::StopLimit, txt::UpTriggerLmt, txt::DnTriggerLmt})
        cboStopOrder->addItem(LangText(id));
    cboStopOrder->setCurrentIndex(stop);
    const std::pair<QLabel*, TextId> labels[] = {
        {lblAccNo, txt::Acc},
        {lblProdCode, txt::EntryId},
        {lblPrice, txt::Price},
        {lblQty, txt::EntryQty},
        {lblRef, txt::Ref},
        {lblValidity, txt::Validity},
        {lblValidType, txt::EntryType},
        {lblSpecTime, txt::EntryDate},
        {lblOrderValue, txt::Value},
    };
    for (const auto& [label, id] : labels)
        label->setText(LangText(id));
    chkAuctionOrder->setText(LangText(txt::EntryAuction));
    chkMarketOrder->setText(LangText(txt::EntryMarket));
    chkStopOrder->setText(LangText(txt::StopTriggerLmt));
    chkInactive->setText(LangText(txt::Inactive));
    chkLockId->setText(LangText(txt::Lock));
    btnMaxQty->setText(LangText(txt::Max));
    btnShowPrice->setText(LangText(txt::PriceDepthOnOff));
    btnBuy->setText(LangText(txt::BuyUpper) + QStringLiteral("(+)"));
    btnSell->setText(LangText(txt::SellUpper) + QStringLiteral("(-)"));
    QStringList headers;
    for (TextId header : {txt::EntryDepthBQty, txt::EntryDepthBid, txt::EntryDepthAsk, txt::EntryDepthAQty,
                          txt::EntryDepthLast, txt::EntryDepthLQty})
        headers << LangText(header);
    tblDepth->setHorizontalHeaderLabels(headers);
    // The labels in the quote line are translated text too, so the line has to be built again,
    // just as the caption is below.
    RefreshPrices();
    FitTexts(this);
    // The lock box ends where its text does, clear of the AO box beside it.
    chkLockId->resize(chkLockId->sizeHint().width(), chkLockId->height());
    UpdateCaption();
}

// Builds the title from the menu text, a mark (" * " when locked, " - " when not) and the
// product's code and name. It also rewrites the account box from ClientAcc, so an account number
// typed but not yet switched to is lost on each call.
void TfrmOrderEntry2::UpdateCaption()
{
    std::string caption = TitleText().toStdString();
    caption += chkLockId->isChecked() ? " * " : " - ";
    // A non-zero result means the name could not be added. The flag is kept so that PollDataChg
    // can try again when data for the product arrives.
    captionLacksName_ = product_.empty() || AppendProductCodeAndName(caption, product_.c_str()) != 0;
    if (product_.empty())
        caption += product_;
    SetCaption(FromUtf8(caption));
    const TAccInfo* info = ClientAcc.Info();
    const std::string current = qm::CodeText(ClientAcc.AccNo);
    if (!current.empty()) {
        cboAccNo->setCurrentText(FromUtf8(current));
        lblAccName->setText(info ? FromUtf8(qm::CodeText(info->Name, sizeof info->Name)) : QString());
    } else {
        cboAccNo->setCurrentText({});
        lblAccName->clear();
    }
}

// Brings all controls into line with the current entries, rights and side. Later steps read the
// enabled states set by earlier ones, so the order matters: first the main fields, then the date
// and product boxes, then the companions, and the order value last.
void TfrmOrderEntry2::UpdateControls()
{
    const bool accountTyping = HasRight(Right::Administrator) || HasRight(Right::AccountList);
    cboAccNo->setEnabled(accountTyping);
    const bool hasAccount = ClientAcc.AccNo[0] != 0;
    // The ticket is idle without product text or an account, or while account access is flagged.
    // No order field can then be used, and both side buttons are shown whatever side_ holds.
    const bool idle = txtProdCode->text().isEmpty() || !hasAccount || OrderListState.accountAccessFlag != 0;
    const int validity = cboValidType->currentIndex();
    if (idle) {
        for (QWidget* control : std::initializer_list<QWidget*>{
                 chkLockId, txtQty, txtPrice, txtRef, chkAuctionOrder, chkMarketOrder, cboValidType,
                 dtpSpecTime, chkInactive, btnBuy, btnSell, chkStopOrder})
            control->setEnabled(false);
        btnBuy->setVisible(true);
        btnSell->setVisible(true);
        for (QLineEdit* edit : {txtProdCode, txtQty, txtPrice})
            Paint(edit, QPalette::Base, ToQColor(clWindow));
    } else {
        for (QWidget* control :
             std::initializer_list<QWidget*>{chkLockId, txtQty, txtRef, btnBuy, btnSell, chkInactive})
            control->setEnabled(true);
        const bool ao = chkAuctionOrder->isChecked();
        const bool market = chkMarketOrder->isChecked();
        const bool stop = chkStopOrder->isChecked();
        // The word in the price box stands in for a price, and the box is disabled so that it
        // cannot be edited. Values reports the disabled state beside the text, so the word need
        // not be taken for a number.
        if (ao)
            txtPrice->setText(LangText(txt::Auction));
        else if (market)
            txtPrice->setText(LangText(txt::MarketOrder));
        txtPrice->setEnabled(!ao && !market);
        // These four lines keep conflicting conditions apart. Ticking auction locks out market,
        // stop and the validity list. Ticking stop locks out auction and validity but leaves
        // market open. Choosing validity 2, say, disables all three tick boxes until the list is
        // back at 0.
        chkAuctionOrder->setEnabled(!stop && !market && validity == 0);
        chkMarketOrder->setEnabled(!ao && validity == 0);
        chkStopOrder->setEnabled(!ao && validity == 0);
        cboValidType->setEnabled(!stop && !ao && !market);
        // An order without a stop keeps no leftover stop type or price that would show up again at
        // the next tick.
        if (!stop) {
            cboStopOrder->setCurrentIndex(-1);
            txtStopPrice->clear();
        }
        // With side_ at 'B' the sell button disappears, with 'S' the buy button does, and with 0
        // both remain.
        btnBuy->setVisible(side_ != 'S');
        btnSell->setVisible(side_ != 'B');
        ColorSideFields();
    }
    // Asks whether the validity list is enabled, so the branches above must have run. Position 4
    // is the entry that needs a date.
    const bool dateOn = cboValidType->isEnabled() && validity == 4;
    dtpSpecTime->setEnabled(dateOn);
    dtpSpecTime->setVisible(validity == 4);
    lblSpecTime->setVisible(validity == 4);
    // A ticket left open past midnight would otherwise keep yesterday's date, which the box still
    // accepts.
    if (dateOn && dtpSpecTime->date() < QDate::currentDate())
        dtpSpecTime->setDate(QDate::currentDate());
    txtProdCode->setEnabled(hasAccount && !(chkLockId->isEnabled() && chkLockId->isChecked()));
    txtProdCode->setReadOnly(chkLockId->isChecked());
    const std::pair<QWidget*, QWidget*> companions[] = {
        {lblProdCode, txtProdCode},
        {lblQty, txtQty},
        {btnQtyUp, txtQty},
        {btnQtyDown, txtQty},
        {btnMaxQty, txtQty},
        {lblPrice, txtPrice},
        {btnPriceUp, txtPrice},
        {btnPriceDown, txtPrice},
        {lblRef, txtRef},
        {lblValidity, cboValidType},
        {lblValidType, cboValidType},
        {lblSpecTime, dtpSpecTime},
    };
    // Labels, arrows and the maximum button copy the state of the field they belong to. This has
    // to come after the last change to those fields, or a companion would show an outdated state.
    for (const auto& [companion, control] : companions)
        companion->setEnabled(control->isEnabled());
    txtOrderValue->setEnabled(txtPrice->isEnabled() && txtQty->isEnabled());
    lblOrderValue->setEnabled(txtOrderValue->isEnabled());
    btnAccInfo->setVisible(cboAccNo->isEnabled());
    cboStopOrder->setEnabled(chkStopOrder->isEnabled() && chkStopOrder->isChecked());
    txtStopPrice->setEnabled(cboStopOrder->isEnabled());
    chkMarketOrder->setVisible(HasRight(Right::MarketOrder) || HasRight(Right::StopMarket));
    UpdateOrderValue();
    NoteUserAction();
}

// Takes a snapshot of the ticket for the value display and for sending. The product is the held
// product_, not the text in the box, so text still being typed counts only after ApplyProductText.
TSmallOrderValues TfrmOrderEntry2::Values() const
{
    TSmallOrderValues v;
    v.accNo = cboAccNo->currentText().toStdString();
    v.prodCode = product_;
    v.validityEnabled = cboValidType->isEnabled();
    v.validity = cboValidType->currentIndex();
    v.specDate = LocalMidnight(dtpSpecTime->date());
    v.priceEnabled = txtPrice->isEnabled();
    v.price = txtPrice->text().toStdString();
    v.qty = txtQty->text().toStdString();
    v.auction = chkAuctionOrder->isChecked();
    // isHidden is true only for a box hidden in its own right, while isVisible would also be false
    // whenever the whole form is not shown. A tick left in a box hidden for lack of rights is thus
    // ignored.
    v.market = !chkMarketOrder->isHidden() && chkMarketOrder->isChecked();
    v.inactive = chkInactive->isChecked();
    v.stopChecked = chkStopOrder->isChecked();
    v.stopIndex = cboStopOrder->currentIndex();
    v.stopPrice = txtStopPrice->text().toStdString();
    v.ref = txtRef->text().toStdString();
    return v;
}

// Shows the order value when SmallOrderValue can work one out, and hides its label otherwise. A
// value of 12500.5 appears as 12,500.5.
void TfrmOrderEntry2::UpdateOrderValue()
{
    double value = 0;
    const bool shown = SmallOrderValue(Values(), &value);
    txtOrderValue->setText(shown ? FromUtf8(FormatFloat("#,##0.###", value)) : QString());
    lblOrderValue->setVisible(shown);
    const TProduct* product = FindProduct(qm::wm::ProductCode(product_.c_str()).code);
    // The maximum quantity button appears only for a known product of a securities type.
    btnMaxQty->setVisible(product != nullptr && IsSecuritiesType(product->ProductType));
}

void TfrmOrderEntry2::ApplyProductText()
{
    SetProduct(TypedCode(txtProdCode));
}

// Typed codes, clicks, locks and loaded desktops all come through here. HoldProduct gets product_
// together with the new code, and when it returns false the caption, controls and prices are left
// as they are.
void TfrmOrderEntry2::SetProduct(const std::string& code)
{
    if (!HoldProduct(product_, code, txtProdCode))
        return;
    UpdateCaption();
    UpdateControls();
    RefreshPrices();
}

void TfrmOrderEntry2::LockOnProduct(const std::string& code)
{
    // The tick is set before the product so that the caption built inside SetProduct already
    // carries the lock mark.
    chkLockId->setChecked(true);
    SetProduct(code);
    // SetProduct can return early without updating anything, for which case the controls are
    // refreshed again here; otherwise the product box would not become read-only.
    UpdateControls();
    RefreshPrices();
}

// Fills the ticket from a click elsewhere or in its own depth table. A locked ticket ignores other
// products, and an unknown product or one of type 0 changes nothing.
void TfrmOrderEntry2::FillFromClick(const std::string& code, int32_t price, int64_t quantity)
{
    if (chkLockId->isChecked() && code != product_)
        return;
    const TProduct* product = FindProduct(qm::wm::ProductCode(code.c_str()).code);
    if (product == nullptr || product->ProductType == 0)
        return;
    SetProduct(code);
    const int64_t qty = SmallClickQty(quantity, product->LotSize);
    txtQty->setText(qty != 0 ? FromUtf8(QtyStr(qty)) : QString());
    int32_t shown = price;
    // A price of 0 means none was given, and for a spread the given price is not used. Both take
    // the default buy price instead; if that lookup fails, shown becomes 0 and the price box stays
    // blank.
    if (price == 0 || IsSpreadType(product->ProductType)) {
        if (GetDefaultOrderPrice(product->ProductCode, 'B', &shown, 0) != 0)
            shown = 0;
    }
    // The two extreme values of the 32-bit range mark an auction price, whether they came with the
    // click or from the default lookup. The box is only emptied here, as UpdateControls writes the
    // auction word into it afterwards.
    if (shown == INT32_MAX || shown == INT32_MIN) {
        chkAuctionOrder->setChecked(true);
        txtPrice->clear();
    } else {
        chkAuctionOrder->setChecked(false);
        txtPrice->setText(shown != 0
                              ? FromUtf8(FormatPrice(shown, product->Decimals, GetProductTick(*product)))
                              : QString());
    }
    chkStopOrder->setChecked(false);
    chkInactive->setChecked(false);
    UpdateControls();
    RefreshPrices();
}

// Passes product_ itself as the code, so the lock test in FillFromClick lets the pick through even
// on a locked ticket. The code parameter there then refers to product_, and any change to one is a
// change to the other.
void TfrmOrderEntry2::PickFromDepth(int row, int column)
{
    const QTableWidgetItem* cell = tblDepth->item(row, column);
    int32_t price = 0;
    int64_t qty = 0;
    if (cell != nullptr &&
        PickFromSmallDepth(product_, column, row, cell->text().toStdString(), &price, &qty))
        FillFromClick(product_, price, qty);
}

void TfrmOrderEntry2::ShowPriceDepth(bool on)
{
    pnlPrice->setVisible(on);
    // The form's height follows the panel. With its top at 246 and a height of 150, bottom() is
    // 395, so the client area is 399 high when open; when folded it ends at 246, where the panel
    // would begin.
    SetClientSize(370, on ? pnlPrice->geometry().bottom() + 4 : pnlPrice->y());
}

// Writes the quote line and the five depth rows for product_, not for text still being typed.
void TfrmOrderEntry2::RefreshPrices()
{
    const TSmallQuote quote = SmallQuoteOf(product_);
    const std::pair<TextId, QString> figures[] = {
        {txt::OpenAbbrev, FromUtf8(quote.open)},
        {txt::HighShort, FromUtf8(quote.high)},
        {txt::LowShort, FromUtf8(quote.low)},
        {txt::CloseAbbrev, FromUtf8(quote.close)},
        {txt::ChangeAbbrev, FromUtf8(quote.change) + QLatin1Char(' ') + FromUtf8(quote.perChg)},
        {txt::VolumeAbbrev, FromUtf8(quote.volume)},
        {txt::Trn, FromUtf8(quote.turnover)},
    };
    QStringList line;
    for (const auto& [label, value] : figures)
        line << LangText(label) + QLatin1Char(' ') + value;
    lblQuote->setText(line.join(QStringLiteral("  ")));
    for (int row = 0; row < 5; ++row)
        for (int column = 0; column < 6; ++column)
            tblDepth->item(row, column)
                ->setText(FromUtf8(quote.depth[static_cast<size_t>(row)][static_cast<size_t>(column)]));
}

// Does nothing until there is new data for the held product. The caption is rebuilt only while it
// lacks the name, because doing so on each update would overwrite an account number the user is
// typing.
void TfrmOrderEntry2::PollDataChg()
{
    if (!ProductUpdated(product_))
        return;
    RefreshPrices();
    if (captionLacksName_)
        UpdateCaption();
}

// Tries the account mapping first and applies the account mask when no mapping is found. The
// buffer starts zeroed, so the text read from it is terminated even if little or nothing is
// written.
void TfrmOrderEntry2::NormalizeAccNo()
{
    char account[kCodeSize] = {};
    const std::string typed = cboAccNo->currentText().toStdString();
    if (MapAccountNo(account, typed.c_str()) == 0)
        ApplyAccountMask(account, typed.c_str());
    cboAccNo->setCurrentText(FromUtf8(qm::CodeText(account)));
}

void TfrmOrderEntry2::SwitchToTypedAccount()
{
    refusalWatch_.Asked(SwitchToBoxAccount(cboAccNo));
}

// Sends the ticket for one side. After a refusal everything stays as it was, including the chosen
// side, so the user can correct the entry. After any other result the focus goes back to the start
// and the side is reset, while product, price and quantity remain.
void TfrmOrderEntry2::SendOrder(char side)
{
    NoteUserAction();
    // Ctrl+Enter clicks the button from code without moving the focus, so a code just typed may
    // not have been applied yet. Without this call Values would send the previous product. It also
    // comes before the caption is read for the prompt.
    ApplyProductText();
    const TCheckPrompt prompt{Caption().toStdString(), false};
    if (SendSmallOrder(prompt, Values(), side) == TSendResult::Refused)
        return;
    if (cboAccNo->isEnabled())
        cboAccNo->setFocus();
    else if (txtProdCode->isEnabled())
        txtProdCode->setFocus();
    side_ = 0;
    UpdateControls();
}

// Does nothing while the ticket is idle, since the buttons are disabled then. The button for the
// other side is hidden but still enabled, so the user can go straight from buy to sell.
void TfrmOrderEntry2::SelectSide(char side)
{
    if (!(side == 'B' ? btnBuy : btnSell)->isEnabled())
        return;
    side_ = side;
    UpdateControls();
}

void TfrmOrderEntry2::MaxQty()
{
    // When no maximum can be worked out, the quantity already entered is left untouched.
    if (const auto qty = AccountMaxQty(txtProdCode->text().toStdString(), txtPrice->text().toStdString()))
        txtQty->setText(QString::number(*qty));
}

void TfrmOrderEntry2::StepPrice(QLineEdit* edit, int32_t direction)
{
    StepPriceField(edit, product_, direction);
}

void TfrmOrderEntry2::StepQty(int32_t direction)
{
    StepQtyField(txtQty, product_, direction);
}

// Handles the ticket's shortcuts and sets the code to 0 for each key it has used up. For example,
// the plus key selects buy and hides the sell button, Ctrl+Enter then sends the buy order, and
// Escape would have brought both buttons back.
void TfrmOrderEntry2::FormKeyDown(KeyCode& key)
{
    namespace vk = qm::gui::vk;
    const bool ctrl = (key.shift & ssCtrl) != 0;
    if ((key.code == vk::Up || key.code == vk::Down) && !ctrl) {
        const int32_t direction = key.code == vk::Up ? kStepUp : kStepDown;
        // The cast holds because the focused widget has just been compared with two line edits.
        // With the focus anywhere else the key is left alone, so the arrows still move through a
        // list.
        if (focusWidget() == txtPrice || focusWidget() == txtStopPrice)
            StepPrice(static_cast<QLineEdit*>(focusWidget()), direction);
        else if (focusWidget() == txtQty)
            StepQty(direction);
        else
            return;
        key.code = 0;
    } else if (key.code == vk::Add || key.code == vk::Subtract) {
        SelectSide(key.code == vk::Add ? 'B' : 'S');
        key.code = 0;
    } else if (key.code == vk::Escape) {
        side_ = 0;
        UpdateControls();
        key.code = 0;
    } else if (key.code == vk::Return && ctrl) {
        // Without a chosen side nothing is sent, though the key is still used up. Clicking a
        // disabled button from code has no effect, so an idle ticket sends nothing either.
        if (side_ == 'B')
            btnBuy->click();
        else if (side_ == 'S')
            btnSell->click();
        key.code = 0;
    }
}

void TfrmOrderEntry2::ColorSideFields()
{
    Paint(txtProdCode, QPalette::Base, ToQColor(chkLockId->isChecked() ? clSilver : clWindow));
    PaintSideFields(txtPrice, txtQty, side_);
}

void TfrmOrderEntry2::ApplyColors()
{
    QFont font = ToQFont(ToVclFont(DesktopFonts.system));
    // The typeface follows the desktop setting but the size does not: the depth rows have a fixed
    // height of 16 pixels and would not grow with a larger font.
    font.setPointSize(8);
    tblDepth->setFont(font);
    tblDepth->horizontalHeader()->setFont(font);
    Paint(tblDepth, QPalette::Text, ToQColor(DesktopColors.foreground));
    Paint(tblDepth, QPalette::Base, ToQColor(DesktopColors.background));
    SetColor(DesktopColors.orderEntryBackground);
    BoldInColour(btnBuy, DesktopColors.bid);
    BoldInColour(btnSell, DesktopColors.ask);
}

void TfrmOrderEntry2::ReloadAccountList()
{
    LoadSavedAccounts(cboAccNo);
}

// The box is built again from the saved accounts: adding the client
// accounts to what it holds would list them once more on every refresh.
void TfrmOrderEntry2::FillAccountCombo()
{
    if (!HasRight(Right::Administrator))
        return;
    ReloadAccountList();
    std::vector<std::string> accounts;
    MultiClientAcc.FillStrings(accounts);
    // The text is kept and put back because adding the first item to an empty box selects it and
    // would replace what the user sees.
    const QString typed = cboAccNo->currentText();
    for (const std::string& account : accounts)
        cboAccNo->addItem(FromUtf8(account));
    cboAccNo->setCurrentText(typed);
}

void TfrmOrderEntry2::OpenAccInfoPage()
{
    OpenAccInfoPageFor(cboAccNo, [this] { SwitchToTypedAccount(); });
}

// Width and height stay out: the form has a fixed size.
void TfrmOrderEntry2::SaveDesktop(TRegIniFile& file, const std::string& section)
{
    SaveFormPlace(*this, file, section);
    file.WriteBool(section, "LockId", chkLockId->isChecked());
    // isVisibleTo tells whether the panel is unfolded even when the form itself is not on screen;
    // isVisible would then save it as folded.
    file.WriteBool(section, "ShowPrice", pnlPrice->isVisibleTo(this));
    file.WriteString(section, "Product", txtProdCode->text().toStdString());
}

// The current state serves as the default for each value, so a missing entry changes nothing. The
// lock is restored before the product so that the new caption shows it.
void TfrmOrderEntry2::LoadDesktop(TRegIniFile& file, const std::string& section)
{
    LoadFormPlace(*this, file, section);
    chkLockId->setChecked(file.ReadBool(section, "LockId", chkLockId->isChecked()));
    ShowPriceDepth(file.ReadBool(section, "ShowPrice", pnlPrice->isVisibleTo(this)));
    txtProdCode->setText(FromUtf8(file.ReadString(section, "Product", txtProdCode->text().toStdString())));
    // Setting the text from code fires neither textEdited nor editingFinished, so the product has
    // to be applied here for its prices to be held and shown.
    ApplyProductText();
}
