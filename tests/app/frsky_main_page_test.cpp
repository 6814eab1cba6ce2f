// FrSky telemetry end to end: the whole firmware flies a D8 or FrSky X model,
// the modules' canned receiver packets arrive on the virtual clock, and the
// values they carry show on the main page.
#include <gtest/gtest.h>

#include "emulator/common/spi_bus.h"
#include "tests/app/firmware_run.h"

namespace {
using pagetest::ScreenLine;
using pagetest::Spaced;

constexpr int BOX_LINE = 8;

class FrskyMainPage : public pagetest::FirmwareTest {
protected:
    void SetUp() override {
        FirmwareTest::SetUp();
        SPIBUS_Reset();
    }
    void TearDown() override {
        SPIBUS_Reset();
        FirmwareTest::TearDown();
    }
    std::string Fly(const std::string& protocol, const std::string& boxes) {
        files.Write("models/model1.ini", "name=Telem\n[radio]\nprotocol=" + protocol +
                                             "\nnum_channels=8\nfixed_id=4660\n[gui-66x26]\n" + boxes);
        Boot();
        Wait(6000);
        Shot();
        EXPECT_FALSE(Run());
        return ScreenLine(LastScreen(), BOX_LINE);
    }
};

// D8's canned packets: Volt1 0x44 or 0x45 x 52 / 10 = 353 or 358, RSSI
// 0x4A to 0x4C.
TEST_F(FrskyMainPage, D8ValuesInTheBoxes) {
    const std::string line = Fly("Frsky", "Small-box=5,8,TelemV1\nSmall-box=40,8,TelemRSSI\n");
    EXPECT_TRUE(line.find(Spaced("3.53V")) != std::string::npos ||
                line.find(Spaced("3.58V")) != std::string::npos)
        << LastScreen();
    EXPECT_TRUE(line.find(Spaced("74d")) != std::string::npos ||
                line.find(Spaced("75d")) != std::string::npos ||
                line.find(Spaced("76d")) != std::string::npos)
        << LastScreen();
}

// FrSky X's canned packets with a matching CRC: RSSI 63, 75, 87, 90 in turn,
// Volt1 0x2D x 10 = 450.
TEST_F(FrskyMainPage, FrskyXValuesInTheBoxes) {
    const std::string line = Fly("FrskyX", "Small-box=5,8,TelemV1\nSmall-box=40,8,TelemRSSI\n");
    EXPECT_NE(line.find(Spaced("4.50V")), std::string::npos) << LastScreen();
    bool rssi = false;
    for (const char* v : {"63d", "75d", "87d", "90d"})
        rssi = rssi || line.find(Spaced(v)) != std::string::npos;
    EXPECT_TRUE(rssi) << LastScreen();
}
}  // namespace
