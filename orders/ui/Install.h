// Creates the order windows that live for the whole program and connects
// them to the order request queue; called once after the main window exists.
#pragma once

#include "base/seam/Installation.h"

void InstallOrdersUi(qm::Installation& program);
// The order queue's questions to the user (approval reason, split order),
// answered by this folder's dialogs and the Yes/No pop-up.
void InstallOrderQueueQuestions(qm::Installation& program);
