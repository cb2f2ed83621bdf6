/*
 * Finds, opens, places and notifies the windows of single-window mode, knowing them only by class
 * name. A view switch opens or reuses a window, places it in the main window's client area and
 * then saves the desktop, while a resize places every window again and then walks an event through
 * them. The calls that open, switch, resize or refresh panels do nothing until a user is logged
 * in.
 */
#include "shell/ui/Singleview.h"

#include "core/Commonio.h"
#include "core/Rights.h"
#include "session/Loginsettings.h"
#include "shell/Singlemode.h"
#include "shell/ui/Desktop.h"
#include "shell/ui/Entrypoints.h"
#include "shell/ui/Mainwin.h"
#include "shell/ui/Windowfactory.h"

#include <exception>
#include <string_view>

using namespace qm::wm;

namespace {

// The first open window of a class, by the window manager's walk order.
qm::gui::Form* FirstOpenOfClass(std::string_view id)
{
    for (int index = 0, count = qm::gui::MdiChildCount(); index < count; ++index) {
        qm::gui::Form* window = qm::gui::MdiChildAt(index);
        if (window && window->metaObject()->className() == id)
            return window;
    }
    return nullptr;
}

// SingleWindowPlace decides from the class name, the client area and the window's present width.
// No result leaves the window alone, and a value missing from the result keeps the window's own.
void PlaceWindow(qm::gui::Form& window, int32_t width, int32_t height)
{
    const auto place = SingleWindowPlace(window.metaObject()->className(), width, height, window.Width());
    if (!place)
        return;
    window.SetBounds(place->left.value_or(window.Left()), place->top.value_or(window.Top()),
                     place->width.value_or(window.Width()), place->height.value_or(window.Height()));
}

// The chart or option view, opened or brought forward.
void ShowView(int32_t kind)
{
    const std::string_view id = SingleViewClass(kind);
    qm::gui::Form* latest = LatestWindow(id);
    // Settings are loaded only into a window opened here; one that was already open keeps its
    // present state.
    if (!latest) {
        latest = OpenWindow(id);
        if (latest)
            LoadSingleViewSettings(*latest, kind);
    }
    // Placing comes after loading the settings, so the layout has the last word on the bounds.
    if (latest)
        PlaceWindow(*latest, MainClientWidth, MainClientHeight);
    if (latest && !latest->isActiveWindow())
        latest->BringToFront();
}

} // namespace

TSingleModeState* SingleModeState()
{
    return frmMain ? &frmMain->singleMode : nullptr;
}

bool SingleWindowModeOn()
{
    return LoginSettings.singleMode;
}

void OpenSingleWinToolbar()
{
    if (IsUserLoggedIn() && SingleWindowModeOn())
        (void)OpenWindow("TfrmSingleWinToolbarBox");
}

void SwitchSingleWindow(int32_t kind)
{
    if (!IsUserLoggedIn())
        return;
    try {
        // An unknown kind, or the option view without its right, shows nothing, yet the desktop is
        // still saved below.
        if (kind == kSingleViewChart || (kind == kSingleViewOptPrice && HasRight(Right::OptionTrading)))
            ShowView(kind);
    } catch (const std::exception& error) {
        FatalError("SetSingleWinSwitch Exception![%s]", error.what());
    }
    SaveAllDesktop(false, SingleWindowModeOn());
}

void SetSingleWinSize(int32_t width, int32_t height)
{
    if (!IsUserLoggedIn())
        return;
    try {
        for (int index = 0, count = qm::gui::MdiChildCount(); index < count; ++index) {
            qm::gui::Form* window = qm::gui::MdiChildAt(index);
            if (window && !window->Closing())
                PlaceWindow(*window, width, height);
        }
        // The windows' own refits (the chart hides its category panel when narrow).
        Walk(SingleWindowResizeEvent{}, {.skipClosing = true});
    } catch (const std::exception& error) {
        FatalError("SetSingleWinSize Exception![%s]", error.what());
    }
}

void ApplySingleModePanels()
{
    if (!IsUserLoggedIn())
        return;
    // Chart windows are all served before option windows, and each window gets a fresh event.
    for (const char* id : {"TfrmNewVQChart3", "TfrmOptPrice"})
        for (int index = 0, count = qm::gui::MdiChildCount(); index < count; ++index)
            if (qm::gui::Form* window = qm::gui::MdiChildAt(index);
                window && window->metaObject()->className() == std::string_view(id)) {
                ApplySingleModePanelsEvent event;
                Deliver(*window, event);
            }
}

int32_t GetSingleWindowProduct(ProductCode& product)
{
    for (const char* id : {"TfrmNewVQChart3", "TfrmOptPrice"})
        if (qm::gui::Form* window = FirstOpenOfClass(id)) {
            SingleWindowProductEvent query;
            // Preset to -1, so a window that does not answer counts as having no product selected.
            query.result = -1;
            Deliver(*window, query);
            product = query.product;
            return query.result;
        }
    // The caller's product is left untouched here, unlike in the branch above, which overwrites it
    // even when the result is -1.
    return 0;
}

void OnSingleCategoryLoaded(int32_t kind)
{
    if (qm::gui::Form* chart = FirstOpenOfClass("TfrmNewVQChart3")) {
        SingleCategoryLoadedEvent event{kind};
        Deliver(*chart, event);
    }
}
