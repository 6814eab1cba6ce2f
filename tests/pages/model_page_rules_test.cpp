// The model setup rules on their own: the PPM input modes, the protocol
// names a row shows, and the options a newly chosen protocol starts with.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "core/records.h"
#include "pages/model_page.h"
#include "protocol/protocol.h"
#include "tests/support/clean_firmware.h"

namespace pagetest {
namespace {

class ModelPageRules : public txtest::CleanFirmware {};
class ChoosingAProtocol : public txtest::CleanFirmware {};

TEST_F(ModelPageRules, PpmInputModes) {
    memset(&Model, 0, sizeof(Model));
    Model.num_channels = 5;
    Model.ppm_in_setup = 4;  // 4 channels, mode none
    MODELPAGE_SetPPMInMode(PPM_IN_TRAIN1);
    EXPECT_EQ(Model.ppm_in_setup, (PPM_IN_TRAIN1 << 6) | 4);
    EXPECT_EQ(std::vector<int>(Model.ppm_map, Model.ppm_map + 8),
              (std::vector<int>{0, 1, 2, 3, 4, -1, -1, -1}));
    MODELPAGE_SetPPMInMode(PPM_IN_TRAIN2);
    EXPECT_EQ(std::vector<int>(Model.ppm_map, Model.ppm_map + 8),
              (std::vector<int>{1, 2, 3, 4, -1, -1, -1, -1}));
    MODELPAGE_SetPPMInMode(PPM_IN_SOURCE);
    EXPECT_EQ(Model.ppm_map[0], 1);  // extend keeps the map
    MODELPAGE_SetPPMInMode(PPM_IN_OFF);
    EXPECT_EQ(Model.ppm_in_setup, 4);
}

TEST_F(ModelPageRules, ProtocolNames) {
    PROTOCOL_Reset();
    memset(&Transmitter, 0, sizeof(Transmitter));
    Transmitter.module_enable[CYRF6936].port = 0xBBBBBBBB;
    EXPECT_STREQ(MODELPAGE_ProtocolName(PROTOCOL_NONE), "None");
    EXPECT_STREQ(MODELPAGE_ProtocolName(PROTOCOL_DEVO), "DEVO");
    EXPECT_STREQ(MODELPAGE_ProtocolName(PROTOCOL_FRSKYX), "*FrskyX");
    EXPECT_STREQ(MODELPAGE_ProtocolName(PROTOCOL_PPM), "PPM");
    EXPECT_STREQ(MODELPAGE_ProtocolName(999), "None");
}

// Choosing a protocol clears its options; one whose numeric range leaves out
// 0 then starts at the nearest end of it, the value its options page shows.
const char* const kRangedOptions[] = {"Gain", "1",     "255",  nullptr, "Offset", "-20",
                                      "-5",   nullptr, "Tune", "-10",   "10",     nullptr,
                                      "Mode", "A",     "B",    nullptr, nullptr};
intptr_t ranged_cmds(ProtoCommand cmd) {
    return cmd == CMD_GET_OPTIONS ? reinterpret_cast<intptr_t>(kRangedOptions) : 0;
}

TEST_F(ChoosingAProtocol, StartsEveryOptionInsideItsRange) {
    PROTOCOL_Reset();
    PROTOCOL_SetHandler(PROTOCOL_PPM, ranged_cmds);  // PPM needs no module
    Model = ModelConfig{};
    for (int16_t& o : Model.protocol_opts) o = 7;
    MODELPAGE_ChangeProtocol(PROTOCOL_PPM, TXPOWER_150mW);
    PROTOCOL_RestoreHandlers();
    EXPECT_EQ(std::vector<int>(Model.protocol_opts, Model.protocol_opts + NUM_PROTO_OPTS),
              (std::vector<int>{1, -5, 0, 0, 0, 0, 0, 0}));
}

}  // namespace
}  // namespace pagetest
