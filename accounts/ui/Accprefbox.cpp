#include "accounts/ui/Accprefbox.h"

#include "accounts/Accpref.h"
#include "accounts/ui/Advaccbox.h"
#include "core/Langtext.h"
#include "core/Regini.h"
#include "platform/gui/Dialogs.h"
#include "platform/registry/Reginifile.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QString PrefText(int32_t id)
{
    return QString::fromUtf8(GetLangText(id));
}

QLineEdit* UpperEdit(QWidget* parent)
{
    auto* edit = new QLineEdit(parent);
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit](const QString& text) {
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
    auto* add = new QHBoxLayout;
    lblNewAccNo_ = new QLabel(this);
    txtNewAccNo = UpperEdit(this);
    btnAdd = new QPushButton(this);
    btnAdd->setDefault(true);
    btnDelete = new QPushButton(this);
    for (QWidget* w : std::initializer_list<QWidget*>{lblNewAccNo_, txtNewAccNo, btnAdd, btnDelete})
        add->addWidget(w);
    layout->addLayout(add);
    lbAccList = new QListWidget(this);
    layout->addWidget(lbAccList);
    auto* mask = new QFormLayout;
    lblPrefix_ = new QLabel(this);
    lblLength_ = new QLabel(this);
    lblSuffix_ = new QLabel(this);
    txtAccMaskPrefix = UpperEdit(this);
    txtAccMaskLength = UpperEdit(this);
    txtAccMaskSuffix = UpperEdit(this);
    mask->addRow(lblPrefix_, txtAccMaskPrefix);
    mask->addRow(lblLength_, txtAccMaskLength);
    mask->addRow(lblSuffix_, txtAccMaskSuffix);
    mask->addRow(QString(), new QLabel("01- / 8 / -07 : 01-xxxxxxxx-07", this));
    layout->addLayout(mask);
    auto* file = new QHBoxLayout;
    lblFile_ = new QLabel(this);
    txtAccNoLookupFile = new QLineEdit(this);
    btnLookupFile = new QPushButton("...", this);
    btnAdvSettings = new QPushButton(this);
    for (QWidget* w :
         std::initializer_list<QWidget*>{lblFile_, txtAccNoLookupFile, btnLookupFile, btnAdvSettings})
        file->addWidget(w);
    layout->addLayout(file);
    auto* buttons = new QHBoxLayout;
    btnOK = new QPushButton(this);
    btnCancel = new QPushButton(this);
    buttons->addStretch(1);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);
    SetCancelButton(btnCancel);
    SetButtonResult(btnCancel, qm::gui::mrCancel);
    connect(btnAdd, &QPushButton::clicked, this, [this] { Add(); });
    connect(btnDelete, &QPushButton::clicked, this, [this] { DeleteSelected(); });
    connect(btnLookupFile, &QPushButton::clicked, this, [this] { PickLookupFile(); });
    connect(btnAdvSettings, &QPushButton::clicked, this, [this] {
        TfrmAdvAccList advanced(this);
        advanced.ShowFor(txtAccNoLookupFile->text().toStdString());
    });
    connect(btnOK, &QPushButton::clicked, this, [this] {
        SaveSettings();
        SetModalResult(qm::gui::mrOk);
    });
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
}

int TfrmAccList::ShowModalPrepared()
{
    Prepare();
    return ShowModal();
}

void TfrmAccList::Prepare()
{
    LoadCaptions();
    for (QLineEdit* edit :
         {txtNewAccNo, txtAccMaskPrefix, txtAccMaskLength, txtAccMaskSuffix, txtAccNoLookupFile})
        edit->clear();
    lbAccList->clear();
    TRegIniPtr ini = OpenUserIni();
    if (!ini)
        return;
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
    SetCaption(PrefText(1691));
    lblPrefix_->setText(PrefText(1693));
    lblLength_->setText(PrefText(1694));
    lblSuffix_->setText(PrefText(1695));
    lblNewAccNo_->setText(PrefText(1696));
    btnAdd->setText(PrefText(1698));
    btnDelete->setText(PrefText(1699));
    lblFile_->setText(PrefText(1703));
    btnOK->setText(PrefText(1));
    btnCancel->setText(PrefText(2));
    btnAdvSettings->setText(PrefText(2734));
}

void TfrmAccList::Add()
{
    lbAccList->addItem(txtNewAccNo->text());
}

void TfrmAccList::DeleteSelected()
{
    delete lbAccList->takeItem(lbAccList->currentRow());
}

void TfrmAccList::PickLookupFile()
{
    qm::gui::FileRequest request;
    request.caption = PrefText(1704);
    request.filter = "Account Code Mapping (*.csv;*.txt)|*.csv;*.txt";
    request.fileName = txtAccNoLookupFile->text();
    if (qm::gui::FileDialog(request))
        txtAccNoLookupFile->setText(request.fileName);
}

void TfrmAccList::SaveSettings()
{
    TRegIniPtr ini = OpenUserIni();
    if (!ini)
        return;
    TAccPrefSettings s;
    s.maskPrefix = txtAccMaskPrefix->text().toStdString();
    s.maskSuffix = txtAccMaskSuffix->text().toStdString();
    s.maskLength = txtAccMaskLength->text().toStdString();
    for (int i = 0; i < lbAccList->count(); ++i)
        s.accounts.push_back(lbAccList->item(i)->text().toStdString());
    s.lookupFile = txtAccNoLookupFile->text().toStdString();
    WriteAccPrefSettings(*ini, s);
    (void)CloseIni(std::move(ini));
}
