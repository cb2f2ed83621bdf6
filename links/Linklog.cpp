#include "links/Linklog.h"

#include <cstdarg>
#include <cstdio>

#include "core/Commonio.h"

void LinkLog(const char* format, ...)
{
    char text[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    DebugPrint("%s", text);
    WriteLog("%s", text);
}

void LinkDebug(const char* format, ...)
{
    char text[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    DebugPrint("%s", text);
}
