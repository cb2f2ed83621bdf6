/*
 * Answers desktop saves and loads from one in-memory map, keyed by the decoded account and guarded
 * by a mutex, so desktops last only as long as their object.
 */
#include "sim/Simwebdesktop.h"

#include <algorithm>
#include <cstdlib>

#include "sim/Simzip.h"

namespace qm::sim {

namespace {

std::string Decoded(const std::string& text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '+') {
            out += ' ';
        } else if (text[i] == '%' && i + 2 < text.size()) {
            // "%41" becomes 'A'; a percent sign with fewer than two characters after it is copied
            // unchanged.
            out += static_cast<char>(std::strtol(text.substr(i + 1, 2).c_str(), nullptr, 16));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

std::string Value(const std::string& items, const std::string& name)
{
    size_t at = 0;
    while (at <= items.size()) {
        const size_t end = std::min(items.find('&', at), items.size());
        // Matching starts only where an item starts, so "xacc_no=1" does not answer for "acc_no".
        if (items.compare(at, name.size() + 1, name + "=") == 0)
            return Decoded(items.substr(at + name.size() + 1, end - at - name.size() - 1));
        at = end + 1;
    }
    return "";
}

} // namespace

std::string SimWebDesktops::Answer(const std::string& query, const std::string& form)
{
    const std::string account = Value(query, "acc_no");
    const std::lock_guard<std::mutex> lock(mutex_);
    if (Value(query, "action") == "save") {
        // Replaces an earlier desktop; a form without one stores empty text, which later loads
        // answer with status 0, not 1.
        desktops_[account] = Value(form, "desktop");
        return WithAnnouncedLength(":0:saved:");
    }
    const auto saved = desktops_.find(account);
    if (saved == desktops_.end())
        return WithAnnouncedLength(":1::");
    return WithAnnouncedLength(":0:" + saved->second + ":");
}

} // namespace qm::sim
