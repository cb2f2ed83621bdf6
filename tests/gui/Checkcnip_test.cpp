// The mainland-address window over a cn.csv in the working folder: the
// external address learned from the cloud and a typed one are answered.
#include "session/ui/Checkcnip.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "core/Langtext.h"
#include "session/Cloudstate.h"
#include "tests/gui/Textfit.h"
#include "tests/support/Programstate.h"

namespace {

class CheckCnIpTest : public qm::testsupport::ProgramStateTest {
  protected:
    void SetUp() override
    {
        // mkdtemp writes the final name over the X letters, so this must be a writable array.
        char pattern[] = "/tmp/qm-cnip-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder_ = pattern;
        saved_ = std::filesystem::current_path();
        std::filesystem::current_path(folder_);
        // The stream is a temporary, so the file is written and closed at the end of this
        // statement, before a window can read it.
        std::ofstream(folder_ / "cn.csv") << "1.0.1.0,1.0.3.255\n223.0.0.0,223.255.255.255\n";
        CloudState.externalIp = "223.5.5.5";
        SetLanguage(0);
    }
    void TearDown() override
    {
        SetLanguage(0);
        CloudState.externalIp.clear();
        // The working folder is process-wide, so it is put back before the temporary one is
        // removed.
        std::filesystem::current_path(saved_);
        std::filesystem::remove_all(folder_);
    }

    std::filesystem::path folder_;
    std::filesystem::path saved_;
};

TEST_F(CheckCnIpTest, AnswersForTheExternalAndTheTypedAddress)
{
    const auto window = std::make_unique<TfrmCheckCNIP>();
    EXPECT_EQ(window->Label1->text(), QStringLiteral("Current login IP:223.5.5.5, Is CN:Yes"));
    window->txtIP->setText(QStringLiteral("8.8.8.8"));
    window->btnCheck->click();
    EXPECT_EQ(window->lblIP->text(), QStringLiteral("IP:8.8.8.8, Is CN:No"));
    window->txtIP->setText(QStringLiteral("1.0.2.1"));
    window->btnCheck->click();
    EXPECT_EQ(window->lblIP->text(), QStringLiteral("IP:1.0.2.1, Is CN:Yes"));

    SetLanguage(1);
    // The last answer is reworded without another click on the button.
    window->UpdateLanguage();
    EXPECT_EQ(window->lblIP->text(), QString::fromUtf8("IP:1.0.2.1，是否內地:是"));
    for (const std::string& cut : qm::testing::CutTexts(window.get()))
        ADD_FAILURE() << cut;
}

TEST_F(CheckCnIpTest, WithoutTheFileNoAddressIsMainland)
{
    // Removed before the window is built; the same external address is answered Yes when the file
    // is there.
    std::filesystem::remove(folder_ / "cn.csv");
    const auto window = std::make_unique<TfrmCheckCNIP>();
    EXPECT_EQ(window->Label1->text(), QStringLiteral("Current login IP:223.5.5.5, Is CN:No"));
}

} // namespace
