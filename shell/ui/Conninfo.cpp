/*
 * Shows the state of the server links in a grid and lets the user act on them from title-bar
 * buttons. The rows are fixed when the window is built; a timer then polls the links and rewrites
 * only the rows that changed. Picking a row opens a shared modal box, which builds its text each
 * time it is shown. The server-group panel takes its list from ServerNav, and its confirm button
 * hands the chosen index to ReconnectPriceLinks. Both window classes share this implementation and
 * differ in form style, reuse rule and the events registered for them.
 */
#include "shell/ui/Conninfo.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "base/registry/Reginifile.h"
#include "core/Commondata.h"
#include "core/Commonio.h"
#include "core/Langtext.h"
#include "core/Rights.h"
#include "core/Textids.h"
#include "platform/gui/Captionbtns.h"
#include "platform/gui/Controls.h"
#include "platform/gui/Formplace.h"
#include "platform/gui/Keptdialog.h"
#include "platform/gui/Timer.h"
#include "session/Linkcheck.h"
#include "session/Servernav.h"
#include "shell/ui/Fanoutevents.h"
#include "shell/ui/Mainwin.h"
#include "shell/ui/Windowfactory.h"

using namespace qm::gui;

namespace {

constexpr int kPollMs = 100;
constexpr int kWindowWidth = 410;
constexpr int kWindowHeight = 215;
constexpr int kTopPanelHeight = 59;
// The single-mode toolbar is 65 high; windows sit 5 below it.
constexpr int kSingleModeTop = 70;
constexpr int kSingleModeRightGap = 162;
const char* const kConHelpPage = "help=08010000";

// The grid's columns from left to right; kColumnCount stands last and so gives their number, 4.
enum Column : int { colName, colStatus, colHostIndex, colHost, kColumnCount };

bool IsSingleWindow()
{
    // A hook that is not set counts as normal mode.
    return MainWindowHooks().isSingleWindow && MainWindowHooks().isSingleWindow();
}

// The panel that moves the price-side links to another group.
bool ServerPanelAllowed()
{
    return HasRight(Right::ServerNavigation);
}

} // namespace

// --- Connection Information ---------------------------------------------------

TfrmConInfo::TfrmConInfo(QWidget* owner)
    : Form({.style = FormStyle::Dialog,
            .border = BorderStyle::Single,
            .position = FormPosition::MainFormCenter},
           owner)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    mmoText = new QPlainTextEdit(this);
    mmoText->setReadOnly(true);
    layout->addWidget(mmoText);
    SetClientSize(483, 270);
}

void TfrmConInfo::ShowLink(const QString& name, KvtSockCli* link)
{
    if (!link)
        return;
    // Stored before ShowModal, because FormShow reads both while the box opens.
    name_ = name;
    link_ = link;
    ShowModal();
}

void TfrmConInfo::FormShow()
{
    SetCaption(LangText(txt::ConnectionInformation));
    // The lines are gathered once per showing, so the box is a snapshot and does not follow the
    // link while it stays open.
    QStringList lines;
    if (link_)
        for (const std::string& line : ConInfoLines(name_.toStdString(), *link_))
            lines << QString::fromStdString(line);
    mmoText->setPlainText(lines.join(QLatin1Char('\n')));
}

TfrmConInfo* ConInfoBox()
{
    return &qm::gui::KeptDialog<TfrmConInfo>(MainForm());
}

// --- Connection Status ---------------------------------------------------------

std::function<void(const char*)>& TfrmConStatus::WebHelpOpener()
{
    // Empty until someone assigns it. UpdateLanguage decides from it whether the help button
    // shows, so an opener set later appears in an open window only after its next language update.
    static std::function<void(const char*)> opener;
    return opener;
}

void TfrmConStatus::Register()
{
    using namespace qm::wm;
    // A closed window can still exist until it is freed; closed_ keeps it from being taken for
    // reuse in that time.
    const auto reusable = [](Form& form) { return !static_cast<TfrmConStatus&>(form).closed_; };
    RegisterWindowClass<TfrmConStatus>(
        {.needsLogin = false, .instances = Instances::Restore, .reusable = reusable});
    // This class gets no desktop handlers below, only those for language and refresh.
    RegisterWindowClass<TfrmConStatus1>({.needsLogin = false});
    Answer<LanguageEvent, TfrmConStatus>(
        [](TfrmConStatus& window, LanguageEvent&) { window.UpdateLanguage(); });
    Answer<RefreshConStatusEvent, TfrmConStatus>(
        [](TfrmConStatus& window, RefreshConStatusEvent&) { window.Refresh(); });
    Answer<SaveDesktopEvent, TfrmConStatus>([](TfrmConStatus& window, SaveDesktopEvent& event) {
        window.SaveDesktop(*event.file, event.section);
    });
    Answer<LoadDesktopEvent, TfrmConStatus>([](TfrmConStatus& window, LoadDesktopEvent& event) {
        window.LoadDesktop(*event.file, event.section);
    });
    Answer<LanguageEvent, TfrmConStatus1>(
        [](TfrmConStatus1& window, LanguageEvent&) { window.UpdateLanguage(); });
    Answer<RefreshConStatusEvent, TfrmConStatus1>(
        [](TfrmConStatus1& window, RefreshConStatusEvent&) { window.Refresh(); });
}

TfrmConStatus::TfrmConStatus(QWidget* owner) : TfrmConStatus({.style = FormStyle::MdiChild}, owner) {}

TfrmConStatus1::TfrmConStatus1(QWidget* owner) : TfrmConStatus({.style = FormStyle::TopLevel}, owner) {}

TfrmConStatus::TfrmConStatus(const FormOptions& options, QWidget* owner) : Form(options, owner)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    captionButtons = new CaptionButtons(this);
    // The order of these calls must match the kBtn enum, because the click handler receives the
    // position: "?" is 0, "C" 1, "S" 2 and "-" 3.
    captionButtons->Add(QStringLiteral("?"), QString());
    captionButtons->Add(QStringLiteral("C"), QString());
    captionButtons->Add(QStringLiteral("S"), QStringLiteral("Switch"));
    captionButtons->Add(QStringLiteral("-"), QString(), true);
    captionButtons->OnClick = [this](int index, bool down) { CaptionButtonClick(index, down); };
    layout->addWidget(captionButtons);

    pnlTop = new QWidget(this);
    pnlTop->setFixedHeight(kTopPanelHeight);
    auto* top = new QHBoxLayout(pnlTop);
    lblChangeServer = new QLabel(pnlTop);
    lblChangeServer->setTextFormat(Qt::PlainText);
    cboChangeServer = new QComboBox(pnlTop);
    cboChangeServer->setFixedWidth(208);
    btnConfirm = new QPushButton(pnlTop);
    top->addWidget(lblChangeServer);
    top->addWidget(cboChangeServer);
    top->addWidget(btnConfirm);
    top->addStretch();
    pnlTop->hide();
    layout->addWidget(pnlTop);
    connect(btnConfirm, &QPushButton::clicked, this, [this] { btnConfirmClick(); });

    // Read once. Table rows and rows_ keep the same number and order from here on, so one index
    // serves both.
    rows_ = ConStatusRows();
    tblConStatus = new QTableWidget(static_cast<int>(rows_.size()), kColumnCount, this);
    tblConStatus->verticalHeader()->hide();
    tblConStatus->setSelectionMode(QAbstractItemView::ContiguousSelection);
    tblConStatus->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Each cell gets its item now, because the poll and UpdateLanguage use item() without a null
    // test.
    for (int row = 0; row < tblConStatus->rowCount(); ++row)
        for (int col = 0; col < kColumnCount; ++col)
            tblConStatus->setItem(row, col, new QTableWidgetItem);
    connect(tblConStatus, &QTableWidget::cellDoubleClicked, this,
            [this](int row, int) { ShowLinkInfo(row); });
    layout->addWidget(tblConStatus);

    captionButtons->SetVisible(kBtnShowChangeServer, ServerPanelAllowed());
    tmrPoll = new Timer(this, kPollMs);
    tmrPoll->OnTimer = [this] { tmrPollTimer(); };
    // UpdateLanguage ends with a poll, so the grid is filled here already; the table, the caption
    // buttons, the panel's controls and tmrPoll must exist before this call.
    UpdateLanguage();
    FillServerGroups();
    SelectCurrentGroup();
    tmrPoll->SetEnabled(true);
    PlaceWindow();
}

void TfrmConStatus::PlaceWindow()
{
    if (IsSingleWindow()) {
        // With a main client width of 1280 the left edge is 1280 - 410 - 162 = 708.
        SetBounds(MainClientWidth - kWindowWidth - kSingleModeRightGap, kSingleModeTop, kWindowWidth,
                  kWindowHeight);
        return;
    }
    // Sets the size even when there is no main form to centre on. With one 1200 wide and 800 high,
    // the window then goes to 395, 292.
    SetBounds(Left(), Top(), kWindowWidth, kWindowHeight);
    if (QWidget* main = MainForm())
        SetBounds((main->width() - kWindowWidth) / 2, (main->height() - kWindowHeight) / 2, kWindowWidth,
                  kWindowHeight);
}

void TfrmConStatus::UpdateLanguage()
{
    SetCaption(LangText(txt::ConnectionStatusTitle));
    captionButtons->SetHint(kBtnSwitch, QStringLiteral("Switch"));
    captionButtons->SetVisible(kBtnHelp, static_cast<bool>(WebHelpOpener()));
    tblConStatus->setHorizontalHeaderLabels({LangText(txt::Link), LangText(txt::ConnectionStatus),
                                             QStringLiteral("#"), LangText(txt::ConnectionHost)});
    for (size_t row = 0; row < rows_.size(); ++row) {
        tblConStatus->item(int(row), colName)->setText(LangText(rows_[row].nameText));
        // The status texts are written again in the new language.
        tblConStatus->item(int(row), colStatus)->setText(QString());
    }
    lblChangeServer->setText(LangText(txt::ChangeServer));
    btnConfirm->setText(LangText(txt::Ok));
    FillServerGroups();
    // The emptied status cells differ from what the poll reads, so it fills them at once; a row
    // without a link stays empty.
    tmrPollTimer();
}

void TfrmConStatus::FillServerGroups()
{
    // Clearing the box loses the selection, so it is read first and put back by number. If index 3
    // was selected and only three groups remain, nothing is selected.
    const int selected = cboChangeServer->currentIndex();
    cboChangeServer->clear();
    for (const TServerHostGroup& group : ServerNav.groups)
        cboChangeServer->addItem(QString::fromUtf8(NavGroupName(group)));
    cboChangeServer->setCurrentIndex(selected < cboChangeServer->count() ? selected : -1);
}

void TfrmConStatus::SelectCurrentGroup()
{
    // An index beyond the list shows no selection.
    cboChangeServer->setCurrentIndex(
        ServerNav.manualServerIndex < cboChangeServer->count() ? ServerNav.manualServerIndex : -1);
}

void TfrmConStatus::Refresh()
{
    // The list must be filled before the selection, which is checked against its count.
    FillServerGroups();
    SelectCurrentGroup();
}

void TfrmConStatus::tmrPollTimer()
{
    // The timer rests during the poll, so polls cannot overlap. It is started again only at the
    // end: an early return added in between would stop the updates for good.
    tmrPoll->SetEnabled(false);
    bool rewritten = false;
    for (size_t i = 0; i < rows_.size(); ++i) {
        const TConLinkRow& row = rows_[i];
        if (!row.link())
            continue;
        const TConRowCells cells = ConRowCells(row);
        const int r = static_cast<int>(i);
        const QString status = QString::fromStdString(cells.status);
        const QString index = QString::fromStdString(cells.hostIndex);
        // Status and host index decide whether the row is rewritten; the host text is written
        // along with them.
        if (tblConStatus->item(r, colStatus)->text() == status &&
            tblConStatus->item(r, colHostIndex)->text() == index)
            continue;
        tblConStatus->item(r, colStatus)->setText(status);
        tblConStatus->item(r, colHostIndex)->setText(index);
        tblConStatus->item(r, colHost)->setText(QString::fromStdString(cells.host));
        rewritten = true;
    }
    // Measuring the whole grid is left to polls that changed something, as this runs ten times a
    // second.
    if (rewritten)
        FitGrid();
    tmrPoll->SetEnabled(true);
}

void TfrmConStatus::FitGrid()
{
    tblConStatus->resizeColumnsToContents();
    tblConStatus->resizeRowsToContents();
}

void TfrmConStatus::ShowLinkInfo(int row)
{
    // Enter without a current row arrives here as -1.
    if (row < 0 || row >= static_cast<int>(rows_.size()))
        return;
    ConInfoBox()->ShowLink(tblConStatus->item(row, colName)->text(), rows_[row].link());
}

void TfrmConStatus::FormKeyDown(KeyCode& key)
{
    // Only a plain Enter in the grid counts, so the key keeps its meaning in the group box and on
    // the button. Setting the code to 0 marks it as used.
    if (key.code == vk::Return && key.shift == 0 && tblConStatus->hasFocus()) {
        ShowLinkInfo(tblConStatus->currentRow());
        key.code = 0;
    }
}

void TfrmConStatus::CaptionButtonClick(int index, bool)
{
    switch (index) {
    case kBtnHelp:
        if (WebHelpOpener())
            WebHelpOpener()(kConHelpPage);
        break;
    case kBtnConnect:
        RequestClosedLinkAddresses();
        break;
    case kBtnSwitch:
        if (AskYesNoPopup(GetLangText(txt::WantSwitchNextPriceLinks), GetLangText(txt::SwitchPriceLinks)))
            RotatePriceServers();
        break;
    case kBtnShowChangeServer:
        // The panel follows the button's own down state, not the unused argument. Selecting the
        // current group afterwards drops a choice that was not confirmed.
        ShowServerPanel();
        SelectCurrentGroup();
        break;
    default:
        break;
    }
}

void TfrmConStatus::ShowServerPanel()
{
    // Both conditions are needed: a saved desktop can restore the button as down for a user who
    // lacks the right.
    pnlTop->setVisible(ServerPanelAllowed() && captionButtons->IsDown(kBtnShowChangeServer));
}

void TfrmConStatus::btnConfirmClick()
{
    const int selected = cboChangeServer->currentIndex();
    // Neither an empty selection (-1) nor the group already in use causes a reconnect.
    if (selected >= 0 && selected != ServerNav.manualServerIndex)
        ReconnectPriceLinks(selected);
}

void TfrmConStatus::FormClose(CloseAction& action)
{
    closed_ = true;
    action = CloseAction::Free;
}

void TfrmConStatus::SaveDesktop(TRegIniFile& file, std::string_view section)
{
    SaveFormBounds(*this, file, section);
    file.WriteBool(section, "ShowServerPanel", captionButtons->IsDown(kBtnShowChangeServer));
}

void TfrmConStatus::LoadDesktop(TRegIniFile& file, std::string_view section)
{
    SetLeft(file.ReadInteger(section, "Left", Left()));
    // Single-window mode ignores the saved top, while the left edge and the size still come from
    // the file.
    SetTop(IsSingleWindow() ? kSingleModeTop : file.ReadInteger(section, "Top", Top()));
    SetWidth(file.ReadInteger(section, "Width", Width()));
    SetHeight(file.ReadInteger(section, "Height", Height()));
    SetWindowState(file.ReadInteger(section, "WindowState", WindowState()));
    captionButtons->SetDown(kBtnShowChangeServer, file.ReadBool(section, "ShowServerPanel", false));
    ShowServerPanel();
}
