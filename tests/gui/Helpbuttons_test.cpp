// The "?" caption buttons of the account, order and futures windows each open their
// own help page in a new help window.
#include <gtest/gtest.h>

#include <QApplication>

#include <functional>
#include <memory>
#include <string>

#include "accounts/ui/Mousetrade.h"
#include "accounts/ui/Posbookbox.h"
#include "accounts/ui/Posbox.h"
#include "ctp/ui/Ctpprice.h"
#include "orders/ui/Orderchange3.h"
#include "orders/ui/Orderentry2.h"
#include "orders/ui/Orderentry3.h"
#include "orders/ui/Orderentrymm2.h"
#include "platform/gui/Captionbtns.h"
#include "services/Weblinks.h"
#include "shell/ui/Webhelpbox.h"
#include "shell/ui/Windowfactory.h"

namespace {

// Runs one test over a table of windows, checking that a click on each one's caption button opens
// a help window at the expected page. A row's make function builds the window and hands back its
// button, the test clicks it, and the newest help window's address is compared with the row's
// page. The fixture sets up the web links and window registration before each row and removes the
// help windows afterwards.
struct HelpCase {
    const char* window;
    std::function<std::unique_ptr<qm::gui::Form>(qm::gui::CaptionButtons*&)> make;
    const char* page;
};

// The button is read while the concrete type W is still known, because the caller gets only a
// Form. It is a plain pointer into the window, so use it only while the returned window lives.
template <class W> std::unique_ptr<qm::gui::Form> Make(qm::gui::CaptionButtons*& buttons)
{
    auto window = std::make_unique<W>();
    buttons = window->captionButtons;
    return window;
}

// The futures windows name their button as their forms do.
template <class W> std::unique_ptr<qm::gui::Form> MakeWithHelpButton(qm::gui::CaptionButtons*& buttons)
{
    auto window = std::make_unique<W>();
    buttons = window->btnHelp;
    return window;
}

class WindowHelp : public testing::TestWithParam<HelpCase> {
  protected:
    qm::Installation installed_;
    void SetUp() override
    {
        qm::testing::ResetWebLinks();
        TfrmWebHelp::Register();
        InstallWebPageWindows(installed_);
        OnWebCategory("https://help.broker.test/vq.php", kWebHelpLink);
    }
    void TearDown() override
    {
        // Runs even when an assertion ended the test early, so no help window stays for the next
        // row's LatestWindow to find. Deleting inside the loop works because topLevelWidgets
        // returns a list of its own.
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* help = qobject_cast<TfrmWebHelp*>(widget))
                delete help;
        qm::testing::ResetWebLinks();
    }
};

TEST_P(WindowHelp, QuestionMarkOpensTheWindowsHelpPage)
{
    qm::gui::CaptionButtons* buttons = nullptr;
    auto window = GetParam().make(buttons);
    ASSERT_NE(buttons, nullptr);
    buttons->Click(0);
    auto* help = qm::wm::LatestWindow<TfrmWebHelp>();
    ASSERT_NE(help, nullptr);
    // Only the end of the address is compared: ClickToTrade needs "&action=vqhelp&help=14010000",
    // whatever stands before it.
    EXPECT_TRUE(help->PageAddress().ends_with(std::string("&action=vqhelp&") + GetParam().page))
        << help->PageAddress();
}

// The first field becomes part of the test's name, so it must be unique and hold only letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Windows, WindowHelp,
    testing::Values(HelpCase{"ClickToTrade", Make<TfrmMouseTrade>, "help=14010000"},
                    HelpCase{"PositionBook", Make<TfrmPosBookBox>, "help=00000000"},
                    HelpCase{"Positions", Make<TfrmPos>, "help=04010000"},
                    HelpCase{"OldStyleEnterOrder", Make<TfrmOrderEntry2>, "help=03010000"},
                    HelpCase{"EnterOrder", Make<TfrmOrderEntry3>, "help=03020000"},
                    HelpCase{"MarketMaker", Make<TfrmOrderEntryMM2>, "help=03030000"},
                    HelpCase{"ChangeOrder", Make<TfrmOrderChange3>, "help=11010002"},
                    HelpCase{"CtpMarketPrice", MakeWithHelpButton<TfrmCtpPrice>, "help=16010002"}),
    [](const testing::TestParamInfo<HelpCase>& info) { return info.param.window; });

} // namespace
