/*
 * Lists the devices with access to the account and removes the one double-clicked.
 * RequestDeviceList empties the window and sends a request; the answer arrives later through
 * DeviceListWindow, which passes it to ShowDevices. The list rows and devices_ run in parallel,
 * with one extra row at the end for all devices, and the double click handler relies on that
 * order.
 */
#include "session/ui/Devicelistbox.h"

#include <QLabel>
#include <QListWidget>
#include <QPointer>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "core/Langtext.h"
#include "core/Textids.h"
#include "links/Clicall.h"
#include "platform/gui/Controls.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/Guard.h"
#include "session/Loginreq.h"

using namespace qm::gui;

namespace {

// Set by the constructor and null again once the window is destroyed, so a list arriving later
// finds no window.
QPointer<TfrmDeviceList> frmDeviceList;

// The printf form as display text (the window's lines are short).
QString Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
QString Format(const char* format, ...)
{
    char text[2600];
    va_list args;
    va_start(args, format);
    // Longer text is cut to the buffer. The longest format here, a device line, needs at most 100
    // + 1 + 1000 + 2 + 1000 + 1 = 2104 bytes, so it fits; a new format should keep its precisions
    // within that size.
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    return QString::fromUtf8(text);
}

bool IsThisDevice(const std::string& id)
{
    return std::strncmp(id.c_str(), LoginDeviceId(), 200) == 0;
}

} // namespace

TfrmDeviceList::TfrmDeviceList(QWidget* owner)
    : Form({.style = FormStyle::TopLevel,
            .border = BorderStyle::Sizeable,
            .position = FormPosition::MainFormCenter},
           owner)
{
    SetClientSize(460, 260);
    lbDeviceList = new QListWidget(this);
    lbDeviceList->setGeometry(0, 0, 460, 236);
    sbBottom = NewPlainLabel("", this, 4, 240);
    connect(lbDeviceList, &QListWidget::itemDoubleClicked, this,
            [this] { RunGuarded([this] { lbDeviceListDblClick(); }); });
    frmDeviceList = this;
    UpdateLanguage();
}

void TfrmDeviceList::UpdateLanguage()
{
    // GetLangText gives the plain characters a "%s" needs, where LangText gives display text for
    // the widgets.
    SetCaption(Format("%.100s (%.100s)", GetLangText(txt::RemoveAccountAccessRight),
                      GetLangText(txt::DblClickRemove)));
    // A list shown keeps its devices: only its lines' texts change.
    if (lbDeviceList->count() > 0)
        ShowDevices(std::vector<TDeviceEntry>(devices_));
}

// Old rows are dropped at once, so nobody can double-click a device from a previous answer. The
// "::" picks the free function; without it this method would call itself.
void TfrmDeviceList::RequestDeviceList()
{
    Show();
    lbDeviceList->clear();
    devices_.clear();
    sbBottom->clear();
    (void)::RequestDeviceList(); // fire and forget: only the next push fills the list
}

void TfrmDeviceList::ShowDevices(const std::vector<TDeviceEntry>& devices)
{
    lbDeviceList->clear();
    devices_ = devices;
    for (const TDeviceEntry& device : devices_) {
        lbDeviceList->addItem(Format("%.100s %.1000s (%.1000s)",
                                     IsThisDevice(device.id) ? GetLangText(txt::DeviceInUse) : "",
                                     device.text.c_str(), MaskDeviceId(device.id).c_str()));
    }
    // This row has the index devices_.size(), which is how the double click recognises it.
    lbDeviceList->addItem(LangText(txt::AllDevices));
    sbBottom->setText(Format("%.1000s: %.1000s", GetLangText(txt::CurrentDeviceIdentifier),
                             MaskDeviceId(LoginDeviceId()).c_str()));
    sbBottom->adjustSize(); // as high and wide as the language's font and the identifier need
    // The identifier's length is the device's: the box widens to show it whole.
    const int width = std::max(ClientWidth(), sbBottom->width() + 8);
    if (width != ClientWidth()) {
        SetClientSize(width, ClientHeight());
        lbDeviceList->resize(width, lbDeviceList->height());
    }
}

bool TfrmDeviceList::AskRemove(const std::string& what)
{
    const QString text = Format("%.200s \"%.1000s\"?\n %.200s!", GetLangText(txt::RemoveAccessRightOf),
                                what.c_str(), GetLangText(txt::RemovedDevicesNoLongerAble));
    return MessageBox(text, windowTitle(), MB_YESNO) == mrYes;
}

void TfrmDeviceList::lbDeviceListDblClick()
{
    const int row = lbDeviceList->currentRow();
    const int count = static_cast<int>(devices_.size());
    // With three devices, rows 0 to 2 are devices and row 3 stands for all of them, so row ==
    // count is valid here. No current row gives -1.
    if (row < 0 || row > count)
        return;
    if (row == count) {
        if (AskRemove(GetLangText(txt::AllDevices))) {
            (void)RemoveDeviceRight(kRemoveAllDevices, "");
            (void)CliLogout(); // the session ends even when the request could not leave
        }
        return;
    }
    // A copy, because the question box runs an event loop in which a new list from the server can
    // replace devices_.
    const TDeviceEntry device = devices_[static_cast<size_t>(row)];
    if (IsThisDevice(device.id)) {
        if (AskRemove(GetLangText(txt::CurrentDevices))) {
            (void)RemoveDeviceRight(kRemoveOneDevice, device.id.c_str());
            (void)CliLogout();
        }
        return;
    }
    // Another device's removal keeps the session, so the list is asked for again to show what is
    // left.
    if (AskRemove(device.text)) {
        (void)RemoveDeviceRight(kRemoveOneDevice, device.id.c_str());
        (void)::RequestDeviceList();
    }
}

namespace {

// The server's device lists reach the device window while it is open.
class DeviceListWindow : public TDeviceListHost {
  public:
    void ShowDevices(const std::vector<TDeviceEntry>& devices) override
    {
        if (frmDeviceList)
            frmDeviceList->ShowDevices(devices);
    }
};

} // namespace

void InstallDeviceList(qm::Installation& program)
{
    program.Install<DeviceListWindow>(DeviceListHost);
}
