// Battery watch and backlight dimmer on the virtual clock.
#include "app/power.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/records.h"
#include "emulator/headless/headless.h"
#include "tests/support/clean_firmware.h"

namespace {

unsigned voltage;
int model_saves = 1;            // what the model's save answers
std::vector<std::string> log_;  // what the watch did, in order
std::vector<unsigned> backlight;

constexpr PowerActions test_actions = {
    [] { return voltage; },
    [](Music m) { log_.push_back(m == MUSIC_BATT_ALARM ? "tune" : "other tune"); },
    [] { log_.push_back("end range test"); },
    [] {
        log_.push_back("save model");
        return model_saves;
    },
    [] {
        log_.push_back("save tx");
        return 1;
    },
    [](unsigned on) { log_.push_back(on ? "writes on" : "writes off"); },
    [] { log_.push_back("dialog"); },
    [](unsigned level) { backlight.push_back(level); },
};

class Power : public txtest::CleanFirmware {
protected:
    void SetUp() override {
        CleanFirmware::SetUp();
        Transmitter.batt_alarm = 9600;
        Transmitter.batt_critical = 3900;
        Transmitter.batt_warning_interval = 30;
        Transmitter.brightness = 5;
        Transmitter.auto_dimmer = {20000, 0};
        voltage = 10600;
        model_saves = 1;
        log_.clear();
        backlight.clear();
        POWER_SetActions(&test_actions);
        BATTERY_Init();
        AUTODIMMER_Init();
    }
    void TearDown() override { POWER_SetActions(nullptr); }

    // `n` passes of the 100 ms work; the number of tunes they sounded.
    static int checks(int n) {
        int tunes = 0;
        for (int i = 0; i < n; i++) {
            HEADLESS_Advance(100);
            BATTERY_Check();
            AUTODIMMER_Update();
            tunes += static_cast<int>(std::erase(log_, "tune"));
            std::erase(log_, "writes on");  // every check while the voltage is good
        }
        return tunes;
    }
};

TEST_F(Power, NoAlarmAtTheEmulatedVoltage) {
    POWER_SetActions(nullptr);
    EXPECT_EQ(BATTERY_Check(), 0);  // 10600 mV, above both thresholds
    POWER_SetActions(&test_actions);
    EXPECT_EQ(checks(100), 0);
    EXPECT_TRUE(log_.empty());
}

TEST_F(Power, AlarmTuneAtOnceThenEveryInterval) {
    voltage = 9500;  // 100 mV under the alarm
    EXPECT_EQ(checks(1), 1);
    EXPECT_EQ(BATTERY_Check() & 0x02, 0x02);
    EXPECT_EQ(checks(299), 0);
    EXPECT_EQ(checks(1), 1);  // 30 s later
    EXPECT_EQ(checks(300), 1);
    voltage = 9750;  // 150 mV above: still on
    EXPECT_EQ(checks(300), 1);
    voltage = 9801;  // 201 mV above: over
    EXPECT_EQ(checks(600), 0);
    EXPECT_EQ(BATTERY_Check(), 0);
    // falling again sounds at once
    voltage = 9599;
    EXPECT_EQ(checks(1), 1);
}

TEST_F(Power, ZeroIntervalSoundsAtEveryCheck) {
    Transmitter.batt_warning_interval = 0;
    voltage = 9000;
    EXPECT_EQ(checks(20), 20);
}

TEST_F(Power, CriticalSavesOnceAndProtectsTheFlash) {
    voltage = 3800;
    checks(1);
    EXPECT_EQ(log_,
              (std::vector<std::string>{"end range test", "save model", "save tx", "writes off", "dialog"}));
    log_.clear();
    checks(50);
    EXPECT_TRUE(log_.empty());
    EXPECT_EQ(BATTERY_Check() & 0x01, 0x01);
    voltage = 4100;  // 200 mV above: not yet
    EXPECT_EQ(BATTERY_Check() & 0x01, 0x01);
    voltage = 4101;
    log_.clear();
    EXPECT_EQ(BATTERY_Check() & 0x01, 0);
    EXPECT_EQ(log_, (std::vector<std::string>{"writes on"}));
    // the alarm state runs beside it
    EXPECT_EQ(BATTERY_Check() & 0x02, 0x02);
    EXPECT_EQ(BATTERY_CriticalSaved(), 1);
}

// A failed save at the critical voltage is remembered for the power-off's
// status; the settings are still saved after it.
TEST_F(Power, CriticalSaveThatFailsIsRemembered) {
    model_saves = 0;
    voltage = 3800;
    checks(1);
    EXPECT_EQ(log_,
              (std::vector<std::string>{"end range test", "save model", "save tx", "writes off", "dialog"}));
    EXPECT_EQ(BATTERY_CriticalSaved(), 0);
    BATTERY_Init();
    EXPECT_EQ(BATTERY_CriticalSaved(), 1);
}

TEST_F(Power, DimmerAfterTheTimeWithoutKeys) {
    checks(199);
    EXPECT_TRUE(backlight.empty());
    checks(1);  // 20 s
    EXPECT_EQ(backlight, (std::vector<unsigned>{0}));
    checks(100);
    EXPECT_EQ(backlight.size(), 1u);
    AUTODIMMER_Check();  // a key
    EXPECT_EQ(backlight, (std::vector<unsigned>{0, 5}));
    AUTODIMMER_Check();  // already bright
    EXPECT_EQ(backlight.size(), 2u);
    checks(199);
    EXPECT_EQ(backlight.size(), 2u);
    checks(1);
    EXPECT_EQ(backlight.back(), 0u);
}

TEST_F(Power, KeysKeepTheBacklightOn) {
    for (int i = 0; i < 30; i++) {
        checks(150);
        AUTODIMMER_Check();
    }
    EXPECT_TRUE(backlight.empty());
}

TEST_F(Power, DimmerOff) {
    const struct {
        uint32_t timer;
        uint8_t dim;
        uint8_t brightness;
    } cases[] = {{0, 0, 5}, {20000, 5, 5}, {20000, 7, 5}};
    for (const auto& c : cases) {
        SetUp();
        Transmitter.auto_dimmer = {c.timer, c.dim};
        Transmitter.brightness = c.brightness;
        checks(600);
        AUTODIMMER_Check();
        EXPECT_TRUE(backlight.empty()) << c.timer << " " << int(c.dim);
    }
}

}  // namespace
