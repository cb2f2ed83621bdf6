/*
 * Reads the futures sections of the data file into SimCtpData and converts UTF-8 text to GB2312.
 * Section is called for a header and Value for each line below it; part_ and name_ carry the
 * current section from one call to the next, so a value always lands in the section opened last.
 * Small helpers check numbers, dates and codes, and faults travel back as sentences, with an empty
 * string for success. Users and instruments live in maps keyed by id, which is how duplicates are
 * noticed.
 */
#include "sim/Simctpdata.h"

#include <iconv.h>

#include <cerrno>
#include <cstdlib>
#include <sstream>

namespace qm::sim {

namespace {

std::vector<std::string> CtpSplit(const std::string& text, char separator)
{
    std::vector<std::string> items;
    std::istringstream stream(text);
    for (std::string item; std::getline(stream, item, separator);) {
        const size_t begin = item.find_first_not_of(" \t");
        const size_t end = item.find_last_not_of(" \t");
        // Blank items are dropped and the others trimmed, so "0.1, 0.2" gives "0.1" and "0.2". The
        // trimming matters because CtpNumber accepts leading blanks but no trailing ones.
        if (begin != std::string::npos)
            items.push_back(item.substr(begin, end - begin + 1));
    }
    return items;
}

bool CtpNumber(const std::string& text, double& out)
{
    char* end = nullptr;
    // Cleared because strtod reports overflow through errno and leaves an older error standing.
    errno = 0;
    // Written even when the text is then refused, unlike in CtpInteger, which changes its result
    // only on success.
    out = std::strtod(text.c_str(), &end);
    return !text.empty() && *end == '\0' && errno == 0;
}

bool CtpInteger(const std::string& text, int min, int max, int& out)
{
    double value = 0;
    // Comparing with the truncated value refuses fractions: 3.5 becomes 3 and differs, while 3.0
    // passes as 3. Both bounds are allowed.
    if (!CtpNumber(text, value) || value != static_cast<int>(value) || value < min || value > max)
        return false;
    out = static_cast<int>(value);
    return true;
}

bool CtpDate(const std::string& text)
{
    int date = 0;
    // The length test refuses 2026-01-06, which has ten characters, before it is read as a number.
    return text.size() == 8 && CtpInteger(text, 19000101, 99991231, date);
}

bool CtpCode(const std::string& text, const char* allowed, char& out)
{
    // Exactly one character is wanted, so "12" is refused even where 1 and 2 are both allowed. On
    // failure the field keeps its default.
    if (text.size() != 1 || std::string(allowed).find(text[0]) == std::string::npos)
        return false;
    out = text[0];
    return true;
}

std::string CtpPosition(const std::string& value, SimCtpPosition& position)
{
    std::istringstream stream(value);
    std::string side;
    std::string volume;
    std::string open;
    std::string settlement;
    // The numbers are read as text first so that the strict converters see them whole; reading
    // straight into an int would take the 3 of "3x" and stop there.
    if (!(stream >> position.instrument >> side >> position.openDate >> volume >> open >> settlement))
        return "position takes instrument, buy|sell, open date, volume, open price, last settlement";
    if (side != "buy" && side != "sell")
        return "position side is buy or sell";
    // "IF2601 sell 20260105 3 3500.4 3502" gives direction '1', volume 3, open price 3500.4 and
    // last settlement 3502.
    position.direction = side == "buy" ? '0' : '1';
    if (!CtpDate(position.openDate) || !CtpInteger(volume, 1, 1000000, position.volume) ||
        !CtpNumber(open, position.openPrice) || !CtpNumber(settlement, position.lastSettlement))
        return "position needs a yyyymmdd date, a volume of at least 1 and numeric prices";
    return "";
}

} // namespace

bool SimCtpParser::Section(const std::string& kind, const std::string& name, std::string& error)
{
    if (kind == "ctp") {
        part_ = Part::Broker;
        error = name.empty() ? "" : "section [ctp] takes no name";
        return true;
    }
    // False tells the caller that the section is not a futures one; a futures header with a fault
    // still returns true and sets error.
    if (kind != "ctp_user" && kind != "ctp_instrument")
        return false;
    if (name.empty() || name.size() > 15) {
        error = "a name of 1-15 characters is required";
        return true;
    }
    name_ = name;
    // In both branches below a good header leaves error untouched, so the caller has to pass it in
    // empty.
    if (kind == "ctp_user") {
        part_ = Part::User;
        // try_emplace keeps an existing entry and returns false, which reveals the duplicate. A
        // new entry starts with the defaults, so a section without any lines still yields a user.
        if (!data_.users.try_emplace(name).second)
            error = "futures user " + name + " given twice";
        data_.users[name].id = name;
    } else {
        part_ = Part::Instrument;
        // The map is keyed by id, so a header also clashes with an id that an earlier section took
        // through its id line.
        if (!data_.instruments.try_emplace(name).second)
            error = "instrument " + name + " given twice";
        data_.instruments[name].id = name;
    }
    return true;
}

std::string SimCtpParser::Value(const std::string& key, const std::string& value)
{
    if (part_ == Part::Broker) {
        // The comma expression stores the value and yields the empty string, so one conditional
        // either stores or returns the fault. The same form is used for other keys below.
        if (key == "broker_id")
            return value.empty() || value.size() > 10 ? "broker_id needs 1-10 characters"
                                                      : (data_.brokerId = value, "");
        if (key == "trading_day")
            return CtpDate(value) ? (data_.tradingDay = value, "") : "trading_day must be yyyymmdd";
        if (key == "confirmed")
            return value == "yes" || value == "no" ? (data_.confirmed = value == "yes", "")
                                                   : "confirmed is yes or no";
        // Appended, so repeated lines build the statement in file order, whereas a repeated
        // broker_id replaces the earlier one.
        if (key == "statement")
            return data_.statement.push_back(value), "";
        if (key == "price_rate")
            return CtpInteger(value, 0, 1000, data_.priceRate) ? "" : "price_rate must be 0-1000";
        return "unknown [ctp] value '" + key + "'";
    }
    if (part_ == Part::User) {
        // Section has already created this entry, so the lookup finds it.
        SimCtpUser& user = data_.users[name_];
        if (key == "password")
            return value.size() > 40 ? "password has at most 40 characters" : (user.password = value, "");
        if (key == "investor_name")
            return user.investorName = value, "";
        if (key == "cash")
            return CtpNumber(value, user.cash) ? "" : "cash must be a number";
        if (key == "refuse")
            return CtpInteger(value, 1, 64, user.refuseErrorId) ? "" : "refuse takes an error id of 1-64";
        if (key == "position") {
            // Filled as a local copy first, so a faulty line adds no half-read position to the
            // user.
            SimCtpPosition position;
            const std::string error = CtpPosition(value, position);
            if (error.empty())
                user.positions.push_back(position);
            return error;
        }
        return "unknown [ctp_user] value '" + key + "'";
    }
    // The broker and user parts have returned by now, so the rest concerns an instrument.
    if (key == "id") {
        // An id a section header cannot hold (a combination's has a blank).
        if (value.empty() || value.size() > 30 || data_.instruments.count(value))
            return "id needs 1-30 characters and must be new";
        // A map key cannot be changed in place, so the node is taken out, given the new key and
        // put back. Values set by earlier lines of the section move with it. The insertion cannot
        // collide, because the id was just found to be new.
        auto entry = data_.instruments.extract(name_);
        entry.key() = value;
        entry.mapped().id = value;
        data_.instruments.insert(std::move(entry));
        // Must follow the renaming: with the old name, the next line would create a second,
        // default instrument through operator[].
        name_ = value;
        return "";
    }
    SimCtpInstrument& instrument = data_.instruments[name_];
    if (key == "exchange")
        return value.empty() || value.size() > 8 ? "exchange needs 1-8 characters"
                                                 : (instrument.exchange = value, "");
    if (key == "product")
        return value.empty() || value.size() > 30 ? "product needs 1-30 characters"
                                                  : (instrument.product = value, "");
    if (key == "name")
        return instrument.name = value, "";
    if (key == "class")
        return CtpCode(value, "12345", instrument.productClass) ? "" : "class is 1-5";
    // The sign is tested only after the conversion has succeeded.
    if (key == "tick")
        return CtpNumber(value, instrument.tick) && instrument.tick > 0 ? "" : "tick must be above 0";
    if (key == "multiplier")
        return CtpInteger(value, 1, 1000000, instrument.multiplier) ? "" : "multiplier must be at least 1";
    if (key == "position_date")
        return CtpCode(value, "12", instrument.positionDateType) ? "" : "position_date is 1 or 2";
    if (key == "status")
        return CtpCode(value, "0123456", instrument.status) ? "" : "status is 0-6";
    if (key == "expire")
        return CtpDate(value) ? (instrument.expireDate = value, "") : "expire must be yyyymmdd";
    // The keys left take lists of numbers, so the value is converted before the key is looked at.
    std::vector<double> numbers;
    for (const std::string& item : CtpSplit(value, ',')) {
        double number = 0;
        if (!CtpNumber(item, number))
            return key + " takes numbers separated by commas";
        numbers.push_back(number);
    }
    // Key and count are tested together here and below, so a margin with one number matches
    // nothing and ends at the last return, hence "malformed" in its text.
    if (key == "margin" && numbers.size() == 2) {
        instrument.longMargin = numbers[0];
        instrument.shortMargin = numbers[1];
        return "";
    }
    if (key == "commission" && numbers.size() == 3) {
        instrument.openCommission = numbers[0];
        instrument.closeCommission = numbers[1];
        instrument.closeTodayCommission = numbers[2];
        return "";
    }
    if (key == "prices" && !numbers.empty())
        return instrument.prices = numbers, "";
    if (key == "delivery" && numbers.size() == 2) {
        instrument.deliveryYear = static_cast<int>(numbers[0]);
        instrument.deliveryMonth = static_cast<int>(numbers[1]);
        return "";
    }
    return "unknown or malformed [ctp_instrument] value '" + key + "'";
}

std::string SimGbText(const std::string& utf8)
{
    iconv_t convert = iconv_open("GB2312//TRANSLIT", "UTF-8");
    // Without a converter for this pair the text is returned unchanged, still in UTF-8.
    if (convert == reinterpret_cast<iconv_t>(-1))
        return utf8;
    std::string out;
    // iconv wants a non-const pointer although it only reads the input.
    char* in = const_cast<char*>(utf8.data());
    size_t inLeft = utf8.size();
    char buffer[256];
    // Longer text is converted in rounds: when the buffer is full, iconv fails with E2BIG after
    // moving in and inLeft forward, and the next round goes on from there with an empty buffer.
    while (inLeft > 0) {
        char* outPtr = buffer;
        size_t outLeft = sizeof buffer;
        const size_t result = iconv(convert, &in, &inLeft, &outPtr, &outLeft);
        // Done before the result is examined, because characters ahead of a bad byte are already
        // in the buffer. Seven bytes written leave outLeft at 249, and 256 - 249 gives the 7 to
        // append.
        out.append(buffer, sizeof buffer - outLeft);
        if (result == static_cast<size_t>(-1) && errno != E2BIG) {
            // A byte that is no UTF-8 or a character GB2312 lacks.
            out += '?';
            // iconv leaves the pointer at the input it could not convert; without this step the
            // loop would meet the same byte forever.
            ++in;
            --inLeft;
        }
    }
    iconv_close(convert);
    return out;
}

} // namespace qm::sim
