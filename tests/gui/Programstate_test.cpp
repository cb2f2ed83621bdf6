// The window tests' part of the program-wide state that every test finds as
// the last one found it: the window classes, the main window's closing flag
// and the program's name (the main window's caption replaces it).
#include "core/Commonio.h"
#include "core/Langtext.h"
#include "core/Regini.h"
#include "platform/gui/Form.h"
#include "shell/ui/Mainwin.h"
#include "shell/ui/Windowfactory.h"
#include "tests/support/Programstate.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace {

const bool kWindowStateAdded = qm::testsupport::AddProgramStatePart([] {
    std::function<void()> restoreClasses = qm::wm::testing::SaveWindowClasses();
    const uint8_t closing = MainFormClosing;
    const QString name = QCoreApplication::applicationName();
    return [restoreClasses, closing, name] {
        restoreClasses();
        MainFormClosing = closing;
        QCoreApplication::setApplicationName(name);
    };
});

class TfrmStateProbe : public qm::gui::Form {
    Q_OBJECT

  public:
    explicit TfrmStateProbe(QWidget* owner = nullptr) : Form({.style = qm::gui::FormStyle::MdiChild}, owner)
    {
    }
};

class ProgramStateRestore : public qm::testsupport::ProgramStateTest {};

std::optional<std::string> Env(const char* name)
{
    const char* value = std::getenv(name);
    return value ? std::optional<std::string>(value) : std::nullopt;
}

// Everything a test changes here is back once the saved state goes; the
// fixture itself keeps this test from leaking what the inner one would not
// put back.
TEST_F(ProgramStateRestore, EveryPartATestChangedIsPutBack)
{
    ASSERT_TRUE(kWindowStateAdded);
    SetRegRoot("before");
    SetRegUser("user@before");
    qm::testing::RestoreLanguage(LANG_ENGLISH);
    SetDataFolder("/before/");
    setenv("XDG_CONFIG_HOME", "/before/config", 1);
    unsetenv("XDG_CACHE_HOME");
    MainFormClosing = 0;
    QCoreApplication::setApplicationName(QStringLiteral("before"));
    const bool probeBuilt = qm::wm::IsWindowClassBuilt("TfrmStateProbe");
    {
        qm::testsupport::SavedProgramState saved;
        SetRegRoot("");
        SetLanguage(LANG_TRADITIONAL); // without a root no setting is written
        SetRegRoot("during");
        SetRegUser("user@during");
        SetDataFolder("/during/");
        setenv("XDG_CONFIG_HOME", "/during/config", 1);
        setenv("XDG_CACHE_HOME", "/during/cache", 1);
        MainFormClosing = 1;
        QCoreApplication::setApplicationName(QStringLiteral("during"));
        qm::wm::RegisterWindowClass<TfrmStateProbe>();
        ASSERT_TRUE(qm::wm::IsWindowClassBuilt("TfrmStateProbe"));
    }
    EXPECT_EQ(GetRegRoot(), "before");
    EXPECT_EQ(GetRegUser(), "user@before");
    EXPECT_EQ(CurrentLanguage(), LANG_ENGLISH);
    EXPECT_EQ(GetDataFolder(), "/before/");
    EXPECT_EQ(Env("XDG_CONFIG_HOME"), "/before/config");
    EXPECT_EQ(Env("XDG_CACHE_HOME"), std::nullopt);
    EXPECT_EQ(MainFormClosing, 0);
    EXPECT_EQ(QCoreApplication::applicationName(), QStringLiteral("before"));
    EXPECT_EQ(qm::wm::IsWindowClassBuilt("TfrmStateProbe"), probeBuilt);
}

} // namespace

#include "Programstate_test.moc"
