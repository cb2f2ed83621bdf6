/*
 * Shows the program's modal dialogs and turns Qt's results into the stored value types and modal
 * result codes. Each dialog call first checks that a modal box is allowed, then asks the installed
 * answer function, and opens a real dialog only when none is set. The answers live in one shared
 * set, which ScopedDialogAnswers replaces and later restores. Values passed by reference change in
 * the real dialogs only when the user accepts.
 */
#include "platform/gui/Dialogs.h"

#include "core/Modalcheck.h"
#include "core/Textids.h"
#include "platform/gui/Controls.h"
#include "platform/gui/Convert.h"

#include <QAbstractButton>
#include <QApplication>
#include <QColorDialog>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

#include <functional>
#include <utility>

namespace qm::gui {
namespace {

// The one set behind every dialog call, created on first use, with all functions empty until a
// scope installs some.
DialogAnswers& Answers()
{
    static DialogAnswers answers;
    return answers;
}

// The button kind is compared as a whole value under its mask, so icon bits in the same flags do
// not disturb it. An unlisted kind gives a box with OK alone.
QMessageBox::StandardButtons ButtonsOf(uint32_t flags)
{
    switch (flags & MB_BUTTONMASK) {
    case MB_OKCANCEL:
        return QMessageBox::Ok | QMessageBox::Cancel;
    case MB_YESNOCANCEL:
        return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    case MB_YESNO:
        return QMessageBox::Yes | QMessageBox::No;
    default:
        return QMessageBox::Ok;
    }
}

QMessageBox::Icon IconOf(uint32_t flags)
{
    switch (flags & MB_ICONMASK) {
    case MB_ICONERROR:
        return QMessageBox::Critical;
    case MB_ICONQUESTION:
        return QMessageBox::Question;
    case MB_ICONWARNING:
        return QMessageBox::Warning;
    case MB_ICONINFORMATION:
        return QMessageBox::Information;
    default:
        return QMessageBox::NoIcon;
    }
}

// The toolkit names its standard buttons in English; the program's boxes
// name them in the user's language.
void NameStandardButtons(const std::function<QAbstractButton*(QDialogButtonBox::StandardButton)>& button)
{
    // The lookup is passed in as a function because message boxes and button boxes share no base
    // class that offers it. It returns null for a button the box does not have, and that name is
    // skipped.
    const std::pair<QDialogButtonBox::StandardButton, TextId> names[] = {
        {QDialogButtonBox::Ok, txt::Ok},
        {QDialogButtonBox::Cancel, txt::Cancel},
        {QDialogButtonBox::Yes, txt::Yes},
        {QDialogButtonBox::No, txt::No}};
    for (const auto& [which, text] : names)
        if (QAbstractButton* shown = button(which))
            shown->setText(LangText(text));
}

// Whatever is not OK, Yes or No counts as a cancel, so callers get one of four results.
int ResultOf(int button)
{
    switch (button) {
    case QMessageBox::Ok:
        return mrOk;
    case QMessageBox::Yes:
        return mrYes;
    case QMessageBox::No:
        return mrNo;
    default:
        return mrCancel;
    }
}

} // namespace

// The old set is copied before the new one replaces it. The whole set is swapped, not merged: a
// function left empty here opens the real dialog even if an outer scope had set it. Nested scopes
// must end in reverse order, or an outdated set is restored.
ScopedDialogAnswers::ScopedDialogAnswers(DialogAnswers answers) : previous_(Answers())
{
    Answers() = std::move(answers);
}

ScopedDialogAnswers::~ScopedDialogAnswers()
{
    Answers() = std::move(previous_);
}

const DialogAnswers& CurrentDialogAnswers()
{
    return Answers();
}

int MessageBox(const QString& text, const QString& caption, uint32_t flags)
{
    // Checked ahead of the answers, so that a scripted run goes through the same check as a real
    // one.
    CheckModalBoxAllowed();
    if (Answers().messageBox)
        return Answers().messageBox(MessageBoxRequest{text, caption, flags});
    // Owned by the modal window open now, if any, so that it shows above it:
    // beneath a box that stays on top it would block that box unseen.
    QMessageBox box(IconOf(flags), caption, text, ButtonsOf(flags), QApplication::activeModalWidget());
    box.setTextFormat(Qt::PlainText);
    NameStandardButtons([&box](QDialogButtonBox::StandardButton which) {
        // The cast works because Qt gives both enumerations the same values for the same buttons.
        return box.button(static_cast<QMessageBox::StandardButton>(which));
    });
    return ResultOf(box.exec());
}

bool InputQuery(const QString& caption, const QString& prompt, QString& value)
{
    CheckModalBoxAllowed();
    // Works on a copy, so neither an answer function nor the edit field can touch `value` before
    // the result is known.
    InputRequest request{caption, prompt, value};
    bool accepted = false;
    if (Answers().input) {
        accepted = Answers().input(request);
    } else {
        // Our own small dialog: QInputDialog's label would take markup.
        QDialog dialog(QApplication::activeModalWidget());
        dialog.setWindowTitle(caption);
        auto* layout = new QVBoxLayout(&dialog);
        auto* label = new QLabel(prompt, &dialog);
        label->setTextFormat(Qt::PlainText);
        auto* edit = new QLineEdit(value, &dialog);
        auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
        NameStandardButtons([buttons](QDialogButtonBox::StandardButton which) -> QAbstractButton* {
            return buttons->button(which);
        });
        QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
        QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
        layout->addWidget(label);
        layout->addWidget(edit);
        layout->addWidget(buttons);
        accepted = dialog.exec() == QDialog::Accepted;
        // Read here because the edit field belongs to the dialog and is destroyed with it at the
        // end of this block.
        request.value = edit->text();
    }
    if (accepted)
        value = request.value;
    return accepted;
}

// The parts come in pairs of description and pattern, and each pair gives one entry in the same
// order, which keeps filterIndex valid. "CSV|*.csv;*.txt" becomes "CSV (*.csv *.txt)", as Qt
// separates patterns by spaces. A last description without a pattern is dropped, and an empty
// filter gives an empty list.
QStringList QtFileFilters(const QString& filter)
{
    QStringList result;
    const QStringList parts = filter.split(QLatin1Char('|'));
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString& description = parts[i];
        // The description usually names the pattern already; add it when it does not.
        if (description.contains(QLatin1Char('(')))
            result << description;
        else
            result << QStringLiteral("%1 (%2)").arg(description, QString(parts[i + 1]).replace(';', ' '));
    }
    return result;
}

namespace {

// With "csv" as the default, "report" becomes "report.csv" and "report.txt" stays. Anything after
// the last dot counts as an extension, so "v1.2" stays as well.
void AddDefaultExt(FileRequest& request)
{
    if (request.save && !request.defaultExt.isEmpty() && QFileInfo(request.fileName).suffix().isEmpty())
        request.fileName += QLatin1Char('.') + request.defaultExt;
}

} // namespace

bool FileDialog(FileRequest& request)
{
    CheckModalBoxAllowed();
    if (Answers().file) {
        // The answer works on the caller's request directly, so its changes remain even when it
        // returns false.
        if (!Answers().file(request))
            return false;
        AddDefaultExt(request);
        return true;
    }
    QFileDialog dialog(QApplication::activeModalWidget(), request.caption, request.fileName);
    dialog.setDefaultSuffix(request.defaultExt);
    dialog.setAcceptMode(request.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(request.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (!request.overwritePrompt)
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
    const QStringList filters = QtFileFilters(request.filter);
    dialog.setNameFilters(filters);
    // The index counts from 1. One outside the list leaves the dialog on its own initial filter.
    if (request.filterIndex >= 1 && request.filterIndex <= filters.size())
        dialog.selectNameFilter(filters[request.filterIndex - 1]);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    request.fileName = dialog.selectedFiles().constFirst();
    // A filter that is not in the list gives -1 + 1 = 0, which the range test above ignores if the
    // request is used again.
    request.filterIndex = static_cast<int>(filters.indexOf(dialog.selectedNameFilter())) + 1;
    AddDefaultExt(request);
    return true;
}

bool FontDialog(VclFont& font)
{
    CheckModalBoxAllowed();
    if (Answers().font)
        return Answers().font(font);
    bool ok = false;
    const QFont chosen = QFontDialog::getFont(&ok, ToQFont(font));
    // A QFont has no colour, so the caller's colour is carried over.
    if (ok)
        font = FromQFont(chosen, font.color);
    return ok;
}

bool ColorDialog(TColor& color)
{
    CheckModalBoxAllowed();
    if (Answers().color)
        return Answers().color(color);
    const QColor chosen = QColorDialog::getColor(ToQColor(color));
    // An invalid colour is how Qt reports a cancel. An accepted one is stored as RGB, so a system
    // colour stops following the palette even if the user confirms it unchanged.
    if (!chosen.isValid())
        return false;
    color = FromQColor(chosen);
    return true;
}

} // namespace qm::gui
