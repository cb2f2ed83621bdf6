// The about box, the disclaimer and the broker colour editor, each shown
// through its menu entry point and answered offscreen.
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "base/registry/Regtestdir.h"
#include "core/Brokerlist.h"
#include "core/Commonio.h"
#include "core/Langtext.h"
#include "core/Regini.h"
#include "core/Textids.h"
#include "platform/gui/Dialogs.h"
#include "services/Shareddlgs.h"
#include "shell/ui/About.h"
#include "shell/ui/Brokercolor.h"
#include "shell/ui/Disclaim.h"
#include "shell/ui/Mainwin.h"
#include "shell/ui/Shareddlghost.h"
#include "tests/support/Programstate.h"

namespace {

using namespace qm::gui;
namespace fs = std::filesystem;

// Answers the next modal forms with `fill`, which returns the result.
ScopedDialogAnswers BoxAnswerWith(std::function<int(Form&)> fill, DialogAnswers answers = {})
{
    // Only the modal form handler is replaced here; input or colour handlers already set in
    // `answers` are kept, which the broker colour test relies on. The handlers capture locals by
    // reference, so each caller keeps the returned scope in a local beside them.
    answers.modalForm = std::move(fill);
    return ScopedDialogAnswers(answers);
}

// The language is a program-wide setting that the tests here switch, so TearDown puts English back
// and a following test doesn't inherit the last one used.
class SmallBoxesTest : public qm::testsupport::ProgramStateTest {
  protected:
    qm::Installation installed_;
    void SetUp() override { InstallSharedDialogHost(installed_); }
    void TearDown() override { SetLanguage(LANG_ENGLISH); }
};

// Runs in three stages: without the page in each language, with the page, and without it again.
// The last stage shows that the height added for the browser is taken off once the page is gone.
TEST_F(SmallBoxesTest, AboutShowsTheVersionInEachLanguageAndABrowserOnlyWithAPage)
{
    InitExePath();
    const fs::path page = GetExePath() + "login1.htm";
    fs::remove(page); // left by a run that stopped halfway
    // Zero means not measured yet. The first pass, in English, stores the height, and the other
    // two languages are compared with it.
    int heightWithout = 0;
    for (int language : {LANG_ENGLISH, LANG_TRADITIONAL, LANG_SIMPLIFIED}) {
        SetLanguage(language);
        auto scope = BoxAnswerWith([&](Form& form) {
            auto& box = static_cast<TfrmAbout&>(form);
            EXPECT_EQ(box.Caption().toStdString(), FindLangText(language, txt::AboutVQSystem));
            EXPECT_EQ(box.lblVersion->text().toStdString(), "VQSystem 1.0 " + TfrmMain::VersionText());
            EXPECT_EQ(box.mmoContent->toPlainText().toStdString(),
                      FindLangText(language, txt::AboutSupportContact));
            EXPECT_FALSE(box.BrowserShown());
            if (heightWithout == 0)
                heightWithout = box.height();
            EXPECT_EQ(box.height(), heightWithout) << "showing again keeps the height";
            return mrOk;
        });
        qm::wm::ShowAbout();
    }

    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before the box looks for it.
    std::ofstream(page) << "<html><body>News</body></html>";
    SetLanguage(LANG_TRADITIONAL);
    int heightWith = 0;
    {
        auto scope = BoxAnswerWith([&](Form& form) {
            auto& box = static_cast<TfrmAbout&>(form);
            EXPECT_TRUE(box.BrowserShown());
            heightWith = box.height();
            return mrOk;
        });
        qm::wm::ShowAbout();
    }
    // The page has to go before the third showing, which expects no browser and the first stage's
    // height.
    fs::remove(page);
    EXPECT_GT(heightWith, heightWithout);
    auto scope = BoxAnswerWith([&](Form& form) {
        auto& box = static_cast<TfrmAbout&>(form);
        EXPECT_FALSE(box.BrowserShown());
        EXPECT_EQ(box.height(), heightWithout) << "the box shrinks once, back to its panel";
        return mrOk;
    });
    qm::wm::ShowAbout();
}

// The handlers return mrNone, so the expected mrYes and mrCancel have to come from the button and
// the Escape key, not from the handler's own answer.
TEST_F(SmallBoxesTest, DisclaimerAgreeAnswersYesAndEscapeCancels)
{
    for (int language : {LANG_ENGLISH, LANG_TRADITIONAL, LANG_SIMPLIFIED}) {
        SetLanguage(language);
        auto scope = BoxAnswerWith([&](Form& form) {
            auto& box = static_cast<TfrmDisclaimer&>(form);
            EXPECT_EQ(box.Caption().toStdString(), FindLangText(language, txt::DisclaimerTitle));
            EXPECT_EQ(box.btnAgree->text().toStdString(), FindLangText(language, txt::Agree));
            // This check needs a working directory without a disclaimer file, since the box then
            // shows the replacement text in the current language.
            EXPECT_EQ(box.mmoDisclaimer->toPlainText().toStdString(),
                      FindLangText(language, txt::DisclaimerFileMissing));
            box.btnAgree->click();
            return mrNone;
        });
        EXPECT_EQ(qm::wm::ShowDisclaimer(), mrYes);
    }
    auto scope = BoxAnswerWith([](Form& form) {
        // sendEvent delivers at once and doesn't take ownership, so the event can live on the
        // stack.
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(&form, &escape);
        return mrNone;
    });
    EXPECT_EQ(qm::wm::ShowDisclaimer(), mrCancel);
}

TEST_F(SmallBoxesTest, DisclaimerShowsTheTextFileOfTheLanguage)
{
    qm::testing::TempSettingsDir dir;
    const fs::path previous = fs::current_path();
    // The test writes the disclaimer under a relative name, so the whole process moves into the
    // temporary directory for the showing.
    fs::current_path(dir.Path());
    std::ofstream("disclaimer0.txt") << "Trading involves risk.";
    auto scope = BoxAnswerWith([](Form& form) {
        auto& box = static_cast<TfrmDisclaimer&>(form);
        EXPECT_EQ(box.mmoDisclaimer->toPlainText(), QStringLiteral("Trading involves risk."));
        // isVisibleTo asks whether the memo would show if the box did, so it doesn't depend on the
        // box being on screen.
        EXPECT_TRUE(box.mmoDisclaimer->isVisibleTo(&box));
        return mrCancel;
    });
    EXPECT_EQ(qm::wm::ShowDisclaimer(), mrCancel);
    // Restored while `dir` still exists, so the process isn't left in a directory that is about to
    // go.
    fs::current_path(previous);
}

TEST_F(SmallBoxesTest, BrokerColoursSurviveARestart)
{
    qm::testing::TempSettingsDir settings;
    SetRegRoot("quelmont");
    SetRegUser("DEMO1@sim");
    InitBrokerLists();
    SetHighlightColor(0);

    std::vector<QString> prompts;
    DialogAnswers answers;
    answers.input = [&](InputRequest& request) {
        // The prompt is recorded before the answer is chosen, so a size of 1 means the first
        // request: it gets the malformed \"12a\", and the next one gets \"123\".
        prompts.push_back(request.prompt);
        request.value = prompts.size() == 1 ? QStringLiteral("12a") : QStringLiteral("123");
        return true;
    };
    answers.color = [](TColor& colour) {
        // New brokers start white, the own broker from its colour.
        colour = colour == 0xFFFFFF ? 0x00FF00 : 0x0000FF;
        return true;
    };
    auto scope = BoxAnswerWith(
        [](Form& form) {
            auto& box = static_cast<TfrmEditBrokerColor&>(form);
            EXPECT_EQ(box.Caption().toStdString(), GetLangText(txt::ChangeBrokerColorTitle));
            box.btnAdd->click(); // "12a" is refused
            // A refused number adds no row, so the count stays at 2. The accepted 123 then becomes
            // row 2 and is shown padded to four digits.
            EXPECT_EQ(box.Tbl->rowCount(), 2);
            box.btnAdd->click();
            EXPECT_EQ(box.Tbl->rowCount(), 3);
            EXPECT_EQ(box.Tbl->item(2, 0)->text(), QStringLiteral("0123 - "));
            // Emitting the signal directly avoids working out mouse positions. Row 1 is the own
            // broker, whose new colour is later read back as the highlight colour.
            emit box.Tbl->cellDoubleClicked(1, 0);
            EXPECT_EQ(box.Tbl->item(1, 0)->background().color(), ToQColor(0x0000FF));
            return mrCancel;
        },
        answers);
    // The form was left with mrCancel, yet the reload below finds both colours: cancelling doesn't
    // undo changes already made in the table.
    EXPECT_EQ(EditBrokerColors(), 0);
    EXPECT_EQ(prompts.size(), 2u);

    // A new process: the store starts empty and reads the user's key.
    FreeBrokerLists();
    SetHighlightColor(0);
    InitBrokerLists();
    // Proves that the old list is really gone, as -1 is the answer for a broker without a colour.
    // Otherwise the checks after loading could pass on leftovers.
    ASSERT_EQ(GetBrokerColor(123), -1);
    ASSERT_EQ(LoadBrokerColors(), 0);
    EXPECT_EQ(GetBrokerColor(123), 0x00FF00);
    EXPECT_EQ(GetHighlightColor(), 0x0000FF);
    FreeBrokerLists();
    SetHighlightColor(0);
    SetRegUser("");
}

} // namespace
