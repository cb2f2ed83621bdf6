// The Advance Order ticket in a desktop: its window values, its switches and
// its tabs, and its colours.
#include "base/registry/Reginifile.h"
#include "core/Desktopprop.h"
#include "links/Pricedata.h"
#include "links/Pricereq.h"
#include "orders/Newordersettings.h"
#include "orders/ui/Formlayout.h"
#include "orders/ui/Neworderentry.h"
#include "platform/gui/Controls.h"
#include "platform/gui/Formplace.h"
#include "shell/ui/Mainwin.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLayout>
#include <QPushButton>
#include <QTabBar>

using namespace qm::gui;

// Writes the window's place, page, tab and locks here and the tabs' own entries through
// SaveSettings. LoadDesktop reads the same keys back, so a key must be renamed on both sides or
// its saved value is lost.
void TfrmNewOrderEntry::SaveDesktop(TRegIniFile& file, const std::string& section)
{
    SaveFormPlace(*this, file, section);
    file.WriteBool(section, "ShowFuncKeyPanel", Control("pnlFuncKeys")->isVisibleTo(this));
    file.WriteInteger(section, "OrderEntryType", orderPage_);
    file.WriteInteger(section, "TabProductIndex", tabProduct->currentIndex());
    file.WriteBool(section, "LockId", chkLockId->isChecked());
    file.WriteBool(section, "LockAccNo", chkLockAccNo->isChecked());
    file.WriteString(section, "AccNo", cboAccNo->currentText().toStdString());
    // What is typed on the shown tab goes into its item first. SaveSettings writes items_ and
    // would otherwise write that tab as it stood at the last switch.
    SavePage(0);
    SaveSettings(file, section);
}

void TfrmNewOrderEntry::LoadDesktop(TRegIniFile& file, const std::string& section)
{
    // In a single window the saved place does not count; it is worked out from the main window's
    // client size.
    if (SingleWindowMode()) {
        PlaceInSingleWindow();
    } else {
        SetLeft(file.ReadInteger(section, "Left", Left()));
        SetTop(file.ReadInteger(section, "Top", Top()));
    }
    SetWindowState(file.ReadInteger(section, "WindowState", WindowState()));
    const bool panel = file.ReadBool(section, "ShowFuncKeyPanel", false);
    const int32_t page = file.ReadInteger(section, "OrderEntryType", 0);
    const int32_t tab = file.ReadInteger(section, "TabProductIndex", 0);
    // The saved items must be in items_ before InitWindow, whose RebuildTabs names the tabs after
    // them and takes their prices. Tab and page are chosen after it, since RebuildTabs ends on the
    // first tab.
    LoadSettings(file, section);
    ApplyOrderHotKeys();
    InitWindow();
    ApplyColours();
    ShowFuncKeyPanel(panel);
    SelectTab(tab);
    if (page != orderPage_ && page >= 0 && page < kTicketPageCount)
        SwitchPage(page);
    UpdateControls();
    // Read after InitWindow and the page switch, so that the saved locks have the last word; the
    // UpdateControls below then works from them.
    chkLockId->setChecked(file.ReadBool(section, "LockId", chkLockId->isChecked()));
    chkLockAccNo->setChecked(file.ReadBool(section, "LockAccNo", chkLockAccNo->isChecked()));
    if (chkLockAccNo->isChecked())
        cboAccNo->setCurrentText(
            FromUtf8(file.ReadString(section, "AccNo", cboAccNo->currentText().toStdString())));
    UpdateControls();
}

void TfrmNewOrderEntry::SaveSettings(TRegIniFile& file, const std::string& section)
{
    if (!items_)
        return;
    file.WriteBool(section, "HotKey", chkHotKey->isChecked());
    file.WriteBool(section, "KeepAll", chkKeepSettings->isChecked());
    file.WriteBool(section, "LockId", chkLockId->isChecked());
    file.WriteBool(section, "ToTalpl", Named<QCheckBox>("chkToTalpl")->isChecked());
    file.WriteInteger(section, "TabCount", items_->Count());
    for (int32_t i = 0; i < items_->Count(); ++i)
        SaveTicketItem(file, TicketTabSection(section, i), *items_->At(i));
}

void TfrmNewOrderEntry::LoadSettings(TRegIniFile& file, const std::string& section)
{
    if (!items_)
        return;
    // setChecked does not emit clicked, so the box's handler does not run; captions and key button
    // are brought in line by hand.
    chkHotKey->setChecked(file.ReadBool(section, "HotKey", false));
    UpdateHotKeyCaptions();
    Control("btnSetHotKey")->setEnabled(chkHotKey->isChecked());
    chkKeepSettings->setChecked(file.ReadBool(section, "KeepAll", false));
    chkLockId->setChecked(file.ReadBool(section, "LockId", chkLockId->isChecked()));
    Named<QCheckBox>("chkToTalpl")->setChecked(file.ReadBool(section, "ToTalpl", false));
    const int32_t count = file.ReadInteger(section, "TabCount", 0);
    // Bounded by both counts: with 8 saved tabs and 5 items, tabs 0 to 4 are read; with 2 saved,
    // items 2 to 4 stay as they are.
    for (int32_t i = 0; i < count && i < items_->Count(); ++i) {
        TNewOrderItem item{};
        if (!LoadTicketItem(file, TicketTabSection(section, i), item))
            continue;
        // The tab's product is taken up again when the tabs are rebuilt.
        const TNewOrderItem& old = *items_->At(i);
        // old refers into the list, so its price is given back before Replace puts the new item
        // there.
        if (IsRealProduct(old.ProdCode))
            ReleasePrice(qm::CodeText(old.ProdCode).c_str(), kPriceKindFull);
        items_->Replace(i, item);
    }
}

void TfrmNewOrderEntry::ApplyColours()
{
    SetColor(DesktopColors.orderEntryBackground);
    BoldInColour(btnBuy, DesktopColors.bid);
    BoldInColour(btnSell, DesktopColors.ask);
    BoldInColour(Named<QPushButton>("btnBuy1"), DesktopColors.bid);
    BoldInColour(Named<QPushButton>("btnSell1"), DesktopColors.ask);
}

bool TfrmNewOrderEntry::SingleWindowMode()
{
    // An unset hook counts as no single window.
    const auto& single = MainWindowHooks().isSingleWindow;
    return single && single();
}

void TfrmNewOrderEntry::RemoveCaption()
{
    SetCaptionBarVisible(false);
    // The frame keeps no room for the title bar it lost.
    layout()->activate();
    FitFrameToForm();
}

void TfrmNewOrderEntry::PlaceInSingleWindow()
{
    // The place depends on the present width, so FormResize places the ticket again.
    const TTicketPlace place = SingleWindowTicketPlace(MainClientWidth, MainClientHeight, Width());
    SetLeft(place.left);
    SetTop(place.top);
}
