// hardware.ini: module pins, amplifiers, the force flag and the identifier.
#include "config/hardware.h"

#include <cstring>

#include "config_fixture.h"
#include "core/records.h"
#include "tests/support/clean_firmware.h"

namespace {

// Checks how hardware.ini changes the module pins, amplifier bits, module settings and identifier
// held in the global Transmitter, along with the helpers that parse and name pins and look up
// modules. SetUp puts Transmitter back to its presets, because it keeps its values from one test
// to the next; a file is then applied on top of them. CONFIG_LoadHardware returns 0 or the number
// of the first refused line, so the expected numbers depend on the exact line layout of each text.
class Hardware : public ScratchRoot {
protected:
    void SetUp() override {
        ScratchRoot::SetUp();
        SYSTEM_Reset();
        MCU_InitModules();
    }
    void load(const std::string& text) {
        write_file("hardware.ini", text);
        CONFIG_LoadHardware();
    }
};

TEST_F(Hardware, DefaultsAreTheCyrfOnB12WithAmplifier) {
    CONFIG_LoadHardware();  // no file
    EXPECT_EQ(Transmitter.module_enable[CYRF6936].port, PORT_B);
    EXPECT_EQ(Transmitter.module_enable[CYRF6936].pin, 1u << 12);
    for (int m = A7105; m < TX_MODULE_LAST; m++) EXPECT_EQ(Transmitter.module_enable[m].port, PORT_NONE) << m;
    // Bit 0 belongs to CYRF6936, whose module index is 0.
    EXPECT_EQ(Transmitter.module_poweramp, 1);
    EXPECT_EQ(Transmitter.txid, 0u);
}

struct PinCase {
    const char* text;
    int ok;
    uint32_t port, pin;  // stored (unchanged = the preset 1, 2 on failure)
};

class PinText : public ::testing::TestWithParam<PinCase> {};

TEST_P(PinText, ParsesOrLeavesTheRecord) {
    const PinCase& c = GetParam();
    // The preset 1, 2 makes a stray write visible: a refused text must leave both fields as they
    // were.
    McuPin pin{1, 2};
    EXPECT_EQ(MCU_SetPin(&pin, c.text), c.ok) << c.text;
    EXPECT_EQ(pin.port, c.port) << c.text;
    EXPECT_EQ(pin.pin, c.pin) << c.text;
}

// Ports A to G take a decimal bit number from 0 to 15, so A13 becomes 1 << 13. After S or F the
// digits are a hex value stored as it is: S0F gives 0x0F and f3 gives 3, not 1 << 3.
INSTANTIATE_TEST_SUITE_P(
    Cases, PinText,
    ::testing::Values(PinCase{"A13", 1, PORT_A, 1u << 13}, PinCase{"b12", 1, PORT_B, 1u << 12},
                      PinCase{"C0", 1, PORT_C, 1u}, PinCase{"E15", 1, PORT_E, 1u << 15},
                      PinCase{"G3", 1, PORT_G, 1u << 3}, PinCase{"S0F", 1, PORT_SWITCH, 0x0F},
                      PinCase{"f3", 1, PORT_SWITCH, 3}, PinCase{"None", 1, PORT_NONE, 0},
                      PinCase{"NONE", 1, PORT_NONE, 0}, PinCase{"A16", 0, 1, 2}, PinCase{"A-1", 0, 1, 2},
                      PinCase{"A99999999999999999999", 0, 1, 2}, PinCase{"H3", 0, 1, 2}, PinCase{"", 0, 1, 2},
                      PinCase{"12", 0, 1, 2}));

TEST_F(Hardware, FileSetsPinsAmplifiersConfigAndForce) {
    // The separator may be a dash or an underscore, and module names match in any case. The
    // amplifier mask starts at 1; clearing CYRF6936 and setting CC2500 leaves just the CC2500 bit.
    // The config value 1ff is hex and keeps its low 8 bits, 0xFF.
    load(
        "txid = 12ab\n"
        "[modules]\n"
        "enable-a7105 = A13\n"
        "enable_NRF24l01 = S0F\n"
        "has_pa-CYRF6936 = 0\n"
        "has_pa-cc2500 = 1\n"
        "config-cc2500 = 1ff\n"
        "force = 1\n");
    EXPECT_EQ(Transmitter.txid, 0x12ABu);
    EXPECT_EQ(Transmitter.module_enable[A7105].port, PORT_A);
    EXPECT_EQ(Transmitter.module_enable[A7105].pin, 1u << 13);
    EXPECT_EQ(Transmitter.module_enable[NRF24L01].port, PORT_SWITCH);
    EXPECT_EQ(Transmitter.module_enable[NRF24L01].pin, 0x0Fu);
    EXPECT_EQ(Transmitter.module_poweramp, 1u << CC2500);
    EXPECT_EQ(Transmitter.module_config[CC2500], 0xFF);
    EXPECT_EQ(Transmitter.extra_hardware, EXTRA_HW_FORCE_MODULES);
}

TEST_F(Hardware, ForceZeroKeepsTheBit) {
    // A file can switch the flag on but not off again; a later zero is accepted without effect.
    load("[modules]\nforce = 1\nforce = 0\n");
    EXPECT_EQ(Transmitter.extra_hardware, EXTRA_HW_FORCE_MODULES);
}

TEST_F(Hardware, BadKeysAreRefusedAndChangeNothing) {
    const char* lines[] = {
        "enable-a7105 = A16",  // pin out of range
        "enable-a7105 = A-3",  // negative pin
        "enable-foo = A1",     // no such module
        "enable = A1",         // key shorter than the module name
        "enable- = A1",       "has_pa = 1", "config = 3", "colour-a7105 = 3",
    };
    for (const char* line : lines) {
        // Each line gets fresh presets, so the snapshot below is not coloured by the line before
        // it.
        SYSTEM_Reset();
        MCU_InitModules();
        TxConfig before = Transmitter;
        write_file("hardware.ini", std::string("[modules]\nforce = 0\n") + line + "\n");
        EXPECT_EQ(CONFIG_LoadHardware(), 3) << line;
        EXPECT_EQ(memcmp(&before, &Transmitter, sizeof(before)), 0) << line;
    }
}

TEST_F(Hardware, TheSwitchLineIsStoredButRefused) {
    write_file("hardware.ini", "[modules]\nenable-multimod = S1\n");
    EXPECT_EQ(CONFIG_LoadHardware(), 2);
    EXPECT_EQ(Transmitter.module_enable[MULTIMOD].port, PORT_SWITCH);
    EXPECT_EQ(Transmitter.module_enable[MULTIMOD].pin, 1u);
}

TEST_F(Hardware, TxidInsideModulesAndOtherSectionsAreRefused) {
    write_file("hardware.ini", "[modules]\ntxid = 12ab\n[radio]\nenable-a7105 = A1\n");
    // Only the first refused line, 2, is returned, so the key under [radio] has to be checked
    // through the untouched A7105 port.
    EXPECT_EQ(CONFIG_LoadHardware(), 2);
    EXPECT_EQ(Transmitter.txid, 0u);
    EXPECT_EQ(Transmitter.module_enable[A7105].port, PORT_NONE);
}

TEST_F(Hardware, UnknownTopLevelKeysAreIgnored) {
    write_file("hardware.ini", "colour = red\n");
    // Before the first section an unknown key is tolerated, while the same kind of key inside
    // [modules] is refused.
    EXPECT_EQ(CONFIG_LoadHardware(), 0);
}

TEST(PinName, NamesPortAndLowestBit) {
    char buf[8];
    const struct {
        McuPin pin;
        const char* name;
    } cases[] = {
        {{PORT_B, 1u << 12}, "B12"},  {{PORT_A, 1u}, "A0"},
        {{PORT_G, 1u << 7}, "G7"},    {{PORT_SWITCH, 0x0C}, "F2"},
        {{PORT_NONE, 0}, "None"},     {{0x12345678, 1}, "None"},
        {{PORT_C, 1u << 16}, "None"}, {{PORT_E, (1u << 15) | (1u << 3)}, "E3"},
    };
    // The lowest set bit gives the number: 0x0C names F2, and bits 15 and 3 together name E3. Bit
    // 16 lies outside a port and gives None. A switch name does not read back to its mask, since
    // MCU_SetPin takes those digits as the value.
    for (const auto& c : cases) EXPECT_STREQ(MCU_GetPinName(buf, &c.pin), c.name);
}

TEST(ModuleIndex, ByNameInAnyCase) {
    EXPECT_EQ(get_module_index("CYRF6936"), 0);
    EXPECT_EQ(get_module_index("nrf24L01"), 3);
    EXPECT_EQ(get_module_index("MULTIMOD"), 4);
    // The whole name must match; a mere beginning of one gives -1.
    EXPECT_EQ(get_module_index("NRF24"), -1);
    EXPECT_EQ(get_module_index(""), -1);
}

}  // namespace
