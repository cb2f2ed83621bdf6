/*
 * Provides two preference pages, one for margin alerts and one for simulated market orders, each a
 * set of controls on its own page_ widget. Shown reads the user's rights into rights_, which Load
 * uses to hide controls, so Shown has to run before Load. Validate and Store both read the
 * controls through ControlValues, so what is checked is what gets written. InstallPreferPages
 * registers a factory for each page.
 */
#include "accounts/ui/Preferpages.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "core/Options.h"
#include "core/Textids.h"
#include "links/Replymsg.h"
#include "platform/gui/Controls.h"
#include "platform/gui/Form.h"

namespace {

QLineEdit* PreferNumberEdit(QWidget* parent)
{
    auto* edit = new QLineEdit(parent);
    edit->setFixedWidth(60);
    return edit;
}

QLabel* PreferLabel(QWidget* parent, const QString& text = {})
{
    auto* label = new QLabel(text, parent);
    // By default a Qt label guesses whether its text is markup. Plain text makes signs such as "<"
    // and any translated text appear literally.
    label->setTextFormat(Qt::PlainText);
    return label;
}

std::string EditText(const QLineEdit* edit)
{
    return edit->text().toStdString();
}

} // namespace

TMarginWatchdogPage::TMarginWatchdogPage() : page_(new QWidget)
{
    auto* page = new QVBoxLayout(page_);
    // Indexed like level, so the first alert level plays sndMgnAlert1 and the second sndMgnAlert2.
    // The lambda below copies its entry, since this array is gone once the constructor returns.
    const TSoundIndex sounds[2] = {sndMgnAlert1, sndMgnAlert2};
    for (int i = 0; i < 2; ++i) {
        LevelControls& l = level[i];
        l.chkMALevel = new QCheckBox(page_);
        l.grpMALevel = new QGroupBox(page_);
        auto* grid = new QGridLayout(l.grpMALevel);
        l.lblMALevel = PreferLabel(l.grpMALevel);
        l.txtMALevel = PreferNumberEdit(l.grpMALevel);
        l.lblLALevel = PreferLabel(l.grpMALevel);
        l.txtLALevel = PreferNumberEdit(l.grpMALevel);
        l.chkMAPopup = new QCheckBox(l.grpMALevel);
        l.chkMASound = new QCheckBox(l.grpMALevel);
        l.lblMAPopupMsg = PreferLabel(l.grpMALevel);
        l.txtMAPopupMsg = new QLineEdit(l.grpMALevel);
        grid->addWidget(l.lblMALevel, 0, 0);
        grid->addWidget(PreferLabel(l.grpMALevel, QStringLiteral("<")), 0, 1);
        grid->addWidget(l.txtMALevel, 0, 2);
        grid->addWidget(PreferLabel(l.grpMALevel, QStringLiteral("%")), 0, 3);
        grid->addWidget(l.lblLALevel, 1, 0);
        grid->addWidget(PreferLabel(l.grpMALevel, QStringLiteral(">")), 1, 1);
        grid->addWidget(l.txtLALevel, 1, 2);
        grid->addWidget(PreferLabel(l.grpMALevel, QStringLiteral("%")), 1, 3);
        grid->addWidget(l.chkMAPopup, 2, 0);
        grid->addWidget(l.chkMASound, 2, 2);
        grid->addWidget(l.lblMAPopupMsg, 3, 0);
        grid->addWidget(l.txtMAPopupMsg, 3, 1, 1, 3);
        page->addWidget(l.chkMALevel);
        page->addWidget(l.grpMALevel);
        // Qt emits clicked for the user's action but not for setChecked, so Load has to call
        // ApplyLevelGroups itself.
        QObject::connect(l.chkMALevel, &QCheckBox::clicked, page_, [this] { ApplyLevelGroups(); });
        // The sound box lets the user hear the sound they switch on.
        QObject::connect(l.chkMASound, &QCheckBox::clicked, page_, [sound = sounds[i]](bool checked) {
            // Switching the box off plays nothing, and neither does Load when it ticks the box.
            if (checked)
                ReplyMsgHost->PlaySound(sound);
        });
    }
    auto* sleep = new QHBoxLayout;
    lblMASleepIntv = PreferLabel(page_);
    txtMASleepIntv = PreferNumberEdit(page_);
    sleep->addWidget(lblMASleepIntv);
    sleep->addWidget(txtMASleepIntv);
    sleep->addStretch();
    page->addLayout(sleep);
    page->addStretch();
}

// Besides setting the labels, this returns the page's own name in the current language.
QString TMarginWatchdogPage::ApplyLanguage()
{
    level[0].chkMALevel->setText(qm::gui::LangText(txt::PreferenceLevel1));
    level[1].chkMALevel->setText(qm::gui::LangText(txt::PreferenceLevel2));
    for (LevelControls& l : level) {
        l.chkMAPopup->setText(qm::gui::LangText(txt::Popup));
        l.chkMASound->setText(qm::gui::LangText(txt::PreferenceSound));
        l.lblMAPopupMsg->setText(qm::gui::LangText(txt::PopupMessageText));
        l.lblMALevel->setText(qm::gui::LangText(txt::PreferenceMarginLevel));
        l.lblLALevel->setText(qm::gui::LangText(txt::LoanPercent));
    }
    lblMASleepIntv->setText(qm::gui::LangText(txt::SleepIntervalSec));
    return qm::gui::LangText(txt::MarginWatchdog);
}

bool TMarginWatchdogPage::Shown()
{
    // The rights are kept because ApplyLevelGroups and Validate need them later; each call reads
    // them afresh.
    rights_ = MarginPreferRights();
    return rights_.visible;
}

void TMarginWatchdogPage::Load()
{
    const TMarginPreferValues v = LoadMarginPrefer();
    for (int i = 0; i < 2; ++i) {
        const TPreferAlertLevel& source = v.level[i];
        LevelControls& l = level[i];
        l.chkMALevel->setChecked(source.enabled);
        l.txtMALevel->setText(QString::fromStdString(source.marginLevel));
        l.txtLALevel->setText(QString::fromStdString(source.loanLevel));
        l.chkMAPopup->setChecked(source.popup);
        l.chkMASound->setChecked(source.sound);
        l.txtMAPopupMsg->setText(QString::fromStdString(source.popupMessage));
    }
    txtMASleepIntv->setText(QString::fromStdString(v.sleepIntv));
    // Must follow the loop, as the groups are enabled from the check boxes just loaded.
    ApplyLevelGroups();
}

// Each level's group follows its check box; the second level always pops up.
void TMarginWatchdogPage::ApplyLevelGroups()
{
    for (LevelControls& l : level) {
        l.grpMALevel->setEnabled(l.chkMALevel->isChecked());
        l.lblMALevel->setVisible(rights_.marginLevelVisible);
        l.txtMALevel->setVisible(rights_.marginLevelVisible);
        l.lblLALevel->setVisible(rights_.loanLevelVisible);
        l.txtLALevel->setVisible(rights_.loanLevelVisible);
    }
    // The user cannot change this box, so it keeps the state Load gave it. Qt leaves a child that
    // was disabled explicitly in that state when its group is enabled, so ticking the level does
    // not open it.
    level[1].chkMAPopup->setEnabled(false);
}

// Hidden and disabled controls are read too. A level that is switched off, or a field the rights
// hide, therefore hands back the text it was loaded with instead of losing it.
TMarginPreferValues TMarginWatchdogPage::ControlValues() const
{
    TMarginPreferValues v;
    for (int i = 0; i < 2; ++i) {
        const LevelControls& l = level[i];
        // The values are matched to the fields by position: enabled, margin level, loan level,
        // popup, sound, message. The margin and loan texts have the same type, so swapping them
        // would compile and mix up the two limits.
        v.level[i] = {l.chkMALevel->isChecked(), EditText(l.txtMALevel),    EditText(l.txtLALevel),
                      l.chkMAPopup->isChecked(), l.chkMASound->isChecked(), EditText(l.txtMAPopupMsg)};
    }
    v.sleepIntv = EditText(txtMASleepIntv);
    return v;
}

std::optional<std::string> TMarginWatchdogPage::Validate() const
{
    // The rights go along with the values, so the check can take account of which fields the user
    // may see.
    return ValidateMarginPrefer(ControlValues(), rights_);
}

// Writes the controls as they stand without checking them, so a caller that wants the check has to
// run Validate first.
void TMarginWatchdogPage::Store()
{
    StoreMarginPrefer(ControlValues());
}

TMarketOrderPage::TMarketOrderPage() : page_(new QWidget)
{
    auto* page = new QGridLayout(page_);
    chkClientMO = new QCheckBox(page_);
    lblClientMOTicks = PreferLabel(page_);
    txtClientMOTicks = PreferNumberEdit(page_);
    chkQuickClose = new QCheckBox(page_);
    page->addWidget(chkClientMO, 0, 0, 1, 2);
    page->addWidget(lblClientMOTicks, 1, 0);
    page->addWidget(txtClientMOTicks, 1, 1);
    page->addWidget(chkQuickClose, 2, 0, 1, 2);
    page->setRowStretch(3, 1);
    // Tied to clicked so that the disclaimer follows a user's click; ticking the box in Load does
    // not ask.
    QObject::connect(chkClientMO, &QCheckBox::clicked, page_, [this] { chkClientMOClick(); });
}

QString TMarketOrderPage::ApplyLanguage()
{
    chkClientMO->setText(qm::gui::LangText(txt::EnableSimulatedMarketOrder));
    lblClientMOTicks->setText(qm::gui::LangText(txt::Ticks));
    chkQuickClose->setText(qm::gui::LangText(txt::EnableQuickClosePosition));
    return qm::gui::LangText(txt::SimulatedMarketOrder);
}

bool TMarketOrderPage::Shown()
{
    rights_ = MarketOrderPreferRights();
    return rights_.visible;
}

void TMarketOrderPage::Load()
{
    const TMarketOrderPreferValues v = LoadMarketOrderPrefer();
    chkClientMO->setVisible(rights_.clientMOVisible);
    chkClientMO->setChecked(v.clientMO);
    txtClientMOTicks->setText(QString::fromStdString(v.clientMOTicks));
    chkQuickClose->setChecked(v.quickClose);
    chkQuickClose->setVisible(rights_.quickCloseVisible);
    // Quick close can be changed only while the simulated market order is on. This reads the box
    // set above, so it has to come after it. A disabled quick close box still keeps its tick.
    chkQuickClose->setEnabled(chkClientMO->isChecked());
}

// The box has already changed when this runs, so a refusal has to undo the tick. Calling
// setChecked emits no clicked, hence the question is not asked twice. Ticking the box and
// answering anything but yes leaves it off and quick close disabled; unticking asks nothing.
void TMarketOrderPage::chkClientMOClick()
{
    if (chkClientMO->isChecked()) {
        if (PreferDisclaimer->Ask() != qm::gui::mrYes)
            chkClientMO->setChecked(false);
    }
    // Reads the box again rather than the click, because the answer may have just unticked it.
    chkQuickClose->setEnabled(chkClientMO->isChecked());
}

TMarketOrderPreferValues TMarketOrderPage::ControlValues() const
{
    // Matched by position to the market order flag, the ticks text and the quick close flag. The
    // two flags share a type, so a swap would go unnoticed by the compiler.
    return {chkClientMO->isChecked(), EditText(txtClientMOTicks), chkQuickClose->isChecked()};
}

std::optional<std::string> TMarketOrderPage::Validate() const
{
    return ValidateMarketOrderPrefer(ControlValues());
}

void TMarketOrderPage::Store()
{
    StoreMarketOrderPrefer(ControlValues());
}

// The pages are registered as factories, so their widgets are built when a factory is called and
// not here. The name given in follows must match the one the margin page is registered under,
// since it ties the second page's place to the first.
void InstallPreferPages(qm::Installation& program)
{
    AddPreferPage(program, "MarginWatchdog", {}, [] { return std::make_unique<TMarginWatchdogPage>(); });
    AddPreferPage(program, "SimulatedMarketOrder", {.follows = {"MarginWatchdog"}},
                  [] { return std::make_unique<TMarketOrderPage>(); });
}
