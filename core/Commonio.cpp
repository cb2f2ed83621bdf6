#include "core/Commonio.h"

#include "base/os/Atomicfile.h"
#include "base/os/Uniquefd.h"

#include "core/Debuglines.h"
#include "core/Kvttimer.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// Buffer sizes of the formatted texts; longer texts are cut, never overrun.
constexpr size_t kLogFormatMax = 50000;
constexpr size_t kSmallLogFormatMax = 1000;
constexpr size_t kAccountMax = 16;
constexpr size_t kServerNameMax = 50;

// The fixed values of the integrity pair; the checker uses the same ones.
constexpr uint32_t kTagStep = 0x9E3779B9;
constexpr uint32_t kTextStep = 0x85EBCA6B;
constexpr uint32_t kSaltStep = 0xC2B2AE35;
constexpr uint32_t kMultiplier = 0x01000193;
constexpr std::string_view kSalt = "Quelmont";

std::string g_exePath;
std::string g_dataFolder;

// Most texts are short: they are formatted on the stack, and only a longer
// one is formatted again into a buffer of its own size (never one of `max`
// zeroed bytes per line, which the order road paid several times an order).
std::string FormatV(size_t max, const char* format, va_list args)
{
    char small[1024];
    const size_t smallSize = std::min(sizeof small, max);
    va_list again;
    va_copy(again, args);
    const int n = vsnprintf(small, smallSize, format, args);
    if (n < 0 || size_t(n) < smallSize || smallSize == max) {
        va_end(again);
        return n < 0 ? std::string() : std::string(small, std::min(size_t(n), smallSize - 1));
    }
    std::vector<char> buffer(std::min(size_t(n) + 1, max));
    const int longN = vsnprintf(buffer.data(), buffer.size(), format, again);
    va_end(again);
    if (longN < 0)
        return {};
    return std::string(buffer.data(), std::min(size_t(longN), buffer.size() - 1));
}

// One log line per call: line breaks inside a text would make lines that
// belong to no chain, so they become blanks; other control bytes become "?".
std::string OneLine(std::string_view text)
{
    std::string line(text);
    for (char& c : line) {
        if (c == '\n' || c == '\r')
            c = ' ';
        else if ((static_cast<unsigned char>(c) < 0x20 && c != '\t') || c == 0x7F)
            c = '?';
    }
    return line;
}

// The tag parts come from outside (the account record, the server's
// certificate): nothing in them may end the tag early or break the line.
std::string TagPart(std::string text, size_t max)
{
    text.resize(std::min(text.size(), max));
    for (char& c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F || c == '[' || c == ']')
            c = '_';
    return text;
}

std::string LocalTimeText(time_t now)
{
    struct tm tm;
    if (!localtime_r(&now, &tm))
        return "0000/00/00 00:00:00";
    char text[40];
    snprintf(text, sizeof text, "%04d/%02d/%02d %02d:%02d:%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
             tm.tm_hour, tm.tm_min, tm.tm_sec);
    return text;
}

// The local time text of the last second a line was stamped with: the lines
// of a second share it, and working it out again cost the order road more
// than the line's own text. A changed time zone (its offset) works it out
// afresh.
struct TimeStamp {
    time_t second = -1;
    long zone = 0;
    std::string text;

    const std::string& Of(time_t now)
    {
        if (now != second || zone != ::timezone) {
            text = LocalTimeText(now);
            second = now;
            zone = ::timezone;
        }
        return text;
    }
};

void AppendHex8(std::string& out, uint32_t value)
{
    static constexpr char kDigits[] = "0123456789ABCDEF";
    for (int shift = 28; shift >= 0; shift -= 4)
        out += kDigits[(value >> shift) & 0xF];
}

// Log files hold account numbers: they are readable by the user only.
// Answers 0, or the error number of the failure.
int AppendToFile(const std::string& path, const std::string& text)
{
    qm::os::UniqueFd fd(open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600));
    if (!fd.valid())
        return errno;
    if (!qm::os::WriteAll(fd.get(), text))
        return errno;
    return fd.close() ? 0 : errno;
}

std::string DataFile(const char* format, int number)
{
    char name[64];
    snprintf(name, sizeof name, format, number);
    return g_dataFolder + "/" + name;
}

// Whether the open file still has a name, i.e. nobody removed it. Only the
// link count is asked for: a query of the file's times makes the kernel
// stamp the next write with a fresh fine-grained time and journal the inode,
// which about doubled the cost of each log write.
bool StillLinked(int fd)
{
    struct statx st;
    return statx(fd, "", AT_EMPTY_PATH, STATX_NLINK, &st) == 0 && (st.stx_mask & STATX_NLINK) != 0 &&
           st.stx_nlink > 0;
}

// The file of a weekly ring that takes today's lines, kept open from line
// to line: opening, dating and closing it for each line cost the order road
// more than the line itself. It is opened afresh on another day (or in
// another time zone), in another data folder, or when someone has removed
// it. Its name follows from those alone, so a line that it serves costs no
// name and no weekday.
struct RingFile {
    std::string folder;
    time_t dayStart = 0;
    time_t nextDay = 0;
    long zone = 0;
    qm::os::UniqueFd fd;

    bool Serves(time_t now) const
    {
        return fd.valid() && now >= dayStart && now < nextDay && zone == ::timezone &&
               folder == g_dataFolder && StillLinked(fd.get());
    }
};

// Room for the lines of one burst: a line that does not fit writes the
// waiting ones first (the longest line is kLogTextMax and its head).
constexpr size_t kWaitingMax = 64 * 1024;
constexpr const char* kLogPrefix = "quelmont";
static_assert(qm::kLogTextMax + 256 < kWaitingMax, "a whole line always fits the burst's room");

// The log: its lock (HTTP workers log too) and what it guards, the chain of
// its lines' hashes, its own file, the files the other rings hold open, and
// the lines of open bursts. A fatal signal's handler reads the waiting lines
// and the log file's descriptor without the lock: the size grows only once
// the bytes are in place, and the descriptor is -1 whenever it may be closed.
struct Log {
    std::mutex mutex;
    uint32_t chain = qm::kLogChainStart;
    RingFile file;
    std::map<std::string, RingFile, std::less<>> ringFiles;
    char waiting[kWaitingMax];
    std::atomic<size_t> waitingSize{0};
    time_t waitingSince = 0;
    std::atomic<int> crashFd{-1};
    // The threads with open bursts, and how deep.
    struct OpenBurst {
        std::thread::id thread;
        int depth;
    };
    std::vector<OpenBurst> bursts;
    TimeStamp stamp;
    // The user tag of its lines, pushed by the GUI thread whenever the
    // account or the trade link changes; every thread that logs reads it
    // under its own lock.
    std::mutex userTagMutex;
    std::string userTag = "NotLoggedIn";
    // Set once a fatal error was logged.
    std::atomic<bool> fatal{false};
    // The lines the Debug window shows, kept while it is open.
    TDebugLines debug;

    bool InBurst() const
    {
        const std::thread::id self = std::this_thread::get_id();
        return std::any_of(bursts.begin(), bursts.end(),
                           [&](const OpenBurst& burst) { return burst.thread == self; });
    }
};
Log g_log;

std::string UserTag()
{
    std::lock_guard lock(g_log.userTagMutex);
    return g_log.userTag;
}

// Answers 0, or the error number of the failure.
int OpenRingFile(RingFile& file, const std::string& path, time_t now)
{
    file.fd.reset();
    // Last week's file of this weekday is deleted. File times come from the
    // kernel's tick clock, which may lag ours by a few milliseconds, so a file
    // begun just after midnight can carry yesterday's date: only a date before
    // yesterday marks an old file.
    const time_t today = DateOf(now);
    time_t fileDate = GetFileDate(path.c_str());
    if (fileDate != 0 && fileDate < DateOf(today - 1))
        unlink(path.c_str());
    // Log files hold account numbers: they are readable by the user only.
    qm::os::UniqueFd fd(open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600));
    if (!fd.valid())
        return errno;
    file.folder = g_dataFolder;
    file.zone = ::timezone;
    file.dayStart = today;
    file.nextDay = DateOf(today + 36 * 3600); // past a day of 25 hours too
    file.fd = std::move(fd);
    return 0;
}

// Appends the lines to the weekday's file of a weekly ring; 0, or the error
// number.
int AppendToRing(RingFile& file, const char* prefix, time_t now, std::string_view line)
{
    if (g_dataFolder.empty())
        return ENOENT;
    if (!file.Serves(now)) {
        const std::string path = g_dataFolder + "/" + prefix + "_" + std::to_string(WeekDay(now)) + ".log";
        if (const int error = OpenRingFile(file, path, now); error != 0)
            return error;
    }
    if (!qm::os::WriteAll(file.fd.get(), line)) {
        const int error = errno;
        file.fd.reset(); // the next line tries a fresh open
        return error;
    }
    return 0;
}

int AppendRingLine(const char* prefix, time_t now, std::string_view line)
{
    return AppendToRing(g_log.ringFiles[prefix], prefix, now, line);
}

// Writes the waiting lines into the file of the day of the first; 0, or the
// error number. The caller holds the lock.
int WriteWaitingLines()
{
    const size_t size = g_log.waitingSize;
    if (size == 0)
        return 0;
    g_log.crashFd = -1;
    const int error =
        AppendToRing(g_log.file, kLogPrefix, g_log.waitingSince, std::string_view(g_log.waiting, size));
    g_log.waitingSize = 0;
    g_log.crashFd = g_log.file.fd.valid() ? g_log.file.fd.get() : -1;
    return error;
}

// Queues the line behind the waiting ones, and writes them all unless a
// burst is open on this thread; 0, or the error number of a failed write.
// Waiting lines share their second, so they all belong in the file of its
// day (the day's date costs a time zone look-up). The caller holds the lock.
int AppendLogLine(time_t now, std::string_view line)
{
    int error = 0;
    const size_t size = g_log.waitingSize;
    if (size > 0 && (now != g_log.waitingSince || size + line.size() > kWaitingMax))
        error = WriteWaitingLines();
    if (g_log.waitingSize == 0)
        g_log.waitingSince = now;
    const size_t at = g_log.waitingSize;
    std::memcpy(g_log.waiting + at, line.data(), line.size());
    g_log.waitingSize = at + line.size();
    if (!g_log.InBurst()) {
        const int written = WriteWaitingLines();
        if (error == 0)
            error = written;
    }
    return error;
}

void ReportLogFailure(int error)
{
    // Outside the lock: the Debug window's sink may log in turn.
    if (error != 0)
        DebugPrint("Unable to open file correctly : errno = %d, reason = %s", error, strerror(error));
}

void WriteLogText(std::string_view rawText)
{
    std::string text = OneLine(rawText);
    if (text.find('=') != std::string::npos) // only a name=value can hold a secret
        text = qm::MaskSecrets(text);
    if (text.size() > qm::kLogTextMax)
        text.resize(qm::kLogTextMax);
    std::string tag = UserTag();

    int error;
    {
        std::lock_guard lock(g_log.mutex);
        time_t now = GetNow();
        const uint32_t first = LogLineHash(static_cast<uint32_t>(now), tag, text);
        std::string line;
        line.reserve(64 + tag.size() + text.size());
        line += g_log.stamp.Of(now);
        line += " [";
        const size_t firstHex = line.size();
        AppendHex8(line, first);
        const uint32_t second = LogLineHash(g_log.chain, tag, std::string_view(line).substr(firstHex, 8));
        g_log.chain = second;
        AppendHex8(line, second);
        line += "] [";
        line += tag;
        line += "] ";
        line += text;
        line += '\n';
        error = AppendLogLine(now, line);
    }
    ReportLogFailure(error);
}

int WriteDatedLine(const std::string& path, const std::string& text)
{
    if (g_dataFolder.empty())
        return -1;
    std::string line = LocalTimeText(GetNow()) + " " + qm::MaskSecrets(OneLine(text)) + "\n";
    std::lock_guard lock(g_log.mutex);
    return AppendToFile(path, line) == 0 ? 0 : -1;
}

bool IsSecretName(std::string_view name)
{
    static constexpr std::string_view kEndings[] = {"password", "passwd", "pwd", "psw", "token", "secret"};
    for (std::string_view ending : kEndings) {
        if (name.size() < ending.size())
            continue;
        std::string_view tail = name.substr(name.size() - ending.size());
        bool same = true;
        for (size_t i = 0; i < tail.size() && same; ++i)
            same = (tail[i] | 0x20) == ending[i];
        if (same)
            return true;
    }
    return false;
}

bool IsNameChar(char c)
{
    return isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-';
}

} // namespace

uint32_t LogLineHash(uint32_t seed, std::string_view tag, std::string_view text)
{
    uint32_t h = __builtin_bswap32(seed);
    for (unsigned char b : tag)
        h = (h + kTagStep) ^ (b * kMultiplier);
    for (unsigned char b : text)
        h = (h + kTextStep) ^ (b * kMultiplier);
    for (unsigned char b : kSalt)
        h = (h + kSaltStep) ^ (b * kMultiplier);
    return h;
}

void WriteLog(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string text = FormatV(kLogFormatMax, format, args);
    va_end(args);
    WriteLogText(text);
}

void WriteLogLine(std::string_view text)
{
    WriteLogText(text);
}

TDebugLines& DebugLines()
{
    return g_log.debug;
}

void DebugPrint(const char* format, ...)
{
    // Lines are kept only while the Debug window shows them: most of the
    // time there is nothing to format.
    if (!DebugLines().IsVisible())
        return;
    va_list args;
    va_start(args, format);
    std::string text = FormatV(kLogFormatMax, format, args);
    va_end(args);
    DebugLines().AddLine(qm::MaskSecrets(text));
}

void DebugPrintLine(std::string_view text)
{
    if (DebugLines().IsVisible())
        DebugLines().AddLine(qm::MaskSecrets(text));
}

void FatalError(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string text = FormatV(kLogFormatMax, format, args);
    va_end(args);
    WriteLogText(text);
    g_log.fatal = true;
}

LogBurst::LogBurst()
{
    std::lock_guard lock(g_log.mutex);
    const std::thread::id self = std::this_thread::get_id();
    for (Log::OpenBurst& burst : g_log.bursts) {
        if (burst.thread == self) {
            ++burst.depth;
            return;
        }
    }
    g_log.bursts.push_back(Log::OpenBurst{self, 1});
}

LogBurst::~LogBurst()
{
    int error = 0;
    {
        std::lock_guard lock(g_log.mutex);
        const std::thread::id self = std::this_thread::get_id();
        auto burst = std::find_if(g_log.bursts.begin(), g_log.bursts.end(),
                                  [&](const Log::OpenBurst& open) { return open.thread == self; });
        if (burst == g_log.bursts.end() || --burst->depth > 0)
            return;
        g_log.bursts.erase(burst);
        error = WriteWaitingLines();
    }
    ReportLogFailure(error);
}

void FlushLogLines()
{
    // The main loop asks before every sleep; most times nothing waits.
    if (g_log.waitingSize == 0)
        return;
    int error;
    {
        std::lock_guard lock(g_log.mutex);
        error = WriteWaitingLines();
    }
    ReportLogFailure(error);
}

void WriteWaitingLogLinesOnCrash()
{
    const int fd = g_log.crashFd;
    const size_t size = g_log.waitingSize;
    if (fd < 0 || size == 0)
        return;
    // Nothing is left to do with a short or failed write in a dying program.
    (void)!write(fd, g_log.waiting, size);
    g_log.waitingSize = 0;
}

bool IsFatalErrorSet()
{
    return g_log.fatal;
}

int WriteExceptLog(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string text = FormatV(kSmallLogFormatMax, format, args);
    va_end(args);
    return WriteDatedLine(g_dataFolder + "/except.log", text);
}

int WriteWebOrderLog(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string text = FormatV(kSmallLogFormatMax, format, args);
    va_end(args);
    return WriteDatedLine(DataFile("weborderdata_%d.log", WeekDay(GetNow())), text);
}

int AppendWeeklyLogLine(const char* prefix, const char* line)
{
    const std::string text = OneLine(line ? line : "") + "\n";
    std::lock_guard lock(g_log.mutex);
    return AppendRingLine(prefix, GetNow(), text) == 0 ? 0 : -1;
}

int SaveTextFile(const char* name, const char* text, int kind)
{
    // The name becomes part of a path: it must stay a file of the data folder.
    std::string_view plain(name ? name : "");
    if (g_dataFolder.empty() || plain.empty() || plain == "." || plain == ".." ||
        plain.find('/') != std::string_view::npos)
        return -1;
    std::string path = g_dataFolder + "/" + std::string(plain) + (kind == 1 ? ".txt" : ".html");
    FILE* file = fopen(path.c_str(), "w");
    if (!file)
        return -1;
    bool ok = fprintf(file, "%s\n", text ? text : "") >= 0;
    return (fclose(file) == 0 && ok) ? 0 : -1;
}

int AppendTextLine(const char* fileName, const char* text)
{
    FILE* file = fopen(fileName, "a+");
    if (!file)
        return -1;
    bool ok = fprintf(file, "%s\n", text ? text : "") >= 0;
    return (fclose(file) == 0 && ok) ? 0 : -1;
}

int DeleteFileName(const char* fileName)
{
    return unlink(fileName) == 0 ? 0 : -1;
}

time_t GetFileDate(const char* fileName)
{
    struct stat st;
    if (stat(fileName, &st) != 0)
        return 0;
    return DateOf(st.st_mtime);
}

int32_t SubstrToInt(const char* text, int offset, int length)
{
    if (!text || offset < 0 || length <= 0 || length >= 100)
        return 0;
    size_t size = strlen(text);
    if (size_t(offset) >= size)
        return 0;
    std::string part(text + offset, std::min(size - size_t(offset), size_t(length)));
    long value = atol(part.c_str());
    return static_cast<int32_t>(std::clamp<long>(value, INT32_MIN, INT32_MAX));
}

void ShowStatusText(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string text = FormatV(kLogFormatMax, format, args);
    va_end(args);
    qm::CommonioHost->StatusText(text);
}

void ShowStatusTextOf(TextId id)
{
    qm::CommonioHost->StatusTextOf(id, GetLangText(id));
}

void QueuePopupMsg(const char* text, const char* caption)
{
    qm::CommonioHost->QueuePopup(text ? text : "", caption ? caption : "");
}

void ClosePopupMsg()
{
    qm::CommonioHost->ClosePopup();
}

int AppMessageBox(const char* text, const char* caption, int flags)
{
    return qm::CommonioHost->MessageBox(text ? text : "", caption ? caption : "", flags);
}

bool AskYesNo(const char* text, const char* caption)
{
    return AppMessageBox(text, caption, kMbYesNo) == kIdYes;
}

bool AskYesNoPopup(const char* text, const char* caption)
{
    return qm::CommonioHost->AskYesNoPopup(text ? text : "", caption ? caption : "") == kIdYes;
}

void ShowBusyPopup(const char* text)
{
    qm::CommonioHost->BusyPopup(text ? text : "");
}

void InitExePath()
{
    char path[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0)
        return;
    std::string exe(path, size_t(n));
    g_exePath = exe.substr(0, exe.rfind('/') + 1);
}

const std::string& GetExePath()
{
    return g_exePath;
}

void SetDataFolder(std::string_view folder)
{
    g_dataFolder = folder;
}
const std::string& GetDataFolder()
{
    return g_dataFolder;
}

namespace qm {

void SetLogUserTag(std::string_view account, std::string_view serverName)
{
    std::string tag = account.empty() || serverName.empty()
                          ? std::string("NotLoggedIn")
                          : TagPart(std::string(account), kAccountMax) + "@" +
                                TagPart(std::string(serverName), kServerNameMax);
    std::lock_guard lock(g_log.userTagMutex);
    g_log.userTag = std::move(tag);
}

std::string TradeServerName()
{
    return CommonioHost->TradeServerName();
}

std::string MaskSecrets(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        size_t eq = text.find('=', i);
        if (eq == std::string_view::npos)
            break;
        size_t nameStart = eq;
        while (nameStart > i && IsNameChar(text[nameStart - 1]))
            --nameStart;
        out.append(text.substr(i, eq + 1 - i));
        i = eq + 1;
        if (nameStart == eq || !IsSecretName(text.substr(nameStart, eq - nameStart)))
            continue;
        size_t valueEnd = i;
        while (valueEnd < text.size() && !strchr("&; ,\"'\t", text[valueEnd]))
            ++valueEnd;
        if (valueEnd > i)
            out += "***";
        i = valueEnd;
    }
    out.append(text.substr(i));
    return out;
}

namespace testing {

void ResetCommonio()
{
    std::lock_guard lock(g_log.mutex);
    g_log.chain = kLogChainStart;
    g_log.fatal = false;
    g_log.ringFiles.clear();
    g_log.crashFd = -1;
    g_log.file = RingFile{};
    g_log.waitingSize = 0;
    g_log.stamp = TimeStamp{};
    SetLogUserTag("", "");
}

} // namespace testing
} // namespace qm
