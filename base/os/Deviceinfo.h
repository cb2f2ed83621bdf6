// What the machine tells about itself, read from Linux sources in place of
// the Windows calls: processor identification, root volume serial, disk
// serial and model, network adapter addresses, system name, machine id, host
// and user names. The device id is built from these and must stay the same on
// one machine for as long as it is installed, so the sources never change.
//
// File readers take the root folder of the tree they read ("/" in the
// program) so that tests can lay out a fake one.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qm {

// EAX, ECX and EDX of CPUID function 1; zeros on other processors.
struct CpuIdWords {
    uint32_t eax = 0;
    uint32_t ecx = 0;
    uint32_t edx = 0;
};
CpuIdWords ReadCpuId();

// The first 8 hex digits of the root file system's UUID as a number; false
// when the root device has no UUID link under dev/disk/by-uuid.
bool ReadRootVolumeSerial(const std::string& root, uint32_t* serial);
// The same from a UUID text ("1b2c3d4e-..." or "1B2C-3D4E"); false when it
// does not start with 8 hex digits (dashes skipped).
bool VolumeSerialFromUuid(const std::string& uuid, uint32_t* serial);

struct DriveIdentity {
    std::string serial; // trailing white space removed, leading kept
    std::string model;
};
// The first disk (in name order, loop, ram, zram, optical and device-mapper
// devices skipped) whose serial's first or twentieth character is a letter
// or digit. The serial comes from sys/block/<disk>/device/serial, then
// sys/block/<disk>/serial, then the udev database's ID_SERIAL_SHORT.
bool ReadFirstDriveSerial(const std::string& root, DriveIdentity* drive);

// Addresses of all network adapters but the loopback, in name order, as
// upper-case "AA-BB-CC-DD-EE-FF".
std::vector<std::string> ReadMacAddresses(const std::string& root);

// PRETTY_NAME of etc/os-release, without quotes; empty when absent.
std::string ReadOsProductName(const std::string& root);
// etc/machine-id, trimmed; empty when absent.
std::string ReadMachineId(const std::string& root);

std::string ComputerName();
std::string UserName();

// The first IPv4 address of an interface that is up and not the loopback,
// as dotted text; empty when there is none. No name lookup is made.
std::string FirstLocalIpv4();

// A new random GUID as "%08X-%04X-%04x-%02X%02X-%02X%02X%02X%02X%02X%02X"
// (third group in lower case); empty when no random bytes are available.
std::string NewGuidText();

} // namespace qm
