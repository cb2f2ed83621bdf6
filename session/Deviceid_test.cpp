/*
 * Checks the device id both from fixed parts and on the real machine, then the address and
 * terminal texts. The fixed cases cover each combination of parts exactly. The machine tests
 * accept whatever hardware is present, so they compare patterns, repeated calls or values read
 * through the same functions. Their settings live in a temporary folder, which keeps the user's
 * own GUID out of play.
 */
#include "session/Deviceid.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <regex>
#include <string>

#include "core/Debuglines.h"
#include "core/Regini.h"
#include "tests/support/Programstate.h"

namespace {

namespace fs = std::filesystem;

// Three different words show a wrong order in the id, and the leading zeros of eax show that each
// group is padded to 8 digits.
const qm::CpuIdWords kCpu{0x000306C3, 0x7FFAFBFF, 0xBFEBFBFF}; // eax, ecx, edx

TEST(FormatDeviceSerial, PartsInOrder)
{
    const uint32_t volume = 0x1B2C3D4E;
    struct Case {
        const uint32_t* volume;
        const char* drive;
        const char* fallback;
        const char* expected;
    } cases[] = {
        {&volume, "WD-WCC4E123456789", "-unused", "BFEBFBFF-7FFAFBFF-000306C3-1B2C3D4E-WD-WCC4E123456789"},
        {nullptr, "S4EWNX0R123456", "-unused", "BFEBFBFF-7FFAFBFF-000306C3-S4EWNX0R123456"},
        // No disk serial: the GUID follows the processor groups, never the volume.
        {&volume, "", "-6F9619FF-8B86-d011-B42D-00C04FC964FF",
         "BFEBFBFF-7FFAFBFF-000306C3-6F9619FF-8B86-d011-B42D-00C04FC964FF"},
        {nullptr, "", "-host-user", "BFEBFBFF-7FFAFBFF-000306C3-host-user"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(qm::FormatDeviceSerial(kCpu, c.volume, c.drive, c.fallback), c.expected);
}

TEST(MaskIdentifier, ShowsOnlyTheStart)
{
    // The second case is shorter than the visible start and must be hidden whole.
    EXPECT_EQ(qm::MaskIdentifier("BFEBFBFF-7FFAFBFF"), "BFEB****");
    EXPECT_EQ(qm::MaskIdentifier("abc"), "***");
}

// Gives each test its own empty settings folder and an open debug window state, and undoes both
// afterwards.
class DeviceIdTest : public qm::testsupport::ProgramStateTest {
  protected:
    void SetUp() override
    {
        // mkdtemp writes the final name over the X characters, so this must be a writable array.
        char pattern[] = "/tmp/qm_deviceid_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder_ = pattern;
        // Must be set before the first device id is asked for, since that may already read or
        // store the GUID.
        setenv("XDG_CONFIG_HOME", folder_.c_str(), 1);
        SetRegRoot("quelmont");
        DebugLines().ShowDebug();
    }
    void TearDown() override
    {
        DebugLines().HideDebug();
        SetRegRoot("");
        unsetenv("XDG_CONFIG_HOME");
        fs::remove_all(folder_);
    }
    static std::string DeviceSerial()
    {
        char id[200];
        GetDeviceSerial(id, sizeof id);
        return id;
    }

    std::string folder_;
};

TEST_F(DeviceIdTest, StableAndStoredGuidIsUsed)
{
    std::string first = DeviceSerial();
    EXPECT_TRUE(std::regex_match(first, std::regex("[0-9A-F]{8}-[0-9A-F]{8}-[0-9A-F]{8}-.+"))) << first;
    // A later run reads the same settings and gets the same id.
    EXPECT_EQ(DeviceSerial(), first);

    TRegIniPtr ini = OpenRootIni();
    ASSERT_TRUE(ini);
    std::string guid = ini->ReadString("General", "GUID", "");
    EXPECT_TRUE(CloseIni(std::move(ini)));
    qm::DriveIdentity drive;
    // With a disk serial no GUID goes into the id, so there is nothing to compare.
    if (!qm::ReadFirstDriveSerial("/", &drive)) {
        ASSERT_EQ(guid.size(), 36u);
        // The GUID starts at 27: three groups of 8 digits, each followed by a dash.
        EXPECT_EQ(first.substr(27), guid);
    }
}

TEST_F(DeviceIdTest, ShortBufferCutsAndDebugLinesAreMasked)
{
    std::string id = DeviceSerial();
    char small[9];
    GetDeviceSerial(small, sizeof small);
    // Nine bytes hold 8 characters and the NUL, which is just the first processor group.
    EXPECT_EQ(std::string(small), id.substr(0, 8));
    // From position 9 on the id is everything after the first group; the mask shows only 4
    // characters, so no line may contain that rest.
    for (const std::string& line : DebugLines().Lines())
        EXPECT_EQ(line.find(id.substr(9)), std::string::npos) << line;
}

TEST(TerminalTexts, Formats)
{
    char info[kDeviceTextSize];
    GetTerminalInfo(info);
    // Built from the same system readers, so the test holds on any computer.
    std::string expected = "VER:8.80.6,MODEL:" + qm::ReadOsProductName("/") + ",NAME:" + qm::ComputerName() +
                           "(" + qm::UserName() + ")";
    EXPECT_EQ(info, expected);

    char macs[kDeviceTextSize];
    GetMacAddress(macs);
    std::string list = macs;
    EXPECT_TRUE(std::regex_match(list, std::regex("(([0-9A-F]{2}-)*[0-9A-F]{2}(,|$))*"))) << list;
    EXPECT_NE(list.back(), ',');

    char ip[kDeviceTextSize];
    GetLocalIp(ip);
    std::string address = ip;
    // Only the dotted shape is checked, not the range of the numbers.
    EXPECT_TRUE(address == "errorip" ||
                std::regex_match(address, std::regex("[0-9]+\\.[0-9]+\\.[0-9]+\\.[0-9]+")))
        << address;
}

} // namespace
