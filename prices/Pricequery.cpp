/*
 * Runs the catalogue browsing behind the product dialog: it turns the chosen path into a query
 * text, parses the reply and filters its records by the market-data store. Pick, Back and Home
 * change the path first and then call Query, which builds the text from it; if the send fails,
 * they put the path back. The answer arrives separately through OnReply, which replaces the reply
 * key and records that the next Pick works on. Typed and picked codes gather in a list of their
 * own until TakeCodes hands them over or Exit or Reset drops them.
 */
#include "prices/Pricequery.h"

#include "links/Pricedata.h"

#include <strings.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

constexpr size_t kPqTextMax = 98; // a code or a name: shorter than 99 characters

// Stops at the field's end when there is no terminator, which happens when PqCopy fills a field
// completely.
std::string PqField(const char* field, size_t size)
{
    return std::string(field, strnlen(field, size));
}

// Zero-fills first so that no old bytes remain after a short text. A text of N or more characters
// is cut to N and leaves no terminator, so the field has to be read with PqField.
template <size_t N> void PqCopy(char (&field)[N], const std::string& text)
{
    std::memset(field, 0, N);
    std::memcpy(field, text.data(), std::min(text.size(), N));
}

// Reads `"text"` at `pos`; false for a missing quote or a text too long.
bool PqReadQuoted(const std::string& text, size_t& pos, std::string& out)
{
    if (pos >= text.size() || text[pos] != '"')
        return false;
    const size_t end = text.find('"', pos + 1);
    if (end == std::string::npos || end - pos - 1 > kPqTextMax)
        return false;
    // On success pos moves past the closing quote. In PRODUCT="HSIZ6","Dec"; reading starts at 8,
    // the closing quote is at 14, five characters are taken and pos becomes 15, the comma.
    out = text.substr(pos + 1, end - pos - 1);
    pos = end + 1;
    return true;
}

bool PqReadChar(const std::string& text, size_t& pos, char wanted)
{
    if (pos >= text.size() || text[pos] != wanted)
        return false;
    ++pos;
    return true;
}

// Goes from each trade class to its instrument and compares that instrument's market, ignoring
// case. A trade class whose instrument is not found doesn't count.
bool PqMarketHasTradeClass(const char* market)
{
    for (int32_t i = 0; i < TradeClassList->Count(); ++i) {
        const auto* tradeClass = static_cast<const TTradeClassData*>(TradeClassList->At(i));
        const TInstrument* instrument =
            tradeClass && InstList ? InstList->FindRecord(tradeClass->InstrumentCode) : nullptr;
        if (instrument && strncasecmp(instrument->MarketCode, market, kCodeSize) == 0)
            return true;
    }
    return false;
}

} // namespace

std::string PriceQueryText(const std::vector<TPriceQueryData>& path)
{
    std::string text;
    for (const TPriceQueryData& entry : path) {
        if (!text.empty())
            text += '&';
        text += PqField(entry.Key, sizeof entry.Key) + "=\"" + PqField(entry.Value, sizeof entry.Value) + '"';
    }
    return text;
}

TPriceQueryReply
ParsePriceQueryReply(const std::string& text, int32_t returnCode,
                     const std::function<bool(const std::string&, const TPriceReplyData&)>& keep)
{
    TPriceQueryReply reply;
    if (returnCode != 0)
        return reply;
    const size_t equals = text.find('=');
    if (equals == std::string::npos || equals > kQueryKeyMax)
        return reply;
    reply.key = text.substr(0, equals);
    size_t pos = equals + 1;
    // The limit counts records read, including those that the filter drops, so a filtered list can
    // be shorter than 50 even when the reply holds more.
    for (size_t read = 0; read < kQueryRepliesMax; ++read) {
        std::string code, name;
        // The order of the four reads is the record's format, and each one moves pos for the next.
        // The first failure ends the loop, and the records before it are kept.
        if (!PqReadQuoted(text, pos, code) || !PqReadChar(text, pos, ',') || !PqReadQuoted(text, pos, name) ||
            !PqReadChar(text, pos, ';'))
            break;
        TPriceReplyData record{};
        PqCopy(record.Code, code);
        // A record without a name shows its code instead.
        PqCopy(record.Name, name.empty() ? code : name);
        if (!keep || keep(reply.key, record))
            reply.records.push_back(record);
    }
    return reply;
}

bool KeepQueryRecord(const std::string& key, const TPriceReplyData& record, uint8_t excludeOptions)
{
    if (!TradeClassList || TradeClassList->Count() == 0)
        return true;
    char code[kCodeSize] = {};
    std::memcpy(code, record.Code, kCodeSize);
    if (key == "MARKET")
        return PqMarketHasTradeClass(code);
    if (key == "INST")
        return TradeClassList->FindRecord(code) != nullptr;
    if (key == "TYPE" && (excludeOptions & 1) != 0) {
        // At this level the record's code is the product type as a decimal number.
        const int type = std::atoi(PqField(record.Code, sizeof record.Code).c_str());
        return !IsOptionType(static_cast<uint8_t>(type));
    }
    return true;
}

// --- Dialog state ---------------------------------------------------------------

void TPriceQuery::Reset()
{
    // The last reply and its key stay; only the result, the path and the collected codes are
    // cleared.
    result_ = TQueryResult::Nothing;
    path_.clear();
    codes_.clear();
}

void TPriceQuery::OnReply(const std::string& text, int32_t returnCode)
{
    // The flags come from the latest Query, so a reply is filtered by the path that was last asked
    // for. A failed reply empties both the key and the list.
    const uint8_t exclude = excludeOptions_;
    TPriceQueryReply reply = ParsePriceQueryReply(
        text, returnCode, [exclude](const std::string& key, const TPriceReplyData& record) {
            return KeepQueryRecord(key, record, exclude);
        });
    replyKey_ = std::move(reply.key);
    replies_ = std::move(reply.records);
}

int32_t TPriceQuery::Query()
{
    // Worked out afresh from the path for every query, so going back above the instrument drops
    // its flags.
    excludeOptions_ = 0;
    for (const TPriceQueryData& entry : path_) {
        if (PqField(entry.Key, sizeof entry.Key) != "INST" || !TradeClassList)
            continue;
        char code[kCodeSize] = {};
        std::memcpy(code, entry.Value, kCodeSize);
        if (const TTradeClassData* tradeClass = TradeClassList->FindRecord(code))
            excludeOptions_ = tradeClass->Flags;
    }
    return sender_ ? sender_(PriceQueryText(path_), excludeOptions_) : -1;
}

int32_t TPriceQuery::Pick(size_t index)
{
    if (index >= replies_.size())
        return -1;
    // Products are the last level: the pick is collected as a code, and no query is sent.
    if (ProductLevel()) {
        AddPicked({index});
        return 0;
    }
    if (path_.size() >= kQueryPathMax)
        return -1;
    TPriceQueryData entry{};
    PqCopy(entry.Key, replyKey_);
    // Copies whole fields, which requires Value and Code, and both Name fields, to keep equal
    // sizes.
    std::memcpy(entry.Value, replies_[index].Code, sizeof entry.Value);
    std::memcpy(entry.Name, replies_[index].Name, sizeof entry.Name);
    path_.push_back(entry);
    const int32_t sent = Query();
    if (sent != 0)
        path_.pop_back(); // nothing went out: the list and the path stay as they were
    return sent;
}

int32_t TPriceQuery::Back()
{
    // At the top there is nothing to remove, so the top level is asked for again.
    if (path_.empty())
        return Query();
    const TPriceQueryData last = path_.back();
    path_.pop_back();
    const int32_t sent = Query();
    if (sent != 0)
        path_.push_back(last);
    return sent;
}

int32_t TPriceQuery::Home()
{
    std::vector<TPriceQueryData> before;
    // Keeps the old path aside while Query runs on an empty one; swapping back restores it if
    // nothing was sent.
    before.swap(path_);
    const int32_t sent = Query();
    if (sent != 0)
        path_.swap(before);
    return sent;
}

void TPriceQuery::AddTyped(const std::string& text)
{
    if (!text.empty())
        codes_.push_back(text);
    // Set even for an empty text, which adds no code.
    result_ = TQueryResult::CodesAdded;
}

void TPriceQuery::AddPicked(const std::vector<size_t>& indexes)
{
    for (size_t index : indexes)
        if (index < replies_.size())
            codes_.push_back(PqField(replies_[index].Code, sizeof replies_[index].Code));
    result_ = TQueryResult::CodesAdded;
}

void TPriceQuery::Exit()
{
    codes_.clear();
    result_ = TQueryResult::Closed;
}

void TPriceQuery::TakeCodes(std::vector<std::string>& codes)
{
    // Appends, so codes the caller already holds stay in front. Clearing the list and the result
    // makes each code arrive once.
    codes.insert(codes.end(), codes_.begin(), codes_.end());
    codes_.clear();
    result_ = TQueryResult::Nothing;
}

// One line per record in the same order, so a line's number can be passed to Pick or AddPicked as
// the index.
std::vector<std::string> TPriceQuery::ListLines() const
{
    std::vector<std::string> lines;
    for (const TPriceReplyData& reply : replies_) {
        const std::string name = PqField(reply.Name, sizeof reply.Name);
        lines.push_back(ProductLevel() ? PqField(reply.Code, sizeof reply.Code) + " - " + name : name);
    }
    return lines;
}

std::string TPriceQuery::PathText() const
{
    std::string text;
    for (const TPriceQueryData& entry : path_) {
        if (!text.empty())
            text += " >> ";
        text += PqField(entry.Name, sizeof entry.Name);
    }
    return text;
}
