/*
 * Checks the device readers against a small file tree that is laid out afresh for each fixture
 * test, and the readers that take no root folder against the machine running the tests. A test
 * writes the files it needs with Write, hands root_ to the reader and compares the exact text that
 * comes back. A folder that does not exist under root_ stands for a machine without the source.
 */
#include "base/os/Deviceinfo.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

namespace {

namespace fs = std::filesystem;

// A fake root tree with the files the readers look at.
class FakeRoot : public ::testing::Test {
  protected:
    void SetUp() override
    {
        // mkdtemp puts the unique name over the six X characters in place, so this has to be a
        // writable array and not a pointer to a literal.
        char pattern[] = "/tmp/qm_devroot_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root_ = pattern;
    }
    void TearDown() override { fs::remove_all(root_); }

    void Write(const std::string& relative, const std::string& text)
    {
        // The relative path must not begin with a slash: joining an absolute path drops root_, and
        // the write would go to the machine's real tree.
        fs::path path = fs::path(root_) / relative;
        fs::create_directories(path.parent_path());
        // The temporary stream closes at the end of the statement, so a reader called next sees
        // the whole text. Writing the same path again replaces the content.
        std::ofstream(path, std::ios::binary) << text;
    }

    std::string root_;
};

TEST_F(FakeRoot, FirstQualifyingDriveInNameOrder)
{
    // Sorts before sda and has a good serial, so it would win if loop devices were not skipped.
    Write("sys/block/loop0/device/serial", "LOOPSERIAL\n");
    Write("sys/block/sda/device/serial", "   \n"); // blank: does not qualify
    // ATA serials are right-aligned in their 20 characters.
    Write("sys/block/sdb/device/serial", "   WD-WCC4E123456789\n");
    Write("sys/block/sdb/device/model", "WDC WD10EZEX \n");
    Write("sys/block/sdc/device/serial", "LATER\n");
    qm::DriveIdentity drive;
    ASSERT_TRUE(qm::ReadFirstDriveSerial(root_, &drive));
    // Leading blanks stay (the 20th character qualifies it).
    EXPECT_EQ(drive.serial, "   WD-WCC4E123456789");
    EXPECT_EQ(drive.model, "WDC WD10EZEX");
}

TEST_F(FakeRoot, DriveSerialFromBlockFolderOrUdev)
{
    Write("sys/block/nvme0n1/dev", "259:0\n");
    // The udev file is named after the numbers in the disk's dev file: 259:0 leads to b259:0.
    Write("run/udev/data/b259:0", "S:disk/by-id/x\nE:ID_SERIAL_SHORT=S4EWNX0R123456\nE:ID_X=1\n");
    Write("sys/block/vda/serial", "VIRTIO-1\n");
    qm::DriveIdentity drive;
    ASSERT_TRUE(qm::ReadFirstDriveSerial(root_, &drive));
    EXPECT_EQ(drive.serial, "S4EWNX0R123456");
    // Without the udev data nvme0n1 has no serial left, so the search goes on to vda.
    fs::remove_all(fs::path(root_) / "run");
    ASSERT_TRUE(qm::ReadFirstDriveSerial(root_, &drive));
    EXPECT_EQ(drive.serial, "VIRTIO-1");
}

TEST_F(FakeRoot, NoDriveSerial)
{
    Write("sys/block/zram0/device/serial", "ZRAM\n");
    // The first character is a blank and the text is too short to have a twentieth, so neither
    // position qualifies it.
    Write("sys/block/sda/device/serial", " -short\n");
    qm::DriveIdentity drive;
    EXPECT_FALSE(qm::ReadFirstDriveSerial(root_, &drive));
    EXPECT_FALSE(qm::ReadFirstDriveSerial(root_ + "/missing", &drive));
}

TEST_F(FakeRoot, MacAddressesSkipLoopbackInNameOrder)
{
    Write("sys/class/net/lo/address", "00:00:00:00:00:00\n");
    Write("sys/class/net/wlan0/address", "11:22:33:aa:bb:cc\n");
    // Written after wlan0 but expected first, which shows that the order comes from the names.
    Write("sys/class/net/eth0/address", "02:fc:00:00:00:01\n");
    EXPECT_EQ(qm::ReadMacAddresses(root_),
              (std::vector<std::string>{"02-FC-00-00-00-01", "11-22-33-AA-BB-CC"}));
    EXPECT_TRUE(qm::ReadMacAddresses(root_ + "/missing").empty());
}

TEST_F(FakeRoot, SystemNameAndMachineId)
{
    Write("etc/os-release", "NAME=\"Debian GNU/Linux\"\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n");
    Write("etc/machine-id", "3d1219c7c4c5404aaa1f6d2a48adfda4\n");
    EXPECT_EQ(qm::ReadOsProductName(root_), "Debian GNU/Linux 12 (bookworm)");
    EXPECT_EQ(qm::ReadMachineId(root_), "3d1219c7c4c5404aaa1f6d2a48adfda4");
    Write("etc/os-release", "PRETTY_NAME=Plain\n");
    EXPECT_EQ(qm::ReadOsProductName(root_), "Plain");
    EXPECT_EQ(qm::ReadOsProductName(root_ + "/missing"), "");
}

TEST_F(FakeRoot, VolumeSerialWithoutUuidLinks)
{
    uint32_t serial = 0;
    EXPECT_FALSE(qm::ReadRootVolumeSerial(root_, &serial));
}

TEST(VolumeSerialFromUuid, FirstEightHexDigits)
{
    uint32_t serial = 0;
    ASSERT_TRUE(qm::VolumeSerialFromUuid("1b2c3d4e-5f60-4a7b-8c9d-0e1f2a3b4c5d", &serial));
    EXPECT_EQ(serial, 0x1B2C3D4Eu);
    ASSERT_TRUE(qm::VolumeSerialFromUuid("A1B2-C3D4", &serial)); // FAT volume id
    EXPECT_EQ(serial, 0xA1B2C3D4u);
    EXPECT_FALSE(qm::VolumeSerialFromUuid("1234", &serial));
    // Eight good digits do follow, but the text has to start with them.
    EXPECT_FALSE(qm::VolumeSerialFromUuid("xyz12345678", &serial));
}

TEST(NewGuidText, FormatWithLowerCaseThirdGroup)
{
    // A random GUID has version digit 4 at the head of its third group and 8, 9, A or B at the
    // head of the fourth.
    const std::regex format("[0-9A-F]{8}-[0-9A-F]{4}-4[0-9a-f]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}");
    std::string first = qm::NewGuidText();
    EXPECT_TRUE(std::regex_match(first, format)) << first;
    EXPECT_EQ(first.size(), 36u);
    EXPECT_NE(qm::NewGuidText(), first);
}

TEST(MachineReaders, StableAcrossCalls)
{
    qm::CpuIdWords a = qm::ReadCpuId();
    qm::CpuIdWords b = qm::ReadCpuId();
    EXPECT_EQ(a.eax, b.eax);
    EXPECT_EQ(a.ecx, b.ecx);
    EXPECT_EQ(a.edx, b.edx);
    EXPECT_EQ(qm::ComputerName(), qm::ComputerName());
    EXPECT_FALSE(qm::UserName().empty());
    std::string ip = qm::FirstLocalIpv4();
    // A machine without a network gives an empty text, which is a valid answer.
    if (!ip.empty()) {
        in_addr parsed{};
        EXPECT_EQ(inet_pton(AF_INET, ip.c_str(), &parsed), 1) << ip;
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test.
        EXPECT_NE(ip.rfind("127.", 0), 0u) << ip;
    }
}

} // namespace
