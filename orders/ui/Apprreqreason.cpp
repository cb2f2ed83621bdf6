/*
 * Runs a modal dialog that collects a reason text and keeps a reusable list of reasons in a file.
 * AskReason reloads the list before showing the form, and the button handlers either set the modal
 * result or change the list and rewrite the file. The field picked_ links these steps: it tells
 * whether the text in the box came from a list item or was typed, which decides whether saving or
 * removing has any effect. Saving and removing take effect at once, whether or not the request is
 * then sent.
 */
#include "orders/ui/Apprreqreason.h"

#include "orders/Datafiles.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <cstdio>

#include "core/Commonio.h"
#include "platform/gui/Controls.h"
#include "platform/gui/Guard.h"
#include "platform/gui/Vcltypes.h"

using namespace qm::gui;

namespace {

QPushButton* Button(const QString& text, QWidget* parent, int left, int top)
{
    auto* button = new QPushButton(text, parent);
    button->setGeometry(left, top, 110, 25);
    return button;
}

} // namespace

TfrmApprReqReason::TfrmApprReqReason(QWidget* owner)
    : Form({.style = FormStyle::Dialog,
            .border = BorderStyle::Single,
            .position = FormPosition::MainFormCenter,
            .systemMenuOnly = true},
           owner)
{
    SetCaption(QStringLiteral("Approval Request Reason"));
    SetClientSize(480, 110);
    Label1 = NewPlainLabel(QStringLiteral("Reason"), this, 8, 14);
    cboReason = new QComboBox(this);
    cboReason->setEditable(true);
    cboReason->setInsertPolicy(QComboBox::NoInsert);
    cboReason->setGeometry(60, 10, 410, 24);
    btnOK = Button(QStringLiteral("Send Request"), this, 8, 72);
    btnAbort = Button(QStringLiteral("Cancel Request"), this, 124, 72);
    btnSaveReason = Button(QStringLiteral("Save Reason"), this, 244, 72);
    btnRemoveReason = Button(QStringLiteral("Remove Reason"), this, 360, 72);
    btnOK->setDefault(true);
    // Qt emits activated and textEdited for user actions, not for changes made by code. Code that
    // clears the box or changes the list therefore has to reset picked_ itself, as LoadReasons and
    // btnRemoveReasonClick do.
    connect(cboReason, &QComboBox::activated, this, [this](int index) { picked_ = index; });
    connect(cboReason->lineEdit(), &QLineEdit::textEdited, this, [this] { picked_ = -1; });
    connect(btnOK, &QPushButton::clicked, this, [this] { RunGuarded([this] { btnOKClick(); }); });
    connect(btnAbort, &QPushButton::clicked, this, [this] { RunGuarded([this] { btnAbortClick(); }); });
    connect(btnSaveReason, &QPushButton::clicked, this,
            [this] { RunGuarded([this] { btnSaveReasonClick(); }); });
    connect(btnRemoveReason, &QPushButton::clicked, this,
            [this] { RunGuarded([this] { btnRemoveReasonClick(); }); });
}

QString TfrmApprReqReason::ReasonFilePath()
{
    return QString::fromStdString(UserDataFile(kReasonFile));
}

// The buffer is written when the dialog ends with mrOk; on any other result the caller's content
// stays as it was.
bool TfrmApprReqReason::AskReason(char (&reason)[1000])
{
    cboReason->clearEditText();
    LoadReasons();
    if (ShowModal() != mrOk)
        return false;
    // The precision counts UTF-8 bytes: 999 of them and the terminator fill the 1000-byte buffer,
    // so a reason of 1200 plain letters arrives as its first 999.
    std::snprintf(reason, sizeof(reason), "%.999s", cboReason->currentText().toUtf8().constData());
    return true;
}

// Rebuilds the list from the file, so items from an earlier showing do not pile up. If the file
// cannot be read, the list is empty.
void TfrmApprReqReason::LoadReasons()
{
    QFile file(ReasonFilePath());
    // A missing file is created empty, so the list starts from it next time.
    if (!file.exists() && file.open(QIODevice::Append | QIODevice::Text)) {
        file.close();
        // Permissions are set as soon as the file is created, as it would otherwise keep the
        // system's defaults until the first save.
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    QStringList reasons;
    if (file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        while (!file.atEnd()) {
            QString line = QString::fromUtf8(file.readLine());
            // SaveReasons ends lines with "\r\n", while text mode or another editor may leave a
            // plain "\n". Stripping either character in a loop handles both, and also a last line
            // with no ending.
            while (line.endsWith(QLatin1Char('\n')) || line.endsWith(QLatin1Char('\r')))
                line.chop(1);
            reasons.push_back(line);
        }
    }
    cboReason->clear();
    cboReason->addItems(reasons);
    // Adding items to an empty combo box can select the first one. Index -1 and the cleared text
    // make the dialog open blank, with no item counted as picked.
    cboReason->setCurrentIndex(-1);
    cboReason->clearEditText();
    picked_ = -1;
}

// Truncates the file and writes the complete list again, so removals need no separate handling.
// The file is opened without text mode, which keeps the written "\r\n" from being translated on
// any platform.
void TfrmApprReqReason::SaveReasons()
{
    QFile file(ReasonFilePath());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return;
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    for (int i = 0; i < cboReason->count(); ++i)
        file.write(cboReason->itemText(i).toUtf8() + "\r\n");
}

// An empty reason queues a message and leaves the modal result unset, so the dialog stays open for
// another try. Blanks count as text here.
void TfrmApprReqReason::btnOKClick()
{
    if (cboReason->currentText().isEmpty()) {
        QueuePopupMsg("Reason must be provided!", Caption().toUtf8().constData());
        return;
    }
    SetModalResult(mrOk);
}

// Any answer but yes keeps the dialog open with the typed text intact. On yes, mrCancel makes
// AskReason return false.
void TfrmApprReqReason::btnAbortClick()
{
    if (AskYesNoPopup("Are you sure want to cancel the approval request?", Caption().toUtf8().constData()))
        SetModalResult(mrCancel);
}

// A text picked from the list is already saved, so it is not added again. Editing it sets picked_
// to -1, and the changed text can then be saved as a new reason.
void TfrmApprReqReason::btnSaveReasonClick()
{
    const QString text = cboReason->currentText();
    if (text.isEmpty() || picked_ >= 0)
        return;
    cboReason->addItem(text);
    SaveReasons();
}

void TfrmApprReqReason::btnRemoveReasonClick()
{
    // Typed text has no item to remove, even when it equals one in the list; the item has to be
    // picked first.
    if (picked_ < 0 || picked_ >= cboReason->count())
        return;
    cboReason->removeItem(picked_);
    // After a removal the old index would point at the following item, so a second click would
    // delete a reason the user never picked.
    picked_ = -1;
    cboReason->setCurrentIndex(-1);
    cboReason->clearEditText();
    SaveReasons();
}
