// Message and input boxes, file, font, colour and print dialogs, and the answers
// that tests give in their place.
//
// Every call here shows a modal dialog and returns what the user chose. While
// a ScopedDialogAnswers is alive, its functions answer instead of a user, so
// tests (and anything else that must not block) run through the same code:
//
//     qm::gui::DialogAnswers answers;
//     answers.messageBox = [&](const MessageBoxRequest& r) { seen.push_back(r); return mrYes; };
//     qm::gui::ScopedDialogAnswers scope(answers);
//
// Texts are shown as plain text: server texts never turn into markup.
#pragma once

#include "platform/gui/Vcltypes.h"

#include <QString>
#include <QStringList>

#include <functional>

class QPaintDevice;

namespace qm::gui {

class Form;

struct MessageBoxRequest {
    QString text;
    QString caption;
    uint32_t flags = MB_OK; // MessageBoxFlags
};

struct InputRequest {
    QString caption;
    QString prompt;
    QString value; // in: the default text; out: the answer
};

struct FileRequest {
    bool save = false;
    QString caption;
    // Filters in the class library's form: "Text files (*.txt)|*.TXT|CSV files (*.csv)|*.CSV".
    QString filter;
    int filterIndex = 1; // in/out, 1-based as in the class library
    QString fileName;    // in: initial name; out: the chosen path
    bool overwritePrompt = true;
    // Saving: added (after a dot) to a chosen name without an extension.
    QString defaultExt{};
};

struct PrintRequest {
    QString documentName;
    // out: what a confirming answer has printed on in place of the chosen
    // printer (an image, or a printer writing a file); the answer owns it.
    QPaintDevice* device = nullptr;
};

struct DialogAnswers {
    std::function<int(const MessageBoxRequest&)> messageBox{};
    std::function<bool(InputRequest&)> input{};
    std::function<bool(FileRequest&)> file{};
    std::function<bool(VclFont&)> font{};
    std::function<bool(TColor&)> color{};
    // Answers the print dialog (Printing.h): true confirms it.
    std::function<bool(PrintRequest&)> print{};
    // Answers Form::ShowModal: the form is shown; set its controls, then
    // return the modal result (or click a button and return its result).
    std::function<int(Form&)> modalForm{};
};

// Installs `answers` for its lifetime; unset functions still open the real dialog.
class ScopedDialogAnswers {
  public:
    explicit ScopedDialogAnswers(DialogAnswers answers);
    ~ScopedDialogAnswers();
    ScopedDialogAnswers(const ScopedDialogAnswers&) = delete;
    ScopedDialogAnswers& operator=(const ScopedDialogAnswers&) = delete;

  private:
    DialogAnswers previous_;
};

const DialogAnswers& CurrentDialogAnswers();

// Returns mrOk, mrCancel, mrYes or mrNo (mrCancel when closed with Escape).
int MessageBox(const QString& text, const QString& caption, uint32_t flags = MB_OK);
// True when OK was pressed; `value` keeps its text on cancel.
bool InputQuery(const QString& caption, const QString& prompt, QString& value);
bool FileDialog(FileRequest& request);
bool FontDialog(VclFont& font);
bool ColorDialog(TColor& color);

// "Text files (*.txt)|*.TXT" -> {"Text files (*.txt)"}; the Qt dialog shows
// the description and filters by its pattern.
QStringList QtFileFilters(const QString& filter);

} // namespace qm::gui
