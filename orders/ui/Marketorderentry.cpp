/*
 * Runs a reusable ticket window for an order prepared elsewhere. ShowOrder stores the order in
 * entry_, loads the saved choices and shows the form; FormShow then fills the fields, and
 * UpdateControls decides from the market box and the order's mode which of them can be edited.
 * SendOrder collects the fields through Values, passes them to SendMarketEntry and closes the
 * ticket unless the request is refused. Closing only hides the form, so tolerance_ carries over to
 * the next order, while validity and T+1 are read again from the user's ini file.
 */
#include "orders/ui/Marketorderentry.h"

#include "core/Commondata.h"
#include "core/Desktopprop.h"
#include "core/Langtext.h"
#include "core/Options.h"
#include "core/Regini.h"
#include "core/Rights.h"
#include "core/Textids.h"
#include "links/Clientacc.h"
#include "links/Pricedata.h"
#include "links/Pricetext.h"
#include "links/Pricewatch.h"
#include "links/Valuetext.h"
#include "orders/Orderchecks.h"
#include "orders/ui/Formlayout.h"
#include "orders/ui/Pricewheel.h"
#include "platform/gui/Captionbtns.h"
#include "platform/gui/Controls.h"
#include "platform/gui/Convert.h"
#include "platform/gui/Guard.h"
#include "shell/ui/Entrypoints.h"
#include "shell/ui/Fanoutevents.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <cstdlib>

namespace {

constexpr const char* kSection = "MarketOrderEntry";

} // namespace

TfrmMarketOrderEntry::TfrmMarketOrderEntry(QWidget* owner)
    : Form({.style = qm::gui::FormStyle::StayOnTop,
            .border = qm::gui::BorderStyle::Single,
            .systemMenuOnly = true},
           owner)
{
    setObjectName(QStringLiteral("frmMarketOrderEntry"));
    setFixedWidth(300);
    auto* layout = new QGridLayout(this);
    int row = 0;
    captionButtons = new qm::gui::CaptionButtons(this);
    captionButtons->Add(QStringLiteral("T"), qm::gui::LangText(txt::AlwaysOnTop), true);
    captionButtons->SetDown(0, true); // made stay-on-top
    captionButtons->OnClick = [this](int, bool down) { SetTopmost(down); };
    layout->addWidget(captionButtons, row++, 0, 1, 3, Qt::AlignRight);
    // Lays out one grid row and moves row on. The label's object name matters: ApplyLanguage looks
    // the labels up by it to set their text.
    auto addRow = [&](const QString& name, QWidget* field, QWidget* extra) {
        auto* label = new QLabel(this);
        label->setObjectName(name);
        layout->addWidget(label, row, 0);
        layout->addWidget(field, row, 1);
        if (extra)
            layout->addWidget(extra, row, 2);
        ++row;
        return label;
    };
    txtAcc = new QLineEdit(this);
    txtAcc->setReadOnly(true);
    lblAccName = new QLabel(this);
    addRow(QStringLiteral("lblAcc"), txtAcc, lblAccName);
    txtProdCode = new QLineEdit(this);
    txtProdCode->setReadOnly(true);
    lblProdName = new QLabel(this);
    addRow(QStringLiteral("lblProdCode"), txtProdCode, lblProdName);
    QWidget* price = NewEditWithArrows(this, txtPrice, [this](int32_t d) { StepPrice(d); });
    chkMarketOrder = new QCheckBox(this);
    lblPrice = addRow(QStringLiteral("lblPrice"), price, chkMarketOrder);
    QWidget* tolerance = NewEditWithArrows(this, txtMktTol, [this](int32_t d) { StepTolerance(d); });
    txtMarketPrice = new QLineEdit(this);
    txtMarketPrice->setReadOnly(true);
    lblMktTol = addRow(QStringLiteral("lblMktTol"), tolerance, txtMarketPrice);
    QWidget* qty = NewEditWithArrows(this, txtQty, [this](int32_t d) { StepQty(d); });
    chkTPlus1 = new QCheckBox(this);
    lblQty = addRow(QStringLiteral("lblQty"), qty, chkTPlus1);
    cboValidType = new QComboBox(this);
    lblValidType = addRow(QStringLiteral("lblValidType"), cboValidType, nullptr);
    btnSend = new QPushButton(this);
    layout->addWidget(btnSend, row, 0, 1, 3);
    connect(btnSend, &QPushButton::clicked, this, [this] { qm::gui::RunGuarded([this] { SendOrder(); }); });
    // clicked fires for the user's clicks but not for setChecked, so presetting the box does not
    // run this. The price is emptied first; UpdateControls then writes either the market wording
    // or a fresh price.
    connect(chkMarketOrder, &QCheckBox::clicked, this, [this] {
        txtPrice->clear();
        UpdateControls(false);
    });
    // textChanged also fires when code sets the text, so the arrows and FillFields bring the
    // market price up to date without calling for it.
    connect(txtMktTol, &QLineEdit::textChanged, this, [this] { UpdateMarketPrice(); });
    // activated reports only the user's choice, so restoring the index in LoadSettings or
    // ApplyLanguage does not write the ini file.
    connect(cboValidType, &QComboBox::activated, this, [this] { SaveSettings(); });
    connect(chkTPlus1, &QCheckBox::clicked, this, [this] { SaveSettings(); });
    chkMarketOrder->setChecked(WindowOptions.ClosePMarketPrice);
    WatchPriceWheel(*this, [this](int32_t direction) { WheelStep(direction); });
}

void TfrmMarketOrderEntry::ShowOrder(int32_t mode, const char* code, char side, int32_t price, int32_t qty,
                                     char closeFlag, bool tPlus1)
{
    // A ticket still open for an earlier order is closed first, so that the new order starts from
    // a full show.
    if (isVisible())
        Close();
    // Must be set before LoadSettings, which may call ApplyLanguage, and that reads the mode, code
    // and side from entry_.
    entry_ = {mode, qm::CodeText(code), side, price, qty, closeFlag};
    marketAllowed_ = MarketEntryAllowsMarket(mode);
    LoadSettings();
    // When reversing, the caller's T+1 replaces the stored choice, provided the user has the
    // right. setChecked does not trigger SaveSettings, so the stored choice stays as it was.
    if (mode == kMarketEntryReverse && HasRight(Right::TPlus1))
        chkTPlus1->setChecked(tPlus1);
    Show();
}

void TfrmMarketOrderEntry::FormShow()
{
    ApplyLanguage();
    // FillFields returns early for an unknown product; without this clearing, the previous order's
    // values would still stand in the fields.
    for (QLineEdit* edit : {txtProdCode, txtPrice, txtMktTol, txtQty})
        edit->clear();
    lblProdName->clear();
    // The box starts as it was at the last order sent, but stays off in a mode that does not allow
    // market orders.
    chkMarketOrder->setChecked(marketAllowed_ && WindowOptions.ClosePMarketPrice);
    FillFields(true);
    // Has to follow FillFields, because with the box ticked it replaces the price just filled in
    // with the market wording.
    UpdateControls(false);
    if (txtQty->isEnabled()) {
        txtQty->setFocus();
        txtQty->selectAll();
    }
}

void TfrmMarketOrderEntry::FormClose(qm::gui::CloseAction& action)
{
    action = qm::gui::CloseAction::Hide;
}

void TfrmMarketOrderEntry::ApplyLanguage()
{
    std::string title = GetLangText(MarketEntryTitleId(entry_.mode));
    title += " - ";
    AppendProductNameAndCode(title, entry_.code.c_str());
    SetCaption(qm::gui::FromUtf8(title));
    const std::pair<const char*, TextId> labels[] = {
        {"lblAcc", txt::Acc},      {"lblProdCode", txt::EntryId},
        {"lblPrice", txt::Price},  {"lblMktTol", txt::MarketToler},
        {"lblQty", txt::EntryQty}, {"lblValidType", txt::EntryType}};
    for (const auto& [name, id] : labels)
        findChild<QLabel*>(QLatin1String(name))->setText(qm::gui::LangText(id));
    chkMarketOrder->setText(qm::gui::LangText(txt::MarketEntryMkt));
    chkTPlus1->setText(qm::gui::LangText(txt::EntryTPlus1));
    // Filling an emptied combo box selects its first item, so the earlier index is put back. That
    // includes -1, which UpdateControls takes as a request for the mode's default.
    const int valid = cboValidType->currentIndex();
    cboValidType->clear();
    for (int32_t i = 0; i < 3; ++i)
        cboValidType->addItem(qm::gui::LangText(ValidityTypeText(i)));
    cboValidType->setCurrentIndex(valid);
    const bool buy = entry_.side == 'B';
    btnSend->setText(qm::gui::LangText(buy ? txt::MarketEntryBuy : txt::MarketEntrySell));
    QFont bold = btnSend->font();
    bold.setBold(true);
    btnSend->setFont(bold);
    QPalette palette = btnSend->palette();
    palette.setColor(QPalette::ButtonText, qm::gui::ToQColor(buy ? DesktopColors.bid : DesktopColors.ask));
    btnSend->setPalette(palette);
    const TAccInfo* info = ClientAcc.Info();
    lblAccName->setText(info ? qm::gui::FromUtf8(qm::CodeText(info->Name, sizeof info->Name)) : QString());
}

// Shows the order's own values. With refillQty false, a tolerance already in the field is kept,
// and so is the quantity if the order brought one; this lets the market box be switched without
// losing what was typed.
void TfrmMarketOrderEntry::FillFields(bool refillQty)
{
    txtAcc->setText(qm::gui::FromUtf8(qm::CodeText(ClientAcc.AccNo)));
    txtProdCode->setText(qm::gui::FromUtf8(entry_.code));
    char key[kCodeSize];
    qm::CopyCode(key, entry_.code.c_str());
    const TProduct* product = FindProduct(key);
    if (product == nullptr)
        return;
    if (refillQty || entry_.qty == 0)
        txtQty->setText(entry_.qty != 0
                            ? qm::gui::FromUtf8(ScaledQtyStr(entry_.qty, GetTradeClassMultiplier(*product)))
                            : QString());
    lblProdName->setText(qm::gui::FromUtf8(qm::CodeText(product->ProductName, sizeof product->ProductName)));
    if (marketAllowed_ && (refillQty || txtMktTol->text().isEmpty()))
        txtMktTol->setText(QString::number(tolerance_));
    if (IsTradeClassEnabled(product->InstrumentCode, product->ProductType)) {
        int32_t price = entry_.price;
        // A price of 0 means the caller gave none. The default is then asked for the opposite
        // side, so a buy order uses the price for 'S'. If that fails, the price goes back to 0 and
        // the field stays empty.
        if (price == 0 && GetDefaultOrderPrice(key, OppositeSide(entry_.side), &price, 0) != 0)
            price = 0;
        txtPrice->setText(
            price != 0 ? qm::gui::FromUtf8(FormatPrice(price, product->Decimals, GetProductTick(*product)))
                       : QString());
        UpdateMarketPrice();
    }
}

void TfrmMarketOrderEntry::UpdateControls(bool refill)
{
    const bool product = !entry_.code.empty();
    const bool market = marketAllowed_ && chkMarketOrder->isChecked();
    if (product) {
        // A market order shows wording in place of a number, so FillFields is skipped here as it
        // would overwrite it. The edit is disabled below, and Values reports that through
        // priceEnabled.
        if (market)
            txtPrice->setText(qm::gui::LangText(txt::HitMarket));
        else
            FillFields(refill);
    }
    txtPrice->setEnabled(product && !market);
    txtMktTol->setEnabled(product && market);
    txtQty->setEnabled(product);
    // The quantity of a reversal is fixed by the caller; StepQty checks the same flag, so the
    // arrows and the wheel cannot change it either.
    txtQty->setReadOnly(entry_.mode == kMarketEntryReverse);
    cboValidType->setEnabled(product);
    btnSend->setEnabled(product);
    // No usable stored validity was found, so the mode's default is selected.
    if (cboValidType->currentIndex() < 0)
        cboValidType->setCurrentIndex(MarketEntryDefaultValidity(entry_.mode));
    lblPrice->setEnabled(txtPrice->isEnabled());
    lblQty->setEnabled(txtQty->isEnabled());
    chkMarketOrder->setVisible(marketAllowed_);
    // The tolerance edit is hidden through its parent, so that its arrows disappear with it.
    for (QWidget* control :
         std::initializer_list<QWidget*>{lblMktTol, txtMktTol->parentWidget(), txtMarketPrice})
        control->setVisible(marketAllowed_);
    chkTPlus1->setVisible(HasRight(Right::TPlus1));
}

void TfrmMarketOrderEntry::UpdateMarketPrice()
{
    if (!marketAllowed_)
        return;
    char key[kCodeSize];
    qm::CopyCode(key, entry_.code.c_str());
    const TProduct* product = FindProduct(key);
    if (product == nullptr) {
        txtMarketPrice->clear();
        return;
    }
    // atoi turns an empty or non-numeric tolerance into 0, so the price is then worked out with no
    // tolerance.
    const int32_t price =
        MarketEntryPrice(entry_.code, entry_.side, std::atoi(txtMktTol->text().toStdString().c_str()));
    txtMarketPrice->setText(
        price != 0 ? qm::gui::FromUtf8(FormatPrice(price, product->Decimals, GetProductTick(*product)))
                   : QStringLiteral("0"));
}

TMarketEntryValues TfrmMarketOrderEntry::Values() const
{
    TMarketEntryValues v;
    v.priceEnabled = txtPrice->isEnabled();
    v.price = txtPrice->text().toStdString();
    v.market = marketAllowed_ && chkMarketOrder->isChecked();
    v.tolerance = txtMktTol->text().toStdString();
    v.qty = txtQty->text().toStdString();
    v.validity = cboValidType->currentIndex();
    // isHidden tells whether the box itself was hidden, as UpdateControls does without the T+1
    // right. isVisible would also be false whenever the whole ticket is hidden.
    v.tPlus1 = !chkTPlus1->isHidden() && chkTPlus1->isChecked();
    return v;
}

void TfrmMarketOrderEntry::SendOrder()
{
    // Disabled before sending, so that a second click cannot start another send until this one
    // returns. After a refusal it is enabled again here; after a success that waits for
    // UpdateControls at the next show.
    btnSend->setEnabled(false);
    const TMarketEntryValues values = Values();
    if (SendMarketEntry({Caption().toStdString(), false}, entry_, values) == TSendResult::Refused) {
        btnSend->setEnabled(true);
        return;
    }
    // The market choice and tolerance are remembered only once the order has gone through. The
    // tolerance is taken only from a market order, as the field is disabled otherwise.
    WindowOptions.ClosePMarketPrice = chkMarketOrder->isChecked();
    if (values.market)
        tolerance_ = std::atoi(values.tolerance.c_str());
    Close();
}

// Recalculates only the market price; the price edit is left alone, so a data change does not
// overwrite what the user is typing.
void TfrmMarketOrderEntry::PollDataChg()
{
    if (ProductUpdated(entry_.code))
        UpdateMarketPrice();
}

void TfrmMarketOrderEntry::SaveSettings() const
{
    TRegIniPtr ini = OpenUserIni();
    if (!ini)
        return;
    ini->WriteInteger(kSection, "ValidType", cboValidType->currentIndex());
    ini->WriteBool(kSection, "TPlus1", chkTPlus1->isChecked());
    (void)CloseIni(std::move(ini));
}

void TfrmMarketOrderEntry::LoadSettings()
{
    TRegIniPtr ini = OpenUserIni();
    int32_t validity = -1;
    if (ini) {
        validity = ini->ReadInteger(kSection, "ValidType", -1);
        chkTPlus1->setChecked(ini->ReadBool(kSection, "TPlus1", false));
        (void)CloseIni(std::move(ini));
    }
    // On first use the list is still empty and any stored index would fail the range check below,
    // so ApplyLanguage fills it first.
    if (cboValidType->count() == 0)
        ApplyLanguage();
    // With three entries a stored 2 is selected, while 3 or a missing value gives -1 and later the
    // mode's default.
    cboValidType->setCurrentIndex(validity >= 0 && validity < cboValidType->count() ? validity : -1);
}

void TfrmMarketOrderEntry::StepPrice(int32_t direction)
{
    // A disabled price edit may hold the market wording, which is not a price to step from.
    if (!txtPrice->isEnabled())
        return;
    std::string text = txtPrice->text().toStdString();
    SpinPriceEdit(text, direction, entry_.code.c_str(), 0);
    txtPrice->setText(qm::gui::FromUtf8(text));
}

void TfrmMarketOrderEntry::StepQty(int32_t direction)
{
    if (!txtQty->isEnabled() || txtQty->isReadOnly())
        return;
    std::string text = txtQty->text().toStdString();
    SpinQtyEdit(text, direction, entry_.code.c_str(), false);
    txtQty->setText(qm::gui::FromUtf8(text));
}

void TfrmMarketOrderEntry::StepTolerance(int32_t direction)
{
    if (!txtMktTol->isEnabled())
        return;
    // Text without a leading number counts as 0. Setting the new text fires textChanged, which
    // updates the market price as well.
    txtMktTol->setText(QString::number(std::atoi(txtMktTol->text().toStdString().c_str()) + direction));
}

void TfrmMarketOrderEntry::WheelStep(int32_t direction)
{
    if (focusWidget() == txtPrice)
        StepPrice(direction);
    else if (focusWidget() == txtQty)
        StepQty(direction);
}

void TfrmMarketOrderEntry::SetTopmost(bool on)
{
    // Qt hides a window when its flags change, so one that was on screen has to be shown again.
    const bool shown = isVisible();
    setWindowFlag(Qt::WindowStaysOnTopHint, on);
    if (shown)
        show();
}
