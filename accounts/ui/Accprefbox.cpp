/*
 * Edits the user's account list, account mask and lookup file name in one modal dialog. The
 * widgets are the only working copy: `Prepare` fills them from the user settings, the buttons
 * change them, and `SaveSettings` gathers them into one structure and writes it when OK is
 * pressed. Cancel therefore drops the changes by simply not writing. The lookup file's own rows
 * belong to a separate dialog, opened from here, which saves them by itself.
 */
#include "accounts/ui/Accprefbox.h"

#include "accounts/Accpref.h"
#include "accounts/ui/Advaccbox.h"
#include "base/registry/Reginifile.h"
#include "core/Langtext.h"
#include "core/Regini.h"
#include "core/Textids.h"
#include "platform/gui/Controls.h"
#include "platform/gui/Dialogs.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <tuple>

namespace {

// Turns typed text into capitals as it is entered. `textEdited` is not emitted by `setText`, so
// the handler does not call itself; for the same reason, text loaded by `Prepare` is shown exactly
// as stored.
QLineEdit* UpperEdit(QWidget* parent)
{
    auto* edit = new QLineEdit(parent);
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit](const QString& text) {
        // Must be read before `setText`, which moves the cursor to the end. Typing "d" after the
        // "A" of "ABC" gives "AdBC" with the cursor at 2; without the restore it would jump to 4
        // after "ADBC" is set.
        const int pos = edit->cursorPosition();
        edit->setText(text.toUpper());
        edit->setCursorPosition(pos);
    });
    return edit;
}

} // namespace

TfrmAccList::TfrmAccList(QWidget* owner)
    : Form({.style = qm::gui::FormStyle::Dialog, .position = qm::gui::FormPosition::MainFormCenter}, owner)
{
    auto* layout = new QVBoxLayout(this);

    grpAccList = new QGroupBox(this);
    auto* list = new QVBoxLayout(grpAccList);
    auto* add = new QHBoxLayout;
    lblNewAccNo_ = new QLabel(grpAccList);
    txtNewAccNo = UpperEdit(grpAccList);
    btnAdd = new QPushButton(grpAccList);
    // Add, not OK, is the default button, the one a Qt dialog presses on Enter, so an account can
    // be typed and entered without closing the window.
    btnAdd->setDefault(true);
    btnDelete = new QPushButton(grpAccList);
    for (QWidget* w : std::initializer_list<QWidget*>{lblNewAccNo_, txtNewAccNo, btnAdd, btnDelete})
        add->addWidget(w);
    list->addLayout(add);
    lblAccList_ = new QLabel(grpAccList);
    list->addWidget(lblAccList_);
    lbAccList = new QListWidget(grpAccList);
    list->addWidget(lbAccList);
    layout->addWidget(grpAccList);

    grpAccMask = new QGroupBox(this);
    auto* maskGroup = new QVBoxLayout(grpAccMask);
    lblAccMask_ = new QLabel(grpAccMask);
    maskGroup->addWidget(lblAccMask_);
    auto* mask = new QGridLayout;
    lblPrefix_ = new QLabel(grpAccMask);
    lblLength_ = new QLabel(grpAccMask);
    lblSuffix_ = new QLabel(grpAccMask);
    txtAccMaskPrefix = UpperEdit(grpAccMask);
    txtAccMaskLength = UpperEdit(grpAccMask);
    txtAccMaskSuffix = UpperEdit(grpAccMask);
    // Each field with its example beside it, and what the example makes.
    const std::initializer_list<std::tuple<QLabel*, QLineEdit*, const char*>> rows = {
        {lblPrefix_, txtAccMaskPrefix, "01-"},
        {lblLength_, txtAccMaskLength, "8"},
        {lblSuffix_, txtAccMaskSuffix, "-07"}};
    int row = 0;
    for (const auto& [label, edit, example] : rows) {
        mask->addWidget(label, row, 0);
        mask->addWidget(edit, row, 1);
        // The row advances in the last of the three calls, so label, edit and example share one
        // line.
        mask->addWidget(new QLabel(example, grpAccMask), row++, 2);
    }
    // `row` is 3 by now, below the three fields. The sample joins their examples: the prefix
    // "01-", eight characters for the length 8, and the suffix "-07".
    mask->addWidget(new QLabel("01-xxxxxxxx-07", grpAccMask), row, 2);
    maskGroup->addLayout(mask);
    layout->addWidget(grpAccMask);

    grpAccNoLookup = new QGroupBox(this);
    auto* file = new QHBoxLayout(grpAccNoLookup);
    lblFile_ = new QLabel(grpAccNoLookup);
    txtAccNoLookupFile = new QLineEdit(grpAccNoLookup);
    btnLookupFile = new QPushButton("...", grpAccNoLookup);
    btnAdvSettings = new QPushButton(grpAccNoLookup);
    for (QWidget* w :
         std::initializer_list<QWidget*>{lblFile_, txtAccNoLookupFile, btnLookupFile, btnAdvSettings})
        file->addWidget(w);
    layout->addWidget(grpAccNoLookup);

    auto* buttons = new QHBoxLayout;
    btnOK = new QPushButton(this);
    btnCancel = new QPushButton(this);
    buttons->addStretch(1);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);
    SetCancelButton(btnCancel);
    // Closing this way only sets a result; list and fields are simply overwritten by the next
    // `Prepare`.
    SetButtonResult(btnCancel, qm::gui::mrCancel);
    connect(btnAdd, &QPushButton::clicked, this, [this] { Add(); });
    connect(btnDelete, &QPushButton::clicked, this, [this] { DeleteSelected(); });
    connect(btnLookupFile, &QPushButton::clicked, this, [this] { PickLookupFile(); });
    connect(btnAdvSettings, &QPushButton::clicked, this, [this] {
        // Works on the file name now in the edit, even if it has not been saved yet; with an empty
        // name `ShowFor` returns at once without a window. What that dialog writes stays written
        // even if this one is then cancelled.
        TfrmAdvAccList advanced(this);
        advanced.ShowFor(txtAccNoLookupFile->text().toStdString());
    });
    connect(btnOK, &QPushButton::clicked, this, [this] {
        // Saved first, while the widgets still hold the user's entries, and only then is the
        // dialog told to close.
        SaveSettings();
        SetModalResult(qm::gui::mrOk);
    });
    // Set during construction, before the first showing, because changing a window flag hides a Qt
    // window that is already visible.
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
}

// The way to open the dialog: `ShowModal` on its own would bring back the widgets as the previous
// showing left them, cancelled edits included.
int TfrmAccList::ShowModalPrepared()
{
    Prepare();
    return ShowModal();
}

void TfrmAccList::Prepare()
{
    LoadCaptions();
    // Emptied before the settings are opened, so a failure to open them leaves blank fields
    // instead of values from an earlier showing.
    for (QLineEdit* edit :
         {txtNewAccNo, txtAccMaskPrefix, txtAccMaskLength, txtAccMaskSuffix, txtAccNoLookupFile})
        edit->clear();
    lbAccList->clear();
    TRegIniPtr ini = OpenUserIni();
    if (!ini)
        return;
    // The settings are held by value, so the store can be closed before the widgets are filled.
    const TAccPrefSettings s = ReadAccPrefSettings(*ini);
    (void)CloseIni(std::move(ini));
    txtAccMaskPrefix->setText(QString::fromStdString(s.maskPrefix));
    txtAccMaskSuffix->setText(QString::fromStdString(s.maskSuffix));
    txtAccMaskLength->setText(QString::fromStdString(s.maskLength));
    for (const std::string& account : s.accounts)
        lbAccList->addItem(QString::fromStdString(account));
    txtAccNoLookupFile->setText(QString::fromStdString(s.lookupFile));
}

void TfrmAccList::LoadCaptions()
{
    SetCaption(qm::gui::LangText(txt::AccountPreferenceTitle));
    lblPrefix_->setText(qm::gui::LangText(txt::Prefix));
    lblLength_->setText(qm::gui::LangText(txt::Length));
    lblSuffix_->setText(qm::gui::LangText(txt::Suffix));
    lblAccMask_->setText(qm::gui::LangText(txt::AccountMask));
    lblNewAccNo_->setText(qm::gui::LangText(txt::NewAccountNo));
    lblAccList_->setText(qm::gui::LangText(txt::AccountList));
    grpAccMask->setTitle(qm::gui::LangText(txt::AccountPrefAccountMask));
    grpAccList->setTitle(qm::gui::LangText(txt::AccountPrefAccountList));
    grpAccNoLookup->setTitle(qm::gui::LangText(txt::AccountCodeMapping));
    btnAdd->setText(qm::gui::LangText(txt::AccountPrefAdd));
    btnDelete->setText(qm::gui::LangText(txt::AccountPrefDelete));
    lblFile_->setText(qm::gui::LangText(txt::FileName));
    btnOK->setText(qm::gui::LangText(txt::Ok));
    btnCancel->setText(qm::gui::LangText(txt::Cancel));
    btnAdvSettings->setText(qm::gui::LangText(txt::AccAdvSettings));
}

// Takes the text as it stands, without looking for an empty or repeated entry, and leaves it in
// the edit. The new account goes to the end of the list and is stored only on OK.
void TfrmAccList::Add()
{
    lbAccList->addItem(txtNewAccNo->text());
}

void TfrmAccList::DeleteSelected()
{
    // `takeItem` hands over ownership, so the item has to be deleted here. With no current row it
    // returns null, and deleting null does nothing.
    delete lbAccList->takeItem(lbAccList->currentRow());
}

void TfrmAccList::PickLookupFile()
{
    qm::gui::FileRequest request;
    request.caption = qm::gui::LangText(txt::AccountCodeMappingFile);
    request.filter = "Account Code Mapping (*.csv;*.txt)|*.csv;*.txt";
    // The request works both ways: the present name goes in as the starting choice and the picked
    // one comes back in the same field. If the dialog is cancelled, the edit keeps its text.
    request.fileName = txtAccNoLookupFile->text();
    if (qm::gui::FileDialog(request))
        txtAccNoLookupFile->setText(request.fileName);
}

void TfrmAccList::SaveSettings()
{
    TRegIniPtr ini = OpenUserIni();
    if (!ini)
        return;
    // Built entirely from the widgets, not merged with what is stored, so each field of the
    // structure must be filled here or it is written with its default. The mask length stays text
    // throughout and is not checked for being a number.
    TAccPrefSettings s;
    s.maskPrefix = txtAccMaskPrefix->text().toStdString();
    s.maskSuffix = txtAccMaskSuffix->text().toStdString();
    s.maskLength = txtAccMaskLength->text().toStdString();
    // The accounts are stored in list order, which is the order `Prepare` shows them in again.
    for (int i = 0; i < lbAccList->count(); ++i)
        s.accounts.push_back(lbAccList->item(i)->text().toStdString());
    s.lookupFile = txtAccNoLookupFile->text().toStdString();
    WriteAccPrefSettings(*ini, s);
    (void)CloseIni(std::move(ini));
}
