/*
 * Builds the small modal prompts and the lock's cover window, and moves text between their edits
 * and fixed-size byte buffers. Each prompt's Execute fills the controls, waits in ShowModal and
 * copies the edit back, cutting UTF-8 only between characters. Where an entry needs work first,
 * the OK button runs a handler that normalises or checks it and only then sets the modal result
 * that closes the dialog. The product picker is a single callback shared by all product prompts.
 */
#include "shell/ui/Smalldlgs.h"

#include "core/Codemask.h"
#include "core/Textids.h"
#include "platform/gui/Controls.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/Guard.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>

#include <algorithm>
#include <cstring>

using namespace qm::gui;

namespace {

// Must equal the length of the char[16] product arrays, because it bounds the copies into them.
constexpr int kProductSize = 16;
constexpr int kHostFieldSize = 100;

// The callback lives in a function-local static, built on first use, so it can be set before any
// prompt exists.
std::function<int32_t(char (&)[16])>& PickProduct()
{
    static std::function<int32_t(char(&)[16])> pick;
    return pick;
}

QPushButton* Button(const QString& text, QWidget* parent, int left, int top)
{
    auto* button = new QPushButton(text, parent);
    button->setGeometry(left, top, 75, 25);
    return button;
}

// The 16-byte product field as text (it is not terminated when full).
QString FixStr16(const char (&product)[16])
{
    return QString::fromUtf8(product, qsizetype(strnlen(product, kProductSize)));
}

// At most `size` bytes of the text's UTF-8, never cutting a character.
QByteArray Utf8Prefix(const QString& text, int size)
{
    QByteArray bytes = text.toUtf8();
    if (bytes.size() <= size)
        return bytes;
    // Steps back while the first byte to be dropped is a UTF-8 continuation byte. With "aé" (61 C3
    // A9) and size 2, end starts on A9, moves to C3 and stops at 1, leaving "a" instead of half a
    // character.
    qsizetype end = size;
    while (end > 0 && (static_cast<unsigned char>(bytes[end]) & 0xC0) == 0x80)
        --end;
    return bytes.left(end);
}

// The program's product code normaliser on the edit's text: an integer text
// is a Hong Kong stock number ("5" becomes "0005.HK").
QString NormalizedProdCodeText(const QString& text)
{
    const QByteArray typed = text.toUtf8();
    char code[kProductSize] = {};
    NormalizeProdCode(code, typed.constData());
    return FixStr16(code);
}

// An empty text also counts as having no space.
bool HasNoSpace(const QString& text)
{
    return std::none_of(text.begin(), text.end(), [](QChar c) { return c.isSpace(); });
}

// Core's integer-text test on the edit's text. A zero character would end
// the text there for core, so a text holding one is never an integer text.
bool IsIntegerEditText(const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    return !utf8.contains('\0') && IsIntegerText(utf8.constData());
}

} // namespace

TfrmInputProduct::TfrmInputProduct(QWidget* owner)
    : Form({.style = FormStyle::Dialog,
            .border = BorderStyle::Single,
            .position = FormPosition::OwnerFormCenter,
            .systemMenuOnly = true},
           owner)
{
    setWindowFlag(Qt::WindowStaysOnTopHint);
    SetCaption(QStringLiteral("Input Product Id"));
    SetClientSize(247, 83);
    lblProdCode = NewPlainLabel(QStringLiteral("Id"), this, 8, 12);
    txtProdCode = new QLineEdit(this);
    txtProdCode->setGeometry(40, 8, 150, 22);
    // Product codes are upper case whatever is typed.
    connect(txtProdCode, &QLineEdit::textEdited, this, [this](const QString& text) {
        // Replacing the text moves the cursor to the end, so its place is put back for typing in
        // the middle of a code. setText does not emit textEdited, so this handler does not call
        // itself.
        const int cursor = txtProdCode->cursorPosition();
        txtProdCode->setText(text.toUpper());
        txtProdCode->setCursorPosition(cursor);
    });
    btnBrowse = new QToolButton(this);
    btnBrowse->setText(QStringLiteral("..."));
    btnBrowse->setGeometry(192, 8, 22, 22);
    connect(btnBrowse, &QToolButton::clicked, this,
            [this] { RunGuarded([this] { txtProdCodeButtonClick(); }); });
    chkLockId = new QCheckBox(QStringLiteral("Lock Id"), this);
    chkLockId->move(8, 52);
    btnOK = Button(QStringLiteral("OK"), this, 88, 50);
    btnCancel = Button(QStringLiteral("Cancel"), this, 166, 50);
    // OK has no fixed result like Cancel's: btnOKClick must normalise the text before the dialog
    // closes.
    connect(btnOK, &QPushButton::clicked, this, [this] { RunGuarded([this] { btnOKClick(); }); });
    SetButtonResult(btnCancel, mrCancel);
    SetDefaultButton(btnOK);
    SetCancelButton(btnCancel);
}

void TfrmInputProduct::SetPickProduct(std::function<int32_t(char (&product)[16])> pick)
{
    PickProduct() = std::move(pick);
}

int32_t TfrmInputProduct::Execute(char (&product)[16], bool* lockId)
{
    // The texts are set on every call because the dialog is reused and the language may have
    // changed since the last one.
    SetCaption(LangText(txt::InputProductId));
    lblProdCode->setText(LangText(txt::DialogId));
    btnOK->setText(LangText(txt::Ok));
    btnCancel->setText(LangText(txt::Cancel));
    chkLockId->setText(LangText(txt::LockId));
    FitTexts(this);
    txtProdCode->setText(FixStr16(product));
    txtProdCode->selectAll();
    // A caller that passes null for lockId gets no check box, and nothing is written back for it.
    chkLockId->setVisible(lockId != nullptr);
    if (lockId)
        chkLockId->setChecked(*lockId);
    // On any other result the caller's product and lock flag stay as they were.
    if (ShowModal() != mrOk)
        return -1;
    // The field is cleared before the copy, so a short code is zero-padded; a code of 16 bytes
    // fills it and leaves no terminator.
    const QByteArray code = Utf8Prefix(txtProdCode->text(), kProductSize);
    std::memset(product, 0, sizeof product);
    std::memcpy(product, code.constData(), size_t(code.size()));
    if (lockId)
        *lockId = chkLockId->isChecked();
    return 0;
}

void TfrmInputProduct::btnOKClick()
{
    // The normalised code goes back into the edit because Execute reads it from there once
    // ShowModal returns.
    txtProdCode->setText(NormalizedProdCodeText(txtProdCode->text()));
    SetModalResult(mrOk);
}

void TfrmInputProduct::txtProdCodeButtonClick()
{
    if (!PickProduct())
        return;
    // The picker starts from the code typed so far, cut to the field but not normalised. A result
    // other than 0 leaves the edit unchanged.
    char product[16] = {};
    const QByteArray code = Utf8Prefix(txtProdCode->text(), kProductSize);
    std::memcpy(product, code.constData(), size_t(code.size()));
    if (PickProduct()(product) == 0)
        txtProdCode->setText(FixStr16(product));
}

TfrmInput::TfrmInput(QWidget* owner)
    : Form({.style = FormStyle::Dialog,
            .border = BorderStyle::Single,
            .position = FormPosition::MainFormCenter},
           owner)
{
    // CustomizeWindowHint turns off Qt's default title-bar hints, so the title has to be asked for
    // by name.
    setWindowFlags(windowFlags() | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    SetCaption(QStringLiteral("frmInput"));
    SetClientSize(299, 94);
    lblInput = NewPlainLabel(QStringLiteral("Input"), this, 8, 12);
    txtInput = new QLineEdit(this);
    txtInput->setGeometry(8, 30, 283, 22);
    btnOK = Button(QStringLiteral("OK"), this, 216, 62);
    SetButtonResult(btnOK, mrOk);
    SetDefaultButton(btnOK);
}

bool TfrmInput::Execute(const char* caption, const char* label, char* text, int32_t size, char passwordChar)
{
    SetCaption(QString::fromUtf8(caption));
    lblInput->setText(QString::fromUtf8(label));
    btnOK->setText(LangText(txt::Ok));
    FitTexts(this);
    txtInput->setEchoMode(passwordChar != 0 ? QLineEdit::Password : QLineEdit::Normal);
    // The limit counts characters and leaves room for the terminator: size 8 allows 7. A size of 1
    // or less sets 32767, Qt's own default. It is set before the text, so a longer initial text is
    // cut too.
    txtInput->setMaxLength(size > 1 ? size - 1 : 32767);
    txtInput->setText(size >= 1 ? QString::fromUtf8(text) : QString());
    // The form can be destroyed while ShowModal waits. The guarded pointer then turns null, and
    // the method must return without touching a member; the caller's buffer stays unchanged.
    const QPointer<TfrmInput> self(this);
    const int result = ShowModal();
    if (!self) // freed with its owner while it waited
        return false;
    if (size >= 1) {
        // The edit's limit is in characters but the buffer's is in bytes, so the text is cut
        // again. With size 4, "ééé" passes the limit of 3 characters but takes 6 bytes; the cut
        // keeps one "é" (2 bytes), and the terminator goes to text[2]. With size 0 the buffer is
        // neither read nor written.
        const QByteArray typed = Utf8Prefix(txtInput->text(), size - 1);
        std::memcpy(text, typed.constData(), size_t(typed.size()));
        text[typed.size()] = '\0';
    }
    txtInput->clear();
    return result == mrOk;
}

void TfrmInput::FormShow()
{
    // The prompt is reused, so the focus is put back on the edit each time it is shown.
    txtInput->setFocus();
}

TfrmLockDesktop::TfrmLockDesktop(QWidget* owner)
    : Form({.style = FormStyle::MdiChild, .position = FormPosition::MainFormCenter}, owner)
{
    SetClientSize(119, 34);
    // The window shows itself, so creating it is enough to cover the desktop; closing it frees it.
    Show();
}

TfrmEditHost::TfrmEditHost(QWidget* owner)
    : Form({.style = FormStyle::Dialog,
            .border = BorderStyle::Single,
            .position = FormPosition::MainFormCenter,
            .systemMenuOnly = true},
           owner)
{
    setWindowFlag(Qt::WindowStaysOnTopHint);
    SetCaption(QStringLiteral("Edit Host"));
    SetClientSize(242, 115);
    lblHost = NewPlainLabel(QStringLiteral("Host"), this, 8, 12);
    txtHost = new QLineEdit(this);
    txtHost->setGeometry(48, 8, 186, 22);
    lblPort = NewPlainLabel(QStringLiteral("Port"), this, 8, 44);
    txtPort = new QLineEdit(this);
    txtPort->setGeometry(48, 40, 186, 22);
    btnOK = Button(QStringLiteral("OK"), this, 80, 80);
    btnCancel = Button(QStringLiteral("Cancel"), this, 160, 80);
    // OK goes through btnOKClick, so the dialog closes with mrOk only after ValidateInput accepts
    // both fields.
    connect(btnOK, &QPushButton::clicked, this, [this] { RunGuarded([this] { btnOKClick(); }); });
    SetButtonResult(btnCancel, mrCancel);
    SetDefaultButton(btnOK);
    SetCancelButton(btnCancel);
}

bool TfrmEditHost::ValidateInput()
{
    const QString host = txtHost->text().left(kHostFieldSize);
    const QString port = txtPort->text().left(kHostFieldSize);
    // The host is checked before the port, and the first failure ends the check, so the user sees
    // one message at a time.
    if (!HasNoSpace(host)) {
        MessageBox(QStringLiteral("Invalid Host!"), Caption(), MB_OK);
        return false;
    }
    if (!IsIntegerEditText(port)) {
        MessageBox(QStringLiteral("Invalid Port!"), Caption(), MB_OK);
        return false;
    }
    return true;
}

void TfrmEditHost::FormShow()
{
    txtHost->setFocus();
}

void TfrmEditHost::btnOKClick()
{
    // After a refusal no modal result is set: the dialog stays open with the entries as typed.
    if (ValidateInput())
        SetModalResult(mrOk);
}
