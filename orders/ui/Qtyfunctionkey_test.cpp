// The quantity keys on the entry form offscreen: the key dialog's input rules,
// a key edited through its menu and then pressed, and the keys kept with the
// window's desktop values.
#include "orders/ui/Qtyfunctionkey.h"

#include "base/registry/Reginifile.h"
#include "base/registry/Regtestdir.h"
#include "core/Langtext.h"
#include "core/Options.h"
#include "core/Rights.h"
#include "core/Textids.h"
#include "links/Pricetestkit.h"
#include "orders/ui/Orderentry3.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/Menus.h"

#include <gtest/gtest.h>

#include <QButtonGroup>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>
#include <string>
#include <vector>

namespace {

using qm::gui::DialogAnswers;
using qm::gui::Form;
using qm::gui::MessageBoxRequest;
using qm::gui::ScopedDialogAnswers;

// Provides a product with a lot size of 500, the right to quantity keys and the shared dialog that
// EditQtyPreset looks for. TearDown sets the global pointer back to null so that nothing later
// finds a deleted dialog.
class QtyFunctionKey : public qm::test::PriceStoreTest {
  protected:
    void SetUp() override
    {
        PriceStoreTest::SetUp();
        qm::testing::ResetOptions();
        TProduct p = qm::test::MakeProduct("HK1", 3);
        p.ContractSize = 1;
        p.LotSize = 500;
        Add(p);
        SetRight(Right::QtyKeys, true);
        frmQtyFunctionKey = new TfrmQtyFunctionKey;
    }
    void TearDown() override
    {
        delete frmQtyFunctionKey;
        frmQtyFunctionKey = nullptr;
        qm::testing::ResetOptions();
        PriceStoreTest::TearDown();
    }

    // Shows the dialog with the preset; `act` plays the user, who confirms
    // with OK. The message boxes it raised are kept in boxes_.
    void RunDialog(const std::function<void(TfrmQtyFunctionKey&)>& act)
    {
        // The modalForm answer stands in for the user. FormShow has filled the controls by then,
        // so `act` can check the preset as well as change it.
        DialogAnswers answers;
        answers.modalForm = [&](Form&) {
            act(*frmQtyFunctionKey);
            frmQtyFunctionKey->btnConfirm->click();
            // A refused OK leaves the dialog waiting for input, so it is then closed with Cancel.
            if (!frmQtyFunctionKey->Confirmed)
                frmQtyFunctionKey->btnCancel->click();
            return qm::gui::mrNone;
        };
        answers.messageBox = [this](const MessageBoxRequest& r) {
            boxes_.push_back(r.caption.toStdString() + ": " + r.text.toStdString());
            return qm::gui::mrOk;
        };
        ScopedDialogAnswers scoped(answers);
        frmQtyFunctionKey->ShowModal();
    }

    // Clicks the buttons for mode and type and sets the text directly. setText sends no key
    // events, so characters that FormKeyPress would drop, such as a sign, still reach the check
    // behind OK.
    static void Choose(TfrmQtyFunctionKey& box, int mode, int type, const char* text)
    {
        box.grpMode1->button(mode)->click();
        box.grpMode2->button(type)->click();
        box.txtQtyMode->setText(QString::fromLatin1(text));
    }

    std::vector<std::string> boxes_;
};

// Runs each text with mode 1 and action 0 chosen. A stored type other than 0 therefore comes from
// the sign in the text, and the 24-digit case shows the cut to 19 characters.
TEST_F(QtyFunctionKey, DialogChecksTheNumberAndTakesASignAsTheAction)
{
    struct Case {
        const char* text;
        bool confirmed;
        int8_t type;
        const char* stored;
    };
    const Case cases[] = {
        {"5KK", false, 0, ""},  {"+5-", false, 0, ""},
        {"M", true, 0, "M"},    {"+20", true, 1, "20"},
        {"-3k", true, 2, "3k"}, {"123456789012345678901234", true, 0, "1234567890123456789"},
    };
    for (const Case& c : cases) {
        // boxes_ collects over several showings, so it is emptied to compare the messages of this
        // case alone.
        boxes_.clear();
        RunDialog([&c](TfrmQtyFunctionKey& box) { Choose(box, 1, 0, c.text); });
        EXPECT_EQ(frmQtyFunctionKey->Confirmed, c.confirmed) << c.text;
        EXPECT_EQ(boxes_,
                  c.confirmed ? std::vector<std::string>{} : std::vector<std::string>{"Warning: Input error"})
            << c.text;
        if (c.confirmed) {
            EXPECT_EQ(frmQtyFunctionKey->QtyMode, 1) << c.text;
            EXPECT_EQ(frmQtyFunctionKey->QtyType, c.type) << c.text;
            EXPECT_STREQ(frmQtyFunctionKey->QtyStr, c.stored) << c.text;
        }
    }
}

// Walks one dialog instance through several showings. Its fields carry over from one to the next,
// so each step changes just what it tests.
TEST_F(QtyFunctionKey, DialogShowsThePresetAndTheFunctionKeyOnlyWhenAsked)
{
    TfrmQtyFunctionKey& box = *frmQtyFunctionKey;
    box.ShowFuncKey = true;
    box.QtyMode = 2;
    box.QtyType = 1;
    std::snprintf(box.QtyStr, sizeof box.QtyStr, "%s", "7K");
    box.FuncKeyNo = 5;
    RunDialog([](TfrmQtyFunctionKey& b) {
        EXPECT_EQ(b.grpMode1->checkedId(), 2);
        EXPECT_EQ(b.grpMode2->checkedId(), 1);
        EXPECT_EQ(b.txtQtyMode->text(), "7K");
        EXPECT_TRUE(b.txtFunctionKey->isVisible());
        EXPECT_EQ(b.txtFunctionKey->text(), "5");
    });
    EXPECT_TRUE(box.Confirmed);
    EXPECT_EQ(box.FuncKeyNo, 5);
    // ShowFuncKey is still true from above. 13 lies outside 1 to 12, so the number is stored as 0.
    RunDialog([](TfrmQtyFunctionKey& b) { b.txtFunctionKey->setText(QStringLiteral("13")); });
    EXPECT_EQ(box.FuncKeyNo, 0);

    // A preset outside the items selects none, and OK is refused until one is chosen.
    box.ShowFuncKey = false;
    // No button has the id 5, so checkedId() is -1 and OK brings up the warning. It is the only
    // message in boxes_, since the two earlier showings were confirmed.
    box.QtyType = 5;
    RunDialog([](TfrmQtyFunctionKey& b) {
        EXPECT_FALSE(b.txtFunctionKey->isVisible());
        EXPECT_EQ(b.grpMode2->checkedId(), -1);
    });
    EXPECT_FALSE(box.Confirmed);
    EXPECT_EQ(boxes_, std::vector<std::string>{"Warning: Input error"});

    // The number field takes digits, Backspace and the thousand and million letters only.
    RunDialog([](TfrmQtyFunctionKey& b) {
        b.txtQtyMode->clear();
        b.txtQtyMode->setFocus();
        // Real key events are needed here, because the filter sits in FormKeyPress. "a", "." and
        // "-" are dropped, while both "k" and "M" stay: the filter judges single characters, and
        // the limit of one letter is applied at OK.
        QTest::keyClicks(b.txtQtyMode, QStringLiteral("1a.k-M"));
        EXPECT_EQ(b.txtQtyMode->text(), "1kM");
    });
}

// Adds an order entry form with its key panel shown and product HK1 filled in. The base SetUp has
// to run first, because it grants the right that ShowQtyKeys needs and creates the dialog that the
// key menu opens. TearDown deletes the form before the base removes the dialog and the prices.
class EntryQtyKeys : public QtyFunctionKey {
  protected:
    void SetUp() override
    {
        QtyFunctionKey::SetUp();
        form_ = new TfrmOrderEntry3;
        form_->Show();
        form_->ShowQtyKeys(true);
        form_->txtProdCode->setText(QStringLiteral("HK1"));
        form_->NormalizeProduct();
        form_->UpdateControls();
    }
    void TearDown() override
    {
        delete form_;
        QtyFunctionKey::TearDown();
    }

    // Right click on a key, then "Set Qty" in its menu; the dialog is answered by `act`.
    void SetQty(int key, const std::function<void(TfrmQtyFunctionKey&)>& act)
    {
        // Queued before the menu is requested, so that it runs from the event loop while the menu
        // is open; closing the menu at the end lets the request return. `act` is captured as a
        // copy, so the callback does not depend on the caller's reference.
        QTimer::singleShot(0, form_, [this, act] {
            DialogAnswers answers;
            answers.modalForm = [&](Form&) {
                act(*frmQtyFunctionKey);
                // There is no fallback to Cancel here, unlike in RunDialog, so `act` has to leave
                // input that OK accepts.
                frmQtyFunctionKey->btnConfirm->click();
                return qm::gui::mrNone;
            };
            ScopedDialogAnswers scoped(answers);
            form_->mnuSetQty->trigger();
            form_->mnuQtySetting->close();
        });
        QPushButton* button = form_->btnFunc[static_cast<size_t>(key)];
        emit button->customContextMenuRequested(QPoint(2, 2));
    }

    TfrmOrderEntry3* form_ = nullptr;
};

// Checks that an adding key and a setting key act on the quantity, and that the menu edits the key
// it was opened on, not the one pressed last.
TEST_F(EntryQtyKeys, KeyEditedThroughItsMenuChangesTheQuantityWhenPressed)
{
    ASSERT_TRUE(form_->pnlQtyButtons->isVisible());
    EXPECT_EQ(form_->btnFunc[3]->text(), "+50");
    form_->txtQty->setText(QStringLiteral("20"));
    // Key 3 adds 50 to the 20 already entered, giving 70.
    QTest::mouseClick(form_->btnFunc[3], Qt::LeftButton);
    EXPECT_EQ(form_->txtQty->text(), "70");

    // Key A was pressed last, yet the menu of key C edits key C.
    QTest::mouseClick(form_->btnFunc[0], Qt::LeftButton);
    EXPECT_EQ(form_->txtQty->text(), "1");
    SetQty(2, [](TfrmQtyFunctionKey& box) {
        EXPECT_EQ(box.txtQtyMode->text(), "10");
        // Mode 2 counts lots and type 1 adds, so the key's caption becomes "*+2", with the star
        // marking lots.
        Choose(box, 2, 1, "2");
    });
    EXPECT_EQ(form_->btnFunc[2]->text(), "*+2");
    EXPECT_EQ(form_->btnFunc[0]->text(), "1");
    // Two lots of 500 on top of the 1 in the field make 1,001.
    QTest::mouseClick(form_->btnFunc[2], Qt::LeftButton);
    EXPECT_EQ(form_->txtQty->text(), "1,001") << "two lots of 500 added";
}

// Saves one form and loads the values into a second one, so the edited key cannot simply be left
// over in memory.
TEST_F(EntryQtyKeys, KeysAndTheirPanelComeBackWithTheDesktop)
{
    qm::testing::TempSettingsDir dir;
    TRegIniFile file("EntryDesktop");
    // Mode 1 is a money value, which the key's name marks with "$".
    SetQty(9, [](TfrmQtyFunctionKey& box) { Choose(box, 1, 0, "100K"); });
    form_->SaveDesktop(file, "Desktop\\Form1");
    EXPECT_EQ(file.ReadString("Desktop\\Form1\\QtyFuncKeys\\9", "QtyName", ""), "$100K");

    auto* restored = new TfrmOrderEntry3;
    restored->Show();
    // ShowQtyKeys is not called on this form: loading alone is expected to leave the panel shown.
    restored->LoadDesktop(file, "Desktop\\Form1");
    EXPECT_TRUE(restored->QtyKeysShown());
    EXPECT_EQ(restored->btnFunc[9]->text(), "$100K");
    // A value key needs a price to become a quantity: 100,000 / 9.5 is 10,526.3, shown as the
    // whole number 10,526.
    restored->txtPrice->setText(QStringLiteral("9.5"));
    QTest::mouseClick(restored->btnFunc[9], Qt::LeftButton);
    EXPECT_EQ(restored->txtQty->text(), "10,526");
    delete restored;
}

// Takes the right away while the panel is shown. Asking for the panel again must then hide it and
// make the form lower than the height noted at the start.
TEST_F(EntryQtyKeys, PanelNeedsTheQuantityKeyRight)
{
    const int withKeys = form_->ClientHeight();
    SetRight(Right::QtyKeys, false);
    form_->ShowQtyKeys(true);
    EXPECT_FALSE(form_->QtyKeysShown());
    EXPECT_FALSE(form_->pnlQtyButtons->isVisible());
    EXPECT_LT(form_->ClientHeight(), withKeys);
}

TEST_F(EntryQtyKeys, SpeaksThreeLanguages)
{
    // Language 0 comes last, so the global language setting ends at 0.
    for (int language : {1, 2, 0}) {
        SetLanguage(language);
        // The open entry form has to be told to renew its texts, whereas the dialog picks up the
        // language by itself each time FormShow runs.
        form_->UpdateLanguage();
        EXPECT_EQ(form_->mnuSetQty->text().toStdString(), FindLangText(language, txt::SetQuantity));
        RunDialog([language](TfrmQtyFunctionKey& box) {
            EXPECT_EQ(box.Caption().toStdString(), FindLangText(language, txt::QtyValueLot));
            EXPECT_EQ(box.grpMode1->button(2)->text().toStdString(), FindLangText(language, txt::QtyKeyLot));
        });
    }
}

} // namespace
