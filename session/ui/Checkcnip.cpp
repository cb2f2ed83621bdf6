/*
 * Shows whether the current external address and a typed address belong to the loaded range table.
 * The constructor loads the table once and both answers use it. UpdateLanguage writes all texts,
 * so it also serves as the last step of construction.
 */
#include "session/ui/Checkcnip.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "core/Langtext.h"
#include "core/Textids.h"
#include "platform/gui/Controls.h"
#include "platform/gui/Guard.h"
#include "session/Cloudstate.h"

namespace {

using namespace qm::gui;

// "%s" of a text, filled in order.
QString Filled(TextId textId, const QString& first, const QString& second)
{
    QString text = LangText(textId);
    const qsizetype at = text.indexOf(QStringLiteral("%s"));
    if (at >= 0)
        text.replace(at, 2, first);
    // The search goes on behind the inserted text, so a "%s" inside a typed address is not taken
    // for the second placeholder. A translation with fewer placeholders simply leaves out the
    // rest.
    const qsizetype next = text.indexOf(QStringLiteral("%s"), at >= 0 ? at + first.size() : 0);
    if (next >= 0)
        text.replace(next, 2, second);
    return text;
}

} // namespace

TfrmCheckCNIP::TfrmCheckCNIP(QWidget* owner)
    : Form({.style = FormStyle::MdiChild, .border = BorderStyle::Single, .systemMenuOnly = true}, owner),
      table_(qm::LoadCnIpTable(qm::kCnIpFileName))
{
    SetClientSize(420, 110);
    Label1 = NewPlainLabel("", this, 12, 12);
    txtIP = new QLineEdit(this);
    txtIP->setGeometry(12, 40, 200, 24);
    txtIP->setMaxLength(100);
    btnCheck = new QPushButton(this);
    btnCheck->setGeometry(222, 38, 90, 28);
    lblIP = NewPlainLabel("", this, 12, 76);
    connect(btnCheck, &QPushButton::clicked, this, [this] { RunGuarded([this] { btnCheckClick(); }); });
    UpdateLanguage();
}

QString TfrmCheckCNIP::Answer(const QString& address) const
{
    return LangText(qm::IsCnIp(table_, address.toStdString()) ? txt::Yes : txt::No);
}

void TfrmCheckCNIP::UpdateLanguage()
{
    SetCaption(LangText(txt::CheckCNIP));
    btnCheck->setText(LangText(txt::Check));
    const QString current = QString::fromStdString(CloudState.externalIp);
    Label1->setText(Filled(txt::CurrentLoginIpIsCn, current, Answer(current)));
    Label1->adjustSize();
    // An empty result label means nothing has been checked yet. Otherwise the check is repeated,
    // with the address now in the field, to get the answer in the new language.
    if (!lblIP->text().isEmpty())
        btnCheckClick();
    FitTexts(this);
}

void TfrmCheckCNIP::btnCheckClick()
{
    lblIP->setText(Filled(txt::IpIsCn, txtIP->text(), Answer(txtIP->text())));
    lblIP->adjustSize();
}
