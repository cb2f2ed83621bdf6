// The upgrade offer offscreen: its buttons and reminder, and downloads from
// the sim's web service that end saved or failed, never with the program run.
#include "session/ui/Newupgrade.h"

#include <QCheckBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>

#include "base/registry/Regtestdir.h"
#include "core/Clock.h"
#include "core/Kvtsslsock.h"
#include "core/Langtext.h"
#include "core/Textids.h"
#include "platform/gui/Dialogs.h"
#include "sim/Simweb.h"
#include "tests/gui/Textfit.h"
#include "tests/support/Pollwait.h"
#include "tests/support/Programstate.h"
#include "tests/support/Testpki.h"

namespace {

namespace fs = std::filesystem;
using namespace qm::gui;

// Runs the modal upgrade form with a scripted user: a callback clicks its buttons while the form
// is up, and the form's ModalResult ends the dialog. Downloads use TLS against a web server inside
// the test, which only moves when it is polled, so the waiting loop drives both server and form. A
// fixed clock makes the postponement a known number, and a temporary folder receives the file. One
// form serves all offers of a test, so each offer also shows that nothing is left from the one
// before.
constexpr const char* kSetupPath = "/download/setup.exe";

class NewUpgradeTest : public qm::testsupport::ProgramStateTest {
  protected:
    void SetUp() override
    {
        // mkdtemp replaces the X characters in place, so this has to be a writable array and not a
        // pointer to a literal.
        char pattern[] = "/tmp/qm_newupgrade_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder_ = pattern;
        // Keeps the midnight the form reports.
        form_.onPostpone = [this](int64_t midnight) { postponed_ = midnight; };
    }
    void TearDown() override
    {
        SetBrokerCaFile("");
        fs::remove_all(folder_);
    }

    // Shows `offer` with `act` standing in for the user.
    void Show(const qm::TUpgradeOffer& offer, const std::function<void(TfrmNewUpgrade&)>& act)
    {
        DialogAnswers answers;
        // Stands in for the modal loop. By the time `act` returns it should have clicked a button
        // that sets the result, normally Cancel, as that result is handed back as the dialog's
        // answer.
        answers.modalForm = [&](Form&) {
            act(form_);
            return form_.ModalResult();
        };
        // Limits the scripted answers to this one call.
        ScopedDialogAnswers scoped(answers);
        form_.ShowOffer(offer, folder_.string());
    }

    void StartWebService()
    {
        // The server certificate comes from the test's own authority, so the client must be told
        // of it before the first download or the TLS handshake would fail.
        SetBrokerCaFile(pki_.CaFile().c_str());
        const qm::testsupport::TestCert cert = pki_.IssueLoopbackServer();
        qm::sim::SimWebOptions options;
        options.certFile = cert.certFile;
        options.keyFile = cert.keyFile;
        // Start returns an error text, so comparing with an empty string prints the reason if it
        // fails.
        ASSERT_EQ(web_.Start(options), "");
    }

    // Clicks Download and runs the form's poll until the download ended.
    void Download(TfrmNewUpgrade& form)
    {
        form.btnDownload->click();
        // Neither button may be used during a download: no second start, and no closing of the
        // form under a running transfer.
        EXPECT_FALSE(form.btnDownload->isEnabled());
        EXPECT_FALSE(form.btnCancel->isEnabled());
        // The form stops its timer at the end of a download, good or bad, so a stopped timer means
        // finished and not successful. Each round serves the web side first and then calls the
        // timer handler directly, so no timer event is needed.
        EXPECT_TRUE(qm::testsupport::PollUntil([&] { return !form.tmrDownload->Enabled(); },
                                               [&] {
                                                   web_.Poll();
                                                   form.tmrDownloadTimer();
                                               },
                                               30));
    }

    static std::string Text(const QLabel* label) { return label->text().toStdString(); }

    qm::FakeClock clock_{1767240000}; // 2026-01-01 12:00 in Hong Kong
    // Members are built in order and destroyed in reverse: the clock is in place before form_ is
    // made and is still there when form_ goes.
    qm::ScopedClock scopedClock_{clock_};
    qm::testsupport::TestPki pki_;
    qm::sim::SimWebServer web_;
    fs::path folder_;
    // Empty means that no postponement was reported, which a plain number could not tell from a
    // time.
    std::optional<int64_t> postponed_;
    TfrmNewUpgrade form_;
};

// Offer "B" hides the next-day box and offer "A" shows it. The tick by itself reports nothing; it
// is acted on when the form closes.
TEST_F(NewUpgradeTest, OnlyAnOfferThatMayWaitCanBePostponedAndTheTickHoldsTheDownload)
{
    Show({"8.81", "B", "https://127.0.0.1/setup.exe"}, [&](TfrmNewUpgrade& form) {
        EXPECT_FALSE(form.chkNextDay->isVisible());
        EXPECT_EQ(Text(form.lblVersion), "VQSystem R8.81");
        EXPECT_EQ(Text(form.lblCaption), GetLangText(txt::NewVersionUpdate));
        form.btnCancel->click();
    });
    EXPECT_FALSE(postponed_.has_value());

    Show({"8.81", "A", "https://127.0.0.1/setup.exe"}, [&](TfrmNewUpgrade& form) {
        ASSERT_TRUE(form.chkNextDay->isVisible());
        EXPECT_FALSE(form.chkNextDay->isChecked());
        form.chkNextDay->click();
        EXPECT_FALSE(form.btnDownload->isEnabled());
        // Ticked and then unticked, so the close below must not postpone.
        form.chkNextDay->click();
        EXPECT_TRUE(form.btnDownload->isEnabled());
        form.btnCancel->click();
    });
    EXPECT_FALSE(postponed_.has_value()) << "closed without the tick";

    Show({"8.81", "A", "https://127.0.0.1/setup.exe"}, [&](TfrmNewUpgrade& form) {
        form.chkNextDay->click();
        form.btnCancel->click();
    });
    // The clock stands at noon, and 1767240000 - 43200 seconds gives 1767196800.
    EXPECT_EQ(postponed_, 1767196800) << "today's local midnight";
    EXPECT_FALSE(form_.isVisible());
}

// Both downloads happen within one showing of the form, so the second also proves that the red
// caption and the progress of the failure do not stay.
TEST_F(NewUpgradeTest, AWholeDownloadIsSavedAndNamedAFailedOneCanBeTriedAgain)
{
    StartWebService();
    const std::string link = web_.Base() + kSetupPath;
    // The path answers 404 until the switch is set again below, which replaces the answer.
    web_.SetSwitch(kSetupPath, qm::sim::StatusAnswer(404));
    Show({"8.81", "A", link}, [&](TfrmNewUpgrade& form) {
        Download(form);
        EXPECT_EQ(Text(form.lblCaption), GetLangText(txt::DownloadUpdateFailed));
        EXPECT_NE(form.lblCaption->styleSheet().indexOf("red"), -1);
        EXPECT_TRUE(form.btnDownload->isEnabled());
        EXPECT_TRUE(form.btnCancel->isEnabled());
        EXPECT_EQ(form.ProgressBar->value(), 0);
        // An error answer must not leave a file behind that could be taken for the setup program.
        EXPECT_FALSE(fs::exists(folder_ / qm::kSetupFileName));

        web_.SetSwitch(kSetupPath, qm::sim::TextAnswer(std::string(50000, 'M')));
        Download(form);
        const std::string saved = (folder_ / qm::kSetupFileName).string();
        EXPECT_EQ(Text(form.lblCaption),
                  std::string(GetLangText(txt::NewVersionSavedHereClose)) + "\n" + saved);
        // The size matches the body sent, so the file is whole. Its content is only a run of
        // letters.
        EXPECT_EQ(fs::file_size(saved), 50000u);
        EXPECT_EQ(form.ProgressBar->value(), 100);
        EXPECT_TRUE(form.btnCancel->isEnabled());
        form.btnCancel->click();
    });
    EXPECT_FALSE(postponed_.has_value());
}

TEST_F(NewUpgradeTest, TextsFitInEveryLanguage)
{
    // Must outlive the loop, so that each SetLanguage writes to the temporary directory and not to
    // real settings.
    qm::testing::TempSettingsDir settings; // the language setting is written
    for (const int32_t language : {LANG_ENGLISH, LANG_TRADITIONAL, LANG_SIMPLIFIED, LANG_ENGLISH}) {
        SetLanguage(language);
        // The offer is shown anew for each language and measured while the form is up, since texts
        // differ in width. English comes round again after the others.
        Show({"8.81", "A", "https://127.0.0.1/setup.exe"}, [&](TfrmNewUpgrade& form) {
            for (const std::string& cut : qm::testing::CutTexts(&form))
                ADD_FAILURE() << "language " << language << ": " << cut;
            form.btnCancel->click();
        });
    }
    SetLanguage(LANG_ENGLISH);
}

} // namespace
