// Every row of the protocol table, chosen from a model and driven through the
// manager with all modules fitted: its answers stay in their limits, and it
// starts, sends, binds, takes its largest option values and a damaged channel
// count, and stops, without touching memory it must not. A row whose module is
// not written yet answers as "None" and never arms the timer. New protocol
// modules are covered here as soon as their row names their handler.
#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "hal/clock.h"
#include "protocol/protocol.h"
#include "tests/protocol/harness.h"

namespace {

class EveryRow : public ::testing::TestWithParam<int> {
protected:
    ProtocolHarness h;
};

// Each option at the end of its range, as a model file or the screen may leave it.
void set_options_to_their_largest(ProtoOptionTable table) {
    ProtoOptionInfo o;
    for (int i = 0; PROTOCOL_OptionInfo(table, i, &o); i++)
        Model.protocol_opts[i] = PROTOCOL_ClampOption(table, i, o.max > o.min ? o.max : o.min);
}

TEST_P(EveryRow, StartsRunsBindsAndStops) {
    const int p = GetParam();
    Model.protocol = p;
    PROTOCOL_Load(1);
    const bool available = p != PROTOCOL_NONE && PROTOCOL_Row(p).cmds != nullptr;
    EXPECT_EQ(PROTOCOL_Handler() != nullptr, available);

    const int max = PROTOCOL_NumChannels();
    const int def = PROTOCOL_DefaultNumChannels();
    EXPECT_GE(max, 0);
    EXPECT_LE(max, NUM_OUT_CHANNELS);
    EXPECT_GE(def, 1);
    EXPECT_LE(def, NUM_OUT_CHANNELS);
    const int telemetry = PROTOCOL_GetTelemetryState();
    EXPECT_TRUE(telemetry >= -1 && telemetry <= 1) << telemetry;
    const int kind = PROTOCOL_GetTelemetryType();
    EXPECT_TRUE(kind >= 0 && kind <= 2) << kind;
    if (!available) {
        EXPECT_EQ(max, NUM_OUT_CHANNELS);
        EXPECT_EQ(PROTOCOL_GetOptions(), nullptr);
        EXPECT_EQ(telemetry, -1);
        EXPECT_EQ(PROTOCOL_CurrentID(), 0u);
    }

    // Its options decode, at most eight of them.
    const ProtoOptionTable table = PROTOCOL_GetOptions();
    EXPECT_LE(PROTOCOL_OptionCount(table), NUM_PROTO_OPTS);
    ProtoOptionInfo o;
    for (int i = 0; PROTOCOL_OptionInfo(table, i, &o); i++) {
        EXPECT_NE(o.name, nullptr) << i;
        EXPECT_GE(o.count, o.numeric ? 2 : 1) << o.name;
    }

    // Chosen on the model screen: the default count, then started.
    Model.num_channels = static_cast<uint8_t>(def);
    PROTOCOL_Init(1);
    EXPECT_TRUE(PROTOCOL_State() & PROTO_STATE_STARTED);
    EXPECT_EQ(h.TimerRunning(), available);
    h.RunCallbacks(40);
    PROTOCOL_Bind();
    h.RunCallbacks(20);

    // The largest option values and a channel count beyond every table.
    set_options_to_their_largest(table);
    Model.num_channels = 255;
    PROTOCOL_SetOptions();
    PROTOCOL_Init(1);
    EXPECT_LE(Model.num_channels, NUM_OUT_CHANNELS);
    EXPECT_EQ(h.TimerRunning(), available);
    h.RunCallbacks(40);

    PROTOCOL_DeInit();
    EXPECT_FALSE(h.TimerRunning());
    EXPECT_EQ(PROTOCOL_State() & ~PROTO_STATE_BIND_DIALOG, 0);
}

INSTANTIATE_TEST_SUITE_P(Table, EveryRow, ::testing::Range(0, static_cast<int>(PROTOCOL_COUNT)),
                         [](const auto& info) {
                             std::string s = std::to_string(info.param) + "_";
                             for (const char* c = ProtocolNames[info.param]; *c; c++)
                                 if (std::isalnum(static_cast<unsigned char>(*c))) s += *c;
                             return s;
                         });

}  // namespace
