/*
 * Copies text character by character and puts references in place of those the target would
 * misread. Text is taken as plain, so an ampersand that already begins a reference is escaped
 * again: escape once only.
 */
#include "base/os/Markupescape.h"

namespace qm::os {

void AppendEscapedMarkup(std::string& out, std::string_view text, MarkupPlace place)
{
    const bool attribute = place == MarkupPlace::XmlAttribute;
    for (char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += place == MarkupPlace::XmlText ? "\"" : "&quot;";
            break;
        case '\'':
            out += place == MarkupPlace::Html ? "&#39;" : "'";
            break;
        case '\t':
        case '\n':
        case '\r':
            // The number is the character code: 9 for a tab, 10 for a line feed, 13 for a carriage
            // return.
            if (attribute)
                out += "&#" + std::to_string(static_cast<int>(c)) + ";";
            else
                out.push_back(c);
            break;
        default:
            out.push_back(c);
        }
    }
}

std::string EscapedMarkup(std::string_view text, MarkupPlace place)
{
    std::string out;
    // A lower bound only, as references are longer than the characters they replace.
    out.reserve(text.size());
    AppendEscapedMarkup(out, text, place);
    return out;
}

} // namespace qm::os
