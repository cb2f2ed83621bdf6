/*
 * Runs the update window from offer to saved file. ShowOffer stores the offer and folder, and
 * FormShow resets the controls from them. A click on Download starts download_, after which the
 * timer reads the progress and polls until the end; the outcome arrives in DownloadDone or
 * DownloadFailed, which release the buttons again. Closing stops the timer and cancels the
 * download.
 */
#include "session/ui/Newupgrade.h"

#include <QCheckBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include "core/Clock.h"
#include "core/Commonio.h"
#include "core/Textids.h"
#include "platform/gui/Controls.h"
#include "platform/gui/Vcltypes.h"
#include "session/Curlrequest.h"

using namespace qm::gui;

namespace {

// Five progress updates a second.
constexpr int kPollMs = 200;

QString ProgressText(int64_t received, int64_t total)
{
    return QString(" %1 / %2(byte)").arg(received).arg(total);
}

} // namespace

TfrmNewUpgrade::TfrmNewUpgrade(QWidget* owner)
    : Form({.style = FormStyle::Dialog,
            .border = BorderStyle::Single,
            .position = FormPosition::MainFormCenter,
            .systemMenuOnly = true},
           owner)
{
    SetClientSize(420, 200);
    lblVersion = NewPlainLabel(QString(), this, 16, 12);
    // Room for two lines: the failure text and the saved file's path wrap.
    lblCaption = NewPlainLabel(QString(), this);
    lblCaption->setGeometry(16, 34, 388, 44);
    lblCaption->setWordWrap(true);
    lblCaption->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lblSchedule = NewPlainLabel(QString(), this, 16, 82);
    ProgressBar = new QProgressBar(this);
    ProgressBar->setGeometry(16, 102, 388, 18);
    ProgressBar->setRange(0, 100);
    chkNextDay = new QCheckBox(this);
    chkNextDay->move(16, 130);
    btnCancel = new QPushButton(this);
    btnCancel->setGeometry(112, 160, 140, 25);
    btnDownload = new QPushButton(this);
    btnDownload->setGeometry(264, 160, 140, 25);
    QObject::connect(btnDownload, &QPushButton::clicked, this, [this] { btnDownloadClick(); });
    QObject::connect(btnCancel, &QPushButton::clicked, this, [this] { btnCancelClick(); });
    QObject::connect(chkNextDay, &QCheckBox::clicked, this, [this] { chkNextDayClick(); });
    tmrDownload = new Timer(this, kPollMs);
    // The timer stays off until a download has started; there is nothing to poll before that.
    tmrDownload->SetEnabled(false);
    tmrDownload->OnTimer = [this] { tmrDownloadTimer(); };
    // Both callbacks hold `this`; download_ is a member of the form, so they are destroyed with
    // it.
    download_.onDone = [this](const std::string& path) { DownloadDone(path); };
    download_.onFail = [this](int code) { DownloadFailed(code); };
}

void TfrmNewUpgrade::ShowOffer(const qm::TUpgradeOffer& offer, const std::string& folder)
{
    // Stored before ShowModal, because FormShow reads the offer to set up the controls.
    offer_ = offer;
    folder_ = folder;
    ShowModal();
}

void TfrmNewUpgrade::FormShow()
{
    SetCaption(LangText(txt::UpdateCheck));
    btnDownload->setText(LangText(txt::DownloadAndUpdate));
    btnCancel->setText(LangText(txt::WaitAMoment));
    chkNextDay->setText(LangText(txt::TipsNextWorkingDay));
    lblSchedule->clear();
    ProgressBar->setValue(0);
    ShowCaption(LangText(txt::NewVersionUpdate), false);
    // The box for postponing is offered for action "A" only; btnCancelClick relies on its
    // visibility as well.
    chkNextDay->setVisible(offer_.action == "A");
    chkNextDay->setChecked(false);
    btnDownload->setEnabled(true);
    btnCancel->setEnabled(true);
    DebugPrint("NewUpgradeLink:%s", offer_.link.c_str());
    lblVersion->setText(QString("%1 R%2").arg("VQSystem", FromUtf8(offer_.version)));
    FitTexts(this);
}

void TfrmNewUpgrade::FormClose(CloseAction& action)
{
    // Polling stops before the download is cancelled. The form is only hidden, so ShowOffer can
    // use it again.
    tmrDownload->SetEnabled(false);
    download_.Cancel();
    action = CloseAction::Hide;
}

void TfrmNewUpgrade::btnDownloadClick()
{
    btnDownload->setEnabled(false);
    btnCancel->setEnabled(false);
    ShowCaption(LangText(txt::NewVersionUpdate), false);
    // Clears away an earlier attempt, so that a retry after a failure starts afresh.
    download_.Cancel();
    if (!download_.Start(offer_.link, folder_)) {
        // A download that cannot start takes the same path as one that fails later, which enables
        // the buttons again; the timer is not started.
        DownloadFailed(qm::kCurlFailedInit);
        return;
    }
    tmrDownload->SetEnabled(true);
}

void TfrmNewUpgrade::tmrDownloadTimer()
{
    const int64_t received = download_.Received();
    const int64_t total = download_.Total();
    lblSchedule->setText(ProgressText(received, total));
    // The size may still be unknown, and dividing by zero must be avoided. Multiplying first keeps
    // the fraction: 512000 of 2048000 bytes gives 25.
    if (total > 0)
        ProgressBar->setValue(static_cast<int>(received * 100 / total));
    if (download_.Poll())
        tmrDownload->SetEnabled(false);
}

void TfrmNewUpgrade::DownloadDone(const std::string& path)
{
    // The last timer reading may lie below the end, so the bar is filled here. Download stays
    // disabled, as the file is already saved.
    ProgressBar->setValue(100);
    ShowCaption(LangText(txt::NewVersionSavedHereClose) + "\n" + FromUtf8(path), false);
    btnCancel->setEnabled(true);
}

void TfrmNewUpgrade::DownloadFailed(int code)
{
    WriteLog("Upgrade download failed: %d", code);
    // The box can be ticked while the download runs; then Download stays disabled, just as
    // chkNextDayClick would leave it.
    btnDownload->setEnabled(!chkNextDay->isChecked());
    btnCancel->setEnabled(true);
    lblSchedule->clear();
    ProgressBar->setValue(0);
    ShowCaption(LangText(txt::DownloadUpdateFailed), true);
}

void TfrmNewUpgrade::btnCancelClick()
{
    // A tick counts only while the box is visible, and onPostpone may be unset. The window closes
    // in either case.
    if (chkNextDay->isVisible() && chkNextDay->isChecked() && onPostpone)
        onPostpone(qm::TodayLocalMidnight());
    Close();
}

void TfrmNewUpgrade::chkNextDayClick()
{
    btnDownload->setEnabled(!chkNextDay->isChecked());
}

void TfrmNewUpgrade::ShowCaption(const QString& text, bool failed)
{
    lblCaption->setStyleSheet(failed ? "color: red" : "color: blue");
    lblCaption->setText(text);
}
