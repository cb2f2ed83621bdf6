/*
 * Builds the one shared hooks object on its first use.
 */
#include "services/Sessionlists.h"

TSessionListHooks& SessionListHooks()
{
    static TSessionListHooks hooks;
    return hooks;
}
