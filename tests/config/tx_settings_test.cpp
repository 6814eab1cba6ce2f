// tx.ini: defaults, the reader's rules, the writer's exact form, the change
// check and saving without ever losing the old file.
#include "config/tx_settings.h"

#include <cstring>

#include "config_fixture.h"
#include "core/records.h"
#include "core/system_reset.h"

namespace {

class TxSettings : public ScratchRoot {
protected:
    void SetUp() override {
        ScratchRoot::SetUp();
        SYSTEM_Reset();
        CONFIG_InitTx();
    }
    void TearDown() override {
        CONFIG_InitTx();
        ScratchRoot::TearDown();
    }
    int load(const std::string& text) {
        write_file("tx.ini", text);
        return CONFIG_LoadTx();
    }
};

const char kDefaultFile[] =
    "current_model=1\nlanguage=0\nmusic_shutdown=0\nmode=2\nbrightness=5\ncontrast=5\nvolume=10\n"
    "vibration=0\npower_alarm=0\nbatt_alarm=9600\nbatt_critical=3900\nbatt_warning_interval=30\n"
    "splash_delay=35\n"
    "[calibrate1]\n  max=0\n  min=0\n  zero=0\n[calibrate2]\n  max=0\n  min=0\n  zero=0\n"
    "[calibrate3]\n  max=0\n  min=0\n  zero=0\n[calibrate4]\n  max=0\n  min=0\n  zero=0\n"
    "[calibrate5]\n  max=0\n  min=0\n  zero=0\n[calibrate6]\n  max=0\n  min=0\n  zero=0\n"
    "[calibrate7]\n  max=0\n  min=0\n  zero=0\n[calibrate8]\n  max=0\n  min=0\n  zero=0\n"
    "[autodimmer]\ntimer=20000\ndimvalue=0\n"
    "[countdowntimersettings]\nprealerttime=30000\nprealertinterval=10000\ntimeupinterval=10000\n"
    "[telemetry]\ntemp=celcius\nlength=meters\n";

TEST_F(TxSettings, WithoutAFileTheDefaultsAreUsedAndNothingIsWritten) {
    EXPECT_EQ(CONFIG_LoadTx(), -1);
    EXPECT_EQ(Transmitter.current_model, 1);
    EXPECT_EQ(Transmitter.mode, 2);
    EXPECT_EQ(Transmitter.brightness, 5);
    EXPECT_EQ(Transmitter.contrast, 5);
    EXPECT_EQ(Transmitter.volume, 10);
    EXPECT_EQ(Transmitter.batt_alarm, 9600);
    EXPECT_EQ(Transmitter.batt_critical, 3900);
    EXPECT_EQ(Transmitter.batt_warning_interval, 30);
    EXPECT_EQ(Transmitter.splash_delay, 35);
    EXPECT_EQ(Transmitter.auto_dimmer.timer, 20000u);
    EXPECT_EQ(Transmitter.countdown_timer_settings.prealert_time, 30000u);
    EXPECT_EQ(Transmitter.countdown_timer_settings.prealert_interval, 10000);
    EXPECT_EQ(Transmitter.countdown_timer_settings.timeup_interval, 10000);
    EXPECT_EQ(Transmitter.telem, 0);
    CONFIG_SaveTxIfNeeded();
    EXPECT_FALSE(fs::exists("tx.ini"));
}

TEST_F(TxSettings, AnyChangeMakesTheNextSaveWriteTheWholeFile) {
    CONFIG_LoadTx();
    Transmitter.mode = 1;
    CONFIG_SaveTxIfNeeded();
    std::string expected = kDefaultFile;
    expected.replace(expected.find("mode=2"), 6, "mode=1");
    EXPECT_EQ(read_file("tx.ini"), expected);
    // Saved: the same record is not written again.
    fs::remove("tx.ini");
    CONFIG_SaveTxIfNeeded();
    EXPECT_FALSE(fs::exists("tx.ini"));
}

TEST_F(TxSettings, TheDefaultRecordIsWrittenInItsExactForm) {
    CONFIG_LoadTx();
    EXPECT_EQ(CONFIG_WriteTx(), 1);
    EXPECT_EQ(read_file("tx.ini"), kDefaultFile);
    EXPECT_FALSE(fs::exists("save.tmp"));
}

TEST_F(TxSettings, WrittenAndReadBackGivesTheSameRecord) {
    CONFIG_LoadTx();
    Transmitter.current_model = 7;
    Transmitter.language = 2;
    Transmitter.music_shutdown = 1;
    Transmitter.mode = 4;
    Transmitter.brightness = 9;
    Transmitter.contrast = 3;
    Transmitter.volume = 4;
    Transmitter.vibration = 1;
    Transmitter.power_alarm = 15;
    Transmitter.batt_alarm = 4100;
    Transmitter.batt_critical = 3600;
    Transmitter.batt_warning_interval = 60;
    Transmitter.splash_delay = 0;
    for (int i = 0; i < INP_HAS_CALIBRATION; i++)
        Transmitter.calibration[i] = StickCalibration{
            static_cast<uint16_t>(4000 + i), static_cast<uint16_t>(100 + i), static_cast<uint16_t>(2000 + i)};
    Transmitter.auto_dimmer.timer = 4000000000u;
    Transmitter.auto_dimmer.backlight_dim_value = 2;
    Transmitter.countdown_timer_settings = CountDownTimerSettings{60000, 5000, 65535};
    Transmitter.telem = TELEMUNIT_FAREN | TELEMUNIT_FEET;
    const TxConfig written = Transmitter;
    ASSERT_EQ(CONFIG_WriteTx(), 1);
    EXPECT_EQ(CONFIG_LoadTx(), 0);
    EXPECT_EQ(memcmp(&written, &Transmitter, sizeof(written)), 0);
}

TEST_F(TxSettings, ReaderRules) {
    struct Case {
        const char* what;
        const char* text;
        int result;
        bool (*check)();
    };
    const Case cases[] = {
        {"truncated to 8 bits", "brightness=300\n", 0, [] { return Transmitter.brightness == 44; }},
        {"non-number is 0", "volume=loud\n", 0, [] { return Transmitter.volume == 0; }},
        {"long digits saturate", "batt_alarm=99999999999999999999\nmode=-99999999999999999999\n", 0,
         [] { return Transmitter.batt_alarm == 0xFFFF && Transmitter.mode == INT32_MIN; }},
        {"model 0 is read as 1", "current_model=0\n", 0, [] { return Transmitter.current_model == 1; }},
        {"unknown top-level key", "colour=red\nmode=3\n", 1, [] { return Transmitter.mode == 3; }},
        {"keys in any case", "MODE=1\n[AutoDimmer]\nTIMER=5\n", 0,
         [] { return Transmitter.mode == 1 && Transmitter.auto_dimmer.timer == 5; }},
        {"calibrate 9 and 12 ignored", "[calibrate9]\nmax=1\n[calibrate12]\nmax=2\n", 0,
         [] { return Transmitter.calibration[7].max == 0; }},
        {"calibrate 0 refused", "[calibrate0]\nmax=1\n", 2, [] { return true; }},
        {"calibrate letter refused", "[calibrateX]\nmax=1\n", 2, [] { return true; }},
        {"calibrate -1 refused", "[calibrate-1]\nmax=1\nmin=2\n", 2,
         [] { return Transmitter.calibration[0].max == 0 && Transmitter.calibration[0].min == 0; }},
        {"bare calibrate refused", "[calibrate]\nmax=1\n", 2, [] { return true; }},
        {"calibration of stick 8", "[CALIBRATE8]\nmax=4000\nmin=100\nzero=2048\n", 0,
         [] {
             const auto& c = Transmitter.calibration[7];
             return c.max == 4000 && c.min == 100 && c.zero == 2048;
         }},
        {"unknown calibrate key", "[calibrate1]\nmiddle=3\n", 2, [] { return true; }},
        {"Fahrenheit in capitals", "[telemetry]\ntemp=FARENHEIT\nlength=Feet\n", 0,
         [] { return Transmitter.telem == (TELEMUNIT_FAREN | TELEMUNIT_FEET); }},
        {"the other spelling is Celsius", "[telemetry]\ntemp=fahrenheit\n", 0,
         [] { return Transmitter.telem == 0; }},
        {"bits are never cleared by the reader", "[telemetry]\ntemp=farenheit\ntemp=celcius\n", 0,
         [] { return Transmitter.telem == TELEMUNIT_FAREN; }},
        {"timer settings",
         "[countdowntimersettings]\nprealerttime=1000\nprealertinterval=70000\ntimeupinterval=2\n", 0,
         [] {
             const auto& t = Transmitter.countdown_timer_settings;
             return t.prealert_time == 1000 && t.prealert_interval == static_cast<uint16_t>(70000) &&
                    t.timeup_interval == 2;
         }},
        {"unknown section", "[radio]\nmode=1\n", 2, [] { return Transmitter.mode == 2; }},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(load(c.text), c.result) << c.what;
        EXPECT_TRUE(c.check()) << c.what;
    }
}

TEST_F(TxSettings, HardwareFileIsReadFirst) {
    write_file("hardware.ini", "txid = 1234\n[modules]\nenable-cc2500 = A14\n");
    CONFIG_LoadTx();
    EXPECT_EQ(Transmitter.txid, 0x1234u);
    EXPECT_NE(Transmitter.module_enable[2].port, 0u);
    // The identifier is covered by the change check although tx.ini does not hold it.
    Transmitter.txid = 1;
    CONFIG_SaveTxIfNeeded();
    EXPECT_TRUE(fs::exists("tx.ini"));
}

TEST_F(TxSettings, NothingIsSavedBeforeTheSettingsWereLoaded) {
    // USB mode: the power is switched off before anything was read.
    write_file("tx.ini", "mode=3\n");
    CONFIG_SaveTxIfNeeded();
    EXPECT_EQ(read_file("tx.ini"), "mode=3\n");
}

TEST_F(TxSettings, AFileThatCannotBeCreatedIsReportedAndRetried) {
    CONFIG_LoadTx();
    Transmitter.volume = 3;
    fs::create_directory("save.tmp");  // the temporary file cannot be opened
    EXPECT_EQ(CONFIG_WriteTx(), 0);
    CONFIG_SaveTxIfNeeded();
    EXPECT_FALSE(fs::exists("tx.ini"));
    fs::remove("save.tmp");
    CONFIG_SaveTxIfNeeded();  // the change is still pending
    EXPECT_NE(read_file("tx.ini").find("volume=3\n"), std::string::npos);
}

TEST_F(TxSettings, AFailedWriteLeavesTheOldFileWholeAndIsRetried) {
    write_file("tx.ini", "mode=3\n");
    CONFIG_LoadTx();
    Transmitter.volume = 3;
    {
        FileSizeLimit full(100);
        EXPECT_EQ(CONFIG_WriteTx(), 0);
        CONFIG_SaveTxIfNeeded();
    }
    EXPECT_EQ(read_file("tx.ini"), "mode=3\n");
    EXPECT_FALSE(fs::exists("save.tmp"));
    CONFIG_SaveTxIfNeeded();
    const std::string saved = read_file("tx.ini");
    EXPECT_NE(saved.find("mode=3\n"), std::string::npos);
    EXPECT_NE(saved.find("volume=3\n"), std::string::npos);
}

}  // namespace
