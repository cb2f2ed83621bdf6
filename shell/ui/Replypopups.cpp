#include "shell/ui/Replypopups.h"

#include <ctime>

#include "base/os/Eventsound.h"
#include "core/Commondata.h"
#include "core/Commonio.h"
#include "core/Desktopprop.h"
#include "core/Loopsteps.h"
#include "core/Modalcheck.h"
#include "links/Clicall.h"
#include "links/Replymsg.h"
#include "links/Tcclink.h"
#include "session/Loginreq.h"
#include "shell/ui/Autoforms.h"
#include "shell/ui/Mainwin.h"
#include "shell/ui/Popupmsg.h"

QPointer<TfrmPopupMsg> frmQuestionPopup;
QPointer<TfrmPopupMsg> frmApprovalPopup;
QPointer<TfrmPopupMsg> frmChallengePopup;
QPointer<TfrmPopupMsg> frmMainPopup;

namespace {

TfrmPopupMsg* PopupOf(TReplyPopup popup)
{
    switch (popup) {
    case TReplyPopup::Question:
        return frmQuestionPopup;
    case TReplyPopup::Approval:
        return frmApprovalPopup;
    case TReplyPopup::Challenge:
        return frmChallengePopup;
    case TReplyPopup::MainWindow:
        return frmMainPopup;
    }
    return nullptr;
}

void DeletePopup(QPointer<TfrmPopupMsg>& popup)
{
    delete popup.data();
    popup = nullptr;
}

// The replies go to the pop-ups, the desktop's colours, the event sounds and
// the general message list.
// The program's event sounds, one at a time; the first failure goes to the
// log.
class TLoggedSoundPlayer final : public qm::os::TSoundPlayer {
  protected:
    void LogFailure(const std::string& line) override { WriteLog("%s", line.c_str()); }
};

class TPopupReplyHost : public TReplyMsgHost {
  public:
    void QueueMessage(std::string_view text, std::string_view caption, int32_t colour, int32_t language,
                      int32_t messageNo) override
    {
        if (frmPopupMsg)
            frmPopupMsg->QueueMessage(text, caption, colour, language, messageNo);
    }
    int32_t ShowYesNo(TReplyPopup popup, std::string_view text, std::string_view caption,
                      int32_t colour) override
    {
        TfrmPopupMsg* window = PopupOf(popup);
        qm::HeldPollsScope held;
        return window ? window->ShowYesNo(text, caption, colour) : int32_t{0};
    }
    int32_t SideColour(char side) override
    {
        return side == 'B' ? DesktopColors.bid : side == 'S' ? DesktopColors.ask : kColourBlack;
    }
    void PlaySound(TSoundIndex sound) override
    {
        (void)sounds_.PlayFile(Alerts.SoundSettings[sound].fileName);
    }
    std::string CurrentUserId() override { return std::string(LoginSession.userId); }
    void AddGeneralMessage(int16_t type, std::string_view text) override
    {
        const std::string copy(text);
        AddGenMsg(static_cast<int32_t>(std::time(nullptr)), type, copy.c_str(), 0, 0);
    }

  private:
    TLoggedSoundPlayer sounds_;
};

} // namespace

int InitReplyMsg()
{
    for (QPointer<TfrmPopupMsg>* popup :
         {&frmQuestionPopup, &frmApprovalPopup, &frmChallengePopup, &frmMainPopup})
        if (!*popup)
            *popup = new TfrmPopupMsg(frmMain);
    if (TccLink)
        TccLink->Data().showOrderReply = ShowOrderReply;
    return 0;
}

void FreeReplyMsg()
{
    if (TccLink)
        TccLink->Data().showOrderReply = nullptr;
    for (QPointer<TfrmPopupMsg>* popup :
         {&frmQuestionPopup, &frmApprovalPopup, &frmChallengePopup, &frmMainPopup})
        DeletePopup(*popup);
}

void PollReplyMsg()
{
    if (frmPopupMsg)
        frmPopupMsg->ShowNextMessage();
}

void InstallReplyMsg(qm::Installation& program)
{
    program.Install<TPopupReplyHost>(ReplyMsgHost);

    using namespace qm::loop;
    AddInitStep("InitReplyMsg", {.follows = {"AccMgnInit"}, .precedes = {"InitMultiReq"}}, InitReplyMsg);
    AddFreeStep("FreeReplyMsg", {.follows = {"FreeMultiReq"}, .precedes = {"AccMgnFree"}}, FreeReplyMsg);
    AddPollStep("ReplyMsg", {.follows = {"AccMgn"}}, PollReplyMsg);
}
