/*
 * Hands out one shared set of hooks, created on first use.
 */
#include "shell/Sessionlists.h"

TSessionListHooks& SessionListHooks()
{
    static TSessionListHooks hooks;
    return hooks;
}
