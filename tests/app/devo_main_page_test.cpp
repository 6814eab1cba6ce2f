// Telemetry end to end: the whole firmware flies a DEVO model, the chip hands
// it scripted received packets in a receive window, and what they carry shows
// on the main page (or, for packets the decoder must drop, does not).
#include <gtest/gtest.h>

#include "emulator/common/spi_bus.h"
#include "protocol/cyrf6936.h"
#include "protocol/devo_cyrf6936.h"
#include "tests/app/firmware_run.h"

namespace {
using pagetest::ScreenLine;
using pagetest::Spaced;

constexpr uint32_t FIXED_ID = 0x123456;
constexpr int BOX_LINE = 8;

// A telemetry packet as the chip receives it. The emulated chip's identifier
// is zero, so whitening leaves it as it is.
std::vector<uint8_t> received(uint8_t type, std::initializer_list<uint8_t> payload, uint32_t id = FIXED_ID) {
    std::vector<uint8_t> p(16);
    p[0] = type;
    size_t i = 1;
    for (uint8_t b : payload) p[i++] = b;
    p[13] = id & 0xFF;
    p[14] = (id >> 8) & 0xFF;
    p[15] = (id >> 16) & 0xFF;
    return p;
}

class DevoMainPage : public pagetest::FirmwareTest {
protected:
    void SetUp() override {
        FirmwareTest::SetUp();
        files.Write(
            "models/model1.ini",
            "name=Telem\n[radio]\nprotocol=DEVO\nnum_channels=8\nfixed_id=" + std::to_string(FIXED_ID) +
                "\n[gui-66x26]\nSmall-box=5,8,TelemV1\nSmall-box=40,8,TelemRPM1\n");
        DEVO_SetTelemetrySimulation(false);
        SPIBUS_Reset();
    }
    void TearDown() override {
        DEVO_SetTelemetrySimulation(true);
        SPIBUS_Reset();
        FirmwareTest::TearDown();
    }
    // Boots, hands the next receive window `packet` with RX_COUNT `count`,
    // flies on and answers the line of the telemetry boxes.
    std::string Fly(const std::vector<uint8_t>& packet, uint8_t count) {
        Boot();
        Do([&packet, count] {
            const uint8_t irq[2] = {0x02, 0x02};  // complete, no error
            SPIBUS_QueueRead(SPICHIP_CYRF6936, CYRF_RX_IRQ_STATUS, irq, 2);
            SPIBUS_QueueRead(SPICHIP_CYRF6936, CYRF_RX_COUNT, &count, 1);
            SPIBUS_QueueRead(SPICHIP_CYRF6936, CYRF_RX_BUFFER, packet.data(), packet.size());
        });
        Wait(6000);
        Shot();
        EXPECT_FALSE(Run());
        EXPECT_EQ(SPIBUS_Pending(SPICHIP_CYRF6936, CYRF_RX_IRQ_STATUS), 0u) << "no receive window";
        return ScreenLine(LastScreen(), BOX_LINE);
    }
};

struct Case {
    const char* what;
    std::vector<uint8_t> packet;
    uint8_t count;
    bool shown;  // 12.3 V in the Volt1 box and 1200 in the RPM1 box
};

class DevoMainPageCases : public DevoMainPage, public ::testing::WithParamInterface<Case> {};

// Volt1 12.3 V in byte 1, RPM1 10 x 120 in byte 7.
TEST_P(DevoMainPageCases, BoxesShowWhatTheDecoderKeeps) {
    const Case& c = GetParam();
    const std::string line = Fly(c.packet, c.count);
    EXPECT_EQ(line.find(Spaced("12.3V")) != std::string::npos, c.shown) << LastScreen();
    EXPECT_EQ(line.find(Spaced("1200")) != std::string::npos, c.shown) << LastScreen();
    if (!c.shown) {
        EXPECT_NE(line.find(Spaced("0V")), std::string::npos) << LastScreen();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Packets, DevoMainPageCases,
    ::testing::Values(Case{"valid", received('0', {123, 0, 0, 0, 0, 0, 10}), 16, true},
                      Case{"oversized_count", received('0', {123, 0, 0, 0, 0, 0, 10}), 200, true},
                      Case{"another_transmitter", received('0', {123, 0, 0, 0, 0, 0, 10}, FIXED_ID + 1), 16,
                           false},
                      Case{"not_telemetry", received('A', {123, 0, 0, 0, 0, 0, 10}), 16, false},
                      Case{"truncated", received('0', {123, 0, 0, 0, 0, 0, 10}), 9, false}),
    [](const auto& info) { return std::string(info.param.what); });

}  // namespace
