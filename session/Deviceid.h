// What every user login tells the trade server about the machine: a device id
// that stays the same on one computer (also the password of the device
// cipher), the adapter addresses, the local address and the terminal text.
#pragma once

#include <cstdint>
#include <string>

#include "base/os/Deviceinfo.h"

// Size of the callers' text buffers.
constexpr int kDeviceTextSize = 1000;

// The device id, cut to `size` - 1 characters: "%08X-%08X-%08X" of the
// processor words EDX, ECX, EAX, then "-%08X" of the root volume serial and
// "-<disk serial>" when a disk serial is found; otherwise "-<installation
// GUID>" (created and stored in General/GUID when missing).
void GetDeviceSerial(char* output, int size);

// Dotted address of the first active non-loopback interface, or "errorip".
void GetLocalIp(char output[kDeviceTextSize]);

// "AA-BB-CC-DD-EE-FF,..." of every adapter but the loopback.
void GetMacAddress(char output[kDeviceTextSize]);

// "VER:8.80.6,MODEL:<system name>,NAME:<computer>(<user>)".
void GetTerminalInfo(char output[kDeviceTextSize]);

namespace qm {

// The device id from its parts; pure so that every fallback can be tested.
// `volume_serial` is null when unknown; `drive_serial` is empty when no disk
// serial was found, and `fallback` (GUID, product id or names, each already
// introduced by "-") is used only then.
std::string FormatDeviceSerial(const CpuIdWords& cpu, const uint32_t* volume_serial,
                               const std::string& drive_serial, const std::string& fallback);

// A device identifier as the Debug window may show it: the first four
// characters, the rest hidden.
std::string MaskIdentifier(const std::string& text);

} // namespace qm
