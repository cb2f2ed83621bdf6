/*
 * Runs one dialog in three modes: cash in or out, unpresented cash and client withdrawal.
 * Prepare() stores the mode and starting currency, then sets the captions, fields and enabled
 * states that depend on them, so it must run before the dialog is shown. While the user types,
 * amounts are reformatted and the existing balance follows the currency. Change() checks the
 * input, turns it into a request and passes it to TccLink for the account in ClientAcc.
 */
#include "accounts/ui/Cashiobox.h"

#include "accounts/Fixstr.h"
#include "core/Commonio.h"
#include "core/Langconv.h"
#include "core/Langtext.h"
#include "core/Textids.h"
#include "links/Clicall.h"
#include "links/Clientacc.h"
#include "links/Tcclink.h"
#include "platform/gui/Controls.h"
#include "platform/gui/Dialogs.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

#include <algorithm>
#include <cstring>

namespace {

// Refuses every key but Backspace once an amount holds two decimals.
class AmountKeyFilter : public QObject {
  public:
    using QObject::QObject;
    // Returning true swallows the key before the edit sees it. Keys without text, such as the
    // arrows, pass through, so moving the cursor still works in a full amount.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->text().isEmpty())
            return false;
        // The cast needs every watched object to be a QLineEdit, which TakeAmountKeys() ensures by
        // its parameter type.
        const auto* edit = static_cast<QLineEdit*>(watched);
        return !CashKeyAccepted(edit->text().toStdString(), key->key() == Qt::Key_Backspace);
    }
};

} // namespace

void TakeAmountKeys(QLineEdit* edit)
{
    // The edit is the filter's parent, so the filter is deleted along with it.
    edit->installEventFilter(new AmountKeyFilter(edit));
}

TfrmCashBox::TfrmCashBox(QWidget* owner)
    : Form({.style = qm::gui::FormStyle::Dialog, .position = qm::gui::FormPosition::MainFormCenter}, owner)
{
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    txtAccNo = new QLineEdit(this);
    txtAccNo->setReadOnly(true);
    txtAccName = new QLineEdit(this);
    txtAccName->setReadOnly(true);
    cboCcy = new QComboBox(this);
    cboCcy->setEditable(true);
    // A currency typed by hand is not added to the list when Enter is pressed.
    cboCcy->setInsertPolicy(QComboBox::NoInsert);
    lblAccNo_ = new QLabel(this);
    lblCcy_ = new QLabel(this);
    form->addRow(lblAccNo_, txtAccNo);
    form->addRow(QString(), txtAccName);
    form->addRow(lblCcy_, cboCcy);
    layout->addLayout(form);

    grpCash = new QGroupBox(this);
    auto* cash = new QFormLayout(grpCash);
    lblExisting_ = new QLabel(grpCash);
    txtExisting = new QLineEdit(grpCash);
    txtExisting->setReadOnly(true);
    lblCashIn = new QLabel(grpCash);
    txtCashIn = new QLineEdit(grpCash);
    lblCashOut = new QLabel(grpCash);
    txtCashOut = new QLineEdit(grpCash);
    cash->addRow(lblExisting_, txtExisting);
    cash->addRow(lblCashIn, txtCashIn);
    cash->addRow(lblCashOut, txtCashOut);
    layout->addWidget(grpCash);

    auto* bottom = new QFormLayout;
    lblDesc_ = new QLabel(this);
    txtDesc = new QLineEdit(this);
    // This limit counts characters; Change() cuts the text again by bytes before converting it for
    // the server.
    txtDesc->setMaxLength(16);
    bottom->addRow(lblDesc_, txtDesc);
    layout->addLayout(bottom);
    btnChange = new QPushButton(this);
    layout->addWidget(btnChange);

    for (QLineEdit* edit : {txtCashIn, txtCashOut}) {
        TakeAmountKeys(edit);
        // textEdited follows the user's typing but not setText(), so the rewriting in
        // AmountEdited() does not call itself again.
        connect(edit, &QLineEdit::textEdited, this, [this, edit] { AmountEdited(edit); });
    }
    connect(cboCcy, &QComboBox::currentTextChanged, this, [this] { ShowExisting(); });
    // Typed currencies are put in capitals. Setting the text again changes the box's current text,
    // so ShowExisting() also sees the capital form.
    connect(cboCcy->lineEdit(), &QLineEdit::textEdited, this,
            [this](const QString& text) { cboCcy->lineEdit()->setText(text.toUpper()); });
    connect(btnChange, &QPushButton::clicked, this, [this] { Change(); });
    auto* send = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Return), this);
    // Ctrl+Enter goes through the button's click, so both ways run the same Change().
    connect(send, &QShortcut::activated, btnChange, &QPushButton::click);
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
}

int TfrmCashBox::ShowCashIn(const char* currency)
{
    return ShowMode(cmCash, currency);
}
int TfrmCashBox::ShowUnpresented(const char* currency)
{
    return ShowMode(cmUnpresented, currency);
}
int TfrmCashBox::ShowWithdrawal(const char* currency)
{
    return ShowMode(cmWithdrawal, currency);
}

int TfrmCashBox::ShowMode(int8_t mode, const char* currency)
{
    Prepare(mode, currency);
    return ShowModal();
}

void TfrmCashBox::Prepare(int8_t mode, const char* currency)
{
    // The mode comes first because the captions, the existing balance and the visible controls all
    // depend on it.
    mode_ = mode;
    // Reads at most four characters, so the code passed in need not be terminated after the
    // fourth. A null or empty code falls back to the account's base currency, and stays empty when
    // there is no account information.
    initialCcy_ = currency != nullptr ? std::string(currency, strnlen(currency, 4)) : "";
    if (initialCcy_.empty())
        if (const TAccInfo* info = ClientAcc.Info())
            initialCcy_.assign(info->BaseCcy, strnlen(info->BaseCcy, sizeof info->BaseCcy));
    LoadCaptions();
    InitFields();
    // Clearing the amounts does not raise textEdited, so their enabled states have to be brought
    // up to date here.
    UpdateControls();
}

void TfrmCashBox::LoadCaptions()
{
    // Any mode other than cash and unpresented takes the withdrawal texts.
    const TextId caption = mode_ == cmCash          ? txt::CashInOutTitle
                           : mode_ == cmUnpresented ? txt::UnpresentedChangeTitle
                                                    : txt::ClientWithdrawalTitle;
    const TextId group = mode_ == cmCash          ? txt::CashGroup
                         : mode_ == cmUnpresented ? txt::UnpresentedGroup
                                                  : txt::ClientWithdrawalGroup;
    SetCaption(qm::gui::LangText(caption));
    grpCash->setTitle(qm::gui::LangText(group));
    lblAccNo_->setText(qm::gui::LangText(txt::CashInOutAccount));
    lblCcy_->setText(qm::gui::LangText(txt::CashInOutCurrency));
    lblExisting_->setText(qm::gui::LangText(txt::Existing));
    lblCashIn->setText(qm::gui::LangText(txt::CashInOutIn));
    lblCashOut->setText(qm::gui::LangText(mode_ == cmWithdrawal ? txt::ClientOut : txt::CashInOutOut));
    lblDesc_->setText(qm::gui::LangText(txt::Description));
    btnChange->setText(qm::gui::LangText(txt::CashInOutChange));
}

void TfrmCashBox::InitFields()
{
    txtAccNo->setText(QString::fromUtf8(FixStr16(ClientAcc.AccNo)));
    const TAccInfo* info = ClientAcc.Info();
    txtAccName->setText(info != nullptr ? QString::fromStdString(ConvertServerText(FixStr40(info->Name)))
                                        : QString());
    // Without the blocker, clearing and filling the list would look up the existing balance at
    // each change of text. ShowExisting() is called once below, when the currency is final.
    const QSignalBlocker block(cboCcy);
    cboCcy->clear();
    for (const std::string& currency : CashCurrencies())
        cboCcy->addItem(QString::fromStdString(currency));
    cboCcy->setEditText(QString::fromStdString(initialCcy_));
    txtCashIn->clear();
    txtCashOut->clear();
    txtDesc->clear();
    ShowExisting();
    cboCcy->setFocus();
}

// The amount shown depends on the mode as well as on the currency in the box.
void TfrmCashBox::ShowExisting()
{
    txtExisting->setText(
        QString::fromStdString(CashExistingText(mode_, cboCcy->currentText().toStdString())));
}

void TfrmCashBox::AmountEdited(QLineEdit* edit)
{
    // An emptied field is left empty instead of being formatted, because UpdateControls() takes
    // empty to mean not entered.
    if (!edit->text().isEmpty()) {
        edit->setText(QString::fromStdString(CashAmountDisplay(edit->text().toStdString())));
        edit->end(false);
    }
    UpdateControls();
}

// Allows an amount on one side only. With both fields empty both are enabled; typing 100 as cash
// in disables cash out until the 100 is erased. A withdrawal shows the out side alone.
void TfrmCashBox::UpdateControls()
{
    const bool withdrawal = mode_ == cmWithdrawal;
    txtCashIn->setVisible(!withdrawal);
    lblCashIn->setVisible(!withdrawal);
    const bool in = !txtCashIn->text().isEmpty(), out = !txtCashOut->text().isEmpty();
    txtCashIn->setEnabled(in || !out);
    txtCashOut->setEnabled(out || !in);
    lblCashIn->setEnabled(txtCashIn->isEnabled());
    lblCashOut->setEnabled(txtCashOut->isEnabled());
}

// Input that fails the check shows its message and keeps the dialog open. Input that passes closes
// it whether or not the request was sent, so the return value is what tells the two apart.
bool TfrmCashBox::Change()
{
    TCashInput input;
    input.mode = mode_;
    input.currency = cboCcy->currentText().toStdString();
    input.inText = txtCashIn->text().toStdString();
    input.outText = txtCashOut->text().toStdString();
    if (const TextId error = CashInputError(input, CashCurrencies()); error != txt::NoText) {
        qm::gui::MessageBox(qm::gui::LangText(error), Caption());
        return false;
    }
    const TCashRequest request = CashRequestOf(input);
    bool sent = false;
    if (TccLink != nullptr) {
        // Zeroed, with room for a terminator after a 16-character account number.
        char account[17] = {};
        std::memcpy(account, ClientAcc.AccNo, sizeof ClientAcc.AccNo);
        // Holds up to four characters of the currency and a terminating zero; a longer text is
        // cut.
        char currency[5] = {};
        std::memcpy(currency, input.currency.data(), std::min<size_t>(input.currency.size(), 4));
        // The server takes the description in its own code page.
        const std::string desc =
            qm::Utf8ToServerText(qm::CutToDbcsBytes(txtDesc->text().toStdString(), 40), ServerLanguage());
        // The link returns 0 when it has taken the request. With no link the flag stays false.
        sent =
            TccLink->SendCashChange(account, static_cast<int8_t>(request.side), currency, request.cash,
                                    request.unpresented, request.withdrawal, request.kind, desc.c_str()) == 0;
    }
    SetModalResult(qm::gui::mrOk); // the link reports its own errors
    return sent;
}
