// The start-up safety check and the channel maps it uses for the throttle.
#include <ostream>

#include "tests/protocol/manager_fixture.h"

using namespace manager_test;

namespace {

// Values of Model.safety: the watched source must be at -100 %, at 0 or at +100 %, where 10000
// stands for 100 %.
enum : uint8_t { SAFE_MIN = 1, SAFE_ZERO = 2, SAFE_MAX = 3 };

// The input and the result are source numbers, and 22 is the first output channel. def is what the
// lookup returns when the protocol's map has no slot for the input.
struct MapCase {
    int protocol, input, def, expect;
};
void PrintTo(const MapCase& c, std::ostream* os) { *os << ProtocolNames[c.protocol] << " input " << c.input; }

// Manager already brings the test base class, so the parameter comes in through
// WithParamInterface; TestWithParam would add a second one.
class ManagerMap : public Manager, public ::testing::WithParamInterface<MapCase> {};

TEST_P(ManagerMap, SlotOfAnInputInTheProtocolsOrder) {
    Model.protocol = GetParam().protocol;
    EXPECT_EQ(PROTOCOL_MapChannel(GetParam().input, GetParam().def), GetParam().expect);
}

// DSM2 carries the throttle, input 3, on its first channel and gives 22; DEVO carries it on its
// third and gives 24. Input 5 has no slot in DEVO and USBHID has no map, so their defaults 99 and
// 7 come back unchanged.
INSTANTIATE_TEST_SUITE_P(
    Maps, ManagerMap,
    ::testing::Values(MapCase{PROTOCOL_DSM2, 3, 24, 22}, MapCase{PROTOCOL_DSMX, 3, 24, 22},
                      MapCase{PROTOCOL_DEVO, 3, 24, 24}, MapCase{PROTOCOL_DEVO, 2, 0, 22},
                      MapCase{PROTOCOL_DEVO, 16, 0, 26}, MapCase{PROTOCOL_WK2401, 1, 0, 23},
                      MapCase{PROTOCOL_FLYSKY, 1, 0, 22}, MapCase{PROTOCOL_HM830, 3, 24, 22},
                      MapCase{PROTOCOL_KN, 1, 0, 23}, MapCase{PROTOCOL_ESKY150, 2, 0, 24},
                      MapCase{PROTOCOL_ESKY, 3, 24, 24}, MapCase{PROTOCOL_DEVO, 5, 99, 99},
                      MapCase{PROTOCOL_PPM, 3, 24, 24}, MapCase{PROTOCOL_USBHID, 1, 7, 7},
                      MapCase{PROTOCOL_NONE, 3, 24, 24}));

struct ThrottleCase {
    int protocol, channel;
};
void PrintTo(const ThrottleCase& c, std::ostream* os) { *os << ProtocolNames[c.protocol]; }

class ManagerThrottle : public Manager, public ::testing::WithParamInterface<ThrottleCase> {};

// Entry 0 watches the channel the protocol carries the throttle on.
TEST_P(ManagerThrottle, EntryZeroWatchesTheThrottleChannel) {
    // Set before the check, because entry 0 finds its channel through the map of the model's
    // protocol.
    Model.protocol = GetParam().protocol;
    Model.safety[0] = SAFE_MIN;
    // All channels start at +100 %, so the check can pass only if it reads the one channel lowered
    // next. Watching any other channel would report bit 0.
    for (int c = 0; c < NUM_OUT_CHANNELS; c++) SetChannel(c, 10000);
    SetChannel(GetParam().channel, -10000);
    EXPECT_EQ(PROTOCOL_CheckSafe(), 0u);
    SetChannel(GetParam().channel, 0);
    EXPECT_EQ(PROTOCOL_CheckSafe(), 1u);
}

// PPM and None have no map and fall back to the third channel, index 2.
INSTANTIATE_TEST_SUITE_P(Protocols, ManagerThrottle,
                         ::testing::Values(ThrottleCase{PROTOCOL_DSM2, 0}, ThrottleCase{PROTOCOL_DSMX, 0},
                                           ThrottleCase{PROTOCOL_DEVO, 2}, ThrottleCase{PROTOCOL_V202, 2},
                                           ThrottleCase{PROTOCOL_KN, 0}, ThrottleCase{PROTOCOL_PPM, 2},
                                           ThrottleCase{PROTOCOL_NONE, 2}));

struct LevelCase {
    uint8_t mode;
    int32_t value;
    bool unsafe;
};
void PrintTo(const LevelCase& c, std::ostream* os) { *os << "mode " << int{c.mode} << " at " << c.value; }

class ManagerLevels : public Manager, public ::testing::WithParamInterface<LevelCase> {};

// Channel index 2 is DEVO's throttle, which entry 0 watches.
TEST_P(ManagerLevels, PercentTruncatesTowardZero) {
    Model.protocol = PROTOCOL_DEVO;
    Model.safety[0] = GetParam().mode;
    SetChannel(2, GetParam().value);
    EXPECT_EQ(PROTOCOL_CheckSafe() != 0, GetParam().unsafe) << GetParam().value;
}

// The value is divided by 100 and the fraction dropped, then one percent of slack is allowed. For
// SAFE_MIN, -9900 gives -99 and passes, while -9899 gives -98 and does not. SAFE_ZERO takes 199
// and -199 as 1 and -1, but 200 as 2 fails. The unknown mode 7 reports nothing.
INSTANTIATE_TEST_SUITE_P(Levels, ManagerLevels,
                         ::testing::Values(LevelCase{SAFE_MIN, -10000, false},
                                           LevelCase{SAFE_MIN, -9900, false},
                                           LevelCase{SAFE_MIN, -9899, true}, LevelCase{SAFE_MIN, -9800, true},
                                           LevelCase{SAFE_MIN, 0, true}, LevelCase{SAFE_ZERO, 0, false},
                                           LevelCase{SAFE_ZERO, 199, false},
                                           LevelCase{SAFE_ZERO, -199, false}, LevelCase{SAFE_ZERO, 200, true},
                                           LevelCase{SAFE_ZERO, -200, true},
                                           LevelCase{SAFE_MAX, 10000, false},
                                           LevelCase{SAFE_MAX, 9900, false}, LevelCase{SAFE_MAX, 9899, true},
                                           LevelCase{SAFE_MAX, -10000, true}, LevelCase{7, 0, false}));

// Entries 1-56 watch their source: inputs and PPM inputs as the mixer read
// them, channels after the mixer.
TEST_F(Manager, EachSourceEntryHasItsOwnBit) {
    Model.protocol = PROTOCOL_DEVO;
    // The index into Model.safety is the source number, and the same number is the bit in the
    // result.
    Model.safety[3] = SAFE_MIN;                       // THR input
    Model.safety[SRC_FIRST_CHANNEL + 4] = SAFE_ZERO;  // channel 5
    Model.safety[SRC_FIRST_VIRT] = SAFE_MAX;          // virtual channel 1
    Model.safety[SRC_LAST] = SAFE_MAX;                // PPM input 8
    raw[3] = -10000;
    SetChannel(4, 0);
    raw[SRC_FIRST_VIRT] = 10000;
    raw[SRC_LAST] = 10000;
    EXPECT_EQ(PROTOCOL_CheckSafe(), 0u);
    // Only two of the four sources leave their safe position, so the other two bits must stay
    // clear.
    raw[3] = 0;
    raw[SRC_LAST] = 0;
    // The one is widened to 64 bits before the shift, since source numbers go past 31 and an int
    // shift would overflow.
    EXPECT_EQ(PROTOCOL_CheckSafe(), (uint64_t{1} << 3) | (uint64_t{1} << SRC_LAST));
    // 50 % is unsafe for SAFE_ZERO and 0 is unsafe for SAFE_MAX, so now all four bits are set.
    SetChannel(4, 5000);
    raw[SRC_FIRST_VIRT] = 0;
    EXPECT_EQ(PROTOCOL_CheckSafe(), (uint64_t{1} << 3) | (uint64_t{1} << (SRC_FIRST_CHANNEL + 4)) |
                                        (uint64_t{1} << SRC_FIRST_VIRT) | (uint64_t{1} << SRC_LAST));
}

TEST_F(Manager, SafetyHoldsUntilForcedOrSafe) {
    UseFake(PROTOCOL_DEVO);
    Model.safety[0] = SAFE_MIN;
    SetChannel(2, 0);
    // The argument 0 asks for the safety check; 1, used further down, skips it.
    PROTOCOL_Init(0);
    EXPECT_TRUE(PROTOCOL_WaitingForSafe());
    // A held start has loaded the handler but sent it nothing: LOADED is set without STARTED.
    EXPECT_EQ(PROTOCOL_State(), PROTO_STATE_LOADED);
    EXPECT_TRUE(FakeProtocol::Commands().empty());
    PROTOCOL_CheckDialogs();  // shows the dialog; the protocol stays silent
    EXPECT_TRUE(PROTOCOL_WaitingForSafe());

    // Throttle down: a later start passes the check.
    SetChannel(2, -10000);
    // The held start left the handler loaded, so the next one sends CMD_DEINIT before CMD_INIT
    // although CMD_INIT had never been sent.
    FakeProtocol::log.clear();
    PROTOCOL_Init(0);
    EXPECT_FALSE(PROTOCOL_WaitingForSafe());
    EXPECT_EQ(FakeProtocol::Commands(), (std::vector<ProtoCommand>{CMD_DEINIT, CMD_INIT}));

    // Confirming the dialog starts without the check.
    SetChannel(2, 10000);
    // A checked restart with the throttle up puts the running protocol back into waiting. The log
    // is cleared after it, to leave just the commands of the forced start.
    PROTOCOL_Init(0);
    EXPECT_TRUE(PROTOCOL_WaitingForSafe());
    FakeProtocol::log.clear();
    PROTOCOL_Init(1);
    EXPECT_FALSE(PROTOCOL_WaitingForSafe());
    EXPECT_EQ(FakeProtocol::Commands(), (std::vector<ProtoCommand>{CMD_DEINIT, CMD_INIT}));
}

}  // namespace
