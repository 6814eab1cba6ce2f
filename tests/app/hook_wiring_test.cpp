// The firmware's wiring of the hook tables: what the lower floors ask for
// reaches the protocol manager and the pages. The floors' own tests answer
// these hooks themselves; here the answers are the firmware's.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "app/hooks.h"
#include "config/hardware.h"
#include "config/model_layout.h"
#include "core/records.h"
#include "emulator/headless/headless.h"
#include "hal/clock.h"
#include "model/channel_order.h"
#include "model/model_hooks.h"
#include "model/telemetry.h"
#include "pages/pages.h"
#include "protocol/protocol.h"
#include "tests/support/clean_firmware.h"
#include "tests/support/local_layout_pages.h"

namespace {

intptr_t telemetry_state = 1;
std::vector<ProtoCommand> received;

intptr_t fake_cmds(ProtoCommand cmd) {
    received.push_back(cmd);
    switch (cmd) {
        case CMD_TELEMETRY_STATE: return telemetry_state;
        case CMD_TELEMETRY_TYPE: return TELEM_DEVO;
        default: return 0;
    }
}

// The telemetry alarms' fixture, with the firmware's hooks and a DEVO
// protocol of the test's own behind the manager.
class Alarms : public ::testing::Test {
protected:
    void SetUp() override {
        APP_BindHooks();
        HEADLESS_Reset(1000);
        txtest::ResetFirmware();
        CLOCK_Init();
        MCU_InitModules();
        telemetry_state = 1;
        received.clear();
        PROTOCOL_SetHandler(PROTOCOL_DEVO, fake_cmds);
        Model.protocol = PROTOCOL_DEVO;
        PROTOCOL_Load(1);
    }
    void TearDown() override { PROTOCOL_Reset(); }  // the firmware's handlers back
};

TEST_F(Alarms, ResetValuesAsksTheProtocol) {
    received.clear();
    TELEMETRY_ResetValues();
    EXPECT_NE(std::find(received.begin(), received.end(), CMD_RESET_TELEMETRY), received.end());
}

TEST_F(Alarms, TheTelemetryStateIsTheProtocols) {
    EXPECT_EQ(MODEL_Hooks().telemetry_state(), 1);
    telemetry_state = 0;
    EXPECT_EQ(MODEL_Hooks().telemetry_state(), 0);
}

// The model's channel order follows the protocol table; numbers outside it
// have no map. The model's own tests assume these maps for these protocols.
TEST(HookWiring, ChannelMapsAreTheProtocolTables) {
    APP_BindHooks();
    const ModelHooks& hooks = MODEL_Hooks();
    for (int p = 0; p < PROTOCOL_COUNT; p++)
        EXPECT_EQ(hooks.channel_map(p), ProtocolChannelMap[static_cast<size_t>(p)]) << p;
    EXPECT_EQ(hooks.channel_map(-1), nullptr);
    EXPECT_EQ(hooks.channel_map(PROTOCOL_COUNT + 3), nullptr);
    EXPECT_EQ(hooks.channel_map(PROTOCOL_NONE), nullptr);
    EXPECT_EQ(hooks.channel_map(PROTOCOL_DEVO), EATRG);
    EXPECT_EQ(hooks.channel_map(PROTOCOL_DSM2), TAERG);
    EXPECT_EQ(hooks.channel_map(PROTOCOL_PPM), nullptr);
    EXPECT_EQ(hooks.channel_map(PROTOCOL_FRSKYX), AETRG);
}

// The settings-file tests read quick pages by the test's page table: its
// pages are where the firmware's page table has them.
TEST(HookWiring, TheTestsPageNamesAreThePageTables) {
    APP_BindHooks();
    EXPECT_EQ(txtest::kLocalPageCount, PAGE_GetNumPages());
    for (const auto& [id, name] : txtest::kLocalPageNames) EXPECT_STREQ(PAGE_GetName(id), name) << id;
}

}  // namespace
