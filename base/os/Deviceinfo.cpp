/*
 * Gathers what identifies a machine and its user: processor words, volume and drive serials,
 * network addresses, system and user names, and it also makes random GUID texts. Functions taking
 * `root` read the usual /sys, /dev, /run and /etc paths below that prefix, so a folder laid out
 * the same way can stand in for the system; the others ask the running system directly. The file
 * helpers turn a missing file into an empty text, which lets callers fall through to the next
 * source. The functions share no state and need no order of calls.
 */
#include "base/os/Deviceinfo.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

namespace qm {
namespace {

// `relative` must not start with a slash. An empty root and "/" both give "/etc/x" for "etc/x";
// "/tmp/r" and "/tmp/r/" both give "/tmp/r/etc/x".
std::string Path(const std::string& root, const std::string& relative)
{
    if (root.empty() || root == "/")
        return "/" + relative;
    return root.back() == '/' ? root + relative : root + "/" + relative;
}

// Names in a folder, sorted, without "." and "..".
std::vector<std::string> ListFolder(const std::string& folder)
{
    std::vector<std::string> names;
    DIR* dir = opendir(folder.c_str());
    // A folder that cannot be opened reads as empty, so callers simply find nothing.
    if (dir == nullptr)
        return names;
    while (dirent* entry = readdir(dir)) {
        if (strcmp(entry->d_name, ".") != 0 && strcmp(entry->d_name, "..") != 0)
            names.emplace_back(entry->d_name);
    }
    closedir(dir);
    // readdir promises no order. Sorting makes "the first drive" and the order of the network
    // addresses repeatable: "nvme0n1" comes before "sda".
    std::sort(names.begin(), names.end());
    return names;
}

bool ReadFileText(const std::string& path, std::string* text)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return false;
    std::ostringstream content;
    // Copying an empty file sets the string stream's fail flag, but its text is still "", so an
    // empty file counts as read.
    content << file.rdbuf();
    *text = content.str();
    return true;
}

void TrimRightSpace(std::string* text)
{
    // The cast matters: isspace is undefined for negative values, which a plain char above 0x7F
    // can be.
    while (!text->empty() && isspace(static_cast<unsigned char>(text->back())))
        text->pop_back();
}

std::string ReadTrimmed(const std::string& path)
{
    std::string text;
    if (!ReadFileText(path, &text))
        return "";
    TrimRightSpace(&text);
    return text;
}

bool IsAlnum(char c)
{
    return isalnum(static_cast<unsigned char>(c)) != 0;
}

// Accepts a serial whose first or twentieth character is a letter or digit. The length test must
// come first, as it guards index 19. "-A12" fails both ways.
bool QualifiesAsDriveSerial(const std::string& serial)
{
    return (!serial.empty() && IsAlnum(serial[0])) || (serial.size() >= 20 && IsAlnum(serial[19]));
}

bool IsSkippedBlockDevice(const std::string& name)
{
    static const char* const kPrefixes[] = {"loop", "ram", "zram", "sr", "dm-", "md", "nbd"};
    // rfind with position 0 tests for a prefix without searching further: "sr0" is skipped, "sda"
    // is not.
    for (const char* prefix : kPrefixes)
        if (name.rfind(prefix, 0) == 0)
            return true;
    return false;
}

std::string UdevSerial(const std::string& root, const std::string& block)
{
    // The file holds the device number as major:minor, so "8:0" leads to the udev record "b8:0".
    std::string dev = ReadTrimmed(Path(root, "sys/block/" + block + "/dev"));
    if (dev.empty())
        return "";
    std::ifstream file(Path(root, "run/udev/data/b" + dev));
    std::string line;
    const std::string key = "E:ID_SERIAL_SHORT=";
    while (std::getline(file, line)) {
        if (line.rfind(key, 0) == 0) {
            std::string serial = line.substr(key.size());
            TrimRightSpace(&serial);
            return serial;
        }
    }
    return "";
}

} // namespace

CpuIdWords ReadCpuId()
{
    CpuIdWords words;
#if defined(__x86_64__) || defined(__i386__)
    unsigned int eax = 0, ebx = 0, ecx = 0, edx = 0;
    // Fails when the processor does not offer leaf 1; the words then keep their initial values.
    // ebx is not passed on: its top byte depends on the core that runs the instruction.
    if (__get_cpuid(1, &eax, &ebx, &ecx, &edx)) {
        words.eax = eax;
        words.ecx = ecx;
        words.edx = edx;
    }
#endif
    return words;
}

// Takes the first eight hexadecimal digits and skips dashes: "1A2B-3C4D" gives 0x1A2B3C4D. A
// longer UUID gives its first group, and what follows the eighth digit is not checked. On false
// *serial is untouched.
bool VolumeSerialFromUuid(const std::string& uuid, uint32_t* serial)
{
    std::string digits;
    for (char c : uuid) {
        if (digits.size() == 8)
            break;
        if (c == '-')
            continue;
        if (!isxdigit(static_cast<unsigned char>(c)))
            return false;
        digits += c;
    }
    if (digits.size() != 8)
        return false;
    *serial = static_cast<uint32_t>(strtoul(digits.c_str(), nullptr, 16));
    return true;
}

bool ReadRootVolumeSerial(const std::string& root, uint32_t* serial)
{
    struct stat root_info {};
    if (stat(Path(root, "").c_str(), &root_info) != 0)
        return false;
    const std::string folder = Path(root, "dev/disk/by-uuid");
    for (const std::string& uuid : ListFolder(folder)) {
        struct stat device {};
        // The entries are links, which stat follows to the device node. The node's own number
        // (st_rdev) is compared with the number of the device holding the root folder (st_dev).
        // The first match decides, even if its name then yields no serial.
        if (stat((folder + "/" + uuid).c_str(), &device) == 0 && S_ISBLK(device.st_mode) &&
            device.st_rdev == root_info.st_dev)
            return VolumeSerialFromUuid(uuid, serial);
    }
    return false;
}

// Tries three sources per drive, from the device's own serial to the udev record, and moves on to
// the next drive when the text found does not qualify. *drive is written only on success; the
// model may be empty.
bool ReadFirstDriveSerial(const std::string& root, DriveIdentity* drive)
{
    for (const std::string& block : ListFolder(Path(root, "sys/block"))) {
        if (IsSkippedBlockDevice(block))
            continue;
        const std::string base = Path(root, "sys/block/" + block);
        std::string serial = ReadTrimmed(base + "/device/serial");
        if (serial.empty())
            serial = ReadTrimmed(base + "/serial");
        if (serial.empty())
            serial = UdevSerial(root, block);
        if (!QualifiesAsDriveSerial(serial))
            continue;
        drive->serial = serial;
        drive->model = ReadTrimmed(base + "/device/model");
        return true;
    }
    return false;
}

std::vector<std::string> ReadMacAddresses(const std::string& root)
{
    std::vector<std::string> addresses;
    const std::string folder = Path(root, "sys/class/net");
    for (const std::string& name : ListFolder(folder)) {
        if (name == "lo")
            continue;
        std::string address = ReadTrimmed(folder + "/" + name + "/address");
        if (address.empty())
            continue;
        // "00:1a:2b:3c:4d:5e" becomes "00-1A-2B-3C-4D-5E".
        for (char& c : address)
            c = c == ':' ? '-' : static_cast<char>(toupper(c));
        addresses.push_back(address);
    }
    return addresses;
}

std::string ReadOsProductName(const std::string& root)
{
    std::ifstream file(Path(root, "etc/os-release"));
    std::string line;
    const std::string key = "PRETTY_NAME=";
    while (std::getline(file, line)) {
        if (line.rfind(key, 0) != 0)
            continue;
        std::string value = line.substr(key.size());
        TrimRightSpace(&value);
        // At least two characters are needed, or a lone quote would count as both ends of a pair.
        // Escapes inside the quotes stay as written.
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
            value.back() == value.front())
            value = value.substr(1, value.size() - 2);
        return value;
    }
    return "";
}

std::string ReadMachineId(const std::string& root)
{
    return ReadTrimmed(Path(root, "etc/machine-id"));
}

std::string ComputerName()
{
    // Zero-filled and passed one byte short, so the name is terminated even if a long one is cut.
    char name[256] = {};
    if (gethostname(name, sizeof name - 1) != 0)
        return "";
    return name;
}

std::string UserName()
{
    struct passwd entry {};
    struct passwd* found = nullptr;
    char buffer[4096];
    // A user without an entry also returns 0, with `found` null, so both are tested. The name lies
    // in `buffer` and is copied before that goes out of scope.
    if (getpwuid_r(geteuid(), &entry, buffer, sizeof buffer, &found) == 0 && found != nullptr)
        return std::string(found->pw_name).substr(0, 255);
    const char* user = getenv("USER");
    return user ? std::string(user).substr(0, 255) : "";
}

std::string FirstLocalIpv4()
{
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0)
        return "";
    std::string address;
    for (ifaddrs* entry = list; entry != nullptr && address.empty(); entry = entry->ifa_next) {
        // An interface may have no address at all, so the null test must come before the family is
        // read.
        if (entry->ifa_addr == nullptr || entry->ifa_addr->sa_family != AF_INET)
            continue;
        if ((entry->ifa_flags & IFF_UP) == 0 || (entry->ifa_flags & IFF_LOOPBACK) != 0)
            continue;
        char text[INET_ADDRSTRLEN] = {};
        const auto* in = reinterpret_cast<const sockaddr_in*>(entry->ifa_addr);
        if (inet_ntop(AF_INET, &in->sin_addr, text, sizeof text) != nullptr)
            address = text;
    }
    // The list is freed only after the loop; `address` holds its own copy of the text.
    freeifaddrs(list);
    return address;
}

std::string NewGuidText()
{
    unsigned char b[16];
    // Fewer bytes than asked count as failure too, so no GUID is built from unfilled bytes.
    if (getrandom(b, sizeof b, 0) != static_cast<ssize_t>(sizeof b))
        return "";
    b[6] = static_cast<unsigned char>((b[6] & 0x0F) | 0x40); // version 4
    b[8] = static_cast<unsigned char>((b[8] & 0x3F) | 0x80); // RFC 4122 variant
    // Without the casts the bytes would be shifted as int, and a first byte of 0x80 or more would
    // not fit at 24 bits.
    const unsigned data1 = unsigned(b[0]) << 24 | unsigned(b[1]) << 16 | unsigned(b[2]) << 8 | b[3];
    const unsigned data2 = unsigned(b[4]) << 8 | b[5];
    const unsigned data3 = unsigned(b[6]) << 8 | b[7];
    char text[40];
    // 32 digits and 4 dashes make 36 characters, which fit with the NUL. The third group prints in
    // lower case and the others in upper: bytes 0x4B 0xCD there give "4bcd".
    snprintf(text, sizeof text, "%08X-%04X-%04x-%02X%02X-%02X%02X%02X%02X%02X%02X", data1, data2, data3, b[8],
             b[9], b[10], b[11], b[12], b[13], b[14], b[15]);
    return text;
}

} // namespace qm
