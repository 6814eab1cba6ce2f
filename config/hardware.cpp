/*
 * Fills the module settings in Transmitter from hardware.ini and converts pins between text and a
 * port with a bit mask. CONFIG_LoadHardware gives hardware_ini_handler to the INI reader; module
 * keys are resolved through get_module_index and pin values through MCU_SetPin. The handler
 * changes only what the file names, so MCU_InitModules has to run first.
 */
#include "config/hardware.h"

#include <strings.h>

#include <cstdlib>
#include <cstring>

#include "config/ini_values.h"
#include "core/ini.h"
#include "core/strings.h"

namespace {

constexpr char HARDWARE_FILE[] = "hardware.ini";
constexpr char SECTION_MODULES[] = "modules";
// Every per-module key is a six-letter word, one separator, the module name.
constexpr size_t MODULE_KEY_PREFIX = 6;

struct PortLetter {
    char letter;
    uint32_t port;
};
// Used in both directions. The switch port is listed under F, so a pin entered as "S..." is
// printed with F.
constexpr PortLetter kPorts[] = {
    {'A', PORT_A}, {'B', PORT_B}, {'C', PORT_C},      {'D', PORT_D},
    {'E', PORT_E}, {'G', PORT_G}, {'F', PORT_SWITCH},
};

// The module a per-module key names, or -1 when the key is not "<prefix>?<name>".
int module_of_key(const char* key, const char* prefix) {
    // The name starts at index 7, after the six-letter word and one separator of any kind, so at
    // least 8 characters are needed.
    if (strlen(key) <= MODULE_KEY_PREFIX + 1 || strncasecmp(key, prefix, MODULE_KEY_PREFIX) != 0) return -1;
    return get_module_index(key + MODULE_KEY_PREFIX + 1);
}

bool key_has_prefix(const char* key, const char* prefix) {
    return strncasecmp(key, prefix, MODULE_KEY_PREFIX) == 0;
}

int hardware_ini_handler(void*, const char* section, const char* name, const char* value) {
    // Keys ahead of the first section header arrive with an empty section name.
    if (section[0] == '\0') {
        if (strcasecmp(name, "txid") == 0) Transmitter.txid = ini_hextoul(value);
        return 1;
    }
    if (strcasecmp(section, SECTION_MODULES) != 0) return 0;
    if (strcasecmp(name, "force") == 0) {
        if (ini_atoi(value)) Transmitter.extra_hardware |= EXTRA_HW_FORCE_MODULES;
        return 1;
    }
    if (key_has_prefix(name, "enable")) {
        const int m = module_of_key(name, "enable");
        // The result of MCU_SetPin becomes the handler's own, so bad pin text makes the line a
        // refused one.
        return m < 0 ? 0 : MCU_SetPin(&Transmitter.module_enable[m], value);
    }
    if (key_has_prefix(name, "has_pa")) {
        const int m = module_of_key(name, "has_pa");
        if (m < 0) return 0;
        if (ini_atoi(value))
            Transmitter.module_poweramp |= static_cast<uint8_t>(1u << m);
        else
            Transmitter.module_poweramp &= static_cast<uint8_t>(~(1u << m));
        return 1;
    }
    if (key_has_prefix(name, "config")) {
        const int m = module_of_key(name, "config");
        if (m < 0) return 0;
        Transmitter.module_config[m] = static_cast<uint8_t>(ini_hextoul(value));
        return 1;
    }
    return 0;
}

}  // namespace

int get_module_index(const char* name) {
    for (int i = 0; i < TX_MODULE_LAST; i++)
        if (strcasecmp(name, MODULE_NAME[i]) == 0) return i;
    return -1;
}

void MCU_InitModules() {
    for (auto& pin : Transmitter.module_enable) pin = McuPin{PORT_NONE, 0};
    Transmitter.module_enable[CYRF6936] = McuPin{PORT_B, 1u << 12};
    Transmitter.module_poweramp = 1u << CYRF6936;
}

int MCU_SetPin(McuPin* pin, const char* text) {
    // Clearing bit 0x20 turns 'b' (0x62) into 'B' (0x42). Other characters may change as well, but
    // `c` is only used to choose the branch.
    const char c = static_cast<char>(text[0] & ~0x20);  // upper case for letters
    McuPin value{};
    if ((c >= 'A' && c <= 'E') || c == 'G') {
        // Digits only: a sign or anything else is not a pin number.
        const char* digits = text + 1;
        if (strspn(digits, "0123456789") != strlen(digits)) return 0;
        const long n = strtol(digits, nullptr, 10);  // saturates instead of wrapping
        // A port has pins 0 to 15. Negative numbers cannot get here because the digit test has
        // already refused a sign.
        if (n > 15) return 0;
        for (const auto& p : kPorts)
            if (p.letter == c) value.port = p.port;
        // Pins are kept as masks: "A13" becomes 1 << 13, or 0x2000.
        value.pin = 1u << n;
    } else if (c == 'F' || c == 'S') {
        value.port = PORT_SWITCH;
        // Here the text is a hexadecimal mask and not a pin number: "S0F" selects the four lowest
        // bits.
        value.pin = ini_hextoul(text + 1);
    } else if (strcasecmp(text, "none") == 0) {
        value = McuPin{PORT_NONE, 0};
    } else {
        // Leaves before `*pin` is written, so refused text keeps the earlier setting.
        return 0;
    }
    *pin = value;
    // The module switch's own line is kept, but only modules 0..3 count as set.
    return pin == &Transmitter.module_enable[MULTIMOD] ? 0 : 1;
}

const char* MCU_GetPinName(char* buf, const McuPin* pin) {
    char letter = 0;
    for (const auto& p : kPorts)
        if (p.port == pin->port) letter = p.letter;
    if (!letter) return "None";
    // Only the lowest set bit is named, so a switch mask of 0x0F prints as "F0".
    for (int bit = 0; bit < 16; bit++) {
        if (pin->pin & (1u << bit)) {
            buf[0] = letter;
            if (bit >= 10) {
                buf[1] = static_cast<char>('0' + bit / 10);
                buf[2] = static_cast<char>('0' + bit % 10);
                buf[3] = '\0';
            } else {
                buf[1] = static_cast<char>('0' + bit);
                buf[2] = '\0';
            }
            return buf;
        }
    }
    return "None";
}

int CONFIG_LoadHardware() { return CONFIG_IniParse(HARDWARE_FILE, hardware_ini_handler, nullptr); }
