// The devices holding an access right to the user's account, as the trade
// server lists them (3205 after the query 3204), and the removal of a
// device's right (3203).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/seam/Seam.h"

class TTccLink;

constexpr int kMaxListedDevices = 10;

struct TDeviceEntry {
    std::string id;
    std::string text; // "model (name)", or the information text as it came
};

// Removal scopes of 3203.
enum : int8_t { kRemoveAllDevices = 1, kRemoveOneDevice = 2 };

// Where the list goes: the device window answers; none installed, nowhere.
class TDeviceListHost {
  public:
    virtual ~TDeviceListHost() = default;
    virtual void ShowDevices(const std::vector<TDeviceEntry>& /*devices*/) {}
};
inline qm::Seam<TDeviceListHost> DeviceListHost{"DeviceListHost"};

// Every character but "-" and the last four replaced by "x".
std::string MaskDeviceId(std::string_view id);
// "model (name)" from the "KEY:value" parts separated by "," whose keys hold
// "MODEL" and "NAME"; the text itself when either is missing.
std::string DeviceDisplayText(std::string_view info);
// The first `count` entries (at most 10) of the ";"-separated lists, each
// item cut to 1000 characters.
std::vector<TDeviceEntry> ParseDeviceList(int32_t count, std::string_view ids, std::string_view infos);

// The senders' results; -1 without a usable trade link.
int32_t RequestDeviceList();
int32_t RemoveDeviceRight(int8_t scope, const char* deviceId);
// Routes the trade link's device lists here.
void AttachDeviceList(TTccLink& link);
