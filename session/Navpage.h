// The two navigation pages of the price-server navigation: the automatic
// page, which answers the price-side hosts to use, and the manual page,
// which answers the server groups. Both are asked over the verified HTTPS
// client with a query signed by the navigation word, and both answers are a
// length line followed by '#'-separated lines.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "base/seam/Installation.h"
#include "session/Servernav.h"

struct TLoginHostLists;

// The query appended to a navigation page address. The hash is the upper-case
// MD5 of the word, the time, the system id (50 characters) and the user id.
std::string BuildNavigationQuery(int32_t language, const char* systemId, const char* userId, int64_t time,
                                 const std::string& word, bool manual);
// The form the page is posted: every price, long-price and information host.
std::string BuildNavigationForm(const TLoginHostLists& lists);

// The lines after the length line, when the answer is not "Access Denied" and
// its length line matches the rest; false otherwise.
bool NavigationAnswerLines(std::string_view body, std::string_view& rest);
// Applies an automatic answer to the price-side host lists. Lines stop at the
// first that has another code or lacks a field. False when the answer was ignored.
bool ApplyPriceNavigationAnswer(std::string_view body, TLoginHostLists& lists, bool port80);
// Parses a manual answer into the groups (emptied first). A line of another
// kind, a missing field or an eleventh host of a kind ends the parse. False
// when the answer was ignored.
bool ParseManualNavList(std::string_view body, TServerHostGroupList& groups, bool port80);

// Where the pages are and who asks; set by the program.
struct TNavPageSource {
    // Page 20 (index 0) or 21; empty while the trade server has not sent it.
    std::string (*pageLink)(int index) = nullptr;
    // The word the page's hash is keyed with (a setting shared with the server).
    std::string word;
};
extern TNavPageSource NavPageSource;

// The word of the settings ("VQManualServer", "NavigationWord"); the
// navigation server must be given the same one.
std::string ReadNavigationWord();

// Runs the two page requests and hands their answers to server navigation.
// Its poll delivers the answers on the calling thread.
class TNavPageLoader {
  public:
    TNavPageLoader();
    ~TNavPageLoader();
    // False when the page is unknown or the request could not start.
    bool RequestPriceNavigation(bool second);
    bool RequestManualNavList();
    void Poll();

  private:
    struct Requests;
    std::unique_ptr<Requests> requests_;
};

// Makes the program's one loader and installs the navigation's requests
// through it until `program` goes.
void InstallNavPageLoader(qm::Installation& program);
// Delivers the loader's answers; part of the navigation poll.
void PollNavPageLoader();
// Stops the loader's requests (shut-down).
void FreeNavPageLoader();
