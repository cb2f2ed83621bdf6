/*
 * Runs one reused modal dialog through three entry points, which set alertNo_, rebuild the texts,
 * reset the fields and then block in RunModal until the dialog closes. alertNo_ is -1 for a new
 * alert and the alert's number for a change, and it decides whether ReleaseHeld gives a price
 * subscription back. heldCode_ names the product taken over by ApplyProductCode or FillFromAlert;
 * its subscription stays with the alert once AddClicked succeeds. Add gathers the controls through
 * Entry, checks and submits them, and leaves the dialog open on a refusal. Meanwhile the
 * data-change poll calls RefreshPrices, which redraws the four live figures.
 */
#include "prices/ui/Pricealertsetting.h"

#include "core/Codemask.h"
#include "core/Commondata.h"
#include "core/Langtext.h"
#include "core/Rights.h"
#include "core/Textids.h"
#include "links/Pricedata.h"
#include "links/Pricereq.h"
#include "links/Pricetext.h"
#include "links/Valuetext.h"
#include "platform/gui/Controls.h"
#include "platform/gui/Dialogs.h"
#include "shell/Datachg.h"
#include "shell/ui/Sharedwindows.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QToolButton>
#include <QVBoxLayout>

#include <cstdlib>

namespace {

constexpr double kLivePriceInterval = 0.5;
constexpr char kSettingWindow[] = "PriceAlertSetting";

// The dialog compares, subscribes and submits this result rather than the typed text, so two
// spellings that normalize alike count as the same product.
std::string NormalizedCode(const QLineEdit* edit)
{
    char code[16];
    NormalizeProdCode(code, edit->text().trimmed().toStdString().c_str());
    return qm::CodeText(code);
}

// Order numbers are typed as digits only.
QValidator* DigitsOnly(QObject* parent)
{
    // Nine digits at the most keep the number within int32_t: 999999999 is below 2147483647, so
    // the conversions in GetLinkedOrder cannot overflow on typed input. Empty text is accepted
    // too.
    return new QRegularExpressionValidator(QRegularExpression("[0-9]{0,9}"), parent);
}

// An alert may activate orders for a user with the right who is no administrator.
bool MayActivateOrders()
{
    return HasRight(Right::AlertOrderActivation) && !HasRight(Right::Administrator);
}

} // namespace

// No captions are set here: NewAlert, NewAlertFor and ChangeAlert each call SetTexts before
// showing, so language and user rights are read afresh at each opening.
TfrmPriceAlertSetting::TfrmPriceAlertSetting(QWidget* owner)
    : Form({.style = qm::gui::FormStyle::Dialog,
            .border = qm::gui::BorderStyle::Single,
            .position = qm::gui::FormPosition::MainFormCenter},
           owner)
{
    BuildControls();
    priceTimer_.Init();
    priceTimer_.Start(kLivePriceInterval);
    txtProdCode->clear();
    txtUpLevel->clear();
    txtDownLevel->clear();
    UpdateOrderControls();
}

TfrmPriceAlertSetting::~TfrmPriceAlertSetting()
{
    ReleaseHeld();
}

void TfrmPriceAlertSetting::BuildControls()
{
    auto* root = new QVBoxLayout(this);
    auto* top = new QGridLayout();
    root->addLayout(top);
    lblProdCode = new QLabel(this);
    txtProdCode = new QLineEdit(this);
    top->addWidget(lblProdCode, 0, 0);
    top->addWidget(txtProdCode, 0, 1);
    // Takes the pointers by reference because it fills the member fields themselves; the same code
    // builds the upper and the lower row.
    const auto levelRow = [&](int row, QLabel*& label, QLineEdit*& edit, QToolButton*& up,
                              QToolButton*& down) {
        label = new QLabel(this);
        edit = new QLineEdit(this);
        up = new QToolButton(this);
        up->setArrowType(Qt::UpArrow);
        down = new QToolButton(this);
        down->setArrowType(Qt::DownArrow);
        auto* box = new QHBoxLayout();
        box->addWidget(edit, 1);
        box->addWidget(up);
        box->addWidget(down);
        top->addWidget(label, row, 0);
        top->addLayout(box, row, 1);
        // The click handlers outlive this call, so they capture a copy of the field's pointer.
        QLineEdit* target = edit;
        connect(up, &QToolButton::clicked, this, [this, target] { StepLevel(target, 1); });
        connect(down, &QToolButton::clicked, this, [this, target] { StepLevel(target, -1); });
    };
    levelRow(1, lblUpLevel, txtUpLevel, upnUpLevelUp, upnUpLevelDown);
    levelRow(2, lblDownLevel, txtDownLevel, upnDownLevelUp, upnDownLevelDown);

    rgpSide = new QGroupBox(this);
    auto* sides = new QGridLayout(rgpSide);
    sideButtons = new QButtonGroup(this);
    // The loop index becomes the button's id, and that id is the alert side used by SideClicked,
    // Entry and ShowFigures. Reordering the buttons would change what a stored side means.
    for (int32_t side = 0; side < 4; ++side) {
        rbnSide[size_t(side)] = new QRadioButton(rgpSide);
        lblFigure[size_t(side)] = new QLabel(rgpSide);
        lblFigure[size_t(side)]->setMinimumWidth(80);
        sideButtons->addButton(rbnSide[size_t(side)], side);
        sides->addWidget(rbnSide[size_t(side)], side, 0);
        sides->addWidget(lblFigure[size_t(side)], side, 1);
    }
    connect(sideButtons, &QButtonGroup::idClicked, this, [this](int side) { SideClicked(side); });
    root->addWidget(rgpSide);

    auto* actionRow = new QHBoxLayout();
    lblAction = new QLabel(this);
    cboAction = new QComboBox(this);
    actionRow->addWidget(lblAction);
    actionRow->addWidget(cboAction, 1);
    root->addLayout(actionRow);
    connect(cboAction, &QComboBox::activated, this, [this] { UpdateOrderControls(); });

    gbxOrders = new QGroupBox(this);
    auto* orders = new QGridLayout(gbxOrders);
    // Place 0 is an editable combo box offering inactive orders, the later places are plain
    // fields. txtLinkedOrder[0] therefore stays null, and loops over the fields start at 1.
    for (int32_t place = 0; place < kAlertLinkedOrders; ++place) {
        cbxOrder[size_t(place)] = new QCheckBox(gbxOrders);
        orders->addWidget(cbxOrder[size_t(place)], place, 0);
        connect(cbxOrder[size_t(place)], &QCheckBox::clicked, this, [this] { UpdateOrderControls(); });
        if (place == 0) {
            cbxLinkOrder = new QComboBox(gbxOrders);
            cbxLinkOrder->setEditable(true);
            cbxLinkOrder->lineEdit()->setValidator(DigitsOnly(cbxLinkOrder));
            orders->addWidget(cbxLinkOrder, place, 1);
        } else {
            txtLinkedOrder[size_t(place)] = new QLineEdit(gbxOrders);
            txtLinkedOrder[size_t(place)]->setValidator(DigitsOnly(txtLinkedOrder[size_t(place)]));
            orders->addWidget(txtLinkedOrder[size_t(place)], place, 1);
        }
    }
    root->addWidget(gbxOrders);

    chkStopStatus = new QCheckBox(this);
    root->addWidget(chkStopStatus);
    auto* buttons = new QHBoxLayout();
    btnAdd = new QPushButton(this);
    btnCancel = new QPushButton(this);
    buttons->addStretch(1);
    buttons->addWidget(btnAdd);
    buttons->addWidget(btnCancel);
    root->addLayout(buttons);
    connect(btnAdd, &QPushButton::clicked, this, [this] { AddClicked(); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { CancelClicked(); });
    SetCancelButton(btnCancel);

    // Leaving the code or pressing Enter in it takes the product over.
    connect(txtProdCode, &QLineEdit::editingFinished, this, [this] { ApplyProductCode(); });
    connect(txtProdCode, &QLineEdit::returnPressed, this, [this] { txtUpLevel->setFocus(); });
}

// Runs before ResetFields at each opening, because it rebuilds the action list whose selection
// UpdateOrderControls then reads. It also puts the Add caption back after a change has relabelled
// the button.
void TfrmPriceAlertSetting::SetTexts()
{
    SetCaption(qm::gui::LangText(txt::PriceAlertSettings));
    lblProdCode->setText(qm::gui::LangText(txt::AlertProductId));
    lblUpLevel->setText(qm::gui::LangText(txt::AboveOrEqual));
    lblDownLevel->setText(qm::gui::LangText(txt::BelowOrEqual));
    // Listed in the order of the side ids, since each text goes to the button with the same index.
    const TextId sides[4] = {txt::AlertSettingLast, txt::AlertSettingBid, txt::AlertSettingAsk, txt::LQty};
    for (size_t side = 0; side < 4; ++side)
        rbnSide[side]->setText(qm::gui::LangText(sides[side]));
    lblAction->setText(qm::gui::LangText(txt::AlertSettingAction));
    cboAction->clear();
    cboAction->addItem(qm::gui::LangText(txt::AlertPopupMessage));
    // The list position doubles as the action number: 0 is the message, 1 the activation, 2 both.
    // Without the right the list ends after position 0.
    if (MayActivateOrders()) {
        cboAction->addItem(qm::gui::LangText(txt::AlertActivateOrder));
        cboAction->addItem(qm::gui::LangText(txt::AlertPopupAndActivate));
    }
    // Adding the first item to an empty combo box selects it, so the selection is taken away
    // again; the user has to choose an action.
    cboAction->setCurrentIndex(-1);
    cbxOrder[0]->setText(qm::gui::LangText(txt::BlotterOrderNo));
    for (int32_t place = 1; place < kAlertLinkedOrders; ++place)
        cbxOrder[size_t(place)]->setText(QString::number(place + 1));
    chkStopStatus->setText(qm::gui::LangText(txt::AlertAutoStart));
    btnAdd->setText(qm::gui::LangText(txt::AddAlert));
    btnCancel->setText(qm::gui::LangText(txt::Cancel));
}

// Callers set alertNo_ to -1 first, so that ReleaseHeld treats a code still held as a new alert's.
// It also enables the product field again, which FillFromAlert disables.
void TfrmPriceAlertSetting::ResetFields()
{
    txtProdCode->clear();
    txtProdCode->setEnabled(true);
    ReleaseHeld();
    txtUpLevel->clear();
    txtDownLevel->clear();
    rbnSide[kAlertSideLast]->setChecked(true);
    cbxLinkOrder->clearEditText();
    for (int32_t place = 1; place < kAlertLinkedOrders; ++place)
        txtLinkedOrder[size_t(place)]->setText("0");
    chkStopStatus->setChecked(true);
    UpdateOrderControls();
}

// Expects alertNo_ to hold the alert's number already: the code put into heldCode_ here was not
// subscribed by the dialog, and ReleaseHeld must not release it.
void TfrmPriceAlertSetting::FillFromAlert(const TPriceAlertData& alert)
{
    ReleaseHeld();
    heldCode_ = qm::CodeText(alert.ProdCode);
    txtProdCode->setText(QString::fromStdString(heldCode_));
    // A change never changes the product.
    txtProdCode->setEnabled(false);
    const TProduct* product = FindProduct(heldCode_.c_str());
    if (!product)
        return;
    const int32_t tick = GetProductTick(*product);
    txtUpLevel->setText(QString::fromStdString(FormatPrice(alert.UpLevel, product->Decimals, tick)));
    txtDownLevel->setText(QString::fromStdString(FormatPrice(alert.DownLevel, product->Decimals, tick)));
    // A side outside 0 to 3 would index past the buttons; the choice made by ResetFields then
    // stays.
    if (alert.AlertSide >= 0 && alert.AlertSide < 4)
        rbnSide[size_t(alert.AlertSide)]->setChecked(true);
    // The action may lie beyond the list of a user without the activation right. With one item, an
    // alert with action 2 fails 2 < 1 and shows no selection.
    cboAction->setCurrentIndex(alert.AlertAction < cboAction->count() ? alert.AlertAction : -1);
    // Called before the orders go in, so that the group follows the action, and again afterwards,
    // because each place is enabled by the tick of the place before it.
    UpdateOrderControls();
    for (int32_t place = 0; place < kAlertLinkedOrders; ++place)
        SetLinkedOrder(place, alert.LinkOrder[place]);
    UpdateOrderControls();
    btnAdd->setText(qm::gui::LangText(txt::ChangeAlertButton));
    chkStopStatus->setChecked(true);
}

// A number of 0 or less means no order: the place is unticked and shows 0.
void TfrmPriceAlertSetting::SetLinkedOrder(int32_t place, int32_t orderNo)
{
    cbxOrder[size_t(place)]->setChecked(orderNo > 0);
    const QString text = QString::number(orderNo > 0 ? orderNo : 0);
    if (place == 0)
        cbxLinkOrder->setEditText(text);
    else
        txtLinkedOrder[size_t(place)]->setText(text);
}

// Returns -1 for an unticked place, and for a first place whose text is no integer. A ticked later
// place left empty gives 0, since toInt yields 0 for empty text, so the two cases stay distinct.
int32_t TfrmPriceAlertSetting::GetLinkedOrder(int32_t place) const
{
    if (!cbxOrder[size_t(place)]->isChecked())
        return -1;
    if (place == 0) {
        const std::string text = cbxLinkOrder->currentText().trimmed().toStdString();
        return IsIntegerText(text) ? std::atoi(text.c_str()) : -1;
    }
    return txtLinkedOrder[size_t(place)]->text().toInt();
}

// Derives ticks and enabled states from the chosen action, then from place to place. setChecked
// does not emit clicked, so the changes made here do not call this method again.
void TfrmPriceAlertSetting::UpdateOrderControls()
{
    const int action = cboAction->currentIndex();
    const bool activates = action == kAlertActionActivate || action == kAlertActionPopupAndActivate;
    gbxOrders->setEnabled(activates);
    // The first place follows the action alone: a user who unticks it while the action activates
    // orders finds it ticked again.
    cbxOrder[0]->setChecked(activates);
    cbxOrder[0]->setEnabled(activates);
    cbxLinkOrder->setEnabled(cbxOrder[0]->isChecked());
    if (cbxOrder[0]->isChecked())
        FillInactiveOrders();
    // The ticked places always run unbroken from the first.
    for (int32_t place = 1; place < kAlertLinkedOrders; ++place) {
        // Going upwards lets one change run through the rest. If places 0 to 3 are ticked and 1 is
        // unticked, place 2 is disabled and unticked, and then place 3 because of 2.
        QCheckBox* box = cbxOrder[size_t(place)];
        box->setEnabled(cbxOrder[size_t(place - 1)]->isChecked());
        if (!box->isEnabled())
            box->setChecked(false);
        txtLinkedOrder[size_t(place)]->setEnabled(box->isChecked());
    }
}

void TfrmPriceAlertSetting::FillInactiveOrders()
{
    // Clearing the combo box wipes the typed number and adding items selects the first, so the
    // text is kept and put back once the list is rebuilt.
    const QString text = cbxLinkOrder->currentText();
    cbxLinkOrder->clear();
    for (const int32_t orderNo : InactiveOrdersOf(heldCode_))
        cbxLinkOrder->addItem(QString::number(orderNo));
    cbxLinkOrder->setEditText(text);
}

// May run several times for one entry, from leaving the field, Enter and Add. A repeat ends at the
// comparison with heldCode_, so it neither subscribes twice nor wipes levels already typed.
void TfrmPriceAlertSetting::ApplyProductCode()
{
    if (!txtProdCode->isEnabled())
        return;
    const std::string code = NormalizedCode(txtProdCode);
    txtProdCode->setText(QString::fromStdString(code));
    if (code == heldCode_)
        return;
    // The old product must go while heldCode_ still names it. The levels are cleared below because
    // they belonged to that product's prices.
    ReleaseHeld();
    heldCode_ = code;
    txtUpLevel->clear();
    txtDownLevel->clear();
    if (!heldCode_.empty())
        SubscribePrice(heldCode_.c_str(), kPriceKindFull);
    ShowFigures();
    UpdateOrderControls();
}

// Gives the subscription back for a new alert alone; for a change it just forgets the code.
// Clearing heldCode_ makes a second call harmless.
void TfrmPriceAlertSetting::ReleaseHeld()
{
    if (!heldCode_.empty() && alertNo_ == -1)
        ReleasePrice(heldCode_.c_str(), kPriceKindFull);
    heldCode_.clear();
}

// Wired to idClicked, which reports user clicks and not setChecked, so restoring an alert's side
// in FillFromAlert leaves its levels alone.
void TfrmPriceAlertSetting::SideClicked(int32_t side)
{
    // A new alert starts from the live value of the chosen figure.
    if (!txtProdCode->isEnabled() || side < 0 || side >= 4)
        return;
    txtUpLevel->setText(lblFigure[size_t(side)]->text());
    txtDownLevel->setText(lblFigure[size_t(side)]->text());
}

// The last quantity steps as a quantity, the other sides as prices of the typed product, so the
// flag is read from the checked side at each step.
void TfrmPriceAlertSetting::StepLevel(QLineEdit* edit, int32_t direction)
{
    const bool quantity = sideButtons->checkedId() == kAlertSideLastQty;
    edit->setText(QString::fromStdString(StepAlertLevel(edit->text().trimmed().toStdString(), direction,
                                                        NormalizedCode(txtProdCode), quantity)));
}

// Choices not made stay visible as -1: checkedId gives it without a checked side and currentIndex
// without a chosen action. The levels stay as text for CheckAlertEntry to judge.
TAlertEntry TfrmPriceAlertSetting::Entry() const
{
    TAlertEntry entry;
    entry.code = NormalizedCode(txtProdCode);
    entry.side = sideButtons->checkedId();
    entry.upText = txtUpLevel->text().trimmed().toStdString();
    entry.downText = txtDownLevel->text().trimmed().toStdString();
    entry.action = cboAction->currentIndex();
    for (int32_t place = 0; place < kAlertLinkedOrders; ++place)
        entry.linkOrders[place] = GetLinkedOrder(place);
    return entry;
}

void TfrmPriceAlertSetting::AddClicked()
{
    // Takes over a code that has not been applied yet. If it differs from the held one, the levels
    // are cleared, and the check below sees them empty.
    ApplyProductCode();
    const TAlertEntry entry = Entry();
    std::string refusal = CheckAlertEntry(entry);
    // Submitting is tried after the checks pass. A non-zero result is reported as a full list, and
    // the product stays held for another try.
    if (refusal.empty() && SubmitAlertEntry(alertNo_, entry, chkStopStatus->isChecked() ? 1 : 0) != 0)
        refusal = GetLangText(txt::PriceAlertListFull);
    if (!refusal.empty()) {
        qm::gui::MessageBox(QString::fromUtf8(refusal.c_str()), Caption(), qm::gui::MB_OK);
        return;
    }
    // The subscription taken for a new alert's product is the alert's now.
    heldCode_.clear();
    added_ = true;
    SetModalResult(qm::gui::mrOk);
}

void TfrmPriceAlertSetting::CancelClicked()
{
    SetModalResult(qm::gui::mrCancel);
}

void TfrmPriceAlertSetting::FormShow()
{
    shown_ = true;
}

// Hides instead of freeing, because PriceAlertSettingDialog hands the same instance out again.
void TfrmPriceAlertSetting::FormClose(qm::gui::CloseAction& action)
{
    shown_ = false;
    // However the dialog closes without an alert, a new one's product goes.
    if (!added_)
        ReleaseHeld();
    action = qm::gui::CloseAction::Hide;
}

// added_ is reset first, as it still carries the result of the previous use; AddClicked sets it
// again on success.
bool TfrmPriceAlertSetting::RunModal()
{
    added_ = false;
    ShowFigures();
    // The dialog is reused: the typing starts at the first entry, not at the
    // button that closed it last time.
    (txtProdCode->isEnabled() ? txtProdCode : txtUpLevel)->setFocus();
    (void)ShowModal();
    // Does nothing when FormClose has already released the product, because heldCode_ is then
    // empty.
    if (!added_)
        ReleaseHeld();
    return added_;
}

bool TfrmPriceAlertSetting::NewAlert()
{
    alertNo_ = -1;
    SetTexts();
    ResetFields();
    return RunModal();
}

bool TfrmPriceAlertSetting::NewAlertFor(const std::string& code)
{
    alertNo_ = -1;
    SetTexts();
    ResetFields();
    txtProdCode->setText(QString::fromStdString(code));
    // setText does not emit editingFinished, so the product is taken over by a direct call.
    ApplyProductCode();
    return RunModal();
}

// alertNo_ is -1 during the reset and takes the alert's number before FillFromAlert. Setting it
// later would let ReleaseHeld release a subscription that belongs to the alert.
bool TfrmPriceAlertSetting::ChangeAlert(const TPriceAlertData& alert)
{
    alertNo_ = -1;
    SetTexts();
    ResetFields();
    alertNo_ = alert.No;
    FillFromAlert(alert);
    return RunModal();
}

void TfrmPriceAlertSetting::RefreshPrices()
{
    // The order of the test matters: the timer is not asked while the dialog is hidden.
    if (shown_ && priceTimer_.CheckDue())
        ShowFigures();
}

// Reads the code from the field and not heldCode_, so the figures follow the text as it stands.
void TfrmPriceAlertSetting::ShowFigures()
{
    const std::string code = NormalizedCode(txtProdCode);
    for (int32_t side = 0; side < 4; ++side)
        lblFigure[size_t(side)]->setText(QString::fromStdString(AlertFigureText(code, side)));
}

TfrmPriceAlertSetting& PriceAlertSettingDialog()
{
    auto* dialog = static_cast<TfrmPriceAlertSetting*>(qm::wm::SharedWindow(kSettingWindow));
    if (!dialog) {
        dialog = new TfrmPriceAlertSetting();
        qm::wm::SetSharedWindow(kSettingWindow, dialog);
        // Empties the shared slot when the dialog is destroyed, so that the next call makes a new
        // one instead of returning a dangling pointer.
        QObject::connect(dialog, &QObject::destroyed,
                         [] { qm::wm::SetSharedWindow(kSettingWindow, nullptr); });
    }
    return *dialog;
}

void InstallPriceAlertSetting(qm::Installation& program)
{
    qm::wm::AddSharedWindow(program, kSettingWindow, {.place = {.follows = {"PriceTree"}}});
    AddDataChgSharedStep(
        program, kSettingWindow, {.follows = {"TargetPositionEntry"}, .precedes = {"FXFutHint"}}, [] {
            // Looks the dialog up without creating it: polls before the first use find nothing and
            // do nothing.
            if (auto* dialog = static_cast<TfrmPriceAlertSetting*>(qm::wm::SharedWindow(kSettingWindow)))
                dialog->RefreshPrices();
        });
}
