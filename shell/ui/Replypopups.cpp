/*
 * Gives the reply messages their windows, side colours, sounds and message list, and ties four
 * pop-ups to the program's start-up and shut-down. InstallReplyMsg only registers things: the host
 * that the reply code calls, and one step each for start-up, shut-down and polling. Start-up
 * creates the pop-ups under the main window and then hooks the trade link's order replies;
 * shut-down undoes both in reverse. Yes/no questions look up their own pop-up by key, while queued
 * messages go to frmPopupMsg, which the poll step prompts to show the next one.
 */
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
#include "platform/gui/Keptdialog.h"
#include "session/Loginreq.h"
#include "shell/ui/Autoforms.h"
#include "shell/ui/Mainwin.h"
#include "shell/ui/Popupmsg.h"

namespace {

// InitReplyMsg and FreeReplyMsg both walk this table, so a value missing here is neither created
// nor deleted by them. A new value needs a key in KeyOf as well.
constexpr TReplyPopup kReplyPopups[] = {TReplyPopup::Question, TReplyPopup::Approval, TReplyPopup::Challenge,
                                        TReplyPopup::MainWindow};

// The main window keeps the four pop-ups apart by these keys.
const char* KeyOf(TReplyPopup popup)
{
    switch (popup) {
    case TReplyPopup::Question:
        return "ReplyQuestion";
    case TReplyPopup::Approval:
        return "ReplyApproval";
    case TReplyPopup::Challenge:
        return "ReplyChallenge";
    case TReplyPopup::MainWindow:
        return "ReplyMainWindow";
    }
    return "";
}

// The program's event sounds, one at a time; the first failure goes to the
// log.
class TLoggedSoundPlayer final : public qm::os::TSoundPlayer {
  protected:
    void LogFailure(const std::string& line) override { WriteLog("%s", line.c_str()); }
};

// The replies go to the pop-ups, the desktop's colours, the event sounds and
// the general message list.
class TPopupReplyHost : public TReplyMsgHost {
  public:
    void QueueMessage(std::string_view text, std::string_view caption, int32_t colour, int32_t language,
                      int32_t messageNo) override
    {
        // A message that arrives while frmPopupMsg is null is dropped, not kept for later.
        if (frmPopupMsg)
            frmPopupMsg->QueueMessage(text, caption, colour, language, messageNo);
    }
    int32_t ShowYesNo(TReplyPopup popup, std::string_view text, std::string_view caption,
                      int32_t colour) override
    {
        TfrmPopupMsg* window = ReplyPopupOf(popup);
        // The scope object lives until the return value has been computed, so it covers the whole
        // time ShowYesNo runs.
        qm::HeldPollsScope held;
        // Without a window nobody is asked and the answer is 0.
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
        // A string_view need not end in a null character, but AddGenMsg takes a C string, hence
        // the copy.
        const std::string copy(text);
        AddGenMsg(static_cast<int32_t>(std::time(nullptr)), type, copy.c_str(), 0, 0);
    }

  private:
    TLoggedSoundPlayer sounds_;
};

} // namespace

TfrmPopupMsg* ReplyPopupOf(TReplyPopup popup)
{
    return qm::gui::FindKeptDialog<TfrmPopupMsg>(frmMain, KeyOf(popup));
}

int InitReplyMsg()
{
    for (TReplyPopup popup : kReplyPopups)
        (void)qm::gui::KeptDialog<TfrmPopupMsg>(frmMain, KeyOf(popup));
    // Hooked after the loop, so an order reply reported through the link finds the pop-ups already
    // made.
    if (TccLink)
        TccLink->Data().showOrderReply = ShowOrderReply;
    return 0;
}

void FreeReplyMsg()
{
    // Unhooked before the deletes, so the link cannot call ShowOrderReply while the pop-ups are
    // going away.
    if (TccLink)
        TccLink->Data().showOrderReply = nullptr;
    for (TReplyPopup popup : kReplyPopups)
        delete ReplyPopupOf(popup);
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
    // The two lists mirror each other: start-up runs after AccMgnInit and before InitMultiReq,
    // shut-down after FreeMultiReq and before AccMgnFree.
    AddInitStep(program, "InitReplyMsg", {.follows = {"AccMgnInit"}, .precedes = {"InitMultiReq"}},
                InitReplyMsg);
    AddFreeStep(program, "FreeReplyMsg", {.follows = {"FreeMultiReq"}, .precedes = {"AccMgnFree"}},
                FreeReplyMsg);
    AddPollStep(program, "ReplyMsg", {.follows = {"AccMgn"}}, PollReplyMsg);
}
