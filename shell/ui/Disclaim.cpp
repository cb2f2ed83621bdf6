/*
 * Shows a disclaimer in a modal box, either as plain text or in a web view. Each Execute sets the
 * captions and runs Load before the box opens. Load asks FindDisclaimer for the source in the
 * current language and keeps it in source_. A page or address goes to ShowBrowser, a text file or
 * the missing-file message to the text box. Both views belong to the same layout, so whichever is
 * filled hides the other.
 */
#include "shell/ui/Disclaim.h"

#include <QFile>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

#include "core/Langtext.h"
#include "core/Textids.h"
#include "platform/gui/Controls.h"
#include "platform/gui/Keptdialog.h"
#include "platform/web/Webbrowser.h"

using namespace qm::gui;

namespace {

constexpr int kViewHeight = 265;
// A text file larger than this is not a disclaimer; only its start is shown.
constexpr qint64 kMaxTextBytes = 1 << 20;

} // namespace

TfrmDisclaimer::TfrmDisclaimer(QWidget* owner)
    : Form({.style = FormStyle::Dialog,
            .border = BorderStyle::Single,
            .position = FormPosition::MainFormCenter},
           owner)
{
    layout_ = new QVBoxLayout(this);
    mmoDisclaimer = new QPlainTextEdit(this);
    mmoDisclaimer->setReadOnly(true);
    mmoDisclaimer->setFixedHeight(kViewHeight);
    mmoDisclaimer->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    layout_->addWidget(mmoDisclaimer);
    auto* buttons = new QHBoxLayout;
    btnAgree = new QPushButton(this);
    btnAgree->setFixedWidth(201);
    btnCancel = new QPushButton(this);
    btnCancel->hide(); // only Escape or closing the box cancels
    buttons->addStretch();
    buttons->addWidget(btnAgree);
    buttons->addWidget(btnCancel);
    buttons->addStretch();
    layout_->addLayout(buttons);
    SetButtonResult(btnAgree, mrYes);
    SetButtonResult(btnCancel, mrCancel);
    SetCancelButton(btnCancel);
    SetClientSize(545, 303);
}

int TfrmDisclaimer::Execute()
{
    // Set on each run, not in the constructor, because the box is kept and the language may differ
    // between runs.
    SetCaption(LangText(txt::DisclaimerTitle));
    btnAgree->setText(LangText(txt::Agree));
    btnCancel->setText(LangText(txt::Cancel));
    Load();
    return ShowModal();
}

void TfrmDisclaimer::Load()
{
    source_ = FindDisclaimer(CurrentLanguage());
    switch (source_.kind) {
    case TDisclaimerSource::Page:
        ShowBrowser(QUrl::fromLocalFile(QString::fromStdString(source_.location)).toString().toStdString());
        return;
    case TDisclaimerSource::Address:
        ShowBrowser(source_.location);
        return;
    case TDisclaimerSource::Text: {
        QFile file(QString::fromStdString(source_.location));
        // Cleared before the open, so that a file that fails to open leaves an empty box, not the
        // text of an earlier run.
        mmoDisclaimer->clear();
        if (file.open(QIODevice::ReadOnly))
            mmoDisclaimer->setPlainText(QString::fromUtf8(file.read(kMaxTextBytes)));
        break;
    }
    case TDisclaimerSource::Missing:
        mmoDisclaimer->setPlainText(LangText(txt::DisclaimerFileMissing));
        break;
    }
    // Null until a page or address is first shown; from then on it may still be visible from an
    // earlier run.
    if (CppWebBrowser1)
        CppWebBrowser1->hide();
    mmoDisclaimer->show();
}

void TfrmDisclaimer::ShowBrowser(const std::string& address)
{
    if (!CppWebBrowser1) {
        CppWebBrowser1 = new qm::web::TCppWebBrowser(this);
        CppWebBrowser1->setFixedHeight(kViewHeight);
        // Index 0 puts it above the text box and the buttons; both views have the same fixed
        // height.
        layout_->insertWidget(0, CppWebBrowser1);
    }
    mmoDisclaimer->hide();
    CppWebBrowser1->show();
    CppWebBrowser1->Navigate(address);
}

int32_t ShowDisclaimerDialog()
{
    return qm::gui::KeptDialog<TfrmDisclaimer>(MainForm()).Execute();
}
