/*
 * Builds the signed requests for the two navigation pages, runs them and turns their answers into
 * host lists or server groups. A request goes out through StartNavRequest as a form post; its
 * answer comes back when Poll delivers it, and a callback parses it and then tells server
 * navigation how it ended. Both parsers first check the length line, and touch the old data only
 * once that check has passed. The one loader lives behind TheLoader, and the installed request
 * object looks it up at each call, so requests after FreeNavPageLoader are simply not made.
 */
#include "session/Navpage.h"

#include <charconv>
#include <cstdio>
#include <cstring>
#include <utility>

#include "core/Clock.h"
#include "core/Commonio.h"
#include "core/Getdigest.h"
#include "core/Langtext.h"
#include "core/Regini.h"
#include "core/Textfield.h"
#include "links/Loginstate.h"
#include "session/Curlrequest.h"
#include "session/Loginreq.h"
#include "session/Loginsettings.h"
#include "session/Webquery.h"

TNavPageSource NavPageSource;

namespace {

constexpr int32_t kNavPageTimeout = 3; // seconds
constexpr size_t kNavPageMaxBody = 64 * 1024;

// Accepts the text only if the number uses all of it, so "12x", " 12" and an empty text fail. A
// number too large for 32 bits fails as well.
bool ParseInt(std::string_view text, int32_t& value)
{
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() && !text.empty();
}

// "host:port" with a port in 1-65535.
bool ParseHostPort(std::string_view text, std::string& host, uint16_t& port, bool port80)
{
    // Splits at the last colon, so "a.test:9000" gives the host "a.test" and port 9000. An empty
    // host is refused.
    const size_t colon = text.rfind(':');
    int32_t value = 0;
    if (colon == std::string_view::npos || colon == 0 || !ParseInt(text.substr(colon + 1), value) ||
        value < 1 || value > 65535)
        return false;
    host.assign(text.substr(0, std::min<size_t>(colon, 255)));
    // With port80 set the port in the text is replaced by 80, but it must still be valid:
    // "a.test:0" fails either way.
    port = port80 ? 80 : static_cast<uint16_t>(value);
    return true;
}

// The next line without its CR; false at the end.
bool NextLine(std::string_view& text, std::string_view& line)
{
    if (text.empty())
        return false;
    const size_t end = text.find('\n');
    // Without a line feed, end is npos and the line is the whole rest, so a last line needs no
    // terminator.
    line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    return true;
}

void AppendHosts(std::string& form, const char* name, const TServerHostList& list)
{
    for (const TServerHost& host : list) {
        char port[8];
        std::snprintf(port, sizeof(port), "%u", host.port);
        form += name;
        form += '=';
        // The host is cut to 100 characters before it is encoded, so the cut cannot split an
        // escape. The colon is added already encoded: host "a" with port 9000 under "prclink[]"
        // gives "prclink[]=a%3A9000&".
        form += UrlEncode(std::string(host.host).substr(0, 100));
        form += "%3A";
        form += port;
        form += '&';
    }
}

} // namespace

std::string ReadNavigationWord()
{
    constexpr const char* kDefaultWord = "QMNAV";
    TRegIniPtr root = OpenRootIni();
    return root ? root->ReadString("VQManualServer", "NavigationWord", kDefaultWord) : kDefaultWord;
}

std::string BuildNavigationQuery(int32_t language, const char* systemId, const char* userId, int64_t time,
                                 const std::string& word, bool manual)
{
    char system[51];
    char user[17];
    // Both ids are cut before hashing, and the same cut values go into the query, so the server
    // can compute the hash from what it receives.
    std::snprintf(system, sizeof(system), "%.50s", systemId ? systemId : "");
    std::snprintf(user, sizeof(user), "%.16s", userId ? userId : "");
    // The hash covers the raw ids, while the query carries them URL-encoded; the server has to
    // decode them before it checks the hash.
    const std::string signed_ = word + std::to_string(time) + system + user;
    char hash[33] = {};
    if (Md5Hex(signed_.data(), signed_.size(), hash, sizeof(hash)) != 0)
        hash[0] = '\0';
    // The digest's letters are raised to upper case, the form in which the hash is sent.
    for (char& c : hash)
        if (c >= 'a' && c <= 'f')
            c = static_cast<char>(c - 'a' + 'A');
    char query[512];
    std::snprintf(query, sizeof(query),
                  "&action=vqnavigation&lang=%d&ver=%g&rel=%g&system_id=%s&user_id=%s&time=%lld&hash=%.100s",
                  language, kTerminalVersion, kTerminalRelease, UrlEncode(system).c_str(),
                  UrlEncode(user).c_str(), static_cast<long long>(time), hash);
    std::string result = query;
    if (manual)
        result += "&manualnav=1";
    return result;
}

std::string BuildNavigationForm(const TLoginHostLists& lists)
{
    std::string form;
    AppendHosts(form, "prclink[]", lists.price);
    AppendHosts(form, "longprc[]", lists.longPrice);
    AppendHosts(form, "infolink[]", lists.information);
    return form;
}

bool NavigationAnswerLines(std::string_view body, std::string_view& rest)
{
    // A refusal comes as bare text without a length line, so it is tested before anything is
    // parsed.
    if (body == "Access Denied")
        return false;
    std::string_view text = body;
    std::string_view first;
    if (!NextLine(text, first))
        return false;
    int32_t length = 0;
    // The length counts the bytes after the first line feed, with any CRs among them. For "13"
    // followed by the line "1#a.test:9000" the rest is 13 bytes and the answer is taken; a cut-off
    // answer fails here.
    if (!ParseInt(first, length) || length < 0 || static_cast<size_t>(length) != text.size())
        return false;
    rest = text;
    return true;
}

bool ApplyPriceNavigationAnswer(std::string_view body, TLoginHostLists& lists, bool port80)
{
    std::string_view text;
    if (!NavigationAnswerLines(body, text))
        return false;
    // Cleared only after the length check, so an ignored answer leaves the old hosts in place. A
    // valid answer of length 0 empties all three lists.
    lists.price.clear();
    lists.longPrice.clear();
    lists.information.clear();
    std::string_view line;
    while (NextLine(text, line)) {
        std::string_view code;
        int32_t value = 0;
        std::string host;
        uint16_t port = 0;
        // The text before '#' is the link code and what remains in the line is the host and port.
        if (!qm::TakeField(line, '#', code) || !ParseInt(code, value) ||
            !ParseHostPort(line, host, port, port80))
            break;
        TServerHostList* list = value == kLinkCodePrice         ? &lists.price
                                : value == kLinkCodeLongPrice   ? &lists.longPrice
                                : value == kLinkCodeInformation ? &lists.information
                                                                : nullptr;
        if (!list)
            break;
        list->push_back(MakeServerHost(host.c_str(), port));
    }
    return true;
}

bool ParseManualNavList(std::string_view body, TServerHostGroupList& groups, bool port80)
{
    std::string_view text;
    if (!NavigationAnswerLines(body, text))
        return false;
    // As with the automatic answer, the old groups go only once the length line has matched.
    groups.Clear();
    std::string_view line;
    while (NextLine(text, line)) {
        std::string_view numberText;
        std::string_view kindText;
        int32_t number = 0;
        int32_t kindCode = 0;
        if (!qm::TakeField(line, '#', numberText) || !qm::TakeField(line, '#', kindText) ||
            !ParseInt(numberText, number) || !ParseInt(kindText, kindCode))
            break;
        // Code 0 marks a line with the group's names and not a host, so it is let through although
        // it need not be a known kind.
        const int kind = NavKindOfCode(kindCode);
        if (kindCode != 0 && kind < 0)
            break;
        // Lines of a group need not be adjacent, and its names may come after its hosts: whichever
        // line brings a new number first creates the group.
        TServerHostGroup* group = groups.Find(number);
        if (!group) {
            TServerHostGroup fresh;
            // Zeroed so that a group without a names line has empty names and no hosts.
            std::memset(&fresh, 0, sizeof(fresh));
            fresh.groupNo = number;
            if (!groups.Add(fresh))
                break; // more than 10 groups
            // Looked up again so that the writes below go to the group in the list and not to the
            // local one, which ends with this block.
            group = groups.Find(number);
        }
        if (kindCode == 0) {
            std::string_view names[3];
            if (!qm::TakeField(line, '#', names[0]) || !qm::TakeField(line, '#', names[1]))
                break;
            // The third name is the rest of the line, so it may itself contain '#'.
            names[2] = line;
            for (int n = 0; n < 3; ++n)
                std::snprintf(group->name[n], sizeof(group->name[n]), "%.*s",
                              static_cast<int>(std::min<size_t>(names[n].size(), 99)), names[n].data());
            continue;
        }
        std::string host;
        uint16_t port = 0;
        if (!ParseHostPort(line, host, port, port80) || !AddGroupHost(*group, kind, host.c_str(), port))
            break;
    }
    return true;
}

// Defined here so that the header needs no knowledge of the HTTP client. Each page has its own
// request, so one can run while the other is busy.
struct TNavPageLoader::Requests {
    qm::CurlRequest price;
    qm::CurlRequest list;
};

TNavPageLoader::TNavPageLoader() : requests_(std::make_unique<Requests>()) {}

// Defaulted here, where Requests is complete; the unique_ptr could not delete it from the header.
TNavPageLoader::~TNavPageLoader() = default;

namespace {

void PriceNavigationAnswered(const char* body, size_t length)
{
    if (LoginHostLists &&
        ApplyPriceNavigationAnswer(std::string_view(body, length), *LoginHostLists, LoginSettings.defPort80))
        DebugPrint("Price Navigation: hosts applied");
    // Called for an ignored answer too, so that the navigation does not wait on; the lists then
    // still hold the earlier hosts.
    OnPriceNavigationAnswer();
}

void PriceNavigationFailed(int code, long status)
{
    WriteLog("Price Navigation Error: %d (HTTP %ld)", code, status);
    OnPriceNavigationFailed();
}

void ManualNavListAnswered(const char* body, size_t length)
{
    // The navigation is told before the parse and again after it, whether or not the answer was
    // accepted.
    OnManualNavListParsing();
    if (!ParseManualNavList(std::string_view(body, length), ServerNav.groups, LoginSettings.defPort80))
        WriteLog("Manual Navigation: answer ignored");
    OnManualNavListDone();
}

void ManualNavListFailed(int code, long status)
{
    WriteLog("Manual Navigation Error: %d (HTTP %ld)", code, status);
    OnManualNavListFailed();
}

bool StartNavRequest(qm::CurlRequest& request, int page, bool manual, qm::CurlAnswers answers)
{
    const std::string link = NavPageSource.pageLink ? NavPageSource.pageLink(page) : std::string();
    // The busy test comes before the fields are set, so a running request is not changed under
    // way.
    if (link.empty() || request.Busy())
        return false;
    request.url = link + BuildNavigationQuery(CurrentLanguage(), LoginSystemId, LoginSession.userId,
                                              qm::NowSeconds(), NavPageSource.word, manual);
    request.timeout = kNavPageTimeout;
    request.maxBody = kNavPageMaxBody;
    request.postBody = LoginHostLists ? BuildNavigationForm(*LoginHostLists) : std::string();
    // Set even when there are no hosts, so the page is still asked with a post and an empty body.
    request.hasPostBody = true;
    request.postForm = true;
    return request.Start(std::move(answers)) == 0;
}

} // namespace

bool TNavPageLoader::RequestPriceNavigation(bool second)
{
    return StartNavRequest(requests_->price, second ? 1 : 0, false,
                           {.done = PriceNavigationAnswered, .error = PriceNavigationFailed});
}

bool TNavPageLoader::RequestManualNavList()
{
    // Prefers page 0 and takes page 1 only when the link of the first is not known.
    const bool first = NavPageSource.pageLink && !NavPageSource.pageLink(0).empty();
    return StartNavRequest(requests_->list, first ? 0 : 1, true,
                           {.done = ManualNavListAnswered, .error = ManualNavListFailed});
}

void TNavPageLoader::Poll()
{
    // The callbacks above run inside these calls, on the thread that polls.
    requests_->price.Deliver();
    requests_->list.Deliver();
}

namespace {

std::unique_ptr<TNavPageLoader>& TheLoader()
{
    static std::unique_ptr<TNavPageLoader> loader;
    return loader;
}

// The navigation's requests: the pages through the loader while it stands,
// the link addresses through the trade link.
class TNavPageRequests final : public TServerNavRequests {
  public:
    bool RequestPriceNavigation(bool second) override
    {
        return TheLoader() && TheLoader()->RequestPriceNavigation(second);
    }
    void RequestManualNavList() override
    {
        if (TheLoader())
            (void)TheLoader()->RequestManualNavList();
    }
    // The leading :: is needed: without it the name would find this method itself and recurse
    // without end.
    void RequestLinkAddress(int16_t code) override { ::RequestLinkAddress(code); }
};

} // namespace

void InstallNavPageLoader(qm::Installation& program)
{
    // The loader stands before the requests are installed, so the first request through them finds
    // it.
    TheLoader() = std::make_unique<TNavPageLoader>();
    program.Install<TNavPageRequests>(ServerNavRequests);
}

void FreeNavPageLoader()
{
    // Poll and the installed requests test for the empty pointer, so they may still be called
    // after this.
    TheLoader().reset();
}

void PollNavPageLoader()
{
    if (TheLoader())
        TheLoader()->Poll();
}
