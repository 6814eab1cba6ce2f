// Fitted modules, the module check at start-up and the chip-select hooks.
#include "emulator/common/spi_bus.h"
#include "hal/serial_bus.h"
#include "model/telemetry.h"
#include "pages/pages.h"
#include "tests/protocol/manager_fixture.h"

using namespace manager_test;

namespace {

TEST_F(Manager, ModuleQueriesFollowTheHardwareSettings) {
    Transmitter.module_poweramp = 0x05;  // CYRF6936 and CC2500
    FitModule(CC2500);
    const struct {
        int protocol, has, pa;
    } cases[] = {
        {PROTOCOL_NONE, 1, 0},   {PROTOCOL_DEVO, 1, 1}, {PROTOCOL_WFLY, 1, 1}, {PROTOCOL_FLYSKY, 0, 0},
        {PROTOCOL_FRSKYX, 1, 1}, {PROTOCOL_V202, 0, 0}, {PROTOCOL_PPM, 1, 0},  {PROTOCOL_USBHID, 1, 0},
    };
    for (auto c : cases) {
        EXPECT_EQ(PROTOCOL_HasModule(c.protocol), c.has) << ProtocolNames[c.protocol];
        EXPECT_EQ(PROTOCOL_HasPowerAmp(c.protocol), c.pa) << ProtocolNames[c.protocol];
    }
}

TEST_F(Manager, PresentModuleStartsTheProtocol) {
    UseFake(PROTOCOL_DEVO);
    FakeProtocol::check[PROTOCOL_DEVO] = 1;
    PROTOCOL_InitModules();
    EXPECT_EQ(FakeProtocol::Commands(), (std::vector<ProtoCommand>{CMD_CHECK_MODULE, CMD_DEINIT, CMD_INIT}));
    EXPECT_EQ(PROTOCOL_State(), PROTO_STATE_LOADED | PROTO_STATE_STARTED);
    EXPECT_NE(Transmitter.module_enable[CYRF6936].port, PORT_NONE);
}

// A handler answering 0 does not check: the next protocol of the module is
// asked; the walk stops at the first real answer.
TEST_F(Manager, CheckWalksTheModulesProtocolsInOrder) {
    for (int p : {PROTOCOL_DEVO, PROTOCOL_WK2801, PROTOCOL_DSM2, PROTOCOL_DSMX})
        PROTOCOL_SetHandler(p, FakeProtocol::Cmds);
    FakeProtocol::check[PROTOCOL_DSM2] = 1;
    Model.protocol = PROTOCOL_NONE;
    PROTOCOL_InitModules();
    std::vector<int> asked;
    for (auto& [p, cmd] : FakeProtocol::log)
        if (cmd == CMD_CHECK_MODULE) asked.push_back(p);
    EXPECT_EQ(asked, (std::vector<int>{PROTOCOL_DEVO, PROTOCOL_WK2801, PROTOCOL_DSM2}));
    EXPECT_EQ(Model.protocol, PROTOCOL_NONE);
}

// Checking the CC2500 loads the two-way FrSky handler, whose telemetry is of
// the FrSky kind; a model without telemetry keeps the kind it had.
TEST_F(Manager, ModuleCheckLeavesTheTelemetryKindAlone) {
    FitModule(CC2500);
    Model.protocol = PROTOCOL_NONE;
    TELEMETRY_SetType(TELEM_DEVO);
    Telemetry.value[TELEM_DEVO_VOLT1] = 123;
    PROTOCOL_InitModules();
    EXPECT_EQ(TELEMETRY_Type(), TELEM_DEVO);
    EXPECT_EQ(Telemetry.value[TELEM_DEVO_VOLT1], 123);
    EXPECT_EQ(TELEMETRY_GetNumTelemSrc(), 9);
}

TEST_F(Manager, MissingModuleIsDisabledAndHoldsTheStart) {
    UseFake(PROTOCOL_DEVO);
    FitModule(NRF24L01);
    PROTOCOL_SetHandler(PROTOCOL_V202, FakeProtocol::Cmds);
    FakeProtocol::check[PROTOCOL_DEVO] = -1;
    FakeProtocol::check[PROTOCOL_V202] = 1;
    PROTOCOL_InitModules();
    EXPECT_EQ(Transmitter.module_enable[CYRF6936].port, PORT_NONE);
    EXPECT_NE(Transmitter.module_enable[NRF24L01].port, PORT_NONE);
    EXPECT_TRUE(PROTOCOL_State() & PROTO_STATE_MODULE_DIALOG);
    EXPECT_EQ(Model.protocol, PROTOCOL_DEVO);
    // The module is gone: the model's protocol has no handler now.
    EXPECT_EQ(PROTOCOL_Handler(), nullptr);
    EXPECT_EQ(PROTOCOL_HasModule(PROTOCOL_DEVO), 0);
    for (auto& e : FakeProtocol::log) EXPECT_NE(e.second, CMD_INIT);

    // Held while the dialog is up, then started by the dialog pass.
    PROTOCOL_Init(0);
    EXPECT_TRUE(PROTOCOL_State() & PROTO_STATE_MODULE_DIALOG);
    EXPECT_TRUE(dialogs.open);
    PROTOCOL_CheckDialogs();
    EXPECT_TRUE(PROTOCOL_State() & PROTO_STATE_MODULE_DIALOG);
    dialogs.Dismiss();  // the user dismissed it
    EXPECT_FALSE(dialogs.open);
    PROTOCOL_CheckDialogs();
    EXPECT_EQ(PROTOCOL_State(), PROTO_STATE_LOADED | PROTO_STATE_STARTED);
}

TEST_F(Manager, ForceKeepsAFailingModuleEnabled) {
    UseFake(PROTOCOL_DEVO);
    Transmitter.extra_hardware = EXTRA_HW_FORCE_MODULES;
    FakeProtocol::check[PROTOCOL_DEVO] = -1;
    PROTOCOL_InitModules();
    EXPECT_NE(Transmitter.module_enable[CYRF6936].port, PORT_NONE);
    EXPECT_TRUE(PROTOCOL_State() & PROTO_STATE_MODULE_DIALOG);
    // The handler loaded afterwards is the model's own.
    EXPECT_EQ(PROTOCOL_Handler(), &FakeProtocol::Cmds);
}

TEST_F(Manager, UnfittedModulesAreNotAskedAndModulesWithoutHandlersPass) {
    FitModule(A7105);                                        // no A7105 protocol written: nothing to ask
    PROTOCOL_SetHandler(PROTOCOL_V202, FakeProtocol::Cmds);  // NRF24L01 not fitted
    Model.protocol = PROTOCOL_NONE;
    PROTOCOL_InitModules();
    EXPECT_TRUE(FakeProtocol::log.empty());
    EXPECT_EQ(PROTOCOL_State(), PROTO_STATE_LOADED | PROTO_STATE_STARTED);
}

// On the echoing bus the real handlers find their chips and the check ends.
TEST_F(Manager, ModuleCheckFinishesWithTheShippedHandlers) {
    for (int m = CYRF6936; m <= MULTIMOD; m++) FitModule(m);
    Model.protocol = PROTOCOL_DEVO;
    PROTOCOL_InitModules();
    EXPECT_FALSE(PROTOCOL_State() & PROTO_STATE_MODULE_DIALOG);
    for (int m = CYRF6936; m <= NRF24L01; m++) EXPECT_NE(Transmitter.module_enable[m].port, PORT_NONE);
    EXPECT_EQ(Model.protocol, PROTOCOL_DEVO);
}

// Every transfer between LO and HI is one transaction of that chip.
TEST_F(Manager, ChipSelectHooksFrameTransactions) {
    SPIBUS_Reset();
    static std::vector<std::pair<int, std::vector<uint8_t>>> seen;
    seen.clear();
    SPIBUS_SetHook([](const SpiTransaction& t,
                      void*) { seen.emplace_back(t.chip, std::vector<uint8_t>(t.out, t.out + t.len)); },
                   nullptr);
    for (int switched : {0, 1}) {
        if (switched) {
            FitModule(MULTIMOD);
            Transmitter.module_enable[CC2500] = McuPin{PORT_SWITCH, 0x04};
        }
        PROTO_CS_LO(CC2500);
        PROTOSPI_xfer(0x3A);
        PROTOSPI_xfer(0x01);
        PROTO_CS_HI(CC2500);
        PROTO_CS_LO(CYRF6936);
        PROTOSPI_xfer(0x80);
        PROTO_CS_HI(CYRF6936);
    }
    SPIBUS_Reset();
    ASSERT_EQ(seen.size(), 4u);
    for (int i = 0; i < 4; i += 2) {
        EXPECT_EQ(seen[i].first, SPICHIP_CC2500);
        EXPECT_EQ(seen[i].second, (std::vector<uint8_t>{0x3A, 0x01}));
        EXPECT_EQ(seen[i + 1].first, SPICHIP_CYRF6936);
        EXPECT_EQ(seen[i + 1].second, (std::vector<uint8_t>{0x80}));
    }
}

TEST_F(Manager, SwitchIsProgrammedOnlyWhenFitted) {
    EXPECT_EQ(PROTOCOL_SetSwitch(CYRF6936), 0);
    FitModule(MULTIMOD);
    EXPECT_EQ(PROTOCOL_SetSwitch(CYRF6936), 1);  // the platform's switch answers 1
}

}  // namespace
