/*
 * Drives the product prompt, the text prompt and the host editor without a user. A test first
 * installs a handler, then calls Execute or ShowModal; the handler receives the form, fills its
 * controls, and either presses a button and returns mrNone or returns the result itself. The test
 * then compares the return value and the caller's buffer with what was typed. The handler scope
 * has to exist before the modal call and last until it returns. Browsing and host validation are
 * also called directly, with no modal form.
 */
#include "shell/ui/Smalldlgs.h"

#include "base/registry/Regtestdir.h"
#include "core/Langtext.h"
#include "core/Textids.h"
#include "platform/gui/Dialogs.h"
#include "tests/gui/Textfit.h"
#include "tests/support/Programstate.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cstring>

namespace {

using namespace qm::gui;

// Answers the next modal form with `fill` (which may press buttons itself).
ScopedDialogAnswers AnswerWith(std::function<int(Form&)> fill)
{
    // Only the modal form is answered here. The host editor tests also expect message boxes, so
    // they fill in a DialogAnswers of their own.
    DialogAnswers answers;
    answers.modalForm = std::move(fill);
    return ScopedDialogAnswers(answers);
}

// A code of 16 characters fills the array and leaves no terminator, so the length is capped at 16
// instead of reading on past the end.
std::string Field(const char (&product)[16])
{
    return std::string(product, strnlen(product, 16));
}

class InputProductTest : public qm::testsupport::ProgramStateTest {};

TEST_F(InputProductTest, OkNormalisesAndCutsTheCode)
{
    struct Case {
        const char* typed;
        const char* returned;
    };
    // Numeric codes lose extra leading zeros, are padded to four digits and get \".HK\": 5 and
    // 00005 both give 0005.HK, while 12345 keeps its five digits. HSIZ6 passes unchanged, and the
    // 20 letters are cut to the 16 that the array holds.
    const Case cases[] = {
        {"5", "0005.HK"},
        {"00005", "0005.HK"},
        {"12345", "12345.HK"},
        {"HSIZ6", "HSIZ6"},
        {"ABCDEFGHIJKLMNOPQRST", "ABCDEFGHIJKLMNOP"},
    };
    // One dialog serves all the cases, so each round also checks that Execute replaces the text
    // left by the previous one and selects it again.
    TfrmInputProduct dialog;
    for (const Case& c : cases) {
        char product[16] = "0700.HK";
        auto scope = AnswerWith([&](Form&) {
            EXPECT_EQ(dialog.txtProdCode->text(), QStringLiteral("0700.HK"));
            EXPECT_EQ(dialog.txtProdCode->selectedText(), QStringLiteral("0700.HK"));
            dialog.txtProdCode->setText(QString::fromLatin1(c.typed));
            dialog.btnOK->click();
            return mrNone;
        });
        EXPECT_EQ(dialog.Execute(product, nullptr), 0);
        EXPECT_EQ(Field(product), c.returned);
    }
}

// The handler changes both the code and the lock before cancelling, so the test would notice
// either one being written back. Execute reports the cancel as -1.
TEST_F(InputProductTest, CancelLeavesProductAndLockUnchanged)
{
    TfrmInputProduct dialog;
    char product[16] = "0005.HK";
    bool locked = true;
    auto scope = AnswerWith([&](Form&) {
        EXPECT_TRUE(dialog.chkLockId->isVisibleTo(&dialog));
        EXPECT_TRUE(dialog.chkLockId->isChecked());
        dialog.txtProdCode->setText(QStringLiteral("9"));
        dialog.chkLockId->setChecked(false);
        dialog.btnCancel->click();
        return mrNone;
    });
    EXPECT_EQ(dialog.Execute(product, &locked), -1);
    EXPECT_EQ(Field(product), "0005.HK");
    EXPECT_TRUE(locked);
}

// The lock box depends on the pointer given to Execute: with a flag it is offered and written back
// on OK, with nullptr it is hidden. The same dialog is used for both calls, so the box has to be
// hidden again after having been shown.
TEST_F(InputProductTest, LockFlagIsWrittenBackAndHiddenWithoutOne)
{
    TfrmInputProduct dialog;
    char product[16] = {};
    bool locked = false;
    {
        auto scope = AnswerWith([&](Form&) {
            dialog.chkLockId->setChecked(true);
            dialog.btnOK->click();
            return mrNone;
        });
        EXPECT_EQ(dialog.Execute(product, &locked), 0);
        EXPECT_TRUE(locked);
    }
    auto scope = AnswerWith([&](Form&) {
        EXPECT_FALSE(dialog.chkLockId->isVisibleTo(&dialog));
        return mrOk;
    });
    EXPECT_EQ(dialog.Execute(product, nullptr), 0);
}

// The picker is a static hook that gets the text of the edit in a 16-character array and may
// overwrite it. A result of 0 takes the new code into the edit; -1 leaves the edit as it was.
TEST_F(InputProductTest, BrowseTakesTheChosenProduct)
{
    TfrmInputProduct dialog;
    TfrmInputProduct::SetPickProduct([](char(&product)[16]) {
        EXPECT_STREQ(product, "00");
        // `product` is a reference to an array, so sizeof gives 16 and not the size of a pointer;
        // strncpy fills the rest with zeros.
        std::strncpy(product, "0388.HK", sizeof product);
        return 0;
    });
    dialog.txtProdCode->setText(QStringLiteral("00"));
    dialog.btnBrowse->click();
    EXPECT_EQ(dialog.txtProdCode->text(), QStringLiteral("0388.HK"));
    TfrmInputProduct::SetPickProduct([](char(&)[16]) { return -1; });
    dialog.btnBrowse->click();
    EXPECT_EQ(dialog.txtProdCode->text(), QStringLiteral("0388.HK"));
    // The hook belongs to the class and would outlast this dialog, so it is emptied for the tests
    // that follow.
    TfrmInputProduct::SetPickProduct({});
}

// The prompts are made once and shown again in whatever language the user
// has chosen since: their texts show whole in each.
TEST_F(InputProductTest, TextsFitInEveryLanguageWhicheverCameFirst)
{
    qm::testing::TempSettingsDir settings; // the language setting is written
    TfrmInputProduct product;
    TfrmInput input;
    bool lockId = false;
    // English comes twice on purpose: the last round checks the texts again after the same dialogs
    // have shown both Chinese versions.
    for (const int32_t language : {LANG_ENGLISH, LANG_TRADITIONAL, LANG_SIMPLIFIED, LANG_ENGLISH}) {
        SetLanguage(language);
        auto scope = AnswerWith([&](Form& form) {
            for (const std::string& cut : qm::testing::CutTexts(&form))
                ADD_FAILURE() << "language " << language << ": " << cut;
            return mrCancel;
        });
        char code[16] = "0700.HK";
        product.Execute(code, &lockId);
        char text[17] = "";
        input.Execute("Lock", GetLangText(txt::LockId), text, sizeof text, '*');
    }
    SetLanguage(LANG_ENGLISH);
}

// The buffer of 17 gives a maximum length of 16 plus the terminator. Raising that limit lets 19
// characters in, so Execute itself has to cut them to \"0123456789abcdef\". Unlike the product
// prompt, this one writes the text back even when it returns false, and callers must not take a
// changed buffer for an OK.
TEST(InputTest, TextComesBackCutEvenWhenClosedAndTheEditIsEmptied)
{
    TfrmInput dialog;
    char text[17] = "old";
    auto scope = AnswerWith([&](Form& form) {
        EXPECT_EQ(dialog.txtInput->text(), QStringLiteral("old"));
        EXPECT_EQ(dialog.txtInput->echoMode(), QLineEdit::Password);
        EXPECT_EQ(dialog.txtInput->maxLength(), 16);
        dialog.txtInput->setMaxLength(100); // a paste longer than the field
        dialog.txtInput->setText(QStringLiteral("0123456789abcdefXYZ"));
        form.Close();
        return mrNone;
    });
    // The last argument selects the echo: '*' hides the typing as a password, while 0 in the next
    // test shows it plainly.
    EXPECT_FALSE(dialog.Execute("Lock", "Password", text, sizeof text, '*'));
    EXPECT_STREQ(text, "0123456789abcdef");
    EXPECT_TRUE(dialog.txtInput->text().isEmpty());
    EXPECT_EQ(dialog.Caption(), QStringLiteral("Lock"));
}

TEST(InputTest, OkReturnsTrue)
{
    TfrmInput dialog;
    char text[8] = "";
    auto scope = AnswerWith([&](Form&) {
        EXPECT_EQ(dialog.txtInput->echoMode(), QLineEdit::Normal);
        dialog.txtInput->setText(QStringLiteral("abc"));
        dialog.btnOK->click();
        return mrNone;
    });
    EXPECT_TRUE(dialog.Execute("Name", "Name", text, sizeof text, 0));
    EXPECT_STREQ(text, "abc");
}

// The box goes with its owner while it waits (the program is being stopped):
// the caller gets a cancel and keeps its text.
TEST(InputTest, FreedWithItsOwnerWhileWaitingAnswersCancel)
{
    // The owner is on the heap because the handler deletes it, and the dialog goes with it as its
    // child. After Execute returns, `dialog` points to a freed object and must not be used, so
    // only the result and the buffer are checked.
    auto* owner = new QWidget;
    auto* dialog = new TfrmInput(owner);
    char text[8] = "old";
    auto scope = AnswerWith([&](Form&) {
        dialog->txtInput->setText(QStringLiteral("typed"));
        delete owner;
        // Even an mrOk from the handler has to end as a cancel, because the edit that held
        // \"typed\" no longer exists.
        return mrOk;
    });
    EXPECT_FALSE(dialog->Execute("Name", "Name", text, sizeof text, 0));
    EXPECT_STREQ(text, "old");
}

TEST(EditHostTest, RefusesHostsWithSpacesAndPortsThatAreNotIntegers)
{
    struct Case {
        const char* host;
        const char* port;
        bool valid;
        const char* message;
    };
    // A port only has to be an integer of limited length: -1 passes, a lone plus sign doesn't.
    // Nine digits are accepted and ten refused, even though 1234567890 would fit in 32 bits. A tab
    // in the host counts as a space.
    const Case cases[] = {
        {"trade.example.hk", "8080", true, nullptr},
        {"127.0.0.1", "-1", true, nullptr},
        {"trade example", "8080", false, "Invalid Host!"},
        {"host\t", "8080", false, "Invalid Host!"},
        {"host", "80a", false, "Invalid Port!"},
        {"host", "", false, "Invalid Port!"},
        {"host", "+", false, "Invalid Port!"},
        {"host", "1234567890", false, "Invalid Port!"},
        {"host", "123456789", true, nullptr},
    };
    TfrmEditHost dialog;
    std::vector<MessageBoxRequest> shown;
    DialogAnswers answers;
    answers.messageBox = [&](const MessageBoxRequest& request) {
        shown.push_back(request);
        return mrOk;
    };
    ScopedDialogAnswers scope(answers);
    for (const Case& c : cases) {
        // Emptied for each case, so the count below covers this validation alone.
        shown.clear();
        dialog.txtHost->setText(QString::fromLatin1(c.host));
        dialog.txtPort->setText(QString::fromLatin1(c.port));
        EXPECT_EQ(dialog.ValidateInput(), c.valid) << c.host << " " << c.port;
        if (c.message) {
            // An assertion that ends the test, since the next lines read the first element.
            ASSERT_EQ(shown.size(), 1u);
            EXPECT_EQ(shown[0].text, QString::fromLatin1(c.message));
            EXPECT_EQ(shown[0].caption, QStringLiteral("Edit Host"));
            EXPECT_EQ(shown[0].flags, uint32_t(MB_OK));
        } else {
            EXPECT_TRUE(shown.empty());
        }
    }
}

// The first click is refused because of the space in \"a b\" and leaves the form open; the second,
// with the same port, closes it. As the handler returns mrNone, the final mrOk comes from the
// button.
TEST(EditHostTest, OkClosesOnlyWithValidInput)
{
    TfrmEditHost dialog;
    DialogAnswers answers;
    answers.messageBox = [](const MessageBoxRequest&) { return mrOk; };
    answers.modalForm = [&](Form&) {
        dialog.txtHost->setText(QStringLiteral("a b"));
        dialog.txtPort->setText(QStringLiteral("80"));
        dialog.btnOK->click();
        EXPECT_TRUE(dialog.Visible()); // refused, still open
        dialog.txtHost->setText(QStringLiteral("ab"));
        dialog.btnOK->click();
        return mrNone;
    };
    ScopedDialogAnswers scope(answers);
    EXPECT_EQ(dialog.ShowModal(), mrOk);
}

} // namespace
