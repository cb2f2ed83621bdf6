#include "links/Linklog.h"

#include <cstdarg>
#include <cstdio>

#include "core/Commonio.h"

namespace {

void Emit(bool toLog, const char* format, va_list args)
{
    char text[1024];
    std::vsnprintf(text, sizeof(text), format, args);
    DebugPrint("%s", text);
    if (toLog)
        WriteLog("%s", text);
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
