#include "accounts/ui/Accprefbox.h"

#include "accounts/Accpref.h"
#include "accounts/ui/Advaccbox.h"
#include "base/registry/Reginifile.h"
#include "core/Langtext.h"
#include "core/Regini.h"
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

    grpAccList = new QGroupBox(this);
    auto* list = new QVBoxLayout(grpAccList);
    auto* add = new QHBoxLayout;
    lblNewAccNo_ = new QLabel(grpAccList);
    txtNewAccNo = UpperEdit(grpAccList);
    btnAdd = new QPushButton(grpAccList);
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
        mask->addWidget(new QLabel(example, grpAccMask), row++, 2);
    }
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
    lblAccMask_->setText(PrefText(1692));
    lblNewAccNo_->setText(PrefText(1696));
    lblAccList_->setText(PrefText(1697));
    grpAccMask->setTitle(PrefText(1700));
    grpAccList->setTitle(PrefText(1701));
    grpAccNoLookup->setTitle(PrefText(1702));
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
