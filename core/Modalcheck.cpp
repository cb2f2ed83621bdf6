/*
 * Three nesting counters, raised and lowered by scope objects, answer whether polls are held and
 * whether a modal box may open.
 */
#include "core/Modalcheck.h"

#include <cassert>

namespace qm {

namespace {

// The GUI thread alone runs poll steps and opens boxes.
int g_pollStepDepth = 0;
// Depths, not flags: the end of an inner scope must not clear the state of an outer one.
int g_allowedDepth = 0;
int g_heldDepth = 0;

} // namespace

PollStepScope::PollStepScope()
{
    ++g_pollStepDepth;
}

PollStepScope::~PollStepScope()
{
    --g_pollStepDepth;
}

ModalInPollScope::ModalInPollScope(TModalInPoll /*place*/)
{
    ++g_allowedDepth;
}

ModalInPollScope::~ModalInPollScope()
{
    --g_allowedDepth;
}

HeldPollsScope::HeldPollsScope()
{
    ++g_heldDepth;
}

HeldPollsScope::~HeldPollsScope()
{
    --g_heldDepth;
}

bool ArePollsHeld()
{
    return g_heldDepth > 0;
}

bool IsModalBoxAllowed()
{
    return g_pollStepDepth == 0 || g_allowedDepth > 0;
}

void CheckModalBoxAllowed()
{
    assert(IsModalBoxAllowed() && "a poll step opened a modal box: queue the notice or ask with a callback");
}

} // namespace qm
