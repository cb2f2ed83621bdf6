#include "shell/ui/Singleprice.h"

#include "core/Commonio.h"
#include "platform/web/Webbrowser.h"
#include "shell/Webpages.h"
#include "shell/Websession.h"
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
    Show();
    if (!pageAddress_.empty())
        CppWebBrowser1->Navigate(pageAddress_);
}
