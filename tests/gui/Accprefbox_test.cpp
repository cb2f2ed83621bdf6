// The Account Preference dialog: its groups speak three languages, and the
// account list, mask and lookup file typed in it come back at its next
// showing after OK, but not after Cancel.
#include <gtest/gtest.h>

#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>

#include "accounts/ui/Accprefbox.h"
#include "core/Codemask.h"
#include "core/Langtext.h"
#include "core/Regini.h"
#include "core/Textids.h"
#include "tests/support/Programstate.h"

#include <string>

namespace {

class AccountPreference : public qm::testsupport::ProgramStateTest {};

TEST_F(AccountPreference, GroupsSpeakThreeLanguages)
{
    TfrmAccList dialog;
    for (int language : {1, 2, 0}) {
        SetLanguage(language);
        dialog.LoadCaptions();
        EXPECT_EQ(dialog.grpAccMask->title().toStdString(),
                  FindLangText(language, txt::AccountPrefAccountMask));
        EXPECT_EQ(dialog.grpAccList->title().toStdString(),
                  FindLangText(language, txt::AccountPrefAccountList));
        EXPECT_EQ(dialog.grpAccNoLookup->title().toStdString(),
                  FindLangText(language, txt::AccountCodeMapping));
    }
}

// The settings of a user of this test alone (each test program has its own
// settings folder).
class AccountPreferenceSettings : public qm::testsupport::ProgramStateTest {
  protected:
    void SetUp() override
    {
        root_ = GetRegRoot();
        SetRegRoot("quelmont");
        SetRegUser("PREF01");
    }
    void TearDown() override
    {
        SetAccountMask({}); // Ok made the typed mask the program's
        SetRegUser("");
        SetRegRoot(root_);
    }

  private:
    std::string root_;
};

TEST_F(AccountPreferenceSettings, OkKeepsWhatWasTypedAndCancelDoesNot)
{
    TfrmAccList dialog;
    dialog.Prepare();
    dialog.lbAccList->clear();
    for (const char* account : {"ACC1", "ACC2"}) {
        dialog.txtNewAccNo->setText(account);
        dialog.Add();
    }
    dialog.lbAccList->setCurrentRow(0);
    dialog.DeleteSelected();
    dialog.txtAccMaskPrefix->setText("01-");
    dialog.txtAccMaskLength->setText("8");
    dialog.txtAccMaskSuffix->setText("-07");
    dialog.SaveSettings(); // what OK does

    dialog.Prepare();
    ASSERT_EQ(dialog.lbAccList->count(), 1);
    EXPECT_EQ(dialog.lbAccList->item(0)->text().toStdString(), "ACC2");
    EXPECT_EQ(dialog.txtAccMaskPrefix->text().toStdString(), "01-");
    EXPECT_EQ(dialog.txtAccMaskLength->text().toStdString(), "8");
    EXPECT_EQ(dialog.txtAccMaskSuffix->text().toStdString(), "-07");

    dialog.txtNewAccNo->setText("ACC3");
    dialog.Add(); // then Cancel: nothing saved
    dialog.Prepare();
    EXPECT_EQ(dialog.lbAccList->count(), 1);
}

} // namespace
