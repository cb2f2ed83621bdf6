/*
 * Operates the Trader API module: starts and stops it, edits its ports and options, and shows its
 * log and connection state. The fields are filled from the module's settings, with the user's ini
 * file taking precedence, and are written back on a start and on closing. The module and its order
 * port reach the window through two callbacks, set in the constructor and cleared in the
 * destructor. Each change of state ends in RefreshStatus, which also decides what can be edited.
 * While the module runs, the window refuses to close.
 */
#include "api/ui/Traderapimain.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "api/Traderapi.h"
#include "core/Commondata.h"
#include "core/Options.h"
#include "core/Regini.h"
#include "core/Textids.h"
#include "platform/gui/Controls.h"
#include "platform/gui/Statusbar.h"
#include "shell/ui/Fanoutevents.h"
#include "shell/ui/Windowfactory.h"

using namespace qm::gui;

namespace {

// Section of the user's ini file for the ports, the local-only flag and the automatic order
// loading. The auto-start and show-messages flags are not kept here: they come from the module and
// go back to it.
constexpr const char* kSection = "TraderAPI";

// Surrounding blanks are dropped, so " 5000 " is both saved and parsed as "5000".
std::string Utf8(const QLineEdit* edit)
{
    return edit->text().trimmed().toStdString();
}

} // namespace

void TfrmTraderAPIMain::Register()
{
    // The window opens without a login; btnStartAPIClick makes its own check before anything is
    // started.
    qm::wm::RegisterWindowClass<TfrmTraderAPIMain>(
        {.needsLogin = false, .instances = qm::wm::Instances::KeepOne});
    qm::wm::Answer<qm::wm::LanguageEvent, TfrmTraderAPIMain>(
        [](TfrmTraderAPIMain& w, qm::wm::LanguageEvent&) { w.UpdateLanguage(); });
}

TfrmTraderAPIMain::TfrmTraderAPIMain(QWidget* owner)
    : Form({.style = FormStyle::TopLevel, .position = FormPosition::MainFormCenter}, owner)
{
    auto* layout = new QVBoxLayout(this);
    auto* buttons = new QHBoxLayout;
    btnStartAPI = new QPushButton(this);
    btnStartAPI->setObjectName("btnStartAPI");
    btnStopAPI = new QPushButton(this);
    btnStopAPI->setObjectName("btnStopAPI");
    buttons->addWidget(btnStartAPI);
    buttons->addWidget(btnStopAPI);
    buttons->addStretch();
    layout->addLayout(buttons);

    grpSettings = new QGroupBox(this);
    auto* grid = new QGridLayout(grpSettings);
    // Fills the caller's label and edit pointers through references. Nine digits at most keep any
    // typed number, up to 999999999, within int32_t.
    auto portRow = [&](int row, QLabel*& label, QLineEdit*& edit, const char* name) {
        label = new QLabel(grpSettings);
        edit = new QLineEdit(grpSettings);
        edit->setObjectName(name);
        edit->setMaxLength(9);
        label->setBuddy(edit);
        grid->addWidget(label, row, 0);
        grid->addWidget(edit, row, 1);
    };
    portRow(0, lblAPIOrderPort, txtAPIOrderPort, "txtAPIOrderPort");
    portRow(1, lblAPIPricePort, txtAPIPricePort, "txtAPIPricePort");
    portRow(2, lblApiTickerPort, txtApiTickerPort, "txtApiTickerPort");
    auto check = [&](int row, const char* name) {
        auto* box = new QCheckBox(grpSettings);
        box->setObjectName(name);
        grid->addWidget(box, row, 0, 1, 2);
        return box;
    };
    chkLocalOnly = check(3, "chkLocalOnly");
    chkAutoStart = check(4, "chkAutoStart");
    chkAutoLoadOrder = check(5, "chkAutoLoadOrder");
    chkShowAPIMsg = check(6, "chkShowAPIMsg");
    btnSendHeartbeat = new QPushButton(grpSettings);
    btnSendHeartbeat->setObjectName("btnSendHeartbeat");
    btnShowPending = new QPushButton(grpSettings);
    btnShowPending->setObjectName("btnShowPending");
    // The option is read once, when the window is built; a later change does not affect a window
    // that already exists.
    btnShowPending->setVisible(MachineOptions.EnableTestMenu);
    grid->addWidget(btnSendHeartbeat, 7, 0);
    grid->addWidget(btnShowPending, 7, 1);
    layout->addWidget(grpSettings);

    mmoText = new QPlainTextEdit(this);
    mmoText->setObjectName("mmoText");
    mmoText->setReadOnly(true);
    layout->addWidget(mmoText, 1);
    sbStatus = new StatusBar(this);
    sbStatus->AddPanel(120);
    sbStatus->AddPanel(0);
    layout->addWidget(sbStatus);

    connect(btnStartAPI, &QPushButton::clicked, this, [this] { btnStartAPIClick(); });
    connect(btnStopAPI, &QPushButton::clicked, this, [this] { btnStopAPIClick(); });
    connect(btnSendHeartbeat, &QPushButton::clicked, this, [this] { btnSendHeartbeatClick(); });
    connect(btnShowPending, &QPushButton::clicked, this, [this] { btnShowPendingClick(); });
    // This box and the next act on the order port at once, without waiting for a save. Qt emits
    // toggled for setChecked() too, so when LoadSettings changes a box, the new value also reaches
    // the order port.
    connect(chkShowAPIMsg, &QCheckBox::toggled, this, [](bool on) {
        if (TTraderApiModule* module = TraderApiModule())
            module->OrderPort().State().showMessages = on;
    });
    connect(chkAutoLoadOrder, &QCheckBox::toggled, this, [](bool on) {
        if (TTraderApiModule* module = TraderApiModule())
            module->OrderPort().State().autoLoadOrder = on;
    });
    if (TTraderApiModule* module = TraderApiModule()) {
        // Both callbacks capture this window and must not outlive it. They also keep working while
        // the window is merely hidden, so the memo goes on collecting lines.
        module->SetMemo(
            [this](const std::string& line) { mmoText->appendPlainText(QString::fromStdString(line)); });
        module->OrderPort().SetRefresh([this] { RefreshStatus(); });
    }
    SetBounds(Left(), Top(), 420, 480);
    // Needs every control above, and through RefreshStatus it also sets the first status texts and
    // enabling.
    UpdateLanguage();
}

TfrmTraderAPIMain::~TfrmTraderAPIMain()
{
    // Without this the module would go on calling into a destroyed window.
    if (TTraderApiModule* module = TraderApiModule()) {
        module->SetMemo(nullptr);
        module->OrderPort().SetRefresh(nullptr);
    }
}

void TfrmTraderAPIMain::UpdateLanguage()
{
    SetCaption(LangText(txt::TraderApi));
    btnStartAPI->setText(LangText(txt::StartApi));
    btnStopAPI->setText(LangText(txt::StopApi));
    grpSettings->setTitle(LangText(txt::Settings));
    lblAPIOrderPort->setText(LangText(txt::ApiOrderPort));
    lblAPIPricePort->setText(LangText(txt::ApiPricePort));
    lblApiTickerPort->setText(LangText(txt::ApiTickerPort));
    chkLocalOnly->setText(LangText(txt::ApiLocalOnly));
    chkAutoStart->setText(LangText(txt::ApiAutoStart));
    chkAutoLoadOrder->setText(LangText(txt::ApiAutoLoadOrder));
    chkShowAPIMsg->setText(LangText(txt::ShowApiMessages));
    btnSendHeartbeat->setText(LangText(txt::SendHeartbeat));
    btnShowPending->setText(LangText(txt::ShowPending));
    // The status panels hold translated text as well, so they have to be written again in the new
    // language.
    RefreshStatus();
}

void TfrmTraderAPIMain::FormShow()
{
    LoadSettings();
    RefreshStatus();
}

// The module's values serve as defaults, and an entry in the ini file overrides them. With an
// order port of 5000 in the module and no "OrderPort" entry, the field shows 5000; if the ini file
// cannot be opened, all fields show the module's values.
void TfrmTraderAPIMain::LoadSettings()
{
    TTraderApiModule* module = TraderApiModule();
    if (module == nullptr)
        return;
    const TTraderApiSettings& s = module->Settings();
    chkAutoStart->setChecked(s.autoStart);
    chkShowAPIMsg->setChecked(module->OrderPort().State().showMessages);
    bool localOnly = s.localOnly;
    bool autoLoad = s.autoLoadOrder;
    // Ports stay text here because the ini file stores them as typed, possibly not a valid number.
    // They are parsed only when the API is started.
    std::string ports[3] = {std::to_string(s.orderPort), std::to_string(s.pricePort),
                            std::to_string(s.tickerPort)};
    if (TRegIniPtr ini = OpenUserIni()) {
        localOnly = ini->ReadBool(kSection, "LocalOnly", localOnly);
        autoLoad = ini->ReadBool(kSection, "AutoLoadOrder", autoLoad);
        ports[0] = ini->ReadString(kSection, "OrderPort", ports[0]);
        ports[1] = ini->ReadString(kSection, "PricePort", ports[1]);
        ports[2] = ini->ReadString(kSection, "TickerPort", ports[2]);
        (void)CloseIni(std::move(ini));
    }
    chkLocalOnly->setChecked(localOnly);
    chkAutoLoadOrder->setChecked(autoLoad);
    txtAPIOrderPort->setText(QString::fromStdString(ports[0]));
    txtAPIPricePort->setText(QString::fromStdString(ports[1]));
    txtApiTickerPort->setText(QString::fromStdString(ports[2]));
}

// Stores the fields without checking them. A start calls this after its own checks, but closing
// calls it with whatever is typed, so port text may reach the ini file while the port numbers in
// the module stay as they were.
void TfrmTraderAPIMain::SaveSettings()
{
    TTraderApiModule* module = TraderApiModule();
    if (module == nullptr)
        return;
    if (TRegIniPtr ini = OpenUserIni()) {
        ini->WriteBool(kSection, "LocalOnly", chkLocalOnly->isChecked());
        ini->WriteString(kSection, "OrderPort", Utf8(txtAPIOrderPort));
        ini->WriteString(kSection, "PricePort", Utf8(txtAPIPricePort));
        ini->WriteString(kSection, "TickerPort", Utf8(txtApiTickerPort));
        ini->WriteBool(kSection, "AutoLoadOrder", chkAutoLoadOrder->isChecked());
        // The handle is given up by the move, so this has to follow the last write. A false result
        // is reported in the log, and the module's own settings below are still updated.
        if (!CloseIni(std::move(ini)))
            Write(QStringLiteral("Settings not saved"));
    }
    module->Settings().autoStart = chkAutoStart->isChecked();
    module->Settings().autoLoadOrder = chkAutoLoadOrder->isChecked();
    module->OrderPort().State().showMessages = chkShowAPIMsg->isChecked();
    module->OrderPort().State().autoLoadOrder = chkAutoLoadOrder->isChecked();
    // Comes after the assignments above so that it works on the new values.
    module->SaveRootSettings();
}

void TfrmTraderAPIMain::Write(const QString& text)
{
    // With a module the line goes to WriteLine alone; appending it here as well could show it
    // twice, since the module has the memo callback. Without one that callback was never set, so
    // the memo is written directly.
    if (TTraderApiModule* module = TraderApiModule())
        module->WriteLine(text.toStdString());
    else
        mmoText->appendPlainText(text);
}

void TfrmTraderAPIMain::btnStartAPIClick()
{
    TTraderApiModule* module = TraderApiModule();
    if (module == nullptr)
        return;
    // A user who may place orders for any account can start without an account login; everyone
    // else needs one.
    if (!HasRight(Right::AnyAccountOrders) && !IsAccountLoggedIn()) {
        Write(LangText(txt::ApiAccountNotLoggedIn));
        return;
    }
    const int32_t order = ParseApiPortText(Utf8(txtAPIOrderPort));
    const int32_t price = ParseApiPortText(Utf8(txtAPIPricePort));
    const int32_t ticker = ParseApiPortText(Utf8(txtApiTickerPort));
    // Negative means refused. All three are parsed first, but only the first bad one is named, in
    // the order of the fields: with a good order port and both others wrong, the message is about
    // the price port.
    if (order < 0 || price < 0 || ticker < 0) {
        Write(LangText(order < 0   ? txt::InvalidApiOrderPort
                       : price < 0 ? txt::InvalidApiPricePort
                                   : txt::InvalidApiTickerPort));
        return;
    }
    // Start() takes no arguments, so the settings must hold the new values before it is called.
    // The range of each port was settled by the parsing above.
    TTraderApiSettings& s = module->Settings();
    s.localOnly = chkLocalOnly->isChecked();
    s.orderPort = static_cast<uint16_t>(order);
    s.pricePort = static_cast<uint16_t>(price);
    s.tickerPort = static_cast<uint16_t>(ticker);
    SaveSettings();
    // Zero means started; any other result is only reported as a failure, and the fields saved
    // above stay saved.
    if (module->Start() == 0)
        Write(LangText(txt::ApiStartedNote));
    else
        Write(LangText(txt::StartApiFailed));
    RefreshStatus();
}

void TfrmTraderAPIMain::btnStopAPIClick()
{
    if (TTraderApiModule* module = TraderApiModule())
        module->Stop();
    Write(LangText(txt::ApiStoppedNote));
    RefreshStatus();
}

void TfrmTraderAPIMain::btnSendHeartbeatClick()
{
    if (TTraderApiModule* module = TraderApiModule())
        module->OrderPort().SendHeartbeat("This is test heartbeat");
}

void TfrmTraderAPIMain::btnShowPendingClick()
{
    if (TTraderApiModule* module = TraderApiModule())
        module->OrderPort().LogHeldTrades();
}

// Also called by the order port through the callback set in the constructor, so it takes
// everything from the module's present state and remembers nothing.
void TfrmTraderAPIMain::RefreshStatus()
{
    TTraderApiModule* module = TraderApiModule();
    const bool started = module != nullptr && module->Started();
    sbStatus->SetPanelText(0, LangText(started ? txt::ApiStarted : txt::ApiStopped));
    TextId connection = txt::ApiNoConnection;
    // Client numbers count from 0, and a negative one means none. A logged-in client takes
    // precedence over one that is merely connected: apiClient -1 with connectedClient 2 shows as
    // not logged in.
    if (module != nullptr && module->OrderPort().State().apiClient >= 0)
        connection = txt::ApiLoggedIn;
    else if (module != nullptr && module->OrderPort().State().connectedClient >= 0)
        connection = txt::ApiNotLoggedIn;
    sbStatus->SetPanelText(1, LangText(connection));
    SetEnableStates();
}

void TfrmTraderAPIMain::SetEnableStates()
{
    TTraderApiModule* module = TraderApiModule();
    const bool started = module != nullptr && module->Started();
    // The ports and the local-only flag are handed to the module only at a start, so editing them
    // while it runs would have no effect. The show-messages and order-loading boxes are left out
    // because they act immediately. The list names its type because the controls are of different
    // classes.
    for (QWidget* w : std::initializer_list<QWidget*>{btnStartAPI, chkLocalOnly, chkAutoStart,
                                                      txtAPIOrderPort, lblAPIOrderPort, txtAPIPricePort,
                                                      lblAPIPricePort, txtApiTickerPort, lblApiTickerPort})
        w->setEnabled(!started);
    btnStopAPI->setEnabled(started);
}

void TfrmTraderAPIMain::FormClose(CloseAction& action)
{
    TTraderApiModule* module = TraderApiModule();
    // A running API keeps the window open, and nothing is saved on this path; the user has to stop
    // it first.
    if (module != nullptr && module->Started()) {
        Write(LangText(txt::StopApiBeforeClose));
        action = CloseAction::None;
        return;
    }
    SaveSettings();
    // Hiding rather than destroying keeps the log text and both callbacks for the next opening.
    action = CloseAction::Hide;
}
