// Texts written into XML files and HTML reports, with the characters that
// would end or change the markup replaced by references.
#pragma once

#include <string>
#include <string_view>

namespace qm::os {

// Where the text goes; each place replaces "&", "<" and ">".
enum class MarkupPlace {
    XmlText,      // an element's text: nothing more
    XmlAttribute, // a double-quoted attribute: also '"', and tab, line feed and carriage return
                  // as character references, which a reader would otherwise turn into spaces
    Html,         // HTML text or an attribute in either quotes: also '"' and "'"
};

void AppendEscapedMarkup(std::string& out, std::string_view text, MarkupPlace place);
std::string EscapedMarkup(std::string_view text, MarkupPlace place);

} // namespace qm::os
