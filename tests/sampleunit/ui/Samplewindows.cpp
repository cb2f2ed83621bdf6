/*
 * Implements the sample window, which records the display-settings event in the trace, and the
 * preference page for RefreshSeconds. Load copies the option into the edit field, and Store writes
 * the field back.
 */
#include "tests/sampleunit/ui/Samplewindows.h"

#include <QFormLayout>
#include <QLineEdit>

#include "services/Prefernumbers.h"
#include "shell/ui/Entrypoints.h"
#include "shell/ui/Fanoutevents.h"
#include "tests/sampleunit/Sampleunit.h"

namespace qm::sample {

TfrmSampleWindow::TfrmSampleWindow(QWidget* owner) : Form({.style = qm::gui::FormStyle::TopLevel}, owner) {}

void TfrmSampleWindow::Register()
{
    qm::wm::Answer<qm::wm::DisplaySettingsEvent, TfrmSampleWindow>(
        [](TfrmSampleWindow&, qm::wm::DisplaySettingsEvent&) {
            Trace().push_back("SampleWindowDisplaySettings");
        });
}

TSamplePage::TSamplePage() : page_(new QWidget)
{
    // The layout and the edit field are children of page_, so they are destroyed with it.
    auto* layout = new QFormLayout(page_);
    txtRefreshSeconds = new QLineEdit(page_);
    layout->addRow(QStringLiteral("Refresh seconds"), txtRefreshSeconds);
}

QString TSamplePage::ApplyLanguage()
{
    return QStringLiteral("Sample");
}

void TSamplePage::Load()
{
    txtRefreshSeconds->setText(QString::fromStdString(PreferIntText(SampleOptions.RefreshSeconds)));
}

std::optional<std::string> TSamplePage::Validate() const
{
    // An empty optional means the text is accepted; otherwise the returned string says what is
    // wrong.
    if (!IsNonNegativePreferInteger(txtRefreshSeconds->text().toStdString()))
        return "Refresh seconds: a whole number of 0 or more";
    return std::nullopt;
}

void TSamplePage::Store()
{
    // Converts without a check of its own, so Validate must have accepted the same text first.
    SampleOptions.RefreshSeconds = PreferTextToInt(txtRefreshSeconds->text().toStdString());
}

} // namespace qm::sample
