/*
 * Produces an account report as an HTML page and saves it. AccountReportPath gives the file name,
 * AccountReportHeading the heading that goes into the parts, AccountReportLines the finished page,
 * and WriteAccountReport joins the lines and replaces the file. An empty path from the first step
 * makes the last one return false.
 */
#include "accounts/Accinforeport.h"

#include "accounts/Tblrows.h"
#include "base/os/Atomicfile.h"
#include "base/os/Markupescape.h"
#include "core/Langconv.h"

#include <cstdio>

namespace {

// Slashes are not in the set, so an account cannot lead into another folder: "a/b" becomes "ab".
bool ReportNameChar(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' ||
           c == '_' || c == '-';
}

std::string ReportFormat(const char* format, const char* a, const char* b)
{
    char buffer[1024];
    std::snprintf(buffer, sizeof buffer, format, a, b);
    return buffer;
}

} // namespace

std::string AccountReportPath(const std::string& folder, const std::string& account)
{
    std::string name;
    for (char c : account.substr(0, 16))
        if (ReportNameChar(c))
            name += c;
    // A name of dots alone, such as "..", is refused like an empty one.
    if (name.empty() || name.find_first_not_of('.') == std::string::npos)
        return "";
    // The slash is added only where the folder lacks it; an empty folder gives a relative name.
    return folder + (folder.empty() || folder.back() == '/' ? "" : "/") + name + "_acc_report.html";
}

std::string AccountReportHeading(const std::string& title, const std::string& account,
                                 const std::string& name, bool aeView, const std::string& netWarning)
{
    const std::string acc = account.substr(0, 16);
    char buffer[512];
    if (aeView)
        std::snprintf(buffer, sizeof buffer, "%.100s - %s(AE) %.100s", title.c_str(), acc.c_str(),
                      netWarning.c_str());
    else
        std::snprintf(buffer, sizeof buffer, "%.100s - %s(%.100s)", title.c_str(), acc.c_str(), name.c_str());
    return buffer;
}

std::vector<std::string> AccountReportLines(const TAccReportParts& parts)
{
    // Any other language gets no tag, and its lines are left unconverted below.
    const std::string charset = parts.language == 1   ? "<meta charset=\"Big5\">"
                                : parts.language == 2 ? "<meta charset=\"GB\">"
                                                      : "";
    const std::string script =
        "<script language=\"JavaScript\">function saveScreen(){if(navigator.userAgent.toLowerCase().indexOf("
        "\"mac\")!=-1){alert(\"To save this screen, please press 'Command-S'\");}else{document.execCommand('"
        "SaveAs', null, ' ');}}</script>";
    const auto html = [](std::string_view text) {
        return qm::os::EscapedMarkup(text, qm::os::MarkupPlace::Html);
    };
    std::vector<std::string> lines;
    lines.push_back("<html><head><title></title>" + charset + script + "</head><body><H1>" +
                    html(parts.title) + "(" + html(parts.date) + "/" + html(parts.time) + ")</H1><br>");
    // The heading is cut before it is escaped, so the cut cannot split an escape sequence.
    lines.push_back("<B>" + html(parts.heading.substr(0, 300)) + "</B><br><br>");
    // The tables are HTML already and go in as they are; escaping them would show their tags as
    // text. Whoever fills them must escape the cell contents.
    lines.insert(lines.end(), parts.tables.begin(), parts.tables.end());
    lines.push_back(
        ReportFormat("<TABLE BORDER=0  ><tr><td VALIGN=TOP ALIGN=left nowap><a href='javascript: "
                     "print()'>[%.100s]</a>  <a href='javascript: saveScreen()'>[%.100s]</a></td></tr>"
                     "</TABLE>",
                     html(parts.printText).c_str(), html(parts.saveText).c_str()));
    lines.push_back("</body></html>");
    // The page is written in the code page its character-set tag names.
    if (parts.language == 1 || parts.language == 2)
        for (std::string& line : lines)
            line = qm::Utf8ToServerText(line, parts.language);
    return lines;
}

bool WriteAccountReport(const std::string& path, const std::vector<std::string>& lines)
{
    if (path.empty())
        return false;
    std::string text;
    // The separator goes between lines only, so the file does not end in a line break; an empty
    // list gives an empty text.
    for (size_t i = 0; i < lines.size(); ++i)
        text += lines[i] + (i + 1 < lines.size() ? "\r\n" : "");
    // The report sits in the shared temporary folder: it is readable by this
    // user alone, and a link at its name is replaced, not written through.
    return qm::os::ReplaceFile(path, text, 0600);
}
