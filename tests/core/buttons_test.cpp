// Button events over the virtual clock: what each handler of the chain sees,
// and when.
#include "core/buttons.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "emulator/common/emu_inputs.h"
#include "emulator/headless/headless.h"
#include "hal/clock.h"

namespace {

struct Event {
    int who;
    uint32_t time;
    uint32_t buttons;
    uint8_t flags;
    bool operator==(const Event&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Event& e) {
    return os << "{h" << e.who << " t=" << e.time << " b=0x" << std::hex << e.buttons << " f=0x"
              << unsigned(e.flags) << std::dec << "}";
}

std::vector<Event> events;

struct Handler {
    int who = 0;
    bool take = true;          // consumes what it is offered
    bool take_release = true;  // consumes releases too
    ButtonListener listener{};
};

int record(uint32_t buttons, uint8_t flags, void* data) {
    auto* h = static_cast<Handler*>(data);
    events.push_back({h->who, CLOCK_getms(), buttons, flags});
    return (flags & BUTTON_RELEASE) ? h->take_release : h->take;
}

constexpr uint32_t ENTER = CHAN_ButtonMask(BUT_ENTER);
constexpr uint32_t EXIT = CHAN_ButtonMask(BUT_EXIT);
constexpr uint32_t UP = CHAN_ButtonMask(BUT_UP);
constexpr uint8_t ALL = BUTTON_PRESS | BUTTON_RELEASE | BUTTON_LONGPRESS;

class Buttons : public ::testing::Test {
protected:
    void SetUp() override {
        HEADLESS_Reset(1000);
        BUTTON_Init();
        events.clear();
    }
    void TearDown() override { BUTTON_Init(); }

    void reg(Handler& h, int who, uint32_t mask, uint8_t flags = ALL) {
        h.who = who;
        BUTTON_RegisterCallback(&h.listener, mask, flags, record, &h);
    }
    // One event-loop pass per millisecond, as the loop runs far more often
    // than the 100 ms repeat.
    void run(uint32_t ms) {
        for (uint32_t i = 0; i < ms; i++) {
            HEADLESS_Advance(1);
            BUTTON_Handler();
        }
    }
    void set(ButtonNumber b, bool down) {
        EMU_SetButton(b - 1, down);
        BUTTON_Handler();
    }
    uint32_t t0() const { return 1000; }
};

TEST_F(Buttons, TapIsOnePressAndOneRelease) {
    Handler h;
    reg(h, 1, ENTER);
    set(BUT_ENTER, true);
    run(100);
    set(BUT_ENTER, false);
    run(1000);
    EXPECT_EQ(events,
              (std::vector<Event>{{1, t0(), ENTER, BUTTON_PRESS}, {1, t0() + 100, ENTER, BUTTON_RELEASE}}));
}

TEST_F(Buttons, OneSecondHoldRepeatsEvery100msAfter500) {
    Handler h;
    reg(h, 1, ENTER);
    set(BUT_ENTER, true);
    run(1000);
    set(BUT_ENTER, false);
    std::vector<Event> want{{1, t0(), ENTER, BUTTON_PRESS}};
    for (uint32_t t : {501u, 601u, 701u, 801u, 901u}) want.push_back({1, t0() + t, ENTER, BUTTON_LONGPRESS});
    want.push_back({1, t0() + 1000, ENTER, BUTTON_RELEASE | BUTTON_HAD_LONGPRESS});
    EXPECT_EQ(events, want);
}

TEST_F(Buttons, SparsePassesGiveAtMostOneRepeatEach) {
    Handler h;
    reg(h, 1, ENTER);
    set(BUT_ENTER, true);
    HEADLESS_Advance(950);  // the loop stalled for a long time
    BUTTON_Handler();
    BUTTON_Handler();
    BUTTON_Handler();
    ASSERT_EQ(events.size(), 4u);  // the press and one repeat per pass
    for (size_t i = 1; i < 4; i++) EXPECT_EQ(events[i].flags, BUTTON_LONGPRESS);
}

TEST_F(Buttons, ReleaseGoesOnlyToTheHandlerThatTookThePress) {
    Handler first, second;
    reg(first, 1, ENTER);
    reg(second, 2, ENTER);
    first.take = false;  // passes the press on
    set(BUT_ENTER, true);
    set(BUT_ENTER, false);
    EXPECT_EQ(events, (std::vector<Event>{{1, t0(), ENTER, BUTTON_PRESS},
                                          {2, t0(), ENTER, BUTTON_PRESS},
                                          {2, t0(), ENTER, BUTTON_RELEASE}}));
}

TEST_F(Buttons, UntakenPressMeansNobodyGetsTheRelease) {
    Handler h;
    reg(h, 1, ENTER);
    h.take = false;
    set(BUT_ENTER, true);
    set(BUT_ENTER, false);
    EXPECT_EQ(events, (std::vector<Event>{{1, t0(), ENTER, BUTTON_PRESS}}));
}

TEST_F(Buttons, LongPressesGoToEveryMatchingHandlerUntilOneTakesIt) {
    Handler first, second;
    reg(first, 1, ENTER);
    reg(second, 2, ENTER, BUTTON_LONGPRESS);
    first.take = false;
    set(BUT_ENTER, true);
    run(501);
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[1], (Event{1, t0() + 501, ENTER, BUTTON_LONGPRESS}));
    EXPECT_EQ(events[2], (Event{2, t0() + 501, ENTER, BUTTON_LONGPRESS}));
}

TEST_F(Buttons, MaskAndFlagsFilterTheOffer) {
    Handler enter_only, release_only;
    reg(enter_only, 1, ENTER);
    reg(release_only, 2, EXIT, BUTTON_RELEASE);
    set(BUT_EXIT, true);
    set(BUT_EXIT, false);
    EXPECT_TRUE(events.empty());  // 1 has the wrong mask; 2 never took a press
}

TEST_F(Buttons, PriorityRegistrationGoesToTheHead) {
    Handler plain, prio, later_prio;
    reg(plain, 1, ENTER);
    reg(prio, 2, ENTER, ALL | BUTTON_PRIORITY);
    set(BUT_ENTER, true);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].who, 2);
    set(BUT_ENTER, false);
    reg(later_prio, 3, ENTER, ALL | BUTTON_PRIORITY);
    events.clear();
    set(BUT_ENTER, true);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].who, 3);  // the latest priority handler first
}

TEST_F(Buttons, ReRegistrationMovesInsteadOfLinkingTwice) {
    Handler a, b;
    reg(a, 1, ENTER);
    reg(b, 2, ENTER);
    a.take = b.take = false;
    reg(a, 1, ENTER);  // now behind b
    set(BUT_ENTER, true);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].who, 2);
    EXPECT_EQ(events[1].who, 1);
    // Moving a to the head with priority, and again: still one link each.
    reg(a, 1, ENTER, ALL | BUTTON_PRIORITY);
    reg(a, 1, ENTER, ALL | BUTTON_PRIORITY);
    set(BUT_ENTER, false);
    events.clear();
    set(BUT_ENTER, true);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].who, 1);
    EXPECT_EQ(events[1].who, 2);
}

TEST_F(Buttons, UnregisteredHandlerSeesNothingMore) {
    Handler a;
    reg(a, 1, ENTER);
    set(BUT_ENTER, true);
    BUTTON_UnregisterCallback(&a.listener);
    BUTTON_UnregisterCallback(&a.listener);  // not linked: harmless
    set(BUT_ENTER, false);
    EXPECT_EQ(events.size(), 1u);
}

TEST_F(Buttons, SecondButtonDuringLongPressIsNotReportedButItsReleaseIs) {
    Handler h;
    reg(h, 1, ENTER | UP);
    set(BUT_ENTER, true);
    run(550);  // one long press at 501
    events.clear();
    set(BUT_UP, true);
    run(10);
    set(BUT_UP, false);
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events[0], (Event{1, t0() + 560, UP, BUTTON_RELEASE | BUTTON_HAD_LONGPRESS}));
    // Enter is still held: its repeats go on with the mask that started the hold.
    events.clear();
    run(100);
    ASSERT_FALSE(events.empty());
    for (const Event& e : events) EXPECT_EQ(e, (Event{1, e.time, ENTER, BUTTON_LONGPRESS}));
}

TEST_F(Buttons, InterruptLongPressStopsRepeatsButKeepsTheRelease) {
    Handler h;
    reg(h, 1, ENTER);
    set(BUT_ENTER, true);
    run(650);  // repeats at 501 and 601
    BUTTON_InterruptLongPress();
    run(500);
    set(BUT_ENTER, false);
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[2].time, t0() + 601);
    EXPECT_EQ(events[3], (Event{1, t0() + 1150, ENTER, BUTTON_RELEASE | BUTTON_HAD_LONGPRESS}));
    // A fresh press repeats again.
    events.clear();
    set(BUT_ENTER, true);
    run(501);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1].flags, BUTTON_LONGPRESS);
}

TEST_F(Buttons, InterruptBeforeTheFirstRepeatGivesAPlainRelease) {
    Handler h;
    reg(h, 1, ENTER);
    set(BUT_ENTER, true);
    BUTTON_InterruptLongPress();
    run(2000);
    set(BUT_ENTER, false);
    EXPECT_EQ(events,
              (std::vector<Event>{{1, t0(), ENTER, BUTTON_PRESS}, {1, t0() + 2000, ENTER, BUTTON_RELEASE}}));
}

int interrupt_on_press(uint32_t buttons, uint8_t flags, void* data) {
    if (flags & BUTTON_PRESS) BUTTON_InterruptLongPress();  // as a page change does
    return record(buttons, flags, data);
}

TEST_F(Buttons, InterruptFromThePressHandlerHolds) {
    Handler h;
    h.who = 1;
    BUTTON_RegisterCallback(&h.listener, ENTER, ALL, interrupt_on_press, &h);
    set(BUT_ENTER, true);
    run(1000);
    set(BUT_ENTER, false);
    EXPECT_EQ(events,
              (std::vector<Event>{{1, t0(), ENTER, BUTTON_PRESS}, {1, t0() + 1000, ENTER, BUTTON_RELEASE}}));
}

TEST_F(Buttons, RepeatsSurviveTheClockWrap) {
    HEADLESS_Reset(0xFFFFFF00u);
    BUTTON_Init();
    Handler h;
    reg(h, 1, ENTER);
    set(BUT_ENTER, true);
    run(1000);
    set(BUT_ENTER, false);
    ASSERT_EQ(events.size(), 7u);  // press, five repeats, release
    EXPECT_EQ(events[1].time, 0xFFFFFF00u + 501);
    EXPECT_EQ(events[5].time, uint32_t(0xFFFFFF00u + 901));
}

// A handler that unlinks itself while refusing the event: the walk must go
// on to the next handler, not stop or follow a cleared link.
Handler* self_unlinker;
int unlink_self(uint32_t buttons, uint8_t flags, void* data) {
    BUTTON_UnregisterCallback(&self_unlinker->listener);
    return record(buttons, flags, data) && false;
}

TEST_F(Buttons, HandlerMayUnlinkItselfDuringDispatch) {
    Handler a, b;
    a.who = 1;
    self_unlinker = &a;
    BUTTON_RegisterCallback(&a.listener, ENTER, ALL, unlink_self, &a);
    reg(b, 2, ENTER);
    set(BUT_ENTER, true);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1].who, 2);
}

}  // namespace
