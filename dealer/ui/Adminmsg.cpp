/*
 * Lets a user write, load, save and send a message to one user ID or to all users. Edits in the
 * text box pass through LimitTyping, which keeps the last accepted text in typed_ and puts it back
 * when an edit goes over the limit. Load sets loading_ to get a longer text past that check, so
 * the length is tested again by AdminMsgError when Send runs. The outcome of a send comes in
 * separately through ShowResult, which writes it to the status bar. Closing only hides the window,
 * so FormShow has to reset the state left from the previous use.
 */
#include "dealer/ui/Adminmsg.h"

#include <QCheckBox>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QStringDecoder>
#include <QTextCursor>
#include <QVBoxLayout>

#include "core/Langconv.h"
#include "core/Langtext.h"
#include "core/Textids.h"
#include "dealer/Adminmsg.h"
#include "platform/gui/Controls.h"
#include "platform/gui/Dialogs.h"

namespace {

// The longest message typed; a loaded text may be longer (Send refuses it).
constexpr qsizetype kAdminMsgTyped = 999;
constexpr char kAdminMsgFilter[] = "Text (*.txt)|*.txt";

// Characters as the server counts them: a line break is CR LF.
qsizetype AdminMsgLength(const QString& text)
{
    // Qt holds a break as one character, so each break adds one more: "ab\ncd" has size 5 and
    // counts as 6.
    return text.size() + text.count(QLatin1Char('\n'));
}

// A file's text: UTF-8, or else the current language's code page (the
// files of a Chinese desktop).
QString AdminMsgFileText(const QByteArray& bytes)
{
    // Stateless makes a sequence cut off at the end of the file count as an error instead of being
    // held back for more input.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // Decoding takes place on conversion to QString, so hasError has an answer only after this
    // assignment.
    QString text = utf8.decode(bytes);
    if (utf8.hasError())
        text = QString::fromStdString(
            qm::ServerTextToUtf8(std::string_view(bytes.constData(), bytes.size()), CurrentLanguage()));
    return text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
}

} // namespace

TfrmAdminMsg::TfrmAdminMsg(QWidget* owner)
    : Form({.style = qm::gui::FormStyle::TopLevel, .position = qm::gui::FormPosition::MainFormCenter}, owner)
{
    auto* layout = new QVBoxLayout(this);
    mmoMsg = new QPlainTextEdit(this);
    mmoMsg->setLineWrapMode(QPlainTextEdit::NoWrap);
    layout->addWidget(mmoMsg, 1);

    auto* bottom = new QHBoxLayout;
    lblUserId = new QLabel(this);
    txtUserId = new QLineEdit(this);
    txtUserId->setMaxLength(16);
    chkAllUser = new QCheckBox(this);
    btnClear = new QPushButton(this);
    btnSend = new QPushButton(this);
    btnLoad = new QPushButton(this);
    btnSave = new QPushButton(this);
    bottom->addWidget(lblUserId);
    bottom->addWidget(txtUserId);
    bottom->addWidget(chkAllUser);
    bottom->addStretch(1);
    for (QPushButton* button : {btnClear, btnSend, btnLoad, btnSave})
        bottom->addWidget(button);
    layout->addLayout(bottom);
    sbStatus = new QStatusBar(this);
    sbStatus->setSizeGripEnabled(false);
    layout->addWidget(sbStatus);
    SetDefaultButton(btnSend);
    resize(560, 360);

    // textEdited fires for user edits only, so the setText here does not call the handler again.
    // setText moves the cursor to the end, hence the restore.
    connect(txtUserId, &QLineEdit::textEdited, this, [this](const QString& text) {
        const int cursor = txtUserId->cursorPosition();
        txtUserId->setText(text.toUpper());
        txtUserId->setCursorPosition(cursor);
    });
    connect(mmoMsg, &QPlainTextEdit::textChanged, this, [this] {
        LimitTyping();
        UpdateControls();
    });
    // Keeps the cursor position for LimitTyping, which needs it when it restores the earlier text.
    connect(mmoMsg, &QPlainTextEdit::cursorPositionChanged, this,
            [this] { typedCursor_ = mmoMsg->textCursor().position(); });
    connect(chkAllUser, &QCheckBox::toggled, this, [this] { UpdateControls(); });
    connect(btnSend, &QPushButton::clicked, this, [this] { Send(); });
    connect(btnLoad, &QPushButton::clicked, this, [this] { Load(); });
    connect(btnSave, &QPushButton::clicked, this, [this] { Save(); });
    connect(btnClear, &QPushButton::clicked, this, [this] { Clear(); });
}

void TfrmAdminMsg::FormShow()
{
    chkAllUser->setChecked(false);
    txtUserId->clear();
    // The flag makes LimitTyping accept the change whatever its length.
    loading_ = true;
    mmoMsg->clear();
    loading_ = false;
    typed_.clear();
    sbStatus->clearMessage();
    UpdateControls();
    SetTexts();
    mmoMsg->setFocus();
}

void TfrmAdminMsg::FormClose(qm::gui::CloseAction& action)
{
    action = qm::gui::CloseAction::Hide;
}

void TfrmAdminMsg::SetTexts()
{
    using qm::gui::LangText;
    SetCaption(LangText(txt::AdminMessageTitle));
    lblUserId->setText(LangText(txt::AdminMsgUser));
    chkAllUser->setText(LangText(txt::AdminMsgAllUsers));
    btnClear->setText(LangText(txt::AdminMsgClear));
    btnSend->setText(LangText(txt::AdminMsgSend));
    btnLoad->setText(LangText(txt::AdminMsgLoad));
    btnSave->setText(LangText(txt::AdminMsgSave));
}

void TfrmAdminMsg::UpdateControls()
{
    // The ID box is only disabled for all users; its text stays and is there again when the box is
    // unticked.
    const bool oneUser = !chkAllUser->isChecked();
    txtUserId->setEnabled(oneUser);
    lblUserId->setEnabled(oneUser);
    const bool message = !mmoMsg->toPlainText().isEmpty();
    btnSave->setEnabled(message);
    btnSend->setEnabled(message);
    btnClear->setEnabled(message);
}

// Typing stops at 999 characters: an edit that would pass them is undone.
void TfrmAdminMsg::LimitTyping()
{
    const QString text = mmoMsg->toPlainText();
    // A text over the limit is still accepted if it is no longer than the last one, so a loaded
    // text of 1,500 can be cut to 1,499, but not grown back to 1,500. At 998, a letter fits (999)
    // while a line break is undone (1,000).
    if (loading_ || AdminMsgLength(text) <= kAdminMsgTyped ||
        AdminMsgLength(text) <= AdminMsgLength(typed_)) {
        typed_ = text;
        return;
    }
    const int cursor = typedCursor_;
    // Without the blocker, setPlainText would re-enter this method through textChanged and
    // overwrite typedCursor_.
    const QSignalBlocker quiet(mmoMsg);
    mmoMsg->setPlainText(typed_);
    QTextCursor at = mmoMsg->textCursor();
    // The position must lie within the restored text, or setPosition would not move the cursor.
    at.setPosition(std::min<int>(cursor, static_cast<int>(typed_.size())));
    mmoMsg->setTextCursor(at);
}

std::string TfrmAdminMsg::MessageText() const
{
    // Turns the box's single line feeds into CR LF, the form AdminMsgLength counts.
    return mmoMsg->toPlainText().replace(QLatin1Char('\n'), QLatin1String("\r\n")).toStdString();
}

void TfrmAdminMsg::Send()
{
    // Removes the previous result so that it is not taken for the outcome of this message.
    sbStatus->clearMessage();
    TAdminMsg message;
    message.text = MessageText();
    message.allUsers = chkAllUser->isChecked();
    message.userId = txtUserId->text().trimmed().toUpper().toStdString();
    if (const TextId error = AdminMsgError(message); error != txt::NoText) {
        qm::gui::MessageBox(qm::gui::LangText(error), Caption());
        return;
    }
    (void)SendAdminMessage(message, Caption().toStdString().c_str());
}

void TfrmAdminMsg::ShowResult(int32_t code, const char* text)
{
    sbStatus->showMessage(QString::fromStdString(AdminMsgResultText(code, text)));
}

void TfrmAdminMsg::Load()
{
    qm::gui::FileRequest request;
    request.filter = kAdminMsgFilter;
    if (!qm::gui::FileDialog(request))
        return;
    QFile file(request.fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        qm::gui::MessageBox(file.errorString(), Caption());
        return;
    }
    // loading_ must be set before setPlainText, because textChanged runs LimitTyping during that
    // call and would otherwise undo a long text.
    loading_ = true;
    mmoMsg->setPlainText(AdminMsgFileText(file.readAll()));
    loading_ = false;
    typed_ = mmoMsg->toPlainText();
    UpdateControls();
}

void TfrmAdminMsg::Save()
{
    qm::gui::FileRequest request;
    request.save = true;
    request.filter = kAdminMsgFilter;
    if (!qm::gui::FileDialog(request))
        return;
    QString path = request.fileName;
    if (!path.contains(QLatin1Char('.')))
        path += QLatin1String(".txt");
    QFile file(path);
    const QByteArray bytes = mmoMsg->toPlainText().toUtf8();
    // A short write counts as a failure too. The write is tried only once the open has succeeded
    // and emptied any existing file.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        qm::gui::MessageBox(file.errorString(), Caption());
}

void TfrmAdminMsg::Clear()
{
    sbStatus->clearMessage();
    // The empty text passes LimitTyping, which resets typed_ as well; the recipient stays as it
    // was.
    mmoMsg->clear();
    UpdateControls();
}
