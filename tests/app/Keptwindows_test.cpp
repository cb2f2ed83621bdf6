// The keep-one windows: made on their first opening, then hidden and shown
// again. A change of language reaches each of them as it reaches the open
// MDI windows: the one on the screen changes at once, a hidden one shows
// again in the language chosen while it was hidden.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>

#include <functional>
#include <string>

#include "base/registry/Regtestdir.h"
#include "charts/ui/Chartapictrl.h"
#include "core/Commondata.h"
#include "core/Langtext.h"
#include "core/Rights.h"
#include "core/Textids.h"
#include "ctp/ui/Ctpclosepos.h"
#include "links/Loginstate.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/Form.h"
#include "prices/ui/Pricequerydlg.h"
#include "session/ui/Logininfo.h"
#include "shell/ui/Windowfactory.h"
#include "tests/app/Programfixture.h"
#include "tests/support/Programstate.h"

namespace {

using qm::gui::Form;

struct KeptText {
    const char* id;
    // The text of the window that follows the language, and its table text.
    std::function<QString(Form&)> shown;
    TextId text;
};

QString CaptionOf(Form& window)
{
    return window.Caption();
}

// The caption starts with the table text; the rest is the window's own.
QString CaptionStartOf(Form& window, TextId text)
{
    return window.Caption().left(static_cast<int>(QString::fromUtf8(GetLangText(text)).size()));
}

const KeptText kKeptTexts[] = {
    {"TfrmCtpArbEditBox", CaptionOf, txt::SpreaderProductSetting},
    {"TfrmCtpTraTime", CaptionOf, txt::TradeTimeSetting},
    {"TfrmProxy", CaptionOf, txt::CtpProxyCaption},
    {"TfrmCtpSettlementInfo", CaptionOf, txt::CtpSettlementCaption},
    {"TfrmCtpLoginBox", CaptionOf, txt::CtpLogin},
    {"TfrmTraderAPIMain", CaptionOf, txt::TraderApi},
    {"TfrmCutMargin", CaptionOf, txt::AutoLiquidationTitle},
    {"TfrmFinanInspectorBox", CaptionOf, txt::FinancialInspector},
    {"TfrmDeviceList", [](Form& w) { return CaptionStartOf(w, txt::RemoveAccountAccessRight); },
     txt::RemoveAccountAccessRight},
    {"TfrmPriceQuery", [](Form& w) { return static_cast<TfrmPriceQuery&>(w).btnExit->text(); },
     txt::ExitButton},
    {"TfrmChartApiCtrl", [](Form& w) { return static_cast<TfrmChartApiCtrl&>(w).btnReset->text(); },
     txt::Reset},
    {"TfrmCtpClosePositionBox",
     [](Form& w) { return static_cast<TfrmCtpClosePositionBox&>(w).lblAcc->text(); }, txt::Acc},
};

class KeptWindows : public qm::testsupport::ProgramStateTest {
  protected:
    void SetUp() override
    {
        ProgramStateTest::SetUp();
        InstallProgramOnce();
        loginStatus_ = UserLoginStatus;
        rights_ = UserRights;
        UserLoginStatus = UserStatus::LoggedIn;
        SetRight(Right::AccountValueAlert, true);
        SetRight(Right::Administrator, true);
    }
    void TearDown() override
    {
        UserRights = rights_;
        UserLoginStatus = loginStatus_;
        ProgramStateTest::TearDown();
    }

    // Boxes a window raises as it opens without a session are answered.
    qm::gui::ScopedDialogAnswers answers_{
        {.messageBox = [](const qm::gui::MessageBoxRequest&) { return static_cast<int>(qm::gui::mrOk); }}};
    qm::testing::TempSettingsDir settings_;
    UserStatus loginStatus_{};
    TUserRights rights_{};
};

TEST_F(KeptWindows, FollowAChangeOfLanguageOnTheScreenAtOnceAndWhileHidden)
{
    SetLanguage(LANG_ENGLISH);
    for (const KeptText& kept : kKeptTexts) {
        SCOPED_TRACE(kept.id);
        Form* window = qm::wm::OpenWindow(kept.id);
        ASSERT_NE(window, nullptr);
        if (!window->Visible())
            window->Show(); // an opener that found no session hid it again
        ASSERT_TRUE(window->Visible());
        EXPECT_EQ(kept.shown(*window).toStdString(), FindLangText(LANG_ENGLISH, kept.text));

        SetLanguage(LANG_TRADITIONAL);
        EXPECT_EQ(kept.shown(*window).toStdString(), FindLangText(LANG_TRADITIONAL, kept.text))
            << "on the screen through the change";

        window->Hide();
        SetLanguage(LANG_SIMPLIFIED);
        window->Show();
        EXPECT_EQ(kept.shown(*window).toStdString(), FindLangText(LANG_SIMPLIFIED, kept.text))
            << "shown again after a change while hidden";

        SetLanguage(LANG_ENGLISH);
        // Made without a session, the window is not one a later test's
        // session may find: the next opening makes it anew.
        window->Hide();
        window->deleteLater();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// The login's information box, shown by the login and left on the screen,
// changes with the other windows. The box is shown as the login's hook shows
// it, through the function the session windows' installation hands the hook:
// an earlier test's session reset may have emptied the hook itself.
TEST_F(KeptWindows, TheLoginInformationBoxFollowsAChangeOfLanguageOnTheScreen)
{
    SetLanguage(LANG_ENGLISH);
    ShowLoginInfo();
    ASSERT_TRUE(frmLoginInfo && frmLoginInfo->isVisible());
    for (const int32_t language : {LANG_TRADITIONAL, LANG_SIMPLIFIED, LANG_ENGLISH}) {
        SCOPED_TRACE(language);
        SetLanguage(language);
        EXPECT_EQ(frmLoginInfo->Caption().toStdString(), FindLangText(language, txt::LoginInformation));
        EXPECT_EQ(frmLoginInfo->chkSkipInfo->text().toStdString(),
                  FindLangText(language, txt::SkipInfoNextLogin));
        EXPECT_EQ(frmLoginInfo->btnOK->text().toStdString(), FindLangText(language, txt::Ok));
    }
    frmLoginInfo->btnOK->click();
}

} // namespace
