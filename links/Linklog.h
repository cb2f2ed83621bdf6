// Log lines of the links: most go to the program log and the Debug window
// alike, some to the Debug window only.
#pragma once

// WriteLog and DebugPrint of the same text.
void LinkLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
// DebugPrint only.
void LinkDebug(const char* format, ...) __attribute__((format(printf, 1, 2)));
