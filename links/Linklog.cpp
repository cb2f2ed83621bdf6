#include "links/Linklog.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "core/Commonio.h"
#include "core/Debuglines.h"

namespace {

// The text is formatted once, here, for both, and not at all when nothing
// would keep it.
void Emit(bool toLog, const char* format, va_list args)
{
    if (!toLog && !DebugLines().IsVisible())
        return;
    char text[1024];
    if (std::vsnprintf(text, sizeof(text), format, args) < 0)
        text[0] = '\0';
    const std::string_view line(text, strnlen(text, sizeof(text)));
    DebugPrintLine(line);
    if (toLog)
        WriteLogLine(line);
}

} // namespace

void LinkLog(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    Emit(true, format, args);
    va_end(args);
}

void LinkDebug(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    Emit(false, format, args);
    va_end(args);
}
