/*
 * Checks the loading of cipher values from settings kept in a temporary folder. Each test stores
 * its values, if any, then loads, then compares the values in force with the stored ones or the
 * defaults.
 */
#include "core/Cipherkeys.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/Regini.h"
#include "tests/support/Programstate.h"

namespace {

class CipherKeysTest : public qm::testsupport::ProgramStateTest {
  protected:
    void SetUp() override
    {
        // A writable array, because mkdtemp replaces the X characters in place.
        char pattern[] = "/tmp/qm_keys_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder_ = pattern;
        setenv("XDG_CONFIG_HOME", folder_.c_str(), 1);
        SetRegRoot("quelmont");
    }
    void TearDown() override
    {
        SetRegRoot("");
        unsetenv("XDG_CONFIG_HOME");
        std::filesystem::remove_all(folder_);
        // The keys are process-wide: without this, values loaded by one test would stay in force
        // for the next.
        qm::SetCipherKeys(qm::DefaultCipherKeys());
    }
    static void Store(const char* name, const char* value)
    {
        TRegIniPtr ini = OpenRootIni();
        ini->WriteString("Crypto", name, value);
        EXPECT_TRUE(CloseIni(std::move(ini)));
    }

    std::string folder_;
};

TEST_F(CipherKeysTest, DefaultsWithoutSettings)
{
    EXPECT_TRUE(qm::LoadCipherKeys());
    const qm::CipherKeys& keys = qm::GetCipherKeys();
    EXPECT_EQ(keys.program_key, "3E07B1C64A9D5F28E6C0A74B19D3F582");
    EXPECT_EQ(keys.program_iv, "D41A9C3E07B5F2A6");
    EXPECT_EQ(keys.device_salt, std::string("\x7b\x21\xe0\xf9\x5a\x3c\x6d\x48", 8));
}

TEST_F(CipherKeysTest, SettingsReplaceTheDefaults)
{
    Store("ProgramKey", "0123456789ABCDEF0123456789ABCDEF");
    Store("DeviceSalt", "0102030405060708");
    Store("ScrambleStart", "17");
    EXPECT_TRUE(qm::LoadCipherKeys());
    const qm::CipherKeys& keys = qm::GetCipherKeys();
    EXPECT_EQ(keys.program_key, "0123456789ABCDEF0123456789ABCDEF");
    // ProgramIv was not stored, which is no failure: it keeps its default and the load still
    // returns true.
    EXPECT_EQ(keys.program_iv, "D41A9C3E07B5F2A6");
    EXPECT_EQ(keys.device_salt, std::string("\x01\x02\x03\x04\x05\x06\x07\x08", 8));
    EXPECT_EQ(keys.scramble_start, 17);
}

TEST_F(CipherKeysTest, WrongSizesKeepTheDefaults)
{
    Store("ProgramKey", "short");
    // 17 characters, one more than is accepted.
    Store("ProgramIv", "0123456789ABCDEF0");
    // The length of 16 is right, but the fifth pair "zz" is not hex, so the four good bytes before
    // it are dropped as well.
    Store("DeviceSalt", "01020304zz060708");
    // Above 255, so it does not fit the start byte.
    Store("ScrambleStart", "300");
    EXPECT_FALSE(qm::LoadCipherKeys());
    const qm::CipherKeys& keys = qm::GetCipherKeys();
    const qm::CipherKeys defaults = qm::DefaultCipherKeys();
    EXPECT_EQ(keys.program_key, defaults.program_key);
    EXPECT_EQ(keys.program_iv, defaults.program_iv);
    EXPECT_EQ(keys.device_salt, defaults.device_salt);
    EXPECT_EQ(keys.scramble_start, defaults.scramble_start);
}

} // namespace
