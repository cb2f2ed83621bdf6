/*
 * Collects what identifies this computer and writes it as text into buffers the caller owns. The
 * device id is built from the processor words plus a disk serial, or else from the first fallback
 * that yields something: a stored GUID, a product id, or the computer and user names. The joining
 * of the parts is kept apart from the reading of the machine, and identifiers reach the debug
 * output only in masked form.
 */
#include "session/Deviceid.h"

#include <cstdio>
#include <cstring>

#include "Programversion.h"
#include "core/Commonio.h"
#include "core/Regini.h"

namespace {

// The build suffix of the terminal text the servers expect.
constexpr char kBuildSuffix[] = "";

// 32 hexadecimal digits and 4 dashes. A stored value of another length counts as missing and is
// replaced.
constexpr size_t kGuidLength = 36;

void CopyText(const std::string& text, char* output, int size)
{
    // Without room for even the terminating NUL the output stays untouched; otherwise snprintf
    // cuts and terminates, so a size of 9 keeps 8 characters.
    if (output == nullptr || size <= 0)
        return;
    snprintf(output, static_cast<size_t>(size), "%s", text.c_str());
}

// The installation GUID of General/GUID, created and stored when missing.
std::string InstallationGuid()
{
    TRegIniPtr ini = OpenRootIni();
    if (ini) {
        std::string stored = ini->ReadString("General", "GUID", "");
        if (stored.size() == kGuidLength)
            return stored;
    }
    std::string created = qm::NewGuidText();
    if (created.empty())
        return "";
    // If the settings could not be opened, the new GUID is still returned but not stored, so the
    // next call creates another.
    if (ini)
        ini->WriteString("General", "GUID", created);
    (void)CloseIni(std::move(ini)); // a failed save is in the program log
    DebugPrint("New GUID:%s", qm::MaskIdentifier(created).c_str());
    return created;
}

// What follows the processor groups when no disk serial was found.
std::string FallbackPart()
{
    // The GUID comes first; the later sources are asked only when it is empty.
    std::string guid = InstallationGuid();
    if (!guid.empty())
        return "-" + guid;
    std::string product_id = qm::ReadMachineId("/");
    if (!product_id.empty()) {
        DebugPrint("PCID:%s", qm::MaskIdentifier(product_id).c_str());
        return "-" + product_id;
    }
    std::string names;
    std::string computer = qm::ComputerName();
    std::string user = qm::UserName();
    if (!computer.empty())
        names += "-" + computer;
    if (!user.empty())
        names += "-" + user;
    // Empty when neither name is known; the id then consists of the processor groups alone.
    return names;
}

} // namespace

namespace qm {

std::string FormatDeviceSerial(const CpuIdWords& cpu, const uint32_t* volume_serial,
                               const std::string& drive_serial, const std::string& fallback)
{
    // Three groups of 8 digits and two dashes take 26 characters plus the NUL.
    char text[40];
    snprintf(text, sizeof text, "%08X-%08X-%08X", cpu.edx, cpu.ecx, cpu.eax);
    std::string id = text;
    // The volume serial is left out here even when it is known.
    if (drive_serial.empty())
        return id + fallback;
    if (volume_serial != nullptr) {
        snprintf(text, sizeof text, "-%08X", *volume_serial);
        id += text;
    }
    return id + "-" + drive_serial;
}

std::string MaskIdentifier(const std::string& text)
{
    // Up to four characters are hidden completely; longer texts end in a fixed four stars, which
    // do not reveal the length.
    return text.size() <= 4 ? std::string(text.size(), '*') : text.substr(0, 4) + "****";
}

} // namespace qm

void GetDeviceSerial(char* output, int size)
{
    qm::CpuIdWords cpu = qm::ReadCpuId();
    uint32_t volume = 0;
    bool has_volume = qm::ReadRootVolumeSerial("/", &volume);
    qm::DriveIdentity drive;
    std::string drive_serial;
    if (qm::ReadFirstDriveSerial("/", &drive)) {
        // Leading blanks are dropped, and a serial of nothing but blanks counts as none, which
        // selects the fallback.
        size_t first = drive.serial.find_first_not_of(' ');
        if (first != std::string::npos)
            drive_serial = drive.serial.substr(first);
    }
    // FallbackPart runs only without a disk serial, because it may create and store a GUID.
    std::string id = qm::FormatDeviceSerial(cpu, has_volume ? &volume : nullptr, drive_serial,
                                            drive_serial.empty() ? FallbackPart() : "");
    CopyText(id, output, size);
    DebugPrint("serial_no:%s", qm::MaskIdentifier(id).c_str());
}

void GetLocalIp(char output[kDeviceTextSize])
{
    std::string address = qm::FirstLocalIpv4();
    CopyText(address.empty() ? "errorip" : address, output, kDeviceTextSize);
}

void GetMacAddress(char output[kDeviceTextSize])
{
    std::string list;
    for (const std::string& address : qm::ReadMacAddresses("/")) {
        if (!list.empty())
            list += ",";
        list += address;
    }
    CopyText(list, output, kDeviceTextSize);
}

void GetTerminalInfo(char output[kDeviceTextSize])
{
    // Release and build are numbers: 8.8 prints as "8.80" and 6 as "6", giving "8.80.6".
    snprintf(output, kDeviceTextSize, "VER:%.2f.%g%.20s,MODEL:%s,NAME:%s(%s)", kProgramRelease, kProgramBuild,
             kBuildSuffix, qm::ReadOsProductName("/").c_str(), qm::ComputerName().c_str(),
             qm::UserName().c_str());
}
