// The pop-up windows of the reply messages (questions, approval, challenge
// and the main window's messages) and the wiring of the reply messages to
// them, the desktop colours and the event sounds.
#pragma once

#include "base/seam/Installation.h"
#include "links/Replymsg.h"

class TfrmPopupMsg;

// The main window's pop-up of a reply; null outside the start-up and
// shut-down lists.
TfrmPopupMsg* ReplyPopupOf(TReplyPopup popup);

// Start-up list: creates the four windows (owned by the main window); 0.
int InitReplyMsg();
// Shut-down list.
void FreeReplyMsg();
// Main poll step: the next queued reply on the main pop-up message window.
void PollReplyMsg();
// Sets the reply messages' hooks, the order replies of the trade link and
// the approval question of the request queue.
void InstallReplyMsg(qm::Installation& program);
