/*
 * Builds one small window, held in the global frmLoginInfo, and fills it from LoginSession and the
 * trade link's certificate. The free ShowLoginInfo creates the window when there is none and hands
 * over to the method of the same name, which reads the stored skip choice before it refreshes or
 * shows anything. A language switch reaches the same refresh through RecaptionLoginInfo, so
 * captions and field names change together. Both click handlers run inside RunGuarded.
 */
#include "session/ui/Logininfo.h"

#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

#include <cstdio>
#include <cstring>

#include "core/Commondata.h"
#include "core/Langtext.h"
#include "core/Regini.h"
#include "core/Rights.h"
#include "core/Textids.h"
#include "links/Clicall.h"
#include "links/Tcclink.h"
#include "platform/gui/Controls.h"
#include "platform/gui/Guard.h"
#include "session/Loginreq.h"

QPointer<TfrmLoginInfo> frmLoginInfo;

namespace {

using namespace qm::gui;

// Holds the 900 bytes that the heading's "%.900s" can take, plus the terminating zero.
constexpr int kCertFieldSize = 901;

// One subject field of the trade server's certificate.
struct TSubjectField {
    TextId label;
    int (KvtSockCli::*read)(char* buffer, int size) const;
    // Whether the field is still listed for a user with the HideServerDetails right; the name,
    // organization and e-mail are not.
    bool shownWhenHidden;
};

constexpr TSubjectField kSubjectFields[] = {
    {txt::CommonName, &KvtSockCli::GetPeerCommonName, false},
    {txt::Country, &KvtSockCli::GetPeerCountryName, true},
    {txt::Province, &KvtSockCli::GetPeerStateOrProvinceName, true},
    {txt::Locality, &KvtSockCli::GetPeerLocalityName, true},
    {txt::Organization, &KvtSockCli::GetPeerOrganizationName, false},
    {txt::Email, &KvtSockCli::GetPeerEmailAddress, false},
};

bool ReadSkipInfo(bool current)
{
    // When the root settings cannot be opened, the box keeps the state it has now.
    const TRegIniPtr root = OpenRootIni();
    return root ? root->ReadBool("Login", "SkipInfo", false) : current;
}

} // namespace

TfrmLoginInfo::TfrmLoginInfo(QWidget* owner)
    : Form({.style = FormStyle::StayOnTop,
            .border = BorderStyle::Single,
            .position = FormPosition::MainFormCenter,
            .systemMenuOnly = true},
           owner)
{
    SetClientSize(420, 250);
    pnlCompanyName = NewPlainLabel("", this, 0, 0);
    pnlCompanyName->setGeometry(0, 0, 420, 36);
    pnlCompanyName->setAlignment(Qt::AlignCenter);
    QFont heading = pnlCompanyName->font();
    heading.setBold(true);
    pnlCompanyName->setFont(heading);
    mmoText = new QPlainTextEdit(this);
    mmoText->setGeometry(8, 40, 404, 150);
    mmoText->setReadOnly(true);
    chkSkipInfo = new QCheckBox(this);
    chkSkipInfo->setGeometry(8, 200, 300, 20);
    btnOK = new QPushButton(this);
    btnOK->setGeometry(320, 214, 92, 28);
    connect(chkSkipInfo, &QCheckBox::clicked, this, [this] { RunGuarded([this] { chkSkipInfoClick(); }); });
    connect(btnOK, &QPushButton::clicked, this, [this] { RunGuarded([this] { btnOKClick(); }); });
    ApplyLanguageTexts();
}

void TfrmLoginInfo::ApplyLanguageTexts()
{
    SetCaption(LangText(txt::LoginInformation));
    chkSkipInfo->setText(LangText(txt::SkipInfoNextLogin));
    btnOK->setText(LangText(txt::Ok));
    FitTexts(this);
}

void TfrmLoginInfo::ShowLoginInfo()
{
    chkSkipInfo->setChecked(ReadSkipInfo(chkSkipInfo->isChecked()));
    if (chkSkipInfo->isChecked())
        return;
    // The texts are filled in before show(), so the window appears with its contents in place.
    UpdateLanguage();
    show();
    raise();
}

void TfrmLoginInfo::UpdateLanguage()
{
    ApplyLanguageTexts();
    if (TccLink)
        FillFromTradeLink();
}

void TfrmLoginInfo::FillFromTradeLink()
{
    const bool hidden = HasRight(Right::HideServerDetails);
    // At most 16 bytes are read, so an id that fills them needs no terminating zero.
    const std::string userId(LoginSession.userId, strnlen(LoginSession.userId, 16));
    char value[kCertFieldSize];
    if (hidden) {
        pnlCompanyName->setText(QString::fromStdString(userId));
    } else if (TccLink->GetPeerOrganizationName(value, sizeof value) >= 0) {
        // The longest heading is 100 + 1 + 900 bytes and a zero, 1002 in all, so it fits.
        char heading[1100];
        std::snprintf(heading, sizeof heading, "%.100s@%.900s", userId.c_str(), value);
        pnlCompanyName->setText(QString::fromUtf8(heading));
    }
    mmoText->clear();
    for (const TSubjectField& field : kSubjectFields) {
        if (hidden && !field.shownWhenHidden)
            continue;
        // One buffer serves each field in turn; a negative result means it holds nothing to show,
        // and the line is left out.
        if ((TccLink->*field.read)(value, sizeof value) < 0)
            continue;
        mmoText->appendPlainText(
            QStringLiteral("%1: %2").arg(LangText(field.label), QString::fromUtf8(value)));
    }
}

void TfrmLoginInfo::chkSkipInfoClick()
{
    if (TRegIniPtr root = OpenRootIni()) {
        root->WriteBool("Login", "SkipInfo", chkSkipInfo->isChecked());
        (void)CloseIni(std::move(root)); // a failed save is in the program log
    }
}

void TfrmLoginInfo::btnOKClick()
{
    close();
}

void RecaptionLoginInfo()
{
    // The QPointer turns null when the window is destroyed, so this test covers both a window not
    // yet made and one already gone.
    if (frmLoginInfo)
        frmLoginInfo->UpdateLanguage();
}

void ShowLoginInfo()
{
    if (!frmLoginInfo)
        frmLoginInfo = new TfrmLoginInfo(MainForm());
    frmLoginInfo->ShowLoginInfo();
}
