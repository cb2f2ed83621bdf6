/*
 * Turns the sectioned text of a data file into a SimData. LoadSimData reads the file and hands its
 * text to ParseSimData, which feeds a Parser one line at a time. A section header selects the
 * record that the following key lines fill, so line order matters within the text. Errors travel
 * as strings through all the layers, with an empty string meaning success, and the first fault
 * stops the parse. Links between users and accounts are checked once the last line is in, and the
 * small helpers at the top do the conversion and range checks.
 */
#include "sim/Simdata.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace qm::sim {

namespace {

// The range from begin to end is half open, so text made only of blanks ends with begin == end and
// gives an empty string. The casts matter because isspace is undefined for negative values, which
// a plain char holding a byte of a Chinese name can be.
std::string Trim(const std::string& text)
{
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && std::isspace(static_cast<unsigned char>(text[begin])))
        ++begin;
    while (end > begin && std::isspace(static_cast<unsigned char>(text[end - 1])))
        --end;
    return text.substr(begin, end - begin);
}

// Works on its own copy. User and account ids go through here both when stored and when looked up,
// which makes them case-insensitive.
std::string Upper(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// Items that are empty after trimming are dropped: "a, ,b," gives two items, and empty text gives
// an empty list. Callers that go by position therefore see later items move up.
std::vector<std::string> SplitList(const std::string& text)
{
    std::vector<std::string> items;
    std::stringstream stream(text);
    std::string item;
    while (std::getline(stream, item, ',')) {
        item = Trim(item);
        if (!item.empty())
            items.push_back(item);
    }
    return items;
}

// On failure out keeps its old value, so a field's default survives a rejected number. Both limits
// are inclusive.
bool ParseInt64(const std::string& text, int64_t min, int64_t max, int64_t& out)
{
    // strtoll would stop at once on an empty string with end on the terminator, and the text would
    // pass as 0 without this test.
    if (text.empty())
        return false;
    // strtoll sets errno on overflow but does not reset it on success, so a leftover error would
    // otherwise reject a good number.
    errno = 0;
    char* end = nullptr;
    // Base 0 lets the prefix choose the base: "0x10" is 16, "10" is 10 and "010" is octal 8. "08"
    // is refused, because the scan stops at the 8 and end is not on the terminator.
    long long value = std::strtoll(text.c_str(), &end, 0);
    if (errno != 0 || *end != '\0' || value < min || value > max)
        return false;
    out = value;
    return true;
}

// The cast comes after the range check, so min and max must themselves fit T, as 0 to 65535 does
// for a uint16_t port. The int64_t in between lets the full uint32_t range be checked without
// wrapping.
template <typename T> bool ParseNumber(const std::string& text, int64_t min, int64_t max, T& out)
{
    int64_t value = 0;
    if (!ParseInt64(text, min, max, value))
        return false;
    out = static_cast<T>(value);
    return true;
}

// Same contract as ParseInt64: the whole text must be used up, and out is written only on success.
// ERANGE in errno catches values too large for a double.
bool ParseDouble(const std::string& text, double& out)
{
    char* end = nullptr;
    errno = 0;
    double value = std::strtod(text.c_str(), &end);
    if (text.empty() || errno != 0 || *end != '\0')
        return false;
    out = value;
    return true;
}

// "HH:MM" or "HH:MM:SS" as seconds after midnight.
bool ParseTimeOfDay(const std::string& text, int32_t& seconds)
{
    int hours = 0, minutes = 0, secs = 0;
    char end = 0;
    // The trailing %c is there to catch surplus text: "10:05:30x" converts four items and fails,
    // while "10:05:30" converts three. "10:05" converts two and passes with its five characters;
    // "10:05:" also converts two but is too long.
    const int read = std::sscanf(text.c_str(), "%2d:%2d:%2d%c", &hours, &minutes, &secs, &end);
    const bool whole = read == 3 || (read == 2 && text.size() <= 5);
    if (!whole || hours < 0 || hours > 23 || minutes < 0 || minutes > 59 || secs < 0 || secs > 59)
        return false;
    // For example 10:05 becomes (10 * 60 + 5) * 60 + 0 = 36300.
    seconds = (hours * 60 + minutes) * 60 + secs;
    return true;
}

// "login = ..." of a user: a path word and its arguments.
bool ParseLoginPath(const std::string& text, SimUser& user)
{
    // The first word picks the path and the trimmed remainder holds its arguments. Paths without
    // arguments insist on an empty remainder, so "accept 5" is refused. The path is stored before
    // its arguments are checked, so user is already changed when the result is false.
    std::istringstream stream(text);
    std::string word;
    stream >> word;
    std::string rest;
    std::getline(stream, rest);
    rest = Trim(rest);
    if (word == "accept") {
        user.login = SimLoginPath::Accept;
        return rest.empty();
    }
    if (word == "bad_proof") {
        user.login = SimLoginPath::BadProof;
        return rest.empty();
    }
    if (word == "silent") {
        user.login = SimLoginPath::Silent;
        return rest.empty();
    }
    if (word == "time_skew") {
        user.login = SimLoginPath::TimeSkew;
        return ParseNumber(rest, INT32_MIN, INT32_MAX, user.timeSkew);
    }
    if (word == "redirect") {
        user.login = SimLoginPath::Redirect;
        return ParseSimHost(rest, user.redirect);
    }
    if (word == "refuse") {
        user.login = SimLoginPath::Refuse;
        // Splits once more, since the text may contain spaces: "refuse 5 Wrong password" gives
        // code "5" and text "Wrong password". The code is required and must not be 0.
        std::istringstream args(rest);
        std::string code;
        args >> code;
        std::getline(args, user.refuseText);
        user.refuseText = Trim(user.refuseText);
        return ParseNumber(code, INT32_MIN, INT32_MAX, user.refuseCode) && user.refuseCode != 0;
    }
    return false;
}

// Holds the position in the text between calls: Section sets kind_ and key_, and Value uses them
// to route each later key line to the right record. One instance must see the lines of a text in
// order.
class Parser {
  public:
    explicit Parser(SimData& data) : data_(data), ctp_(data.ctp) {}

    std::string Line(int number, const std::string& raw)
    {
        // The comment is cut off before anything else is looked at, so no value can contain a '#'.
        // Without one, find returns npos and substr keeps the whole line. Trim also removes the
        // carriage return left by Windows line endings.
        std::string line = Trim(raw.substr(0, raw.find('#')));
        if (line.empty())
            return {};
        if (line.front() == '[')
            return Fail(number, Section(line));
        // Only the first '=' separates, so a value may contain more of them: "a = b=c" gives key
        // "a" and value "b=c".
        size_t equals = line.find('=');
        if (equals == std::string::npos)
            return Fail(number, "expected 'key = value'");
        return Fail(number, Value(Trim(line.substr(0, equals)), Trim(line.substr(equals + 1))));
    }

  private:
    enum class Kind { None, Server, Addresses, WebLinks, User, Account, Product, Ctp };

    // Each result passes through here, so an empty text has to stay empty; a line number added to
    // it would turn success into an error.
    static std::string Fail(int number, const std::string& what)
    {
        return what.empty() ? what : "line " + std::to_string(number) + ": " + what;
    }

    std::string Section(const std::string& line)
    {
        // Line has already seen a leading '[', so a closing ']' also proves that there are at
        // least two characters and size() - 2 below cannot wrap.
        if (line.back() != ']')
            return "unclosed section";
        std::istringstream stream(line.substr(1, line.size() - 2));
        std::string kind;
        std::string name;
        stream >> kind >> name;
        std::string extra;
        if (stream >> extra)
            return "unexpected text after the section name";
        // The futures parser is offered every header first, ahead of the kinds and the name limit
        // below. When it returns true the section is its own, and its error text, empty or not, is
        // the outcome.
        if (std::string error; ctp_.Section(kind, name, error)) {
            kind_ = Kind::Ctp;
            return error;
        }
        // These sections write straight into SimData and need no key. They may appear more than
        // once; a later value replaces an earlier one.
        if (kind == "server" || kind == "addresses" || kind == "weblinks") {
            kind_ = kind == "server" ? Kind::Server : kind == "addresses" ? Kind::Addresses : Kind::WebLinks;
            return name.empty() ? "" : "section [" + kind + "] takes no name";
        }
        if (name.empty() || name.size() > 16)
            return "a name of 1-16 characters is required";
        // User and account keys are stored in upper case, which FindUser and FindAccount rely on.
        // The product branch puts the name back as written, so product codes are case-sensitive.
        key_ = Upper(name);
        if (kind == "user") {
            kind_ = Kind::User;
            // try_emplace creates the record with its defaults and reports false when the key
            // already exists. A second section for the same id is thus an error and not a
            // continuation of the first.
            if (!data_.users.try_emplace(key_).second)
                return "user " + key_ + " given twice";
            data_.users[key_].id = key_;
        } else if (kind == "account") {
            kind_ = Kind::Account;
            if (!data_.accounts.try_emplace(key_).second)
                return "account " + key_ + " given twice";
            data_.accounts[key_].id = key_;
        } else if (kind == "product") {
            kind_ = Kind::Product;
            key_ = name;
            if (!data_.products.try_emplace(key_).second)
                return "product " + key_ + " given twice";
            data_.products[key_].code = key_;
        } else {
            return "unknown section '" + kind + "'";
        }
        return {};
    }

    // The indexing with key_ finds the record that Section created and adds no new one, because
    // kind_ and key_ are set together for the named kinds.
    std::string Value(const std::string& key, const std::string& value)
    {
        switch (kind_) {
        case Kind::None:
            return "value outside a section";
        case Kind::Server:
            return ServerValue(key, value);
        case Kind::Addresses:
            return AddressValue(key, value);
        case Kind::WebLinks:
            return WebLinkValue(key, value);
        case Kind::User:
            return UserValue(data_.users[key_], key, value);
        case Kind::Account:
            return AccountValue(data_.accounts[key_], key, value);
        case Kind::Product:
            return ProductValue(data_.products[key_], key, value);
        case Kind::Ctp:
            return ctp_.Value(key, value);
        }
        return {};
    }

    std::string ServerValue(const std::string& key, const std::string& value)
    {
        if (key == "system_id") {
            if (value.empty() || value.size() > 100)
                return "system_id needs 1-100 characters";
            data_.systemId = value;
            return {};
        }
        if (key == "trade_port")
            return ParseNumber(value, 0, 65535, data_.tradePort) ? "" : "trade_port must be 0-65535";
        if (key == "version")
            return ParseDouble(value, data_.serverVersion) ? "" : "version must be a number";
        if (key == "release")
            return ParseDouble(value, data_.serverRelease) ? "" : "release must be a number";
        if (key == "business_date")
            return ParseNumber(value, 19000101, 99991231, data_.businessDate)
                       ? ""
                       : "business_date must be yyyymmdd";
        // The limit is one day either way, 24 * 3600 = 86400 seconds.
        if (key == "clock_offset")
            return ParseNumber(value, -86400, 86400, data_.clockOffset)
                       ? ""
                       : "clock_offset must be -86400 to 86400 seconds";
        return "unknown server value '" + key + "'";
    }

    // The key itself is data here, the link code.
    std::string AddressValue(const std::string& key, const std::string& value)
    {
        int code = 0;
        if (!ParseNumber(key, 1, 32767, code))
            return "a link code is expected";
        std::vector<SimHost>& hosts = data_.addresses[code];
        // A link code given again replaces its earlier list instead of extending it. An empty
        // value leaves the code present with no hosts.
        hosts.clear();
        for (const std::string& item : SplitList(value)) {
            SimHost host;
            if (!ParseSimHost(item, host))
                return "bad address '" + item + "' (host:port, port 1-65535)";
            hosts.push_back(host);
        }
        return {};
    }

    std::string WebLinkValue(const std::string& key, const std::string& value)
    {
        int32_t category = 0;
        if (!ParseNumber(key, 0, 999, category))
            return "a web category of 0-999 is expected";
        if (value.size() > 255)
            return "a web link has at most 255 characters";
        data_.webLinks[category] = value;
        return {};
    }

    // List values such as rights and accounts are cleared first, so a repeated key replaces them,
    // whereas system and device lines add one entry each.
    static std::string UserValue(SimUser& user, const std::string& key, const std::string& value)
    {
        if (key == "password") {
            if (value.size() > 16)
                return "a password has at most 16 characters";
            user.password = value;
            return {};
        }
        if (key == "rights") {
            user.rights.clear();
            for (const std::string& item : SplitList(value)) {
                uint32_t word = 0;
                if (!ParseNumber(item, 0, UINT32_MAX, word))
                    return "bad rights word '" + item + "'";
                user.rights.push_back(word);
            }
            // The count is checked after the list is built; the excess words are stored by then,
            // but the error ends the parse.
            return user.rights.size() <= 8 ? "" : "at most 8 rights words";
        }
        if (key == "accounts") {
            user.accounts.clear();
            // Upper-cased to match the keys of SimData::accounts. Whether the account exists
            // cannot be checked yet, as its section may come later; CheckReferences does that at
            // the end.
            for (const std::string& item : SplitList(value))
                user.accounts.push_back(Upper(item));
            return {};
        }
        if (key == "open_account") {
            user.openAccount = Upper(value);
            return {};
        }
        if (key == "login")
            return ParseLoginPath(value, user) ? "" : "bad login path '" + value + "'";
        if (key == "system")
            return SystemValue(user, value);
        if (key == "challenge") {
            if (value.empty() || value.size() > 100)
                return "a challenge code has 1-100 characters";
            user.challengeCode = value;
            return {};
        }
        if (key == "device")
            return DeviceValue(user, value);
        return "unknown user value '" + key + "'";
    }

    // "id information": the list travels as ";"-separated texts, so neither
    // may hold a ";".
    static std::string DeviceValue(SimUser& user, const std::string& value)
    {
        // Tested before adding, so the twentieth device is accepted and the twenty-first refused.
        if (user.devices.size() >= 20)
            return "at most 20 devices per user";
        // The id ends at the first space and everything after it is information, inner spaces
        // included. With no space, substr(0, npos) takes the whole value as the id.
        const size_t space = value.find(' ');
        SimDevice device;
        device.id = value.substr(0, space);
        device.info = space == std::string::npos ? std::string() : Trim(value.substr(space + 1));
        if (device.id.empty() || device.id.size() > 200 || device.info.size() > 1000)
            return "a device needs an id of at most 200 characters and at most 1000 of information";
        // Joining the two texts lets one search cover both.
        if ((device.id + device.info).find(';') != std::string::npos)
            return "a device may not hold ';'";
        user.devices.push_back(device);
        return {};
    }

    // "id, user, English[, Traditional[, Simplified]]"; the list travels as
    // ";"-separated texts, so no item may hold a ";" or a double quote.
    static std::string SystemValue(SimUser& user, const std::string& value)
    {
        if (user.systems.size() >= 20)
            return "at most 20 systems per user";
        const std::vector<std::string> items = SplitList(value);
        if (items.size() < 3 || items.size() > 5)
            return "system needs an id, a user id and one to three names";
        for (const std::string& item : items) {
            if (item.find_first_of(";\"") != std::string::npos)
                return "a system item may not hold ';' or '\"'";
        }
        SimSystem system;
        system.systemId = items[0];
        system.userId = Upper(items[1]);
        if (system.systemId.size() > 16 || system.userId.size() > 16)
            return "a system id and its user id have at most 16 characters";
        // Names start at items[2], and a missing one falls back to that first name. With "SYS1,
        // DEMO1, Main, X" there are four items: names[0] is Main, names[1] is X, and names[2] is
        // Main again because index 4 is past the end.
        for (size_t n = 0; n < 3; ++n) {
            system.names[n] = n + 2 < items.size() ? items[n + 2] : items[2];
            // size() counts bytes: in UTF-8 thirteen Chinese characters of three bytes each fit
            // with 39, and fourteen need 42 and do not.
            if (system.names[n].size() > 40)
                return "a system name has at most 40 bytes";
        }
        user.systems.push_back(system);
        return {};
    }

    static std::string AccountValue(SimAccount& account, const std::string& key, const std::string& value)
    {
        if (key == "name") {
            account.name = value;
            return {};
        }
        if (key == "currency") {
            if (value.empty() || value.size() > 4)
                return "a currency has 1-4 characters";
            account.currency = value;
            return {};
        }
        if (key == "balances")
            return ParseNumber(value, 1, 65535, account.balanceCapacity) ? "" : "balances must be 1-65535";
        if (key == "positions")
            return ParseNumber(value, 1, 65535, account.positionCapacity) ? "" : "positions must be 1-65535";
        if (key == "orders")
            return ParseNumber(value, 1, 65535, account.orderCapacity) ? "" : "orders must be 1-65535";
        if (key == "cash")
            return ParseDouble(value, account.cash) ? "" : "cash must be a number";
        // Both keys share the first four words, and a trade adds its time. "HSIF6 S 1 20100 10:05"
        // is stored as side S, quantity 1, price 20100 and doneAt 36300.
        if (key == "order" || key == "trade") {
            const bool done = key == "trade";
            std::istringstream words(value);
            std::string product, side, time;
            // Read as 64-bit so that values beyond INT32_MAX can be seen and refused before they
            // are narrowed below. The stream reads them as decimal, without the 0x prefix that
            // ParseNumber accepts.
            int64_t qty = 0, price = 0;
            if (!(words >> product >> side >> qty >> price) || product.size() > 16 ||
                (side != "B" && side != "S") || qty <= 0 || qty > INT32_MAX || price <= 0 ||
                price > INT32_MAX)
                return done ? "a trade is PRODUCT B|S QTY PRICE HH:MM[:SS]"
                            : "an order is PRODUCT B|S QTY PRICE";
            // doneAt is left at its default of -1, which marks a working order; only the trade
            // branch below overwrites it.
            SimSeedOrder order{product, side[0], static_cast<int32_t>(qty), static_cast<int32_t>(price)};
            if (done && (!(words >> time) || !ParseTimeOfDay(time, order.doneAt)))
                return "a trade is PRODUCT B|S QTY PRICE HH:MM[:SS]";
            // Appending keeps the order of the lines, which is the numbering order the account's
            // orders rely on.
            account.orders.push_back(std::move(order));
            return {};
        }
        if (key == "ae") {
            if (value.size() > 16)
                return "an AE code has at most 16 characters";
            account.ae = value;
            return {};
        }
        return "unknown account value '" + key + "'";
    }

    static std::string ProductValue(SimProduct& product, const std::string& key, const std::string& value)
    {
        if (key == "name") {
            product.name = value;
            return {};
        }
        if (key == "instrument") {
            product.instrument = value;
            return {};
        }
        if (key == "market") {
            product.market = value;
            return {};
        }
        if (key == "decimals")
            return ParseNumber(value, 0, 9, product.decimals) ? "" : "decimals must be 0-9";
        // 0 stands for "no price" in SimProduct and cannot be written here; leaving the key out is
        // the way to get it.
        if (key == "last_price")
            return ParseNumber(value, 1, INT32_MAX - 1, product.lastPrice)
                       ? ""
                       : "last_price must be a positive price";
        if (key == "manual") {
            if (value != "0" && value != "1")
                return "manual must be 0 or 1";
            product.manual = value == "1";
            return {};
        }
        // Keys not matched above go on to PriceValue, which also produces the message for an
        // unknown one. A new product key must be handled before that function's last return.
        return PriceValue(product, key, value);
    }

    // The values only the price servers read.
    static std::string PriceValue(SimProduct& product, const std::string& key, const std::string& value)
    {
        if (key == "type")
            return ParseNumber(value, 0, 255, product.type) ? "" : "type must be 0-255";
        if (key == "lot")
            return ParseNumber(value, 1, INT32_MAX, product.lot) ? "" : "lot must be positive";
        if (key == "tick")
            return ParseNumber(value, 0, INT32_MAX, product.tick) ? "" : "tick must not be negative";
        if (key == "contract_size")
            return ParseNumber(value, 1, INT32_MAX, product.contractSize) ? ""
                                                                          : "contract_size must be positive";
        if (key == "currency") {
            if (value.empty() || value.size() > 4)
                return "a currency has 1-4 characters";
            product.currency = value;
            return {};
        }
        if (key == "expiry")
            return ParseNumber(value, 0, INT32_MAX, product.expiry) ? "" : "expiry must be a time";
        if (key == "strike")
            return ParseNumber(value, 0, INT32_MAX, product.strike) ? "" : "strike must not be negative";
        if (key == "call_put") {
            if (value != "C" && value != "P")
                return "call_put must be C or P";
            product.callPut = value[0];
            return {};
        }
        // For this key and the text keys below, the length is part of the match, so a value of the
        // wrong length falls through to the final message about an unknown value.
        if (key == "underlying" && value.size() <= 16) {
            product.underlying = value;
            return {};
        }
        if (key == "tick_table" && value.size() == 2) {
            product.tickTable = value;
            return {};
        }
        // The conditional yields a reference to one of the two members, so the assignment goes to
        // the one the key names.
        if ((key == "notice" || key == "note") && value.size() <= 100) {
            (key == "notice" ? product.notice : product.note) = value;
            return {};
        }
        // The default of -1, meaning not sent, lies outside the accepted range, so only leaving
        // the key out gives it.
        if (key == "price_mode")
            return ParseNumber(value, 0, 254, product.priceMode) ? "" : "price_mode must be 0-254";
        if (key == "quote_count")
            return ParseNumber(value, 0, INT32_MAX, product.quoteCount) ? ""
                                                                        : "quote_count must not be negative";
        return "unknown product value '" + key + "'";
    }

    // The caller's object, filled in place; it must outlive the parser.
    SimData& data_;
    SimCtpParser ctp_;
    // None until the first header, which makes a key line ahead of any section an error.
    Kind kind_ = Kind::None;
    // Map key of the current user, account or product. The other kinds leave an older value here
    // and do not read it.
    std::string key_;
};

// Every account a user names must exist, and a login that opens an account
// must name one of the user's own.
std::string CheckReferences(const SimData& data)
{
    // Runs over the finished maps, so sections may come in any order in the text. The messages
    // carry no line number, and the first fault is the first in order of user id.
    for (const auto& [id, user] : data.users) {
        for (const std::string& account : user.accounts) {
            if (!data.accounts.count(account))
                return "user " + id + " names unknown account " + account;
        }
        if (!user.openAccount.empty() &&
            std::find(user.accounts.begin(), user.accounts.end(), user.openAccount) == user.accounts.end())
            return "user " + id + " opens account " + user.openAccount + " that is not one of its own";
    }
    return {};
}

} // namespace

// Null when the id is unknown. Otherwise the pointer leads into the map, where it stays valid
// while other users are added and until this entry or the SimData goes away.
const SimUser* SimData::FindUser(const std::string& id) const
{
    auto found = users.find(Upper(id));
    return found == users.end() ? nullptr : &found->second;
}

// Same lookup and pointer lifetime as FindUser, on the accounts map.
const SimAccount* SimData::FindAccount(const std::string& id) const
{
    auto found = accounts.find(Upper(id));
    return found == accounts.end() ? nullptr : &found->second;
}

bool ParseSimHost(const std::string& text, SimHost& out)
{
    // Searching from the end keeps colons inside the host: "::1:8080" gives host "::1" and port
    // 8080. A colon in first place means there is no host, so ":80" is refused.
    size_t colon = text.rfind(':');
    if (colon == std::string::npos || colon == 0)
        return false;
    uint16_t port = 0;
    if (!ParseNumber(Trim(text.substr(colon + 1)), 1, 65535, port))
        return false;
    out.host = Trim(text.substr(0, colon));
    out.port = port;
    // out is already written at this point, so a false result can leave it changed. The empty test
    // catches a host that was only blanks.
    return !out.host.empty() && out.host.size() <= 255;
}

std::string ParseSimData(const std::string& text, SimData& out)
{
    // out is added to, not reset. Parsing into an object that already holds user DEMO1 makes a
    // [user DEMO1] section fail as given twice, so callers should start from a fresh SimData.
    Parser parser(out);
    std::istringstream stream(text);
    std::string line;
    // Numbers start at 1 and blank and comment lines count too, so the number in a message matches
    // what an editor shows.
    for (int number = 1; std::getline(stream, line); ++number) {
        std::string error = parser.Line(number, line);
        if (!error.empty())
            return error;
    }
    return CheckReferences(out);
}

std::string LoadSimData(const std::string& path, SimData& out)
{
    std::ifstream file(path);
    if (!file)
        return path + ": cannot be read";
    std::stringstream text;
    // An empty file yields empty text, which parses without error and leaves the defaults of out
    // in place.
    text << file.rdbuf();
    std::string error = ParseSimData(text.str(), out);
    // The path is put in front only of a real error, giving "path: line N: ..."; success must stay
    // an empty string.
    return error.empty() ? error : path + ": " + error;
}

} // namespace qm::sim
