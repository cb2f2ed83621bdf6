/*
 * Keeps the table of window classes and opens windows by class name. Modules register a create
 * function and an OpenRule; OpenWindow looks the class up, checks login and rights, then reuses an
 * open window or makes one, as the rule's instances value says. A class can carry several
 * registrations: the newest is in force, and an installation's registration is withdrawn by its
 * token when that installation is uninstalled. Menu actions bound to a class are enabled and
 * disabled as it gains its first registration or loses its last. Entries live in a vector, so a
 * pointer to one must be looked up again after code that may register classes.
 */
#include "shell/ui/Windowfactory.h"

#include "core/Commondata.h"
#include "core/Commonio.h"
#include "core/Langtext.h"
#include "core/Textids.h"
#include "links/Clicall.h"
#include "platform/gui/Controls.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/Registry.h"

#include <QAction>

#include <algorithm>
#include <array>

bool IsUserLoggedIn()
{
    return CliIsUserLoggedIn();
}

bool IsAccountLoggedIn()
{
    return CliIsAccLoggedIn();
}

namespace qm::wm {
namespace {

// The terminal's window classes in their order of kinds: the classes of the
// openers, then the classes that other modules create and the walks reach.
constexpr std::array<std::string_view, 71> kOrderOfKinds = {
    "TfrmTreePriceBox",
    "TfrmPriceDepth",
    "TfrmPriceDetail",
    "TfrmLongPrice",
    "TfrmOrderEntry2",
    "TfrmOrderEntry3",
    "TfrmOrderEntry4",
    "TfrmOrderEntry5",
    "TfrmOrderEntryMM2",
    "TfrmQuickOrderEntry",
    "TfrmMouseTrade",
    "TfrmTicker2",
    "TfrmAccBox",
    "TfrmPos",
    "TfrmPosBookBox",
    "TfrmAccMgn",
    "TfrmAETrade",
    "TfrmAETradeReport",
    "TfrmSysMsgBox",
    "TfrmConStatus",
    "TfrmSwitchSystem",
    "TfrmClock",
    "TfrmWebBox",
    "TfrmDailyChart",
    "TChartForm",
    "TfrmOptPrice",
    "TfrmRT",
    "TfrmOrderDeal",
    "TfrmOrderApprove",
    "TfrmStressTest",
    "TStoreOrderForm",
    "TfrmDdeOrder2",
    "TfrmOrderChart",
    "TfrmFXFut",
    "TfrmFXFutChild",
    "TfrmPriceAlert",
    "TfrmStrategyManager",
    "TfrmMsgBox",
    "TfrmScripter",
    "TUserFunctionBox",
    "TfrmQuickOrderEntry1",
    "TfrmNewOrderEntry",
    "TfrmNewSingleWin",
    "TfrmConStatus1",
    "TfrmMgnCallAccBox",
    "TfrmFinanInspectorBox",
    "TfrmOrderTradeLog",
    "TfrmNewVQChart",
    "TfrmNewVQChart2",
    "TfrmNewVQChart3",
    "TfrmAllTradeBlotter",
    "TfrmCTPMain",
    "TfrmCtpPrice",
    "TfrmCtpArbOrderBox",
    "TfrmCtpArbProductEntry",
    "TfrmCtpArbOrderEntry",
    "TfrmCtpArbOrderEntry2",
    "TfrmEasyOrderBox",
    "TfrmBulkOrderBox",
    "TfrmCheckCNIP",
    "TfrmWebHelpGeneral",
    "TfrmSingleWinToolbarBox",
    "TfrmMarketOrderEntry",
    "TfrmOptionPayOut",
    "TfrmNewSysMsgBox",
    "TfrmTradeBlotter",
    "TfrmDdeOrder",
    "TfrmNewOrderHistory",
    "TfrmWebChild",
    "TfrmOrderTrade",
    "TfrmWebOrderEntry",
};

// One registration of a class; token 0 names the one made outside an
// installation.
struct Registration {
    uint64_t token = 0;
    std::function<gui::Form*(QWidget*)> create{};
    // Rights, login, instance handling and hooks; they count only while this registration is the
    // newest.
    OpenRule rule{};
    // Stay leaves the windows open when the registration is withdrawn; GoWithTheClass has Make
    // record them for TakeBack to delete.
    MadeWindows made = MadeWindows::Stay;
    std::vector<QPointer<gui::Form>> windows{}; // those that go with it
};

// One class known by name. A listed class has an entry even with no registration, so an entry
// existing does not mean the class can be opened.
struct Entry {
    WindowClassInfo info;
    std::vector<Registration> registrations{}; // the newest last; none: not built
    // Turns null by itself when the window is destroyed, which is how OpenKeepOne knows it must
    // make a new one.
    QPointer<gui::Form> latest{};

    // The registration a window of the class is made with (the class is built).
    const OpenRule& Rule() const { return registrations.back().rule; }
};

struct ClassTable {
    std::vector<Entry> entries;
    // Raised before use, so installations get 1, 2, 3 and so on, and 0 stays free for
    // registrations outside one.
    uint64_t lastToken = 0;
};

// Never destroyed: an installation kept to the end of the process takes its
// classes back after the statics are gone.
ClassTable& Classes()
{
    static ClassTable& entries = *new ClassTable{[] {
        std::vector<Entry> listed;
        // The listed classes come first and in this order; classes registered under other names
        // are appended behind them.
        for (std::string_view id : kOrderOfKinds)
            listed.push_back(Entry{.info = {.id = std::string(id), .listed = true}});
        return listed;
    }()};
    return entries;
}

std::vector<Entry>& Entries()
{
    return Classes().entries;
}

// The menu items bound to openers, to enable when their class registers.
struct BoundOpener {
    QPointer<QAction> action;
    std::string id;
};
std::vector<BoundOpener>& BoundOpeners()
{
    static std::vector<BoundOpener> openers;
    // Actions deleted since the last call are dropped on each access. This can move the elements,
    // so do not call it while walking the list.
    std::erase_if(openers, [](const BoundOpener& opener) { return !opener.action; });
    return openers;
}

// Marks an action as not available, so that RecaptionNotAvailable can tell it from one disabled
// for another reason.
constexpr const char* kNotAvailableProperty = "qmNotAvailable";

void ShowOpenerState(QAction* action, bool built)
{
    action->setEnabled(built);
    action->setToolTip(built ? QString() : QString::fromUtf8(GetLangText(txt::AvailableVersion)));
    action->setProperty(kNotAvailableProperty, !built);
}

// The result points into the vector: adding or erasing an entry can invalidate it.
Entry* FindEntry(std::string_view id)
{
    auto& entries = Entries();
    auto it = std::find_if(entries.begin(), entries.end(),
                           [id](const Entry& entry) { return entry.info.id == id; });
    return it == entries.end() ? nullptr : &*it;
}

bool IsBuilt(const Entry* entry)
{
    return entry && !entry->registrations.empty();
}

void ShowOpeners(std::string_view id, bool built)
{
    for (const BoundOpener& opener : BoundOpeners())
        if (opener.action && opener.id == id)
            ShowOpenerState(opener.action, built);
}

// Makes a window with the class's newest registration, which keeps it when
// its windows go with it.
gui::Form* Make(Entry& entry)
{
    // Id and token are copied because create may register classes, which can move the table and
    // leave entry dangling.
    const std::string id = entry.info.id;
    const uint64_t token = entry.registrations.back().token;
    gui::Form* window = entry.registrations.back().create(gui::MainForm());
    // The window's making may have registered classes of its own.
    Entry* made = FindEntry(id);
    if (!made)
        return window;
    for (Registration& registration : made->registrations) {
        // Matching by token finds the registration that made the window even if a newer one was
        // added meanwhile.
        if (registration.token != token || registration.made != MadeWindows::GoWithTheClass)
            continue;
        // Windows closed since are dropped first, so the list does not grow with every window ever
        // opened.
        std::erase_if(registration.windows, [](const QPointer<gui::Form>& kept) { return !kept; });
        registration.windows.emplace_back(window);
    }
    return window;
}

void AddRegistration(const QMetaObject& windowClass, Registration registration)
{
    Entry* entry = FindEntry(windowClass.className());
    if (!entry) {
        Entries().push_back(Entry{.info = {.id = windowClass.className()}});
        // Taken after the push_back, which may have moved the entries.
        entry = &Entries().back();
    }
    entry->info.windowClass = &windowClass;
    // Added last, it takes over from earlier registrations, which stay underneath.
    entry->registrations.push_back(std::move(registration));
    ShowOpeners(windowClass.className(), true);
}

// Takes one installation's registration back, with the windows that go
// with it. A registration a test cleared is passed over.
void TakeBack(const std::string& id, uint64_t token)
{
    Entry* entry = FindEntry(id);
    if (!entry)
        return;
    auto& registrations = entry->registrations;
    const auto found = std::find_if(registrations.begin(), registrations.end(),
                                    [token](const Registration& r) { return r.token == token; });
    if (found == registrations.end())
        return;
    // Moved out before the erase destroys the registration that holds them.
    const std::vector<QPointer<gui::Form>> windows = std::move(found->windows);
    registrations.erase(found);
    // If others remain, the one now last is in force again: with tokens 0 and 3, taking back 3
    // restores the rule of 0, and the openers stay enabled.
    if (registrations.empty()) {
        // A listed class keeps its place in the order as an empty entry, while one added by name
        // disappears.
        if (entry->info.listed)
            *entry = Entry{.info = {.id = id, .listed = true}};
        else
            std::erase_if(Entries(), [&id](const Entry& e) { return e.info.id == id; });
        ShowOpeners(id, false);
    }
    // Deleted last, when the table is already consistent for anything their destructors look up. A
    // window that has gone in the meantime is null here, and deleting null does nothing.
    for (const QPointer<gui::Form>& window : windows)
        delete window.data();
}

bool RightsAllow(const OpenRule& rule)
{
    // One forbidding right refuses the window even if the user holds the required ones. Empty
    // lists refuse nothing, so a rule without rights lets everyone through.
    if (std::any_of(rule.forbiddenBy.begin(), rule.forbiddenBy.end(),
                    [](Right right) { return HasRight(right); }))
        return false;
    return std::all_of(rule.required.begin(), rule.required.end(),
                       [](Right right) { return HasRight(right); });
}

bool GuardPasses(const OpenRule& rule)
{
    return RightsAllow(rule) && (!rule.needsLogin || IsUserLoggedIn());
}

// A menu click the user's rights refuse says so; other openers (a desktop
// being loaded) pass over such a window without a word.
void OpenWindowForUser(const std::string& id, const QString& caption)
{
    // The box is for missing rights only; a class not built or a missing login is left to
    // OpenWindow, which shows no box.
    const Entry* entry = FindEntry(id);
    if (IsBuilt(entry) && !RightsAllow(entry->Rule())) {
        gui::MessageBox(gui::LangText(txt::CurrentUserNotAllowed), caption);
        return;
    }
    OpenWindow(id);
}

// The first open window of exactly the class that is not going away and
// passes the class's extra test. A closing window is never reused: it is
// freed once the event loop is back.
gui::Form* FindReusable(const Entry& entry)
{
    const int count = gui::MdiChildCount();
    for (int index = 0; index < count; ++index) {
        gui::Form* window = gui::MdiChildAt(index);
        // Comparing meta objects leaves derived classes out, which a cast would let in.
        if (!window || window->metaObject() != entry.info.windowClass || window->Closing())
            continue;
        if (!entry.Rule().reusable || entry.Rule().reusable(*window))
            return window;
    }
    return nullptr;
}

gui::Form* BringForward(Entry& entry, gui::Form* window)
{
    const OpenRule& rule = entry.Rule();
    // Focus leaves the window state alone, so a minimized window is not restored; the other case
    // restores, shows and raises it.
    if (rule.instances == Instances::Focus) {
        window->SetFocus();
    } else {
        window->SetWindowState(gui::wsNormal);
        window->Show();
        window->BringToFront();
    }
    if (rule.onFound)
        rule.onFound(*window);
    return window;
}

gui::Form* OpenKeepOne(Entry& entry)
{
    // Copied because Make can invalidate entry; the lookups below go by id for the same reason.
    const std::string id = entry.info.id;
    gui::Form* window = entry.latest;
    if (!window) {
        window = Make(entry);
        FindEntry(id)->latest = window;
    }
    window->Show();
    // Unlike BringForward, this runs onFound for a window just made as well, and setUp is not used
    // for KeepOne classes.
    if (const Entry* kept = FindEntry(id); IsBuilt(kept) && kept->Rule().onFound)
        kept->Rule().onFound(*window);
    return window;
}

} // namespace

void RegisterWindowClass(const QMetaObject& windowClass, std::function<gui::Form*(QWidget* owner)> create,
                         OpenRule rule)
{
    // Registered again, it replaces its own earlier registration.
    if (Entry* entry = FindEntry(windowClass.className()))
        std::erase_if(entry->registrations, [](const Registration& r) { return r.token == 0; });
    // Goes to the end of the list, so it is also in force over registrations made by
    // installations.
    AddRegistration(windowClass, {.create = std::move(create), .rule = std::move(rule)});
}

void RegisterWindowClass(Installation& program, const QMetaObject& windowClass,
                         std::function<gui::Form*(QWidget* owner)> create, OpenRule rule, MadeWindows made)
{
    const uint64_t token = ++Classes().lastToken;
    AddRegistration(windowClass,
                    {.token = token, .create = std::move(create), .rule = std::move(rule), .made = made});
    // The handler keeps the name and token, not a pointer, since the entry may have moved by the
    // time the installation ends.
    program.OnUninstall([id = std::string(windowClass.className()), token] { TakeBack(id, token); });
}

bool IsWindowClassBuilt(std::string_view id)
{
    return IsBuilt(FindEntry(id));
}

std::vector<WindowClassInfo> WindowClasses()
{
    std::vector<WindowClassInfo> classes;
    for (const Entry& entry : Entries())
        classes.push_back(entry.info);
    return classes;
}

// Returns null when the class is not built or the guard refuses; only the first case is logged.
// Callers must check the result before using the window.
gui::Form* OpenWindow(std::string_view id)
{
    Entry* entry = FindEntry(id);
    if (!IsBuilt(entry)) {
        WriteLog("Window class %.*s is not available", static_cast<int>(id.size()), id.data());
        return nullptr;
    }
    if (!GuardPasses(entry->Rule()))
        return nullptr;
    switch (entry->Rule().instances) {
    case Instances::KeepOne:
        return OpenKeepOne(*entry);
    case Instances::Focus:
    case Instances::Restore:
        // Finding none is no error: the switch is left and a window is made as for New.
        if (gui::Form* found = FindReusable(*entry))
            return BringForward(*entry, found);
        break;
    case Instances::New:
        break;
    }
    gui::Form* window = Make(*entry);
    // Looked up again, since making the window may have registered classes and moved the entries.
    entry = FindEntry(id);
    entry->latest = window;
    // An MDI child shows inside the main window at once.
    if (window->Style() == gui::FormStyle::MdiChild)
        window->Show();
    // The rule is copied because setUp may itself register classes, which could destroy the
    // function while it runs.
    if (const OpenRule rule = entry->Rule(); rule.setUp)
        rule.setUp(*window);
    return window;
}

gui::Form* LatestWindow(std::string_view id)
{
    const Entry* entry = FindEntry(id);
    // A hidden window counts as none, though the entry still remembers it.
    if (!entry || !entry->latest || !entry->latest->Visible())
        return nullptr;
    return entry->latest;
}

void SetLatestWindow(gui::Form* window)
{
    // A null window or one of an unknown class changes nothing.
    if (Entry* entry = window ? FindEntry(window->metaObject()->className()) : nullptr)
        entry->latest = window;
}

std::vector<gui::Form*> KeptWindows()
{
    std::vector<gui::Form*> kept;
    for (const Entry& entry : Entries())
        if (IsBuilt(&entry) && entry.Rule().instances == Instances::KeepOne && entry.latest)
            kept.push_back(entry.latest);
    return kept;
}

void BindOpener(QAction* action, std::string_view id)
{
    BindAvailability(action, id);
    // The action is also the context object, so the connection ends with it. The menu's
    // accelerator mark is removed for the box title: "&Clock" becomes "Clock".
    QObject::connect(action, &QAction::triggered, action, [action, id = std::string(id)] {
        OpenWindowForUser(id, action->text().remove(QLatin1Char('&')));
    });
}

void BindAvailability(QAction* action, std::string_view id)
{
    // Stored even when the class is not built yet, so that AddRegistration can enable the action
    // later.
    BoundOpeners().push_back({action, std::string(id)});
    ShowOpenerState(action, IsWindowClassBuilt(id));
}

void MarkNotAvailable(QAction* action)
{
    ShowOpenerState(action, false);
}

void MarkAvailable(QAction* action)
{
    ShowOpenerState(action, true);
}

void RecaptionNotAvailable(QAction* action)
{
    // Setting the state again fetches the tooltip in the current language; actions without the
    // mark are left alone.
    if (action->property(kNotAvailableProperty).toBool())
        ShowOpenerState(action, false);
}

namespace testing {

void ClearWindowClasses()
{
    auto& entries = Entries();
    // Classes known only through registration vanish, while listed ones return to their unbuilt
    // state in the same order.
    std::erase_if(entries, [](const Entry& entry) { return !entry.info.listed; });
    for (Entry& entry : entries)
        entry = Entry{.info = {.id = entry.info.id, .listed = true}};
}

std::function<void()> SaveWindowClasses()
{
    // Captures a copy of the table, so later changes do not reach it and the returned function can
    // be called more than once. The token counter is not rewound, so restored registrations never
    // share a token with later ones.
    return [saved = Entries()] { Entries() = saved; };
}

} // namespace testing
} // namespace qm::wm
