// A model whose protocol's chip is not fitted keeps everything the protocol's
// row says about it (options, telemetry alarms, logged and shown telemetry)
// through a save; numeric options from the file stay in their declared range.
#include <cstring>

#include "config/hardware.h"
#include "config/model_config.h"
#include "config_fixture.h"
#include "core/records.h"
#include "model/mixer.h"
#include "model/telemetry.h"
#include "protocol/protocol.h"
#include "tests/support/clean_firmware.h"

namespace {

class UnfittedModel : public ScratchRoot {
protected:
    void SetUp() override {
        ScratchRoot::SetUp();
        fs::create_directories("models");
        txtest::ResetFirmware();
        MCU_InitModules();  // the CYRF6936 only: no A7105
        CONFIG_InitModel();
    }
    void TearDown() override {
        CONFIG_InitModel();
        ScratchRoot::TearDown();
    }
};

// The AFHDS-2A section as a user with the A7105 fitted saved it.
const char kAfhds2a[] =
    "name=Heli\n"
    "mixermode=Advanced\n"
    "[radio]\n"
    "protocol=AFHDS-2A\n"
    "num_channels=8\n"
    "fixed_id=4660\n"
    "tx_power=150mW\n"
    "[protocol_opts]\n"
    "Outputs=PPM/SBUS\n"
    "Servo Hz=55\n"
    "LQI output=Ch9\n"
    "Freq Tune=-12\n"
    "\n"
    "[telemalarm1]\n"
    "source=Volt1\n"
    "value=110\n"
    "[datalog]\n"
    "switch=None\n"
    "rate=1 sec\n"
    "source=TelemV1\n"
    "[safety]\n"
    "[gui-66x26]\n"
    "Small-box=5,8,TelemV1\n";

TEST_F(UnfittedModel, SavesWhatItRead) {
    ASSERT_EQ(PROTOCOL_HasModule(PROTOCOL_AFHDS2A), 0);
    write_file("models/model2.ini", kAfhds2a);
    CONFIG_ReadModel(2);
    EXPECT_EQ(Model.protocol, PROTOCOL_AFHDS2A);
    EXPECT_EQ(Model.protocol_opts[0], 3);
    EXPECT_EQ(Model.protocol_opts[1], 55);
    EXPECT_EQ(Model.protocol_opts[2], 5);
    EXPECT_EQ(Model.protocol_opts[3], -12);
    ASSERT_EQ(CONFIG_WriteModel(3), 1);
    const std::string out = read_file("models/model3.ini");
    for (const char* line :
         {"[protocol_opts]\n", "Outputs=PPM/SBUS\n", "Servo Hz=55\n", "LQI output=Ch9\n", "Freq Tune=-12\n",
          "[telemalarm1]\nsource=Volt1\n", "source=TelemV1\n[safety]", "Small-box=5,8,TelemV1\n"})
        EXPECT_NE(out.find(line), std::string::npos) << line << "\nin\n" << out;
    // Starting it still answers as a protocol without its module.
    PROTOCOL_Init(1);
    EXPECT_EQ(PROTOCOL_Handler(), nullptr);
}

TEST_F(UnfittedModel, NumericOptionsAreClampedToTheirRange) {
    const struct {
        const char* line;
        int opt;
        int16_t value;
    } cases[] = {
        {"Freq Tune=30000\n", 3, 300}, {"Freq Tune=-301\n", 3, -300}, {"Servo Hz=999999\n", 1, 400},
        {"RX ID=-99999\n", 4, -32768}, {"RX ID2=40000\n", 5, 32767},  {"Freq Tune=299\n", 3, 299},
    };
    for (const auto& c : cases) {
        write_file("models/model4.ini",
                   std::string("[radio]\nprotocol=AFHDS-2A\n[protocol_opts]\n") + c.line);
        CONFIG_ReadModel(4);
        EXPECT_EQ(Model.protocol_opts[c.opt], c.value) << c.line;
    }
}

}  // namespace
