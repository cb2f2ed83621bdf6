// The account status report of the Account Info window: an HTML page of the
// current account's summary, orders, trades, positions and cash, written to
// a file of the user's data folder named after the account.
#pragma once

#include <string>
#include <vector>

// "<folder>/<account>_acc_report.html", the account kept to letters,
// digits, ".", "_" and "-" so that it names a file of that folder only;
// empty for an account with none of them.
std::string AccountReportPath(const std::string& folder, const std::string& account);

struct TAccReportParts {
    int32_t language = 0;            // 1 Traditional, 2 Simplified Chinese
    std::string title;               // "Account Status Report"
    std::string date;                // today, as the system writes it
    std::string time;                // now
    std::string heading;             // "Account Info - ACC1(Name)"
    std::string printText;           // "Print"
    std::string saveText;            // "Save"
    std::vector<std::string> tables; // the grids' own HTML lines, in order
};
// "Account Info - ACC1(Name)", or "Account Info - ACC1(AE) warning" for an
// AE view.
std::string AccountReportHeading(const std::string& title, const std::string& account,
                                 const std::string& name, bool aeView, const std::string& netWarning);
// The page's lines: head with the character-set tag and the save script,
// the heading (escaped), the tables, the print and save links; in Big5 for
// Traditional and GB for Simplified Chinese, as the tag says.
std::vector<std::string> AccountReportLines(const TAccReportParts& parts);
// Replaces the file with the lines (CR LF between them) through a private
// temporary file; never follows a link at the name. False on failure.
bool WriteAccountReport(const std::string& path, const std::vector<std::string>& lines);
