/*
 * Ties a small settings form to the chart feed, whose pointer is fetched from ChartFeed() on each
 * click; without a feed the buttons change nothing. Reset copies the feed's state into the
 * controls and Apply copies the controls into the feed. Start applies first and then connects,
 * while Stop and Execute just pass the request on. Showing the form runs Reset, so with a feed
 * present it opens on the feed's values and drops edits that were not applied.
 */
#include "charts/ui/Chartapictrl.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "charts/Chartapi.h"
#include "core/Textids.h"
#include "platform/gui/Controls.h"
#include "shell/ui/Fanoutevents.h"
#include "shell/ui/Windowfactory.h"

namespace {

// Makes an edit that turns typed text into capitals at once. The handler listens to textEdited,
// which setText does not raise, so its own rewrite does not call it again and text filled in by
// Reset keeps its case.
QLineEdit* ChartApiEdit(QWidget* parent, const char* name)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setMaxLength(16);
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit](const QString& text) {
        // setText moves the cursor to the end. Typing b between A and C leaves it at 2; without
        // the restore it would jump to 3, and the next letter would land after the C.
        const int cursor = edit->cursorPosition();
        edit->setText(text.toUpper());
        edit->setCursorPosition(cursor);
    });
    return edit;
}

QPushButton* ChartApiButton(QWidget* parent, const char* name)
{
    auto* button = new QPushButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    return button;
}

} // namespace

void TfrmChartApiCtrl::Register()
{
    qm::wm::RegisterWindowClass<TfrmChartApiCtrl>({.instances = qm::wm::Instances::KeepOne});
    qm::wm::Answer<qm::wm::LanguageEvent, TfrmChartApiCtrl>(
        [](TfrmChartApiCtrl& w, qm::wm::LanguageEvent&) { w.UpdateLanguage(); });
}

TfrmChartApiCtrl::TfrmChartApiCtrl(QWidget* owner)
    : Form({.style = qm::gui::FormStyle::TopLevel,
            .border = qm::gui::BorderStyle::Single,
            .position = qm::gui::FormPosition::MainFormCenter},
           owner)
{
    SetCaption(QStringLiteral("Chart API"));
    auto* grid = new QGridLayout(this);
    lblSymbol = new QLabel(QStringLiteral("Symbol"), this);
    txtChartSymbol = ChartApiEdit(this, "txtChartSymbol");
    txtChartProdCode = ChartApiEdit(this, "txtChartProdCode");
    chkEnableHKStock = new QCheckBox(QStringLiteral("HK Stock"), this);
    chkEnableHKStock->setObjectName(QStringLiteral("chkEnableHKStock"));
    btnApply = ChartApiButton(this, "btnApply");
    btnApply->setText(QStringLiteral("Apply"));
    btnReset = ChartApiButton(this, "btnReset");
    btnStartChart = ChartApiButton(this, "btnStartChart");
    btnStopChart = ChartApiButton(this, "btnStopChart");
    btnExec = ChartApiButton(this, "btnExec");
    btnExec->setText(QStringLiteral("Execute"));
    grid->addWidget(lblSymbol, 0, 0);
    grid->addWidget(txtChartSymbol, 0, 1);
    grid->addWidget(txtChartProdCode, 0, 2);
    grid->addWidget(chkEnableHKStock, 1, 0);
    grid->addWidget(btnApply, 1, 1);
    grid->addWidget(btnReset, 1, 2);
    grid->addWidget(btnStartChart, 2, 0);
    grid->addWidget(btnStopChart, 2, 1);
    grid->addWidget(btnExec, 2, 2);
    connect(btnApply, &QPushButton::clicked, this, [this] { btnApplyClick(); });
    connect(btnReset, &QPushButton::clicked, this, [this] { btnResetClick(); });
    connect(btnStartChart, &QPushButton::clicked, this, [this] { btnStartChartClick(); });
    connect(btnStopChart, &QPushButton::clicked, this, [this] { btnStopChartClick(); });
    connect(btnExec, &QPushButton::clicked, this, [this] { btnExecClick(); });
    // Reset, Start and Stop have no text until this call.
    UpdateLanguage();
}

void TfrmChartApiCtrl::btnApplyClick()
{
    TChartFeed* feed = ChartFeed();
    if (feed == nullptr)
        return;
    feed->SetFeedEnabled(chkEnableHKStock->isChecked());
    // The limit of 16 counts UTF-16 units, before the conversion to UTF-8. Both strings are named
    // locals so that the pointers passed below stay valid throughout the call.
    const std::string symbol = txtChartSymbol->text().left(16).toStdString();
    const std::string product = txtChartProdCode->text().left(16).toStdString();
    feed->SetChartSymbol(symbol.c_str(), product.c_str());
}

void TfrmChartApiCtrl::btnResetClick()
{
    TChartFeed* feed = ChartFeed();
    if (feed == nullptr)
        return;
    chkEnableHKStock->setChecked(feed->FeedEnabled());
    txtChartSymbol->setText(QString::fromStdString(feed->Symbol()));
    txtChartProdCode->setText(QString::fromStdString(feed->Product()));
}

void TfrmChartApiCtrl::btnStartChartClick()
{
    // Connecting takes the settings as they stand on the form, even if the user has not pressed
    // Apply.
    btnApplyClick();
    if (TChartFeed* feed = ChartFeed())
        feed->ConnectChartProgram();
}

void TfrmChartApiCtrl::btnStopChartClick()
{
    if (TChartFeed* feed = ChartFeed())
        feed->DisconnectChartProgram();
}

void TfrmChartApiCtrl::btnExecClick()
{
    if (TChartFeed* feed = ChartFeed())
        feed->RunChartProgram();
}

void TfrmChartApiCtrl::UpdateLanguage()
{
    // Only these three texts follow the language; the others keep what the constructor gave them.
    btnReset->setText(qm::gui::LangText(txt::Reset));
    btnStartChart->setText(qm::gui::LangText(txt::RelayStart));
    btnStopChart->setText(qm::gui::LangText(txt::RelayStop));
}

void TfrmChartApiCtrl::FormShow()
{
    btnResetClick();
}

void TfrmChartApiCtrl::FormClose(qm::gui::CloseAction& action)
{
    // Hiding keeps the form and its connections for the next showing, which fits the single
    // instance asked for in Register.
    action = qm::gui::CloseAction::Hide;
}
