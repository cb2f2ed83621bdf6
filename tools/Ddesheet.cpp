// quelmont-ddesheet: offers the cells of one CSV file as the items of a DDE
// topic, so that a spreadsheet's cells can be tried against the terminal's
// program orders on Linux.
//
//   quelmont-ddesheet <file.csv> [service [topic]]     (default Excel Book1)
//
// Item "R<r>C<c>" is row r, column c of the file (both from 1). The file is
// read again whenever its modification time or size changes, and advised
// clients get the cells that changed; a cell that is no longer in the file
// becomes empty. It never writes the file. Ends on SIGINT or SIGTERM.
#include "base/dde/Ddeserver.h"

#include <signal.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr off_t kMaxFileBytes = 4 << 20;
constexpr size_t kMaxCells = 100000;

using Cells = std::map<std::string, std::string>;

// Comma-separated, fields in double quotes may hold commas, line ends and
// doubled quotes; rows may differ in length. False beyond the cell bound.
bool ParseCsv(const std::string& text, Cells& cells)
{
    int row = 1;
    int col = 1;
    std::string field;
    bool quoted = false;
    bool any = false;
    // An empty line holds no cell; an empty field between commas is one.
    const auto put = [&](bool lineEnd) {
        if (!lineEnd || col > 1 || !field.empty() || any)
            cells["R" + std::to_string(row) + "C" + std::to_string(col)] = field;
        field.clear();
        any = false;
        return cells.size() <= kMaxCells;
    };
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted) {
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
                field += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == '"') {
            quoted = true;
            any = true;
        } else if (c == ',') {
            if (!put(false))
                return false;
            ++col;
        } else if (c == '\n' || c == '\r') {
            if (!put(true))
                return false;
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
            ++row;
            col = 1;
        } else {
            field += c;
        }
    }
    return put(true);
}

struct FileStamp {
    timespec modified{};
    off_t size = -1;
    bool operator==(const FileStamp& other) const
    {
        return modified.tv_sec == other.modified.tv_sec && modified.tv_nsec == other.modified.tv_nsec &&
               size == other.size;
    }
};

bool Stamp(const std::string& path, FileStamp& stamp)
{
    struct stat info {};
    if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    stamp.modified = info.st_mtim;
    stamp.size = info.st_size;
    return true;
}

bool ReadCells(const std::string& path, Cells& cells)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream text;
    text << in.rdbuf();
    return ParseCsv(text.str(), cells);
}

// Publishes the new cells; cells gone from the file become empty.
void Apply(qm::dde::Server& server, const std::string& topic, Cells& shown, const Cells& read)
{
    for (auto& [name, value] : shown)
        if (!read.contains(name) && !value.empty()) {
            value.clear();
            server.SetItem(topic, name, "");
        }
    for (const auto& [name, value] : read) {
        const auto found = shown.find(name);
        if (found == shown.end() || found->second != value) {
            shown[name] = value;
            server.SetItem(topic, name, value);
        }
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2 || argc > 4) {
        std::fprintf(stderr, "usage: quelmont-ddesheet <file.csv> [service [topic]]\n");
        return 2;
    }
    const std::string path = argv[1];
    const std::string service = argc > 2 ? argv[2] : "Excel";
    const std::string topic = argc > 3 ? argv[3] : "Book1";
    if (service.empty() || service.find('/') != std::string::npos || topic.empty() ||
        topic.size() > qm::dde::kMaxName || topic.find_first_of(" \t\r\n") != std::string::npos) {
        std::fprintf(stderr, "quelmont-ddesheet: the service must be a plain name and the topic one word\n");
        return 2;
    }
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGINT);
    sigaddset(&stop, SIGTERM);
    sigprocmask(SIG_BLOCK, &stop, nullptr);

    qm::dde::Server server;
    if (const std::string error = server.Start(qm::dde::DefaultSocketPath(service)); !error.empty()) {
        std::fprintf(stderr, "quelmont-ddesheet: %s\n", error.c_str());
        return 2;
    }
    server.AddTopic(topic);
    Cells shown;
    FileStamp seen;
    std::printf("quelmont-ddesheet: serving %s as %s %s\n", path.c_str(), service.c_str(), topic.c_str());
    std::fflush(stdout);
    for (;;) {
        FileStamp now;
        if (Stamp(path, now) && !(now == seen)) {
            seen = now;
            Cells read;
            if (now.size > kMaxFileBytes || !ReadCells(path, read))
                std::fprintf(stderr, "quelmont-ddesheet: %s not read (too large or unreadable)\n",
                             path.c_str());
            else
                Apply(server, topic, shown, read);
        }
        server.Poll();
        const timespec wait{0, 20 * 1000 * 1000};
        if (sigtimedwait(&stop, nullptr, &wait) > 0)
            break;
    }
    server.Stop();
    return 0;
}
