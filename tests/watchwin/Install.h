// The watch list folder joins the window manager.
#pragma once

void InstallWatchWindows();
