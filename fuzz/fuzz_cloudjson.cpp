// Feeds arbitrary texts to the readers of the cloud's JSON answers, as a
// hostile or broken web service could send them: the JSON helpers, the
// profile answers, the catalogue and the done-trade report. Nothing may read
// out of bounds, and a helper's text results stay within what it promised.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "session/Clouddownload.h"
#include "session/Cloudprofile.h"
#include "session/Cloudstate.h"
#include "session/Jsonhelp.h"

namespace {

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // No settings root and a refused profile file: the readers write nowhere.
    static const bool installed = [] {
        CloudHooks.demoLogin = [] { return true; };
        CloudHooks.doneTrades = [](const std::vector<TDoneTradeRecord>&) {};
        return true;
    }();
    (void)installed;
    const std::string text(reinterpret_cast<const char*>(data), size);

    (void)qm::CheckJson(text, "fuzz");
    const int count = qm::GetJsonArraySize(text);
    Check(count >= -1);
    (void)qm::GetJsonText(text, "data");
    (void)qm::GetJsonArrayText(text, count > 0 ? count - 1 : 0);
    char name[8];
    char value[8];
    if (qm::GetJsonArrayNameValue(text, 0, name, sizeof name, value, sizeof value))
        Check(std::strlen(name) < sizeof name && std::strlen(value) < sizeof value);
    (void)qm::GetJsonString(text, "resultMsg");
    (void)qm::GetJsonFirstName(text);

    bool publicDataMissing = false;
    (void)AnalyzeInitProfile(text);
    (void)AnalyzeNewProfile(text, publicDataMissing);
    (void)AnalyzeProfile(text);
    (void)AnalyzeCatalog(text, true);
    AnalyzeDoneTrade(text);
    for (const TProfileHost& host : CloudState.profileHosts)
        Check(std::strlen(host.hosts) < sizeof host.hosts &&
              std::strlen(host.siteGroup) < sizeof host.siteGroup);
    return 0;
}
