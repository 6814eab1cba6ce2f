// The protocol manager: the "None" answers, unavailable rows, starting,
// stopping, binding and its time-out, stick movement and the dialog pass.
#include <ostream>

#include "emulator/common/emu_inputs.h"
#include "model/mixer.h"
#include "tests/protocol/manager_fixture.h"

using namespace manager_test;

namespace {

// The protocol is a plain int so that numbers outside the table can be tried; what becomes the
// test's name.
struct NoneCase {
    const char* what;
    int protocol;
};

class ManagerNone : public Manager, public ::testing::WithParamInterface<NoneCase> {};

// None, numbers outside the table and a row without a handler answer like
// "None"; a protocol whose module is not fitted keeps its row's constants
// (channel counts, options, telemetry) but never starts. None sends anything.
TEST_P(ManagerNone, AnswersAsNoneAndOnlyStopsTheTimer) {
    // A7105 is not fitted by default: its row must not reach its handler.
    PROTOCOL_SetHandler(PROTOCOL_FLYSKY, FakeProtocol::Cmds);
    // Whatever modules exist, this row stands in for one without a handler.
    PROTOCOL_SetHandler(PROTOCOL_DSM2, nullptr);
    Model.protocol = GetParam().protocol;
    // Loading comes after both SetHandler calls, so that it meets the replaced rows.
    PROTOCOL_Load(1);
    EXPECT_EQ(PROTOCOL_Handler(), nullptr);
    // Flysky is the one case here whose row still has a handler; the missing module alone keeps it
    // from being loaded. Its constants therefore differ from the answers of None below.
    if (GetParam().protocol == PROTOCOL_FLYSKY) {
        // Flysky's constants, read from its row without its handler.
        EXPECT_EQ(PROTOCOL_NumChannels(), 12);
        EXPECT_EQ(PROTOCOL_DefaultNumChannels(), 8);
        ProtoOptionInfo o;
        ASSERT_TRUE(PROTOCOL_OptionInfo(PROTOCOL_GetOptions(), 0, &o));
        EXPECT_STREQ(o.name, "WLToys ext.");
        EXPECT_EQ(PROTOCOL_GetTelemetryType(), 0);
    } else {
        EXPECT_EQ(PROTOCOL_NumChannels(), 16);
        EXPECT_EQ(PROTOCOL_DefaultNumChannels(), 16);
        EXPECT_EQ(PROTOCOL_GetOptions(), nullptr);
        // None names a telemetry kind even though its telemetry state, checked below, is -1 for
        // unsupported.
        EXPECT_EQ(PROTOCOL_GetTelemetryType(), TELEM_DEVO);
    }
    EXPECT_EQ(PROTOCOL_CurrentID(), 0u);
    EXPECT_EQ(PROTOCOL_GetTelemetryState(), -1);
    EXPECT_EQ(PROTOCOL_AutoBindEnabled(), 1);

    // A timer is set running first, so that the start can be seen to stop it.
    CLOCK_StartTimer(500, dummy_cb);
    PROTOCOL_Init(0);
    EXPECT_FALSE(TimerRunning());
    // The state reads as started even with no handler, so callers can't take STARTED as proof that
    // something is transmitting.
    EXPECT_EQ(PROTOCOL_State(), PROTO_STATE_LOADED | PROTO_STATE_STARTED);
    // Each of these calls would leave an entry in the log if it reached the fake handler.
    PROTOCOL_Bind();
    PROTOCOL_SetOptions();
    PROTOCOL_ResetTelemetry();
    PROTOCOL_DeInit();
    EXPECT_TRUE(FakeProtocol::log.empty());
}

INSTANTIATE_TEST_SUITE_P(Rows, ManagerNone,
                         ::testing::Values(NoneCase{"none", PROTOCOL_NONE}, NoneCase{"negative", -1},
                                           NoneCase{"past the table", PROTOCOL_COUNT},
                                           NoneCase{"far out", 100000},
                                           NoneCase{"row without handler", PROTOCOL_DSM2},
                                           NoneCase{"module not fitted", PROTOCOL_FLYSKY}),
                         [](const auto& info) {
                             // Test names may hold only letters, digits and underscores, so "past
                             // the table" becomes "past_the_table".
                             std::string s = info.param.what;
                             for (auto& c : s)
                                 if (c == ' ') c = '_';
                             return s;
                         });

TEST_F(Manager, OutOfRangeNumbersUseNoModuleAndNoMap) {
    // One below the table, the first number past it and a far one. The int{} gives the list a
    // single type, without which the loop would not compile.
    for (int p : {-1, int{PROTOCOL_COUNT}, 255}) {
        EXPECT_EQ(PROTOCOL_GetModule(p), TX_MODULE_LAST) << p;
        // TX_MODULE_LAST means that no module is needed, so none can be missing and the answer is
        // 1.
        EXPECT_EQ(PROTOCOL_HasModule(p), 1) << p;
        EXPECT_EQ(PROTOCOL_HasPowerAmp(p), 0) << p;
        Model.protocol = p;
        EXPECT_EQ(PROTOCOL_MapChannel(3, 24), 24) << p;
    }
}

TEST_F(Manager, TableHasEveryProtocolInOrder) {
    EXPECT_STREQ(ProtocolNames[PROTOCOL_NONE], "None");
    EXPECT_STREQ(ProtocolNames[PROTOCOL_DEVO], "DEVO");
    EXPECT_STREQ(ProtocolNames[PROTOCOL_WFLY], "WFLY");
    EXPECT_STREQ(ProtocolNames[PROTOCOL_FLYSKY], "Flysky");
    EXPECT_STREQ(ProtocolNames[PROTOCOL_FRSKY2WAY], "Frsky");
    EXPECT_STREQ(ProtocolNames[PROTOCOL_E010], "E010");
    EXPECT_STREQ(ProtocolNames[PROTOCOL_V202], "V202");
    EXPECT_STREQ(ProtocolNames[PROTOCOL_V761], "V761");
    EXPECT_STREQ(ProtocolNames[PROTOCOL_PPM], "PPM");
    EXPECT_STREQ(ProtocolNames[PROTOCOL_USBHID], "USBHID");
    for (int p = 0; p < PROTOCOL_COUNT; p++) {
        // Must stop at a null name, because the comparisons below need real strings.
        ASSERT_NE(ProtocolNames[p], nullptr) << p;
        EXPECT_STREQ(PROTOCOL_Row(p).name, ProtocolNames[p]);
        // Comparing with each earlier row covers every pair once, so a name used twice fails.
        for (int q = 0; q < p; q++) EXPECT_STRNE(ProtocolNames[p], ProtocolNames[q]);
    }
    // One protocol from each radio module, then PPM, which needs none.
    EXPECT_EQ(PROTOCOL_GetModule(PROTOCOL_DEVO), CYRF6936);
    EXPECT_EQ(PROTOCOL_GetModule(PROTOCOL_BUGS3), A7105);
    EXPECT_EQ(PROTOCOL_GetModule(PROTOCOL_FRSKYX), CC2500);
    EXPECT_EQ(PROTOCOL_GetModule(PROTOCOL_NCC1701), NRF24L01);
    EXPECT_EQ(PROTOCOL_GetModule(PROTOCOL_PPM), TX_MODULE_LAST);
}

TEST_F(Manager, InitAndDeInitSendTheirCommands) {
    UseFake(PROTOCOL_DEVO);
    PROTOCOL_Init(0);  // nothing loaded before: nothing to stop
    EXPECT_EQ(FakeProtocol::Commands(), (std::vector<ProtoCommand>{CMD_INIT}));
    EXPECT_EQ(PROTOCOL_State(), PROTO_STATE_LOADED | PROTO_STATE_STARTED);
    EXPECT_EQ(PROTOCOL_Handler(), &FakeProtocol::Cmds);
    FakeProtocol::log.clear();
    // Starting again stops the loaded handler before it is initialised anew.
    PROTOCOL_Init(0);
    EXPECT_EQ(FakeProtocol::Commands(), (std::vector<ProtoCommand>{CMD_DEINIT, CMD_INIT}));

    FakeProtocol::log.clear();
    CLOCK_StartTimer(500, dummy_cb);
    PROTOCOL_DeInit();
    EXPECT_FALSE(TimerRunning());
    EXPECT_EQ(FakeProtocol::Commands(), (std::vector<ProtoCommand>{CMD_DEINIT}));
    // Stopping clears LOADED as well as STARTED.
    EXPECT_EQ(PROTOCOL_State(), 0);
}

TEST_F(Manager, BindStartsAStoppedProtocolFirst) {
    UseFake(PROTOCOL_DEVO);
    PROTOCOL_Bind();
    EXPECT_EQ(FakeProtocol::Commands(), (std::vector<ProtoCommand>{CMD_INIT, CMD_BIND}));
    FakeProtocol::log.clear();
    PROTOCOL_Bind();  // already running: just binds
    EXPECT_EQ(FakeProtocol::Commands(), (std::vector<ProtoCommand>{CMD_BIND}));
}

TEST_F(Manager, BindWhileHeldBySafetySendsNothing) {
    UseFake(PROTOCOL_DEVO);
    Model.safety[0] = 1;  // throttle must be at min
    SetChannel(2, 10000);
    // Binding a stopped protocol goes through the normal start and its safety check. When that
    // check holds the start, neither CMD_INIT nor CMD_BIND is sent.
    PROTOCOL_Bind();
    EXPECT_TRUE(FakeProtocol::Commands().empty());
    EXPECT_TRUE(PROTOCOL_WaitingForSafe());
}

TEST_F(Manager, ChannelCountsAreCappedToTheChannelTable) {
    UseFake(PROTOCOL_DEVO);
    PROTOCOL_Load(1);
    // The handler's answer is kept within 0 to 16, the size of the channel table: 17 and 1000 give
    // 16, and -5 gives 0.
    const std::pair<intptr_t, int> cases[] = {{12, 12}, {16, 16}, {17, 16}, {1000, 16}, {0, 0}, {-5, 0}};
    for (auto [answer, expect] : cases) {
        FakeProtocol::answer[CMD_NUM_CHANNELS] = answer;
        FakeProtocol::answer[CMD_DEFAULT_NUM_CHANNELS] = answer;
        EXPECT_EQ(PROTOCOL_NumChannels(), expect) << answer;
        EXPECT_EQ(PROTOCOL_DefaultNumChannels(), expect) << answer;
    }
}

TEST_F(Manager, QueriesPassTheHandlersAnswers) {
    UseFake(PROTOCOL_DEVO);
    // Static, because the handler's answer carries the address of this array and the test compares
    // that address later.
    static const char* const opts[] = {"Telemetry", "On", "Off", nullptr, nullptr};
    // Every answer set here differs from what None would give (0, no options, -1, TELEM_DEVO, 1),
    // so a query that missed the handler would show.
    FakeProtocol::answer[CMD_CURRENT_ID] = 123456;
    FakeProtocol::answer[CMD_GET_OPTIONS] = PROTO_OptionsResult(opts);
    FakeProtocol::answer[CMD_TELEMETRY_STATE] = 0;
    FakeProtocol::answer[CMD_TELEMETRY_TYPE] = TELEM_DSM;
    FakeProtocol::answer[CMD_AUTOBIND_ENABLED] = 0;
    PROTOCOL_Load(1);
    EXPECT_EQ(PROTOCOL_CurrentID(), 123456u);
    EXPECT_EQ(PROTOCOL_GetOptions(), opts);
    EXPECT_EQ(PROTOCOL_GetTelemetryState(), 0);
    EXPECT_EQ(PROTOCOL_GetTelemetryType(), TELEM_DSM);
    EXPECT_EQ(PROTOCOL_AutoBindEnabled(), 0);
}

TEST_F(Manager, ADamagedChannelCountIsLimitedBeforeTheProtocolStarts) {
    UseFake(PROTOCOL_DEVO);
    Model.num_channels = 200;
    // The forced start skips the safety check and corrects the stored count itself, from 200 to
    // 16.
    PROTOCOL_Init(1);
    EXPECT_EQ(Model.num_channels, 16);
    // The result is the smallest of the model's count, the protocol's own maximum passed in and
    // 16. With a count of 6, both 12 and 40 give 6.
    EXPECT_EQ(PROTO_NumChannels(12), 12);
    Model.num_channels = 6;
    EXPECT_EQ(PROTO_NumChannels(12), 6);
    EXPECT_EQ(PROTO_NumChannels(40), 6);
    // This damage comes after the start, so the stored count is not corrected; the function has to
    // limit 255 to 16 by itself. A negative maximum gives 0.
    Model.num_channels = 255;
    EXPECT_EQ(PROTO_NumChannels(40), 16);
    EXPECT_EQ(PROTO_NumChannels(-1), 0);
}

TEST_F(Manager, LoadResetsTelemetryOnlyForProtocolsWithTelemetry) {
    UseFake(PROTOCOL_DEVO);
    // A marker value and a kind of telemetry that a reset would replace.
    Telemetry.value[1] = 77;
    TELEMETRY_SetType(TELEM_FRSKY);
    // -1 means the protocol has no telemetry, so loading leaves both the values and the kind
    // alone. With 0 below it resets the values and takes over the handler's kind.
    FakeProtocol::answer[CMD_TELEMETRY_STATE] = -1;
    PROTOCOL_Load(1);
    EXPECT_EQ(Telemetry.value[1], 77);
    EXPECT_EQ(TELEMETRY_Type(), TELEM_FRSKY);

    FakeProtocol::answer[CMD_TELEMETRY_STATE] = 0;  // supported, switched off
    FakeProtocol::answer[CMD_TELEMETRY_TYPE] = TELEM_DSM;
    PROTOCOL_Load(1);
    EXPECT_EQ(Telemetry.value[1], 0);
    EXPECT_EQ(TELEMETRY_Type(), TELEM_DSM);
}

// ---- binding ---------------------------------------------------------------------

class ManagerBinding : public Manager, public ::testing::WithParamInterface<uint32_t> {
protected:
    void SetUp() override {
        Manager::SetUp();
        // The clock restarts at the parameter after the base set-up, before any deadline is
        // computed from it.
        HEADLESS_Reset(GetParam());
        CLOCK_Init();
    }
};

// The deadline counts down, answers 1 (never 0) once passed, and works the
// same when it lies beyond the wrap of the millisecond clock.
TEST_P(ManagerBinding, CountsDownAndOutlivesItsDeadline) {
    EXPECT_EQ(PROTOCOL_Binding(), 0);
    PROTOCOL_SetBindState(12000);
    EXPECT_EQ(PROTOCOL_Binding(), 12000);
    HEADLESS_Advance(5000);
    EXPECT_EQ(PROTOCOL_Binding(), 7000);
    HEADLESS_Advance(6999);
    // This 1 is the true remainder, 12000 - 5000 - 6999. One millisecond later the remainder is 0
    // but the answer stays 1, because 0 is kept for "not binding".
    EXPECT_EQ(PROTOCOL_Binding(), 1);
    HEADLESS_Advance(1);
    EXPECT_EQ(PROTOCOL_Binding(), 1);
    HEADLESS_Advance(100000);
    EXPECT_EQ(PROTOCOL_Binding(), 1);
    // Passing the deadline does not end binding; only setting the state to 0 does.
    PROTOCOL_SetBindState(0);
    EXPECT_EQ(PROTOCOL_Binding(), 0);
}

TEST_P(ManagerBinding, WithoutDeadlineUntilEnded) {
    // All ones asks for binding without a deadline, which is answered with -1 however much time
    // passes.
    PROTOCOL_SetBindState(0xFFFFFFFF);
    EXPECT_EQ(PROTOCOL_Binding(), -1);
    HEADLESS_Advance(60000);
    EXPECT_EQ(PROTOCOL_Binding(), -1);
    PROTOCOL_SetBindState(0);
    EXPECT_EQ(PROTOCOL_Binding(), 0);
}

// With the 12000 ms deadline, the second start crosses 0x80000000 after 4096 ms. The third and
// fourth wrap to 0 after 4096 and 16 ms, so comparing raw clock values would fail there.
INSTANTIATE_TEST_SUITE_P(ClockStarts, ManagerBinding,
                         ::testing::Values(1000u, 0x7FFFF000u, 0xFFFFF000u, 0xFFFFFFF0u));

// A deadline that happens to land on the all-ones value is still a deadline.
TEST_F(Manager, DeadlineOnAllOnesIsNotForever) {
    // The clock starts 3000 ms before 0xFFFFFFFF, so the deadline set below equals the value that,
    // as an argument, means no deadline. The answers must still count down and not turn into -1.
    HEADLESS_Reset(0xFFFFFFFFu - 3000);
    CLOCK_Init();
    PROTOCOL_SetBindState(3000);
    EXPECT_EQ(PROTOCOL_Binding(), 3000);
    HEADLESS_Advance(3000);
    EXPECT_EQ(PROTOCOL_Binding(), 1);
}

// Stick changes from the remembered position, where 10000 is 100 %.
struct StickCase {
    int32_t ele, ail;
    int moved;
};
void PrintTo(const StickCase& c, std::ostream* os) { *os << "ele " << c.ele << " ail " << c.ail; }

class ManagerSticks : public Manager, public ::testing::WithParamInterface<StickCase> {};

TEST_P(ManagerSticks, MovementBeyondFifteenPercentEndsBinding) {
    for (int mode : {1, 2, 3, 4}) {
        Transmitter.mode = mode;
        // Looked up anew in each pass, after the mode is set, because the mode decides which
        // physical input carries elevator and aileron.
        const int ele_in = MIXER_MapChannel(2), ail_in = MIXER_MapChannel(1);
        // The sticks rest away from centre, so only the change since binding began can give the
        // expected result, not the position itself.
        EMU_SetAnalog(ele_in, 1000);
        EMU_SetAnalog(ail_in, -2000);
        PROTOCOL_SetBindState(5000);  // remembers the sticks
        EMU_SetAnalog(ele_in, 1000 + GetParam().ele);
        EMU_SetAnalog(ail_in, -2000 + GetParam().ail);
        EXPECT_EQ(PROTOCOL_SticksMoved(0), GetParam().moved) << "mode " << mode;
    }
}

// The sizes of both changes are added and must exceed 3000. 1500 and -1500 make exactly 3000 and
// do not count; -1501 makes 3001 and does. -9000 and 9000 would cancel as a signed sum, yet they
// count as movement.
INSTANTIATE_TEST_SUITE_P(Moves, ManagerSticks,
                         ::testing::Values(StickCase{0, 0, 0}, StickCase{3000, 0, 0}, StickCase{3001, 0, 1},
                                           StickCase{0, -3001, 1}, StickCase{1500, -1500, 0},
                                           StickCase{1500, -1501, 1}, StickCase{-9000, 9000, 1}));

// ---- the dialog pass ---------------------------------------------------------------

TEST_F(Manager, DialogPassFollowsBinding) {
    UseFake(PROTOCOL_DEVO);
    PROTOCOL_Init(0);
    PROTOCOL_CheckDialogs();
    EXPECT_FALSE(PROTOCOL_State() & PROTO_STATE_BIND_DIALOG);
    // Setting the bind state does not touch the box; the next dialog pass opens it, and in the
    // same way the pass after the end of binding closes it.
    PROTOCOL_SetBindState(2000);
    PROTOCOL_CheckDialogs();
    EXPECT_TRUE(PROTOCOL_State() & PROTO_STATE_BIND_DIALOG);
    HEADLESS_Advance(3000);  // past the deadline: still binding, the box stays
    PROTOCOL_CheckDialogs();
    EXPECT_TRUE(PROTOCOL_State() & PROTO_STATE_BIND_DIALOG);
    PROTOCOL_SetBindState(0);
    PROTOCOL_CheckDialogs();
    EXPECT_FALSE(PROTOCOL_State() & PROTO_STATE_BIND_DIALOG);
    EXPECT_EQ(PROTOCOL_State(), PROTO_STATE_LOADED | PROTO_STATE_STARTED);
}

// A restart while the binding box is up keeps knowing the box is up, so the
// next pass closes it once the new start does not bind.
TEST_F(Manager, RestartWhileBindingBoxIsUpStillClosesIt) {
    UseFake(PROTOCOL_DEVO);
    PROTOCOL_Init(0);
    PROTOCOL_SetBindState(2000);
    PROTOCOL_CheckDialogs();
    // The restart ends binding but keeps BIND_DIALOG. If that flag were cleared here, the next
    // pass would not know there is a box to close.
    PROTOCOL_Init(0);
    EXPECT_TRUE(PROTOCOL_State() & PROTO_STATE_BIND_DIALOG);
    EXPECT_FALSE(PROTOCOL_State() & PROTO_STATE_BINDING);
    PROTOCOL_CheckDialogs();
    EXPECT_FALSE(PROTOCOL_State() & PROTO_STATE_BIND_DIALOG);
}

}  // namespace
