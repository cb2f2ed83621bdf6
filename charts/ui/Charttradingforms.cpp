/*
 * Shows the two chart trading dialogs: a modal box for the settings, and a form that presents one
 * prepared order and sends it. A host creates each dialog on first use and keeps it, so both
 * reload their contents at each opening. ShowOrder copies the order, PrepareForm fills the fields
 * from it, and UpdateControls then decides what can be edited, repeating itself by timer while the
 * account or product is not usable. The side comes from the stored order throughout: it sets the
 * colours, the button's text and the side that is sent.
 */
#include "charts/ui/Charttradingforms.h"

#include "charts/ui/Chartboxkit.h"
#include "core/Commondata.h"
#include "core/Commonio.h"
#include "core/Desktopprop.h"
#include "core/Langtext.h"
#include "core/Options.h"
#include "core/Rights.h"
#include "links/Multireq.h"
#include "links/Pricedata.h"
#include "links/Replymsg.h"
#include "links/Valuetext.h"
#include "orders/Chartorder.h"
#include "orders/Charttrading.h"
#include "orders/Orderbuild.h"
#include "orders/Ordercells.h"
#include "orders/Orderchecks.h"
#include "orders/ui/Formlayout.h"
#include "orders/ui/Pricewheel.h"
#include "orders/ui/Sideradios.h"
#include "platform/gui/Captionbtns.h"
#include "platform/gui/Controls.h"
#include "platform/gui/Convert.h"
#include "platform/gui/Guard.h"
#include "services/Webopeners.h"
#include "shell/ui/Mainwin.h"
#include "shell/ui/Shareddlghost.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTime>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimeEdit>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>

namespace {

QString FormText(TextId id)
{
    return QString::fromUtf8(GetLangText(id));
}

// Order and account texts are fixed-size fields that may be full without a closing zero; an 8-byte
// field holding 8 characters gives all 8 and reads no further.
std::string OrderField(const char* field, size_t size)
{
    return std::string(field, strnlen(field, size));
}

std::string EditText(const QLineEdit* edit)
{
    return edit->text().trimmed().toStdString();
}

constexpr qm::gui::FormOptions kOrderFormOptions{.style = qm::gui::FormStyle::StayOnTop,
                                                 .border = qm::gui::BorderStyle::Single,
                                                 .position = qm::gui::FormPosition::MainFormCenter};

// The forms of the chart windows' folder, made on first use.
class TChartTradingFormsHost : public TChartTradingForms {
  public:
    void ShowOrder(const TAccOrder& order) override
    {
        if (!entry_)
            entry_ = new TfrmOrderChartTradingEntry(qm::gui::MainForm());
        entry_->ShowOrder(order);
    }
    // Unlike ShowOrder, this opens a modal box, which btnTradingOkClick closes through its modal
    // result.
    void ShowSetting() override
    {
        if (!setting_)
            setting_ = new TfrmChartTradingSetting(qm::gui::MainForm());
        setting_->ShowModal();
    }

  private:
    // A QPointer turns null when its form is destroyed, for instance along with the main window
    // that owns it, so the next call makes a new form rather than using a dead one.
    QPointer<TfrmOrderChartTradingEntry> entry_;
    QPointer<TfrmChartTradingSetting> setting_;
};

} // namespace

// Puts the host behind ChartTradingForms, the pointer through which TChartTrading opens the
// settings box.
void InstallChartTradingForms(qm::Installation& program)
{
    program.Install<TChartTradingFormsHost>(ChartTradingForms);
}

// --- Settings ------------------------------------------------------------------

TfrmChartTradingSetting::TfrmChartTradingSetting(QWidget* owner) : Form(kChartBoxOptions, owner)
{
    setObjectName(QStringLiteral("frmChartTradingSetting"));
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    lblTradingQty_ = new QLabel(this);
    txtTradingQty = new QLineEdit(this);
    txtTradingQty->setObjectName(QStringLiteral("txtTradingQty"));
    lblTradingToler_ = new QLabel(this);
    txtTradingToler = new QLineEdit(this);
    txtTradingToler->setObjectName(QStringLiteral("txtTradingToler"));
    lblTradingT1_ = new QLabel(this);
    chkTradingT1 = new QCheckBox(this);
    chkTradingT1->setObjectName(QStringLiteral("chkTradingT1"));
    lblChartTradingLimit_ = new QLabel(this);
    chkInactive = new QCheckBox(this);
    chkInactive->setObjectName(QStringLiteral("chkInactive"));
    grid->addWidget(lblTradingQty_, 0, 0);
    grid->addWidget(txtTradingQty, 0, 1);
    grid->addWidget(lblTradingToler_, 1, 0);
    grid->addWidget(txtTradingToler, 1, 1);
    grid->addWidget(lblTradingT1_, 2, 0);
    grid->addWidget(chkTradingT1, 2, 1);
    grid->addWidget(lblChartTradingLimit_, 3, 0);
    grid->addWidget(chkInactive, 3, 1);
    layout->addLayout(grid);
    // Creates the two buttons, so their names and the Ok connection have to come after it.
    AddOkCancelRow(this, layout, btnTradingOk, btnTradingCancel);
    btnTradingOk->setObjectName(QStringLiteral("btnTradingOk"));
    btnTradingCancel->setObjectName(QStringLiteral("btnTradingCancel"));
    connect(btnTradingOk, &QPushButton::clicked, this,
            [this] { qm::gui::RunGuarded([this] { btnTradingOkClick(); }); });
    SetCaptions();
}

// The box is kept between openings: the captions are set again to follow a change of language, and
// the fields are reloaded so that values typed before a Cancel do not come back.
void TfrmChartTradingSetting::FormShow()
{
    SetCaptions();
    LoadFields();
}

void TfrmChartTradingSetting::SetCaptions()
{
    setWindowTitle(FormText(txt::ChartTradingSetting));
    lblTradingQty_->setText(FormText(txt::ChartTradingQty));
    lblTradingToler_->setText(FormText(txt::StopOrderToler));
    lblTradingT1_->setText(FormText(txt::ChartTradingTPlus1));
    chkTradingT1->setText(FormText(txt::TPlus1));
    lblChartTradingLimit_->setText(FormText(txt::LimitOrder));
    chkInactive->setText(FormText(txt::Inactive));
    btnTradingOk->setText(FormText(txt::Ok));
    btnTradingCancel->setText(FormText(txt::Cancel));
}

void TfrmChartTradingSetting::LoadFields()
{
    txtTradingQty->setText(QString::number(ChartTrading.Qty));
    txtTradingToler->setText(QString::number(ChartTrading.Toler));
    chkTradingT1->setChecked(ChartTrading.T1);
    chkInactive->setChecked(ChartTrading.ChartTradingInactive);
}

// Takes the fields over as a whole or not at all. The check reads both numbers first; on a refusal
// the user gets a message, the settings stay as they were and the box stays open for another try.
void TfrmChartTradingSetting::btnTradingOkClick()
{
    int32_t qty = 0;
    int32_t toler = 0;
    const TextId refusal =
        CheckChartTradingFields(EditText(txtTradingQty), EditText(txtTradingToler), qty, toler);
    if (refusal != txt::NoText) {
        AppMessageBox(GetLangText(refusal), GetLangText(txt::ChartTradingSetting), kMbOk);
        return;
    }
    ChartTrading.Qty = qty;
    ChartTrading.Toler = toler;
    ChartTrading.T1 = chkTradingT1->isChecked();
    ChartTrading.ChartTradingInactive = chkInactive->isChecked();
    // Saved only after all four settings are in place, so the stored set belongs together; the box
    // closes last.
    SaveChartTradingSettings();
    SetModalResult(qm::gui::mrOk);
}

// --- Order form ------------------------------------------------------------------

namespace {

// The form's own area above the optional panels it never shows.
constexpr int kOrderFormHeight = 250;

} // namespace

TfrmOrderChartTradingEntry::TfrmOrderChartTradingEntry(QWidget* owner)
    : TfrmOrderCustom3(kOrderFormOptions, owner, kOrderFormHeight)
{
    setObjectName(QStringLiteral("frmOrderChartTradingEntry"));
    // Creates the inherited widgets that the rest of the constructor hides, places and connects,
    // so it has to come first.
    BuildOrderForm();
    // One button sends the order's own side; the entry form's side buttons,
    // locks and form menu do not belong here.
    for (QWidget* unused : std::initializer_list<QWidget*>{btnBuy, btnSell, lblEscBuy, lblEscSell, chkKeepAll,
                                                           chkLockAccNo, chkLockId, btnAccInfo, btnMaxQty})
        unused->hide();
    setContextMenuPolicy(Qt::NoContextMenu);
    // With a form height of 250 the button starts at 210 and ends at 242, just above the lower
    // edge of the form.
    btnChange = Place(new QPushButton(this), 190, kOrderFormHeight - 40, 190, 32);
    btnChange->setObjectName(QStringLiteral("btnChange"));
    // The desktop owns the window menu here: "Always on top" is the caption
    // button "T" beside help, pressed while the form stays on top.
    const int topmost = captionButtons->Add(QStringLiteral("T"), FormText(txt::AlwaysOnTop), true);
    // Pressed from the start because kOrderFormOptions opens the form as stay-on-top; the two must
    // be changed together.
    captionButtons->SetDown(topmost, true);
    // The topmost button is told apart by the index that Add returned; a click on any other
    // caption button handled here opens the help page.
    captionButtons->OnClick = [this, topmost](int index, bool down) {
        if (index == topmost)
            SetTopmost(down);
        else
            OpenWebHelp("help=11010002");
    };
    // Runs only while the form cannot be edited, until the account and the
    // product are usable.
    tmrPoll = new QTimer(this);
    // The shortest interval is enough, as the timer's handler stops it each time and
    // UpdateControls starts it again only if needed.
    tmrPoll->setInterval(1);
    ConnectHandlers();
    // The wheel changes the price only while the price field has the focus, so scrolling elsewhere
    // on the form cannot alter the order unnoticed.
    WatchPriceWheel(*this, [this](int32_t direction) {
        if (focusWidget() != txtPrice)
            return;
        StepPrice(direction);
        Preview();
    });
    // Lets eventFilter see a double click on the price before the field handles it.
    txtPrice->installEventFilter(this);
    // A mouse over the form counts as the user's activity for the idle timer.
    setMouseTracking(true);
    installEventFilter(this);
}

void TfrmOrderChartTradingEntry::ConnectHandlers()
{
    connect(btnChange, &QPushButton::clicked, this, [this] { qm::gui::RunGuarded([this] { SendOrder(); }); });
    // The timer is stopped before UpdateControls, which may start it again; stopping it afterwards
    // would cancel that restart and end the polling early.
    connect(tmrPoll, &QTimer::timeout, this, [this] {
        tmrPoll->stop();
        qm::gui::RunGuarded([this] { UpdateControls(); });
    });
    // A step sets the text from code, which does not raise editingFinished, so the preview has to
    // be asked for here.
    connect(btnPriceUp, &QToolButton::clicked, this, [this] {
        StepPrice(kStepUp);
        Preview();
    });
    connect(btnPriceDown, &QToolButton::clicked, this, [this] {
        StepPrice(kStepDown);
        Preview();
    });
    connect(btnQtyUp, &QToolButton::clicked, this, [this] { StepQty(kStepUp); });
    connect(btnQtyDown, &QToolButton::clicked, this, [this] { StepQty(kStepDown); });
    // The preview waits until the user leaves the field or presses Return, so half-typed numbers
    // are not worked out.
    for (QLineEdit* field : {txtPrice, txtStopLevel, txtOCOLevel, txtOCOTol, txtProfit, txtLoss, txtLossTol})
        connect(field, &QLineEdit::editingFinished, this, [this] { Preview(); });
    // textChanged also fires for changes made by code, so the order value follows typing, arrows,
    // wheel and filling alike.
    for (QLineEdit* field : {txtPrice, txtQty})
        connect(field, &QLineEdit::textChanged, this, [this] {
            UpdateOrderValue();
            btnMaxQty->hide();
        });
    // The quantity is normalized only when editing ends, as rewriting it at each key would disturb
    // typing. Setting the new text raises textChanged, which brings the order value up to date.
    connect(txtQty, &QLineEdit::editingFinished, this, [this] {
        std::string qty = txtQty->text().toStdString();
        if (NormalizeQtyText(txtProdCode->text().toStdString(), qty))
            txtQty->setText(QString::fromStdString(qty));
    });
}

void TfrmOrderChartTradingEntry::SetTopmost(bool on)
{
    // Changing a window flag hides a visible window in Qt, so the state is noted first and the
    // form shown again. A hidden form stays hidden.
    const bool shown = isVisible();
    setWindowFlag(Qt::WindowStaysOnTopHint, on);
    if (shown)
        show();
}

bool TfrmOrderChartTradingEntry::Topmost() const
{
    return windowFlags().testFlag(Qt::WindowStaysOnTopHint);
}

void TfrmOrderChartTradingEntry::ShowOrder(const TAccOrder& order)
{
    btnChange->setEnabled(true);
    // The form keeps its own copy, so the caller's order need not outlive the call. A form that is
    // already open is simply refilled, and the order it showed before is dropped.
    order_ = order;
    Show();
    BringToFront();
    PrepareForm();
}

void TfrmOrderChartTradingEntry::PrepareForm()
{
    // The table must exist before FillFromOrder, which looks up the order's condition in it to
    // choose the list entry. It is built at each opening, together with the captions.
    conditions_ = BuildConditionTable();
    product_ = OrderField(order_.ProdCode, sizeof order_.ProdCode);
    RecaptionConditionList(conditions_);
    CaptionConditionPanels();
    qm::gui::FitTexts(this);
    SetCaptionAndColours();
    FillFromOrder();
    UpdateOrderValue();
    btnMaxQty->hide();
    UpdateControls();
    // Comes after UpdateControls, which settles whether the price can be edited. If it cannot, the
    // quantity gets the focus instead.
    if (txtPrice->isEnabled()) {
        txtPrice->setFocus();
        SelectPriceText();
    } else if (txtQty->isEnabled()) {
        txtQty->setFocus();
        txtQty->selectAll();
    }
}

void TfrmOrderChartTradingEntry::SetCaptionAndColours()
{
    const std::string code = OrderField(order_.ProdCode, sizeof order_.ProdCode);
    const TProduct* product = FindProduct(code.c_str());
    // The title shows at most 40 bytes of the product's name, or the plain code when the product
    // is not known.
    const std::string name =
        product ? OrderField(product->ProductName, std::min<size_t>(sizeof product->ProductName, 40)) : code;
    setWindowTitle(FormText(txt::ChartTrading) + QStringLiteral(" - ") + QString::fromStdString(name));
    // Every side other than 'B' gets the sell colours.
    const bool buy = order_.BuySell == 'B';
    const TColor back = buy ? DesktopColors.buyBackground : DesktopColors.sellBackground;
    const TColor font = buy ? DesktopColors.bid : DesktopColors.ask;
    // The rules name the form and the button by object name, so the fields inside keep their own
    // colours. Renaming either object would silently switch its colour off.
    setStyleSheet(
        QStringLiteral("#frmOrderChartTradingEntry, QPushButton#btnChange { background-color: %1; }")
            .arg(qm::gui::ToQColor(back).name()));
    BoldInColour(btnChange, font);
    char caption[128];
    std::snprintf(caption, sizeof caption, "%.100s", SideTextUpper(order_.BuySell));
    btnChange->setText(QString::fromUtf8(caption));
}

void TfrmOrderChartTradingEntry::FillFromOrder()
{
    const std::string code = OrderField(order_.ProdCode, sizeof order_.ProdCode);
    const TProduct* product = FindProduct(code.c_str());
    // An unknown product has no trade class to ask, so its quantity is shown with a multiplier of
    // 1.
    const double multiplier = product ? GetTradeClassMultiplier(*product) : 1.0;
    // The account shown is the client's current one, not one read from the order. If there is
    // none, the field keeps its former text.
    const std::string account = OrderField(ClientAcc.AccNo, sizeof ClientAcc.AccNo);
    if (!account.empty()) {
        cboAccNo->setCurrentText(QString::fromStdString(account));
        const TAccInfo* info = ClientAcc.Info();
        lblAccName->setText(info ? QString::fromStdString(OrderField(info->Name, sizeof info->Name))
                                 : QString());
    }
    SetCaptionAndColours();
    // Set before Preview is called at the end, since Preview goes by condition_. The user's right
    // to enhanced stops has a say in which condition the order is shown as.
    condition_ = ChartFormConditionOf(order_, HasRight(Right::EnhancedStop));
    cboCond->setCurrentIndex(conditions_.IndexOfCondition(condition_));
    txtProdCode->setText(QString::fromStdString(code));
    txtQty->setText(QString::fromStdString(ScaledQtyStr(order_.Qty, multiplier)));
    txtRef->setText(QString::fromStdString(OrderField(order_.Ref, sizeof order_.Ref)));
    FillPriceAndValidity(product);
    rgpOCOBuySell->SetItemIndex(order_.BuySell == 'B' ? 0 : 1);
    // These fields may still hold the levels of the order shown before, so they are emptied; for
    // an OCO order the closing Preview then works out its prices again.
    txtOCOLevel->clear();
    txtOCOTol->clear();
    cboBBValidType->setCurrentIndex(0);
    cboBBValidType->setEnabled(false);
    txtProfit->clear();
    txtLoss->clear();
    txtLossTol->clear();
    Preview();
}

void TfrmOrderChartTradingEntry::FillPriceAndValidity(const TProduct* product)
{
    // Cleared first because the form is reused: a limit order shown after an auction order must
    // not keep its mark.
    chkAuctionOrder->setChecked(false);
    chkMarketOrder->setChecked(false);
    // Without a product the decimals come from the order itself and the tick is taken as 1.
    const int32_t decimals = product ? product->Decimals : order_.DecInPrice;
    txtPrice->setText(QString::fromUtf8(FormatOrderPriceByTypeTick(
        order_.Price, decimals, product ? GetProductTick(*product) : 1, order_.OrderType)));
    // A price of INT32_MAX marks an auction order whatever its type says. The word then replaces
    // the number formatted above, which would mean nothing to the user.
    if (order_.Price == INT32_MAX || order_.OrderType == kOrderTypeAuction) {
        chkAuctionOrder->setChecked(true);
        txtPrice->setText(FormText(txt::Auction));
    } else if (order_.OrderType == kOrderTypeMarket) {
        chkMarketOrder->setChecked(true);
        txtPrice->setText(FormText(txt::MarketOrder));
    }
    const QDate today = QDate::currentDate();
    dtpSpecTime->setMinimumDate(today.addDays(-1));
    // The validity code serves directly as the list index, so the entries of cboValidType must
    // stand in the order of the codes.
    cboValidType->setCurrentIndex(order_.ValidType);
    QDate shown = today;
    // Validity 3 shows the product's expiry date, kept as one number: 20301231 / 10000 gives year
    // 2030, 203012 % 100 gives month 12, and 20301231 % 100 gives day 31. Validity 4 shows the day
    // of the order's own time in local time; otherwise today is shown.
    if (order_.ValidType == 3 && product && product->ExpiryDate > 0)
        shown =
            QDate(product->ExpiryDate / 10000, product->ExpiryDate / 100 % 100, product->ExpiryDate % 100);
    else if (order_.ValidType == 4)
        shown = QDateTime::fromSecsSinceEpoch(order_.SpecTime).date();
    dtpSpecTime->setDate(shown);
}

void TfrmOrderChartTradingEntry::UpdateControls()
{
    const std::string code = txtProdCode->text().trimmed().toStdString();
    // Editing needs a chosen account, an access flag of 0 and a code that names a known product.
    // Some of these may come true only after the form has opened, hence the polling at the end.
    editable_ = ClientAcc.AccNo[0] != 0 && OrderListState.accountAccessFlag == 0 && !code.empty() &&
                FindProduct(code.c_str()) != nullptr;
    // All decisions are made in this one call from plain values; the rest of the method only
    // applies the answer to the widgets.
    const TChartFormControls c = ChartFormControlsFor({.editable = editable_,
                                                       .condition = condition_,
                                                       .auction = chkAuctionOrder->isChecked(),
                                                       .market = chkMarketOrder->isChecked(),
                                                       .validity = cboValidType->currentIndex(),
                                                       .conditionCount = conditions_.count,
                                                       .tPlus1Right = HasRight(Right::TPlus1)});
    // Shown by the order, never changed here.
    for (QWidget* fixed :
         std::initializer_list<QWidget*>{cboAccNo, txtProdCode, cboCond, cboValidType, dtpSpecTime,
                                         chkAuctionOrder, chkMarketOrder, rgpOCOBuySell, rgpStopBuySell,
                                         chkStopOrder, cboStopOrder, chkStopTol, chkTrailStop, chkBBMarket})
        fixed->setEnabled(false);
    txtStopPrice->clear();
    cboStopOrder->setCurrentIndex(-1);
    for (QLineEdit* fixed : {txtStopPrice, txtStopTol, txtTrailStep, txtOpenTol})
        EnableEditWithArrows(fixed, false);
    pnlBBMarket->hide();
    // Enabling and showing go together, so the focus cannot reach a field in a hidden panel. In Qt
    // a disabled panel also disables its children, whatever they are set to below.
    const auto show = [](QWidget* panel, bool on) {
        panel->setEnabled(on);
        panel->setVisible(on);
    };
    show(pnlGeneral, c.general);
    show(pnlStopOrder, c.stop);
    show(pnlTimeOrder, c.time);
    show(pnlHighLow, c.highLow);
    show(pnlOCO, c.oco);
    show(pnlIceberg, c.iceberg);
    for (QWidget* never : {pnlStock, pnlStockTrade, pnlBookTrade})
        show(never, false);
    // Two conditions are needed here and for the groups below: a panel can be shown for the
    // order's condition while its fields stay read-only.
    EnableEditWithArrows(txtStopLevel, c.conditionEdits && c.stop);
    lblStopLevel->setEnabled(c.conditionEdits && c.stop);
    for (QWidget* time :
         std::initializer_list<QWidget*>{dtpSchedDate, dtpSchedTime, lblSchedDate, lblSchedTime})
        time->setEnabled(c.conditionEdits && c.time);
    for (QLineEdit* edit : {txtProfit, txtLoss, txtLossTol})
        EnableEditWithArrows(edit, c.conditionEdits && c.highLow);
    for (QLabel* label : {lblProfit, lblLoss, lblLossTol})
        label->setEnabled(c.conditionEdits && c.highLow);
    for (QLineEdit* edit : {txtOCOLevel, txtOCOTol})
        EnableEditWithArrows(edit, c.conditionEdits && c.oco);
    for (QLabel* label : {lblOCOLevel, lblOCOTol})
        label->setEnabled(c.conditionEdits && c.oco);
    txtVisibleQty->setEnabled(c.conditionEdits && c.iceberg);
    for (QWidget* price : std::initializer_list<QWidget*>{txtPrice, lblPrice, btnPriceUp, btnPriceDown})
        price->setEnabled(c.price);
    // The quantity stays enabled in every state, so PrepareForm has a field to focus when the
    // price is closed.
    for (QWidget* qty : std::initializer_list<QWidget*>{txtQty, btnQtyUp, btnQtyDown})
        qty->setEnabled(true);
    // Read after the price and quantity were set above; as the quantity was just enabled, the
    // price is usually what decides.
    const bool value = txtPrice->isEnabled() && txtQty->isEnabled();
    txtOrderValue->setEnabled(value);
    lblOrderValue->setEnabled(value);
    // Only the visibility varies: the date was disabled above with the other fixed fields, so it
    // is shown for reading.
    dtpSpecTime->setVisible(c.specTime);
    lblSpecTime->setVisible(c.specTime);
    chkTPlus1->setVisible(c.tPlus1);
    cboCond->setVisible(c.conditionList);
    lblCond->setVisible(c.conditionList);
    chkAuctionOrder->setVisible(c.auctionMarket);
    chkMarketOrder->setVisible(c.auctionMarket);
    chkInactive->setVisible(c.inactive);
    // Starting the timer calls this method again a moment later, and so on until the answer no
    // longer asks for polling. The else branch ends a poll left over from an earlier order.
    if (c.poll)
        tmrPoll->start();
    else
        tmrPoll->stop();
}

// Selects the part of the price that is most often retyped. With the option off, "20150" has 5
// characters, so the selection starts at 3 and covers "50"; a text under 3 characters is left as
// it is.
void TfrmOrderChartTradingEntry::SelectPriceText()
{
    const QString text = txtPrice->text();
    if (WindowOptions.ChangOrderSAllPrice)
        txtPrice->selectAll();
    else if (text.size() >= 3)
        txtPrice->setSelection(static_cast<int>(text.size()) - 2, 2);
}

bool TfrmOrderChartTradingEntry::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == txtPrice && event->type() == QEvent::MouseButtonDblClick) {
        SelectPriceText();
        // Reporting the event as handled keeps the field from selecting the whole word, which
        // would replace the selection just made.
        return true;
    }
    // The move is only noted, not consumed; it goes on to the base class like other events.
    if (watched == this && event->type() == QEvent::MouseMove)
        IdleTime.NoteAction();
    return TfrmOrderCustom3::eventFilter(watched, event);
}

void TfrmOrderChartTradingEntry::Preview()
{
    // Only OCO orders have prices that are worked out from other fields; for the other conditions
    // there is nothing to refresh.
    if (condition_ == kFormOco)
        UpdateOCOPrices();
}

void TfrmOrderChartTradingEntry::StepConditionEdit(QLineEdit* edit, int32_t direction)
{
    // The preview is refreshed only when the step was carried out.
    if (StepConditionText(edit, direction))
        Preview();
}

void TfrmOrderChartTradingEntry::FormKeyDown(qm::gui::KeyCode& key)
{
    namespace vk = qm::gui::vk;
    // Only the Ctrl bit is tested, so Ctrl with Shift sends as well, while plain Return does
    // nothing here.
    if (key.code == vk::Return && (key.shift & qm::gui::ssCtrl) != 0) {
        key.code = 0;
        SendOrder();
    } else if (key.code == vk::Escape) {
        key.code = 0;
        // Hides without sending. The form is kept and the next ShowOrder fills it anew, so edits
        // made before Escape are lost.
        Hide();
    }
}

void TfrmOrderChartTradingEntry::SendOrder()
{
    const TCheckPrompt prompt{.caption = windowTitle().toStdString(), .refusalAsPopup = false};
    // The list index is turned back into a condition through the same table that chose the entry
    // in FillFromOrder.
    TOrderEntryValues values = FormValues(conditions_.ConditionOfIndex(cboCond->currentIndex()));
    // The account is the client's current one at the moment of sending, in place of the text that
    // the form shows.
    values.fields.accNo = OrderField(ClientAcc.AccNo, sizeof ClientAcc.AccNo);
    // The side is taken from the stored order, not from a field. Only a refusal keeps the form
    // open, so that the user can correct the values and send again.
    if (SendEntryOrder(prompt, conditions_, values, order_.BuySell) != TSendResult::Refused)
        Hide();
}
