/*
 * Wraps each blotter notice in its event type and walks it through the windows. The login check
 * sits in the one shared template, so no notice can bypass it.
 */
#include "accounts/ui/Blotterevents.h"

#include "shell/ui/Entrypoints.h"
#include "shell/ui/Windowfactory.h"

namespace {

template <class Event> void WalkBlotterWindows(Event event)
{
    if (IsUserLoggedIn())
        qm::wm::Walk(event);
}

} // namespace

void OnBlotterRecord(int32_t index, int32_t flag)
{
    WalkBlotterWindows(qm::wm::BlotterRecordEvent{index, flag});
}

void OnBlotterPacked()
{
    WalkBlotterWindows(qm::wm::BlotterPackedEvent{});
}

void OnBlotterReply()
{
    WalkBlotterWindows(qm::wm::BlotterReplyEvent{});
}

void OnBlotterReset()
{
    WalkBlotterWindows(qm::wm::BlotterResetEvent{});
}
