/*
 * Builds and runs the modal dialog that changes one money limit of the account held in the shared
 * ClientAcc. ShowModalFor calls Prepare, which looks up the limit kind, stores it in kind_ and
 * refills the fields, and then runs the modal loop. Change checks the typed text, sends it and
 * ends the loop only when the send is accepted. Handlers that use kind_ test it for null, because
 * the form exists before any kind has been prepared; SetTexts does not, and runs only after
 * Prepare has found a kind.
 */
#include "dealer/ui/Limitchange.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

#include <cstring>

#include "accounts/Cashio.h"
#include "accounts/ui/Cashiobox.h"
#include "core/Langconv.h"
#include "core/Textids.h"
#include "dealer/Limitchange.h"
#include "links/Clientacc.h"
#include "platform/gui/Controls.h"
#include "platform/gui/Dialogs.h"
#include "services/Webopeners.h"

namespace {

// Stops at the first null or at size, whichever comes first, so a field filled to its last byte
// without a terminator is not read past its end.
QString LimitField(const char* field, size_t size)
{
    return QString::fromStdString(std::string(field, strnlen(field, size)));
}

} // namespace

TfrmLimitChange::TfrmLimitChange(QWidget* owner)
    : Form({.style = qm::gui::FormStyle::Dialog, .position = qm::gui::FormPosition::MainFormCenter}, owner)
{
    auto* layout = new QVBoxLayout(this);
    auto* account = new QFormLayout;
    lblAccNo_ = new QLabel(this);
    txtAccNo = new QLineEdit(this);
    txtAccNo->setReadOnly(true);
    txtAccName = new QLabel(this);
    lblBaseCcy_ = new QLabel(this);
    txtBaseCcy = new QLineEdit(this);
    txtBaseCcy->setReadOnly(true);
    account->addRow(lblAccNo_, txtAccNo);
    account->addRow(QString(), txtAccName);
    account->addRow(lblBaseCcy_, txtBaseCcy);
    layout->addLayout(account);

    grpLimit = new QGroupBox(this);
    auto* limit = new QFormLayout(grpLimit);
    lblExisting_ = new QLabel(grpLimit);
    txtExistingLimit = new QLineEdit(grpLimit);
    txtExistingLimit->setReadOnly(true);
    txtExistingLimit->setAlignment(Qt::AlignRight);
    lblNewLimit_ = new QLabel(grpLimit);
    txtNewLimit = new QLineEdit(grpLimit);
    txtNewLimit->setAlignment(Qt::AlignRight);
    chkNoLimit = new QCheckBox(grpLimit);
    limit->addRow(lblExisting_, txtExistingLimit);
    limit->addRow(lblNewLimit_, txtNewLimit);
    limit->addRow(QString(), chkNoLimit);
    layout->addWidget(grpLimit);

    auto* buttons = new QHBoxLayout;
    btnHelp = new QPushButton(QStringLiteral("?"), this);
    btnHelp->setFixedWidth(btnHelp->sizeHint().height());
    btnChange = new QPushButton(this);
    btnCancel = new QPushButton(this);
    buttons->addWidget(btnHelp);
    buttons->addStretch(1);
    buttons->addWidget(btnChange);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);
    // The user may leave without a change, by Cancel or Esc.
    SetButtonResult(btnCancel, qm::gui::mrCancel);
    SetCancelButton(btnCancel);

    TakeAmountKeys(txtNewLimit);
    // textEdited fires only for the user's own edits. The setText calls in NewLimitEdited and
    // NoLimitClicked therefore do not call the handler again, as they would with textChanged.
    connect(txtNewLimit, &QLineEdit::textEdited, this, [this] { NewLimitEdited(); });
    connect(chkNoLimit, &QCheckBox::clicked, this, [this] { NoLimitClicked(); });
    connect(btnChange, &QPushButton::clicked, this, [this] { Change(); });
    // Qt treats the main Return key and the keypad Enter as different keys, so each needs its own
    // shortcut. Both click the button and so take the same path as the mouse.
    auto* send = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Return), this);
    connect(send, &QShortcut::activated, btnChange, &QPushButton::click);
    auto* sendOnPad = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Enter), this);
    connect(sendOnPad, &QShortcut::activated, btnChange, &QPushButton::click);
    connect(btnHelp, &QPushButton::clicked, this, [this] {
        if (kind_ != nullptr)
            OpenWebHelp(kind_->helpId);
    });
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
}

int TfrmLimitChange::ShowModalFor(char kind)
{
    // One change at a time: another limit item chosen meanwhile brings the
    // open change forward, its typed amount kept.
    if (IsModal()) {
        // The first ShowModalFor call is still waiting in its modal loop; this one ignores its
        // kind letter and reports mrCancel, as it changed nothing.
        Frame()->raise();
        Frame()->activateWindow();
        return qm::gui::mrCancel;
    }
    if (!Prepare(kind))
        return qm::gui::mrCancel;
    return ShowModal();
}

bool TfrmLimitChange::Prepare(char kind)
{
    // An unknown letter leaves kind_ null, which also makes Change and the help button do nothing.
    kind_ = LimitKindOf(kind);
    if (kind_ == nullptr)
        return false;
    SetTexts();
    txtAccNo->setText(LimitField(ClientAcc.AccNo, sizeof ClientAcc.AccNo));
    // Without account info the name, currency and existing limit stay blank, but the dialog still
    // opens.
    const TAccInfo* info = ClientAcc.Info();
    // Reads at most 40 bytes of the name, converts them from the server's encoding to UTF-8 and
    // keeps at most 100 characters.
    txtAccName->setText(info != nullptr ? QString::fromStdString(qm::ServerTextToUtf8(std::string_view(
                                                                     info->Name, strnlen(info->Name, 40))))
                                              .left(100)
                                        : QString());
    txtBaseCcy->setText(info != nullptr ? LimitField(info->BaseCcy, sizeof info->BaseCcy) : QString());
    txtNewLimit->clear();
    // Ticking the Unlimited box leaves the field read-only, and the same form can be prepared
    // again, so the lock is lifted along with the old text and tick.
    txtNewLimit->setReadOnly(false);
    chkNoLimit->setChecked(false);
    chkNoLimit->setVisible(kind_->unlimitedBox);
    txtExistingLimit->setText(info != nullptr ? QString::fromStdString(ExistingLimitText(*kind_, *info))
                                              : QString());
    txtNewLimit->setFocus();
    return true;
}

void TfrmLimitChange::SetTexts()
{
    using qm::gui::LangText;
    SetCaption(LangText(kind_->title));
    grpLimit->setTitle(LangText(kind_->title));
    lblAccNo_->setText(LangText(txt::LimitChangeAccount));
    lblBaseCcy_->setText(LangText(txt::LimitChangeCurrency));
    lblExisting_->setText(LangText(txt::LimitChangeExisting));
    lblNewLimit_->setText(LangText(txt::LimitChangeNew));
    chkNoLimit->setText(LangText(txt::Unlimited));
    btnChange->setText(LangText(txt::LimitChangeButton));
    btnCancel->setText(LangText(txt::Cancel));
}

// The typed amount shows again with thousands separators; a lone "-" of a
// credit limit stays as typed.
void TfrmLimitChange::NewLimitEdited()
{
    const std::string typed = txtNewLimit->text().toStdString();
    if (chkNoLimit->isChecked() || typed.empty() ||
        (kind_ != nullptr && kind_->letter == 'C' && typed == "-"))
        return;
    txtNewLimit->setText(QString::fromStdString(CashAmountDisplay(typed)));
    txtNewLimit->end(false);
}

void TfrmLimitChange::NoLimitClicked()
{
    // Ticking puts the word for Unlimited in the locked field; unticking empties it and does not
    // bring back an amount typed before.
    const bool unlimited = chkNoLimit->isChecked();
    txtNewLimit->setText(unlimited ? qm::gui::LangText(txt::Unlimited) : QString());
    txtNewLimit->setReadOnly(unlimited);
}

bool TfrmLimitChange::Change()
{
    if (kind_ == nullptr)
        return false;
    const std::string typed = txtNewLimit->text().toStdString();
    // The tick counts only for kinds that offer the box, so the word in the field is never taken
    // as no limit for another kind.
    const bool unlimited = kind_->unlimitedBox && chkNoLimit->isChecked();
    // Whichever check fails, the user sees the same invalid amount message; the returned text id
    // only tells failure from success.
    if (LimitInputError(*kind_, typed, unlimited) != txt::NoText) {
        qm::gui::MessageBox(qm::gui::LangText(txt::InvalidAmount), Caption());
        return false;
    }
    const std::string caption = Caption().toStdString();
    // mrOk is set only after the send was accepted. On a refusal the dialog stays open with the
    // typed amount, ready for another try.
    if (!SendLimitChange(*kind_, ClientAcc.AccNo, LimitValueOf(*kind_, typed, unlimited), caption.c_str()))
        return false;
    SetModalResult(qm::gui::mrOk);
    return true;
}
