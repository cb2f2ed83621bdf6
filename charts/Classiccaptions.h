// The classic chart window's fixed texts: each named control with the text
// it shows in the current language, in the order the window applies them.
#pragma once

#include "charts/Chartwindowcommands.h"

#include <span>

// The rows up to "Show Chart Data Box"; the window then refreshes its status
// bar, title buttons and DDE table before the rest.
std::span<const TCaptionRow> ClassicCaptionRowsBefore();
std::span<const TCaptionRow> ClassicCaptionRowsAfter();
