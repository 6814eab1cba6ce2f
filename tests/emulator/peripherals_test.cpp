// The peripheral stubs and the host file system.
#include "hal/peripherals.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "core/records.h"
#include "emulator/common/spi_bus.h"
#include "hal/filesystem.h"
#include "hal/power.h"
#include "hal/serial_bus.h"

namespace fs = std::filesystem;

namespace {
struct TempDir {
    fs::path path;
    TempDir() {
        // mkdtemp writes the finished name into this array, so it cannot be a string literal.
        char tmpl[] = "/tmp/txemu-XXXXXX";
        path = mkdtemp(tmpl);
    }
    ~TempDir() { fs::remove_all(path); }
};

TEST(SerialNumber, FixedBytesWithoutTxid) {
    Transmitter.txid = 0;
    // Starts as zeros, so that a byte written past the six asked for would show.
    uint8_t buf[12] = {};
    EXPECT_EQ(MCU_SerialNumber(buf, 6), 6);
    const uint8_t expect[6] = {0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF};
    EXPECT_EQ(memcmp(buf, expect, 6), 0);
    EXPECT_EQ(buf[6], 0);
}

TEST(SerialNumber, DerivedFromTxid) {
    Transmitter.txid = 0x12345678;
    uint8_t buf[16] = {};
    // At most 12 bytes, taken from the second value drawn on.
    EXPECT_EQ(MCU_SerialNumber(buf, 16), 12);
    const uint8_t expect[12] = {0x1C, 0x83, 0xB8, 0xB7, 0x80, 0x38, 0x95, 0x20, 0x38, 0x15, 0x23, 0xA4};
    EXPECT_EQ(memcmp(buf, expect, 12), 0);
    EXPECT_EQ(buf[12], 0);
    // The transmitter record is global, so the number is put back for the tests that follow.
    Transmitter.txid = 0;
}

TEST(Radio, ReadsEchoAndResetsSucceed) {
    SPIBUS_Reset();
    PROTOSPI_Select(0, 1);
    EXPECT_EQ(PROTOSPI_xfer(0x05), 0x05);
    EXPECT_EQ(PROTOSPI_xfer(0x00), 0x00);  // a register read of a CYRF6936 gives 0
    PROTOSPI_Select(0, 0);
    EXPECT_EQ(PROTOSPI_read3wire(), 0);
    EXPECT_EQ(CYRF_Reset(), 1);
    EXPECT_EQ(A7105_Reset(), 1);
    EXPECT_EQ(CC2500_Reset(), 1);
}

TEST(Peripherals, FixedAnswers) {
    EXPECT_EQ(PWR_ReadVoltage(), 10600u);
    EXPECT_EQ(VIDEO_GetStandard(), 254);
    EXPECT_EQ(SPI_ProtoGetPinConfig(1, 0), 0);
    EXPECT_EQ(SPI_ConfigSwitch(0x0F, 0x0E), 1);
}

// FS_Mount and the tests change the working directory of the whole process. TearDown restores it
// before the member dir is destroyed, so the directory is no longer the current one when it is
// removed.
class FileSystem : public ::testing::Test {
protected:
    TempDir dir;
    fs::path old;
    void SetUp() override { old = fs::current_path(); }
    void TearDown() override {
        FS_CloseDir();
        fs::current_path(old);
    }
};

TEST_F(FileSystem, MountEntersTheDirectoryOrFails) {
    fs::current_path(dir.path);
    EXPECT_EQ(FS_Mount(), 0);
    fs::create_directories(dir.path / "filesystem/vevid12a-DOR");
    EXPECT_EQ(FS_Mount(), 1);
    // The current path comes back with symbolic links resolved, and the temporary directory may
    // lie behind one, so the expected path is resolved too.
    EXPECT_EQ(fs::current_path(), fs::canonical(dir.path / "filesystem/vevid12a-DOR"));
}

TEST_F(FileSystem, ListingCutsNamesToTwelveAndKeepsDotEntries) {
    fs::create_directories(dir.path / "language");
    std::ofstream(dir.path / "language/lang.de") << "x";
    std::ofstream(dir.path / "language/averyverylongname.txt") << "x";
    fs::current_path(dir.path);
    ASSERT_EQ(FS_OpenDir("language"), 1);
    // A set, because the order in which a directory lists its entries is not fixed.
    std::set<std::string> names;
    // Twelve characters and the closing zero.
    char name[13];
    while (FS_ReadDir(name)) {
        EXPECT_LE(strlen(name), 12u);
        names.insert(name);
    }
    EXPECT_EQ(names, (std::set<std::string>{".", "..", "lang.de", "averyverylon"}));
    EXPECT_EQ(FS_OpenDir("missing"), 0);
    // After a failed open there is nothing to read, and the earlier listing must not continue.
    EXPECT_EQ(FS_ReadDir(name), 0);
}

TEST_F(FileSystem, FemptyKeepsTheLengthWithZeroBytes) {
    const auto file = dir.path / "datalog.bin";
    std::ofstream(file) << std::string(100, 'x');
    FILE* fh = fopen(file.c_str(), "r+b");
    ASSERT_TRUE(fh);
    // Starting in the middle shows that fempty clears the bytes before the position too, and that
    // it goes back to the start.
    fseek(fh, 40, SEEK_SET);
    fempty(fh);
    EXPECT_EQ(ftell(fh), 0);
    // Closing writes out what is still buffered before the file is read again.
    fclose(fh);
    std::ifstream in(file, std::ios::binary);
    const std::string content((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(content, std::string(100, '\0'));
}
}  // namespace
