// Runs a chart window's handler that only logs its failure, so that the
// window stays open: the log line is the text and the exception's message.
#pragma once

#include "core/Commonio.h"

#include <exception>

template <class F> void Logged(const char* logText, F&& run)
{
    try {
        run();
    } catch (const std::exception& error) {
        WriteLog("%s%s", logText, error.what());
    }
}
