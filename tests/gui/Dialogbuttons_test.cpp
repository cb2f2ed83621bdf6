// The program's message boxes and its text prompt name their buttons from
// the text table in the user's language, not with the toolkit's English.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "core/Langtext.h"
#include "core/Textids.h"
#include "platform/gui/Controls.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/Vcltypes.h"

namespace {

// The texts of the buttons of the box `open` shows; the box is cancelled.
std::set<std::string> ButtonsOfTheBox(const std::function<void()>& open)
{
    std::set<std::string> texts;
    // Queued before the box exists, because open() does not return while the box is up: the zero
    // timer fires in the box's own event loop and reads the buttons there.
    QTimer::singleShot(0, [&texts] {
        auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!box)
            return;
        // The search goes through nested children too, so buttons inside a button row are found;
        // hidden ones are left out.
        for (const QAbstractButton* button : box->findChildren<QAbstractButton*>())
            if (button->isVisible())
                texts.insert(button->text().toStdString());
        // Ends the box's event loop, so that open() returns and the collected texts can be handed
        // back.
        box->reject();
    });
    open();
    return texts;
}

// The expected side of the comparison, looked up in the language set at the time of the call. As
// sets, both sides ignore button order, but a missing or an extra text fails.
std::set<std::string> Named(const std::vector<TextId>& ids)
{
    std::set<std::string> texts;
    for (const TextId id : ids)
        texts.insert(qm::gui::LangText(id).toStdString());
    return texts;
}

class DialogButtons : public ::testing::TestWithParam<int32_t> {
  protected:
    void SetUp() override { SetLanguage(GetParam()); }
    // The language outlives the test, so it is put back for the tests that follow.
    void TearDown() override { SetLanguage(LANG_ENGLISH); }
};

TEST_P(DialogButtons, TheProgramsBoxesNameTheirButtonsInTheUsersLanguage)
{
    using qm::gui::MB_OK;
    using qm::gui::MB_OKCANCEL;
    using qm::gui::MB_YESNO;
    using qm::gui::MB_YESNOCANCEL;
    struct Case {
        uint32_t flags;
        std::vector<TextId> buttons;
    };
    // MB_YESNOCANCEL, for example, must show exactly three texts: Yes, No and Cancel.
    const Case cases[] = {{MB_OK, {txt::Ok}},
                          {MB_OKCANCEL, {txt::Ok, txt::Cancel}},
                          {MB_YESNO, {txt::Yes, txt::No}},
                          {MB_YESNOCANCEL, {txt::Yes, txt::No, txt::Cancel}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        EXPECT_EQ(ButtonsOfTheBox([&c] {
                      qm::gui::MessageBox(QStringLiteral("Text"), QStringLiteral("Caption"), c.flags);
                  }),
                  Named(c.buttons));
    }
    QString value;
    EXPECT_EQ(ButtonsOfTheBox([&value] {
                  qm::gui::InputQuery(QStringLiteral("Caption"), QStringLiteral("Prompt"), value);
              }),
              Named({txt::Ok, txt::Cancel}))
        << "the text prompt";
}

// The whole test runs once for each value, which SetUp reads through GetParam.
INSTANTIATE_TEST_SUITE_P(Chinese, DialogButtons, ::testing::Values(LANG_TRADITIONAL, LANG_SIMPLIFIED));

} // namespace
