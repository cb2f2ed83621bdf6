/*
 * Turns the trade server's device lists into entries for the device window and sends the user's
 * queries and removals the other way. An arriving list passes from the link's callback through
 * ParseDeviceList to DeviceListHost. Ids and information texts come as two parallel lists, matched
 * by position alone.
 */
#include "session/Devicelist.h"

#include <algorithm>

#include "links/Clicall.h"
#include "links/Tcclink.h"

namespace {

// The next ";"-separated item of `list`, cut to 1000 characters.
std::string NextItem(std::string_view& list)
{
    // Without a ";" the whole rest is the item and the list becomes empty; further calls then
    // return "".
    const size_t end = list.find(';');
    const std::string_view item = list.substr(0, end);
    list = end == std::string_view::npos ? std::string_view() : list.substr(end + 1);
    return std::string(item.substr(0, 1000));
}

} // namespace

std::string MaskDeviceId(std::string_view id)
{
    std::string masked(id);
    // Adding 4 to i, rather than subtracting it from the unsigned size, keeps texts shorter than
    // four characters from wrapping around.
    for (size_t i = 0; i + 4 < masked.size(); ++i)
        if (masked[i] != '-')
            masked[i] = 'x';
    return masked;
}

std::string DeviceDisplayText(std::string_view info)
{
    std::string_view model;
    std::string_view name;
    bool hasModel = false;
    bool hasName = false;
    std::string_view rest = info;
    while (!rest.empty()) {
        const size_t end = rest.find(',');
        const std::string_view part = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        const size_t colon = part.find(':');
        const std::string_view key = part.substr(0, colon);
        const std::string_view value =
            colon == std::string_view::npos ? std::string_view() : part.substr(colon + 1);
        // Keys match by containing the word, so "COMPUTERNAME" serves as a name. The first match
        // of each kind wins, and a part without a colon counts as found with an empty value.
        if (!hasModel && key.find("MODEL") != std::string_view::npos) {
            model = value;
            hasModel = true;
        } else if (!hasName && key.find("NAME") != std::string_view::npos) {
            name = value;
            hasName = true;
        }
    }
    if (!hasModel || !hasName)
        return std::string(info);
    return std::string(model.substr(0, 100)) + " (" + std::string(name.substr(0, 1000)) + ")";
}

std::vector<TDeviceEntry> ParseDeviceList(int32_t count, std::string_view ids, std::string_view infos)
{
    std::vector<TDeviceEntry> devices;
    const int32_t listed = std::min(count, kMaxListedDevices);
    // A negative count lists nothing. A count above the items sent still adds entries, with empty
    // texts.
    for (int32_t i = 0; i < listed; ++i) {
        TDeviceEntry entry;
        entry.id = NextItem(ids);
        entry.text = DeviceDisplayText(NextItem(infos));
        devices.push_back(std::move(entry));
    }
    return devices;
}

int32_t RequestDeviceList()
{
    if (!IsCliCallEnabled() || TccLink == nullptr)
        return -1;
    return TccLink->SendDeviceListQuery();
}

int32_t RemoveDeviceRight(int8_t scope, const char* deviceId)
{
    if (!IsCliCallEnabled() || TccLink == nullptr)
        return -1;
    return TccLink->SendRemoveDevice(scope, deviceId);
}

void AttachDeviceList(TTccLink& link)
{
    // The entries are copies, so the link's texts need to last only for this call. The vector is
    // temporary: a host must copy what it keeps.
    link.Data().deviceList = [](int32_t count, const char* ids, const char* infos) {
        DeviceListHost->ShowDevices(ParseDeviceList(count, ids, infos));
    };
}
