// The main window's menus, built from the menu table (shell/Mainmenu.h), and
// the menu commands that do more than open a window: desktop files, the
// screen lock, log decoding, fonts and colours.
#include "shell/ui/Mainwin.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QTimer>
#include <QToolButton>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <utility>

#include "core/Brokerlist.h"
#include "core/Clock.h"
#include "core/Commondata.h"
#include "core/Commonio.h"
#include "core/Desktopprop.h"
#include "core/Langtext.h"
#include "core/Options.h"
#include "core/Rights.h"
#include "core/Textids.h"
#include "core/ui/Debugwin.h"
#include "links/Clicall.h"
#include "links/Clientacc.h"
#include "links/Clientlog.h"
#include "links/Loginstate.h"
#include "links/Longpricedata.h"
#include "links/Optioncache.h"
#include "links/Pricereq.h"
#include "links/Tcclink.h"
#include "platform/gui/Controls.h"
#include "platform/gui/Convert.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/Menus.h"
#include "platform/gui/Registry.h"
#include "services/Profile.h"
#include "services/Shareddlgs.h"
#include "services/Weblinks.h"
#include "session/Deviceid.h"
#include "session/Logdecode.h"
#include "session/Loginreq.h"
#include "shell/Desktopfile.h"
#include "shell/Mainmenu.h"
#include "shell/Screenlock.h"
#include "shell/Singlemode.h"
#include "shell/Userkey.h"
#include "shell/Webbox.h"
#include "shell/Webdesktop.h"
#include "shell/ui/Autoforms.h"
#include "shell/ui/Desktop.h"
#include "shell/ui/Fanout.h"
#include "shell/ui/Mainmenuitems.h"
#include "shell/ui/Menucommands.h"
#include "shell/ui/Smalldlgs.h"
#include "shell/ui/Sysmsgbox.h"
#include "shell/ui/Webbox.h"
#include "shell/ui/Webhelpbox.h"
#include "shell/ui/Webmsgbox.h"
#include "shell/ui/Windowfactory.h"

using namespace qm::gui;

namespace {

constexpr const char* kNotAllowed = "Current User Not Allowed";
constexpr const char* kDesktopFilter = "Desktop File (*.sdt)|*.sdt";
// A desktop saved under a bare name is still listed by Load Desktop.
constexpr const char* kDesktopExt = "sdt";
// Applied to the UTF-8 bytes of the name, so a name in Chinese, at three bytes a character,
// reaches the limit after 333 characters.
constexpr size_t kMaxFileName = 1000;

// An item whose right the user lacks says so rather than nothing.
void SayNotAllowed(TextId item)
{
    // The item's text marks its access key with '&', which would show up as a plain character in
    // the box title.
    MessageBox(qm::gui::LangText(txt::CurrentUserNotAllowed),
               qm::gui::LangText(item).remove(QLatin1Char('&')));
}

// A help page that tells the web server whether a user is logged in.
void OpenLoginHelp(const char* helpId)
{
    // The longest id passed in this file, "help=whatsnew", gives "help=whatsnew&is_login=1", 24
    // characters, well within the buffer; a longer id would be cut by snprintf.
    char text[64];
    std::snprintf(text, sizeof text, "%s&is_login=%d", helpId, IsUserLoggedIn() ? 1 : 0);
    OpenWebHelp(text);
}
// Indexed by preset number: 0 futures, 1 options, 2 securities. kPresetLetters, the caption
// buttons and the preset menu commands use the same numbers, so a change of order has to be made
// in each of them.
constexpr TextId kTextSavePresetQuestion[3] = {txt::WantSaveDefaultFFutures, txt::WantSaveDefaultOOption,
                                               txt::WantSaveDefaultSSecurity};
constexpr const char* kPresetLetters[3] = {"f", "o", "s"};
// Applies to a check scheduled while a user is logged in; otherwise ScheduleUpgradeCheck leaves
// the timer's interval as it was.
constexpr int kUpgradeCheckDelayMs = 10000;
// How often the menu looks whether the public address has come.
constexpr int kPublicIpPollMs = 100;

TDesktopFont FromVclFont(const VclFont& font, const TDesktopFont& old)
{
    // Starts from the old font, so a field of TDesktopFont that the dialog does not offer keeps
    // its value.
    TDesktopFont result = old;
    std::snprintf(result.name, sizeof result.name, "%s", font.name.c_str());
    result.size = font.size;
    result.style = font.style;
    result.color = font.color;
    return result;
}

// The chosen file name, at most kMaxFileName characters; empty when cancelled.
std::string AskFileName(bool save, const QString& caption, const char* filter, const QString& initial = {},
                        const QString& defaultExt = {})
{
    FileRequest request{
        .save = save, .caption = caption, .filter = filter, .fileName = initial, .defaultExt = defaultExt};
    if (!FileDialog(request))
        return "";
    // toStdString gives UTF-8, and the cut is made on those bytes. Callers treat the empty string
    // as a cancelled dialog and stop there.
    return request.fileName.toStdString().substr(0, kMaxFileName);
}

// CTP Logout is there while a futures session is: its state is asked each
// time its menu opens. No session exists while the menus are made.
void ShowCtpLogoutState(QAction* action, bool sessionExists)
{
    action->setEnabled(sessionExists);
    action->setToolTip(sessionExists ? QString() : QString::fromUtf8(GetLangText(txt::CtpErrNotLoginYet)));
}

// The item starts disabled without asking the session control, then follows it at each
// aboutToShow, which Qt emits before the menu appears. Without a menu there is no such signal and
// the item stays disabled.
void BindCtpLogout(QAction* action, QMenu* menu)
{
    ShowCtpLogoutState(action, false);
    if (menu)
        QObject::connect(menu, &QMenu::aboutToShow, action, [action = QPointer<QAction>(action)] {
            if (action)
                ShowCtpLogoutState(action, qm::wm::CtpSessionControl->Exists());
        });
}

// A menu item that opens a keep-one window through its desktop opener.
} // namespace

// The action of the item made after `index` in the same menu, if any: an
// item added later goes in before it, at its place in the table.
QAction* TfrmMain::MadeSiblingAfter(const std::vector<TMenuItem>& items, size_t index) const
{
    // A null parent means the menu bar itself, so two rows are siblings when both parents are null
    // or both names are equal. With A and C made and B new between them, B gets C's action and
    // goes in before it. Rows without an action, such as groups, are passed over. A null result
    // means that the new item may stay at the end.
    const char* parent = items[index].parent;
    for (size_t next = index + 1; next < items.size(); ++next) {
        const char* other = items[next].parent;
        if (parent ? !other || std::strcmp(parent, other) != 0 : other != nullptr)
            continue;
        if (auto made = menuItems_.find(items[next].name); made != menuItems_.end())
            return made->second;
    }
    return nullptr;
}

// Makes the menu object for one table row and returns its action, or null for a group row, which
// has nothing to show. The parent is looked up with at, which throws when it is not made yet, so a
// submenu's row has to stand before the rows under it.
QAction* TfrmMain::MakeMenuEntry(const TMenuItem& item,
                                 const std::map<std::string, std::function<void()>>& commands)
{
    QMenu* parent = item.parent ? menus_.at(item.parent) : nullptr;
    const QString caption = QString::fromUtf8(item.formCaption);
    switch (item.kind) {
    case TMenuItem::Submenu: {
        QMenu* menu = parent ? parent->addMenu(caption) : MainMenu1->addMenu(caption);
        // Qt menus hide their actions' tool tips by default; the reason shown for a disabled CTP
        // Logout depends on this.
        menu->setToolTipsVisible(true);
        menus_[item.name] = menu;
        return menu->menuAction();
    }
    case TMenuItem::Separator:
        return AddMenuSeparator(parent);
    case TMenuItem::Group:
        return nullptr;
    case TMenuItem::Item:
        break;
    }
    auto command = commands.find(item.name);
    // An empty function marks a row that has no command in MenuCommands; the binding below tests
    // for it.
    std::function<void()> click = command != commands.end() ? command->second : std::function<void()>{};
    QAction* action = parent ? AddMenuItem(parent, caption, click) : MainMenu1->addAction(caption);
    // QMenuBar's addAction makes a bare action here, so a top-level item's command has to be
    // connected by hand.
    if (!parent && click)
        connect(action, &QAction::triggered, this, click);
    // A row that names a window to open is bound to that opener first. A row with neither opener
    // nor command goes to BindMenuCommand under its name, so a misspelt name in MenuCommands ends
    // up there rather than failing at start.
    if (item.opens)
        qm::wm::BindOpener(action, item.opens);
    else if (!click)
        qm::wm::BindMenuCommand(action, parent, item.name);
    else if (std::strcmp(item.name, "mnuLogoutCTP") == 0)
        BindCtpLogout(action, parent);
    if (item.shortcut)
        action->setShortcut(QKeySequence(QString::fromUtf8(item.shortcut)));
    // Comes after the bindings, so the table's flag has the last word over an enabled state set
    // while binding.
    if (item.disabled)
        action->setEnabled(false);
    return action;
}

// Makes the items of the table not made yet, each at its place among those
// made: the frame's at start, a folder's when its installation adds them.
void TfrmMain::MakeNewMenuItems()
{
    // Built once per run and shared by the new rows; the lambdas are copied into the actions, so
    // the map may go afterwards.
    const auto commands = MenuCommands();
    const std::vector<TMenuItem>& items = menuTable_.Items();
    for (size_t index = 0; index < items.size(); ++index) {
        const TMenuItem& item = items[index];
        // Makes the function repeatable: a second run adds just the rows whose names have no
        // action yet. Names therefore have to be unique across the whole table, not just within
        // one menu.
        if (menuItems_.count(item.name))
            continue;
        QAction* action = MakeMenuEntry(item, commands);
        if (!action)
            continue;
        // insertAction takes an action that the widget already holds out of its old place first,
        // so this moves the item and does not show it twice. At start the rows are made in table
        // order, no later sibling exists yet, and nothing is moved.
        QWidget* container = item.parent ? static_cast<QWidget*>(menus_.at(item.parent)) : MainMenu1;
        // Made at the end of its menu; moved before the next item made.
        if (QAction* before = MadeSiblingAfter(items, index))
            container->insertAction(before, action);
        menuItems_[item.name] = action;
        // emplace leaves an existing entry alone, so a visibility set by InitialVisibility or by
        // the rules survives; hiddenAtStart counts just for a name that is new to the map.
        menuVisibility_.emplace(item.name, !item.hiddenAtStart);
    }
}

// Runs before the other menu functions here, since they read the maps and buttons it fills. The
// visibility comes first so that MakeNewMenuItems finds its entries. The at calls throw if the
// table lacks one of these names, so renaming a row there means renaming it here too.
void TfrmMain::CreateMenus()
{
    menuVisibility_ = menuTable_.InitialVisibility();
    MakeNewMenuItems();

    mnuFile = menus_.at("mnuFile");
    mnuTools = menus_.at("mnuTools");
    mnuDesktop = menus_.at("mnuDesktop");
    mnuTest = menus_.at("mnuTest");
    mnuLogin = menuItems_.at("mnuLogin");
    mnuLogout = menuItems_.at("mnuLogout");
    mnuEnglish = menuItems_.at("mnuEnglish");
    mnuTChinese = menuItems_.at("mnuTChinese");
    mnuSChinese = menuItems_.at("mnuSChinese");
    mnuExit = menuItems_.at("mnuExit");
    mnuClock = menuItems_.at("mnuClock");
    mnuTopmost = menuItems_.at("mnuTopmost");
    mnuDebugBox = menuItems_.at("mnuDebugBox");
    mnuShowStatusBar = menuItems_.at("mnuShowStatusBar");
    mnuEnableAutoSize = menuItems_.at("mnuEnableAutoSize");

    // Has to come before ShowMenuVisibility, which uses the three preset buttons without a null
    // check.
    CreateCaptionButtons();
    ShowMenuVisibility();
    // The window menu: its fixed items, then the open windows.
    windowListSeparator_ = AddMenuSeparator(mnuDesktop);
    // The list is filled at each opening, so it shows the windows open at that moment.
    connect(mnuDesktop, &QMenu::aboutToShow, this, [this] { FillWindowList(); });
}

// Adds a folder's rows to a group and brings the new items in line with the present language and
// user. False means that the table did not take the rows, and then no menu has changed.
bool TfrmMain::AddMenuItems(const char* group, std::span<const TMenuItem> items)
{
    if (!menuTable_.Add(group, items))
        return false;
    MakeNewMenuItems();
    // Until started_ is set, the new items keep the formCaption from their rows.
    if (started_)
        ApplyMenuCaptions();
    // With a user logged in, the new items have to go through the rights rules at once; otherwise
    // they would show their start state until the rules are next applied.
    if (IsLoggedWithLink())
        ApplyUserRights();
    else
        ShowMenuVisibility();
    return true;
}

// Takes the rows out of the table first, because the loop below tells from a failed Find that an
// item's parent goes in the same call. Such an item is deleted along with its submenu, and a
// second delete here would hit freed memory.
void TfrmMain::RemoveMenuItems(std::span<const TMenuItem> items)
{
    if (!menuTable_.Remove(items))
        return;
    // A submenu takes the items under it along.
    for (const TMenuItem& item : items) {
        const bool underRemovedMenu = item.parent && !menuTable_.Find(item.parent);
        if (!underRemovedMenu) {
            // A submenu stands in both maps, but its entry in menuItems_ is the QMenu's own
            // menuAction, which goes with the menu. So the menu is looked for first and just one
            // of the two is deleted.
            if (auto menu = menus_.find(item.name); menu != menus_.end())
                delete menu->second;
            else
                delete menuItems_.at(item.name);
        }
    }
    // The maps hold plain pointers, so the entries have to go before ShowMenuVisibility or
    // ApplyMenuCaptions next walks them. This is a second pass because the first still looks names
    // up in menus_.
    for (const TMenuItem& item : items) {
        menus_.erase(item.name);
        menuItems_.erase(item.name);
        menuVisibility_.erase(item.name);
    }
}

void AddMainMenuItems(qm::Installation& program, const char* group, std::span<const TMenuItem> items)
{
    // An installation run again finds its items there and leaves them to
    // the one that added them.
    if (!frmMain || !frmMain->AddMenuItems(group, items))
        return;
    // The window may be gone by the time the installation is undone, hence the QPointer. The span
    // is captured without its elements, so the caller's item array has to live as long as the
    // installation; a static table does.
    program.OnUninstall([window = QPointer<TfrmMain>(frmMain), items] {
        if (window)
            window->RemoveMenuItems(items);
    });
}

// Builds the small buttons at the right end of the menu bar. They are children of the corner
// widget, which belongs to the bar, so they are hidden and destroyed together with it.
void TfrmMain::CreateCaptionButtons()
{
    auto* corner = new QWidget(MainMenu1);
    auto* layout = new QHBoxLayout(corner);
    layout->setContentsMargins(0, 0, 0, 0);
    const auto button = [&](const char* name, const char* label, std::function<void()> click) {
        auto* tool = new QToolButton(corner);
        tool->setObjectName(QString::fromUtf8(name));
        tool->setText(QString::fromUtf8(label));
        tool->setAutoRaise(true);
        connect(tool, &QToolButton::clicked, this, std::move(click));
        layout->addWidget(tool);
        return tool;
    };
    btnHelp = button("btnHelp", "?", [] { OpenWebHelp("help=00000000"); });
    // The single-window user's status window is a plain top-level window.
    btnStatus = button("btnStatus", "C", [] {
        qm::wm::OpenWindow(HasRight(Right::SingleWindow) ? "TfrmConStatus1" : "TfrmConStatus");
    });
    btnDesktopFuture = button("btnDesktopFuture", "F", [this] { LoadPresetDesktop(0); });
    btnDesktopOption = button("btnDesktopOption", "O", [this] { LoadPresetDesktop(1); });
    btnDesktopStock = button("btnDesktopStock", "S", [this] { LoadPresetDesktop(2); });
    MainMenu1->setCornerWidget(corner, Qt::TopRightCorner);
}

// Maps item names to what a click does. MakeMenuEntry looks rows up here by name, and an entry
// without a row in the table has no effect. The lambdas that capture this are run from actions in
// this window's own menus.
std::map<std::string, std::function<void()>> TfrmMain::MenuCommands()
{
    using namespace qm::wm;
    const auto adminOnly = [](void (*show)()) {
        // The right is read at the click and not while the map is built, so one menu serves users
        // with different rights. A user who is not an administrator gets no message.
        return [show] {
            if (HasRight(Right::Administrator))
                show();
        };
    };
    // A web report of the logged-in user; its opener checks the right.
    const auto webReport = [this](std::function<void(const char* user)> open) {
        return [this, open] {
            // The link is looked up at the click too, so a report address that arrives after the
            // menus are made still counts.
            if (WebLink(kWebReportBase).empty())
                MessageBox(QString::fromUtf8(kNotAllowed), Caption());
            else if (open)
                open(LoginSession.userId);
        };
    };
    // The news and text page queries: the number the user types, no product.
    const auto textQuery = [](const char* prompt, char kind) {
        return [prompt, kind] {
            QString number;
            if (!qm::gui::InputQuery(QStringLiteral("Input"), QString::fromLatin1(prompt), number))
                return;
            const std::string query = number.trimmed().toStdString();
            // Reached without a link as well: a missing TccLink and a failed send both end in the
            // log line, and the user sees no box.
            if (!TccLink || TccLink->SendTextQuery("", query.c_str(), static_cast<int8_t>(kind)) != 0)
                WriteLog("Text query %c %.100s not sent", kind, query.c_str());
        };
    };
    return {
        {"mnuLogin", [] { CliLogin(); }},
        {"mnuLogout", [this] { mnuLogoutClick(); }},
        {"mnuEnglish", [] { SetLanguage(LANG_ENGLISH); }},
        {"mnuTChinese", [] { SetLanguage(LANG_TRADITIONAL); }},
        {"mnuSChinese", [] { SetLanguage(LANG_SIMPLIFIED); }},
        {"mnuExit", [this] { Close(); }},
        {"mnuInputOddLotTrade", [] { ShowOddLotTrade(""); }},
        {"mnuCliCashReq", [] { ShowCashWithdrawal(""); }},
        {"mnuAccDeposit", [] { ShowCashBox(""); }},
        {"mnuAccWithdrawal", [] { ShowCashWithdrawal(""); }},
        {"mnuLogoutCTP", CtpLogout},
        {"mnuCutMargin", ShowCutMargin},
        {"mnuMarginCallList", [] { MarginCallListOpeners->ShowMarginCallList(); }},
        {"mnuLoanCallMV", [] { MarginCallListOpeners->ShowLoanCallMVList(); }},
        {"mnuLoanCallMR", [] { MarginCallListOpeners->ShowLoanCallMRList(); }},
        {"mnuCashInOut", adminOnly([] { ShowCashBox(""); })},
        {"mnuUnpresentedChange", adminOnly([] { ShowUnpresentedCash(""); })},
        {"mnuPosChange", adminOnly([] { ShowPosChange(""); })},
        {"mnuCreditChange", adminOnly(ShowCreditLimitChange)},
        {"mnuMaxMarginChange", adminOnly([] {
             // Two checks in a row: adminOnly drops a user who is not an administrator without a
             // word, while an administrator with neither of these rights is told so. One of the
             // two rights is enough.
             if (HasRight(Right::Derivatives) || HasRight(Right::OptionPositions))
                 ShowMaxMarginChange();
             else
                 SayNotAllowed(txt::MaximumMarginChangeMenu);
         })},
        {"mnuMaxLoanLimitChange", adminOnly([] {
             if (HasRight(Right::Securities))
                 ShowMaxLoanLimitChange();
             else
                 SayNotAllowed(txt::MaximumLoanLimitChangeMenu);
         })},
        {"mnuAccControl", adminOnly(ShowAccControl)},
        {"mnuUserControl", ShowUserControl},
        {"mnuWebOrderDist", webReport(OpenOrderDistPage)},
        {"mnuWebOrderLog", [] { OpenAllOrderLog(LoginSession.userId, ""); }},
        {"mnuOpenTradeReport", [] { OpenOpenTradeReport("", "", ""); }},
        {"mnuTeaching", [] { OpenOnlineTeaching(LoginSession.userId, 0); }},
        {"mnuCustomerOpinion", [] { OpenCustomerOpinion(); }},
        {"mnuWhatsNew", [] { OpenLoginHelp("help=whatsnew"); }},
        {"mnuUserManual", [] { OpenLoginHelp("help=00000000"); }},
        {"mnuFAQ", [] { OpenWebHelp("help=faq"); }},
        {"mnuToolKit", OpenToolKit},
        {"mnuSaveDesktopWeb", [] { SaveDesktopToWeb(); }},
        {"mnuLoadDesktopWeb", [] { LoadDesktopFromWeb(); }},
        {"mnuNewWebMsg", OpenNewSysMsgBox},
        {"mnuWebChart",
         [] {
             // The cast gives null when no window of this class was opened, and the mode is then
             // left alone.
             if (auto* box = qobject_cast<TfrmWebBox*>(OpenWindow("TfrmWebBox")))
                 box->SetMode(kWebBoxChart);
         }},
        {"mnuWebPosDist", webReport([](const char* user) { OpenPosDistPage(user, ""); })},
        {"mnuMarginCallReport", webReport(OpenMarginCallReport)},
        {"mnuWhatIfCallReport", webReport(OpenWhatIfCallReport)},
        {"mnuDoneTradeReport", webReport(OpenTradeReportPage)},
        {"mnuGenMsg", [] { OpenSysMsgBoxKind(0); }},
        {"mnuNewNewsBox", [] { OpenSysMsgBoxKind(1); }},
        {"mnuNewTextPageBox", [] { OpenSysMsgBoxKind(2); }},
        {"mnuNewMostActiveSecBox", [] { OpenSysMsgBoxKind(3); }},
        {"mnuNewIndexBox", [] { OpenSysMsgBoxKind(4); }},
        {"mnuNewOddLotBox", [] { OpenSysMsgBoxKind(5); }},
        {"mnuTradeMessage", [] { OpenSysMsgBoxKind(6); }},
        {"mnuServerMsg",
         [] {
             // Checked at the click as well, so the item does nothing for a user without the right
             // even if it is visible.
             if (HasRight(Right::ServerMessage))
                 OpenSysMsgBoxKind(8);
         }},
        {"mnuWebPrice",
         [this] {
             if (WebLink(kWebPricePage).empty())
                 MessageBox(QString::fromUtf8(kNotAllowed), Caption());
             else if (auto* box = qobject_cast<TfrmWebBox*>(OpenWindow("TfrmWebBox")))
                 box->SetMode(kWebBoxPrice);
         }},
        {"mnuProgramPrice",
         [] {
             // The hook may be unset, and an empty std::function would throw when called.
             if (const auto& open = MainWindowHooks().openDdePriceInfo)
                 open();
         }},
        {"mnuGenPrefer", ShowPreferences},
        {"mnuAccPref", ShowAccPreference},
        {"mnuChgPsw", ChangePasswordUnlessDemo},
        {"mnuDataFont", [this] { PickFont(DesktopFonts.system); }},
        {"mnuTickerFont", [this] { PickFont(DesktopFonts.ticker); }},
        {"mnuOptPriceFont", [this] { PickFont(DesktopFonts.optPrice); }},
        {"mnuDataColor", [this] { PickColour(DesktopColors.foreground); }},
        {"mnuBidColor", [this] { PickColour(DesktopColors.bid); }},
        {"mnuAskColor", [this] { PickColour(DesktopColors.ask); }},
        {"mnuTableL1Color", [this] { PickColour(DesktopColors.background); }},
        {"mnuTableL2Color", [this] { PickColour(DesktopColors.background2); }},
        {"mnuOrderEntryColor", [this] { PickColour(DesktopColors.orderEntryBackground); }},
        {"mnuShapeTextColor", [this] { PickColour(chartShapeTextColor_); }},
        {"mnuSetOrderButS", [this] { SetOrderButtonSize(8); }},
        {"mnuSetOrderButM", [this] { SetOrderButtonSize(10); }},
        {"mnuSetOrderButL", [this] { SetOrderButtonSize(12); }},
        {"mnuSaveDesktop", [this] { SaveDesktopToFile(); }},
        {"mnuLoadDesktop", [this] { LoadDesktopFromFile(); }},
        {"mnuL1D1", [] { LockDesktop(); }},
        {"mnuSaveDesktopFuture", [this] { SavePresetDesktop(0); }},
        {"mnuSaveDesktopOption", [this] { SavePresetDesktop(1); }},
        {"mnuSaveDesktopStock", [this] { SavePresetDesktop(2); }},
        {"mnuLoadDesktopFuture", [this] { LoadPresetDesktop(0); }},
        {"mnuLoadDesktopOption", [this] { LoadPresetDesktop(1); }},
        {"mnuLoadDesktopStock", [this] { LoadPresetDesktop(2); }},
        {"mnuTopmost", [this] { mnuTopmostClick(); }},
        {"mnuCheckUpgrade", CheckUpgradeNow},
        {"mnuDisclaimer", [] { ShowDisclaimer(); }},
        {"mnuAbout", ShowAbout},
        {"mnuDebugBox",
         [] {
             if (TfrmDebug* box = DebugBox())
                 box->ShowDebug();
         }},
        {"mnuShowStatusBar", [this] { mnuShowStatusBarClick(); }},
        {"mnuPrintUserOptions", DumpOptions},
        {"mnuShowSysInfo", DumpSystemInfo},
        // The item copies its mark into the option; it does not toggle it.
        {"mnuEnableAutoSize", [this] { MachineOptions.AutoSize = mnuEnableAutoSize->isChecked(); }},
        {"mnuGetLocalhost",
         [] {
             // Starts as an empty string, so the box shows no text rather than stray memory if the
             // address is not filled in.
             char address[kDeviceTextSize] = "";
             GetLocalIp(address);
             MessageBox(QString::fromUtf8(address), QStringLiteral("Internal IP"));
         }},
        {"mnuGetMac",
         [] {
             char address[kDeviceTextSize] = "";
             GetMacAddress(address);
             MessageBox(QString::fromUtf8(address), QStringLiteral("MAC"));
         }},
        {"mnuGetCpuDist",
         [] {
             char serial[101] = "";
             GetDeviceSerial(serial, sizeof serial);
             DebugPrint("DevicedId----:%.100s", serial);
         }},
        {"mnuShowPriceRequest", DumpPriceRequestList},
        {"mnuShowLongPriceReq", DumpLongPriceRequestList},
        {"mnuShowTickerReq", DumpTickerRequestList},
        {"mnuShowBroker", DumpBrokerList},
        {"mnuUpdateVolatility", [] { UpdateOptionUnderlyingPrices(true); }},
        {"mnuMgnCallAcc", [] { MarginCallListOpeners->ShowMarginCallList(); }},
        {"mnuTest1", [] { MarginCallListOpeners->ShowLoanCallMVList(); }},
        {"mnuGetInternet", [this] { ShowExternalIp(); }},
        {"mnuSetSingleTitleBar", [this] { LoadSingleDesktopFile(); }},
        // The browser needs no emulation setting here: the data folder is made again.
        {"mnuCheckIEVersion", InitDataFolder},
        {"mnuNewsQuery", textQuery("News No.", 'N')},
        {"mnuTextPageQuery", textQuery("Page No.", 'P')},
        {"mnuDecodeLog", [this] { DecodeLog(1); }},
        {"mnuDecodeLog2", [this] { DecodeLog(2); }},
        {"mnuSaveSingleDesktop",
         [this] {
             const std::string file = AskFileName(true, qm::gui::LangText(txt::SaveDesktopTitle),
                                                  kDesktopFilter, {}, QString::fromLatin1(kDesktopExt));
             if (file.empty())
                 return;
             // Follows the same steps as SaveDesktopToFile but passes true as the second flag,
             // which the two other save paths here leave false.
             SaveAllDesktop(false, true);
             ExportDesktopSettings(file.c_str());
         }},
    };
}

void TfrmMain::ShowMenuVisibility()
{
    // The map may hold names without a menu item, so a missing one is skipped here. The preset
    // buttons are tool buttons outside menuItems_ and read their state from the same map; their
    // three keys have to be there, as at throws otherwise.
    for (const auto& [name, shown] : menuVisibility_)
        if (auto item = menuItems_.find(name); item != menuItems_.end())
            item->second->setVisible(shown);
    btnDesktopFuture->setVisible(menuVisibility_.at(kPresetButtons[0]));
    btnDesktopOption->setVisible(menuVisibility_.at(kPresetButtons[1]));
    btnDesktopStock->setVisible(menuVisibility_.at(kPresetButtons[2]));
}

TMenuState TfrmMain::MenuState() const
{
    // A snapshot taken afresh for each use. With no isSingleWindow hook set, single is false.
    // completeMenuState runs last and can overwrite what was filled in before it.
    TMenuState state;
    state.logged = IsLoggedWithLink();
    state.single = MainWindowHooks().isSingleWindow && MainWindowHooks().isSingleWindow();
    state.testMenu = MachineOptions.EnableTestMenu;
    if (MainWindowHooks().completeMenuState)
        MainWindowHooks().completeMenuState(state);
    return state;
}

QAction* TfrmMain::MenuItem(const std::string& name) const
{
    auto item = menuItems_.find(name);
    return item != menuItems_.end() ? item->second : nullptr;
}

void TfrmMain::ApplyMenuCaptions()
{
    for (const TMenuItem& item : menuTable_.Items()) {
        if (item.textId == txt::NoText)
            continue;
        // Submenus are in both maps, so menus_ is asked first and the title is set on the QMenu.
        // For the rest, at requires that a row with a text id has been made into an item.
        if (auto menu = menus_.find(item.name); menu != menus_.end())
            menu->second->setTitle(qm::gui::LangText(item.textId));
        else
            menuItems_.at(item.name)->setText(qm::gui::LangText(item.textId));
    }
    // Items whose window is not built say so in the new language too.
    for (const auto& [name, item] : menuItems_)
        qm::wm::RecaptionNotAvailable(item);
    const std::pair<QToolButton*, TextId> hints[] = {{btnHelp, txt::Help},
                                                     {btnStatus, txt::ConnectionStatusHint},
                                                     {btnDesktopFuture, txt::FuturesPresetHint},
                                                     {btnDesktopOption, txt::OptionPresetHint},
                                                     {btnDesktopStock, txt::SecurityPresetHint}};
    for (const auto& [button, id] : hints)
        button->setToolTip(qm::gui::LangText(id));
    // These shared texts are not menu captions, but they depend on the language too and are
    // renewed in the same pass.
    AdminRoleText = qm::gui::LangText(txt::Administrator);
    ClientRoleText = qm::gui::LangText(txt::Client);
    MarketMakerRoleText = qm::gui::LangText(txt::MarketMaker);
}

// Sets the visibility of the menu bar and the top menus from the present login state. The rules
// write to menuVisibility_, and nothing shows on screen until ShowMenuVisibility.
void TfrmMain::ApplyMenuRights()
{
    const TMenuState state = MenuState();
    // With nobody logged in, the next login's menus wait for its business date.
    if (!state.logged)
        menusReleased_ = false;
    // Hides the bar just while single-window mode and a login come together: single and logged out
    // shows it, single and logged in hides it. For a user with the SingleWindow right, the bar is
    // left as it is.
    if (!HasRight(Right::SingleWindow))
        MainMenu1->setVisible(!(state.single && state.logged));
    ApplyTopMenuRules(state, menuVisibility_);
    ShowMenuVisibility();
}

// Users with the BusinessDate right get their top menus later, through ReleaseDeferredMenus; for
// others they are set at once. The item rules run in both cases and come second, so they work on
// top of what the top-menu rules put in the map.
void TfrmMain::ApplyUserRights()
{
    if (!HasRight(Right::BusinessDate) || menusReleased_)
        ApplyMenuRights();
    menuTable_.ApplyItemRules(MenuState(), menuVisibility_);
    ShowMenuVisibility();
    CheckOrderButtonSize();
}

void TfrmMain::ReleaseDeferredMenus()
{
    // Set before the call, since ApplyUserRights would otherwise skip the top menus again for a
    // user with the BusinessDate right. ApplyMenuRights clears it once nobody is logged in.
    menusReleased_ = true;
    ApplyUserRights();
}

void TfrmMain::EnableAccountCommands()
{
    const bool enabled = AccountCommandsEnabled();
    // at throws for a name that has no item, so this can run no earlier than CreateMenus, and the
    // names in kAccountCommands have to match the table.
    for (const char* name : kAccountCommands)
        menuItems_.at(name)->setEnabled(enabled);
}

void TfrmMain::HideMainMenu()
{
    MainMenu1->setVisible(false);
    // Hidden directly, without touching menuVisibility_, so the next ShowMenuVisibility brings
    // back the ones the map allows.
    for (QToolButton* button : {btnDesktopStock, btnDesktopOption, btnDesktopFuture})
        button->hide();
    SetClientSize(1019, 715);
}

void TfrmMain::ShowMainMenu()
{
    MainMenu1->setVisible(true);
    // Follows the line above because the rules may hide the bar again, as they do for a logged-in
    // single-window session. It also restores the preset buttons that HideMainMenu hid.
    ApplyMenuRights();
}

void TfrmMain::LogoutIfLinkClosed()
{
    // The two tests differ when the status still says logged in but the link is gone; the logout
    // brings them together. The rights are applied afterwards in either case, so the menus follow
    // the state after the logout.
    if (UserLoginStatus == UserStatus::LoggedIn && !IsLoggedWithLink())
        CliLogout();
    ApplyMenuRights();
}

void TfrmMain::CheckOrderButtonSize()
{
    // The mark follows the stored font size and not the last click, so it is also right after a
    // desktop with another size is loaded and the rights are applied. Setting size 10 through the
    // menu, for instance, marks the M item if OrderButtonSizeItem names it.
    const std::string checked = OrderButtonSizeItem(DesktopFonts.accButton.size);
    for (const char* name : {"mnuSetOrderButS", "mnuSetOrderButM", "mnuSetOrderButL"}) {
        QAction* item = menuItems_.at(name);
        item->setCheckable(true);
        SetMenuItemChecked(item, checked == name);
    }
}

void TfrmMain::SetOrderButtonSize(int32_t size)
{
    DesktopFonts.accButton.size = size;
    CheckOrderButtonSize();
    DisplaySettingsChanged();
}

// The common end of a font, colour or button-size change. The open windows are told first, so they
// show the change even when saving fails, and a failure goes to the log.
void TfrmMain::DisplaySettingsChanged()
{
    BroadcastDisplaySettings();
    if (SaveDesktopProperties() != 0)
        WriteLog("Desktop properties not saved");
}

void TfrmMain::PickFont(TDesktopFont& font)
{
    // The dialog works on a copy, because font refers straight to the setting in use: a cancel
    // leaves it untouched and nothing is broadcast or saved. PickColour does the same.
    VclFont chosen = ToVclFont(font);
    if (!FontDialog(chosen))
        return;
    font = FromVclFont(chosen, font);
    DisplaySettingsChanged();
}

void TfrmMain::PickColour(TColor& colour)
{
    TColor chosen = colour;
    if (!ColorDialog(chosen))
        return;
    colour = chosen;
    DisplaySettingsChanged();
}

void TfrmMain::SaveDesktopToFile()
{
    const std::string file = AskFileName(true, qm::gui::LangText(txt::SaveDesktopTitle), kDesktopFilter, {},
                                         QString::fromLatin1(kDesktopExt));
    if (file.empty())
        return;
    // Comes after the file dialog, so a cancelled dialog leaves the stored desktop as it was.
    SaveAllDesktop(false, false);
    if (ExportDesktopSettings(file.c_str()) != 0)
        WriteLog("Save Desktop: %.1000s not written", file.c_str());
}

void TfrmMain::ShowExternalIp()
{
    // Made at the first request and kept by the window, so a second click reaches the same lookup
    // and Start can turn it down while one is under way.
    if (!publicIp_)
        publicIp_ = std::make_unique<qm::PublicIpLookup>();
    // A lookup under way shows its own box when it ends.
    if (!publicIp_->Start(qm::PublicIpUrlSetting(), qm::PublicIpCachePath()))
        return;
    // Polls with a timer rather than waiting in place, so the window stays usable during the
    // lookup. The timer is a child of the window and goes with it if the window closes first.
    auto* wait = new QTimer(this);
    connect(wait, &QTimer::timeout, this, [this, wait] {
        std::string address;
        if (!publicIp_->TakeResult(&address))
            return;
        // This lambda runs inside the timer's own signal, so the timer cannot be deleted on the
        // spot; deleteLater leaves that to the event loop.
        wait->deleteLater();
        MessageBox(QString::fromUtf8(address.c_str()), QStringLiteral("Externet IP"));
    });
    wait->start(kPublicIpPollMs);
}

void TfrmMain::LoadSingleDesktopFile()
{
    const std::string file = SingleDesktopFileName(
        true, [](const std::string& name) { return QFileInfo::exists(QString::fromStdString(name)); });
    // A failed import ends here, before the loads, so the windows now open stay as they are. The
    // other two load commands keep the same order: import, properties, then windows.
    if (ImportDesktopSettings(file.c_str()) != 0)
        return;
    LoadDesktopProperties();
    LoadAllDesktop(false);
}

void TfrmMain::LoadDesktopFromFile()
{
    const std::string file = AskFileName(false, qm::gui::LangText(txt::LoadDesktopTitle), kDesktopFilter);
    // A cancelled dialog gives an empty name, and the test order keeps it from reaching the
    // import.
    if (file.empty() || ImportDesktopSettings(file.c_str()) != 0)
        return;
    LoadDesktopProperties();
    LoadAllDesktop(false);
}

void TfrmMain::DecodeLog(int kind)
{
    const time_t now = static_cast<time_t>(qm::NowSeconds());
    struct tm local {};
    localtime_r(&now, &local);
    char name[600];
    // Proposes today's log by weekday, counted from Sunday as 0: on a Wednesday the name ends in
    // _3 for kind 1 and in _week3 otherwise. The folder is cut at 500 characters, which leaves
    // room in the 600-byte buffer for the rest.
    std::snprintf(name, sizeof name, kind == 1 ? "%.500s/quelmont_%d" : "%.500s/quelmont_week%d",
                  GetDataFolder().c_str(), local.tm_wday);
    FileRequest request{
        .caption = qm::gui::LangText(txt::LoadDesktopTitle), .filter = "*.log|*.log", .fileName = name};
    if (!FileDialog(request))
        return;
    const std::string file = request.fileName.toStdString().substr(0, kMaxFileName);
    // Kind 1 is the older log format with its own decoder; the user may pick a different file than
    // the proposed one, but the decoder still follows the menu item.
    if (kind == 1)
        DecodeOldLog(file.c_str());
    else
        DecodeLogFile(file.c_str());
}

namespace {

// Preset has to be 0 to 2, as it indexes the letters unchecked. Saving passes false for fallBack
// and loading passes true, so just a load may end up with a substitute name.
std::string PresetDesktopFile(int preset, bool fallBack)
{
    return PresetDesktopFileForScreen(kPresetLetters[preset], fallBack);
}

} // namespace

void TfrmMain::SavePresetDesktop(int preset)
{
    // No and Cancel have the same effect here: an answer other than Yes leaves the preset file
    // unchanged.
    if (MessageBox(qm::gui::LangText(kTextSavePresetQuestion[preset]),
                   qm::gui::LangText(txt::SaveDefaultDesktopTitle), MB_YESNOCANCEL) != mrYes)
        return;
    SaveAllDesktop(false, false);
    const std::string file = PresetDesktopFile(preset, false);
    if (ExportDesktopSettings(file.c_str()) != 0)
        WriteLog("Save Desktop: %.1000s not written", file.c_str());
}

void TfrmMain::LoadPresetDesktop(int preset)
{
    const int answer = MessageBox(qm::gui::LangText(txt::WantSaveCurrentDesktop),
                                  qm::gui::LangText(txt::LoadDefaultDesktop), MB_YESNOCANCEL);
    // Cancel gives up the load, No loads without saving, and Yes saves first. Cancelling the file
    // dialog inside SaveDesktopToFile does not stop the load, since that function reports nothing
    // back.
    if (answer == mrCancel)
        return;
    if (answer == mrYes)
        SaveDesktopToFile();
    const std::string file = PresetDesktopFile(preset, true);
    if (ImportDesktopSettings(file.c_str()) != 0)
        return;
    LoadDesktopProperties();
    LoadAllDesktop(false);
}

void TfrmMain::CheckUpgradeNow()
{
    // The user asked for this check, so a negative result gets an answer too; the timed check
    // below stays silent in that case.
    if (IsNewerVersion())
        qm::wm::ShowUpgradeWindow();
    else
        MessageBox(qm::gui::LangText(txt::UsingLatestVersion), qm::gui::LangText(txt::CheckUpdate));
}

// Starts the timer for one later check. A logged-in user gets the ten-second delay, so the upgrade
// window does not come up in the middle of the login; report is kept in upgradeMessages_.
void TfrmMain::ScheduleUpgradeCheck(bool report)
{
    upgradeMessages_ = report;
    if (UserLoginStatus == UserStatus::LoggedIn)
        tmrCheckUpdate->SetInterval(kUpgradeCheckDelayMs);
    tmrCheckUpdate->SetEnabled(true);
}

void TfrmMain::tmrCheckUpdateTimer()
{
    // The timer would go on firing, so it is stopped first, which makes this a single check per
    // ScheduleUpgradeCheck and keeps it from firing again while the upgrade window is open.
    tmrCheckUpdate->SetEnabled(false);
    // The user may have logged out during the delay, so the login is tested again; UpgradeDue is
    // then asked with the start of the local day, not the present time.
    if (CliIsUserLoggedIn() && UpgradeDue(qm::TodayLocalMidnight()))
        qm::wm::ShowUpgradeWindow();
}
