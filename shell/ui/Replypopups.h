// The pop-up windows of the reply messages (questions, approval, challenge
// and the main window's messages) and the wiring of the reply messages to
// them, the desktop colours and the event sounds.
#pragma once

#include <QPointer>

#include "base/seam/Installation.h"

class TfrmPopupMsg;

extern QPointer<TfrmPopupMsg> frmQuestionPopup;
extern QPointer<TfrmPopupMsg> frmApprovalPopup;
extern QPointer<TfrmPopupMsg> frmChallengePopup;
extern QPointer<TfrmPopupMsg> frmMainPopup;

// Start-up list: creates the four windows (owned by the main window); 0.
int InitReplyMsg();
// Shut-down list.
void FreeReplyMsg();
// Main poll step: the next queued reply on the main pop-up message window.
void PollReplyMsg();
// Sets the reply messages' hooks, the order replies of the trade link and
// the approval question of the request queue.
void InstallReplyMsg(qm::Installation& program);
