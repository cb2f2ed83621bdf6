// The program's output services: the program log (a ring of seven files, one
// per weekday, each line chained to the one before by an integrity pair), the
// Debug window's lines, the fatal error that closes the program at the next
// main-loop tick, the exception and web-order logs, small file helpers, and
// the message-box and pop-up shortcuts.
//
// The log is the main record of what the terminal did, and it is read by the
// broker's support staff: secrets must never reach it. Values of parameters
// named like passwords or tokens are masked before a line is written, as a
// last guard; callers still must not pass secrets.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "base/seam/Seam.h"
#include "core/Langtext.h"

#define QM_PRINTF(fmt, args) __attribute__((format(printf, fmt, args)))

// Appends one line to today's log file. Never fails to its caller: a line
// that cannot be written is reported on the Debug window and lost.
void WriteLog(const char* format, ...) QM_PRINTF(1, 2);
// The same for a text already formatted, taken as it stands.
void WriteLogLine(std::string_view text);
// Lines logged on a thread while a LogBurst lives there reach the file
// together, in one write when the outermost burst ends: handling one received
// message logs several lines, and a write each (with the file's time stamps
// updated each time) cost an order more than the rest of its road. Lines of
// other threads, and the main loop's flush before it sleeps, write the
// waiting lines first, so the file keeps the order of the chain.
class LogBurst {
  public:
    LogBurst();
    ~LogBurst();
    LogBurst(const LogBurst&) = delete;
    LogBurst& operator=(const LogBurst&) = delete;
};
// Writes the lines waiting for their burst to end; the main loop calls it
// before it sleeps, so a box opened inside a burst holds no line back.
void FlushLogLines();
// For a fatal signal's handler: writes the waiting lines to the open log file
// with one write, touching nothing else (async-signal-safe, best effort).
void WriteWaitingLogLinesOnCrash();
// A line for the Debug window only; nothing reaches a file.
void DebugPrint(const char* format, ...) QM_PRINTF(1, 2);
void DebugPrintLine(std::string_view text);
// Logs the text and raises the fatal flag: the main loop stops polling and
// the main window closes at its next tick. The flag stays raised.
void FatalError(const char* format, ...) QM_PRINTF(1, 2);
bool IsFatalErrorSet();

// "except.log" and "weborderdata_<weekday>.log" in the data folder, lines of
// "<local time> <text>". 0 when written, -1 when the file could not be
// opened or written.
int WriteExceptLog(const char* format, ...) QM_PRINTF(1, 2);
int WriteWebOrderLog(const char* format, ...) QM_PRINTF(1, 2);

// Appends `line` and a newline to "<data folder>/<prefix>_<weekday>.log" of
// today (weekday 0 Sunday .. 6 Saturday): a weekly ring of seven files, in
// which the first line of a day replaces the file of the same weekday a week
// before. The line is written as given, on one line. 0 when written, -1
// without a data folder or when the file could not be written.
int AppendWeeklyLogLine(const char* prefix, const char* line);

// Writes `text` and a newline to <data folder>/<name>.txt (kind 1) or .html,
// replacing the file. -1 when the name is not a plain file name or the file
// cannot be written.
int SaveTextFile(const char* name, const char* text, int kind);
// Appends `text` and a newline to the file. -1 when it cannot be written.
int AppendTextLine(const char* fileName, const char* text);
int DeleteFileName(const char* fileName);
// Local midnight of the file's last-modified date; 0 when there is no file.
time_t GetFileDate(const char* fileName);
// The decimal value of `length` (below 100) characters from `offset`.
int32_t SubstrToInt(const char* text, int offset, int length);

void ShowStatusText(const char* format, ...) QM_PRINTF(1, 2);
// The status bar shows the table text `id`, and shows it anew in the
// language the user changes to while it stays.
void ShowStatusTextOf(TextId id);
void QueuePopupMsg(const char* text, const char* caption);
void ClosePopupMsg();
// Message-box flags and answers of the platform the settings were written on.
constexpr int kMbOk = 0x0;
constexpr int kMbYesNo = 0x4;
constexpr int kIdYes = 6;
constexpr int kIdNo = 7;
int AppMessageBox(const char* text, const char* caption, int flags);
bool AskYesNo(const char* text, const char* caption);
// The Yes/No pop-up; true only when it was answered Yes.
bool AskYesNoPopup(const char* text, const char* caption);
void ShowBusyPopup(const char* text);

// The program folder (with a trailing "/"), set once at start.
void InitExePath();
const std::string& GetExePath();
// The data folder that holds every log file; empty until the program made it.
void SetDataFolder(std::string_view folder);
const std::string& GetDataFolder();

// One integrity value of a log line (see Logcheck.h for the checker).
uint32_t LogLineHash(uint32_t seed, std::string_view tag, std::string_view text);

namespace qm {

// What the log and the message shortcuts need of modules that are built
// later or live in the GUI. The shell installs the host at start; by default
// there is no server name and no window, and questions are answered No. It
// is called on the GUI thread only.
class TCommonioHost {
  public:
    virtual ~TCommonioHost() = default;
    // The common name of the trade server's TLS certificate; "" without TLS.
    virtual std::string TradeServerName() { return {}; }
    virtual void StatusText(const std::string& /*text*/) {}
    // `text` is the table text `id` in the language in use.
    virtual void StatusTextOf(TextId /*id*/, const std::string& text) { StatusText(text); }
    virtual void QueuePopup(const std::string& /*text*/, const std::string& /*caption*/) {}
    virtual void ClosePopup() {}
    virtual int MessageBox(const std::string& /*text*/, const std::string& /*caption*/, int /*flags*/)
    {
        return 0;
    }
    // Answers kIdYes, kIdNo, or anything else when the pop-up was closed otherwise.
    virtual int AskYesNoPopup(const std::string& /*text*/, const std::string& /*caption*/) { return kIdNo; }
    virtual void BusyPopup(const std::string& /*text*/) {}
};
inline qm::Seam<TCommonioHost> CommonioHost{"CommonioHost"};
// The trade server's certificate name through the host above; "" without one.
std::string TradeServerName();
// The user tag of the log lines from now on: "<account>@<server name>" (at
// most 16 and 50 characters), or "NotLoggedIn" when either is empty. The
// GUI thread pushes it when the account or the trade link changes, so that
// threads which log never read the session's state.
void SetLogUserTag(std::string_view account, std::string_view serverName);

// The log line format and its integrity values, shared with the checker.
constexpr uint32_t kLogChainStart = 0x5A17C0DE;
constexpr size_t kLogTextMax = 40000;
// Masks the values of parameters named like secrets ("password=...", "token=...").
std::string MaskSecrets(std::string_view text);

namespace testing {
// Starts the log chain, the user tag and the fatal flag afresh, as a program
// start does.
void ResetCommonio();
} // namespace testing

} // namespace qm
