// The watch list folder joins the window manager.
#pragma once

#include "base/seam/Installation.h"

void InstallWatchWindows(qm::Installation& program);
