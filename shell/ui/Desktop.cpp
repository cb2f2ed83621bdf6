/*
 * Saves the open windows to the user's settings and opens them again. A save gives the MDI
 * children numbers from 1 and writes a type key and a subsection for each that is to be kept;
 * shared keep-one windows follow under sections of their own. A restore takes the numbers from the
 * highest down, looks the key up in one table, checks the row's condition, opens the class and
 * delivers a load event. The windows read and write their own settings in answer to such events.
 * Normal and single-window desktops use separate sections, and the latter restores entries
 * according to one view kind.
 */
#include "shell/ui/Desktop.h"

#include <QGuiApplication>
#include <QScreen>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <optional>
#include <string_view>

#include "core/Commondata.h"
#include "core/Commonio.h"
#include "core/Regini.h"
#include "core/Rights.h"
#include "platform/gui/Registry.h"
#include "services/Profile.h"
#include "services/Shareddlgs.h"
#include "services/Webopeners.h"
#include "shell/Singlemode.h"
#include "shell/ui/Entrypoints.h"
#include "shell/ui/Fanout.h"
#include "shell/ui/Mainwin.h"
#include "shell/ui/Singleview.h"
#include "shell/ui/Windowfactory.h"

namespace {

using namespace qm::wm;

// One form type key: the class saved under it, whether its entry comes back
// (given the restore's keepOpen) and the class whose opener restores it.
struct FormKey {
    // The text stored as the entry's type. Two rows may share it, as those of DDEORDER do.
    const char* key;
    const char* savedClass; // null: never written
    // Called at each restore, so the rights that count are those held at that moment, not those at
    // the time the table was built.
    std::function<bool(bool keepOpen)> restoreWhen;
    const char* openedClass = nullptr; // null: the saved class
    // Opening this row's window also sets CtpLoginFromDesktop.
    bool setsCtpLogin = false;
};

bool Always(bool)
{
    return true;
}
bool Never(bool)
{
    return false;
}
template <class Condition> std::function<bool(bool)> When(Condition condition)
{
    // Fits a condition without arguments to the table's signature by dropping keepOpen.
    return [condition](bool) { return condition(); };
}

bool DesktopSingleWindowMode();

bool OrderEntry3Allowed()
{
    // Refuses only a user who has BookingOnly and neither of the other two rights.
    return !HasRight(Right::BookingOnly) || HasRight(Right::TradeBooking) || HasRight(Right::ManualTrade);
}

// The order of the rows is the order of the class tests of the save and of
// the key comparisons of the restore.
const std::vector<FormKey>& FormKeys()
{
    // A save stops at the first row with the window's class. A restore passes over a row whose
    // condition fails and goes on searching. ENTERORDER3 has no saved class and is only read: it
    // opens TfrmOrderEntry3. Rows marked Never are saved but do not come back, and a TICKER entry
    // comes back only when keepOpen is false.
    static const std::vector<FormKey> keys = {
        {"PRICE", "TfrmTreePriceBox", Always},
        {"DEPTH", "TfrmPriceDepth", Always},
        {"PRICEDETAIL", "TfrmPriceDetail", Always},
        {"LONGDEPTH", "TfrmLongPrice", Always},
        {"ENTERORDEROLD", "TfrmOrderEntry2", When([] { return HasRight(Right::OldStyleOrderEntry); })},
        {"ENTERORDER", "TfrmOrderEntry3", When(OrderEntry3Allowed)},
        {"ENTERORDERINLAND", "TfrmOrderEntry4", When([] { return HasRight(Right::InlandOrderEntry); })},
        {"ENTERORDER3", nullptr, When(OrderEntry3Allowed), "TfrmOrderEntry3"},
        {"ENTERORDERMM2", "TfrmOrderEntryMM2", Always},
        {"QUICKENTERORDER", "TfrmQuickOrderEntry", When([] { return HasRight(Right::QuickOrderEntry); })},
        {"MOUSETRADE", "TfrmMouseTrade", When([] { return HasRight(Right::ClickToTrade); })},
        {"TICKER", "TfrmTicker2", [](bool keepOpen) { return !keepOpen; }},
        {"ACCOUNT", "TfrmAccBox", When([] { return !HasRight(Right::NoAccountWindow); })},
        {"POSITION", "TfrmPos", Always},
        {"POSBOOK", "TfrmPosBookBox", Always},
        {"AETRADE", "TfrmAETrade",
         When([] { return HasRight(Right::AeTrade) && HasRight(Right::Administrator); })},
        {"AETRADEREPORT", "TfrmAETradeReport", When([] { return HasRight(Right::Administrator); })},
        {"WEBORDER", "TfrmWebOrderEntry", When([] { return HasRight(Right::WebOrderEntry); })},
        {"SYSMSG", "TfrmSysMsgBox", Always},
        {"MARGIN", "TfrmAccMgn", When([] { return HasRight(Right::Administrator); })},
        {"CONSTATUS", "TfrmConStatus", Always},
        {"WEB", "TfrmWebBox", Always},
        {"PRICECHART", "TfrmDailyChart",
         When([] { return HasRight(Right::PriceCharts) || HasRight(Right::PriceChartsSecond); })},
        {"ORDERCHART", "TfrmOrderChart", Always},
        {"OPTPRICE", "TfrmOptPrice", When([] { return HasRight(Right::OptionTrading); })},
        {"ORDERDEAL", "TfrmOrderDeal",
         When([] { return HasRight(Right::ManualDealing) && HasRight(Right::Administrator); })},
        {"ORDERAPPROVE", "TfrmOrderApprove", When([] {
             // Administrator alone is not enough; one of the two approval rights must be there as
             // well.
             return (HasRight(Right::OrderApproval) || HasRight(Right::ApprovalRequeue)) &&
                    HasRight(Right::Administrator);
         })},
        {"TRADEBLOTTER", "TfrmTradeBlotter", Never},
        {"FXSPOT", "TfrmFXFut",
         When([] { return HasRight(Right::FxFuture) && DesktopModes->TestMenuEnabled(); })},
        {"FXFUTURE", "TfrmFXFutChild", When([] { return HasRight(Right::FxFuture); })},
        {"CLOCK", "TfrmClock", Always},
        {"VQCHARTFORM", "TChartForm", Always}, // restored by RestoreClassicChart
        {"DDEORDER", "TfrmDdeOrder", When([] { return HasRight(Right::DdePrice2); }), "TfrmDdeOrder2"},
        {"DDEORDER", "TfrmDdeOrder2", When([] { return HasRight(Right::DdePrice2); })},
        {"STRATEGYMANAGER", "TfrmStrategyManager", Always},
        {"PRICEALERT", "TfrmPriceAlert", When([] { return HasRight(Right::PriceAlert); })},
        {"STRATEGYMESSAGE", "TfrmMsgBox", Always},
        {"ADVANCEDORDER", "TfrmNewOrderEntry", When([] { return HasRight(Right::AdvanceOrder); })},
        {"ORDERTRADELOG", "TfrmOrderTradeLog", When([] { return HasRight(Right::OrderTradeMessage); })},
        {"VQNEWCHARTFORM", "TfrmNewVQChart", When([] { return HasRight(Right::ProChart); })},
        // The single-window desktop opens its own chart window 3.
        {"VQNEWCHARTFORM2", "TfrmNewVQChart2", When([] { return !DesktopSingleWindowMode(); })},
        {"VQNEWCHARTFORM3", "TfrmNewVQChart3", When([] { return !DesktopSingleWindowMode(); })},
        {"TRADEBLOTTERFORM", "TfrmAllTradeBlotter", When([] { return HasRight(Right::TradeBlotter); })},
        {"CTPMAIN", "TfrmCTPMain", When([] { return !HasRight(Right::NoCtpLoginBox); }), nullptr, true},
        {"CTPPRICE", "TfrmCtpPrice", When([] { return !HasRight(Right::NoCtpLoginBox); })},
        {"CTPPORDERTRADE", "TfrmCtpArbOrderEntry", Always},
        {"CTPARBPRODUCT", "TfrmCtpArbProductEntry", Always},
        {"CTPARBORDERENTRY2", "TfrmCtpArbOrderEntry2",
         When([] { return !HasRight(Right::NoSpreaderOrder); })},
        {"CTPARBORDERBOX", "TfrmCtpArbOrderBox", Always},
        {"SINGLESCRIPTER", "TfrmScripter", Always},
        {"EASYORDER", "TfrmEasyOrderBox", When([] { return !HasRight(Right::NoEasyOrder); })},
        {"BULKORDER", "TfrmBulkOrderBox",
         When([] { return HasRight(Right::BulkOrder) && HasRight(Right::Administrator); })},
        {"SWITCHSYSTEM", "TfrmSwitchSystem", Always},
        {"SINGLETOOLBAR", "TfrmSingleWinToolbarBox", Never},
        {"WEBHELPGENERAL", "TfrmWebHelpGeneral", Always},
    };
    return keys;
}

std::string Printf(const char* format, const char* text, int number)
{
    // snprintf cuts what does not fit and still ends the text with a null.
    char buffer[256];
    std::snprintf(buffer, sizeof buffer, format, text, number);
    return buffer;
}

std::string FormSection(const std::string& section, int number)
{
    // Section A and number 3 give A\Form3, the subsection that belongs to the value Type3 of
    // section A.
    return Printf("%.100s\\Form%d", section.c_str(), number);
}

std::string KeepOneSection(const std::string& section, const char* name)
{
    // Two parts of at most 100 characters and the 6 between them make 206, so the buffer holds the
    // whole name.
    char buffer[256];
    std::snprintf(buffer, sizeof buffer, "%.100s\\Form_%.100s", section.c_str(), name);
    return buffer;
}

std::string TypeName(int number)
{
    return "Type" + std::to_string(number);
}

bool DesktopSingleWindowMode()
{
    return DesktopModes->SingleWindowMode();
}

void SaveWindow(TRegIniFile& file, const std::string& section, int number, qm::gui::Form& window,
                bool noTickers)
{
    // This is the exact class name, not that of a base: a TfrmConStatus1 does not match the row of
    // TfrmConStatus. A window whose class has no row writes nothing, and its number stays a gap.
    const std::string_view className = window.metaObject()->className();
    for (const FormKey& row : FormKeys()) {
        if (!row.savedClass || className != row.savedClass)
            continue;
        if (noTickers && std::string_view(row.key) == "TICKER")
            return;
        // The window can decline to be saved. It is asked before the type is written, so a refusal
        // leaves no half entry behind.
        DesktopSaveQueryEvent query;
        Deliver(window, query);
        if (query.skip)
            return;
        file.WriteString(section, TypeName(number), row.key);
        SaveDesktopEvent save{&file, FormSection(section, number)};
        Deliver(window, save);
        return;
    }
}

// The keep-one windows are the shared windows that their owners save with
// the desktop, after the MDI children.
std::vector<qm::wm::TSharedWindowEntry> KeepOneWindows()
{
    std::vector<qm::wm::TSharedWindowEntry> windows = qm::wm::SharedWindows();
    // Entries without keepOne are dropped, which lets the callers dereference it without a test.
    std::erase_if(windows, [](const qm::wm::TSharedWindowEntry& entry) { return !entry.spec.keepOne; });
    return windows;
}

void SaveKeepOneWindows(TRegIniFile& file, const std::string& section)
{
    const std::vector<qm::wm::TSharedWindowEntry> windows = KeepOneWindows();
    // Works in three passes: clear the flags, save the windows and set their flags, write the
    // flags. A window that does not exist, is not allowed, or is hidden although savedWhenShown is
    // set thus ends with false in the file.
    for (const auto& entry : windows)
        if (entry.saved)
            *entry.saved = false;
    for (const auto& entry : windows) {
        const qm::wm::TKeepOne& keepOne = *entry.spec.keepOne;
        if (!entry.window || !keepOne.allowed() || (keepOne.savedWhenShown && !entry.window->Visible()))
            continue;
        SaveDesktopEvent save{&file, KeepOneSection(section, keepOne.section.c_str())};
        Deliver(*entry.window, save);
        if (entry.saved)
            *entry.saved = true;
    }
    for (const auto& entry : windows)
        if (entry.saved)
            file.WriteBool(section, entry.spec.keepOne->flagName, *entry.saved);
}

void LoadInto(qm::gui::Form* window, TRegIniFile& file, const std::string& subSection)
{
    // An opener that gives no window ends the restore of this entry quietly.
    if (!window)
        return;
    LoadDesktopEvent load{&file, subSection};
    Deliver(*window, load);
    // A desktop saved with the window off screen, or on a larger screen.
    window->KeepInsideArea();
}

// A classic chart comes back as itself only with its data link and both
// chart rights; otherwise as a new chart with the old one's placement.
void RestoreClassicChart(TRegIniFile& file, const std::string& subSection)
{
    // The link flag is read from the saved entry, whereas the two rights are those of the current
    // user.
    if (file.ReadBool(subSection, "ChartDdeLink", false) && HasRight(Right::DdePrice) &&
        HasRight(Right::ProChart))
        LoadInto(OpenWindow("TChartForm"), file, subSection);
    else if (qm::gui::Form* window = OpenWindow("TfrmNewVQChart")) {
        LoadPlacementEvent load{&file, subSection};
        Deliver(*window, load);
        window->KeepInsideArea();
    }
}

void RestoreEntry(TRegIniFile& file, const std::string& key, const std::string& subSection, bool keepOpen)
{
    if (key.empty())
        return;
    for (const FormKey& row : FormKeys()) {
        // A failed condition does not end the search, since a later row may carry the same key.
        if (key != row.key || !row.restoreWhen(keepOpen))
            continue;
        // Must come before the general case, which would open TChartForm without looking at the
        // link and the rights.
        if (key == "VQCHARTFORM") {
            RestoreClassicChart(file, subSection);
            return;
        }
        // A window saved as TfrmDdeOrder comes back as TfrmDdeOrder2, because the first DDEORDER
        // row names that class.
        const char* opened = row.openedClass ? row.openedClass : row.savedClass;
        qm::gui::Form* window = OpenWindow(opened);
        LoadInto(window, file, subSection);
        // Set only when the window really opened.
        if (window && row.setsCtpLogin)
            CtpLoginFromDesktop = true;
        return;
    }
}

void RestoreKeepOneWindows(TRegIniFile& file, const std::string& section)
{
    const std::vector<qm::wm::TSharedWindowEntry> windows = KeepOneWindows();
    // A flag missing from the file leaves the present value as it is.
    for (const auto& entry : windows)
        if (entry.saved)
            *entry.saved = file.ReadBool(section, entry.spec.keepOne->flagName, *entry.saved);
    for (const auto& entry : windows) {
        const qm::wm::TKeepOne& keepOne = *entry.spec.keepOne;
        // An entry that keeps no flag counts as saved.
        const bool saved = !entry.saved || *entry.saved;
        if (!saved || !keepOne.allowed() || !keepOne.show)
            continue;
        keepOne.show();
        // Looked up again by name, because the list was copied before show() ran and its pointer
        // can predate the window.
        LoadInto(qm::wm::SharedWindow(entry.name), file, KeepOneSection(section, keepOne.section.c_str()));
    }
}

// The numbers 1 to Count that have a form type, the last saved first. Only
// the values present are visited: a damaged or foreign desktop with a huge
// Count must not keep the program reading empty entries.
std::vector<int> SavedEntries(const TRegIniFile& file, const std::string& section)
{
    const int count = file.ReadInteger(section, "Count", 0);
    std::vector<int> numbers;
    for (const std::string& name : file.ReadSection(section)) {
        // Accepts "Type" with one to ten digits, which stoll can hold; the comparison with Count
        // then keeps the number within an int. Leading zeros are refused, so Type0 drops out and
        // Type03 cannot double Type3. With a Count of 3, the names Type1, Type3, Type03 and Type9
        // give 3 and 1.
        if (name.rfind("Type", 0) != 0 || name.size() == 4 || name.size() > 14)
            continue;
        const std::string digits = name.substr(4);
        if (digits.find_first_not_of("0123456789") != std::string::npos || digits[0] == '0')
            continue;
        const long long number = std::stoll(digits);
        if (number <= count)
            numbers.push_back(static_cast<int>(number));
    }
    // Sorting from the back gives descending order by number, so 10 comes before 9, which sorting
    // the names as text would not do.
    std::sort(numbers.rbegin(), numbers.rend());
    return numbers;
}

} // namespace

std::vector<std::string> DesktopFormKeys()
{
    std::vector<std::string> keys;
    // One key per table row, repeats included: DDEORDER appears twice.
    for (const FormKey& row : FormKeys())
        keys.push_back(row.key);
    return keys;
}

void SaveAllDesktop(bool noTickers, bool single)
{
    const int count = qm::gui::MdiChildCount();
    // With no MDI child open the desktop saved earlier stays as it is, and the keep-one windows
    // are not saved either.
    if (count == 0)
        return;
    TRegIniPtr file = OpenUserIni();
    if (!file)
        return;
    WriteLog("SaveAllDesktop...");
    const std::string section = single ? kSingleDesktopSection : kDesktopSection;
    // Without this, the number of a window that is now skipped could still carry the type from an
    // earlier save and would be restored.
    file->EraseSection(section);
    // Counts the children, not the entries written: five children of which two are skipped give a
    // Count of 5 and three types. Readers must therefore allow for gaps.
    file->WriteInteger(section, "Count", count);
    if (single)
        if (const std::optional<int32_t> kind = DesktopModes->SingleViewKind())
            file->WriteInteger(section, "SingleKey", *kind);
    for (int index = 0; index < count; ++index)
        if (qm::gui::Form* window = qm::gui::MdiChildAt(index))
            SaveWindow(*file, section, index + 1, *window, noTickers);
    SaveKeepOneWindows(*file, section);
    // A failure shows up in the log only; the caller is not told.
    if (!CloseIni(std::move(file)))
        WriteLog("SaveAllDesktop: the desktop could not be saved");
}

void LoadAllDesktop(bool keepOpen)
{
    // With keepOpen the saved windows are added to those already open.
    if (!keepOpen) {
        for (int index = 0, count = qm::gui::MdiChildCount(); index < count; ++index)
            if (qm::gui::Form* window = qm::gui::MdiChildAt(index))
                window->Close();
    }
    TRegIniPtr file = OpenUserIni();
    if (!file)
        return;
    const std::string section = DesktopSingleWindowMode() ? kSingleDesktopSection : kDesktopSection;
    for (int number : SavedEntries(*file, section)) {
        const std::string key = file->ReadString(section, TypeName(number), "");
        RestoreEntry(*file, key, FormSection(section, number), keepOpen);
    }
    RestoreKeepOneWindows(*file, section);
    (void)CloseIni(std::move(file));
}

void LoadSingleDesktop()
{
    for (int index = 0, count = qm::gui::MdiChildCount(); index < count; ++index)
        if (qm::gui::Form* window = qm::gui::MdiChildAt(index))
            window->Close();
    // Comes before the file is opened, so the toolbar is there even when the settings cannot be
    // read.
    OpenSingleWinToolbar();
    TRegIniPtr file = OpenUserIni();
    if (!file)
        return;
    const std::string section = kSingleDesktopSection;
    const int count = file->ReadInteger(section, "Count", 0);
    // singleKey refers to the mode's own state where there is one and otherwise to this local, so
    // the rest needs no null test and a change reaches the state directly.
    TSingleModeState unkept;
    TSingleModeState* state = SingleModeState();
    int32_t& singleKey = (state ? *state : unkept).singleKey;
    singleKey = file->ReadInteger(section, "SingleKey", kSingleViewChart);
    // A saved desktop opens its two web views here, by kind; other views come from the entries
    // below. An empty one gets a view chosen by the user's rights, and singleKey is changed to
    // match it.
    if (count != 0) {
        if (singleKey == kSingleViewWebPrice)
            OpenSingleWebPricePage();
        else if (singleKey == kSingleViewQuoteSite)
            OpenSingleQuotePage();
    } else if (const int32_t view =
                   EmptySingleDesktopView(HasRight(Right::ProChart), HasRight(Right::OptionTrading));
               view != kSingleViewNone) {
        singleKey = view;
        (void)OpenWindow(SingleViewClass(view));
    }
    for (int number : SavedEntries(*file, section)) {
        const std::string key = file->ReadString(section, TypeName(number), "");
        // The class opened depends on singleKey and not on the entry's own key; the key and the
        // rights only decide whether the entry is used.
        if (RestoresSingleEntry(key, singleKey, HasRight(Right::OptionTrading), HasRight(Right::PriceDetail)))
            LoadInto(OpenWindow(SingleViewClass(singleKey)), *file, FormSection(section, number));
    }
    RestoreKeepOneWindows(*file, section);
    (void)CloseIni(std::move(file));
    // The views take their places below the toolbar.
    SetSingleWinSize(MainClientWidth, MainClientHeight);
}

void LoadSingleViewSettings(qm::gui::Form& window, int32_t kind)
{
    TRegIniPtr file = OpenUserIni();
    if (!file)
        return;
    const std::string section = kSingleDesktopSection;
    // The numbers come highest first and the loop stops at the first match, so of several entries
    // of this kind the one with the highest number supplies the settings. The window must be open
    // already; it only receives the event.
    for (int number : SavedEntries(*file, section))
        if (file->ReadString(section, TypeName(number), "") == SingleViewTypeKey(kind)) {
            LoadDesktopEvent load{file.get(), FormSection(section, number)};
            Deliver(window, load);
            break;
        }
    (void)CloseIni(std::move(file));
}

std::string PresetDesktopFileForScreen(const std::string& role, bool fallBack)
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    // The available height leaves out taskbars and the like. Without a screen the file name is
    // chosen for height 0.
    const int height = screen ? screen->availableGeometry().height() : 0;
    return DefaultDesktopFileName(role, fallBack, height);
}
