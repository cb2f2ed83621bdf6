/*
 * Sends the window layout to the broker's desktop page and brings it back, one operation at a
 * time. Saving and loading both go through Start, which builds the address and launches the
 * request; the outcome reaches OnAnswer or OnError from PollWebDesktop, so the caller has to keep
 * polling. The kind in gOperation marks the operation under way and returns to idle before its
 * outcome is shown. In both directions the layout passes through the same temporary file, which is
 * removed afterwards.
 */
#include "shell/Webdesktop.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <utility>

#include "core/Commonio.h"
#include "core/Langtext.h"
#include "core/Textids.h"
#include "links/Clientacc.h"
#include "services/Weblinks.h"
#include "session/Curlrequest.h"
#include "session/Loginreq.h"
#include "session/Webquery.h"
#include "shell/Desktopfile.h"

namespace {

constexpr size_t kMaxLine = 1000;
constexpr size_t kMaxAnswer = 1024 * 1024;

// The operation under way.
struct TWebDesktopOperation {
    int32_t kind = kWebDesktopIdle;
    // Asked for before the broker named its desktop page: it fails on the
    // next poll, as a page that cannot be reached does.
    bool noDesktopPage = false;
    qm::CurlRequest request;
};
TWebDesktopOperation gOperation;

void Show(TextId textId)
{
    WebDesktopHost->ShowMessage(GetLangText(textId));
}

std::string CurrentAccount()
{
    // The account field may be full and have no terminator, so the length is bounded by the array.
    return std::string(ClientAcc.AccNo, strnlen(ClientAcc.AccNo, sizeof ClientAcc.AccNo));
}

bool ReadFileText(const std::string& path, std::string& text)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream content;
    // An empty file inserts nothing and sets the fail bit of content, but str() still gives "" and
    // the read counts as a success.
    content << in.rdbuf();
    text = content.str();
    return true;
}

// False when the loaded desktop could not be written or taken.
bool TakeLoadedDesktop(const std::string& text)
{
    const std::string path = WebDesktopTempFile();
    {
        // The inner block closes the file, and so flushes it, before ImportDesktopSettings opens
        // it by name.
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        if (!out || !(out << text)) {
            WriteLog("LoadDesktopFromWeb: %s not written", path.c_str());
            std::remove(path.c_str());
            return false;
        }
    }
    if (ImportDesktopSettings(path.c_str()) == 0)
        WebDesktopHost->OpenSavedWindows();
    std::remove(path.c_str());
    return true;
}

void OnAnswer(const char* body, size_t length)
{
    // The state is idle before any message or window appears; the old kind is kept to choose
    // between the save and load texts.
    const int32_t operation = std::exchange(gOperation.kind, kWebDesktopIdle);
    std::string text;
    if (!ParseWebDesktopReply(std::string_view(body, length), text)) {
        WriteLog("WebDesktop: answer refused");
        Show(operation == kWebDesktopSaving ? txt::SaveDesktopCloudFailed : txt::LoadDesktopFromCloudFailed);
        return;
    }
    if (operation == kWebDesktopSaving) {
        Show(txt::SaveDesktopCloudDone);
        return;
    }
    Show(TakeLoadedDesktop(text) ? txt::LoadDesktopFromCloudDone : txt::LoadDesktopFromCloudFailed);
}

void OnError(int code, long status)
{
    WriteLog("WebDesktop: error %d (HTTP %ld)", code, status);
    gOperation.kind = kWebDesktopIdle;
    Show(txt::ServiceAvaliable);
}

int Start(const char* action, int32_t operation, std::string form)
{
    qm::CurlRequest& request = gOperation.request;
    // Both checks are needed: without a desktop page no request is running, yet the kind stays set
    // until the next poll.
    if (request.Busy() || gOperation.kind != kWebDesktopIdle)
        return -1;
    const std::string url =
        WebDesktopUrl(WebLink(kWebDesktopBase), action, CurrentAccount().c_str(), LoginSession.userId);
    gOperation.kind = operation;
    if (url.empty()) {
        WriteLog("WebDesktop: no desktop page address");
        // Returning 0 here means accepted, not sent: the next PollWebDesktop reports the failure
        // through OnError.
        gOperation.noDesktopPage = true;
        return 0;
    }
    request.url = url;
    request.maxBody = kMaxAnswer;
    // Loading passes an empty form and so posts nothing, while a saved form holds at least
    // "desktop=". Both tests must come before the form is moved into the request.
    request.hasPostBody = !form.empty();
    request.postForm = !form.empty();
    request.postBody = std::move(form);
    if (request.Start({.done = OnAnswer, .error = OnError}) == 0)
        return 0;
    // No callback will follow a request that did not start, so the kind is reset here or later
    // calls would be refused.
    gOperation.kind = kWebDesktopIdle;
    return -1;
}

} // namespace

std::string WebDesktopUrl(const std::string& base, const char* action, const char* account,
                          const char* userId)
{
    if (base.empty())
        return {};
    const std::string page = base + "/desktop.php?action=" + action + "&acc_no=" + UrlEncode(account);
    char full[kWebQuerySize] = {};
    char query[kWebQuerySize] = {};
    // Of the query's options this asks for the key, but not for the AE id or the hash.
    BuildWebQuery(page.c_str(), full, query, userId, false, true, false, false);
    return full;
}

std::string WebDesktopForm(std::string_view fileText)
{
    std::string desktop;
    while (!fileText.empty()) {
        const size_t end = fileText.find('\n');
        // Without a line break find gives npos, which is larger than kMaxLine, so a last line is
        // cut in the same way. The cut comes before the trimming, and the rest of a long line is
        // dropped because the next round starts behind the line break.
        std::string_view line = fileText.substr(0, std::min(fileText.find('\n'), kMaxLine));
        fileText = end == std::string_view::npos ? std::string_view() : fileText.substr(end + 1);
        const size_t last = line.find_last_not_of(" \t\r");
        // A line of nothing but blanks becomes empty and is still sent as " \r\n", which keeps the
        // number of lines.
        line = last == std::string_view::npos ? std::string_view() : line.substr(0, last + 1);
        desktop.append(line);
        desktop += " \r\n";
    }
    return "desktop=" + UrlEncode(desktop);
}

bool ParseWebDesktopReply(std::string_view body, std::string& text)
{
    if (body == "Access Denied")
        return false;
    // For "11:0:hello:" the colons are at 2, 4 and 10: the length 11 matches the whole body, the
    // status is "0" and the text is the five characters between the last two.
    const size_t first = body.find(':');
    const size_t second = first == std::string_view::npos ? first : body.find(':', first + 1);
    const size_t last = body.rfind(':');
    // Two colons alone make last equal to second; refusing that also keeps the length of the text
    // below from wrapping around.
    if (second == std::string_view::npos || last <= second)
        return false;
    size_t length = 0;
    // The number must fill the whole first field: an empty field or "12x" is refused.
    const auto [end, error] = std::from_chars(body.data(), body.data() + first, length);
    if (error != std::errc() || end != body.data() + first || length != body.size() ||
        body.substr(first + 1, second - first - 1) != "0")
        return false;
    text = std::string(body.substr(second + 1, last - second - 1));
    return true;
}

int SaveDesktopToWeb()
{
    // Start checks this too, but only after the windows have been saved and the file written.
    if (gOperation.request.Busy() || gOperation.kind != kWebDesktopIdle)
        return -1;
    // This must precede the export, which would otherwise miss the current state of the open
    // windows.
    WebDesktopHost->SaveOpenWindows();
    const std::string path = WebDesktopTempFile();
    std::string fileText;
    const bool written = ExportDesktopSettings(path.c_str()) == 0 && ReadFileText(path, fileText);
    // Removed whether or not the export worked; the text is already in memory.
    std::remove(path.c_str());
    if (!written) {
        WriteLog("SaveDesktopToWeb: %s not written", path.c_str());
        return -1;
    }
    return Start("save", kWebDesktopSaving, WebDesktopForm(fileText));
}

int LoadDesktopFromWeb()
{
    return Start("load", kWebDesktopLoading, "");
}

int32_t WebDesktopOperation()
{
    return gOperation.kind;
}

void PollWebDesktop()
{
    // The flag is cleared as it is read, so the missing page is reported once.
    if (std::exchange(gOperation.noDesktopPage, false))
        OnError(0, 0);
    gOperation.request.Deliver();
}

std::string WebDesktopTempFile()
{
    return GetDataFolder() + "/VqTempDesktop.sdt";
}
