/*
 * Hooks the watch list window into the program at install time.
 */
#include "tests/watchwin/Install.h"

#include "tests/watchwin/Watchwin.h"

void InstallWatchWindows(qm::Installation& program)
{
    TfrmWatchList::Register();
}
