/*
 * Shows one of two web pages in an embedded browser that fills the form. Each load method records
 * its mode and address and then goes through ShowPage, so the two differ only in what they record.
 * In single-window mode the constructor also drops the caption bar and fits the form below the
 * toolbar.
 */
#include "shell/ui/Singleprice.h"

#include "base/registry/Reginifile.h"
#include "core/Commonio.h"
#include "platform/web/Webbrowser.h"
#include "services/Websession.h"
#include "shell/Webpages.h"
#include "shell/ui/Mainwin.h"
#include "shell/ui/Windowfactory.h"

#include <QVBoxLayout>

using namespace qm::gui;

void TfrmSinglePrice::Register()
{
    qm::wm::RegisterWindowClass<TfrmSinglePrice>({.needsLogin = false});
}

TfrmSinglePrice::TfrmSinglePrice(QWidget* owner)
    : Form({.style = FormStyle::MdiChild, .position = FormPosition::MainFormCenter}, owner)
{
    SetClientSize(685, 373);
    SetCaption(QStringLiteral("SinglePrice"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    CppWebBrowser1 = new qm::web::TCppWebBrowser(this);
    layout->addWidget(CppWebBrowser1);
    // The hook may be unset, so it is tested before it is called.
    if (MainWindowHooks().isSingleWindow && MainWindowHooks().isSingleWindow())
        PlaceInSingleWindow();
}

void TfrmSinglePrice::PlaceInSingleWindow()
{
    SetCaptionBarVisible(false);
    // The toolbar height is both the top and a part taken off the height, so the lower edge ends
    // 59 above the bottom panel.
    SetBounds(1, kSingleToolbarHeight, MainClientWidth - 40,
              MainClientHeight - kSingleBottomPanelHeight - kSingleToolbarHeight - 59);
}

void TfrmSinglePrice::SaveDesktop(TRegIniFile& file, std::string_view section, std::string_view valueName,
                                  int32_t singleKey) const
{
    const std::string type = SinglePriceDesktopType(singleKey);
    if (type.empty())
        return;
    file.WriteString(section, valueName, type);
    // The mode comes from the last load, not from `singleKey`; it is 0 when nothing was loaded.
    file.WriteInteger(section, "Mode", mode_);
}

void TfrmSinglePrice::LoadWebPrice()
{
    mode_ = kSinglePriceWebPrice;
    pageAddress_ = SinglePriceWebPriceAddress();
    DebugPrint("Aastock:%s", MaskWebSecrets(pageAddress_).c_str());
    ShowPage();
}

void TfrmSinglePrice::LoadQuoteSite()
{
    mode_ = kSinglePriceQuoteSite;
    pageAddress_ = SinglePriceQuoteSiteAddress();
    ShowPage();
}

void TfrmSinglePrice::ShowPage()
{
    // The form shows even without an address; the browser then keeps whatever it had.
    Show();
    if (!pageAddress_.empty())
        CppWebBrowser1->Navigate(pageAddress_);
}
