/*
 * Keeps a log of relayed trades on disk, one line per step, and the matching list of unfinished
 * entries in memory. Each step method builds a line; Append seals it with a checksum, forces it to
 * disk and only then feeds the same text to Apply, which changes the list. Open replays the stored
 * lines through that same Apply, so a restart arrives at the states the running program had. Open
 * has to succeed before a step can be recorded, since Append refuses without an open file.
 */
#include "api/Relayjournal.h"

#include <unistd.h>

#include <cctype>
#include <cinttypes>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>

#include "core/Clock.h"

namespace {

// Text tokens keep letters, digits and ".-_"; everything else is %XX, and
// the empty text is "~".
std::string EscapeToken(const std::string& text)
{
    // An empty field would vanish when the line is read back token by token, so it gets a mark of
    // its own. A real "~" is escaped to %7E, which keeps the two apart.
    if (text.empty())
        return "~";
    std::string out;
    for (const unsigned char c : text) {
        if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '.' ||
            c == '-' || c == '_') {
            out += static_cast<char>(c);
        } else {
            // Room for the percent sign, two digits and the terminator: a blank becomes %20, a
            // slash %2F.
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            out += hex;
        }
    }
    return out;
}

// Reverses EscapeToken. False on a percent sign without two hex digits after it; `text` then holds
// only the part before it.
bool UnescapeToken(const std::string& token, std::string& text)
{
    text.clear();
    if (token == "~")
        return true;
    for (size_t i = 0; i < token.size(); ++i) {
        if (token[i] != '%') {
            text += token[i];
            continue;
        }
        if (i + 2 >= token.size() || !std::isxdigit(static_cast<unsigned char>(token[i + 1])) ||
            !std::isxdigit(static_cast<unsigned char>(token[i + 2])))
            return false;
        const unsigned value = static_cast<unsigned>(std::stoul(token.substr(i + 1, 2), nullptr, 16));
        text += static_cast<char>(value);
        i += 2;
    }
    return true;
}

// 32-bit FNV-1a over the bytes; the unsigned product wraps modulo 2^32, which is well defined.
uint32_t LineSum(const std::string& text)
{
    uint32_t hash = 2166136261u;
    for (const unsigned char c : text) {
        hash ^= c;
        hash *= 16777619u;
    }
    return hash;
}

std::string Sealed(const std::string& text)
{
    char sum[16];
    std::snprintf(sum, sizeof sum, " *%08" PRIx32, LineSum(text));
    return text + sum;
}

// The line without its sum, or false when the sum does not match.
bool Unsealed(const std::string& line, std::string& text)
{
    // The seal is ten characters: a blank, a star and eight hex digits. A line cut off inside its
    // text or its sum fails this test; altered characters are left to the comparison below.
    const size_t mark = line.rfind(" *");
    if (mark == std::string::npos || line.size() - mark != 10)
        return false;
    text = line.substr(0, mark);
    char sum[16];
    std::snprintf(sum, sizeof sum, "%08" PRIx32, LineSum(text));
    return line.compare(mark + 2, 8, sum) == 0;
}

// Pads a short text with zeros and cuts a long one at 16 bytes, so a full field carries no
// terminator.
void CopyField(char (&field)[16], const std::string& text)
{
    std::memset(field, 0, sizeof field);
    std::memcpy(field, text.data(), text.size() < sizeof field ? text.size() : sizeof field);
}

std::string FieldText(const char (&field)[16])
{
    // strnlen stops at the field's end, which a field of 16 characters needs.
    return std::string(field, strnlen(field, sizeof field));
}

// The field order is a contract with ParseReceived. The char and byte fields go out as numbers,
// since a stream would print them as characters. A line can read "T 7 11 66 3 19998 HSI HSIZ6 0 66
// 19998 3 0 0 ~", where 7 is the sequence number, 66 is 'B' and "~" an empty Ref.
std::string ReceivedLine(const TRelayEntry& e)
{
    const TAccOrder& o = e.order;
    std::ostringstream line;
    line << "T " << e.seq << ' ' << e.masterOrderNo << ' ' << static_cast<int>(e.tradeSide) << ' '
         << e.tradeQty << ' ' << e.tradePrice << ' ' << EscapeToken(e.instrument) << ' '
         << EscapeToken(FieldText(o.ProdCode)) << ' ' << static_cast<int>(o.DecInPrice) << ' '
         << static_cast<int>(o.BuySell) << ' ' << o.Price << ' ' << o.Qty << ' ' << o.Flags << ' '
         << static_cast<int>(o.Byte80) << ' ' << EscapeToken(FieldText(o.Ref));
    return line.str();
}

// Starts behind the kind and the sequence number, which Apply has already taken from the stream.
bool ParseReceived(std::istringstream& in, TRelayEntry& e)
{
    int tradeSide = 0, decimals = 0, side = 0, byte80 = 0;
    std::string instrument, product, ref;
    TAccOrder& o = e.order;
    in >> e.masterOrderNo >> tradeSide >> e.tradeQty >> e.tradePrice >> instrument >> product >> decimals >>
        side >> o.Price >> o.Qty >> o.Flags >> byte80 >> ref;
    std::string text;
    // A leftover token is as wrong as a missing one. The range tests must come before the
    // narrowing casts, which would silently turn 300 into 44.
    if (in.fail() || (in >> text) || tradeSide < 0 || tradeSide > 255 || decimals < 0 || decimals > 255 ||
        side < 0 || side > 255 || byte80 < 0 || byte80 > 255 || !UnescapeToken(instrument, e.instrument))
        return false;
    e.tradeSide = static_cast<char>(tradeSide);
    o.DecInPrice = static_cast<uint8_t>(decimals);
    o.BuySell = static_cast<char>(side);
    o.Byte80 = static_cast<uint8_t>(byte80);
    if (!UnescapeToken(product, text))
        return false;
    CopyField(o.ProdCode, text);
    if (!UnescapeToken(ref, text))
        return false;
    CopyField(o.Ref, text);
    return true;
}

// Nothing may follow the fields a line has.
bool AtEnd(std::istringstream& in)
{
    std::string rest;
    return !in.fail() && !(in >> rest);
}

// Both calls are needed: fflush only hands the bytes to the system, fsync waits until they reach
// the storage device.
bool SyncFile(std::FILE* file)
{
    return std::fflush(file) == 0 && ::fsync(::fileno(file)) == 0;
}

} // namespace

TRelayJournal::~TRelayJournal()
{
    Close();
}

std::string TRelayJournal::PathFor(const std::string& folder, const std::string& user,
                                   const std::string& account)
{
    // Ids become part of a file name: only safe characters stay as they are.
    return folder + "/relay_" + EscapeToken(user) + "_" + EscapeToken(account) + ".journal";
}

void TRelayJournal::Close()
{
    if (file_ != nullptr)
        std::fclose(file_);
    // Lets Close run again without closing the same FILE twice.
    file_ = nullptr;
}

// The pointer leads into the vector and is good only until an entry is added or erased.
TRelayEntry* TRelayJournal::Find(int64_t seq)
{
    for (TRelayEntry& e : entries_)
        if (e.seq == seq)
            return &e;
    return nullptr;
}

void TRelayJournal::Forget(int64_t seq)
{
    std::erase_if(entries_, [seq](const TRelayEntry& e) { return e.seq == seq; });
}

// Carries out one unsealed line on the list, in replay and for live steps alike, so a rule changed
// here changes both. False for a malformed line, an unknown kind, a second T with the same number,
// or a step for an entry not in the list.
bool TRelayJournal::Apply(const std::string& line)
{
    std::istringstream in(line);
    std::string kind;
    int64_t seq = 0;
    in >> kind >> seq;
    if (in.fail() || seq <= 0 || kind.size() != 1)
        return false;
    if (kind == "T") {
        TRelayEntry entry;
        entry.seq = seq;
        if (Find(seq) != nullptr || !ParseReceived(in, entry))
            return false;
        entries_.push_back(entry);
        // Keeps new numbers above those replayed: after entries 3 and 8 the next one is 9.
        if (seq >= nextSeq_)
            nextSeq_ = seq + 1;
        return true;
    }
    TRelayEntry* entry = Find(seq);
    if (entry == nullptr)
        return false;
    switch (kind[0]) {
    case 'Q':
        entry->state = TRelayEntryState::Queued;
        return AtEnd(in);
    case 'A': {
        std::string answer;
        in >> answer;
        if (answer != "Y" && answer != "N")
            return false;
        // A Yes is carried out by the Sent line that follows it.
        if (answer == "N")
            entry->state = TRelayEntryState::Done;
        return AtEnd(in);
    }
    case 'S':
        entry->state = TRelayEntryState::Sent;
        entry->everSent = true;
        return AtEnd(in);
    case 'R':
    case 'P': {
        // Read only to check that a number is there; the entry does not keep it.
        int32_t code = 0;
        in >> code;
        entry->state = TRelayEntryState::Done;
        return AtEnd(in);
    }
    case 'X':
        entry->state = TRelayEntryState::Done;
        return AtEnd(in);
    default:
        return false;
    }
}

TRelayJournal::TOpenResult TRelayJournal::Open(const std::string& path, std::string& asideName)
{
    Close();
    path_ = path;
    entries_.clear();
    nextSeq_ = 1;
    asideName.clear();
    bool damaged = false;
    if (std::ifstream in{path}) {
        std::string line;
        while (std::getline(in, line)) {
            std::string text;
            if (!Unsealed(line, text) || !Apply(text)) {
                damaged = true;
                break;
            }
        }
        if (in.bad())
            damaged = true;
    } else if (::access(path.c_str(), F_OK) == 0) {
        // The file exists but cannot be opened: it is put aside like a damaged one, not replaced
        // by an empty journal.
        damaged = true;
    }
    if (damaged) {
        // Entries read before the bad line are dropped as well.
        entries_.clear();
        nextSeq_ = 1;
        asideName = path + ".damaged-" + std::to_string(static_cast<long long>(qm::NowSeconds()));
        if (std::rename(path.c_str(), asideName.c_str()) != 0)
            return TOpenResult::Failed;
    }
    std::erase_if(entries_, [](const TRelayEntry& e) { return e.state == TRelayEntryState::Done; });
    // The finished entries go: the file is rewritten with the others.
    const std::string fresh = path + ".new";
    // Written beside the old file and renamed over it at the end, so a failure while writing
    // leaves the old one in place.
    std::FILE* out = std::fopen(fresh.c_str(), "w");
    if (out == nullptr)
        return TOpenResult::Failed;
    bool written = true;
    for (const TRelayEntry& e : entries_) {
        std::string lines = Sealed(ReceivedLine(e)) + "\n";
        const std::string seq = std::to_string(e.seq);
        // S must precede Q because the last line sets the state: T, S, Q replays as Queued with
        // everSent true, while T, Q, S would end as Sent.
        if (e.everSent)
            lines += Sealed("S " + seq) + "\n";
        if (e.state == TRelayEntryState::Queued)
            lines += Sealed("Q " + seq) + "\n";
        written = written && std::fputs(lines.c_str(), out) >= 0;
    }
    // The calls stand left of && so that the sync and the close run even after an earlier failure.
    written = SyncFile(out) && written;
    written = std::fclose(out) == 0 && written;
    if (!written || std::rename(fresh.c_str(), path.c_str()) != 0) {
        std::remove(fresh.c_str());
        return TOpenResult::Failed;
    }
    file_ = std::fopen(path.c_str(), "a");
    if (file_ == nullptr)
        return TOpenResult::Failed;
    return damaged ? TOpenResult::Damaged : TOpenResult::Ok;
}

// The disk comes first: if the write or the sync fails, the list stays as it was. Except for a T
// line, the entry must still be in the list, because Apply turns down a step for an unknown number
// and Open treats such a line as damage.
bool TRelayJournal::Append(const std::string& text)
{
    if (file_ == nullptr)
        return false;
    const std::string line = Sealed(text) + "\n";
    if (std::fputs(line.c_str(), file_) < 0 || !SyncFile(file_))
        return false;
    return Apply(text);
}

// The list gets a copy parsed back from the line, so it holds what a restart would restore; order
// fields the line leaves out keep their defaults there.
bool TRelayJournal::Received(TRelayEntry& entry)
{
    entry.seq = nextSeq_;
    entry.state = TRelayEntryState::Received;
    entry.everSent = false;
    return Append(ReceivedLine(entry));
}

bool TRelayJournal::Queued(int64_t seq)
{
    return Append("Q " + std::to_string(seq));
}

bool TRelayJournal::Answered(int64_t seq, bool yes)
{
    const bool ok = Append("A " + std::to_string(seq) + (yes ? " Y" : " N"));
    // A No ends the entry; a Yes keeps it for the Sent step.
    if (ok && !yes)
        Forget(seq);
    return ok;
}

bool TRelayJournal::Sent(int64_t seq)
{
    return Append("S " + std::to_string(seq));
}

bool TRelayJournal::Refused(int64_t seq, int32_t code)
{
    const bool ok = Append("R " + std::to_string(seq) + " " + std::to_string(code));
    // The entry leaves the list even if the line could not be written; the caller learns of that
    // from the result.
    Forget(seq);
    return ok;
}

bool TRelayJournal::Dropped(int64_t seq)
{
    const bool ok = Append("X " + std::to_string(seq));
    Forget(seq);
    return ok;
}

bool TRelayJournal::Replied(int32_t masterOrderNo, int32_t code)
{
    for (const TRelayEntry& e : entries_) {
        if (e.masterOrderNo != masterOrderNo || e.state != TRelayEntryState::Sent)
            continue;
        // Copied because Forget erases the entry that `e` refers to. Returning right afterwards
        // also keeps the loop from walking a changed vector.
        const int64_t seq = e.seq;
        const bool ok = Append("P " + std::to_string(seq) + " " + std::to_string(code));
        Forget(seq);
        return ok;
    }
    return false;
}
